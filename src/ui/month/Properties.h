#pragma once
// The program settings forms of the accounting wing: `properties` ("Свойства программы") edits
// the row of `Prop` of the current data parameter and the deleted-rows switch of `Customer`;
// `texproperties` ("Техническая настройка") edits the station's paths in `Path` and the month,
// archive and display switches of `Customer`. Both show the stored values, store them only on
// "Сохранить" (a path only when its folder exists) and leave everything as it was on "Отмена".
#include "ui/forms/oform.h"

#include <QString>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {
class chk;
class cmdhelp;
class read_textbox;
} // namespace ui

namespace ui::forms {

// The account settings that only the settings form writes and nothing else reads.
struct AccountSettings
{
    QString pcSch;
    QString pcSchText;
};
AccountSettings& accountSettings();

inline const QString kNoSuchFolder = QStringLiteral("Такого каталога нет.");
inline const QString kNoSuchFolderTitle = QStringLiteral("Ошибка!");
inline const QString kSettingsSave = QStringLiteral("Сохранить");
inline const QString kSettingsCancel = QStringLiteral("Отмена");
inline const QString kSettingsLeave = QStringLiteral("Вы хотите выйти без сохранения изменений?");
inline const QString kSettingsLeaveTitle = QStringLiteral("Внимание!");
inline const QString kNoSettingsTable = QStringLiteral("Таблица %1 не открыта.");
inline const QString kSettingsTitle = QStringLiteral("Внимание");

// True when the text, without one trailing separator, names an existing folder; an empty text
// (the setting left unset) passes.
bool folderExists(const QString& text);

// What both settings forms share: the Save/Cancel pair, the question before a Cancel that would
// drop changes, and the exit pad of the main menu kept off while the form is open.
class settingsform : public oform
{
    Q_OBJECT
  public:
    settingsform(const QString& name, const QString& caption, QWidget* parent);
    ~settingsform() override;

    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    cmdhelp* cmdHelp = nullptr;

    // Stores the controls' values and closes; false (the form stays open) when a value was refused.
    bool Save();
    // Closes without storing; asks first when something was changed. False when the user stays.
    bool Cancel();
    // Whether a control differs from what was stored when the form opened.
    virtual bool changed() const = 0;
    bool saved() const { return saved_; }

  protected:
    // The buttons row under the controls.
    QWidget* buttonRow(const QString& helpTopic);
    virtual bool store() = 0;
    // What the program does after a Save (replaceable in the tests through `afterSave`).
    virtual void applyStored() = 0;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  public:
    std::function<void()> afterSave;

  private:
    bool saved_ = false;
    bool leaving_ = false;
};

class properties : public settingsform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmProperties");
    static inline const QString kCaption = QStringLiteral("Свойства программы");
    static inline const QString kHelpTopic = QStringLiteral("Параметры");

    explicit properties(QWidget* parent = nullptr);

    read_textbox* edtCaption = nullptr;
    chk* chkAutoNom = nullptr;
    chk* chkAutoDate = nullptr;
    chk* Chk1 = nullptr;
    read_textbox* txtSch = nullptr;
    read_textbox* txtSchText = nullptr;
    read_textbox* Read_textbox1 = nullptr;
    chk* Chk5 = nullptr;

    // Finds (or makes) the `Prop` row of the data parameter and shows the stored values; false
    // with a message when `Prop` is not open.
    bool Load();
    bool changed() const override;

  protected:
    bool store() override;
    void applyStored() override;

  private:
    struct Values
    {
        QString caption, sch, schText, replaceChr;
        bool autoNom = false, autoDate = false, autoNomYear = false, showDel = false;
        bool operator==(const Values&) const = default;
    };
    Values shown() const;
    Values loaded_;
};

class texproperties : public settingsform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmTexProperties");
    static inline const QString kCaption = QStringLiteral("Техническая настройка");
    static inline const QString kHelpTopic = QStringLiteral("Настройки программы");

    explicit texproperties(QWidget* parent = nullptr);

    QLineEdit* edtPath = nullptr;
    QPushButton* cmdGetDir = nullptr;
    QLineEdit* edtPathArhiv = nullptr;
    QPushButton* cmdGetDirArhiv = nullptr;
    QLineEdit* txtLogin = nullptr;
    chk* ChkBindingArh = nullptr;
    QGroupBox* optDostup = nullptr;
    QGroupBox* Optiongroup1 = nullptr;
    QGroupBox* Optiongroup2 = nullptr;

    // Shows the stored values of `Path` (opened from the current folder when it is not open) and
    // of `Customer`; false with a message when `Path` cannot be had.
    bool Load();
    bool changed() const override;
    // The folder check of a path box; false after "Такого каталога нет.".
    bool checkFolder(QLineEdit* box);

    // The folder dialog (replaceable, for the tests): the start folder in, the chosen one out.
    static std::function<QString(QWidget*, const QString&)>& folderDialog();
    // Reopens the data after a Save (the default runs the older opener with its window).
    std::function<void()> reopen;

  protected:
    bool store() override;
    void applyStored() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Values
    {
        QString basePath, arhPath;
        bool bindingArh = false;
        int editOldMes = 1, visible = 1;
        bool operator==(const Values&) const = default;
    };
    Values shown() const;
    void getDir(QLineEdit* box);
    QGroupBox* options(const QString& name, const QString& title, const QStringList& texts, QButtonGroup** group);
    static int checkedOf(const QButtonGroup* g);
    static void check(QButtonGroup* g, int value);

    QButtonGroup* dostup_ = nullptr;
    QButtonGroup* editOld_ = nullptr;
    QButtonGroup* visible_ = nullptr;
    Values loaded_;
    bool checking_ = false;
};

// Open the forms modal; nothing comes back.
QVariant openProperties(const QVariantList& args);
QVariant openTexProperties(const QVariantList& args);

} // namespace ui::forms

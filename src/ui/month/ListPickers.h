#pragma once
// The list pickers of the form library: `select` ("Выбор", a list over a picker cursor built from
// its settings, with marks), `selectedit` (the same contract over the grid picker's cursor
// `SelectBase`), `ofrmselect` ("Выбор из списка", a full-height list of a table with type-ahead)
// and `selectdisk` (" Выбор диска", the mounted volumes, the current one, or a folder).
//
// The settings that name rows and columns are read, not run: `Field_Select`, `Index` and
// `Field_Group` are lists of the source's columns, `Filter` a parsed condition whose values are
// bound, `OtherReplace` a command of the registry; a "Variable" target is a declared global (or
// the caller's own receiver), never a name taken from data.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/forms/selectform.h"

#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QFrame;

namespace ui {
class ogrid;
}

namespace ui::forms {

inline const QString kNoTarget = QStringLiteral("Некуда записать выбранное значение: %1");
inline const QString kBadSetting = QStringLiteral("Неверная настройка выбора (%1): %2");
inline const QString kPickerErrorTitle = QStringLiteral("Ошибка");
inline const QString kNoData = QStringLiteral("Нет данных для печати");
inline const QString kNoReport = QStringLiteral("Не указано имя отчета");
inline const QString kPrintTitle = QStringLiteral("Внимание");

// The globals a picker may store its key into by name: pReturnForm, cLocate, pcNumberReport,
// pnIdHB and pnIdEdit.
bool isDeclaredVariable(const QString& name);
bool storeDeclaredVariable(const QString& name, const engine::Value& v);

class select : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выбор");
    static inline const QString kOk = QStringLiteral("Выбрать");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kMark = QStringLiteral("+");

    explicit select(QWidget* parent = nullptr, const QString& name = QStringLiteral("ofrmSelectList"));
    ~select() override;

    QString Dbf_Out;
    QString Field_Select;
    QString Field_Show;
    QString Field_General_Show;
    QString Field_Out;
    QString Field_In;
    QString Store_Type = QStringLiteral("Field");
    QString Filter;
    QString Index;
    QString Field_Group;
    QString OtherReplace;
    bool ReleaseForm = true;
    QString NameReport;
    QString WidPrint = QStringLiteral("Preview");
    int Nomer = 0;
    engine::Value IdBegin = engine::Value::number(0);
    QString NameSelect;
    bool MultiMark = false;
    // Takes a "Variable" key when the caller is code (it wins over `Field_In`).
    std::function<void(const engine::Value&)> StoreVariable;

    QListWidget* lstSelect = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The settings given replace `Field_In`, `Store_Type` and `Filter`; false (after the message)
    // when a setting is not of its form or the cursor could not be built.
    bool Init(const engine::Value& first, const QString& target = QString(),
              const QString& storeType = QString(), const QString& filter = QString());
    void Insert();
    bool Ok();
    void Cancel() { Release(); }
    void GoPrint();

    bool chosen() const { return chosen_; }
    // The shown text of each row.
    QStringList items() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    bool buildCursor();
    void fill();
    void closeCursor();
    QString itemText();

    QStringList shown_; // the cursor's columns shown, with the text function of each
    QStringList functions_;
    bool chosen_ = false;
};

class selectedit : public selectform
{
    Q_OBJECT
  public:
    explicit selectedit(QWidget* parent = nullptr);

    // The instance sets the base's `Column_Length` and `Header_Caption` for its design.

    // As `select`: the first key, target, store type and filter.
    bool Init(const engine::Value& first, const QString& target = QString(),
              const QString& storeType = QString(), const QString& filter = QString());
    // Binds grid column n to an item of `Field_Show` ("!" the cursor).
    bool Column(int n, const QString& item) { return selectform::Column(n, item, 0, QString()); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class ofrmselect : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выбор из списка");
    static inline const QString kOpen = QStringLiteral("Открыть");
    static inline const QString kExit = QStringLiteral("Выход");
    static inline const QString kName = QStringLiteral("ofrmSelect");

    explicit ofrmselect(QWidget* parent = nullptr);
    ~ofrmselect() override;

    QString SelectDbf;
    QString SelectFields = QStringLiteral("*");
    QString SelectOrder;
    bool MultiSelect = false;
    QString NameCursorDbf;
    QString PoiskText;

    ogrid* grdList = nullptr;
    QFrame* shpPoisk = nullptr;
    QLabel* lblPoisk = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Builds the list cursor and the window; false (after the message) when it cannot.
    bool Load();
    // "Открыть": the class shows the current row's value; subclasses act on the row.
    virtual void Open();
    // One key of the type-ahead; true when it was taken.
    bool typeAhead(QKeyEvent* e);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showSearch();
    QString orderColumn_;
};

class selectdisk : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral(" Выбор диска");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kFolder = QStringLiteral("Папка...");
    static inline const QString kChoose = QStringLiteral("Выбрать");
    static inline const QString kName = QStringLiteral("ofrmSelectDisk");

    explicit selectdisk(QWidget* parent = nullptr);

    // The chosen root: a volume's root, the current volume's root, or a folder.
    QString SelectDisk;
    // The current volume's root (that of the current folder).
    QString currentRoot() const { return current_; }

    QListWidget* lstVolumes = nullptr;
    QPushButton* cmdVolume = nullptr;
    QPushButton* cmdCurrent = nullptr;
    QLabel* lblCurrent = nullptr;
    QPushButton* cmdFolder = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Run after a choice; the class closes the form. The archive replaces it.
    std::function<void(selectdisk*)> Action;
    // The folder dialog (tests give their own).
    std::function<QString()> chooseFolder;

    void chooseVolume();
    void chooseCurrent();
    void chooseOtherFolder();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void run();
    QString current_;
};

} // namespace ui::forms

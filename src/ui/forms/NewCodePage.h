#pragma once
// The window "Установка кодовой страницы": the code page to write (this computer's by default),
// the choice dialog behind "...", and "Установить", which stamps the table images and the older
// user list ListPerson.dbf with it and opens the data again. The SQLite databases keep their text
// in UTF-8 and have no code page; the window says so.
#include "core/CodePage.h"
#include "ui/forms/oform.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

class PictureButton;
class cmdexit;
class cmdhelp;
class pit;
class read_textbox;

// The choice of a code page among those a DBF header can carry.
class CodePageDialog : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("dlgCodePage");
    static inline const QString kPrompt = QStringLiteral("Пожалуйста выберите кодовую страницу");
    static inline const QString kTitle = QStringLiteral("Установка кодовой страницы");

    CodePageDialog(int preselected, QWidget* parent = nullptr);
    int codePage() const;
    // The chosen code page; 0 when the dialog was cancelled.
    static int choose(int preselected, QWidget* parent = nullptr);

  private:
    QListWidget* list_;
};

class NewCodePage : public oform, private core::CodePageView
{
    Q_OBJECT
    Q_PROPERTY(int CodePage READ codePage WRITE setCodePage)
  public:
    static inline const QString kName = QStringLiteral("ofrmNewCodePage");
    static inline const QString kCaption = QStringLiteral("Установка кодовой страницы");
    static inline const QString kCodePageLabel = QStringLiteral("Кодовая страница на вашем компьютере:");
    static inline const QString kChooseCaption = QStringLiteral("...");
    static inline const QString kSetCaption = QStringLiteral("Установить");
    static inline const QString kCancelCaption = QStringLiteral("Отмена");
    static inline const QString kWorking = QStringLiteral("Идет установка кодовой страницы...");
    static inline const QString kNote = QStringLiteral(
        "Кодовая страница записывается в образы таблиц (IMAGE) и в список пользователей ListPerson.dbf. "
        "Базы данных SQLite хранят текст в UTF-8 и кодовой страницы не имеют.");
    static inline const QString kFailedTitle = QStringLiteral("Ошибка");
    static inline const QString kFailed = QStringLiteral("Кодовая страница не записана в файлы:");

    explicit NewCodePage(QWidget* parent = nullptr);

    int codePage() const { return codePage_; }
    void setCodePage(int cp) { codePage_ = cp; }

    // "...": the choice dialog with CodePage preselected; a choice becomes CodePage, a cancelled
    // dialog leaves it as it was.
    void chooseCodePage();
    // "Установить": the stamping with CodePage; the window closes once it is done and stays open
    // when the code page was not given.
    void Set();
    // The work: a code page of 0, or one no DBF header can carry, is asked for first (this
    // computer's preselected); a cancelled question stamps nothing and closes nothing. Otherwise
    // every table is closed, the files are stamped and the data opened again. False when nothing
    // was stamped for want of a code page.
    bool SetCodePage(int lnCPCurrent = 0);
    // The stamping of the other program of the same framework, whose brief name is "Pelgrim": its
    // year folder is not known to this program, so there is nothing to stamp.
    bool Pelgrim(int lnCPCurrent);

    QString statusText() const;

  private:
    void showName(const QString& name) override;

    int codePage_ = core::kComputerCodePage;
    read_textbox* txtCodePage_;
    QPushButton* cmdChoose_;
    QLabel* lblNote_;
    pit* pitStatus_;
    QLabel* lblStatus_;
    QPushButton* cmdSet_;
    cmdexit* cmdExit_;
    cmdhelp* cmdHelp_;
};

// Registers "NewCodePage" (no arguments, modeless).
void registerNewCodePageForm();

} // namespace ui

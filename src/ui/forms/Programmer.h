#pragma once
// The developer console of an administrator: SQL statements typed into the box run against the
// open databases, the last query's rows shown in the grid below. The statements are kept for the
// workstation's account in a file of its own, never in the shared data folder, so no one else
// can put text into what the console runs.
#include "ui/forms/oform.h"

class QLabel;
class QPushButton;

namespace ui {

class cmdexit;
class ogrid;
class read_editbox;

class Programmer : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmProgrammer");
    static inline const QString kCaption = QStringLiteral("Программирование");
    static inline const QString kRun = QStringLiteral("Выполнить");
    static inline const QString kDebugText = QStringLiteral("Уровень отладки - ");
    static inline const QString kResultCursor = QStringLiteral("ProgrammerResult");
    static inline const QString kDone = QStringLiteral("Выполнено операторов: %1");
    static inline const QString kChanged = QStringLiteral(", изменено строк: %1");
    static inline const QString kFailed = QStringLiteral("Ошибка в операторе %1: %2");

    explicit Programmer(QWidget* parent = nullptr);
    ~Programmer() override;

    // The file that keeps the statements of this account; a test gives its own.
    static QString scriptFile();
    static void setScriptFile(const QString& path);

    read_editbox* edtScript = nullptr;
    QPushButton* cmdRun = nullptr;
    QPushButton* cmdEditStru = nullptr;
    cmdexit* cmdExit = nullptr;
    QLabel* lblDebug = nullptr;
    QLabel* lblResult = nullptr;
    ogrid* grdResult = nullptr;

    // "Выполнить": the statements in the box, as typed now; true when all of them ran.
    bool Run();
    // The debug level shown again.
    void showDebug();
    // Keeps the statements in the account's file.
    bool saveScript() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

} // namespace ui

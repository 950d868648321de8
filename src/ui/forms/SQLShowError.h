#pragma once
// The viewer of the failed-command log: a small modeless window that shows the entry this
// workstation wrote last (the failed command and the back end's message) and copies it to the
// clipboard. SQLError opens it on a failure and refreshes it while it stays open.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace ui {

class SQLShowError : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kObjectName = QStringLiteral("ofrmSQLError");
    static inline const QString kCaption = QStringLiteral("Ошибка выполнения команды");
    static inline const QString kCopyTip = QStringLiteral("Копировать ошибку в буфер обмена");
    static inline const QString kExitTip = QStringLiteral("Выход");

    explicit SQLShowError(QWidget* parent = nullptr);

    // Shows the log's current entry again.
    void refreshFromLog();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    QPlainTextEdit* edtScript_;
    QLineEdit* txtError_;
    QToolButton* copy_;
    QToolButton* exit_;
};

// Makes SQLError open this window (once; later calls change nothing).
void installSqlErrorViewer();
// The open viewer, or nullptr.
SQLShowError* openSqlErrorViewer();

} // namespace ui

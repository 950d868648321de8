#pragma once
// The Save/Cancel pair of the server windows. "Сохранить" writes the changed current row of
// `Alias` to the server table `AliasUpdate` (default `Alias`) through the data-access update;
// "Отмена" asks before throwing changes away. Both then close the window, or only hide it when
// `FormRelease` is false. Both first hand what was typed into every bound box of the window to
// its source, not only the focused box, and whether the window is active or not.
//
// An update the server refuses is not taken for a save: the window stays open with what was
// typed and the server's message is shown.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace ui::oracle {

class oform;

class okcancel : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kSaveCaption = QStringLiteral("Сохранить");
    static inline const QString kCancelCaption = QStringLiteral("Отмена");
    static inline const QString kLeaveQuestion = QStringLiteral("Вы хотите выйти без сохранения изменений?");
    static inline const QString kLeaveTitle = QStringLiteral("Внимание!");
    static inline const QString kSaveFailed = QStringLiteral("Изменения не сохранены:");

    // `alias` is the cursor whose current row the window edits; with none the buttons start
    // disabled (a window may enable them and replace their actions).
    explicit okcancel(QWidget* parent, const QString& alias = QString(),
                      const QString& name = QStringLiteral("OkCancel"));

    QString Alias;
    QString AliasUpdate;
    bool FormRelease = true;
    // Runs after a save that reached the server; windows fill it to update related data.
    std::function<void()> Click;
    // Windows may replace either button's action.
    std::function<void()> SaveAction;
    std::function<bool()> CancelAction;

    QPushButton* cmdOk() const { return ok_; }
    QPushButton* cmdCancel() const { return cancel_; }

    // "Сохранить": true when the window was closed or hidden (saved, or nothing to save); false
    // when the server refused the row (the window stays, the row keeps what was typed).
    bool Save();
    // "Отмена": false when the user chose to stay.
    bool Cancel();
    // The question of Cancel without closing the window: reverts on Yes; false when the user
    // chose to stay. The close box of the one-row editor runs it.
    bool confirmCancel();
    // True when the current row of Alias has a pending change.
    bool hasChanges() const;
    // The server's message of the last refused save; empty after a save that went through.
    QString lastError() const { return lastError_; }

  private:
    void finish();

    QPushButton* ok_;
    QPushButton* cancel_;
    QString lastError_;
};

} // namespace ui::oracle

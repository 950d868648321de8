#pragma once
// The pair of buttons that ends every window editing one row: "Сохранить" commits the row and
// tells the list window that opened the editor; "Отмена" asks before throwing changes away.
//
// A Save that the commit refuses (read-only access, a failed write) keeps the window open with
// what was typed pending again, so the user sees why and loses nothing; only a Save that went
// through, or one with nothing to save, closes the window.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace ui {

class oform;

class okcancel : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kSaveCaption = QStringLiteral("Сохранить");
    static inline const QString kCancelCaption = QStringLiteral("Отмена");
    static inline const QString kCancelTip = QStringLiteral("Выход");
    static inline const QString kLeaveQuestion = QStringLiteral("Вы хотите выйти без сохранения изменений?");
    static inline const QString kLeaveTitle = QStringLiteral("Внимание!");

    // `alias` is the table whose current row the window edits; with none both buttons are
    // disabled. The member name decides whether the window's close box asks (`OkCancel`).
    explicit okcancel(QWidget* parent, const QString& alias = QString(),
                      const QString& name = QStringLiteral("OkCancel"));

    QString Alias;
    QString AliasUpdate;
    // Runs after a save that committed; windows fill it to update related data.
    std::function<void()> Click;
    // Windows may replace either action.
    std::function<void()> SaveAction;
    std::function<bool()> CancelAction;

    QPushButton* cmdOk() const { return ok_; }
    QPushButton* cmdCancel() const { return cancel_; }

    // "Сохранить": true when the window closed.
    bool Save();
    // "Отмена": false when the user chose to stay.
    bool Cancel();
    // The question of Cancel without closing the window: reverts on Yes; false when the user
    // chose to stay. The window's close box runs it.
    bool confirmCancel();
    // True when the current row of Alias has a pending change.
    bool hasChanges() const;

  private:
    oform* form() const;
    void release();

    QPushButton* ok_;
    QPushButton* cancel_;
};

// The two buttons of a Save/Cancel container, right-aligned in `host` ("cmdOk" "Сохранить",
// "cmdCancel" "Отмена"), enabled only when the container names a cursor. A click gives its button
// the focus first, so the box being edited hands its value over, then runs its step.
void makeSaveCancelButtons(QWidget* host, const QString& alias, QPushButton** ok, QPushButton** cancel,
                           std::function<void()> onSave, std::function<void()> onCancel);

} // namespace ui

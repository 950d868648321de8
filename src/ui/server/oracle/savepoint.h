#pragma once
// The "Сохранить"/"Отменить" pair of a window that edits server data. Created with a save-point
// name it opens a server transaction and marks the save point, so that everything the window
// sends from then on (rows its containers insert at once, the edited row, the editing grids'
// rows) is kept or undone together: "Сохранить" writes the window's pending rows inside the
// transaction and commits; "Отменить" (and any other way of closing the window) rolls all of it
// back. A failed write undoes only what that Save sent, keeps the window open with what was typed
// and shows the server's message. Without a name both buttons are disabled and nothing is sent.
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace ui::oracle {

class oform;

class savepoint : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kSaveCaption = QStringLiteral("Сохранить");
    static inline const QString kCancelCaption = QStringLiteral("Отменить");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kSaveFailed = QStringLiteral("Изменения не сохранены:");
    static inline const QString kSave = QStringLiteral("Save");
    static inline const QString kNoSave = QStringLiteral("NoSave");

    // `namePoint`: the save point's name (a plain identifier); empty: both buttons disabled.
    explicit savepoint(QWidget* parent = nullptr, const QString& namePoint = QString(),
                       const QString& name = QStringLiteral("SavePoint"));
    ~savepoint() override;

    QString NamePoint;
    // The cursor whose changed current row "Сохранить" writes to the server table `AliasUpdate`
    // (default `Alias`) before the commit; empty: none.
    QString Alias;
    QString AliasUpdate;
    // The window's own writes, run inside the transaction before the commit; false stops the
    // save (what it sent is undone; it shows its own message).
    std::function<bool()> BeforeCommit;

    QPushButton* cmdOk() const { return ok_; }
    QPushButton* cmdCancel() const { return cancel_; }

    // The creation step: the transaction opened and the save point sent when `NamePoint` is set,
    // otherwise both buttons disabled. The constructor runs it when it is given a name; a window
    // that sets the name later runs it itself. False when nothing was opened.
    bool Init();
    // "Сохранить": true when everything reached the server and the window was closed.
    bool Save();
    // "Отменить": everything sent since the save point undone; the window closed.
    void Cancel();

    // Whether this group holds an open transaction (or its save point inside an outer one).
    bool isOpen() const { return open_; }
    // The server's message of the last failed save; empty after one that went through.
    QString lastError() const { return lastError_; }
    // Whether the connection stands inside a transaction now (a level of its nesting transaction,
    // held by any save-point group, grid or child-row container, or one a statement opened).
    static bool transactionOpen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    oform* form() const;
    bool writeAll();
    void undoAll();
    void finish();

    QPushButton* ok_;
    QPushButton* cancel_;
    QString lastError_;
    bool open_ = false;
    int depth_ = 0; // the transaction's levels below this group's own
    bool closing_ = false;
};

} // namespace ui::oracle

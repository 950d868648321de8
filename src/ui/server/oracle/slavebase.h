#pragma once
// The child rows of a server window's master row in a grid with Add and Delete beside it. The
// window fills the child cursor (named as the child table) from the server; Add inserts the row
// on the server at once, every edited row is sent after each move in the grid (all of them, not
// only the current one), and deletions go with `Save`, which writes whatever is still unsent in
// one unit: all of it or none, inside the caller's transaction when one is open.
//
// The child table holds the master's key in the column "Id" + master; for the totals step the
// child rows carry `Sum` and the master the column "Sum" + child.
#include "core/server/StoredText.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QAbstractItemView;

namespace engine {
class Alias;
}

namespace ui {
class GroupButton;
class inscription;
class read_textbox;
} // namespace ui

namespace ui::oracle {

class ogrid;

// A group of server writes run as one level of the connection's nesting transaction: inside a
// transaction the caller has open, a save point of its own (undone alone on a failure, the
// caller's transaction going on); otherwise a transaction of its own, committed at the end. Left
// without commit(), it is rolled back.
class ServerWriteUnit
{
  public:
    ServerWriteUnit() = default;
    ~ServerWriteUnit();
    ServerWriteUnit(const ServerWriteUnit&) = delete;
    ServerWriteUnit& operator=(const ServerWriteUnit&) = delete;

    // False when the server refused to open it (logged).
    bool begin();
    bool commit();
    void rollback();
    // True when it runs inside the caller's transaction.
    bool nested() const { return nested_; }

    // Whether the connection stands inside an open transaction now.
    static bool inTransaction();

  private:
    bool open_ = false;
    bool nested_ = false;
    int depth_ = 0; // the levels below the unit's own
};

// Hands a cell being typed in over to the grid's row (its editor closed), so that a save sees it.
void finishCellEdit(QAbstractItemView* grid);

// The server's message of the last refused command, as the failed-command log keeps it.
QString lastServerMessage();

// A condition over the fields of one row of an alias: the stored-condition syntax (names are the
// alias's fields, literals as written), evaluated in the program. False with the reason for a
// text that does not parse or names a field the alias lacks.
class RowCondition
{
  public:
    bool parse(const QString& text, QString* error = nullptr);
    // The condition on the alias's current row (its pending values included); an empty condition
    // holds. False, also, when a name is not a field of the alias.
    bool holds(engine::Alias* alias, bool* ok = nullptr) const;
    bool isEmpty() const { return condition_.isEmpty(); }

  private:
    core::StoredCondition condition_;
};

class slavebase : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kTipAdd = QStringLiteral("Добавить");
    static inline const QString kTipDel = QStringLiteral("Удалить");
    static inline const QString kItog = QStringLiteral("Итого:");
    static inline const QString kAmountField = QStringLiteral("Sum");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kSaveFailed = QStringLiteral("Изменения не сохранены:");
    static inline const QString kBadSetting = QStringLiteral("Неверное имя таблицы или поля: ");
    static inline const QString kBadCondition = QStringLiteral("Неверное условие проверки итога: ");
    static inline const QColor kCheckPassed = QColor(0, 0, 0);
    static inline const QColor kCheckFailed = QColor(255, 0, 0);

    explicit slavebase(QWidget* parent = nullptr, const QString& name = QStringLiteral("slavebase"));
    ~slavebase() override;

    QString NameBase;       // the child cursor, named as the child table on the server
    QString ParentNameBase; // the master cursor; empty = the window's NameBase
    // The totals check over the master row, a condition such as "Summa = SumSuprug"; empty: the
    // master's `Summa` equals its "Sum" + NameBase.
    QString CheckError;
    // The window's step after every change of the master's total.
    std::function<void()> FoundError;

    ui::GroupButton* cmdAdd;
    ui::GroupButton* cmdDel;
    ogrid* ogGrid;
    ui::inscription* txtItog;
    ui::read_textbox* txtShowItog;

    // Takes the settings once the window has filled the child cursor and laid out the grid's
    // columns: the names checked, the grid over the child cursor, the rows as the server holds
    // them remembered (what later sends compare with). False, with a message, for a name that
    // is not a plain field or table name.
    bool Init();

    QString masterAlias() const;
    QString linkField() const { return QStringLiteral("Id") + masterAlias(); }
    QString totalField() const { return kAmountField + NameBase.trimmed(); }
    // Whether the master and child carry the total and amount columns of the totals step.
    bool hasTotals() const;

    // F6 adds, F8 deletes (no shift keys); true when the key was taken.
    bool KeyPress(int nKeyCode, int nShiftAltCtrl);
    // The totals step after a change of the child rows: the master's total of the children not
    // marked deleted written when it differs, the window's FoundError, the total box refreshed.
    // A subclass may replace it; `Totals` false switches it off (as the box's hiding does).
    virtual void Calculate();
    bool Totals = true;

    virtual void AddClick();
    virtual void DelClick();

    // Sends every edited row that the server does not hold yet; false when one was refused (its
    // edits stay, the server's message has been shown). Run after each move in the grid.
    bool SendEdits();
    // Writes everything unsent: deletions, edited rows, rows without a key, as one unit (inside
    // the caller's transaction when one is open, never committing it). False when the server
    // refused any of it: nothing of it stays on the server, the rows keep what was typed, and the
    // server's message has been shown.
    bool Save();
    // Whether any change of the child rows has not reached the server.
    bool hasUnsent();
    // The server's message of the last refused write; empty after a write that went through.
    QString lastError() const { return lastError_; }

    // Buttons, grid and total.
    void Refresh();
    // Whether rows may be deleted now: a master row not marked deleted, and not the closed month.
    bool canDelete() const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    engine::Alias* master() const;
    engine::Alias* detail() const;
    // Commits the pending change of the child cursor (the cursor is local; the server is written
    // by the sends).
    void commitDetail();
    struct Row
    {
        qint64 recno = 0;
        bool deleted = false;
        qint64 id = 0;
        QVector<engine::Value> values;
    };
    QVector<Row> readRows() const;
    void remember(const Row& r) { known_.insert(r.id, r.values); }
    bool sendRow(const Row& r, bool insert);
    void failed(const QString& message, const QString& what = kSaveFailed);
    void refreshTotal();
    void paintDeleted();

    QHash<qint64, QVector<engine::Value>> known_;   // key -> the values the server holds
    QSet<qint64> removed_;                          // keys whose deletion reached the server
    QSet<qint64> deletedRecnos_;                    // rows marked deleted, drawn struck through
    QHash<qint64, QVector<engine::Value>> refused_; // key -> values last refused by the server
    RowCondition check_;
    QString lastError_;
    bool inited_ = false;
    bool sending_ = false;
};

// Writes the unsent changes of every child-row container of the window (slavebase and
// slavetable), each as one unit; false at the first that was refused (its message shown). A
// save-point group runs it inside its transaction before the commit.
bool SaveChildRows(QWidget* form);

// The child-row containers register no form of their own.
void registerOracleSlaveForms();

} // namespace ui::oracle

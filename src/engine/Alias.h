#pragma once
// A work area: an open table or cursor under an alias, with its record pointer, current order
// (an index tag), filter, and row buffering.
//
// Navigation runs in the order of the current tag (or record order), honours the filter and
// the session's deleted-rows setting, and reads rows ahead in blocks so that a scan costs about
// what a plain SQLite scan does. Writes go through the row buffer when buffering is on: the
// pending change of the current row (old and new value of each changed field) stays in the alias
// until it is committed (forced, or checked against a change by someone else) or reverted;
// moving the pointer off a changed row commits it through the session's commit hook.
#include "engine/IndexCommand.h"
#include "engine/Schema.h"

#include <QString>
#include <QVector>
#include <deque>
#include <optional>

struct sqlite3_stmt;

namespace engine {

class Session;
class Container;

enum class Buffering { None, OptimisticRow };

// The run time's field states: 1 unchanged, 2 changed, 3 new row unchanged, 4 new row changed.
enum class FieldState { Unchanged = 1, Changed = 2, NewUnchanged = 3, NewChanged = 4 };

enum class CommitResult { Ok, NothingToDo, Conflict, Failed };

class Alias {
public:
    Alias(Session* session, QString name, Container* container, QString table, bool cursor);
    ~Alias();
    Alias(const Alias&) = delete;
    Alias& operator=(const Alias&) = delete;

    const QString& name() const { return name_; }
    const QString& tableName() const { return table_; }
    Container* container() const { return container_; }
    bool isCursor() const { return cursor_; }
    // Opened for exclusive use (the opener's upgrade); shared aliases are never packed.
    bool isExclusive() const { return exclusive_; }
    void setExclusive(bool e) { exclusive_ = e; }
    const Schema& schema() const { return schema_; }
    QString lastError() const { return error_; }

    // Navigation. Each move first commits a pending change (see Session::setCommitHook); a move
    // that cannot commit is refused and returns false.
    bool goTop();
    bool goBottom();
    bool skip(qint64 n = 1);
    bool go(qint64 recno);          // any row, whatever the filter or deletion mark
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    qint64 recNo() const;           // the row number; recCount()+1 at the end; <0 for a new row
    qint64 recCount() const;        // rows stored, marked or not
    qint64 count();                 // rows the filter and the deleted-rows setting let through

    bool setOrder(const QString& tag, std::optional<bool> descending = std::nullopt); // "" = record order
    QString order() const { return tag_.name; }
    const IndexTag& orderTag() const { return tag_; }
    bool orderDescending() const { return desc_; }
    bool seek(const QVector<Value>& key, const QString& tag = QString());
    bool seek(const Value& key, const QString& tag = QString()) { return seek(QVector<Value>{key}, tag); }
    bool found() const { return found_; }
    // The first row in the current order from the top that meets an SQLite condition over the
    // table's columns (bound parameters written as plain ?); continueLocate() finds the next.
    bool locate(const QString& condition, const QVector<Value>& params = {});
    bool continueLocate();
    bool setFilter(const QString& condition, const QVector<Value>& params = {});
    QString filter() const { return filter_; }

    // Fields of the current row, by name (letter case ignored); the pending value when there is one.
    Value field(const QString& name);
    Value field(int index);
    bool setField(const QString& name, const Value& v);
    bool setFields(const QVector<QPair<QString, Value>>& values);
    bool has(const QString& field) const { return schema_.indexOf(field) >= 0; }

    bool isDeleted();
    bool deleteRow();  // marks the current row deleted
    bool recall();     // takes the mark off

    // Appends a row: blank, or with the given values; buffered aliases keep it pending.
    bool appendBlank();
    bool append(const QVector<QPair<QString, Value>>& values);
    // Appends whole rows (one value per column, in column order, already fit for their columns)
    // in one transaction, bypassing the row buffer; the pointer ends on the last row.
    bool appendRows(const QVector<QVector<Value>>& rows);

    // Buffering.
    Buffering buffering() const { return buffering_; }
    void setBuffering(Buffering b) { buffering_ = b; }
    bool hasPendingChange() const { return pending_.has_value(); }
    FieldState fieldState(const QString& name) const;
    bool deletionChanged() const { return pending_ && pending_->deletedChanged; }
    Value oldValue(const QString& name);  // as read before the change
    Value curValue(const QString& name);  // as stored now, re-read from the file
    CommitResult commit(bool force = true);
    bool revert();

    // Drops the rows read ahead and the current row's cache (after writes elsewhere).
    void refresh();

    // Rows in the current order and filter read without moving the pointer or touching a
    // pending change (what a grid shows): `limit` rows from position `offset`, 0 the first.
    struct RowView
    {
        qint64 recno = 0;
        bool deleted = false;
        QVector<Value> values; // stored values, in column order
    };
    bool readOrdered(qint64 offset, int limit, QVector<RowView>* out);
    // The 0-based position of a record in the current order and filter; -1 when not there.
    qint64 positionOf(qint64 recno);

private:
    friend class Session;
    struct Row {
        qint64 recno = 0;
        bool deleted = false;
        QVector<Value> values;
        QVector<Value> key; // read when a continuation needs it
    };
    struct Pending {
        bool isNew = false;
        bool deletedChanged = false;
        bool deleted = false;
        QVector<Value> original;   // values as read (defaults for a new row)
        QVector<Value> values;     // current buffered values
        QVector<bool> changed;
    };

    bool beforeMove();
    bool goEdge(bool top);
    const QString& insertSql(); // every column, for a whole new row
    // Reads up to `limit` rows after (or before) the current row in the current order, or from
    // the top (bottom) when fromEdge, that also meet `extra`.
    bool fetch(bool forward, bool fromEdge, int limit, const QString& extra, const QVector<Value>& extraParams,
               std::deque<Row>* out);
    bool fetchPhase(const QString& where, const QString& orderBy, const QVector<Value>& binds, int limit,
                    std::deque<Row>* out);
    QString selectList() const;
    const QString& selectFrom() const; // "SELECT <every column> FROM <storage>", kept until the schema changes
    bool fetchText(const QString& text, const QVector<Value>& binds, int limit, std::deque<Row>* out);
    QString baseCondition(const QString& extra, const QVector<Value>& extraParams, QVector<Value>* binds) const;
    Row readRow(sqlite3_stmt* st) const;
    bool loadCurrent();
    bool ensureFresh();
    bool setPosition(Row r);
    bool ensureKey(); // the current row's key in the current order
    void setEof();
    void setBofAtFirst();
    bool writeImmediate(int fieldIndex, const Value& v);
    bool immediateDeletion(bool deleted);
    bool startPending();
    int blockSize(bool grow);
    bool locateFrom(bool fromTop);
    bool moveTo(std::deque<Row>& rows, bool forward);
    bool keyTouches(const QString& field) const;
    void reloadSchema();

    Session* s_;
    QString name_;
    Container* container_;
    QString table_;
    bool cursor_;
    bool exclusive_ = false;
    Schema schema_;
    QString error_;
    QString insertSql_;
    mutable QString selectFrom_;
    // The statement of a read from the top (up) or the bottom (down) and what it was made for.
    struct EdgeText
    {
        bool valid = false;
        QString extra, filter, tag, text;
        bool showDeleted = true;
    };
    EdgeText edgeUp_, edgeDown_;

    IndexTag tag_;          // name empty = record order
    bool desc_ = false;
    QString filter_;
    QVector<Value> filterParams_;
    QString locate_;
    QVector<Value> locateParams_;

    qint64 recno_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool found_ = false;
    std::optional<Row> current_;
    quint64 currentSerial_ = 0;
    std::deque<Row> ahead_;
    bool aheadForward_ = true;
    quint64 aheadSerial_ = 0;
    int block_ = 8;

    Buffering buffering_ = Buffering::None;
    std::optional<Pending> pending_;
};

} // namespace engine

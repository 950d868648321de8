/*
 * Moves a record pointer over one table in SQLite and edits the row it stands on. Navigation goes
 * through fetch, which builds a query in the order of the active tag; the first row becomes
 * current_ and the others wait in ahead_ for the next skip. Rows in memory carry the session
 * serial they were read under, and a differing serial makes them be read again. Edits are written
 * at once or collected in pending_ until commit, depending on the buffering. Moves and appends
 * first pass beforeMove, which does not let them leave a pending change behind.
 */
#include "engine/Alias.h"

#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <sqlite3.h>

namespace engine {

namespace {

// Resets a cached statement when the scope ends, so no read lock outlives a call.
struct ResetOnExit {
    sqlite3_stmt* st;
    // Clearing the bindings matters as much as the reset: the statement is shared through the
    // session's cache, and sqlite3_reset alone keeps the bound values for the next user.
    ~ResetOnExit()
    {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

const QString kNoRow = QStringLiteral("Нет текущей записи");

} // namespace

Alias::Alias(Session* session, QString name, Container* container, QString table, bool cursor)
    : s_(session), name_(std::move(name)), container_(container), table_(std::move(table)), cursor_(cursor)
{
    schema_ = container_->schema(table_);
}

Alias::~Alias() = default;

// Drops whatever was built from the old column list: the SQL texts name its columns, and the
// values of rows already read stand at its positions.
void Alias::reloadSchema()
{
    insertSql_.clear();
    selectFrom_.clear();
    // The edge texts begin with the SELECT of selectFrom, so they go stale together with it.
    edgeUp_.valid = edgeDown_.valid = false;
    container_->invalidate();
    schema_ = container_->schema(table_);
    current_.reset();
    ahead_.clear();
}

// Built on first use and kept until reloadSchema clears it.
const QString& Alias::selectFrom() const
{
    if (selectFrom_.isEmpty())
        selectFrom_ = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), container_->storageName(table_));
    return selectFrom_;
}

// The rowid and the deletion mark come first, so field i of the schema is result column i + 2.
// readRow counts on this order.
QString Alias::selectList() const
{
    QStringList cols{QStringLiteral("rowid"), QStringLiteral("_deleted")};
    for (const Field& f : schema_.fields()) cols << quoteId(f.name);
    return cols.join(QStringLiteral(", "));
}

// Joins the conditions a visible row must meet. Values are added to `binds` in the order of their
// placeholders, the filter's before those of `extra`, so a caller binds its own further values
// after them. The brackets keep an OR inside one condition from reaching past the ANDs. The result
// is empty when nothing limits the rows, and callers then leave out WHERE.
QString Alias::baseCondition(const QString& extra, const QVector<Value>& extraParams, QVector<Value>* binds) const
{
    QStringList parts;
    if (!s_->showDeleted()) parts << QStringLiteral("_deleted = 0");
    if (!tag_.condition.isEmpty()) parts << QLatin1Char('(') + tag_.condition + QLatin1Char(')');
    if (!filter_.isEmpty()) {
        parts << QLatin1Char('(') + filter_ + QLatin1Char(')');
        *binds += filterParams_;
    }
    if (!extra.isEmpty()) {
        parts << QLatin1Char('(') + extra + QLatin1Char(')');
        *binds += extraParams;
    }
    return parts.join(QStringLiteral(" AND "));
}

// Leaves the row's key empty; ensureKey fills it only when a move needs it.
Alias::Row Alias::readRow(sqlite3_stmt* st) const
{
    Row r;
    r.recno = sqlite3_column_int64(st, 0);
    r.deleted = sqlite3_column_int(st, 1) != 0;
    const int n = schema_.size();
    r.values.reserve(n);
    for (int i = 0; i < n; ++i) r.values.append(sql::readValue(st, i + 2, schema_.at(i).type));
    return r;
}

// Gets the values of the active tag's key expressions for the current row, which fetch needs to
// continue from it. SQLite evaluates the expressions, so the values are the ones its ORDER BY
// compares. They are read once and kept with the row; without a row or without keys there is
// nothing to do.
bool Alias::ensureKey()
{
    if (!current_ || tag_.keys.isEmpty() || current_->key.size() == tag_.keys.size()) return true;
    QStringList keys;
    for (const QString& k : tag_.keys) keys << QLatin1Char('(') + k + QLatin1Char(')');
    sqlite3_stmt* st = s_->cached(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                      .arg(keys.join(QStringLiteral(", ")), container_->storageName(table_)));
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    sqlite3_bind_int64(st, 1, current_->recno);
    if (sqlite3_step(st) != SQLITE_ROW) {
        // The row has gone from the table since it was read.
        error_ = kNoRow;
        return false;
    }
    current_->key.clear();
    for (int k = 0; k < tag_.keys.size(); ++k) current_->key.append(sql::readRaw(st, k));
    return true;
}

// Runs one query of a fetch. The LIMIT placeholder stands last in the text because fetchText binds
// the limit after all other values.
bool Alias::fetchPhase(const QString& where, const QString& orderBy, const QVector<Value>& binds, int limit,
                       std::deque<Row>* out)
{
    QString text = selectFrom();
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where;
    text += QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(" LIMIT ?");
    return fetchText(text, binds, limit, out);
}

// Rows are added behind those already in `out`, so successive phases of one fetch build a single
// run.
bool Alias::fetchText(const QString& text, const QVector<Value>& binds, int limit, std::deque<Row>* out)
{
    sqlite3_stmt* st = s_->cached(text);
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    int i = 1;
    for (const Value& v : binds) sql::bindValue(st, i++, v);
    // After the loop i is the number of the placeholder behind the last bound value, the LIMIT.
    sqlite3_bind_int(st, i, limit);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->push_back(readRow(st));
    if (rc != SQLITE_DONE) {
        error_ = sql::lastError(s_->db());
        return false;
    }
    return true;
}

// Reads up to `limit` rows in the active order, either from one end of the table or from the row
// next to the current one. Continuing from the current row compares key values instead of using
// OFFSET, so its place in the table need not be counted.
bool Alias::fetch(bool forward, bool fromEdge, int limit, const QString& extra, const QVector<Value>& extraParams,
                  std::deque<Row>* out)
{
    // `up` is the direction in the index, not that of the move: going forward in a descending
    // order walks the keys downwards, so forward = true with desc_ = true gives DESC and "<".
    const bool up = forward != desc_;
    const QString dir = up ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString cmp = up ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    // Keys before `first` are left out because the phase holds them at one value. The rowid comes
    // last and settles ties, so rows with equal keys keep one order from query to query.
    auto orderFrom = [&](int first) {
        QStringList o;
        for (int k = first; k < tag_.keys.size(); ++k) o << QLatin1Char('(') + tag_.keys.at(k) + QLatin1Char(')') + dir;
        o << QStringLiteral("rowid") + dir;
        return o.join(QStringLiteral(", "));
    };
    if (fromEdge) {
        // From the top or the bottom: the statement's text depends only on these, so a repeated
        // search (a locate per keystroke) reuses it instead of building it again.
        EdgeText& e = up ? edgeUp_ : edgeDown_;
        const bool showDel = s_->showDeleted();
        // The kept text is good only while everything that shaped it is the same. Parameter values
        // are not compared, since they are bound afresh below; the direction is covered by having
        // one slot for each.
        if (!e.valid || e.extra != extra || e.filter != filter_ || e.tag != tag_.name || e.showDeleted != showDel) {
            // Only the text is wanted here; the values are gathered below, also when the text is
            // reused.
            QVector<Value> ignored;
            const QString where = baseCondition(extra, extraParams, &ignored);
            e.text = selectFrom();
            if (!where.isEmpty()) e.text += QStringLiteral(" WHERE ") + where;
            e.text += QStringLiteral(" ORDER BY ") + orderFrom(0) + QStringLiteral(" LIMIT ?");
            e.extra = extra;
            e.filter = filter_;
            e.tag = tag_.name;
            e.showDeleted = showDel;
            e.valid = true;
        }
        // Must follow the order in which baseCondition places the filter and `extra`.
        QVector<Value> binds;
        if (!filter_.isEmpty()) binds += filterParams_;
        if (!extra.isEmpty()) binds += extraParams;
        return fetchText(e.text, binds, limit, out);
    }
    QVector<Value> base;
    const QString cond = baseCondition(extra, extraParams, &base);
    auto join = [&](const QString& more) {
        if (cond.isEmpty()) return more;
        if (more.isEmpty()) return cond;
        return cond + QStringLiteral(" AND ") + more;
    };
    // Without a current row there is nothing to continue from: success with no rows.
    if (!current_) return true;
    if (!ensureKey()) return false;
    const Row& cur = *current_;
    const int n = int(tag_.keys.size());
    // Rows with the same key after this one, then rows whose key differs first at key n, n-1, ...
    QStringList prefix;
    // An example with keys (a, b), going up from a = 5, b = 2, rowid 7. The first phase asks for a
    // IS 5 AND b IS 2 AND rowid > 7, the next for a IS 5 AND b > 2, the last for a > 5. Run in
    // this order they give the rows exactly as the full ORDER BY would.
    QVector<Value> prefixBinds;
    for (int k = 0; k < n; ++k) {
        // IS also matches a null key with a null, where = would match no row.
        prefix << QLatin1Char('(') + tag_.keys.at(k) + QStringLiteral(") IS ?");
        prefixBinds << cur.key.value(k);
    }
    {
        QStringList w = prefix;
        w << QStringLiteral("rowid") + cmp;
        QVector<Value> b = base + prefixBinds;
        b << Value::integer(cur.recno);
        // All keys are equal in this phase, so the rowid alone orders it. Without a tag it is the
        // only phase.
        if (!fetchPhase(join(w.join(QStringLiteral(" AND "))), QStringLiteral("rowid") + dir, b, limit, out))
            return false;
    }
    // From the longest shared prefix to the shortest, stopping once enough rows are in. Each phase
    // asks only for the remainder: with a limit of 16 and 3 rows found, the next has LIMIT 13.
    for (int j = n - 1; j >= 0 && int(out->size()) < limit; --j) {
        const QString kj = QLatin1Char('(') + tag_.keys.at(j) + QLatin1Char(')');
        const Value& kv = cur.key.value(j);
        QStringList w = prefix.mid(0, j);
        QVector<Value> b = base + prefixBinds.mid(0, j);
        if (kv.isNull()) {
            if (!up) continue; // nothing sorts before a null
            // A comparison with null is never true in SQL, so "greater than null" has to be
            // written as not null.
            w << kj + QStringLiteral(" IS NOT NULL");
        } else {
            w << kj + cmp;
            b << kv;
        }
        if (!fetchPhase(join(w.join(QStringLiteral(" AND "))), orderFrom(j), b, limit - int(out->size()), out))
            return false;
        // The "<" above is not true for null keys, so those rows need a query of their own.
        if (!up && !kv.isNull() && int(out->size()) < limit) {
            // Nulls sort first, so going down they follow every other value.
            QStringList wn = prefix.mid(0, j);
            wn << kj + QStringLiteral(" IS NULL");
            QVector<Value> bn = base + prefixBinds.mid(0, j);
            // The key at j is null in every row here, so ordering starts at the key after it.
            if (!fetchPhase(join(wn.join(QStringLiteral(" AND "))), orderFrom(j + 1), bn, limit - int(out->size()), out))
                return false;
        }
    }
    return true;
}

// Sets how many rows the next fetch reads. A jump starts again at 8, and each refill during skips
// doubles it: 16, 32 and so on up to 512. Single moves thus stay cheap while long scans need few
// queries.
int Alias::blockSize(bool grow)
{
    if (!grow) {
        block_ = 8;
        return block_;
    }
    block_ = qMin(block_ * 2, 512);
    return block_;
}

bool Alias::setPosition(Row r)
{
    current_ = std::move(r);
    currentSerial_ = s_->serial();
    recno_ = r.recno;
    bof_ = eof_ = false;
    return true;
}

// Leaves bof_ to the caller, since only some ways of reaching the end also mean an empty table.
void Alias::setEof()
{
    current_.reset();
    ahead_.clear();
    recno_ = -1; // computed when asked
    eof_ = true;
}

// Takes the first row as the current one and keeps the rest for skip. With no rows it changes
// nothing and returns false, so the caller decides what an empty result means.
bool Alias::moveTo(std::deque<Row>& rows, bool forward)
{
    if (rows.empty()) return false;
    setPosition(std::move(rows.front()));
    rows.pop_front();
    ahead_ = std::move(rows);
    // Direction and serial are kept with the rows because skip may use them only while both still
    // match.
    aheadForward_ = forward;
    aheadSerial_ = s_->serial();
    return true;
}

// Gives the commit hook a chance to deal with a pending change before the pointer leaves the row.
// False means the move must not take place.
bool Alias::beforeMove()
{
    if (!pending_) return true;
    if (!s_->runCommitHook(*this)) {
        // A more exact message that is already there is kept.
        if (error_.isEmpty()) error_ = QStringLiteral("Изменения не сохранены");
        return false;
    }
    // The hook's success is not enough: it must also have committed or reverted the change, or the
    // move would lose it.
    if (pending_) {
        error_ = QStringLiteral("Изменения текущей записи не сохранены");
        return false;
    }
    return true;
}

// The bottom is fetched backwards from the end, so the rows left in ahead_ then run towards the
// top and serve skip(-1).
bool Alias::goEdge(bool top)
{
    if (!beforeMove()) return false;
    std::deque<Row> rows;
    if (!fetch(top, true, blockSize(false), QString(), {}, &rows)) return false;
    if (!moveTo(rows, top)) {
        setEof();
        bof_ = true; // an empty table is at both ends
    }
    return true;
}

bool Alias::goTop() { return goEdge(true); }
bool Alias::goBottom() { return goEdge(false); }

// Steps one row at a time through ahead_, refilling it when it runs out. Stepping past either end
// succeeds and sets eof_ or bof_; only a further step the same way is an error. A long skip that
// meets the end stops there and still returns true.
bool Alias::skip(qint64 n)
{
    if (!beforeMove()) return false;
    if (n == 0) {
        // A skip by 0 reads the row again even when the serial has not changed.
        if (current_) loadCurrent();
        return true;
    }
    const bool forward = n > 0;
    qint64 steps = forward ? n : -n;
    if (forward && eof_) {
        error_ = QStringLiteral("Достигнут конец файла");
        return false;
    }
    if (!forward && eof_) {
        // From the end, one step back is the last row.
        if (!goBottom()) return false;
        // Still at the end after going to the bottom: no row is visible.
        if (eof_) {
            bof_ = true;
            return true;
        }
        // Reaching the last row used up one step, so skip(-3) from the end goes two further back,
        // to the third row from the bottom.
        --steps;
    }
    // bof_ together with a current row means an earlier skip already tried to pass the first row.
    if (!forward && bof_ && current_) {
        error_ = QStringLiteral("Достигнуто начало файла");
        return false;
    }
    while (steps-- > 0) {
        // Rows read for the other direction, or before the serial changed, are not the neighbours
        // to step to.
        if (!ahead_.empty() && (aheadForward_ != forward || aheadSerial_ != s_->serial())) ahead_.clear();
        if (ahead_.empty()) {
            // The row must be up to date before fetch takes its key as the starting point.
            if (!ensureFresh()) return false;
            // The row no longer exists, so there is no place to continue from.
            if (!current_) {
                setEof();
                return true;
            }
            std::deque<Row> rows;
            if (!fetch(forward, false, blockSize(true), QString(), {}, &rows)) return false;
            ahead_ = std::move(rows);
            aheadForward_ = forward;
            aheadSerial_ = s_->serial();
        }
        if (ahead_.empty()) {
            if (forward) {
                setEof();
                // An empty table reached by goEdge has both flags set; running off the end leaves
                // only eof_.
                bof_ = false;
            } else {
                bof_ = true; // stays on the first row
            }
            return true;
        }
        setPosition(std::move(ahead_.front()));
        ahead_.pop_front();
    }
    return true;
}

// Goes to a record by its rowid. The filter, the tag's condition and the deletion mark are not
// consulted, so a row hidden from skip can be reached this way.
bool Alias::go(qint64 recno)
{
    if (!beforeMove()) return false;
    ahead_.clear();
    blockSize(false);
    const qint64 old = recno_;
    recno_ = recno;
    current_.reset();
    // loadCurrent also returns true when no such row exists, leaving current_ empty, hence the
    // second test.
    if (recno <= 0 || !loadCurrent() || !current_) {
        recno_ = old;
        // Puts the former row back after a failed move; -1 stands for the end of the table and has
        // no row to load.
        if (old > 0) loadCurrent();
        error_ = QStringLiteral("Номер записи вне допустимого диапазона");
        return false;
    }
    bof_ = eof_ = false;
    return true;
}

// Adds one page of the visible rows to `out` without moving the pointer. The order is the one skip
// follows going forward, and `offset` counts from 0.
bool Alias::readOrdered(qint64 offset, int limit, QVector<RowView>* out)
{
    QVector<Value> binds;
    const QString cond = baseCondition(QString(), {}, &binds);
    const QString dir = desc_ ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList order;
    for (const QString& k : tag_.keys) order << QLatin1Char('(') + k + QLatin1Char(')') + dir;
    // Without the rowid, rows with equal keys could change places between two pages, so one might
    // show twice and another not at all.
    order << QStringLiteral("rowid") + dir;
    QString text = selectFrom();
    if (!cond.isEmpty()) text += QStringLiteral(" WHERE ") + cond;
    text += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ? OFFSET ?");
    sqlite3_stmt* st = s_->cached(text);
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    int i = 1;
    for (const Value& v : binds) sql::bindValue(st, i++, v);
    sqlite3_bind_int(st, i++, limit);
    sqlite3_bind_int64(st, i, offset);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row r = readRow(st);
        out->append(RowView{r.recno, r.deleted, std::move(r.values)});
    }
    if (rc != SQLITE_DONE) {
        error_ = sql::lastError(s_->db());
        return false;
    }
    return true;
}

// Gives the place of a record in the order of readOrdered, counted from 0: the third visible row
// is 2. The result is -1 when the row is missing or hidden, and also when the query fails.
qint64 Alias::positionOf(qint64 recno)
{
    QVector<Value> binds;
    const QString cond = baseCondition(QString(), {}, &binds);
    const QString dir = desc_ ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList order;
    for (const QString& k : tag_.keys) order << QLatin1Char('(') + k + QLatin1Char(')') + dir;
    order << QStringLiteral("rowid") + dir;
    QString inner = QStringLiteral("SELECT rowid AS r, row_number() OVER (ORDER BY %1) - 1 AS pos FROM %2")
                        .arg(order.join(QStringLiteral(", ")), container_->storageName(table_));
    if (!cond.isEmpty()) inner += QStringLiteral(" WHERE ") + cond;
    // The record is picked outside the numbered query. A condition on it inside would leave one
    // row to number, and every position would be 0.
    sqlite3_stmt* st = s_->cached(QStringLiteral("SELECT pos FROM (%1) WHERE r = ?").arg(inner));
    if (!st) {
        error_ = s_->lastError();
        return -1;
    }
    ResetOnExit guard{st};
    int i = 1;
    for (const Value& v : binds) sql::bindValue(st, i++, v);
    sqlite3_bind_int64(st, i, recno);
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
}

// A new row not yet written has no number and gives -1. At the end the number is one past the
// highest, as recCount reports it.
qint64 Alias::recNo() const
{
    if (pending_ && pending_->isNew) return -1;
    if (eof_ || recno_ < 0) return recCount() + 1;
    return recno_;
}

// This is the highest rowid, not the number of rows: with rowids 1, 2 and 5 it is 5. In an empty
// table max gives null, which reads as 0.
qint64 Alias::recCount() const
{
    sqlite3_stmt* st = s_->cached(QStringLiteral("SELECT max(rowid) FROM %1").arg(container_->storageName(table_)));
    if (!st) return 0;
    ResetOnExit guard{st};
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
}

// Unlike recCount, counts the rows that are visible under the filter, the tag's condition and the
// deletion setting. A failed query also gives 0, with the reason in error_.
qint64 Alias::count()
{
    QVector<Value> binds;
    const QString cond = baseCondition(QString(), {}, &binds);
    QString text = QStringLiteral("SELECT count(*) FROM %1").arg(container_->storageName(table_));
    if (!cond.isEmpty()) text += QStringLiteral(" WHERE ") + cond;
    sqlite3_stmt* st = s_->cached(text);
    if (!st) {
        error_ = s_->lastError();
        return 0;
    }
    ResetOnExit guard{st};
    int i = 1;
    for (const Value& v : binds) sql::bindValue(st, i++, v);
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
}

// Reads the row numbered recno_ again. A row that does not exist is no failure: the result is true
// with current_ empty, so callers must test current_ as well. False means a database error or no
// record number.
bool Alias::loadCurrent()
{
    if (recno_ <= 0) return false;
    sqlite3_stmt* st = s_->cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(), container_->storageName(table_)));
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    sqlite3_bind_int64(st, 1, recno_);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        current_ = readRow(st);
        currentSerial_ = s_->serial();
        return true;
    }
    current_.reset();
    if (rc != SQLITE_DONE) error_ = sql::lastError(s_->db());
    return rc == SQLITE_DONE;
}

// Reads the current row again if the session's serial has moved since. When the row has gone the
// pointer goes to the end and the result is still true, so callers check current_ afterwards.
bool Alias::ensureFresh()
{
    if (current_ && currentSerial_ != s_->serial()) {
        if (!loadCurrent()) return false;
        if (!current_) setEof();
    }
    return true;
}

// Keeps the position but gives up what was read. Setting the serial to 0 makes it differ from the
// session's, so ensureFresh loads the row again; the new copy has no key yet, and ensureKey then
// takes it from the tag now active.
void Alias::refresh()
{
    ahead_.clear();
    currentSerial_ = 0;
}

// A blank tag name returns to plain rowid order. Without an explicit direction the tag's own
// applies. The pointer stays on its row, and an unknown tag leaves the former order in force.
bool Alias::setOrder(const QString& tag, std::optional<bool> descending)
{
    if (tag.trimmed().isEmpty()) {
        tag_ = IndexTag();
        desc_ = descending.value_or(false);
    } else {
        IndexTag t;
        if (!container_->findTag(table_, tag, &t)) {
            error_ = QStringLiteral("Индекс %1 не найден").arg(tag);
            return false;
        }
        tag_ = t;
        desc_ = descending.value_or(t.descending);
    }
    refresh();
    return true;
}

// Goes to the first row with the given key, in the active tag or in the one named, without
// changing the active order. When nothing matches, the pointer goes to the end and found_ is
// false.
bool Alias::seek(const QVector<Value>& key, const QString& tagName)
{
    if (!beforeMove()) return false;
    IndexTag tag = tag_;
    if (!tagName.isEmpty() && !container_->findTag(table_, tagName, &tag)) {
        error_ = QStringLiteral("Индекс %1 не найден").arg(tagName);
        return false;
    }
    if (tag.name.isEmpty()) {
        error_ = QStringLiteral("Не задан индекс для поиска");
        return false;
    }
    QStringList w;
    QVector<Value> params;
    // A key may have fewer values than the tag has expressions: with keys (a, b), one value of 5
    // finds the first row where a is 5. Values beyond the tag's keys are ignored.
    for (int k = 0; k < key.size() && k < tag.keys.size(); ++k) {
        Value v = key.at(k);
        // Trailing blanks do not count in a sought text: "AB  " is looked for as "AB".
        if (v.kind() == Value::Kind::Text) {
            QString t = v.toString();
            int n = t.size();
            while (n > 0 && t.at(n - 1) == QLatin1Char(' ')) --n;
            v = Value::text(t.left(n));
        } else if (v.kind() == Value::Kind::Date) {
            v = Value::text(isoDate(v.toDate()));
        } else if (v.kind() == Value::Kind::Logical) {
            v = Value::integer(v.toBool() ? 1 : 0);
        }
        w << QLatin1Char('(') + tag.keys.at(k) + QStringLiteral(") IS ?");
        params << v;
    }
    if (!tag.condition.isEmpty()) w << QLatin1Char('(') + tag.condition + QLatin1Char(')');
    // The active tag is searched in the direction now in use, any other in its own.
    const bool descSeek = tag.name == tag_.name ? desc_ : tag.descending;
    std::deque<Row> rows;
    // The seek runs in the order of the tag sought, limited to the key.
    const IndexTag saved = tag_;
    const bool savedDesc = desc_;
    // fetch takes the order from these members, so the sought tag stands in for the active one
    // during the call. Both are put back before the result is tested, so a failure cannot leave
    // the wrong order behind.
    tag_ = tag;
    desc_ = descSeek;
    const bool ok = fetch(true, true, 1, w.join(QStringLiteral(" AND ")), params, &rows);
    tag_ = saved;
    desc_ = savedDesc;
    if (!ok) return false;
    found_ = !rows.empty();
    // Rows read ahead belong to the former position; the next skip continues from the found row in
    // the active order.
    ahead_.clear();
    blockSize(false);
    if (!found_) {
        setEof();
        bof_ = false;
        return true; // a failed seek is not an error
    }
    setPosition(std::move(rows.front()));
    return true;
}

// Finds the first row meeting the stored condition, from the top or after the current row. One row
// is read, because further matches would not be the neighbours skip needs.
bool Alias::locateFrom(bool fromTop)
{
    std::deque<Row> rows;
    if (!fromTop && !ensureFresh()) return false;
    if (!fetch(true, fromTop, 1, locate_, locateParams_, &rows)) return false;
    ahead_.clear();
    blockSize(false);
    found_ = !rows.empty();
    if (!found_) {
        setEof();
        bof_ = false;
        return true;
    }
    setPosition(rows.front());
    return true;
}

// The condition and its values are kept for continueLocate.
bool Alias::locate(const QString& condition, const QVector<Value>& params)
{
    if (!beforeMove()) return false;
    locate_ = condition;
    locateParams_ = params;
    return locateFrom(true);
}

bool Alias::continueLocate()
{
    if (!beforeMove()) return false;
    // With no condition stored, or at the end already, there is nothing more to find; that is not
    // an error.
    if (locate_.isEmpty() || eof_) {
        found_ = false;
        return true;
    }
    return locateFrom(false);
}

// Sets the condition rows must meet, or clears it when blank. The current row stays current even
// if the new filter hides it.
bool Alias::setFilter(const QString& condition, const QVector<Value>& params)
{
    if (!condition.trimmed().isEmpty()) {
        // Preparing the statement makes SQLite check the syntax and the column names, and LIMIT 0
        // keeps it from returning rows. A faulty condition is refused here and the former filter
        // stays.
        sql::Statement probe(s_->db(), QStringLiteral("SELECT 1 FROM %1 WHERE (%2) LIMIT 0")
                                           .arg(container_->storageName(table_), condition));
        if (!probe.ok()) {
            error_ = probe.error();
            return false;
        }
    }
    filter_ = condition.trimmed();
    filterParams_ = params;
    refresh();
    return true;
}

// Pending values come before stored ones. With no current row the result is the empty value of the
// field's type; an index out of range gives a null value.
Value Alias::field(int i)
{
    if (i < 0 || i >= schema_.size()) return Value();
    if (pending_) return pending_->values.at(i);
    if (!ensureFresh() || !current_) return Value::emptyOf(schema_.at(i).type);
    return current_->values.at(i);
}

Value Alias::field(const QString& name)
{
    int i = schema_.indexOf(name);
    if (i < 0) {
        reloadSchema();
        i = schema_.indexOf(name);
        if (i < 0) {
            error_ = QStringLiteral("Поле %1 не найдено").arg(name);
            return Value();
        }
    }
    return field(i);
}

// Tells whether writing the field could move rows in the order or in and out of view. It is a
// plain text search, so ID is also found in CLIENT_ID; such a false hit only costs a new read of
// the rows ahead.
bool Alias::keyTouches(const QString& field) const
{
    const auto mentions = [&](const QString& text) { return text.contains(field, Qt::CaseInsensitive); };
    for (const QString& k : tag_.keys)
        if (mentions(k)) return true;
    return mentions(tag_.condition) || mentions(filter_);
}

// Opens a change of the current row. `original` keeps the values as read, and commit later
// compares them with the table to notice a conflict. A change already open is continued.
bool Alias::startPending()
{
    if (pending_) return true;
    if (!ensureFresh()) return false;
    if (!current_) {
        error_ = kNoRow;
        return false;
    }
    Pending p;
    p.original = current_->values;
    p.values = current_->values;
    p.changed = QVector<bool>(schema_.size(), false);
    p.deleted = current_->deleted;
    pending_ = std::move(p);
    return true;
}

// Writes one field straight to the table. The value must already be coerced to the field's type.
bool Alias::writeImmediate(int i, const Value& v)
{
    if (!ensureFresh()) return false;
    if (!current_) {
        error_ = kNoRow;
        return false;
    }
    sqlite3_stmt* st = s_->cached(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                      .arg(container_->storageName(table_), quoteId(schema_.at(i).name)));
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    sql::bindValue(st, 1, v);
    sqlite3_bind_int64(st, 2, current_->recno);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error_ = sql::lastError(s_->db());
        return false;
    }
    // Has to be worked out before the serial changes: rows read ahead stay usable if they were up
    // to date until now and this write affects neither order nor visibility.
    const bool keepAhead = aheadSerial_ == s_->serial() && !keyTouches(schema_.at(i).name);
    s_->bump();
    // The copy in memory gets the same value and the new serial, so this alias need not read its
    // own write back.
    current_->values[i] = v;
    currentSerial_ = s_->serial();
    if (keepAhead) aheadSerial_ = s_->serial();
    return true;
}

// Sets one field, at once or in the pending change, after coercing the value to the field's type.
bool Alias::setField(const QString& name, const Value& v)
{
    int i = schema_.indexOf(name);
    if (i < 0) {
        reloadSchema();
        i = schema_.indexOf(name);
    }
    if (i < 0) {
        error_ = QStringLiteral("Поле %1 не найдено").arg(name);
        return false;
    }
    Value c;
    if (!schema_.at(i).coerce(v, &c, &error_)) return false;
    if (buffering_ == Buffering::None && !(pending_ && pending_->isNew)) return writeImmediate(i, c);
    if (!startPending()) return false;
    pending_->values[i] = c;
    // Once set, the mark stays while the change is open. If a field goes from 10 to 12 and back to
    // 10 while another field differs, it is still written and checked by commit.
    pending_->changed[i] = !(c == pending_->original.at(i)) || pending_->isNew || pending_->changed[i];
    if (!pending_->isNew && !pending_->deletedChanged) {
        // Writing a value back as it was leaves nothing pending.
        bool any = false;
        for (int k = 0; k < schema_.size() && !any; ++k)
            any = !(pending_->values.at(k) == pending_->original.at(k));
        if (!any) pending_.reset();
    }
    return true;
}

// With buffering the fields are set one by one, so a failure part way leaves the earlier ones in
// the pending change. Without it, names and values are all checked before anything is written.
bool Alias::setFields(const QVector<QPair<QString, Value>>& values)
{
    if (buffering_ != Buffering::None || (pending_ && pending_->isNew)) {
        for (const auto& [n, v] : values)
            if (!setField(n, v)) return false;
        return true;
    }
    // Unbuffered: the values that differ from the row's go in one statement.
    if (!ensureFresh()) return false;
    if (!current_) {
        error_ = kNoRow;
        return false;
    }
    QVector<int> columns;
    QVector<Value> changed;
    for (const auto& [n, v] : values) {
        int i = schema_.indexOf(n);
        if (i < 0) {
            reloadSchema();
            i = schema_.indexOf(n);
        }
        if (i < 0) {
            error_ = QStringLiteral("Поле %1 не найдено").arg(n);
            return false;
        }
        Value c;
        if (!schema_.at(i).coerce(v, &c, &error_)) return false;
        const int at = int(columns.indexOf(i));
        // A field named twice is written once, with the later value.
        if (at >= 0) {
            changed[at] = c;
        } else if (!(current_->values.at(i) == c)) {
            columns << i;
            changed << c;
        }
    }
    // Nothing differs from the row, so there is no write and the serial stays as it is.
    if (columns.isEmpty()) return true;
    if (columns.size() == 1) return writeImmediate(columns.first(), changed.first());
    QStringList sets;
    bool touchesKey = false;
    for (int i : std::as_const(columns)) {
        sets << quoteId(schema_.at(i).name) + QStringLiteral(" = ?");
        touchesKey = touchesKey || keyTouches(schema_.at(i).name);
    }
    sqlite3_stmt* st = s_->cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                      .arg(container_->storageName(table_), sets.join(QStringLiteral(", "))));
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    for (int k = 0; k < changed.size(); ++k) sql::bindValue(st, k + 1, changed.at(k));
    sqlite3_bind_int64(st, int(changed.size()) + 1, current_->recno);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error_ = sql::lastError(s_->db());
        return false;
    }
    // As in writeImmediate, decided before the serial changes, but for all the written columns
    // together.
    const bool keepAhead = aheadSerial_ == s_->serial() && !touchesKey;
    s_->bump();
    for (int k = 0; k < columns.size(); ++k) current_->values[columns.at(k)] = changed.at(k);
    currentSerial_ = s_->serial();
    if (keepAhead) aheadSerial_ = s_->serial();
    return true;
}

bool Alias::isDeleted()
{
    if (pending_) return pending_->deleted;
    if (!ensureFresh() || !current_) return false;
    return current_->deleted;
}

// Sets the deletion mark in the table. The rows ahead do not get the new serial, so the next skip
// reads them again. The row stays current even when deleted rows are hidden, and skip can still
// continue from its key.
bool Alias::immediateDeletion(bool deleted)
{
    if (!ensureFresh()) return false;
    if (!current_) {
        error_ = kNoRow;
        return false;
    }
    sqlite3_stmt* st =
        s_->cached(QStringLiteral("UPDATE %1 SET _deleted = ? WHERE rowid = ?").arg(container_->storageName(table_)));
    if (!st) {
        error_ = s_->lastError();
        return false;
    }
    ResetOnExit guard{st};
    sqlite3_bind_int(st, 1, deleted ? 1 : 0);
    sqlite3_bind_int64(st, 2, current_->recno);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error_ = sql::lastError(s_->db());
        return false;
    }
    s_->bump();
    current_->deleted = deleted;
    currentSerial_ = s_->serial();
    return true;
}

bool Alias::deleteRow()
{
    if (buffering_ == Buffering::None && !pending_) return immediateDeletion(true);
    if (!startPending()) return false;
    pending_->deleted = true;
    // Marking a row that is already stored as deleted is no change; a new row has no stored mark,
    // so there it counts as one.
    pending_->deletedChanged = !(current_ && current_->deleted) || pending_->isNew;
    return true;
}

bool Alias::recall()
{
    if (buffering_ == Buffering::None && !pending_) return immediateDeletion(false);
    if (!startPending()) return false;
    pending_->deleted = false;
    // Only a row stored as deleted needs a write. A new row has no current_, and its insert takes
    // the mark from `deleted` directly.
    pending_->deletedChanged = current_ && current_->deleted;
    return true;
}

bool Alias::appendBlank() { return append({}); }

// Starts a new row from empty values, null where the field allows it, and lays the given values
// over them. Unbuffered, it is inserted at once; otherwise it stays pending until commit or
// revert.
bool Alias::append(const QVector<QPair<QString, Value>>& values)
{
    if (!beforeMove()) return false;
    Pending p;
    p.isNew = true;
    for (const Field& f : schema_.fields()) p.original << (f.nullable ? Value() : Value::emptyOf(f.type));
    p.values = p.original;
    p.changed = QVector<bool>(schema_.size(), false);
    for (const auto& [n, v] : values) {
        const int i = schema_.indexOf(n);
        if (i < 0) {
            // The new row is still a local here, so a wrong name or value leaves the alias where
            // it was.
            error_ = QStringLiteral("Поле %1 не найдено").arg(n);
            return false;
        }
        Value c;
        if (!schema_.at(i).coerce(v, &c, &error_)) return false;
        p.values[i] = c;
        p.changed[i] = true;
    }
    ahead_.clear();
    current_.reset();
    pending_ = std::move(p);
    bof_ = eof_ = false;
    if (buffering_ == Buffering::None) {
        if (commit(true) != CommitResult::Ok) {
            // The former row was already let go, so after a failed insert the pointer stands at
            // the end.
            pending_.reset();
            setEof();
            return false;
        }
    }
    return true;
}

// The deletion mark is parameter 1 and field i is parameter i + 2; commit and appendRows bind by
// these numbers.
const QString& Alias::insertSql()
{
    if (insertSql_.isEmpty()) {
        QStringList cols{QStringLiteral("_deleted")}, marks{QStringLiteral("?")};
        for (const Field& f : schema_.fields()) {
            cols << quoteId(f.name);
            marks << QStringLiteral("?");
        }
        insertSql_ = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                         .arg(container_->storageName(table_), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    return insertSql_;
}

// Inserts many rows in one transaction, all or none, and leaves the pointer on the last. Each row
// must hold one value per column in schema order; the values are bound without being coerced.
bool Alias::appendRows(const QVector<QVector<Value>>& rows)
{
    if (!beforeMove()) return false;
    if (rows.isEmpty()) return true;
    if (!s_->begin()) return false;
    sqlite3_stmt* st = s_->cached(insertSql());
    bool ok = st != nullptr;
    for (int r = 0; ok && r < rows.size(); ++r) {
        const QVector<Value>& row = rows.at(r);
        if (row.size() != schema_.size()) {
            error_ = QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(schema_.size());
            ok = false;
            break;
        }
        sqlite3_bind_int(st, 1, 0);
        for (int i = 0; i < row.size(); ++i) sql::bindValue(st, i + 2, row.at(i));
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) error_ = sql::lastError(s_->db());
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset has to come before the next row.
        sqlite3_reset(st);
    }
    if (st) sqlite3_clear_bindings(st);
    if (!ok) {
        s_->rollback();
        return false;
    }
    const qint64 last = sqlite3_last_insert_rowid(s_->db());
    if (!s_->commitTransaction()) return false;
    s_->bump();
    ahead_.clear();
    recno_ = last;
    current_.reset();
    bof_ = eof_ = false;
    return loadCurrent();
}

FieldState Alias::fieldState(const QString& name) const
{
    const int i = schema_.indexOf(name);
    if (!pending_ || i < 0) return FieldState::Unchanged;
    if (pending_->isNew) return pending_->changed.at(i) ? FieldState::NewChanged : FieldState::NewUnchanged;
    return pending_->changed.at(i) ? FieldState::Changed : FieldState::Unchanged;
}

// The value before the pending change; with none pending it is simply the current value.
Value Alias::oldValue(const QString& name)
{
    const int i = schema_.indexOf(name);
    if (i < 0) return Value();
    if (pending_) return pending_->original.at(i);
    return field(i);
}

// Reads the field from the table at this moment, past the copy in memory and the pending change,
// so another user's write shows. A new row has no stored value and gives null.
Value Alias::curValue(const QString& name)
{
    const int i = schema_.indexOf(name);
    if (i < 0 || (pending_ && pending_->isNew)) return Value();
    const qint64 rec = current_ ? current_->recno : recno_;
    sql::Statement st(s_->db(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                    .arg(quoteId(schema_.at(i).name), container_->storageName(table_)));
    st.bindInt(1, rec);
    return st.ok() && st.step() == SQLITE_ROW ? st.column(0, schema_.at(i)) : Value();
}

// Writes the pending change: an insert for a new row, otherwise an update of the changed columns
// only. `force` leaves out the conflict check. After Failed or Conflict the change is still
// pending, so the caller can try again or revert.
CommitResult Alias::commit(bool force)
{
    if (!pending_) return CommitResult::NothingToDo;
    Pending& p = *pending_;
    sqlite3* db = s_->db();
    if (p.isNew) {
        sqlite3_stmt* st = s_->cached(insertSql());
        if (!st) {
            error_ = s_->lastError();
            return CommitResult::Failed;
        }
        ResetOnExit guard{st};
        sqlite3_bind_int(st, 1, p.deleted ? 1 : 0);
        for (int i = 0; i < schema_.size(); ++i) sql::bindValue(st, i + 2, p.values.at(i));
        if (sqlite3_step(st) != SQLITE_DONE) {
            error_ = sql::lastError(db);
            return CommitResult::Failed;
        }
        Row r;
        r.recno = sqlite3_last_insert_rowid(db);
        r.deleted = p.deleted;
        // Copied before pending_ is reset, because p refers into it.
        r.values = p.values;
        pending_.reset();
        s_->bump();
        setPosition(std::move(r));
        return CommitResult::Ok;
    }
    if (!current_) {
        error_ = kNoRow;
        return CommitResult::Failed;
    }
    QStringList sets;
    QVector<Value> binds;
    QStringList checks;
    QVector<Value> checkBinds;
    for (int i = 0; i < schema_.size(); ++i) {
        if (!p.changed.at(i)) continue;
        sets << quoteId(schema_.at(i).name) + QStringLiteral(" = ?");
        binds << p.values.at(i);
        // Only the changed columns are compared, so another user's write to a different column of
        // the same row is no conflict. IS lets a null original match a null.
        checks << quoteId(schema_.at(i).name) + QStringLiteral(" IS ?");
        checkBinds << p.original.at(i);
    }
    if (p.deletedChanged) {
        sets << QStringLiteral("_deleted = ?");
        binds << Value::integer(p.deleted ? 1 : 0);
        checks << QStringLiteral("_deleted = ?");
        checkBinds << Value::integer(current_->deleted ? 1 : 0);
    }
    if (sets.isEmpty()) {
        pending_.reset();
        return CommitResult::NothingToDo;
    }
    // The check and the update must not be parted by another connection's write. BEGIN IMMEDIATE
    // takes the write lock before the check. Inside a transaction already open the change simply
    // joins it, and a forced write is a single statement without a check.
    const bool ownTx = !force && s_->transactionLevel() == 0;
    if (ownTx && !sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error_)) return CommitResult::Failed;
    // Ends the transaction opened here and passes the result on; one opened elsewhere is left to
    // its owner. A COMMIT that fails is rolled back and turns Ok into Failed.
    auto finish = [&](CommitResult r) {
        if (!ownTx) return r;
        if (r == CommitResult::Ok && sql::exec(db, QStringLiteral("COMMIT"), &error_)) return r;
        sql::exec(db, QStringLiteral("ROLLBACK"));
        return r == CommitResult::Ok ? CommitResult::Failed : r;
    };
    if (!force) {
        // A row changed by someone else since it was read is a conflict: nothing is written.
        sql::Statement chk(db, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ? AND %2")
                                   .arg(container_->storageName(table_), checks.join(QStringLiteral(" AND "))));
        chk.bindInt(1, current_->recno);
        // Parameter 1 is the rowid, so the compared values start at 2.
        for (int i = 0; i < checkBinds.size(); ++i) chk.bind(i + 2, checkBinds.at(i));
        if (!chk.ok() || chk.step() != SQLITE_ROW) {
            error_ = chk.error();
            return finish(CommitResult::Failed);
        }
        // For example, the price was read as 10, another user stored 11 and this change says 12:
        // no row has price IS 10, so the count is 0. A row that has gone from the table also ends
        // here.
        if (chk.columnInt(0) == 0) {
            error_ = QStringLiteral("Конфликт обновления: запись изменена другим пользователем");
            return finish(CommitResult::Conflict);
        }
    }
    sqlite3_stmt* st = s_->cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                      .arg(container_->storageName(table_), sets.join(QStringLiteral(", "))));
    if (!st) {
        error_ = s_->lastError();
        return finish(CommitResult::Failed);
    }
    {
        // The guard's scope closes before the COMMIT below, so the update statement is reset by
        // then.
        ResetOnExit guard{st};
        int k = 1;
        for (const Value& v : binds) sql::bindValue(st, k++, v);
        sqlite3_bind_int64(st, k, current_->recno);
        if (sqlite3_step(st) != SQLITE_DONE) {
            error_ = sql::lastError(db);
            return finish(CommitResult::Failed);
        }
        // An UPDATE that matches no row is no error to SQLite. Under `force` no check came before
        // it, so this is where a missing row is noticed.
        if (sqlite3_changes(db) == 0) {
            error_ = QStringLiteral("Запись не найдена: она удалена из таблицы");
            return finish(CommitResult::Failed);
        }
    }
    const CommitResult r = finish(CommitResult::Ok);
    if (r != CommitResult::Ok) return r;
    // The copy in memory changes only now that the write has succeeded, and before the reset,
    // since p refers into pending_.
    current_->values = p.values;
    current_->deleted = p.deleted;
    pending_.reset();
    s_->bump();
    currentSerial_ = s_->serial();
    return r;
}

// Drops the pending change. An existing row needs no more, as current_ still holds it as read; a
// new row had replaced the current one, so the pointer goes to the end.
bool Alias::revert()
{
    if (!pending_) return true;
    const bool wasNew = pending_->isNew;
    pending_.reset();
    if (wasNew) {
        setEof();
        bof_ = false;
    }
    return true;
}

} // namespace engine

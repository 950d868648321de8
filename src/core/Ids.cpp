/*
 * Gives out record keys, adds records under them and saves buffered changes. NewRecord parses the
 * extra fields, takes a key from the `IdDbf` counter through raiseCounter, then appends the row
 * and checks the key for duplicates in a second transaction. reserveKeys takes a run of keys from
 * the same counter without adding rows. Both need the target table and `IdDbf` open in the
 * session. Failures come back as 0 or false, with the reason left in the session's error or shown
 * as a notice.
 */
#include "core/Ids.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Sql.h"

#include <sqlite3.h>

namespace core {

using engine::Alias;
using engine::CommitResult;
using engine::Session;
using engine::Value;

namespace {

const QString kCounterAlias = QStringLiteral("IdDbf");
const QString kSharedBase = QStringLiteral("Public");

// Needs an alias that belongs to a container, as the pointer is used without a test; the same
// holds for viewOf.
QString storageOf(const Alias& a)
{
    return a.container()->storageName(a.tableName());
}
QString viewOf(const Alias& a)
{
    return a.container()->viewName(a.tableName());
}

// Runs one statement on the session's connection without dropping its prepared statements.
bool run(Session& s, const QString& text, const QVector<Value>& params = {})
{
    engine::sql::Statement st(s.db(), text);
    // SQL parameters are numbered from 1, the vector from 0.
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params.at(i));
    if (!st.ok() || !st.exec()) {
        // The message is handed to the session because the statement that holds it ends with this
        // function.
        s.setError(st.error());
        return false;
    }
    return true;
}

qint64 largestId(Session& s, const Alias& a, bool* ok)
{
    // Rows marked deleted count too: a recalled row must not share its key with a new one.
    return s.scalar(QStringLiteral("SELECT max(Id) FROM %1").arg(storageOf(a)), {}, ok).toInt();
}

int widthOf(const Alias& a, const QString& field, int fallback)
{
    const engine::Field* f = a.schema().find(field);
    return f ? f->width : fallback;
}

// Takes the next key of the table from its counter row inside one write transaction on the
// counter file: the first statement writes to that file, so its lock is taken before anything
// is read and two workstations never read the same counter value. Returns 0 when the counter
// could not be raised; `*largest` then holds the table's largest key when it was read.
qint64 raiseCounter(Session& s, Alias& counter, const Alias& table, const CounterKey& key, qint64* largest,
                    qint64 count = 1)
{
    *largest = -1;
    // A buffered edit of the counter goes to the file first, since the statements below work on
    // the file directly.
    if (counter.hasPendingChange()) counter.commit(true);
    const QString store = storageOf(counter);
    if (!s.begin()) return 0;
    auto fail = [&] {
        s.rollback();
        return qint64(0);
    };
    // Sets ID to itself for a row number that is not in use, so no value changes; the statement is
    // there for the lock.
    if (!run(s, QStringLiteral("UPDATE %1 SET ID = ID WHERE rowid = -1").arg(store))) return fail();
    bool ok = false;
    const qint64 maxId = largestId(s, table, &ok);
    // Leaving here keeps `*largest` at -1, which tells NewRecord that it has to read the largest
    // key itself.
    if (!ok) return fail();
    *largest = maxId;
    // The same cut texts serve the search and the insert, so a name longer than its column is
    // looked up in the form it was written in.
    const QVector<Value> where{
        Value::text(engine::cutToWidth(key.programm, widthOf(counter, QStringLiteral("Programm"), 20))),
        Value::text(engine::cutToWidth(key.dbf, widthOf(counter, QStringLiteral("Dbf"), 60)))};
    // `row` at 0 means no counter row was found; `current` starts from the table's largest key, so
    // a new counter continues after existing records.
    qint64 row = 0, current = maxId;
    {
        // The inner block ends the reading statement before the counter is written. Should several
        // rows match, the lowest rowid is used each time.
        engine::sql::Statement sel(s.db(),
                                   QStringLiteral("SELECT rowid, ID FROM %1 WHERE trim(Programm) = ?1 AND "
                                                  "trim(Dbf) = ?2 ORDER BY rowid LIMIT 1")
                                       .arg(store));
        sel.bind(1, where.at(0));
        sel.bind(2, where.at(1));
        const int rc = sel.step();
        if (rc == SQLITE_ROW) {
            row = sel.columnInt(0);
            current = sel.columnInt(1);
        } else if (rc != SQLITE_DONE) {
            s.setError(sel.error());
            return fail();
        }
    }
    // Taking the larger of the two repairs a counter that lags behind its table. Largest key 120
    // and counter 118 give 121; counter 130 with a count of 5 stores 135, and 131 is returned as
    // the first of the five.
    const qint64 next = qMax(maxId, current) + count;
    const bool written =
        row > 0
            ? run(s, QStringLiteral("UPDATE %1 SET ID = ?1 WHERE rowid = ?2").arg(store),
                  {Value::integer(next), Value::integer(row)})
            : run(s,
                  QStringLiteral("INSERT INTO %1(Programm, Dbf, ID) VALUES(?1, ?2, ?3)").arg(viewOf(counter)),
                  {where.at(0), where.at(1), Value::integer(next)});
    if (!written || !s.commitTransaction()) return fail();
    s.bump();
    return next - count + 1;
}

// Saves the alias's buffered change and returns true when nothing is left to save. On a refusal or
// a failed commit the user is told and the change is reverted, so false means the edit was given
// up, not that it is still waiting.
bool updateRecord(Session& s, Alias& a)
{
    if (a.buffering() == engine::Buffering::None || !a.hasPendingChange()) return true;
    auto guard = s.guard();
    s.select(a.name());
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) {
        ui().notice(refusal);
        a.revert();
        return false;
    }
    const CommitResult r = a.commit(true);
    if (r == CommitResult::Ok || r == CommitResult::NothingToDo) return true;
    ui().notice(kChangesRevertedNotice);
    a.revert();
    return false;
}

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[');
}

// A delimited text from `i` (at its opening delimiter); a doubled closing delimiter stands for one.
bool readText(const QString& t, qsizetype& i, QString* out)
{
    const QChar open = t.at(i);
    // Only the square bracket closes with a different character; quotes close with themselves.
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    QString s;
    for (++i; i < t.size(); ++i) {
        if (t.at(i) != close) {
            s += t.at(i);
            continue;
        }
        // Doubling keeps the delimiter usable inside the text: 'it''s' reads as it's, and [a]]b]
        // as a]b.
        if (i + 1 < t.size() && t.at(i + 1) == close) {
            s += close;
            ++i;
            continue;
        }
        // `i` ends just past the closing delimiter, where the caller goes on. An unclosed text
        // returns false and leaves `*out` untouched.
        ++i;
        *out = s;
        return true;
    }
    return false;
}

void skipBlanks(const QString& t, qsizetype& i)
{
    while (i < t.size() && t.at(i).isSpace())
        ++i;
}

// Reads one value at `i`, trying text, logical or null, ctod(...) and number in that order, and
// moves `i` past it. What follows is not judged here: in "12abc" the 12 is read, and
// parseLiteralList then stops at the missing comma.
bool readLiteral(const QString& t, qsizetype& i, Value* out, QString* error)
{
    skipBlanks(t, i);
    if (i >= t.size()) {
        *error = QStringLiteral("Пропущено значение");
        return false;
    }
    // Kept for the error messages, because `i` moves on while a value is being read.
    const qsizetype start = i;
    if (isDelimiter(t.at(i))) {
        QString s;
        if (!readText(t, i, &s)) {
            *error = QStringLiteral("Не закрыта строка: %1").arg(t.mid(start));
            return false;
        }
        *out = Value::text(s);
        return true;
    }
    static const QStringList kLogical{QStringLiteral(".T."),    QStringLiteral(".F."),
                                      QStringLiteral(".Y."),    QStringLiteral(".N."),
                                      QStringLiteral(".NULL."), QStringLiteral("NULL")};
    for (const QString& word : kLogical) {
        if (t.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) continue;
        const qsizetype end = i + word.size();
        // A word must end here to count, so "NULLS" is not taken for NULL.
        if (end < t.size() && (t.at(end).isLetterOrNumber() || t.at(end) == QLatin1Char('_'))) continue;
        i = end;
        const QChar c = word.at(1).toUpper();
        *out = word.size() > 3 ? Value() : Value::logical(c == QLatin1Char('T') || c == QLatin1Char('Y'));
        return true;
    }
    if (t.mid(i, 4).compare(QStringLiteral("ctod"), Qt::CaseInsensitive) == 0) {
        i += 4;
        skipBlanks(t, i);
        QString s;
        bool ok = i < t.size() && t.at(i) == QLatin1Char('(');
        if (ok) {
            ++i;
            skipBlanks(t, i);
            // Short-circuiting matters: readText reads the character at `i` at once, so the range
            // and the delimiter are tested first.
            ok = i < t.size() && isDelimiter(t.at(i)) && readText(t, i, &s);
            skipBlanks(t, i);
            ok = ok && i < t.size() && t.at(i) == QLatin1Char(')');
        }
        QDate d;
        if (!ok || !engine::parseDate(s, &d)) {
            *error = QStringLiteral("Неверная дата: %1").arg(t.mid(start));
            return false;
        }
        // `i` still stands on the closing bracket and has to step over it.
        ++i;
        *out = Value::date(d);
        return true;
    }
    qsizetype j = i;
    if (j < t.size() && (t.at(j) == QLatin1Char('-') || t.at(j) == QLatin1Char('+'))) ++j;
    const qsizetype digitsFrom = j;
    while (j < t.size() && t.at(j).isDigit())
        ++j;
    bool fraction = false;
    if (j < t.size() && t.at(j) == QLatin1Char('.')) {
        fraction = true;
        ++j;
        while (j < t.size() && t.at(j).isDigit())
            ++j;
    }
    const QString number = t.mid(i, j - i);
    bool ok = j > digitsFrom && number != QStringLiteral(".");
    if (ok) {
        i = j;
        // The decimal point decides the type: "12" becomes an integer, "12.5" a number. A whole
        // number too large for 64 bits clears `ok` and is reported as an error.
        if (fraction) {
            const double n = number.toDouble(&ok);
            *out = Value::number(n);
        } else {
            const qint64 n = number.toLongLong(&ok);
            *out = Value::integer(n);
        }
    }
    if (!ok) *error = QStringLiteral("Значение не является литералом: %1").arg(t.mid(start).trimmed());
    return ok;
}

} // namespace

// The text is both the verdict and the message: empty means writing is allowed. Missing access is
// tested first, so it hides the closed-month notice when both apply.
QString writeRefusal()
{
    const Globals& g = globals();
    if (g.pnDostup == 2) return kNoAccessNotice;
    if (g.plSaldoMoving && g.pnEditOldMonth == 2) return kClosedMonthNotice;
    return QString();
}

CounterKey counterKey(const QString& table)
{
    Session& s = session();
    const QString name = table.trimmed();
    // A table outside the shared database carries its own name in both parts; a shared one gets
    // `Public` in the first, giving a separate counter row.
    CounterKey k{name, name};
    // The table's database is told by the container it is open from (or, for a name that is not
    // open, by whether the shared database holds a table of that name), never by a list that
    // another workstation's start may be rebuilding.
    const Alias* a = s.alias(name);
    const engine::Container* shared = s.container(kSharedBase);
    // An open alias decides alone, even when its answer is no; the shared container is asked only
    // if no alias has that name.
    const bool isShared = a ? !a->isCursor() && a->container() && !a->container()->isFree() &&
                                  a->container()->schemaName().compare(kSharedBase, Qt::CaseInsensitive) == 0
                            : shared && shared->knows(name);
    if (isShared) k.programm = kSharedBase;
    return k;
}

// Returns the new record's key, or 0 when none was added. The arguments are checked before the
// counter is touched, so a wrong field list does not use up a key.
qint64 NewRecord(const QString& ltcNameDbf, const QString& ltcNameParent, qint64 ltnIdParent,
                 const QString& ltcOtherField, const QString& ltcOtherValue)
{
    Session& s = session();
    const QString table = ltcNameDbf.trimmed();
    Alias* a = s.alias(table);
    if (!a) {
        s.setError(QStringLiteral("Таблица %1 не открыта").arg(table));
        return 0;
    }
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) {
        ui().notice(refusal);
        return 0;
    }
    // The key is not known yet, so its place is held by an empty value; it must stay first, as it
    // is filled in by index further down.
    QVector<QPair<QString, Value>> values{{QStringLiteral("Id"), Value()}};
    // The parent's name forms the column name: parent "Firm" with 7 sets IdFirm to 7.
    if (!ltcNameParent.trimmed().isEmpty())
        values.append({QStringLiteral("Id") + ltcNameParent.trimmed(), Value::integer(ltnIdParent)});
    if (!ltcOtherField.trimmed().isEmpty()) {
        const QStringList names = parseNameList(ltcOtherField);
        QVector<Value> literals;
        QString error;
        if (!parseLiteralList(ltcOtherValue, &literals, &error)) {
            s.setError(error);
            return 0;
        }
        // Names and values are paired by position, so unequal counts would put values into the
        // wrong fields or read past the list.
        if (literals.size() != names.size()) {
            s.setError(QStringLiteral("Число значений не совпадает с числом полей"));
            return 0;
        }
        for (int i = 0; i < names.size(); ++i)
            values.append({names.at(i), literals.at(i)});
    }
    Alias* counter = s.alias(kCounterAlias);
    if (!counter) {
        s.setError(QStringLiteral("Таблица %1 не открыта").arg(kCounterAlias));
        return 0;
    }
    const QString before = s.selectedName();
    auto finish = [&](qint64 result) {
        // Brings back the earlier selection on every way out from here; if nothing was selected,
        // the table itself is.
        s.select(before.isEmpty() ? a->name() : before);
        return result;
    };

    // A change pending on the table's current row is committed on its own first, so that giving
    // the new row up below can never take that change with it.
    if (a->hasPendingChange()) updateRecord(s, *a);

    qint64 largest = -1;
    qint64 key = raiseCounter(s, *counter, *a, counterKey(table), &largest);
    if (key == 0) {
        // The counter could not be raised: the table's own largest key serves, and the duplicate
        // test below stands between this workstation and another that took the same key.
        bool ok = true;
        // Reads the table only if raiseCounter failed before it could; a largest key of 57 gives
        // 58.
        if (largest < 0) largest = largestId(s, *a, &ok);
        if (!ok) return finish(0);
        key = largest + 1;
    }
    values[0].second = Value::integer(key);

    // The counter was raised in a transaction of its own, already committed. If this one is rolled
    // back the key stays used, so gaps in the numbering are normal.
    if (!s.begin()) return finish(0);
    auto giveUp = [&] {
        // The buffered row is dropped before the rollback, so it is not left pending for a later
        // commit.
        if (a->hasPendingChange()) a->revert();
        s.rollback();
        return finish(0);
    };
    if (!a->append(values)) {
        s.setError(a->lastError());
        return giveUp();
    }
    s.select(a->name());
    if (a->hasPendingChange()) {
        const CommitResult r = a->commit(true);
        if (r != CommitResult::Ok && r != CommitResult::NothingToDo) {
            s.setError(a->lastError());
            return giveUp();
        }
    }
    bool ok = false;
    // Counted inside the transaction, after the append, so the new row is included: 1 is the
    // expected result and 2 means the key was already taken.
    const qint64 copies = s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Id = ?1").arg(storageOf(*a)),
                                   {Value::integer(key)}, &ok)
                              .toInt();
    if (!ok) return giveUp();
    if (copies >= 2) {
        ui().beep();
        s.setError(QStringLiteral("Ключ %1 таблицы %2 уже занят").arg(key).arg(table));
        return giveUp();
    }
    if (!s.commitTransaction()) return giveUp();
    return finish(key);
}

bool UpdateRecord(const QString& ltcAlias)
{
    Session& s = session();
    Alias* a = s.alias(ltcAlias.trimmed());
    // An alias that is not open has nothing to save, which counts as success.
    return a ? updateRecord(s, *a) : true;
}

bool UpdateRecord(engine::Alias& alias)
{
    return updateRecord(session(), alias);
}

void installCommitHook(Session& session)
{
    session.setCommitHook([&session](Alias& a) {
        updateRecord(session, a);
        // The answer is whether anything is still pending, not whether the save worked: a change
        // that was refused and reverted also lets the session go on.
        return !a.hasPendingChange();
    });
}

QStringList parseNameList(const QString& text)
{
    QStringList out;
    if (text.trimmed().isEmpty()) return out;
    // Empty entries are kept, so "A,,B" gives three names and the positions still match the value
    // list.
    for (const QString& n : text.split(QLatin1Char(',')))
        out << n.trimmed();
    return out;
}

bool parseLiteralList(const QString& text, QVector<Value>* out, QString* error)
{
    out->clear();
    // A blank text is a valid empty list, not a missing value.
    if (text.trimmed().isEmpty()) return true;
    qsizetype i = 0;
    for (;;) {
        Value v;
        // After a comma another value must follow, so "1," fails here. Values read before an error
        // remain in `*out`.
        if (!readLiteral(text, i, &v, error)) return false;
        out->append(v);
        skipBlanks(text, i);
        if (i >= text.size()) return true;
        if (text.at(i) != QLatin1Char(',')) {
            *error = QStringLiteral("Ожидалась запятая: %1").arg(text.mid(i));
            return false;
        }
        ++i;
    }
}

// Returns the first of `count` consecutive keys: 131 with a count of 5 reserves 131 to 135. Unlike
// NewRecord it does not fall back on the table's largest key, so a counter that cannot be raised
// gives 0.
qint64 reserveKeys(const QString& ltcNameDbf, qint64 count)
{
    Session& s = session();
    Alias* a = s.alias(ltcNameDbf.trimmed());
    Alias* counter = s.alias(kCounterAlias);
    if (!a || !counter || count < 1) {
        s.setError(QStringLiteral("Таблица %1 не открыта").arg(ltcNameDbf.trimmed()));
        return 0;
    }
    auto guard = s.guard();
    qint64 largest = -1;
    return raiseCounter(s, *counter, *a, counterKey(ltcNameDbf.trimmed()), &largest, count);
}

} // namespace core

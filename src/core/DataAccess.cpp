/*
 * Routes reads and writes either to the local session tables or to the connected Oracle or MySQL
 * server, as serverKind() decides. A read is assembled by buildSelect and ends as a session cursor
 * in both cases; serverCursor copies a server's rows into one, so callers handle the result alike.
 * A local write first asks writeRefusal, then runs inside a transaction together with the commit
 * of the target's pending change, while a server write goes straight to the backend. Failed
 * statements are reported through SQLError, and an unknown server kind returns the failure value
 * without running anything.
 */
#include "core/DataAccess.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace core {

namespace {

// The condition of the marked rows of a cursor's stored table.
QString markedRowsOf(const engine::Alias& cursor)
{
    // A null colour is read as white: coalesce gives 16777215, the comparison 16777215 <> 16777215
    // is false, and the row counts as unmarked.
    return QStringLiteral("FROM %1 WHERE _deleted = 0 AND coalesce(\"GridForeColor\", %2) <> %2")
        .arg(cursor.container()->storageName(cursor.tableName()))
        .arg(kGridForeColorWhite);
}

} // namespace

int markedRowCount(const engine::Alias& cursor)
{
    // The query names this column, so a cursor without it has to be answered before the statement
    // is built.
    if (!cursor.has(kGridForeColor)) return 0;
    return int(session().scalar(QStringLiteral("SELECT count(*) ") + markedRowsOf(cursor)).toInt());
}

QStringList markedRowIds(const engine::Alias& cursor)
{
    QStringList ids;
    if (!cursor.has(kGridForeColor) || !cursor.has(QStringLiteral("Id"))) return ids;
    engine::Session& s = session();
    // Opening the scratch cursor would change the selected alias; the guard puts the caller's
    // selection back on return.
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_marked");
    if (engine::Alias* rows =
            s.query(QStringLiteral("SELECT \"Id\" ") + markedRowsOf(cursor) + QStringLiteral(" ORDER BY rowid"), scratch)) {
        // A failed goTop or skip ends the loop as the end of the cursor does, so it cannot spin on
        // one row.
        for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1))
            ids << QString::number(rows->field(0).toInt());
        s.close(scratch);
    }
    return ids;
}

using engine::Alias;
using engine::Field;
using engine::FieldType;
using engine::Session;
using engine::Value;

namespace {

const QString kFilterView = QStringLiteral("FilterView");
// One fixed name serves every SQLGetField call, which is why the cursor is closed again before the
// value is returned.
const QString kGetFieldCursor = QStringLiteral("tmpFrom");

// Columns SQLUpdate never assigns: the key, the audit columns and the mark column.
const QSet<QString> kNotAssigned{QStringLiteral("ID"),        QStringLiteral("LOGINADD"),
                                 QStringLiteral("LOGINEDIT"), QStringLiteral("DATEADD"),
                                 QStringLiteral("DATEEDIT"),  QStringLiteral("REMOVED"),
                                 QStringLiteral("REMVED"),    QStringLiteral("GRIDFORECOLOR")};

// False for Unknown as well as Local, so code that must not treat Unknown as local tests for it
// separately.
bool isServer(ServerKind k)
{
    return k == ServerKind::Oracle || k == ServerKind::MySQL;
}

// True when the text, leading blanks aside, begins with these words (letter case ignored).
bool beginsWithWords(const QString& text, const QString& pattern)
{
    // Each pattern is compiled once and kept. The lookahead demands a whole word, so "Where a = 1"
    // matches and "wherever = 1" does not; with Unicode properties on, a Cyrillic letter after the
    // word also counts as part of it.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern,
                          QRegularExpression(QStringLiteral("^\\s*") + pattern + QStringLiteral("(?![\\w])"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::UseUnicodePropertiesOption));
    return it->match(text).hasMatch();
}

const QString kWherePattern = QStringLiteral("where");
const QString kOrderPattern = QStringLiteral("order\\s+by");
const QString kUpdatePattern = QStringLiteral("update");

// The caller's condition without its leading word Where.
QString conditionOf(const QString& filter)
{
    // Only the leading word goes: "Where a = 1" becomes "a = 1". buildSelect needs the bare
    // condition because it puts it in brackets after a Where of its own.
    static const QRegularExpression where(QStringLiteral("^\\s*where(?![\\w])"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString c = filter;
    c.remove(where);
    return c.trimmed();
}

// A column name as statement text: plain names as they are, any other name quoted (with
// back-ticks on MySQL, where double quotes make a text).
QString sqlName(const QString& name, ServerKind kind)
{
    // A name that looks plain may still be a keyword: Order fits the pattern but is quoted because
    // sqlite3_keyword_check knows it. SQLite's keyword list is used for the servers too. Names
    // with blanks, Cyrillic letters or a leading digit fail the pattern and are quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray u = name.toUtf8();
    if (plain.match(name).hasMatch() && !sqlite3_keyword_check(u.constData(), int(u.size()))) return name;
    if (kind == ServerKind::MySQL)
        return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    return engine::quoteId(name);
}

// Lets callers pass optional clauses unconditionally: blank parts vanish instead of leaving stray
// spaces in the statement.
QString joinParts(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// The target table of a write: its owner prefix in front ("!" replaced, or put before a plain name).
QString ownerTable(const QString& table)
{
    const QString t = table.trimmed();
    return t.contains(QLatin1Char('!')) ? withOwner(t) : globals().pcOwner.trimmed() + t;
}

QString localName(const QString& table)
{
    return QString(table).remove(QLatin1Char('!')).trimmed();
}

// A refused local change: its notice, the target's pending change reverted.
bool refuse(const QString& refusal, const QString& alias)
{
    // The result is false in every case, so a caller can return this call directly. The revert
    // keeps a refused edit from staying in the buffer, where a later commit could pick it up.
    ui().notice(refusal);
    if (Alias* a = session().alias(alias); a && a->hasPendingChange()) a->revert();
    return false;
}

// Runs a local write and commits the target's pending change through UpdateRecord, all in one
// transaction, so that a refused or failed commit leaves the stored rows as they were.
bool localWrite(const QString& statement, const QVector<Value>& params, const QString& commitAlias)
{
    Session& s = session();
    if (!s.begin()) {
        SQLError(statement, s.lastError());
        return false;
    }
    if (!s.execute(statement, params)) {
        // The error text is taken before the rollback, which may replace the session's last error.
        const QString error = s.lastError();
        s.rollback();
        SQLError(statement, error);
        return false;
    }
    // The commit is tried only when UpdateRecord succeeds; if either fails, the statement already
    // run is rolled back with it.
    if (!UpdateRecord(commitAlias) || !s.commitTransaction()) {
        s.rollback();
        return false;
    }
    return true;
}

bool serverExecute(const QString& statement, const QVector<Value>& params)
{
    // The connection is looked up for each command, and a missing one is logged against the
    // statement that needed it.
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(statement, kNoServerConnection);
        return false;
    }
    if (!b->execute(statement, params)) {
        SQLError(statement, b->lastError());
        return false;
    }
    return true;
}

bool serverQuery(const QString& statement, const QVector<Value>& params, ServerResult* out)
{
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(statement, kNoServerConnection);
        return false;
    }
    if (!b->query(statement, params, out)) {
        SQLError(statement, b->lastError());
        return false;
    }
    return true;
}

// A server result as a read-write cursor with row buffering: date-time columns become dates
// (told by the first row's value, or by the column's type when there is no row).
bool serverCursor(const ServerResult& r, const QString& name, const QString& statement)
{
    Session& s = session();
    engine::Schema schema;
    QVector<bool> toDate;
    for (int i = 0; i < r.columns.size(); ++i) {
        Field f = r.columns.at(i);
        // With rows present only the first one decides: if its value is null, the column keeps its
        // declared type and later values pass through unchanged.
        const bool dt = r.rows.isEmpty() ? f.type == FieldType::DateTime
                                         : r.rows.first().value(i).kind() == Value::Kind::DateTime;
        if (dt) f = Field::make(f.name, FieldType::Date);
        f.nullable = true;
        schema.append(f);
        toDate << dt;
    }
    // A result that brings its own GridForeColor keeps it and its values; otherwise the column is
    // added last, and the row loop below relies on that position.
    const bool hasMark = schema.indexOf(kGridForeColor) >= 0;
    if (!hasMark) schema.append(Field::make(kGridForeColor, FieldType::Integer));
    Alias* c = s.createCursor(name, schema);
    if (!c) {
        SQLError(statement, s.lastError());
        return false;
    }
    // The rows whole, in column order, in one transaction: no look-up by name per value.
    QVector<QVector<Value>> rows;
    rows.reserve(r.rows.size());
    for (const QVector<Value>& row : r.rows) {
        // Sized by the schema, not the result: three server columns without a mark give four
        // values, and index 3 receives white.
        QVector<Value> values(schema.size());
        for (int i = 0; i < r.columns.size(); ++i) {
            // at() has no fallback, so every row must hold at least as many values as there are
            // columns.
            const Value& v = row.at(i);
            // Nulls bypass the conversion and stay null.
            values[i] = toDate.at(i) && !v.isNull() ? Value::date(v.toDate()) : v;
        }
        if (!hasMark) values[r.columns.size()] = Value::integer(kGridForeColorWhite);
        rows.append(std::move(values));
    }
    if (!rows.isEmpty() && !c->appendRows(rows)) {
        const QString error = c->lastError();
        // Closes the cursor just created, so a failed load does not leave an empty one under the
        // requested name.
        s.close(name);
        SQLError(statement, error);
        return false;
    }
    // Buffering is switched on only after the bulk load, so it governs later edits, and goTop then
    // makes the first row current.
    c->setBuffering(engine::Buffering::OptimisticRow);
    c->goTop();
    return true;
}

// The shared path behind SQLSelect and SQLGetField; params fill the "?" marks of the condition in
// order.
bool select(const QString& field, const QString& table, const QString& filter, const QString& order,
            const QString& cursor, const QString& distinct, const QVector<Value>& params)
{
    const ServerKind kind = serverKind();
    if (kind == ServerKind::Unknown) return false;
    Session& s = session();
    auto guard = s.guard();
    const SelectStatement st = buildSelect(field, table, filter, order, cursor, distinct);
    if (isServer(kind)) {
        ServerResult r;
        // The cursor is built only after the query has succeeded, so a failed query leaves an
        // existing cursor of that name alone.
        return serverQuery(st.sql, params, &r) && serverCursor(r, st.cursor, st.sql);
    }
    // The local statement adds the colour as a constant, and a constant has no declared type in
    // SQLite; the hint makes the column an integer.
    engine::Schema hints;
    hints.append(Field::make(kGridForeColor, FieldType::Integer));
    if (!s.query(st.sql, st.cursor, params, hints)) {
        SQLError(st.sql, s.lastError());
        return false;
    }
    return true;
}

// A value of the cursor's row as SQLUpdate writes it, and the statement text that takes it.
struct Assignment
{
    QString text; // "Name = ?" or "Born = Null"
    bool bound = true;
    Value value;
};

// Turns one field into its SET fragment and, where the fragment has a "?", the value for it. Nulls
// are replaced by the type's blank (a space, 0 or false); only dates are written as Null. target
// is the matching column of the local target table, or null when there is none.
Assignment assignment(const Field& f, const Value& raw, ServerKind kind, const Field* target)
{
    const QString name = sqlName(f.name, kind);
    Assignment a{name + QStringLiteral(" = ?"), true, Value()};
    if (engine::isTextType(f.type)) {
        QString text = raw.isNull() ? QStringLiteral(" ") : f.padded(raw);
        // Local character columns are stored right-trimmed, whatever the target's layout.
        if (kind == ServerKind::Local && f.type != FieldType::Memo) {
            // Only trailing spaces are cut, so leading blanks and line ends survive: "AB   "
            // becomes "AB", and the single space standing for a null becomes the empty text.
            qsizetype n = text.size();
            while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
                --n;
            text.truncate(n);
        }
        a.value = Value::text(text);
    } else if (engine::isNumericType(f.type)) {
        const double n = raw.isNull() ? 0 : raw.toDouble();
        // Fractions are rounded to five decimals: 0.1234567 becomes 12345.67, rounds to 12346 and
        // is written as 0.12346.
        a.value = f.type == FieldType::Integer ? Value::integer(raw.toInt())
                                               : Value::number(std::round(n * 1e5) / 1e5);
    } else if (f.type == FieldType::Logical) {
        a.value = Value::integer(!raw.isNull() && raw.toBool() ? 1 : 0);
    } else if (f.type == FieldType::Date || f.type == FieldType::DateTime) {
        if (raw.isNull() || raw.isEmpty()) {
            // bound is false because this text has no "?"; a parameter supplied for it would shift
            // every later one.
            a = {name + QStringLiteral(" = Null"), false, Value()};
        } else if (kind == ServerKind::Oracle) {
            // The explicit format makes the result independent of the Oracle session's date
            // settings. The time is dropped: 5 March 2003, 14:30 is sent as "05.03.2003".
            a.text = name + QStringLiteral(" = TO_DATE(?, 'DD.MM.YYYY')");
            a.value = Value::text(raw.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        } else {
            // Locally nothing forces the server's text form, so a date-time keeps its time.
            a.value =
                f.type == FieldType::DateTime ? Value::dateTime(raw.toDateTime()) : Value::date(raw.toDate());
        }
    }
    // Locally the value is made fit for the target's column.
    if (kind == ServerKind::Local && target && a.bound && !a.value.isNull()) {
        // If the column cannot take the value, the unfitted one is bound as it stands.
        Value fitted;
        if (target->coerce(a.value, &fitted)) a.value = fitted;
    }
    return a;
}

// A text given as one quoted literal ('O''Hara'): the value between the quotes.
QString unquoted(const QString& text)
{
    // The whole text must be a single literal: 'O''Hara' gives O'Hara, while 'a' or 'b' does not
    // match and comes back unchanged.
    static const QRegularExpression literal(QStringLiteral("^'((?:[^']|'')*)'$"));
    const QRegularExpressionMatch m = literal.match(text);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")) : text;
}

} // namespace

QString withOwner(const QString& table)
{
    return QString(table).replace(QLatin1Char('!'), globals().pcOwner.trimmed());
}

QString completeWhere(const QString& condition)
{
    if (condition.trimmed().isEmpty()) return QString();
    return beginsWithWords(condition, kWherePattern) ? condition : QStringLiteral("Where ") + condition;
}

QString completeOrder(const QString& order)
{
    if (order.trimmed().isEmpty()) return QString();
    return beginsWithWords(order, kOrderPattern) ? order : QStringLiteral("Order By ") + order;
}

bool takeFilterMarker(QString* condition)
{
    QString out;
    bool found = false;
    QChar quote;
    // quote holds the character that opened the current literal, and only the same one closes it,
    // so an apostrophe inside double quotes changes nothing. For example, "@Name = 'a@b'" becomes
    // "Name = 'a@b'" and the result is true.
    for (const QChar c : *condition) {
        if (quote.isNull()) {
            if (c == QLatin1Char('@')) {
                found = true;
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) quote = c;
        } else if (c == quote) {
            quote = QChar(); // a doubled quote closes and opens again: the same state
        }
        out += c;
    }
    *condition = out;
    return found;
}

QStringList columnFilterTerms(const QString& ltcTable)
{
    QStringList terms;
    // Any other table has no column filters, and the marker then has no effect beyond being
    // removed.
    if (!ltcTable.contains(QStringLiteral("!VW_"), Qt::CaseInsensitive)) return terms;
    Session& s = session();
    Alias* fv = s.alias(kFilterView);
    if (!fv || !fv->has(QStringLiteral("view")) || !fv->has(QStringLiteral("term"))) return terms;
    // The view name is compared without regard to letter case or outer blanks, so "!VW_Work" finds
    // a row holding "vw_work ". qv_showdel and empty are not SQLite built-ins: they must be
    // registered on this connection or the statement cannot be prepared.
    engine::sql::Statement st(
        s.db(),
        QStringLiteral("SELECT term FROM %1 WHERE (_deleted = 0 OR qv_showdel()) AND upper(trim(\"view\")) = "
                       "upper(?1) AND term IS NOT NULL AND NOT empty(term) ORDER BY rowid")
            .arg(fv->container()->storageName(fv->tableName())));
    st.bindText(1, localName(ltcTable));
    while (st.ok() && st.step() == SQLITE_ROW)
        terms << st.columnText(0).trimmed();
    return terms;
}

SelectStatement buildSelect(const QString& ltcField, const QString& ltcTable, const QString& ltcFilter,
                            const QString& ltcOrder, const QString& ltcNameCursor, const QString& ltcDistinct)
{
    // An Unknown kind gets the local form here; select has already turned it away before calling.
    const bool server = isServer(serverKind());
    const QString fields = ltcField.trimmed().isEmpty() ? QStringLiteral("*") : ltcField;
    QString cursor = ltcNameCursor.trimmed().isEmpty() ? localName(ltcTable) : ltcNameCursor.trimmed();
    QString filter = ltcFilter;
    // The marker is taken out even when no terms follow, because a stray "@" must not reach the
    // SQL.
    const bool wantTerms = takeFilterMarker(&filter);
    const QStringList terms = wantTerms ? columnFilterTerms(ltcTable) : QStringList();
    QString where;
    if (terms.isEmpty()) {
        where = completeWhere(filter);
    } else {
        // Each part in brackets, so that an Or of the caller's cannot bind across the terms.
        QStringList parts;
        // The second test catches a filter made of the word Where alone, which would otherwise add
        // an empty pair of brackets. With the filter "Where a = 1 Or b = 2 @" and the term "c = 3"
        // the result is "Where (a = 1 Or b = 2) And (c = 3)".
        if (!filter.trimmed().isEmpty() && !conditionOf(filter).isEmpty())
            parts << QLatin1Char('(') + conditionOf(filter) + QLatin1Char(')');
        for (const QString& t : terms)
            parts << QLatin1Char('(') + t + QLatin1Char(')');
        where = QStringLiteral("Where ") + parts.join(QStringLiteral(" And "));
    }
    const QString table = withOwner(ltcTable).trimmed();
    // On a server the mark column is left out, since serverCursor adds it afterwards. The arg
    // calls apply to the literal alone, so a percent sign in the caller's columns is not touched.
    const QString columns =
        server ? fields : fields + QStringLiteral(", %1 AS %2").arg(kGridForeColorWhite).arg(kGridForeColor);
    // With an empty owner prefix, "!Work" gives both table and cursor the name Work; the cursor
    // becomes qWork so that it does not take the name of the table it reads.
    if (!server && cursor.compare(table, Qt::CaseInsensitive) == 0) cursor = QLatin1Char('q') + cursor;
    const QString sql = joinParts({QStringLiteral("Select"), ltcDistinct, columns, QStringLiteral("From"),
                                   table, where, completeOrder(ltcOrder)});
    return {sql, cursor};
}

bool SQLSelect(const QString& ltcField, const QString& ltcTable, const QString& ltcFilter,
               const QString& ltcOrder, const QString& ltcNameCursor, const QString& ltcDistinct)
{
    return select(ltcField, ltcTable, ltcFilter, ltcOrder, ltcNameCursor, ltcDistinct, {});
}

qint64 SQLInsert(const QString& ltcNameTable, const QString& ltcField, const QString& ltcValue)
{
    const ServerKind kind = serverKind();
    // Locally NewRecord makes the key and receives the column and value lists as unparsed text.
    if (kind == ServerKind::Local)
        return NewRecord(localName(ltcNameTable), QString(), 0, ltcField, ltcValue);
    if (!isServer(kind)) return 0;

    const QStringList names = parseNameList(ltcField);
    QVector<Value> values;
    QString error;
    QStringList columns{QStringLiteral("Id")}, marks{QStringLiteral("?")};
    // Id was put first, so the key has to be the first parameter in both server branches below.
    for (const QString& n : names) {
        columns << n;
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(ownerTable(ltcNameTable), columns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    // Checked before any key is drawn, so a bad list uses up no sequence number and writes
    // nothing. Two names with one value, for instance, end here with the mismatch message.
    if (!parseLiteralList(ltcValue, &values, &error) || values.size() != names.size()) {
        SQLError(insert,
                 error.isEmpty() ? QStringLiteral("Число значений не совпадает с числом полей") : error);
        return 0;
    }
    if (kind == ServerKind::Oracle) {
        // The key is fetched before the insert, so it can be returned without reading the new row
        // back.
        const QString next =
            QStringLiteral("SELECT %1CREATEID.NEXTVAL FROM DUAL").arg(globals().pcOwner.trimmed());
        ServerResult seq;
        if (!serverQuery(next, {}, &seq)) return 0;
        const qint64 key = seq.rows.isEmpty() ? 0 : seq.rows.first().value(0).toInt();
        if (key <= 0) {
            SQLError(next, QStringLiteral("Последовательность не дала ключа"));
            return 0;
        }
        return serverExecute(insert, QVector<Value>{Value::integer(key)} + values) ? key : 0;
    }
    // MySQL: the server's counter row for the user and table, then the row with Id 0, which the
    // server numbers itself; its number is the key.
    const QString counter = QStringLiteral("INSERT INTO IdDbf (IdListUser, NameTable) VALUES (?, ?)");
    if (!serverExecute(
            counter, {Value::integer(qint64(globals().pnIdListUser)), Value::text(localName(ltcNameTable))}))
        return 0;
    if (!serverExecute(insert, QVector<Value>{Value::integer(0)} + values)) return 0;
    // LAST_INSERT_ID reports the latest generated number of this connection, so no other insert
    // may come between the row's insert and this query. The counter row goes in earlier for the
    // same reason.
    ServerResult last;
    const QString lastId = QStringLiteral("SELECT LAST_INSERT_ID()");
    if (!serverQuery(lastId, {}, &last)) return 0;
    return last.rows.isEmpty() ? 0 : qMax<qint64>(0, last.rows.first().value(0).toInt());
}

bool SQLUpdate(const QString& ltcTable, const QString& ltcTableUpdate)
{
    const ServerKind kind = serverKind();
    if (kind == ServerKind::Unknown) return false;
    Session& s = session();
    auto guard = s.guard();
    const QString target = ltcTableUpdate.trimmed().isEmpty() ? ltcTable : ltcTableUpdate;

    // An open alias named exactly Update is still treated as a row source. For a whole statement,
    // ltcTableUpdate should name the alias whose pending change is to be committed or reverted;
    // without it the statement's own text is used as that name.
    if (beginsWithWords(ltcTable, kUpdatePattern) && !s.alias(ltcTable.trimmed())) {
        if (isServer(kind)) return serverExecute(ltcTable, {});
        const QString refusal = writeRefusal();
        if (!refusal.isEmpty()) return refuse(refusal, localName(target));
        return localWrite(ltcTable, {}, localName(target));
    }

    Alias* c = s.alias(ltcTable.trimmed());
    if (!c) {
        SQLError(QStringLiteral("Таблица ") + ltcTable + QStringLiteral(" не открыта"), QString());
        return false;
    }
    // Null when the target is not open or the back end is a server; the values are then written
    // without being fitted to the target's columns.
    const Alias* targetAlias = kind == ServerKind::Local ? s.alias(localName(target)) : nullptr;
    QStringList sets;
    QVector<Value> params;
    for (int i = 0; i < c->schema().size(); ++i) {
        const Field& f = c->schema().at(i);
        // Binary columns are skipped as well, so a change to one is not carried over by this
        // function.
        if (kNotAssigned.contains(f.name.toUpper()) || engine::isBinaryType(f.type)) continue;
        const Field* tf = targetAlias ? targetAlias->schema().find(f.name) : nullptr;
        const Assignment a = assignment(f, c->field(i), kind, tf);
        sets << a.text;
        // Parameters are added only for fragments with a "?", which keeps their order in step with
        // the marks.
        if (a.bound) params << a.value;
    }
    // Added last, because WHERE Id = ? is the final mark of the statement.
    params << Value::integer(c->field(QStringLiteral("Id")).toInt());
    const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?")
                                  .arg(kind == ServerKind::Local ? localName(target) : ownerTable(target),
                                       sets.join(QStringLiteral(", ")));
    // A cursor with no assignable column has nothing to write, which counts as success.
    if (sets.isEmpty()) return true;
    if (isServer(kind)) return serverExecute(statement, params);
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) return refuse(refusal, localName(target));
    return localWrite(statement, params, localName(target));
}

bool SQLDelete(const QString& ltcNameTable, const Value& ltnId, const QString& ltcFilter)
{
    const ServerKind kind = serverKind();
    const bool noKey = ltnId.isNull() || ltnId.isEmpty();
    // Without a key or a condition the statement would cover the whole table, so it is stopped
    // before being built. When a key is given, ltcFilter is ignored.
    if (kind == ServerKind::Unknown || (noKey && ltcFilter.trimmed().isEmpty())) return false;
    const QString table = withOwner(ltcNameTable).trimmed();
    QVector<Value> params;
    QString statement = QStringLiteral("DELETE FROM ") + table + QLatin1Char(' ');
    if (noKey) {
        statement += completeWhere(ltcFilter);
    } else {
        statement += QStringLiteral("WHERE Id = ?");
        // A numeric key is bound as an integer whatever its numeric type; a key of another kind is
        // passed unchanged.
        params << (ltnId.isNumber() ? Value::integer(ltnId.toInt()) : ltnId);
    }
    if (isServer(kind)) return serverExecute(statement, params);
    auto guard = session().guard();
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) return refuse(refusal, localName(ltcNameTable));
    return localWrite(statement, params, localName(ltcNameTable));
}

Value SQLGetField(const QString& ltcAlias, const QString& ltcFieldReturn, const Value& ltValue,
                  const QString& ltcFieldSearch)
{
    const QString search =
        ltcFieldSearch.trimmed().isEmpty() ? QStringLiteral("Id") : ltcFieldSearch.trimmed();
    const QString table =
        ltcAlias.contains(QLatin1Char('!')) ? ltcAlias : QLatin1Char('!') + ltcAlias.trimmed();
    Value param = ltValue;
    // Rounded to the nearest whole number, halves away from zero: 41.7 searches for 42 and 2.5 for
    // 3.
    if (ltValue.isNumber())
        param = Value::integer(qint64(std::llround(ltValue.toDouble())));
    else if (ltValue.kind() == Value::Kind::Text)
        param = Value::text(unquoted(ltValue.toString()));
    // The fixed column name lets the result be found whatever expression ltcFieldReturn holds. As
    // the value travels as a parameter, quotes or an "@" in it are never read as query text.
    if (!select(ltcFieldReturn + QStringLiteral(" As Rezult"), table, search + QStringLiteral(" = ?"),
                QString(), kGetFieldCursor, QString(), {param}))
        return Value();
    Session& s = session();
    auto guard = s.guard();
    Alias* c = s.alias(kGetFieldCursor);
    if (!c) return Value();
    Value result;
    const int column = c->schema().indexOf(QStringLiteral("Rezult"));
    c->goTop();
    // After goTop, eof means that no row matched; the column's type then still supplies the right
    // kind of empty value. The value is taken before the cursor closes.
    if (column >= 0) result = c->eof() ? Value::emptyOf(c->schema().at(column).type) : c->field(column);
    s.close(kGetFieldCursor);
    return result;
}

} // namespace core

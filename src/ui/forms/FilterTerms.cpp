/*
 * Turns the filter conditions of a grid into SQL text and narrows a cursor with them. Each
 * FilterView row describes one field, and its "term" column holds a ready SQL expression. The
 * text, date and number builders make such expressions, setEquality and clearCondition store them
 * in a row, and applyConditions joins the visible ones and selects the target cursor anew from
 * itself. For editing, makeWorkingCopy takes out a grid's visible rows, clearWorking empties
 * conditions there, and copyBack brings them home by id. The cursors live in the shared session,
 * so FilterView has to be open before conditions can be stored or applied.
 */
#include "ui/forms/FilterTerms.h"

#include "core/Data.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <sqlite3.h>

namespace ui::filter {

namespace {

const QString kFilterView = QStringLiteral("FilterView");
const QString kShowFilterView = QStringLiteral("ShowFilterView");

// Rows of one grid: its key compared trimmed and upper-cased (the engine's Unicode upper).
const QString kOfGrid = QStringLiteral("upper(trim(\"view\")) = upper(trim(?1))");

// Brings field names to one form, so that findRow matches them whatever their letter case and
// outer blanks.
QString norm(const QString& s)
{
    return s.trimmed().toUpper();
}

// The column's text as the conditions compare it: trimmed of blanks, a null as the empty text.
QString trimmedText(const QString& field)
{
    return QStringLiteral("trim(coalesce(%1, ''))").arg(columnSql(field));
}

// The same pattern for GLOB, which compares letter case exactly: "[" is the only character
// besides "*" and "?" that GLOB reads, and stands for itself inside brackets.
QString globPattern(const QString& text)
{
    // The closing "*" makes this a match on the beginning of the text: "a[1" becomes "a[[]1*". The
    // user's own "*" and "?" pass through, since they mean the same in GLOB.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('['))
            out += QStringLiteral("[[]");
        else
            out += c;
    }
    return out + QLatin1Char('*');
}

QString sqlOperator(int code)
{
    switch (code) {
    case kEqual:
        return QStringLiteral("=");
    case kGreater:
        return QStringLiteral(">");
    case kGreaterEqual:
        return QStringLiteral(">=");
    case kLess:
        return QStringLiteral("<");
    case kLessEqual:
        return QStringLiteral("<=");
    // An unknown code gives the empty text, which dateTerm and numberTerm take as the sign to
    // build no term at all.
    default:
        return QString();
    }
}

// The storage name of the FilterView cursor's table, empty when the cursor is not open.
QString storage()
{
    engine::Alias* fv = core::session().alias(kFilterView);
    return fv ? fv->container()->storageName(fv->tableName()) : QString();
}

// The fallback serves when the cursor is closed, the column is not found or it has no positive
// width.
int widthOf(const QString& name, int fallback)
{
    engine::Alias* fv = core::session().alias(kFilterView);
    const engine::Field* f = fv ? fv->schema().find(name) : nullptr;
    return f && f->width > 0 ? f->width : fallback;
}

// An UPDATE that matches no row still succeeds in SQLite, so writeRow asks here first; otherwise
// it would report success for a missing or deleted row. A closed FilterView also counts as no row.
bool rowExists(qint64 rowId)
{
    const QString table = storage();
    if (table.isEmpty()) return false;
    bool ok = false;
    const engine::Value n = core::session().scalar(
        QStringLiteral("SELECT count(*) FROM %1 WHERE \"id\" = ?1 AND _deleted = 0").arg(table),
        {engine::Value::integer(rowId)}, &ok);
    return ok && n.toInt() > 0;
}

// Writes the condition fields of one row (the texts cut to their columns' widths).
bool writeRow(qint64 rowId, const QString& value1, int term1, bool reg1, const QString& value2, int term2,
              const QString& termShow, const QString& term)
{
    if (!rowExists(rowId)) return false;
    engine::Session& s = core::session();
    // The two values and the shown text are cut to fit, but the term is stored whole: cutting an
    // SQL expression would leave a broken statement for applyConditions.
    const bool ok =
        s.execute(QStringLiteral("UPDATE %1 SET \"value1\" = ?1, \"term1\" = ?2, \"reg1\" = ?3, "
                                 "\"value2\" = ?4, \"term2\" = ?5, \"termshow\" = ?6, \"term\" = ?7 "
                                 "WHERE \"id\" = ?8 AND _deleted = 0")
                      .arg(storage()),
                  {engine::Value::text(value1.left(widthOf(QStringLiteral("value1"), 200))),
                   engine::Value::number(term1), engine::Value::logical(reg1),
                   engine::Value::text(value2.left(widthOf(QStringLiteral("value2"), 200))),
                   engine::Value::number(term2),
                   engine::Value::text(termShow.left(widthOf(QStringLiteral("termshow"), 250))),
                   engine::Value::text(term), engine::Value::integer(rowId)});
    // The statement wrote to the table directly, past the open cursor, so the cursor is refreshed,
    // whether or not the update succeeded.
    if (engine::Alias* fv = s.alias(kFilterView)) fv->refresh();
    return ok;
}

QString fieldOf(qint64 rowId)
{
    const QString table = storage();
    if (table.isEmpty()) return QString();
    return core::session()
        .scalar(QStringLiteral("SELECT \"field\" FROM %1 WHERE \"id\" = ?1 AND _deleted = 0").arg(table),
                {engine::Value::integer(rowId)})
        .toString();
}

} // namespace

// Terms are stored as text and later pasted into a statement, so their values cannot be bound as
// parameters and must be written as literals. Doubling the quotes keeps the value in one piece:
// O'Neil becomes 'O''Neil'.
QString sqlLiteral(const QString& text)
{
    QString body = text;
    body.remove(QChar(0)); // a NUL would end the statement's text
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

// Keeps what follows the last dot, so "orders.name" gives "name". applyConditions selects from a
// single cursor, where a table prefix from the grid's own query would not resolve.
QString columnName(const QString& field)
{
    const QString f = field.trimmed();
    const int dot = f.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? f.mid(dot + 1) : f).trimmed();
}

QString columnSql(const QString& field)
{
    // Grave accents, unlike double quotes, never fall back to a text when the column is missing:
    // such a term fails instead of quietly comparing a constant.
    QString name = columnName(field);
    // A grave accent inside the name is doubled, or it would end the quoted name early.
    name.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + name + QLatin1Char('`');
}

// Returns the id of the first matching row in rowid order. The result is 0 when FilterView is
// closed, the statement fails or nothing matches, so callers must treat 0 as "no row".
qint64 findRow(const QString& view, const QString& field)
{
    engine::Session& s = core::session();
    if (!s.alias(kFilterView)) return 0;
    engine::sql::Statement st(s.db(),
                              QStringLiteral("SELECT \"id\", \"field\" FROM %1 WHERE %2 ORDER BY rowid")
                                  .arg(engine::quoteId(kFilterView), kOfGrid));
    if (!st.ok()) return 0;
    st.bindText(1, view);
    const QString wanted = norm(field);
    while (st.step() == SQLITE_ROW) {
        const QString f = norm(st.columnText(1));
        if (f.isEmpty()) continue;
        // The wanted name may be wrapped in a trimming call while the stored one is bare: a row
        // with "Name" is found by "alltrim(name)". It does not work the other way round, and
        // blanks inside the brackets prevent the match.
        if (f == wanted || QStringLiteral("ALLTRIM(") + f + QLatin1Char(')') == wanted ||
            QStringLiteral("TRIM(") + f + QLatin1Char(')') == wanted)
            return st.columnInt(0);
    }
    return 0;
}

// Counts hidden rows as well, whereas applyConditions uses only those with "visible" set.
bool hasCondition(const QString& view)
{
    engine::Session& s = core::session();
    if (!s.alias(kFilterView)) return false;
    return s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND trim(coalesce(\"term\", '')) <> ''")
                        .arg(engine::quoteId(kFilterView), kOfGrid),
                    {engine::Value::text(view)})
               .toInt() > 0;
}

// True also covers the cases with nothing to do: FilterView closed, no terms, or no cursor name.
// False means that a query failed or the named cursor is not open. ShowFilterView is filled before
// the cursor name is looked at, so it holds the grid's active conditions even when no cursor is
// narrowed.
bool applyConditions(const QString& view, const QString& cursorName)
{
    engine::Session& s = core::session();
    if (!s.alias(kFilterView)) return true;
    engine::Session::SelectGuard guard(s);
    engine::Alias* shown =
        s.query(QStringLiteral("SELECT * FROM %1 WHERE %2 AND \"visible\" = 1 AND "
                               "trim(coalesce(\"term\", '')) <> '' ORDER BY \"orders\", \"id\"")
                    .arg(engine::quoteId(kFilterView), kOfGrid),
                kShowFilterView, {engine::Value::text(view)});
    if (!shown) return false;
    QStringList terms;
    {
        engine::sql::Statement st(
            s.db(),
            QStringLiteral("SELECT \"term\" FROM %1 ORDER BY rowid").arg(engine::quoteId(kShowFilterView)));
        while (st.ok() && st.step() == SQLITE_ROW)
            terms << st.columnText(0).trimmed();
    }
    const QString joined = joinTerms(terms);
    const QString cursor = cursorName.trimmed();
    if (cursor.isEmpty() || joined.isEmpty()) return true;
    // The select below reads the very cursor it replaces, so a call can only drop rows. Rows left
    // out by an earlier condition come back only after the cursor has been filled anew.
    engine::Alias* list = s.alias(cursor);
    if (!list) return false;
    // The statement is tried first, so that a failing one leaves the cursor as it was.
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(engine::quoteId(cursor), joined);
    {
        // The inner block destroys the probe before the query replaces the cursor that the probe
        // refers to.
        engine::sql::Statement probe(s.db(), select);
        if (!probe.ok()) {
            s.setError(probe.error());
            return false;
        }
    }
    // Both settings are read before the query, because its result takes over the cursor's name;
    // `list` must not be used after that. They are handed on so that the narrowed cursor keeps the
    // old field definitions and buffering.
    const engine::Schema schema = list->schema();
    const engine::Buffering buffering = list->buffering();
    engine::Alias* narrowed = s.query(select, cursor, {}, schema);
    if (!narrowed) return false;
    narrowed->setBuffering(buffering);
    narrowed->goTop();
    return true;
}

// Empties the condition but keeps the row, so the field can take a new condition later.
bool clearCondition(qint64 rowId)
{
    return writeRow(rowId, QString(), 0, false, QString(), 0, QString(), QString());
}

// Stores "field equals value" for a type letter: C for text, D or T for dates, N for numbers. An
// empty value is a valid condition for text and dates, where it selects empty fields, but is
// refused for numbers. Every refusal happens before writeRow, so the row then keeps its former
// condition.
bool setEquality(qint64 rowId, const QString& typeLetter, const QString& valueText)
{
    const QString field = fieldOf(rowId);
    if (field.trimmed().isEmpty()) return false;
    // Upper-casing does not change which rows match, because the text term is built without case
    // sensitivity and upper-cases both sides.
    const QString v = valueText.trimmed().toUpper();
    const QString type = typeLetter.trimmed().toUpper();
    QString term;
    int code = kEqual;
    if (type == QLatin1String("C")) {
        code = kTextEqual;
        term = textTerm(field, kTextEqual, v, false);
    } else if (type == QLatin1String("D") || type == QLatin1String("T")) {
        QDate d;
        if (v.isEmpty()) {
            term = dateEmptyTerm(field, true);
        } else {
            if (!engine::parseDate(v, &d) || !d.isValid()) return false;
            term = dateTerm(field, kEqual, d);
        }
    } else if (type == QLatin1String("N")) {
        double n = 0;
        if (v.isEmpty() || !engine::parseNumber(v, &n)) return false;
        // The value text carries up to five decimals: the column's value is compared at that precision.
        term = numberTerm(field, kEqual, n, 5);
    } else {
        return false;
    }
    return writeRow(rowId, v, code, false, QString(), 0, QLatin1Char('=') + v, term);
}

QString valueText(const engine::Value& v)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Text:
        return v.toString();
    case K::Date:
    case K::DateTime: {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case K::Number:
    case K::Integer: {
        // Fixed notation with five decimals always contains a point, which stops the removal of
        // zeros: 100 goes from "100.00000" to "100." and then "100", not "1". Likewise 12.5 ends
        // as "12,5".
        QString s = QString::number(v.toDouble(), 'f', 5);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        // A tiny negative number such as -0.000001 rounds to "-0.00000" and is stripped down to
        // "-0".
        if (s == QLatin1String("-0")) s = QStringLiteral("0");
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default:
        return QString();
    }
}

// The user's "*" and "?" become the LIKE wildcards, while characters that LIKE itself would
// interpret are escaped to stand for themselves. With a backslash as escape, "a_1?" becomes
// "a\_1_%"; the added "%" lets any ending follow.
QString likePattern(const QString& text, QChar escape)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escape)
            out += QString(escape) + c;
        else
            out += c;
    }
    return out + QLatin1Char('%');
}

QString compareOperator(int code)
{
    return sqlOperator(code);
}

// The second condition has codes of its own, and only its two upper bounds translate into codes
// that compareOperator understands. Any other code gives 0.
int secondAsCompare(int term2)
{
    if (term2 == kSecondLess) return kLess;
    if (term2 == kSecondLessEqual) return kLessEqual;
    return 0;
}

// Text for the user only, never run as SQL. The "*" added to the two pattern codes shows the open
// ending that textTerm gives their patterns.
QString textShow(int code, const QString& text)
{
    const QString t = text.trimmed();
    switch (code) {
    case kLike:
        return QStringLiteral("Похоже на ") + t + QLatin1Char('*');
    case kNotLike:
        return QStringLiteral("Не похоже на ") + t + QLatin1Char('*');
    case kTextEqual:
        return QStringLiteral("= ") + t;
    case kTextGreater:
        return QStringLiteral("> ") + t;
    case kTextGreaterEqual:
        return QStringLiteral(">= ") + t;
    case kTextLess:
        return QStringLiteral("< ") + t;
    case kTextLessEqual:
        return QStringLiteral("<= ") + t;
    case kTextEmpty:
        return QStringLiteral("Пусто ");
    case kTextNotEmpty:
        return QStringLiteral("Не пусто ");
    default:
        return QString();
    }
}

// Builds a complete expression with the value inside. For the field Name and the text "ab", kLike
// without case sensitivity gives upper(trim(coalesce(`Name`, ''))) LIKE upper('ab%') ESCAPE '\'.
// An empty text makes the pattern match every row, and an unknown code gives an empty term.
QString textTerm(const QString& field, int code, const QString& text, bool caseSensitive)
{
    const QString t = text.trimmed();
    const QString f = trimmedText(field);
    // Upper-casing on both sides makes codes 1 to 3 ignore case for every alphabet.
    const QString fu = caseSensitive ? f : QStringLiteral("upper(%1)").arg(f);
    auto lit = [&](const QString& s) {
        return caseSensitive ? sqlLiteral(s) : QStringLiteral("upper(%1)").arg(sqlLiteral(s));
    };
    auto match = [&] {
        if (caseSensitive) return QStringLiteral("%1 GLOB %2").arg(f, sqlLiteral(globPattern(t)));
        // Both parts go in through one arg() call, which does not search inserted text for
        // placeholders. With chained calls, a "%2" typed by the user would be replaced as well.
        return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(fu, lit(likePattern(t, QLatin1Char('\\'))));
    };
    auto compare = [&](const char* op) {
        // The empty text sorts before any other, so without the first test "less than" would also
        // pick rows whose field is blank. Letter case counts here, whatever `caseSensitive` says.
        return QStringLiteral("(%1 <> '' AND %1 %2 %3)").arg(f, QLatin1String(op), sqlLiteral(t));
    };
    switch (code) {
    case kLike:
        return match();
    case kNotLike:
        // Since a null field was turned into the empty text, negation keeps such rows; NOT over a
        // null would be null and drop them.
        return QStringLiteral("NOT (%1)").arg(match());
    case kTextEqual:
        return QStringLiteral("%1 = %2").arg(fu, lit(t));
    case kTextGreater:
        return compare(">");
    case kTextGreaterEqual:
        return compare(">=");
    case kTextLess:
        return compare("<");
    case kTextLessEqual:
        return compare("<=");
    case kTextEmpty:
        return QStringLiteral("%1 = ''").arg(f);
    case kTextNotEmpty:
        return QStringLiteral("%1 <> ''").arg(f);
    default:
        return QString();
    }
}

QString dateTerm(const QString& field, int code, const QDate& date)
{
    const QString op = sqlOperator(code);
    if (op.isEmpty() || !date.isValid()) return QString();
    // Dates are kept as ISO text, date-times with the time after the date: the first ten
    // characters order as the dates do, and the empty date is the empty text.
    const QString d = QStringLiteral("substr(coalesce(%1, ''), 1, 10)").arg(columnSql(field));
    // Excluding the empty date matters for "less than", because the empty text sorts before every
    // date. Cutting to ten characters lets a date-time equal its day: "2024-05-09 14:30" is
    // compared as "2024-05-09".
    return QStringLiteral("(%1 <> '' AND %1 %2 %3)").arg(d, op, sqlLiteral(engine::isoDate(date)));
}

QString dateEmptyTerm(const QString& field, bool empty)
{
    return QStringLiteral("trim(coalesce(%1, '')) %2 ''")
        .arg(columnSql(field), empty ? QStringLiteral("=") : QStringLiteral("<>"));
}

// Always writes a decimal point, as SQL needs, and takes negative `decimals` as 0. Rounding can
// leave a sign on nothing but zeros: -0.004 with two decimals gives "-0.00", which is returned as
// "0.00".
QString numberText(double n, int decimals)
{
    QString s = QString::number(n, 'f', qMax(0, decimals));
    bool zero = true;
    for (const QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0')) zero = false;
    if (zero && s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
    return s;
}

QString numberTerm(const QString& field, int code, double n, int decimals)
{
    const QString op = sqlOperator(code);
    if (op.isEmpty()) return QString();
    // SQLite ranks every number below every text, so the quoted literal has to be cast: a rounded
    // column value would never equal '12.50000' as text.
    const QString value = QStringLiteral("CAST(%1 AS REAL)").arg(sqlLiteral(numberText(n, decimals)));
    const QString col = columnSql(field);
    // Only equality rounds the column, so that a stored 0.30000000000000004 is found by 0.3. The
    // ordering operators compare the column's full value with the rounded one given.
    if (code == kEqual)
        return QStringLiteral("round(%1, %2) = %3").arg(col).arg(qMax(0, decimals)).arg(value);
    return QStringLiteral("%1 %2 %3").arg(col, op, value);
}

// For numbers "empty" means zero, and a null counts as zero too.
QString numberEmptyTerm(const QString& field, bool empty)
{
    return QStringLiteral("coalesce(%1, 0) %2 0")
        .arg(columnSql(field), empty ? QStringLiteral("=") : QStringLiteral("<>"));
}

// The brackets keep a term whole when it contains an Or, which binds more weakly than And: "a = 1
// Or b = 2" and "c = 3" give "(a = 1 Or b = 2) And (c = 3)". Blank terms are skipped, and when
// none is left the result is empty, which applyConditions takes as nothing to narrow.
QString joinTerms(const QStringList& terms)
{
    QStringList parts;
    for (const QString& t : terms)
        if (!t.trimmed().isEmpty()) parts << QLatin1Char('(') + t.trimmed() + QLatin1Char(')');
    return parts.join(QStringLiteral(" And "));
}

// Edits in the copy leave FilterView alone until copyBack is called. The result is nullptr when
// FilterView is closed or the query fails.
engine::Alias* makeWorkingCopy(const QString& view)
{
    engine::Session& s = core::session();
    if (!s.alias(kFilterView)) return nullptr;
    engine::Alias* copy;
    {
        engine::Session::SelectGuard guard(s);
        copy = s.query(
            QStringLiteral("SELECT * FROM %1 WHERE %2 AND \"visible\" = 1 ORDER BY \"orders\", \"id\"")
                .arg(engine::quoteId(kFilterView), kOfGrid),
            kWorkingCopy, {engine::Value::text(view)});
    }
    if (copy) copy->goTop();
    return copy;
}

bool copyBack()
{
    engine::Session& s = core::session();
    engine::Alias* copy = s.alias(kWorkingCopy);
    const QString table = storage();
    if (!copy || table.isEmpty()) return false;
    const QString from = copy->container()->storageName(copy->tableName());
    // Rows are paired by "id". The closing IN condition is essential: for a FilterView row without
    // a partner in the copy, such as a hidden one or another grid's, the inner SELECT yields
    // nulls, which would wipe its condition.
    const bool ok = s.execute(
        QStringLiteral(
            "UPDATE %1 SET (\"value1\", \"term1\", \"reg1\", \"value2\", \"term2\", \"term\", "
            "\"termshow\") = (SELECT w.\"value1\", w.\"term1\", w.\"reg1\", w.\"value2\", w.\"term2\", "
            "w.\"term\", w.\"termshow\" FROM %2 AS w WHERE w.\"id\" = %1.\"id\" AND w._deleted = 0) "
            "WHERE \"id\" IN (SELECT \"id\" FROM %2 WHERE _deleted = 0)")
            .arg(table, from));
    if (engine::Alias* fv = s.alias(kFilterView)) fv->refresh();
    return ok;
}

// Changes the working copy only. Without `all` it clears the current row and returns false when
// the cursor stands on none.
bool clearWorking(bool all)
{
    engine::Session& s = core::session();
    engine::Alias* copy = s.alias(kWorkingCopy);
    if (!copy) return false;
    if (!all) {
        if (copy->eof() || copy->bof()) return false;
        return copy->setFields({{QStringLiteral("value1"), engine::Value::text(QString())},
                                {QStringLiteral("value2"), engine::Value::text(QString())},
                                {QStringLiteral("term1"), engine::Value::number(0)},
                                {QStringLiteral("term2"), engine::Value::number(0)},
                                {QStringLiteral("term"), engine::Value::text(QString())},
                                {QStringLiteral("termshow"), engine::Value::text(QString())}});
    }
    // The record number is noted first, because the update goes past the cursor and the refresh
    // that follows may move it. A cursor at its end gives 0, and then no record is sought.
    const qint64 recno = copy->eof() ? 0 : copy->recNo();
    const bool ok = s.execute(QStringLiteral("UPDATE %1 SET \"value1\" = '', \"value2\" = '', \"term1\" = 0, "
                                             "\"term2\" = 0, \"term\" = '', \"termshow\" = ''")
                                  .arg(copy->container()->storageName(copy->tableName())));
    copy->refresh();
    if (recno > 0) copy->go(recno);
    return ok;
}

} // namespace ui::filter

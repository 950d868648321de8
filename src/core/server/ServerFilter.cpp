/*
 * Keeps the values of a filter dialog between uses: server rows become the columns of a one-row
 * cursor, and the cursor's values go back into those rows as text. LoadControl makes sure a
 * control has its row, CreateTmpTable builds the cursor from the rows, and Destroy writes the
 * values back and closes it, so they are meant to be called in that order. The stored type drives
 * the conversion in both directions. Rows are found by user and form, and control names are
 * compared in upper case throughout.
 */
#include "core/server/ServerFilter.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"

#include <QRegularExpression>

namespace core {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// Takes two parameters, the user and then the form, so the caller's list must begin with these and
// any further condition's value comes after. Trimming and upper-casing both sides lets padded or
// differently cased rows match.
const QString kRowsOf = QStringLiteral(" WHERE UPPER(TRIM(Users)) = UPPER(TRIM(?)) AND UPPER(TRIM(Form)) = UPPER(TRIM(?))");

QString user()
{
    return globals().pcNameUser.trimmed().toUpper();
}

} // namespace

// "n(10,2)" gives N, 10, 2 and "C(30)" gives C, 30, 0. N and C need a width from 1 to 254, so a
// bare "N" fails; D and L take none, so "D(8)" fails. *out is written only on success.
bool parseFilterType(const QString& text, FilterType* out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([NCDL])\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    FilterType t;
    t.letter = m.captured(1).toUpper().at(0);
    // A missing width, or one too large for an int, reads as 0 and is then refused by the range
    // test for N and C.
    t.width = m.captured(2).toInt();
    t.decimals = m.captured(3).toInt();
    const bool sized = !m.captured(2).isEmpty();
    if ((t.letter == QLatin1Char('C') || t.letter == QLatin1Char('N')) && (!sized || t.width < 1 || t.width > 254))
        return false;
    if ((t.letter == QLatin1Char('D') || t.letter == QLatin1Char('L')) && sized) return false;
    // N(3,2) passes and N(2,2) does not. The second test lets D and L through, whose width and
    // decimals are both 0.
    if (t.decimals >= t.width && t.decimals > 0) return false;
    *out = t;
    return true;
}

// The inverse of filterValueOf. Numbers get a point as separator whatever the locale: 12.5 under
// N(6,2) is "12.50". An invalid date is kept as an empty text.
QString filterValueText(const Value& v, const FilterType& t)
{
    switch (t.letter.unicode()) {
    case 'N':
        return QString::number(v.toDouble(), 'f', t.decimals).right(t.width).trimmed();
    case 'D':
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    case 'L':
        return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return v.isNull() ? QString() : v.toString();
    }
}

// Unreadable text raises no error: a number becomes 0, a date an invalid one, and a logical is
// false unless the text is ".T.".
Value filterValueOf(const QString& text, const FilterType& t)
{
    const QString s = text.trimmed();
    switch (t.letter.unicode()) {
    case 'N':
        return Value::number(s.toDouble());
    case 'D':
        return Value::date(QDate::fromString(s, QStringLiteral("dd.MM.yyyy")));
    case 'L':
        return Value::logical(s.compare(QLatin1String(".T."), Qt::CaseInsensitive) == 0);
    default:
        return Value::text(s);
    }
}

FilterStore::FilterStore(const QString& form, const QStringList& controls) : form_(form.trimmed().toUpper())
{
    for (const QString& c : controls)
        controls_ << c.trimmed().toUpper();
}

bool FilterStore::LoadControl(const QString& name, const QString& type)
{
    const QString control = name.trimmed().toUpper();
    FilterType t;
    // "ID" is refused even when the dialog has such a control, because the working cursor's first
    // column already bears that name.
    if (!isPlainIdentifier(control) || !controls_.contains(control) || control == QLatin1String("ID") ||
        !parseFilterType(type, &t)) {
        SQLError(QStringLiteral("LoadControl(") + name.trimmed() + QStringLiteral(", ") + type.trimmed() +
                     QLatin1Char(')'),
                 QStringLiteral("Нет такого элемента формы ") + form_);
        return false;
    }
    ServerResult r;
    const QString table = withOwner(QStringLiteral("!FilterForm"));
    if (!serverRows(QStringLiteral("SELECT Id FROM ") + table + kRowsOf +
                        QStringLiteral(" AND UPPER(TRIM(Control)) = ?"),
                    {Value::text(user()), Value::text(form_), Value::text(control)}, &r))
        return false;
    // The stored type is not compared with the one passed in, so a control whose type has changed
    // keeps its old one.
    if (!r.rows.isEmpty()) return true;
    // A new key from the server (its sequence, or its own numbering); the values go bound.
    return SQLInsert(QStringLiteral("FilterForm"), QStringLiteral("Users, Form, Control, Type"),
                     QStringList{engine::quoteText(user()), engine::quoteText(form_), engine::quoteText(control),
                                 engine::quoteText(type.trimmed().toUpper())}
                         .join(QStringLiteral(", "))) > 0;
}

bool FilterStore::CreateTmpTable()
{
    ServerResult r;
    if (!serverRows(QStringLiteral("SELECT Id, Control, Type, Value FROM ") + withOwner(QStringLiteral("!FilterForm")) +
                        kRowsOf + QStringLiteral(" ORDER BY Id"),
                    {Value::text(user()), Value::text(form_)}, &r))
        return false;
    engine::Schema schema;
    schema.append(Field::make(QStringLiteral("Id"), FieldType::Integer));
    // `schema` and `row` start with Id and grow together, one column and one value for each
    // accepted control; they must stay the same length.
    QVector<Value> row{Value::integer(1)};
    for (const QVector<Value>& v : r.rows) {
        const QString control = v.value(1).toString().trimmed().toUpper();
        FilterType t;
        // A stored name or type that does not pass is left out: it never becomes a column.
        if (!isPlainIdentifier(control) || !controls_.contains(control) || schema.indexOf(control) >= 0 ||
            !parseFilterType(v.value(2).toString(), &t))
            continue;
        FieldType ft = FieldType::Character;
        if (t.letter == QLatin1Char('N')) ft = FieldType::Numeric;
        if (t.letter == QLatin1Char('D')) ft = FieldType::Date;
        if (t.letter == QLatin1Char('L')) ft = FieldType::Logical;
        Field f = Field::make(control, ft, t.width, t.decimals);
        f.nullable = true;
        schema.append(f);
        // A NULL is read as an empty text, which gives 0, an empty date, false or an empty string
        // according to the type.
        row.append(filterValueOf(v.value(3).isNull() ? QString() : v.value(3).toString(), t));
    }
    engine::Session& s = session();
    engine::Alias* c = s.createCursor(kFilterFormCursor, schema);
    if (!c || !c->appendRows({row})) return false;
    c->goTop();
    s.select(kFilterFormCursor);
    return true;
}

bool FilterStore::Destroy()
{
    engine::Session& s = session();
    engine::Alias* c = s.alias(kFilterFormCursor);
    // Without the cursor there is nothing to write back, so a second call returns false and sends
    // nothing.
    if (!c) return false;
    ServerResult r;
    bool ok = serverRows(QStringLiteral("SELECT Id, Control, Type FROM ") + withOwner(QStringLiteral("!FilterForm")) +
                             kRowsOf,
                         {Value::text(user()), Value::text(form_)}, &r);
    c->goTop();
    // If the rows could not be read the loop has nothing to do, but the cursor is still closed
    // below and false is returned.
    for (const QVector<Value>& v : ok ? r.rows : QVector<QVector<Value>>()) {
        const QString control = v.value(1).toString().trimmed().toUpper();
        FilterType t;
        if (!c->has(control) || !parseFilterType(v.value(2).toString(), &t)) continue;
        // The update stands on the left of && so that it runs for each remaining row even after
        // one has failed; `ok` then stays false.
        ok = SQLExecMy(QStringLiteral("UPDATE ") + withOwner(QStringLiteral("!FilterForm")) +
                           QStringLiteral(" SET Value = ? WHERE Id = ?"),
                       {Value::text(filterValueText(c->field(control), t)), Value::integer(v.value(0).toInt())},
                       QString()) &&
             ok;
    }
    s.close(kFilterFormCursor);
    return ok;
}

} // namespace core

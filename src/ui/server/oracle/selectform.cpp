/*
 * Turns a caller's settings into the row cursor of a modal picker, passing supplied column names
 * and conditions through a check before they reach SQL. openOracleSelectForm runs the window, Init
 * hands the arguments to the shared picker code, and buildCursor, resolveColumn, resultField and
 * targetField are the overrides in which the checks happen. A caller's column name takes one path:
 * pickerColumnName strips the owner and tests the shape, fieldOf looks the name up in an alias's
 * schema, and quoteId quotes it where it goes into SQL. The cursor has to exist before shown
 * columns can be resolved, because they are looked up in it and not in the source table.
 */
#include "ui/server/oracle/selectform.h"

#include "core/Data.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "ui/server/oracle/ogrid.h"

#include <QCloseEvent>
#include <QRegularExpression>

namespace ui::oracle {

namespace {

const QString kNoSource = QStringLiteral("Таблица %1 не открыта");
const QString kBadCondition = QStringLiteral("Недопустимое условие: %1");

// The server picker: the mark cleared to a blank, the grid's own font, the keys of the marks and
// the search only over rows, a date-time start key taken as text, MultiMark set only by a
// subclass, and only the globals of the handbooks, the edit forms and the search as targets.
ui::PickerCore::Style serverStyle()
{
    ui::PickerCore::Style style;
    style.blankMark = QStringLiteral(" ");
    style.keysNeedRows = true;
    style.dateTimeStart = false;
    style.markArgument = false;
    style.globals = {QStringLiteral("pReturnForm"), QStringLiteral("pnIdHB"), QStringLiteral("pnIdEdit"),
                     QStringLiteral("cLocate")};
    return style;
}


// The field of the alias a checked name stands for, as the schema spells it; empty when none.
QString fieldOf(const engine::Alias* a, const QString& name)
{
    // A null alias gives the same empty answer as an unknown field, so a caller may pass the
    // result of an alias lookup without testing it.
    if (!a || name.isEmpty()) return {};
    const engine::Field* f = a->schema().find(name);
    return f ? f->name : QString();
}

// A comma list of checked column names of `a` (each optionally followed by Asc/Desc when
// `directions`), quoted; false with the offending item.
bool columnList(const QString& text, const engine::Alias* a, const QString& table, bool directions,
                QString* sql, QString* bad)
{
    QStringList out;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        QString direction;
        if (directions) {
            // The blank before the word is required, so a column that is itself called Desc stays
            // a column: "Name desc" splits into Name and DESC, while "Desc" alone is looked up as
            // a name.
            static const QRegularExpression dir(QStringLiteral("\\s+(asc|desc)$"),
                                                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = dir.match(item);
            if (m.hasMatch()) {
                direction = m.captured(1).toUpper() == QLatin1String("DESC") ? QStringLiteral(" DESC")
                                                                             : QStringLiteral(" ASC");
                item = item.left(m.capturedStart()).trimmed();
            }
        }
        const QString field = fieldOf(a, pickerColumnName(item, table));
        // One bad item refuses the whole list, and `sql` is then left unwritten. Without
        // `directions` an item such as "Name desc" ends here too, since the blank in it fails the
        // identifier test.
        if (field.isEmpty()) {
            *bad = raw.trimmed();
            return false;
        }
        out << engine::quoteId(field) + direction;
    }
    *sql = out.join(QStringLiteral(", "));
    return true;
}

// A parsed condition over the columns of `a`, its literals bound into `params`.
bool conditionSql(const QString& text, const engine::Alias* a, const QString& table, QString* sql,
                  QVector<engine::Value>* params, QString* error)
{
    core::StoredCondition c;
    if (!core::parseStoredCondition(text, &c, error)) return false;
    // The names in the condition are resolved through the callback, which answers with an empty
    // string for a name that is not a column of `a`. The literals travel separately in `params`,
    // so their order there must stay that of the generated text.
    return core::storedConditionSql(
        c,
        [a, &table](const QString& name) {
            const QString f = fieldOf(a, pickerColumnName(name, table));
            return f.isEmpty() ? QString() : engine::quoteId(f);
        },
        sql, params, error);
}

} // namespace

QString pickerColumnName(const QString& item, const QString& table)
{
    // With the table "Goods", both "!Goods.Name" and "SelectBase.Name" give "Name", and
    // "Other.Name" gives nothing. Only the first dot splits off an owner, so "Goods.a.b" leaves
    // "a.b", which fails the identifier test. With no table given, kCursor is the one owner
    // accepted.
    QString s = item.trimmed();
    if (s.startsWith(QLatin1Char('!'))) s = s.mid(1).trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString owner = s.left(dot).trimmed();
        if (owner.compare(selectform::kCursor, Qt::CaseInsensitive) != 0 &&
            (table.isEmpty() || owner.compare(table.trimmed(), Qt::CaseInsensitive) != 0))
            return {};
        s = s.mid(dot + 1).trimmed();
    }
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(s).hasMatch() ? s : QString();
}

selectform::selectform(QWidget* parent) : oform(kWindowPrefix, parent), ui::PickerCore(this, serverStyle())
{
    // The factory keeps the grid in oGrid while handing it to the shared picker code, so both work
    // on one widget, which this window owns as its parent.
    buildWindow([this] { return oGrid = new ogrid(this, QStringLiteral("oGrid")); });
}

selectform::~selectform()
{
    // Covers a picker destroyed without an accepted close. After a normal close this is the second
    // call for the same window, so closeCursor has to tolerate being repeated.
    closeCursor();
}

bool selectform::Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
                      const QString& ltcField_Out, const QString& ltcField_Select,
                      const QString& ltcField_Show, const QString& ltcStore_Type, const QString& ltcFilter,
                      const QString& ltcIndex, const QString& ltcColumn_Length,
                      const QString& ltcHeader_Caption, const QString& ltcColor)
{
    return initPicker(tnIdBegin, ltcDbf_Out, ltcField_In, ltcField_Out, ltcField_Select, ltcField_Show,
                      ltcStore_Type, ltcFilter, ltcIndex, ltcColumn_Length, ltcHeader_Caption, ltcColor);
}


bool selectform::buildCursor(const QString& ltcColor)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString name = Dbf_Out.trimmed();
    engine::Alias* src = name.isEmpty() ? nullptr : s.alias(name);
    if (!src) {
        refuse(kNoSource.arg(name));
        return false;
    }
    // The table is given the alias's own name inside the query, and the _deleted test below is
    // qualified with that name.
    const QString from = src->container()->storageName(src->tableName()) + QStringLiteral(" AS ") +
                         engine::quoteId(src->name());
    QString fields, bad;
    // An empty list or "*" is spelled out from the schema, so that storage columns such as
    // _deleted stay out of the picker's cursor.
    if (Field_Select.trimmed().isEmpty() || Field_Select.trimmed() == QLatin1String("*")) {
        QStringList all;
        for (const engine::Field& f : src->schema().fields())
            all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    } else if (!columnList(Field_Select, src, name, false, &fields, &bad)) {
        refuse(kBadColumn.arg(bad));
        return false;
    }
    QVector<engine::Value> params;
    // The three constant columns give each row its own add key, mark and colour to be changed
    // later; the blank mark is the same blank that serverStyle sets. The pieces go in through a
    // single arg call, so a "%1" inside a name or a field list is not taken for a placeholder.
    QString sql = QStringLiteral("SELECT 0 AS %1, ' ' AS %2, 0 AS %3, %4 FROM %5 WHERE %6._deleted = 0")
                      .arg(kIdAdd, kTmpMark, kForeColor, fields, from, engine::quoteId(src->name()));
    if (!Filter.trimmed().isEmpty()) {
        QString where, error;
        if (!conditionSql(Filter, src, name, &where, &params, &error)) {
            refuse(kBadCondition.arg(Filter.trimmed()) +
                   (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
            return false;
        }
        // The parentheses keep an Or inside the filter from getting round the deleted test: A = 1
        // Or B = 2 becomes _deleted = 0 AND (A = 1 OR B = 2). Without them a deleted row with B =
        // 2 would be listed.
        sql += QStringLiteral(" AND (%1)").arg(where);
    }
    if (!Field_Group.trimmed().isEmpty()) {
        QString group;
        if (!columnList(Field_Group, src, name, false, &group, &bad)) {
            refuse(kBadColumn.arg(bad));
            return false;
        }
        sql += QStringLiteral(" GROUP BY ") + group;
    }
    if (!Index.trimmed().isEmpty()) {
        QString order;
        if (!columnList(Index, src, name, true, &order, &bad)) {
            refuse(kBadColumn.arg(bad));
            return false;
        }
        sql += QStringLiteral(" ORDER BY ") + order;
    }
    engine::Alias* c = openCursor(sql, params);
    if (!c) return false;
    if (!ltcColor.trimmed().isEmpty()) {
        // The red-row rule is a parsed condition over the picker's own columns, set after the
        // rows are read.
        QString where, error;
        // This condition gets its own value list because it belongs to another statement than the
        // filter. Its names are checked against the new cursor, so a source column left out of
        // Field_Select cannot be used for colouring.
        QVector<engine::Value> condParams;
        if (!conditionSql(ltcColor, c, kCursor, &where, &condParams, &error)) {
            refuse(kBadCondition.arg(ltcColor.trimmed()));
            // The cursor is already open on this path; the destructor closes it at the latest.
            return false;
        }
        paintRed(c, where, condParams);
    }
    c->goTop();
    return true;
}

bool selectform::resolveColumn(const QString& item, ShownColumn* col)
{
    // The lookup goes to the open cursor, yet Dbf_Out is passed as the permitted owner, so callers
    // may go on writing "<table>.Name" for a column that was copied from there.
    const QString name = fieldOf(core::session().alias(kCursor), pickerColumnName(item, Dbf_Out));
    if (name.isEmpty()) return false;
    col->field = name;
    col->mark = name.compare(kTmpMark, Qt::CaseInsensitive) == 0;
    return true;
}

QString selectform::resultField(const engine::Alias* c) const
{
    // The result column must be among those selected into the cursor; otherwise the answer is
    // empty.
    return fieldOf(c, pickerColumnName(Field_Out, Dbf_Out));
}

QString selectform::targetField(const engine::Alias* t, const QString& name) const
{
    // No table is passed, so an owner other than kCursor makes the name fail.
    return fieldOf(t, pickerColumnName(name));
}

bool selectform::eventFilter(QObject* watched, QEvent* event)
{
    // An empty optional means that the picker did not take the event. A contained false is also a
    // final answer and skips the base filter.
    if (const std::optional<bool> taken = gridEvent(watched, event)) return *taken;
    return oform::eventFilter(watched, event);
}

void selectform::closeEvent(QCloseEvent* e)
{
    // The base class decides first. A refused close leaves the window on screen, and its grid
    // still needs the rows.
    oform::closeEvent(e);
    if (e->isAccepted()) closeCursor();
}

QVariant openOracleSelectForm(const FormArgs& args)
{
    // The form lives on the stack, so its cursor is closed on return, after runForm has produced
    // the value.
    selectform form(mainWindow());
    return form.runForm(args);
}

void registerOraclePickerForms()
{
    registerForm(QStringLiteral("SelectFormOracle"), selectform::kWindowPrefix, openOracleSelectForm);
}

} // namespace ui::oracle

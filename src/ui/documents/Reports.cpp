// The register print: the definition read, the list's rows read afresh in query order, the
// register's columns written into the template below its header rows (spreadsheet) or into its
// table at "[Таблица]" (word processor), then shown.
#include "ui/documents/Reports.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/Word2Dbf.h"
#include "ui/shell/Windows.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace documents {

using engine::Value;

namespace {

// Prints a register that is described by a stored definition instead of being fixed in code.
// printRegister reads the definition, checks its columns against the catalogue, runs the list's
// query again into the `tmpReports` cursor and keeps the rows whose ids the list holds. The chosen
// columns are copied to memory, then to the `prnReports` cursor, from which the template is
// filled. Everything about the columns is settled before a document is made, so a refused
// definition leaves none open. The form registered at the end only turns its arguments into that
// call.
const QString kTmpReports = QStringLiteral("tmpReports");
const QString kPrnReports = QStringLiteral("prnReports");
const QString kNpp = QStringLiteral("NPP");

// Accepts ASCII letters, digits and underscores, with no digit in front: `FIO` and `_x1` pass,
// `1a` and `a b` don't.
bool isColumnName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

struct Definition
{
    bool found = false;
    QString name, type, pattern, sqlText;
    int kind = 0;
    int maxHeader = 0;
    bool npp = false;
};

// `found` stays false when the table is not open, the id is not positive or no row has it, and the
// other members then keep their defaults. Fields are read by their place in the SELECT list.
Definition readDefinition(qint64 id)
{
    Definition d;
    const QString table = storedTable(kReportsTable);
    if (table.isEmpty() || id <= 0) return d;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_register");
    engine::Alias* a = s.query(QStringLiteral("SELECT \"Name\", \"Type\", \"Pattern\", \"Word_Excel\", "
                                              "\"MaxHeader\", \"SQLText\", \"NPP\" FROM %1 WHERE \"Id\" = ?")
                                   .arg(table),
                               scratch, {Value::integer(id)});
    if (a && a->goTop() && !a->eof()) {
        d.found = true;
        d.name = a->field(0).toString().trimmed();
        d.type = a->field(1).toString().trimmed();
        d.pattern = a->field(2).toString().trimmed();
        d.kind = static_cast<int>(a->field(3).toInt());
        d.maxHeader = static_cast<int>(a->field(4).toInt());
        d.sqlText = a->field(5).toString().trimmed();
        d.npp = a->field(6).toBool();
    }
    s.close(scratch);
    return d;
}

// The ids the list cursor holds (its current row is left where it was: read by a query).
QSet<qint64> listIds(const QString& listCursor)
{
    QSet<qint64> ids;
    engine::Alias* list = core::session().alias(listCursor.trimmed());
    // Without an open list, or one with an `Id` column, the set is empty; printRegister then keeps
    // no row and prints the template with its header alone.
    if (!list || !list->has(QStringLiteral("Id"))) return ids;
    const QString table = storedTable(listCursor.trimmed());
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("tmpIndex");
    if (engine::Alias* rows = s.query(QStringLiteral("SELECT \"Id\" FROM %1 WHERE _deleted = 0").arg(table), scratch)) {
        for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1))
            ids.insert(rows->field(0).toInt());
        s.close(scratch);
    }
    return ids;
}

// Each known name fills the same cursor, `tmpReports`, so the caller need not know which list it
// prints. The names match what queryOfCursor returns, compared without regard to case; another
// name gives false.
bool runQuery(const QString& query)
{
    const QString q = query.toUpper();
    if (q == QLatin1String("PROTOKOL")) return core::SelectProtokol(kTmpReports);
    if (q == QLatin1String("CHILDREN")) return core::SelectChildren(kTmpReports);
    if (q == QLatin1String("ADULT")) return core::SelectAdult(kTmpReports);
    if (q == QLatin1String("OTHER")) return core::SelectOther(kTmpReports);
    if (q == QLatin1String("GROUPS")) return core::SelectGroups(kTmpReports);
    return false;
}

// The value a spreadsheet cell gets: text trimmed (the output keeps it as text, digits and all),
// dates and numbers and logicals as they are; nothing for the empty values.
QVariant sheetValue(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Binary:
        return {};
    case Value::Kind::Text: {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case Value::Kind::Number:
    case Value::Kind::Integer:
        // Zero leaves the cell empty, just as a false logical does below, so a sum of 0 can't be
        // told from a missing one on the sheet.
        return v.toDouble() == 0 ? QVariant() : QVariant(v.toDouble());
    case Value::Kind::Date:
    case Value::Kind::DateTime:
        return v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();
    case Value::Kind::Logical:
        return v.toBool() ? QVariant(true) : QVariant();
    }
    return {};
}

bool fillExcel(engine::Alias& prn, int maxHeader)
{
    // The header takes at least one row: a `maxHeader` of 0 or 1 puts the data from row 2, and 3
    // puts it from row 4.
    const int first = std::max(1, maxHeader) + 1;
    const int columns = prn.schema().size();
    const qint64 count = prn.count();
    // Starts one row above the data because the loop raises it before writing.
    int row = first - 1;
    qint64 n = 0;
    bool ok = true;
    for (bool more = prn.goTop(); more && !prn.eof(); more = prn.skip(1)) {
        ++row;
        ++n;
        for (int c = 0; c < columns; ++c) {
            const QVariant v = sheetValue(prn.field(c));
            // The call stands before `&& ok`, so the remaining cells are still written after one
            // has failed, while the failure is kept in the result. The same order is used in the
            // calls below and in printRegister.
            if (v.isValid()) ok = office::ExcelValue(row, c + 1, v) && ok;
        }
        if (!core::Percent(static_cast<double>(n), static_cast<double>(count)))
            core::ui().notice(QStringLiteral("%1 / %2").arg(n).arg(count));
    }
    core::Percent(QStringLiteral("Clear"));
    // With a header of 3 rows and 5 records the borders cover rows 4 to 8. With no records `last`
    // stays at row 4 and the selection starts at the header's last row, giving rows 3 to 4.
    const int last = std::max(row, first);
    if (columns > 0) {
        ok = office::ExcelSelect(first - 1 > 0 && n == 0 ? first - 1 : first, 1, last, columns) && ok;
        ok = office::ExcelBorders(QStringLiteral("210")) && ok;
        ok = office::ExcelFitColumns(1, columns) && ok;
    }
    return ok;
}

} // namespace

// Serves as the list of columns a register may use. An empty `listCode` gives the fields of all
// lists. Names come back trimmed and in upper case, which is the form checkRegisterColumns
// compares in.
QVector<CatalogueField> catalogueFields(const QString& listCode)
{
    QVector<CatalogueField> out;
    const QString table = storedTable(kCatalogueTable);
    if (table.isEmpty()) return out;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_catalogue");
    const QString code = listCode.trimmed().toUpper();
    // Ordering by rowid keeps the fields in the order of their rows in the table.
    engine::Alias* a = s.query(QStringLiteral("SELECT \"Type\", \"Field_Name\", \"Caption\" FROM %1 WHERE _deleted = 0 "
                                              "ORDER BY rowid")
                                   .arg(table),
                               scratch);
    if (!a) return out;
    QSet<QString> seen;
    for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1)) {
        if (!code.isEmpty() && a->field(0).toString().trimmed().toUpper() != code) continue;
        CatalogueField f{a->field(1).toString().trimmed().toUpper(), a->field(2).toString().trimmed()};
        if (f.name.isEmpty()) continue;
        out << f;
    }
    s.close(scratch);
    return out;
}

// `columns` is written only on success and `error` only on failure, and either may be null. An
// empty `sqlText` is valid and gives no names, which printRegister takes as a request for all
// columns of the query.
bool checkRegisterColumns(const QString& listCode, const QString& sqlText, QStringList* columns, QString* error)
{
    QStringList names;
    const QString text = sqlText.trimmed();
    if (!text.isEmpty()) {
        QSet<QString> offered;
        for (const CatalogueField& f : catalogueFields(listCode))
            offered.insert(f.name);
        // Blanks around a name and its case don't matter: `fio, Summa` becomes FIO and SUMMA if
        // the catalogue offers both. An empty item is refused, so a trailing comma makes the whole
        // text invalid.
        for (const QString& item : text.split(QLatin1Char(','))) {
            const QString name = item.trimmed().toUpper();
            if (name.isEmpty() || !isColumnName(name) || !offered.contains(name)) {
                if (error)
                    *error = QStringLiteral("Поле \"%1\" не найдено в списке полей для реестра").arg(item.trimmed());
                return false;
            }
            names << name;
        }
    }
    if (columns) *columns = names;
    return true;
}

// The name becomes one part of a path below the registers' folder, so separators, a drive colon
// and two dots in a row are refused. An empty name passes, which is why printRegister tests the
// pattern for emptiness separately.
bool isTemplateFileName(const QString& name)
{
    const QString n = name.trimmed();
    return !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QLatin1Char(':')) &&
           !n.contains(QLatin1String(".."));
}

// Turns a cursor name into the name runQuery knows: `vw_Adult2` loses its prefix, begins with
// Adult and gives `Adult`. An unknown name gives an empty text, which the caller reports.
QString queryOfCursor(const QString& cursorName)
{
    QString rest = cursorName.trimmed();
    if (rest.startsWith(QLatin1String("VW_"), Qt::CaseInsensitive)) rest = rest.mid(3);
    // A second window of a list holds its cursor under the list's name with a suffix.
    for (const char* known : {"Protokol", "Children", "Adult", "Other", "Groups"}) {
        const QString k = QString::fromLatin1(known);
        if (rest.startsWith(k, Qt::CaseInsensitive)) return k;
    }
    return QString();
}

// `listCursor` decides which rows are printed and `queryCursor` which query supplies their values.
// The result is true only when the steps checked along the way and the final showing succeed.
bool printRegister(qint64 id, const QString& listCursor, const QString& queryCursor)
{
    const Definition d = readDefinition(id);
    if (!d.found) return false; // an id naming no definition prints nothing
    // 1 stands for a word processor template and 2 for a spreadsheet; other values print nothing.
    if (d.kind != 1 && d.kind != 2) return false;

    // The columns are checked before anything is opened, so that a bad definition writes nothing.
    QStringList columns;
    QString error;
    if (!checkRegisterColumns(d.type, d.sqlText, &columns, &error)) {
        core::ui().message(error, kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (d.pattern.isEmpty() || !isTemplateFileName(d.pattern) || !isTemplateFileName(d.type)) {
        core::ui().message(QStringLiteral("Недопустимое имя шаблона"), kErrorTitle, core::Icon::Stop);
        return false;
    }
    const QString query = queryOfCursor(queryCursor);
    if (query.isEmpty()) {
        core::ui().message(QStringLiteral("Не найден запрос списка ") + queryCursor.trimmed(), kErrorTitle,
                           core::Icon::Stop);
        return false;
    }

    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Only the ids are taken from the list, as the printed values come from the fresh query.
    const QSet<qint64> ids = listIds(listCursor);
    if (!runQuery(query)) {
        core::ui().message(QStringLiteral("Не найден запрос списка ") + queryCursor.trimmed(), kErrorTitle,
                           core::Icon::Stop);
        return false;
    }
    engine::Alias* tmp = s.alias(kTmpReports);
    if (!tmp) return false;
    // The register's columns as the query gives them; a catalogue field the query no longer
    // produces is named to the user instead of printing a wrong register.
    QVector<int> sources;
    engine::Schema schema;
    // The number column comes first in the schema because the rows below also begin with it;
    // appendRows gets the values by position.
    if (d.npp) schema.append(engine::Field::make(kNpp, engine::FieldType::Numeric, 10));
    if (columns.isEmpty())
        for (int i = 0; i < tmp->schema().size(); ++i)
            columns << tmp->schema().at(i).name;
    // `sources` keeps, for each printed column, its index in the query's cursor, in the order the
    // definition names them. The row loop then copies by index without looking names up again.
    for (const QString& c : columns) {
        const int at = tmp->schema().indexOf(c);
        if (at < 0) {
            core::ui().message(QStringLiteral("Поле \"%1\" не найдено в списке полей для реестра").arg(c), kErrorTitle,
                               core::Icon::Stop);
            return false;
        }
        sources << at;
        engine::Field f = tmp->schema().at(at);
        // The query may have a column called `NPP` too; renaming it keeps the two names in the
        // print cursor apart.
        if (d.npp && f.name.compare(kNpp, Qt::CaseInsensitive) == 0) f.name = kNpp + QStringLiteral("_2");
        schema.append(f);
    }
    QVector<QVector<Value>> rows;
    qint64 n = 0;
    for (bool ok = tmp->goTop(); ok && !tmp->eof(); ok = tmp->skip(1)) {
        // The query covers more than the list may show, so rows outside it are skipped before they
        // are numbered: with ids 4, 7 and 9 from the query and 4 and 9 in the list, the printed
        // numbers are 1 and 2.
        if (!ids.contains(tmp->field(QStringLiteral("Id")).toInt())) continue;
        QVector<Value> row;
        if (d.npp) row << Value::number(static_cast<double>(++n));
        for (int at : sources)
            row << tmp->field(at);
        rows << row;
    }

    // The template is found by list type and pattern: type `Adult` and pattern `A` give
    // `Реестры\Adult\A`.
    const QString name = QStringLiteral("Реестры\\") + d.type + QStringLiteral("\\") + d.pattern;
    const bool word = d.kind == 1;
    if (word ? !office::WordCreate(name) : !office::ExcelCreate(name)) return false;
    const QString fill = fillDateText();
    bool ok = true;
    if (word) {
        ok = office::WordReplace(QStringLiteral("[Заголовок]"), d.name) && ok;
        // This print is given no period, so the placeholder is replaced by nothing and does not
        // stay visible in the document.
        ok = office::WordReplace(QStringLiteral("[период]"), QString()) && ok;
        ok = office::WordReplace(QStringLiteral("[Дата заполнения]"), fill) && ok;
    } else {
        ok = office::ExcelReplace(QStringLiteral("[Заголовок]"), d.name) && ok;
        ok = office::ExcelReplace(QStringLiteral("[период]"), QString()) && ok;
        ok = office::ExcelReplace(QStringLiteral("[Дата заполнения]"), fill) && ok;
    }
    engine::Alias* prn = s.createCursor(kPrnReports, schema);
    if (!prn) return false;
    // The rows were gathered in memory, so the print cursor is made only once the document exists
    // and its schema is complete.
    if (!rows.isEmpty()) prn->appendRows(rows);
    if (word) {
        // A template without the marker keeps its header and gets no rows.
        if (!rows.isEmpty()) Word2Dbf(QStringLiteral("[Таблица]"), kPrnReports);
    } else {
        ok = fillExcel(*prn, d.maxHeader) && ok;
    }
    s.close(kPrnReports);
    core::Percent(QStringLiteral("Clear"));
    // The document is shown even when a step before it failed; the user sees what was written, and
    // the result is still false.
    const bool shown = word ? office::WordPrint() : office::ExcelPrint();
    return ok && shown;
}

} // namespace documents

namespace ui {

void registerReportsPrint()
{
    // Arguments: register id, print at once, list cursor, query cursor. Without the print-at-once
    // argument nothing is done: no caller runs the form so.
    registerForm(QStringLiteral("Reports"), QStringLiteral("ofrmReports"), [](const FormArgs& args) -> QVariant {
        // An id that is not a number becomes 0, for which readDefinition finds nothing.
        const qint64 id = args.value(0).toLongLong();
        const QVariant now = args.value(1);
        // A logical false turns into the text `false`, so it is tested beside the missing and the
        // blank argument.
        const bool atOnce = now.isValid() && !now.toString().trimmed().isEmpty() &&
                            now.toString() != QLatin1String("false");
        if (!atOnce) return false;
        const QString list = args.value(2).toString();
        // A blank fourth argument means that the list cursor's own name also tells which query to
        // run.
        const QString query = args.value(3).toString().trimmed().isEmpty() ? list : args.value(3).toString();
        return documents::printRegister(id, list, query);
    });
}

} // namespace ui

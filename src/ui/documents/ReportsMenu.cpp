// The flat material cursor and the print pop-up's bars.
#include "ui/documents/ReportsMenu.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "engine/Value.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/shell/Windows.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace documents {

using engine::Value;

namespace {

// A handbook's column for a reference, the empty text when the reference finds no undeleted row.
QString lookup(const QString& handbook, const QString& column, const QString& keyExpr)
{
    // Without a stored table the expression is an empty literal, so the result column still exists
    // and the whole query can run.
    const QString table = storedTable(handbook);
    if (table.isEmpty()) return QStringLiteral("''");
    return QStringLiteral(
               "coalesce((SELECT h.\"%1\" FROM %2 h WHERE h._deleted = 0 AND h.\"Id\" = %3 LIMIT 1), '')")
        .arg(column, table, keyExpr);
}

// Work place, a blank, study place of a person row, 220 characters.
QString workSchool(const QString& person)
{
    // Either place may be empty; the outer trim then removes the joining blank. The multi-argument
    // arg fills both places in one pass, so the inserted SQL is not searched for markers again.
    return QStringLiteral("substr(trim(%1 || ' ' || %2), 1, 220)")
        .arg(lookup(QStringLiteral("HB_Work"), QStringLiteral("Name"),
                    person + QStringLiteral(".\"IdHB_Work\"")),
             lookup(QStringLiteral("HB_School"), QStringLiteral("Name"),
                    person + QStringLiteral(".\"IdHB_School\"")));
}

// The offender's address as of the hearing: street, "д." house, " кв." flat of his latest address
// row up to the hearing date, 50 characters; the current address text when there is none.
QString hearingAddress()
{
    // The current address serves in three cases: no address table, no hearing date, and no address
    // row dated up to the hearing.
    const QString current = QStringLiteral("coalesce(o.\"Adress\", '')");
    const QString table = storedTable(QStringLiteral("Adress"));
    if (table.isEmpty()) return current;
    // Dates are compared as text, which needs a form that sorts by year first, such as yyyy-mm-dd.
    // A row without a date counts as the empty text, so it qualifies but sorts behind the dated
    // ones; among equal dates the highest rowid wins. Street Мира, house 5, flat 12 give "Мира д.5
    // кв.12". A qualifying row with blank parts gives an empty address, not the current one,
    // because coalesce replaces only NULL.
    return QStringLiteral(
               "CASE WHEN coalesce(p.\"KomissDate\", '') = '' THEN %2 ELSE coalesce((SELECT substr(rtrim("
               "coalesce(a.\"Street\", '') || ' ' || CASE WHEN trim(coalesce(a.\"House\", '')) <> '' THEN "
               "'д.' || "
               "trim(a.\"House\") ELSE '' END || CASE WHEN trim(coalesce(a.\"Flat\", '')) <> '' THEN ' кв.' "
               "|| "
               "trim(a.\"Flat\") ELSE '' END), 1, 50) FROM %1 a WHERE a._deleted = 0 AND a.\"IdPerson\" = "
               "p.\"IdPerson\" AND coalesce(a.\"Date\", '') <= p.\"KomissDate\" ORDER BY "
               "coalesce(a.\"Date\", '') "
               "DESC, a.rowid DESC LIMIT 1), %2) END")
        .arg(table, current);
}

// A birth date stored as a date, or in older data as eight digits of day, month and year, as
// the text dd.mm.yyyy.
const QString kBirthDay = QStringLiteral(
    "CASE WHEN o.\"BirthDay\" LIKE '____-__-__' THEN substr(o.\"BirthDay\", 9, 2) || '.' || "
    "substr(o.\"BirthDay\", 6, 2) || '.' || substr(o.\"BirthDay\", 1, 4) "
    "WHEN length(trim(coalesce(o.\"BirthDay\", ''))) = 8 THEN substr(trim(o.\"BirthDay\"), 1, 2) || '.' || "
    "substr(trim(o.\"BirthDay\"), 3, 2) || '.' || substr(trim(o.\"BirthDay\"), 5, 4) ELSE '' END");

// The time is stored as bare digits: "0930" becomes "09:30", and a blank value stays blank instead
// of turning into a lone colon.
const QString kTime = QStringLiteral("CASE WHEN trim(coalesce(p.\"QuorvelTime\", '')) = '' THEN '' ELSE "
                                     "substr(p.\"QuorvelTime\", 1, 2) || ':' || "
                                     "substr(p.\"QuorvelTime\", 3, 2) END");

} // namespace

// This list is both the choice of range columns and the check in reports(), so a column added here
// is at once accepted as a limit. The static list lives until the program ends, which keeps the
// returned reference valid.
const QStringList& reportsRangeFields()
{
    static const QStringList fields{
        QStringLiteral("KomissDate"),        QStringLiteral("ProtokolDate"), QStringLiteral("QuorvelDate"),
        QStringLiteral("KomissOpredelil"),   QStringLiteral("DBegin"),       QStringLiteral("OplataDate"),
        QStringLiteral("KomissMakeForDate"), QStringLiteral("ProtestDate"),  QStringLiteral("ComplaintDate"),
    };
    return fields;
}

// Checks the field name first, then the two tables, and only then assembles one SELECT and runs it
// into the cursor. A blank field name means no limit, and the two range values are then ignored.
bool reports(const QString& field, const QVariant& from, const QVariant& to)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Only a known date column of the material may limit the rows: the name never reaches SQL as typed.
    QString column;
    if (!field.trimmed().isEmpty()) {
        for (const QString& f : reportsRangeFields())
            if (f.compare(field.trimmed(), Qt::CaseInsensitive) == 0) column = f;
        if (column.isEmpty()) {
            core::ui().message(kReportsBadField.arg(field.trimmed()), QStringLiteral("Внимание"),
                               core::Icon::Exclamation);
            return false;
        }
    }
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    const QString person = storedTable(QStringLiteral("Person"));
    // This return stands before the busy notice, so the notice cannot be left showing.
    if (protokol.isEmpty() || person.isEmpty()) return false;
    core::ui().notice(kReportsBusy);

    // These helpers build quoted column names: p("Id") gives p."Id" for the material, and o does
    // the same for the offender.
    const auto p = [](const char* c) { return QStringLiteral("p.\"%1\"").arg(QString::fromLatin1(c)); };
    const auto o = [](const char* c) { return QStringLiteral("o.\"%1\"").arg(QString::fromLatin1(c)); };
    const auto name = [](const char* handbook, const char* key) {
        return lookup(QString::fromLatin1(handbook), QStringLiteral("Name"),
                      QStringLiteral("p.\"%1\"").arg(QString::fromLatin1(key)));
    };
    // Each pair is the cursor's column name and the SQL that fills it; the list order is the
    // column order. Payer columns are wrapped in coalesce because a material without a matching
    // payer would otherwise give NULL.
    const QList<QPair<QString, QString>> columns = {
        {QStringLiteral("IdProtokol"), p("Id")},
        {QStringLiteral("Children"), o("Children")},
        {QStringLiteral("FIO"), o("FIO")},
        {QStringLiteral("Sex"), o("Sex")},
        {QStringLiteral("BirthDay"), kBirthDay},
        {QStringLiteral("OnAccount"), o("OnAccount")},
        {QStringLiteral("BirthPlace"), o("BirthPlace")},
        {QStringLiteral("Phone"), o("Phone")},
        {QStringLiteral("Dolvn"), o("Dolvn")},
        {QStringLiteral("Adress"), hearingAddress()},
        {QStringLiteral("WorkSchool"), workSchool(QStringLiteral("o"))},
        {QStringLiteral("ProtokolName"), name("HB_ProtokolName", "IdHB_ProtokolName")},
        {QStringLiteral("ProtokolFrom"), name("HB_From", "IdHB_From")},
        {QStringLiteral("ProtokolSt"), name("HB_Statya", "IdHB_Statya")},
        {QStringLiteral("ProtokolDate"), p("ProtokolDate")},
        {QStringLiteral("ProtokolNomer"), p("ProtokolNomer")},
        {QStringLiteral("ProtokolComm"), p("ProtokolComm")},
        {QStringLiteral("QuorvelDate"), p("QuorvelDate")},
        {QStringLiteral("QuorvelTime"), kTime},
        {QStringLiteral("QuorvelMesto"), p("QuorvelMesto")},
        {QStringLiteral("QuorvelText"), p("QuorvelText")},
        {QStringLiteral("DopDokum"), p("DopDokum")},
        {QStringLiteral("Burden"), p("Burden")},
        {QStringLiteral("Softening"), p("Softening")},
        {QStringLiteral("KomissOpredelil"), p("KomissOpredelil")},
        {QStringLiteral("KomissDate"), p("KomissDate")},
        {QStringLiteral("KomissNomer"), p("KomissNomer")},
        {QStringLiteral("Reshenie"), name("HB_Reshenie", "IdHB_Reshenie")},
        {QStringLiteral("KomissMera"), p("KomissMera")},
        {QStringLiteral("KomissPostanovil"), p("KomissPostanovil")},
        {QStringLiteral("MakeFor"), name("HB_MakeFor", "IdHB_MakeFor")},
        {QStringLiteral("KomissMakeForDate"), p("KomissMakeForDate")},
        {QStringLiteral("DBegin"), p("DBegin")},
        {QStringLiteral("KolMin"), p("KolMin")},
        {QStringLiteral("Summa"), p("Summa")},
        {QStringLiteral("NoZarplata"), p("NoZarplata")},
        {QStringLiteral("Oplata"), name("HB_Oplata", "IdHB_Oplata")},
        {QStringLiteral("OplataDate"), p("OplataDate")},
        {QStringLiteral("CommProtokol"), p("CommProtokol")},
        {QStringLiteral("ComplaintDate"), p("ComplaintDate")},
        {QStringLiteral("ComplaintOk"), p("ComplaintOk")},
        {QStringLiteral("ProtestDate"), p("ProtestDate")},
        {QStringLiteral("ProtestOk"), p("ProtestOk")},
        {QStringLiteral("ParentFIO"), QStringLiteral("coalesce(par.\"FIO\", '')")},
        {QStringLiteral("parWorkSchool"), workSchool(QStringLiteral("par"))},
        {QStringLiteral("parDolvn"), QStringLiteral("coalesce(par.\"Dolvn\", '')")},
    };
    // Each expression gets its cursor name through AS, since most of them are subqueries or come
    // from tables with the same column names.
    QStringList select;
    for (const auto& c : columns)
        select << c.second + QStringLiteral(" AS \"") + c.first + QLatin1Char('"');
    // Rows marked deleted stay out whatever the deleted-rows setting shows.
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 p LEFT JOIN %3 o ON o.\"Id\" = p.\"IdPerson\" AND o._deleted = 0 "
                       "LEFT JOIN %3 par ON par.\"Id\" = p.\"IdParent\" AND par._deleted = 0 "
                       "WHERE p._deleted = 0")
            .arg(select.join(QStringLiteral(", ")), protokol, person);
    QVector<Value> params;
    if (!column.isEmpty()) {
        // A date, or text that reads as one, is brought to the ISO form. Other text goes in
        // trimmed but otherwise unchanged, and is then compared as text.
        const auto iso = [](const QVariant& v) {
            const QDate d =
                v.typeId() == QMetaType::QDate ? v.toDate() : engine::dateFromIso(v.toString().trimmed());
            return d.isValid() ? engine::isoDate(d) : v.toString().trimmed();
        };
        // The column name comes from the fixed list, while the two values are bound to the
        // question marks in the order from, to. Materials with an empty date are left out, so an
        // empty upper bound matches nothing.
        sql += QStringLiteral(" AND coalesce(p.\"%1\", '') <> '' AND p.\"%1\" >= ? AND p.\"%1\" <= ?")
                   .arg(column);
        params << Value::text(iso(from)) << Value::text(iso(to));
    }
    sql += QStringLiteral(" ORDER BY p.rowid");
    engine::Alias* c = s.query(sql, kReportsCursor, params);
    // The notice is cleared before the result is looked at, so a failed query clears it too.
    core::ui().notice(QString());
    return c != nullptr && s.alias(kReportsCursor) != nullptr;
}

} // namespace documents

namespace ui {

// Finds the pop-up by its object name below the menu bar. Bars are replaced by position, so a
// repeated call does not lengthen the menu.
bool ReportsMenu()
{
    auto* window = qobject_cast<QMainWindow*>(mainWindow());
    QMenuBar* bar = window ? window->menuBar() : nullptr;
    QMenu* popup = bar ? bar->findChild<QMenu*>(QStringLiteral("ПЕЧАТЬ")) : nullptr;
    if (!popup) return false;
    struct Row
    {
        QString prompt, form;
    };
    const Row rows[] = {
        {QStringLiteral("Информация о рассмотренных делах"), QStringLiteral("prnInfProtokol")},
        {QStringLiteral("Реестр оплаты штрафов"), QStringLiteral("prnReestrFine")},
    };
    // A bar defined again replaces the one at its place; a missing one is added.
    for (int i = 0; i < 2; ++i) {
        // The list is read again on each pass because the pass before changed the menu. In an
        // empty menu both bars are appended; with one bar the first is replaced and the second
        // appended.
        const QList<QAction*> actions = popup->actions();
        QAction* old = i < actions.size() ? actions.at(i) : nullptr;
        auto* a = new QAction(rows[i].prompt, popup);
        // The lambda keeps its own copy of the form name, since rows is gone by the time a bar is
        // clicked.
        const QString form = rows[i].form;
        QObject::connect(a, &QAction::triggered, popup, [form] { openForm(form); });
        // Inserting before the old bar and removing that one afterwards keeps the position; with
        // no old bar, a null pointer makes insertAction append.
        popup->insertAction(old, a);
        if (old) {
            popup->removeAction(old);
            // Only an action owned by this pop-up is deleted, as one with another parent may still
            // be in use there. The deferred delete lets a signal of that action finish first.
            if (old->parent() == popup) old->deleteLater();
        }
    }
    return true;
}

} // namespace ui

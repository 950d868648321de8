// The register of heard materials.
#include "ui/documents/ReestrProtokol.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/Tables.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/documents/ReestrCommon.h"

namespace documents {

using engine::Value;

namespace {

// Lists the materials heard in a period, one row of texts per material, and writes them into the
// open register template under a title that depends on the ticked boxes. The window's button makes
// the document, and its hook passes the dates, kinds and box states to reestrProtokolFill. That
// replaces the header placeholders, gets the rows from reestrProtokolRows, fills the table and
// saves a copy. The rows are read completely and their cursor is closed before the table is
// written.
const QString kCursor = QStringLiteral("prnReestr");

// A date column as the query gives it (a date, or its stored ISO text) as dd.mm.yyyy.
QString dateText(const Value& v)
{
    // A typed date is formatted directly; other values go through their text, so both ways of
    // storing a date print alike.
    if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime)
        return engine::formatDate(v.toDate());
    return engine::formatDate(engine::dateFromIso(v.toString().trimmed()));
}

// The four digits hhmm as hh:mm; empty when none are stored.
QString timeText(const Value& v)
{
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return QString();
    // The colon goes in after the second digit: 0930 becomes 09:30. A text of one or two
    // characters is returned unchanged, since it has no minutes to split off.
    return t.length() > 2 ? t.left(2) + QLatin1Char(':') + t.mid(2) : t;
}

// Gives the inside of the SQL IN list: kinds 1 and 3 become 1,3. An empty list would give an empty
// text, so the row reader returns before calling this when no kind is ticked.
QString kindList(const QList<int>& kinds)
{
    QStringList out;
    for (int k : kinds)
        out << QString::number(k);
    return out.join(QLatin1Char(','));
}

} // namespace

// A narrower title is chosen only when exactly one of the two boxes is ticked; both or neither
// give the general one.
QString reestrProtokolTitle(bool children, bool adult)
{
    if (children && !adult)
        return QStringLiteral(
            "Информация о несовершеннолетних, материалы по которым рассмотрены на заседаниях комиссий");
    if (adult && !children)
        return QStringLiteral(
            "Информация о взрослых, материалы по которым рассмотрены на заседаниях комиссий");
    return QStringLiteral("Информация о материалах рассмотренных на заседании комиссий");
}

// Unlike the register of fines, this one filters by the kind in the person's row, not by the one
// in the material, so a person whose kind changes takes all his materials along. No rows come back
// when a table is not open, no kind is ticked, a date is invalid or the query gives no cursor.
QVector<QStringList> reestrProtokolRows(const QDate& from, const QDate& to, const QList<int>& kinds)
{
    QVector<QStringList> rows;
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    const QString person = storedTable(QStringLiteral("Person"));
    if (protokol.isEmpty() || person.isEmpty() || kinds.isEmpty() || !from.isValid() || !to.isValid())
        return rows;
    // The hearing date is compared as ISO text with both ends included, and materials without one
    // are left out. Within a hearing day, materials without an offence date come first, as
    // coalesce turns null into the empty text, which sorts before any date. `Id` settles the
    // remaining ties, so the order is the same on each run.
    const QString sql =
        QStringLiteral(
            "SELECT ps.\"FIO\", ps.\"BirthDay\", ps.\"BirthPlace\", p.\"IdPerson\", %1 AS st, "
            "p.\"ProtokolDate\", p.\"ProtokolNomer\", %2 AS wk, %3 AS sc, p.\"QuorvelDate\", "
            "p.\"QuorvelTime\", p.\"QuorvelMesto\", p.\"QuorvelText\", p.\"KomissMera\", p.\"KomissDate\" "
            "FROM %4 p JOIN %5 ps ON ps.\"Id\" = p.\"IdPerson\" AND ps._deleted = 0 "
            "WHERE p._deleted = 0 AND coalesce(p.\"KomissDate\", '') <> '' AND p.\"KomissDate\" >= ? "
            "AND p.\"KomissDate\" <= ? AND ps.\"Children\" IN (%6) "
            "ORDER BY p.\"KomissDate\", coalesce(p.\"QuorvelDate\", ''), p.\"Id\"")
            .arg(handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Work"), QStringLiteral("ps.\"IdHB_Work\"")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("ps.\"IdHB_School\"")), protokol,
                 person, kindList(kinds));
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* c =
        s.query(sql, kCursor, {Value::text(engine::isoDate(from)), Value::text(engine::isoDate(to))});
    if (!c) return rows;
    int n = 0;
    // The loop reads fields by their place in the SELECT list, from 0 to 14, so the query and the
    // cells below have to be changed together.
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        // The hearing date is taken from the last column first because the address lookup needs it
        // as well as the final cell.
        const QDate hearing = dateOf(c->field(14));
        QStringList r;
        // The cells go into the table by position, so their order has to follow the template's
        // columns. The running number counts the printed rows and is not stored anywhere.
        r << QString::number(++n)                                         // Nomer
          << c->field(0).toString().trimmed()                             // FIO
          << core::birthDayText(c->field(1))                              // BirthDay
          << c->field(2).toString().trimmed()                             // BirthPlace
          << core::GetAdress(c->field(3).toDouble(), hearing).trimmed()   // Adress
          << c->field(4).toString().trimmed()                             // ProtokolSt
          << dateText(c->field(5))                                        // ProtokolDate
          << c->field(6).toString().trimmed()                             // ProtokolNomer
          << workAndStudy(c->field(7).toString(), c->field(8).toString()) // Work
          << dateText(c->field(9))                                        // QuorvelDate
          << timeText(c->field(10))                                       // QuorvelTime
          << c->field(11).toString().trimmed()                            // QuorvelMesto
          << c->field(12).toString().trimmed()                            // QuorvelText
          << c->field(13).toString().trimmed()                            // KomissMera
          << engine::formatDate(hearing);                                 // KomissDate
        rows << r;
    }
    s.close(kCursor);
    return rows;
}

// `children` and `adult` only choose the title; which materials are listed depends on `kinds`
// alone. Both come from the same boxes, so a caller has to pass them in agreement.
bool reestrProtokolFill(const QDate& from, const QDate& to, const QList<int>& kinds, bool children,
                        bool adult)
{
    office::WordReplace(QStringLiteral("[Заголовок]"), reestrProtokolTitle(children, adult));
    office::WordReplace(QStringLiteral("[период]"), periodText(from, to));
    office::WordReplace(QStringLiteral("[Исполнитель]"), executorName());
    office::WordReplace(QStringLiteral("[Дата заполнения]"), fillDateText());
    const QVector<QStringList> rows = reestrProtokolRows(from, to, kinds);
    // Only reports a count such as 3/25; the rows have already been read and the table is written
    // after the loop.
    for (qsizetype i = 0; i < rows.size(); ++i)
        core::ui().notice(QStringLiteral("%1/%2").arg(i + 1).arg(rows.size()));
    office::TableFillResult result;
    // When the table can't be filled the method ends here, so no copy is saved. Otherwise the
    // result is that of saving the copy.
    if (!office::WordFillTableAtMarker(QStringLiteral("[Таблица]"), rows, &result)) return false;
    return office::WordSaveCopy(tempCopyPath(kReestrProtokolTemplate, core::globals().plOpenOffice));
}

} // namespace documents

namespace ui {

// Passing false leaves all three kinds unticked at the start, so the register has no rows until
// the user ticks one. The button gets no caption here, only a tip.
prnReestrProtokol::prnReestrProtokol(QWidget* parent) : ReestrWindow(kWindowName, kCaption, false, parent)
{
    cmdWord = addButton(QStringLiteral("cmdWord"), QString(), kTipPrint, documents::kReestrProtokolTemplate);
    cmdWord->FillHook = [this] {
        return documents::reestrProtokolFill(dateBegin(), dateEnd(), kinds(), chkChildren->Value(),
                                             chkAdult->Value());
    };
}

} // namespace ui

// The registers of imposed and of paid fines.
#include "ui/documents/ReestrFine.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/Tables.h"
#include "ui/controls/Buttons.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/Word2Dbf.h"

#include <QMap>

namespace documents {

using engine::Value;

namespace {

// Collects the fines of a period as table rows and writes them, with a summary per payment kind
// and two totals, into the open register template. The window's two buttons differ in their
// template and in the FineRegister value they pass on. A pressed button makes its document first;
// then its hook calls reestrFineFill, which takes the rows from reestrFineRows and puts them in at
// the markers. The fill names no document itself, so it has to run after the template is made. Two
// named cursors carry the data, and each is closed after use.
const QString kCursor = QStringLiteral("prnReestr");
const QString kSummary = QStringLiteral("prnOplata");

} // namespace

QString money(double value)
{
    return engine::formatNumber(value, 2);
}

// One query serves both registers, and `which` picks the date column that must lie in the period.
// A fine heard on 20.02 and paid on 05.03 is in February's register for Imposed and in March's for
// Paid. An empty result stands both for no matching fines and for a query that gave no cursor.
QVector<FineRow> reestrFineRows(FineRegister which, const QDate& from, const QDate& to,
                                const QList<int>& kinds)
{
    QVector<FineRow> rows;
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    const QString person = storedTable(QStringLiteral("Person"));
    // Without ticked kinds the IN list would be empty and without two valid dates the period would
    // have no bounds, so these cases end here with no rows.
    if (protokol.isEmpty() || person.isEmpty() || kinds.isEmpty() || !from.isValid() || !to.isValid())
        return rows;
    // The kinds are integers and go into the SQL as text: kinds 1 and 3 give IN (1,3). The two
    // dates are bound as parameters instead.
    QStringList kindTexts;
    for (int k : kinds)
        kindTexts << QString::number(k);
    // The chosen column is compared as ISO text, whose alphabetical order is also date order. Both
    // ends belong to the period, and a fine whose chosen date is null or empty is left out.
    const QString dateColumn =
        which == FineRegister::Imposed ? QStringLiteral("KomissDate") : QStringLiteral("OplataDate");
    // The material's own kind chooses it: a person moved to another list keeps his earlier fines
    // in the register of the kind they were imposed under.
    const QString sql =
        QStringLiteral(
            "SELECT ps.\"FIO\", p.\"IdPerson\", ps.\"Adress\", %1 AS wk, %2 AS sc, p.\"KomissDate\", "
            "%3 AS st, p.\"Summa\", p.\"OplataDate\", %4 AS op "
            "FROM %5 p JOIN %6 ps ON ps.\"Id\" = p.\"IdPerson\" AND ps._deleted = 0 "
            "WHERE p._deleted = 0 AND coalesce(p.\"Summa\", 0) <> 0 AND coalesce(p.\"%7\", '') <> '' "
            "AND p.\"%7\" >= ? AND p.\"%7\" <= ? AND p.\"Children\" IN (%8) "
            "ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(handbookName(QStringLiteral("HB_Work"), QStringLiteral("ps.\"IdHB_Work\"")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("ps.\"IdHB_School\"")),
                 handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Oplata"), QStringLiteral("p.\"IdHB_Oplata\"")), protokol,
                 person, dateColumn, kindTexts.join(QLatin1Char(',')));
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* c =
        s.query(sql, kCursor, {Value::text(engine::isoDate(from)), Value::text(engine::isoDate(to))});
    if (!c) return rows;
    int n = 0;
    // The field numbers in the loop are positions in the SELECT list, counted from 0, so a column
    // added or moved there means renumbering here.
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        const QDate hearing = dateOf(c->field(5));
        const QDate paidOn = dateOf(c->field(8));
        // The address is looked up for the hearing date; the one in the person's own row is used
        // only when that lookup gives nothing.
        QString address = core::GetAdress(c->field(1).toDouble(), hearing).trimmed();
        if (address.isEmpty()) address = c->field(2).toString().trimmed();
        FineRow row;
        row.summa = c->field(7).toDouble();
        row.paid = paidOn.isValid();
        // 200 characters is also the width of the summary cursor's `Oplata` column, and the cut
        // name is the key the sums are grouped by.
        row.oplata = c->field(9).toString().trimmed().left(200);
        row.cells << QString::number(++n) << c->field(0).toString().trimmed() << address
                  << workAndStudy(c->field(3).toString(), c->field(4).toString())
                  << engine::formatDate(hearing) << c->field(6).toString().trimmed() << money(row.summa)
                  << engine::formatDate(paidOn) << row.oplata;
        rows << row;
    }
    s.close(kCursor);
    return rows;
}

// Runs in the order header, table, summary, totals, copy. The totals and the summary are added up
// from the same rows that fill the table, so the figures agree with what is printed.
bool reestrFineFill(FineRegister which, const QDate& from, const QDate& to, const QList<int>& kinds)
{
    office::WordReplace(QStringLiteral("[период]"), periodText(from, to));
    office::WordReplace(QStringLiteral("[Исполнитель]"), executorName());
    office::WordReplace(QStringLiteral("[Дата заполнения]"), fillDateText());

    const QVector<FineRow> fines = reestrFineRows(which, from, to, kinds);
    QVector<QStringList> cells;
    double imposed = 0, paid = 0;
    QMap<QString, double> byKind; // ordered by the payment kind's name
    for (qsizetype i = 0; i < fines.size(); ++i) {
        // The text counter is used only when Percent returns false. The index is raised by one so
        // that the last of 40 fines reports 40 of 40.
        if (!core::Percent(static_cast<double>(i + 1), static_cast<double>(fines.size())))
            core::ui().notice(QStringLiteral("%1 / %2").arg(i + 1).arg(fines.size()));
        cells << fines[i].cells;
        // `imposed` takes every row and `paid` only those with a payment date: 500 paid and 300
        // unpaid give 800 and 500.
        imposed += fines[i].summa;
        if (fines[i].paid) paid += fines[i].summa;
        // A kind met for the first time starts from 0. Unpaid fines are added too, and fines
        // without a payment kind gather under the empty name, which sorts first.
        byKind[fines[i].oplata] += fines[i].summa;
    }
    core::Percent(QStringLiteral("Clear"));
    office::TableFillResult result;
    if (!office::WordFillTableAtMarker(QStringLiteral("[Таблица]"), cells, &result)) return false;

    // The summary per payment kind goes in through the cursor filler, its sums already as text.
    engine::Session& s = core::session();
    {
        engine::Session::SelectGuard guard(s);
        engine::Schema schema;
        schema.append(engine::Field::make(QStringLiteral("Oplata"), engine::FieldType::Character, 200));
        schema.append(engine::Field::make(QStringLiteral("Summa"), engine::FieldType::Character, 20));
        engine::Alias* summary = s.createCursor(kSummary, schema);
        // If the cursor can't be made, the summary is left out and the fill still goes on to the
        // totals and the copy.
        if (summary) {
            QVector<QVector<Value>> data;
            for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
                data << QVector<Value>{Value::text(it.key()), Value::text(money(it.value()))};
            if (!data.isEmpty()) summary->appendRows(data);
            // A template without the marker has no summary; a failed office fails the copy below.
            Word2Dbf(QStringLiteral("[Оплата]"), kSummary);
            s.close(kSummary);
        }
    }
    office::WordReplace(QStringLiteral("[Сумма наложенных штрафов]"), money(imposed));
    office::WordReplace(QStringLiteral("[Сумма оплаченных штрафов]"), money(paid));
    const QString copy =
        tempCopyPath(which == FineRegister::Imposed ? kReestrFineTemplate : kReestrPaidTemplate,
                     core::globals().plOpenOffice);
    return office::WordSaveCopy(copy);
}

} // namespace documents

namespace ui {

// Passing true ticks all three kinds at the start. The hooks read the dates and kinds when a
// button is pressed, so they use what the boxes hold then.
prnReestrFine::prnReestrFine(QWidget* parent) : ReestrWindow(kWindowName, kCaption, true, parent)
{
    cmdImposed = addButton(QStringLiteral("cmdImposed"), kImposed, QString(), documents::kReestrFineTemplate);
    cmdImposed->FillHook = [this] {
        return documents::reestrFineFill(documents::FineRegister::Imposed, dateBegin(), dateEnd(), kinds());
    };
    cmdPaid = addButton(QStringLiteral("cmdPaid"), kPaid, QString(), documents::kReestrPaidTemplate);
    cmdPaid->FillHook = [this] {
        return documents::reestrFineFill(documents::FineRegister::Paid, dateBegin(), dateEnd(), kinds());
    };
    cmdExit->setText(kExit);
}

} // namespace ui

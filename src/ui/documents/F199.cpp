// F199 notices and the postal index stencil.
#include "ui/documents/F199.h"

#include "core/Data.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/OutputRules.h"
#include "office/Tables.h"
#include "ui/documents/ReestrCommon.h"

#include <QRegularExpression>

namespace documents {

using engine::Value;

namespace {

// Fills an Excel workbook from a template with notices, three to a sheet, and writes or draws
// postal indexes digit by digit. The print run copies its rows from the database cursor into
// memory, closes the cursor, and only then starts the office work. The sheets are multiplied and
// renamed before any text goes in, because the filling finds each sheet by its final numbered
// name. Placeholders carry the notice's place on its sheet, 1 to 3, and the index boxes are
// addressed by row and column.
const QString kCursor = QStringLiteral("prnList");
const QString kNoAddress1 = QStringLiteral("Не возможно определить место жительства на дату ");
const QString kNoAddress2 = QStringLiteral("Документ будет выведен без адреса");

// The index boxes of the three notices of a sheet: their row, and the column of the first box.
constexpr int kIndexRows[] = {36, 108, 180};
// Six boxes at a step of three columns take columns 118, 121, 124, 127, 130 and 133, counted from
// 1.
constexpr int kIndexColumn = 118;

// The stencil of the ten digits: the edges of the upper and of the lower cell.
struct Stencil
{
    const char* upper;
    const char* lower;
};
// The digit's value is the position in this table, so the order of the rows matters: '4' takes
// "LBR" above and "R" below.
constexpr Stencil kStencil[10] = {
    {"LTR", "LRB"},  // 0
    {"DR", "R"},     // 1
    {"TR", "DB"},    // 2
    {"TDB", "D"},    // 3
    {"LBR", "R"},    // 4
    {"TBL", "RB"},   // 5
    {"DB", "LRB"},   // 6
    {"TD", "L"},     // 7
    {"LRTB", "LRB"}, // 8
    {"LRTB", "D"},   // 9
};

// Unparsable, zero and negative parts are dropped and a repeated id is kept once: "'12', 7,abc,12"
// gives 12 and 7.
QList<qint64> idsOf(const QString& list)
{
    QList<qint64> ids;
    QString text = list;
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char('"'));
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0 && !ids.contains(id)) ids << id;
    }
    return ids;
}

// The commission's own postal index.
QString ownIndex()
{
    const QString my = storedTable(QStringLiteral("My"));
    if (my.isEmpty()) return QString();
    return core::session()
        .scalar(QStringLiteral("SELECT \"Index\" FROM %1 WHERE _deleted = 0 ORDER BY rowid LIMIT 1").arg(my))
        .toString()
        .trimmed();
}

// One material's data, held apart from the cursor. A `person` of 0 means that no address is looked
// up and no message is shown.
struct Notice
{
    qint64 person = 0;
    QString fio, sex;
    QDate hearing;
};

} // namespace

QString stencilUpper(QChar digit)
{
    // QChar::isDigit also accepts decimal digits of other scripts. The limit of 128 leaves '0' to
    // '9', so the subtraction stays within the table: '7' gives 7 and "TD".
    return digit.isDigit() && digit.unicode() < 128
               ? QString::fromLatin1(kStencil[digit.unicode() - '0'].upper)
               : QString();
}

QString stencilLower(QChar digit)
{
    return digit.isDigit() && digit.unicode() < 128
               ? QString::fromLatin1(kStencil[digit.unicode() - '0'].lower)
               : QString();
}

bool prnPostIndex(int ltny, int ltnx, const QString& ltcindex, const QString& sheet)
{
    bool ok = true;
    const QString digits = ltcindex.left(6);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int col = ltnx + 3 * static_cast<int>(i);
        const QString ch = digits.mid(i, 1);
        if (sheet.isEmpty()) {
            // The write stands before `&& ok`, so one failed box doesn't stop the later ones, yet
            // the result stays false. An empty index writes nothing and returns true.
            ok = office::ExcelValue(ltny, col, ch) && ok;
        } else {
            // `col` counts from 1 and columnLetters from 0, hence the minus one: column 118 in row
            // 36 of Лист1 becomes 'Лист1'!DN36.
            const QString address = QLatin1Char('\'') + sheet + QStringLiteral("'!") +
                                    office::columnLetters(col - 1) + QString::number(ltny);
            ok = office::ExcelValue(QVariant(), address, ch) && ok;
        }
    }
    return ok;
}

QVariant ExcelPostIndex(const QString& ltcIndex, int y1, int y2, int x1, int x2, int x3, int x4, int x5,
                        int x6)
{
    if (ltcIndex.isEmpty()) return QString();
    const int columns[] = {x1, x2, x3, x4, x5, x6};
    QList<office::CellEdges> cells;
    for (qsizetype i = 0; i < ltcIndex.size() && i < 6; ++i) {
        const QChar ch = ltcIndex.at(i);
        // A character that is not a digit still uses up its column, with empty edges, so the
        // digits after it keep their places.
        cells << office::CellEdges{y1, columns[i], stencilUpper(ch)}
              << office::CellEdges{y2, columns[i], stencilLower(ch)};
    }
    return office::SheetDrawEdges(QString(), cells);
}

bool prnF199(const QString& ltcListId)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    const QList<qint64> ids = idsOf(ltcListId);
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    const QString person = storedTable(QStringLiteral("Person"));
    // Checked before the SQL is built: the table names go straight into its text, and the IN list
    // needs at least one mark.
    if (ids.isEmpty() || protokol.isEmpty() || person.isEmpty()) return false;
    QStringList marks;
    QVector<Value> params;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        params << Value::integer(id);
    }
    // The LEFT JOIN keeps a material whose person row is missing or deleted; its name and sex then
    // come as empty texts. The fields are read by position below, so their order here must stay.
    const QString sql =
        QStringLiteral("SELECT p.\"Id\" AS IdProtokol, p.\"IdPerson\", coalesce(ps.\"FIO\", '') AS FIO, "
                       "coalesce(ps.\"Sex\", '') AS Sex, p.\"KomissDate\" FROM %1 p "
                       "LEFT JOIN %2 ps ON ps.\"Id\" = p.\"IdPerson\" AND ps._deleted = 0 "
                       "WHERE p._deleted = 0 AND p.\"Id\" IN (%3) ORDER BY p.\"Id\"")
            .arg(protokol, person, marks.join(QLatin1Char(',')));
    engine::Alias* list = s.query(sql, kCursor, params);
    if (!list) return false;
    QVector<Notice> notices;
    for (bool ok = list->goTop(); ok && !list->eof(); ok = list->skip(1))
        notices << Notice{list->field(1).toInt(), list->field(2).toString().trimmed(),
                          list->field(3).toString().trimmed(), dateOf(list->field(4))};
    s.close(kCursor);
    if (notices.isEmpty()) return false;

    if (!office::ExcelCreate(kF199Template)) return false; // the output has said why
    const int n = static_cast<int>(notices.size());
    // Rounds up to whole sheets for n of at least 1: 3 notices need 1 sheet, 4 need 2, 7 need 3.
    const int sheets = 1 + (n - 1) / 3;
    bool ok = true;
    // One more notice sheet for every three materials, each copy put first.
    for (int r = 3; r < n && ok; r += 3)
        ok = office::SheetCopy(kNoticeSheet, QStringLiteral("~%1").arg(r), 0);
    QStringList names;
    ok = ok && office::SheetNames(&names);
    // Copies bear temporary names such as ~3 and ~6 until this loop numbers the sheets in workbook
    // order. The bound `i <= sheets` looks at one sheet more than needed, so the face sheet may
    // stand among them without costing a notice sheet its number.
    for (int i = 0, number = 0; ok && i <= sheets && i < names.size(); ++i)
        if (names[i] != kFaceSheet)
            ok = office::SheetRename(names[i], kNoticeSheet + QString::number(++number));
    if (ok && names.contains(kFaceSheet)) ok = office::SheetMove(kFaceSheet, sheets);
    ok = ok && office::SheetActivate(kNoticeSheet + QStringLiteral("1"));

    const QString myIndex = ownIndex();
    for (int r = 1; r <= n && ok; ++r) {
        core::Percent(r, n);
        // The fifth notice, r = 5, goes to sheet 2 as its notice k = 2, and its address replaces
        // "[Адрес2]".
        const int sheet = (r - 1) / 3 + 1;
        const int k = (r - 1) % 3 + 1;
        const QString sheetName = kNoticeSheet + QString::number(sheet);
        // `put` names no sheet, so the right one has to be active before the first of its three
        // notices is filled. Sheet 1 was activated before the loop.
        if (k == 1 && r > 1) ok = office::SheetActivate(sheetName);
        const Notice& m = notices[r - 1];
        const QString suffix = QString::number(k) + QLatin1Char(']');
        auto put = [&](const QString& name, const QString& value) {
            office::ExcelReplace(QLatin1Char('[') + name + suffix, value);
        };
        put(QStringLiteral("ФИО.ИП"), core::CaseFIO(m.fio, {}, {}, m.sex, QStringLiteral("И")));
        put(QStringLiteral("ФамилияИО.ИП"),
            core::CaseFIO(m.fio, {}, {}, m.sex, QStringLiteral("И"), QStringLiteral("ФИ.О.")));
        put(QStringLiteral("ФамилияИО.ДП"),
            core::CaseFIO(m.fio, {}, {}, m.sex, QStringLiteral("Д"), QStringLiteral("ФИ.О.")));
        const core::AddressOnDate address =
            m.person != 0 ? core::addressOn(m.person, m.hearing) : core::AddressOnDate{};
        if (address.found) {
            QString index = address.index.trimmed();
            // An address without an index takes the commission's own. If that is empty too, the
            // boxes stay unwritten.
            if (index.isEmpty()) index = myIndex;
            QStringList spaced;
            for (const QChar ch : index.left(6))
                spaced << QString(ch);
            put(QStringLiteral("Адрес"), core::GetAdress(m.person, m.hearing).trimmed());
            put(QStringLiteral("Индекс"), spaced.join(QLatin1Char(' ')));
            put(QStringLiteral("Нас.пункт"),
                core::GetAdress(m.person, m.hearing, QStringLiteral("Нас.пункт")).trimmed());
            put(QStringLiteral("Улица"),
                core::GetAdress(m.person, m.hearing, QStringLiteral("Улица")).trimmed());
            put(QStringLiteral("Дом"), core::GetAdress(m.person, m.hearing, QStringLiteral("Дом")).trimmed());
            put(QStringLiteral("Квартира"),
                core::GetAdress(m.person, m.hearing, QStringLiteral("Квартира")).trimmed());
            ok = prnPostIndex(kIndexRows[k - 1], kIndexColumn, index, sheetName);
        } else {
            // The missing address is reported only when there is a person to look up; in both
            // cases the notice is still printed.
            if (m.person != 0)
                core::ui().message(kNoAddress1 + engine::formatDate(m.hearing) + QLatin1Char('\n') +
                                       kNoAddress2,
                                   QStringLiteral("Ошибка"), core::Icon::Stop);
            // Empty texts replace the address placeholders, which would otherwise remain on the
            // printed notice.
            for (const char* part : {"Адрес", "Индекс", "Нас.пункт", "Улица", "Дом", "Квартира"})
                put(QString::fromUtf8(part), QString());
        }
        // The hidden rows cover the index rows of the unused notices: 108 and 180 after one
        // notice, 180 after two. A third notice fills the sheet and leaves nothing to hide.
        if (r == n && k == 1)
            ok = ok && office::SheetHideRows(sheetName, 72, 213);
        else if (r == n && k == 2)
            ok = ok && office::SheetHideRows(sheetName, 144, 213);
    }
    core::Percent(QStringLiteral("Clear"));
    // The workbook is shown even after a failed step, so that the office's message is not the
    // only trace; the run reports the failure all the same.
    const bool shown = office::ExcelPrint();
    return ok && shown;
}

} // namespace documents

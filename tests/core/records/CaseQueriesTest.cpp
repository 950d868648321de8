// The record lists' queries and the address and employment on a date, over a data folder built
// from the delivered table images.
#include "../startup/DeliveredFolder.h"

#include "core/records/CaseQueries.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Session.h"

using namespace openertest;
using engine::Alias;
using engine::Value;

namespace {

// Adds a writer for address rows and a reader for cursors. Rows go in by alias before a query
// runs, and the result is read back from the cursor whose name the query was given.
class CaseData : public DeliveredFolderTest
{
  protected:
    // Index is built as 6 followed by the row's Id, so it tells which row was chosen: row 1 gives
    // 61. An invalid date writes an undated row.
    void address(qint64 id, qint64 person, const QDate& date, const QString& town, const QString& street = "",
                 const QString& house = "", const QString& flat = "", bool deleted = false)
    {
        add("Adress",
            {{"Id", Value::integer(id)},
             {"IdPerson", Value::integer(person)},
             {"Date", Value::date(date)},
             {"Index", Value::text("6" + QString::number(id))},
             {"Town", Value::text(town)},
             {"Street", Value::text(street)},
             {"House", Value::text(house)},
             {"Flat", Value::text(flat)}},
            deleted);
    }
    // The rows of a cursor: one map of column (upper-cased) to text per row.
    QVector<QHash<QString, QString>> rows(const QString& cursor)
    {
        // A missing cursor gives the same empty result as an empty one, so the cases assert first
        // that the query succeeded.
        QVector<QHash<QString, QString>> out;
        Alias* c = alias(cursor);
        if (!c) return out;
        for (c->goTop(); !c->eof(); c->skip()) {
            QHash<QString, QString> r;
            // Names are upper-cased here, so the cases look them up in capitals. A column that is
            // not in the cursor reads as empty text, which is why absence is checked with
            // contains().
            for (int i = 0; i < c->schema().size(); ++i)
                r.insert(c->schema().at(i).name.toUpper(), c->field(i).toString().trimmed());
            out << r;
        }
        return out;
    }
    static QDate d(int y, int m, int day) { return QDate(y, m, day); }
};

TEST_F(CaseData, TheAddressThatHoldsOnADate)
{
    const QDate today = QDate::currentDate();
    address(1, 10, QDate(), "Undated", "Sad", "1");
    address(2, 10, d(2020, 5, 1), "May2020");
    address(3, 10, today.addYears(1), "Future");
    // Two rows of one date: the one added later (greater Id) holds, whatever the table order.
    address(9, 11, d(2021, 1, 1), "Later");
    address(8, 11, d(2021, 1, 1), "Earlier");
    address(7, 11, d(2022, 1, 1), "Deleted", "", "", "", true);
    address(20, 12, d(2021, 1, 1), "", "", "", ""); // a row left empty is still a row

    // part picks one piece of the address; blanks around it and letter case do not matter, so "
    // нас.пункт " works as "Нас.пункт" does. An empty part asks for the whole address, and one
    // that names nothing gives an empty text.
    struct Case
    {
        qint64 person;
        QDate date;
        QString part, expected;
    } cases[] = {
        {10, d(2019, 1, 1), "", "Undated Sad д.1"},         // only the undated row is on or before
        {10, d(2020, 5, 1), "Нас.пункт", "May2020"},       // the day itself counts
        {10, today, "town", ""},                           // a part naming nothing
        {10, today, " нас.пункт ", "May2020"},             // the future row is not used on today
        {10, QDate(), "Нас.пункт", "Future"},              // no date: the latest, future included
        {11, d(2023, 1, 1), "Нас.пункт", "Later"},         // the deleted row never holds
        {11, d(2020, 1, 1), "", core::kNoAddress},         // before every dated row, no undated one
        {12, QDate(), "", "  "},                           // two blanks, not the sentinel
        {12, QDate(), "Дом", ""},
        {10, d(2019, 1, 1), "Дом", "д.1"},
        {10, d(2019, 1, 1), "Индекс", "61"},
        {0, QDate(), "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::GetAdress(c.person, c.date, c.part), c.expected)
            << c.person << " " << c.date.toString(Qt::ISODate).toStdString() << " " << c.part.toStdString();

    address(30, 13, d(2020, 1, 1), "Town", "Street", "", "5");
    EXPECT_EQ(core::GetAdress(13, QDate(), "Квартира"), " кв.5");
    // Town, street and house are joined with blanks and the flat brings its own leading one. With
    // no house that makes Town, blank, Street, blank, nothing, blank, кв.5: two blanks in a row.
    // By the same rule a row with all four empty gives the two blanks expected above.
    EXPECT_EQ(core::GetAdress(13, QDate(), "ALL"), "Town Street  кв.5");
    // Both undeleted rows of person 11 begin in 2021, so nothing holds in 2020; found tells this
    // from a row that is merely empty.
    EXPECT_FALSE(core::addressOn(11, d(2020, 1, 1)).found);
    EXPECT_EQ(core::addressOn(11, d(2023, 1, 1)).id, 9);
}

TEST_F(CaseData, TheEmploymentThatHoldsOnADate)
{
    add("HB_Work", {{"Id", Value::integer(1)}, {"Name", Value::text("  Завод  ")}});
    add("HB_School", {{"Id", Value::integer(2)}, {"Name", Value::text("Школа 5")}});
    // Person 5 has two rows: the one from 2020 names a work place, the one from 2021 names
    // nothing.
    add("Employment", {{"Id", Value::integer(1)}, {"IdPerson", Value::integer(5)}, {"Date", Value::date(d(2020, 1, 1))},
                       {"IdHB_Work", Value::integer(1)}, {"Dolvn", Value::text(" слесарь ")}});
    add("Employment", {{"Id", Value::integer(2)}, {"IdPerson", Value::integer(5)}, {"Date", Value::date(d(2021, 1, 1))}});
    add("Employment", {{"Id", Value::integer(3)}, {"IdPerson", Value::integer(6)}, {"IdHB_School", Value::integer(2)},
                       {"IdHB_Work", Value::integer(99)}});
    // School comes first, then the separator, then work. This row has no school, so the text
    // begins with the separator. The work place is stored with blanks around it and comes out
    // trimmed.
    EXPECT_EQ(core::GetEmp(5, d(2020, 6, 1), "ALL"), " / Завод");
    EXPECT_EQ(core::GetEmp(5, d(2020, 6, 1), "Dolvn"), "слесарь");
    // The later row holds in 2022 though it names nothing, which leaves only the separator. Before
    // 2020 no row holds and the text is empty.
    EXPECT_EQ(core::GetEmp(5, d(2022, 6, 1), ""), " / ");
    EXPECT_EQ(core::GetEmp(5, d(2019, 6, 1), ""), "");
    EXPECT_EQ(core::GetEmp(6, QDate(), "school"), "Школа 5");
    EXPECT_EQ(core::GetEmp(6, QDate(), "Work"), ""); // a missing handbook row gives an empty name
    EXPECT_EQ(core::GetEmp(0, QDate(), ""), "");
}

TEST_F(CaseData, TheMaterialListTakesAddressAndEmploymentOnTheHearingDate)
{
    add("HB_Work", {{"Id", Value::integer(1)}, {"Name", Value::text("Завод")}});
    add("HB_School", {{"Id", Value::integer(2)}, {"Name", Value::text("ПТУ")}});
    add("HB_Statya", {{"Id", Value::integer(3)}, {"Name", Value::text("ст. 20.21")}});
    add("Person", {{"Id", Value::integer(1)}, {"Children", Value::number(1)}, {"FIO", Value::text("Петров Пётр")},
                   {"BirthDay", Value::date(d(2010, 3, 4))}, {"Adress", Value::text("из карточки")},
                   {"OnAccount", Value::logical(true)}});
    // The parent of material 10. There is no Employment row for this person, so the parent's work,
    // school and position come from the person's own row.
    add("Person", {{"Id", Value::integer(2)}, {"Children", Value::number(2)}, {"FIO", Value::text("Петров Иван")},
                   {"IdHB_Work", Value::integer(1)}, {"IdHB_School", Value::integer(2)}, {"Dolvn", Value::text("мастер")}});
    address(1, 1, d(2020, 1, 1), "Город", "Очень длинная улица имени кого-то", "12", "345");
    address(2, 1, QDate::currentDate().addDays(30), "Будущий");
    add("Employment", {{"Id", Value::integer(1)}, {"IdPerson", Value::integer(1)}, {"Date", Value::date(d(2020, 1, 1))},
                       {"IdHB_Work", Value::integer(1)}, {"IdHB_School", Value::integer(2)}, {"Dolvn", Value::text("ученик")}});
    // Children is 3 here and 1 on the person, so CCHILDREN shows which of the two was used.
    add("Protokol", {{"Id", Value::integer(10)}, {"IdPerson", Value::integer(1)}, {"Children", Value::number(3)},
                     {"KomissDate", Value::date(d(2021, 2, 1))}, {"QuorvelTime", Value::text("0930")},
                     {"IdHB_Statya", Value::integer(3)}, {"IdParent", Value::integer(2)}});
    // With no hearing date the row sorts first and its address is looked up for today.
    add("Protokol", {{"Id", Value::integer(11)}, {"IdPerson", Value::integer(1)}});
    // 2019 lies before the first address and the first employment row, so neither holds.
    add("Protokol", {{"Id", Value::integer(12)}, {"IdPerson", Value::integer(1)}, {"KomissDate", Value::date(d(2019, 1, 1))}});
    add("Protokol", {{"Id", Value::integer(13)}, {"IdPerson", Value::integer(1)}}, true);

    ASSERT_TRUE(core::SelectProtokol("VW_Protokol")) << core::session().lastError().toStdString();
    const auto r = rows("VW_Protokol");
    ASSERT_EQ(r.size(), 3);
    // Ordered by hearing date, empty first.
    EXPECT_EQ(r[0]["ID"], "11");
    EXPECT_EQ(r[1]["ID"], "12");
    EXPECT_EQ(r[2]["ID"], "10");
    // 51 characters, one more than the 50 the check allows: left(50) drops the final 5 and leaves
    // кв.34 at the end.
    const QString full = "Город Очень длинная улица имени кого-то д.12 кв.345";
    EXPECT_EQ(r[2]["ADRESS"], full.left(50).trimmed());
    EXPECT_EQ(r[0]["ADRESS"], full.left(50).trimmed()); // today: the future row is not used
    EXPECT_EQ(r[1]["ADRESS"], "из карточки");         // nothing holds in 2019: the person's own text
    // Work and school are joined without a blank here, while PARWORKSCHOOL has one between them.
    EXPECT_EQ(r[2]["WORK"], "ЗаводПТУ");
    EXPECT_EQ(r[2]["DOLVN"], "ученик");
    EXPECT_EQ(r[1]["WORK"], "");
    EXPECT_EQ(r[2]["FIO"], "Петров Пётр");
    EXPECT_EQ(r[2]["BIRTHDAY"], "04.03.2010");
    EXPECT_EQ(r[2]["ONACCOUNT"], "+");
    EXPECT_EQ(r[2]["QUORVEL_TIME"], "09:30");
    EXPECT_EQ(r[0]["QUORVEL_TIME"], "");
    EXPECT_EQ(r[2]["CCHILDREN"], "н/с"); // the person's kind, not the material's
    EXPECT_EQ(r[2]["HB_STATYA"], "ст. 20.21");
    EXPECT_EQ(r[2]["PARENTFIO"], "Петров Иван");
    EXPECT_EQ(r[2]["PARWORKSCHOOL"], "Завод ПТУ");
    EXPECT_EQ(r[2]["PARDOLVN"], "мастер");
    // The birth date is known, but no ListUser row has asked for ages in this case.
    EXPECT_EQ(r[2]["YEAR"], "0");
    EXPECT_EQ(r[2]["GRIDFORECOLOR"], "16777215");

    // One row, its id bound; a deleted row gives an empty cursor.
    ASSERT_TRUE(core::SelectProtokol("Refresh_VW_Protokol", " And p.Id = ?", {Value::integer(10)}));
    EXPECT_EQ(rows("Refresh_VW_Protokol").size(), 1);
    ASSERT_TRUE(core::SelectProtokol("Refresh_VW_Protokol", " And p.Id = ?", {Value::integer(13)}));
    EXPECT_EQ(rows("Refresh_VW_Protokol").size(), 0);
    // The empty cursor has as many columns as the full list, so a refresh that finds no row still
    // returns the list's width.
    EXPECT_EQ(alias("Refresh_VW_Protokol")->schema().size(), alias("VW_Protokol")->schema().size());
}

TEST_F(CaseData, ThePersonListsByKind)
{
    add("HB_Men", {{"Id", Value::integer(4)}, {"Name", Value::text("Сидоров")}});
    add("Person", {{"Id", Value::integer(1)}, {"Children", Value::number(1)}, {"FIO", Value::text("Яковлев")},
                   {"BirthDay", Value::date(QDate::currentDate().addYears(-15))}, {"IdHB_Men3", Value::integer(4)}});
    add("Person", {{"Id", Value::integer(2)}, {"Children", Value::number(1)}, {"FIO", Value::text("Алексеев")},
                   {"OnAccount", Value::logical(true)}});
    add("Person", {{"Id", Value::integer(3)}, {"Children", Value::number(1)}, {"FIO", Value::text("Борисов")}}, true);
    add("Person", {{"Id", Value::integer(4)}, {"Children", Value::number(2)}, {"FIO", Value::text("Взрослый")}});
    add("Person", {{"Id", Value::integer(5)}, {"Children", Value::number(3)}, {"FIO", Value::text("Прочий")}});

    ASSERT_TRUE(core::SelectChildren("VW_Children")) << core::session().lastError().toStdString();
    auto r = rows("VW_Children");
    ASSERT_EQ(r.size(), 2);
    // The list is sorted by FIO and not by Id: the person added second comes first.
    EXPECT_EQ(r[0]["FIO"], "Алексеев");
    EXPECT_EQ(r[0]["CONACCOUNT"], "+");
    EXPECT_EQ(r[1]["HB_MEN3"], "Сидоров");
    EXPECT_EQ(r[1]["YEAR"], "0"); // ages only when the user asks for them
    EXPECT_EQ(r[1]["CBIRTHDAY"], ""); // a date column leaves the text form blank
    Alias* users = alias("ListUser");
    ASSERT_NE(users, nullptr);
    // ShowYear turns the ages on. The cursor selected earlier keeps its zeros, so the query has to
    // run again to show them. The name is in small letters here and capitalised in a later case,
    // and the ages appear with both.
    add("ListUser", {{"Id", Value::integer(1)}, {"Name", Value::text("иванов")}, {"ShowYear", Value::logical(true)}});
    ASSERT_TRUE(core::SelectChildren("VW_Children"));
    r = rows("VW_Children");
    // Born exactly 15 years ago, so the birthday itself already counts as a full year. The other
    // child has no birth date and stays at 0.
    EXPECT_EQ(r[1]["YEAR"], "15");
    EXPECT_EQ(r[0]["YEAR"], "0");

    ASSERT_TRUE(core::SelectAdult("VW_Adult"));
    r = rows("VW_Adult");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]["FIO"], "Взрослый");
    EXPECT_FALSE(r[0].contains("YEAR"));
    EXPECT_FALSE(r[0].contains("HB_MEN2"));
    // Прочий matches ПРО% only because upper() folds Cyrillic letters too.
    ASSERT_TRUE(core::SelectOther("VW_Other", " And upper(FIO) LIKE ?", {Value::text("ПРО%")}));
    EXPECT_EQ(rows("VW_Other").size(), 1);
    // A value that looks like SQL stays a value.
    ASSERT_TRUE(core::SelectChildren("VW_Children", " And p.FIO = ?", {Value::text("x' OR '1'='1")}));
    EXPECT_EQ(rows("VW_Children").size(), 0);

    // Starts as true so that the unknown name must turn it false; the next call then has to turn
    // it back. The list name is found in small letters as well.
    bool known = true;
    EXPECT_FALSE(core::runListQuery("SelectNothing", "X", QString(), {}, &known));
    EXPECT_FALSE(known);
    EXPECT_TRUE(core::runListQuery("selectgroups", "VW_Groups", QString(), {}, &known));
    EXPECT_TRUE(known);
}

} // namespace

namespace {

TEST_F(CaseData, BirthDatesInEitherFormAndThePersonsCopies)
{
    struct Case
    {
        // Text counts as a date only as eight digits in day, month, year order, after trimming:
        // 03072009 gives 03.07.2009. The text 3.7.2009 is also eight characters long, but two of
        // them are points, so nothing is shown.
        Value stored;
        QString shown;
    } cases[] = {
        {Value::date(QDate(2009, 7, 3)), "03.07.2009"},
        {Value::text("03072009"), "03.07.2009"},
        {Value::text(" 03072009 "), "03.07.2009"},
        {Value::text(""), ""},
        {Value::text("3.7.2009"), ""},
        {Value::text("31022009"), ""}, // no such day
        {Value::date(QDate()), ""},
        {Value(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(core::birthDayText(c.stored), c.shown) << c.stored.toString().toStdString();

    // Address, work and position start with old values, so a copy that was not written would show
    // up as a leftover.
    add("Person", {{"Id", Value::integer(7)}, {"Children", Value::number(2)}, {"FIO", Value::text("Без адреса")},
                   {"Adress", Value::text("старый")}, {"IdHB_Work", Value::integer(3)}, {"Dolvn", Value::text("старая")}});
    address(1, 7, d(2020, 1, 1), "Город", "Улица", "1", "2");
    address(2, 7, d(2021, 1, 1), "Новый", "", "", "", true); // deleted: not the current address
    add("Employment", {{"Id", Value::integer(1)}, {"IdPerson", Value::integer(7)}, {"Date", Value::date(d(2020, 1, 1))},
                       {"IdHB_School", Value::integer(4)}, {"Dolvn", Value::text("ученик")}});
    Alias* p = alias("Person");
    // writePersonCopies() is handed the alias and no Id, so the alias must stand on the right
    // person first.
    ASSERT_TRUE(p->seek(Value::integer(7), "Id"));
    ASSERT_TRUE(core::writePersonCopies(*p));
    // Pending on the editor's row until it is stored.
    EXPECT_TRUE(p->hasPendingChange());
    EXPECT_EQ(p->field("Adress").toString(), "Город Улица д.1 кв.2");
    EXPECT_EQ(p->field("IdHB_School").toInt(), 4);
    // The employment that holds names a school and no work place, so the old work Id 3 is
    // overwritten with 0 and not kept.
    EXPECT_EQ(p->field("IdHB_Work").toInt(), 0);
    EXPECT_EQ(p->field("Dolvn").toString(), "ученик");
    // Drops the unstored copies, so that nothing is pending on Person when the next row is added.
    p->revert();
    // No address row at all: the copy is empty, never the display text.
    add("Person", {{"Id", Value::integer(8)}, {"Children", Value::number(3)}, {"Adress", Value::text("x")}});
    EXPECT_EQ(core::personCopies(8).adress, "");
    EXPECT_EQ(core::GetAdress(8), core::kNoAddress);
}

} // namespace

namespace {

// A database whose image keeps the birth date as eight digits.
TEST_F(CaseData, EightDigitBirthDatesAreShownWithPoints)
{
    engine::Session& s = core::session();
    engine::Schema schema = alias("Person")->schema();
    const int at = schema.indexOf("BirthDay");
    // Changes a copy of the schema only; the original table keeps its date column and stays in the
    // container.
    schema.at(at) = engine::Field::make("BirthDay", engine::FieldType::Character, 8);
    // Taken while the alias is open, since it is closed below. The new table is then opened under
    // the name Person, so the queries and add() reach the text column through the usual alias.
    engine::Container* c = alias("Person")->container();
    ASSERT_TRUE(c->createTable("PersonText", schema));
    ASSERT_TRUE(s.close("Person"));
    ASSERT_NE(s.use("PersonText", "Person", c->schemaName()), nullptr) << s.lastError().toStdString();
    add("ListUser", {{"Id", Value::integer(1)}, {"Name", Value::text("Иванов")}, {"ShowYear", Value::logical(true)}});
    // One day more than 14 years, so the birthday is already past and the expected age is a full
    // 14.
    const QDate born = QDate::currentDate().addYears(-14).addDays(-1);
    add("Person", {{"Id", Value::integer(1)}, {"Children", Value::number(1)}, {"FIO", Value::text("А")},
                   {"BirthDay", Value::text(born.toString("ddMMyyyy"))}});
    add("Person", {{"Id", Value::integer(2)}, {"Children", Value::number(1)}, {"FIO", Value::text("Б")}});
    add("Protokol", {{"Id", Value::integer(1)}, {"IdPerson", Value::integer(1)}});
    ASSERT_TRUE(core::SelectChildren("VW_Children")) << s.lastError().toStdString();
    auto r = rows("VW_Children");
    ASSERT_EQ(r.size(), 2);
    // Filled here because the stored date is text; with a date column CBIRTHDAY stays blank.
    EXPECT_EQ(r[0]["CBIRTHDAY"], born.toString("dd.MM.yyyy"));
    EXPECT_EQ(r[0]["YEAR"], "14");
    EXPECT_EQ(r[1]["CBIRTHDAY"], "");
    EXPECT_EQ(r[1]["YEAR"], "0");
    ASSERT_TRUE(core::SelectProtokol("VW_Protokol")) << s.lastError().toStdString();
    r = rows("VW_Protokol");
    ASSERT_EQ(r.size(), 1);
    // The material list shows the date with points in BIRTHDAY for either kind of column.
    EXPECT_EQ(r[0]["BIRTHDAY"], born.toString("dd.MM.yyyy"));
    EXPECT_EQ(r[0]["YEAR"], "14");
}

} // namespace

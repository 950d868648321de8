// The 02.07.00 data step over a data folder built from the delivered table images: one undated
// employment row per person beside the history already there, and the version step that runs it
// only for data of an older version.
#include "../startup/DeliveredFolder.h"

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/records/CaseQueries.h"
#include "core/records/Import020700.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Session.h"

#ifndef QUORVEL_QSTRING_PRINTTO
#define QUORVEL_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

using namespace openertest;
using engine::Alias;
using engine::Value;

namespace {

class Import020700Test : public DeliveredFolderTest
{
  protected:
    void person(qint64 id, const QString& fio, qint64 school, qint64 work, const QString& dolvn,
                bool deleted = false)
    {
        add("Person",
            {{"Id", Value::integer(id)},
             {"Children", Value::number(1)},
             {"FIO", Value::text(fio)},
             {"IdHB_School", Value::integer(school)},
             {"IdHB_Work", Value::integer(work)},
             {"Dolvn", Value::text(dolvn)}},
            deleted);
    }
    Value scalar(const QString& sql)
    {
        bool ok = false;
        const Value v = core::session().scalar(sql, {}, &ok);
        EXPECT_TRUE(ok) << sql.toStdString() << " " << core::session().lastError().toStdString();
        return v;
    }
    // Every stored employment row in table order: "mark:Id:person:school:work:position:date".
    QString history()
    {
        return scalar("SELECT group_concat(_deleted || ':' || Id || ':' || IdPerson || ':' || "
                      "coalesce(IdHB_School, 0) "
                      "|| ':' || coalesce(IdHB_Work, 0) || ':' || trim(coalesce(Dolvn, '')) || ':' || "
                      "coalesce(Date, ''), ';') FROM (SELECT * FROM " +
                      storage("Employment") + " ORDER BY rowid)")
            .toString();
    }
    void atVersion(const QString& version)
    {
        add("My", {{"Id", Value::integer(1)}, {"Ver_Program", Value::text(version)}});
    }
};

TEST_F(Import020700Test, EachPersonGetsAnUndatedRowBesideTheHistoryHeHas)
{
    person(5, "Сидоров", 0, 7, "  Слесарь  ");
    person(6, "Кузнецов", 3, 0, "");
    person(9, "Удален", 2, 2, "Сторож", /*deleted=*/true);
    add("Employment", {{"Id", Value::integer(40)},
                       {"IdPerson", Value::integer(5)},
                       {"Date", Value::date(QDate(2001, 2, 3))},
                       {"Dolvn", Value::text("Прежняя")}});

    ASSERT_TRUE(core::records::Import020700()) << core::session().lastError().toStdString();
    // The row already there keeps its key and stays unmarked; the new rows take the next keys,
    // without a date, one per person (a marked person too, for the day he is restored).
    EXPECT_EQ(history(), "0:40:5:0:0:Прежняя:2001-02-03;0:41:5:0:7:Слесарь:;0:42:6:3:0::;0:43:9:2:2:Сторож:");
    // The dated row still holds today; the undated one holds before it.
    EXPECT_EQ(core::employmentOn(5).id, 40);
    EXPECT_EQ(core::employmentOn(5, QDate(2000, 1, 1)).id, 41);
    EXPECT_EQ(core::employmentOn(6).school, 3);
    // The counter moved past the keys taken: the next new row does not meet them.
    EXPECT_EQ(core::NewRecord("Employment"), 44);
}

TEST_F(Import020700Test, WithoutPersonsNothingIsAddedAndAReadOnlyWorkstationChangesNothing)
{
    ASSERT_TRUE(core::records::Import020700());
    EXPECT_EQ(scalar("SELECT count(*) FROM " + storage("Employment")).toInt(), 0);

    person(5, "Сидоров", 1, 2, "Токарь");
    core::globals().pnDostup = 2;
    EXPECT_FALSE(core::records::Import020700());
    EXPECT_EQ(fake.notices, QStringList({core::kNoAccessNotice}));
    EXPECT_EQ(scalar("SELECT count(*) FROM " + storage("Employment")).toInt(), 0);
}

struct VersionCase
{
    const char* olderVersion; // the version in the older settings table; null: none there
    const char* version;      // the version in `My`; null: no row
    bool runs;
};

class VersionStep : public Import020700Test, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionStep, RunsTheStepOnlyForDataOlderThan020700)
{
    const VersionCase& c = GetParam();
    if (c.olderVersion)
        add("MyKomiss", {{"Id", Value::integer(1)}, {"Ver_Program", Value::text(c.olderVersion)}});
    if (c.version) atVersion(c.version);
    person(5, "Сидоров", 0, 7, "Слесарь");
    add("Employment",
        {{"Id", Value::integer(40)}, {"IdPerson", Value::integer(5)}, {"Dolvn", Value::text("Был")}});

    ASSERT_TRUE(core::OtherProperties()) << core::session().lastError().toStdString();
    EXPECT_EQ(history(), c.runs ? "0:40:5:0:0:Был:;0:41:5:0:7:Слесарь:" : "0:40:5:0:0:Был:");
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionStep,
                         ::testing::Values(VersionCase{"02.05.00", nullptr, true},
                                           VersionCase{"02.06.99", nullptr, true},
                                           VersionCase{"02.07.00", nullptr, false},
                                           VersionCase{nullptr, "02.08.00", false},
                                           VersionCase{nullptr, "02.11.00", false}));

} // namespace

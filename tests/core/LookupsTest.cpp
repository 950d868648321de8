/*
 * Checks the lookup helpers of core against a real container in a temporary folder: values fetched
 * by Id, Ids found by value, data file paths, record positioning and template defaults. The
 * fixture rebuilds the session, the globals and a two-row HB_Town table before each test, so a
 * test may move the record pointer, change globals or buffer edits freely. Results are read from
 * return values and also from the shared alias t, because the helpers work on that same open
 * table.
 */
#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session and globals outlive a single test, so both are reset before the container is
        // opened and again in TearDown.
        core::resetSession();
        core::globals().reset();
        // The trailing slash is needed: the path test puts this string directly in front of
        // "DATE/".
        core::globals().pcPath = dir.path() + "/";
        ASSERT_TRUE(Session::createContainerFile(dir.filePath("Q.db")));
        c = core::session().openContainer(dir.filePath("Q.db"), "Quorvel");
        Schema town;
        town.append(Field::make("Id", FieldType::Integer));
        town.append(Field::make("Name", FieldType::Character, 20));
        town.append(Field::make("Sum", FieldType::Numeric, 8, 2));
        town.append(Field::make("Founded", FieldType::Date));
        town.append(Field::make("Big", FieldType::Logical));
        ASSERT_TRUE(c->createTable("HB_Town", town));
        ASSERT_TRUE(c->createTag("HB_Town", "Index On Id Tag Id"));
        t = core::session().use("HB_Town");
        // Id and record number differ: Id 5 is record 1 and Id 7 is record 2. The second row
        // leaves Sum, Founded and Big unset.
        ASSERT_TRUE(t->append({{"Id", Value::integer(5)}, {"Name", Value::text("Тверь")}, {"Sum", Value::number(2.5)}}));
        ASSERT_TRUE(t->append({{"Id", Value::integer(7)}, {"Name", Value::text("Тверская")}}));
    }
    void TearDown() override
    {
        core::resetSession();
        core::globals().reset();
    }
    QTemporaryDir dir;
    Container* c = nullptr;
    Alias* t = nullptr;
};

} // namespace

TEST_F(LookupsTest, FromHBGivesTheValueOrTheTypedEmptyValue)
{
    // The new cursor becomes the selected work area, which lets the test see that FromHB leaves
    // the selection alone.
    core::session().createCursor("Other", Schema({Field::make("X", FieldType::Integer)}));
    // Character values come back at full field width: 5 letters plus 15 blanks make 20.
    EXPECT_EQ(core::FromHB(5, "HB_Town", "Name").toString(), "Тверь" + QString(15, ' '));
    EXPECT_EQ(core::session().selectedName(), "Other");
    EXPECT_EQ(core::FromHB(99, "HB_Town", "Name").toString(), QString(20, ' '));
    // A failed lookup leaves the table's own pointer at the end, so callers cannot count on the
    // earlier row.
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(core::FromHB(0, "HB_Town", "Name").toString(), QString(20, ' '));
    EXPECT_DOUBLE_EQ(core::FromHB(99, "HB_Town", "Sum").toDouble(), 0);
    EXPECT_DOUBLE_EQ(core::FromHB(5, "HB_Town", "Sum").toDouble(), 2.5);
    EXPECT_FALSE(core::FromHB(99, "HB_Town", "Founded").toDate().isValid());
    EXPECT_EQ(core::FromHB(99, "HB_Town", "Big").kind(), Value::Kind::Logical);
    // With no open table there is no field type to shape an empty value, so the result is null
    // instead.
    EXPECT_TRUE(core::FromHB(5, "NotOpen", "Name").isNull());
}

TEST_F(LookupsTest, FromHBIdMatchesWholeTrimmedTextIgnoringCase)
{
    EXPECT_EQ(core::FromHBId(Value::text("  тВЕРЬ "), "HB_Town", "Name"), 5);
    // This text is the beginning of both stored names, so a prefix comparison would return an Id
    // here.
    EXPECT_EQ(core::FromHBId(Value::text("Твер"), "HB_Town", "Name"), 0);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(core::FromHBId(Value::number(2.5), "HB_Town", "Sum"), 5);
    EXPECT_EQ(core::FromHBId(Value::text("Тверь"), "Missing", "Name"), 0);
}

TEST_F(LookupsTest, FullNameFileBuildsDataPaths)
{
    core::Globals& g = core::globals();
    const QString r = g.pcPath;
    struct Case {
        const char* table;
        const char* base;
        const char* param;
        // No value means the default ".dbf", while an empty string means no extension at all.
        std::optional<QString> ext;
        // Copied into pcParametr before the call; it is the fallback when param is empty.
        QString parametrGlobal;
        QString expected;
    };
    // An empty base gives Quorvel. Under that base param adds a subfolder: "2" is used as given,
    // an empty one falls back to the global "3", and "-" suppresses the global. The Public and
    // ImageQ rows get no such subfolder, even when ImageQ is passed "5", and ImageQ lies under
    // IMAGE instead of DATE.
    const Case cases[] = {
        {"Person", "", "", std::nullopt, "", r + "DATE/Quorvel/Person.dbf"},
        {"Person", "Public", "", std::nullopt, "3", r + "DATE/Public/Person.dbf"},
        {"Quorvel", "Quorvel", "", QString(".dbc"), "", r + "DATE/Quorvel/Quorvel.dbc"},
        {"Person", "", "", QString(""), "", r + "DATE/Quorvel/Person"},
        {"Person", "", "-", std::nullopt, "3", r + "DATE/Quorvel/Person.dbf"},
        {"Person", "", "2", std::nullopt, "", r + "DATE/Quorvel/2/Person.dbf"},
        {"Person", "", "", std::nullopt, "3", r + "DATE/Quorvel/3/Person.dbf"},
        {"PERSON", "ImageQ", "5", std::nullopt, "3", r + "IMAGE/ImageQ/PERSON.dbf"},
    };
    for (const Case& k : cases) {
        g.pcParametr = k.parametrGlobal;
        EXPECT_EQ(core::FullNameFile(k.table, k.base, QString(), k.param, k.ext), k.expected) << k.table << " " << k.base;
    }
    // Cleared so that the month is the only possible subfolder in the next checks.
    g.pcParametr.clear();
    g.plSplitMonth = true;
    g.pcWorkDir = "2003_03";
    EXPECT_EQ(core::FullNameFile("Person"), r + "DATE/Quorvel/2003_03/Person.dbf");
    // A month passed in wins over pcWorkDir.
    EXPECT_EQ(core::FullNameFile("Person", "", "2004_01"), r + "DATE/Quorvel/2004_01/Person.dbf");
    // An existing folder is found regardless of letter case.
    QDir().mkpath(r + "date/QUORVEL");
    // The folder may only be created at this point: the expectations above need the spelling
    // DATE/Quorvel, which is used as long as no such folder exists.
    g.plSplitMonth = false;
    EXPECT_EQ(core::FullNameFile("Person"), r + "date/QUORVEL/Person.dbf");
}

TEST_F(LookupsTest, BackRecNoMovesOnlyWithinTheTable)
{
    t->go(1);
    // With two rows, 0 and -1 lie before the table, 3 lies after it and 1.5 is not whole. The
    // pointer stays on row 1 in each case, yet the answer is still true, so the result does not
    // tell whether a move took place.
    for (double n : {0.0, -1.0, 3.0, 1.5}) {
        EXPECT_TRUE(core::BackRecNo(n, "HB_Town"));
        EXPECT_EQ(t->recNo(), 1) << n;
    }
    EXPECT_TRUE(core::BackRecNo(2, "HB_Town"));
    EXPECT_EQ(t->recNo(), 2);
}

TEST_F(LookupsTest, DefaultValueFillsTheCurrentRowFromATemplate)
{
    // Each template row names a target table and field and holds the default as text, whatever the
    // target's type. IdListDefaultValue says which template the row belongs to.
    Schema dv;
    dv.append(Field::make("Id", FieldType::Integer));
    dv.append(Field::make("IdListDefaultValue", FieldType::Integer));
    dv.append(Field::make("Table", FieldType::Character, 20));
    dv.append(Field::make("Field", FieldType::Character, 20));
    dv.append(Field::make("Value", FieldType::Memo));
    ASSERT_TRUE(c->createTable("DefaultValue", dv));
    Alias* d = core::session().use("DefaultValue");
    // A failed assertion returns from the lambda only; the test is marked as failed but runs on.
    auto row = [&](int tpl, const char* table, const char* field, const char* value) {
        ASSERT_TRUE(d->append({{"IdListDefaultValue", Value::integer(tpl)}, {"Table", Value::text(table)},
                               {"Field", Value::text(field)}, {"Value", Value::text(value)}}));
    };
    row(1, "HB_Town", "Name", "  Новгород ");
    // Text is converted to the target's type: the decimal comma is accepted and the trailing word
    // dropped, giving 12.75. The date below is read day first, as 5 March.
    row(1, "HB_Town", "Sum", "12,75 руб");
    row(1, "HB_Town", "Founded", "05.03.2003");
    row(1, "HB_Town", "Big", "ДА");
    row(1, "HB_Town", "Id", "");          // empty: skipped
    row(2, "HB_Town", "Name", "Другой");  // another template
    // The name is a prefix of HB_Town, so this row also catches a comparison that is not exact.
    row(1, "HB_Tow", "Name", "Не тот");   // another table
    // Row buffering keeps the filled values pending, which the hasPendingChange and revert calls
    // below depend on.
    t->setBuffering(Buffering::OptimisticRow);
    // Record 2 already has a name, so the test also shows that a default replaces a filled field.
    t->go(2);
    core::DefaultValue("HB_Town", 1);
    EXPECT_EQ(t->field("Name").toString(), "Новгород");
    EXPECT_DOUBLE_EQ(t->field("Sum").toDouble(), 12.75);
    EXPECT_EQ(t->field("Founded").toDate(), QDate(2003, 3, 5));
    EXPECT_TRUE(t->field("Big").toBool());
    EXPECT_EQ(t->field("Id").toInt(), 7);
    EXPECT_TRUE(t->hasPendingChange()); // not committed
    // Without this the next check would still see the changes of template 1.
    t->revert();
    core::DefaultValue("HB_Town", 9); // no rows: nothing changes
    EXPECT_FALSE(t->hasPendingChange());

    // A leading "=" marks an expression to evaluate instead of literal text.
    row(3, "HB_Town", "Founded", "=DATE()");
    row(3, "HB_Town", "Name", "=DELETE FILE x");
    core::DefaultValue("HB_Town", 3);
    EXPECT_EQ(t->field("Founded").toDate(), QDate::currentDate());
    EXPECT_EQ(t->field("Name").toString(), "Тверская"); // an unknown expression runs nothing
}

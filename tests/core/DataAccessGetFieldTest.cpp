// SQLGetField: one value of the first matching row, its value always bound, never spliced.
#include "DataAccessTestFixture.h"
#include "core/DataAccess.h"

using namespace engine;
using datatest::DataTest;

namespace {

class GetField : public DataTest
{
  protected:
    // The first row has no People and the second no Founded. The quote in O'Hara would end a
    // literal early if a value were spliced into the statement.
    void SetUp() override
    {
        DataTest::SetUp();
        Schema s = townSchema();
        s.append(Field::make("Founded", FieldType::Date));
        s.append(Field::make("People", FieldType::Numeric, 10, 0));
        table("HB_Town", s);
        row("HB_Town", {{"Id", Value::integer(1)},
                        {"Name", Value::text("O'Hara")},
                        {"Founded", Value::date(QDate(1147, 4, 4))}});
        row("HB_Town",
            {{"Id", Value::integer(2)}, {"Name", Value::text("Тверь")}, {"People", Value::number(400000)}});
    }
};

} // namespace

TEST_F(GetField, ValuesAreFoundByBoundParameters)
{
    struct Case
    {
        QString field;
        Value value;
        QString search;
        QString expected;
    };
    // An empty search field means Id. Numbers are rounded to whole ones first: 1.6 becomes 2 and
    // finds Тверь, 1.4 becomes 1 and finds O'Hara. A quoted literal loses its outer quotes and its
    // doubled inner one before it is bound. The injected condition matches no name, so the integer
    // column gives its empty value, "0".
    const Case cases[] = {
        {"Name", Value::integer(2), "", "Тверь"},
        {"Name", Value::number(1.6), "", "Тверь"}, // whole-number digits, rounded
        {"Name", Value::number(1.4), "Id", "O'Hara"},
        {"Id", Value::text("O'Hara"), "Name", "1"},    // a quote in the value needs nothing
        {"Id", Value::text("'O''Hara'"), "Name", "1"}, // a caller's quoted literal
        {"Id", Value::text("Тверь"), " Name ", "2"},
        {"Id", Value::text("x' OR '1'='1"), "Name", "0"}, // stays a value
        {"Id", Value::text("ТВЕРЬ"), "upper(Name)", "2"},
        {"upper(Name)", Value::integer(2), "", "ТВЕРЬ"},
    };
    for (const Case& c : cases) {
        const Value v = core::SQLGetField("HB_Town", c.field, c.value, c.search);
        EXPECT_EQ(v.toString(), c.expected)
            << c.field.toStdString() << " " << c.value.toString().toStdString();
    }
    // None of the queries, the one without a match included, may count as a failure, and the
    // working cursor must be closed after use.
    EXPECT_EQ(viewer.opens, 0);
    EXPECT_FALSE(core::session().isOpen("tmpFrom"));
}

TEST_F(GetField, NoMatchingRowGivesTheEmptyValueOfTheColumnsType)
{
    const Value name = core::SQLGetField("!HB_Town", "Name", 99);
    // No match is told apart from a failed query: here the value has the column's type and is
    // empty, there it is null.
    EXPECT_FALSE(name.isNull());
    EXPECT_EQ(name.kind(), Value::Kind::Text);
    EXPECT_EQ(name.toString(), "");
    const Value founded = core::SQLGetField("HB_Town", "Founded", 99);
    EXPECT_EQ(founded.kind(), Value::Kind::Date);
    EXPECT_FALSE(founded.toDate().isValid());
    const Value people = core::SQLGetField("HB_Town", "People", 99);
    EXPECT_TRUE(people.isNumber());
    EXPECT_EQ(people.toDouble(), 0);
    EXPECT_EQ(core::SQLGetField("HB_Town", "Founded", 1).toDate(), QDate(1147, 4, 4));
}

TEST_F(GetField, AFailedQueryGivesNullAndIsLogged)
{
    // Selected beforehand so that the check below can see the selection survive the failed query.
    core::session().select("ListArh");
    const Value v = core::SQLGetField("HB_Town", "NoSuchColumn", 1);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(core::session().selectedName(), "ListArh");
    ASSERT_EQ(viewer.opens, 1);
    // The logged statement keeps the question mark, so the bound value does not appear in its
    // text.
    EXPECT_EQ(viewer.seen.textSql,
              "Select NoSuchColumn As Rezult, 16777215 AS GridForeColor From HB_Town Where Id = ?");
}

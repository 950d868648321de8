/*
 * Pins down how the picker's text becomes SQL. parseCondition() turns a condition into an SqlTerm,
 * with a ? for each value and the value itself in params, and columnList() turns a list into
 * quoted column names. Both check the names against the schema passed in and refuse text they
 * cannot accept. The cases are tables of input and expected SQL.
 */
#include "core/month/PickerTerms.h"

#include <gtest/gtest.h>

using core::month::columnList;
using core::month::parseCondition;
using core::month::SqlTerm;

namespace {

// The types matter as well as the names: the logical Active, standing alone as a condition, is
// written as a comparison with 0.
engine::Schema schema()
{
    engine::Schema s;
    s.append(engine::Field::make("Id", engine::FieldType::Integer));
    s.append(engine::Field::make("BriefName", engine::FieldType::Character, 40));
    s.append(engine::Field::make("Removed", engine::FieldType::Character, 1));
    s.append(engine::Field::make("Active", engine::FieldType::Logical));
    return s;
}

} // namespace

TEST(PickerTerms, ConditionsBecomeColumnsOperatorsAndBoundValues)
{
    struct Case
    {
        const char* text;
        // Null marks text that must be refused with an error, while an empty string is an accepted
        // condition with no SQL.
        const char* sql;
        int params;
    };
    // Enterprise.BriefName loses its qualifier, == becomes =, # becomes <>, and values leave the
    // text: Id IN (1, 2, 3) gives three ? and three params.
    for (const Case& c : {
             Case{"", "", 0},
             Case{"Id = 5", "\"Id\" = ?", 1},
             Case{"empty(x)", nullptr, 0},
             Case{"trim(Removed) == '' AND Id > 2", "(trim(\"Removed\") = ? AND \"Id\" > ?)", 2},
             Case{"Enterprise.BriefName like 'А%' .OR. NOT Active",
                  "(\"BriefName\" LIKE ? OR (NOT (\"Active\" <> 0)))", 1},
             Case{"Id IN (1, 2, 3)", "\"Id\" IN (?, ?, ?)", 3},
             Case{"Id NOT BETWEEN 1 AND 9", "\"Id\" NOT BETWEEN ? AND ?", 2},
             Case{"Removed IS NOT NULL", "\"Removed\" IS NOT NULL", 0},
             Case{"(Id # 1)", "(\"Id\" <> ?)", 1},
             Case{"Active = .T.", "\"Active\" = ?", 1},
             Case{"Id = 1; DROP TABLE x", nullptr, 0},
             Case{"NoSuch = 1", nullptr, 0},
             Case{"BriefName = 'O''Brien'", "\"BriefName\" = ?", 1},
             Case{"BriefName = 'open", nullptr, 0},
             Case{"Id = (SELECT 1)", nullptr, 0},
         }) {
        SqlTerm t;
        QString error;
        const bool ok = parseCondition(QString::fromUtf8(c.text), schema(), &t, &error);
        if (!c.sql) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text << ": " << error.toStdString();
        EXPECT_EQ(t.sql.toStdString(), c.sql) << c.text;
        EXPECT_EQ(t.params.size(), c.params) << c.text;
    }
    SqlTerm t;
    QString error;
    ASSERT_TRUE(parseCondition("BriefName = 'O''Brien'", schema(), &t, &error));
    EXPECT_EQ(t.params.first().toString(), "O'Brien");
}

TEST(PickerTerms, OrdersAndGroupsAreListsOfColumns)
{
    struct Case
    {
        const char* text;
        // Direction words pass only when this is true: BriefName DESC is good as an order and
        // refused as a group. Names come out as the schema spells them, so id asc gives "Id" ASC.
        bool orderBy;
        const char* sql;
    };
    for (const Case& c :
         {Case{"BriefName", false, "\"BriefName\""}, Case{"BriefName, Id", false, "\"BriefName\", \"Id\""},
          Case{"BriefName DESC, id asc", true, "\"BriefName\" DESC, \"Id\" ASC"},
          Case{"BriefName DESC", false, nullptr}, Case{"upper(BriefName)", true, nullptr},
          Case{"Id; DELETE", true, nullptr}, Case{"Nope", false, nullptr}}) {
        QString sql, error;
        const bool ok = columnList(c.text, schema(), c.orderBy, &sql, &error);
        if (!c.sql) {
            EXPECT_FALSE(ok) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text << ": " << error.toStdString();
        EXPECT_EQ(sql.toStdString(), c.sql) << c.text;
    }
}

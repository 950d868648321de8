/*
 * Checks how display text becomes typed values and back, how values compare and fit a field, and
 * how an index command is split into its parts. Most tests walk a table of cases and print the
 * failing text, so a new rule is usually one more row. Parsers report success by their return
 * value and deliver through an out parameter, which is examined only where success is expected.
 * The tests share no state and open no database, so they can run in any order.
 */
#include "engine/IndexCommand.h"
#include "engine/Schema.h"
#include "engine/Value.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Value, DatesReadInTheEnvironment)
{
    struct Case {
        const char* text;
        bool ok;
        QDate date;
    };
    // Two-digit years fall between 2001 and 2100: 03 gives 2003, 99 gives 2099 and 00 gives 2100.
    // A blank date, with or without its dots, is read successfully as the null date, while an
    // impossible day such as 31.04 is refused.
    const Case cases[] = {
        {"05.03.2003", true, QDate(2003, 3, 5)},
        {"5.3.03", true, QDate(2003, 3, 5)},
        {"01.01.99", true, QDate(2099, 1, 1)},
        {"01.01.00", true, QDate(2100, 1, 1)},
        {"29.02.2000", true, QDate(2000, 2, 29)},
        {"29.02.2003", false, QDate()},
        {"31.04.2003", false, QDate()},
        {"  .  .    ", true, QDate()},
        {"", true, QDate()},
        {"2003-03-05", false, QDate()},
        {"abc", false, QDate()},
    };
    for (const Case& c : cases) {
        // Starting from a real date shows that a blank text overwrites the result with a null date
        // instead of leaving it untouched.
        QDate d(1, 1, 1);
        EXPECT_EQ(parseDate(c.text, &d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.date) << c.text;
        }
    }
    EXPECT_EQ(formatDate(QDate(2003, 3, 5)), "05.03.2003");
    EXPECT_EQ(formatDate(QDate()), "");
}

TEST(Value, NumbersUseTheDecimalComma)
{
    EXPECT_EQ(formatNumber(1234.5, 2), "1234,50");
    EXPECT_EQ(formatNumber(-0.0, 0), "0");
    // With -1 decimals the number gets only the digits it needs, so the binary noise of 0.1 + 0.2
    // does not show.
    EXPECT_EQ(formatNumber(0.1 + 0.2, -1), "0,3");
    double n = 0;
    EXPECT_TRUE(parseNumber("12,75", &n));
    EXPECT_DOUBLE_EQ(n, 12.75);
    EXPECT_TRUE(parseNumber(" -3.5 ", &n));
    EXPECT_DOUBLE_EQ(n, -3.5);
    EXPECT_FALSE(parseNumber("12a", &n));
}

TEST(Value, EmptyValuesAndExactComparison)
{
    const FieldType all[] = {FieldType::Character, FieldType::Numeric, FieldType::Integer, FieldType::Date,
                             FieldType::DateTime,  FieldType::Logical, FieldType::Memo,    FieldType::Blob};
    for (FieldType t : all) EXPECT_TRUE(Value::emptyOf(t).isEmpty()) << letterOf(t);
    EXPECT_FALSE(Value().isEmpty()); // null is not empty
    EXPECT_TRUE(Value::text("   ").isEmpty());
    // Trailing blanks do not count in a comparison, but a shorter text is not equal to a longer
    // one that begins with it.
    EXPECT_EQ(Value::text("abc  "), Value::text("abc"));
    EXPECT_NE(Value::text("abc"), Value::text("ab"));
    EXPECT_EQ(Value::integer(5), Value::number(5.0));
    EXPECT_NE(Value(), Value::text(""));
    // A date equals a date-time of the same day, here at 10:00, so the time is left out when the
    // kinds are mixed.
    EXPECT_EQ(Value::date(QDate(2003, 1, 2)), Value::dateTime(QDateTime(QDate(2003, 1, 2), QTime(10, 0))));
}

TEST(Value, FieldsCoerceToTheirType)
{
    Field c = Field::make("Name", FieldType::Character, 5);
    Value out;
    ASSERT_TRUE(c.coerce(Value::text("Иванов  "), &out));
    // The width counts characters, not bytes: six Cyrillic letters are cut to five. Coerced text
    // also loses its trailing blanks, and padded() puts them back up to the width.
    EXPECT_EQ(out.toString(), "Ивано");
    ASSERT_TRUE(c.coerce(Value::text("ab   "), &out));
    EXPECT_EQ(out.toString(), "ab");
    EXPECT_EQ(c.padded(out), "ab   ");
    QString err;
    EXPECT_FALSE(c.coerce(Value::integer(1), &out, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(c.coerce(Value(), &out)); // null not allowed

    Field n = Field::make("Sum", FieldType::Numeric, 10, 2);
    ASSERT_TRUE(n.coerce(Value::number(2.345), &out));
    EXPECT_DOUBLE_EQ(out.toDouble(), 2.35);
    Field d = Field::make("Born", FieldType::Date);
    ASSERT_TRUE(d.coerce(Value::dateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5))), &out));
    EXPECT_EQ(out.kind(), Value::Kind::Date);
    Field nl = Field::make("Opt", FieldType::Character, 5);
    nl.nullable = true;
    ASSERT_TRUE(nl.coerce(Value(), &out));
    EXPECT_TRUE(out.isNull());
}

TEST(Value, DisplayTextRoundTrips)
{
    struct Case {
        FieldType type;
        const char* text;
        Value value;
    };
    const Case cases[] = {
        {FieldType::Date, "05.03.2003", Value::date(QDate(2003, 3, 5))},
        {FieldType::DateTime, "05.03.2003 14:07:09", Value::dateTime(QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)))},
        {FieldType::Numeric, "12,5", Value::number(12.5)},
        {FieldType::Integer, "42", Value::integer(42)},
        {FieldType::Logical, ".T.", Value::logical(true)},
        {FieldType::Character, "Иванов", Value::text("Иванов")},
    };
    for (const Case& c : cases) {
        Value v;
        ASSERT_TRUE(Value::fromDisplay(c.text, c.type, &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // Going back to the same text also fixes the output form: two-digit day and month, decimal
        // comma and .T. for true.
        EXPECT_EQ(v.toDisplay(), QString::fromUtf8(c.text)) << c.text;
    }
    Value v;
    EXPECT_FALSE(Value::fromDisplay("31.02.2003", FieldType::Date, &v));
    EXPECT_FALSE(Value::fromDisplay("x1", FieldType::Numeric, &v));
}

TEST(IndexCommand, ParsesTheImagesForm)
{
    struct Case {
        const char* cmd;
        bool ok;
        const char* tag;
        QStringList keys;
        const char* cond;
        bool desc;
    };
    // A comma separates keys only outside brackets and quotes: "IdPerson, Date" gives two keys,
    // while the substr expression with its quoted comma stays one. The tag is required, keywords
    // ignore case, and an unknown word at the end refuses the whole command.
    const Case cases[] = {
        {"Index On Id Tag Id", true, "Id", {"Id"}, "", false},
        {"index on upper(Name) tag Name descending;", true, "Name", {"upper(Name)"}, "", true},
        {"Index On IdPerson, Date Tag Pd For Removed = 0", true, "Pd", {"IdPerson", "Date"}, "Removed = 0", false},
        {"Index On substr(Name, 1, 3) || ',' Tag S For a = 'x y' Descending", true, "S",
         {"substr(Name, 1, 3) || ','"}, "a = 'x y'", true},
        {"Index On Name", false, "", {}, "", false},
        {"Create Index x", false, "", {}, "", false},
        {"Index On Id Tag Id Bogus", false, "", {}, "", false},
    };
    for (const Case& c : cases) {
        IndexTag t;
        ASSERT_EQ(parseIndexCommand(c.cmd, &t), c.ok) << c.cmd;
        // A refused command promises nothing about the contents of t, so its parts are not
        // compared.
        if (!c.ok) continue;
        EXPECT_EQ(t.name, c.tag) << c.cmd;
        EXPECT_EQ(t.keys, c.keys) << c.cmd;
        EXPECT_EQ(t.condition, c.cond) << c.cmd;
        EXPECT_EQ(t.descending, c.desc) << c.cmd;
    }
}

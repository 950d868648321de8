// The column conditions kept in FilterView: quoting, finding a grid's row, the header menu's
// equality and clearing, and applying a grid's conditions to its list cursor.
#include "UiTestSupport.h"

#include "core/startup/OtherProperties.h"
#include "engine/Sql.h"
#include "ui/forms/FilterTerms.h"

#include <sqlite3.h>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
namespace filter = ui::filter;

const QString kGrid = QStringLiteral("ofrmList.grdList");
const QString kList = QStringLiteral("VW_List");

// SetUp creates FilterView and the five-row list for every test. A filtering test adds condition
// rows with addRow, gives them a term through setTerm or setEquality, runs applyConditions and
// reads with listIds which rows are left.
class FilterTermsTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ASSERT_TRUE(core::createFilterView()) << core::session().lastError().toStdString();
        makeList();
    }

    // The list cursor: Id, Name C(30), Born D, Summa N(12,2), Flag L and the mark column.
    void makeList()
    {
        engine::Schema s;
        for (Field f : {Field::make("Id", FieldType::Integer), Field::make("Name", FieldType::Character, 30),
                        Field::make("Born", FieldType::Date), Field::make("Summa", FieldType::Numeric, 12, 2),
                        Field::make("Flag", FieldType::Logical),
                        Field::make("GridForeColor", FieldType::Numeric, 10)}) {
            f.nullable = true;
            s.append(f);
        }
        // Also called in the middle of a test: creating the cursor under the same name gives back
        // the full five rows after applyConditions has narrowed the list.
        engine::Alias* a = core::session().createCursor(kList, s);
        ASSERT_NE(a, nullptr);
        const QDate d1(2010, 3, 15), d2(2011, 1, 1);
        // The rows differ where a condition could go wrong: 1 and 2 in letter case and leading
        // blanks, 3 by one more letter and an empty date, 4 by a quote and a sum just under 12.5,
        // 5 by a name that reads like SQL and by nulls. Row 2 alone has another mark value, which
        // lets a test recognise it.
        const QVector<QVector<Value>> rows = {
            {Value::integer(1), Value::text("Иванов"), Value::date(d1), Value::number(12.5),
             Value::logical(true), Value::number(16777215)},
            {Value::integer(2), Value::text("  иванов"), Value::date(d2), Value::number(7),
             Value::logical(false), Value::number(16764160)},
            {Value::integer(3), Value::text("Иванова"), Value::date(QDate()), Value::number(0),
             Value::logical(false), Value::number(16777215)},
            {Value::integer(4), Value::text("O'Brien"), Value::date(d1), Value::number(12.49),
             Value::logical(true), Value::number(16777215)},
            {Value::integer(5), Value::text(") OR (1=1"), Value(), Value(), Value(), Value::number(16777215)},
        };
        ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
    }

    // The id is one above the highest in use and so starts at 1, which leaves 0 free to mean "no
    // row" in findRow. The orders value fixes the place in the working copy, and a row with
    // visible 0 takes no part in the filtering.
    qint64 addRow(const QString& view, const QString& field, const QString& type, int orders, int visible = 1)
    {
        engine::Alias* fv = core::session().alias("FilterView");
        const qint64 id = core::session().scalar("SELECT coalesce(max(id), 0) + 1 FROM FilterView").toInt();
        EXPECT_TRUE(fv->append({{"id", Value::integer(id)},
                                {"view", Value::text(view)},
                                {"field", Value::text(field)},
                                {"visible", Value::integer(visible)},
                                {"orders", Value::integer(orders)},
                                {"caption", Value::text(field)},
                                {"type", Value::text(type)}}));
        return id;
    }

    // Writes the term straight to the table, with no check of its text, so a test can store a
    // blank, broken or constant condition. The termshow given here is a filler that no test reads
    // back.
    void setTerm(qint64 id, const QString& term)
    {
        ASSERT_TRUE(core::session().execute("UPDATE FilterView SET term = ?1, termshow = 'x' WHERE id = ?2",
                                            {Value::text(term), Value::integer(id)}));
    }

    Value fieldOf(qint64 id, const QString& column)
    {
        return core::session().scalar(QStringLiteral("SELECT %1 FROM FilterView WHERE id = ?").arg(column),
                                      {Value::integer(id)});
    }

    // The ids left in the list cursor, in its order.
    QList<qint64> listIds()
    {
        QList<qint64> ids;
        // There is no ORDER BY, so the rows come as SQLite walks the cursor. referenceIds reads
        // the same way, so the two lists can be compared as they are.
        engine::sql::Statement st(core::session().db(), QStringLiteral("SELECT Id FROM %1").arg(kList));
        while (st.ok() && st.step() == SQLITE_ROW)
            ids << st.columnInt(0);
        return ids;
    }

    // The ids of the list rows a plain query with bound values selects.
    QList<qint64> referenceIds(const QString& condition, const QVector<Value>& params)
    {
        QList<qint64> ids;
        // This reads the list itself and not a copy, so a test must call it before applyConditions
        // takes rows out.
        engine::sql::Statement st(core::session().db(),
                                  QStringLiteral("SELECT Id FROM %1 WHERE %2").arg(kList, condition));
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params.at(i));
        while (st.ok() && st.step() == SQLITE_ROW)
            ids << st.columnInt(0);
        return ids;
    }
};

// Each case is checked twice: against the exact literal, then by letting SQLite evaluate it. The
// quote is the one character that has to change, by doubling: two quotes become four, and the
// enclosing pair makes six. Wildcards and the backslash mean nothing inside a plain literal and
// stay single.
TEST_F(FilterTermsTest, LiteralsQuoteEveryCharacterAsItself)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "''"},
        {"Иванов", "'Иванов'"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"') OR (1=1 --", "''') OR (1=1 --'"},
        {"a;b%_*?\\", "'a;b%_*?\\'"},
    };
    for (const auto& c : cases) {
        const QString lit = filter::sqlLiteral(QString::fromUtf8(c.in));
        EXPECT_EQ(lit, QString::fromUtf8(c.out));
        // SQLite reads the literal back as the very text.
        EXPECT_EQ(core::session().scalar("SELECT " + lit).toString(), QString::fromUtf8(c.in));
    }
}

// Text keeps its outer blanks, a date-time loses its time, and numbers take a decimal comma
// without padding zeros: 12.5 gives "12,5" and 7 gives "7", while 1.234567 is rounded to
// "1,23457". Logical values and nulls give an empty text.
TEST_F(FilterTermsTest, ValueTextsOfTheHeaderMenu)
{
    const struct
    {
        Value in;
        const char* out;
    } cases[] = {
        {Value::text(" Иванов "), " Иванов "},
        {Value::date(QDate(2010, 3, 5)), "05.03.2010"},
        {Value::date(QDate()), ""},
        {Value::dateTime(QDateTime(QDate(2012, 11, 4), QTime(10, 0))), "04.11.2012"},
        {Value::number(12.5), "12,5"},
        {Value::number(7), "7"},
        {Value::integer(42), "42"},
        {Value::number(-0.125), "-0,125"},
        {Value::number(1.234567), "1,23457"},
        {Value::number(0), "0"},
        {Value::logical(true), ""},
        {Value(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter::valueText(c.in), QString::fromUtf8(c.out));
}

// The same field stands under two grids, so a lookup by field alone could find the wrong row. The
// key and the field are compared without regard to case and outer blanks, an ALLTRIM() around the
// field is seen through, and a missing row gives 0.
TEST_F(FilterTermsTest, FindsTheRowOfThisGridOnly)
{
    const qint64 other = addRow("ofrmOther.grdList", "VW_List.Name", "C", 1);
    const qint64 mine = addRow(kGrid, "VW_List.Name", "C", 1);
    const qint64 born = addRow(kGrid, "VW_List.Born", "D", 2);
    ASSERT_NE(other, mine);
    EXPECT_EQ(filter::findRow(kGrid, "VW_List.Name"), mine);
    EXPECT_EQ(filter::findRow(" OFRMLIST.GRDLIST ", " vw_list.name "), mine);
    EXPECT_EQ(filter::findRow(kGrid, "ALLTRIM(VW_List.Name)"), mine);
    EXPECT_EQ(filter::findRow(kGrid, "VW_List.Born"), born);
    EXPECT_EQ(filter::findRow("ofrmOther.grdList", "VW_List.Name"), other);
    EXPECT_EQ(filter::findRow(kGrid, "VW_List.Summa"), 0);
    EXPECT_EQ(filter::findRow("ofrmNone.grd", "VW_List.Name"), 0);
}

TEST_F(FilterTermsTest, ConditionOfAGridIsSeenByItsKeyOnly)
{
    const qint64 mine = addRow(kGrid, "VW_List.Name", "C", 1);
    addRow("ofrmOther.grdList", "VW_List.Name", "C", 1);
    EXPECT_FALSE(filter::hasCondition(kGrid));
    // setTerm fills termshow as well, so this shows that a term of blanks counts as no condition
    // even beside a filled termshow.
    setTerm(mine, "  ");
    EXPECT_FALSE(filter::hasCondition(kGrid));
    setTerm(mine, filter::textTerm("VW_List.Name", filter::kTextEqual, "Иванов", false));
    EXPECT_TRUE(filter::hasCondition(" ofrmlist.GRDLIST"));
    EXPECT_FALSE(filter::hasCondition("ofrmOther.grdList"));
}

TEST_F(FilterTermsTest, EqualityBarMatchesTheValueAsALiteral)
{
    const qint64 name = addRow(kGrid, "VW_List.Name", "C", 1);
    const qint64 born = addRow(kGrid, "VW_List.Born", "D", 2);
    const qint64 summa = addRow(kGrid, "VW_List.Summa", "N", 3);
    // Code 3 is equality for text, 1 for dates and numbers. Text is trimmed and raised to capitals
    // before it is stored. An empty date takes in empty and null dates alike, rows 3 and 5,
    // whereas 0 takes row 3 and leaves out the null of row 5. 12,5 picks row 1 and not the 12.49
    // of row 4.
    const struct
    {
        qint64 row;
        const char* type;
        const char* value;
        const char* shown;
        int code;
        const char* reference;
        QVector<Value> params;
    } cases[] = {
        {name, "C", "иванов ", "=ИВАНОВ", 3, "upper(trim(Name)) = ?", {Value::text("ИВАНОВ")}},
        {name, "C", "O'Brien", "=O'BRIEN", 3, "upper(trim(Name)) = ?", {Value::text("O'BRIEN")}},
        {name, "C", ") OR (1=1", "=) OR (1=1", 3, "trim(Name) = ?", {Value::text(") OR (1=1")}},
        {born, "D", "15.03.2010", "=15.03.2010", 1, "Born = ?", {Value::text("2010-03-15")}},
        {born, "D", "", "=", 1, "coalesce(Born, '') = ''", {}},
        {summa, "N", "12,5", "=12,5", 1, "Summa = ?", {Value::number(12.5)}},
        {summa, "N", "0", "=0", 1, "Summa = ?", {Value::number(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        makeList();
        ASSERT_TRUE(filter::setEquality(c.row, c.type, QString::fromUtf8(c.value)));
        EXPECT_EQ(fieldOf(c.row, "termshow").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(fieldOf(c.row, "value1").toString(), QString::fromUtf8(c.shown).mid(1));
        EXPECT_EQ(fieldOf(c.row, "term1").toInt(), c.code);
        const QList<qint64> expected = referenceIds(QString::fromUtf8(c.reference), c.params);
        ASSERT_TRUE(filter::applyConditions(kGrid, kList));
        EXPECT_EQ(listIds(), expected);
        // Conditions of one grid are applied together, so a case left in place would also narrow
        // the list of the following ones.
        ASSERT_TRUE(filter::clearCondition(c.row));
    }
    // A text that is not a number or a date writes nothing.
    EXPECT_FALSE(filter::setEquality(summa, "N", "abc"));
    EXPECT_FALSE(filter::setEquality(born, "D", "31.02.2010"));
    EXPECT_FALSE(filter::setEquality(name, "L", "x"));
    // The loop has cleared this term, so any text here could come only from the refused call.
    EXPECT_TRUE(fieldOf(summa, "term").toString().isEmpty());
}

TEST_F(FilterTermsTest, ClearingEmptiesEveryConditionField)
{
    const qint64 name = addRow(kGrid, "VW_List.Name", "C", 1);
    ASSERT_TRUE(
        core::session().execute("UPDATE FilterView SET value1 = 'a', value2 = 'b', term1 = 3, term2 = 2, "
                                "reg1 = 1, termshow = 'x', term = 'y' WHERE id = ?",
                                {Value::integer(name)}));
    ASSERT_TRUE(filter::clearCondition(name));
    for (const char* f : {"value1", "value2", "termshow", "term"})
        EXPECT_TRUE(fieldOf(name, f).toString().isEmpty()) << f;
    for (const char* f : {"term1", "term2", "reg1"})
        EXPECT_EQ(fieldOf(name, f).toInt(), 0) << f;
    EXPECT_FALSE(filter::clearCondition(999));
}

TEST_F(FilterTermsTest, AppliesTheVisibleTermsOfTheGridTogether)
{
    const qint64 name = addRow(kGrid, "VW_List.Name", "C", 2);
    const qint64 summa = addRow(kGrid, "VW_List.Summa", "N", 1);
    const qint64 hidden = addRow(kGrid, "VW_List.Flag", "L", 3, 0);
    const qint64 other = addRow("ofrmOther.grdList", "VW_List.Born", "D", 1);
    // The term on Name allows rows 1, 2 and 3, the one on Summa rows 1, 2 and 4; together they
    // leave 1 and 2. The other two terms would show if they were applied: Flag = 1 would drop row
    // 2, and 0 is false for every row and would empty the list.
    setTerm(name, filter::textTerm("VW_List.Name", filter::kLike, "и", false));
    setTerm(summa, filter::numberTerm("VW_List.Summa", filter::kGreater, 5, 2));
    setTerm(hidden, "\"Flag\" = 1");
    setTerm(other, "0");
    engine::Alias* before = core::session().alias(kList);
    const engine::Schema schema = before->schema();
    ASSERT_TRUE(filter::applyConditions(kGrid, kList));
    EXPECT_EQ(listIds(), (QList<qint64>{1, 2}));
    // The copy holds the grid's applied rows in their order; the list keeps its columns and marks.
    engine::Alias* shown = core::session().alias(filter::kWorkingCopy);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->count(), 2);
    shown->goTop();
    // Summa has orders 1 and Name 2, so Summa comes first although its row was added later.
    EXPECT_EQ(shown->field("id").toInt(), summa);
    engine::Alias* after = core::session().alias(kList);
    ASSERT_EQ(after->schema().size(), schema.size());
    for (int i = 0; i < schema.size(); ++i)
        EXPECT_EQ(after->schema().at(i).type, schema.at(i).type);
    // Row 2 is the second of the rows left and its mark differs from that of row 1, so the value
    // shows that marks stay with their rows.
    after->goTop();
    after->skip(1);
    EXPECT_EQ(after->field("GridForeColor").toInt(), 16764160);
}

TEST_F(FilterTermsTest, FailingStatementLeavesTheListAsItWas)
{
    const qint64 name = addRow(kGrid, "VW_List.Name", "C", 1);
    setTerm(name, filter::textTerm("VW_List.NoSuchColumn", filter::kTextEqual, "x", false));
    EXPECT_FALSE(filter::applyConditions(kGrid, kList));
    EXPECT_EQ(listIds(), (QList<qint64>{1, 2, 3, 4, 5}));
    // No condition at all: nothing to do, and that is a success.
    ASSERT_TRUE(filter::clearCondition(name));
    EXPECT_TRUE(filter::applyConditions(kGrid, kList));
    EXPECT_EQ(listIds().size(), 5);
}

// The part after the last dot is what counts, trimmed and put in backticks. A backtick inside the
// name is doubled so that it does not end the quoting.
TEST_F(FilterTermsTest, ColumnReferencesNameTheCursorColumn)
{
    const struct
    {
        const char* field;
        const char* sql;
    } cases[] = {
        {"VW_List.Name", "`Name`"},
        {" Name ", "`Name`"},
        {"a.b.Summa", "`Summa`"},
        {"VW.Od`d", "`Od``d`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter::columnSql(QString::fromUtf8(c.field)), QString::fromUtf8(c.sql));
}

} // namespace

// Cursor rows into word-processor tables, read back from the saved documents.
#include "Word2DbfTestSupport.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/documents/Word2Dbf.h"

#include <QKeyEvent>

namespace lettertest {
namespace {

using engine::Field;
using engine::FieldType;

// The field decides the form and the value supplies the content, so each case pairs the two.
// Decimals show just as far as they are needed: with two decimals allowed, 12.5 gives "12,5" and
// 13 gives "13", not "13,00". With none allowed, 12.5 rounds up to "13". Zero, null, an invalid
// date and a false logical all give an empty cell, and text loses its outer spaces and line ends.
TEST(Word2DbfCellText, NumbersKeepTheirColumnsDecimalsDatesAndLogicalsTakeTheirForms)
{
    struct Case
    {
        Field field;
        Value value;
        QString text;
    };
    const QDate day(2024, 3, 5);
    const Case cases[] = {
        {Field::make("Summa", FieldType::Numeric, 12, 2), Value::number(12.5), "12,5"},
        {Field::make("Summa", FieldType::Numeric, 12, 2), Value::number(13), "13"},
        {Field::make("Summa", FieldType::Numeric, 12, 2), Value::number(1234.56), "1234,56"},
        {Field::make("Summa", FieldType::Numeric, 12, 2), Value::number(0), ""},
        {Field::make("Summa", FieldType::Numeric, 12, 2), Value::null(), ""},
        {Field::make("Kol", FieldType::Numeric, 5, 0), Value::number(12.5), "13"},
        {Field::make("Kol", FieldType::Integer), Value::integer(7), "7"},
        {Field::make("Money", FieldType::Currency), Value::number(250.25), "250,25"},
        {Field::make("Rate", FieldType::Double), Value::number(0.125), "0,125"},
        {Field::make("Day", FieldType::Date), Value::date(day), "05.03.2024"},
        {Field::make("Day", FieldType::Date), Value::date(QDate()), ""},
        {Field::make("Flag", FieldType::Logical), Value::logical(true), "+"},
        {Field::make("Flag", FieldType::Logical), Value::logical(false), ""},
        {Field::make("Name", FieldType::Character, 20), Value::text("  Иванов  "), "Иванов"},
        {Field::make("Note", FieldType::Memo), Value::text("строка\r\n"), "строка"},
    };
    for (const Case& c : cases) {
        // The field name and value go into the message because each case fails at this same line.
        EXPECT_EQ(documents::cellText(c.value, c.field), c.text)
            << c.field.name.toStdString() << " " << c.value.toString().toStdString();
    }
}

class Word2DbfTest : public LetterTest
{
  protected:
    // A cursor of a number, an amount, a date and a logical per row.
    engine::Alias* rows(const QString& name, const QVector<QVector<Value>>& data)
    {
        // Rows are positional: each inner vector passed as data must hold its values in this field
        // order, which is also the column order of the template tables.
        engine::Schema s;
        s.append(Field::make("Nomer", FieldType::Integer));
        s.append(Field::make("Summa", FieldType::Numeric, 12, 2));
        s.append(Field::make("Day", FieldType::Date));
        s.append(Field::make("Paid", FieldType::Logical));
        engine::Alias* a = core::session().createCursor(name, s);
        // An ASSERT macro returns void and can't be used in a function that returns a pointer, so
        // the check goes on after a failure and the next condition guards against null.
        EXPECT_NE(a, nullptr);
        // With no data the cursor still exists but has no records, which is a different case from
        // a missing cursor.
        if (a && !data.isEmpty()) {
            EXPECT_TRUE(a->appendRows(data));
        }
        return a;
    }
    static QList<Block> registerTemplate()
    {
        // The closing row under the marker shows that records go in at the marker and not at the
        // end of the table. The tests below count on these three rows.
        return {para("Реестр за [период]"),
                table({{"№", "Сумма", "Дата", "Оплачен"}, {"[Таблица]", "", "", ""}, {"Итого", "", "", ""}}),
                para("Конец")};
    }
};

TEST_F(Word2DbfTest, ATableFilledAtTheMarkerGrowsOneRowPerRecordBelowIt)
{
    makeWriter(templates("Таблица.dot"), registerTemplate());
    rows("tmpRows",
         {{Value::integer(1), Value::number(12.5), Value::date(QDate(2024, 3, 5)), Value::logical(true)},
          {Value::integer(2), Value::number(13), Value::date(QDate()), Value::logical(false)},
          {Value::integer(3), Value::number(0), Value::date(QDate(2024, 12, 31)), Value::logical(true)}});
    // Another alias is made current so that the later selectedName check can show that the fill
    // leaves the caller's selection as it was.
    core::session().select("Person");
    ASSERT_TRUE(office::WordCreate("Таблица"));
    office::WordReplace("[период]", QStringLiteral("март"));
    EXPECT_TRUE(documents::Word2Dbf("[Таблица]", "tmpRows"));
    EXPECT_EQ(core::session().selectedName(), "Person");
    ASSERT_TRUE(office::WordPrint());
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    const TextDocument doc = readText(shown().first());
    // first() on an empty list is invalid, so the size must stop the test here.
    ASSERT_EQ(doc.tables.size(), 1);
    // The first record takes over the marker row, so three template rows and three records make 3
    // - 1 + 3 = 5 rows. The zero amount and the invalid date leave blank cells.
    EXPECT_EQ(doc.tables.first(), (QVector<QStringList>{{"№", "Сумма", "Дата", "Оплачен"},
                                                        {"1", "12,5", "05.03.2024", "+"},
                                                        {"2", "13", "", ""},
                                                        {"3", "", "31.12.2024", "+"},
                                                        {"Итого", "", "", ""}}));
    EXPECT_EQ(doc.texts().first(), "Реестр за март");
}

// All three calls run against one document, so the final read also shows that neither the failures
// nor the empty cursor changed the table.
TEST_F(Word2DbfTest, AMissingMarkerOrCursorIsAFailureAndAnEmptyCursorLeavesTheMarker)
{
    makeWriter(templates("Таблица.dot"), registerTemplate());
    rows("tmpRows",
         {{Value::integer(1), Value::number(1), Value::date(QDate(2024, 3, 5)), Value::logical(true)}});
    rows("tmpEmpty", {});
    ASSERT_TRUE(office::WordCreate("Таблица"));
    EXPECT_FALSE(documents::Word2Dbf("[Оплата]", "tmpRows"));  // the template has no such marker
    EXPECT_FALSE(documents::Word2Dbf("[Таблица]", "tmpNone")); // no such cursor
    EXPECT_TRUE(documents::Word2Dbf("[Таблица]", "tmpEmpty")); // nothing to write
    ASSERT_TRUE(office::WordPrint());
    ASSERT_EQ(shown().size(), 1);
    const TextDocument doc = readText(shown().first());
    ASSERT_EQ(doc.tables.size(), 1);
    EXPECT_EQ(doc.tables.first().size(), 3);
    EXPECT_EQ(doc.tables.first().at(1).first(), "[Таблица]");
}

TEST_F(Word2DbfTest, ANamedWriterTableTakesTheRecordsInFrontOfItsEmptyRow)
{
    // Set before WordCreate, which is given a bare name: here the template on disk is an .ott and
    // the saved document must end in .odt.
    core::globals().plOpenOffice = true;
    makeWriter(templates("Оплаты.ott"),
               {para("Оплаты"), table({{"№", "Сумма", "Дата", "Оплачен"}, {"", "", "", ""}}, "Оплаты")},
               "writer8_template");
    rows("tmpRows",
         {{Value::integer(1), Value::number(12.5), Value::date(QDate(2024, 3, 5)), Value::logical(true)},
          {Value::integer(2), Value::number(7.25), Value::date(QDate()), Value::logical(false)},
          {Value::integer(3), Value::number(100), Value::date(QDate(2024, 1, 9)), Value::logical(false)}});
    ASSERT_TRUE(office::WordCreate("Оплаты"));
    // The lookup goes by the table's own name, the last argument of table() above, and not by text
    // in a cell.
    EXPECT_FALSE(documents::Write2Dbf("Нет такой", "tmpRows"));
    EXPECT_TRUE(documents::Write2Dbf("Оплаты", "tmpRows"));
    ASSERT_TRUE(office::WordPrint());
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    EXPECT_TRUE(shown().first().endsWith(".odt"));
    const TextDocument doc = readText(shown().first());
    ASSERT_EQ(doc.tables.size(), 1);
    // Unlike the marker row, the empty row is kept and pushed down: 2 + 3 = 5 rows, the last one
    // blank.
    EXPECT_EQ(doc.tables.first(), (QVector<QStringList>{{"№", "Сумма", "Дата", "Оплачен"},
                                                        {"1", "12,5", "05.03.2024", "+"},
                                                        {"2", "7,25", "", ""},
                                                        {"3", "100", "09.01.2024", ""},
                                                        {"", "", "", ""}}));
}

TEST_F(Word2DbfTest, EscEndsALongFillAfterTheTenthRow)
{
    makeWriter(templates("Таблица.dot"), registerTemplate());
    QVector<QVector<Value>> data;
    for (int i = 1; i <= 25; ++i)
        data << QVector<Value>{Value::integer(i), Value::number(i), Value::date(QDate()),
                               Value::logical(false)};
    rows("tmpRows", data);
    // The receiver must outlive the wait, since Qt drops events posted to a destroyed object. The
    // queue takes ownership of the event, hence the plain new.
    QWidget target;
    // The key waits in the queue, as one typed while the office works.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(office::WordCreate("Таблица"));
    // A fill cut short by Esc still returns true, and the rows written so far stay in the
    // document.
    EXPECT_TRUE(documents::Word2Dbf("[Таблица]", "tmpRows"));
    ASSERT_TRUE(office::WordPrint());
    ASSERT_EQ(shown().size(), 1);
    const TextDocument doc = readText(shown().first());
    ASSERT_EQ(doc.tables.size(), 1);
    const QVector<QStringList>& t = doc.tables.first();
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_EQ(t.size(), 12); // heading, ten rows, the closing row
    // The heading is row 0 and the numbers start at 1, so a record's row index equals its number.
    EXPECT_EQ(t[10].first(), "10");
    EXPECT_EQ(t[11].first(), "Итого");
    // The progress went to the note, without a toolbar.
    EXPECT_TRUE(ui.notices.contains("10 / 25"));
    // With the check above, this pins the stop to exactly ten of the 25 records.
    EXPECT_FALSE(ui.notices.contains("11 / 25"));
}

TEST_F(Word2DbfTest, NoSuccessWhenTheOfficeIsGone)
{
    makeWriter(templates("Таблица.dot"), registerTemplate());
    rows("tmpRows",
         {{Value::integer(1), Value::number(1), Value::date(QDate(2024, 3, 5)), Value::logical(true)}});
    ASSERT_TRUE(office::WordCreate("Таблица"));
    // The kill comes after WordCreate has succeeded, and the marker and cursor both exist, so the
    // lost office is what makes the next two calls return false.
    office::Session::instance().kill();
    EXPECT_FALSE(documents::Word2Dbf("[Таблица]", "tmpRows"));
    EXPECT_FALSE(office::WordPrint());
}

} // namespace
} // namespace lettertest

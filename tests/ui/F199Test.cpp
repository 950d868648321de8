// The F199 notices and the postal-index stencil, read back from the saved workbooks.
#include "Word2DbfTestSupport.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "office/Tables.h"
#include "ui/documents/F199.h"

namespace lettertest {
namespace {

// Checks how notices are laid out three to a sheet, 72 rows apart, with the postal index both as
// text and as one digit per box. The stencil functions are checked directly, without an office;
// the fixture's tests store people, addresses and materials, print by material number and read the
// shown workbook back. Further sheets follow when more than three materials are given, and the
// unused notices of the last one are hidden, not removed. The final test drives the drawing of a
// digit's edges by itself.
TEST(F199Stencil, EachDigitHasItsUpperAndLowerEdges)
{
    const QStringList upper{"LTR", "DR", "TR", "TDB", "LBR", "TBL", "DB", "TD", "LRTB", "LRTB"};
    const QStringList lower{"LRB", "R", "DB", "D", "R", "RB", "LRB", "L", "LRB", "D"};
    // Each digit is drawn over two cells, one above the other: 1 is "DR" above and "R" below. The
    // strings are compared exactly, so the order of the letters counts.
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(documents::stencilUpper(QChar('0' + d)), upper[d]) << d;
        EXPECT_EQ(documents::stencilLower(QChar('0' + d)), lower[d]) << d;
    }
    // A character that is not a digit gives no edges at all, so it leaves its place blank.
    EXPECT_EQ(documents::stencilUpper(QChar('-')), "");
    EXPECT_EQ(documents::stencilLower(QChar('a')), "");
}

class F199Test : public LetterTest
{
  protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        // The template is made afresh for each test, at the path the printing looks in.
        makeNoticeBook(templates("Входящий материал/Уведомление ф199.xlt"));
        engine::Alias* my = core::session().alias("My");
        ASSERT_NE(my, nullptr);
        // Whether My already holds a row decides between adding one and changing the first. Either
        // way the index 123456 is there for addresses that have none of their own.
        if (my->goTop(), my->eof())
            add("My", {{"Index", Value::text("123456")}});
        else {
            ASSERT_TRUE(my->setField("Index", Value::text("123456")));
            ASSERT_NE(my->commit(true), engine::CommitResult::Failed);
        }
    }
    // Columns are counted from one here, while columnLetters is given the number less one.
    static QString col(int column) { return office::columnLetters(column - 1); }
    // The six index boxes of a notice row.
    static QStringList boxes(int row)
    {
        QStringList out;
        // The boxes stand three columns apart: 118, 121, 124, 127, 130 and 133.
        for (int i = 0; i < 6; ++i)
            out << col(118 + 3 * i) + QString::number(row);
        return out;
    }
};

TEST_F(F199Test, FourMaterialsMakeTwoSheetsAndTheSecondShowsOneNotice)
{
    const QDate hearing(2024, 3, 12);
    person(1, 1, "Иванов Иван Иванович", "М");
    person(2, 1, "Петрова Анна Сергеевна", "Ж");
    person(3, 2, "Сидоров Олег Петрович", "М");
    person(4, 1, "Козлов Павел Ильич", "М");
    address(1, 1, QDate(2020, 1, 1), "620014", "Энск", "ул. Ленина", "5", "12");
    address(2, 2, QDate(2020, 1, 1), "", "Энск", "ул. Мира", "7", ""); // no index: the commission's own
    address(3, 4, QDate(2020, 1, 1), "654321", "Ключи", "ул. Лесная", "1", "3");
    // The third argument ties a material to its person. Person 3 has no address row, so material
    // 12 is the one that raises the message.
    material(10, 1, 1, hearing);
    material(11, 1, 2, hearing);
    material(12, 2, 3, hearing); // no address on the hearing date
    material(13, 1, 4, hearing);

    bool ok = false;
    // The command is run by name with its argument as a quoted literal; ok tells that it could be
    // run, while the result is what the printing itself returned.
    const QVariant result = ui::runCommand("prnF199", {QStringLiteral("'10,11,12,13'")}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(result.toBool()) << errors().join(" | ").toStdString();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(
        errors().first(),
        "Не возможно определить место жительства на дату 12.03.2024\nДокумент будет выведен без адреса");
    EXPECT_EQ(ui.titles.first(), "Ошибка");
    ASSERT_EQ(shown().size(), 1);

    QStringList cells{"A1",  "A2",  "A3",  "A4",   "A5",   "A73",  "A74",
                      "A75", "A76", "A77", "A145", "A146", "A147", "A148"};
    // Row 36 holds the boxes of the first notice; adding 72 gives row 108 for the second and 180
    // for the third.
    cells += boxes(36) + boxes(108) + boxes(180);
    const Workbook book = readBook(shown().first(), cells);
    EXPECT_EQ(book.sheets.size(), 3);
    EXPECT_TRUE(book.sheets.contains("Лицо"));
    // Stops here if a sheet is missing, since the comparisons below would then be made against
    // nothing.
    ASSERT_TRUE(book.sheets.contains("Лист1") && book.sheets.contains("Лист2"))
        << book.sheets.join(",").toStdString();
    EXPECT_LT(book.sheets.indexOf("Лист1"), book.sheets.indexOf("Лист2"));

    const auto& first = book.cells["Лист1"];
    EXPECT_EQ(first["A1"], "Кому: Иванов Иван Иванович");
    EXPECT_EQ(first["A2"], "Иванов И. И. / Иванову И. И.");
    EXPECT_EQ(first["A3"], "Энск ул. Ленина д.5 кв.12");
    EXPECT_EQ(first["A4"], "6 2 0 0 1 4");
    EXPECT_EQ(first["A5"], "Энск|ул. Ленина|д.5|кв.12");
    EXPECT_EQ(first["A73"], "Кому: Петрова Анна Сергеевна");
    EXPECT_EQ(first["A74"], "Петрова А. С. / Петровой А. С.");
    EXPECT_EQ(first["A76"], "1 2 3 4 5 6");
    // The flat is empty, but its separator stays, so the line keeps its four parts.
    EXPECT_EQ(first["A77"], "Энск|ул. Мира|д.7|");
    EXPECT_EQ(first["A145"], "Кому: Сидоров Олег Петрович");
    // Without an address the notice is still made out to the person; its address and index lines
    // are blank, and so are its six boxes.
    EXPECT_EQ(first["A147"], "");
    EXPECT_EQ(first["A148"], "");
    QStringList digits;
    for (const QString& a : boxes(36)) {
        digits << first[a];
        // The digits must be stored as text; comparing their strings alone would not tell a text
        // "6" from a number 6.
        EXPECT_TRUE(book.isText["Лист1"][a]) << a.toStdString();
    }
    EXPECT_EQ(digits, (QStringList{"6", "2", "0", "0", "1", "4"}));
    digits.clear();
    for (const QString& a : boxes(108))
        digits << first[a];
    EXPECT_EQ(digits, (QStringList{"1", "2", "3", "4", "5", "6"}));
    for (const QString& a : boxes(180))
        EXPECT_EQ(first[a], "") << a.toStdString();
    // Three notices fill the sheet, so nothing is hidden on it.
    EXPECT_TRUE(book.hidden["Лист1"].isEmpty());

    const auto& second = book.cells["Лист2"];
    EXPECT_EQ(second["A1"], "Кому: Козлов Павел Ильич");
    EXPECT_EQ(second["A4"], "6 5 4 3 2 1");
    EXPECT_EQ(second["A73"], "Кому: [ФИО.ИП2]"); // the unused notices stay as they are, hidden
    EXPECT_EQ(book.hidden["Лист2"], rowsFrom(72, 213));
    EXPECT_EQ(book.cells["Лицо"]["A1"], "Лицевая сторона");
}

TEST_F(F199Test, TheLastNoticeDecidesWhichRowsAreHidden)
{
    struct Case
    {
        int materials;
        QSet<int> hidden; // of the last notice sheet
    };
    // One notice on the last sheet hides from 72 on, two hide from 144 on, and six materials fill
    // two sheets completely, so nothing is hidden.
    const Case cases[] = {{1, rowsFrom(72, 213)}, {2, rowsFrom(144, 213)}, {6, {}}};
    for (int id = 1; id <= 6; ++id) {
        person(id, 1, QStringLiteral("Лицо%1 Имя Отчество").arg(id));
        material(100 + id, 1, id, QDate());
    }
    for (const Case& c : cases) {
        ui.messages.clear();
        QStringList ids;
        for (int i = 1; i <= c.materials; ++i)
            ids << QString::number(100 + i);
        EXPECT_TRUE(documents::prnF199(ids.join(',')));
        ASSERT_EQ(shown().size(), 1) << c.materials;
        const Workbook book = readBook(shown().first(), {"A1"});
        // Integer division rounds up to whole sheets: 1 and 2 materials give 1 sheet, 6 give 1 + 5
        // / 3 = 2. The book has one more, for the front side.
        const int sheets = 1 + (c.materials - 1) / 3;
        EXPECT_EQ(book.sheets.size(), sheets + 1) << c.materials;
        const QString last = "Лист" + QString::number(sheets);
        EXPECT_EQ(book.hidden.value(last), c.hidden) << c.materials;
        // The last sheet opens with the first person of its group of three: for two sheets that is
        // 3 * 1 + 1 = 4.
        EXPECT_EQ(book.cells[last]["A1"],
                  QStringLiteral("Кому: Лицо%1 Имя Отчество").arg(3 * (sheets - 1) + 1));
    }
}

TEST_F(F199Test, TheOpenDocumentProfileGivesTheSameNoticesInItsOwnFormat)
{
    core::globals().plOpenOffice = true;
    for (int id = 1; id <= 4; ++id) {
        person(id, 1, QStringLiteral("Лицо%1 Имя Отчество").arg(id));
        // The last digit of the index equals the person's number, so the last box alone shows
        // whose notice it is.
        address(id, id, QDate(2020, 1, 1), QStringLiteral("62001%1").arg(id), "Энск", "ул. Ленина", "5", "");
        material(100 + id, 1, id, QDate(2024, 3, 12));
    }
    EXPECT_TRUE(documents::prnF199("101,102,103,104")) << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    EXPECT_TRUE(shown().first().endsWith(".ods"));
    const Workbook book = readBook(shown().first(), QStringList{"A1", "A73", "A145"} + boxes(36));
    EXPECT_EQ(book.cells["Лист1"]["A1"], "Кому: Лицо1 Имя Отчество");
    EXPECT_EQ(book.cells["Лист1"]["A145"], "Кому: Лицо3 Имя Отчество");
    EXPECT_EQ(book.cells["Лист2"]["A1"], "Кому: Лицо4 Имя Отчество");
    EXPECT_EQ(book.cells["Лист2"][boxes(36).last()], "4");
    EXPECT_EQ(book.cells["Лист1"][boxes(36).last()], "1");
    EXPECT_EQ(book.hidden["Лист2"], rowsFrom(72, 213));
}

TEST_F(F199Test, TheStencilDrawsTheDigitsWithCellEdgesAndAnEmptyIndexNothing)
{
    ASSERT_TRUE(office::ExcelCreate(documents::kF199Template));
    ASSERT_TRUE(office::SheetActivate("Лист"));
    // An empty index returns an empty string, not true, and draws nothing; B1 is checked for that
    // below.
    EXPECT_EQ(documents::ExcelPostIndex("", 1, 2, 2, 3, 4, 5, 6, 7), QVariant(QString()));
    // Rows 10 and 11 take the upper and lower halves, and the digits go to columns 2 onwards: 1 in
    // B, 9 in C, 0 in D. Column E stays blank, as there is no fourth digit.
    EXPECT_EQ(documents::ExcelPostIndex("190", 10, 11, 2, 3, 4, 5, 6, 7), QVariant(true));
    ASSERT_TRUE(office::ExcelPrint());
    ASSERT_EQ(shown().size(), 1);
    const Workbook book =
        readBook(shown().first(), {"B10", "B11", "C10", "C11", "D10", "D11", "E10", "B1", "B2"});
    const auto& e = book.edges["Лист"];
    // The edges are read back in a fixed order of their own, so the stencil's "DR" for 1 appears
    // as "RD" and its "LRTB" for 9 as "LTRB".
    EXPECT_EQ(e["B10"], "RD");
    EXPECT_EQ(e["B11"], "R");
    EXPECT_EQ(e["C10"], "LTRB");
    EXPECT_EQ(e["C11"], "D");
    EXPECT_EQ(e["D10"], "LTR");
    EXPECT_EQ(e["D11"], "LRB");
    EXPECT_EQ(e["E10"], "");
    EXPECT_EQ(e["B1"], "");
}

} // namespace
} // namespace lettertest

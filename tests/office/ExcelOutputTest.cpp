// Spreadsheet output against a real headless LibreOffice.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/OfficeState.h"
#include "office/Session.h"
#include "office/Uno.h"

#include "core/Globals.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <QDate>
#include <QFile>
#include <QFileInfo>

using namespace officetest;
using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace {

// A property of a cell of the sheet being written, read on the live workbook.
template <typename T>
T cellProperty(const char* cell, const char* name)
{
    // A property whose type does not match T leaves the extraction without effect, so the value
    // starts zeroed and such a mismatch reads as 0 or false. T must be the exact UNO type, for
    // example float for CharHeight.
    T value{};
    // EXPECT is needed here: ASSERT returns from the function without a value, which does not
    // compile in a function that returns T.
    EXPECT_TRUE(office::call([&](office::OfficeState& o) {
        // The address is looked up on the sheet that is current at the time of the call, so it
        // carries no sheet name. UNO_QUERY_THROW turns a missing interface into an exception
        // instead of a null reference.
        Reference<beans::XPropertySet> props(o.oSheet->getCellRangeByName(office::ou(QString::fromLatin1(cell))),
                                             uno::UNO_QUERY_THROW);
        props->getPropertyValue(office::ou(QString::fromLatin1(name))) >>= value;
    })) << office::lastError().toStdString();
    return value;
}

// The style of one edge of a cell: none, solid or double.
sal_Int16 edge(const char* cell, const char* side)
{
    const table::BorderLine2 line = cellProperty<table::BorderLine2>(cell, side);
    // Zero widths have to be tested first: SOLID is the zero value of LineStyle, so an edge
    // without a line could otherwise pass for a solid one.
    return line.LineWidth == 0 && line.OuterLineWidth == 0 ? table::BorderLineStyle::NONE : line.LineStyle;
}

} // namespace

// One workbook is filled step by step, and later steps depend on the row and the sheet left by
// earlier ones. Fonts, alignment and borders are read on the live workbook; the values are checked
// at the end, in the saved file.
TEST(ExcelOutput, ExcelRulesValueFormsFontsBordersAndReplace)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));

    // The bare name is completed to the .xlt file in the templates folder, and its full path is
    // left in pcToolsPrint.
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    EXPECT_EQ(g.pcToolsPrint, root.templates(QStringLiteral("Реестр.xlt")));
    EXPECT_EQ(ui.notices, QStringList{QStringLiteral("Идет формирование файла")});

    // The step form moves the running row; the cell form is row then column; the address form takes
    // addresses and the template's names.
    g.pnExcelStr = 3;
    // The step is added before the write: row 3 plus step 1 gives 4, so 7 goes to A4. The step 0
    // below keeps row 4 and puts "x" into B4.
    EXPECT_TRUE(office::ExcelValue(1, QStringLiteral("A"), 7));
    EXPECT_EQ(g.pnExcelStr, 4);
    EXPECT_TRUE(office::ExcelValue(0, QStringLiteral("B"), QStringLiteral("x")));
    EXPECT_EQ(g.pnExcelStr, 4);
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A3"), QStringLiteral("Name")));
    // Row 3, column 5 is E3. Both count from 1, and the running row is not used.
    EXPECT_TRUE(office::ExcelValue(3, 5, QStringLiteral("по ячейке")));
    // This name leads to D1, where the text is looked for in the saved file.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Заголовок"), QStringLiteral("Печать отчета")));
    // Empty values leave the template's cell unless show-empty is set.
    EXPECT_TRUE(office::ExcelValue(4, 3, 0));
    EXPECT_TRUE(office::ExcelValue(5, 3, 0, {}, {}, {}, true));
    // A null value is empty too, so B7 still holds the template's text after the save.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("B7"), QVariant()));
    // "->" spreads a text one character a cell; the font then goes to the last of them.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("B6->"), QStringLiteral("12345"), 14));
    // The CR LF pair is stored as a single line feed, as the value read back shows.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A8"), QStringLiteral("строка1\r\nстрока2")));
    // A valid date comes back as the text "01.03.2024", day first and zero-padded. The invalid
    // date of the next write leaves A10 empty instead of putting some default date there.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A9"), QDate(2024, 3, 1)));
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A10"), QDate()));
    // A boolean is stored as a number: true is read back as 1.0.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A11"), true));
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A12"), 1234.5));
    // After the value come size 14, bold 1 and italic 0; "><" centres the text.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("D2"), QStringLiteral("Жирный"), 14, 1, 0, {},
                                   QStringLiteral("><")));
    // An argument given as {} is left out, so this call sets italic and right alignment and passes
    // no size or weight.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("D3"), QStringLiteral("Справа"), {}, {}, 1, {},
                                   QStringLiteral("R")));
    // "<->" shrinks the text to fit the cell instead of aligning it.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("D4"), QStringLiteral("Сжать"), {}, {}, {}, {},
                                   QStringLiteral("<->")));
    // A lowercase "c" is no alignment code: the write succeeds and the cell keeps its standard
    // justification.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("D5"), QStringLiteral("Нет"), {}, {}, {}, {},
                                   QStringLiteral("c")));

    EXPECT_FLOAT_EQ(cellProperty<float>("D2", "CharHeight"), 14);
    EXPECT_FLOAT_EQ(cellProperty<float>("D2", "CharWeight"), awt::FontWeight::BOLD);
    EXPECT_EQ(cellProperty<awt::FontSlant>("D2", "CharPosture"), awt::FontSlant_NONE);
    EXPECT_EQ(cellProperty<table::CellHoriJustify>("D2", "HoriJustify"), table::CellHoriJustify_CENTER);
    EXPECT_EQ(cellProperty<table::CellHoriJustify>("D3", "HoriJustify"), table::CellHoriJustify_RIGHT);
    EXPECT_EQ(cellProperty<awt::FontSlant>("D3", "CharPosture"), awt::FontSlant_ITALIC);
    EXPECT_TRUE(cellProperty<bool>("D4", "ShrinkToFit"));
    EXPECT_EQ(cellProperty<table::CellHoriJustify>("D5", "HoriJustify"), table::CellHoriJustify_STANDARD);
    EXPECT_FLOAT_EQ(cellProperty<float>("F6", "CharHeight"), 14);
    EXPECT_FLOAT_EQ(cellProperty<float>("E6", "CharHeight"), 10);

    // Borders: a digit for the frame, the inner vertical and the inner horizontal lines.
    EXPECT_TRUE(office::ExcelSelect(QStringLiteral("A20"), QStringLiteral("C20")));
    // With "210" the outer edges of A20:C20 are double and the lines between its columns solid.
    // The third digit has nothing to act on, since a single row has no inner horizontal line.
    EXPECT_TRUE(office::ExcelBorders(QStringLiteral("210")));
    EXPECT_EQ(edge("A20", "LeftBorder"), table::BorderLineStyle::DOUBLE);
    EXPECT_EQ(edge("A20", "TopBorder"), table::BorderLineStyle::DOUBLE);
    EXPECT_EQ(edge("B20", "BottomBorder"), table::BorderLineStyle::DOUBLE);
    EXPECT_EQ(edge("C20", "RightBorder"), table::BorderLineStyle::DOUBLE);
    // The right edges of A20 and B20 lie inside the block, so they take the second digit, not the
    // first.
    EXPECT_EQ(edge("A20", "RightBorder"), table::BorderLineStyle::SOLID);
    EXPECT_EQ(edge("B20", "RightBorder"), table::BorderLineStyle::SOLID);
    // The numeric form is row, column, row, column: 22, 1, 23, 1 is A22:A23.
    EXPECT_TRUE(office::ExcelSelect(22, 1, 23, 1));
    // Digits left out of the code mean no line: "2" draws the double frame, and the edge between
    // A22 and A23 stays empty.
    EXPECT_TRUE(office::ExcelBorders(QStringLiteral("2")));
    EXPECT_EQ(edge("A22", "TopBorder"), table::BorderLineStyle::DOUBLE);
    EXPECT_EQ(edge("A22", "BottomBorder"), table::BorderLineStyle::NONE);
    EXPECT_EQ(edge("A23", "BottomBorder"), table::BorderLineStyle::DOUBLE);
    // A block of one cell, B25, has no inner lines, so the frame digit alone decides its four
    // edges.
    EXPECT_TRUE(office::ExcelSelect(25, 2, 25, 2));
    EXPECT_TRUE(office::ExcelBorders(QStringLiteral("111")));
    EXPECT_EQ(edge("B25", "LeftBorder"), table::BorderLineStyle::SOLID);
    EXPECT_EQ(edge("B25", "BottomBorder"), table::BorderLineStyle::SOLID);

    // The placeholder rule: the exact bracketed text, inside longer texts too, nothing else.
    EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[период]"), QStringLiteral("май 2024")));

    // A sheet named in the address is selected and stays selected.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Итоги!A1"), QStringLiteral("итог")));
    // The running row is not tied to a sheet: it is still 4, so this text goes to B4 of the sheet
    // selected by the line above.
    EXPECT_TRUE(office::ExcelValue(0, QStringLiteral("B"), QStringLiteral("на итогах")));
    // Earlier messages are dropped so that the comparison below sees exactly the two refusals, in
    // their order.
    ui.messages.clear();
    // An unknown sheet and an unknown name are refused with different texts, and each returns
    // false. The workbook stays usable, as the save below shows.
    EXPECT_FALSE(office::ExcelValue(QVariant(), QStringLiteral("Нет такого!A1"), 1));
    EXPECT_FALSE(office::ExcelValue(QVariant(), QStringLiteral("НетИмени"), 1));
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("В книге нет листа «Нет такого»"),
                                       QStringLiteral("В книге нет ячейки или имени «НетИмени»")}));

    const QString out = root.path(QStringLiteral("реестр.xls"));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out)) << office::lastError().toStdString();
    const QStringList cells{"Форма!A4", "Форма!B4", "Форма!A3", "Форма!E3", "Форма!D1", "Форма!C4", "Форма!C5",
                            "Форма!B7", "Форма!B6", "Форма!C6", "Форма!F6", "Форма!A8", "Форма!A9", "Форма!A10",
                            "Форма!A11", "Форма!A12", "Форма!A1", "Форма!B2", "Форма!B3", "Итоги!A1", "Итоги!B4"};
    const std::map<QString, QVariant> got = readCalc(out, cells);
    // Numbers are expected as doubles and empty cells as a null QVariant, which differs from an
    // empty text and from 0.0.
    const std::map<QString, QVariant> expected{
        {"Форма!A4", 7.0},
        {"Форма!B4", "x"},
        {"Форма!A3", "Name"},
        {"Форма!E3", "по ячейке"},
        {"Форма!D1", "Печать отчета"},
        {"Форма!C4", 5.0},
        {"Форма!C5", 0.0},
        {"Форма!B7", "отчет"},
        {"Форма!B6", "1"},
        {"Форма!C6", "2"},
        {"Форма!F6", "5"},
        {"Форма!A8", "строка1\nстрока2"},
        {"Форма!A9", "01.03.2024"},
        {"Форма!A10", QVariant()},
        {"Форма!A11", 1.0},
        {"Форма!A12", 1234.5},
        {"Форма!A1", "Отчет за май 2024"},
        {"Форма!B2", "май 2024"},
        {"Форма!B3", "[периодический]"},
        {"Итоги!A1", "итог"},
        {"Итоги!B4", "на итогах"},
    };
    // at() throws for an address that was not passed to readCalc, so a new expectation has to be
    // added to both lists.
    for (const auto& [cell, value] : expected)
        EXPECT_EQ(got.at(cell), value) << cell.toStdString();
}

// The same calls as in the Excel test, with the results that differ once plOpenOffice is set:
// empty values, text spreading, fonts, sheet selection and borders.
TEST(ExcelOutput, CalcRules)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    // The flag has to be set before ExcelCreate, which picks the template and the starting notice
    // by it: the same bare name now finds the .ots file.
    g.plOpenOffice = true;
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.ots")), QStringLiteral("calc8_template"));

    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    EXPECT_EQ(ui.notices, QStringList{QStringLiteral("Запуск OpenOffice.org Calc. Ждите...")});
    g.pnExcelStr = 3;
    EXPECT_TRUE(office::ExcelValue(1, QStringLiteral("A"), 7));   // the step form writes here too
    EXPECT_EQ(g.pnExcelStr, 4);
    // C4 is expected to be null in the saved file, where the Excel rules keep the template's 5.
    // With show-empty set, C5 still gets its 0.
    EXPECT_TRUE(office::ExcelValue(4, 3, 0));                       // an empty value empties the cell
    EXPECT_TRUE(office::ExcelValue(5, 3, 0, {}, {}, {}, true));
    // The arrow does not spread the text here: B6 takes the whole "12345" and C6 stays empty. The
    // size 14 is ignored as well.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("B6->"), QStringLiteral("12345"), 14, 1));
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Итоги!A1"), QStringLiteral("итог")));
    EXPECT_TRUE(office::ExcelValue(0, QStringLiteral("B"), QStringLiteral("на первом"))); // back to the first sheet
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Заголовок"), QStringLiteral("Печать отчета")));
    // With show-empty set, false is written as 0.0 instead of emptying the cell.
    EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A11"), false, {}, {}, {}, true));
    EXPECT_FLOAT_EQ(cellProperty<float>("B6", "CharHeight"), 10);   // Calc takes no fonts

    // Calc draws a plain frame whatever the code; a two-address block is chosen as in Excel.
    EXPECT_TRUE(office::ExcelSelect(QStringLiteral("A20"), QStringLiteral("C21")));
    // Under the Excel rules "000" would mean no lines at all, which is why this code shows that
    // the digits are not consulted.
    EXPECT_TRUE(office::ExcelBorders(QStringLiteral("000")));
    EXPECT_NE(edge("A20", "LeftBorder"), table::BorderLineStyle::NONE);
    EXPECT_NE(edge("C21", "RightBorder"), table::BorderLineStyle::NONE);
    EXPECT_NE(edge("B21", "BottomBorder"), table::BorderLineStyle::NONE);
    // The right and bottom edges of A20 lie inside A20:C21, and the plain frame does not draw
    // them.
    EXPECT_EQ(edge("A20", "RightBorder"), table::BorderLineStyle::NONE);
    EXPECT_EQ(edge("A20", "BottomBorder"), table::BorderLineStyle::NONE);

    EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[период]"), QStringLiteral("май")));
    const QString out = root.path(QStringLiteral("реестр.ods"));
    // Naming a sheet does not narrow a save: the cells of the other sheet are read back from this
    // file too.
    ASSERT_TRUE(office::ExcelPrint(QStringLiteral("Итоги"), 0, QStringLiteral("Save"), out));
    const std::map<QString, QVariant> got =
        readCalc(out, {"Форма!A4", "Форма!C4", "Форма!C5", "Форма!B6", "Форма!C6", "Итоги!A1", "Форма!B4",
                       "Форма!D1", "Форма!A1", "Форма!B3", "Форма!A11"});
    const std::map<QString, QVariant> expected{
        {"Форма!A4", 7.0},          {"Форма!C4", QVariant()},       {"Форма!C5", 0.0},
        {"Форма!B6", "12345"},      {"Форма!C6", QVariant()},       {"Итоги!A1", "итог"},
        {"Форма!B4", "на первом"},  {"Форма!D1", "Печать отчета"}, {"Форма!A1", "Отчет за май"},
        {"Форма!B3", "[периодический]"}, {"Форма!A11", 0.0},
    };
    for (const auto& [cell, value] : expected)
        EXPECT_EQ(got.at(cell), value) << cell.toStdString();
    QFile zip(out);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    // An OpenDocument package begins with an uncompressed entry holding its media type. The zip
    // header and the entry name take 38 bytes and the type 46, so 100 bytes are enough to find it.
    EXPECT_TRUE(zip.read(100).contains("application/vnd.oasis.opendocument.spreadsheet"));

    // Without a template Calc opens the blank workbook of "Шаблоны", which must be there.
    ui.messages.clear();
    EXPECT_FALSE(office::ExcelCreate());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Шаблон ") + root.templates(QStringLiteral("Пустой.xlt")) +
                                      QStringLiteral(" не найден")});
    makeCalcTemplate(root.templates(QStringLiteral("Пустой.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));
    // A marker value: creating without a template name must leave pcToolsPrint as it was, unlike
    // creating with one.
    g.pcToolsPrint = QStringLiteral("прежний");
    ASSERT_TRUE(office::ExcelCreate());
    EXPECT_EQ(g.pcToolsPrint, QStringLiteral("прежний"));
    EXPECT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("пустой.ods"))));
    // The 5 in C4 comes from the template, so it proves that this file was opened and not a
    // workbook made from nothing.
    EXPECT_EQ(readCalc(root.path(QStringLiteral("пустой.ods")), {"Форма!C4"}).at("Форма!C4"), QVariant(5.0));
}

TEST(ExcelOutput, PreviewAndPrintOfOneSheet)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    makeCalcTemplate(root.templates(QStringLiteral("Форма.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));
    office::SessionOptions& options = office::Session::instance().options();

    // The extension may be given, and in capitals: the name still finds "Форма.xlt".
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Форма.XLT")));
    ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Итоги!A1"), QStringLiteral("итог")));
    // Without arguments the workbook is saved under TEMP, and the single message tells the path.
    ASSERT_TRUE(office::ExcelPrint());
    ASSERT_EQ(ui.messages.size(), 1u);
    const QString prefix = QStringLiteral("Документ сохранен в файл ");
    // This has to be an ASSERT: the path is cut out by the length of the prefix, so with another
    // text the checks after it would work on rubbish.
    ASSERT_TRUE(ui.messages[0].text.startsWith(prefix));
    const QString shown = ui.messages[0].text.mid(prefix.size());
    EXPECT_TRUE(shown.startsWith(root.path(QStringLiteral("TEMP/Форма_"))));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".xls")));
    EXPECT_EQ(readCalc(shown, {"Итоги!A1"}).at("Итоги!A1"), QVariant(QStringLiteral("итог")));

    // One sheet is printed, the one named or else the active one; the whole workbook prints more pages.
    auto pages = [&](const QVariant& sheet) {
        options.printToFile = root.path(QStringLiteral("print.ps"));
        // A file left by the previous run would be counted again if this run printed nothing.
        QFile::remove(options.printToFile);
        EXPECT_TRUE(office::ExcelCreate(QStringLiteral("Форма")));
        EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Итоги!A1"), QStringLiteral("итог")));
        // Writing to this sheet last makes it the active one. The run that names "Итоги" thus
        // prints a sheet that is not active, and the run with a null sheet prints this one.
        EXPECT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("Форма!A1"), QStringLiteral("форма")));
        EXPECT_TRUE(office::ExcelPrint(sheet, 1, QStringLiteral("To Print Prompt")));
        QFile ps(options.printToFile);
        EXPECT_TRUE(ps.open(QIODevice::ReadOnly));
        const QByteArray data = ps.readAll();
        // The options belong to the shared session, so the path is cleared to keep later prints
        // out of this file. In the count below "/Type/Page" also matches "/Type/Pages", hence the
        // subtraction: one page and one page tree give 2 - 1 = 1.
        options.printToFile.clear();
        // The generic printer writes PDF into a file: its page objects are counted.
        return data.count("/Type/Page") - data.count("/Type/Pages");
    };
    EXPECT_EQ(pages(QStringLiteral("Итоги")), 1);
    EXPECT_EQ(pages(QVariant()), 1);
}

// Columns inserted into the template push its cells and the values already written to the right;
// a chosen block merges into one cell.
TEST(ExcelOutput, InsertedColumnsPushTheTemplateRightAndABlockMerges)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    makeCalcTemplate(root.templates(QStringLiteral("Журнал.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Журнал")));
    // Row 1, column 5 is E1. It is written before the insertion, so it has to move along with the
    // template's cells.
    EXPECT_TRUE(office::ExcelValue(1, 5, QStringLiteral("записано")));
    // Two columns go in before column 3: C4 moves to E4 and E1 to G1, while B7, left of them,
    // stays.
    ASSERT_TRUE(office::ExcelInsertColumns(3, 2)) << office::lastError().toStdString();
    // A count of 0 succeeds and changes nothing, or the shift checked below would exceed two.
    // Columns count from 1, so column 0 is refused.
    EXPECT_TRUE(office::ExcelInsertColumns(3, 0));
    EXPECT_FALSE(office::ExcelInsertColumns(0, 1));
    EXPECT_TRUE(office::ExcelValue(8, 1, QStringLiteral("через три колонки")));
    // Row 8, columns 1 to 3: A8:C8. The text was written to A8, the cell whose content the merged
    // block shows.
    ASSERT_TRUE(office::ExcelSelect(8, 1, 8, 3));
    ASSERT_TRUE(office::ExcelMerge()) << office::lastError().toStdString();
    bool merged = false;
    EXPECT_TRUE(office::call([&](office::OfficeState& o) {
        Reference<util::XMergeable> block(o.oSheet->getCellRangeByName(office::ou(QStringLiteral("A8:C8"))),
                                          uno::UNO_QUERY_THROW);
        merged = block->getIsMerged();
    }));
    EXPECT_TRUE(merged);
    const QString out = root.path(QStringLiteral("журнал.xls"));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out)) << office::lastError().toStdString();
    // The live workbook goes down with the office, so the values below can only come from the
    // saved file.
    office::shutdownOffice();
    const std::map<QString, QVariant> got = readCalc(out, {"#1!C4", "#1!E4", "#1!E5", "#1!G1", "#1!E1", "#1!B7", "#1!A8"});
    // C4 and E1 must be empty: the old cells were moved, not copied.
    EXPECT_TRUE(got.at("#1!C4").isNull());
    EXPECT_DOUBLE_EQ(got.at("#1!E4").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(got.at("#1!E5").toDouble(), 6.0);
    EXPECT_EQ(got.at("#1!G1").toString(), "записано");
    EXPECT_TRUE(got.at("#1!E1").isNull());
    EXPECT_EQ(got.at("#1!B7").toString(), "отчет");
    EXPECT_EQ(got.at("#1!A8").toString(), "через три колонки");
}

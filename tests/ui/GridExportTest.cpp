// The grid's export to a spreadsheet through a real headless LibreOffice: the window's caption in
// A1, the headers in row 3, the rows from row 4 (all of them, or the marked ones), texts that look
// like times or formulas kept as text, dates as dd.mm.yyyy.
#include "OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "office/Office.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QDirIterator>
#include <QVBoxLayout>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;

// Fixture with a three-row cursor and a grid built over it, exported by a real office program. The
// rows are chosen so that the second and third are marked and all three hold a text that a
// spreadsheet might convert.
class GridExportTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        officetest::requireOffice();
        engine::Schema s;
        s.append(Field::make("Name", FieldType::Character, 20));
        s.append(Field::make("Note", FieldType::Character, 20));
        s.append(Field::make("Born", FieldType::Date));
        // Not shown in the grid. Its value decides whether a row belongs to a marked export.
        s.append(Field::make("GridForeColor", FieldType::Integer));
        engine::Alias* c = core::session().createCursor("VW_Export", s);
        ASSERT_NE(c, nullptr);
        // Colours are packed as red + green * 256 + blue * 65536, so white is 16777215 and the
        // marking colour 16747520. A white row counts as unmarked.
        const qint64 white = 16777215, marked = 0 + 140 * 256 + 255 * 65536;
        struct Row
        {
            const char* name;
            const char* note;
            QDate born;
            qint64 mark;
        } rows[] = {{"Андреев", "12:30", QDate(2001, 5, 9), white},
                    {"Борисов", "=1+1", QDate(), marked},
                    {"Васильев", "12:300", QDate(1999, 12, 31), marked}};
        for (const Row& r : rows)
            ASSERT_TRUE(c->append({{"Name", Value::text(r.name)}, {"Note", Value::text(r.note)},
                                   {"Born", Value::date(r.born)}, {"GridForeColor", Value::integer(r.mark)}}));
        c->goTop();
    }
    void TearDown() override
    {
        // The office is stopped while the data folder still exists, before the base tears down.
        office::shutdownOffice();
        UiTest::TearDown();
    }
    // The workbook the export left in the data root's TEMP folder.
    QString exported()
    {
        // Takes the first workbook found in either format. That is enough because a test exports
        // once. With no file the result is empty.
        QDirIterator it(dir.filePath("TEMP"), {"*.xls", "*.ods"}, QDir::Files);
        return it.hasNext() ? it.next() : QString();
    }
    // Builds a window with the grid, exports and drops both on return. The window title set here
    // is what arrives in A1. With `marked` true just the marked rows are exported.
    bool exportGrid(bool marked)
    {
        ui::oform w(QStringLiteral("ofrmExport"));
        w.setWindowTitle(QStringLiteral("Список для выгрузки"));
        auto* g = new ui::ogrid(&w, QStringLiteral("grdExport"));
        (new QVBoxLayout(&w))->addWidget(g);
        g->NameCommandButton.clear();
        g->addColumn("VW_Export.Name", "ФИО");
        g->addColumn("VW_Export.Note", "Примечание");
        g->addColumn("VW_Export.Born", "Дата рождения");
        g->setRecordSource("VW_Export");
        return g->Print(marked);
    }
};

TEST_F(GridExportTest, MarkedRowsGoBelowTheHeadersWithTextsKeptAsText)
{
    ASSERT_TRUE(exportGrid(true));
    const QString file = exported();
    ASSERT_FALSE(file.isEmpty());
    // "#1" addresses the first sheet, and the file is read back through the office, so the checks
    // see what a user would.
    const auto cells = officetest::readCalc(file, {"#1!A1", "#1!A3", "#1!B3", "#1!C3", "#1!A4", "#1!B4", "#1!C4",
                                                   "#1!A5", "#1!B5", "#1!C5", "#1!A6"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Список для выгрузки");
    EXPECT_EQ(cells.at("#1!A3").toString(), "ФИО");
    EXPECT_EQ(cells.at("#1!C3").toString(), "Дата рождения");
    EXPECT_EQ(cells.at("#1!A4").toString(), "Борисов");
    EXPECT_EQ(cells.at("#1!B4").toString(), "=1+1"); // a text, not a formula
    // An empty date may come back as no value or as an empty text. Both are accepted, but a
    // made-up date is not.
    EXPECT_FALSE(cells.at("#1!C4").isValid() && !cells.at("#1!C4").toString().isEmpty());
    EXPECT_EQ(cells.at("#1!B5").toString(), "12:300");
    EXPECT_EQ(cells.at("#1!C5").toString(), "31.12.1999");
    // Two marked rows fill rows 4 and 5, so row 6 must be empty.
    EXPECT_FALSE(cells.at("#1!A6").isValid()); // the unmarked row stays out
    EXPECT_EQ(core::session().alias("VW_Export")->recNo(), 1); // the pointer is back
}

TEST_F(GridExportTest, AllRowsAndATimeOfDayKeptAsWritten)
{
    ASSERT_TRUE(exportGrid(false));
    // Three rows take 4 to 6, so A6 holds the last one.
    const auto cells = officetest::readCalc(exported(), {"#1!A4", "#1!B4", "#1!A6"});
    EXPECT_EQ(cells.at("#1!A4").toString(), "Андреев");
    // Entered as if typed, this would become a time value. It has to stay the five characters of
    // the field.
    EXPECT_EQ(cells.at("#1!B4").toString(), "12:30");
    EXPECT_EQ(cells.at("#1!A6").toString(), "Васильев");
}

TEST_F(GridExportTest, NoMarkedRowStillGivesTheCaptionAndTheHeaders)
{
    engine::Alias* c = core::session().alias("VW_Export");
    // Repaints all rows white, which leaves none marked. The walk ends past the last row.
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) c->setField("GridForeColor", Value::integer(16777215));
    // An empty selection is not a failure: Print still returns true and writes a workbook.
    ASSERT_TRUE(exportGrid(true));
    const auto cells = officetest::readCalc(exported(), {"#1!A1", "#1!A3", "#1!A4"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Список для выгрузки");
    EXPECT_EQ(cells.at("#1!A3").toString(), "ФИО");
    EXPECT_FALSE(cells.at("#1!A4").isValid());
}

} // namespace

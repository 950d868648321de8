// The table-image editor's printout through a real headless LibreOffice: the title and comment
// on top, the headings in row 3, one row per field from row 4.
#include "OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "core/tools/TableImage.h"
#include "core/tools/ToolSettings.h"
#include "office/Office.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_textbox.h"
#include "ui/tools/EditStru.h"

#include <QDirIterator>
#include <QPushButton>

namespace {

// Fixture for an export that runs a real office program. The base is set up first and the office
// is asked for after it; TearDown goes the other way and stops the office before the base
// finishes. googletest calls TearDown after a failed ASSERT too, so the office is stopped in that
// case as well.
class EditStruPrintTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        officetest::requireOffice();
        core::tools::setSetting(core::tools::kPublicMasterKey, QString());
    }
    void TearDown() override
    {
        office::shutdownOffice();
        core::tools::clearSettings();
        UiTest::TearDown();
    }
};

TEST_F(EditStruPrintTest, StructureGoesToTheSpreadsheetFieldByField)
{
    const QString path = dir.filePath("IMAGE/Quorvel/PERSON.dbf");
    QDir().mkpath(QFileInfo(path).absolutePath());
    core::tools::TableImage t;
    t.path = path;
    t.fields = core::tools::newImageFields();
    const struct
    {
        const char *name, *type;
        int len, dec;
        const char* caption;
    } rows[] = {{"Id", "I", 4, 0, "Код"}, {"FIO", "C", 100, 0, " ФИО "}, {"Summa", "N", 12, 2, "Сумма"}};
    for (const auto& r : rows) {
        const int i = int(t.rows.size());
        // i is the row count before the insert, hence the index of the new row. The type goes in
        // with the blank row, so FIELD_TYPE is not set among the values below.
        t.insertBlank(i, QString::fromLatin1(r.type));
        t.setValue(i, "FIELD_NAME", QString::fromLatin1(r.name));
        t.setValue(i, "FIELD_LEN", double(r.len));
        t.setValue(i, "FIELD_DEC", double(r.dec));
        t.setValue(i, "CAPTION", QString::fromUtf8(r.caption));
    }
    t.setValue(0, "TABLE_NAME", QStringLiteral("Person"));
    // The blanks around this comment and around the FIO caption are there to show that the export
    // trims both: A2 and E5 are expected without them. Values for the whole table stand in row 0.
    t.setValue(0, "TABLE_CMT", QStringLiteral("  Правонарушители  "));
    QString error;
    ASSERT_TRUE(core::tools::writeImage(t, false, &error)) << error.toStdString();

    auto* w = new ui::EditStru;
    w->show();
    w->txtTable->setValue(engine::Value::text("PERSON"));
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    ASSERT_TRUE(w->isOpen());
    QTest::mouseClick(w->cmdExcel, Qt::LeftButton);
    // The export has to be finished when the click returns, as nothing waits for it here. The
    // search covers the TEMP folder itself, not its sub-folders, and accepts either extension.
    QDirIterator it(dir.filePath("TEMP"), {"*.xls", "*.ods"}, QDir::Files);
    ASSERT_TRUE(it.hasNext()) << office::lastError().toStdString();
    // Field i lands in sheet row 4 + i, so Id is in row 4, FIO in 5 and Summa in 6. A7 is read as
    // well, to show that nothing follows the last field.
    const auto cells = officetest::readCalc(it.next(), {"#1!A1", "#1!A2", "#1!A3", "#1!B3", "#1!C3", "#1!D3", "#1!E3",
                                                        "#1!A4", "#1!B4", "#1!A5", "#1!C5", "#1!E5", "#1!A6",
                                                        "#1!D6", "#1!A7"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Структура таблицы PERSON");
    EXPECT_EQ(cells.at("#1!A2").toString(), "Правонарушители");
    EXPECT_EQ(cells.at("#1!A3").toString(), "Name");
    EXPECT_EQ(cells.at("#1!B3").toString(), "Type");
    EXPECT_EQ(cells.at("#1!C3").toString(), "Len");
    EXPECT_EQ(cells.at("#1!D3").toString(), "Dec");
    EXPECT_EQ(cells.at("#1!E3").toString(), "Caption");
    EXPECT_EQ(cells.at("#1!A4").toString(), "Id");
    EXPECT_EQ(cells.at("#1!B4").toString(), "I");
    EXPECT_EQ(cells.at("#1!A5").toString(), "FIO");
    EXPECT_EQ(cells.at("#1!C5").toDouble(), 100);
    EXPECT_EQ(cells.at("#1!E5").toString(), "ФИО");
    EXPECT_EQ(cells.at("#1!A6").toString(), "Summa");
    EXPECT_EQ(cells.at("#1!D6").toDouble(), 2);
    EXPECT_FALSE(cells.at("#1!A7").isValid());
    w->close();
}

} // namespace

// A user's own workbook read through LibreOffice as the sheet shows it, and the visible opening of
// a document refused where the office can show no window.
#include "OfficeTestSupport.h"

#include "office/OpenDocument.h"

using namespace officetest;

TEST(OpenDocument, ReadsASheetOfAnExcelWorkbookAsItsShownTexts)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    // The workbook lies outside the templates folder, as a user's own file would.
    const QString book = root.path(QStringLiteral("дети.xls"));
    makeCalcTemplate(book, QStringLiteral("MS Excel 97"));
    QVector<QStringList> rows;
    QString error;
    ASSERT_TRUE(office::readSheetTexts(book, QStringLiteral("Форма"), &rows, &error)) << error.toStdString();
    // Stops the test before the fixed row numbers below could run past the end of the list.
    ASSERT_GE(rows.size(), 7);
    // Rows and columns count from 0, so row 1, column 1 is cell B2. value() gives an empty string
    // when a row is shorter than asked.
    EXPECT_EQ(rows.at(0).value(0), QStringLiteral("Отчет за [период]"));
    EXPECT_EQ(rows.at(1).value(0), QString()) << "columns keep their letters from A on";
    EXPECT_EQ(rows.at(1).value(1), QStringLiteral("[период]"));
    EXPECT_EQ(rows.at(3).value(2), QStringLiteral("5")) << "a number as the sheet shows it";
    EXPECT_EQ(rows.at(6).value(1), QStringLiteral("отчет"));
    EXPECT_EQ(openDocumentCount(), 0) << "the workbook is closed again";

    // A missing sheet fails with an error that names it; a missing file fails as well.
    EXPECT_FALSE(office::readSheetTexts(book, QStringLiteral("Нет такого"), &rows, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Нет такого")));
    EXPECT_FALSE(
        office::readSheetTexts(root.path(QStringLiteral("нет.xls")), QStringLiteral("Форма"), &rows, &error));
}

TEST(OpenDocument, AHeadlessOfficeShowsNoDocument)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    const QString book = root.path(QStringLiteral("книга.xls"));
    makeCalcTemplate(book, QStringLiteral("MS Excel 97"));
    QString error;
    EXPECT_FALSE(office::openVisibleDocument(book, &error));
    EXPECT_FALSE(error.isEmpty());
    // The refusal must not leave a document open behind it.
    EXPECT_EQ(openDocumentCount(), 0);
}

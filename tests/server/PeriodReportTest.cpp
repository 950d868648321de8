// The period report dialog on the private MariaDB: the month it proposes, the own organisation's
// cursor it opens and closes, the rows of the period (both ends included) read with the dates
// bound, the workbook filled at the template's named cells and rows from row 8 (read back from the
// saved file in a real headless LibreOffice), and a refused query shown instead of an empty
// workbook.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "office/OpenDocument.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/prnforperiod.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

using engine::Value;
using servertest::ServerUiTest;
using namespace com::sun::star;
using com::sun::star::uno::Reference;
using office::ou;

namespace {

// The template maker names the sheet with this text, puts it into both named ranges and the test
// reads the saved workbook by it, so the three must stay the same.
const QString kSheet = QStringLiteral("Отчет");
const QString kHeadingKept = QStringLiteral("шапка шаблона");

// A spreadsheet template: "Заголовок" on A1 and "Период" on A2 of the sheet "Отчет", a heading
// text in A5 that the report must leave alone.
bool makePeriodTemplate(const QString& file, QString* error)
{
    // UNO_QUERY_THROW raises an exception when an object lacks the wanted interface, so a failed
    // step ends the lambda instead of going on with an empty reference.
    return office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(QStringLiteral("private:factory/scalc")), ou(QStringLiteral("_blank")), 0,
                office::props({office::prop("Hidden", uno::Any(true))}));
            Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
            Reference<container::XNamed>(sheets->getByIndex(0), uno::UNO_QUERY_THROW)->setName(ou(kSheet));
            Reference<table::XCellRange> cells(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
            // UNO takes the column first and counts from zero, so (0, 4) is A5.
            Reference<text::XText>(cells->getCellByPosition(0, 4), uno::UNO_QUERY_THROW)->setString(ou(kHeadingKept));
            Reference<sheet::XNamedRanges> ranges(
                Reference<beans::XPropertySet>(doc, uno::UNO_QUERY_THROW)
                    ->getPropertyValue(ou(QStringLiteral("NamedRanges"))),
                uno::UNO_QUERY_THROW);
            // The content is an absolute address, here $'Отчет'.$A$1. The CellAddress (sheet,
            // column, row) is the base for relative references, so it does not shift this range.
            ranges->addNewByName(ou(QStringLiteral("Заголовок")), ou(QStringLiteral("$'%1'.$A$1").arg(kSheet)),
                                 table::CellAddress(0, 0, 0), 0);
            ranges->addNewByName(ou(QStringLiteral("Период")), ou(QStringLiteral("$'%1'.$A$2").arg(kSheet)),
                                 table::CellAddress(0, 0, 1), 0);
            // The filter must write the Excel 97 template format, to agree with the .xlt name that
            // templateFile() gives. FullyEncoded percent-encodes the Cyrillic letters of the path
            // for the URL.
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(ou(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)),
                             office::props({office::prop("FilterName",
                                                         uno::Any(ou(QStringLiteral("MS Excel 97 Vorlage/Template")))),
                                            office::prop("Overwrite", uno::Any(true))}));
            // Passing true hands ownership to whoever vetoes the close, who must then close the
            // document later.
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        60000, error);
}

class PeriodReport : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        // createUser returns the name to log on with, so it is kept for logOn at the end of SetUp.
        user = db.createUser("clerk", "pw");
        // The order's number and date are text columns here, so '007' can keep its zeros, while
        // the other dates are real DATE values that the report has to format.
        ASSERT_TRUE(db.exec("CREATE TABLE Prikaz (Famil VARCHAR(30), Imya VARCHAR(30), Otches VARCHAR(30), "
                            "NomerPrikaz VARCHAR(10), DataPrikaz VARCHAR(10), `Begin` DATE, `End` DATE, "
                            "`Day` INT, Period_Begin DATE, Period_End DATE, WidVarlenName VARCHAR(50))"));
        ASSERT_TRUE(db.exec("CREATE VIEW VW_Prikaz3 AS SELECT * FROM Prikaz"));
        // For March 2026 the rows probe the edges: Петров and Алексеев begin on the first day,
        // Иванов on the last, Сидоров one day too late. They are inserted out of the expected
        // order, and ' основной ' has blanks to be trimmed.
        ASSERT_TRUE(db.exec(
            "INSERT INTO Prikaz VALUES "
            "('Петров', 'Пётр', 'П', NULL, NULL, '2026-03-01', '2026-03-14', 14, '2025-03-01', '2026-02-28', NULL), "
            "('Иванов', 'Иван', 'И', '12', '02.03.2026', '2026-03-31', '2026-04-27', 28, '2025-01-01', "
            "'2025-12-31', ' основной '), "
            "('Сидоров', 'С', 'С', '1', NULL, '2026-04-01', '2026-04-10', 10, NULL, NULL, 'учебный'), "
            "('Алексеев', 'А', 'А', '007', '01.03.2026', '2026-03-01', '2026-03-05', 5, NULL, NULL, 'учебный')"));
        logOn(user, "pw", "");
    }
    // The office for the workbook tests: headless; false when it is not on this machine.
    static bool officeHere()
    {
        // The display option is set even when the answer is false, and it has to be set before the
        // first office run, so the workbook test calls this before it makes the template.
        office::Session::instance().options().display = office::SessionOptions::Display::Headless;
        return QFileInfo(QStringLiteral(QUORVEL_LO_PROGRAM_DIR "/soffice")).isExecutable();
    }
    QString templateFile() const
    {
        // The folder is made on request because storeToURL writes into it; mkpath also succeeds
        // when it already exists.
        QDir(dir.path()).mkpath(QStringLiteral("Шаблоны"));
        return dir.filePath(QStringLiteral("Шаблоны/Период.xlt"));
    }
    QString user;
};

} // namespace

// The expected range is worked out from today's date, with daysInMonth giving the last day: in
// February of a leap year the second date is the 29th.
TEST_F(PeriodReport, ProposesTheCurrentMonth)
{
    ui::prnforperiod f;
    f.show();
    uitest::screenshot(&f, "PeriodReport");
    EXPECT_EQ(f.windowTitle(), "Печать отчета за период");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f.txtDate1->Value().toDate(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(f.txtDate2->Value().toDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(f.Inscription1->text(), "За период");
    // A missing property would give an invalid QVariant, which reads as false, so this also proves
    // that the dialog has the property.
    EXPECT_TRUE(f.property("OpenMyOrgan").toBool());
    EXPECT_NE(core::session().alias("MyOrgan"), nullptr);
}

TEST_F(PeriodReport, ReadsTheRowsOfThePeriodBothEndsIncluded)
{
    {
        // The inner block ends the dialog's life before the last check, which looks for what its
        // destructor leaves behind.
        ui::prnforperiod f;
        f.txtDate1->setValue(Value::date(QDate(2026, 3, 1)));
        f.txtDate2->setValue(Value::date(QDate(2026, 3, 31)));
        ASSERT_TRUE(f.readRows());
        engine::Alias* c = core::session().alias(ui::prnforperiod::kRowsCursor);
        ASSERT_NE(c, nullptr);
        QStringList names;
        for (c->goTop(); !c->eof(); c->skip())
            names << c->field("Famil").toString();
        // Иванов is in although his leave ends on 27 April, because it begins on 31 March.
        // Алексеев comes before Петров, who begins on the same day and was inserted earlier.
        EXPECT_EQ(names, (QStringList{"Алексеев", "Петров", "Иванов"}));
    }
    EXPECT_EQ(core::session().alias("MyOrgan"), nullptr) << "the dialog closes what it opened";
}

// The workbook: the two named cells, the rows from row 8 in the period's order (dates as
// dd.mm.yyyy, nulls left empty, digit texts kept), the template's own heading untouched.
TEST_F(PeriodReport, FillsTheNamedCellsAndTheRowsFromRowEight)
{
    if (!officeHere()) GTEST_SKIP() << "LibreOffice is not installed here";
    QString error;
    ASSERT_TRUE(makePeriodTemplate(templateFile(), &error)) << error.toStdString();
    ui::prnforperiod f;
    f.txtDate1->setValue(Value::date(QDate(2026, 3, 1)));
    f.txtDate2->setValue(Value::date(QDate(2026, 3, 31)));
    // The name has neither folder nor extension, yet it must lead to the file that templateFile()
    // names, Шаблоны/Период.xlt.
    f.cmdExcel->NameXLT = QStringLiteral("Период");
    const QString out = dir.filePath(QStringLiteral("period.xls"));
    f.cmdExcel->NameFile = out;
    f.show();
    // The button is found by its object name and clicked with the mouse, so its own handler runs
    // on the shown dialog.
    QTest::mouseClick(f.findChild<QWidget*>("cmdExcel"), Qt::LeftButton);
    // Checked before the file, so that when the export fails the log carries the text the user
    // would have seen.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(core::session().alias(ui::prnforperiod::kRowsCursor), nullptr) << "the rows' cursor is closed";

    QVector<QStringList> rows;
    ASSERT_TRUE(office::readSheetTexts(out, kSheet, &rows, &error)) << error.toStdString();
    // Rows and columns count from 1 as on the sheet, so cell(8, 10) reads rows[7][9]. A place
    // beyond what was read gives an empty string, which compares equal to "".
    auto cell = [&](int row, int column) {
        return row - 1 < rows.size() && column - 1 < rows[row - 1].size() ? rows[row - 1][column - 1] : QString();
    };
    EXPECT_EQ(cell(1, 1), "Печать отчета");
    EXPECT_EQ(cell(2, 1), "За период с 01 марта 2026 г. по 31 марта 2026 г.");
    EXPECT_EQ(cell(5, 1), kHeadingKept);
    EXPECT_EQ(cell(7, 1), QString()) << "nothing above row 8";
    // The columns are the running number, the three name parts joined by blanks, the order's
    // number and date, begin, end, days, the two period dates and the kind. Петров's five NULL
    // fields must come out as empty texts.
    const QStringList expected[] = {
        {"1", "Алексеев А А", "007", "01.03.2026", "01.03.2026", "05.03.2026", "5", "", "", "учебный"},
        {"2", "Петров Пётр П", "", "", "01.03.2026", "14.03.2026", "14", "01.03.2025", "28.02.2026", ""},
        {"3", "Иванов Иван И", "12", "02.03.2026", "31.03.2026", "27.04.2026", "28", "01.01.2025", "31.12.2025",
         "основной"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(cell(8 + r, c + 1), expected[r][c]) << "row " << 8 + r << " column " << c + 1;
    // Three rows from row 8 fill rows 8 to 10, so row 11 is the first that must be empty.
    EXPECT_EQ(cell(11, 1), QString()) << "the April row is outside the period";
}

// A refused query is shown with the server's message and makes no workbook at all.
TEST_F(PeriodReport, RefusedQueryIsShownAndMakesNoWorkbook)
{
    // The table Prikaz stays; dropping the view alone is enough to make the server refuse the
    // dialog's query.
    ASSERT_TRUE(db.exec("DROP VIEW VW_Prikaz3"));
    ui::prnforperiod f;
    // No template is made and officeHere() is not called, so the test also runs without
    // LibreOffice. The single message expected has to come from the query.
    f.cmdExcel->NameXLT = QStringLiteral("Период");
    const QString out = dir.filePath(QStringLiteral("refused.xls"));
    f.cmdExcel->NameFile = out;
    f.show();
    QTest::mouseClick(f.findChild<QWidget*>("cmdExcel"), Qt::LeftButton);
    // An assertion, because first() below needs a list that is not empty.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(ui::prnforperiod::kQueryFailed)) << ui.messages.first().toStdString();
    // The server's text may give the view's name in another letter case, so the case is ignored.
    EXPECT_TRUE(ui.messages.first().contains("VW_Prikaz3", Qt::CaseInsensitive)) << ui.messages.first().toStdString();
    EXPECT_EQ(ui.titles.first(), "Ошибка");
    EXPECT_FALSE(QFile::exists(out)) << "no empty workbook";
}

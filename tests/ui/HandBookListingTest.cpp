// The handbook's listing through a real headless LibreOffice: the caption in A1, the headers in
// row 3 with two blanks on each side, one row per undeleted row from row 4 in the grid's order
// and type filter, texts kept as text; an empty table still gives the caption and the headers.
// The office tests' support first: it prints QStrings in failures for both.
#include "OfficeTestSupport.h"

#include "HandBookSupport.h"

#include "office/Office.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/manipulatedbf.h"

#include <QDirIterator>

namespace {

using namespace hbtest;

class HandBookListingTest : public HandBookTest
{
  protected:
    void SetUp() override
    {
        HandBookTest::SetUp();
        officetest::requireOffice();
    }
    void TearDown() override
    {
        office::shutdownOffice();
        HandBookTest::TearDown();
    }
    // The listing saved as a workbook through the print object's step.
    QString saveListing(ui::handbook* w)
    {
        const QString file = dir.filePath("listing.xls");
        EXPECT_TRUE(w->Prn->Actions({QStringLiteral("Save"), file}).toBool())
            << office::lastError().toStdString();
        return file;
    }
};

TEST_F(HandBookListingTest, AThousandStreetsAreListedInOrderAndReadBack)
{
    QVector<QStringList> rows;
    for (int i = 1000; i >= 1; --i)
        rows.append(QStringList{i % 2 ? "Пермь" : "Кунгур", QString("Улица %1").arg(i, 4, 10, QChar('0'))});
    rows.append(QStringList{"Пермь", "=1+1"});
    rows.append(QStringList{"Пермь", "Удалённая"});
    {
        engine::Alias* a = core::session().alias("HB_Street");
        QVector<QVector<Value>> values;
        qint64 id = 1;
        for (const QStringList& r : rows)
            values.append({Value::integer(id++), Value::text(r[0]), Value::text(r[1])});
        ASSERT_TRUE(a->appendRows(values));
        ASSERT_TRUE(a->go(a->recCount()) && a->deleteRow());
        ASSERT_EQ(a->commit(), engine::CommitResult::Ok);
    }
    ui::handbook* w = openEditor("HB_Street");
    ASSERT_NE(w, nullptr);
    const QString file = saveListing(w);
    const auto cells = officetest::readCalc(file, {"#1!A1", "#1!A3", "#1!B3", "#1!A4", "#1!B4", "#1!B5",
                                                   "#1!B1004", "#1!A1004", "#1!B1005", "#1!C4"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Улицы");
    EXPECT_EQ(cells.at("#1!A3").toString(), "  Нас.пункт  ");
    EXPECT_EQ(cells.at("#1!B3").toString(), "  Наименование  ");
    // In name order: the text that looks like a formula first, kept as text.
    EXPECT_EQ(cells.at("#1!B4").toString(), "=1+1");
    EXPECT_EQ(cells.at("#1!A4").toString(), "Пермь");
    EXPECT_EQ(cells.at("#1!B5").toString(), "Улица 0001");
    EXPECT_EQ(cells.at("#1!B1004").toString(), "Улица 1000");
    EXPECT_EQ(cells.at("#1!A1004").toString(), "Кунгур");
    EXPECT_FALSE(cells.at("#1!B1005").isValid()); // the marked row is left out
    EXPECT_FALSE(cells.at("#1!C4").isValid());
}

TEST_F(HandBookListingTest, TheTypeFilterLimitsTheListingAndAnEmptyTableGivesTheHeaders)
{
    addRows("HB_Street", {"Town", "Name"}, {{"Пермь", "Ленина"}, {"Кунгур", "Гоголя"}});
    struct Case
    {
        QString town;
        QVariant firstRow;
    };
    const Case cases[] = {{"Кунгур", "Гоголя"}, {"Чусовой", QVariant()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town.toStdString());
        QObject box;
        QString file;
        uitest::whenModal([&](QWidget* m) {
            ui::handbook* w = modalHandbook(m);
            ASSERT_NE(w, nullptr);
            file = saveListing(w);
            QTest::keyClick(w->ogHandBook, Qt::Key_F10);
        });
        ui::openForm("HandBook",
                     {"HB_Street", c.town, QVariant(), ui::receiverArg(&box), "Name", QVariant(), "Town"});
        const auto cells = officetest::readCalc(file, {"#1!A1", "#1!B3", "#1!B4", "#1!B5"});
        EXPECT_EQ(cells.at("#1!A1").toString(), "Улицы");
        EXPECT_EQ(cells.at("#1!B3").toString(), "  Наименование  ");
        EXPECT_EQ(cells.at("#1!B4").toString(), c.firstRow.toString());
        EXPECT_FALSE(cells.at("#1!B5").isValid());
    }
}

TEST_F(HandBookListingTest, ThePreviewButtonExportsTheGridAsItShowsTheRows)
{
    addRows("HB_Street", {"Town", "Name"}, {{"Пермь", "Ленина"}, {"Кунгур", "Гоголя"}});
    ui::handbook* w = openEditor("HB_Street");
    ASSERT_NE(w, nullptr);
    w->cmgManipulateDbf->cmbPreview->click();
    QDirIterator it(dir.filePath("TEMP"), {"*.xls", "*.ods"}, QDir::Files);
    ASSERT_TRUE(it.hasNext());
    const auto cells = officetest::readCalc(it.next(), {"#1!A1", "#1!B3", "#1!B4", "#1!B5", "#1!B6"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Улицы");
    EXPECT_EQ(cells.at("#1!B3").toString(), "Наименование");
    EXPECT_EQ(cells.at("#1!B4").toString(), "Гоголя");
    EXPECT_EQ(cells.at("#1!B5").toString(), "Ленина");
    EXPECT_FALSE(cells.at("#1!B6").isValid());
    EXPECT_FALSE(core::globals().plShowExit);
}

} // namespace

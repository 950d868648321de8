// The summator as a user drives it: Ctrl+clicks and Ctrl+Shift+clicks on grid cells of windows
// built on the base form, the list window with its total, adding and removing amounts, and an
// amount too large for the list.
#include "UiTestSupport.h"

#include "ui/forms/Summator.h"

#include <QPushButton>
#include <QTableView>

namespace {

using namespace uitest;

// Ten people whose Summa is ten times their row number, so a list of amounts tells directly which
// rows were taken. `host` stands for any window built on the base form.
class SummatorTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerToolkitForms();
        QStringList names;
        for (int i = 1; i <= 10; ++i) names << QStringLiteral("Лицо %1").arg(i);
        addPeople(names);
        engine::Alias* p = core::session().alias("People");
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(p->go(i));
            ASSERT_TRUE(p->setField("Summa", engine::Value::number(i * 10)));
            // Each amount is committed before the pointer moves to the next row.
            ASSERT_TRUE(core::UpdateRecord(*p));
        }
        host = new ui::oform("ofrmHost");
        host->show();
    }
    void TearDown() override
    {
        // A window left open by a test is released here, before the base class tears down what it
        // works on.
        if (ui::SummatorForm* w = ui::openSummatorWindow()) w->Release();
        UiTest::TearDown();
    }
    // A click on row `row` of a grid over People in the column `field`.
    void click(ui::oform* f, int shift, qint64 row, const char* field = "Summa")
    {
        // The pointer is put on the row first, as a real click in the grid would do, because the
        // value passed on is read from the current row.
        engine::Alias* p = core::session().alias("People");
        ASSERT_TRUE(p->go(row));
        // The arguments are the button (1 left, 2 right), the keys held (2 Ctrl, 3 Ctrl+Shift) and
        // the cell with its value.
        f->Summator(1, shift, {"People", field, row, p->field(field)});
    }
    // Reads the amounts from the summator's cursor in list order, leaving out deleted rows. With
    // no cursor open the result is empty. The walk moves the cursor's pointer, so tests select a
    // grid row again before acting on it.
    static QList<double> list()
    {
        QList<double> out;
        engine::Alias* s = core::session().alias(ui::SummatorForm::kCursor);
        if (!s) return out;
        for (bool ok = s->goTop(); ok && !s->eof(); ok = s->skip(1))
            if (!s->isDeleted()) out << s->field("Summa").toDouble();
        return out;
    }
    ui::oform* host = nullptr;
};

// The pick takes 30 and anchors at row 3; the run then adds rows 4 to 6 and not row 3 again,
// giving 180. The run clears the anchor, so the next one starts at row 1 and adds 10 to 80, which
// is 360 over eight rows. Rows already in the list are added once more, hence 12.
TEST_F(SummatorTest, ASinglePickThenARunAddsTheRowsAfterTheAnchor)
{
    click(host, 2, 3);
    click(host, 3, 6);
    EXPECT_EQ(list(), (QList<double>{30, 40, 50, 60}));
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 180);
    EXPECT_EQ(host->SummatorRow, 0);
    click(host, 3, 8); // no anchor: from the first row
    EXPECT_EQ(list().size(), 12);
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 180 + 360);
    ui::SummatorForm* w = ui::openSummatorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Сумматор");
    EXPECT_EQ(w->list()->model()->rowCount(), 12);
    screenshot(w, "SummatorTest_Window");
    // The pointer of the clicked table stays on the clicked row.
    EXPECT_EQ(core::session().alias("People")->recNo(), 8);
}

// Numbers are taken whatever their value, text only when it reads as a nonzero number with a
// decimal comma; dates and logical values are passed over.
TEST_F(SummatorTest, WhatAPickTakes)
{
    engine::Alias* p = core::session().alias("People");
    ASSERT_TRUE(p->go(1));
    host->Summator(1, 2, {"People", "Summa", 1, engine::Value::number(0)}); // a zero number counts
    host->Summator(1, 2, {"People", "Code", 1, engine::Value::text("0,00")}); // a zero text does not
    host->Summator(1, 2, {"People", "Code", 1, engine::Value::text("12,5")});
    host->Summator(1, 2, {"People", "Born", 1, engine::Value::date(QDate(2020, 1, 1))});
    host->Summator(1, 2, {"People", "Minor", 1, engine::Value::logical(true)});
    host->Summator(2, 2, {"People", "Summa", 1, engine::Value::number(5)}); // right button
    host->Summator(1, 0, {"People", "Summa", 1, engine::Value::number(5)}); // no Ctrl
    EXPECT_EQ(list(), (QList<double>{0, 12.5}));
}

TEST_F(SummatorTest, ARunAboveTheAnchorAddsNothingButClearsItAndShowsTheWindow)
{
    click(host, 2, 6);
    // Releasing the window drops the list with its first 60, so the second pick starts a new one
    // and the final list holds a single 60.
    ui::openSummatorWindow()->Release();
    click(host, 2, 6);
    click(host, 3, 4);
    EXPECT_EQ(list(), QList<double>{60});
    EXPECT_EQ(host->SummatorRow, 0);
    EXPECT_NE(ui::openSummatorWindow(), nullptr);
}

// The anchors have to be separate here: measured from row 5 of the other window, a run to row 4
// would add nothing, while from the host's own row 2 it adds 30 and 40.
TEST_F(SummatorTest, TwoWindowsShareTheListAndKeepTheirAnchors)
{
    ui::oform other("ofrmOther");
    other.show();
    click(host, 2, 2);
    click(&other, 2, 5);
    click(host, 3, 4);
    EXPECT_EQ(list(), (QList<double>{20, 50, 30, 40}));
    EXPECT_EQ(other.SummatorRow, 5);
}

// F6 adds a row with zero, F8 removes the current row, and the global total follows each change:
// 10 + 20 + 0, then 20 without the first row, then 27.5 once the zero becomes 7,5.
TEST_F(SummatorTest, TheWindowAddsRemovesAndStartsAnewAfterClosing)
{
    click(host, 2, 1);
    click(host, 2, 2);
    ui::SummatorForm* w = ui::openSummatorWindow();
    ASSERT_NE(w, nullptr);
    QTableView* grid = w->list();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F6);
    EXPECT_EQ(list(), (QList<double>{10, 20, 0}));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_EQ(list(), (QList<double>{20, 0}));
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 20);
    // An amount is corrected in its cell.
    grid->model()->setData(grid->model()->index(1, 0), "7,5");
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 27.5);
    auto* del = w->findChild<QPushButton*>("cmdDel");
    ASSERT_NE(del, nullptr);
    // The signal is emitted directly in place of a simulated right click.
    emit del->customContextMenuRequested({}); // a right click removes everything
    EXPECT_TRUE(list().isEmpty());
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 0);
    w->close();
    // Closing the window also closes its cursor, so the next pick begins an empty list rather than
    // adding to the old one.
    EXPECT_EQ(core::session().alias(ui::SummatorForm::kCursor), nullptr);
    click(host, 2, 3);
    EXPECT_EQ(list(), QList<double>{30});
}

// The text parses as a number with eleven digits before the comma. It must be refused whole: one
// message, and both the list and the total stay at the 5 picked before it.
TEST_F(SummatorTest, AnAmountTooLargeForTheListIsRefusedWithAMessage)
{
    engine::Alias* p = core::session().alias("People");
    ASSERT_TRUE(p->go(1));
    host->Summator(1, 2, {"People", "Summa", 1, engine::Value::number(5)});
    host->Summator(1, 2, {"People", "Code", 1, engine::Value::text("12345678901,5")});
    EXPECT_EQ(list(), QList<double>{5});
    EXPECT_EQ(ui.messages, QStringList{ui::SummatorForm::kTooLarge});
    EXPECT_DOUBLE_EQ(core::globals().pnSummator, 5);
}

// Opened without a pick, the list would have no row to type into, so it starts with a zero amount.
TEST_F(SummatorTest, OpenedByItselfTheListHoldsOneZero)
{
    ui::openForm("Summator");
    EXPECT_EQ(list(), QList<double>{0});
    ASSERT_NE(ui::openSummatorWindow(), nullptr);
}

} // namespace

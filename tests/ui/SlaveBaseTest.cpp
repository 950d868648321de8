// The detail rows of a master row as the user edits them: adding a row linked to the master,
// deleting after a question and restoring, the master's total kept and painted red while the
// check fails, the buttons closed on a deleted master or a closed month, and the keys.
#include "UiTestSupport.h"

#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/slavebase.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

// A master window with one detail container. Both aliases have to be open and standing on their
// rows before it is built, because the constructor already runs the container's Init.
class MasterHost : public ui::oform
{
  public:
    MasterHost() : ui::oform(QStringLiteral("ofrmMaster"))
    {
        setWindowTitle(QStringLiteral("Договор"));
        NameBase = QStringLiteral("Master");
        auto* l = new QVBoxLayout(this);
        // Owned by the window through its parent, so the pointer kept here is never deleted by
        // hand.
        details = new ui::slavebase(this, QStringLiteral("cntPay"));
        details->NameBase = QStringLiteral("Pay");
        details->txtCaption->setText(QStringLiteral("Платежи по договору"));
        details->ogGrid->addColumn(QStringLiteral("Pay.Sum"), QStringLiteral("Сумма"), 100, 1);
        details->ogGrid->addColumn(QStringLiteral("Pay.Note"), QStringLiteral("Примечание"), 220);
        // Counts the calls of the container's error hook, which comes when a recalculated total
        // fails the check.
        details->FoundError = [this] { ++foundErrors; };
        l->addWidget(details);
        // Comes after the alias name, the columns and the hook are set, so that Init finds the
        // container fully described.
        details->Init();
        resize(480, 300);
    }
    ui::slavebase* details;
    int foundErrors = 0;
};

// Two masters whose stored totals agree with their details: 60 + 40 = 100 for the first and 5 for
// the second. The tests begin with a passing check and a black total.
class SlaveBaseTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        engine::Schema master;
        master.append(Field::make("Id", FieldType::Integer));
        master.append(Field::make("Name", FieldType::Character, 30));
        master.append(Field::make("Summa", FieldType::Numeric, 12, 2));
        master.append(Field::make("SumPay", FieldType::Numeric, 12, 2));
        ASSERT_TRUE(db->createTable("Master", master));
        engine::Schema pay;
        pay.append(Field::make("Id", FieldType::Integer));
        pay.append(Field::make("IdMaster", FieldType::Integer));
        pay.append(Field::make("Sum", FieldType::Numeric, 12, 2));
        pay.append(Field::make("Note", FieldType::Character, 30));
        ASSERT_TRUE(db->createTable("Pay", pay));
        for (const char* t : {"Master", "Pay"}) {
            engine::Alias* a = s.use(t);
            ASSERT_NE(a, nullptr);
            // Row buffering lets the tests tell a saved change from a pending one through
            // hasPendingChange().
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        ASSERT_TRUE(masterAlias()->appendRows(
            {{Value::integer(1), Value::text("Первый"), Value::number(100), Value::number(100)},
             {Value::integer(2), Value::text("Второй"), Value::number(5), Value::number(5)}}));
        ASSERT_TRUE(payAlias()->appendRows(
            {{Value::integer(1), Value::integer(1), Value::number(60), Value::text("аванс")},
             {Value::integer(2), Value::integer(1), Value::number(40), Value::text("остаток")},
             {Value::integer(3), Value::integer(2), Value::number(5), Value::text("взнос")}}));
        // Must follow the appends, since it looks up the master row and filters its details.
        standOn(1);
    }
    engine::Alias* masterAlias() { return core::session().alias("Master"); }
    engine::Alias* payAlias() { return core::session().alias("Pay"); }
    // The master row and its details, as the window limits them.
    void standOn(qint64 id)
    {
        ASSERT_TRUE(masterAlias()->locate("Id = ?", {Value::integer(id)}));
        // The filter is what limits the grid and count() to one master's details. A test that
        // changes master has to go through standOn, or the details of the former one would stay.
        ASSERT_TRUE(payAlias()->setFilter("IdMaster = ?", {Value::integer(id)}));
        payAlias()->goTop();
    }
    static QColor totalColour(ui::slavebase* d)
    {
        // The total box is read in its disabled colours, so the Disabled group is the one asked
        // for; the Active group could hold another colour.
        return d->txtShowItog->palette().color(QPalette::Disabled, QPalette::Text);
    }
    static void activate(QWidget* w)
    {
        w->show();
        // A widget has the keyboard focus only in an active window, so tests that check or rely on
        // focus must wait for this first.
        QApplication::setActiveWindow(w);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

TEST_F(SlaveBaseTest, DeletingAfterTheQuestionRecomputesTheTotalAndRestoringPutsItBack)
{
    MasterHost w;
    activate(&w);
    screenshot(&w, "SlaveBaseTest_Details");
    ui::ogrid* grid = w.details->ogGrid;
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(totalColour(w.details), QColor(0, 0, 0));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down); // the 40 row
    ASSERT_DOUBLE_EQ(payAlias()->field("Sum").toDouble(), 40);

    // Answers are queued before the key that raises the question. A refusal must leave both the
    // row and the total as they were.
    ui.answers = {false};
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_EQ(ui.questions, QStringList{"Вы действительно хотите удалить запись?"});
    EXPECT_FALSE(payAlias()->isDeleted());
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 100);

    ui.answers = {true};
    QTest::keyClick(grid, Qt::Key_F8);
    // The row is only marked deleted and stays current, which is what lets the same button restore
    // it below.
    EXPECT_TRUE(payAlias()->isDeleted());
    EXPECT_FALSE(payAlias()->hasPendingChange());
    // Detail and master are both saved as part of the deletion: the new total does not wait for
    // the window to save it.
    EXPECT_FALSE(masterAlias()->hasPendingChange());
    // 100 less the deleted 40 leaves 60. The master's Summa is still 100, so the check fails, the
    // total turns red and the error hook is called once.
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 60);
    EXPECT_EQ(w.details->txtShowItog->text(), "60,00");
    EXPECT_EQ(totalColour(w.details), QColor(255, 0, 0)); // Summa 100 is not the total 60
    EXPECT_EQ(w.foundErrors, 1);
    screenshot(&w, "SlaveBaseTest_DetailsRed");

    ui.questions.clear();
    // DelClick works both ways and returns which it did: "Delete" on a live row, "RecAll" on a
    // deleted one.
    EXPECT_EQ(w.details->DelClick(), "RecAll"); // a marked row comes back without a question
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(payAlias()->isDeleted());
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 100);
    EXPECT_EQ(totalColour(w.details), QColor(0, 0, 0));
}

TEST_F(SlaveBaseTest, DeletingTheOnlyDetailRowLeavesATotalOfNought)
{
    // Before the window is built, so that it starts with the second master and its single detail
    // of 5.
    standOn(2);
    MasterHost w;
    ui.answers = {true};
    EXPECT_EQ(w.details->DelClick(), "Delete");
    // The sum over no rows must be written as 0 and not leave the old 5. Summa is 5, so the check
    // fails and the total is red.
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 0);
    EXPECT_EQ(totalColour(w.details), QColor(255, 0, 0));
    // The other master's total is untouched.
    ASSERT_TRUE(masterAlias()->locate("Id = 1"));
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 100);
}

TEST_F(SlaveBaseTest, AddingLinksANewRowToTheMasterWithoutTouchingTheTotal)
{
    MasterHost w;
    activate(&w);
    w.details->ogGrid->setFocus();
    QTest::keyClick(w.details->ogGrid, Qt::Key_F6);
    // The count is within the filter: two details of master 1 plus the new one. The table as a
    // whole then holds four rows.
    EXPECT_EQ(payAlias()->count(), 3);
    // The new key is one above the highest in the table, 3, and not above the highest of this
    // master, 2.
    EXPECT_EQ(payAlias()->field("Id").toInt(), 4);
    EXPECT_EQ(payAlias()->curValue("IdMaster").toInt(), 1);
    EXPECT_FALSE(payAlias()->hasPendingChange());
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 100);
    // Adding works in the detail alias but has to hand the selection back to the master.
    EXPECT_EQ(core::session().selectedName().toUpper(), "MASTER");
    EXPECT_TRUE(w.details->ogGrid->hasFocus());
    // The new row is the third one and the grid stands in its first column, ready for typing.
    EXPECT_EQ(w.details->ogGrid->currentIndex(), w.details->ogGrid->model()->index(2, 0));
    // An amount typed into the new row counts once the window recalculates.
    ASSERT_TRUE(payAlias()->setField("Sum", Value::number(15)));
    w.details->Calculate();
    // 60 + 40 + 15 = 115, which differs from Summa 100, hence the one call of the error hook.
    EXPECT_DOUBLE_EQ(masterAlias()->curValue("SumPay").toDouble(), 115);
    w.details->Calculate(); // nothing pending: nothing happens
    EXPECT_EQ(w.foundErrors, 1);
}

// Two things close the buttons: a deleted master, or a closed month (plSaldoMoving) unless
// pnEditOldMonth is 1; here 2 means read-only.
TEST_F(SlaveBaseTest, TheButtonsCloseOnADeletedMasterAndInAClosedMonth)
{
    struct Case
    {
        const char* what;
        bool masterDeleted, saldoMoving;
        double editOldMonth;
        bool open;
    } cases[] = {
        {"an ordinary master row", false, false, 1, true},
        {"a master row marked deleted", true, false, 1, false},
        {"a closed month, read-only", false, true, 2, false},
        {"a closed month that may be edited", false, true, 1, true},
    };
    for (const Case& c : cases) {
        standOn(1);
        // The deletion mark carries over from case to case, so it is switched only where it
        // differs and then saved.
        if (masterAlias()->isDeleted() != c.masterDeleted) {
            c.masterDeleted ? masterAlias()->deleteRow() : masterAlias()->recall();
            ASSERT_TRUE(core::UpdateRecord(*masterAlias()));
        }
        // Set before the window is built, as the state of the buttons is read right after it is
        // shown.
        core::globals().plSaldoMoving = c.saldoMoving;
        core::globals().pnEditOldMonth = c.editOldMonth;
        MasterHost w;
        activate(&w);
        EXPECT_EQ(w.details->cmdAdd->isEnabled(), c.open) << c.what;
        EXPECT_EQ(w.details->cmdDel->isEnabled(), c.open) << c.what;
        if (c.open) continue;
        ui.beeps = 0;
        const qint64 rows = payAlias()->count();
        w.details->ogGrid->setFocus();
        QTest::keyClick(w.details->ogGrid, Qt::Key_F6);
        QTest::keyClick(w.details->ogGrid, Qt::Key_F8);
        QTest::mouseClick(w.details->cmdAdd, Qt::LeftButton);
        // One beep for each of the three refused attempts: the two keys in the grid and the click
        // on the disabled button. The row count and the deletion mark show that the refusal is
        // real.
        EXPECT_EQ(ui.beeps, 3) << c.what;
        EXPECT_EQ(payAlias()->count(), rows) << c.what;
        EXPECT_FALSE(payAlias()->isDeleted()) << c.what;
    }
}

TEST_F(SlaveBaseTest, TheWindowsCheckPaintsTheTotal)
{
    MasterHost w;
    bool passes = false;
    // The hook replaces the container's own check. It holds a reference to passes, so the next
    // Refresh sees a changed value.
    w.details->CheckError = [&] { return passes; };
    w.details->Refresh();
    EXPECT_EQ(totalColour(w.details), QColor(255, 0, 0));
    passes = true;
    w.details->Refresh();
    EXPECT_EQ(totalColour(w.details), QColor(0, 0, 0));
    // The default check compares the master's Summa with its total.
    w.details->CheckError = nullptr;
    // With the hook empty, Init sets the default check up again.
    w.details->Init();
    EXPECT_TRUE(w.details->defaultCheck());
    ASSERT_TRUE(masterAlias()->setField("Summa", Value::number(99)));
    // 99 against a total of 100 fails although the edit has not been saved, so the check reads the
    // pending value.
    EXPECT_FALSE(w.details->defaultCheck());
}

TEST_F(SlaveBaseTest, FocusedButtonsTakeTheirKeysWhateverTheShiftKeys)
{
    MasterHost w;
    activate(&w);
    w.details->cmdAdd->setFocus();
    // A focused button takes its key with Shift as well; the detail count goes from 2 to 3.
    QTest::keyClick(w.details->cmdAdd, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(payAlias()->count(), 3);
    w.details->cmdDel->setFocus();
    ui.answers = {true};
    QTest::keyClick(w.details->cmdDel, Qt::Key_F8, Qt::ShiftModifier);
    // The row just added is the current one, so that is the row deleted.
    EXPECT_TRUE(payAlias()->isDeleted());
    // Without the focus on a button, only the plain keys are the container's.
    w.details->ogGrid->setFocus();
    QTest::keyClick(w.details->ogGrid, Qt::Key_F6, Qt::ShiftModifier);
    // Still 3: Shift+F6 in the grid adds nothing, and the deleted row goes on being counted.
    EXPECT_EQ(payAlias()->count(), 3);
    EXPECT_EQ(w.details->cmdAdd->toolTip(), "Добавить");
    EXPECT_EQ(w.details->cmdDel->toolTip(), "Удалить");
    EXPECT_EQ(w.details->txtItog->text(), "Итого:");
}

} // namespace

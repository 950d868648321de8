// The handbook of own organisations: opening on the workstation's own organisation, the details and
// contract pages, the bank link, the duplicate code, the keyboard walk, and the row made current
// again on closing.
#include "MyOrganTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/grid/ogrid.h"
#include "ui/month/MyOrgan.h"
#include "ui/month/MyOrganForm.h"
#include "ui/month/OrganisationForms.h"

#include <QStyledItemDelegate>
#include <QTabWidget>

using namespace orgtest;
using ui::forms::myorgan;

namespace {

// Sets up one fixed data set for the tests below: banks 3 and 4, own organisations 1, 2 and 5, and
// a workstation row pointing at organisation 5. Organisation 2 carries bank key 99, which no bank
// has, so the bank link has a broken case to work on. Window tests go through open(); the others
// call the form's free functions directly, with the current row of the MyOrgan alias as both their
// input and their result.
class MyOrganForm : public OrganisationsTest
{
  protected:
    void SetUp() override
    {
        // The base class makes the month's Public container, so it has to run before rows are
        // added. The named aliases open once the rows are in, and Customer is then placed on its
        // one row because setField works on the current row.
        OrganisationsTest::SetUp();
        ui::registerOrganisationForms();
        ASSERT_TRUE(addRows("Public", "Bank", {{{"Id", Value::number(3)}, {"Name", Value::text("Сбер")}, {"RS", Value::text("40702")}},
                                               {{"Id", Value::number(4)}, {"Name", Value::text("ВТБ")}}}));
        ASSERT_TRUE(addRows("Public", "MyOrgan",
                            {{{"ID", Value::number(1)}, {"BriefName", Value::text("Первая")}, {"IdBank", Value::number(4)}},
                             {{"ID", Value::number(2)}, {"BriefName", Value::text("Вторая")}, {"IdBank", Value::number(99)}},
                             {{"ID", Value::number(5)}, {"BriefName", Value::text("Третья")}, {"IdBank", Value::number(3)}}}));
        ASSERT_TRUE(addRows("Public", "Customer", {{{"Id", Value::number(1)}, {"MyOrgan", Value::number(5)}}}));
        openAliases();
        core::session().alias("Customer")->goTop();
    }
    engine::Alias* my() { return core::session().alias("MyOrgan"); }
    // ASSERT macros need a void function, so a failed opening is recorded with EXPECT and handed
    // to the caller as null. Waiting for activation matters to the Tab test, which reads the
    // application's focus widget.
    myorgan* open()
    {
        auto* w = ui::forms::openMyOrgan();
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(MyOrganForm, FoundMyOrganTakesTheWorkstationsRowElseTheFirst)
{
    struct Case
    {
        double customer, current;
    };
    // Keys 5 and 2 exist and are taken; 0 and 42 name no organisation, so the first row, 1, is
    // expected.
    for (const Case& c : {Case{5, 5}, Case{0, 1}, Case{42, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.customer);
        engine::Alias* cust = core::session().alias("Customer");
        ASSERT_TRUE(cust->setField("MyOrgan", Value::number(c.customer)));
        ASSERT_NE(cust->commit(true), engine::CommitResult::Failed);
        // Starting from the last row means that a result of 1 or 2 can only come from FoundMyOrgan
        // moving the row itself.
        my()->goBottom();
        EXPECT_TRUE(ui::forms::FoundMyOrgan());
        EXPECT_EQ(my()->field("ID").toDouble(), c.current);
    }
}

TEST_F(MyOrganForm, OpensOnTheOwnRowShowsThePagesAndPutsTheRowBackOnClosing)
{
    myorgan* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "ofrmMyOrgan");
    EXPECT_EQ(my()->field("ID").toDouble(), 5);
    ASSERT_EQ(w->pgfHandBook->count(), 3);
    EXPECT_EQ(w->pgfHandBook->tabText(0), "Список");
    EXPECT_EQ(w->pgfHandBook->tabText(1), "Изменение данных");
    EXPECT_EQ(w->pgfHandBook->tabText(2), "Для договора");
    const QStringList headers{"Код", "Название", "Банк", "Р / счет", "x"};
    ASSERT_EQ(w->ogHandBook->model()->columnCount(), headers.size());
    for (int i = 0; i < headers.size(); ++i)
        EXPECT_EQ(w->ogHandBook->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), headers[i]);
    // The bank columns show the bank's name and account, not its key.
    const int row = w->ogHandBook->aliasModel()->rowOf(my()->recNo());
    // The current row is organisation 5, whose IdBank is 3, so both columns resolve to bank 3. The
    // text is made by the column's delegate and not by the model, hence the call to displayText.
    for (const auto& [column, shown] : {std::pair{2, "Сбер"}, std::pair{3, "40702"}}) {
        auto* d = qobject_cast<QStyledItemDelegate*>(w->ogHandBook->itemDelegateForColumn(column));
        ASSERT_NE(d, nullptr);
        const QVariant key = w->ogHandBook->model()->data(w->ogHandBook->model()->index(row, column));
        EXPECT_EQ(d->displayText(key, QLocale()), shown);
    }
    uitest::screenshot(w, "myorgan-list");
    w->pgfHandBook->setCurrentIndex(1);
    ASSERT_NE(w->ObjectsOnPage(), nullptr);
    uitest::screenshot(w, "myorgan-details");
    w->pgfHandBook->setCurrentIndex(2);
    uitest::screenshot(w, "myorgan-contract");
    // Whatever row the user leaves on, closing makes the workstation's own one current again.
    my()->goTop();
    w->close();
    EXPECT_EQ(my()->field("ID").toDouble(), 5);
}

TEST_F(MyOrganForm, TheBankLinkTakesTheFirstBankWhenTheKeyNamesNone)
{
    struct Case
    {
        double id, bankBefore, bankAfter;
        bool changed;
    };
    // The guard returns whether it changed the key: organisation 1 keeps its bank 4, while
    // organisation 2 goes from 99 to 3, the first bank added.
    for (const Case& c : {Case{1, 4, 4, false}, Case{2, 99, 3, true}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(my()->seek(Value::number(c.id), "Id"));
        EXPECT_EQ(ui::forms::MyOrganBankGuard(), c.changed);
        EXPECT_EQ(my()->field("IdBank").toDouble(), c.bankAfter);
        // The new key is only a pending change, so reverting gives organisation 2 its 99 back; the
        // last check of this test relies on that.
        my()->revert();
    }
    // With no bank at all, showing the page creates none and leaves the key alone.
    ASSERT_TRUE(core::session().execute("DELETE FROM \"Public\".\"_t_Bank\""));
    // The banks were deleted by SQL, past the Bank alias, so the alias is refreshed before the
    // guard looks for a bank again.
    core::session().alias("Bank")->refresh();
    ASSERT_TRUE(my()->seek(Value::number(2), "Id"));
    EXPECT_FALSE(ui::forms::MyOrganBankGuard());
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM \"Public\".\"_t_Bank\"").toDouble(), 0);
    EXPECT_EQ(my()->field("IdBank").toDouble(), 99);
}

TEST_F(MyOrganForm, ADuplicateCodeIsRefusedBeforeItIsWritten)
{
    ASSERT_TRUE(my()->seek(Value::number(2), "Id"));
    // Code 5 belongs to another organisation while the current row is 2, so the answer is a
    // message and an untouched row.
    EXPECT_FALSE(ui::forms::MyOrganCodeValid(5));
    EXPECT_EQ(ui.messages, QStringList{"Такой код уже есть"});
    EXPECT_EQ(ui.titles, QStringList{" Ошибка"});
    EXPECT_EQ(my()->field("ID").toDouble(), 2);
    EXPECT_FALSE(my()->hasPendingChange());
    ui.messages.clear();
    EXPECT_TRUE(ui::forms::MyOrganCodeValid(2)); // its own code
    // An accepted code is written by the check itself: the field reads 7 straight after this call,
    // with no setField in between.
    EXPECT_TRUE(ui::forms::MyOrganCodeValid(7));
    EXPECT_EQ(my()->field("ID").toDouble(), 7);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MyOrganForm, TabWalksTheDetailsInReadingOrder)
{
    myorgan* w = open();
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    QWidget* page = w->ObjectsOnPage();
    ASSERT_NE(page, nullptr);
    auto* first = page->findChild<QWidget*>("txtBriefName");
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QStringList expected{"txtBriefName", "edtFuelName", "txtAdres", "txtPhone", "txtINN", "txtKPP", "txtOKOHX",
                               "txtOKPO", "txtDolvnBoss", "txtFioBoss", "txtFIOGlBux", "txtPhoneGlBux"};
    QStringList walked;
    // Each name is noted before Tab is pressed, so twelve rounds cover the twelve boxes; where the
    // last Tab lands is not checked.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        walked << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, expected);
}

} // namespace

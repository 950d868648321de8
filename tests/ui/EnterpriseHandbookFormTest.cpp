// The organisations handbook window: opening in a split month with the merge question, the list's
// columns and order, the caption of the current row, the keyboard walk of the card, screenshots.
#include "MyOrganTestSupport.h"

#include "ui/grid/ogrid.h"
#include "ui/month/Enterprise.h"
#include "ui/month/OrganisationForms.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

using namespace orgtest;
using ui::forms::enterprise;

namespace {

// Opens the real window over two organisations of the current month, with a third in the
// neighbouring month to be offered for merging. The name order is the reverse of the key order,
// Берёза having key 2 and Яблоко key 1, so the tests can tell which order is in force.
class EnterpriseHandbookForm : public OrganisationsTest
{
  protected:
    void SetUp() override
    {
        OrganisationsTest::SetUp();
        ui::registerOrganisationForms();
        ASSERT_TRUE(addRows("Public", "Enterpr",
                            {{{"Id", Value::number(1)}, {"BriefName", Value::text("Яблоко")}, {"INN", Value::text("7001")},
                              {"Comm", Value::text(" поставщик ")}, {"Phone", Value::text("22-33-44")}},
                             {{"Id", Value::number(2)}, {"BriefName", Value::text("Берёза")}, {"INN", Value::text("7002")}}}));
        neighbour("2024_04", {org(3, "Вишня")});
        openAliases();
    }
    engine::Alias* ent() { return core::session().alias("Enterprise"); }
    enterprise* open()
    {
        // The merge question is asked within this call, so a test that needs a certain answer sets
        // it before open().
        auto* w = ui::forms::openEnterprise();
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        w->activateWindow();
        // Keyboard focus exists only in an active window; without this wait focusWidget() could be
        // null in the Tab test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(EnterpriseHandbookForm, OpeningAsksBeforeTakingTheNeighboursOrganisations)
{
    // No has to come first: it leaves the month at 2 rows with the offer still open. After yes
    // there are 3 rows and nothing left to ask about.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ui.questions.clear();
        ui.answers = {yes};
        enterprise* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ui.questions, QStringList{ui::forms::kMergeQuestion.arg(1)});
        EXPECT_EQ(w->ogHandBook->aliasModel()->rowCount(), yes ? 3 : 2);
        w->close();
        // Deferred deletions are carried out now, so a window waiting for deleteLater is gone
        // before the next round opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EnterpriseHandbookForm, ListsByNameWithItsColumnsAndCaption)
{
    enterprise* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "ofrmEnterprise");
    const QStringList headers{"Код", "Организация", "И Н Н", "Комментарий", "Телефон", "X"};
    // Stops here on a wrong column count, before the loop compares headers one by one.
    ASSERT_EQ(w->ogHandBook->model()->columnCount(), headers.size());
    for (int i = 0; i < headers.size(); ++i)
        EXPECT_EQ(w->ogHandBook->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), headers[i]);
    // Ordered by name, on the first row in that order.
    EXPECT_EQ(ent()->order(), "BriefName");
    EXPECT_EQ(ent()->field("BriefName").toString().trimmed(), "Берёза");
    EXPECT_EQ(w->windowTitle(), "Справочник организаций (Берёза)");
    // The free width goes two thirds to the name and one third to the comment.
    QApplication::processEvents();
    // With 600 pixels free, for example, the name gets 400 and the comment 200. The tolerance of 3
    // takes up rounding.
    const int name = w->ogHandBook->columnWidth(1), comment = w->ogHandBook->columnWidth(3);
    EXPECT_NEAR(name, 2 * comment, 3);
    EXPECT_GT(name, 200);
    uitest::screenshot(w, "enterprise-list");
    w->pgfHandBook->setCurrentIndex(1);
    ASSERT_NE(w->ObjectsOnPage(), nullptr);
    auto* shortName = w->ObjectsOnPage()->findChild<QLineEdit*>("txtBriefName");
    ASSERT_NE(shortName, nullptr);
    // The card shows the row that is current in the list, with no separate search.
    EXPECT_EQ(shortName->text().trimmed(), "Берёза");
    uitest::screenshot(w, "enterprise-card");
    // A click on the code header orders by code; the row stays current.
    w->pgfHandBook->setCurrentIndex(0);
    // Emits the header's signal directly, so no mouse position is needed.
    w->ogHandBook->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(ent()->order(), "Id");
    // By code Берёза is second, so this fails if reordering jumps to the first row.
    EXPECT_EQ(ent()->field("BriefName").toString().trimmed(), "Берёза");
}

TEST_F(EnterpriseHandbookForm, TheCardIsWalkedByTab)
{
    enterprise* w = open();
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    QWidget* page = w->ObjectsOnPage();
    ASSERT_NE(page, nullptr);
    auto* first = page->findChild<QWidget*>("txtBriefName");
    ASSERT_NE(first, nullptr);
    // The walk needs a known start, whatever control had the focus when the page was shown.
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QStringList walked;
    for (int i = 0; i < 4; ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        // The name is noted before Tab is pressed, so the list begins with the starting field, and
        // where the fourth Tab leads is not checked.
        walked << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{"txtBriefName", "edtFuelName", "txtAdres", "txtPhone"}));
}

} // namespace

// The list wrapper: its set-up (one "Name" header as wide as the list less 20 pixels, sorted
// ascending), the four views behind the view switch, the header clicks that turn the sort round
// or move it to another column, the window's fill and the item note.
#include "UiTestSupport.h"

#include "ui/controls/list.h"

#include <QHeaderView>
#include <QListView>
#include <QToolButton>
#include <QTreeView>

namespace {

using namespace uitest;

// Checks the list control from its set-up to its reaction to clicks. makeList() gives the control
// a size and a fill hook and then calls Init(), which builds the column and runs the hook, so both
// have to be ready before it. The tests click the view buttons, headers and items and compare the
// sort state, the icons and the order of the shown texts. Item and column numbers start at 1,
// while SortKey, View and the Qt sections and rows start at 0.
class ListViewTest : public UiTest
{
  protected:
    // A list 300 wide filled with the given items.
    std::unique_ptr<ui::list> makeList(const QStringList& texts, const QStringList& second = {})
    {
        auto l = std::make_unique<ui::list>();
        l->resize(320, 240);
        // This width decides the header's: 300 less 20 gives the 280 checked in the first test. It
        // has to be set before Init().
        l->oleListView->resize(300, 200);
        // The hook is kept by the list and can run again later, so the texts are copied into it.
        // The raw pointer stays good when the unique_ptr is moved out to the caller, as the object
        // itself does not move.
        l->CreateListFileHook = [lp = l.get(), texts, second] {
            // Keys follow the order of filling, "_1", "_2" and so on, whatever place sorting gives
            // the item.
            for (int i = 0; i < texts.size(); ++i)
                lp->oleListView->addItem(QStringLiteral("_%1").arg(i + 1), texts.at(i), 1, 1,
                                         second.isEmpty() ? QStringList() : QStringList{second.value(i)});
        };
        l->Init();
        return l;
    }

    static void clickHeader(ui::list& l, int section)
    {
        QHeaderView* h = l.oleListView->detailView()->header();
        // The middle of the section, away from its edges, where a press would start resizing the
        // column instead of sorting.
        const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
    }
};

TEST_F(ListViewTest, SetUpGivesOneNameHeaderTwentyNarrowerThanTheList)
{
    auto l = makeList({});
    ui::ListView* v = l->oleListView;
    ASSERT_EQ(v->columnHeaderCount(), 1);
    EXPECT_EQ(v->columnHeader(1).Key, QStringLiteral("Name"));
    EXPECT_EQ(v->columnHeader(1).Text, QStringLiteral("Name"));
    EXPECT_EQ(v->columnHeader(1).Width, 280);
    EXPECT_EQ(v->columnWidth(1), 280);
    EXPECT_EQ(v->columnHeader(1).Icon, ui::list::kIconAscending) << "the sort column shows its direction";
    EXPECT_EQ(v->View(), 0);
    EXPECT_TRUE(v->Sorted());
    EXPECT_EQ(v->SortOrder(), 0);
    EXPECT_EQ(v->SortKey(), 0);
    EXPECT_TRUE(v->MultiSelect());
    EXPECT_TRUE(v->FullRowSelect());
    EXPECT_TRUE(v->Gridlines());
    EXPECT_FALSE(v->Checkboxes());
    EXPECT_EQ(l->opgViewValue(), 1);
    EXPECT_EQ(v->itemCount(), 0) << "without a fill the list stays empty";
}

TEST_F(ListViewTest, ViewSwitchButtonsChooseTheView)
{
    auto l = makeList({"Первый", "Второй"});
    l->show();
    // The list starts on button 1, so that button comes last; clicked first, it would change
    // nothing and prove nothing.
    const struct
    {
        int button;
        QString tip;
        bool detail;
        QListView::ViewMode mode;
    } cases[] = {{4, ui::list::kTipDetails, true, QListView::ListMode},
                 {2, ui::list::kTipSmallIcons, false, QListView::ListMode},
                 {3, ui::list::kTipList, false, QListView::ListMode},
                 {1, ui::list::kTipIcons, false, QListView::IconMode}};
    for (const auto& c : cases) {
        QToolButton* b = l->findChild<QToolButton*>(QStringLiteral("Option%1").arg(c.button));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), c.tip);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(l->opgViewValue(), c.button);
        // The buttons count from 1 and the view from 0: button 4 gives view 3, the details.
        EXPECT_EQ(l->oleListView->View(), c.button - 1);
        EXPECT_EQ(l->oleListView->currentView() == l->oleListView->detailView(), c.detail) << c.button;
        // Small icons and the plain list share ListMode, so only View() above tells these two
        // apart.
        if (!c.detail) {
            EXPECT_EQ(l->oleListView->iconView()->viewMode(), c.mode) << c.button;
        }
        if (c.button == 4) {
            QHeaderView* h = l->oleListView->detailView()->header();
            EXPECT_TRUE(h->isVisible());
            EXPECT_EQ(h->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
            uitest::screenshot(l.get(), QStringLiteral("list-detail"));
        }
    }
    uitest::screenshot(l.get(), QStringLiteral("list-icons"));
}

TEST_F(ListViewTest, ClickingTheHeaderTwiceSortsDescendingThenAscending)
{
    auto l = makeList({"Борис", "Анна", "Виктор"});
    l->show();
    // Sorted by the fill already, before any click.
    EXPECT_EQ(l->oleListView->shownTexts(), QStringList({"Анна", "Борис", "Виктор"}));
    l->setOpgViewValue(4);
    // The column is the sort column from the start, so even the first click turns the order round
    // to descending.
    clickHeader(*l, 0);
    EXPECT_EQ(l->oleListView->SortOrder(), 1);
    EXPECT_EQ(l->oleListView->columnHeader(1).Icon, ui::list::kIconDescending);
    EXPECT_EQ(l->oleListView->shownTexts(), QStringList({"Виктор", "Борис", "Анна"}));
    clickHeader(*l, 0);
    EXPECT_EQ(l->oleListView->SortOrder(), 0);
    EXPECT_EQ(l->oleListView->columnHeader(1).Icon, ui::list::kIconAscending);
    EXPECT_EQ(l->oleListView->shownTexts(), QStringList({"Анна", "Борис", "Виктор"}));
}

TEST_F(ListViewTest, ClickingAnotherHeaderSortsByItAscending)
{
    auto l = makeList({"Борис", "Анна", "Виктор"}, {"2", "3", "1"});
    ui::ListView* v = l->oleListView;
    // Added after the fill: the items already carry their second texts, and the column only brings
    // them into view.
    v->addColumnHeader(QStringLiteral("Size"), QStringLiteral("Размер"), 80);
    l->show();
    l->setOpgViewValue(4);
    // Leaving the first column descending makes the next check tell something: moving to another
    // column starts ascending again and does not carry the order over.
    clickHeader(*l, 0); // first column descending
    ASSERT_EQ(v->SortOrder(), 1);
    clickHeader(*l, 1);
    EXPECT_EQ(v->SortKey(), 1);
    EXPECT_EQ(v->SortOrder(), 0);
    EXPECT_EQ(v->columnHeader(1).Icon, 0);
    EXPECT_EQ(v->columnHeader(2).Icon, ui::list::kIconAscending);
    // By the second texts: 1 is Виктор, 2 Борис, 3 Анна. Names in descending order look the same,
    // so it is SortKey and the icons that show the sort has moved.
    EXPECT_EQ(v->shownTexts(), QStringList({"Виктор", "Борис", "Анна"}));
    clickHeader(*l, 1);
    EXPECT_EQ(v->SortOrder(), 1);
    EXPECT_EQ(v->shownTexts(), QStringList({"Анна", "Борис", "Виктор"}));
}

TEST_F(ListViewTest, ItemClickShowsItsTextWhenTipsAreOn)
{
    auto l = makeList({"отчёт.docx", "фото.jpg"});
    l->show();
    int clicks = 0;
    l->Click = [&] { ++clicks; };
    QListView* view = l->oleListView->iconView();
    // Sorting may move the item, so its row is found by key; less 1 because the list counts from 1
    // and the model from 0.
    const int row = l->oleListView->indexOfKey(QStringLiteral("_2")) - 1;
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(ui.notices, QStringList{QStringLiteral("фото.jpg")});
    EXPECT_EQ(clicks, 1);
    // Switches off the note only: the Click handler still runs, so the notices stay at 1 while the
    // clicks go to 2.
    l->ShowTips = false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(ui.notices.size(), 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ListViewTest, WindowFillIsKeyedAndCanBeRedone)
{
    QStringList files = {"a.txt", "b.txt"};
    auto l = std::make_unique<ui::list>();
    // Captures by reference on purpose: the second fill has to see the name added to `files` after
    // the first.
    l->CreateListFileHook = [&] {
        for (int i = 0; i < files.size(); ++i)
            l->oleListView->addItem(QStringLiteral("_%1").arg(10 + i), files.at(i), 1, 1);
    };
    l->Init();
    ASSERT_EQ(l->oleListView->itemCount(), 2);
    EXPECT_EQ(l->oleListView->itemText(l->oleListView->indexOfKey("_11")), QStringLiteral("b.txt"));
    files << "c.txt";
    // The hook only adds items, so the old ones are removed before it runs again with the same
    // keys.
    l->oleListView->clearItems();
    l->CreateListFile();
    EXPECT_EQ(l->oleListView->itemCount(), 3);
    // Keys start at 10 here, so the third file, with index 2, gets "_12".
    EXPECT_EQ(l->oleListView->itemKey(3), QStringLiteral("_12"));
    l->opgView->hide(); // the attached-files window hides the switch
    EXPECT_FALSE(l->opgView->isVisible());
}

} // namespace

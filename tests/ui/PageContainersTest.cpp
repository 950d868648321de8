// Paged windows whose pages are filled when first shown, and page content that shrinks its
// controls to a page smaller than the one it was designed for.
#include "UiTestSupport.h"

#include "ui/controls/PageContainers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// GoogleTest finds a printer by looking in the namespace of the printed type. QRect is in the
// global namespace, so this has to stay outside the anonymous one below; otherwise a failed
// comparison prints raw bytes instead of coordinates.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Counts calls of the maker function, while contentCount counts what ended up on a page. Checking
// both also catches content that was made again and then thrown away. Being a global, it keeps its
// value between tests until SetUp clears it.
int contentsMade = 0;

// The content of the handbook's second page: a name box and its label.
QWidget* makeRequisites(QWidget* page)
{
    ++contentsMade;
    // The page is the Qt parent, so it owns the content and deletes it. No object name is set
    // here, although contentCount searches by ui::kObjectsOnPage: a maker need not set it.
    auto* content = new ui::pgf(page);
    content->setGeometry(0, 0, 420, 120);
    auto* label = new QLabel("Наименование организации", content);
    label->setObjectName("lblName");
    label->setGeometry(10, 12, 200, 20);
    auto* name = new QLineEdit(content);
    name->setObjectName("txtName");
    name->setGeometry(10, 36, 380, 24);
    return content;
}

class PageContainersTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        contentsMade = 0;
        // The first key is what the default name comes to for window "ofrmHandBook" and page
        // "Page2": the "ofrm" prefix goes and the page name is added. The second key is reached by
        // setting the name by hand.
        ui::registerPageClass("HandBookPage2", makeRequisites);
        ui::registerPageClass("MyOrganPage2", makeRequisites);
    }

    // A window with a page frame of two pages; the second carries the content maker, which is
    // put on the page before the page joins the frame.
    struct Paged
    {
        // Held by value, the window owns the frame, the pages and the maker through Qt parents, so
        // the raw pointers below are valid just as long as this struct lives.
        QWidget window;
        QTabWidget* tabs = nullptr;
        QWidget* page2 = nullptr;
        ui::createobjectsonpage* maker = nullptr;
    };
    static std::unique_ptr<Paged> paged(const QString& windowName, const QString& pageName = "Page2")
    {
        // A QWidget can be neither copied nor moved, so the struct is built on the heap and handed
        // over by pointer.
        auto p = std::make_unique<Paged>();
        p->window.setObjectName(windowName);
        p->window.resize(480, 220);
        p->tabs = new QTabWidget(&p->window);
        p->tabs->setObjectName("pgfMain");
        auto* page1 = new QWidget;
        page1->setObjectName("Page1");
        new QLabel("Первая страница", page1);
        p->page2 = new QWidget;
        p->page2->setObjectName(pageName);
        p->maker = new ui::createobjectsonpage(p->page2);
        p->maker->setObjectName("Createobjectsonpage1");
        // The first tab added becomes the current one, so Page2 stays hidden until a test clicks
        // its tab. Adding the pages in the other order would show Page2 at once and defeat the
        // tests of the first showing.
        p->tabs->addTab(page1, "Основные");
        p->tabs->addTab(p->page2, "Реквизиты");
        (new QVBoxLayout(&p->window))->addWidget(p->tabs);
        return p;
    }
    // Looks at direct children of the page, not deeper, so content put anywhere else counts as
    // missing.
    static int contentCount(QWidget* page)
    {
        int n = 0;
        for (QObject* c : page->children())
            if (c->objectName() == ui::kObjectsOnPage) ++n;
        return n;
    }
    // Switches pages by a real click on the middle of the tab, as a user would, then lets queued
    // events run so that the work tied to showing the page is done before the caller checks it.
    static void clickTab(QTabWidget* tabs, int index)
    {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCoreApplication::processEvents();
    }
};

// A page 756 by 377 holding content of the given size, with a text box, a button and a label.
struct Fit
{
    // The page is the root of the tree: content and controls are its descendants and die with it
    // when the struct goes out of scope.
    QWidget page;
    ui::pgf* content;
    QLineEdit* box;
    QPushButton* button;
    QLabel* label;
    explicit Fit(QSize contentSize, QSize pageSize = QSize(756, 377))
    {
        page.resize(pageSize);
        content = new ui::pgf(&page);
        content->setGeometry(QRect(QPoint(0, 0), contentSize));
        box = new QLineEdit(content);
        box->setGeometry(30, 100, 200, 40);
        // Non-zero margins make it visible whether a fit cleared them or gave them back.
        box->setTextMargins(2, 2, 2, 2);
        QFont f = box->font();
        // Font sizes are set explicitly because the default depends on the platform. The box gets
        // 9 points and the label 10, and the tests use them to show that box fonts follow the
        // height and label fonts the width.
        f.setPointSizeF(9);
        box->setFont(f);
        button = new QPushButton("Выбрать", content);
        button->setGeometry(300, 200, 80, 30);
        label = new QLabel("Адрес", content);
        label->setGeometry(30, 300, 150, 20);
        f.setPointSizeF(10);
        label->setFont(f);
    }
};

} // namespace

TEST_F(PageContainersTest, ContentIsAddedWhenThePageIsFirstShownAndOnlyOnce)
{
    auto p = paged("ofrmHandBook");
    p->window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(contentCount(p->page2), 0) << "the second page is not shown yet";
    EXPECT_EQ(p->maker->text(), "Объекты на странице");

    clickTab(p->tabs, 1);
    EXPECT_EQ(p->maker->NameClass(), "HandBookPage2");
    ASSERT_EQ(contentCount(p->page2), 1);
    auto* content = p->page2->findChild<ui::pgf*>(ui::kObjectsOnPage);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(child<QLineEdit>(content, "txtName")->isVisible());
    EXPECT_FALSE(p->maker->isVisible());
    uitest::screenshot(&p->window, "pages_handbook_page2");

    // Coming back to the page, and then calling the maker directly, must both find the content
    // already there and add nothing.
    clickTab(p->tabs, 0);
    clickTab(p->tabs, 1);
    p->maker->UIEnable(false);
    EXPECT_EQ(contentCount(p->page2), 1);
    EXPECT_EQ(contentsMade, 1);
}

TEST_F(PageContainersTest, ADirectCallMakesTheContentBeforeThePageIsSeen)
{
    auto p = paged("ofrmHandBook");
    // Called while the window is still hidden. The later first showing has to notice this content,
    // or the page would carry two copies.
    p->maker->UIEnable();
    EXPECT_EQ(contentCount(p->page2), 1);
    p->window.show();
    clickTab(p->tabs, 1);
    EXPECT_EQ(contentCount(p->page2), 1);
    EXPECT_EQ(contentsMade, 1);
}

TEST_F(PageContainersTest, NothingIsAddedWithoutAClassName)
{
    struct Case
    {
        QString window;
        QString page;
        // When false, the row keeps the default class name and nameClass is ignored.
        bool setClass;
        QString nameClass;
        int expected;
    };
    const Case cases[] = {
        {"ofrm", "", false, "", 0},                        // the default comes out empty
        {"ofrmHandBook", "Page2", true, "", 0},            // the window emptied it
        {"ofrmHandBook", "Page2", true, "NoSuchPage2", 0}, // a class the program does not have
        {"MyOrgan", "Page2", true, "MyOrganPage2", 1},     // the window names the class itself
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not once per row, so the counter is cleared by hand.
        contentsMade = 0;
        auto p = paged(c.window, c.page);
        // The name has to be in place before the click below, because showing the page is what
        // looks the class up.
        if (c.setClass) p->maker->setNameClass(c.nameClass);
        p->window.show();
        clickTab(p->tabs, 1);
        // A second attempt after the showing: the rows that expect 0 must still yield nothing, and
        // the last row must not get a second copy.
        p->maker->UIEnable();
        EXPECT_EQ(contentCount(p->page2), c.expected)
            << c.window.toStdString() << " " << c.nameClass.toStdString();
        EXPECT_EQ(contentsMade, c.expected);
    }
}

TEST_F(PageContainersTest, TallContentIsScaledToThePageHeight)
{
    struct Case
    {
        int height;
        QRect box, button, label;
        double boxFont;
    };
    // Results are rounded to whole pixels: with 377/400 the button's top 200 becomes 188.5 and
    // then 189. Fonts are rounded to half points, so with 377/383 the 9 points become 8.86 and
    // then 9.0 again. A height of 383 is 6 over and gets scaled, 382 is 5 over and does not.
    const Case cases[] = {
        // 377/400: tops and heights scaled, the box's 9 points become 8.5 (9 × 377/400 = 8.48).
        {400, {30, 94, 200, 38}, {300, 189, 80, 28}, {30, 283, 150, 19}, 8.5},
        {383, {30, 98, 200, 39}, {300, 197, 80, 30}, {30, 295, 150, 20}, 9.0},
        // Over by 5 or less, or smaller than the page: left as designed.
        {382, {30, 100, 200, 40}, {300, 200, 80, 30}, {30, 300, 150, 20}, 9.0},
        {380, {30, 100, 200, 40}, {300, 200, 80, 30}, {30, 300, 150, 20}, 9.0},
        {200, {30, 100, 200, 40}, {300, 200, 80, 30}, {30, 300, 150, 20}, 9.0},
    };
    for (const Case& c : cases) {
        Fit fit(QSize(756, c.height));
        fit.content->Init();
        // The box is designed 40 high and both scaled rows expect less, so its height tells the
        // two kinds of row apart.
        const bool scaled = c.box.height() != 40;
        EXPECT_EQ(fit.box->geometry(), c.box) << c.height;
        EXPECT_EQ(fit.button->geometry(), c.button) << c.height;
        EXPECT_EQ(fit.label->geometry(), c.label) << c.height;
        EXPECT_DOUBLE_EQ(fit.box->font().pointSizeF(), c.boxFont) << c.height;
        // Scaling drops the text margins even at height 383, where the font size comes out
        // unchanged.
        EXPECT_EQ(fit.box->textMargins(), scaled ? QMargins() : QMargins(2, 2, 2, 2)) << c.height;
        EXPECT_DOUBLE_EQ(fit.label->font().pointSizeF(), 10.0) << "labels follow the width";
        EXPECT_EQ(fit.content->size(), QSize(756, c.height)) << "the container keeps its size";
    }
}

TEST_F(PageContainersTest, WideContentScalesLeftsWidthsAndLabelFonts)
{
    // The content is 44 too wide and exactly as high as the page, so the ratio 756/800 = 0.945
    // acts on the horizontal values alone: left 30 → 28.35 → 28, width 150 → 141.75 → 142, label
    // font 10 → 9.45 → 9.5.
    Fit fit(QSize(800, 377));
    fit.content->Init();
    EXPECT_EQ(fit.label->geometry(), QRect(28, 300, 142, 20));
    EXPECT_DOUBLE_EQ(fit.label->font().pointSizeF(), 9.5);
    EXPECT_EQ(fit.box->geometry(), QRect(28, 100, 189, 40));
    EXPECT_DOUBLE_EQ(fit.box->font().pointSizeF(), 9.0) << "boxes follow the height";
    EXPECT_EQ(fit.content->size(), QSize(800, 377));
}

TEST_F(PageContainersTest, FontsNeverGoBelowFourPoints)
{
    // Twice the page height gives a ratio of 0.5. The 4 point font would become 2 and is held at
    // 4, while the box's 9 points become 4.5, still above the limit.
    Fit fit(QSize(756, 754));
    QFont small = fit.box->font();
    small.setPointSizeF(4);
    auto* tiny = new QLineEdit(fit.content);
    tiny->setFont(small);
    fit.content->Init();
    EXPECT_DOUBLE_EQ(tiny->font().pointSizeF(), 4.0);
    EXPECT_DOUBLE_EQ(fit.box->font().pointSizeF(), 4.5);
    EXPECT_EQ(fit.box->geometry(), QRect(30, 50, 200, 20));
}

TEST_F(PageContainersTest, ANestedContainerScalesItsControlsByItsOwnRatio)
{
    Fit fit(QSize(756, 400));
    auto* inner = new QFrame(fit.content);
    inner->setObjectName("cntInner");
    inner->setGeometry(400, 100, 300, 200);
    auto* memo = new QLineEdit(inner);
    memo->setGeometry(10, 10, 100, 190);
    fit.content->Init();
    // 200 × 377/400 = 188.5 → 189; its control by 189/200: 190 → 179.55 → 180 (by the
    // content's ratio it would be 179).
    EXPECT_EQ(inner->geometry(), QRect(400, 94, 300, 189));
    EXPECT_EQ(memo->geometry(), QRect(10, 9, 100, 180));

    // The new height comes first and the old one second, a ratio of 90/180. It works on the
    // current geometry, not the designed one: height 180 → 90 and top 9 → 4.5 → 5, where the
    // designed height of 190 would have given 95.
    fit.content->ResizeContainerHeight("This.cntInner", 90, 180);
    EXPECT_EQ(memo->geometry(), QRect(10, 5, 100, 90));
}

TEST_F(PageContainersTest, FittingAgainStartsFromTheDesign)
{
    Fit fit(QSize(756, 400));
    fit.content->Init();
    // Fitting the already fitted values would shrink them again, the box's top from 94 to 89. The
    // checks below therefore show that the designed values are remembered and used as the start.
    fit.content->Resize();
    fit.page.show(); // the resize events of the first show fit once more
    QCoreApplication::processEvents();
    EXPECT_EQ(fit.box->geometry(), QRect(30, 94, 200, 38));
    EXPECT_DOUBLE_EQ(fit.box->font().pointSizeF(), 8.5);

    // 420 is more than the content's 400, so geometry, font and the margins cleared by the earlier
    // fit all have to return to the design.
    fit.page.resize(756, 420); // the page now has room for the design
    QCoreApplication::processEvents();
    EXPECT_EQ(fit.box->geometry(), QRect(30, 100, 200, 40));
    EXPECT_DOUBLE_EQ(fit.box->font().pointSizeF(), 9.0);
    EXPECT_EQ(fit.box->textMargins(), QMargins(2, 2, 2, 2));

    // A content class that keeps its designed size overrides the fit with nothing.
    class Fixed : public ui::pgf
    {
      public:
        using pgf::pgf;
        // Init reaches the fit through this virtual method, so an empty body is enough to switch
        // it off. With the base version, content 500 high on a page of 377 would move the box's
        // top from 400 to 302.
        void Resize() override {}
    };
    QWidget page;
    page.resize(756, 377);
    auto* fixed = new Fixed(&page);
    fixed->setGeometry(0, 0, 756, 500);
    auto* box = new QLineEdit(fixed);
    box->setGeometry(10, 400, 100, 24);
    fixed->Init();
    EXPECT_EQ(box->geometry(), QRect(10, 400, 100, 24));
}

// The frames as a window shows them: the captioned frame's label on its edge, the sunken
// double-line frames sized to their container, the double rule across its container.
#include "UiTestSupport.h"

#include "ui/controls/Frames.h"
#include "ui/controls/cntprint.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// GoogleTest finds this overload by the namespace of its argument. QRect is global, so the
// function has to stay outside the unnamed namespace; inside it, failures would print raw bytes.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

// Same rule as for QRect; it makes a wrong label position readable in the failure text.
static void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ")";
}

namespace {

// Adds nothing to the base fixture; it only gives these tests their common name.
class FramesTest : public uitest::UiTest
{
};

} // namespace

TEST_F(FramesTest, PitOf100By40PlacesItsEightLinesByTheRule)
{
    QWidget host;
    auto* p = new ui::pit(&host);
    p->setGeometry(5, 5, 100, 40);
    host.resize(200, 100);
    host.show();
    struct Case
    {
        int line;
        QRect rect;
    };
    const Case cases[] = {
        {1, QRect(0, 1, 1, 38)},  {2, QRect(1, 1, 1, 38)},   {3, QRect(1, 0, 98, 1)},
        {4, QRect(1, 1, 98, 1)},  {5, QRect(1, 39, 98, 1)},  {6, QRect(1, 40, 98, 1)},
        {7, QRect(99, 1, 1, 38)}, {8, QRect(100, 1, 1, 38)},
    };
    for (const Case& c : cases) {
        auto* line = child<QFrame>(p, QStringLiteral("Line%1").arg(c.line));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->geometry(), c.rect) << "Line" << c.line;
        EXPECT_EQ(line->frameShape(), c.line >= 3 && c.line <= 6 ? QFrame::HLine : QFrame::VLine) << c.line;
    }
    EXPECT_EQ(p->frameGeometry(), QRect(5, 5, 100, 40)) << "the container keeps its size";

    p->resize(250, 60);
    EXPECT_EQ(p->line(6)->geometry(), QRect(1, 60, 248, 1));
    EXPECT_EQ(p->line(7)->geometry(), QRect(249, 1, 1, 58));
}

TEST_F(FramesTest, PitWithTextShowsTheWindowsTextWholeInsideTheFrame)
{
    QWidget w;
    auto* grid = new QGridLayout(&w);
    auto* user = new ui::pitwithtext(&w);
    user->setObjectName("pitUser");
    auto* date = new ui::pitwithtext(&w);
    date->setObjectName("pitDate");
    // The label's text before setText is called.
    EXPECT_EQ(child<QLabel>(user, "txt")->text(), "Text");
    // A long and a short text share one grid row, so the layout has to give each frame room
    // according to its own text.
    user->setText("Константинопольский Александр Владимирович");
    date->setText("05.03.2024 г.");
    grid->addWidget(user, 0, 0);
    grid->addWidget(date, 0, 1);
    w.show();
    QCoreApplication::processEvents();
    uitest::screenshot(&w, "frames_pitwithtext");
    for (ui::pitwithtext* p : {user, date}) {
        QLabel* txt = p->txt();
        // A label at least as large as its size hint shows its text uncut; the containment check
        // below then keeps it within the frame.
        EXPECT_GE(txt->width(), txt->sizeHint().width()) << p->objectName().toStdString();
        EXPECT_GE(txt->height(), txt->sizeHint().height()) << p->objectName().toStdString();
        EXPECT_TRUE(p->rect().contains(txt->geometry())) << p->objectName().toStdString();
        // The bottom line follows the height the layout gave, by the same h - 1 rule as in the
        // plain frame.
        EXPECT_EQ(p->line(5)->y(), p->height() - 1);
    }
}

// Locations 1 to 3 sit on the top edge and 4 to 6 on the bottom, each running left, centre, right.
// The label stands 7 pixels in from a side. For a label 60 by 18 the x values are 27, 140 and 253;
// y is 40 - 6 = 34 on the top edge and 190 - 9 = 181 on the bottom.
TEST_F(FramesTest, CaptionedFrameSitsItsLabelOnTheEdgeByLocation)
{
    struct Case
    {
        int location;
        bool bottomEdge;
        char horizontal; // l, c, r
    };
    const Case cases[] = {{1, false, 'l'}, {2, false, 'c'}, {3, false, 'r'},
                          {4, true, 'l'},  {5, true, 'c'},  {6, true, 'r'}};
    for (const Case& c : cases) {
        QWidget host;
        host.resize(400, 300);
        auto* shape = new ui::myshape(&host);
        shape->setObjectName("shpPeriod");
        shape->setGeometry(20, 40, 300, 150);
        shape->setcCaption("Период");
        shape->setLocation(c.location);
        host.show();
        // The label is a child of the host, not of the shape, and its name is "lbl" followed by
        // the shape's name.
        QLabel* label = child<QLabel>(&host, "lblshpPeriod");
        ASSERT_NE(label, nullptr);
        const int lw = label->width();
        const int lh = label->height();
        const int x = c.horizontal == 'l' ? 27 : c.horizontal == 'c' ? 20 + (300 - lw) / 2 : 320 - lw - 7;
        const int y = c.bottomEdge ? 190 - lh / 2 : 40 - lh / 3;
        EXPECT_EQ(label->pos(), QPoint(x, y)) << "Location " << c.location;
        EXPECT_TRUE(label->isVisible());
        if (c.location == 5) {
            // Centred on the bottom edge, half above and half below it.
            EXPECT_LE(std::abs(label->geometry().center().x() - shape->geometry().center().x()), 1);
            EXPECT_LE(std::abs((label->y() + lh / 2) - (shape->y() + shape->height())), 0);
            uitest::screenshot(&host, "frames_myshape_location5");
        }
    }
}

TEST_F(FramesTest, CaptionLabelTakesTheShapesStyleAndFollowsTheShape)
{
    QWidget host;
    host.resize(400, 300);
    auto* shape = new ui::myshape(&host);
    shape->setObjectName("shpAddress");
    shape->setGeometry(20, 40, 300, 150);
    shape->setcCaption("Адрес");
    // The uneven spaces are deliberate input: the parts must still be read as 200, 0 and 10.
    shape->setCaptionForeColor("200, 0,10");
    shape->setCaptionFontSize(12);
    shape->setCaptionFontBold(false);
    host.show();
    QLabel* label = shape->captionLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), "lblshpAddress");
    EXPECT_EQ(label->parentWidget(), &host);
    // The caption gets a space on each side, which keeps the frame's line off the letters.
    EXPECT_EQ(label->text(), " Адрес ");
    EXPECT_FALSE(label->font().bold());
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 12.0);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 0, 10));
    // The label is filled with the host's background colour, so it covers the stretch of frame
    // line beneath the text.
    EXPECT_EQ(label->palette().color(QPalette::Window), host.palette().color(QPalette::Window));
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_GE(label->width(), label->sizeHint().width());
    // Above the shape in the stacking order.
    EXPECT_GT(host.children().indexOf(label), host.children().indexOf(shape));

    // Only the shape is moved; the label has to follow by itself, to 60 + 7 = 67 across and a
    // third of its height above y 100.
    shape->move(60, 100);
    EXPECT_EQ(label->pos(), QPoint(67, 100 - label->height() / 3));
    // As a sibling the label would stay on screen when the shape is hidden, so the shape has to
    // pass its visibility on.
    shape->hide();
    EXPECT_FALSE(label->isVisible());
    shape->show();
    EXPECT_TRUE(label->isVisible());

    EXPECT_EQ(ui::myshape::colorFromRgbText("0,0,0"), QColor(0, 0, 0));
    // Text that is not three numbers gives black, the same as the default colour.
    EXPECT_EQ(ui::myshape::colorFromRgbText("red"), QColor(0, 0, 0));
}

TEST_F(FramesTest, CaptionedFrameWithoutCaptionAddsNoLabel)
{
    QWidget host;
    host.resize(300, 200);
    auto* shape = new ui::myshape(&host);
    shape->setObjectName("shpEmpty");
    shape->setGeometry(10, 10, 200, 100);
    // A caption of spaces counts as none, so the host must end up without a single label.
    shape->setcCaption("   ");
    host.show();
    EXPECT_EQ(host.findChild<QLabel*>(), nullptr);
    EXPECT_TRUE(ui::myshape().CaptionFontBold());
    EXPECT_EQ(ui::myshape().Location(), 1);
    EXPECT_DOUBLE_EQ(ui::myshape().CaptionFontSize(), 10.0);
    EXPECT_EQ(ui::myshape().CaptionForeColor(), "0,0,0");
}

TEST_F(FramesTest, DoubleLineSpansItsContainerLessTenEachSide)
{
    QWidget host;
    host.resize(300, 100);
    auto* rule = new ui::doubleline(&host);
    // The host is 300 wide, and 10 off each side leaves 280. The rule takes its width when it is
    // created, so the host is resized first.
    EXPECT_EQ(rule->geometry(), QRect(10, 0, 280, 2));
    EXPECT_EQ(child<QFrame>(rule, "Line1")->geometry(), QRect(0, 0, 280, 1));
    EXPECT_EQ(child<QFrame>(rule, "Line2")->geometry(), QRect(0, 1, 280, 1));
}

TEST_F(FramesTest, HostWindowWithFramesAndThePrintBar)
{
    QWidget w;
    w.setWindowTitle("Рамки");
    w.resize(460, 300);
    auto* shape = new ui::myshape(&w);
    shape->setObjectName("shpPeriod");
    shape->setGeometry(15, 20, 430, 90);
    shape->setcCaption("Период отчёта");
    shape->setLocation(2);
    auto* from = new QLineEdit("01.01.2024", &w);
    from->setGeometry(40, 45, 120, from->sizeHint().height());
    auto* to = new QLineEdit("31.12.2024", &w);
    to->setGeometry(180, 45, 120, to->sizeHint().height());
    auto* frame = new ui::pit(&w);
    frame->setGeometry(15, 130, 430, 60);
    auto* label = new QLabel("Рамка из двойных линий", frame);
    label->move(12, 20);
    auto* rule = new ui::doubleline(&w);
    // Only the height is chosen here; x keeps the 10 the rule gave itself.
    rule->move(rule->x(), 205);
    auto* user = new ui::pitwithtext(&w);
    user->setText("Иванова Мария Петровна");
    user->setGeometry(15, 220, user->sizeHint().width(), user->sizeHint().height());
    auto* bar = new ui::cntprint(&w);
    // The bar is placed from its right edge: 445 is 15 + 430, the right edge of the two frames
    // above.
    bar->setGeometry(445 - bar->sizeHint().width(), 260, bar->sizeHint().width(), bar->sizeHint().height());
    w.show();
    QCoreApplication::processEvents();
    uitest::screenshot(&w, "frames_host");
    EXPECT_TRUE(w.rect().contains(bar->geometry()));
    EXPECT_TRUE(w.rect().contains(shape->captionLabel()->geometry()));
}

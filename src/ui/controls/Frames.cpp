/*
 * Builds decorative frames: a sunken box with a caption, a bevel of eight thin lines, the same
 * bevel around a text, and a double separator line. The caption is a label placed beside the box
 * in the box's parent, so that it can overlap the border; moves, resizes, showing and hiding of
 * the box therefore have to be passed on to it. The bevels and the separator own their lines as
 * children, lay them out again on each resize and colour them from the palette.
 */
#include "ui/controls/Frames.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QResizeEvent>

namespace ui {

namespace {

// One pixel line of a frame; its colour is the palette's dark or light shade.
QFrame* makeLine(QWidget* parent, const QString& name, bool horizontal)
{
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    // Clicks on a line go to the widget beneath it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void colourLine(QFrame* line, const QColor& c)
{
    QPalette p = line->palette();
    // A plain-shadow line is painted in the WindowText colour, so that role carries the shade.
    p.setColor(QPalette::WindowText, c);
    line->setPalette(p);
}

} // namespace

// ---- myshape -------------------------------------------------------------------------------

myshape::myshape(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
}

myshape::~myshape()
{
    // The label belongs to the shape's parent, so deleting the shape alone would leave it on the
    // window.
    if (m_label) delete m_label.data();
}

void myshape::setcCaption(const QString& c)
{
    m_caption = c;
    // Before the first Init the caption is only remembered, and the first show builds the label.
    if (m_initialised) Init();
}

void myshape::setCaptionFontBold(bool b)
{
    m_bold = b;
    // Without a label the setting just waits; Init applies it through styleLabel() when it makes
    // one.
    if (m_label) Init();
}

void myshape::setCaptionFontSize(double s)
{
    m_fontSize = s;
    if (m_label) Init();
}

void myshape::setLocation(int l)
{
    m_location = l;
    placeLabel();
}

void myshape::setCaptionForeColor(const QString& rgb)
{
    m_foreColor = rgb;
    if (m_label) Init();
}

// Reads "r,g,b" with each part limited to 0..255: "255,300,-5" gives 255,255,0. A wrong number of
// parts or a part that is not a whole number gives black.
QColor myshape::colorFromRgbText(const QString& rgb)
{
    const QStringList parts = rgb.split(QLatin1Char(','));
    if (parts.size() != 3) return QColor(0, 0, 0);
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok) return QColor(0, 0, 0);
        v[i] = qBound(0, v[i], 255);
    }
    return QColor(v[0], v[1], v[2]);
}

// Can be run repeatedly: it reuses the label, or removes it when the caption is blank or there is
// no parent to hold it.
void myshape::Init()
{
    m_initialised = true;
    if (m_caption.trimmed().isEmpty() || !parentWidget()) {
        if (m_label) delete m_label.data();
        return;
    }
    if (!m_label) m_label = new QLabel(parentWidget());
    m_label->setObjectName(QStringLiteral("lbl") + objectName());
    // The spaces leave a gap between the text and the border on both sides.
    m_label->setText(QLatin1Char(' ') + m_caption + QLatin1Char(' '));
    styleLabel();
    // The size depends on the text and font set above, and placeLabel() needs it for centring and
    // right alignment, so this order matters.
    m_label->adjustSize();
    placeLabel();
    m_label->raise();
    // Shown with the shape: hidden only while the shape itself is hidden.
    m_label->setVisible(
        !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden)));
}

void myshape::styleLabel()
{
    QWidget* holder = parentWidget();
    QPalette p = m_label->palette();
    // The label is filled with the window's background so that the border does not show through
    // behind the caption.
    p.setColor(QPalette::Window, (holder ? holder->window() : this)->palette().color(QPalette::Window));
    p.setColor(QPalette::WindowText, colorFromRgbText(m_foreColor));
    m_label->setPalette(p);
    m_label->setAutoFillBackground(true);
    QFont f = m_label->font();
    f.setBold(m_bold);
    // Zero or less keeps the label's own font size.
    if (m_fontSize > 0) f.setPointSizeF(m_fontSize);
    m_label->setFont(f);
}

// Both rectangles are in the parent's coordinates. For a shape at x 10 with width 200 and a label
// 60 wide, the label goes to x 17 on the left, 80 in the centre and 143 on the right. Locations
// other than 2, 3, 5 and 6 align left.
void myshape::placeLabel()
{
    if (!m_label) return;
    const QRect r = geometry();
    const int lw = m_label->width();
    const int lh = m_label->height();
    int x = r.x() + 7;
    switch (m_location) {
    case 2:
    case 5:
        x = r.x() + (r.width() - lw) / 2;
        break;
    case 3:
    case 6:
        x = r.x() + r.width() - lw - 7;
        break;
    default:
        break;
    }
    // Locations 4 to 6 sit on the bottom edge. With the shape at y 50, height 100 and a label 15
    // high, y is 143 there and 45 at the top.
    const bool bottom = m_location >= 4 && m_location <= 6;
    const int y = bottom ? r.y() + r.height() - lh / 2 : r.y() - lh / 3;
    m_label->move(x, y);
}

void myshape::moveEvent(QMoveEvent* e)
{
    QFrame::moveEvent(e);
    placeLabel();
}

void myshape::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    placeLabel();
}

void myshape::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    if (!m_initialised) Init();
    if (m_label) {
        placeLabel();
        // Needed on later shows too, because hideEvent hides the label separately.
        m_label->show();
        m_label->raise();
    }
}

void myshape::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    // Hidden with the shape itself, not when the whole window hides.
    if (m_label && isHidden()) m_label->hide();
}

// ---- pit -----------------------------------------------------------------------------------

pit::pit(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 8; ++i) {
        const int n = i + 1;
        const bool horizontal = n >= 3 && n <= 6;
        m_lines[i] = makeLine(this, QStringLiteral("Line%1").arg(n), horizontal);
    }
    colourLines();
    layoutLines();
}

QFrame* pit::line(int number) const
{
    // Numbers run from 1 to 8; any other gives null.
    return number >= 1 && number <= 8 ? m_lines[number - 1] : nullptr;
}

void pit::colourLines()
{
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // The first line of each pair is the dark one; the second, one pixel further, the light one.
    for (int i = 0; i < 8; ++i)
        colourLine(m_lines[i], i % 2 == 0 ? dark : light);
}

void pit::layoutLines()
{
    const int w = width();
    const int h = height();
    // Each line stops short of the corners; at height 40 the side lines start at y 1 and are 38
    // long. The limit at 0 keeps a tiny widget from producing negative sizes.
    const int vertical = qMax(0, h - 2);
    const int horizontal = qMax(0, w - 2);
    line(1)->setGeometry(0, 1, 1, vertical);
    line(2)->setGeometry(1, 1, 1, vertical);
    line(3)->setGeometry(1, 0, horizontal, 1);
    line(4)->setGeometry(1, 1, horizontal, 1);
    line(5)->setGeometry(1, h - 1, horizontal, 1);
    line(6)->setGeometry(1, h, horizontal, 1);
    line(7)->setGeometry(w - 1, 1, 1, vertical);
    line(8)->setGeometry(w, 1, 1, vertical);
}

void pit::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutLines();
}

void pit::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The shades were copied into the palettes of the lines, so they have to be copied again when
    // the palette changes.
    if (e->type() == QEvent::PaletteChange) colourLines();
}

// ---- pitwithtext ---------------------------------------------------------------------------

namespace {
// Room between the frame's edge and the text: two line pixels and a pixel of air at the top
// and bottom, two at the sides.
constexpr int kTextMarginX = 4;
constexpr int kTextMarginY = 3;
} // namespace

pitwithtext::pitwithtext(QWidget* parent) : pit(parent)
{
    m_txt = new QLabel(QStringLiteral("Text"), this);
    m_txt->setObjectName(QStringLiteral("txt"));
    m_txt->setAlignment(Qt::AlignCenter);
    // A widget of 100 by 30 leaves the text 92 by 24.
    m_txt->setGeometry(kTextMarginX, kTextMarginY, qMax(0, width() - 2 * kTextMarginX),
                       qMax(0, height() - 2 * kTextMarginY));
}

void pitwithtext::setText(const QString& text)
{
    m_txt->setText(text);
    // The size hint follows the text, so a surrounding layout has to be told to ask for it again.
    updateGeometry();
}

QString pitwithtext::text() const
{
    return m_txt->text();
}

QSize pitwithtext::sizeHint() const
{
    // Adds both margins: a text of 50 by 16 asks for 58 by 22.
    return m_txt->sizeHint() + QSize(2 * kTextMarginX, 2 * kTextMarginY);
}

QSize pitwithtext::minimumSizeHint() const
{
    return sizeHint();
}

void pitwithtext::resizeEvent(QResizeEvent* e)
{
    // The base class lays out the bevel lines; only the text is left to place here.
    pit::resizeEvent(e);
    m_txt->setGeometry(kTextMarginX, kTextMarginY, qMax(0, width() - 2 * kTextMarginX),
                       qMax(0, height() - 2 * kTextMarginY));
}

// ---- doubleline ----------------------------------------------------------------------------

doubleline::doubleline(QWidget* parent) : QWidget(parent)
{
    m_line1 = makeLine(this, QStringLiteral("Line1"), true);
    m_line2 = makeLine(this, QStringLiteral("Line2"), true);
    colourLine(m_line1, palette().color(QPalette::Dark));
    colourLine(m_line2, palette().color(QPalette::Light));
    Init();
}

void doubleline::Init()
{
    const int w = parentWidget() ? qMax(0, parentWidget()->width() - 20) : width();
    setGeometry(10, y(), w, 2);
    // Set here as well as in resizeEvent, because Qt delays the resize event of a widget that is
    // not yet shown.
    m_line1->setGeometry(0, 0, w, 1);
    m_line2->setGeometry(0, 1, w, 1);
}

void doubleline::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_line1->setGeometry(0, 0, width(), 1);
    m_line2->setGeometry(0, 1, width(), 1);
}

} // namespace ui

/*
 * Shows one picture in a modal window that resizes itself around it. The constructor loads the
 * file or a placeholder, puts it in a label inside a scroll area and takes its natural size into
 * size_. From then on size_ is the one value behind zooming: Enlarge and Shrink change it, and fit
 * derives the label size, scroll bars, window size and position from it. Clicks on the label reach
 * the form through an event filter.
 */
#include "ui/records/ViewFoto.h"

#include "core/Globals.h"
#include "core/Lookups.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

View_Foto::View_Foto(const QString& path, const QString& caption, QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(caption);
    setModal(true);

    // An empty path, a folder or a file that cannot be decoded all leave pixmap_ null, so they
    // share the placeholder branch below.
    if (QFileInfo(path).isFile()) pixmap_.load(path);
    if (pixmap_.isNull()) {
        pixmap_ = noFoto();
        placeholder_ = true;
    }
    size_ = pixmap_.size();

    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("imgFoto"));
    picture_->setPixmap(pixmap_);
    // The label stretches the pixmap to its own size, so zooming only resizes the label. The
    // pixmap itself stays untouched and repeated steps lose no detail.
    picture_->setScaledContents(true);
    picture_->installEventFilter(this);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("scrFoto"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidget(picture_);
    area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area_);
    fit();
}

QPixmap View_Foto::noFoto()
{
    const QString root = core::globals().pcPath;
    if (!root.isEmpty()) {
        const QString file = core::resolveCase(QDir(root).filePath(QStringLiteral("Picture/") + kNoFotoFile));
        QPixmap pm;
        if (QFileInfo(file).isFile() && pm.load(file)) return pm;
    }
    QPixmap pm(240, 300);
    pm.fill(QColor(225, 225, 225));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 3));
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(QRectF(80, 50, 80, 95));
    // Chord angles are in sixteenths of a degree, so 180 * 16 gives the upper half of the ellipse:
    // shoulders from y 150 to 245, just above the text band at 250.
    p.drawChord(QRectF(35, 150, 170, 190), 0, 180 * 16);
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(110, 110, 110));
    p.drawText(QRectF(0, 250, 240, 40), Qt::AlignCenter, kNoFotoText);
    return pm;
}

// Each side is rounded on its own: 240 x 300 becomes 264 x 330. Shrinking that gives 238 x 297, so
// the two steps do not exactly undo each other.
void View_Foto::Enlarge()
{
    size_ =
        QSize(size_.width() + qRound(size_.width() / 10.0), size_.height() + qRound(size_.height() / 10.0));
    fit();
}

void View_Foto::Shrink()
{
    const QSize next(size_.width() - qRound(size_.width() / 10.0),
                     size_.height() - qRound(size_.height() / 10.0));
    // Never down to nothing: a picture of a pixel cannot be enlarged again.
    size_ = QSize(qMax(10, next.width()), qMax(10, next.height()));
    fit();
}

void View_Foto::fit()
{
    picture_->resize(size_);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    // The margins leave room for the window frame: on 1024 x 768 a picture of 2000 x 1500 gets a
    // window of 1004 x 718.
    const int w = qMin(size_.width(), avail.width() - 20);
    const int h = qMin(size_.height(), avail.height() - 50);
    // Scroll bars only where the picture is larger than the window.
    area_->setHorizontalScrollBarPolicy(size_.width() > w ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(size_.height() > h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedSize(w, h);
    // The layout is redone at once so that the scroll area has its new size before placeScroll
    // reads the scroll bar ranges.
    if (layout()) layout()->activate();
    placeScroll();
    const QPoint centre = avail.center();
    move(centre.x() - w / 2, centre.y() - h / 2);
}

void View_Foto::placeScroll()
{
    // A picture wider than the window is cut equally on both sides; its top is always shown.
    QScrollBar* across = area_->horizontalScrollBar();
    across->setValue((across->minimum() + across->maximum()) / 2);
    area_->verticalScrollBar()->setValue(0);
}

void View_Foto::showEvent(QShowEvent* e)
{
    oform::showEvent(e);
    // Showing the window can settle the layout anew, so the starting position is set again.
    placeScroll();
}

bool View_Foto::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == picture_ && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            Enlarge();
            return true;
        }
        if (m->button() == Qt::RightButton) {
            Shrink();
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

// Takes the path and then the caption; without a usable path the window still opens, with the
// placeholder.
QVariant openViewFoto(const FormArgs& args)
{
    View_Foto w(args.value(0).toString(), args.value(1).toString(), mainWindow());
    return w.ShowModal();
}

} // namespace ui

/*
 * Dresses a record bar for use as a list's command bar, so that both kinds of list get the same
 * buttons in the same places. The caller makes the three extra buttons and hands the same pointers
 * to placeButtons, which inserts them, and to buttons, which lists them with the bar's own.
 */
#include "ui/forms/ListBarCore.h"

#include "ui/controls/manipulatedbffull.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStyle>

namespace ui::listbar {

QIcon redFilterIcon(QWidget* w)
{
    QPixmap pm = w->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(18, 18);
    if (pm.isNull()) {
        pm = QPixmap(18, 18);
        pm.fill(Qt::transparent);
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 0, 0), 2));
    // Frame and dot are measured from the pixmap's real size, which may be smaller than 18; at 18
    // the dot spans 10 to 17 both ways.
    p.drawRect(QRectF(1, 1, pm.width() - 2, pm.height() - 2));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(pm.width() - 8, pm.height() - 8, 7, 7));
    return QIcon(pm);
}

QIcon filterIcon(QWidget* w)
{
    return w->style()->standardIcon(QStyle::SP_FileDialogContentsView);
}

void dressButtons(manipulatedbffull* bar)
{
    bar->cmbLocate->setToolTip(kTipEdit);
    bar->cmbLocate->setPicture(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView);
    bar->cmbPreview->setToolTip(kTipFilter);
    bar->cmbPreview->setPicture(QString(), QStyle::SP_FileDialogContentsView);
    bar->cmbPreview->setProperty("picture", kPictureFilter);
    bar->cmbPrint->setPicture(QStringLiteral("document-print"), QStyle::SP_DriveFDIcon);
}

void placeButtons(manipulatedbffull* bar, GroupButton* setUp, GroupButton* spacer, GroupButton* refresh)
{
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout())) {
        // With cmbOk at index 13 the three buttons take 14, 15 and 16. A bar whose layout is not a
        // box row gets none of them inserted.
        const int at = row->indexOf(bar->cmbOk) + 1;
        row->insertWidget(at, setUp);
        row->insertWidget(at + 1, spacer);
        row->insertWidget(at + 2, refresh);
    }
    // Without the retained size, hiding the spacer would close its gap and shift the buttons after
    // it.
    QSizePolicy p = spacer->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    spacer->setSizePolicy(p);
    spacer->hide();
}

QList<GroupButton*> buttons(const manipulatedbffull* bar, GroupButton* setUp, GroupButton* spacer,
                            GroupButton* refresh)
{
    return {bar->cmbGoTop,  bar->cmbGoPred, bar->cmbGoNext, bar->cmbGoEnd, bar->cmbLocate, bar->cmbPreview,
            bar->cmbPrint,  bar->cmbAdd,    bar->cmbDel,    bar->cmbExit,  bar->cmbHelp,   bar->cmbSpace1,
            bar->cmbSpace2, bar->cmbOk,     setUp,          spacer,        refresh};
}

} // namespace ui::listbar

#include "ui/forms/viewerbar.h"

#include "ui/forms/viewer.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStyle>

namespace ui {

namespace {

// The filter button's red picture: the plain one with a red frame and a red corner.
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
    p.drawRect(QRectF(1, 1, pm.width() - 2, pm.height() - 2));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(pm.width() - 8, pm.height() - 8, 7, 7));
    return QIcon(pm);
}

} // namespace

viewerbar::viewerbar(viewer* owner) : manipulatedbffull(owner, QStringLiteral("ManipulateDbfFull")), owner_(owner)
{
    cmbLocate->setToolTip(kTipEdit);
    cmbLocate->setPicture(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView);
    cmbPreview->setToolTip(kTipFilter);
    cmbPreview->setPicture(QString(), QStyle::SP_FileDialogContentsView);
    cmbPreview->setProperty("picture", kPictureFilter);
    cmbPrint->setPicture(QStringLiteral("document-print"), QStyle::SP_DriveFDIcon);
    cmdTableWizard = new GroupButton(this, QStringLiteral("cmdTableWizard"), QStringLiteral("preferences-system"),
                                     QStyle::SP_FileDialogListView, kTipSetUp);
    cmbSpace3 = new GroupButton(this, QStringLiteral("cmbSpace3"), QString(), 0, QString());
    cmdRefresh = new GroupButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("view-refresh"),
                                 QStyle::SP_BrowserReload, kTipRefresh);
    if (auto* row = qobject_cast<QBoxLayout*>(layout())) {
        // After the record bar's fourteen buttons, before its closing stretch.
        const int at = row->indexOf(cmbOk) + 1;
        row->insertWidget(at, cmdTableWizard);
        row->insertWidget(at + 1, cmbSpace3);
        row->insertWidget(at + 2, cmdRefresh);
    }
    QSizePolicy p = cmbSpace3->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    cmbSpace3->setSizePolicy(p);
    cmbSpace3->hide();
    connect(cmdTableWizard, &QPushButton::clicked, this, [this] { owner_->SetUpMenu(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { owner_->RefreshClick(); });
}

QList<GroupButton*> viewerbar::buttons() const
{
    return {cmbGoTop, cmbGoPred, cmbGoNext, cmbGoEnd, cmbLocate, cmbPreview, cmbPrint, cmbAdd, cmbDel,
            cmbExit, cmbHelp, cmbSpace1, cmbSpace2, cmbOk, cmdTableWizard, cmbSpace3, cmdRefresh};
}

void viewerbar::setFilterRed(bool red)
{
    if (red == red_ && cmbPreview->property("picture").isValid()) return;
    red_ = red;
    cmbPreview->setProperty("picture", red ? kPictureFilterRed : kPictureFilter);
    if (red)
        cmbPreview->setIcon(redFilterIcon(this));
    else
        cmbPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

void viewerbar::RefreshGo()
{
    manipulatedbffull::RefreshGo();
    owner_->paintCurrentRow();
}

void viewerbar::PrintMenuCreate(QMenu* menu)
{
    owner_->PrintMenuCreate(menu);
}

void viewerbar::LocateClick()
{
    owner_->EditRecord();
}

void viewerbar::PreviewClick()
{
    owner_->FilterClick();
}

void viewerbar::PrintClick(bool)
{
    owner_->PrintMenu();
}

void viewerbar::AddClick()
{
    owner_->AddRecord();
}

QString viewerbar::DelClick()
{
    owner_->DeleteRecord();
    return QString();
}

void viewerbar::OkClick()
{
    if (!cmbOk->isVisible()) return;
    owner_->Accept();
}

} // namespace ui

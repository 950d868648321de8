#include "ui/server/oracle/ServerViewerBar.h"

#include "ui/server/oracle/viewer.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStyle>

namespace ui::oracle {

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

ServerViewerBar::ServerViewerBar(viewer* owner)
    : manipulatedbffull(owner, QStringLiteral("Manipulatedbffull")), owner_(owner)
{
    cmbLocate->setToolTip(kTipEdit);
    cmbLocate->setPicture(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView);
    cmbPreview->setToolTip(kTipFilter);
    cmbPreview->setPicture(QString(), QStyle::SP_FileDialogContentsView);
    cmbPreview->setProperty("picture", kPictureFilter);
    cmbPrint->setPicture(QStringLiteral("document-print"), QStyle::SP_DriveFDIcon);
    cmbSpace3 = new GroupButton(this, QStringLiteral("cmbSpace3"), QString(), 0, QString());
    cmdTableWizard = new GroupButton(this, QStringLiteral("cmdTableWizard"), QStringLiteral("preferences-system"),
                                     QStyle::SP_FileDialogListView, QString());
    cmdRefresh = new GroupButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("view-refresh"),
                                 QStyle::SP_BrowserReload, kTipRefresh);
    if (auto* row = qobject_cast<QBoxLayout*>(layout())) {
        // After the record group's fourteen buttons (the hidden OK the fourteenth), before its
        // closing stretch: the set-up, a spacer, the re-query.
        const int at = row->indexOf(cmbOk) + 1;
        row->insertWidget(at, cmdTableWizard);
        row->insertWidget(at + 1, cmbSpace3);
        row->insertWidget(at + 2, cmdRefresh);
    }
    QSizePolicy p = cmbSpace3->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    cmbSpace3->setSizePolicy(p);
    cmbSpace3->hide();
    cmbOk->hide(); // no action in the list
    AskDelete = false; // the list asks its own question
    connect(cmdTableWizard, &QPushButton::clicked, this, [this] { owner_->ColumnsClick(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { owner_->RefreshClick(); });
}

bool ServerViewerBar::setAddOtherField(const QString& callText)
{
    if (!manipulatedbffull::setAddOtherField(callText)) return false;
    addOtherText_ = callText.trimmed();
    return true;
}

QList<GroupButton*> ServerViewerBar::buttons() const
{
    return {cmbGoTop, cmbGoPred, cmbGoNext, cmbGoEnd, cmbLocate, cmbPreview, cmbPrint, cmbAdd, cmbDel,
            cmbExit, cmbHelp, cmbSpace1, cmbSpace2, cmbOk, cmdTableWizard, cmbSpace3, cmdRefresh};
}

void ServerViewerBar::setFilterRed(bool red)
{
    if (red == red_ && cmbPreview->property("picture").toString() == (red ? kPictureFilterRed : kPictureFilter))
        return;
    red_ = red;
    cmbPreview->setProperty("picture", red ? kPictureFilterRed : kPictureFilter);
    cmbPreview->setIcon(red ? redFilterIcon(this) : style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

void ServerViewerBar::RefreshGo()
{
    manipulatedbffull::RefreshGo();
    owner_->paintCurrentRow();
}

void ServerViewerBar::LocateClick()
{
    owner_->EditRecord();
}

void ServerViewerBar::PreviewClick()
{
    owner_->FilterClick();
}

void ServerViewerBar::PrintClick(bool)
{
    owner_->PrintMenu();
}

void ServerViewerBar::AddClick()
{
    owner_->AddRecord();
}

QString ServerViewerBar::DelClick()
{
    owner_->DeleteRecord();
    return QString();
}

void ServerViewerBar::HelpClick()
{
    owner_->HelpClick();
}

} // namespace ui::oracle

/*
 * Turns clicks on the list's command bar into calls on the list form that owns it, so the record
 * work stays in the form. The constructor adds three buttons to the inherited ones, and the
 * overridden click handlers forward to `owner_`. Besides its pointers, the bar keeps only the
 * filter colour.
 */
#include "ui/forms/viewerbar.h"

#include "ui/forms/ListBarCore.h"
#include "ui/forms/viewer.h"

#include <QStyle>

namespace ui {

viewerbar::viewerbar(viewer* owner) : manipulatedbffull(owner, QStringLiteral("ManipulateDbfFull")), owner_(owner)
{
    listbar::dressButtons(this);
    cmdTableWizard = new GroupButton(this, QStringLiteral("cmdTableWizard"), QStringLiteral("preferences-system"),
                                     QStyle::SP_FileDialogListView, kTipSetUp);
    cmbSpace3 = new GroupButton(this, QStringLiteral("cmbSpace3"), QString(), 0, QString());
    cmdRefresh = new GroupButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("view-refresh"),
                                 QStyle::SP_BrowserReload, kTipRefresh);
    // The three button members have no initial value, so they must be created before they are
    // handed on here.
    listbar::placeButtons(this, cmdTableWizard, cmbSpace3, cmdRefresh);
    connect(cmdTableWizard, &QPushButton::clicked, this, [this] { owner_->SetUpMenu(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { owner_->RefreshClick(); });
}

QList<GroupButton*> viewerbar::buttons() const
{
    return listbar::buttons(this, cmdTableWizard, cmbSpace3, cmdRefresh);
}

void viewerbar::setFilterRed(bool red)
{
    // `red_` starts false, so a first call with false would pass for no change; the property test
    // lets it through and the picture still gets set.
    if (red == red_ && cmbPreview->property("picture").isValid()) return;
    red_ = red;
    cmbPreview->setProperty("picture", red ? kPictureFilterRed : kPictureFilter);
    cmbPreview->setIcon(red ? listbar::redFilterIcon(this) : listbar::filterIcon(this));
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
    // isVisible() is also false while a parent is hidden, so a hidden window accepts nothing.
    if (!cmbOk->isVisible()) return;
    owner_->Accept();
}

} // namespace ui

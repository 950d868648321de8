/*
 * Adapts the general record button group to the server list by redirecting its click handlers to
 * the owning list form. The bar keeps little state of its own: the accepted text for extra fields
 * of an added row and whether the filter picture is red. Data operations are left to the owner,
 * which must outlive the bar because it is held as a plain pointer.
 */
#include "ui/server/oracle/ServerViewerBar.h"

#include "ui/forms/ListBarCore.h"
#include "ui/server/oracle/viewer.h"

#include <QStyle>

namespace ui::oracle {

ServerViewerBar::ServerViewerBar(viewer* owner)
    : manipulatedbffull(owner, QStringLiteral("Manipulatedbffull")), owner_(owner)
{
    listbar::dressButtons(this);
    cmbSpace3 = new GroupButton(this, QStringLiteral("cmbSpace3"), QString(), 0, QString());
    cmdTableWizard = new GroupButton(this, QStringLiteral("cmdTableWizard"), QStringLiteral("preferences-system"),
                                     QStyle::SP_FileDialogListView, QString());
    cmdRefresh = new GroupButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("view-refresh"),
                                 QStyle::SP_BrowserReload, kTipRefresh);
    // After the record group's fourteen buttons (the hidden OK the fourteenth): the set-up, a
    // spacer, the re-query.
    listbar::placeButtons(this, cmdTableWizard, cmbSpace3, cmdRefresh);
    cmbOk->hide(); // no action in the list
    AskDelete = false; // the list asks its own question
    connect(cmdTableWizard, &QPushButton::clicked, this, [this] { owner_->ColumnsClick(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { owner_->RefreshClick(); });
}

bool ServerViewerBar::setAddOtherField(const QString& callText)
{
    // The base class parses the text first; it is remembered only when accepted, so
    // addOtherFieldText still gives the last valid one after a refusal.
    if (!manipulatedbffull::setAddOtherField(callText)) return false;
    addOtherText_ = callText.trimmed();
    return true;
}

QList<GroupButton*> ServerViewerBar::buttons() const
{
    return listbar::buttons(this, cmdTableWizard, cmbSpace3, cmdRefresh);
}

void ServerViewerBar::setFilterRed(bool red)
{
    // The picture is compared as well as the flag. The flag starts false, so without this a first
    // call with false would return before the ordinary filter picture was ever set.
    if (red == red_ && cmbPreview->property("picture").toString() == (red ? kPictureFilterRed : kPictureFilter))
        return;
    red_ = red;
    cmbPreview->setProperty("picture", red ? kPictureFilterRed : kPictureFilter);
    cmbPreview->setIcon(red ? listbar::redFilterIcon(this) : listbar::filterIcon(this));
}

void ServerViewerBar::RefreshGo()
{
    // The base refresh runs first, then the owner repaints its current row to match.
    manipulatedbffull::RefreshGo();
    owner_->paintCurrentRow();
}

void ServerViewerBar::LocateClick()
{
    owner_->EditRecord();
}

// The base group's preview button serves as the filter button here.
void ServerViewerBar::PreviewClick()
{
    owner_->FilterClick();
}

// The prompt argument is ignored, as the owner's print menu takes over the choice.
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
    // The result is empty whatever the owner did, so a caller cannot tell from it whether a row
    // was deleted.
    return QString();
}

void ServerViewerBar::HelpClick()
{
    owner_->HelpClick();
}

} // namespace ui::oracle

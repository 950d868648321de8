#include "ui/records/GroupsList.h"

#include "core/records/CaseQueries.h"
#include "ui/forms/viewerbar.h"
#include "ui/forms/workarea.h"
#include "ui/records/ProtokolList.h"

namespace ui {

VW_Groups::VW_Groups(QWidget* parent) : viewer(kName, kCursor, parent)
{
    setWindowTitle(kCaption);
    NameTableSource = QStringLiteral("Groups");
    MainTable = QStringLiteral("Groups");
    FormEdit = kEditor;
    CodeForm = kListCode;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    // No printout is started from this list: the button is off, and so Ctrl+P does nothing.
    bar()->cmbPrint->setEnabled(false);
    resize(640, 440);
}

void VW_Groups::showEvent(QShowEvent* e)
{
    // The name column joins the frozen part once the first query has laid the columns out.
    if (!frozen_) frozen_ = new FrozenColumns(grid(), 1);
    viewer::showEvent(e);
}

bool VW_Groups::SelectSQL(const QString& cursorName, const QString& extra,
                          const QVector<engine::Value>& params)
{
    return core::SelectGroups(cursorName, extra, params);
}

void VW_Groups::AfterCancelAdd(qint64 id)
{
    markRowsOf(QStringLiteral("PersonGroups"), QStringLiteral("IdGroups"), id, this);
}

} // namespace ui

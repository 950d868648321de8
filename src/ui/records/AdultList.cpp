/*
 * Two list windows over the same table share one class, and the kind passed up by the subclass
 * picks the query and the value given to added rows. The subclass constructors set the title, the
 * editor's registry name and the list code.
 */
#include "ui/records/AdultList.h"

#include "core/records/CaseQueries.h"
#include "ui/forms/workarea.h"
#include "ui/records/PersonListParts.h"
#include "ui/records/ProtokolList.h"
#include "ui/shell/Windows.h"

#include <QMenu>

namespace ui {

OffenderList::OffenderList(int kind, const QString& name, const QString& cursor, QWidget* parent)
    : viewer(name, cursor, parent), kind_(kind)
{
    NameTableSource = QStringLiteral("Person");
    MainTable = QStringLiteral("Person");
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    // For kind 2 this gives 'Children','2', a field name and its value as quoted text.
    setAddOtherField(QStringLiteral("'Children','%1'").arg(kind));
    resize(1000, 560);
}

// The window can be shown repeatedly, so the null test keeps the frozen column from being made
// twice.
void OffenderList::showEvent(QShowEvent* e)
{
    // The first column stays in view when the grid scrolls sideways; it joins once the first
    // query has laid the columns out.
    if (!frozen_) frozen_ = new FrozenColumns(grid(), 1);
    viewer::showEvent(e);
}

bool OffenderList::SelectSQL(const QString& cursorName, const QString& extra,
                             const QVector<engine::Value>& params)
{
    return kind_ == 2 ? core::SelectAdult(cursorName, extra, params)
                      : core::SelectOther(cursorName, extra, params);
}

void OffenderList::PrintMenuCreate(QMenu* menu)
{
    addPersonPrintItems(this, menu);
}

void OffenderList::AfterCancelAdd(qint64 id)
{
    markPersonRows(id, QStringLiteral("IdAdult"), this);
}

VW_Adult::VW_Adult(QWidget* parent) : OffenderList(2, kName, kCursor, parent)
{
    setWindowTitle(kCaption);
    // This must equal the name under which registerAdultForms registers the editor.
    FormEdit = kEditor;
    CodeForm = kListCode;
}

VW_Other::VW_Other(QWidget* parent) : OffenderList(3, kName, kCursor, parent)
{
    setWindowTitle(kCaption);
    FormEdit = kEditor;
    CodeForm = kListCode;
}

} // namespace ui

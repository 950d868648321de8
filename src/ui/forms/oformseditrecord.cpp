/*
 * Builds a centred record editor around its own Save/Cancel container and runs it modally on one
 * record.
 */
#include "ui/forms/oformseditrecord.h"

#include "ui/controls/Binding.h"
#include "ui/forms/okcancel.h"

namespace ui {

oformseditrecord::oformseditrecord(const QString& name, const QString& alias, QWidget* parent)
    : oform(name, parent), okcancel_(new okcancel(this, alias, QStringLiteral("Okcancel")))
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    deferOpeningSteps();
}

int oformseditrecord::Edit(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    // Needs Id set first; the refresh below then shows the row found here.
    SeekId();
    runOpeningSteps();
    refreshBound(this);
    return ShowModal();
}

} // namespace ui

// Registers the handbook editor by the name the menu, the lookups and the address and card
// windows open it by.
#include "ui/forms/HandBook.h"
#include "ui/shell/Windows.h"

namespace ui {

void registerHandbookForms()
{
    // The window is "ofrm" followed by the table's alias, one per table.
    registerForm(QStringLiteral("HandBook"), handbook::kWindowPrefix, openHandBook);
}

} // namespace ui

// Registers the toolkit's own forms by the names the rest of the program opens them by.
#include "ui/shell/Windows.h"

namespace ui {

// Each defined beside its form.
void registerCalculatorForm();
void registerCalendarForm();
void registerSummatorForm();
void registerTableWizardForm();

void registerToolkitForms()
{
    registerCalculatorForm();
    registerCalendarForm();
    registerSummatorForm();
    registerTableWizardForm();
}

} // namespace ui

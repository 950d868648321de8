// Registers the toolkit's own forms by the names the rest of the program opens them by.
#include "ui/shell/Windows.h"

namespace ui {

// Each defined beside its form.
void registerCalculatorForm();
void registerCalendarForm();
void registerSummatorForm();

void registerToolkitForms()
{
    static bool done = false;
    if (done) return;
    done = true;
    registerCalculatorForm();
    registerCalendarForm();
    registerSummatorForm();
}

} // namespace ui

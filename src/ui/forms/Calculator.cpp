#include "ui/shell/Windows.h"

namespace ui {

void registerCalculatorForm() {}

} // namespace ui

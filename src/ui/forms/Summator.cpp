#include "ui/shell/Windows.h"

namespace ui {

void registerSummatorForm() {}

} // namespace ui

#include "ui/shell/Windows.h"

namespace ui {

void registerCalendarForm() {}

} // namespace ui

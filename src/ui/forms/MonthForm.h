#pragma once
// The host form `Month` of the month picker: it gives the picker the default month folder (empty:
// the working month) and the this-year switch, and leaves the chosen folder name in the global
// `pReturnForm`, which holds the default from the moment the form opens, so closing the picker
// without a choice leaves the default there.
#include "ui/shell/Windows.h"

#include <QString>
#include <functional>

namespace ui {

inline const QString kMonthWindowName = QStringLiteral("ofrmMonth");

// The month picker window itself, shown modal with the default folder name and the this-year
// switch; it sets `pReturnForm` on a choice. The picker class installs it.
using MonthPicker = std::function<void(const QString& ltcDefault, bool ltlThisYear)>;
void setMonthPicker(MonthPicker picker);
bool hasMonthPicker();

// The form `Month`: arguments default month folder, this-year switch; the result `pReturnForm`.
// Without a picker the user is told that the function is not there yet.
QVariant openMonth(const FormArgs& args);

} // namespace ui

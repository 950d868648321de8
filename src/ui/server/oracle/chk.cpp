/*
 * Passes its arguments to the shared check box and enables it.
 */
#include "ui/server/oracle/chk.h"

namespace ui::oracle {

chk::chk(QWidget* parent, const QString& name, const QString& caption) : ui::chk(parent, name, caption)
{
    setEnabled(true);
}

} // namespace ui::oracle

/*
 * Adds no behaviour of its own: the constructor only resets settings inherited from the base.
 */
#include "ui/controls/select_old.h"

namespace ui {

select_forsave::select_forsave(QWidget* parent, const QString& name) : select(parent, name)
{
    Form_Name.clear(); // the grid picker
    typeAhead_ = false;
    handbookPickers_ = false;
    serverBranch_ = false;
    tipOnInit_ = false;
}

} // namespace ui

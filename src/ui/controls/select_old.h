#pragma once
// The earlier form of the handbook lookup: the same caption, erase picture, box and pick
// picture over a key kept in a target, without the type-ahead list, without the handbook
// pickers (its pick picture and F2 open the grid picker `SelectForm`, or the form named in
// `Form_Name`, which writes the key itself) and local tables only. No window places it.
#include "ui/controls/select.h"

namespace ui {

class select_forsave : public select
{
    Q_OBJECT
  public:
    explicit select_forsave(QWidget* parent = nullptr, const QString& name = QString());
};

} // namespace ui

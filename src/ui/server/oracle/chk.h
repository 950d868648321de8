#pragma once
// The check box of the server windows: the program's check box (bound to a logical or 0/1
// field, its value kept in `OldValue` on getting the focus), where Enter never ticks it and moves
// the focus to the sibling named in `NameNextObject`, or does nothing when none is named.
#include "ui/controls/chk.h"

namespace ui::oracle {

class chk : public ui::chk
{
    Q_OBJECT
  public:
    static inline const QString kDefaultCaption = QStringLiteral("Check");

    explicit chk(QWidget* parent = nullptr, const QString& name = QString(),
                 const QString& caption = kDefaultCaption);
};

} // namespace ui::oracle

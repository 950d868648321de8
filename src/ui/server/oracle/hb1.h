#pragma once
// The older server handbook: the same window, pictures and messages as `hb`, with the first nine
// arguments only (no receiving control, no return column); a numeric key alone makes it a picker,
// an empty key becomes 0, the current row is always found by Id and acceptance always sets
// pnIdHB. Opened as the form "HB1". The reference check before a delete is kept: a row other
// tables refer to is never deleted.
#include "ui/server/oracle/hb.h"

namespace ui::oracle {

class hb1 : public hb
{
    Q_OBJECT
  public:
    explicit hb1(QWidget* parent = nullptr);
    bool Init(const FormArgs& args) override;

  protected:
    bool olderClass() const override { return true; }
};

} // namespace ui::oracle

#pragma once
// A text box that tells its window when the user has left it: after its value has been handed
// to its source, so the window sees the new value (the hearing date that moves the decision's
// effective date, the panel's dates that re-query the list).
#include "ui/controls/read_textbox.h"

#include <QFocusEvent>
#include <functional>

namespace ui {

class LeaveBox : public read_textbox
{
  public:
    using read_textbox::read_textbox;
    // Run after every loss of focus, with the value the box had when it got the focus.
    std::function<void(const engine::Value& onFocus)> AfterLeave;

  protected:
    void focusInEvent(QFocusEvent* e) override
    {
        read_textbox::focusInEvent(e);
        onFocus_ = Value();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        read_textbox::focusOutEvent(e);
        if (AfterLeave && !isModified()) AfterLeave(onFocus_);
    }

  private:
    engine::Value onFocus_;
};

} // namespace ui

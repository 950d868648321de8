#pragma once
// The server lookup combo: a drop-down over a private copy of a server handbook (the cursor
// "cbo_" and eight characters, one per control) that stores the chosen row's key in a target.
// The copies of one handbook, condition and order are taken from one read of the server that
// every combo shares, read again only after the handbook changed (handbookChanged, or a handbook
// window "HB" over it closed) or when no combo holds it any more. Typed text must name a row; Ctrl+Del clears
// the target, Esc brings back the stored row's text, F2 opens the list.
#include "engine/Value.h"
#include "ui/controls/ComboCore.h"

#include <memory>

namespace ui::oracle {

// Tells the combos that the rows of a server handbook changed: each combo over it reads the one
// fresh copy at its next refresh. The closing of a handbook window over the table (where rows may
// have been added, edited or deleted) does this by itself. Letter case and a leading "!" are
// ignored.
void handbookChanged(const QString& table);
// How many times the server was read for combo copies since the program started (for tests and
// the developer console).
int handbookReads();

class cbo : public ui::ComboCore
{
    Q_OBJECT
  public:
    explicit cbo(QWidget* parent = nullptr, const QString& name = QString());
    ~cbo() override;

    // Settings are names of server columns ("!" standing for the handbook), Filter a parsed
    // condition of names and literals, Index the columns of the rows' order, comma-separated;
    // Field_Select is taken over from the lookup and not read.
    bool isInited() const { return inited_; }
    // True when the last fill found the handbook (false: the read failed or a name was refused).
    bool hasRows() const { return loaded_; }

    struct Copy; // one read of a handbook, shared by the combos over it

  protected:
    void prepare() override;
    bool fill() override;
    void freshen() override;
    engine::Value storedValue() const override;
    void showRow(int row) override;

  private:
    std::shared_ptr<const Copy> copy_;
    bool loaded_ = false;
};

} // namespace ui::oracle

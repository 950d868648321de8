#pragma once
// The server lookup: a reference to a row of a server handbook kept as the row's key in a target
// (a field of the edited row, or a window property) while the control shows the row's name. It
// is the lookup of the control library in server mode (typing with suggestions read from the
// server, the erase picture, the pick picture and F2 opening the server handbook "HB"), with a
// second presentation: a drop-down combo over the handbook in place of the box and the pick
// picture (`Select_Cbo` other than 1).
//
// Table_Out, Field_Out and Field_Show name server columns (checked as plain names, "!" standing
// for the table); Filtr is a condition of names and literals, parsed and sent with its values
// bound; typed text reaches the server only as a bound value. All lookups of one window share
// the window's one suggestion list.
#include "ui/controls/select.h"

#include <QString>

namespace ui::oracle {

class cbo;

class select : public ui::select
{
    Q_OBJECT
  public:
    explicit select(QWidget* parent = nullptr, const QString& name = QString());
    ~select() override;

    // 1: the text presentation (box, pick and erase pictures); any other value: the combo and
    // the erase picture.
    int Select_Cbo = 1;
    // The combo presentation; it takes the lookup's settings when the lookup is set up and
    // reads its rows only once it shows.
    cbo* Cbo = nullptr;

    // Takes the settings, lays out the presentation, shows the key and makes sure the window has
    // its suggestion list; runs on first show when the window did not call it.
    void Init() override;
    // Shows the current key's row in the box and in the combo.
    void Refresh() override;
    // The shown text of the current key (empty when the key names no row or the read failed).
    QString SearchValue();
    // Opens the server handbook "HB" over Table_Out at the current key; a choice that differs
    // from the key is stored. AfterChange runs after every pick, also a cancelled one.
    void Pick() override;
    void AfterChange() override;
    // A target the window gives itself instead of Field_In, for the box and the combo.
    void setTarget(const Binding& b);
    // A read-only lookup shows its row; typing, the pictures and the combo do nothing.
    void setReadOnly(bool ro);

  private:
    void layOut();
    bool comboShown() const { return Select_Cbo != 1; }

    bool changeRan_ = false; // AfterChange ran since the pick began
};

// Registers the forms of the server lookup (there are none of its own: it opens "HB").
void registerOracleLookupForms();

} // namespace ui::oracle

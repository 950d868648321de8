#pragma once
// What the column set-up button needs of a grid: its grid code, storing and rebuilding its
// columns, restyling its headers, and the widget to give the focus to. The grid class
// implements it beside its QWidget base, so a button can reach it by dynamic_cast.
#include <QString>

class QWidget;

namespace ui {

class GridColumns
{
  public:
    virtual ~GridColumns() = default;
    // The grid's object path (window and containers down to the grid, joined by points).
    virtual QString CodeGrid() const = 0;
    // Stores the user's current column widths.
    virtual void SaveColumns() = 0;
    // Rebuilds the columns from the user's stored layout.
    virtual void CreateColumn() = 0;
    // Applies the header styling.
    virtual void HeaderProp() = 0;
    virtual QWidget* gridWidget() = 0;
};

} // namespace ui

#pragma once
// Column conditions of the list grids, kept in the cursor `FilterView` (one row per grid and
// column). A condition is stored as what the user chose (values, codes, case option), the text
// shown to the user (`TermShow`) and a ready term (`Term`): an SQL expression over the columns
// of the list cursor in which every value is a quoted literal made by `sqlLiteral`, so no typed
// or stored text can end a value early or change what the statement does.
#include "engine/Value.h"

#include <QString>

namespace ui::filter {

// A text as an SQL string literal: enclosed in apostrophes, an apostrophe doubled.
QString sqlLiteral(const QString& text);

// The `Id` of the `FilterView` row of the grid `view` (its CodeGrid) whose `Field` equals the
// column's reference, or whose field wrapped in a trim equals it; both compared trimmed and
// upper-cased. Only rows of this grid are considered. 0 when none.
qint64 findRow(const QString& view, const QString& field);

// True when some row of the grid `view` (compared trimmed, upper-cased) holds a non-empty `Term`.
bool hasCondition(const QString& view);

// Applies the grid's conditions to the list cursor: copies the grid's visible rows with a
// condition into `ShowFilterView` (in `Orders` order), joins their terms with " And " and, when
// there is one, replaces the cursor `cursorName` by its own rows that meet them (all columns, the
// mark included). False, with the cursor left as it was, when the statement fails.
bool applyConditions(const QString& view, const QString& cursorName);

// Clears the condition of a `FilterView` row: values, codes, shown text and term empty,
// `Reg1` false.
bool clearCondition(qint64 rowId);

// The equality condition of a column header's menu on the row `rowId`: `valueText` (trimmed and
// upper-cased) becomes `Value1`, "=" + it the shown text; for type "C" code 3 and a match of the
// trimmed, upper-cased column value; for "D"/"T" code 1 and a match of the date (an empty text
// matches the empty date); for "N" code 1 and a match of the number read with its decimal comma.
bool setEquality(qint64 rowId, const QString& typeLetter, const QString& valueText);

// The value text of a header menu: a text unchanged; a date as dd.mm.yyyy; a number with five
// decimals, trailing zeros and a trailing separator cut off, with a decimal comma (12,5; 7);
// any other type, or a null, empty.
QString valueText(const engine::Value& v);

} // namespace ui::filter

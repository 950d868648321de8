#pragma once
// The rows of a cursor written into a table of the open word-processor document, one table row per
// cursor row and one cell per field: `Word2Dbf` at the table holding a marker (or the cell of the
// view cursor), `Write2Dbf` at the table of that name.
#include "engine/Schema.h"
#include "engine/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace engine {
class Alias;
}

namespace documents {

// The text of a value in a table cell: a number with the decimals its column has, trailing zeros
// dropped (12.5 in N(10,2) gives "12,5", 13 gives "13"), whole in a column without decimals, empty
// when zero or null; a date dd.mm.yyyy (empty for the empty date); a logical "+" when true; any
// other value trimmed.
QString cellText(const engine::Value& value, const engine::Field& field);

// The cell texts of the cursor's rows from the first, with the progress shown per row (the main
// toolbar's bar, or a note "n / N" without one); Esc checked after every tenth row ends the rows
// there. The cursor's pointer is left at the end.
QVector<QStringList> cursorRows(engine::Alias& cursor);

// Fills the table holding `ltcCodeWord` (empty: the cell of the view cursor) with the rows of the
// cursor `ltcDbf`, the first row at the marker's cell, each further row in a new table row below.
// False when the cursor is not open, the document has no such marker in a table, or the office
// failed. The selected work area stays selected.
bool Word2Dbf(const QString& ltcCodeWord, const QString& ltcDbf);

// Fills the text table named `ltcCodeWord` with the rows of `ltcDbf`, inserted in front of its row 1
// (the heading row stays first). `ltnTable` is kept for the callers and not used. False when the
// cursor is not open, there is no such table or the office failed.
bool Write2Dbf(const QString& ltcCodeWord, const QString& ltcDbf, int ltnTable = 1);

} // namespace documents

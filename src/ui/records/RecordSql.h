#pragma once
// Pieces of SQL that the record windows build their grids' queries from: a table's name as shown
// (the deleted-rows setting applies) or as stored, a handbook row's name, and a person's birth
// date as dd.mm.yyyy whichever form the Person table keeps it in.
#include <QString>

namespace ui {

// The table of an open alias as the deleted-rows setting shows it; empty when it is not open.
QString shownTable(const QString& table);
// The stored table of an open alias, every row; empty when it is not open.
QString storedTable(const QString& table);
// The trimmed name of a handbook row for a key expression; '' when the handbook is not open.
QString handbookName(const QString& handbook, const QString& keyExpr);
// Whether Person keeps its birth dates as eight-character texts.
bool birthDayIsText();
// dd.mm.yyyy of a person's birth date column, or an empty text.
QString dottedBirthDay(const QString& column);

} // namespace ui

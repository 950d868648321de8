#pragma once
// Handbook look-ups, data paths and record helpers that the rest of the system leans on.
#include "engine/Value.h"

#include <QString>
#include <optional>

namespace core {

// The column's value in the row of `ltcAlias` whose Id is the key (sought through the tag Id).
// A missing key gives the empty value of the column's type: blanks of the column's width for a
// character column, 0 for a number, the empty date, false for every other type. A character
// value is padded to the column's width, as the run time shows it. The handbook stays on the
// found row (past its last row when not found); the selected alias is restored.
// A table that is not open gives null.
engine::Value FromHB(double ltiId, const QString& ltcAlias, const QString& ltcField);

// The Id of the first row, in the table's current order, whose column equals the value (texts
// trimmed on both sides and compared ignoring letter case); 0 when none or not open.
double FromHBId(const engine::Value& ltuSeek, const QString& ltcAlias, const QString& ltcField);

// The full path of a data file: the data root, DATE, the database, the month folder (month split
// on), the sub-folder parameter (never for Public), the name and the extension (".dbf" when not
// given, none when empty). A database name beginning with "Image" gives IMAGE/<database>/<name>.
// A numeric parameter is passed as its digits; "-" means no sub-folder.
QString FullNameFile(const QString& ltcTable, const QString& ltcBase = QString(), const QString& ltcWorkDir = QString(),
                     const QString& ltcParametr = QString(),
                     const std::optional<QString>& ltcExtension = std::nullopt);

// Moves the table to a row number when it lies between 1 and the row count; always true.
bool BackRecNo(double ltnRecNo, const QString& ltcAlias);

// Fills the current row of a table from the stored field-value template `ltnId` (tables
// ListDefaultValue and DefaultValue); the values are written, not committed. A value "=" + name
// takes a value from the registry of auto-fill expressions (DATE(), DATETIME(), YEAR(),
// pcNameUser and the like); an unknown name is reported and skipped.
void DefaultValue(const QString& ltcTable, double ltnId);

// Finds an existing file or folder regardless of letter case, component by component; the path
// as given when nothing matches. Both "/" and "\" separate components.
QString resolveCase(const QString& path);

} // namespace core

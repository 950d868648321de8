#pragma once
// The data-access functions: one way for every part of the program to read and change rows,
// whatever the back end. `pcServer` chooses the branch: the local tables of the session, or
// the SQL server (Oracle, MySQL) behind ServerBackend. A failed command goes to the
// failed-command log (SqlErrorLog.h); every function then returns its failure value.
//
// The clauses a caller hands over (columns, tables, conditions, orders, whole statements) are
// query text; a caller that puts a user's text into one quotes it and doubles the quotes in it.
// Values the functions write themselves are bound as parameters.
#include "engine/Value.h"

#include <QString>
#include <QStringList>

namespace engine {
class Alias;
}

namespace core {

// The integer column every result cursor of SQLSelect ends with, and its "not marked" value.
inline const QString kGridForeColor = QStringLiteral("GridForeColor");
constexpr qint64 kGridForeColorWhite = 16777215; // RGB(255,255,255)

// The undeleted rows of a cursor marked in `GridForeColor` (any colour but white): their number,
// and their `Id`s in the cursor's order. A cursor without the column has none.
int markedRowCount(const engine::Alias& cursor);
QStringList markedRowIds(const engine::Alias& cursor);

// Fills the read-write cursor `ltcNameCursor` (default: the table text without "!"; locally
// "q" + that name when it equals the table's own) from a query of the columns `ltcField`
// (default "*") of `ltcTable` ("!" stands for the owner prefix `pcOwner`), the condition
// `ltcFilter` ("Where" added when missing; an "@" outside quotes asks for the user's column
// filters of a "!VW_" list, read from `FilterView`) and the order `ltcOrder` ("Order By" added
// when missing), with `GridForeColor` added. True when the cursor was made; a cursor of that name
// is replaced, and stays as it was when the query fails. The selected alias is kept.
bool SQLSelect(const QString& ltcField = QString(), const QString& ltcTable = QString(),
               const QString& ltcFilter = QString(), const QString& ltcOrder = QString(),
               const QString& ltcNameCursor = QString(), const QString& ltcDistinct = QString());

// Adds a row under a new key with the further columns `ltcField` set to the literal values of
// `ltcValue` (see parseLiteralList); the new key, 0 on failure.
qint64 SQLInsert(const QString& ltcNameTable, const QString& ltcField = QString(),
                 const QString& ltcValue = QString());

// Writes the current row of the open alias `ltcTable` to the row with the same `Id` of
// `ltcTableUpdate` (default `ltcTable`): every column but `Id`, the audit columns and
// `GridForeColor`. A `ltcTable` that begins with the word "UpDate" is a whole statement and runs
// as it is. Locally the target table's pending change is then committed through UpdateRecord.
// False when the alias is not open, the statement fails or the change is refused.
bool SQLUpdate(const QString& ltcTable, const QString& ltcTableUpdate = QString());

// Deletes (locally: marks deleted) the row whose `Id` is `ltnId`, or, when the key is empty, the
// rows meeting `ltcFilter`; false at once when both are empty, and when the change is refused.
bool SQLDelete(const QString& ltcNameTable, const engine::Value& ltnId, const QString& ltcFilter = QString());
inline bool SQLDelete(const QString& ltcNameTable, qint64 ltnId, const QString& ltcFilter = QString())
{
    return SQLDelete(ltcNameTable, engine::Value::integer(ltnId), ltcFilter);
}

// The value of `ltcFieldReturn` in the first row of `ltcAlias` ("!" put in front when missing)
// whose `ltcFieldSearch` (default "Id") equals `ltValue`: the empty value of its type when no row
// matches, null when the query fails. The value is bound as a parameter: a number by its
// whole-number digits, a text as it is (a text given as a quoted literal, 'like this', is taken
// for the value between the quotes).
engine::Value SQLGetField(const QString& ltcAlias, const QString& ltcFieldReturn,
                          const engine::Value& ltValue, const QString& ltcFieldSearch = QString());
inline engine::Value SQLGetField(const QString& ltcAlias, const QString& ltcFieldReturn, qint64 ltValue,
                                 const QString& ltcFieldSearch = QString())
{
    return SQLGetField(ltcAlias, ltcFieldReturn, engine::Value::integer(ltValue), ltcFieldSearch);
}
inline engine::Value SQLGetField(const QString& ltcAlias, const QString& ltcFieldReturn,
                                 const QString& ltValue, const QString& ltcFieldSearch = QString())
{
    return SQLGetField(ltcAlias, ltcFieldReturn, engine::Value::text(ltValue), ltcFieldSearch);
}

// --- The pieces SQLSelect puts together, for tests and for the server back end ---

// The statement SQLSelect runs and the cursor it fills, for the back end `pcServer` names.
struct SelectStatement
{
    QString sql;
    QString cursor;
};
SelectStatement buildSelect(const QString& ltcField, const QString& ltcTable, const QString& ltcFilter,
                            const QString& ltcOrder, const QString& ltcNameCursor,
                            const QString& ltcDistinct);
// "Where " put in front of a condition that does not begin with the word Where; empty stays empty.
QString completeWhere(const QString& condition);
// "Order By " put in front of an order that does not begin with those words; empty stays empty.
QString completeOrder(const QString& order);
// Removes every "@" that stands outside a quoted literal; true when there was one.
bool takeFilterMarker(QString* condition);
// The non-empty terms of the `FilterView` rows of a "!VW_" list, in their stored order.
QStringList columnFilterTerms(const QString& ltcTable);
// The table text with every "!" replaced by the trimmed `pcOwner`.
QString withOwner(const QString& table);

} // namespace core

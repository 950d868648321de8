#pragma once
// Column conditions of the list grids, kept in the cursor `FilterView` (one row per grid and
// column). A condition is stored as what the user chose (values, codes, case option), the text
// shown to the user (`TermShow`) and a ready term (`Term`): an SQL expression over the columns
// of the list cursor in which every value is a quoted literal made by `sqlLiteral`, so no typed
// or stored text can end a value early or change what the statement does.
#include "engine/Value.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace engine {
class Alias;
}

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
// `Value2`, `Term2` and `Reg1` are cleared, so the stored choice is the condition in force. False,
// with nothing written, for another type or a text that does not read as the type's value.
bool setEquality(qint64 rowId, const QString& typeLetter, const QString& valueText);

// The value text of a header menu: a text unchanged; a date as dd.mm.yyyy; a number with five
// decimals, trailing zeros and a trailing separator cut off, with a decimal comma (12,5; 7);
// any other type, or a null, empty.
QString valueText(const engine::Value& v);

// --- The terms themselves: one parsed condition (column, operator, value) each ---

// The cursor column a `Field` reference names ("VW_X.FIO" or "FIO": the part after the last
// point, trimmed), as a quoted SQL identifier that a missing column makes fail.
QString columnSql(const QString& field);
// The same column's plain name.
QString columnName(const QString& field);

// Codes of a text condition, the items of the text editor's list in their order.
enum TextCode {
    kLike = 1,
    kNotLike,
    kTextEqual,
    kTextGreater,
    kTextGreaterEqual,
    kTextLess,
    kTextLessEqual,
    kTextEmpty,
    kTextNotEmpty
};
// Codes of a date or number condition (`Term1`), the items of the first list in their order.
enum CompareCode { kEqual = 1, kGreater, kGreaterEqual, kLess, kLessEqual, kEmpty, kNotEmpty };
// Codes of the second comparison (`Term2`); a row without one stores 0.
enum SecondCode { kSecondNone = 1, kSecondLess, kSecondLessEqual };

// The operator a date or number code shows ("=", ">", ">=", "<", "<="; empty for the others).
QString compareOperator(int code);
// The first-list code of a second comparison (`Term2` 2 or 3); 0 for any other.
int secondAsCompare(int term2);

// The pattern of "Похоже" for LIKE with the escape character `escape`: "*" any run, "?" any one
// character, "%", "_" and the escape character typed by the user stand for themselves; the text's
// beginning is matched (any run may follow).
QString likePattern(const QString& text, QChar escape);

// The shown text of a text condition on `text` (trimmed here).
QString textShow(int code, const QString& text);
// The term of a text condition: the column's value, trimmed, against `text` trimmed; codes 1 to
// 3 ignore letter case unless `caseSensitive`; in codes 1 and 2 "*" and "?" of `text` are the
// only pattern characters. Empty for an unknown code.
QString textTerm(const QString& field, int code, const QString& text, bool caseSensitive);

// The term of one date comparison (codes 1 to 5) on the date part of the column's value; an
// empty date in the data meets none of them. Empty for an invalid date or another code.
QString dateTerm(const QString& field, int code, const QDate& date);
// The term that the column's date is empty (`empty` true) or not empty.
QString dateEmptyTerm(const QString& field, bool empty);

// A number as a row stores it: `decimals` places, a point, no blanks (12.50).
QString numberText(double n, int decimals);
// The term of one number comparison (codes 1 to 5): equality on the value rounded to `decimals`
// places, the others on the value itself; a null meets none. Empty for another code.
QString numberTerm(const QString& field, int code, double n, int decimals);
// Codes 6 and 7: the column's value is 0 or null (`empty` true), or neither.
QString numberEmptyTerm(const QString& field, bool empty);

// Joins the given terms (empty ones left out), each in brackets, with " And ".
QString joinTerms(const QStringList& terms);

// --- The working copy of one grid's rows ---

// The cursor the filter window shows and the condition editors change.
inline const QString kWorkingCopy = QStringLiteral("ShowFilterView");

// Makes `ShowFilterView` anew: every field of the rows of the grid `view` (compared trimmed,
// upper-cased) whose `Visible` is 1, in `Orders` order, standing on the first; nullptr when
// `FilterView` is not open or the copy could not be made.
engine::Alias* makeWorkingCopy(const QString& view);
// Writes the conditions of every row of `ShowFilterView` (`Value1`, `Term1`, `Reg1`, `Value2`,
// `Term2`, `Term`, `TermShow`) into the row of `FilterView` with the same `Id`.
bool copyBack();
// Clears the condition of the working copy's current row (`Reg1` stays); every row when `all`.
bool clearWorking(bool all);

} // namespace ui::filter

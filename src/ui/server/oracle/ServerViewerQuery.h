#pragma once
// The pieces of the server list's query: its fixed condition (a stored condition of column
// names, operators and literals, parsed, never pasted: every value reaches the server as a bound
// parameter, every name is checked and quoted), and the user's column conditions of the view as
// the column filter cursor `FilterView` keeps them, for the filter button and the caption.
#include "core/ServerBackend.h"
#include "engine/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ui::oracle {

// A piece of a WHERE clause with its "?" marks and their values in order.
struct BoundCondition
{
    QString sql;
    QVector<engine::Value> params;
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

// Joins the non-empty conditions, each in brackets, with " AND ".
BoundCondition joinConditions(const QVector<BoundCondition>& parts);

// The text upper-cased outside its quoted literals ('...', "..." and [...]), so that a condition
// keeps the letter case of the values in it.
QString upperOutsideQuotes(const QString& text);

// The list's fixed condition as SQL for the server kind: column names quoted, literals bound.
// "[" and "]" may stand for single quotation marks, as in the view metadata. An empty text gives
// an empty condition; false with the reason for a text that is not a plain chain of terms.
bool fixedCondition(const QString& text, core::ServerKind kind, BoundCondition* out, QString* error);

// One `FilterView` row of a view as the list reads it.
struct ColumnFilter
{
    qint64 id = 0;
    QString view, field, caption, type, termShow, term;
    int visible = 1;
    int orders = 0;
    int term1 = 0, term2 = 0;
    QString value1, value2;
    bool reg1 = false;
};

// The `FilterView` rows of the view (names compared without blanks around and without regard to
// case), in their place order; empty when the cursor is not open.
QVector<ColumnFilter> columnFilters(const QString& view);

// The column's name a `Field` reference names: the part after the last point, trimmed.
QString filterColumnName(const QString& field);

// True when the row holds a condition: a choice the filter editor makes a term of, or a
// stored term.
bool hasCondition(const ColumnFilter& f);

// The caption's note of the conditions set on columns the user does not see: each hidden
// column's caption and shown condition, in brackets; empty when there is none.
QString hiddenConditionsNote(const QVector<ColumnFilter>& filters);

} // namespace ui::oracle

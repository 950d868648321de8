#pragma once
// The settings of the list pickers that name rows and columns (`Filter`, `Index`, `Field_Group`,
// the further condition of a carry-over) are read here, never spliced into a statement: a list
// of columns of the source, or a condition parsed into columns, operators and values, whose
// values reach SQL as bound parameters.
//
// A condition: comparisons (=, ==, <>, !=, #, <, <=, >, >=, LIKE, IN (...), BETWEEN ... AND ...,
// IS [NOT] NULL) of columns, the functions trim, ltrim, rtrim, upper, lower, length and abs of a
// column, and values (numbers, texts in '' or "", .T., .F., {^yyyy-mm-dd}), joined by AND, OR
// and NOT (also .AND., .OR., .NOT.) with parentheses.
#include "engine/Schema.h"
#include "engine/Value.h"

#include <QString>
#include <QVector>

namespace core::month {

struct SqlTerm
{
    QString sql;
    QVector<engine::Value> params;
};

// The term with its values written in as SQL literals (texts quoted, quotes doubled), for a
// statement that takes no parameters.
QString inlined(const SqlTerm& term);

// A comma list of columns of the schema as quoted identifiers; with `orderBy`, each may be
// followed by ASC or DESC. An alias in front of a name ("Enterprise.BriefName") is dropped.
// False with the reason when an item is not a column.
bool columnList(const QString& text, const engine::Schema& schema, bool orderBy, QString* sql,
                QString* error);

// A condition over the schema's columns; an empty text gives an empty term.
bool parseCondition(const QString& text, const engine::Schema& schema, SqlTerm* out, QString* error);

} // namespace core::month

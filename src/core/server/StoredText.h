#pragma once
// The texts kept in server tables (menu commands and skip conditions, editor buttons, view
// conditions) are never run as code: a command is a name looked up in a registry, with literal
// arguments; a condition is a chain of terms "operand operator operand" joined by And/Or, where an
// operand is a name (a column, or a registered value) or a literal. Anything else is refused.
#include "engine/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace core {

// One operand of a stored condition.
struct StoredOperand
{
    bool isName = false;
    QString name;         // "Table.Column" or "Column" as written
    engine::Value literal; // a text, a number, or null for the word Null
};

struct StoredTerm
{
    QString joiner; // "And" / "Or" before this term; empty for the first
    bool negated = false;
    StoredOperand left;
    QString op; // "=", "<>", "<", ">", "<=", ">=", "Like", "Is Null", "Is Not Null", or "" for a bare name
    StoredOperand right;
};

struct StoredCondition
{
    QVector<StoredTerm> terms;
    bool isEmpty() const { return terms.isEmpty(); }
};

// Parses a condition. `bracketQuotes`: "[" and "]" stand for single quotation marks (the view
// metadata's way of holding literals). False with the reason in `error` for anything that is not
// a plain chain of terms.
bool parseStoredCondition(const QString& text, StoredCondition* out, QString* error, bool bracketQuotes = false);

// The condition as statement text: names through `name` (which checks and quotes them; an empty
// result refuses the name), literals bound as "?" into `params` or, without `params`, written as
// quoted literals. False when a name was refused.
bool storedConditionSql(const StoredCondition& c, const std::function<QString(const QString&)>& name,
                        QString* sql, QVector<engine::Value>* params, QString* error);

// A stored command: a registered program name with literal arguments ("Name", "Name('x', 2)",
// "Do Name With 'x'"), or a form ("Do Form Name [With ...]").
struct StoredCommand
{
    QString name;
    bool form = false;
    QVector<engine::Value> args;
};
bool parseStoredCommand(const QString& text, StoredCommand* out, QString* error);

// The registry of programs a stored command may name (letter case ignored).
using StoredProgram = std::function<void(const QVector<engine::Value>&)>;
void registerStoredProgram(const QString& name, StoredProgram program);
bool hasStoredProgram(const QString& name);
// Opens a form by name for stored "Do Form" commands; installed by the windows.
void setStoredFormOpener(std::function<bool(const QString&, const QVector<engine::Value>&)> opener);
// Runs a stored command: true when it named a registered program or form. Any other text, and an
// unknown name, is reported to the user ("Неизвестная команда: ...") and nothing runs.
bool runStoredCommand(const QString& text);

// The values a stored condition may read by name (letter case ignored), e.g. plShowExit.
void registerStoredValue(const QString& name, std::function<engine::Value()> value);
// Evaluates a condition over the registered values. An unknown name or a text that does not parse
// is reported and gives `whenUnknown`.
bool evalStoredCondition(const QString& text, bool whenUnknown);

inline const QString kUnknownCommand = QStringLiteral("Неизвестная команда: ");
inline const QString kUnknownCondition = QStringLiteral("Неизвестное условие: ");

} // namespace core

#pragma once
// An index tag as the table images write it:
//   Index On <SQLite expression list> Tag <name> [For <condition>] [Descending]
// parsed into the tag's name, its key expressions, its condition and its direction.
#include <QString>
#include <QStringList>

namespace engine {

struct IndexTag {
    QString name;
    QString expression;   // the expression list as written
    QStringList keys;     // the list split at its top-level commas
    QString condition;    // empty: every row
    bool descending = false;
};

// Parses one command; false with `error` when it is not an index command. A trailing
// semicolon and the words' letter case do not matter; "Unique", "Candidate", "Additive"
// and "Compact" are accepted and ignored.
bool parseIndexCommand(const QString& command, IndexTag* tag, QString* error = nullptr);
// Splits an expression list at the commas that stand outside brackets and quotes.
QStringList splitTopLevel(const QString& list, QChar separator = QLatin1Char(','));

} // namespace engine

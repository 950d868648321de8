#pragma once
// The developer console's engine: SQL statements typed by an administrator, run one by one
// against the tables the program has open. Only the text the administrator has in the console is
// run; nothing is ever read from a table and run.
#include <QString>
#include <QStringList>

namespace core {

inline const QString kConsoleAdminOnly = QStringLiteral("Программирование доступно только администратору");
inline const QString kConsoleTitle = QStringLiteral("Программирование");

// True when the logged-in user carries the administrator mark (`pcUserAdmin` not empty; the
// log-in sets it to "+" for everyone while no user has the mark).
bool consoleAllowed();

// The statements of a text, each without its closing semicolon, as SQLite reads them: semicolons
// inside quotes, comments and trigger bodies do not split. Blank pieces are dropped; a trailing
// piece without its semicolon is kept (so an unfinished one fails with its own error), and a piece
// of comments only is kept too and runs as nothing.
QStringList splitStatements(const QString& text);

struct ConsoleRun
{
    bool ok = false;
    int done = 0;       // statements run to the end
    QString error;      // why the run stopped
    QString failed;     // the statement that failed
    bool rows = false;  // the last query filled the result cursor
    qint64 changes = 0; // rows changed by the statements that write
};

// Runs the statements in order and stops at the first one that fails. A query (SELECT, WITH,
// VALUES) fills the read-write cursor `cursor`; every other statement runs as it is. Refused as
// a whole without the administrator mark; a statement that writes is refused on a workstation
// that may not change data; transaction control and ATTACH/DETACH are refused, since the
// program keeps its own transactions and databases.
ConsoleRun runConsole(const QString& text, const QString& cursor);

} // namespace core

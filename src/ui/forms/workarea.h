#pragma once
// A work area of an editor window: another alias over a table that the window edits, opened
// shared and buffered as the opener opens tables, standing on the edited row. The window binds its
// controls to it, so one editor opening another never moves or commits the first one's row, and
// its Save and Cancel cover only what was typed in it. The alias closes with its window (a change
// still pending is then committed by the session's commit hook, as for any closing alias).
#include <QString>

class QObject;

namespace ui {

// Opens (or reuses) the alias "<table>_<owner's object name>" over the open table `table`, from
// the same database, and puts it on the row whose Id is `id` (0: leaves it at the top). The alias
// name, or empty when the table is not open. The alias is closed when `owner` is destroyed.
QString openWorkArea(const QString& table, QObject* owner, qint64 id = 0);

// The work area's name for a table and an owner, whether open or not.
QString workAreaName(const QString& table, const QObject* owner);

// Marks deleted, each through the owner's work area and committed, the undeleted rows of `table`
// whose `column` holds `id`: the rows that hang on a record being given up. The number marked.
int markRowsOf(const QString& table, const QString& column, qint64 id, QObject* owner);

} // namespace ui

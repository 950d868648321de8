#pragma once
// The maintainers' tools in the registry: the table-image editor (for the administrator, from the
// developer console), the help file check of the "?" menu and the emptying of a distribution copy.
#include <QString>
#include <QStringList>

namespace ui {

// Registers the form "EditStru" and the commands "TuneHelp" and "ClearTable".
void registerToolForms();

// The tools run from the command line instead of the program:
//   --edit-image [<database> [<table>]]   the table-image editor, the image opened when named;
//   --clear-tables [<folder>]             the user data of a distribution copy emptied;
//   --tune-help                           the help file checked.
// Returns the exit status of the tool, or -1 when the arguments name none of them.
int runToolOption(const QStringList& arguments);

} // namespace ui

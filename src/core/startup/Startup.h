#pragma once
// The start-up chain (entry program, Begin, End, Set, TbSave, Variable, Caption) and shut-down
// (ExitArm, TbRestore), in the order the program runs them.
#include <QString>

namespace core {

// The whole chain up to the event loop; false when the start ended in a shut-down (a failed
// log-in, or a user list that could not be opened). `dataFolder` is the optional argument.
bool EntryProgram(const QString& dataFolder);

void Begin();
void End();
void Set();
void TbSave();
void Variable();
bool Caption();
void TbRestore();

// Ends the program in order; true when it refused (log-in or a modal form open) or the user
// declined the question. Asked only when `ltlQuestion`.
bool ExitArm(bool ltlQuestion = false);
// True once ExitArm has run to its end (the event loop is over).
bool shutDown();

// The server-mode steps, whose back end is not part of this program's local mode: each
// gives its failure value (no connection, no menu).
bool serverConnect();

// Gives an empty data root the table images and templates delivered with the program, when it
// has no IMAGE folder yet. True when it copied them.
bool seedDataRoot(const QString& root);
// Where the delivered images and templates are: QUORVEL_DATA, the installed share folder, or
// the build tree.
QString deliveredDataFolder();

} // namespace core

#pragma once
// The copy of a minor into the adults' list: a new `Person` row of offender kind 2 with the minor's
// details, copies of his address and employment rows, and a link both ways through `IdLinkPerson`.
// The minor's row stays a minor; his materials, parent links and group memberships stay his.
//
// Registered as commands (see registerAdultForms):
//     runCommand("Children2Adult", {minorId, workArea})   true when a copy was made
//     runCommand("CopyFromDbf", {table, cursor})           the Id of the last row made
// `workArea` is the minor's editor's alias over `Person` standing on him: the copy takes the
// details as typed there, and leaves what is pending there pending for that editor's Save or Cancel.
#include <QString>

namespace ui {

// Appends every row of the open cursor `cursor` to the open table `table`, each under a new key
// (`core::NewRecord`), with the cursor's fields of the same names copied except `Id` and
// `GridForeColor`. The Id of the last row made; 0 when the cursor has no rows or nothing was made.
qint64 CopyFromDbf(const QString& table, const QString& cursor);

// The adult copy of a minor that still stands in the adults' list: the one his `IdLinkPerson`
// names, else the latest adult row that names him; 0 when none.
qint64 adultCopyOf(qint64 minorId);

// Makes the copy without asking: the new adult's Id, 0 when the minor's row is missing or deleted,
// or the copy was refused or failed (then nothing of it stays). Only the rows it makes and the
// minor's `IdLinkPerson` are committed.
qint64 copyMinorToAdults(qint64 minorId, const QString& workArea = QString());

// "Копировать в журнал взрослых": when the minor has a copy already, offers to open it instead of
// making a second one; otherwise asks, then copies. True only when a copy was made.
bool Children2Adult(qint64 minorId, const QString& workArea = QString());

} // namespace ui

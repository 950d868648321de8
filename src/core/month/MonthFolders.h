#pragma once
// The month folders of the month split: names "yyyy_mm" under DATE/<brief name>/ of the data root,
// each holding the month's own database containers (with a parameter sub-folder for the program's
// database). A folder whose name only looks like a month ("2024_13", "2024_ab") is no month: it
// is skipped and named, so the caller can tell the user.
#include <QString>
#include <QStringList>

namespace core::month {

inline const QString kMalformedTitle = QStringLiteral("Внимание");
inline const QString kMalformedMonth = QStringLiteral("Папки не являются месяцами и пропущены: %1");

// True for "yyyy_mm" with a four-digit year and a month from 01 to 12.
bool isMonthFolder(const QString& name);

// The month folders on disk, the 1990s before the 2000s and each group in name order; names of
// the two patterns (199?_??, 20??_??) that are no month go to `malformed` when given.
QStringList monthFolders(QStringList* malformed = nullptr);
// Tells the user of the malformed names in one message; nothing when the list is empty.
void reportMalformed(const QStringList& malformed);

// The last month folder on disk (the 2000s before the 1990s), empty when there is none.
QString lastMonthFolder(QStringList* malformed = nullptr);

// DATE/<brief name>/<month>[/<parameter>] under the data root, with a trailing "/".
QString monthFolderPath(const QString& month, const QString& parametr);
// The container of a database in a month: DATE/<db>/<month>/[<parameter>/]<db>.db (the
// parameter never for Public).
QString monthContainerPath(const QString& db, const QString& month, const QString& parametr);

// Set while the carry-over runs, so the opener does not fall back to the last month on disk
// while the next month's folder is still being made.
void setCarryOverRunning(bool running);
bool carryOverRunning();

// "<year> <month name>" of a month folder: " 2024 май"; empty for no month.
QString monthLitere(const QString& name);

} // namespace core::month

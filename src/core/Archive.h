#pragma once
// The data archive: one ZIP file `Quorvel_yyyymmdd.zip` holding a copy of every data file of the
// program's database folder `DATE/Quorvel/` under its path relative to the data root.
//
// Each SQLite file is copied with SQLite's backup API inside one read transaction, so the copy is
// the file as some commit left it, and a workstation writing meanwhile waits at most for the copy
// of the one file it writes to (never for the compression or the other files). The copies are
// compressed from a private folder, each is checked with `PRAGMA integrity_check`, and the archive
// is read back and compared with the checked copies before it takes its name. A name already taken
// on that day is never overwritten: the new archive gets "_2", "_3", ... instead.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace core {

// The texts of the status line of the window "Архивация".
inline const QString kArchiveStarting = QStringLiteral("Начало архивации...");
inline const QString kArchiveOpeningTables = QStringLiteral("Открытие таблиц...");
inline const QString kArchiveDone = QStringLiteral("Архивация окончена");
inline const QString kArchiveFailed = QStringLiteral("Ошибки архивации");

// The compression level of the archive's entries (deflate), as `zip -6`.
inline constexpr int kArchiveLevel = 6;

// The archive's name for a day: the brief name, "_", yyyymmdd and ".zip".
QString archiveName(const QDate& day = QDate::currentDate());
// The path a new archive of that day takes in the folder: the day's name while no file has it,
// else the first free of "<name>_2.zip", "<name>_3.zip", ...
QString freeArchivePath(const QString& folder, const QDate& day = QDate::currentDate());

// One data file that goes into the archive.
struct ArchiveSource
{
    QString path;          // on disk
    QString entry;         // in the archive: "DATE/Quorvel/" and the file name
    bool database = false; // an SQLite file, copied through the backup API
};
// The data files of `DATE/<brief name>/` of the data root (that folder alone): the SQLite files
// (".db") and the run time's own table files (".dbf", ".fpt", ".dbc", ".dct", ".dcx") that an older
// folder may still hold; extensions compared ignoring case. In the order of their names.
QVector<ArchiveSource> archiveSources(const QString& dataRoot);

// What the archive shows while it works: the status line (the file being copied).
class ArchiveView
{
  public:
    virtual ~ArchiveView() = default;
    virtual void status(const QString& text) = 0;
};

struct ArchiveResult
{
    bool ok = false;
    QString path;        // the archive made; empty when none was kept
    QString error;       // why it failed, for the user
    QStringList entries; // the names inside the archive
    // The longest time one data file was held in a read transaction for its copy, in ms: the
    // longest a writing workstation can have waited for the archive.
    qint64 longestHoldMs = 0;
};

// Makes the archive of the data files of `dataRoot` in `folder` under the free name of `day`. Shows
// its progress through Percent (or a count note without the toolbar) and each file's name in the
// view. Touches no open table of the program: the copies are taken through connections of their
// own. A failure keeps no archive: a half-made or unchecked file never carries the archive's name.
ArchiveResult makeArchive(const QString& dataRoot, const QString& folder,
                          const QDate& day = QDate::currentDate(), ArchiveView* view = nullptr);

// The whole run of the button "Архивация": pending changes are committed and every table closed,
// the archive is made in `folder` (the data root when empty), the data are opened again in the
// opener's open-only mode followed by the post-open step, and on success `Date_Arh` of the row in
// use of `My` is set to `day` and committed. The status line ends in "Архивация окончена" or in
// "Ошибки архивации" with the reason.
ArchiveResult runArchive(const QString& folder, ArchiveView* view = nullptr,
                         const QDate& day = QDate::currentDate());

// The text of the status line for a result.
QString archiveStatus(const ArchiveResult& r);

} // namespace core

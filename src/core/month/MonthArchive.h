#pragma once
// The month archive: a copy of every table of the month that the opener opened from Public and
// from the program's database (the opened-tables list `ListArh`), made in staging containers
// <brief name>/<month>[/<parameter>]/{Public,<brief name>}/a_<database>.db, packed into one ZIP
// file, kept in ARH/<brief name>/ and then copied to the volume or folder the user picks.
//
// The tables stay open: pending edits are committed and the copy is taken inside one
// transaction, so it is the month as one moment left it. Errors are reported before the volume
// choice; the staged copies and the list file are removed once the archive is made.
#include <QString>
#include <QStringList>
#include <functional>

namespace core::month {

// The archive's extension: a ZIP file made by the program itself.
inline const QString kArchiveExtension = QStringLiteral(".zip");
inline const QString kArchiveTitle = QStringLiteral("Внимание");
inline const QString kArchiveLogCaption = QStringLiteral("Копирование архива на диск");
inline const QString kArchiveFailedLog = QStringLiteral("Ошибка архивации !");
inline const QString kCheckingDisk = QStringLiteral("Проверяю диск %1 для работы");
inline const QString kDiskReady = QStringLiteral("Диск готов к работе");
inline const QString kCheckingSpace = QStringLiteral("Проверяюю свободное место на диске");
inline const QString kSpaceEnough = QStringLiteral("Места на диске достаточно");
inline const QString kCopyStarting = QStringLiteral("Начинаю копирование");
inline const QString kCopyDone = QStringLiteral("Копирование завершено");
inline const QString kCopyCancelled = QStringLiteral("Копирование отменено");
inline const QString kWriteError = QStringLiteral("Ошибка записи на диск");
// The second word carries a Latin "p", as the message always had.
inline const QString kNoSpace =
    QStringLiteral("Места на диске недостаточно\n\nТ") + QLatin1Char('p') +
    QStringLiteral("ебуется %1 байт\nИмется %2 байт\n\nЗамените диск и повторите попытку");
inline const QString kArchiveNotMade = QStringLiteral("Архив месяца не создан:\n%1");
inline const QString kChkDiskFile = QStringLiteral("ChkDisk.txt");

// The archive's file name: the brief name, "_" and the month when it is set, "_" and the
// parameter when one is set, and the extension.
QString monthArchiveName();

class MonthArchive
{
  public:
    MonthArchive();

    QString cNameRezultArh; // the archive's name
    QString DOSNameArh;     // the file made in the current folder

    // The staging folder S: <brief name>/<month>[/<parameter>] in the current folder.
    QString stagingFolder() const;
    // The archive folder ARH/<brief name>/ in the current folder, with a trailing "/".
    static QString archiveFolder();

    // Builds the copies and the list file; false with error().
    bool CreateListArh();
    // The whole archiving: copies, the ZIP file in the current folder and its copy in the archive
    // folder; the staged files and the list file are removed. False with error(), told to the
    // user by the caller before any volume is offered.
    bool Archive();

    // The test file at the target root, made and removed at once.
    bool ChkDisk(const QString& target);
    // "" when the target has room for the archive, else the message (after a beep).
    QString ChkSpace(const QString& target);
    // The copy loop to the target folder; `retry` shows a Retry/Cancel box with the text and
    // tells whether to try again. True when the archive was copied.
    bool ArhToDisk(const QString& target, const std::function<bool(const QString&)>& retry);
    // The archive in the current folder, removed when the log window closes.
    void removeLocalArchive();

    QString error() const { return error_; }
    const QStringList& entries() const { return entries_; }
    const QStringList& tables() const { return tables_; }
    // The log of the copy, each line preceded by an empty line.
    QString log() const { return log_; }

    // Seams: the log's viewer, the pauses between log lines, the free bytes of a volume.
    std::function<void(const QString&)> logChanged;
    std::function<void()> pause;
    std::function<qint64(const QString&)> freeBytes;

  private:
    void append(const QString& line);
    void setLog(const QString& text);

    QString error_;
    QStringList entries_; // inside the ZIP file
    QStringList staged_;  // files staged for it
    QStringList tables_;  // "<database>.<table>" copied
    QString log_;
};

// The entries of a ZIP file; empty when it cannot be read.
QStringList zipEntries(const QString& path);
// Extracts one entry of a ZIP file to a file; false when it cannot.
bool zipExtract(const QString& zipPath, const QString& entry, const QString& toFile);

} // namespace core::month

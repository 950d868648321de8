/*
 * Builds a month archive in two steps: the tables open in the session are copied inside one
 * transaction into staging containers, and these are packed into a ZIP file in the current folder,
 * with a second copy under ARH. `Archive` runs `CreateListArh` itself and uses the list of staged
 * files it leaves, also after a failure, to clean up. `ArhToDisk` is a separate later step that
 * needs the ZIP still in the current folder and removes it once it is copied. Folder paths are
 * rebuilt from the globals on each call while the archive's name is set in the constructor, so
 * program, month and parameter must stay the same while one object is in use.
 */
#include "core/month/MonthArchive.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/month/SpareAttachments.h"
#include "engine/Session.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>
#include <QThread>

namespace core::month {

namespace {

// The trailing slash matters to the callers that cut `cwd().size()` characters off a full path:
// with "C:/app/" that is 7, and "C:/app/Abc/x.db" becomes the relative "Abc/x.db" with no leading
// slash.
QString cwd()
{
    QString p = QDir::fromNativeSeparators(QDir::currentPath());
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// An empty path stays empty; adding a slash to it would turn it into the root of the file system.
QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p);
    return p.isEmpty() || p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// The data goes to a ".part" file beside the target first, so a copy that breaks off half way
// leaves the previous target as it was.
bool copyReplacing(const QString& from, const QString& to)
{
    // `canonicalFilePath` is empty for a missing file, so two missing paths would compare equal;
    // the existence test keeps that from counting as a finished copy.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
        return true;
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp)) return false;
    // `QFile::rename` refuses an existing target, so the old file has to go first, and it goes
    // only when the new content is complete.
    QFile::remove(to);
    return QFile::rename(tmp, to);
}

} // namespace

// With brief name "Abc", month "2024_05" and parameter "1" this gives "Abc_2024_05_1.zip"; with a
// blank parameter it gives "Abc_2024_05.zip", the underscore being dropped with its part.
QString monthArchiveName()
{
    const Globals& g = globals();
    QString name = g.pcBriefName;
    if (!g.pcWorkDir.trimmed().isEmpty()) name += QLatin1Char('_') + g.pcWorkDir.trimmed();
    if (!g.pcParametr.trimmed().isEmpty()) name += QLatin1Char('_') + g.pcParametr.trimmed();
    return name + kArchiveExtension;
}

MonthArchive::MonthArchive() : cNameRezultArh(monthArchiveName()), DOSNameArh(monthArchiveName())
{
    pause = [] { QThread::msleep(100); };
    freeBytes = [](const QString& target) { return QStorageInfo(target).bytesAvailable(); };
}

// Follows the same rule for blank parts as `monthArchiveName`, with folders instead of
// underscores: "Abc/2024_05/1/". The result ends with a slash, which the callers rely on when they
// append a database name.
QString MonthArchive::stagingFolder() const
{
    const Globals& g = globals();
    QString s = cwd() + g.pcBriefName;
    if (!g.pcWorkDir.trimmed().isEmpty()) s += QLatin1Char('/') + g.pcWorkDir.trimmed();
    if (!g.pcParametr.trimmed().isEmpty()) s += QLatin1Char('/') + g.pcParametr.trimmed();
    return s + QLatin1Char('/');
}

QString MonthArchive::archiveFolder()
{
    return resolveCase(cwd() + QStringLiteral("ARH/") + globals().pcBriefName) + QLatin1Char('/');
}

// `staged_` has to be reset here, before the early returns, because `Archive` deletes the files it
// names even when this method fails.
bool MonthArchive::CreateListArh()
{
    engine::Session& s = session();
    const Globals& g = globals();
    error_.clear();
    entries_.clear();
    staged_.clear();
    tables_.clear();
    const QString stage = stagingFolder();
    const QStringList dbs{QStringLiteral("Public"), g.pcBriefName};
    for (const QString& db : dbs)
        if (!QDir().mkpath(stage + db)) {
            error_ = QStringLiteral("Не удалось создать папку ") + stage + db;
            return false;
        }
    engine::Alias* list = s.alias(QStringLiteral("ListArh"));
    if (!list) {
        error_ = QStringLiteral("Не открыт список таблиц ListArh");
        return false;
    }
    QDir().mkpath(cwd() + QStringLiteral("TEMP"));
    QFile listFile(resolveCase(cwd() + QStringLiteral("TEMP")) + QStringLiteral("/Arh.txt"));
    if (!listFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error_ = QStringLiteral("Не удалось создать файл ") + listFile.fileName();
        return false;
    }
    QTextStream out(&listFile);
    // What was typed is committed first, so the copy holds it.
    for (const QString& name : s.aliases())
        if (engine::Alias* a = s.alias(name); a && a->hasPendingChange()) a->commit(true);
    struct Source
    {
        QString db, file, alias;
    };
    // The list is read to its end before the copying starts, grouped in the order of `dbs`. `db`
    // takes its spelling from `dbs` and not from the `Base` field, which is compared without case,
    // so "a_" + `db` matches the container names used below.
    QVector<Source> sources;
    for (const QString& db : dbs)
        for (list->goTop(); !list->eof(); list->skip(1))
            if (list->field(QStringLiteral("Base")).toString().trimmed().compare(db, Qt::CaseInsensitive) ==
                0)
                sources.append({db, list->field(QStringLiteral("File")).toString().trimmed(),
                                list->field(QStringLiteral("Alias")).toString().trimmed()});
    // The staging containers, made afresh and attached for the copy.
    SpareAttachments room(2);
    for (const QString& db : dbs) {
        const QString path = stage + db + QStringLiteral("/a_") + db + QStringLiteral(".db");
        // A container left by an earlier run would still hold its tables, so the copy starts from
        // a new file.
        QFile::remove(path);
        QString err;
        if (!engine::Session::createContainerFile(path, &err) ||
            !s.openContainer(path, QStringLiteral("a_") + db)) {
            // `err` is filled by the file creation; when it is empty the attaching failed, and the
            // session has the reason.
            error_ = err.isEmpty() ? s.lastError() : err;
            // Both names are closed, since the first container may be attached already when the
            // second one fails.
            for (const QString& d : dbs)
                s.closeContainer(QStringLiteral("a_") + d);
            return false;
        }
        staged_ << path;
        out << QString(path).remove(0, cwd().size()) << '\n';
    }
    // The transaction starts after the pending edits were committed and the containers attached,
    // and spans the copies of both databases; one failing table rolls back the whole set.
    bool ok = s.begin();
    for (const Source& src : std::as_const(sources)) {
        if (!ok) break;
        engine::Alias* a = s.alias(src.alias);
        if (!a) continue; // a table that did not open has nothing to copy
        engine::Container* to = s.container(QStringLiteral("a_") + src.db);
        const QString table = QStringLiteral("a_") + src.file;
        const engine::Schema schema = a->schema();
        if (!to->createTable(table, schema, a->container()->comment(a->tableName()))) {
            error_ = src.alias + QStringLiteral(": ") + to->lastError();
            ok = false;
            break;
        }
        // `_deleted` is named explicitly beside the schema's fields so that rows marked deleted
        // keep their mark in the archive.
        QStringList cols{QStringLiteral("_deleted")};
        for (const engine::Field& f : schema.fields())
            cols << engine::quoteId(f.name);
        const QString list = cols.join(QStringLiteral(", "));
        // `%2` stands twice and gets the same column list, so values land by name whatever the
        // column order in the source. `ORDER BY rowid` keeps the rows in their record order.
        if (!s.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                           .arg(to->storageName(table), list, a->container()->storageName(a->tableName())))) {
            error_ = src.alias + QStringLiteral(": ") + s.lastError();
            ok = false;
            break;
        }
        tables_ << src.db + QLatin1Char('.') + src.file;
    }
    if (ok) ok = s.commitTransaction();
    if (!ok) {
        // A failed `begin` or commit leaves `error_` empty, so the session's reason is taken, and
        // before the rollback, which could replace it.
        if (error_.isEmpty()) error_ = s.lastError();
        s.rollback();
    }
    // The containers are closed before returning because `Archive` reads their files from disk
    // next.
    for (const QString& d : dbs)
        s.closeContainer(QStringLiteral("a_") + d);
    listFile.close();
    return ok;
}

bool MonthArchive::Archive()
{
    const bool copied = CreateListArh();
    const QString listPath = resolveCase(cwd() + QStringLiteral("TEMP")) + QStringLiteral("/Arh.txt");
    // Runs after success and failure alike, but not before `zip_close`, which still needs the
    // staged files.
    const auto cleanUp = [&] {
        for (const QString& f : std::as_const(staged_))
            QFile::remove(f);
        QFile::remove(listPath);
        // The staging folders go when they are left empty.
        QDir d(stagingFolder());
        for (const QString& db : {QStringLiteral("Public"), globals().pcBriefName})
            d.rmdir(db);
        // Climbs from the innermost staging folder: "Abc/2024_05/1/", then "Abc/2024_05/", then
        // "Abc/". `rmdir` takes only empty folders, so the climb stops at the first one that holds
        // something else, and the length test stops it at the current folder.
        for (QString p = stagingFolder(); p.size() > cwd().size();
             p = QFileInfo(p.chopped(1)).path() + QLatin1Char('/'))
            if (!QDir().rmdir(p)) break;
    };
    if (!copied) {
        cleanUp();
        return false;
    }
    const QString archive = cwd() + DOSNameArh;
    QFile::remove(archive);
    int zerr = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    bool ok = z != nullptr;
    if (!ok) error_ = QStringLiteral("Не удалось создать архив ") + archive;
    for (const QString& f : std::as_const(staged_)) {
        if (!ok) break;
        const QString entry = QString(f).remove(0, cwd().size());
        // The source only notes the path, from offset 0 to the end of the file; libzip reads the
        // data when the archive is closed.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(f).constData(), 0, -1);
        if (!src ||
            zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A successful `zip_file_add` takes over the source; after a failed one it still
            // belongs to the caller and must be freed here.
            if (src) zip_source_free(src);
            error_ = QString::fromUtf8(zip_strerror(z));
            ok = false;
            break;
        }
        entries_ << entry;
    }
    if (z) {
        // The ZIP file is written at this point, so a full disk shows up here. A failed
        // `zip_close` leaves the handle open, and `zip_discard` then releases it.
        if (ok && zip_close(z) != 0) {
            error_ = QString::fromUtf8(zip_strerror(z));
            ok = false;
        }
        if (!ok) zip_discard(z);
    }
    cleanUp();
    if (!ok) {
        QFile::remove(archive);
        return false;
    }
    // The archive folder gets its copy at once: the carry-over looks for it there.
    QDir().mkpath(archiveFolder());
    if (!copyReplacing(archive, archiveFolder() + cNameRezultArh)) {
        error_ = QStringLiteral("Не удалось скопировать архив в ") + archiveFolder();
        return false;
    }
    return true;
}

void MonthArchive::setLog(const QString& text)
{
    log_ = text;
    if (logChanged) logChanged(log_);
}

// Without a `pause` function the lines follow each other at once.
void MonthArchive::append(const QString& line)
{
    setLog(log_ + QStringLiteral("\n\n") + line);
    if (pause) pause();
}

// "ChkDisk" has 7 characters, so a shorter write counts as failure. The removal stands before `ok`
// in the last condition so that the test file is deleted even after a failed write.
bool MonthArchive::ChkDisk(const QString& target)
{
    QFile f(withSlash(target) + kChkDiskFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write("ChkDisk") == 7;
    f.close();
    return QFile::remove(f.fileName()) && ok;
}

QString MonthArchive::ChkSpace(const QString& target)
{
    qint64 free = freeBytes ? freeBytes(target) : 0;
    const QFileInfo there(withSlash(target) + cNameRezultArh);
    if (there.exists()) free += there.size(); // it is overwritten
    const qint64 need = QFileInfo(cwd() + DOSNameArh).size();
    if (free >= need) return {};
    ui().beep();
    return kNoSpace.arg(need).arg(free);
}

// Each pass ends in a return or, after a retry, starts again from the disk check, so a changed
// disk is tested afresh. An unset `retry` counts as Cancel.
bool MonthArchive::ArhToDisk(const QString& target, const std::function<bool(const QString&)>& retry)
{
    const QString archive = cwd() + DOSNameArh;
    if (!QFileInfo::exists(archive)) {
        append(kArchiveFailedLog);
        return false;
    }
    QDir().mkpath(archiveFolder());
    copyReplacing(archive, archiveFolder() + cNameRezultArh);
    const QString root = withSlash(target);
    for (;;) {
        // `setLog` replaces the text, so a new attempt starts with a clean log; `root.left(1)`
        // shows "D" for "D:/".
        setLog(kCheckingDisk.arg(root.left(1)));
        if (pause) pause();
        if (ChkDisk(root)) {
            append(kDiskReady);
            append(kCheckingSpace);
            const QString space = ChkSpace(root);
            if (space.isEmpty()) {
                append(kSpaceEnough);
                append(kCopyStarting);
                if (!copyReplacing(archive, root + cNameRezultArh)) {
                    if (retry && retry(kWriteError)) continue;
                    append(kCopyCancelled);
                    return false;
                }
                append(kCopyDone);
                // The local ZIP goes only after a finished copy; after a cancel it stays until
                // `removeLocalArchive`.
                QFile::remove(archive);
                return true;
            }
            ui().beep();
            if (retry && retry(space)) continue;
            append(kCopyCancelled);
            return false;
        }
        if (retry && retry(kWriteError)) continue;
        append(kCopyCancelled);
        return false;
    }
}

void MonthArchive::removeLocalArchive()
{
    QFile::remove(cwd() + DOSNameArh);
}

QStringList zipEntries(const QString& path)
{
    QStringList out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            out << QString::fromUtf8(name);
    zip_close(z);
    return out;
}

// `entry` is the full name as stored in the ZIP, folders included. On false, `toFile` may exist
// with part of the data.
bool zipExtract(const QString& zipPath, const QString& entry, const QString& toFile)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!z) return false;
    bool ok = false;
    if (zip_file_t* f = zip_fopen(z, entry.toUtf8().constData(), 0)) {
        QFile out(toFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            char buf[65536];
            zip_int64_t n = 0;
            ok = true;
            while ((n = zip_fread(f, buf, sizeof buf)) > 0)
                if (out.write(buf, n) != n) ok = false;
            // `zip_fread` gives 0 at the end and a negative number on an error, so only the latter
            // fails; an empty entry yields an empty file and true.
            if (n < 0) ok = false;
        }
        zip_fclose(f);
    }
    zip_close(z);
    return ok;
}

} // namespace core::month

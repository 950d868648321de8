/*
 * Packs the data files of one DATE folder into a dated ZIP, working from private copies so that a
 * database is held only while it is copied. Threads check the database copies while the calling
 * thread deflates all copies; the finished streams go into a partial file beside the target. That
 * file gets its final name only after the checks have ended without findings and the archive has
 * been read back. The Copy records carry paths, sizes and checksums through these steps.
 * runArchive wraps this for the program: it closes the tables first and opens them again whether
 * or not the archive succeeded.
 */
#include "core/Archive.h"

#include "core/ArchiveDeflate.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Shell.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <limits>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace core {

namespace {

// The further texts of the status line and the reasons of a failed archive.
const QString kCompressing = QStringLiteral("Сжатие архива...");
const QString kChecking = QStringLiteral("Проверка архива...");
const QString kNoDataFiles = QStringLiteral("в папке %1 нет файлов данных");
// Has no placeholder, since it goes in as the reason (%2) of kCreateFailed.
const QString kNoFolder = QStringLiteral("папка не найдена");
const QString kNoScratch = QStringLiteral("не удалось создать временную папку для копий");
const QString kCopyFailed = QStringLiteral("не удалось снять копию %1: %2");
const QString kCheckFailed = QStringLiteral("копия %1 не прошла проверку: %2");
const QString kCreateFailed = QStringLiteral("не удалось создать архив %1: %2");
const QString kAddFailed = QStringLiteral("не удалось добавить в архив %1: %2");
const QString kWriteFailed = QStringLiteral("не удалось записать архив %1: %2");
const QString kReadBackFailed = QStringLiteral("архив %1 не читается: %2");
const QString kMismatch = QStringLiteral("файл %1 в архиве не совпадает со своей копией");
const QString kNameFailed = QStringLiteral("не удалось дать архиву имя %1");

// How long a copy waits for a writing workstation to finish its commit.
constexpr int kReadWaitMs = 30000;

// Progress shares of the copies and the compression, in percent; the rest is the check.
constexpr double kCopyShare = 10;
// Copying and compression together reach 95; the bar then stays there until the rename succeeds
// and sets it to 100.
constexpr double kCompressShare = 85;

// Lower case and without dots, because archiveSources compares them with a lower-cased suffix.
// "db" is missing here on purpose of the copying: those files go through snapshot, these through a
// plain copy.
const QStringList& tableExtensions()
{
    static const QStringList ext{QStringLiteral("dbf"), QStringLiteral("fpt"), QStringLiteral("dbc"),
                                 QStringLiteral("dct"), QStringLiteral("dcx")};
    return ext;
}

// fromNativeSeparators leaves backslashes alone on Unix, hence the second replacement: data\base
// becomes data/base/. An empty path stays empty, as a slash would turn it into the root folder.
QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

// sqlite3_open_v2 leaves a null handle when it cannot allocate one. The text belongs to the
// connection, so it has to be fetched before closing.
QString sqliteText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Runs one or more statements separated by semicolons and stops at the first that fails. `error`
// may be null where the caller has no use for the reason.
bool exec(sqlite3* db, const char* sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = msg ? QString::fromUtf8(msg) : sqliteText(db);
    sqlite3_free(msg);
    return false;
}

// The progress through Percent; without the toolbar's bar, a note of the files done.
class Progress
{
  public:
    explicit Progress(int files) : files_(files) {}
    // Clears whichever display was used, on every way out of makeArchive.
    ~Progress()
    {
        if (bar_)
            Percent(QStringLiteral("Clear"));
        else if (noted_)
            ui().notice(QString());
    }
    void fileDone(int done)
    {
        if (!bar_) {
            ui().notice(QStringLiteral("%1 / %2").arg(done).arg(files_));
            noted_ = true;
        }
    }
    void at(double percent)
    {
        if (!bar_) return;
        // Cut to whole percents, so the many calls during compression redraw only when the number
        // changes. last_ starts at -1, which lets the first 0 through.
        const int p = int(percent);
        if (p == last_) return;
        last_ = p;
        // A false answer switches the bar off for good: later calls of at() do nothing, and
        // fileDone goes over to notices.
        bar_ = Percent(p);
        // Lets the window repaint during the long work, while clicks and keys wait, so that the
        // user cannot start another action in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

  private:
    int files_;
    bool bar_ = progressView() != nullptr;
    bool noted_ = false;
    int last_ = -1;
};

void show(ArchiveView* view, const QString& text)
{
    if (view) view->status(text);
}

// The busy handler of the copy's read transaction: a workstation committing row after row leaves
// the file free only between its commits, so the copy tries again every millisecond instead of
// backing off, up to kReadWaitMs.
int pollEveryMillisecond(void*, int tries)
{
    // The limit counts tries, not clock time. Each sleep lasts at least 1 ms, so 30000 of them
    // take 30 s or somewhat more; returning 0 then ends the wait with SQLITE_BUSY.
    if (tries >= kReadWaitMs) return 0;
    usleep(1000);
    return 1;
}

// Copies one SQLite file into `dest` as one commit left it: a read transaction on the source is
// taken (waiting for a commit in progress), every page is copied in one backup step, and the
// transaction ends. `holdMs` is how long writers of that file were kept waiting at most.
bool snapshot(const QString& source, const QString& dest, qint64* holdMs, QString* error)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // Used on every way out. A failed open can still leave a handle that has to be closed, and
    // error texts must be read before this call.
    const auto done = [&](bool ok) {
        if (dst) sqlite3_close(dst);
        if (src) sqlite3_close(src);
        return ok;
    };
    // Read-write, so that a journal left by a crashed writer is rolled back first.
    if (sqlite3_open_v2(source.toUtf8().constData(), &src, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = sqliteText(src);
        return done(false);
    }
    sqlite3_busy_handler(src, pollEveryMillisecond, nullptr);
    // The copy lives in the scratch folder and is made anew for each archive, so it needs neither
    // a journal nor syncing to disk.
    if (sqlite3_open_v2(dest.toUtf8().constData(), &dst,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", error)) {
        // exec fills in its own reason, so an empty one means that the open failed.
        if (error->isEmpty()) *error = sqliteText(dst);
        return done(false);
    }
    // BEGIN alone takes no lock; the first read does. The SELECT is therefore where the busy
    // handler waits and where the state to be copied is fixed.
    if (!exec(src, "BEGIN", error) || !exec(src, "SELECT count(*) FROM sqlite_master", error))
        return done(false);
    // Started once the read lock is held, so the time spent waiting for other writers is not
    // counted.
    QElapsedTimer held;
    held.start();
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        *error = sqliteText(dst);
        // Passes no error target, which keeps the reason just stored from being overwritten.
        exec(src, "ROLLBACK", nullptr);
        return done(false);
    }
    // -1 asks for all pages in one call, so no writer can get in between and make the backup start
    // over.
    int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    // Ends the read transaction and so lets the writers go on; it comes before the result is
    // judged, so a failed copy releases them just the same.
    exec(src, "COMMIT", nullptr);
    *holdMs = held.elapsed();
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return done(false);
    }
    return done(true);
}

// One piece of the check of the copies: `PRAGMA quick_check` of a whole file (its pages and
// b-trees) or `PRAGMA integrity_check` of one table with its indexes. Together they check what one
// integrity_check of the file checks, and run side by side.
struct Check
{
    // Index into the `copies` list of makeArchive.
    int copy = 0;
    QString table; // empty: the whole file's quick_check
    // Only orders the work, the heaviest piece first; it has no influence on the findings.
    qint64 weight = 0;
    QString finding;
};

// Returns an empty string for a good result, otherwise the findings joined in one line.
QString firstFindings(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return sqliteText(db);
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // An error halfway becomes a line of its own, so an "ok" followed by an error makes two lines
    // and does not pass as good.
    if (rc != SQLITE_DONE) lines << sqliteText(db);
    sqlite3_finalize(st);
    if (lines.size() == 1 && lines.at(0) == QLatin1String("ok")) return QString();
    return lines.isEmpty() ? QStringLiteral("no answer") : lines.join(QStringLiteral("; "));
}

// Every check opens a connection of its own: with NOMUTEX one connection must not be used by two
// threads at once. The caller closes it; null means that `error` is set.
sqlite3* openCopy(const QString& path, QString* error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK)
        return db;
    *error = sqliteText(db);
    sqlite3_close(db);
    return nullptr;
}

// Makes a name usable as an SQL identifier by doubling inner quotes: a"b becomes "a""b". The copy
// is needed because replace() works in place.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The pieces of the check of one copy, the largest tables first: a table weighs its rows times
// its b-trees (the table and each index).
bool planChecks(int copy, const QString& path, std::vector<Check>* checks, QString* error)
{
    sqlite3* db = openCopy(path, error);
    if (!db) return false;
    // The largest possible weight puts the check of the whole file ahead of the single tables.
    checks->push_back({copy, QString(), std::numeric_limits<qint64>::max(), QString()});
    sqlite3_stmt* st = nullptr;
    // An underscore in LIKE matches any character, so it is escaped; otherwise a table called
    // sqliteX would be left out along with SQLite's own sqlite_ tables.
    const char* sql =
        "SELECT t.name, (SELECT count(*) FROM sqlite_master i WHERE i.type = 'index' AND i.tbl_name = "
        "t.name) "
        "FROM sqlite_master t WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *error = sqliteText(db);
        sqlite3_close(db);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const qint64 trees = sqlite3_column_int64(st, 1) + 1;
        qint64 rows = 0;
        sqlite3_stmt* m = nullptr;
        // The highest rowid is read from the end of the b-tree without a scan, which is enough for
        // an estimate. Where the query fails, as for a table without rowids, rows stays 0 and the
        // table is still checked.
        if (sqlite3_prepare_v2(
                db, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(table)).toUtf8().constData(), -1,
                &m, nullptr) == SQLITE_OK &&
            sqlite3_step(m) == SQLITE_ROW)
            rows = sqlite3_column_int64(m, 0);
        sqlite3_finalize(m);
        // The added 1 keeps the index count in play for empty tables. A highest rowid of 200000
        // with two indexes weighs 200001 * 3 = 600003.
        checks->push_back({copy, table, (rows + 1) * trees, QString()});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return true;
}

// Runs on a checker thread, so it touches no user interface and writes only to its own Check. A
// copy that cannot be opened counts as a finding too.
void runCheck(Check& c, const QString& path)
{
    QString error;
    sqlite3* db = openCopy(path, &error);
    if (!db) {
        c.finding = error;
        return;
    }
    c.finding =
        c.table.isEmpty()
            ? firstFindings(db, "PRAGMA quick_check(8)")
            : firstFindings(db, QStringLiteral("PRAGMA integrity_check(%1)").arg(quoted(c.table)).toUtf8());
    if (!c.finding.isEmpty() && !c.table.isEmpty()) c.finding = c.table + QStringLiteral(": ") + c.finding;
    sqlite3_close(db);
}

QString zipText(zip_error_t* e)
{
    return QString::fromUtf8(zip_error_strerror(e));
}

struct Copy
{
    ArchiveSource source;
    QString copy;   // in the private folder
    QString packed; // its deflate stream
    // Filled by deflateFile; packedSource announces these numbers to libzip and readBack compares
    // the written archive with them.
    DeflatedFile deflated;
    QDateTime changed;
};

// A ZIP entry whose data are an already compressed deflate stream, taken over as it is.
struct PackedSource
{
    // Points into the `copies` list, which must therefore keep its elements in place until
    // zip_close has read them.
    const Copy* copy;
    QFile file;
    zip_error_t error;
};

// libzip calls this with one command at a time, mostly from within zip_close and not when the
// entry is added.
zip_int64_t packedSource(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<PackedSource*>(ud);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // A repeated open without a close starts again from the first byte.
        if (s->file.isOpen())
            s->file.seek(0);
        else if (!s->file.open(QIODevice::ReadOnly)) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = s->file.read(static_cast<char*>(data), qint64(len));
        if (n < 0) zip_error_set(&s->error, ZIP_ER_READ, errno);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        s->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
        if (!st) return -1;
        zip_stat_init(st);
        // Stating deflate as the method together with the sizes and the CRC is what makes libzip
        // take the stream over instead of compressing it again.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_ENCRYPTION_METHOD;
        st->size = zip_uint64_t(s->copy->deflated.size);
        st->comp_size = zip_uint64_t(s->copy->deflated.packedSize);
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        // The CRC of the uncompressed data, as a ZIP entry stores it; packedCrc covers the
        // compressed bytes and serves only readBack.
        st->crc = s->copy->deflated.crc;
        if (s->copy->changed.isValid()) {
            st->valid |= ZIP_STAT_MTIME;
            st->mtime = time_t(s->copy->changed.toSecsSinceEpoch());
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    // The last command for this source, so the object made in makeArchive is deleted here.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Offers reading from front to back only, without seeking.
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Reads the archive back: its directory must be sound and list exactly the entries made, each
// with its size, CRC and method, and each entry's stored stream must be the one that was checked
// against its copy (same length, same CRC-32 of the compressed bytes).
bool readBack(const QString& zipPath, const QVector<Copy>& copies, QString* error)
{
    int code = 0;
    zip_t* za = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        // A failed zip_open returns no archive to ask, just a code, so an error object is built
        // from it to get the text.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = kReadBackFailed.arg(QDir::toNativeSeparators(zipPath), zipText(&e));
        zip_error_fini(&e);
        return false;
    }
    const auto fail = [&](const QString& text) {
        *error = text;
        // Closes the archive without writing anything to it.
        zip_discard(za);
        return false;
    };
    // Compared first, because the loop below looks only at as many entries as there are copies and
    // would miss a surplus one.
    if (zip_get_num_entries(za, 0) != copies.size())
        return fail(
            kReadBackFailed.arg(QDir::toNativeSeparators(zipPath), QStringLiteral("число файлов не то")));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < copies.size(); ++i) {
        const Copy& c = copies.at(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries were added in the order of `copies`, so the same index names the same file on
        // both sides.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 ||
            QString::fromUtf8(st.name) != c.source.entry || qint64(st.size) != c.deflated.size ||
            qint64(st.comp_size) != c.deflated.packedSize || st.crc != c.deflated.crc ||
            st.comp_method != ZIP_CM_DEFLATE)
            return fail(kMismatch.arg(c.source.entry));
        // Delivers the stored bytes without inflating them, which is why the sum below is compared
        // with packedCrc and not with the entry's own CRC.
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        if (!zf)
            return fail(
                kReadBackFailed.arg(QDir::toNativeSeparators(zipPath), QString::fromUtf8(zip_strerror(za))));
        uLong crc = crc32(0, nullptr, 0);
        qint64 read = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                // The text belongs to the open entry and has to be copied before zip_fclose.
                const QString why = QString::fromUtf8(zip_file_strerror(zf));
                zip_fclose(zf);
                return fail(kReadBackFailed.arg(QDir::toNativeSeparators(zipPath), why));
            }
            if (n == 0) break;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
            read += n;
        }
        zip_fclose(zf);
        if (read != c.deflated.packedSize || quint32(crc) != c.deflated.packedCrc)
            return fail(kMismatch.arg(c.source.entry));
    }
    zip_discard(za);
    return true;
}

} // namespace

// Always ends in ".zip"; freeArchivePath relies on that when it cuts off four characters.
QString archiveName(const QDate& day)
{
    return globals().pcBriefName + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".zip");
}

// Tries the plain name, then _2, _3 and so on. The name is free only at the moment of looking, so
// makeArchive asks again for each rename attempt.
QString freeArchivePath(const QString& folder, const QDate& day)
{
    const QString dir = withSlash(folder);
    const QString name = archiveName(day);
    QString path = dir + name;
    const QString stem = name.left(name.size() - 4);
    // exists() follows links and reports a dangling one as missing, so links are tested
    // separately.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir + stem + QStringLiteral("_%1.zip").arg(n);
    return path;
}

QVector<ArchiveSource> archiveSources(const QString& dataRoot)
{
    const QString brief = globals().pcBriefName;
    const QString folder = resolveCase(withSlash(dataRoot) + QStringLiteral("DATE/") + brief);
    QVector<ArchiveSource> out;
    // Takes files of this folder only, not of subfolders, sorted by name. A missing folder gives
    // an empty list, which makeArchive reports as having no data files.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        // The suffix is what follows the last dot, so a side file such as x.db-journal has the
        // suffix db-journal and is left out.
        const QString ext = fi.suffix().toLower();
        const bool db = ext == QLatin1String("db");
        if (!db && !tableExtensions().contains(ext)) continue;
        // The entry name keeps the fixed spelling DATE/ even where the folder on disk is written
        // in another case.
        out.append({fi.filePath(), QStringLiteral("DATE/") + brief + QLatin1Char('/') + fi.fileName(), db});
    }
    return out;
}

// Does the whole job on the calling thread apart from the checks. Failures come back in `error`
// with `ok` false, and once the partial file exists each failing return removes it.
ArchiveResult makeArchive(const QString& dataRoot, const QString& folder, const QDate& day, ArchiveView* view)
{
    ArchiveResult r;
    const QVector<ArchiveSource> sources = archiveSources(dataRoot);
    if (sources.isEmpty()) {
        r.error = kNoDataFiles.arg(
            QDir::toNativeSeparators(withSlash(dataRoot) + QStringLiteral("DATE/") + globals().pcBriefName));
        return r;
    }
    const QString dir = withSlash(folder.isEmpty() ? dataRoot : folder);
    if (!QFileInfo(dir).isDir()) {
        r.error = kCreateFailed.arg(QDir::toNativeSeparators(dir + archiveName(day)), kNoFolder);
        return r;
    }
    // Deleted with all copies when the function returns. It is declared before the threads' guard,
    // so they have ended by then.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvel-archive-XXXXXX"));
    if (!scratch.isValid()) {
        r.error = kNoScratch;
        return r;
    }
    Progress progress(int(sources.size()));
    progress.at(0);

    // 1. The copies, one file at a time.
    QVector<Copy> copies;
    for (int i = 0; i < sources.size(); ++i) {
        const ArchiveSource& s = sources.at(i);
        const QString name = QFileInfo(s.path).fileName();
        show(view, name);
        // The names come from one folder and cannot clash, nor can the added .deflate, which is
        // not a collected suffix. The time of change is read before copying.
        Copy c{s,
               scratch.filePath(name),
               scratch.filePath(name + QStringLiteral(".deflate")),
               {},
               QFileInfo(s.path).lastModified()};
        QString why;
        // A plain copy of a database could catch a commit half written, so databases go through a
        // read transaction.
        if (s.database) {
            qint64 held = 0;
            if (!snapshot(s.path, c.copy, &held, &why)) {
                r.error = kCopyFailed.arg(name, why);
                return r;
            }
            r.longestHoldMs = qMax(r.longestHoldMs, held);
        } else if (!QFile::copy(s.path, c.copy)) {
            r.error = kCopyFailed.arg(name, QFile(s.path).errorString());
            return r;
        }
        copies.append(c);
        progress.fileDone(i + 1);
        progress.at(kCopyShare * (i + 1) / sources.size());
    }

    // 2. The copies are checked on threads of their own while they are compressed.
    std::vector<Check> checks;
    for (int i = 0; i < copies.size(); ++i) {
        QString why;
        if (copies.at(i).source.database && !planChecks(i, copies.at(i).copy, &checks, &why)) {
            r.error = kCheckFailed.arg(QFileInfo(copies.at(i).source.path).fileName(), why);
            return r;
        }
    }
    // With the big pieces first, small ones fill the remaining time and no thread is left with a
    // long check at the end.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const Check& a, const Check& b) { return a.weight > b.weight; });
    std::atomic<size_t> nextCheck{0};
    std::vector<std::thread> checkers;
    const auto checkWork = [&checks, &copies, &nextCheck] {
        // fetch_add gives each index to one thread only, so every Check has a single writer and no
        // lock is needed. The threads read just `copy` of the list's elements while the main
        // thread fills `deflated`.
        for (size_t i; (i = nextCheck.fetch_add(1)) < checks.size();)
            runCheck(checks[i], copies.at(checks[i].copy).copy);
    };
    // Never more threads than pieces, and none at all when the folder holds no databases.
    for (size_t t = 0; t < std::min(checks.size(), size_t(archiveThreads())); ++t)
        checkers.emplace_back(checkWork);
    // Joins the threads on early returns as well: destroying a running std::thread would end the
    // program, and the copies they read must outlast them.
    struct Join
    {
        std::vector<std::thread>& threads;
        std::atomic<size_t>& next;
        ~Join()
        {
            // Half the maximum rather than all of it: each thread still adds 1, and from the
            // maximum that would wrap round to 0 and hand out pieces again.
            next = std::numeric_limits<size_t>::max() / 2; // no further piece is started
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } join{checkers, nextCheck};

    show(view, kCompressing);
    qint64 total = 0, done = 0;
    // Measured on the copies, since the sources may have grown in the meantime.
    for (const Copy& c : std::as_const(copies))
        total += QFileInfo(c.copy).size();
    for (Copy& c : copies) {
        QString why;
        const qint64 before = done;
        const auto onBytes = [&](qint64 bytes) {
            done = before + bytes;
            // With total 200, 50 done before and 50 bytes of this file, it shows 10 + 85 * 100 /
            // 200 = 52. The lower bound of 1 avoids dividing by zero when all copies are empty.
            progress.at(kCopyShare + kCompressShare * double(done) / double(qMax<qint64>(total, 1)));
        };
        if (!deflateFile(c.copy, c.packed, kArchiveLevel, &c.deflated, &why, onBytes)) {
            r.error = kAddFailed.arg(c.source.entry, why);
            return r;
        }
    }

    // Lies in the target folder so that the final rename stays within one file system; the process
    // number keeps programs on the same machine apart.
    const QString partial =
        dir + QStringLiteral(".") + archiveName(day) + QStringLiteral(".%1.part").arg(getpid());
    QFile::remove(partial);
    int code = 0;
    zip_t* za = zip_open(partial.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        r.error = kCreateFailed.arg(QDir::toNativeSeparators(freeArchivePath(dir, day)), zipText(&e));
        zip_error_fini(&e);
        return r;
    }
    for (const Copy& c : std::as_const(copies)) {
        auto* ps = new PackedSource{&c, QFile(c.packed), {}};
        zip_error_init(&ps->error);
        zip_source_t* src = zip_source_function(za, packedSource, ps);
        const zip_int64_t index =
            src ? zip_file_add(za, c.source.entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            r.error = kAddFailed.arg(c.source.entry, QString::fromUtf8(zip_strerror(za)));
            // A source that was not added still belongs to this function, and freeing it deletes
            // ps through ZIP_SOURCE_FREE. Without a source nothing has taken ps over, so it is
            // deleted by hand.
            if (src)
                zip_source_free(src);
            else {
                zip_error_fini(&ps->error);
                delete ps;
            }
            zip_discard(za);
            QFile::remove(partial);
            return r;
        }
        if (c.changed.isValid())
            zip_file_set_mtime(za, zip_uint64_t(index), time_t(c.changed.toSecsSinceEpoch()), 0);
        r.entries << c.source.entry;
    }
    // Here the streams are really read and the file is written. A failed close leaves the archive
    // open, so it must still be discarded.
    if (zip_close(za) != 0) {
        r.error = kWriteFailed.arg(QDir::toNativeSeparators(freeArchivePath(dir, day)),
                                   QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        QFile::remove(partial);
        return r;
    }

    show(view, kChecking);
    // The findings may be read only after all threads have ended.
    for (std::thread& t : checkers)
        t.join();
    for (const Check& c : checks) {
        if (c.finding.isEmpty()) continue;
        r.error = kCheckFailed.arg(QFileInfo(copies.at(c.copy).source.path).fileName(), c.finding);
        QFile::remove(partial);
        return r;
    }

    // 3. The archive as written is read back before it takes its name.
    QString why;
    if (!readBack(partial, copies, &why)) {
        r.error = why;
        QFile::remove(partial);
        return r;
    }
    // A name taken meanwhile (another workstation archiving the same day) is left alone: the
    // rename never replaces a file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Looked up anew in each round, so a name taken since the last attempt leads to the next
        // number.
        const QString path = freeArchivePath(dir, day);
        if (QFile::rename(partial, path)) {
            r.path = path;
            r.ok = true;
            progress.at(100);
            return r;
        }
        // The rename failed though the name is free, so another attempt would not help.
        if (!QFileInfo::exists(path)) break;
    }
    r.error = kNameFailed.arg(QDir::toNativeSeparators(freeArchivePath(dir, day)));
    QFile::remove(partial);
    return r;
}

QString archiveStatus(const ArchiveResult& r)
{
    if (r.ok) return kArchiveDone;
    return r.error.isEmpty() ? kArchiveFailed : kArchiveFailed + QStringLiteral(": ") + r.error;
}

ArchiveResult runArchive(const QString& folder, ArchiveView* view, const QDate& day)
{
    show(view, kArchiveStarting);
    // Pending changes are committed as the tables close, so the archive holds them.
    session().closeAll();
    const QString root = dataRoot();
    // A folder of blanks counts as none and means the data root.
    ArchiveResult r = makeArchive(root, folder.trimmed().isEmpty() ? root : folder, day, view);
    show(view, kArchiveOpeningTables);
    // Done after a failed archive too, since the tables were closed in either case.
    if (Shell* sh = shell()) {
        sh->runOpener(QStringLiteral("OnlyOpen"), false);
    } else {
        opentable opener(QStringLiteral("OnlyOpen"), false);
        opener.Activate();
    }
    OtherProperties();
    if (Shell* sh = shell()) sh->otherProperties();
    if (r.ok) {
        engine::Session& s = session();
        // Looked up only now, because closeAll ended the earlier aliases. The date is set after
        // packing, so the archive itself still holds the previous one.
        if (engine::Alias* my = s.alias(QStringLiteral("My")); my && my->has(QStringLiteral("Date_Arh"))) {
            auto guard = s.guard();
            my->goTop();
            if (!my->eof() && my->setField(QStringLiteral("Date_Arh"), engine::Value::date(day)))
                UpdateRecord(*my);
        }
    }
    // Shown last, so that the result replaces the message about opening the tables.
    show(view, archiveStatus(r));
    return r;
}

} // namespace core

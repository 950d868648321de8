// The start of the program: the first start on a folder that holds only the delivered images,
// an ordinary start (nothing to upgrade), and plain SQLite opening the same tables; and a
// container of 60 tables opened by the engine and by plain SQLite.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Prefers /dev/shm, which Linux keeps in memory, so that disk speed weighs less on the timings;
// elsewhere the usual temporary folder serves. QTemporaryDir replaces the XXXXXX with random
// characters, so each folder gets a name of its own.
QString benchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/quorvel-start-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/quorvel-start-XXXXXX");
}

// One start of the program on folder: the session and the globals are reset first, so that nothing
// carries over from the start before. The working directory of the whole process stays at folder
// afterwards, and the callers put it back.
void openOnce(const QString& folder)
{
    QDir::setCurrent(folder);
    core::resetSession();
    core::globals().reset();
    core::opentable o;
    o.Activate();
}

void BM_StartupFirst(benchmark::State& state)
{
    const QString old = QDir::currentPath();
    for (auto _ : state) {
        // A first start needs an untouched folder on each pass; making and seeding it is kept out
        // of the timing.
        state.PauseTiming();
        QTemporaryDir dir(benchRoot());
        core::seedDataRoot(dir.path());
        state.ResumeTiming();
        openOnce(dir.path());
        state.PauseTiming();
        // The session is dropped and the working directory moved away before dir goes out of scope
        // and removes the folder.
        core::resetSession();
        QDir::setCurrent(old);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupFirst)->Unit(benchmark::kMillisecond);

// A folder that has already been through its first start, so that later starts on it are ordinary
// ones. The constructor restores the working directory it found.
struct Started {
    QTemporaryDir dir{benchRoot()};
    Started()
    {
        const QString old = QDir::currentPath();
        core::seedDataRoot(dir.path());
        openOnce(dir.path());
        core::resetSession();
        QDir::setCurrent(old);
    }
};

Started& started()
{
    static Started s;
    return s;
}

void BM_StartupOrdinary(benchmark::State& state)
{
    const QString old = QDir::currentPath();
    // Called before the loop, so the seeding and the first start are not measured.
    const QString folder = started().dir.path();
    // Each pass begins by resetting the session that the previous pass left open, so that cost is
    // included; the last session is reset after the loop.
    for (auto _ : state) openOnce(folder);
    core::resetSession();
    QDir::setCurrent(old);
}
BENCHMARK(BM_StartupOrdinary)->Unit(benchmark::kMillisecond);

// Plain SQLite: open every database file of the folder and read the first rows of each table.
void BM_SqliteOpenSameTables(benchmark::State& state)
{
    // The file list is gathered once, so the walk through the folders is not timed.
    QStringList files;
    QDirIterator it(started().dir.path(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    for (auto _ : state) {
        for (const QString& f : files) {
            sqlite3* db = engine::sql::openConnection(f, false, 5000, nullptr);
            sqlite3_stmt* list = nullptr;
            // In LIKE a bare underscore matches any single character, so both are escaped: _t_T7
            // is taken, while a name such as at_x is not.
            sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '\\_t\\_%' ESCAPE '\\'", -1,
                               &list, nullptr);
            QStringList tables;
            while (sqlite3_step(list) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            sqlite3_finalize(list);
            for (const QString& t : tables) {
                sqlite3_stmt* st = nullptr;
                // A table name cannot be bound as a parameter, so it is put into the text as a
                // quoted identifier. Ordering by rowid follows the table's own storage order and
                // needs no sort.
                const QByteArray q = QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid LIMIT 8").arg(t).toUtf8();
                sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
                while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
            }
            // sqlite3_close refuses to close while a statement is still open, which is why list
            // and each st are finalized first.
            sqlite3_close(db);
        }
    }
}
BENCHMARK(BM_SqliteOpenSameTables)->Unit(benchmark::kMillisecond);

// A container of 60 tables opened by the engine (an alias per table, positioned on its first
// row) and by plain SQLite (the first rows of each table read).
struct SixtyTables {
    // Must stay above path, which is built from it.
    QTemporaryDir dir{benchRoot()};
    QString path = dir.filePath(QStringLiteral("Sixty.db"));
    SixtyTables()
    {
        using engine::Field;
        using engine::FieldType;
        // The container file has to exist before the session opens it.
        engine::Session::createContainerFile(path);
        engine::Session s;
        engine::Container* c = s.openContainer(path, QStringLiteral("Sixty"));
        // Each table gets 22 columns (Id, Name and F0 to F19) and 20 rows with only Id and Name
        // given, more than the 8 rows that the plain SQLite read takes.
        for (int t = 0; t < 60; ++t) {
            const QString name = QStringLiteral("T%1").arg(t);
            engine::Schema sch;
            sch.append(Field::make(QStringLiteral("Id"), FieldType::Integer));
            sch.append(Field::make(QStringLiteral("Name"), FieldType::Character, 40));
            for (int k = 0; k < 20; ++k) sch.append(Field::make(QStringLiteral("F%1").arg(k), FieldType::Character, 20));
            c->createTable(name, sch);
            c->createTag(name, QStringLiteral("Index On Id Tag Id"));
            // The 20 appends of a table are committed together instead of one by one; the table
            // and its tag are created before the transaction begins.
            s.begin();
            engine::Alias* a = s.use(name);
            for (int i = 0; i < 20; ++i)
                a->append({{QStringLiteral("Id"), engine::Value::integer(i + 1)},
                           {QStringLiteral("Name"), engine::Value::text(QStringLiteral("Строка %1").arg(i))}});
            s.commitTransaction();
            s.close(name);
        }
    }
};

// Shared by the two container benchmarks, so both read the same file; it is built on the first
// call, ahead of their loops.
SixtyTables& sixty()
{
    static SixtyTables s;
    return s;
}

void BM_StartupContainerOf60Tables(benchmark::State& state)
{
    const QString path = sixty().path;
    for (auto _ : state) {
        // A new session on each pass makes every table be opened again; its destruction at the end
        // of the pass is timed too.
        engine::Session s;
        s.openContainer(path, QStringLiteral("Sixty"));
        for (int t = 0; t < 60; ++t) {
            engine::Alias* a = s.use(QStringLiteral("T%1").arg(t));
            benchmark::DoNotOptimize(a->field(0));
        }
    }
}
BENCHMARK(BM_StartupContainerOf60Tables)->Unit(benchmark::kMillisecond);

void BM_SqliteContainerOf60Tables(benchmark::State& state)
{
    const QString path = sixty().path;
    for (auto _ : state) {
        sqlite3* db = engine::sql::openConnection(path, false, 5000, nullptr);
        for (int t = 0; t < 60; ++t) {
            sqlite3_stmt* st = nullptr;
            // Result columns count from 0: rowid is 0, _deleted is 1, and 2 and 3 are the first
            // two that the star brings. At 8 rows from each of 60 tables, a pass reads 480 rows.
            const QByteArray q = QStringLiteral("SELECT rowid, _deleted, * FROM \"_t_T%1\" ORDER BY rowid LIMIT 8").arg(t).toUtf8();
            sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(st, 2));
                // The conversion to QString is part of the measured work, not only the fetch of
                // the raw bytes.
                benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteContainerOf60Tables)->Unit(benchmark::kMillisecond);

} // namespace

// The engine beside plain SQLite (C API, prepared statements) doing the same work on the same
// files. Pairs: BM_Engine<X> and BM_Sqlite<X>. Files live in /dev/shm when it exists, so the
// figures show the engine's own cost rather than the disk's flush time.
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace engine;

namespace {

// Builds containers in temporary folders and times the same job through the engine's Session and
// Alias calls and through raw sqlite3 statements on the tables the engine made. Fixture holds a
// People table, SixtyTables sixty small wide ones. The append pairs make a fresh Fixture in each
// iteration with the clock paused, while scans, seeks and queries share one 100 000-row Fixture
// built on first use and must leave its rows alone, as the row checks and key ranges count on
// them. The raw scans and seeks go through readRow, so both sides end up with Qt values.
QString benchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/quorvel-bench-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX");
}

Schema benchSchema()
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Sum", FieldType::Numeric, 10, 2));
    s.append(Field::make("Note", FieldType::Memo));
    return s;
}

// Scatters the numbers so that names don't come in row order: i = 1 gives 007919 and i = 13 gives
// 102947 % 100003 = 002944. As 100003 is prime, the names stay distinct for i below it. Padding to
// six digits makes text order equal number order, and for 100 000 rows the product stays under 800
// million, within int.
QString nameOf(int i) { return QStringLiteral("Фамилия %1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')); }

// A container with one table of `rows` rows and tags on Id and upper(Name).
struct Fixture {
    QTemporaryDir dir{benchRoot()};
    QString path = dir.filePath("Bench.db");

    explicit Fixture(int rows)
    {
        // The set-up session lasts until the constructor ends; the benchmarks open their own on
        // the finished file.
        Session::createContainerFile(path);
        Session s;
        Container* c = s.openContainer(path, "Bench");
        c->createTable("People", benchSchema());
        c->createTag("People", "Index On Id Tag Id");
        c->createTag("People", "Index On upper(Name) Tag Name");
        fill(s, rows);
    }
    // Appends all rows in one transaction; with rows = 0 the table stays empty. Ids run from 1 to
    // rows and Sum from 0 upwards in steps of 0.25, which the seek keys and the Sum >= 0 queries
    // rely on to find their rows.
    static void fill(Session& s, int rows)
    {
        s.begin();
        Alias* a = s.use("People");
        for (int i = 0; i < rows; ++i)
            a->append({{"Id", Value::integer(i + 1)},
                       {"Name", Value::text(nameOf(i))},
                       {"Born", Value::date(QDate(2000, 1, 1).addDays(i % 5000))},
                       {"Sum", Value::number(i * 0.25)},
                       {"Note", Value::text(QStringLiteral("примечание"))}});
        s.commitTransaction();
        s.close("People");
    }
};

// The caller owns the handle: finalize its statements first, then call sqlite3_close, which
// refuses with SQLITE_BUSY while a statement is still alive.
sqlite3* rawOpen(const QString& path)
{
    sqlite3* db = sql::openConnection(path, false, 5000, nullptr);
    return db;
}

// Reads every column of a row the way the engine does: texts as QString, dates parsed.
void readRow(sqlite3_stmt* st, int first, benchmark::State&)
{
    // first is the index of Id in the result, with Name, Born, Sum and Note expected after it in
    // that order; callers pass 2 to step over rowid and _deleted.
    qint64 id = sqlite3_column_int64(st, first);
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, first + 1)),
                                     sqlite3_column_bytes(st, first + 1));
    QDate born = dateFromIso(QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(st, first + 2)),
                                                 sqlite3_column_bytes(st, first + 2)));
    double sum = sqlite3_column_double(st, first + 3);
    QString note = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, first + 4)),
                                     sqlite3_column_bytes(st, first + 4));
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(born);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(note);
}

// --- open a container of 60 tables -------------------------------------------------------------

struct SixtyTables {
    QTemporaryDir dir{benchRoot()};
    QString path = dir.filePath("Sixty.db");
    SixtyTables()
    {
        Session::createContainerFile(path);
        Session s;
        Container* c = s.openContainer(path, "Sixty");
        for (int t = 0; t < 60; ++t) {
            const QString name = QStringLiteral("T%1").arg(t);
            Schema sch = benchSchema();
            // Adds F0 to F19 to the five common columns, so each table has 25 of them.
            for (int k = 0; k < 20; ++k) sch.append(Field::make(QStringLiteral("F%1").arg(k), FieldType::Character, 20));
            c->createTable(name, sch);
            c->createTag(name, "Index On Id Tag Id");
            s.begin();
            Alias* a = s.use(name);
            for (int i = 0; i < 20; ++i) a->append({{"Id", Value::integer(i + 1)}, {"Name", Value::text(nameOf(i))}});
            s.commitTransaction();
            s.close(name);
        }
    }
};

void BM_EngineOpen60Tables(benchmark::State& state)
{
    // Built outside the loop, so making the sixty tables isn't timed. The session inside the loop
    // is, from opening to destruction.
    SixtyTables f;
    for (auto _ : state) {
        Session s;
        s.openContainer(f.path, "Sixty");
        for (int t = 0; t < 60; ++t) {
            Alias* a = s.use(QStringLiteral("T%1").arg(t));
            benchmark::DoNotOptimize(a->field(0));
        }
    }
}
BENCHMARK(BM_EngineOpen60Tables)->Unit(benchmark::kMillisecond);

void BM_SqliteOpen60Tables(benchmark::State& state)
{
    SixtyTables f;
    for (auto _ : state) {
        // A new connection has to load the schema again, so each iteration pays for parsing sixty
        // tables and their indexes.
        sqlite3* db = rawOpen(f.path);
        for (int t = 0; t < 60; ++t) {
            sqlite3_stmt* st = nullptr;
            const QByteArray q = QStringLiteral("SELECT rowid, _deleted, * FROM \"_t_T%1\" ORDER BY rowid LIMIT 8").arg(t).toUtf8();
            sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) readRow(st, 2, state);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteOpen60Tables)->Unit(benchmark::kMillisecond);

// --- appends ----------------------------------------------------------------------------------

void appendEngine(benchmark::State& state, bool oneTransaction, int rows)
{
    for (auto _ : state) {
        // An empty container is made with the clock stopped, so each iteration appends to the same
        // starting state. The session and the folder are let go at the end of the loop body, with
        // the clock running.
        state.PauseTiming();
        Fixture f(0);
        Session s;
        s.openContainer(f.path, "Bench");
        Alias* a = s.use("People");
        state.ResumeTiming();
        if (oneTransaction) s.begin();
        for (int i = 0; i < rows; ++i)
            a->append({{"Id", Value::integer(i + 1)},
                       {"Name", Value::text(nameOf(i))},
                       {"Born", Value::date(QDate(2000, 1, 1))},
                       {"Sum", Value::number(i * 0.25)},
                       {"Note", Value::text(QStringLiteral("примечание"))}});
        if (oneTransaction) s.commitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void appendSqlite(benchmark::State& state, bool oneTransaction, int rows)
{
    for (auto _ : state) {
        state.PauseTiming();
        Fixture f(0);
        sqlite3* db = rawOpen(f.path);
        state.ResumeTiming();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO \"_t_People\"(_deleted, Id, Name, Born, Sum, Note) VALUES(0, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr);
        // Without BEGIN, SQLite is in autocommit mode and each INSERT is a transaction of its own,
        // 5000 commits for 5000 rows.
        if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int64(st, 1, i + 1);
            const QByteArray n = nameOf(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes; n, d and note are gone at the end of
            // the pass, while the binding outlives them.
            sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            const QByteArray d = isoDate(QDate(2000, 1, 1)).toLatin1();
            sqlite3_bind_text(st, 3, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, i * 0.25);
            const QByteArray note = QStringLiteral("примечание").toUtf8();
            sqlite3_bind_text(st, 5, note.constData(), int(note.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(st);
        }
        if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The committed pair uses 5000 rows and the one-transaction pair 100 000, so compare the two pairs
// by items per second, not by time.
void BM_EngineAppend5000EachCommitted(benchmark::State& state) { appendEngine(state, false, 5000); }
void BM_SqliteAppend5000EachCommitted(benchmark::State& state) { appendSqlite(state, false, 5000); }
void BM_EngineAppend100kOneTransaction(benchmark::State& state) { appendEngine(state, true, 100000); }
void BM_SqliteAppend100kOneTransaction(benchmark::State& state) { appendSqlite(state, true, 100000); }
BENCHMARK(BM_EngineAppend5000EachCommitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAppend5000EachCommitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineAppend100kOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAppend100kOneTransaction)->Unit(benchmark::kMillisecond);

// --- scans, seeks, cursors on 100 000 rows ----------------------------------------------------------

Fixture& big()
{
    // Built on the first call, which all users make before their timed loop; a benchmark that
    // changed these rows would break the ones after it.
    static Fixture f(100000);
    return f;
}

void BM_EngineScan100kTagOrder(benchmark::State& state)
{
    Session s;
    s.openContainer(big().path, "Bench");
    Alias* a = s.use("People");
    a->setOrder("Name");
    // Looked up once, so the loop reads by position and the name search isn't timed for each row.
    const int name = a->schema().indexOf("Name");
    for (auto _ : state) {
        qint64 n = 0;
        for (a->goTop(); !a->eof(); a->skip()) {
            benchmark::DoNotOptimize(a->field(name));
            ++n;
        }
        if (n != 100000) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EngineScan100kTagOrder)->Unit(benchmark::kMillisecond);

void BM_SqliteScan100kTagOrder(benchmark::State& state)
{
    sqlite3* db = rawOpen(big().path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, _deleted, Id, Name, Born, Sum, Note FROM \"_t_People\" ORDER BY upper(Name), rowid",
                       -1, &st, nullptr);
    for (auto _ : state) {
        qint64 n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            readRow(st, 2, state);
            ++n;
        }
        // Rewinds the finished statement so that the next iteration runs the query again without
        // preparing it anew.
        sqlite3_reset(st);
        if (n != 100000) state.SkipWithError("wrong row count");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SqliteScan100kTagOrder)->Unit(benchmark::kMillisecond);

void BM_EngineSeek10k(benchmark::State& state)
{
    Session s;
    s.openContainer(big().path, "Bench");
    Alias* a = s.use("People");
    a->setOrder("Id");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // Jumps 7 ids at a time: i = 0 seeks 1, i = 1 seeks 8 and i = 9999 seeks 69994. All
            // lie within the ids 1 to 100 000, so each key has a row.
            a->seek(Value::integer((i * 7) % 100000 + 1));
            benchmark::DoNotOptimize(a->field(1));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EngineSeek10k)->Unit(benchmark::kMillisecond);

void BM_SqliteSeek10k(benchmark::State& state)
{
    sqlite3* db = rawOpen(big().path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, _deleted, Id, Name, Born, Sum, Note FROM \"_t_People\" WHERE Id = ? ORDER BY rowid LIMIT 1",
                       -1, &st, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            sqlite3_bind_int64(st, 1, (i * 7) % 100000 + 1);
            if (sqlite3_step(st) == SQLITE_ROW) readRow(st, 2, state);
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SqliteSeek10k)->Unit(benchmark::kMillisecond);

void BM_EngineQueryIntoCursor100k(benchmark::State& state)
{
    Session s;
    s.openContainer(big().path, "Bench");
    for (auto _ : state) {
        // All sums are zero or more, so the condition has to be met by each row but keeps all 100
        // 000, the number reported as items.
        Alias* c = s.query("SELECT Id, Name, Born, Sum, Note FROM People WHERE Sum >= 0", "VW_People");
        if (!c) state.SkipWithError("query failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EngineQueryIntoCursor100k)->Unit(benchmark::kMillisecond);

void BM_SqliteQueryIntoTable100k(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // The target table lives in this in-memory database and the source file is attached to it as
    // Bench, so no result rows are written to the file.
    sqlite3_open(":memory:", &db);
    sql::registerFunctions(db, nullptr);
    const QByteArray attach = QStringLiteral("ATTACH '%1' AS Bench").arg(big().path).toUtf8();
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // sqlite3_exec runs the three statements in turn. IF EXISTS lets the first iteration pass,
        // when there is no table c yet, and _deleted takes its default 0, as the INSERT leaves it
        // out.
        sqlite3_exec(db, "DROP TABLE IF EXISTS main.c; CREATE TABLE main.c(_deleted INTEGER NOT NULL DEFAULT 0, Id, Name, Born, Sum, Note);"
                         "INSERT INTO main.c(Id, Name, Born, Sum, Note) SELECT Id, Name, Born, Sum, Note FROM Bench._t_People "
                         "WHERE _deleted = 0 AND Sum >= 0",
                     nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SqliteQueryIntoTable100k)->Unit(benchmark::kMillisecond);

} // namespace

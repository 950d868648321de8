// The data-access functions beside plain SQLite (C API, prepared statements) doing the same
// work on the same kind of files: NewRecord against an insert under a key (with and without a
// counter file of its own), and SQLSelect of 100 000 rows into a cursor against the same query
// into a table of an in-memory database. Files live in /dev/shm when it exists.
#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/SqlErrorLog.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace engine;

namespace {

QString benchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists()
               ? QStringLiteral("/dev/shm/quorvel-data-bench-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/quorvel-data-bench-XXXXXX");
}

Schema protokolSchema()
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Sum", FieldType::Numeric, 10, 2));
    return s;
}

// A data folder as the opener leaves it: the container with its table, IdDbf and ListArh open
// in the application's session, every table buffered.
struct DataFolder
{
    QTemporaryDir dir{benchRoot()};
    QString container = dir.filePath("Quorvel.db");
    QString idDbf = core::freeTablePath(dir.path(), "IdDbf");

    explicit DataFolder(int rows)
    {
        core::closeSqlErrorLog();
        core::resetSession();
        core::globals().reset();
        core::globals().pcPath = dir.path() + "/";
        Session& s = core::session();
        core::installCommitHook(s);
        Session::createContainerFile(container);
        Container* c = s.openContainer(container, "Quorvel");
        c->createTable("Protokol", protokolSchema());
        s.createFreeTable(idDbf, core::idDbfSchema());
        s.useFree(idDbf, "IdDbf")->setBuffering(Buffering::OptimisticRow);
        const QString arh = core::freeTablePath(dir.path(), "ArhQuorvel");
        s.createFreeTable(arh, core::listArhSchema());
        s.useFree(arh, "ListArh");
        Alias* a = s.use("Protokol");
        s.begin();
        for (int i = 0; i < rows; ++i)
            a->append({{"Id", Value::integer(i + 1)},
                       {"Name", Value::text(QStringLiteral("Фамилия %1").arg(i))},
                       {"Born", Value::date(QDate(2000, 1, 1).addDays(i % 5000))},
                       {"Sum", Value::number(i * 0.25)}});
        s.commitTransaction();
        a->setBuffering(Buffering::OptimisticRow);
    }
    ~DataFolder()
    {
        core::resetSession();
        core::globals().reset();
    }
};

void BM_NewRecord(benchmark::State& state)
{
    DataFolder folder(0);
    for (auto _ : state) {
        const qint64 key = core::NewRecord("Protokol", "", 0, "Name, Sum", "'Иванов', 12.5");
        if (key == 0) state.SkipWithError("no key");
        benchmark::DoNotOptimize(key);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewRecord);

// Plain SQLite: the same row inserted under a key the program counts itself, one commit a row.
void BM_SqliteInsertRow(benchmark::State& state)
{
    DataFolder folder(0);
    core::resetSession();
    sqlite3* db = sql::openConnection(folder.container, false, 5000, nullptr);
    sql::Statement ins(db, "INSERT INTO _t_Protokol(_deleted, Id, Name, Born, Sum) VALUES(0, ?, ?, '', ?)");
    qint64 key = 0;
    for (auto _ : state) {
        ins.bindInt(1, ++key);
        ins.bindText(2, QStringLiteral("Иванов"));
        ins.bind(3, Value::number(12.5));
        if (!ins.exec()) state.SkipWithError("insert failed");
    }
    ins = sql::Statement();
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteInsertRow);

// Plain SQLite doing what NewRecord does: raise a counter in a file of its own in one write
// transaction, then insert the row and count its key in a second one.
void BM_SqliteCounterAndInsert(benchmark::State& state)
{
    DataFolder folder(0);
    core::resetSession();
    sqlite3* db = sql::openConnection(folder.container, false, 5000, nullptr);
    sql::exec(db, QStringLiteral("ATTACH DATABASE '%1' AS ids").arg(folder.idDbf));
    sql::exec(db, "INSERT INTO ids._t_IdDbf(_deleted, Programm, Dbf, ID, Time) VALUES(0, 'Protokol', "
                  "'Protokol', 0, '')");
    sql::Statement raise(
        db, "UPDATE ids._t_IdDbf SET ID = max(ID, (SELECT coalesce(max(Id), 0) FROM _t_Protokol)) + 1 "
            "WHERE Programm = 'Protokol' AND Dbf = 'Protokol' RETURNING ID");
    sql::Statement ins(db, "INSERT INTO _t_Protokol(_deleted, Id, Name, Born, Sum) VALUES(0, ?, ?, '', ?)");
    sql::Statement dup(db, "SELECT count(*) FROM _t_Protokol WHERE Id = ?");
    for (auto _ : state) {
        sql::exec(db, "BEGIN IMMEDIATE");
        qint64 key = 0;
        if (raise.step() == SQLITE_ROW) key = raise.columnInt(0);
        raise.reset();
        sql::exec(db, "COMMIT");
        sql::exec(db, "BEGIN");
        ins.bindInt(1, key);
        ins.bindText(2, QStringLiteral("Иванов"));
        ins.bind(3, Value::number(12.5));
        if (!ins.exec()) state.SkipWithError("insert failed");
        dup.bindInt(1, key);
        dup.step();
        benchmark::DoNotOptimize(dup.columnInt(0));
        dup.reset();
        sql::exec(db, "COMMIT");
    }
    raise = sql::Statement();
    ins = sql::Statement();
    dup = sql::Statement();
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteCounterAndInsert);

constexpr int kSelectRows = 100000;

void BM_SQLSelect100k(benchmark::State& state)
{
    DataFolder folder(kSelectRows);
    for (auto _ : state) {
        if (!core::SQLSelect("*", "!Protokol", "", "", "cur")) state.SkipWithError("query failed");
    }
    if (core::session().alias("cur")->count() != kSelectRows) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kSelectRows);
}
BENCHMARK(BM_SQLSelect100k)->Unit(benchmark::kMillisecond);

// Plain SQLite: the same query, with the same mark column, into a table of an in-memory database.
void BM_SqliteSelect100k(benchmark::State& state)
{
    DataFolder folder(kSelectRows);
    core::resetSession();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sql::exec(db, QStringLiteral("ATTACH DATABASE '%1' AS Quorvel").arg(folder.container));
    for (auto _ : state) {
        sql::exec(db, "DROP TABLE IF EXISTS main.cur");
        if (!sql::exec(db, "CREATE TABLE main.cur AS SELECT Id, Name, Born, Sum, 16777215 AS GridForeColor "
                           "FROM Quorvel._t_Protokol WHERE _deleted = 0"))
            state.SkipWithError("query failed");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kSelectRows);
}
BENCHMARK(BM_SqliteSelect100k)->Unit(benchmark::kMillisecond);

} // namespace

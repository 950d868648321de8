// SQLSelect of 100 000 rows from a private MariaDB into a cursor, beside the same query read
// through plain ODBC (prepared statement, SQLFetch and SQLGetData per column) into memory. The
// benchmark starts a server of its own (a data folder in a temporary directory, a Unix socket, no
// TCP port) and stops it at the end.
#include "BenchServer.h"
#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/server/OdbcServer.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <vector>

namespace {

// Sets how many rows the server generates and how many the memory benchmarks must read back, so
// data, checks and the rows-per-second figure change together.
constexpr int kRows = 100000;
// The plain ODBC read fetches these columns by number, 1 to 5, into PlainRow, and
// BM_ServerSQLSelectIntoCursor spells out the same list itself. A change of columns or order has
// to be made in all three places.
const QString kQuery = QStringLiteral("Select Id, Name, Born, Summa, Note From BenchRows");

// The private server with the table of rows, and the data folder the cursors live in.
struct Server
{
    // Must stay above connection, whose initializer calls it: members are initialised in
    // declaration order.
    benchserver::PrivateServer mariadb{QStringLiteral("qvbench")};
    QTemporaryDir data;
    bool ok = false;
    QString connection = mariadb.connection(QStringLiteral("bench"));

    // An early return leaves ok false, which the benchmarks test before they measure, so a failed
    // setup turns into a skip with an error.
    Server()
    {
        if (!mariadb.started()) return;
        core::OdbcServer setup;
        if (!setup.connect(mariadb.base())) return;
        // The chain stops at the first statement that fails. USE has to come before CREATE TABLE
        // so that the unqualified BenchRows lands in bench. The rows are computed from seq: row
        // 5000 gets the date 1990-01-01 (5000 % 5000 is 0 days), the sum 714.29 (5000 / 7 rounded
        // to two decimals) and the note number 53 (5000 % 97).
        ok = setup.execute(QStringLiteral("CREATE DATABASE bench CHARACTER SET utf8mb4"), {}) &&
             setup.execute(QStringLiteral("USE bench"), {}) &&
             setup.execute(QStringLiteral("CREATE TABLE BenchRows (Id INT PRIMARY KEY, Name VARCHAR(60), Born DATE, "
                                          "Summa DECIMAL(12,2), Note VARCHAR(100))"),
                           {}) &&
             setup.execute(QStringLiteral("INSERT INTO BenchRows SELECT seq, CONCAT('Иванов Иван ', seq), "
                                          "DATE_ADD('1990-01-01', INTERVAL seq % 5000 DAY), seq / 7, "
                                          "CONCAT('примечание ', seq % 97) FROM seq_1_to_%1")
                               .arg(kRows),
                           {});
        benchserver::openLocalData(data);
    }
};

// Built on the first call and shared by the benchmarks after that, so the table is filled once and
// outside the timed loops.
Server& server()
{
    static Server s;
    return s;
}

void BM_ServerSQLSelectIntoCursor(benchmark::State& state)
{
    // Fetched before the loop, so that a first call, which starts the server and fills the table,
    // is not timed.
    Server& srv = server();
    if (!srv.ok) {
        state.SkipWithError("the private MariaDB did not start");
        return;
    }
    core::OdbcServer link;
    if (!link.connect(srv.connection)) {
        state.SkipWithError(link.lastError().toStdString().c_str());
        return;
    }
    // The back end is registered by the address of a local object, so it has to be taken back
    // before this function returns and link is destroyed.
    core::setServerBackend(&link);
    core::globals().pcServer = QStringLiteral("MySQL");
    core::globals().pnConnect = link.handle();
    for (auto _ : state) {
        if (!core::SQLSelect(QStringLiteral("Id, Name, Born, Summa, Note"), QStringLiteral("BenchRows"), QString(),
                             QString(), QStringLiteral("qBench"))) {
            // Leaves the loop with break, not return, so that the cleanup below still runs.
            state.SkipWithError("SQLSelect failed");
            break;
        }
        benchmark::DoNotOptimize(core::session().alias(QStringLiteral("qBench")));
    }
    core::session().close(QStringLiteral("qBench"));
    core::setServerBackend(nullptr);
    core::globals().pnConnect = -1;
    // Gives the report a rate in rows per second, not only a time per query.
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Wall time is used because the server works in another process, whose CPU time would not show in
// this one's.
BENCHMARK(BM_ServerSQLSelectIntoCursor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// SQLExecMy of the same query into a cursor: the rows appended whole, in column order.
void BM_ServerExecMyIntoCursor(benchmark::State& state)
{
    Server& srv = server();
    core::OdbcServer link;
    // The check of ok comes first, so no connection is tried when the setup failed.
    if (!srv.ok || !link.connect(srv.connection)) {
        state.SkipWithError("no connection");
        return;
    }
    core::setServerBackend(&link);
    core::globals().pcServer = QStringLiteral("MySQL");
    core::globals().pnConnect = link.handle();
    for (auto _ : state) {
        if (!core::SQLExecMy(kQuery, {}, QStringLiteral("qExecMy"))) {
            state.SkipWithError("SQLExecMy failed");
            break;
        }
    }
    core::session().close(QStringLiteral("qExecMy"));
    core::setServerBackend(nullptr);
    core::globals().pnConnect = -1;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ServerExecMyIntoCursor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The back end alone: the same query through OdbcServer into its result rows.
void BM_ServerBackendIntoMemory(benchmark::State& state)
{
    // Nothing is registered with core here: the query goes straight to link, so neither the global
    // back end nor a cursor takes part.
    Server& srv = server();
    core::OdbcServer link;
    if (!srv.ok || !link.connect(srv.connection)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        core::ServerResult r;
        // A result with fewer or more rows than kRows counts as a failure, so a partial read
        // cannot pass as a fast one. Since r lives inside the loop, freeing its rows is part of
        // the measured time.
        if (!link.query(kQuery, {}, &r) || r.rows.size() != kRows) {
            state.SkipWithError("the query failed");
            break;
        }
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ServerBackendIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One row of the plain read.
struct PlainRow
{
    int id = 0;
    std::u16string name;
    SQL_DATE_STRUCT born{};
    double summa = 0;
    std::u16string note;
};

// Reads one text column of the current row piece by piece, since a value may be longer than buf.
// With two-byte SQLWCHAR, a text of 300 characters first reports 600 bytes, more than the 512 of
// buf, and gives 255 characters; the second call reports the remaining 90 bytes and gives 45.
void readText(SQLHSTMT h, SQLUSMALLINT col, std::u16string* out)
{
    SQLWCHAR buf[256];
    SQLLEN ind = 0;
    out->clear();
    for (;;) {
        const SQLRETURN r = SQLGetData(h, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
        // A NULL leaves out empty, the same as an empty string. This test also ends the loop on an
        // error or when no data is left.
        if (!SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA) return;
        // ind holds the bytes that were left before this call, not the bytes written. When they do
        // not fit, or the driver cannot tell the total, buf holds 255 characters and a terminator.
        const SQLLEN chars = ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) ? 255 : ind / SQLLEN(sizeof(SQLWCHAR));
        out->append(reinterpret_cast<const char16_t*>(buf), size_t(chars));
        // A cut value returns SQL_SUCCESS_WITH_INFO instead, which sends the loop round for the
        // next piece.
        if (r == SQL_SUCCESS) return;
    }
}

void BM_ServerPlainOdbcIntoMemory(benchmark::State& state)
{
    Server& srv = server();
    if (!srv.ok) {
        state.SkipWithError("the private MariaDB did not start");
        return;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::u16string cs = srv.connection.toStdU16String();
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, (SQLWCHAR*)cs.c_str(), SQLSMALLINT(cs.size()), nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT))) {
        state.SkipWithError("plain connect failed");
        return;
    }
    const std::u16string q = kQuery.toStdU16String();
    for (auto _ : state) {
        // Built anew on every pass, so the allocation is timed as well as the read.
        std::vector<PlainRow> rows;
        rows.reserve(kRows);
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        SQLPrepareW(st, (SQLWCHAR*)q.c_str(), SQLINTEGER(q.size()));
        SQLExecute(st);
        // The loop ends in the same way at the end of the rows and on an error; the count below
        // tells the two apart.
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            PlainRow r;
            SQLLEN ind = 0;
            // Columns are read in ascending order, because a driver need not support SQLGetData in
            // another order.
            SQLGetData(st, 1, SQL_C_SLONG, &r.id, 0, &ind);
            readText(st, 2, &r.name);
            SQLGetData(st, 3, SQL_C_TYPE_DATE, &r.born, sizeof r.born, &ind);
            SQLGetData(st, 4, SQL_C_DOUBLE, &r.summa, 0, &ind);
            readText(st, 5, &r.note);
            rows.push_back(std::move(r));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        // A failed prepare or execute, or a fetch broken off midway, shows up here as a short
        // count.
        if (rows.size() != size_t(kRows)) {
            state.SkipWithError("plain read lost rows");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    // Handles are released from the inside out: the connection is closed, then freed, and only
    // then its environment.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ServerPlainOdbcIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

// The minors' list query over 100 000 persons (each with addresses and employment rows, the
// handbooks it names filled) beside plain SQLite building the same result with one query into a
// table of its own connection, on the same data folder (opened from the delivered images).
#include "core/Data.h"
#include "core/Globals.h"
#include "core/records/CaseQueries.h"
#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Also the step between the id ranges of the address and employment rows, so changing it rescales
// the whole data set without key clashes.
constexpr int kPersons = 100000;

// Prefers the memory-backed folder, which keeps disk speed out of the timings. QTemporaryDir
// replaces the XXXXXX with a unique suffix.
QString benchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/quorvel-case-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/quorvel-case-XXXXXX");
}

// Gives the storage name that raw SQL needs. The table must be open in the session: otherwise the
// result is empty and the statement built from it has no table name.
QString stored(const QString& table)
{
    engine::Alias* a = core::session().alias(table);
    return a ? a->container()->storageName(a->tableName()) : QString();
}

// The constructor opens the tables, then fills them in one transaction. An empty file means Person
// did not open, which the benchmarks test before they touch any alias.
struct CaseFolder
{
    QTemporaryDir dir{benchRoot()};
    QString file, schema;

    CaseFolder()
    {
        // The current directory belongs to the whole process, so it is switched only while the
        // opener runs and then put back.
        const QString old = QDir::currentPath();
        core::seedDataRoot(dir.path());
        QDir::setCurrent(dir.path());
        core::resetSession();
        core::globals().reset();
        core::opentable o;
        o.Activate();
        QDir::setCurrent(old);
        engine::Session& s = core::session();
        engine::Alias* person = s.alias(QStringLiteral("Person"));
        if (!person) return;
        file = person->container()->path();
        schema = person->container()->schemaName();
        // A prefix that yields 1 to kPersons, one row per number, so each INSERT below makes its
        // rows inside SQLite from i alone.
        const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                              .arg(kPersons);
        s.begin();
        // Sixty names per handbook cover every key given out below, the largest being 50 (i % 50 +
        // 1).
        for (const QString& hb : {QStringLiteral("HB_School"), QStringLiteral("HB_Work"), QStringLiteral("HB_Men")})
            s.execute(QStringLiteral("INSERT INTO %1(Id, Name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 60) SELECT i, '%2 ' || i FROM n")
                          .arg(stored(hb), hb));
        // Children is 1 only when i is divisible by 3 (i = 3 gives 1, i = 4 gives 2), which makes
        // 33333 minors. The modulo signs keep a space after them because arg() would take a
        // percent sign followed by a digit as a place marker.
        s.execute(QStringLiteral("INSERT INTO %1(Id, Children, FIO, BirthDay, Adress, IdHB_School, IdHB_Work, "
                                 "IdHB_Men2, IdHB_Men3, OnAccount) %2 SELECT i, 1 + i % 3, 'Фамилия Имя ' || i, "
                                 "date('2005-01-01', '+' || (i % 4000) || ' days'), 'Город, улица ' || i, i % 50 + 1, "
                                 "i % 40 + 1, i % 10 + 1, i % 7 + 1, i % 2 FROM n")
                      .arg(stored(QStringLiteral("Person")), n));
        // Three rows per person in each table. Pass k takes ids from k * 100000 + 1 and shifts
        // dates by k * 400 days, so person 1 gets ids 1, 100001 and 200001, dated 1, 401 and 801
        // days after 2015-01-01.
        for (int k = 0; k < 3; ++k) {
            s.execute(QStringLiteral("INSERT INTO %1(Id, IdPerson, Date, Town, Street, House) %2 SELECT %3 + i, i, "
                                     "date('2015-01-01', '+' || (i % 900 + %4) || ' days'), 'Город', 'Улица ' || i, '1' FROM n")
                          .arg(stored(QStringLiteral("Adress")), n)
                          .arg(k * kPersons)
                          .arg(k * 400));
            s.execute(QStringLiteral("INSERT INTO %1(Id, IdPerson, Date, IdHB_School, IdHB_Work, Dolvn) %2 SELECT %3 + i, "
                                     "i, date('2015-01-01', '+' || (i % 900 + %4) || ' days'), i % 50 + 1, i % 40 + 1, "
                                     "'Должность' FROM n")
                          .arg(stored(QStringLiteral("Employment")), n)
                          .arg(k * kPersons)
                          .arg(k * 400));
        }
        // The plain SQLite benchmark reads the file through its own connection, which sees only
        // committed rows.
        s.commitTransaction();
    }
};

// Built on the first call and shared by the benchmarks. Each calls it before its timed loop, so
// filling the tables is never measured.
CaseFolder& folder()
{
    static CaseFolder f;
    return f;
}

void BM_SelectChildren100k(benchmark::State& state)
{
    if (folder().file.isEmpty()) return state.SkipWithError("no data folder");
    for (auto _ : state)
        if (!core::SelectChildren(QStringLiteral("VW_Children"))) state.SkipWithError("query failed");
    state.counters["rows"] = double(core::session().alias(QStringLiteral("VW_Children"))->count());
}
BENCHMARK(BM_SelectChildren100k)->Unit(benchmark::kMillisecond);

// Plain SQLite: the same rows and columns (every person field, the two place names, the four
// officers, the register mark, the age and text birth date columns, the mark) into a table.
void BM_SqliteSelectChildren100k(benchmark::State& state)
{
    if (folder().file.isEmpty()) return state.SkipWithError("no data folder");
    engine::Alias* person = core::session().alias(QStringLiteral("Person"));
    // Fields are listed by name because p.* would also bring in storage columns such as _deleted.
    QStringList cols;
    for (const engine::Field& f : person->schema().fields()) cols << QStringLiteral("p.") + engine::quoteId(f.name);
    const QString S = engine::quoteId(folder().schema);
    // Builds a subquery that looks up one handbook name by key; a missing or deleted entry gives
    // an empty string instead of NULL.
    auto name = [&S](const QString& hb, const QString& key) {
        return QStringLiteral("coalesce((SELECT h.Name FROM %1._t_%2 h WHERE h.Id = %3 AND h._deleted = 0), '')")
            .arg(S, hb, key);
    };
    // Year and CBIRTHDAY are constants here, so this baseline includes no age calculation.
    const QString sql =
        QStringLiteral("CREATE TABLE main.cur AS SELECT %1, %2 AS School, %3 AS Work, %4 AS HB_Men2, %5 AS HB_Men3, "
                       "%6 AS HB_Men4, %7 AS HB_Men5, CASE WHEN p.OnAccount THEN '+' ELSE ' ' END AS COnAccount, "
                       "0 AS Year, '' AS CBIRTHDAY, 16777215 AS GridForeColor FROM %8._t_Person p "
                       "WHERE p._deleted = 0 AND p.Children = 1 ORDER BY p.FIO")
            .arg(cols.join(QStringLiteral(", ")), name(QStringLiteral("HB_School"), QStringLiteral("p.IdHB_School")),
                 name(QStringLiteral("HB_Work"), QStringLiteral("p.IdHB_Work")),
                 name(QStringLiteral("HB_Men"), QStringLiteral("p.IdHB_Men2")),
                 name(QStringLiteral("HB_Men"), QStringLiteral("p.IdHB_Men3")),
                 name(QStringLiteral("HB_Men"), QStringLiteral("p.IdHB_Men4")),
                 name(QStringLiteral("HB_Men"), QStringLiteral("p.IdHB_Men5")), S);
    // The result table goes to the in-memory main database, while the data file is attached under
    // the schema name already written into the query.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    engine::sql::exec(db, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(folder().file, S));
    for (auto _ : state) {
        // CREATE TABLE fails if the table exists, so each pass drops the previous result; the drop
        // is timed too.
        engine::sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS main.cur"));
        if (!engine::sql::exec(db, sql)) state.SkipWithError("query failed");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteSelectChildren100k)->Unit(benchmark::kMillisecond);

void BM_SelectProtokolRefresh(benchmark::State& state)
{
    if (folder().file.isEmpty()) return state.SkipWithError("no data folder");
    engine::Session& s = core::session();
    // The library may call this function several times while it settles the iteration count; the
    // flag keeps the row with Id 1 from being inserted twice.
    static bool made = false;
    if (!made) {
        s.execute(QStringLiteral("INSERT INTO %1(Id, IdPerson, KomissDate) VALUES(1, 5, '2016-06-01')")
                      .arg(stored(QStringLiteral("Protokol"))));
        made = true;
    }
    for (auto _ : state)
        if (!core::SelectProtokol(QStringLiteral("Refresh_VW_Protokol"), QStringLiteral(" And p.Id = ?"),
                                  {engine::Value::integer(1)}))
            state.SkipWithError("query failed");
}
BENCHMARK(BM_SelectProtokolRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The engine's cost of a one-row cursor of the material's own columns, for comparison.
void BM_PlainOneRowCursor(benchmark::State& state)
{
    if (folder().file.isEmpty()) return state.SkipWithError("no data folder");
    engine::Session& s = core::session();
    // Reads the Protokol row with Id 1 that BM_SelectProtokolRefresh inserts, so that benchmark
    // has to run first for the cursor to hold a row.
    for (auto _ : state)
        if (!s.query(QStringLiteral("SELECT p.Id, p.IdPerson, p.KomissDate, p.QuorvelText, 16777215 AS GridForeColor FROM %1 p WHERE p._deleted = 0 AND p.Id = ?")
                         .arg(stored(QStringLiteral("Protokol"))),
                     QStringLiteral("Refresh_Plain"), {engine::Value::integer(1)}))
            state.SkipWithError(qPrintable(s.lastError()));
}
BENCHMARK(BM_PlainOneRowCursor)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// One minor's row, as the list's refresh after an edit asks for it.
void BM_SelectChildrenOneRow(benchmark::State& state)
{
    if (folder().file.isEmpty()) return state.SkipWithError("no data folder");
    // The id is 50001, which is divisible by 3, so this person has Children = 1 and counts as a
    // minor.
    for (auto _ : state)
        if (!core::SelectChildren(QStringLiteral("Refresh_VW_Children"), QStringLiteral(" And p.Id = ?"),
                                  {engine::Value::integer(kPersons / 2 + 1)}))
            state.SkipWithError("query failed");
}
BENCHMARK(BM_SelectChildrenOneRow)->Unit(benchmark::kMicrosecond);

} // namespace

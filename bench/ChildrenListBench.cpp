// The minors' list over 100 000 persons in a data folder opened from the delivered table images,
// beside plain SQLite running the same statements: opening the list (its query with the panel's
// register condition, the catalogue columns, the frozen columns and the first screen painted) and
// saving a minor with the one-row refresh of the list. Pairs: BM_Children<X> and
// BM_SqliteChildren<X>; BM_ChildrenQueryOnly is the list query alone into its cursor.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/startup/ColumnCatalogue.h"
#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/records/ChildrenList.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kPersons = 100000;
constexpr qint64 kSaved = 4321; // a minor (every id not divisible by 5 is one)

using engine::Value;

QApplication* app()
{
    static int argc = 1;
    static char name[] = "quorvel_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* a = new QApplication(argc, argv);
        return a;
    }
    return static_cast<QApplication*>(QCoreApplication::instance());
}

// Says nothing: the benchmark has no one to ask.
class QuietUi : public core::UserInterface
{
  public:
    void message(const QString&, const QString&, core::Icon) override {}
    bool question(const QString&, const QString&, core::Icon, bool) override { return false; }
    void notice(const QString&) override {}
    void beep() override {}
};

struct ChildrenData
{
    ChildrenData()
    {
        app();
        core::setUserInterface(&quiet);
        QDir::setCurrent(dir.path());
        const QString root = dir.path() + QLatin1Char('/');
        core::globals().pcPath = root;
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().pcNetName = QStringLiteral("Тест");
        if (!core::seedDataRoot(root)) fprintf(stderr, "the delivered images were not found\n");
        opener = std::make_unique<core::opentable>();
        opener->Activate();
        core::createimagereports();
        core::createFilterView();
        engine::Session& s = core::session();
        engine::Alias* person = s.alias(QStringLiteral("Person"));
        if (!person) {
            fprintf(stderr, "Person is not open\n");
            return;
        }
        // The handbooks the list names, and the user whose panel ticks "На учете" and "Снят с учета".
        const auto handbook = [&s](const char* table, int n, const char* prefix) {
            QVector<QVector<Value>> rows;
            for (int i = 1; i <= n; ++i)
                rows.append({Value::integer(i), Value::text(QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i))});
            s.alias(QString::fromLatin1(table))->appendRows(rows);
        };
        handbook("HB_Men", 40, "Инспектор");
        handbook("HB_School", 200, "Школа №");
        handbook("HB_Work", 300, "Предприятие");
        engine::Alias* users = s.alias(QStringLiteral("ListUser"));
        users->append({{QStringLiteral("Id"), Value::integer(7)},
                       {QStringLiteral("Name"), Value::text(QStringLiteral("Тест"))},
                       {QStringLiteral("DopFilterForm1"), Value::logical(true)},
                       {QStringLiteral("DopFilterChk11"), Value::logical(true)},
                       {QStringLiteral("DopFilterChk12"), Value::logical(true)},
                       {QStringLiteral("ShowYear"), Value::logical(true)}});
        core::UpdateRecord(*users);
        core::globals().pnIdListUser = 7;

        // 100 000 persons, four in five of them minors; a third of the minors ever registered.
        const engine::Schema& schema = person->schema();
        QVector<QVector<Value>> rows;
        rows.reserve(kPersons);
        for (int i = 1; i <= kPersons; ++i) {
            QVector<Value> row;
            row.reserve(schema.size());
            for (const engine::Field& f : schema.fields()) {
                const QString n = f.name;
                if (n == QLatin1String("Id")) row << Value::integer(i);
                else if (n == QLatin1String("Children")) row << Value::number(i % 5 == 0 ? 2 : 1);
                else if (n == QLatin1String("FIO"))
                    row << Value::text(QStringLiteral("Фамилия%1 Имя Отчество").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')));
                else if (n == QLatin1String("Sex")) row << Value::text(i % 2 ? QStringLiteral("М") : QStringLiteral("Ж"));
                else if (n == QLatin1String("BirthDay")) row << Value::date(QDate(2005, 1, 1).addDays(i % 4000));
                else if (n == QLatin1String("Adress")) row << Value::text(QStringLiteral("Город Улица %1 д.%2").arg(i % 500).arg(i % 90));
                else if (n == QLatin1String("Phone")) row << Value::text(QString::number(100000 + i));
                else if (n == QLatin1String("OnAccount")) row << Value::logical(i % 6 == 1);
                else if (n == QLatin1String("DateAccount1")) row << Value::date(i % 3 == 1 ? QDate(2020, 1, 1).addDays(i % 900) : QDate());
                else if (n == QLatin1String("DateAccount2")) row << Value::date(i % 6 == 4 ? QDate(2022, 1, 1).addDays(i % 300) : QDate());
                else if (n == QLatin1String("IdHB_School")) row << Value::integer(i % 200 + 1);
                else if (n == QLatin1String("IdHB_Work")) row << Value::integer(i % 7 == 0 ? i % 300 + 1 : 0);
                else if (n.startsWith(QLatin1String("IdHB_Men"))) row << Value::integer((i + n.right(1).toInt()) % 40 + 1);
                else if (n == QLatin1String("Uchastok")) row << Value::text(QString::number(i % 30));
                else row << Value::emptyOf(f.type);
            }
            rows.append(row);
        }
        if (!person->appendRows(rows)) fprintf(stderr, "the persons were not added: %s\n", qPrintable(person->lastError()));
        person->goTop();
        stored = person->container()->storageName(person->tableName());

        // The list query as the list runs it, written out for plain SQLite.
        const auto hb = [&s](const QString& table, const QString& key) {
            engine::Alias* a = s.alias(table);
            return QStringLiteral("coalesce((SELECT hb.\"Name\" FROM %1 hb WHERE hb.\"Id\" = %2 LIMIT 1), '')")
                .arg(a->container()->viewName(a->tableName()), key);
        };
        QStringList cols;
        for (const engine::Field& f : schema.fields()) cols << QStringLiteral("p.") + engine::quoteId(f.name);
        cols << hb(QStringLiteral("HB_School"), QStringLiteral("p.\"IdHB_School\"")) + QStringLiteral(" AS School")
             << hb(QStringLiteral("HB_Work"), QStringLiteral("p.\"IdHB_Work\"")) + QStringLiteral(" AS Work");
        for (int i = 2; i <= 5; ++i)
            cols << hb(QStringLiteral("HB_Men"), QStringLiteral("p.\"IdHB_Men%1\"").arg(i)) + QStringLiteral(" AS HB_Men%1").arg(i);
        const QString today = QStringLiteral("'%1'").arg(QDate::currentDate().toString(Qt::ISODate));
        cols << QStringLiteral("CASE WHEN p.\"OnAccount\" THEN '+' ELSE ' ' END AS COnAccount")
             << QStringLiteral("CASE WHEN coalesce(p.\"BirthDay\", '') = '' THEN 0 ELSE max(0, CAST(substr(%1, 1, 4) AS INTEGER) - "
                               "CAST(substr(p.\"BirthDay\", 1, 4) AS INTEGER) - (substr(%1, 6, 5) < substr(p.\"BirthDay\", 6, 5))) END AS Year")
                    .arg(today)
             << QStringLiteral("'' AS CBIRTHDAY") << QStringLiteral("16777215 AS GridForeColor");
        const QString panel = QStringLiteral(" AND coalesce(p.\"DateAccount1\", '') <> ''");
        listSql = QStringLiteral("WITH p AS (SELECT p.rowid AS _rid, * FROM %1 AS p WHERE p._deleted = 0 AND p.\"Children\" = 1%2) "
                                 "SELECT %3 FROM p ORDER BY p.\"FIO\", p._rid")
                      .arg(stored, panel, cols.join(QStringLiteral(", ")));
        oneRowSql = QStringLiteral("WITH p AS (SELECT p.rowid AS _rid, * FROM %1 AS p WHERE p._deleted = 0 AND p.\"Children\" = 1 "
                                   "AND p.\"Id\" = ?%2) SELECT %3 FROM p")
                        .arg(stored, panel, cols.join(QStringLiteral(", ")));
    }
    QTemporaryDir dir;
    QuietUi quiet;
    std::unique_ptr<core::opentable> opener;
    QString stored, listSql, oneRowSql;
};

ChildrenData& data()
{
    static ChildrenData d;
    return d;
}

bool exec(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The list opened as the menu opens it: the window, its panel read from the user's row, the full
// query with the panel's condition and the column conditions, the catalogue columns, the frozen
// columns, and the first screen painted.
void BM_ChildrenListOpen(benchmark::State& state)
{
    data();
    qint64 rows = 0;
    for (auto _ : state) {
        auto* w = new ui::VW_Children();
        w->Open();
        w->resize(1000, 600);
        w->show();
        benchmark::DoNotOptimize(w->grab());
        // Closing the window is not part of opening it.
        state.PauseTiming();
        rows = core::session().alias(w->listCursor())->count();
        w->close();
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ChildrenListOpen)->Unit(benchmark::kMillisecond);

// The list query alone, into its cursor through the engine.
void BM_ChildrenQueryOnly(benchmark::State& state)
{
    data();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::SelectChildren(QStringLiteral("VW_Bench"), QStringLiteral(" And coalesce(p.\"DateAccount1\", '') <> ''")));
    core::session().close(QStringLiteral("VW_Bench"));
}
BENCHMARK(BM_ChildrenQueryOnly)->Unit(benchmark::kMillisecond);

// The same query in plain SQLite, into a table of the in-memory database that holds the cursors.
void BM_SqliteChildrenListOpen(benchmark::State& state)
{
    ChildrenData& d = data();
    sqlite3* db = core::session().db();
    for (auto _ : state) {
        exec(db, QStringLiteral("DROP TABLE IF EXISTS main._bench_children"));
        if (!exec(db, QStringLiteral("CREATE TABLE main._bench_children AS ") + d.listSql))
            state.SkipWithError(sqlite3_errmsg(db));
    }
}
BENCHMARK(BM_SqliteChildrenListOpen)->Unit(benchmark::kMillisecond);

// Saving a minor in his editor's work area and the one-row refresh of the open list.
void BM_ChildrenSaveAndRefresh(benchmark::State& state)
{
    data();
    auto* w = new ui::VW_Children();
    w->Open();
    QObject editor;
    editor.setObjectName(QStringLiteral("ofrmBenchEditor"));
    const QString area = ui::openWorkArea(QStringLiteral("Person"), &editor, kSaved);
    engine::Alias* wa = core::session().alias(area);
    int n = 0;
    for (auto _ : state) {
        wa->setField(QStringLiteral("FIO"), Value::text(QStringLiteral("Сохранённый %1").arg(++n)));
        core::UpdateRecord(*wa);
        w->Select(kSaved, QStringLiteral("Refresh"));
    }
    delete w;
}
BENCHMARK(BM_ChildrenSaveAndRefresh)->Unit(benchmark::kMicrosecond);

// A plain update of the row and a single-row query of the list's statement, every column read.
void BM_SqliteChildrenSaveAndRefresh(benchmark::State& state)
{
    ChildrenData& d = data();
    sqlite3* db = core::session().db();
    const QByteArray update = QStringLiteral("UPDATE %1 SET \"FIO\" = ? WHERE \"Id\" = ?").arg(d.stored).toUtf8();
    const QByteArray select = d.oneRowSql.toUtf8();
    int n = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, update.constData(), -1, &st, nullptr);
        const QByteArray fio = QStringLiteral("Обновлённый %1").arg(++n).toUtf8();
        sqlite3_bind_text(st, 1, fio.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, kSaved);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, kSaved);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_SqliteChildrenSaveAndRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

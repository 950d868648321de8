// The list form over a table of 100 000 rows with two column conditions beside plain SQLite
// running the same statements: the full query (the list query into the list cursor, then the
// column conditions over it) and the one-row refresh after an edit. Pairs: BM_Viewer<X> and
// BM_SqliteViewer<X>.
#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/startup/OtherProperties.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/viewer.h"
#include "ui/grid/ogrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
constexpr qint64 kRefreshed = 4321;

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

using engine::Field;
using engine::FieldType;
using engine::Value;

// The table People of 100 000 rows in a database container, the per-user grid tables, the column
// catalogue of the list and a list window over it with two column conditions set.
struct ViewerData
{
    ViewerData()
    {
        app();
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().pcNetName = QStringLiteral("Тест");
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        engine::Session& s = core::session();
        const QString path = dir.filePath(QStringLiteral("Quorvel.db"));
        engine::Session::createContainerFile(path);
        engine::Container* db = s.openContainer(path, QStringLiteral("Quorvel"));
        engine::Schema people;
        people.append(Field::make("Id", FieldType::Integer));
        people.append(Field::make("Name", FieldType::Character, 40));
        people.append(Field::make("Born", FieldType::Date));
        people.append(Field::make("Summa", FieldType::Numeric, 10, 2));
        people.append(Field::make("Code", FieldType::Character, 10));
        db->createTable("People", people);
        db->createTag("People", "Index On Id Tag Id");
        engine::Schema show;
        show.append(Field::make("Id", FieldType::Integer));
        show.append(Field::make("CodeGrid", FieldType::Character, 120));
        show.append(Field::make("NameField", FieldType::Character, 150));
        show.append(Field::make("Caption", FieldType::Character, 100));
        show.append(Field::make("Show", FieldType::Logical));
        show.append(Field::make("Width", FieldType::Numeric, 5));
        show.append(Field::make("Alignment", FieldType::Numeric, 1));
        show.append(Field::make("User", FieldType::Character, 30));
        show.append(Field::make("Order", FieldType::Numeric, 4));
        db->createTable("ShowColumn", show);
        db->createTag("ShowColumn", "Index On Id Tag Id");
        db->createTag("ShowColumn", "Index On trim(CodeGrid) || trim(NameField) || trim(User) Tag Code");
        engine::Schema cat;
        cat.append(Field::make("Id", FieldType::Integer));
        cat.append(Field::make("Type", FieldType::Character, 50));
        cat.append(Field::make("Field_Name", FieldType::Character, 30));
        cat.append(Field::make("Caption", FieldType::Character, 100));
        cat.append(Field::make("Visible", FieldType::Character, 1));
        cat.append(Field::make("Width", FieldType::Numeric, 5));
        db->createTable("ImageReports", cat);
        // The key counter that new layout rows take their keys from.
        const QString idDbf = core::freeTablePath(dir.path() + QLatin1Char('/'), QStringLiteral("IdDbf"));
        s.createFreeTable(idDbf, core::idDbfSchema());
        s.useFree(idDbf, QStringLiteral("IdDbf"))->setBuffering(engine::Buffering::OptimisticRow);
        for (const char* t : {"People", "ShowColumn", "ImageReports"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        QVector<QVector<Value>> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.append({Value::integer(i + 1),
                         Value::text(QStringLiteral("Фамилия %1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0'))),
                         Value::date(QDate(2000, 1, 1).addDays(i % 5000)), Value::number((i % 2000) * 0.5),
                         Value::text(QStringLiteral("K%1").arg(i % 7))});
        s.alias("People")->appendRows(rows);
        const char* fields[][2] = {{"NAME", "ФИО"}, {"BORN", "Дата рождения"}, {"SUMMA", "Сумма"}, {"CODE", "Код"}};
        QVector<QVector<Value>> catalogue;
        qint64 id = 1;
        for (const auto& f : fields)
            catalogue.append({Value::integer(id++), Value::text(QStringLiteral("Список")), Value::text(f[0]),
                              Value::text(QString::fromUtf8(f[1])), Value::text("+"), Value::number(100)});
        s.alias("ImageReports")->appendRows(catalogue);
        core::createFilterView();

        w = new ui::viewer(QStringLiteral("ofrmBenchList"), QStringLiteral("VW_People"));
        w->NameTableSource = QStringLiteral("People");
        w->MainTable = QStringLiteral("People");
        w->CodeForm = QStringLiteral("Список");
        w->Open();
        // Two column conditions: names like "Фамилия 01*" and sums of 100 and more.
        const QString code = w->grid()->CodeGrid();
        const qint64 name = ui::filter::findRow(code, QStringLiteral("VW_People.NAME"));
        const qint64 summa = ui::filter::findRow(code, QStringLiteral("VW_People.SUMMA"));
        const QString nameTerm = ui::filter::textTerm(QStringLiteral("NAME"), ui::filter::kLike,
                                                      QStringLiteral("Фамилия 01*"), false);
        const QString summaTerm =
            ui::filter::numberTerm(QStringLiteral("SUMMA"), ui::filter::kGreaterEqual, 100, 2);
        s.execute(QStringLiteral("UPDATE FilterView SET term = ?, termshow = 'x' WHERE id = ?"),
                  {Value::text(nameTerm), Value::integer(name)});
        s.execute(QStringLiteral("UPDATE FilterView SET term = ?, termshow = 'x' WHERE id = ?"),
                  {Value::text(summaTerm), Value::integer(summa)});
        s.alias("FilterView")->refresh();
        terms = ui::filter::joinTerms({nameTerm, summaTerm});
        w->Select(0);
        shownRows = s.alias("VW_People")->count();
        if (name == 0 || summa == 0 || shownRows == 0 || shownRows == kRows) fprintf(stderr, "the conditions did not apply\n");

        // The list query the window's hook runs, as text.
        engine::Alias* src = s.alias("People");
        QStringList columns;
        for (const engine::Field& f : src->schema().fields()) columns << QStringLiteral("p.") + engine::quoteId(f.name);
        listSql = QStringLiteral("SELECT %1, 16777215 AS \"GridForeColor\" FROM %2 AS p WHERE p._deleted = 0")
                      .arg(columns.join(QStringLiteral(", ")), src->container()->storageName(src->tableName()));
    }
    QTemporaryDir dir;
    ui::viewer* w = nullptr;
    QString listSql, terms;
    qint64 shownRows = 0;
};

ViewerData& data()
{
    static ViewerData d;
    return d;
}

bool exec(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The full query of the list window: the hook's query, the two column conditions, the grid bound.
void BM_ViewerFullQuery(benchmark::State& state)
{
    ViewerData& d = data();
    for (auto _ : state) {
        d.w->Select(0);
        benchmark::DoNotOptimize(d.w->currentId());
    }
    state.counters["rows"] = double(d.shownRows);
}
BENCHMARK(BM_ViewerFullQuery)->Unit(benchmark::kMillisecond);

// The same two statements in plain SQLite: the list query into a table, then its rows that meet
// the conditions into another (both in the in-memory database that holds the cursors).
void BM_SqliteViewerFullQuery(benchmark::State& state)
{
    ViewerData& d = data();
    sqlite3* db = core::session().db();
    for (auto _ : state) {
        exec(db, QStringLiteral("DROP TABLE IF EXISTS main._bench_list"));
        exec(db, QStringLiteral("DROP TABLE IF EXISTS main._bench_shown"));
        exec(db, QStringLiteral("CREATE TABLE main._bench_list AS ") + d.listSql);
        exec(db, QStringLiteral("CREATE TABLE main._bench_shown AS SELECT * FROM main._bench_list WHERE ") + d.terms);
    }
}
BENCHMARK(BM_SqliteViewerFullQuery)->Unit(benchmark::kMillisecond);

// The conditions folded into the list query: one statement into one table.
void BM_SqliteViewerFullQueryOneStatement(benchmark::State& state)
{
    ViewerData& d = data();
    sqlite3* db = core::session().db();
    for (auto _ : state) {
        exec(db, QStringLiteral("DROP TABLE IF EXISTS main._bench_one"));
        exec(db, QStringLiteral("CREATE TABLE main._bench_one AS SELECT * FROM (%1) WHERE %2").arg(d.listSql, d.terms));
    }
}
BENCHMARK(BM_SqliteViewerFullQueryOneStatement)->Unit(benchmark::kMillisecond);

// The one-row refresh after an edit: the hook's query of one id, its fields copied into the row.
void BM_ViewerRefreshOne(benchmark::State& state)
{
    ViewerData& d = data();
    engine::Session& s = core::session();
    d.w->Select(0);
    engine::Alias* list = s.alias(d.w->listCursor());
    list->goTop();
    const qint64 id = list->field("Id").toInt();
    for (auto _ : state) {
        d.w->Select(id, QStringLiteral("Refresh"));
        benchmark::DoNotOptimize(d.w->currentId());
    }
}
BENCHMARK(BM_ViewerRefreshOne)->Unit(benchmark::kMicrosecond);

// A plain single-row query of the same statement: prepared, bound, every column read.
void BM_SqliteViewerRefreshOne(benchmark::State& state)
{
    ViewerData& d = data();
    sqlite3* db = core::session().db();
    const QByteArray sql = (d.listSql + QStringLiteral(" And p.Id = ?")).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, kRefreshed);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_SqliteViewerRefreshOne)->Unit(benchmark::kMicrosecond);

// The same single-row query into a one-row table, as a cursor holds it.
void BM_SqliteViewerRefreshOneIntoTable(benchmark::State& state)
{
    ViewerData& d = data();
    sqlite3* db = core::session().db();
    const QString sql = QStringLiteral("CREATE TABLE main._bench_row AS %1 And p.Id = %2").arg(d.listSql).arg(kRefreshed);
    for (auto _ : state) {
        exec(db, QStringLiteral("DROP TABLE IF EXISTS main._bench_row"));
        exec(db, sql);
    }
}
BENCHMARK(BM_SqliteViewerRefreshOneIntoTable)->Unit(benchmark::kMicrosecond);

} // namespace

// The grid over a cursor of 100 000 rows beside plain SQLite reading the same rows it shows:
// opening and paging (PgDn ×100, then Ctrl+End) under the offscreen platform, and a keystroke of
// the incremental search beside an indexed SQLite look-up. Pairs: BM_Grid<X> and BM_SqliteGrid<X>.
#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Fills one cursor in the program's session and times two uses of it, paging through a grid and
// typing into the incremental search, each followed by raw SQL on the cursor's own storage table.
// data() must be called before anything touches VW_People: its first call makes the application,
// the cursor, the tag and the storage name that the SQL is built from. Widgets are driven by key
// events sent directly and by forced repaints, so no event loop has to run.
constexpr int kRows = 100000;
constexpr int kPages = 100;

QApplication* app()
{
    // QApplication keeps references to argc and argv for as long as it lives, so these must be
    // static.
    static int argc = 1;
    static char name[] = "quorvel_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        // Read while QApplication is being constructed, so setting it later would have no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* a = new QApplication(argc, argv);
        return a;
    }
    return static_cast<QApplication*>(QCoreApplication::instance());
}

// Gives each row its own number: i = 1 is 007919 and i = 13 is 002944. Of the numbers below 100003
// just 076246, 084165 and 092084 are left out, so names starting with 0512 do exist for the
// search.
QString nameOf(int i) { return QStringLiteral("Фамилия %1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')); }

// The cursor VW_People of 100 000 rows in the program's session, ordered by a tag on upper(Name).
struct GridData
{
    GridData()
    {
        app();
        engine::Session& s = core::session();
        engine::Schema schema;
        schema.append(engine::Field::make("Id", engine::FieldType::Integer));
        schema.append(engine::Field::make("Name", engine::FieldType::Character, 40));
        schema.append(engine::Field::make("Born", engine::FieldType::Date));
        schema.append(engine::Field::make("Summa", engine::FieldType::Numeric, 10, 2));
        engine::Alias* a = s.createCursor("VW_People", schema);
        QVector<QVector<engine::Value>> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.append({engine::Value::integer(i + 1), engine::Value::text(nameOf(i)),
                         engine::Value::date(QDate(2000, 1, 1).addDays(i % 5000)), engine::Value::number(i * 0.25)});
        a->appendRows(rows);
        s.cursors()->createTag("VW_People", "Index On upper(Name) Tag Name");
        a->setOrder("Name");
        a->goTop();
        storage = s.cursors()->storageName("VW_People");
    }
    QString storage;
};

GridData& data()
{
    static GridData d;
    return d;
}

void press(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, m);
    QKeyEvent up(QEvent::KeyRelease, key, m);
    // sendEvent delivers the event before it returns, so the key has been handled by the time of
    // the next repaint, and the events may live on the stack.
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Opens a grid on the cursor, pages down 100 times and goes to the end, painting each screen.
void BM_GridOpenAndPage(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        // Puts the cursor back on its first row, so all iterations page over the same screens.
        core::session().alias("VW_People")->goTop();
        QWidget host;
        // host owns the grid once the layout takes it in, so leaving the loop body deletes both;
        // that is timed too.
        auto* grid = new ui::ogrid(&host, "grdPeople");
        (new QVBoxLayout(&host))->addWidget(grid);
        grid->NameCommandButton.clear();
        for (const char* f : {"Id", "Name", "Born", "Summa"}) grid->addColumn(QStringLiteral("VW_People.") + f, f);
        grid->setRecordSource("VW_People");
        host.resize(800, 700);
        host.show();
        grid->setFocus();
        // repaint() draws at once; update() would wait for an event loop that isn't running.
        grid->viewport()->repaint();
        for (int i = 0; i < kPages; ++i) {
            press(grid, Qt::Key_PageDown);
            grid->viewport()->repaint();
        }
        press(grid, Qt::Key_End, Qt::ControlModifier);
        grid->viewport()->repaint();
        benchmark::DoNotOptimize(grid->currentIndex().row());
    }
}
BENCHMARK(BM_GridOpenAndPage)->Unit(benchmark::kMillisecond);

// The same screens read by plain SQLite: the count, each page of rows in the tag's order, the last page.
void BM_SqliteGridOpenAndPage(benchmark::State& state)
{
    GridData& d = data();
    // The session's own connection, where the cursor is stored: finalize the statements here, but
    // don't close it.
    sqlite3* db = core::session().db();
    const int shown = 30; // rows on a screen of the grid above
    const QByteArray countSql = QStringLiteral("SELECT count(*) FROM %1").arg(d.storage).toUtf8();
    const QByteArray pageSql =
        QStringLiteral("SELECT rowid, _deleted, Id, Name, Born, Summa FROM %1 ORDER BY upper(Name), rowid LIMIT ? OFFSET ?")
            .arg(d.storage)
            .toUtf8();
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, countSql.constData(), -1, &count, nullptr);
    sqlite3_prepare_v2(db, pageSql.constData(), -1, &page, nullptr);
    for (auto _ : state) {
        sqlite3_step(count);
        const qint64 total = sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
        qint64 sum = 0;
        auto read = [&](qint64 offset) {
            sqlite3_bind_int(page, 1, shown);
            sqlite3_bind_int64(page, 2, offset);
            while (sqlite3_step(page) == SQLITE_ROW) {
                sum += sqlite3_column_int64(page, 0);
                benchmark::DoNotOptimize(sqlite3_column_text(page, 3));
                benchmark::DoNotOptimize(sqlite3_column_text(page, 4));
                benchmark::DoNotOptimize(sqlite3_column_double(page, 5));
            }
            sqlite3_reset(page);
        };
        // Reads 101 screens: the first one and 100 pages. A page moves by 29 rows, one less than
        // the screen, so neighbouring screens share a row; the offsets are 0, 29, 58 up to 2900,
        // and the last page then starts at 99970.
        for (int i = 0; i <= kPages; ++i) read(qint64(i) * (shown - 1));
        read(total - shown);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(page);
}
BENCHMARK(BM_SqliteGridOpenAndPage)->Unit(benchmark::kMillisecond);

// One keystroke of the incremental search (a prefix found through the tag's order).
void BM_GridSearchKeystroke(benchmark::State& state)
{
    data();
    ui::oform form(QStringLiteral("ofrmBench"));
    const QString text = QStringLiteral("Фамилия 0512");
    int i = 0;
    for (auto _ : state) {
        // The form keeps the typed text between calls. After all 12 characters it is cleared and
        // typing starts over, so the result is an average over prefixes of 1 to 12 characters.
        if (i == text.size()) {
            form.cSearch.clear();
            i = 0;
        }
        benchmark::DoNotOptimize(form.ChangeTxtSearch(text.at(i++).unicode(), 0, "VW_People", "VW_People.Name"));
    }
}
BENCHMARK(BM_GridSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The indexed look-up plain SQLite makes for the same prefixes.
void BM_SqliteGridSearchKeystroke(benchmark::State& state)
{
    GridData& d = data();
    sqlite3* db = core::session().db();
    const QByteArray sql =
        QStringLiteral("SELECT rowid, Name FROM %1 WHERE upper(Name) >= ? AND upper(Name) < ? ORDER BY upper(Name), rowid LIMIT 1")
            .arg(d.storage)
            .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const QString text = QStringLiteral("Фамилия 0512");
    int i = 1;
    for (auto _ : state) {
        if (i > text.size()) i = 1;
        // Uppercased because it is compared with upper(Name), not with Name.
        const QByteArray lo = text.left(i++).toUpper().toUtf8();
        // Upper end of the prefix range: U+FFFF becomes the bytes EF BF BF, above the digits and
        // letters of the names. For "ФАМИЛИЯ 05" the range takes in "ФАМИЛИЯ 051200" but not
        // "ФАМИЛИЯ 060000".
        const QByteArray hi = lo + QString(QChar(0xFFFF)).toUtf8();
        sqlite3_bind_text(st, 1, lo.constData(), int(lo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, hi.constData(), int(hi.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteGridSearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

// The server list form's first screen over a view of 100 000 rows of a private MariaDB (the list
// opened, its metadata, the user's design and the rows read, the window shown and painted once)
// beside the plain query of the rows it shows (SQLSelect of the view into its cursor). Pair:
// BM_ServerListFirstScreen and BM_ServerListPlainQuery. The benchmark starts a server of its own
// (a data folder in a temporary directory, a Unix socket, no TCP port) and stops it at the end.
#include "BenchServer.h"
#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/server/OdbcServer.h"
#include "engine/Session.h"
#include "ui/server/oracle/ServerViewerGrid.h"
#include "ui/server/oracle/viewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
const QString kView = QStringLiteral("VW_BenchList");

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

// The private server with the rows, the view, its metadata and the per-user design tables, and a
// data folder for the program's own cursors.
struct ListServer
{
    benchserver::PrivateServer mariadb{QStringLiteral("qvlistbench")};
    QTemporaryDir data;
    bool ok = false;
    QString connection = mariadb.connection(QStringLiteral("listbench"));
    core::OdbcServer link;

    ListServer()
    {
        app();
        if (!mariadb.started()) return;
        core::OdbcServer setup;
        if (!setup.connect(mariadb.base())) return;
        const QStringList statements{
            QStringLiteral("CREATE DATABASE listbench CHARACTER SET utf8mb4"),
            QStringLiteral("USE listbench"),
            QStringLiteral("CREATE TABLE People (Id INT PRIMARY KEY, Famil VARCHAR(60), Imya VARCHAR(30), Born DATE, "
                           "Summa DECIMAL(12,2), Note VARCHAR(100))"),
            QStringLiteral("INSERT INTO People SELECT seq, CONCAT('Иванов ', seq), 'Иван', "
                           "DATE_ADD('1990-01-01', INTERVAL seq % 5000 DAY), seq / 7, CONCAT('примечание ', seq % 97) "
                           "FROM seq_1_to_%1")
                .arg(kRows),
            QStringLiteral("CREATE VIEW VW_BenchList AS SELECT Id, Famil, Imya, Born, Summa, Note FROM People"),
            QStringLiteral("CREATE TABLE ListView (Id INT PRIMARY KEY, Name VARCHAR(50))"),
            QStringLiteral("CREATE TABLE ListViewField (Id INT PRIMARY KEY, Parent INT, Name VARCHAR(50), Fields TEXT, "
                           "Orders INT, Visible INT, Width INT, Caption VARCHAR(100))"),
            QStringLiteral("CREATE TABLE ViewFieldDesign (Id INT AUTO_INCREMENT PRIMARY KEY, NameUser VARCHAR(30), "
                           "NameView VARCHAR(50), Visible LONGTEXT, Width LONGTEXT, Orders LONGTEXT)"),
            QStringLiteral("CREATE TABLE GridDesign (ID INT AUTO_INCREMENT PRIMARY KEY, NAMEUSER VARCHAR(30), "
                           "CODEGRID VARCHAR(100), FontName VARCHAR(30), FontSize DECIMAL(3,0), FontBold DECIMAL(1,0), "
                           "FontItalic DECIMAL(1,0), HeaderHeight DECIMAL(4,0), RowHeight DECIMAL(4,0))"),
            QStringLiteral("CREATE TABLE SizeForm (Id INT AUTO_INCREMENT PRIMARY KEY, NAMEUSER VARCHAR(30), "
                           "NAMEFORM VARCHAR(100), `Top` INT, `Left` INT, Height INT, Width INT)"),
            QStringLiteral("CREATE TABLE HB_Reports (Id INT AUTO_INCREMENT PRIMARY KEY, TBP VARCHAR(50), Name VARCHAR(100))"),
            QStringLiteral("CREATE TABLE IdDbf (Id INT AUTO_INCREMENT PRIMARY KEY, IdListUser INT, NameTable VARCHAR(50))"),
            QStringLiteral("INSERT INTO ListView VALUES (1, 'VW_BenchList')"),
            QStringLiteral("INSERT INTO ListViewField VALUES (1, 1, 'Id', NULL, 1, 0, 50, 'Код'), "
                           "(2, 1, 'Famil', NULL, 2, 1, 160, 'Фамилия'), (3, 1, 'Imya', NULL, 3, 1, 100, 'Имя'), "
                           "(4, 1, 'Born', NULL, 4, 1, 90, 'Дата рождения'), (5, 1, 'Summa', NULL, 5, 1, 90, 'Сумма'), "
                           "(6, 1, 'Note', NULL, 6, 1, 200, 'Примечание')"),
        };
        for (const QString& st : statements)
            if (!setup.execute(st, {})) return;
        benchserver::openLocalData(data);
        core::globals().pcNameUser = QStringLiteral("bench");
        if (!link.connect(connection)) return;
        core::setServerBackend(&link);
        core::globals().pcServer = QStringLiteral("MySQL");
        core::globals().pnConnect = link.handle();
        ok = true;
    }
    ~ListServer()
    {
        core::setServerBackend(nullptr);
        core::globals().pnConnect = -1;
        link.disconnect();
    }
};

ListServer& server()
{
    static ListServer s;
    return s;
}

// The list opened as a menu command opens it, shown, and its first screen painted.
void BM_ServerListFirstScreen(benchmark::State& state)
{
    ListServer& srv = server();
    if (!srv.ok) {
        state.SkipWithError("the private MariaDB did not start");
        return;
    }
    for (auto _ : state) {
        auto* w = new ui::oracle::viewer;
        if (!w->Init(kView, QStringLiteral("BENCH"), QStringLiteral("Список"), QString())) {
            delete w;
            state.SkipWithError("the list did not open");
            break;
        }
        w->resize(1000, 700);
        w->show();
        w->repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->currentId());
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ServerListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The plain query of the rows the list shows: every row of the view into its cursor.
void BM_ServerListPlainQuery(benchmark::State& state)
{
    ListServer& srv = server();
    if (!srv.ok) {
        state.SkipWithError("the private MariaDB did not start");
        return;
    }
    for (auto _ : state) {
        if (!core::SQLSelect(QStringLiteral("*"), QStringLiteral("!") + kView, QString(), QString(), kView)) {
            state.SkipWithError("SQLSelect failed");
            break;
        }
        benchmark::DoNotOptimize(core::session().alias(kView));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ServerListPlainQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

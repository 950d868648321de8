// Reading speed of the DBF codec: a 50 000-row table with text, number, date, logical and memo
// columns, as the table images and the KLADR files are read at start-up and import.
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using engine::dbf::DbfField;
using engine::dbf::DbfRow;
using engine::dbf::DbfTable;

// Writes one table into a temporary folder on first use, then times opening it and reading all its
// rows in order. The table is held in a function-local static that the benchmark touches before
// its timed loop, so writing it isn't counted. A failed write leaves its message in the shared
// object, and the benchmark then reports it and skips instead of measuring.
constexpr int kRows = 50000;

DbfField field(const char* name, char type, int width = 0, int decimals = 0)
{
    DbfField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

QString folderTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/quorvel-dbf-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/quorvel-dbf-XXXXXX");
}

// The table, written once per run into a temporary folder (in memory where there is one).
struct Table50k {
    QTemporaryDir dir{folderTemplate()};
    QString path;
    qint64 bytes = 0;
    QString error;

    Table50k()
    {
        path = dir.filePath(QStringLiteral("bench.dbf"));
        DbfTable t;
        if (!t.create(path, {field("NAME", 'C', 40), field("SUM", 'N', 12, 2), field("BORN", 'D'), field("OK", 'L'),
                             field("NOTE", 'M')},
                      1251)) {
            error = t.errorString();
            return;
        }
        const QDate start(1950, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            // Values repeat in cycles: the date goes round after 20 000 rows, so i = 20001 has 2
            // January 1950 again, and the largest sum, 49 999 * 1.25 = 62498.75, fits the 12-wide
            // field with 2 decimals.
            const DbfRow row = {QStringLiteral("Иванов Пётр Сергеевич %1").arg(i), i * 1.25, start.addDays(i % 20000),
                                i % 3 == 0,
                                QStringLiteral("Примечание к записи номер %1: адрес, место учёбы и работы").arg(i)};
            if (!t.append(row)) {
                error = t.errorString();
                return;
            }
        }
        t.close();
        // Memo texts are kept in the .fpt file beside the table, so both sizes make up the bytes
        // of one pass; they are taken after the close, when the files are complete.
        bytes = QFileInfo(path).size() + QFileInfo(dir.filePath(QStringLiteral("bench.fpt"))).size();
    }
};

Table50k& table50k()
{
    static Table50k table;
    return table;
}

} // namespace

static void BM_DbfRead50k(benchmark::State& state)
{
    Table50k& data = table50k();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        DbfTable t;
        if (!t.open(data.path)) {
            // The return is needed: SkipWithError marks the run as failed but doesn't leave a
            // range loop over the state.
            state.SkipWithError(t.errorString().toStdString().c_str());
            return;
        }
        DbfRow row;
        for (qint64 i = 0; i < t.recordCount(); ++i) {
            if (!t.read(i, row)) {
                state.SkipWithError(t.errorString().toStdString().c_str());
                return;
            }
            benchmark::DoNotOptimize(row);
        }
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
}
BENCHMARK(BM_DbfRead50k)->Unit(benchmark::kMillisecond);

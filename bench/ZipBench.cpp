// The data archive of a folder holding 100 000 persons and 200 000 incoming-material rows, beside
// copying the same files and packing the copies with `zip -6`, in one run. Wall-clock time: the
// archive checks its copies on a second thread, and zip runs as a process of its own.
#include "core/Archive.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "engine/Sql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Every case row takes its person from 1 to kPersons, so the two counts together fix how many
// cases one person gets.
constexpr int kPersons = 100000;
constexpr int kCases = 200000;

const char* const kSurnames[] = {"Иванов",   "Петров",   "Сидоров",  "Кузнецов", "Смирнов", "Попов",
                                 "Васильев", "Соколов",  "Михайлов", "Новиков",  "Фёдоров", "Морозов",
                                 "Волков",   "Алексеев", "Лебедев",  "Семёнов"};
const char* const kNames[] = {"Алексей", "Андрей", "Сергей",  "Дмитрий", "Иван",  "Михаил",
                              "Никита",  "Павел",  "Анна",    "Мария",   "Елена", "Ольга",
                              "Татьяна", "Ирина",  "Наталья", "Светлана"};
const char* const kStreets[] = {"ул. Ленина",   "ул. Мира",   "пр. Победы",    "ул. Садовая",
                                "ул. Школьная", "ул. Лесная", "ул. Советская", "ул. Молодёжная"};

// The data folder as a first start leaves it (the delivered images made into tables), filled.
struct Folder
{
    // Has to stand before `root`, whose initialiser reads its path. The folder is deleted when the
    // object goes.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/quorvel-zip-bench-XXXXXX")};
    QString root = dir.path() + QLatin1Char('/');

    Folder()
    {
        // The current directory belongs to the whole process, so the earlier one is kept and set
        // again once the tables are made.
        const QString old = QDir::currentPath();
        core::seedDataRoot(dir.path());
        QDir::setCurrent(dir.path());
        core::resetSession();
        core::globals().reset();
        {
            // The block ends `o` before the session is reset under it.
            core::opentable o;
            o.Activate();
        }
        core::resetSession();
        QDir::setCurrent(old);
        fill();
    }

    void fill()
    {
        sqlite3* db = engine::sql::openConnection(root + QStringLiteral("DATE/Quorvel/Quorvel.db"), false,
                                                  5000, nullptr);
        // One transaction for all 300,000 rows; without it SQLite would commit each insert on its
        // own, and the filling would take far longer.
        engine::sql::exec(db, QStringLiteral("BEGIN"));
        {
            // The block ends the statement before sqlite3_close, which refuses to close a
            // connection that still has prepared statements.
            engine::sql::Statement p(
                db,
                QStringLiteral(
                    "INSERT INTO _t_Person(_deleted, Id, Children, FIO, Sex, BirthDay, Adress, Phone, "
                    "IdHB_School, Dolvn, NomerCard, Primeta) VALUES(0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 1; i <= kPersons; ++i) {
                // The three divisors make the words change at different rates: i = 100 takes
                // surname 4, name 6 (100 / 16) and third word 14 (100 / 7).
                const QString fio =
                    QStringLiteral("%1 %2 %3")
                        .arg(QString::fromUtf8(kSurnames[i % 16]), QString::fromUtf8(kNames[(i / 16) % 16]),
                             QString::fromUtf8(kNames[(i / 7) % 16]) + QStringLiteral("ович"));
                // Parameters count from 1 in the order of the question marks; `_deleted` is a
                // literal and takes no number. All are bound anew for each row.
                p.bindInt(1, i);
                p.bindInt(2, 1 + i % 3);
                p.bindText(3, fio);
                p.bindText(4, i % 2 ? QStringLiteral("М") : QStringLiteral("Ж"));
                p.bindText(5, QDate(1990, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
                p.bindText(6, QStringLiteral("г. Веларис, %1, д. %2, кв. %3")
                                  .arg(QString::fromUtf8(kStreets[i % 8]))
                                  .arg(i % 97 + 1)
                                  .arg(i % 211 + 1));
                // The product reaches 791,900,000 at i = 100000, which still fits an int and stays
                // under the modulus, so there are always nine digits after "8-9": i = 1 gives
                // 8-9100007919.
                p.bindText(7, QStringLiteral("8-9%1").arg(100000000 + (i * 7919) % 899999999));
                p.bindInt(8, i % 40);
                // Four rows in five get an empty text here, so the column is sparsely filled.
                p.bindText(9, i % 5 ? QString() : QStringLiteral("учащийся"));
                p.bindText(10, QString::number(10000 + i));
                p.bindText(11, i % 11 ? QString() : QStringLiteral("шрам на левой руке"));
                p.exec();
            }
        }
        {
            engine::sql::Statement c(
                db,
                QStringLiteral(
                    "INSERT INTO _t_Protokol(_deleted, Id, IdPerson, Children, IdHB_ProtokolName, "
                    "ProtokolNomer, "
                    "ProtokolDate, IdHB_Statya, ProtokolComm, KomissDate, KomissNomer, Summa, FIOChildren) "
                    "VALUES(0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 1; i <= kCases; ++i) {
                c.bindInt(1, i);
                // 31 and 100000 share no factor, so the 200,000 rows pass through all persons
                // exactly twice: i = 1 gives person 32, i = 100000 gives person 1.
                c.bindInt(2, 1 + (i * 31) % kPersons);
                c.bindInt(3, 1 + i % 3);
                c.bindInt(4, 1 + i % 12);
                c.bindText(5, QStringLiteral("АА %1").arg(500000 + i));
                c.bindText(6, QDate(2015, 1, 1).addDays(i % 3000).toString(Qt::ISODate));
                c.bindInt(7, 1 + i % 60);
                c.bindText(8, i % 3 ? QString()
                                    : QStringLiteral(
                                          "Материал поступил из отдела полиции, рассмотрен на заседании"));
                // Uses the same day offset as ProtokolDate from a start 31 days later, so this
                // date follows that one by 31 days in every row.
                c.bindText(9, QDate(2015, 2, 1).addDays(i % 3000).toString(Qt::ISODate));
                c.bindText(10, QString::number(i));
                // Text with two decimals, from 0.00 to 4900.00: i = 57 gives 700.00.
                c.bindText(11, QString::number((i % 50) * 100) + QStringLiteral(".00"));
                c.bindText(12, i % 4 ? QString() : QString::fromUtf8(kSurnames[i % 16]));
                c.exec();
            }
        }
        engine::sql::exec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
    }
};

// Built at the first call and shared by both benchmarks, so they pack the same data. Each calls it
// ahead of its loop, which keeps the filling out of the measured time.
Folder& folder()
{
    static Folder f;
    return f;
}

void BM_ZipArchive(benchmark::State& state)
{
    Folder& f = folder();
    core::globals().pcPath = f.root;
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/quorvel-zip-out-XXXXXX"));
    qint64 bytes = 0;
    for (auto _ : state) {
        const core::ArchiveResult r = core::makeArchive(f.root, out.path());
        if (!r.ok) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(r.error.toUtf8().constData());
            break;
        }
        // The removal is not timed. It also frees the name, so each round writes the same file
        // name instead of going on to _2 and _3.
        state.PauseTiming();
        bytes = QFileInfo(r.path).size();
        QFile::remove(r.path);
        state.ResumeTiming();
    }
    state.counters["zip_bytes"] = double(bytes);
}
BENCHMARK(BM_ZipArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same files copied into a folder of their own and packed there by `zip -6`.
void BM_ZipCommandOfACopy(benchmark::State& state)
{
    Folder& f = folder();
    core::globals().pcPath = f.root;
    // Listed once and outside the timing, while makeArchive lists the files again in every
    // measured round.
    const QVector<core::ArchiveSource> sources = core::archiveSources(f.root);
    QStringList entries;
    for (const core::ArchiveSource& s : sources)
        entries << s.entry;
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new folder for each round, because QFile::copy does not overwrite an existing file.
        // Making it is not timed.
        state.PauseTiming();
        auto copy =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-zip-copy-XXXXXX"));
        // QFile::copy makes no folders, so the one named in the entries must exist beforehand.
        QDir(copy->path()).mkpath(QStringLiteral("DATE/Quorvel"));
        state.ResumeTiming();
        for (const core::ArchiveSource& s : sources)
            QFile::copy(s.path, copy->filePath(s.entry));
        // Running inside the copy's folder lets zip take the relative entry names, so they match
        // those of the archive.
        QProcess zip;
        zip.setWorkingDirectory(copy->path());
        zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-6"), QStringLiteral("-q"),
                                                     QStringLiteral("-X"), QStringLiteral("out.zip")} +
                                             entries);
        // The wait has no time limit; it returns false when zip could not be started at all.
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
            state.SkipWithError("zip failed (is the zip package installed?)");
            break;
        }
        state.PauseTiming();
        bytes = QFileInfo(copy->filePath(QStringLiteral("out.zip"))).size();
        // Deletes the folder while the clock stands. Left to the end of the loop body, the
        // deletion would fall after ResumeTiming and be counted.
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["zip_bytes"] = double(bytes);
}
BENCHMARK(BM_ZipCommandOfACopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// The KLADR import of a region of 30 000 places and 300 000 streets (a synthetic classifier
// written with the program's DBF codec) into empty town and street handbooks, beside plain
// SQLite reading the same files with the codec and inserting the same rows in one transaction into
// tables with the handbooks' indexes.
// Compare the items per second of the two.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/records/Kladr.h"
#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Writes place and street files, opens the program's handbooks on a temporary data folder and
// times filling tables from those files, through the program's import and through plain inserts.
// KladrFolder does the slow set-up once, in a static that both benchmarks reach before their
// loops, and leaves file and places empty when the town handbook can't be opened. In the plain
// version towns and streets are joined by the first 11 characters of their codes, so places have
// to be read before streets.
constexpr int kPlaces = 30000;
constexpr int kStreetsPerPlace = 10;

QString benchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/quorvel-kladr-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/quorvel-kladr-XXXXXX");
}

// Returns 11 characters: i = 0 gives 40000001000, i = 12345 gives 40000013345 and i = 29999 gives
// 40000030999. The width holds up to i = 998999.
QString placeCode(int i)
{
    // Every place lies directly under the region 40: town 001..030, settlement 000..999.
    return QStringLiteral("40000%1%2").arg(i / 1000 + 1, 3, 10, QLatin1Char('0')).arg(i % 1000, 3, 10, QLatin1Char('0'));
}

struct KladrFolder
{
    QTemporaryDir dir{benchRoot()};
    QString kladr, file, schema;
    QVector<core::kladr::Place> places;

    KladrFolder()
    {
        kladr = dir.path() + QStringLiteral("/KLADR/");
        QDir().mkpath(kladr);
        {
            // The block ends the life of both writers before anything reads the files.
            engine::dbf::DbfTable k;
            k.create(kladr + QStringLiteral("KLADR.DBF"),
                     {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 13, 0}, {"INDEX", 'C', 6, 0}}, 866);
            // The region itself: 40 followed by eleven zeros, the one record that isn't among the
            // 30 000 places.
            k.append({QStringLiteral("Калужская"), QStringLiteral("обл"), QStringLiteral("4000000000000"), QString()});
            // The 11-character code and "00" fill the 13 of CODE; the index is a 2 and five
            // digits, so i = 7 gets 200007.
            for (int i = 0; i < kPlaces; ++i)
                k.append({QStringLiteral("Поселок %1").arg(i), QStringLiteral("п"), placeCode(i) + QStringLiteral("00"),
                          QStringLiteral("2%1").arg(i % 100000, 5, 10, QLatin1Char('0'))});
            engine::dbf::DbfTable st;
            st.create(kladr + QStringLiteral("STREET.DBF"), {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 17, 0}},
                      866);
            // Place code, 4 digits of street number and "00" make up the 17 characters of CODE:
            // street 3 of place 0 is 40000001000000300.
            for (int i = 0; i < kPlaces; ++i)
                for (int n = 1; n <= kStreetsPerPlace; ++n)
                    st.append({QStringLiteral("Улица номер %1").arg(n), QStringLiteral("ул"),
                               placeCode(i) + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + QStringLiteral("00")});
        }
        // The seeded folder is made current for the opening and the old one is put back right
        // after, as the working folder is shared by the whole process.
        const QString old = QDir::currentPath();
        core::seedDataRoot(dir.path());
        QDir::setCurrent(dir.path());
        core::resetSession();
        core::globals().reset();
        core::opentable o;
        o.Activate();
        QDir::setCurrent(old);
        engine::Alias* town = core::session().alias(QStringLiteral("HB_Town"));
        if (!town) return;
        file = town->container()->path();
        schema = town->container()->schemaName();
        core::kladr::loadPlaces(kladr, QStringLiteral("40"), true);
        engine::Alias* c = core::session().alias(core::kladr::kPlaces);
        // Copies the loaded places out of the cursor, since importChoice is given them as a list.
        for (c->goTop(); !c->eof(); c->skip())
            places.append({c->field(QStringLiteral("Code")).toString(), c->field(QStringLiteral("Name")).toString(),
                           c->field(QStringLiteral("Index")).toString()});
    }

    // Clears both handbooks by SQL on their storage tables, which needs the two aliases to be open
    // in the session. Called with the clock paused, so each import starts from empty tables.
    void empty()
    {
        engine::Session& s = core::session();
        for (const QString& t : {QStringLiteral("HB_Town"), QStringLiteral("HB_Street")}) {
            engine::Alias* a = s.alias(t);
            s.execute(QStringLiteral("DELETE FROM %1").arg(a->container()->storageName(a->tableName())));
        }
    }
};

KladrFolder& folder()
{
    static KladrFolder f;
    return f;
}

void BM_KladrImport(benchmark::State& state)
{
    KladrFolder& f = folder();
    if (f.file.isEmpty() || f.places.isEmpty()) return state.SkipWithError("no data folder");
    const core::kladr::Place region = f.places.first();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        const core::kladr::Result r = core::kladr::importChoice(f.kladr, region, f.places, true);
        // The region record isn't a town, so a complete import counts exactly 30 000 towns.
        if (r.failed || r.towns != kPlaces) state.SkipWithError("import failed");
        rows += r.towns + r.streets;
    }
    state.SetItemsProcessed(rows);
}
// A fixed count keeps the library from repeating the 330 000-row import until its minimum time is
// reached.
BENCHMARK(BM_KladrImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// Plain SQLite: the same files read with the codec, the same rows inserted with prepared
// statements in one transaction into empty copies of the two tables.
void BM_SqliteKladrInsert(benchmark::State& state)
{
    KladrFolder& f = folder();
    if (f.file.isEmpty()) return state.SkipWithError("no data folder");
    // A connection of its own to the handbooks' file; the plain tables are made there beside them
    // and stay, hence IF NOT EXISTS.
    sqlite3* db = engine::sql::openConnection(f.file, false, 5000, nullptr);
    // The handbooks' own indexes: towns by Id, Name and Index; streets by Id, Name, Town and Town!Name.
    engine::sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS plain_town(Id INTEGER, Name TEXT, \"Index\" TEXT);"
                                         "CREATE TABLE IF NOT EXISTS plain_street(Id INTEGER, Town TEXT, Name TEXT);"
                                         "CREATE INDEX IF NOT EXISTS plain_town_id ON plain_town(Id);"
                                         "CREATE INDEX IF NOT EXISTS plain_town_name ON plain_town(Name);"
                                         "CREATE INDEX IF NOT EXISTS plain_town_index ON plain_town(\"Index\");"
                                         "CREATE INDEX IF NOT EXISTS plain_street_id ON plain_street(Id);"
                                         "CREATE INDEX IF NOT EXISTS plain_street_name ON plain_street(Name);"
                                         "CREATE INDEX IF NOT EXISTS plain_street_town ON plain_street(Town);"
                                         "CREATE INDEX IF NOT EXISTS plain_street_tn ON plain_street(Town || '!' || Name);"));
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::sql::exec(db, QStringLiteral("DELETE FROM plain_town; DELETE FROM plain_street;"));
        state.ResumeTiming();
        engine::sql::exec(db, QStringLiteral("BEGIN"));
        engine::sql::Statement town(db, QStringLiteral("INSERT INTO plain_town VALUES(?, ?, ?)"));
        engine::sql::Statement street(db, QStringLiteral("INSERT INTO plain_street VALUES(?, ?, ?)"));
        engine::dbf::DbfTable k, st;
        k.open(f.kladr + QStringLiteral("KLADR.DBF"));
        // Same code page as the one the files were created with above, so the Cyrillic names come
        // back as written.
        k.setTextCodePage(866);
        engine::dbf::DbfRow row;
        QHash<QString, QString> placeOf;
        qint64 id = 0;
        for (qint64 i = 0; i < k.recordCount(); ++i) {
            k.read(i, row);
            const QString code = row.at(2).toString();
            if (core::kladr::isRegionOrDistrict(code)) continue;
            // Joins type and name: "п" and "Поселок 5" become "п. Поселок 5". The same text goes
            // into the town's row and, by its code, into the rows of its streets.
            const QString text = row.at(1).toString().trimmed() + QStringLiteral(". ") + row.at(0).toString().trimmed();
            placeOf.insert(code.left(11), text);
            town.bindInt(1, ++id);
            town.bindText(2, text);
            town.bindText(3, row.at(3).toString().trimmed());
            town.exec();
            ++rows;
        }
        st.open(f.kladr + QStringLiteral("STREET.DBF"));
        st.setTextCodePage(866);
        for (qint64 i = 0; i < st.recordCount(); ++i) {
            st.read(i, row);
            // Goes on counting where the towns stopped, so a street's Id never equals a town's.
            street.bindInt(1, ++id);
            // value() gives an empty string for a code with no place; here each street was written
            // for an existing one.
            street.bindText(2, placeOf.value(row.at(2).toString().left(11)));
            street.bindText(3, row.at(1).toString().trimmed() + QStringLiteral(". ") + row.at(0).toString().trimmed());
            street.exec();
            ++rows;
        }
        // Assigning empty objects lets go of the prepared statements before the transaction is
        // committed.
        town = engine::sql::Statement();
        street = engine::sql::Statement();
        engine::sql::exec(db, QStringLiteral("COMMIT"));
    }
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_SqliteKladrInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

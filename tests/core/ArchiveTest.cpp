// The data archive: its name and content, the check before it is reported done, a second archive on
// the same day, the stamp of the archive day, and a workstation writing rows while it is made.
#include "startup/OpenerFixture.h"

#include "core/Archive.h"
#include "core/Data.h"
#include "core/Ids.h"
#include "core/Login.h"
#include "engine/Session.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#ifndef QUORVEL_QSTRING_PRINTTO
#define QUORVEL_QSTRING_PRINTTO
// GoogleTest finds this overload by argument-dependent lookup, since QString lives in the global
// namespace, and prints readable text in failure messages. The macro guard lets another test
// header define the same function without a clash.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

// POSIX leaves this declaration to the program; the writer test below copies the environment for
// its second process from it.
extern char** environ;

using namespace openertest;
using engine::Value;

namespace {

// The entries of an archive, each read in full through libzip (which checks its CRC).
QMap<QString, QByteArray> readZip(const QString& path, QString* error = nullptr)
{
    // An archive that cannot be opened gives an empty map. An entry that does not read is still
    // inserted and the loop goes on, so a caller that cares about content has to look at the error
    // text as well as the map.
    QMap<QString, QByteArray> out;
    int code = 0;
    zip_t* za = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        if (error) *error = QStringLiteral("cannot open, code %1").arg(code);
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        char extra;
        // One byte is asked for beyond the recorded size and 0 must come back. That proves the
        // entry ends where its header says, and it takes the read to the end of the data, where
        // libzip compares the CRC.
        const zip_int64_t more = f ? zip_fread(f, &extra, 1) : -1;
        if (!f || got != zip_int64_t(st.size) || more != 0 || zip_fclose(f) != 0) {
            if (error) *error = QStringLiteral("entry %1 does not read").arg(QString::fromUtf8(st.name));
        }
        out.insert(QString::fromUtf8(st.name), data);
    }
    // Closes the archive without writing anything back.
    zip_discard(za);
    return out;
}

// Writes an archived database out and runs the full integrity check on it.
QString integrity(const QByteArray& bytes, const QString& path)
{
    // The file stays at the given path afterwards, and the tests go on to query it with
    // scalarOf(). The result is "ok" for a sound database and otherwise a text with the reason, so
    // callers compare with "ok" instead of testing for empty.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QStringLiteral("cannot write");
    // Closed before SQLite opens the path, so that no bytes are still waiting in QFile's buffer.
    f.close();
    engine::Session s;
    if (!s.openContainer(path, QStringLiteral("Copy"))) return s.lastError();
    bool ok = false;
    return s.scalar(QStringLiteral("PRAGMA Copy.integrity_check"), {}, &ok).toString();
}

// Reads through a connection of its own, apart from the session under test, so it sees what is
// committed in the file and not an edit still pending in the session. The result is -1 when the
// file, the query or the first row fails, which keeps a failure apart from a count of 0.
qint64 scalarOf(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    // The statement goes first, because sqlite3_close() refuses a connection that still has one;
    // both calls accept null.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// Keeps the status lines in the order they came, so a test can check the first and the last as
// well as look for one in between.
class RecordingView : public core::ArchiveView
{
  public:
    void status(const QString& text) override { lines << text; }
    QStringList lines;
};

// Starts each test with a data folder that holds 500 Person rows and one My row. The tests count
// on these numbers, so a change here has to be carried into their expectations.
class Archive : public OpenerTest
{
  protected:
    void SetUp() override
    {
        OpenerTest::SetUp();
        // My is described before run() and gets its row after it; runArchive() later stamps the
        // archive day into Date_Arh of that row.
        writeImage(image("MY"), "My", "Собственные реквизиты", "Index On Id Tag Id",
                   {{"Id", 'I', 4, 0, "Код"},
                    {"Memory_Arh", 'L', 1, 0, "Напоминать"},
                    {"Date_Arh", 'D', 8, 0, "Дата архивации"}});
        run();
        core::globals().pcPath = root;
        engine::Session& s = core::session();
        core::installCommitHook(s);
        ASSERT_GT(core::NewRecord("My", "", 0, "Memory_Arh", ".T."), 0);
        engine::Alias* person = s.alias("Person");
        ASSERT_NE(person, nullptr);
        // These rows take Ids 1 to 500. The large test adds 1001 to 41000 and the second process
        // starts at 1000001, so the three sets never overlap.
        QVector<QVector<Value>> rows;
        for (int i = 1; i <= 500; ++i)
            rows.append({Value::integer(i), Value::text(QStringLiteral("Иванов %1").arg(i)),
                         Value::integer(i % 7), Value::number(i * 1.5)});
        ASSERT_TRUE(person->appendRows(rows)) << person->lastError().toStdString();
    }

    QString dbPath() const { return root + "DATE/Quorvel/Quorvel.db"; }
    // The first archive of a day has no number: n = 1 gives Quorvel_20240305.zip, n = 2 gives
    // Quorvel_20240305_2.zip.
    QString archiveOf(const QDate& d, int n = 1) const
    {
        return root + "Quorvel_" + d.toString("yyyyMMdd") +
               (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + ".zip";
    }
    // Finds unfinished archives. QDir::Hidden is needed because QDir otherwise leaves out names
    // that begin with a dot.
    QStringList leftovers(const QString& folder) const
    {
        return QDir(folder).entryList({"*.part", ".*.part"}, QDir::Files | QDir::Hidden);
    }

    // A fixed day keeps file names and the stamp the same whenever the tests run; the literal
    // 2024-03-05 in the queries below has to match it.
    const QDate day{2024, 3, 5};
};

} // namespace

TEST(ArchiveNames, TheDaysNameAndTheNextFreeOne)
{
    core::globals().reset();
    EXPECT_EQ(core::archiveName(QDate(2024, 3, 5)), "Quorvel_20240305.zip");
    EXPECT_EQ(core::archiveName(QDate(1999, 12, 31)), "Quorvel_19991231.zip");
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QDate d(2024, 3, 5);
    // Each row: the files there before, the name the next archive takes.
    const QVector<QPair<QStringList, QString>> cases{
        {{}, "Quorvel_20240305.zip"},
        {{"Quorvel_20240305.zip"}, "Quorvel_20240305_2.zip"},
        {{"Quorvel_20240305.zip", "Quorvel_20240305_2.zip"}, "Quorvel_20240305_3.zip"},
        {{"Quorvel_20240304.zip"}, "Quorvel_20240305.zip"},
    };
    // The folder is shared by the rows, so it is emptied before each. The last row shows that an
    // archive of the day before does not push the new one to a number.
    for (const auto& [files, expected] : cases) {
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + "/" + f);
        for (const QString& f : files) {
            QFile file(folder + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(core::freeArchivePath(folder, d), folder + "/" + expected) << files.join(",").toStdString();
        // A folder given with a trailing slash must not lead to a doubled slash in the path.
        EXPECT_EQ(core::freeArchivePath(folder + "/", d), folder + "/" + expected);
    }
}

TEST_F(Archive, SourcesAreTheDataFilesOfTheFolderAloneIgnoringCase)
{
    const QString data = root + "DATE/Quorvel/";
    // The two .db files come from the fixture. Of the names added here the .cdx index, the text
    // file and the journal must stay out, as must the database in the subfolder made below.
    for (const char* f :
         {"Person.dbf", "Person.fpt", "Person.cdx", "Quorvel.dbc", "Quorvel.dct", "Quorvel.dcx",
          "imgDate.dbf", "person2.DBF", "PERSON2.fpt", "notes.txt", "Quorvel.db-journal"}) {
        QFile file(data + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QDir().mkpath(data + "2024_01");
    QFile inner(data + "2024_01/Inner.db");
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    QStringList entries;
    // A star marks the sources flagged as databases, so one string comparison checks both the
    // entry name and the flag.
    for (const core::ArchiveSource& s : core::archiveSources(root))
        entries << s.entry + (s.database ? "*" : "");
    // Both lists are sorted, so the order in which archiveSources() gives the files is not part of
    // this test.
    entries.sort();
    QStringList expected{"DATE/Quorvel/Person.dbf",  "DATE/Quorvel/Person.fpt",  "DATE/Quorvel/Quorvel.db*",
                         "DATE/Quorvel/Quorvel.dbc", "DATE/Quorvel/Quorvel.dct", "DATE/Quorvel/Quorvel.dcx",
                         "DATE/Quorvel/imgDate.db*", "DATE/Quorvel/imgDate.dbf", "DATE/Quorvel/PERSON2.fpt",
                         "DATE/Quorvel/person2.DBF"};
    expected.sort();
    EXPECT_EQ(entries, expected);
}

TEST_F(Archive, TheDefaultArchiveStaysInTheDataRootAndHoldsSoundCopies)
{
    // The tests that call makeArchive() directly drop the fixture's session first. Those that go
    // through runArchive() keep it, because handling the open tables is part of what they check.
    core::resetSession();
    RecordingView view;
    const core::ArchiveResult r = core::makeArchive(root, root, day, &view);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, archiveOf(day));
    EXPECT_TRUE(QFileInfo::exists(archiveOf(day)));
    EXPECT_TRUE(leftovers(root).isEmpty());
    EXPECT_EQ(r.entries, QStringList({"DATE/Quorvel/Quorvel.db", "DATE/Quorvel/imgDate.db"}));
    EXPECT_TRUE(view.lines.contains("Quorvel.db"));
    EXPECT_TRUE(view.lines.contains("imgDate.db"));

    QString error;
    const QMap<QString, QByteArray> entries = readZip(r.path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // QMap gives its keys sorted by code unit, so the capital Q comes before the small i.
    ASSERT_EQ(entries.keys(), QStringList({"DATE/Quorvel/Quorvel.db", "DATE/Quorvel/imgDate.db"}));
    const QString copy = root + "copy.db";
    // This call also writes copy.db, which the two counts after it read; it has to come first.
    EXPECT_EQ(integrity(entries.value("DATE/Quorvel/Quorvel.db"), copy), "ok");
    EXPECT_EQ(scalarOf(copy, "SELECT count(*) FROM _t_Person"), 500);
    EXPECT_EQ(scalarOf(copy, "SELECT count(*) FROM _t_My"), 1);
    EXPECT_EQ(integrity(entries.value("DATE/Quorvel/imgDate.db"), root + "copy2.db"), "ok");

    // The stock unzip agrees, when it is installed.
    if (QFileInfo::exists("/usr/bin/unzip")) {
        // The t option tests the archive without unpacking it, and system() gives 0 only when the
        // shell ran the command and it succeeded.
        const int rc = system(QStringLiteral("/usr/bin/unzip -tqq '%1'").arg(r.path).toUtf8().constData());
        EXPECT_EQ(rc, 0);
    }
}

TEST_F(Archive, ASecondArchiveOfTheDayGetsItsOwnNameAndLeavesTheFirst)
{
    core::resetSession();
    const core::ArchiveResult first = core::makeArchive(root, root, day);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    QFile f(first.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = f.readAll();
    f.close();
    // Taken along with the bytes, because a rewrite with the same content would pass the byte
    // comparison but change the time.
    const QDateTime firstTime = QFileInfo(first.path).lastModified();
    // The second and third archives must end in _2 and _3; a single repeat would not show that the
    // number keeps counting.
    for (int n = 2; n <= 3; ++n) {
        const core::ArchiveResult next = core::makeArchive(root, root, day);
        ASSERT_TRUE(next.ok) << next.error.toStdString();
        EXPECT_EQ(next.path, archiveOf(day, n));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    EXPECT_EQ(QFileInfo(first.path).lastModified(), firstTime);
}

TEST_F(Archive, AnotherFolderHoldsTheOnlyArchive)
{
    core::resetSession();
    QTemporaryDir other;
    const core::ArchiveResult r = core::makeArchive(root, other.path(), day);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, other.path() + "/Quorvel_20240305.zip");
    // With another target the data root must not receive a copy as well.
    EXPECT_FALSE(QFileInfo::exists(archiveOf(day)));
    EXPECT_TRUE(leftovers(other.path()).isEmpty());
    EXPECT_EQ(readZip(r.path).size(), 2);
}

TEST_F(Archive, ACopyThatFailsTheCheckIsNeverReportedDone)
{
    core::resetSession();
    // Garbage over one index page of Person: the file still opens and copies, but the check of
    // the copy finds the broken b-tree.
    const qint64 page = scalarOf(dbPath(), "PRAGMA page_size");
    // SQLite gives the first page of each index in its schema table; max() picks one if there are
    // several. A failed query gives -1 and an empty result 0, and page 1 holds the file header, so
    // the check below demands more than 1.
    const qint64 at = scalarOf(
        dbPath(),
        "SELECT max(rootpage) FROM sqlite_master WHERE type = 'index' AND upper(tbl_name) = '_T_PERSON'");
    ASSERT_GT(at, 1);
    {
        // The block closes the file, and so writes out the damage, before the archive reads it.
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1: page 5 of 4096 bytes starts at 4 * 4096 = 16384. Exactly
        // one page is overwritten, so the file keeps its size and the neighbouring pages stay
        // intact.
        f.seek((at - 1) * page);
        f.write(QByteArray(int(page), char(0x5a)));
    }
    RecordingView view;
    const core::ArchiveResult r = core::makeArchive(root, root, day, &view);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.path.isEmpty());
    // Just the start is compared, since the text after the colon is the report of the check
    // itself.
    EXPECT_TRUE(r.error.startsWith("копия Quorvel.db не прошла проверку: ")) << r.error.toStdString();
    EXPECT_TRUE(core::archiveStatus(r).startsWith("Ошибки архивации: копия Quorvel.db"))
        << core::archiveStatus(r).toStdString();
    EXPECT_FALSE(QFileInfo::exists(archiveOf(day)));
    EXPECT_TRUE(leftovers(root).isEmpty());
}

TEST_F(Archive, FailuresGiveTheirReasonAndKeepNoArchive)
{
    core::resetSession();
    struct Case
    {
        const char* what;
        std::function<QString()> prepare; // gives the target folder
        const char* reason;
    };
    // The order matters: the second case deletes the data folder, and a case placed after it would
    // fail for want of data rather than for its own reason.
    const QVector<Case> cases{
        {"a folder that does not exist", [&] { return root + "nowhere/deeper"; }, "не удалось создать архив"},
        {"no data files",
         [&] {
             QDir(root + "DATE/Quorvel").removeRecursively();
             return root;
         },
         "нет файлов данных"},
    };
    for (const Case& c : cases) {
        // Run right before its own archive, so the damage done by a later case cannot reach an
        // earlier one.
        const QString folder = c.prepare();
        const core::ArchiveResult r = core::makeArchive(root, folder, day);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(archiveOf(day))) << c.what;
    }
}

TEST_F(Archive, TheRunCommitsPendingWorkReopensTheTablesAndStampsTheDay)
{
    engine::Alias* person = core::session().alias("Person");
    person->goTop();
    // The edit is left pending on purpose: nothing here commits it, so it can reach the archive
    // only if runArchive() does.
    ASSERT_TRUE(person->setField("FIO", Value::text("Изменено до архива")));
    RecordingView view;
    const core::ArchiveResult r = core::runArchive(QString(), &view, day);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(view.lines.first(), "Начало архивации...");
    EXPECT_TRUE(view.lines.contains("Открытие таблиц..."));
    EXPECT_EQ(view.lines.last(), "Архивация окончена");
    // Every table is open again, buffered, as after a start.
    for (const char* alias : {"Person", "HB_Town", "My", "Customer", "FilterView"})
        EXPECT_NE(core::session().alias(alias), nullptr) << alias;
    EXPECT_EQ(core::session().alias("Person")->buffering(), engine::Buffering::OptimisticRow);
    // The day is committed, not left pending.
    EXPECT_FALSE(core::session().alias("My")->hasPendingChange());
    // Counted through a separate connection, which sees the stamp only once it is committed.
    EXPECT_EQ(scalarOf(dbPath(), "SELECT count(*) FROM _t_My WHERE Date_Arh = '2024-03-05'"), 1);
    // The pending edit went into the archive.
    const QMap<QString, QByteArray> entries = readZip(r.path);
    const QString copy = root + "copy.db";
    ASSERT_EQ(integrity(entries.value("DATE/Quorvel/Quorvel.db"), copy), "ok");
    EXPECT_EQ(scalarOf(copy, "SELECT count(*) FROM _t_Person WHERE FIO = 'Изменено до архива'"), 1);
}

TEST_F(Archive, AfterAnArchiveTheLogInsReminderWaitsFiftyDays)
{
    ASSERT_TRUE(core::runArchive(QString(), nullptr, day).ok);
    // Each row: days after the archive, whether the log-in asks for a new one.
    for (const auto& [days, asks] : {std::pair{1, false}, std::pair{50, false}, std::pair{51, true}}) {
        // Emptied in each round, so the count belongs to this call alone.
        fake.questions.clear();
        core::ArchiveReminder({}, day.addDays(days));
        EXPECT_EQ(fake.questions.size(), asks ? 1 : 0) << days;
    }
}

TEST_F(Archive, AFailedRunLeavesTheDayAsItWas)
{
    RecordingView view;
    const core::ArchiveResult r = core::runArchive(root + "nowhere", &view, day);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(view.lines.last().startsWith("Ошибки архивации: ")) << view.lines.last().toStdString();
    // A failed run must also leave the tables open, or the user could not go on working.
    EXPECT_NE(core::session().alias("Person"), nullptr);
    EXPECT_EQ(scalarOf(dbPath(), "SELECT count(*) FROM _t_My WHERE Date_Arh = '2024-03-05'"), 0);
}

// --- A second workstation writing while the archive is made -----------------------------------

namespace {

// The parent test passes the database path and the stop file to its second process under these
// names. In an ordinary run the first is not set, and the writer test skips itself.
const char* const kWriterEnv = "QUORVEL_ARCHIVE_WRITER";
const char* const kStopEnv = "QUORVEL_ARCHIVE_STOP";
// Lies above the Ids of the other rows, so a query can tell the writer's rows by Id alone.
constexpr qint64 kWriterFirstId = 1000001;

// The writer's busy handler: waits in steps of a millisecond for up to 30 s and counts the time
// it waited, so that a commit's wait for another process is told apart from its own disk writes.
qint64 g_waitedUs = 0;
int countingBusyHandler(void*, int tries)
{
    // SQLite passes the number of earlier calls for the same lock. Returning 0 makes it give up
    // and report the database as busy; 1 makes it try again.
    if (tries >= 30000) return 0;
    QElapsedTimer t;
    t.start();
    usleep(1000);
    // The measured time is added, not the nominal millisecond, because usleep() may sleep longer
    // than asked.
    g_waitedUs += t.nsecsElapsed() / 1000;
    return 1;
}

} // namespace

// Run as the second process by the test below (and skipped otherwise): appends rows to Person,
// one commit each, and prints "row <id> <end ms> <ms waited for a lock>" after each commit until
// told to stop.
TEST(ArchiveWriterProcess, WritesRowsUntilTold)
{
    const QString db = qEnvironmentVariable(kWriterEnv);
    if (db.isEmpty()) GTEST_SKIP() << "only run as the archive test's second process";
    const QString stop = qEnvironmentVariable(kStopEnv);
    engine::Session s;
    s.setBusyTimeout(30000);
    ASSERT_TRUE(s.openContainer(db, "Quorvel")) << s.lastError().toStdString();
    engine::Alias* a = s.use("Person");
    ASSERT_NE(a, nullptr);
    // A connection has one busy handler, so this replaces the timeout set above, which has served
    // for opening the database and the table. Installed earlier, it could be displaced by that
    // timeout in its turn.
    sqlite3_busy_handler(s.db(), countingBusyHandler, nullptr);
    QElapsedTimer life;
    life.start();
    // The stop file ends the loop after the current row. The limit of 60 s ends it too if the
    // parent fails before it creates that file.
    for (qint64 id = kWriterFirstId; !QFileInfo::exists(stop) && life.elapsed() < 60000; ++id) {
        // Set to zero for each row, so the printed wait belongs to one commit.
        g_waitedUs = 0;
        ASSERT_TRUE(a->append(
            {{"Id", Value::integer(id)}, {"FIO", Value::text(QStringLiteral("Запись %1").arg(id))}}))
            << a->lastError().toStdString();
        // Wall-clock time is printed because the parent compares it with its own start and end.
        // The wait is cut to whole milliseconds: 999 microseconds print as 0.
        printf("row %lld %lld %lld\n", id, QDateTime::currentMSecsSinceEpoch(), g_waitedUs / 1000);
        // Output to a pipe is buffered in blocks; without the flush the parent would see rows long
        // after their commits.
        fflush(stdout);
    }
}

TEST_F(Archive, AWorkstationWritingMeanwhileLosesNothingAndWaitsOnlyForOneCopy)
{
    // Enough rows that compressing and checking take far longer than the copy itself.
    {
        engine::Alias* person = core::session().alias("Person");
        QVector<QVector<Value>> rows;
        for (int i = 1; i <= 40000; ++i)
            rows.append({Value::integer(1000 + i),
                         Value::text(QStringLiteral("Петров Пётр Петрович, строка %1").arg(i * 7919)),
                         Value::integer(i % 13), Value::number(i * 0.5)});
        ASSERT_TRUE(person->appendRows(rows)) << person->lastError().toStdString();
    }
    // The big append is finished and the session dropped before the writer starts, so the lock
    // waits it measures do not come from this process's own tables.
    core::resetSession();

    const QString stop = root + "stop";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and it drops the read end,
    // which stays with the parent.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // On Linux this link names the running program, so the child is the same test binary, narrowed
    // by the filter to the writer test.
    const QByteArray exe = QFile::encodeName(QFileInfo("/proc/self/exe").symLinkTarget());
    QByteArray filter = "--gtest_filter=ArchiveWriterProcess.WritesRowsUntilTold";
    char* argv[] = {const_cast<char*>(exe.constData()), filter.data(), nullptr};
    QVector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        env << QByteArray(*e);
    env << QByteArray(kWriterEnv) + "=" + QFile::encodeName(dbPath())
        << QByteArray(kStopEnv) + "=" + QFile::encodeName(stop);
    QVector<char*> envp;
    // The pointers lead into the byte arrays of env, so env has to be complete before this loop
    // and stay alive and unchanged until the spawn. The null after the loop ends the list.
    for (QByteArray& e : env)
        envp << e.data();
    envp << nullptr;
    pid_t kid = 0;
    ASSERT_EQ(posix_spawn(&kid, exe.constData(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end of its own, the pipe would never report its end and the
    // last reading loop would hang.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    ASSERT_NE(lines, nullptr);

    struct Row
    {
        qint64 id, end, wait;
    };
    QVector<Row> rows;
    char buf[256];
    // Lines that do not match, such as GoogleTest's own output from the child, are skipped; false
    // means the pipe has ended.
    const auto readRow = [&]() -> bool {
        while (fgets(buf, sizeof buf, lines)) {
            Row r{};
            if (sscanf(buf, "row %lld %lld %lld", &r.id, &r.end, &r.wait) == 3) {
                rows << r;
                return true;
            }
        }
        return false;
    };
    // Waits until the writer is well under way; a child that ends early closes the pipe and breaks
    // the loop instead of blocking it.
    while (rows.size() < 50)
        if (!readRow()) break;
    ASSERT_GE(rows.size(), 50) << "the writer did not start";
    // Every row reported so far was committed before the archive began.
    const qint64 committedBefore = rows.last().id;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const core::ArchiveResult r = core::makeArchive(root, root, day);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    // Opening for writing creates the file, and its existence alone is the signal.
    QFile(stop).open(QIODevice::WriteOnly);
    // Reads to the end of the pipe, which collects the rows reported during the archive and waits
    // for the child to finish its output.
    while (readRow()) {
    }
    fclose(lines);
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    // A failed assertion in the writer makes the child's exit status nonzero, so its failures show
    // up here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QMap<QString, QByteArray> entries = readZip(r.path);
    const QString copy = root + "copy.db";
    ASSERT_EQ(integrity(entries.value("DATE/Quorvel/Quorvel.db"), copy), "ok");
    // No row committed before the copy began is missing, and the copy is one commit's state: the
    // writer's rows in it are an unbroken run from its first.
    const qint64 kept =
        scalarOf(copy, QStringLiteral("SELECT count(*) FROM _t_Person WHERE Id >= %1").arg(kWriterFirstId));
    // If the last row read before the start was 1000050, at least 1000050 - 1000001 + 1 = 50
    // writer rows must be in the copy.
    EXPECT_GE(kept, committedBefore - kWriterFirstId + 1);
    // Count and highest Id together rule out a gap: 60 rows from 1000001 must end at 1000060, and
    // a missing row in between would leave the highest Id too large for the count.
    EXPECT_EQ(
        scalarOf(copy, QStringLiteral("SELECT max(Id) FROM _t_Person WHERE Id >= %1").arg(kWriterFirstId)),
        kWriterFirstId + kept - 1);
    // The fixture's 500 rows and the 40000 added above.
    EXPECT_EQ(scalarOf(copy, "SELECT count(*) FROM _t_Person WHERE Id < 1000000"), 40500);

    // The writer went on while the archive was made, and none of its commits waited for a lock
    // much longer than the archive held the one file for its copy.
    qint64 during = 0, longestWait = 0;
    for (const Row& row : rows) {
        // Commits that ended before the archive began or after it was done say nothing about its
        // locks.
        if (row.end < start || row.end > end) continue;
        ++during;
        longestWait = qMax(longestWait, row.wait);
    }
    EXPECT_GT(during, 0);
    // The 200 ms are slack for scheduling: with a hold of 30 ms a commit may have waited up to 229
    // ms.
    EXPECT_LT(longestWait, r.longestHoldMs + 200)
        << "held " << r.longestHoldMs << " ms, archive " << end - start << " ms";
    // The hold must be less than half of the whole run: a hold of 100 ms needs an archive longer
    // than 200 ms.
    EXPECT_LT(r.longestHoldMs * 2, end - start) << "the copy was not the short part of the archive";
}

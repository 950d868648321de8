// Several processes on one data folder: no row lost, and a killed writer leaves a sound file.
#include "EngineFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using enginetest::EngineTest;

namespace {

// Appends `rows` rows to People from a fresh session, one commit each; exit code 0 on success.
[[noreturn]] void appender(const QString& dbPath, int proc, int rows)
{
    int failures = 0;
    {
        // The inner block destroys the session, and with it the connection, before _exit, which
        // runs no destructors.
        Session s;
        s.setBusyTimeout(20000);
        if (!s.openContainer(dbPath, "Test")) _exit(2);
        Alias* a = s.use("People");
        if (!a) _exit(3);
        for (int i = 0; i < rows; ++i) {
            // Id ranges of the processes do not meet: process 1 writes 100000 to 100299, process 2
            // writes 200000 to 200299. A repeated Id would therefore mean a row written twice.
            if (!a->append({{"Id", Value::integer(proc * 100000 + i)}, {"Name", Value::text(QString::number(proc))}}))
                ++failures;
        }
    }
    _exit(failures == 0 ? 0 : 1);
}

} // namespace

TEST_F(EngineTest, TwoProcessesAppendingAtOnceLoseNoRow)
{
    people({});
    // An SQLite connection must not be carried across fork, so the parent closes its own first and
    // each child opens a fresh one.
    session.closeAll();
    const int rows = 300;
    pid_t kids[2];
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        // The child never comes back from appender, so it neither forks again nor runs the checks
        // below.
        if (kids[p] == 0) appender(dbPath, p + 1, rows);
    }
    for (pid_t k : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(k, &status, 0), k);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Session s;
    ASSERT_TRUE(s.openContainer(dbPath, "Test"));
    bool ok = false;
    EXPECT_EQ(s.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 2 * rows);
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT Id) FROM People", {}, &ok).toInt(), 2 * rows);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM People WHERE Name = '2'", {}, &ok).toInt(), rows);
}

TEST_F(EngineTest, AWriterKilledMidLoopLeavesASoundContainer)
{
    people({});
    session.closeAll();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        close(fds[0]);
        Session s;
        if (!s.openContainer(dbPath, "Test")) _exit(2);
        Alias* a = s.use("People");
        if (!a) _exit(3);
        for (int batch = 0;; ++batch) {
            s.begin();
            // Twenty rows of 500 two-byte letters make about 20 KB for each transaction, so a kill
            // has a good chance of landing inside one.
            for (int i = 0; i < 20; ++i)
                a->append({{"Id", Value::integer(batch * 20 + i)},
                           {"Note", Value::text(QString(500, QChar(u'ж')))}});
            // The total goes into the pipe only after the commit has succeeded, so the parent
            // never hears of rows that were not committed.
            if (s.commitTransaction()) {
                const int committed = (batch + 1) * 20;
                if (write(fds[1], &committed, sizeof committed) != sizeof committed) _exit(4);
            }
        }
    }
    // The parent must give up its own writing end, or the draining loop after the kill would wait
    // forever for the end of the pipe.
    close(fds[1]);
    // Let it write for a while, then kill it in the middle of whatever it is doing.
    int committed = 0, value = 0;
    while (committed < 200 && read(fds[0], &value, sizeof value) == sizeof value) committed = value;
    usleep(30000);
    kill(kid, SIGKILL);
    while (read(fds[0], &value, sizeof value) == sizeof value) committed = value;
    close(fds[0]);
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    Session s;
    ASSERT_TRUE(s.openContainer(dbPath, "Test")) << s.lastError().toStdString();
    bool ok = false;
    EXPECT_EQ(s.scalar("PRAGMA Test.integrity_check", {}, &ok).toString(), "ok");
    const qint64 rows = s.scalar("SELECT count(*) FROM People", {}, &ok).toInt();
    // The kill can fall between a commit and its report, so the file may hold more rows than were
    // reported, but not fewer.
    EXPECT_GE(rows, committed);
    EXPECT_EQ(rows % 20, 0) << "a transaction was only half kept";
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT Id) FROM People", {}, &ok).toInt(), rows);
    Alias* a = s.use("People");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->append({{"Id", Value::integer(-1)}})); // and it takes writes again
}

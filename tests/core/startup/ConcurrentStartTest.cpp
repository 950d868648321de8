// Workstations starting at the same moment on one data folder: each opens every table, none is
// left writing to a file another one replaced, and new keys of a shared table keep one counter.
#include "OpenerFixture.h"

#include "core/FreeTables.h"
#include "core/Ids.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"

#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace openertest;
using engine::Value;

namespace {

// Children wait on a pipe until the parent closes it, so they start at the same moment.
class Gate {
public:
    Gate()
    {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Gate() { open(); }
    // In a child: blocks until the gate opens.
    void wait()
    {
        ::close(fds_[1]);
        char c;
        while (read(fds_[0], &c, 1) > 0) {
        }
        ::close(fds_[0]);
    }
    void open()
    {
        if (fds_[1] >= 0) ::close(fds_[1]);
        if (fds_[0] >= 0) ::close(fds_[0]);
        fds_[0] = fds_[1] = -1;
    }

private:
    int fds_[2];
};

// The tables of the local databases that the session has open.
int openTables()
{
    int n = 0;
    engine::Session& s = core::session();
    for (const QString& name : s.aliases()) {
        const engine::Alias* a = s.alias(name);
        if (a && !a->isCursor() && a->container() && !a->container()->isFree()) ++n;
    }
    return n;
}

int imagesIn(const QString& root)
{
    int n = 0;
    for (const char* db : {"Quorvel", "Public"})
        n += int(QDir(root + "IMAGE/" + db).entryList({"*.dbf"}, QDir::Files).size());
    return n;
}

// The file's identity: a file removed and made again under its name gets another one.
quint64 inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

int exitCodeOf(pid_t kid)
{
    int status = 0;
    if (waitpid(kid, &status, 0) != kid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

QString readLog(const QString& root)
{
    QFile f(root + "TEMP/opener.log");
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

class ConcurrentStart : public OpenerTest {};

} // namespace

TEST_F(ConcurrentStart, TwoFirstStartsOnAnEmptyFolderEachOpenEveryTable)
{
    ASSERT_FALSE(core::deliveredDataFolder().isEmpty());
    core::resetSession();
    for (int round = 0; round < 20; ++round) {
        // In memory where the system has it: the rounds then cost the start's own work, not the
        // disk's flushes.
        QTemporaryDir folder(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/quorvel-together-XXXXXX")
                                                         : QDir::tempPath() + QStringLiteral("/quorvel-together-XXXXXX"));
        ASSERT_TRUE(folder.isValid());
        const QString where = folder.path() + "/";
        Gate gate;
        pid_t kids[2];
        for (pid_t& kid : kids) {
            kid = fork();
            ASSERT_GE(kid, 0);
            if (kid == 0) {
                gate.wait();
                QDir::setCurrent(where);
                core::resetSession();
                core::session().setBusyTimeout(30000);
                // The start's own steps: the delivered images, then the opener.
                core::seedDataRoot(where);
                core::opentable o;
                o.Activate();
                const int opened = openTables(), images = imagesIn(where);
                if (opened != images || images == 0) {
                    fprintf(stderr, "opened %d of %d tables\n", opened, images);
                    _exit(1);
                }
                _exit(0);
            }
        }
        gate.open();
        for (pid_t kid : kids) EXPECT_EQ(exitCodeOf(kid), 0) << "round " << round;
        const QString log = readLog(where);
        EXPECT_FALSE(log.contains("readonly database")) << "round " << round << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains("не найден")) << "round " << round << "\n" << log.toStdString();
        if (HasFailure()) break;
    }
}

TEST_F(ConcurrentStart, KeysOfASharedTableStayOnOneCounterWhileAnotherStationStarts)
{
    QDir().mkpath(root + "IMAGE/Public");
    writeImage(image("BANK", "Public"), "Bank", "Банки", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"Name", 'C', 30, 0, "Банк"}});
    run();
    core::resetSession();
    const int keys = 200;
    Gate gate;
    pid_t takers[2];
    for (pid_t& kid : takers) {
        kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            gate.wait();
            core::resetSession();
            engine::Session& s = core::session();
            s.setBusyTimeout(30000);
            core::installCommitHook(s);
            core::opentable o;
            o.Activate();
            int failures = 0;
            for (int i = 0; i < keys; ++i)
                if (core::NewRecord("Bank", QString(), 0, "Name", QStringLiteral("'%1'").arg(getpid())) == 0) ++failures;
            if (failures) fprintf(stderr, "%d failed calls: %s\n", failures, qPrintable(s.lastError()));
            core::resetSession();
            _exit(failures == 0 ? 0 : 1);
        }
    }
    // The third station starts over and over while the others take their keys.
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        gate.wait();
        for (int i = 0; i < 6; ++i) {
            core::resetSession();
            core::session().setBusyTimeout(30000);
            core::opentable o;
            o.Activate();
        }
        core::resetSession();
        _exit(0);
    }
    gate.open();
    for (pid_t kid : takers) EXPECT_EQ(exitCodeOf(kid), 0);
    EXPECT_EQ(exitCodeOf(starter), 0);

    core::resetSession();
    run();
    engine::Session& s = core::session();
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Bank").toInt(), 2 * keys);
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT Id) FROM Bank").toInt(), 2 * keys);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM IdDbf").toInt(), 1);
    EXPECT_EQ(s.scalar("SELECT ID FROM IdDbf WHERE Programm = 'Public' AND Dbf = 'Bank'").toInt(), 2 * keys);
    EXPECT_FALSE(readLog(root).contains("readonly database")) << readLog(root).toStdString();
}

TEST_F(ConcurrentStart, TheStartUpFilesAreMadeInPlaceAndNeverReplaced)
{
    run();
    // What another workstation holds open: the files keep their identity across a new start,
    // and the rows written through the open connections are in the files a new start reads.
    const QStringList files{root + "TEMP/ArhQuorvel.db", root + "Customer.db", root + "IdDbf.db",
                            root + "DATE/Quorvel/imgDate.db"};
    QVector<qint64> inodes;
    for (const QString& f : files) inodes << qint64(inodeOf(f));
    ASSERT_NE(core::NewRecord("Person"), 0);
    core::resetSession();
    engine::Session held;
    engine::Alias* list = held.useFree(files.at(0), "ListArh");
    ASSERT_NE(list, nullptr);
    run();
    for (int i = 0; i < files.size(); ++i) EXPECT_EQ(qint64(inodeOf(files.at(i))), inodes.at(i)) << files.at(i).toStdString();
    // The list was rebuilt in place: the held connection sees this run's rows, once each.
    bool ok = false;
    EXPECT_EQ(held.scalar("SELECT count(*) FROM ArhQuorvel", {}, &ok).toInt(), 2) << held.lastError().toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(core::session().scalar("SELECT ID FROM IdDbf WHERE Dbf = 'Person'").toInt(), 1);
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Customer").toInt(), 1);
}

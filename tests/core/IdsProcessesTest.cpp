// Two workstations taking new keys on one table at once: every row gets a key of its own and the
// counter row is neither lost nor doubled.
#include "DataAccessTestFixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using datatest::DataTest;

namespace {

// One workstation: opens the folder as the opener does and takes `keys` new keys; exit code 0
// when every call gave a key.
[[noreturn]] void workstation(const QString& root, int keys)
{
    int failures = 0;
    {
        core::resetSession();
        Session& s = core::session();
        s.setBusyTimeout(30000);
        core::installCommitHook(s);
        if (!s.openContainer(root + "/Quorvel.db", "Quorvel")) _exit(2);
        Alias* id = s.useFree(core::freeTablePath(root, "IdDbf"), "IdDbf");
        if (!id) _exit(3);
        id->setBuffering(Buffering::OptimisticRow);
        if (!s.useFree(core::freeTablePath(root + "/TEMP", "ArhQuorvel"), "ListArh")) _exit(4);
        Alias* t = s.use("Protokol");
        if (!t) _exit(5);
        t->setBuffering(Buffering::OptimisticRow);
        for (int i = 0; i < keys; ++i)
            if (core::NewRecord("Protokol", "", 0, "Name", QStringLiteral("'%1'").arg(getpid())) == 0)
                ++failures;
        core::resetSession();
    }
    _exit(failures == 0 ? 0 : 1);
}

class IdsProcesses : public DataTest
{
};

} // namespace

TEST_F(IdsProcesses, TwoWorkstationsTakingAThousandKeysEachNeverShareOne)
{
    table("Protokol", townSchema());
    core::resetSession(); // nothing of this process stays open across the fork
    const int keys = 1000;
    pid_t kids[2];
    for (pid_t& kid : kids) {
        kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) workstation(dir.path(), keys);
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Session s;
    ASSERT_TRUE(s.openContainer(dir.filePath("Quorvel.db"), "Quorvel"));
    ASSERT_TRUE(s.useFree(idDbfPath(), "IdDbf"));
    bool ok = false;
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Protokol", {}, &ok).toInt(), 2 * keys);
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT Id) FROM Protokol", {}, &ok).toInt(), 2 * keys);
    EXPECT_EQ(s.scalar("SELECT max(Id) FROM Protokol", {}, &ok).toInt(), 2 * keys);
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT Name) FROM Protokol", {}, &ok).toInt(), 2);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM IdDbf", {}, &ok).toInt(), 1);
    EXPECT_EQ(
        s.scalar("SELECT ID FROM IdDbf WHERE Programm = 'Protokol' AND Dbf = 'Protokol'", {}, &ok).toInt(),
        2 * keys);
}

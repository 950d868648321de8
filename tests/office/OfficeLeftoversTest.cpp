// The office keeps its profile, pipes and temporary files in a folder of the program's own, and
// nothing of it stays in the temporary folder once the program ends, also after a killed office.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace officetest;

namespace {

// The processes of the office's process group.
QList<pid_t> officeProcesses(pid_t group)
{
    QList<pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const pid_t pid = e.toInt(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group) out << pid;
    }
    return out;
}

// The paths of the Unix sockets that the processes hold open.
QStringList socketPaths(const QList<pid_t>& pids)
{
    QSet<QByteArray> inodes;
    for (const pid_t pid : pids) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char link[64] = {};
            const ssize_t n =
                readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link - 1);
            const QByteArray raw(link, n > 0 ? n : 0);
            if (raw.startsWith("socket:[")) inodes.insert(raw.mid(8, raw.size() - 9));
        }
    }
    QStringList paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly)) return paths;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 8 && inodes.contains(f[6])) paths << QString::fromLocal8Bit(f[7]);
    }
    return paths;
}

// The office's things in a folder: its pipes and its temporary folders.
QStringList officeTraces(const QString& dir)
{
    return QDir(dir).entryList(
        {QStringLiteral("OSL_PIPE_*"), QStringLiteral("lu*.tmp"), QStringLiteral("quorvel-office-*")},
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The socket files some live process listens on (other offices of tests running beside this one).
QSet<QString> listenedSockets()
{
    QSet<QString> out;
    QFile f(QStringLiteral("/proc/net/unix"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at >= 0) out.insert(QFileInfo(QString::fromUtf8(line.mid(at).trimmed())).fileName());
    }
    return out;
}

} // namespace

TEST(OfficeLeftovers, PipesAndTemporaryFilesStayInTheProgramsFolder)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    office::Session& session = office::Session::instance();
    office::shutdownOffice();

    ASSERT_TRUE(office::WordCreate());
    const QString folder = session.folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("quorvel-office-")));

    // The pipes the office listens on are listed in the folder, to go with it; its temporary files
    // are in the folder.
    const QStringList sockets =
        socketPaths(officeProcesses(session.officePid())).filter(QStringLiteral("OSL_PIPE_"));
    ASSERT_FALSE(sockets.isEmpty());
    QFile list(folder + QStringLiteral("/pipes"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList listed = QString::fromLocal8Bit(list.readAll()).split(QLatin1Char('\n'));
    for (const QString& path : sockets)
        EXPECT_TRUE(listed.contains(path)) << path.toStdString();
    EXPECT_EQ(officeTraces(folder + QStringLiteral("/tmp"))
                  .filter(QRegularExpression(QStringLiteral("^lu.*\\.tmp$")))
                  .size(),
              1);
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Отмена")));

    // A killed office leaves its things behind; they go before the next office starts.
    ::kill(-session.officePid(), SIGKILL);
    for (int i = 0; i < 250 && session.alive(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(office::WordCreate());
    EXPECT_EQ(session.folder(), folder);
    EXPECT_EQ(officeTraces(folder + QStringLiteral("/tmp")).size(), 1);
    // The new office on the same profile takes the same single-instance pipe; the rest are gone.
    const QStringList second =
        socketPaths(officeProcesses(session.officePid())).filter(QStringLiteral("OSL_PIPE_"));
    for (const QString& path : sockets) {
        if (!second.contains(path)) {
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        }
    }
    EXPECT_NE(second, sockets);
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Отмена")));

    // The end of the office removes the whole folder, with a killed office as well.
    office::shutdownOffice();
    EXPECT_FALSE(QFileInfo::exists(folder));
    for (const QString& path : second)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    ASSERT_TRUE(office::ExcelCreate());
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Отмена")));
    const QString another = session.folder();
    EXPECT_TRUE(QFileInfo(another).isDir());
    const QStringList third =
        socketPaths(officeProcesses(session.officePid())).filter(QStringLiteral("OSL_PIPE_"));
    ::kill(-session.officePid(), SIGKILL);
    office::shutdownOffice();
    EXPECT_FALSE(QFileInfo::exists(another));
    for (const QString& path : third)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
}

TEST(OfficeLeftovers, NothingStaysInTheTemporaryFolderAfterTheProgram)
{
    requireOffice();
    // Other programs share /tmp: the run below gets a temporary folder of its own, and in /tmp only
    // pipes named after its process would be its own.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QStringList tmpBefore = officeTraces(QStringLiteral("/tmp"));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    // Offices killed in the middle of a fill and after a deadline, then the program's ordinary end.
    run.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
              {QStringLiteral("--gtest_filter=OfficeFailure.KilledInTheMiddleOfAFill:OfficeFailure."
                              "HungOfficeGivesUpAtTheDeadline")});
    ASSERT_TRUE(run.waitForStarted());
    const qint64 child = run.processId();
    ASSERT_TRUE(run.waitForFinished(180000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().right(2000).toStdString();

    EXPECT_EQ(officeTraces(temp.path()), QStringList()) << temp.path().toStdString();
    // The office's pipes in /tmp: those named after the program and the single-instance pipes of
    // profiles in the program's temporary folder (new ones, other programs' pipes aside).
    // A pipe that a live process still listens on belongs to an office of another test running now.
    const QSet<QString> live = listenedSockets();
    QStringList added;
    for (const QString& name : officeTraces(QStringLiteral("/tmp")))
        if (!tmpBefore.contains(name) && !live.contains(name) &&
            (name.contains(QStringLiteral("_%1_").arg(child)) || name.contains(QStringLiteral("SingleOfficeIPC"))))
            added << name;
    EXPECT_EQ(added, QStringList());
}

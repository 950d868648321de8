/*
 * Runs an office process of its own and executes jobs against it over a UNO bridge, one at a time,
 * on a dedicated thread. A call to run() queues a task, which starts the office if it is not
 * alive, runs the job and sorts its failure, while the caller waits with a time limit. When the
 * limit passes, the caller kills the office's process group, which should free the blocked call; a
 * thread that still does not return is left behind and replaced. The process id and the bridge
 * flag are shared between the threads, and alive() is read from them. Shutdown closes the
 * documents, ends the process and then removes its folder and pipes.
 */
#include "office/Session.h"

#include "office/Uno.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The environment that spawn() copies for the office; POSIX leaves its declaration to the program.
extern char** environ;

namespace office {

using namespace css;
using css::uno::Reference;

namespace {

// How long run() waits for a task to come back once its office has been killed, before it gives up
// the thread.
constexpr int kGraceAfterKillMs = 10000;

// Used when the options name no program.
const char* const kDefaultProgram = QUORVEL_LO_PROGRAM_DIR "/soffice";

// The parent of the program's own office folders.
QString folderParent()
{
    return QDir::tempPath();
}

// The file in the program's folder that lists the pipes of its office.
QString pipeList(const QString& folder)
{
    // The list lies inside the folder, so it has to be read before the folder is removed.
    return folder + QStringLiteral("/pipes");
}

// The office makes its pipes in /tmp whatever its environment says, and leaves them there when it is
// killed: the pipes listed for a folder are removed with it.
void removePipes(const QString& folder)
{
    QFile list(pipeList(folder));
    if (!list.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& path : list.readAll().split('\n')) {
        struct stat st;
        // Only an absolute path that is itself a socket is deleted. lstat does not follow links,
        // so a link or an ordinary file under a listed name stays.
        if (path.startsWith('/') && ::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.constData());
    }
    list.close();
    list.remove();
}

// The paths of the pipes that the processes of a process group listen on, read from /proc: the
// connection pipe named by this program and the office's own single-instance pipe.
QStringList pipesOfGroup(pid_t group)
{
    // Done in two passes: first the socket inodes held by the group's processes, then the paths
    // that the kernel's socket table gives for those inodes. It has to run while the processes
    // live, since their /proc entries go with them.
    QSet<QByteArray> inodes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        if (!ok || getpgid(pid) != group)
            continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
        // Sockets are not ordinary files, and QDir lists them only with the System filter.
        for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char link[64] = {};
            const ssize_t n = readlink(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), link, sizeof link - 1);
            const QByteArray target(link, n > 0 ? n : 0);
            // The link reads "socket:[12345]". Eight characters stand before the number and one
            // behind it, so mid(8, 14 - 9) leaves "12345".
            if (target.startsWith("socket:["))
                inodes.insert(target.mid(8, target.size() - 9));
        }
    }
    QStringList paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The seventh column is the inode and the eighth the path. A socket without a name has no
        // eighth column, hence the check of the size.
        if (f.size() >= 8 && inodes.contains(f[6]) && f[7].startsWith('/') && f[7].contains("OSL_PIPE_"))
            paths << QFile::decodeName(f[7]);
    }
    paths.removeDuplicates();
    return paths;
}

// Folders left behind by programs that did not end cleanly: removed, with their office's pipes, when
// their process is gone.
void removeStaleProfiles()
{
    QDir tmp(folderParent());
    const QStringList names = tmp.entryList({QStringLiteral("quorvel-office-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // The process id is the third part of the name: "quorvel-office-1234-0a1b2c3d" gives
        // "1234".
        const QString pidText = name.section(QLatin1Char('-'), 2, 2);
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        // A folder is kept when its name holds no number, when it is this program's own, or when a
        // process with that id exists.
        if (!ok || pid == getpid() || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            continue;
        removePipes(tmp.filePath(name));
        QDir(tmp.filePath(name)).removeRecursively();
    }
}

// A new profile that already knows the installed version, so the office skips its first-start work
// and shows no tips, no "what's new" bar and no format warnings in a visible window.
bool seedProfile(const QString& dir)
{
    if (!QDir().mkpath(dir + QStringLiteral("/user")))
        return false;
    QFile file(dir + QStringLiteral("/user/registrymodifications.xcu"));
    // A profile from an earlier start of the same program is used again as it stands.
    if (file.exists())
        return true;
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The values go into the XML as they are, so they must not contain characters that XML would
    // need escaped.
    auto item = [](const char* path, const char* prop, const char* value) {
        return QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\" oor:op=\"fuse\"><value>%3</value></prop>"
                              "</item>\n")
            .arg(QLatin1String(path), QLatin1String(prop), QLatin1String(value));
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                 "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    if (*QUORVEL_LO_VERSION)
        xml += item("/org.openoffice.Setup/Product", "ooSetupLastVersion", QUORVEL_LO_VERSION);
    xml += item("/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true");
    // Documents in Russian: decimal commas, Russian dates and spelling.
    xml += item("/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ru-RU");
    xml += item("/org.openoffice.Office.Linguistic/General", "DefaultLocale", "ru-RU");
    xml += item("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false");
    xml += item("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    xml += item("/org.openoffice.Office.Common/Save/Document", "WarnAlienFormat", "false");
    // Neither timed saving nor recovery data is wanted, as the office is often ended by a kill and
    // its profile lasts no longer than this program.
    xml += item("/org.openoffice.Office.Common/Save/Document", "AutoSave", "false");
    xml += item("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
    xml += item("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3");
    xml += QStringLiteral("</oor:items>\n");
    return file.write(xml.toUtf8()) > 0;
}

bool displayPresent()
{
    // Qt's offscreen platform counts as no display even when DISPLAY is set.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Starts the office in a process group of its own that dies with the thread that forked it; extra
// holds the variables ("NAME=value") set for it over the program's own.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra)
{
    // Both pointer arrays are built before the fork. In a program with several threads the child
    // may call only async-signal-safe functions until execve, and allocating memory is not one of
    // them.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // startOffice() sets this variable for the UNO bootstrap of this program, and the office
        // must not inherit it.
        if (std::strncmp(*e, "URE_BOOTSTRAP=", 14) == 0)
            continue;
        bool replaced = false;
        // The comparison covers the name with its equals sign, so "TMPDIR=/x" replaces TMPDIR but
        // not TMPDIRECTORY. Every entry of extra must contain that sign, or a length of 0 would
        // match every variable.
        for (const std::string& x : extra)
            replaced = replaced || std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0;
        if (!replaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    // The pointers refer to the strings in env, which must not grow or change from here on.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Taken before the fork, so that the child can compare it with its parent later.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is set here and again in the parent, since either may run first. Whichever
        // does, a kill of the group works as soon as spawn() returns.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come, so the child
        // ends itself.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Everything above the standard streams is closed, so the office does not hold this
        // program's files and sockets open.
        close_range(3, UINT_MAX, 0);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed; the parent then sees exit code 127.
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// Reports the end of the bridge at once: the office died or was killed.
class BridgeListener : public cppu::WeakImplHelper1<lang::XEventListener> {
public:
    // The pointers are not owned. They lead into the Session, which is never destroyed, so a late
    // call still finds them valid.
    BridgeListener(std::atomic<bool>* down, std::atomic<int>* generation, int mine)
        : down_(down), generation_(generation), mine_(mine)
    {
    }
    void SAL_CALL disposing(const lang::EventObject&) override
    {
        // A bridge that goes down after a newer office has started carries an older number and
        // must not mark the new one as dead.
        if (generation_->load() == mine_)
            down_->store(true);
    }

private:
    std::atomic<bool>* down_;
    std::atomic<int>* generation_;
    int mine_;
};

// Lists the pipes of the office in the program's folder: the known ones and those it listens on.
void recordPipes(const QString& folder, QStringList known, pid_t group = 0)
{
    // Group 0 means that no process exists yet, and only the known paths are written.
    if (group > 0)
        known += pipesOfGroup(group);
    known.removeDuplicates();
    QFile list(pipeList(folder));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write(QFile::encodeName(known.join(QLatin1Char('\n'))));
}

// One piece of work for the office thread, shared by the caller and the worker so that it outlives
// a caller who stops waiting. Its function must deal with its own exceptions, since loop() catches
// none and one leaving the thread would end the program.
struct Task {
    std::function<void()> fn;
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m and tested in the wait, so a caller who begins to wait after the notification
    // still sees the end.
    bool done = false;
};

} // namespace

// The office thread: runs tasks one at a time. It lives as long as the program, since the office
// process is tied to the thread that forked it.
struct Session::Worker {
    // Guards queue and stop; each task has a lock of its own for its end.
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Task>> queue;
    bool stop = false;
    std::thread thread;

    static std::shared_ptr<Worker> start()
    {
        auto w = std::make_shared<Worker>();
        // The thread holds a reference to its Worker, so the queue and locks stay valid when the
        // session drops a detached worker.
        w->thread = std::thread([w] { w->loop(); });
        return w;
    }
    void loop()
    {
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(m);
                cv.wait(lock, [this] { return stop || !queue.empty(); });
                // Stop alone does not end the loop: tasks already queued are run first.
                if (queue.empty())
                    return;
                task = queue.front();
                queue.pop_front();
            }
            // Run without the queue's lock, so that post() never waits for a running task.
            task->fn();
            std::lock_guard lock(task->m);
            task->done = true;
            task->cv.notify_all();
        }
    }
    void post(const std::shared_ptr<Task>& task)
    {
        std::lock_guard lock(m);
        queue.push_back(task);
        cv.notify_one();
    }
    void finish()
    {
        {
            std::lock_guard lock(m);
            stop = true;
            cv.notify_one();
        }
        // The lock is released before the join, because loop() needs it to see the stop. This must
        // not be called on the office thread, which cannot join itself.
        if (thread.joinable())
            thread.join();
    }
};

// What belongs to the running office; touched on the office thread only.
struct Session::State {
    // This program's own UNO context, made once and kept over restarts of the office.
    Reference<uno::XComponentContext> local;
    Reference<lang::XComponent> bridge;
    OfficeConnection conn;
    // The folder that holds the profile, the temporary files and the pipe list, rather than the
    // profile directory itself. Empty until the first start.
    QString profile;
    // Numbers the starts, as part of the pipe name.
    int pipeCount = 0;
};

Session& Session::instance()
{
    // Never destroyed: the office is ended by the exit hook, before the UNO libraries unload.
    static Session* session = new Session;
    return *session;
}

bool Session::installed() const
{
    const QString program = options_.officeProgram.isEmpty() ? QString::fromUtf8(kDefaultProgram)
                                                            : options_.officeProgram;
    return QFileInfo(program).isExecutable();
}

bool Session::visible() const
{
    switch (options_.display) {
    case SessionOptions::Display::Headless:
        return false;
    case SessionOptions::Display::Visible:
        return true;
    // Auto is decided from the environment at each call.
    case SessionOptions::Display::Auto:
        break;
    }
    return displayPresent();
}

QString Session::folder() const
{
    // Empty before the first start and again after shutdown.
    return state_ ? state_->profile : QString();
}

bool Session::alive() const
{
    // Tells what has been noticed so far: a process that has just died may still count as alive
    // until the bridge reports it or run() checks.
    return pid_.load() != 0 && !bridgeDown_.load();
}

void Session::kill()
{
    // Called from the waiting thread while the office thread hangs in a call. The id is left in
    // place, so that the process can still be collected by reap(), processRunning() or
    // stopOffice().
    const pid_t pid = pid_.load();
    bridgeDown_ = true;
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}

void Session::reap()
{
    // The exchange hands the id to one caller only, so no two of them wait for the same process.
    const pid_t pid = pid_.exchange(0);
    // With an id of 0 the kill below would reach this program's own process group.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool Session::processRunning()
{
    // Asks without blocking, and collects the process when it has ended. ECHILD means it was
    // collected elsewhere, which counts as ended too.
    const pid_t pid = pid_.load();
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return true;
    if (r == pid || (r < 0 && errno == ECHILD)) {
        ::kill(-pid, SIGKILL); // the office binary may outlive its launcher
        pid_ = 0;
    }
    return false;
}

void Session::stopOffice(int waitMs)
{
    const pid_t pid = pid_.load();
    if (pid <= 0)
        return;
    // The office gets waitMs to end by itself, looked at every 20 ms, and is killed after that.
    // With 0 it is killed at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL); // the office binary may outlive its launcher
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reap();
}

bool Session::startOffice(QString* error)
{
    // An office that dies while a call is being written to its socket must give that call an
    // error, not end this program with SIGPIPE.
    static const bool pipeIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    Q_UNUSED(pipeIgnored);
    State& st = *state_;
    // The session counts as down until the very end of a start, and references to the old office
    // are dropped before its process is collected. A start that fails halfway is therefore begun
    // anew by the next run().
    bridgeDown_ = true;
    st.conn = {};
    st.bridge.clear();
    reap();

    if (!installed()) {
        *error = QStringLiteral("LibreOffice не установлен");
        return false;
    }
    if (!st.local.is()) {
        // The bootstrap reads this variable, so it has to be set before the call below.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" QUORVEL_LO_PROGRAM_DIR "/fundamentalrc", 1);
        st.local = cppu::defaultBootstrap_InitialComponentContext();
    }
    // The folder is chosen once and kept for later starts; leftovers of other programs are cleared
    // at the same moment.
    if (st.profile.isEmpty()) {
        removeStaleProfiles();
        st.profile = folderParent() + QStringLiteral("/quorvel-office-%1-%2")
                                          .arg(getpid())
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    }
    // The profile and the temporary files of the office stay in the program's folder, its pipes are
    // listed there; what a killed office left goes before the next one starts.
    const QString profile = st.profile + QStringLiteral("/profile");
    const QString temp = st.profile + QStringLiteral("/tmp");
    removePipes(st.profile);
    QDir(temp).removeRecursively();
    if (!seedProfile(profile) || !QDir().mkpath(temp)) {
        *error = QStringLiteral("Не удалось создать профиль LibreOffice в ") + st.profile;
        return false;
    }

    // Process id, start number and eight hexadecimal digits, as in "quorvel_4321_1_0a1b2c3d", keep
    // the name apart from those of other programs and earlier starts.
    const QString pipe = QStringLiteral("quorvel_%1_%2_%3")
                             .arg(getpid())
                             .arg(++st.pipeCount)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString program = options_.officeProgram.isEmpty() ? QString::fromUtf8(kDefaultProgram)
                                                            : options_.officeProgram;
    std::vector<std::string> args{program.toStdString()};
    if (!visible())
        args.emplace_back("--headless");
    for (const char* a : {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck", "--nofirststartwizard"})
        args.emplace_back(a);
    // The pipe name, the protocol and the object name must match those used for connecting below.
    args.push_back(("--accept=pipe,name=" + pipe + QStringLiteral(";urp;StarOffice.ComponentContext")).toStdString());
    args.push_back(("-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded)).toStdString());

    // The connection pipe is known before the office makes it, so that it goes even if the office is
    // killed while it starts.
    const QStringList known{QStringLiteral("/tmp/OSL_PIPE_%1_").arg(getuid()) + pipe,
                            QStringLiteral("/var/tmp/OSL_PIPE_%1_").arg(getuid()) + pipe};
    recordPipes(st.profile, known);
    // This has to happen on the office thread: the child gets its end signal when the thread that
    // forked it ends.
    const pid_t pid = spawn(args, {"TMPDIR=" + temp.toStdString()});
    if (pid <= 0) {
        *error = QStringLiteral("Не удалось запустить LibreOffice");
        return false;
    }
    pid_ = pid;

    Reference<connection::XConnector> connector = connection::Connector::create(st.local);
    Reference<connection::XConnection> conn;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    const rtl::OUString where = ou(QStringLiteral("pipe,name=") + pipe);
    // Until the office has made its pipe each attempt fails with NoConnectException, and is
    // repeated every 20 ms. Other exceptions leave the method and are turned into an error by
    // run().
    while (!conn.is()) {
        try {
            conn = connector->connect(where);
        } catch (const connection::NoConnectException&) {
            int status = 0;
            // An office that ended early is reported without waiting for the time limit. The code
            // is 127 when the program could not be executed, and -1 when a signal ended it.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ::kill(-pid, SIGKILL);
                pid_ = 0;
                // An exit without an error means another office took over our profile.
                *error = QStringLiteral("LibreOffice завершился при запуске (код %1)")
                             .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
                return false;
            }
            if (std::chrono::steady_clock::now() > until) {
                // The pipes are looked up before the kill, because afterwards /proc no longer
                // shows who held them.
                recordPipes(st.profile, known, pid);
                reap();
                *error = QStringLiteral("LibreOffice не ответил при запуске");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Now that the office listens, the paths it really uses are added to the expected ones.
    recordPipes(st.profile, known, pid);
    // The new number is in force before the listener is attached, so from here on a late report
    // from an older bridge is ignored.
    const int gen = generation_.load() + 1;
    generation_ = gen;
    Reference<bridge::XBridgeFactory2> factory = bridge::BridgeFactory::create(st.local);
    Reference<bridge::XBridge> bridge = factory->createBridge(rtl::OUString(), ou(QStringLiteral("urp")), conn, nullptr);
    st.bridge.set(bridge, uno::UNO_QUERY_THROW);
    st.bridge->addEventListener(new BridgeListener(&bridgeDown_, &generation_, gen));
    st.conn.context.set(bridge->getInstance(ou(QStringLiteral("StarOffice.ComponentContext"))), uno::UNO_QUERY_THROW);
    st.conn.desktop = frame::Desktop::create(st.conn.context);
    // Set last, so that alive() turns true only with the context and the desktop in hand.
    bridgeDown_ = false;

    if (!exitHookInstalled_) {
        exitHookInstalled_ = true;
        // Registered once, after the first successful start. Exit handlers run in reverse order,
        // so this one comes before those registered earlier.
        std::atexit([] { Session::instance().shutdown(); });
    }
    return true;
}

bool Session::run(const std::function<void(const OfficeConnection&)>& job, int timeoutMs, QString* error,
                  RunFailure* failure, bool checkFirst)
{
    // Both are made on first use, and the worker again after a shutdown or after a thread was left
    // behind.
    if (!worker_)
        worker_ = Worker::start();
    if (!state_)
        state_ = std::make_shared<State>();
    const bool needsStart = !alive();
    // The task holds its own references to the state and the results. If the caller gives up, the
    // task can still finish without touching anything that is gone.
    auto st = state_;
    auto ok = std::make_shared<bool>(false);
    auto err = std::make_shared<QString>();
    auto kind = std::make_shared<RunFailure>(RunFailure::None);
    auto task = std::make_shared<Task>();
    task->fn = [this, st, job, ok, err, kind, checkFirst] {
        // An office that died without its bridge noticing yet is found out by its process or by one call.
        if (checkFirst && alive() && !processRunning())
            bridgeDown_ = true;
        // A cheap call across the bridge; if it throws, the office is started anew before the job
        // runs.
        if (checkFirst && alive()) {
            try {
                st->conn.context->getServiceManager();
            } catch (const uno::Exception&) {
                bridgeDown_ = true;
            }
        }
        if (!alive()) {
            bool started = false;
            try {
                started = startOffice(err.get());
            } catch (const uno::Exception& e) {
                *err = QStringLiteral("LibreOffice не запустился: ") + qs(e.Message);
            }
            // The job has not been touched in this case, and the failure kind tells a missing
            // program from one that would not start.
            if (!started) {
                *kind = installed() ? RunFailure::NotStarted : RunFailure::NotInstalled;
                return;
            }
        }
        try {
            const OfficeConnection conn = st->conn;
            // The job runs once and is not repeated after a failure, since part of its changes may
            // already be made.
            job(conn);
            *ok = true;
            return;
        } catch (const lang::DisposedException&) {
            bridgeDown_ = true;
            *err = QStringLiteral("Связь с LibreOffice прервана");
        } catch (const uno::Exception& e) {
            *err = qs(e.Message);
            if (err->isEmpty())
                *err = QStringLiteral("Ошибка LibreOffice");
        } catch (const std::exception& e) {
            *err = QString::fromLocal8Bit(e.what());
        } catch (...) {
            *err = QStringLiteral("Ошибка LibreOffice");
        }
        // A failure with the office gone is the office's, not the job's.
        if (bridgeDown_.load() || !processRunning()) {
            bridgeDown_ = true;
            *kind = RunFailure::Lost;
        } else {
            *kind = RunFailure::Job;
        }
    };
    worker_->post(task);

    // A start known to be needed gets its own time on top: a job limit of 60000 ms and a start
    // limit of 30000 ms allow 90000 ms in all.
    const int limit = timeoutMs + (needsStart ? options_.startTimeoutMs : 0);
    bool finished;
    {
        std::unique_lock lock(task->m);
        finished = task->cv.wait_for(lock, std::chrono::milliseconds(limit), [&] { return task->done; });
    }
    if (!finished) {
        // With the office dead, a call blocked on the bridge should return with an error and let
        // the task end.
        kill();
        std::unique_lock lock(task->m);
        if (!task->cv.wait_for(lock, std::chrono::milliseconds(kGraceAfterKillMs), [&] { return task->done; })) {
            // The call did not come back even with the office gone: leave that thread behind.
            lock.unlock();
            // The detached thread keeps its Worker and the old State through its own references.
            // The next run() gets a fresh worker and the new State made here.
            worker_->thread.detach();
            worker_.reset();
            state_ = std::make_shared<State>();
            state_->local = st->local;
            state_->profile = st->profile;
            // The jump keeps the new start numbers away from those the abandoned thread might
            // still use: after 3, the next start is 104.
            state_->pipeCount = st->pipeCount + 100;
        }
        // Rounded up to whole seconds, so 1500 ms reads as 2.
        if (error)
            *error = QStringLiteral("LibreOffice не ответил за %1 с").arg((limit + 999) / 1000);
        // A timeout is reported even if the job ended during the grace time, because its office
        // has been killed.
        if (failure)
            *failure = RunFailure::Timeout;
        return false;
    }
    // The caller's text is left as it was when the job succeeds.
    if (!*ok && error)
        *error = *err;
    if (failure)
        *failure = *ok ? RunFailure::None : *kind;
    return *ok;
}

void Session::shutdown()
{
    // May be called more than once: after the first time there is no worker, process or folder
    // left, and the rest does nothing.
    if (worker_ && state_) {
        auto st = state_;
        auto task = std::make_shared<Task>();
        task->fn = [this, st] {
            try {
                if (alive() && st->conn.desktop.is()) {
                    Reference<container::XEnumeration> docs =
                        st->conn.desktop->getComponents()->createEnumeration();
                    while (docs->hasMoreElements()) {
                        Reference<uno::XInterface> doc(docs->nextElement(), uno::UNO_QUERY);
                        Reference<util::XModifiable> modifiable(doc, uno::UNO_QUERY);
                        // Unsaved changes are dropped on purpose, so that closing does not stop to
                        // ask about them.
                        if (modifiable.is())
                            modifiable->setModified(false);
                        Reference<util::XCloseable> closeable(doc, uno::UNO_QUERY);
                        // A refusal to close throws, which skips the remaining documents and the
                        // terminate call; stopOffice() ends the process in that case.
                        if (closeable.is())
                            closeable->close(true);
                    }
                    st->conn.desktop->terminate();
                }
            } catch (...) {
            }
            bridgeDown_ = true;
            // The references are released here on the office thread, before the process is ended.
            st->conn = {};
            st->bridge.clear();
        };
        worker_->post(task);
        bool done;
        {
            std::unique_lock lock(task->m);
            // Five seconds for closing the documents; an office still busy after that is killed.
            done = task->cv.wait_for(lock, std::chrono::milliseconds(5000), [&] { return task->done; });
        }
        if (!done)
            kill();
        stopOffice(3000);
        // Joining is possible only when the task came back. A thread stuck in a call would hold up
        // the exit of the program, so it is detached.
        if (done)
            worker_->finish();
        else
            worker_->thread.detach();
        worker_.reset();
    } else {
        stopOffice(0);
    }
    // Done last, when the office can no longer write into the folder. The pipes go first, since
    // their list is inside it, and the cleared name makes a later start choose a new folder.
    if (state_ && !state_->profile.isEmpty()) {
        removePipes(state_->profile);
        QDir(state_->profile).removeRecursively();
        state_->profile.clear();
    }
}

} // namespace office

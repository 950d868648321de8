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
#include <QUrl>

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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace office {

using namespace css;
using css::uno::Reference;

namespace {

constexpr int kGraceAfterKillMs = 10000;

const char* const kDefaultProgram = QUORVEL_LO_PROGRAM_DIR "/soffice";

QString profileRoot()
{
    return QDir::tempPath() + QStringLiteral("/quorvel-office-");
}

// Profiles left behind by programs that did not end cleanly: removed when their process is gone.
void removeStaleProfiles()
{
    QDir tmp(QDir::tempPath());
    const QStringList names = tmp.entryList({QStringLiteral("quorvel-office-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString pidText = name.section(QLatin1Char('-'), 2, 2);
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok || pid == getpid() || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            continue;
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
    if (file.exists())
        return true;
    if (!file.open(QIODevice::WriteOnly))
        return false;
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
    xml += item("/org.openoffice.Office.Common/Save/Document", "AutoSave", "false");
    xml += item("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
    xml += item("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3");
    xml += QStringLiteral("</oor:items>\n");
    return file.write(xml.toUtf8()) > 0;
}

bool displayPresent()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Starts the office in a process group of its own that dies with the thread that forked it.
pid_t spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "URE_BOOTSTRAP=", 14) != 0)
            env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        close_range(3, UINT_MAX, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// Reports the end of the bridge at once: the office died or was killed.
class BridgeListener : public cppu::WeakImplHelper1<lang::XEventListener> {
public:
    BridgeListener(std::atomic<bool>* down, std::atomic<int>* generation, int mine)
        : down_(down), generation_(generation), mine_(mine)
    {
    }
    void SAL_CALL disposing(const lang::EventObject&) override
    {
        if (generation_->load() == mine_)
            down_->store(true);
    }

private:
    std::atomic<bool>* down_;
    std::atomic<int>* generation_;
    int mine_;
};

struct Task {
    std::function<void()> fn;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

} // namespace

// The office thread: runs tasks one at a time. It lives as long as the program, since the office
// process is tied to the thread that forked it.
struct Session::Worker {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Task>> queue;
    bool stop = false;
    std::thread thread;

    static std::shared_ptr<Worker> start()
    {
        auto w = std::make_shared<Worker>();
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
                if (queue.empty())
                    return;
                task = queue.front();
                queue.pop_front();
            }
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
        if (thread.joinable())
            thread.join();
    }
};

// What belongs to the running office; touched on the office thread only.
struct Session::State {
    Reference<uno::XComponentContext> local;
    Reference<lang::XComponent> bridge;
    OfficeConnection conn;
    QString profile;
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
    case SessionOptions::Display::Auto:
        break;
    }
    return displayPresent();
}

bool Session::alive() const
{
    return pid_.load() != 0 && !bridgeDown_.load();
}

void Session::kill()
{
    const pid_t pid = pid_.load();
    bridgeDown_ = true;
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}

void Session::reap()
{
    const pid_t pid = pid_.exchange(0);
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void Session::stopOffice(int waitMs)
{
    const pid_t pid = pid_.load();
    if (pid <= 0)
        return;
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
    State& st = *state_;
    bridgeDown_ = true;
    st.conn = {};
    st.bridge.clear();
    reap();

    if (!installed()) {
        *error = QStringLiteral("LibreOffice не установлен");
        return false;
    }
    if (!st.local.is()) {
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" QUORVEL_LO_PROGRAM_DIR "/fundamentalrc", 1);
        st.local = cppu::defaultBootstrap_InitialComponentContext();
    }
    if (st.profile.isEmpty()) {
        removeStaleProfiles();
        st.profile = profileRoot() + QStringLiteral("%1-%2").arg(getpid()).arg(QRandomGenerator::global()->generate(), 8,
                                                                               16, QLatin1Char('0'));
    }
    if (!seedProfile(st.profile)) {
        *error = QStringLiteral("Не удалось создать профиль LibreOffice в ") + st.profile;
        return false;
    }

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
    args.push_back(("--accept=pipe,name=" + pipe + QStringLiteral(";urp;StarOffice.ComponentContext")).toStdString());
    args.push_back(("-env:UserInstallation=" + QUrl::fromLocalFile(st.profile).toString(QUrl::FullyEncoded)).toStdString());

    const pid_t pid = spawn(args);
    if (pid <= 0) {
        *error = QStringLiteral("Не удалось запустить LibreOffice");
        return false;
    }
    pid_ = pid;

    Reference<connection::XConnector> connector = connection::Connector::create(st.local);
    Reference<connection::XConnection> conn;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    const rtl::OUString where = ou(QStringLiteral("pipe,name=") + pipe);
    while (!conn.is()) {
        try {
            conn = connector->connect(where);
        } catch (const connection::NoConnectException&) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ::kill(-pid, SIGKILL);
                pid_ = 0;
                // An exit without an error means another office took over our profile.
                *error = QStringLiteral("LibreOffice завершился при запуске (код %1)")
                             .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
                return false;
            }
            if (std::chrono::steady_clock::now() > until) {
                reap();
                *error = QStringLiteral("LibreOffice не ответил при запуске");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const int gen = generation_.load() + 1;
    generation_ = gen;
    Reference<bridge::XBridgeFactory2> factory = bridge::BridgeFactory::create(st.local);
    Reference<bridge::XBridge> bridge = factory->createBridge(rtl::OUString(), ou(QStringLiteral("urp")), conn, nullptr);
    st.bridge.set(bridge, uno::UNO_QUERY_THROW);
    st.bridge->addEventListener(new BridgeListener(&bridgeDown_, &generation_, gen));
    st.conn.context.set(bridge->getInstance(ou(QStringLiteral("StarOffice.ComponentContext"))), uno::UNO_QUERY_THROW);
    st.conn.desktop = frame::Desktop::create(st.conn.context);
    bridgeDown_ = false;

    if (!exitHookInstalled_) {
        exitHookInstalled_ = true;
        std::atexit([] { Session::instance().shutdown(); });
    }
    return true;
}

bool Session::run(const std::function<void(const OfficeConnection&)>& job, int timeoutMs, QString* error)
{
    if (!worker_)
        worker_ = Worker::start();
    if (!state_)
        state_ = std::make_shared<State>();
    const bool needsStart = !alive();
    auto st = state_;
    auto ok = std::make_shared<bool>(false);
    auto err = std::make_shared<QString>();
    auto task = std::make_shared<Task>();
    task->fn = [this, st, job, ok, err] {
        try {
            if (!alive() && !startOffice(err.get()))
                return;
            const OfficeConnection conn = st->conn;
            job(conn);
            *ok = true;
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
    };
    worker_->post(task);

    const int limit = timeoutMs + (needsStart ? options_.startTimeoutMs : 0);
    bool finished;
    {
        std::unique_lock lock(task->m);
        finished = task->cv.wait_for(lock, std::chrono::milliseconds(limit), [&] { return task->done; });
    }
    if (!finished) {
        kill();
        std::unique_lock lock(task->m);
        if (!task->cv.wait_for(lock, std::chrono::milliseconds(kGraceAfterKillMs), [&] { return task->done; })) {
            // The call did not come back even with the office gone: leave that thread behind.
            lock.unlock();
            worker_->thread.detach();
            worker_.reset();
            state_ = std::make_shared<State>();
            state_->local = st->local;
            state_->profile = st->profile;
            state_->pipeCount = st->pipeCount + 100;
        }
        if (error)
            *error = QStringLiteral("LibreOffice не ответил за %1 с").arg((limit + 999) / 1000);
        return false;
    }
    if (!*ok && error)
        *error = *err;
    return *ok;
}

void Session::shutdown()
{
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
                        if (modifiable.is())
                            modifiable->setModified(false);
                        Reference<util::XCloseable> closeable(doc, uno::UNO_QUERY);
                        if (closeable.is())
                            closeable->close(true);
                    }
                    st->conn.desktop->terminate();
                }
            } catch (...) {
            }
            bridgeDown_ = true;
            st->conn = {};
            st->bridge.clear();
        };
        worker_->post(task);
        bool done;
        {
            std::unique_lock lock(task->m);
            done = task->cv.wait_for(lock, std::chrono::milliseconds(5000), [&] { return task->done; });
        }
        if (!done)
            kill();
        stopOffice(3000);
        if (done)
            worker_->finish();
        else
            worker_->thread.detach();
        worker_.reset();
    } else {
        stopOffice(0);
    }
    if (state_ && !state_->profile.isEmpty()) {
        QDir(state_->profile).removeRecursively();
        state_->profile.clear();
    }
}

} // namespace office

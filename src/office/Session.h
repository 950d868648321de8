#pragma once
// The program's one LibreOffice session: a private office process started on first use, the UNO
// bridge to it, and the office thread on which every remote call runs under a deadline.
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace office {

namespace css = com::sun::star;

// Limits and choices of the session; tests shorten the deadlines and force a headless office.
struct SessionOptions {
    int startTimeoutMs = 60000;  // office start and connection
    int loadTimeoutMs = 120000;  // loading a template, saving, printing
    int callTimeoutMs = 30000;   // any other call
    enum class Display { Auto, Headless, Visible } display = Display::Auto;
    QString officeProgram;       // the soffice script; empty = the installed one
    QString printToFile;         // when set, printing writes PostScript to this file instead of a printer
};

// Why a run gave false.
enum class RunFailure {
    None,
    NotInstalled, // no office program
    NotStarted,   // the office did not start or did not answer its start
    Lost,         // the office died or was killed during the job
    Timeout,      // the job overran its deadline; the office was killed
    Job,          // the job failed while the office ran on
};

// What a job on the office thread sees of the running office.
struct OfficeConnection {
    css::uno::Reference<css::uno::XComponentContext> context;
    css::uno::Reference<css::frame::XDesktop2> desktop;
};

class Session {
public:
    static Session& instance();

    SessionOptions& options() { return options_; }

    // Whether the office program is installed at all.
    bool installed() const;
    // True when the office display is visible (a GUI office), false when it runs headless.
    bool visible() const;

    // Runs job on the office thread, starting (or restarting) the office first when it is not running.
    // Any exception the job throws becomes the error text; an overrun kills the office. True on success.
    // With checkFirst, an office that died unnoticed is found out before the job and a new one started.
    bool run(const std::function<void(const OfficeConnection&)>& job, int timeoutMs, QString* error,
             RunFailure* failure = nullptr, bool checkFirst = false);

    // Whether the office is running and the bridge to it is up.
    bool alive() const;
    // Counts office starts, so a caller can tell that its document belongs to an office that is gone.
    int generation() const { return generation_.load(); }
    // The process id of the running office (0 when none); tests use it to kill or stop the office.
    pid_t officePid() const { return pid_.load(); }

    // The program's own folder of the office: its profile, its pipes and its temporary files; removed
    // when the office ends. Empty before the first start.
    QString folder() const;

    // Closes every document and ends the office; safe to call when nothing runs.
    void shutdown();
    // Kills the office's process group at once (a deadline overran).
    void kill();

private:
    Session() = default;
    struct Worker;
    struct State;

    bool startOffice(QString* error);
    void stopOffice(int waitMs);
    void reap();
    bool processRunning();

    SessionOptions options_;
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<State> state_;
    std::atomic<pid_t> pid_{0};
    std::atomic<int> generation_{0};
    std::atomic<bool> bridgeDown_{true};
    bool exitHookInstalled_ = false;
};

} // namespace office

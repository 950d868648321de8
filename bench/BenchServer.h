#pragma once
// What the server benchmarks share: a private MariaDB of their own (a data folder in a temporary
// directory, a Unix socket, no TCP port, started and stopped through the tests' script) and a data
// folder for the program's own cursors.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/server/OdbcServer.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace benchserver {

inline QString script()
{
    const QString env = qEnvironmentVariable("QUORVEL_SOURCE_DIR");
    if (!env.isEmpty()) return env + QStringLiteral("/tests/server/private-mariadb.sh");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/server/private-mariadb.sh");
}

inline QString driver()
{
    for (const QString& p : {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"),
                             QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so"),
                             QStringLiteral("/usr/lib64/libmaodbc.so")})
        if (QFileInfo::exists(p)) return p;
    return QStringLiteral("libmaodbc.so");
}

// The server in `TEMP/<name>-<pid>`, stopped when the object goes.
class PrivateServer
{
  public:
    explicit PrivateServer(const QString& name)
        : dir_(QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(QCoreApplication::applicationPid()))
    {
        started_ = QProcess::execute(QStringLiteral("/bin/sh"), {script(), QStringLiteral("start"), dir_}) == 0;
    }
    ~PrivateServer() { QProcess::execute(QStringLiteral("/bin/sh"), {script(), QStringLiteral("stop"), dir_}); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool started() const { return started_; }
    // The connection string of the administrator, without a database.
    QString base() const
    {
        return QStringLiteral("DRIVER=%1;SOCKET=%2;UID=root;PWD={}")
            .arg(core::odbcBraced(driver()), core::odbcBraced(dir_ + QStringLiteral("/sock")));
    }
    QString connection(const QString& database) const
    {
        return base() + QStringLiteral(";DATABASE=%1;CHARSET=utf8mb4").arg(database);
    }

  private:
    QString dir_;
    bool started_ = false;
};

// A fresh program state over a data folder of its own, for the cursors the reads fill.
inline void openLocalData(const QTemporaryDir& data)
{
    core::closeSqlErrorLog();
    core::resetSession();
    core::globals().reset();
    core::globals().pcPath = data.path() + QStringLiteral("/");
    engine::Session& s = core::session();
    const QString container = data.filePath(QStringLiteral("Quorvel.db"));
    engine::Session::createContainerFile(container);
    s.openContainer(container, QStringLiteral("Quorvel"));
}

} // namespace benchserver

/*
 * Gives the server tests a MariaDB to talk to, ODBC connection strings for it, and a throw-away
 * database per ServerDatabase object. The strings and ServerDatabase find the server through
 * socketPath(), which takes the fixture's socket when it exists and otherwise starts one server
 * that the rest of the process shares. ServerDatabase connects as root, creates and selects its
 * database, loads the schema, and sets ok_ only after the last step, so a test must check ok()
 * first.
 */
#include "ServerTestSupport.h"

#include "core/server/ServerSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

namespace servertest {
namespace {

QString script()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/server/private-mariadb.sh");
}

bool runScript(const QString& action, const QString& dir, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{script(), action, dir};
    // A server this process starts goes with it, however the process ends.
    if (action == QLatin1String("start")) args << QString::number(QCoreApplication::applicationPid());
    p.start(QStringLiteral("/bin/sh"), args);
    // waitForFinished() is false both when the shell could not be started and when 60 seconds ran
    // out; the text handed back is what was written until then and may be empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// The server this process started when no fixture gave one; stopped at the end of the process.
struct OwnServer
{
    QString dir;
    bool started = false;
    QString error;
    ~OwnServer()
    {
        if (started) stopServer(dir);
    }
};

OwnServer& ownServer()
{
    static OwnServer s;
    return s;
}

QString sqlText(const QString& s)
{
    // A backslash is an escape character in a MariaDB string by default, so it is doubled like the
    // quote: a\b'c becomes 'a\\b''c'.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(
                                   QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

QString driverPath()
{
    const QString env = qEnvironmentVariable("QUORVEL_MARIADB_ODBC_DRIVER");
    if (!env.isEmpty()) return env;
    for (const QString& p : {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"),
                             QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so"),
                             QStringLiteral("/usr/lib64/libmaodbc.so"), QStringLiteral("/usr/lib/libmaodbc.so")})
        if (QFileInfo::exists(p)) return p;
    return QStringLiteral("libmaodbc.so");
}

bool startServer(const QString& dir, QString* error)
{
    return runScript(QStringLiteral("start"), dir, error);
}

void stopServer(const QString& dir)
{
    runScript(QStringLiteral("stop"), dir, nullptr);
}

QString socketPath(QString* error)
{
    const QString given = qEnvironmentVariable("QUORVEL_TEST_MARIADB_DIR");
    if (!given.isEmpty() && QFileInfo::exists(given + QStringLiteral("/sock"))) return given + QStringLiteral("/sock");
    OwnServer& own = ownServer();
    // Starting is tried once: a failure leaves its reason in own.error, and later calls return
    // that reason at once instead of running the script again.
    if (!own.started && own.error.isEmpty()) {
        own.dir = QDir::tempPath() + QStringLiteral("/qvmdb-%1-%2")
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(QRandomGenerator::global()->bounded(1000000));
        own.started = startServer(own.dir, &own.error);
        // An empty reason would read as "not tried yet" in the condition above and start the
        // script again on the next call.
        if (!own.started && own.error.isEmpty()) own.error = QStringLiteral("the private server did not start");
    }
    if (!own.started) {
        if (error) *error = own.error;
        return QString();
    }
    return own.dir + QStringLiteral("/sock");
}

QString connectionString(const QString& user, const QString& password, const QString& database)
{
    // This form of arg() fills all four markers in one pass, so a %1 inside a password stays text.
    // A failed start is not reported here: SOCKET is just empty.
    QString s = QStringLiteral("DRIVER=%1;SOCKET=%2;UID=%3;PWD=%4")
                    .arg(core::odbcBraced(driverPath()), core::odbcBraced(socketPath()), core::odbcBraced(user),
                         core::odbcBraced(password));
    if (!database.isEmpty()) s += QStringLiteral(";DATABASE=") + core::odbcBraced(database);
    return s + QStringLiteral(";CHARSET=utf8mb4");
}

QString connectTemplate(const QString& database)
{
    Q_UNUSED(database);
    return QStringLiteral("DRIVER=%1;SOCKET=%2;DATABASE=[DATABASE];UID=[UID];PWD=[PWD];CHARSET=utf8mb4")
        .arg(core::odbcBraced(driverPath()), core::odbcBraced(socketPath()));
}

ServerDatabase::ServerDatabase()
{
    QString why;
    if (socketPath(&why).isEmpty()) {
        error_ = why;
        return;
    }
    if (!admin_.connect(connectionString(QStringLiteral("root"), QString(), QString()))) {
        error_ = admin_.lastError();
        return;
    }
    name_ = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(
        QRandomGenerator::global()->bounded(100000000));
    // USE makes it the default database of this connection, so the schema and the unqualified
    // table names given to exec() land in it.
    if (!exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name_)) ||
        !exec(QStringLiteral("USE `%1`").arg(name_)))
        return;
    if (!core::loadServerSchema(&admin_, core::serverSchemaPath(), &error_)) return;
    ok_ = true;
}

ServerDatabase::~ServerDatabase()
{
    if (!admin_.isConnected()) return;
    // Accounts belong to the server, not to the database, so dropping the database would leave
    // them behind.
    for (const QString& u : users_)
        admin_.execute(QStringLiteral("DROP USER IF EXISTS %1@'localhost'").arg(sqlText(u)), {});
    if (!name_.isEmpty()) admin_.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_), {});
}

bool ServerDatabase::exec(const QString& sql, const QVector<engine::Value>& params)
{
    if (admin_.execute(sql, params)) return true;
    error_ = sql + QStringLiteral(": ") + admin_.lastError();
    return false;
}

engine::Value ServerDatabase::scalar(const QString& sql, const QVector<engine::Value>& params)
{
    core::ServerResult r;
    if (!admin_.query(sql, params, &r)) {
        error_ = sql + QStringLiteral(": ") + admin_.lastError();
        return engine::Value();
    }
    return r.rows.isEmpty() ? engine::Value() : r.rows.first().value(0);
}

QString ServerDatabase::createUser(const QString& name, const QString& password)
{
    // The tail of the database name keeps the accounts of different databases apart: clerk in
    // t4242_57310984 becomes CLERK_310984. The same name twice in one database gives the same
    // login, which CREATE USER refuses.
    const QString login = (name + QLatin1Char('_') + name_.right(6)).toUpper();
    if (!exec(QStringLiteral("CREATE USER %1@'localhost' IDENTIFIED BY %2").arg(sqlText(login), sqlText(password))) ||
        !exec(QStringLiteral("GRANT ALL ON `%1`.* TO %2@'localhost'").arg(name_, sqlText(login))))
        return QString();
    users_ << login;
    return login;
}

} // namespace servertest

namespace {
// The window tests of this program run on the offscreen platform, with or without CTest.
const bool offscreen = [] {
    // Runs during static initialisation, before main() can build the application object that reads
    // the variable; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();
} // namespace

#pragma once
// The private MariaDB of the server tests: the server the test run's fixture started (its folder in
// QUORVEL_TEST_MARIADB_DIR), or, when the tests run on their own, one started for this process and
// stopped when it ends. Each test gets a database of its own with the server schema loaded and
// drops it at the end.
#include "core/server/OdbcServer.h"

#include <QString>
#include <QStringList>

namespace servertest {

// The MariaDB ODBC driver file.
QString driverPath();
// The private server's socket; empty (with the reason in `error`) when it could not be started.
QString socketPath(QString* error = nullptr);
// A connection string for the private server: the driver file, the socket, the values braced.
QString connectionString(const QString& user, const QString& password, const QString& database);
// A template for the log-on form: the markers stand for the typed values.
QString connectTemplate(const QString& database);

// One test's database: made empty, the schema loaded, an administrator connection of its own
// (`admin`), and dropped with its users when the object goes.
class ServerDatabase
{
  public:
    ServerDatabase();
    ~ServerDatabase();
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    QString name() const { return name_; }
    // Runs a statement as the administrator; false with the message in error().
    bool exec(const QString& sql, const QVector<engine::Value>& params = {});
    // The first value of a query as the administrator.
    engine::Value scalar(const QString& sql, const QVector<engine::Value>& params = {});
    // A server account that may use this database; dropped with it. Names are made unique per
    // database: the account's log-on name is returned.
    QString createUser(const QString& name, const QString& password);
    core::OdbcServer& admin() { return admin_; }

  private:
    core::OdbcServer admin_;
    QString name_;
    QStringList users_;
    QString error_;
    bool ok_ = false;
};

// Starts a server of its own in `dir` (for a test that stops it); true when it answers.
bool startServer(const QString& dir, QString* error);
void stopServer(const QString& dir);

} // namespace servertest

#pragma once
// The SQL server reached over ODBC (unixODBC and the server's driver): one connection at a time,
// statements prepared with bound parameters, results read into ServerResult. Connection strings
// are passed to the driver unchanged; the driver never shows a dialog of its own.
#include "core/ServerBackend.h"

#include <QString>

namespace core {

class OdbcServer : public ServerBackend
{
  public:
    OdbcServer();
    ~OdbcServer() override;
    OdbcServer(const OdbcServer&) = delete;
    OdbcServer& operator=(const OdbcServer&) = delete;

    // Opens a connection by the connection string. On success the earlier connection, if any,
    // is closed and replaced; on failure it is closed as well, so that no connection is left
    // open without a handle. lastError() says why it failed.
    bool connect(const QString& connectionString);
    void disconnect();
    bool isConnected() const { return dbc_ != nullptr; }
    // A number that names the open connection (a new one for each connection), -1 when closed.
    double handle() const { return dbc_ ? serial_ : -1; }

    bool query(const QString& sql, const QVector<engine::Value>& params, ServerResult* out) override;
    bool execute(const QString& sql, const QVector<engine::Value>& params) override;
    QString lastError() const override { return error_; }
    bool beginDriverTransaction() override;
    bool endDriverTransaction(bool commit) override;
    bool connectionLost() const override { return lost_ || !dbc_; }
    // Whether the connection commits every statement by itself (true when closed).
    bool autoCommit() const;

    // The SQLSTATE and the driver's native code of the last failure.
    QString lastState() const { return state_; }
    int lastNativeError() const { return native_; }
    // True when the last failure was the loss of the connection (the server went away); the
    // connection is then closed.
    bool lostConnection() const { return lost_; }

  private:
    bool run(const QString& sql, const QVector<engine::Value>& params, ServerResult* out);
    bool setAutoCommit(bool on);
    // Takes the diagnostics of a failed connection call; a lost connection is closed.
    bool connectionFailed();
    void takeDiagnostics(short handleType, void* handle);

    void* env_ = nullptr;
    void* dbc_ = nullptr;
    double serial_ = 0;
    QString error_;
    QString state_;
    int native_ = 0;
    bool lost_ = false;
};

// The program's one ODBC connection.
OdbcServer& odbcServer();

// A value for a connection string: between braces, every "}" doubled, so that ";", "=" or "}"
// inside it cannot end it or add keys.
QString odbcBraced(const QString& value);

// The message that opens a failure caused by a lost connection.
inline const QString kServerConnectionLost = QStringLiteral("Соединение с сервером потеряно");

} // namespace core

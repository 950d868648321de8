#pragma once
// The SQL server behind the data-access functions when `pcServer` names a server kind: one
// connection that runs statements and queries with bound parameters. The server back end
// installs its ODBC implementation; tests install a fake.
#include "engine/Schema.h"

#include <QString>
#include <QVector>

namespace core {

// The back-end kinds `pcServer` can name.
enum class ServerKind { Local, Oracle, MySQL, Unknown };
// The kind `pcServer` names, letter case and surrounding blanks ignored.
ServerKind serverKind();

// A query's result: its columns (name and the type the driver reports) and its rows.
struct ServerResult
{
    engine::Schema columns;
    QVector<QVector<engine::Value>> rows;
};

class ServerBackend
{
  public:
    virtual ~ServerBackend() = default;
    // Runs a query ("?" marks the parameters); false on failure, lastError() then says why.
    virtual bool query(const QString& sql, const QVector<engine::Value>& params, ServerResult* out) = 0;
    // Runs a statement without a result.
    virtual bool execute(const QString& sql, const QVector<engine::Value>& params) = 0;
    // The driver's own message of the last failure.
    virtual QString lastError() const = 0;

    // A transaction held by the driver: autocommit switched off until endTransaction(), which
    // commits or rolls back and switches autocommit back on. False when the back end cannot
    // (the default) or the driver refused; lastError() then says why.
    virtual bool beginDriverTransaction() { return false; }
    virtual bool endDriverTransaction(bool commit)
    {
        (void)commit;
        return false;
    }
    // True when the back end holds no connection any more (lost on the way, or closed).
    virtual bool connectionLost() const { return false; }
};

// The installed back end (not owned); nullptr when none is installed.
ServerBackend* serverBackend();
void setServerBackend(ServerBackend* backend);
// The back end when one is installed and `pnConnect` holds a connection; nullptr otherwise.
ServerBackend* connectedServer();

// The message logged when a statement is meant for the server and no connection is open.
inline const QString kNoServerConnection = QStringLiteral("Нет соединения с сервером");

} // namespace core

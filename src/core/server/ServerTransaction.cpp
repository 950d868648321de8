#include "core/server/ServerTransaction.h"

#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/server/OdbcServer.h"
#include "core/server/ServerCommands.h"

#include <QVector>

namespace core {

namespace {

// How a level was opened, and so how it ends.
enum class Level : unsigned char {
    Started,   // "START TRANSACTION": "COMMIT" / "ROLLBACK"
    Driver,    // autocommit off: ended through the driver
    SavePoint, // a save point inside a transaction
};

struct State
{
    QVector<Level> levels;
    ServerBackend* backend = nullptr; // the connection the levels belong to
    double connection = -1;
    TransactionStyle style = TransactionStyle::Automatic;
};

State& state()
{
    static State s;
    return s;
}

const QString kStart = QStringLiteral("START TRANSACTION");
const QString kCommit = QStringLiteral("COMMIT");
const QString kRollback = QStringLiteral("ROLLBACK");

bool driverStyle()
{
    const TransactionStyle s = state().style;
    if (s == TransactionStyle::Automatic) return serverKind() == ServerKind::Oracle;
    return s == TransactionStyle::Driver;
}

// The open levels still stand on the connection they were opened on; when it has gone (lost,
// closed, replaced by another log-on) they are forgotten, since the server ended them.
bool levelsAlive()
{
    State& s = state();
    if (s.levels.isEmpty()) return true;
    ServerBackend* b = connectedServer();
    if (b && b == s.backend && globals().pnConnect == s.connection && !b->connectionLost()) return true;
    s.levels.clear();
    return false;
}

// After a refused statement: a connection lost on the way ends every level.
void afterFailure()
{
    ServerBackend* b = connectedServer();
    if (!b || b->connectionLost()) state().levels.clear();
}

bool mysqlOpenElsewhere(ServerBackend* b)
{
    if (serverKind() != ServerKind::MySQL || driverStyle()) return false;
    ServerResult r;
    // A server without this variable (MySQL before MariaDB) is taken as not in a transaction.
    if (!b->query(QStringLiteral("SELECT @@in_transaction"), {}, &r) || r.rows.isEmpty() ||
        r.rows.first().isEmpty())
        return false;
    return r.rows.first().first().toInt() != 0;
}

bool runStatement(const QString& sql)
{
    if (SQLExecMy(sql)) return true;
    afterFailure();
    return false;
}

bool driverEnd(bool commit)
{
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(commit ? kCommit : kRollback, kNoServerConnection);
        return false;
    }
    if (b->endDriverTransaction(commit)) return true;
    SQLError(commit ? kCommit : kRollback, b->lastError());
    return false;
}

bool noLevel(const QString& what)
{
    SQLError(what, kServerConnectionLost);
    return false;
}

} // namespace

void setServerTransactionStyle(TransactionStyle style)
{
    state().style = style;
}

TransactionStyle serverTransactionStyle()
{
    return state().style;
}

QString serverSavePointName(int level)
{
    return QStringLiteral("QV_LEVEL_%1").arg(level);
}

bool serverBegin()
{
    State& s = state();
    levelsAlive();
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(kStart, kNoServerConnection);
        return false;
    }
    Level level = Level::SavePoint;
    bool ok = false;
    if (!s.levels.isEmpty()) {
        ok = SQLSavePoint(serverSavePointName(int(s.levels.size()) + 1));
    } else if (driverStyle()) {
        level = Level::Driver;
        ok = b->beginDriverTransaction();
        if (!ok) SQLError(kStart, b->lastError());
    } else if (mysqlOpenElsewhere(b)) {
        // Inside a transaction a statement opened: this level is a save point of that one.
        ok = SQLSavePoint(serverSavePointName(1));
    } else {
        level = Level::Started;
        ok = SQLExecMy(kStart);
    }
    if (!ok) {
        afterFailure();
        return false;
    }
    if (s.levels.isEmpty()) {
        s.backend = b;
        s.connection = globals().pnConnect;
    }
    s.levels.append(level);
    return true;
}

bool serverCommit()
{
    State& s = state();
    if (s.levels.isEmpty()) return false;
    if (!levelsAlive()) return noLevel(kCommit);
    const QString point = serverSavePointName(int(s.levels.size()));
    switch (s.levels.takeLast()) {
    case Level::Started:
        if (runStatement(kCommit)) return true;
        // A refused commit leaves nothing half done.
        if (connectedServer() && !connectedServer()->connectionLost()) SQLExecMy(kRollback);
        return false;
    case Level::Driver:
        if (driverEnd(true)) return true;
        afterFailure();
        return false;
    case Level::SavePoint:
        break;
    }
    // Oracle keeps no release of a save point: the enclosing transaction ends it.
    if (serverKind() == ServerKind::Oracle) return true;
    if (runStatement(QStringLiteral("RELEASE SAVEPOINT ") + point)) return true;
    if (connectedServer() && !connectedServer()->connectionLost())
        SQLExecMy(QStringLiteral("ROLLBACK TO SAVEPOINT ") + point);
    return false;
}

bool serverRollback()
{
    State& s = state();
    if (s.levels.isEmpty()) return false;
    if (!levelsAlive()) return noLevel(kRollback);
    const QString point = serverSavePointName(int(s.levels.size()));
    switch (s.levels.takeLast()) {
    case Level::Started:
        return runStatement(kRollback);
    case Level::Driver:
        if (driverEnd(false)) return true;
        afterFailure();
        return false;
    case Level::SavePoint:
        break;
    }
    return runStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + point);
}

bool serverRollbackTo(int depth)
{
    bool ok = true;
    while (serverTransactionDepth() > qMax(0, depth))
        ok = serverRollback() && ok;
    return ok;
}

int serverTransactionDepth()
{
    levelsAlive();
    return int(state().levels.size());
}

bool serverInTransaction()
{
    if (serverTransactionDepth() > 0) return true;
    ServerBackend* b = connectedServer();
    return b && mysqlOpenElsewhere(b);
}

} // namespace core

// The connection's one nesting transaction: levels and save points on the private MariaDB by the
// transaction statements and by the driver (autocommit off, as on Oracle), the statements sent
// for each server kind and each refusal, and a connection lost in the middle.
#include "../core/DataAccessTestFixture.h"
#include "ServerTestSupport.h"

#include "core/server/OdbcServer.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerTransaction.h"

using engine::Value;
using servertest::ServerDatabase;

namespace {

using core::TransactionStyle;

struct StyleCase
{
    const char* name;
    TransactionStyle style;
};
const StyleCase kStyles[] = {{"statements", TransactionStyle::Statements},
                             {"driver", TransactionStyle::Driver}};

// Two connections look at one table: db's administrator sees only what is committed, while link,
// the connection the core functions use, also sees its own open changes. The tests compare the two
// through committed() and seen().
class ServerTransaction : public datatest::DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // InnoDB is named because the tests need an engine with transactions and save points.
        ASSERT_TRUE(db.exec("CREATE TABLE TxRows (Id INT PRIMARY KEY, Name VARCHAR(20)) ENGINE=InnoDB"))
            << db.error().toStdString();
        user = db.createUser("clerk", "pw");
        connect();
    }
    void TearDown() override
    {
        // Open levels are ended while link is still the back end; then the global pointer is
        // cleared, because link dies with this fixture.
        core::serverRollbackTo(0);
        core::setServerTransactionStyle(TransactionStyle::Automatic);
        core::setServerBackend(nullptr);
        DataTest::TearDown();
    }
    void connect()
    {
        ASSERT_TRUE(link.connect(servertest::connectionString(user, "pw", db.name())))
            << link.lastError().toStdString();
        // The core functions reach the connection through these globals: the back end, the server
        // kind that picks the statements, and the handle. A second call puts a new connection in
        // place of the old one.
        core::setServerBackend(&link);
        core::globals().pcServer = "MySQL";
        core::globals().pnConnect = link.handle();
    }
    bool insert(int id, const QString& name)
    {
        // Sent by SQLExecMy() and not by link directly, so the core code notices when the
        // connection is lost and drops its levels.
        return core::SQLExecMy("INSERT INTO TxRows (Id, Name) VALUES (?, ?)",
                               {Value::integer(id), Value::text(name)}, QString());
    }
    // The rows as another connection sees them (committed only), and as the program's link does.
    QString committed()
    {
        // GROUP_CONCAT over no rows is NULL; IFNULL makes an empty table read as an empty string.
        // Rows 1 "a" and 3 "c" read as "a,c".
        return db.scalar("SELECT IFNULL(GROUP_CONCAT(Name ORDER BY Id), '') FROM TxRows").toString();
    }
    QString seen()
    {
        core::ServerResult r;
        if (!link.query("SELECT IFNULL(GROUP_CONCAT(Name ORDER BY Id), '') FROM TxRows", {}, &r) ||
            r.rows.isEmpty())
            return QStringLiteral("?");
        return r.rows.first().first().toString();
    }
    int linkValue(const QString& sql)
    {
        core::ServerResult r;
        // -1 can match none of the expected values, which are 0, 1 or a positive connection id.
        if (!link.query(sql, {}, &r) || r.rows.isEmpty()) return -1;
        return int(r.rows.first().first().toInt());
    }

    // Members are destroyed in reverse order, so link closes before db drops the database and the
    // account link is logged on with.
    ServerDatabase db;
    core::OdbcServer link;
    QString user;
};

// A back end that records the statements and the driver's transaction calls, refusing those named.
class RecordingBackend : public core::ServerBackend
{
  public:
    bool query(const QString& sql, const QVector<Value>&, core::ServerResult* out) override
    {
        sent << sql;
        // Answers every query with one row; the transaction code reads it as @@in_transaction, so
        // openElsewhere plays a transaction opened outside the nesting levels.
        out->rows = {{Value::integer(openElsewhere ? 1 : 0)}};
        return true;
    }
    bool execute(const QString& sql, const QVector<Value>&) override
    {
        // Recorded before it is judged, so refused statements are in the list too. A text in lose
        // breaks the connection for good and later statements fail as well, while a text in refuse
        // fails alone.
        sent << sql;
        if (lose.contains(sql)) lost = true;
        return !refuse.contains(sql) && !lose.contains(sql) && !lost;
    }
    QString lastError() const override
    {
        return lost ? core::kServerConnectionLost : QStringLiteral("refused");
    }
    bool beginDriverTransaction() override
    {
        sent << QStringLiteral("<autocommit off>");
        return !lost;
    }
    bool endDriverTransaction(bool commit) override
    {
        sent << (commit ? QStringLiteral("<commit>") : QStringLiteral("<rollback>"));
        return !lost && !(commit && refuse.contains(QStringLiteral("<commit>")));
    }
    bool connectionLost() const override { return lost; }
    QStringList sent, refuse, lose;
    bool openElsewhere = false;
    bool lost = false;
};

class ServerTransactionStatements : public datatest::DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        core::setServerBackend(&backend);
        core::globals().pnConnect = 1;
    }
    void TearDown() override
    {
        core::serverRollbackTo(0);
        core::setServerTransactionStyle(TransactionStyle::Automatic);
        core::setServerBackend(nullptr);
        DataTest::TearDown();
    }
    RecordingBackend backend;
};

} // namespace

TEST_F(ServerTransaction, NestedLevelsKeepOrUndoTheirOwnStatementsInEitherStyle)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM TxRows"));
        core::setServerTransactionStyle(c.style);
        ASSERT_TRUE(core::serverBegin());
        EXPECT_TRUE(core::serverInTransaction());
        ASSERT_TRUE(insert(1, "a"));
        ASSERT_TRUE(core::serverBegin());
        EXPECT_EQ(core::serverTransactionDepth(), 2);
        ASSERT_TRUE(insert(2, "b"));
        // Undoes level 2 only: b goes, a stays. The next level 2 keeps c, but only as part of the
        // still open level 1, so "a,c" is final after the last commit.
        ASSERT_TRUE(core::serverRollback());
        EXPECT_EQ(seen(), "a");
        ASSERT_TRUE(core::serverBegin());
        ASSERT_TRUE(insert(3, "c"));
        ASSERT_TRUE(core::serverCommit());
        EXPECT_EQ(core::serverTransactionDepth(), 1);
        // Nothing is final before the outermost level ends.
        EXPECT_EQ(committed(), "");
        ASSERT_TRUE(core::serverCommit());
        EXPECT_EQ(core::serverTransactionDepth(), 0);
        EXPECT_FALSE(core::serverInTransaction());
        EXPECT_EQ(committed(), "a,c");
        // Each statement is final at once again.
        EXPECT_EQ(linkValue("SELECT @@autocommit"), 1);
        ASSERT_TRUE(insert(4, "d"));
        EXPECT_EQ(committed(), "a,c,d");
        EXPECT_FALSE(core::serverCommit());
        EXPECT_FALSE(core::serverRollback());
    }
}

TEST_F(ServerTransaction, TheDriverHoldsTheTransactionAndARollbackUndoesBothStatements)
{
    core::setServerTransactionStyle(TransactionStyle::Driver);
    ASSERT_TRUE(core::serverBegin());
    // No transaction statement went: the driver switched autocommit off.
    EXPECT_EQ(linkValue("SELECT @@autocommit"), 0);
    ASSERT_TRUE(insert(1, "a"));
    ASSERT_TRUE(insert(2, "b"));
    EXPECT_EQ(seen(), "a,b");
    EXPECT_EQ(committed(), "");
    ASSERT_TRUE(core::serverRollback());
    EXPECT_EQ(seen(), "");
    EXPECT_EQ(committed(), "");
    EXPECT_TRUE(link.autoCommit());
    EXPECT_EQ(linkValue("SELECT @@autocommit"), 1);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(ServerTransaction, AStatementTransactionOpenedDirectlyIsJoinedWithASavePoint)
{
    ASSERT_TRUE(core::SQLExecMy("START TRANSACTION"));
    EXPECT_TRUE(core::serverInTransaction());
    ASSERT_TRUE(insert(1, "outer"));
    // serverBegin() finds the transaction already open and sets a save point in it, so its
    // rollback undoes row 2 and no more.
    ASSERT_TRUE(core::serverBegin());
    ASSERT_TRUE(insert(2, "inner"));
    ASSERT_TRUE(core::serverRollback());
    // The level undid its own row only, and left the transaction open for its owner.
    EXPECT_EQ(linkValue("SELECT @@in_transaction"), 1);
    EXPECT_EQ(seen(), "outer");
    ASSERT_TRUE(core::SQLExecMy("COMMIT"));
    EXPECT_EQ(committed(), "outer");
}

TEST_F(ServerTransaction, ALostConnectionEndsEveryLevelAndTheCallerGetsFalse)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        // The round before killed the link, so the second style needs a new connection.
        if (!link.isConnected()) connect();
        ASSERT_TRUE(db.exec("DELETE FROM TxRows"));
        core::setServerTransactionStyle(c.style);
        ASSERT_TRUE(core::serverBegin());
        ASSERT_TRUE(insert(1, "a"));
        ASSERT_TRUE(core::serverBegin());
        ASSERT_TRUE(insert(2, "b"));
        const int id = linkValue("SELECT CONNECTION_ID()");
        ASSERT_GT(id, 0);
        // The kill comes from the administrator's connection while link is idle; link learns of it
        // at its next statement, the insert of c. That one failure must end both levels, though no
        // commit or rollback was called.
        ASSERT_TRUE(db.exec(QStringLiteral("KILL %1").arg(id))) << db.error().toStdString();
        EXPECT_FALSE(insert(3, "c"));
        EXPECT_EQ(core::serverTransactionDepth(), 0);
        EXPECT_FALSE(core::serverInTransaction());
        EXPECT_FALSE(core::serverCommit());
        EXPECT_FALSE(core::serverRollback());
        EXPECT_FALSE(core::serverBegin());
        EXPECT_EQ(core::serverTransactionDepth(), 0);
        // The server undid the transaction with the connection.
        EXPECT_EQ(committed(), "");
    }
}

TEST_F(ServerTransaction, ALevelOfAnEarlierConnectionIsNotEndedOnANewOne)
{
    ASSERT_TRUE(core::serverBegin());
    ASSERT_TRUE(insert(1, "a"));
    // A new log-on replaces the connection: the server ended the old transaction with it.
    connect();
    // The level counted on the old connection must not survive, or the commit would go to a
    // session that never began it. Row b is then final at once, as nothing is open.
    EXPECT_EQ(core::serverTransactionDepth(), 0);
    EXPECT_FALSE(core::serverCommit());
    ASSERT_TRUE(insert(2, "b"));
    EXPECT_EQ(committed(), "b");
}

TEST_F(ServerTransactionStatements, EachKindSendsItsOwnStatements)
{
    // Each case runs the same four calls: begin, begin, end the inner level, commit the outer one.
    // No style is set here, so the server kind alone decides between statements and driver calls.
    struct Case
    {
        const char* name;
        const char* server;
        bool openElsewhere;
        bool innerCommits;
        QStringList sent;
    };
    const QString elsewhere = QStringLiteral("SELECT @@in_transaction");
    // With openElsewhere the query answers 1, so level 1 is a save point too, and its commit is a
    // release; the COMMIT stays with whoever opened the transaction. The query is sent only for
    // the outermost level.
    const Case cases[] = {
        {"MySQL, committed",
         "MySQL",
         false,
         true,
         {elsewhere, "START TRANSACTION", "Savepoint QV_LEVEL_2", "RELEASE SAVEPOINT QV_LEVEL_2", "COMMIT"}},
        {"MySQL, inner level rolled back",
         "MySQL",
         false,
         false,
         {elsewhere, "START TRANSACTION", "Savepoint QV_LEVEL_2", "ROLLBACK TO SAVEPOINT QV_LEVEL_2",
          "COMMIT"}},
        {"MySQL inside a transaction opened directly",
         "MySQL",
         true,
         true,
         {elsewhere, "Savepoint QV_LEVEL_1", "Savepoint QV_LEVEL_2", "RELEASE SAVEPOINT QV_LEVEL_2",
          "RELEASE SAVEPOINT QV_LEVEL_1"}},
        // Oracle: the driver holds the transaction; a save point has no release there.
        {"Oracle, committed",
         "Oracle",
         false,
         true,
         {"<autocommit off>", "Savepoint QV_LEVEL_2", "<commit>"}},
        {"Oracle, inner level rolled back",
         "Oracle",
         false,
         false,
         {"<autocommit off>", "Savepoint QV_LEVEL_2", "ROLLBACK TO SAVEPOINT QV_LEVEL_2", "<commit>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::globals().pcServer = c.server;
        backend.sent.clear();
        backend.openElsewhere = c.openElsewhere;
        ASSERT_TRUE(core::serverBegin());
        ASSERT_TRUE(core::serverBegin());
        ASSERT_TRUE(c.innerCommits ? core::serverCommit() : core::serverRollback());
        ASSERT_TRUE(core::serverCommit());
        EXPECT_EQ(backend.sent, c.sent);
        EXPECT_EQ(core::serverTransactionDepth(), 0);
    }
}

TEST_F(ServerTransactionStatements, ARefusedCommitRollsItsLevelBack)
{
    struct Case
    {
        const char* name;
        const char* server;
        QString refused;
        int depth; // levels opened before the refused commit
        QStringList tail;
        const char* logged;
    };
    // A save point that cannot be released is rolled back to instead. In the driver case the
    // refused commit call is the only one expected, and the log names it COMMIT though no such
    // statement was sent.
    const Case cases[] = {
        {"MySQL transaction", "MySQL", "COMMIT", 1, {"COMMIT", "ROLLBACK"}, "COMMIT"},
        {"MySQL save point",
         "MySQL",
         "RELEASE SAVEPOINT QV_LEVEL_2",
         2,
         {"RELEASE SAVEPOINT QV_LEVEL_2", "ROLLBACK TO SAVEPOINT QV_LEVEL_2"},
         "RELEASE SAVEPOINT QV_LEVEL_2"},
        {"Oracle transaction", "Oracle", "<commit>", 1, {"<commit>"}, "COMMIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::globals().pcServer = c.server;
        backend.refuse = {c.refused};
        for (int i = 0; i < c.depth; ++i)
            ASSERT_TRUE(core::serverBegin());
        // Forgets what the begins sent, so the list holds only what the commit sends.
        backend.sent.clear();
        core::closeSqlErrorLog();
        EXPECT_FALSE(core::serverCommit());
        EXPECT_EQ(backend.sent, c.tail);
        // The level is gone although its commit failed: of 2 opened levels 1 is left, of 1 none.
        EXPECT_EQ(core::serverTransactionDepth(), c.depth - 1);
        EXPECT_TRUE(core::sqlErrorEntry().textSql.contains(c.logged))
            << core::sqlErrorEntry().textSql.toStdString();
        backend.refuse.clear();
        // After the save point case level 1 is still open; without this the next case would start
        // its first begin at level 2.
        core::serverRollbackTo(0);
    }
}

TEST_F(ServerTransactionStatements, WithoutAConnectionNothingIsOpenedOrSent)
{
    core::globals().pcServer = "MySQL";
    // -1 stands for no connection. The begin fails before anything is sent, even the
    // @@in_transaction query, and the failure is logged.
    core::globals().pnConnect = -1;
    EXPECT_FALSE(core::serverBegin());
    EXPECT_EQ(core::serverTransactionDepth(), 0);
    EXPECT_TRUE(backend.sent.isEmpty());
    EXPECT_GE(logRows(), 1);
    // Lost after a statement: the levels go, the caller gets false.
    core::globals().pnConnect = 1;
    ASSERT_TRUE(core::serverBegin());
    ASSERT_TRUE(core::serverBegin());
    // lose is compared with the whole statement text, so only the bare INSERT breaks the
    // connection; both begins before it succeed.
    backend.lose = {"INSERT"};
    EXPECT_FALSE(core::SQLExecMy("INSERT"));
    EXPECT_EQ(core::serverTransactionDepth(), 0);
    EXPECT_FALSE(core::serverRollback());
}

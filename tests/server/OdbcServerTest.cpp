// The ODBC connection to the private MariaDB: log-on with right and wrong passwords, passwords
// that hold the connection string's own characters, bound values of every kind, the server's
// messages, and a server that goes away.
#include "ServerTestSupport.h"

#include "core/server/OdbcServer.h"

#include <QThread>
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using engine::Value;
using servertest::ServerDatabase;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests on this class do not share a
// ServerDatabase. They either open a connection of their own with a user made by createUser, or
// borrow db's through admin(). The last two tests do without the fixture: one stops the server it
// talks to and so starts its own, the other needs no server.
class Odbc : public ::testing::Test
{
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a database
    // that did not come up.
    void SetUp() override { ASSERT_TRUE(db.ok()) << db.error().toStdString(); }
    ServerDatabase db;
};

} // namespace

TEST_F(Odbc, ConnectsWithTheRightPasswordAndIsRefusedWithAWrongOne)
{
    const QString user = db.createUser("ivanov", "Secret1");
    core::OdbcServer c;
    // The wrong password differs from the right one in the case of one letter, so a comparison
    // that ignored case would fail here.
    EXPECT_FALSE(c.connect(servertest::connectionString(user, "secret1", db.name())));
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.handle(), -1);
    EXPECT_TRUE(c.lastError().contains("Access denied")) << c.lastError().toStdString();
    // The same object is used again on purpose: a refused log-on must leave it fit for the next
    // connect.
    ASSERT_TRUE(c.connect(servertest::connectionString(user, "Secret1", db.name()))) << c.lastError().toStdString();
    EXPECT_TRUE(c.isConnected());
    EXPECT_GT(c.handle(), 0);
}

TEST_F(Odbc, PasswordsHoldingTheStringsOwnCharactersChangeNothingElse)
{
    // Each password is braced with "}" doubled: ";", "=", "}" and "{" stay inside it.
    const QStringList passwords{"a;b", "x}y", "}}", "p;DATABASE=mysql", "{p}", "a b;UID=root"};
    for (const QString& pw : passwords) {
        SCOPED_TRACE(pw.toStdString());
        // The index gives the names u0 to u5. indexOf finds the first equal entry, so the
        // passwords in the list must differ from one another, or two rounds would ask for the same
        // user.
        const QString user = db.createUser(QStringLiteral("u%1").arg(passwords.indexOf(pw)), pw);
        ASSERT_FALSE(user.isEmpty()) << db.error().toStdString();
        core::OdbcServer c;
        ASSERT_TRUE(c.connect(servertest::connectionString(user, pw, db.name()))) << c.lastError().toStdString();
        core::ServerResult r;
        ASSERT_TRUE(c.query("SELECT CURRENT_USER(), DATABASE()", {}, &r)) << c.lastError().toStdString();
        // The server itself says which account and which database it took. Had "p;DATABASE=mysql"
        // or "a b;UID=root" spilled out of its braces, one of these two answers could differ.
        EXPECT_EQ(r.rows.at(0).at(0).toString(), user + "@localhost");
        EXPECT_EQ(r.rows.at(0).at(1).toString(), db.name());
    }
}

TEST_F(Odbc, AReconnectClosesTheEarlierConnection)
{
    const QString user = db.createUser("petrov", "pw");
    core::OdbcServer c;
    ASSERT_TRUE(c.connect(servertest::connectionString(user, "pw", db.name())));
    core::ServerResult r;
    ASSERT_TRUE(c.query("SELECT CONNECTION_ID()", {}, &r));
    // The server's own id of this connection is read before the reconnect, because afterwards c
    // can only be asked about the new one.
    const qint64 first = r.rows.at(0).at(0).toInt();
    const double firstHandle = c.handle();
    // The server ends a closed connection's thread a moment after the client has let it go.
    const auto gone = [&](qint64 id) {
        // At most 200 looks with 20 ms between them, so about four seconds plus the time of the
        // queries, before the connection counts as still open. The question goes through db, since
        // c has already let go of the connection asked about.
        for (int i = 0; i < 200; ++i) {
            if (db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?", {Value::integer(id)})
                    .toInt() == 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    };
    ASSERT_TRUE(c.connect(servertest::connectionString(user, "pw", db.name())));
    EXPECT_NE(c.handle(), firstHandle);
    EXPECT_TRUE(gone(first));
    // A failed log-on leaves no connection open behind it either.
    ASSERT_TRUE(c.query("SELECT CONNECTION_ID()", {}, &r));
    const qint64 second = r.rows.at(0).at(0).toInt();
    // c is connected when this log-on is refused, and the connection it had must be gone as well:
    // a failed connect does not fall back to the earlier one.
    EXPECT_FALSE(c.connect(servertest::connectionString(user, "wrong", db.name())));
    EXPECT_TRUE(gone(second));
}

TEST_F(Odbc, BoundValuesOfEveryKindComeBackAsTheyWent)
{
    core::OdbcServer& c = db.admin();
    // One column for each kind of value. The automatic Id keeps the order of insertion, which the
    // query below sorts by.
    ASSERT_TRUE(db.exec("CREATE TABLE KindsT (Id INT AUTO_INCREMENT PRIMARY KEY, T VARCHAR(40), M LONGTEXT, "
                        "N DECIMAL(10,2), I INT, D DATE, S DATETIME, L BIT(1), B LONGBLOB)"))
        << db.error().toStdString();
    // Apostrophe, double quotes, backslash, semicolon and comment mark would each be at risk if
    // the value were pasted into the statement.
    const QString quote = "O'Hara \"x\" \\ ; --";
    // 14 characters repeated 500 times make 7000 characters, or 13000 bytes in UTF-8, far more
    // than the short column T could hold.
    const QString longText = QString("Длинный текст ").repeated(500);
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. 0xff is not valid UTF-8, so the bytes survive only if they are not treated as text.
    const QByteArray bytes("\0\1\2\xff", 4);
    ASSERT_TRUE(c.execute("INSERT INTO KindsT (T, M, N, I, D, S, L, B) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          {Value::text(quote), Value::text(longText), Value::number(12.5), Value::integer(-7),
                           Value::date(QDate(2024, 2, 29)),
                           Value::dateTime(QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5))), Value::logical(true),
                           Value::binary(bytes)}))
        << c.lastError().toStdString();
    // A default Value binds as NULL, and the columns left out have no default, so the whole second
    // row is NULL apart from its Id.
    ASSERT_TRUE(c.execute("INSERT INTO KindsT (T) VALUES (?)", {Value()}));
    core::ServerResult r;
    ASSERT_TRUE(c.query("SELECT T, M, N, I, D, S, L, B FROM KindsT ORDER BY Id", {}, &r));
    // Must be fatal, since the code below reads rows 0 and 1 without looking.
    ASSERT_EQ(r.rows.size(), 2);
    using engine::FieldType;
    // The types come from the result's description, not from the values: VARCHAR(40) gives
    // Character of width 40, LONGTEXT gives Memo, BIT(1) gives Logical.
    EXPECT_EQ(r.columns.at(0).type, FieldType::Character);
    EXPECT_EQ(r.columns.at(0).width, 40);
    EXPECT_EQ(r.columns.at(1).type, FieldType::Memo);
    EXPECT_EQ(r.columns.at(2).type, FieldType::Numeric);
    EXPECT_EQ(r.columns.at(2).decimals, 2);
    EXPECT_EQ(r.columns.at(3).type, FieldType::Integer);
    EXPECT_EQ(r.columns.at(4).type, FieldType::Date);
    EXPECT_EQ(r.columns.at(5).type, FieldType::DateTime);
    EXPECT_EQ(r.columns.at(6).type, FieldType::Logical);
    const QVector<Value>& row = r.rows.at(0);
    EXPECT_EQ(row.at(0).toString(), quote);
    EXPECT_EQ(row.at(1).toString(), longText);
    EXPECT_DOUBLE_EQ(row.at(2).toDouble(), 12.5);
    EXPECT_EQ(row.at(3).toInt(), -7);
    EXPECT_EQ(row.at(4).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(row.at(5).toDateTime(), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(row.at(6).toBool());
    EXPECT_EQ(row.at(7).toBinary(), bytes);
    for (const Value& v : r.rows.at(1))
        EXPECT_TRUE(v.isNull());
}

TEST_F(Odbc, AnInjectionStringBoundAsAValueIsOnlyAValue)
{
    core::OdbcServer& c = db.admin();
    // Pasted into the text, the apostrophe after x would close the literal, DROP TABLE would
    // follow as a statement, and "--" would hide the rest.
    const QString evil = "x'; DROP TABLE ListView; --";
    ASSERT_TRUE(c.execute("INSERT INTO ListView (Id, Name) VALUES (0, ?)", {Value::text(evil)}));
    core::ServerResult r;
    // One row found shows two things: the table still exists, and the same string bound again
    // matches the stored one.
    ASSERT_TRUE(c.query("SELECT Name FROM ListView WHERE Name = ?", {Value::text(evil)}, &r));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows.at(0).at(0).toString(), evil);
}

TEST_F(Odbc, TheServersMessageSaysWhatWentWrong)
{
    core::OdbcServer& c = db.admin();
    EXPECT_FALSE(c.execute("SELECT * FROM NoSuchTable", {}));
    EXPECT_TRUE(c.lastError().contains("NoSuchTable", Qt::CaseInsensitive)) << c.lastError().toStdString();
    // 42S02 is the ODBC state for a table that does not exist.
    EXPECT_EQ(c.lastState(), "42S02");
    // An ordinary mistake in a statement must not be taken for a lost connection, so c stays
    // usable.
    EXPECT_FALSE(c.lostConnection());
    EXPECT_TRUE(c.isConnected());
}

TEST(OdbcOwnServer, AServerThatGoesAwayEndsTheConnectionWithAClearMessage)
{
    // The process id in the path keeps test runs going on at the same time out of each other's
    // directory.
    const QString dir = QDir::tempPath() + QStringLiteral("/qvdown-%1").arg(QCoreApplication::applicationPid());
    QString error;
    ASSERT_TRUE(servertest::startServer(dir, &error)) << error.toStdString();
    core::OdbcServer c;
    const QString cs = QStringLiteral("DRIVER=%1;SOCKET=%2;UID=root;PWD={}")
                           .arg(core::odbcBraced(servertest::driverPath()), core::odbcBraced(dir + "/sock"));
    ASSERT_TRUE(c.connect(cs)) << c.lastError().toStdString();
    core::ServerResult r;
    ASSERT_TRUE(c.query("SELECT 1", {}, &r));
    // c still counts itself connected at this point; it learns of the loss from the next statement
    // that fails.
    servertest::stopServer(dir);
    EXPECT_FALSE(c.query("SELECT 1", {}, &r));
    EXPECT_TRUE(c.lostConnection()) << c.lastState().toStdString() << " " << c.lastNativeError();
    // Only the beginning is compared, so further text may follow the fixed message.
    EXPECT_TRUE(c.lastError().startsWith(core::kServerConnectionLost)) << c.lastError().toStdString();
    EXPECT_FALSE(c.isConnected());
    // After the loss the object is plainly unconnected, so this call gives the other message, the
    // one for having no connection.
    EXPECT_FALSE(c.execute("SELECT 1", {}));
    EXPECT_EQ(c.lastError(), core::kNoServerConnection);
}

TEST(OdbcBraces, ValuesAreBracedWithClosingBracesDoubled)
{
    EXPECT_EQ(core::odbcBraced("abc"), "{abc}");
    // The semicolon stays as it is, the inner "}" becomes "}}", and one pair of braces goes around
    // the whole.
    EXPECT_EQ(core::odbcBraced("a;b}c"), "{a;b}}c}");
    EXPECT_EQ(core::odbcBraced(""), "{}");
}

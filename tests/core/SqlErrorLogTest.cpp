// The failed-command log: its rows, the running record while the viewer is open, the message
// text, and that no secret is stored.
#include "DataAccessTestFixture.h"
#include "core/DataAccess.h"
#include "engine/Sql.h"

#include <QFileInfo>

using namespace engine;
using datatest::DataTest;

namespace {

struct Row
{
    // rows() fills this struct by position, so the order here must match the order in which it
    // reads the fields: user, TextSQL, TextError, datetime.
    QString user, textSql, textError;
    QDateTime when;
};

class SqlErrorLog : public DataTest
{
  protected:
    // Reads the log through a Session of its own, so a test sees what has reached the file rather
    // than what core::session() holds, and the record position of the alias under test is not
    // disturbed. The path is asked for on each call and so follows pcPath.
    QVector<Row> rows()
    {
        QVector<Row> out;
        Session probe;
        Alias* a = probe.useFree(core::sqlErrorPath(), "Log");
        // A log that cannot be opened gives an empty list, which looks the same as a log without
        // rows; code that indexes the result needs a row to be there.
        if (!a) return out;
        for (a->goTop(); !a->eof(); a->skip())
            out.append({a->field("user").toString(), a->field("TextSQL").toString(),
                        a->field("TextError").toString(), a->field("datetime").toDateTime()});
        return out;
    }
    // Always 19 characters, 10 for the date, a blank and 8 for the time. The length check of the
    // gathering test counts on it.
    static QString stamp(const QDateTime& t) { return t.toString("dd.MM.yyyy hh:mm:ss"); }
    static const QString kDashes;
};

// The line between two gathered entries. Its length is compared exactly, so it has to stay equal
// to the one the log writes.
const QString SqlErrorLog::kDashes(50, QLatin1Char('-'));

} // namespace

TEST_F(SqlErrorLog, TheFirstFailureCreatesTheTableAndOpensTheViewer)
{
    core::globals().pcNameUser = "Петрова";
    ASSERT_FALSE(QFileInfo::exists(core::sqlErrorPath()));
    // One second of slack, so that a stored time without milliseconds does not compare as earlier
    // than the moment before the call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(core::SQLError("SELECT 1 FROM Nowhere", "no such table: Nowhere"));
    EXPECT_TRUE(QFileInfo::exists(core::sqlErrorPath()));
    EXPECT_EQ(QFileInfo(core::sqlErrorPath()).fileName(), "SQLError.db");
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).user, "Петрова");
    EXPECT_EQ(r.at(0).textSql, "SELECT 1 FROM Nowhere");
    EXPECT_EQ(r.at(0).textError, "no such table: Nowhere");
    EXPECT_GE(r.at(0).when, before);
    EXPECT_EQ(viewer.opens, 1);
    EXPECT_EQ(viewer.seen.textSql, "SELECT 1 FROM Nowhere");
    EXPECT_EQ(viewer.seen.textError, "no such table: Nowhere");
    // The table is open in the session, on the entry.
    Alias* a = core::session().alias("SQLError");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->buffering(), Buffering::None);
    EXPECT_EQ(a->field("TextSQL").toString(), "SELECT 1 FROM Nowhere");
}

// A lone failure is stored plainly, command and message each in its field. The second one rewrites
// that row: TextError is emptied and TextSQL becomes time, message, command, a line of dashes,
// then the same three parts of the new failure. Later ones are only added at the end.
TEST_F(SqlErrorLog, FailuresWhileTheViewerIsOpenGatherIntoOneEntry)
{
    core::SQLError("cmd1", "msg1");
    // Taken before the second failure, because the expected head carries the time of the first
    // one.
    const QDateTime first = rows().at(0).when;
    core::SQLError("cmd2", "msg2");
    QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).textError, "");
    const QString afterTwo = r.at(0).textSql;
    const QString head = stamp(first) + "\rmsg1\rcmd1\n" + kDashes + "\r";
    ASSERT_TRUE(afterTwo.startsWith(head)) << afterTwo.toStdString();
    EXPECT_TRUE(afterTwo.endsWith("\rmsg2\rcmd2"));
    // The time of the second failure is not known here, so only its length is checked. The head is
    // 19 + 11 + 50 + 1 = 81 characters, the second time 19 and the tail 10, which makes 110.
    EXPECT_EQ(afterTwo.size(), head.size() + 19 + QString("\rmsg2\rcmd2").size());

    core::SQLError("cmd3", "msg3");
    r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r.at(0).textSql.startsWith(afterTwo + "\n" + kDashes + "\r"));
    EXPECT_TRUE(r.at(0).textSql.endsWith("\rmsg3\rcmd3"));
    EXPECT_EQ(r.at(0).textSql.count(kDashes), 2); // the heading is not repeated
    EXPECT_EQ(viewer.opens, 1);
    // One refresh each for cmd2 and cmd3; the first failure opened the viewer and does not count
    // as a refresh.
    EXPECT_EQ(viewer.refreshes, 2);
    EXPECT_EQ(viewer.seen.textSql, r.at(0).textSql);

    // Closed: the next failure starts a new row and opens the viewer on it.
    viewer.shown = false;
    core::SQLError("cmd4", "msg4");
    r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(1).textSql, "cmd4");
    EXPECT_EQ(viewer.opens, 2);
    EXPECT_EQ(viewer.seen.textSql, "cmd4");
}

TEST_F(SqlErrorLog, OnlyTheRowThisWorkstationWroteIsGatheredInto)
{
    core::SQLError("mine", "first");
    {
        // Another workstation appends its own entry meanwhile.
        Session other;
        // Aliases belong to a session, so the same name can be used here without touching the one
        // the log has open in core::session().
        Alias* a = other.useFree(core::sqlErrorPath(), "SQLError");
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->append({{"user", Value::text("other")},
                               {"TextSQL", Value::text("theirs")},
                               {"TextError", Value::text("their message")}}));
    }
    // The foreign row is now the last one. Gathering must go back to the row this session wrote,
    // at index 0; writing to the last row would destroy "theirs".
    core::SQLError("mine again", "second");
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r.at(0).textSql.endsWith("\rsecond\rmine again"));
    EXPECT_EQ(r.at(1).textSql, "theirs");
    EXPECT_EQ(r.at(1).textError, "their message");
}

// Line breaks are dropped without a blank in their place, so "table\r\nor view" becomes "tableor
// view", and the prefix is removed wherever it occurs, not just at the start.
TEST_F(SqlErrorLog, TheMessageLosesLineBreaksAndTheDriversPrefixAndIsCut)
{
    struct Case
    {
        QString raw, message;
    };
    const Case cases[] = {
        {"[Oracle][ODBC][Ora]ORA-00942: table\r\nor view", "ORA-00942: tableor view"},
        {"a[Oracle][ODBC][Ora]b[Oracle][ODBC][Ora]c", "abc"},
        {"line\nbreak\r", "linebreak"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::sqlErrorMessage(c.raw), c.message) << c.raw.toStdString();

    // The breaks go first and the cut to 100 comes after: 122 characters become 120, then 60 x and
    // 40 y. Cutting first would leave only 38 y.
    const QString longMessage = QString(60, QLatin1Char('x')) + "\r\n" + QString(60, QLatin1Char('y'));
    core::SQLError("cmd", longMessage);
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).textError, QString(60, QLatin1Char('x')) + QString(40, QLatin1Char('y')));
}

TEST_F(SqlErrorLog, SecretsNeverReachTheLog)
{
    // The 'qwerty ' case below holds this value in other letter case and with a trailing blank,
    // and still has to come out masked.
    core::globals().pcOldPassword = "QWERTY";
    struct Case
    {
        QString in, out;
    };
    // In a statement that names a password, quoted values are masked whatever column they belong
    // to, while a ? placeholder stays. A hash is masked with or without quotes. In a connection
    // string the value ends at the semicolon, except inside braces: {a;b} is one value. The last
    // case shows that an ordinary statement passes unchanged.
    const Case cases[] = {
        {"UPDATE ListUser SET Password = 'abc', Name = 'Иванов' WHERE Id = 1",
         "UPDATE ListUser SET Password = '***', Name = '***' WHERE Id = 1"},
        {"INSERT INTO ListUser (Name, Password) VALUES (\"Пётр\", [s3cret])",
         "INSERT INTO ListUser (Name, Password) VALUES (\"***\", [***])"},
        {"x = '$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA'", "x = '***'"},
        {"Hash $argon2id$v=19$m=65536$abc stays out", "Hash *** stays out"},
        {"DRIVER={MariaDB};UID=kdn;PWD=top secret;DATABASE=q", "DRIVER={MariaDB};UID=kdn;PWD=***;DATABASE=q"},
        {"DSN=x;pwd={a;b};", "DSN=x;pwd=***;"},
        {"Password=plain;UID=u", "Password=***;UID=u"},
        {"UPDATE ListUser SET Password = ? WHERE Id = ?", "UPDATE ListUser SET Password = ? WHERE Id = ?"},
        {"SELECT * FROM ListUser WHERE Name = 'qwerty '", "SELECT * FROM ListUser WHERE Name = '***'"},
        {"SELECT Name FROM HB_Town WHERE Name = 'Тверь'", "SELECT Name FROM HB_Town WHERE Name = 'Тверь'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::redactSecrets(c.in, core::namesSecret(c.in)), c.out) << c.in.toStdString();

    // The error text repeats the literal without naming the column, and it has to be masked there
    // as well as in the command.
    core::SQLError("UPDATE ListUser SET Password = 'hunter2' WHERE Id = 3",
                   "near \"'hunter2'\": syntax error");
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_FALSE(r.at(0).textSql.contains("hunter2"));
    EXPECT_FALSE(r.at(0).textError.contains("hunter2"));
    EXPECT_FALSE(viewer.seen.textSql.contains("hunter2"));
}

TEST_F(SqlErrorLog, AWriteOfAPasswordThatFailsLogsNoValue)
{
    Schema s = townSchema();
    s.append(Field::make("Password", FieldType::Character, 120));
    table("ListUser", s);
    ASSERT_NE(core::session().createCursor("cur", s), nullptr);
    ASSERT_TRUE(core::session().alias("cur")->append(
        {{"Id", Value::integer(1)}, {"Password", Value::text("$argon2id$v=19$secrethash")}}));
    // The trigger reacts to UPDATE only, so the row added next still goes in and SQLUpdate is the
    // call that fails.
    ASSERT_TRUE(core::session().execute("CREATE TRIGGER \"Quorvel\".refuse BEFORE UPDATE ON \"_t_ListUser\" "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The same Id as in the cursor: a row trigger fires only for rows the UPDATE matches, so
    // without this row nothing would be refused.
    row("ListUser", {{"Id", Value::integer(1)}});
    EXPECT_FALSE(core::SQLUpdate("cur", "ListUser"));
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    // The statement is logged with its placeholders, so the hash held by the cursor has no way
    // into the text.
    EXPECT_EQ(r.at(0).textSql, "UPDATE ListUser SET Name = ?, Password = ? WHERE Id = ?");
    EXPECT_FALSE(r.at(0).textSql.contains("secrethash"));
}

// The entry is written while the session has a transaction open and is read after the rollback.
// Were it part of that transaction, it would vanish together with the work it reports.
TEST_F(SqlErrorLog, AnEntryOutlivesTheRollbackOfTheWorkThatFailed)
{
    Session& s = core::session();
    ASSERT_TRUE(s.begin());
    s.setError("busy");
    core::SQLError("UPDATE x SET y = 1");
    ASSERT_TRUE(s.rollback());
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0).textError, "busy"); // the session's last error when none is given
    EXPECT_EQ(viewer.seen.textSql, "UPDATE x SET y = 1");
}

// Gathering depends on an open viewer; with none set, the second failure has nothing to join and
// gets its own row.
TEST_F(SqlErrorLog, WithoutAViewerEveryFailureIsARowOfItsOwn)
{
    core::setSqlErrorViewer(nullptr);
    core::SQLError("a", "1");
    core::SQLError("b", "2");
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(SqlErrorLog, TheLogFollowsTheDataRoot)
{
    core::SQLError("here", "1");
    QTemporaryDir other;
    // The row gathered into so far lies in the old folder. The next failure has to start a table
    // under the new root, with its command stored plainly, although the viewer is still open.
    core::globals().pcPath = other.path() + "/";
    core::SQLError("there", "2");
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).textSql, "there");
    EXPECT_EQ(viewer.opens, 1); // the viewer stayed open: the new entry is shown in it
    EXPECT_EQ(viewer.seen.textSql, "there");
}

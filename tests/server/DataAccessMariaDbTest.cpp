// The data-access functions on the private MariaDB: the statements they build reach a real
// server over ODBC, quotes and injection strings stay data, keys come from the server, failures
// are logged, and a server that goes away leaves the local state as it was.
#include "../core/DataAccessTestFixture.h"
#include "ServerTestSupport.h"

#include "core/DataAccess.h"
#include "core/server/OdbcServer.h"
#include "core/server/ServerSchema.h"

#include <QCoreApplication>

using engine::Value;
using servertest::ServerDatabase;

namespace {

// Two channels run side by side: link is the connection the data-access functions use, while db
// prepares the tables and reads back what really arrived. A check through db therefore does not
// depend on the code under test.
class MariaDbData : public datatest::DataTest
{
  protected:
    // The order matters: the database must exist before the account, and the link must be
    // connected before it becomes the backend and its handle goes into pnConnect. A fatal failure
    // on the way leaves the later steps undone.
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        user = db.createUser("clerk", "Pw;1}");
        ASSERT_TRUE(link.connect(servertest::connectionString(user, "Pw;1}", db.name())))
            << link.lastError().toStdString();
        core::setServerBackend(&link);
        core::globals().pcServer = "MySQL";
        core::globals().pcOwner.clear();
        core::globals().pnConnect = link.handle();
        // SQLInsert writes this number into the IdListUser column of IdDbf, where the insert test
        // looks for 7.
        core::globals().pnIdListUser = 7;
        // The keys are given explicitly as 1 to 3, so the tests can name rows by key and expect
        // any new key to be above 3. The second name holds a quote on purpose.
        ASSERT_TRUE(db.exec("INSERT INTO HB_Town (Id, Name, `Index`) VALUES (1, 'Тверь', '170000'), "
                            "(2, 'O''Hara', '123456'), (3, 'Клин', '141600')"))
            << db.error().toStdString();
    }
    // Returns null when no such cursor is open; the tests also use this to check that a helper
    // cursor was closed.
    engine::Alias* cursor(const QString& name) { return core::session().alias(name); }
    // What the log's viewer shows: gathered failures stand in the statement's text.
    QString shown() const { return viewer.seen.textSql + QLatin1Char(' ') + viewer.seen.textError; }

    // Members are destroyed in reverse order, so link goes before db; keep db declared first.
    ServerDatabase db;
    core::OdbcServer link;
    QString user;
};

// A local data folder without a shared server: the test starts and stops a server of its own.
class LocalSession : public datatest::DataTest
{
  protected:
    QString shown() const { return viewer.seen.textSql + QLatin1Char(' ') + viewer.seen.textError; }
};

} // namespace

TEST_F(MariaDbData, SelectFillsABufferedCursorWithTheMarkColumn)
{
    ASSERT_TRUE(core::SQLSelect("Id, Name", "!HB_Town", "Name = 'O''Hara'", "Id")) << logRows();
    // No cursor name was passed, so the cursor takes the table's name, without the leading
    // exclamation mark.
    engine::Alias* c = cursor("HB_Town");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 1);
    EXPECT_EQ(c->field("Name").toString().trimmed(), "O'Hara");
    // This column is not in the field list of the query; SQLSelect adds it to the cursor and fills
    // it with a start value.
    EXPECT_EQ(c->field(core::kGridForeColor).toInt(), core::kGridForeColorWhite);
    EXPECT_EQ(c->buffering(), engine::Buffering::OptimisticRow);
}

TEST_F(MariaDbData, SelectTurnsDateTimesIntoDatesAndKeepsAnEmptyResult)
{
    ASSERT_TRUE(db.exec("CREATE TABLE Stamps (Id INT PRIMARY KEY, At DATETIME)"));
    ASSERT_TRUE(db.exec("INSERT INTO Stamps VALUES (1, '2024-05-06 07:08:09')"));
    ASSERT_TRUE(core::SQLSelect("*", "!Stamps", "", "", "qStamps"));
    engine::Alias* c = cursor("qStamps");
    ASSERT_NE(c, nullptr);
    // The server column holds 07:08:09 as well, but the cursor column is a plain date, so the time
    // of day is dropped.
    EXPECT_EQ(c->schema().find("At")->type, engine::FieldType::Date);
    EXPECT_EQ(c->field("At").toDate(), QDate(2024, 5, 6));
    // No matching row is a success with an open cursor of 0 rows. Callers can tell it from a
    // failed statement, which returns false.
    ASSERT_TRUE(core::SQLSelect("*", "!Stamps", "Id = -1", "", "qNone"));
    EXPECT_EQ(cursor("qNone")->count(), 0);
}

TEST_F(MariaDbData, AnInjectionInACallersQuotedLiteralStaysText)
{
    // The caller quotes the user's text and doubles its quotes: the text is compared, not run.
    for (const QString& typed : {QStringLiteral("x' OR '1'='1"), QStringLiteral("'; DROP TABLE HB_Town; --")}) {
        SCOPED_TRACE(typed.toStdString());
        // The text x' OR '1'='1 becomes 'x'' OR ''1''=''1', one single literal. No town has that
        // name, so the result is empty instead of all three rows.
        const QString quoted = engine::quoteText(typed);
        ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "Name = " + quoted, "", "qTyped"));
        EXPECT_EQ(cursor("qTyped")->count(), 0);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
}

TEST_F(MariaDbData, TheColumnFilterMarkerAddsTheViewsTermsAndIsRemoved)
{
    ASSERT_TRUE(db.exec("CREATE VIEW VW_Town AS SELECT Id, Name, `Index` FROM HB_Town"));
    engine::Schema fv;
    fv.append(engine::Field::make("view", engine::FieldType::Character, 50));
    fv.append(engine::Field::make("term", engine::FieldType::Memo));
    // The terms are looked up in an open cursor called FilterView, by the name of the view being
    // read, so it must be there before SQLSelect runs.
    engine::Alias* f = core::session().createCursor("FilterView", fv);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->appendRows({{Value::text("VW_Town"), Value::text("Id > 1")},
                               {Value::text("VW_Town"), Value::text("Name <> 'Клин'")}}));
    // The marker stands for both terms joined with AND: Id > 1 leaves rows 2 and 3, and the second
    // term drops Клин, so one row remains.
    ASSERT_TRUE(core::SQLSelect("Name", "!VW_Town", "@", "Id", "qVw"));
    engine::Alias* c = cursor("qVw");
    ASSERT_EQ(c->count(), 1);
    EXPECT_EQ(c->field("Name").toString().trimmed(), "O'Hara");
    // Here the marker follows a condition of the caller, and all three apply together. Row 2 was
    // the only one left by the view's terms, so nothing remains.
    ASSERT_TRUE(core::SQLSelect("Name", "!VW_Town", "Id <> 2 @", "Id", "qVw2"));
    EXPECT_EQ(cursor("qVw2")->count(), 0);
}

TEST_F(MariaDbData, InsertReturnsTheServersNewKeyAndStoresQuotesAsText)
{
    const qint64 first = core::SQLInsert("HB_Town", "Name, `Index`", "'Д''Артаньян', '000001'");
    ASSERT_GT(first, 3) << logRows();
    const qint64 second = core::SQLInsert("HB_Town", "Name", "'x''); DROP TABLE HB_Town; --'");
    // The second insert gets the very next key, which also shows that the text with DROP TABLE was
    // stored as one ordinary row.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db.scalar("SELECT Name FROM HB_Town WHERE Id = ?", {Value::integer(first)}).toString(), "Д'Артаньян");
    EXPECT_EQ(db.scalar("SELECT Name FROM HB_Town WHERE Id = ?", {Value::integer(second)}).toString(),
              "x'); DROP TABLE HB_Town; --");
    // The counter row of the user and table for each key.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM IdDbf WHERE IdListUser = 7 AND NameTable = 'HB_Town'").toInt(), 2);
}

TEST_F(MariaDbData, AFailedStatementIsLoggedWithTheServersMessage)
{
    // Failures come back as values, 0 for an insert and false for a select, and the reason goes to
    // the log. A caller that ignores the result gets no other sign.
    EXPECT_EQ(core::SQLInsert("NoSuchTable", "Name", "'a'"), 0);
    EXPECT_FALSE(core::SQLSelect("*", "!NoSuchTable"));
    EXPECT_GE(logRows(), 1);
    EXPECT_TRUE(shown().contains("nosuchtable", Qt::CaseInsensitive))
        << shown().toStdString();
}

TEST_F(MariaDbData, GetFieldBindsTheValueSought)
{
    // Without a fourth argument the value is sought in Id.
    EXPECT_EQ(core::SQLGetField("HB_Town", "Name", 3).toString().trimmed(), "Клин");
    EXPECT_EQ(core::SQLGetField("HB_Town", "Id", "O'Hara", "Name").toInt(), 2);
    // A value that is already a quoted literal is accepted too: 'O''Hara' finds the same row as
    // the bare O'Hara above.
    EXPECT_EQ(core::SQLGetField("HB_Town", "Id", "'O''Hara'", "Name").toInt(), 2);
    // An injection string is only a value that matches nothing: the empty value of the type.
    const Value none = core::SQLGetField("HB_Town", "Id", "x' OR '1'='1", "Name");
    EXPECT_FALSE(none.isNull());
    EXPECT_EQ(none.toInt(), 0);
    // A failed statement gives null, while a search that finds nothing gives a non-null empty
    // value, here 0. The two must stay distinct for callers.
    EXPECT_TRUE(core::SQLGetField("HB_Town", "NoColumn", 1).isNull());
    // The helper cursor is gone even after the failed call just above.
    EXPECT_EQ(cursor("tmpFrom"), nullptr);
}

TEST_F(MariaDbData, UpdateWritesTheCursorsRowByItsKey)
{
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "Id = 1", "", "qEdit"));
    engine::Alias* c = cursor("qEdit");
    // The change is only buffered in the cursor; the server sees it when SQLUpdate runs.
    ASSERT_TRUE(c->setField("Name", Value::text("Т'верь'; --")));
    ASSERT_TRUE(core::SQLUpdate("qEdit", "HB_Town")) << logRows();
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM HB_Town WHERE Id = 1").toString(), "Т'верь'; --");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
    // Given one argument only, SQLUpdate runs it as a complete statement instead of reading a
    // cursor.
    ASSERT_TRUE(core::SQLUpdate("UPDATE HB_Town SET `Index` = '000000' WHERE Id = 3"));
    EXPECT_EQ(db.scalar("SELECT `Index` FROM HB_Town WHERE Id = 3").toString(), "000000");
}

TEST_F(MariaDbData, DeleteRemovesByKeyOrByCondition)
{
    // With neither a key nor a condition the call is refused, which keeps an empty argument from
    // clearing the whole table.
    EXPECT_FALSE(core::SQLDelete("!HB_Town", Value(), ""));
    ASSERT_TRUE(core::SQLDelete("!HB_Town", 1));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 2);
    ASSERT_TRUE(core::SQLDelete("!HB_Town", Value(), "Name = 'O''Hara'"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 1);
}

// A server of its own, stopped in the middle of the session.
TEST_F(LocalSession, AServerThatGoesDownGivesAClearMessageAndKeepsTheLocalState)
{
    // The process number in the path keeps test runs that go on at the same time from sharing a
    // server folder.
    const QString dir = QDir::tempPath() + QStringLiteral("/qvgone-%1").arg(QCoreApplication::applicationPid());
    QString error;
    ASSERT_TRUE(servertest::startServer(dir, &error)) << error.toStdString();
    core::OdbcServer link;
    const QString cs = QStringLiteral("DRIVER=%1;SOCKET=%2;UID=root;PWD={}")
                           .arg(core::odbcBraced(servertest::driverPath()), core::odbcBraced(dir + "/sock"));
    ASSERT_TRUE(link.connect(cs));
    // The order is needed: USE makes q the current database of this connection, and the schema
    // loaded next goes into the current database.
    ASSERT_TRUE(link.execute("CREATE DATABASE q", {}) && link.execute("USE q", {}));
    ASSERT_TRUE(core::loadServerSchema(&link, core::serverSchemaPath(), &error)) << error.toStdString();
    ASSERT_TRUE(link.execute("INSERT INTO HB_Town (Id, Name) VALUES (1, 'Тверь'), (2, 'Клин')", {}));
    core::setServerBackend(&link);
    core::globals().pcServer = "MySQL";
    core::globals().pnConnect = link.handle();
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "", "Id", "qTown"));
    engine::Alias* c = core::session().alias("qTown");
    // Left pending on purpose, to see whether the failed select below throws away unsaved work.
    ASSERT_TRUE(c->setField("Name", Value::text("правка")));

    servertest::stopServer(dir);
    // The select aims at the cursor that is already open. It may replace that cursor only once the
    // new rows have arrived, so a failure must leave the old one standing.
    EXPECT_FALSE(core::SQLSelect("*", "!HB_Town", "", "Id", "qTown"));
    EXPECT_TRUE(shown().contains(core::kServerConnectionLost)) << shown().toStdString();
    // The cursor and its pending change are as they were.
    c = core::session().alias("qTown");
    // The cursor is looked up again because the earlier pointer would be stale if the select had
    // closed and rebuilt it.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 2);
    EXPECT_EQ(c->field("Name").toString().trimmed(), "правка");
    EXPECT_TRUE(c->hasPendingChange());
    // Later commands are refused at once with the same clear reason.
    EXPECT_EQ(core::SQLInsert("HB_Town", "Name", "'a'"), 0);
    // The first failure reports a lost connection; from then on the reason is that there is none.
    EXPECT_TRUE(shown().contains(core::kNoServerConnection)) << shown().toStdString();
}

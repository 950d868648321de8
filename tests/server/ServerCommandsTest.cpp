// The server's own statements on the private MariaDB: any statement into a cursor, save points,
// views built from ListView and ListViewField (checked names, parsed conditions, administrator
// only), the Oracle form of a view's statement, and the stored commands and conditions.
#include "../core/DataAccessTestFixture.h"
#include "ServerTestSupport.h"

#include "core/server/OdbcServer.h"
#include "core/server/ServerCommands.h"
#include "core/server/StoredText.h"

using engine::Value;
using servertest::ServerDatabase;

namespace {

// The code under test works through link, logged on as the created user, while db prepares the
// data and checks the results. The viewer, the recorded notices and logRows() come from the base
// fixture.
class ServerCommands : public datatest::DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        user = db.createUser("owner", "pw");
        ASSERT_TRUE(link.connect(servertest::connectionString(user, "pw", db.name())));
        // The backend is handed the address of a member, not of a local, so it stays valid through
        // the test body. The handle stored in pnConnect below exists once connect has succeeded.
        core::setServerBackend(&link);
        core::globals().pcServer = "MySQL";
        core::globals().pnConnect = link.handle();
        // Making views depends on this flag; the administrator test turns it off again.
        core::globals().plOwner = true;
        // Index is a reserved word and needs the backquotes. The doubled quote stores the name
        // O'Hara, which a later test reads back.
        ASSERT_TRUE(db.exec("INSERT INTO HB_Town (Id, Name, `Index`) VALUES (1, 'Тверь', '170000'), "
                            "(2, 'Клин', '141600'), (3, 'O''Hara', '1')"));
    }
    // A view row with its columns (name, expression) in order.
    void view(int id, const QString& name, const QString& froms, const QString& wheres, const QString& orders,
              const QVector<QPair<QString, QString>>& columns, const QString& distinct = QString())
    {
        // A null distinct, the default, is bound as an empty Value, whereas "" is bound as text;
        // the two must not be mixed up when a case is added.
        ASSERT_TRUE(db.exec("INSERT INTO ListView (Id, Name, Description, Distinctive, Froms, Wheres, Orders) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)",
                            {Value::integer(id), Value::text(name), Value::text("Вид " + name),
                             distinct.isNull() ? Value() : Value::text(distinct), Value::text(froms),
                             Value::text(wheres), Value::text(orders)}))
            << db.error().toStdString();
        // The counter gives the columns their places from 1, so {Id, Name, Kind} get Orders 1, 2
        // and 3.
        int n = 0;
        for (const auto& c : columns)
            ASSERT_TRUE(db.exec("INSERT INTO ListViewField (Id, Parent, Name, Fields, Orders) VALUES (0, ?, ?, ?, ?)",
                                {Value::integer(id), Value::text(c.first), Value::text(c.second),
                                 Value::integer(++n)}));
    }
    bool viewExists(const QString& name)
    {
        // The name is put into lower case before the comparison, so VW_Town is looked for as
        // vw_town. COUNT gives one row even when nothing matches.
        return db.scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                         {Value::text(db.name()), Value::text(name.toLower())})
                   .toInt() > 0;
    }
    // Statement and error are joined, so a test can look for a name in either and print both when
    // it fails.
    QString shown() const { return viewer.seen.textSql + QLatin1Char(' ') + viewer.seen.textError; }

    // Members are destroyed in reverse order, so link goes before the database it is connected to.
    ServerDatabase db;
    core::OdbcServer link;
    QString user;
};

} // namespace

TEST_F(ServerCommands, ExecMyRunsAStatementAndFillsACursorFromAQuery)
{
    EXPECT_TRUE(core::SQLExecMy("UPDATE HB_Town SET `Index` = '000000' WHERE Id = 2"));
    EXPECT_EQ(db.scalar("SELECT `Index` FROM HB_Town WHERE Id = 2").toString(), "000000");
    ASSERT_TRUE(core::SQLExecMy("SELECT Id, Name FROM HB_Town ORDER BY Id", "qTowns"));
    engine::Alias* c = core::session().alias("qTowns");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->field("Name").toString(), "Тверь");
    // The misspelt keyword makes the server refuse the statement: the call returns false and
    // leaves a row in the log.
    EXPECT_FALSE(core::SQLExecMy("SELEKT 1"));
    EXPECT_GE(logRows(), 1);
}

TEST_F(ServerCommands, SavePointsAreSentInUpperCaseAndOnlyForPlainNames)
{
    // A save point lives inside a transaction, so one is opened first. Rolling back to the save
    // point undoes the deletion but leaves the transaction open, hence the COMMIT.
    ASSERT_TRUE(core::SQLExecMy("START TRANSACTION"));
    EXPECT_TRUE(core::SQLSavePoint("before_edit"));
    ASSERT_TRUE(core::SQLExecMy("DELETE FROM HB_Town WHERE Id = 1"));
    EXPECT_TRUE(core::SQLExecMy("ROLLBACK TO SAVEPOINT BEFORE_EDIT"));
    EXPECT_TRUE(core::SQLExecMy("COMMIT"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
    // The count is taken first, so the test can demand exactly one new log row for the refused
    // name.
    const qint64 before = logRows();
    EXPECT_FALSE(core::SQLSavePoint("x; DROP TABLE HB_Town"));
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
}

TEST_F(ServerCommands, AViewIsMadeFromItsMetadata)
{
    // Square brackets enclose text literals: [Клин] is a value to compare with, and [город] makes
    // a constant column. The condition drops row 2, and the descending order puts Cyrillic Тверь
    // before Latin O'Hara.
    view(1, "VW_Town", "HB_Town T", "T.Name <> [Клин] And T.Id > 0", "Name Desc",
         {{"Id", "T.Id"}, {"Name", "T.Name"}, {"Kind", "[город]"}});
    // The name is matched without regard to case, and the result is the number of views made.
    EXPECT_EQ(core::SQLCreateView("vw_town"), 1) << shown().toStdString();
    ASSERT_TRUE(viewExists("VW_Town"));
    core::ServerResult r;
    // The query has no order of its own, so the row positions checked below rest on the order
    // inside the view.
    ASSERT_TRUE(link.query("SELECT Id, Name, Kind FROM VW_Town", {}, &r));
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows.at(0).at(1).toString(), "Тверь");
    EXPECT_EQ(r.rows.at(1).at(1).toString(), "O'Hara");
    EXPECT_EQ(r.rows.at(0).at(2).toString(), "город");
    // Made again, it replaces itself.
    EXPECT_EQ(core::SQLCreateView("VW_Town"), 1);
}

TEST_F(ServerCommands, EveryViewIsMadeWithoutANameAndABadRowIsLoggedAndPassedOver)
{
    view(1, "VW_A", "HB_Town", "", "Id", {{"Id", "Id"}});
    // The column's expression carries a second statement. This row must be refused without
    // stopping VW_C after it, so the call returns 2 out of 3.
    view(2, "VW_Bad", "HB_Town", "", "", {{"Id", "Id; DROP TABLE HB_Town"}});
    view(3, "VW_C", "HB_Town", "", "", {{"Name", "Name"}}, "Distinct");
    EXPECT_EQ(core::SQLCreateView(), 2);
    EXPECT_TRUE(viewExists("VW_A"));
    EXPECT_FALSE(viewExists("VW_Bad"));
    EXPECT_TRUE(viewExists("VW_C"));
    EXPECT_TRUE(shown().contains("VW_Bad"));
    // A notice with the view's description is shown for the refused row too, in the order of the
    // ids.
    EXPECT_EQ(ui.notices, (QStringList{"Вид VW_A", "Вид VW_Bad", "Вид VW_C"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
    // A name that matches no row makes nothing and shows nothing.
    ui.notices.clear();
    EXPECT_EQ(core::SQLCreateView("VW_None"), 0);
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(ServerCommands, MetadataThatIsNotPlainNamesAndConditionsIsRefused)
{
    struct Case
    {
        // Each case spoils one part and leaves the others acceptable, so a refusal points to the
        // check for that part. In V11 the literal is a\, whose backslash would escape the closing
        // quote in MySQL and leave the string open.
        QString name, froms, wheres, orders, field, distinct;
    } cases[] = {
        {"V1", "HB_Town; DROP TABLE HB_Town", "", "", "Id", ""},
        {"V2", "HB_Town", "1 = 1; DROP TABLE HB_Town", "", "Id", ""},
        {"V3", "HB_Town", "Name = [x] Or (SELECT 1)", "", "Id", ""},
        {"V4", "HB_Town", "", "Id; DROP TABLE HB_Town", "Id", ""},
        {"V5", "HB_Town", "", "", "SLEEP(5)", ""},
        {"V6", "HB_Town", "", "", "Id", "DISTINCT Id, (SELECT 1) X,"},
        {"V7", "NoSuchTable", "", "", "Id", ""},
        {"V8", "HB_Town", "", "", "NoColumn", ""},
        {"V9 x", "HB_Town", "", "", "Id", ""},
        {"V10", "HB_Town", "NoColumn = 1", "", "Id", ""},
        {"V11", "HB_Town", "", "", "[a\\]", ""},
    };
    // The ids run from 11 to 21, one for each case, and a single call then goes through them all.
    int id = 10;
    for (const Case& c : cases)
        view(++id, c.name, c.froms, c.wheres, c.orders, {{"Id", c.field}}, c.distinct);
    EXPECT_EQ(core::SQLCreateView(), 0);
    // Counts every view in the test's own database, not the listed names, so a view made under a
    // changed name would be noticed as well.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ?",
                        {Value::text(db.name())})
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 3);
}

TEST_F(ServerCommands, OnlyTheAdministratorMakesViews)
{
    view(1, "VW_Town", "HB_Town", "", "", {{"Id", "Id"}});
    core::globals().plOwner = false;
    EXPECT_EQ(core::SQLCreateView("VW_Town"), 0);
    EXPECT_FALSE(viewExists("VW_Town"));
    EXPECT_GE(logRows(), 1);
}

// No server is needed: buildCreateView gets the catalogue as an argument and only returns the
// text.
TEST(ViewStatement, TheOracleFormNamesTheOwnerAndQuotesTheCheckedNames)
{
    // Tables and columns are keyed in upper case, each with its name as the server spells it. The
    // entry under \x01 holds the name of the table itself, beside the columns.
    core::ServerCatalogue cat;
    cat["HB_TOWN"] = {{"\x01", "HB_TOWN"}, {"ID", "ID"}, {"NAME", "NAME"}};
    cat["HB_STREET"] = {{"\x01", "HB_STREET"}, {"ID", "ID"}, {"IDHB_TOWN", "IDHB_TOWN"}, {"NAME", "NAME"}};
    core::ViewMeta v;
    v.name = "VW_Street";
    v.froms = "HB_Street S, HB_Town T";
    v.wheres = "S.IdHB_Town = T.Id And T.Name Like [Т%]";
    // Street is the view's own column, not one of a table, so the result has "STREET" without a
    // table alias in front.
    v.orders = "T.Name, Street";
    v.columns = {{"Street", "S.Name"}, {"Town", "T.Name"}};
    QString sql, error;
    ASSERT_TRUE(core::buildCreateView(v, core::ServerKind::Oracle, "KDN", cat, &sql, &error)) << error.toStdString();
    // Oracle takes quoted names literally, so they must appear in upper case as in the catalogue.
    // The bracketed [Т%] becomes the literal 'Т%', and And and Like are written anew in capitals.
    EXPECT_EQ(sql, "CREATE OR REPLACE FORCE VIEW \"KDN\".\"VW_STREET\" (\"STREET\",\"TOWN\")\n"
                   "As Select \"S\".\"NAME\",\"T\".\"NAME\"\n"
                   "From \"KDN\".\"HB_STREET\" \"S\", \"KDN\".\"HB_TOWN\" \"T\"\n"
                   " Where \"S\".\"IDHB_TOWN\" = \"T\".\"ID\" AND \"T\".\"NAME\" LIKE 'Т%'\n"
                   "Order By \"T\".\"NAME\", \"STREET\"");
    // A name the view's tables do not have, or one that two of them have, is refused.
    v.columns = {{"Street", "Name"}};
    // Name without an alias is found in both HB_Street and HB_Town, so it is ambiguous.
    EXPECT_FALSE(core::buildCreateView(v, core::ServerKind::Oracle, "KDN", cat, &sql, &error));
    v.columns = {{"Street", "S.Nom"}};
    EXPECT_FALSE(core::buildCreateView(v, core::ServerKind::Oracle, "KDN", cat, &sql, &error));
    EXPECT_TRUE(error.contains("S.Nom"));
    // The column is put right first, so the owner's name is the one thing wrong in the last call.
    v.columns = {{"Street", "S.Name"}};
    EXPECT_FALSE(core::buildCreateView(v, core::ServerKind::Oracle, "KDN; DROP", cat, &sql, &error));
}

TEST(StoredText, CommandsAreNamesWithLiteralArguments)
{
    struct Case
    {
        // The name, form and args of a case count only when ok is true. "Do Form HB With
        // 'HB_Town', 5" gives the name HB, form true and two arguments, while 'a' + 'b' is refused
        // because it is an expression, even though both parts are literals.
        QString text;
        bool ok;
        QString name;
        bool form;
        int args;
    } cases[] = {
        {"ProgrammerOracle", true, "ProgrammerOracle", false, 0},
        {"Do Form HB With 'HB_Town', 5", true, "HB", true, 2},
        {"HB('HB_Town')", true, "HB", false, 1},
        {"Do ExitArm", true, "ExitArm", false, 0},
        {"ExitArm; Quit", false, "", false, 0},
        {"HB(SomeVariable)", false, "", false, 0},
        {"Do Form HB With 'a' + 'b'", false, "", false, 0},
        {"=Shell('rm -rf /')", false, "", false, 0},
        {"", false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        core::StoredCommand cmd;
        QString error;
        EXPECT_EQ(core::parseStoredCommand(c.text, &cmd, &error), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(cmd.name, c.name);
        EXPECT_EQ(cmd.form, c.form);
        EXPECT_EQ(cmd.args.size(), c.args);
    }
}

TEST(StoredText, OnlyRegisteredNamesRunAndAnUnknownOneIsReported)
{
    datatest::RecordingUi ui;
    core::setUserInterface(&ui);
    QVector<Value> got;
    // The program copies its arguments into got, which lets the test see what the parser passed
    // on.
    core::registerStoredProgram("Probe", [&](const QVector<Value>& a) { got = a; });
    // Inside a literal a doubled quote stands for one, so 'x''y' arrives as x'y, and 3 arrives as
    // a number.
    EXPECT_TRUE(core::runStoredCommand("Probe('x''y', 3)"));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).toString(), "x'y");
    EXPECT_EQ(got.at(1).toInt(), 3);
    // This text is well formed but its name is not registered, whereas the next one does not
    // parse. Both return false and report one message each, which makes the two counted below.
    EXPECT_FALSE(core::runStoredCommand("NoSuchProgram"));
    EXPECT_FALSE(core::runStoredCommand("Probe; Quit"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0), core::kUnknownCommand + "NoSuchProgram");
    // The recorder is a local object, so its pointer is taken back before it goes out of scope.
    core::setUserInterface(nullptr);
}

TEST(StoredText, ConditionsAreEvaluatedOverRegisteredValues)
{
    datatest::RecordingUi ui;
    core::setUserInterface(&ui);
    bool flag = false;
    // The flag is captured by reference, so changing it further down changes the value without
    // registering it again.
    core::registerStoredValue("pTestFlag", [&] { return Value::logical(flag); });
    // The trailing blank is deliberate: comparing with 'IVANOV' must still succeed.
    core::registerStoredValue("pTestUser", [] { return Value::text("IVANOV "); });
    struct Case
    {
        QString text;
        bool expected;
    } cases[] = {
        {"pTestFlag", false},
        {"Not pTestFlag", true},
        {"pTestUser = 'IVANOV'", true},
        {"pTestUser = 'PETROV' Or pTestFlag = .F.", true},
        {"pTestUser = 'IVANOV' And pTestFlag", false},
        {"pTestFlag Or pTestUser <> 'X' And pTestFlag", false},
    };
    // The fallback is true, so a case expecting false fails if it is not really evaluated. For the
    // cases expecting true, the check for no messages below does that job.
    for (const Case& c : cases)
        EXPECT_EQ(core::evalStoredCondition(c.text, true), c.expected) << c.text.toStdString();
    flag = true;
    // Now the fallback is false, so true can only come from the changed flag.
    EXPECT_TRUE(core::evalStoredCondition("pTestFlag", false));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Unknown names and anything that is not a plain chain give the caller's value, reported.
    EXPECT_TRUE(core::evalStoredCondition("WEXIST('x')", true));
    // The fallback differs from the one in the call before, which shows that the caller's value is
    // returned and not a fixed one.
    EXPECT_FALSE(core::evalStoredCondition("pNoSuchValue", false));
    EXPECT_EQ(ui.messages.size(), 2);
    core::setUserInterface(nullptr);
}

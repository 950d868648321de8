// The server branches of the data-access functions over a fake connection: the statements and
// parameters they send, the cursors they make, and what they log.
#include "DataAccessTestFixture.h"
#include "core/DataAccess.h"

using namespace engine;
using datatest::DataTest;

namespace {

// Records each statement with its parameters and plays back prepared results. Both calls record
// before they look at the failing flag, so a failed statement counts in the list of calls too.
class FakeServer : public core::ServerBackend
{
  public:
    struct Call
    {
        QString sql;
        QVector<Value> params;
    };
    bool query(const QString& sql, const QVector<Value>& params, core::ServerResult* out) override
    {
        calls.append({sql, params});
        if (failing) {
            // Carries the driver's bracketed prefix and a line end, so a test can see both removed
            // from the logged text.
            error = "[Oracle][ODBC][Ora]ORA-00942: table or view does not exist\r\n";
            return false;
        }
        *out = results.isEmpty() ? core::ServerResult() : results.takeFirst();
        return true;
    }
    // Takes nothing from the queued results. They go to queries alone, so a test queues one result
    // per query and none for the writing statements.
    bool execute(const QString& sql, const QVector<Value>& params) override
    {
        calls.append({sql, params});
        if (failing) error = "ORA-00001: unique constraint violated";
        return !failing;
    }
    QString lastError() const override { return error; }
    QVector<Call> calls;
    QVector<core::ServerResult> results;
    // Stays in force for queries and writing statements alike until a test resets it.
    bool failing = false;
    QString error;
};

// The columns are the same with and without rows. Among the rows, the second has no DATEADD and
// the first no NOTE, so empty values pass through the cursor as well.
core::ServerResult townResult(bool withRows)
{
    core::ServerResult r;
    r.columns.append(Field::make("ID", FieldType::Integer));
    r.columns.append(Field::make("NAME", FieldType::Character, 40));
    r.columns.append(Field::make("DATEADD", FieldType::DateTime));
    r.columns.append(Field::make("NOTE", FieldType::Memo));
    if (withRows) {
        r.rows.append({Value::integer(1), Value::text("Тверь"),
                       Value::dateTime(QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7))), Value()});
        r.rows.append({Value::integer(2), Value::text("Клин"), Value(), Value::text("n")});
    }
    return r;
}

class Server : public DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        core::setServerBackend(&server);
        // The lower-case name and the blanks around the owner are deliberate: the expected
        // statements contain a plain "KDN." all the same.
        core::globals().pcServer = "oracle";
        core::globals().pcOwner = " KDN. ";
        // A value of 1 lets statements through; the test without a connection sets -1.
        core::globals().pnConnect = 1;
    }
    FakeServer server;
};

} // namespace

TEST_F(Server, AQueryFillsABufferedCursorWithDatesForDateTimes)
{
    server.results = {townResult(true)};
    core::session().select("ListArh");
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town"));
    EXPECT_EQ(core::session().selectedName(), "ListArh");
    ASSERT_EQ(server.calls.size(), 1);
    // The mark column is missing from the statement sent to the server, and the cursor gets it
    // afterwards: four columns come from the result and the fifth is added locally.
    EXPECT_EQ(server.calls.at(0).sql, "Select * From KDN.HB_Town");
    Alias* c = core::session().alias("HB_Town"); // no "q" on the server
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isCursor());
    EXPECT_EQ(c->buffering(), Buffering::OptimisticRow);
    ASSERT_EQ(c->schema().size(), 5);
    EXPECT_EQ(c->schema().at(2).type, FieldType::Date);
    EXPECT_EQ(c->schema().at(4).name, "GridForeColor");
    c->goTop();
    EXPECT_EQ(c->field("DATEADD").kind(), Value::Kind::Date);
    // The row held 04.03.2020 05:06:07. The column becomes a plain date and the time of day is
    // dropped.
    EXPECT_EQ(c->field("DATEADD").toDate(), QDate(2020, 3, 4));
    EXPECT_EQ(c->field("GridForeColor").toInt(), core::kGridForeColorWhite);
    EXPECT_EQ(c->count(), 2);
}

TEST_F(Server, WithoutRowsTheColumnTypeTellsADateTime)
{
    server.results = {townResult(false)};
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "Id > 5", "Name", "towns", "Distinct"));
    EXPECT_EQ(server.calls.at(0).sql, "Select Distinct * From KDN.HB_Town Where Id > 5 Order By Name");
    Alias* c = core::session().alias("towns");
    ASSERT_NE(c, nullptr);
    // No value is there to judge by, so the date type has to come from the column's declared type.
    EXPECT_EQ(c->schema().at(2).type, FieldType::Date);
    EXPECT_EQ(c->count(), 0);
}

TEST_F(Server, AFailedQueryIsLoggedWithoutTheDriversPrefixAndKeepsTheOldCursor)
{
    server.results = {townResult(true)};
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "", "", "towns"));
    // Set after the first query has filled the cursor, so the second one fails while a cursor of
    // the same name is open. Its two rows must survive.
    server.failing = true;
    EXPECT_FALSE(core::SQLSelect("*", "!HB_Town", "", "", "towns"));
    EXPECT_EQ(core::session().alias("towns")->count(), 2);
    ASSERT_EQ(viewer.opens, 1);
    EXPECT_EQ(viewer.seen.textSql, "Select * From KDN.HB_Town");
    EXPECT_EQ(viewer.seen.textError, "ORA-00942: table or view does not exist");
}

TEST_F(Server, OracleTakesItsKeyFromTheSequence)
{
    core::ServerResult seq;
    seq.columns.append(Field::make("NEXTVAL", FieldType::Integer));
    seq.rows.append({Value::integer(501)});
    // One result is enough: the sequence is read by a query, while the insert that follows returns
    // no rows.
    server.results = {seq};
    EXPECT_EQ(core::SQLInsert("!Person", "Name, Born, Minor", "'O''Hara', ctod('01.02.2003'), .T."), 501);
    ASSERT_EQ(server.calls.size(), 2);
    EXPECT_EQ(server.calls.at(0).sql, "SELECT KDN.CREATEID.NEXTVAL FROM DUAL");
    EXPECT_EQ(server.calls.at(1).sql, "INSERT INTO KDN.Person (Id, Name, Born, Minor) VALUES (?, ?, ?, ?)");
    // The new key is put before the caller's columns. The value list is parsed into typed
    // parameters: 'O''Hara' becomes O'Hara, ctod('01.02.2003') the first of February, and .T. a
    // logical true.
    const QVector<Value> expected{Value::integer(501), Value::text("O'Hara"), Value::date(QDate(2003, 2, 1)),
                                  Value::logical(true)};
    EXPECT_TRUE(server.calls.at(1).params == expected);
}

TEST_F(Server, AFailingInsertGivesZeroAndIsLogged)
{
    server.failing = true;
    EXPECT_EQ(core::SQLInsert("Person", "Name", "'x'"), 0);
    // The key is fetched first, so a failure there ends the insert: the sequence query is what
    // gets logged, and the INSERT is not sent.
    EXPECT_EQ(viewer.seen.textSql, "SELECT KDN.CREATEID.NEXTVAL FROM DUAL");
    EXPECT_EQ(core::SQLInsert("Person", "Name", "upper('x')"), 0); // not a literal: nothing sent
    EXPECT_EQ(server.calls.size(), 1);
}

TEST_F(Server, MySqlNumbersTheRowItselfAndGivesThatKey)
{
    core::globals().pcServer = "MySQL";
    core::globals().pcOwner = "";
    core::globals().pnIdListUser = 7;
    core::ServerResult last;
    last.columns.append(Field::make("LAST_INSERT_ID()", FieldType::Integer));
    last.rows.append({Value::integer(88)});
    // The queue holds one result, and it has to reach the last of the three statements. The two
    // inserts must therefore go through execute, which leaves the queue alone.
    server.results = {last};
    EXPECT_EQ(core::SQLInsert("!Person", "Name", "'x'"), 88);
    ASSERT_EQ(server.calls.size(), 3);
    EXPECT_EQ(server.calls.at(0).sql, "INSERT INTO IdDbf (IdListUser, NameTable) VALUES (?, ?)");
    EXPECT_TRUE(server.calls.at(0).params == (QVector<Value>{Value::integer(7), Value::text("Person")}));
    EXPECT_EQ(server.calls.at(1).sql, "INSERT INTO Person (Id, Name) VALUES (?, ?)");
    // The row is sent with Id 0, and its real key, 88, is read back by the third statement. The
    // owner is empty here, so the table names have no prefix.
    EXPECT_TRUE(server.calls.at(1).params == (QVector<Value>{Value::integer(0), Value::text("x")}));
    EXPECT_EQ(server.calls.at(2).sql, "SELECT LAST_INSERT_ID()");
}

TEST_F(Server, OracleUpdatesTheRowWithTheValueFormsOfItsTypes)
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 8));
    s.append(Field::make("Sum", FieldType::Numeric, 10, 2));
    s.append(Field::make("Minor", FieldType::Logical));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Died", FieldType::Date));
    s.append(Field::make("LoginAdd", FieldType::Character, 10));
    s.append(Field::make("GridForeColor", FieldType::Integer));
    Alias* c = core::session().createCursor("Person", s);
    // Died and LoginAdd are left unset, which shows how the update treats columns without a value.
    ASSERT_TRUE(c->append({{"Id", Value::integer(42)},
                           {"Name", Value::text("O'Hara")},
                           {"Sum", Value::number(1.234567)},
                           {"Minor", Value::logical(true)},
                           {"Born", Value::date(QDate(2001, 2, 3))}}));
    ASSERT_TRUE(core::SQLUpdate("Person"));
    ASSERT_EQ(server.calls.size(), 1);
    // Born travels as text inside TO_DATE, while the empty Died is written as Null and takes no
    // parameter. Id moves to the condition, and neither LoginAdd nor GridForeColor appears among
    // the columns set.
    EXPECT_EQ(server.calls.at(0).sql, "UPDATE KDN.Person SET Name = ?, Sum = ?, Minor = ?, Born = TO_DATE(?, "
                                      "'DD.MM.YYYY'), Died = Null WHERE Id = ?");
    // The name is padded to its width of 8, so O'Hara gains two blanks. The sum is kept to two
    // decimals, 1.23, and the logical value goes out as 1.
    const QVector<Value> expected{Value::text("O'Hara  "), Value::number(1.23), Value::integer(1),
                                  Value::text("03.02.2001"), Value::integer(42)};
    EXPECT_TRUE(server.calls.at(0).params == expected);
    // An argument that is itself an update statement is sent word for word, without parameters.
    ASSERT_TRUE(core::SQLUpdate("UpDate KDN.Person Set Name = 'x'"));
    EXPECT_EQ(server.calls.at(1).sql, "UpDate KDN.Person Set Name = 'x'");
    server.failing = true;
    // The second argument names the table to update, while the row still comes from the Person
    // cursor.
    EXPECT_FALSE(core::SQLUpdate("Person", "ListPerson"));
    EXPECT_TRUE(server.calls.last().sql.startsWith("UPDATE KDN.ListPerson SET"));
    EXPECT_EQ(viewer.seen.textError, "ORA-00001: unique constraint violated");
}

TEST_F(Server, OracleDeletesByBoundKeyOrByCondition)
{
    ASSERT_TRUE(core::SQLDelete("!HB_Town", 5));
    ASSERT_TRUE(core::SQLDelete("!HB_Town", 0, "Name = 'x'"));
    // With neither a key nor a condition the delete is refused before it is sent, since it would
    // otherwise empty the table. The count of two calls below confirms it.
    EXPECT_FALSE(core::SQLDelete("!HB_Town", 0, ""));
    ASSERT_EQ(server.calls.size(), 2);
    EXPECT_EQ(server.calls.at(0).sql, "DELETE FROM KDN.HB_Town WHERE Id = ?");
    EXPECT_TRUE(server.calls.at(0).params == QVector<Value>{Value::integer(5)});
    EXPECT_EQ(server.calls.at(1).sql, "DELETE FROM KDN.HB_Town Where Name = 'x'");
}

// MySQL writes through the same statements as Oracle: nothing is silently left undone.
TEST_F(Server, MySqlRunsUpdateAndDeleteOnTheServer)
{
    core::globals().pcServer = "MYSQL";
    EXPECT_TRUE(core::SQLUpdate("UpDate Person Set Name = 'x'"));
    EXPECT_TRUE(core::SQLDelete("Person", 1));
    ASSERT_EQ(server.calls.size(), 2);
    EXPECT_EQ(server.calls.at(0).sql, "UpDate Person Set Name = 'x'");
    // Just the verb is compared, in any case; the key is checked through the bound parameter.
    EXPECT_TRUE(server.calls.at(1).sql.startsWith("Delete", Qt::CaseInsensitive)) << server.calls.at(1).sql.toStdString();
    EXPECT_TRUE(server.calls.at(1).params == QVector<Value>{Value::integer(1)});
}

TEST_F(Server, GetFieldBindsItsValueOnTheServerToo)
{
    core::ServerResult r;
    r.columns.append(Field::make("REZULT", FieldType::Integer));
    r.rows.append({Value::integer(3)});
    server.results = {r};
    // The quoted literal is stripped to IVANOV before it is bound, and the search expression goes
    // into the statement as given.
    EXPECT_EQ(core::SQLGetField("ListUser", "Id", "'IVANOV'", "Upper(NetName)").toInt(), 3);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.at(0).sql, "Select Id As Rezult From KDN.ListUser Where Upper(NetName) = ?");
    EXPECT_TRUE(server.calls.at(0).params == QVector<Value>{Value::text("IVANOV")});
    EXPECT_FALSE(core::session().isOpen("tmpFrom"));
}

TEST_F(Server, WithoutAConnectionNothingIsSentAndTheCommandIsLogged)
{
    core::globals().pnConnect = -1;
    EXPECT_FALSE(core::SQLSelect("*", "!HB_Town"));
    EXPECT_EQ(core::SQLInsert("Person"), 0);
    // Both functions must notice the missing connection themselves, before they reach the backend.
    EXPECT_TRUE(server.calls.isEmpty());
    EXPECT_EQ(viewer.seen.textError.isEmpty(), true); // the entry became a running record
    EXPECT_TRUE(viewer.seen.textSql.contains(core::kNoServerConnection));
    // The other half of the condition: the connection number is sound again, but with no backend
    // set the lookup still gives null.
    core::setServerBackend(nullptr);
    core::globals().pnConnect = 1;
    EXPECT_TRUE(core::SQLGetField("ListUser", "Id", 1).isNull());
}

TEST_F(Server, TheBackEndKindIsReadIgnoringCase)
{
    struct Case
    {
        QString text;
        core::ServerKind kind;
    };
    // Blanks around the name and its case are ignored. An empty or unfamiliar name gives Unknown
    // and does not fall back to Local.
    const Case cases[] = {{"Local", core::ServerKind::Local},   {" local ", core::ServerKind::Local},
                          {"ORACLE", core::ServerKind::Oracle}, {"mysql", core::ServerKind::MySQL},
                          {"", core::ServerKind::Unknown},      {"Paradox", core::ServerKind::Unknown}};
    for (const Case& c : cases) {
        core::globals().pcServer = c.text;
        EXPECT_EQ(core::serverKind(), c.kind) << c.text.toStdString();
    }
    // For an unknown kind each function returns its own sign of failure (false, zero or null), and
    // nothing is sent or logged.
    core::globals().pcServer = "Sybase";
    EXPECT_FALSE(core::SQLUpdate("UpDate x Set y = 1"));
    EXPECT_FALSE(core::SQLDelete("x", 1));
    EXPECT_EQ(core::SQLInsert("x"), 0);
    EXPECT_TRUE(core::SQLGetField("x", "y", 1).isNull());
    EXPECT_TRUE(server.calls.isEmpty());
    EXPECT_EQ(viewer.opens, 0);
}

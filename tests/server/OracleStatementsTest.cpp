// The Oracle branches, which no server here can run: the statements they send over a recording
// back end, with the owner prefix, the Oracle dialect and every user value bound.
#include "../core/DataAccessTestFixture.h"

#include "core/server/ServerCommands.h"
#include "core/server/ServerFilter.h"
#include "core/server/ServerLogon.h"
#include "core/server/ServerRights.h"
#include "core/server/ServerSettings.h"

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// Recorder takes the place of a server connection: reads and writes go into one list of calls, so
// a test can check the text, the bound values and the order of everything sent. Answers are
// scripted beforehand and handed out first in, first out, one for each query. The fixture installs
// the recorder and sets the globals that select the Oracle dialect, the owner prefix and the user
// name. A test then queues the answers it needs, runs the core function and compares the recorded
// calls by index, which makes the order of statements part of what is checked.
class Recorder : public core::ServerBackend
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
        *out = results.isEmpty() ? core::ServerResult() : results.takeFirst();
        // An empty queue still counts as success: the caller gets a default result, as if nothing
        // was found, so a test that forgets an answer sees the "no row" path and not a failure.
        return true;
    }
    // Takes nothing from the queued results, so a test must not queue an answer for a statement
    // sent this way.
    bool execute(const QString& sql, const QVector<Value>& params) override
    {
        calls.append({sql, params});
        return true;
    }
    QString lastError() const override { return {}; }
    QVector<Call> calls;
    QVector<core::ServerResult> results;
};

// Builds a result in which each value becomes a row of its own; the width of 30 applies to
// character columns only, other types get 0.
core::ServerResult oneColumn(const QString& name, FieldType type, const QVector<Value>& values)
{
    core::ServerResult r;
    r.columns.append(Field::make(name, type, type == FieldType::Character ? 30 : 0));
    for (const Value& v : values)
        r.rows.append({v});
    return r;
}

class Oracle : public datatest::DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The recorder is a member, so it lives as long as the fixture object; each test gets a
        // new fixture and starts with no calls and no answers.
        core::setServerBackend(&server);
        core::globals().pcServer = "Oracle";
        // The dot is part of the value, as in KDN.Tools; the catalogue query and the quoted view
        // names expect the owner without it.
        core::globals().pcOwner = "KDN.";
        core::globals().pnConnect = 1;
        core::globals().pcNameUser = "IVANOV";
    }
    Recorder server;
};

} // namespace

TEST_F(Oracle, TheBuiltInConnectionStringBracesEveryValue)
{
    core::setServerTemplateOption(QString());
    QString error;
    // A closing brace inside a value is doubled and the semicolon stays within the braces, so
    // p;w}d becomes {p;w}}d} and does not end the PWD part early.
    EXPECT_EQ(core::logonConnectionString("ORCL", "IVANOV", "p;w}d", &error),
              "DRIVER={Oracle ODBC Driver};UID={IVANOV};PWD={p;w}}d};dbq={ORCL}");
    core::globals().pcServer = "MySQL";
    EXPECT_TRUE(core::logonConnectionString("S", "U", "P", &error).isEmpty());
    EXPECT_EQ(error, core::kNoTemplate);
}

TEST_F(Oracle, RightsAreAskedInTheOracleDialectWithTheNamesBound)
{
    // The name is stored with a trailing blank, and the rights set must hold it trimmed, as HB.
    server.results = {oneColumn("NAME", FieldType::Character, {Value::text("HB ")})};
    ASSERT_TRUE(core::Security("Menu"));
    EXPECT_EQ(core::currentRights(), (QSet<QString>{"HB"}));
    ASSERT_EQ(server.calls.size(), 1);
    const Recorder::Call& c = server.calls.at(0);
    EXPECT_TRUE(c.sql.startsWith("SELECT S.* FROM KDN.Security S WHERE")) << c.sql.toStdString();
    EXPECT_TRUE(c.sql.contains("KDN.ListUserGroup G, KDN.UserGroup UG, KDN.ListUser U"));
    // Oracle's outer join mark stands on the side that may have no matching row, here UserGroup.
    EXPECT_TRUE(c.sql.contains("UG.IdListUserGroup(+) = G.Id"));
    EXPECT_FALSE(c.sql.contains("IVANOV"));
    // Each positional placeholder takes its own value, so the user name is bound twice after the
    // menu name.
    ASSERT_EQ(c.params.size(), 3);
    EXPECT_EQ(c.params.at(0).toString(), "Menu");
    EXPECT_EQ(c.params.at(1).toString(), "IVANOV");
    EXPECT_EQ(c.params.at(2).toString(), "IVANOV");
}

TEST_F(Oracle, TheMenuTableIsReadFromTheOwnersSchema)
{
    QVector<core::MenuRow> rows;
    // No answer is queued, so the table reads as empty, which is still a success.
    ASSERT_TRUE(core::readMenuRows(&rows));
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.at(0).sql, "SELECT Name, Prompt, LevelName, ItemNum, KeyName, KeyLabel, Command, Popup, "
                                      "SkipFor, ResName, Separator, FullAccess FROM KDN.TopLevelMenu");
}

TEST_F(Oracle, TheFirstLogOnMakesTheToolsRowUnderTheSequencesKey)
{
    // The empty first result means the user has no row yet, which leads to the insert; the second
    // supplies the key 41 that must come back as its first parameter.
    server.results = {core::ServerResult(), oneColumn("NEXTVAL", FieldType::Integer, {Value::integer(41)})};
    ASSERT_TRUE(core::Tools());
    ASSERT_EQ(server.calls.size(), 3);
    EXPECT_EQ(server.calls.at(0).sql,
              "SELECT MNameFont, MSizeFont, MStyleFont FROM KDN.Tools WHERE UPPER(TRIM(NAMEUSER)) = UPPER(TRIM(?))");
    EXPECT_EQ(server.calls.at(0).params.at(0).toString(), "IVANOV");
    EXPECT_EQ(server.calls.at(1).sql, "SELECT KDN.CREATEID.NEXTVAL FROM DUAL");
    EXPECT_EQ(server.calls.at(2).sql,
              "INSERT INTO KDN.Tools (Id, NAMEUSER, MNameFont, MSizeFont, MStyleFont) VALUES (?, ?, ?, ?, ?)");
    EXPECT_EQ(server.calls.at(2).params.at(0).toInt(), 41);
    EXPECT_EQ(server.calls.at(2).params.at(1).toString(), "IVANOV");
}

TEST_F(Oracle, SavePointsAndFontWritesAreSentAsTheyShould)
{
    ASSERT_TRUE(core::SQLSavePoint("edit1"));
    core::ToolsRow row;
    row.id = 5;
    row.nameFont = "Arial";
    row.sizeFont = 12;
    row.styleFont = "BI";
    ASSERT_TRUE(core::writeToolsFont(row));
    ASSERT_EQ(server.calls.size(), 2);
    // The savepoint name goes into the text itself, in upper case: edit1 becomes EDIT1.
    EXPECT_EQ(server.calls.at(0).sql, "Savepoint EDIT1");
    EXPECT_EQ(server.calls.at(1).sql, "UPDATE KDN.Tools SET MNameFont = ?, MSizeFont = ?, MStyleFont = ? WHERE Id = ?");
    EXPECT_EQ(server.calls.at(1).params.size(), 4);
}

TEST_F(Oracle, ViewsReadTheOwnersColumnListAndSendTheForceViewStatement)
{
    core::globals().plOwner = true;
    core::ServerResult views;
    views.columns.append(Field::make("ID", FieldType::Integer));
    for (const char* n : {"NAME", "DESCRIPTION", "DISTINCTIVE", "FROMS", "WHERES", "ORDERS"})
        views.columns.append(Field::make(n, FieldType::Character, 50));
    views.rows.append({Value::integer(1), Value::text("VW_TOWN"), Value::text("Города"), Value(),
                       Value::text("HB_Town"), Value::text("Name <> [X]"), Value::text("Name")});
    core::ServerResult fields;
    for (const char* n : {"PARENT", "NAME", "FIELDS"})
        fields.columns.append(Field::make(n, FieldType::Character, 50));
    // PARENT 1 ties this column to the view whose ID is 1.
    fields.rows.append({Value::integer(1), Value::text("NAME"), Value::text("Name")});
    core::ServerResult cat;
    cat.columns.append(Field::make("TABLE_NAME", FieldType::Character, 30));
    cat.columns.append(Field::make("COLUMN_NAME", FieldType::Character, 30));
    cat.rows.append({Value::text("HB_TOWN"), Value::text("ID")});
    cat.rows.append({Value::text("HB_TOWN"), Value::text("NAME")});
    // The answers must stand in the order the queries are sent: views, their fields, then the
    // catalogue; the CREATE is the fourth call and needs none.
    server.results = {views, fields, cat};
    EXPECT_EQ(core::SQLCreateView(), 1);
    ASSERT_EQ(server.calls.size(), 4);
    EXPECT_EQ(server.calls.at(0).sql, "SELECT Id, Name, Description, Distinctive, Froms, Wheres, Orders FROM KDN.ListView");
    EXPECT_EQ(server.calls.at(2).sql, "SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = ?");
    EXPECT_EQ(server.calls.at(2).params.at(0).toString(), "KDN");
    // The catalogue rows let loose names be qualified: HB_Town becomes "KDN"."HB_TOWN", Name
    // becomes "HB_TOWN"."NAME", and the bracketed [X] turns into the literal 'X'. FORCE lets
    // Oracle create the view even when its base tables are missing.
    EXPECT_EQ(server.calls.at(3).sql, "CREATE OR REPLACE FORCE VIEW \"KDN\".\"VW_TOWN\" (\"NAME\")\n"
                                      "As Select \"HB_TOWN\".\"NAME\"\n"
                                      "From \"KDN\".\"HB_TOWN\"\n"
                                      " Where \"HB_TOWN\".\"NAME\" <> 'X'\n"
                                      "Order By \"HB_TOWN\".\"NAME\"");
    EXPECT_EQ(ui.notices, (QStringList{"Города"}));
}

TEST_F(Oracle, SavedFilterRowsAreReadAndWrittenWithEveryValueBound)
{
    core::FilterStore store("FltTown", {"NAME"});
    // No saved row is found, so the store draws key 9 from the sequence and inserts a row for the
    // control.
    server.results = {core::ServerResult(), oneColumn("NEXTVAL", FieldType::Integer, {Value::integer(9)})};
    ASSERT_TRUE(store.LoadControl("Name", "C(20)"));
    ASSERT_EQ(server.calls.size(), 3);
    EXPECT_EQ(server.calls.at(0).sql, "SELECT Id FROM KDN.FilterForm WHERE UPPER(TRIM(Users)) = UPPER(TRIM(?)) AND "
                                      "UPPER(TRIM(Form)) = UPPER(TRIM(?)) AND UPPER(TRIM(Control)) = ?");
    EXPECT_EQ(server.calls.at(1).sql, "SELECT KDN.CREATEID.NEXTVAL FROM DUAL");
    EXPECT_EQ(server.calls.at(2).sql, "INSERT INTO KDN.FilterForm (Id, Users, Form, Control, Type) VALUES (?, ?, ?, ?, ?)");
    EXPECT_EQ(server.calls.at(2).params.at(0).toInt(), 9);
    EXPECT_EQ(server.calls.at(2).params.at(1).toString(), "IVANOV");
    // The control was asked for as Name but is written in upper case, matching the bare
    // placeholder the lookup compares with UPPER(TRIM(Control)).
    EXPECT_EQ(server.calls.at(2).params.at(3).toString(), "NAME");
    EXPECT_FALSE(store.LoadControl("Other", "C(20)"));
    EXPECT_EQ(server.calls.size(), 3) << "a name the dialog has no control of sends nothing";
}

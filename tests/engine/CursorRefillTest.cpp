// A query into the cursor of a name already open: the rows, the columns and the cursor's own
// state come out as a fresh cursor's, whether the cursor was refilled in place or made anew.
#include "EngineFixture.h"

#include "engine/Alias.h"

#include <sqlite3.h>

using namespace enginetest;
using engine::Value;

namespace {

class CursorRefill : public EngineTest
{
  protected:
    QStringList rows(const QString& cursor)
    {
        QStringList out;
        engine::Alias* c = session.alias(cursor);
        if (!c) return {"<no cursor>"};
        for (c->goTop(); !c->eof(); c->skip()) {
            QStringList cells;
            for (int i = 0; i < c->schema().size(); ++i) cells << c->field(i).toString().trimmed();
            out << cells.join("|");
        }
        return out;
    }
};

TEST_F(CursorRefill, ARepeatedQueryGivesTheRowsOfItsOwnRunOnly)
{
    people({"Анна", "Борис", "Вера Длинная-Фамилия"});
    const QString one = "SELECT Id, Name, 16777215 AS GridForeColor FROM People WHERE Id = ?";
    struct Step
    {
        qint64 id;
        QStringList expected;
    } steps[] = {
        {1, {"1|Анна|16777215"}},
        {2, {"2|Борис|16777215"}},
        {3, {"3|Вера Длинная-Фамилия|16777215"}}, // a longer computed text than before
        {9, {}},
        {1, {"1|Анна|16777215"}},
    };
    for (const Step& s : steps) {
        engine::Alias* c = session.query(one, "Refresh_X", {Value::integer(s.id)});
        ASSERT_NE(c, nullptr) << session.lastError().toStdString();
        EXPECT_EQ(rows("Refresh_X"), s.expected) << s.id;
        EXPECT_EQ(c->schema().size(), 3);
    }
    // A pending change of the old cursor is not carried into the new rows.
    engine::Alias* c = session.alias("Refresh_X");
    ASSERT_TRUE(c->goTop());
    ASSERT_TRUE(c->setField("Name", Value::text("Изменено")));
    session.query(one, "Refresh_X", {Value::integer(2)});
    EXPECT_EQ(rows("Refresh_X"), QStringList{"2|Борис|16777215"});
    // Other columns make the cursor anew.
    ASSERT_NE(session.query("SELECT Name FROM People ORDER BY Id", "Refresh_X"), nullptr);
    EXPECT_EQ(rows("Refresh_X"), (QStringList{"Анна", "Борис", "Вера Длинная-Фамилия"}));
}

TEST_F(CursorRefill, ACursorWithATagIsMadeAnew)
{
    people({"Анна", "Борис"});
    ASSERT_NE(session.query("SELECT Id, Name FROM People", "Tagged"), nullptr);
    ASSERT_TRUE(session.cursors()->createTag("Tagged", "Index On upper(Name) Tag Name"));
    ASSERT_NE(session.query("SELECT Id, Name FROM People WHERE Id = 2", "Tagged"), nullptr);
    EXPECT_EQ(rows("Tagged"), QStringList{"2|Борис"});
    EXPECT_TRUE(session.cursors()->tags("Tagged").isEmpty());
}

TEST_F(CursorRefill, AFailingQueryLeavesNoHalfFilledCursor)
{
    people({"Анна"});
    ASSERT_NE(session.query("SELECT Id, Name FROM People", "C"), nullptr);
    EXPECT_EQ(session.query("SELECT Id, Name FROM People WHERE Id = abs(-9223372036854775807 - 1)", "C"), nullptr);
    EXPECT_EQ(session.alias("C"), nullptr);
}

// The same query run again and again reuses what its first run found out about its result; the
// rows must still come out as a fresh cursor's when a computed value changes its type or width, and
// when the table it reads changes under it.
TEST_F(CursorRefill, ARepeatedQueryFollowsItsComputedValuesAndItsTable)
{
    people({"Ан", "Борис", "Вера Длинная-Фамилия"});
    const QString q = "SELECT Id, upper(Name) AS Big, CASE WHEN Id = 2 THEN 'два' ELSE Id * 10 END AS Mixed "
                      "FROM People WHERE Id = ?";
    const struct
    {
        qint64 id;
        QString row;
    } steps[] = {{1, "1|АН|10"}, {3, "3|ВЕРА ДЛИННАЯ-ФАМИЛИЯ|30"}, {2, "2|БОРИС|два"}, {1, "1|АН|10"}, {3, "3|ВЕРА ДЛИННАЯ-ФАМИЛИЯ|30"}};
    for (const auto& st : steps) {
        ASSERT_NE(session.query(q, "R", {Value::integer(st.id)}), nullptr) << session.lastError().toStdString();
        EXPECT_EQ(rows("R"), QStringList{st.row}) << st.id;
    }
    // A column added to the table shows in the next run of a query over all its columns.
    ASSERT_TRUE(session.execute("CREATE TEMP TABLE Plain(Id INTEGER, Name TEXT)"));
    ASSERT_TRUE(session.execute("INSERT INTO Plain VALUES (1, 'один'), (2, 'два')"));
    const QString all = "SELECT * FROM Plain WHERE Id = ?";
    ASSERT_NE(session.query(all, "R", {Value::integer(2)}), nullptr) << session.lastError().toStdString();
    ASSERT_NE(session.query(all, "R", {Value::integer(1)}), nullptr);
    EXPECT_EQ(rows("R"), QStringList{"1|один"});
    ASSERT_TRUE(session.execute("ALTER TABLE Plain ADD COLUMN Extra TEXT DEFAULT 'x'")) << session.lastError().toStdString();
    engine::Alias* r = session.query(all, "R", {Value::integer(2)});
    ASSERT_NE(r, nullptr) << session.lastError().toStdString();
    EXPECT_EQ(rows("R"), QStringList{"2|два|x"});
    // Also when the change comes past the session (another connection's upgrade, as SQLite sees it).
    ASSERT_EQ(sqlite3_exec(session.db(), "ALTER TABLE Plain ADD COLUMN More INTEGER DEFAULT 7", nullptr, nullptr, nullptr),
              SQLITE_OK);
    r = session.query(all, "R", {Value::integer(1)});
    ASSERT_NE(r, nullptr) << session.lastError().toStdString();
    EXPECT_EQ(rows("R"), QStringList{"1|один|x|7"});
}

} // namespace

// A query into the cursor of a name already open: the rows, the columns and the cursor's own
// state come out as a fresh cursor's, whether the cursor was refilled in place or made anew.
#include "EngineFixture.h"

#include "engine/Alias.h"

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

} // namespace

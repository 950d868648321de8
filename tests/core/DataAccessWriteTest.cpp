// SQLUpdate, SQLDelete and SQLInsert over the local tables: what they write, what they never
// write, and that a refused or failed commit leaves the stored rows as they were.
#include "DataAccessTestFixture.h"
#include "core/DataAccess.h"
#include "engine/Sql.h"

using namespace engine;
using datatest::DataTest;

namespace {

// Mixes the field types an update has to convert with two columns, DateAdd and LoginEdit, that it
// must leave alone. Picture gets no value in these tests; it is there so that the statements have
// to cope with a General column.
Schema fileSchema()
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Note", FieldType::Memo));
    s.append(Field::make("Size", FieldType::Numeric, 12, 2));
    s.append(Field::make("Pages", FieldType::Integer));
    s.append(Field::make("Shown", FieldType::Logical));
    s.append(Field::make("Made", FieldType::Date));
    s.append(Field::make("Seen", FieldType::DateTime));
    s.append(Field::make("DateAdd", FieldType::Date));
    s.append(Field::make("LoginEdit", FieldType::Character, 30));
    s.append(Field::make("Picture", FieldType::General));
    return s;
}

// The tests work with two aliases: files is the open target table, and cur is a cursor over the
// row with Id 2. A typical test edits cur, calls SQLUpdate and reads the result back through
// stored(), so row 2 should change while rows 1 and 3 show any stray write.
class Write : public DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        files = table("ListFile", fileSchema());
        // Row 1 gets file1, 1.5 and 1 January 2020, row 2 gets file2, 3.0 and 2 January, row 3
        // gets file3, 4.5 and 3 January. Differing values let a test tell which row was touched.
        for (int id = 1; id <= 3; ++id)
            row("ListFile", {{"Id", Value::integer(id)},
                             {"Name", Value::text(QStringLiteral("file%1").arg(id))},
                             {"Size", Value::number(id * 1.5)},
                             {"Made", Value::date(QDate(2020, 1, id))},
                             {"DateAdd", Value::date(QDate(2019, 1, 1))},
                             {"LoginEdit", Value::text("admin")}});
        ASSERT_TRUE(core::SQLSelect("*", "!ListFile", "Id = 2", "", "cur"));
        cur = core::session().alias("cur");
        ASSERT_NE(cur, nullptr);
    }
    // The column name is placed into the SQL text, since a name can't be bound as a parameter; the
    // key is bound. Row 2, the row held by cur, is the default.
    Value stored(const QString& field, int id = 2)
    {
        return value(QStringLiteral("SELECT %1 FROM ListFile WHERE Id = ?").arg(field), {Value::integer(id)});
    }
    Alias* files = nullptr;
    Alias* cur = nullptr;
};

} // namespace

// The quotes, brackets and line break would spoil a statement that pasted values in unescaped, so
// they must come back unchanged. GridForeColor exists in the cursor but not in fileSchema(), and
// the update has to succeed without it.
TEST_F(Write, TheCursorRowIsWrittenToTheRowWithItsKey)
{
    ASSERT_TRUE(cur->setFields({{"Name", Value::text("O'Hara \"x\" [y]")},
                                {"Note", Value::text("line1\nline2 'q'")},
                                {"Size", Value::number(12.345)},
                                {"Pages", Value::integer(7)},
                                {"Shown", Value::logical(true)},
                                {"Made", Value::date(QDate(2021, 5, 6))},
                                {"Seen", Value::dateTime(QDateTime(QDate(2021, 5, 6), QTime(10, 20, 30)))},
                                {"DateAdd", Value::date(QDate(2030, 1, 1))},
                                {"LoginEdit", Value::text("intruder")},
                                {"GridForeColor", Value::integer(255)}}));
    // Another alias is selected first, so the check after the call proves that SQLUpdate leaves
    // the caller's selection as it was.
    core::session().select("ListArh");
    ASSERT_TRUE(core::SQLUpdate("cur", "ListFile"));
    EXPECT_EQ(core::session().selectedName(), "ListArh");
    EXPECT_EQ(stored("Name").toString(), "O'Hara \"x\" [y]");
    EXPECT_EQ(stored("Note").toString(), "line1\nline2 'q'");
    // Size has two decimals, so 12.345 is stored as 12.35.
    EXPECT_DOUBLE_EQ(stored("Size").toDouble(), 12.35);
    EXPECT_EQ(stored("Pages").toInt(), 7);
    EXPECT_EQ(stored("Shown").toInt(), 1);
    EXPECT_EQ(stored("Made").toString(), "2021-05-06");
    EXPECT_EQ(stored("Seen").toString(), "2021-05-06 10:20:30"); // a date-time keeps its time locally
    // Never the key, the audit columns or the mark column.
    EXPECT_EQ(stored("DateAdd").toString(), "2019-01-01");
    EXPECT_EQ(stored("LoginEdit").toString(), "admin");
    EXPECT_EQ(count("SELECT count(*) FROM ListFile"), 3);
    EXPECT_EQ(stored("Name", 1).toString(), "file1");
}

// The source cursor gives no value to any field but Id. Row 2 started with file2, 3.0 and 2
// January 2020, so the blank results show that empty values overwrite the old ones instead of
// being skipped.
TEST_F(Write, EmptyValuesAreWrittenByTheirTypesForms)
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    for (const auto& [name, type] : QVector<QPair<QString, FieldType>>{{"Name", FieldType::Character},
                                                                       {"Size", FieldType::Numeric},
                                                                       {"Shown", FieldType::Logical},
                                                                       {"Made", FieldType::Date}}) {
        Field f = Field::make(name, type, 10);
        f.nullable = true;
        s.append(f);
    }
    ASSERT_NE(core::session().createCursor("nulls", s), nullptr);
    Alias* n = core::session().alias("nulls");
    ASSERT_TRUE(n->append({{"Id", Value::integer(2)}}));
    ASSERT_TRUE(core::SQLUpdate("nulls", "ListFile"));
    EXPECT_EQ(stored("Name").toString(), "");
    EXPECT_EQ(stored("Size").toDouble(), 0);
    EXPECT_EQ(stored("Shown").toInt(), 0);
    EXPECT_EQ(stored("Made").toString(), ""); // the empty date
}

// Closing the table first means the update finds no open alias for its target. The text must still
// be stored without padding and the time kept to the second.
TEST_F(Write, ATargetThatIsNotOpenGetsTheStoredFormsToo)
{
    ASSERT_TRUE(core::session().close("ListFile"));
    ASSERT_TRUE(cur->setFields({{"Name", Value::text("short")},
                                {"Seen", Value::dateTime(QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9)))}}));
    ASSERT_TRUE(core::SQLUpdate("cur", "ListFile"));
    EXPECT_EQ(stored("Name").toString(), "short"); // no blanks up to the width
    EXPECT_EQ(stored("Seen").toString(), "2021-05-06 07:08:09");
}

// The two changes sit in different places: the buffered one is on row 1 of files, the other on row
// 2 through cur. One SQLUpdate call has to store both and leave the buffer empty.
TEST_F(Write, ThePendingChangeOfTheTargetIsCommittedToo)
{
    files->goTop();
    ASSERT_TRUE(files->setField("Name", Value::text("pending")));
    ASSERT_TRUE(cur->setField("Note", Value::text("from cursor")));
    ASSERT_TRUE(core::SQLUpdate("cur", "ListFile"));
    EXPECT_FALSE(files->hasPendingChange());
    EXPECT_EQ(stored("Name", 1).toString(), "pending");
    EXPECT_EQ(stored("Note").toString(), "from cursor");
}

// A single word that isn't a statement is taken as an alias name. The log entry then carries the
// message in textSql, where a failed statement would put its SQL.
TEST_F(Write, AnAliasThatIsNotOpenIsLogged)
{
    EXPECT_FALSE(core::SQLUpdate("Missing"));
    ASSERT_EQ(viewer.opens, 1);
    EXPECT_EQ(viewer.seen.textSql, "Таблица Missing не открыта");
}

// Leading blanks and mixed case don't matter, but Update must stand as a whole word: UpdatedFiles
// is looked up as an alias, although it starts with the same six letters.
TEST_F(Write, OnlyTheWordUpdateMakesAStatement)
{
    ASSERT_TRUE(core::SQLUpdate("  UpDate ListFile Set Name = 'whole' Where Id = 3"));
    EXPECT_EQ(stored("Name", 3).toString(), "whole");
    // An alias whose name begins with the letters of the word is still an alias.
    ASSERT_TRUE(core::SQLSelect("*", "!ListFile", "Id = 1", "", "UpdatedFiles"));
    core::session().alias("UpdatedFiles")->setField("Name", Value::text("by alias"));
    ASSERT_TRUE(core::SQLUpdate("UpdatedFiles", "ListFile"));
    EXPECT_EQ(stored("Name", 1).toString(), "by alias");
    // A failing statement is logged and gives false.
    EXPECT_FALSE(core::SQLUpdate("Update ListFile Set Nothing = 1"));
    // The log keeps the statement as it was passed in, with its original letter case.
    EXPECT_EQ(viewer.seen.textSql, "Update ListFile Set Nothing = 1");
}

// Runs both refusal reasons through the same four calls. A refusal also throws away the change
// that was already pending in the target, so row 1 reads file1 again and the next round starts
// from the same stored rows.
TEST_F(Write, ARefusedChangeLeavesTheStoredRowAndGivesFalse)
{
    struct Case
    {
        double dostup;
        bool saldo;
        double editOld;
        QString notice;
    };
    // The first case is refused by pnDostup alone. The second has pnDostup at 1 and is refused by
    // plSaldoMoving together with pnEditOldMonth, which gives the other notice.
    const Case cases[] = {{2, false, 1, core::kNoAccessNotice}, {1, true, 2, core::kClosedMonthNotice}};
    for (const Case& c : cases) {
        core::globals().pnDostup = c.dostup;
        core::globals().plSaldoMoving = c.saldo;
        core::globals().pnEditOldMonth = c.editOld;
        ui.notices.clear();
        files->goTop();
        ASSERT_TRUE(files->setField("Name", Value::text("pending")));
        ASSERT_TRUE(cur->setField("Name", Value::text("refused")));
        EXPECT_FALSE(core::SQLUpdate("cur", "ListFile"));
        EXPECT_FALSE(core::SQLUpdate("UpDate ListFile Set Name = 'refused'", "ListFile"));
        EXPECT_FALSE(core::SQLDelete("ListFile", 2));
        EXPECT_FALSE(core::SQLDelete("!ListFile", 0, "Id > 0"));
        // Two updates and two deletes make four refusals, each with one notice of its own.
        EXPECT_EQ(ui.notices, QStringList(4, c.notice));
        EXPECT_FALSE(files->hasPendingChange());
        EXPECT_EQ(stored("Name").toString(), "file2");
        EXPECT_EQ(stored("Name", 1).toString(), "file1");
        // Counts in the underlying table, where a deleted row stays with _deleted set, so a delete
        // that slipped through would lower the number.
        EXPECT_EQ(count("SELECT count(*) FROM \"Quorvel\".\"_t_ListFile\" WHERE _deleted = 0"), 3);
    }
}

// The cursor's change to row 2 is valid in itself, but it shares the commit with the buffered
// change to row 1, which can't be stored. Both must go, so row 2 still reads file2.
TEST_F(Write, AFailedCommitUndoesTheStatementAndGivesFalse)
{
    files->goTop();
    ASSERT_TRUE(files->setField("Name", Value::text("pending")));
    // The pending row is removed from the file behind the alias's back, so its commit fails.
    ASSERT_TRUE(core::session().execute("DELETE FROM \"Quorvel\".\"_t_ListFile\" WHERE Id = 1"));
    ASSERT_TRUE(cur->setField("Name", Value::text("not kept")));
    EXPECT_FALSE(core::SQLUpdate("cur", "ListFile"));
    EXPECT_EQ(ui.notices, QStringList{core::kChangesRevertedNotice});
    EXPECT_EQ(stored("Name").toString(), "file2");
    // Anything above 0 would mean the failed update left its transaction open.
    EXPECT_EQ(core::session().transactionLevel(), 0);
}

// The cases run in order on one table, so each list of remaining rows builds on the case before.
// With neither a key nor a condition nothing is deleted and the result is false. Key 2 then
// removes row 2 despite the filter for 3, the condition Id >= 3 removes row 3, and the name file1
// removes the last one.
TEST_F(Write, DeleteMarksRowsByKeyOrCondition)
{
    struct Case
    {
        Value id;
        QString filter;
        bool result;
        QStringList left;
    };
    // A key of 0 and an empty Value both count as no key, a filter of blanks counts as no filter,
    // and the filter may begin with Where or leave it out.
    const Case cases[] = {
        {Value::integer(0), "", false, {"1", "2", "3"}},   {Value(), "  ", false, {"1", "2", "3"}},
        {Value::integer(2), "Id = 3", true, {"1", "3"}}, // the key wins
        {Value::integer(0), "Where Id >= 3", true, {"1"}}, {Value(), "Name = 'file1'", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::SQLDelete("!ListFile", c.id, c.filter), c.result) << c.filter.toStdString();
        QStringList left;
        sql::Statement st(core::session().db(),
                          "SELECT Id FROM \"Quorvel\".\"_t_ListFile\" WHERE _deleted = 0 ORDER BY Id");
        while (st.step() == SQLITE_ROW)
            left << QString::number(st.columnInt(0));
        EXPECT_EQ(left, c.left) << c.filter.toStdString();
    }
    EXPECT_EQ(files->recCount(), 3); // marked, not removed
}

// The pending change is on row 1 and the delete is for row 3, so row 1 can only have been stored
// by the delete's own commit.
TEST_F(Write, DeleteCommitsThePendingChangeOfTheTable)
{
    files->goTop();
    ASSERT_TRUE(files->setField("Name", Value::text("pending")));
    ASSERT_TRUE(core::SQLDelete("ListFile", 3));
    EXPECT_FALSE(files->hasPendingChange());
    EXPECT_EQ(stored("Name", 1).toString(), "pending");
}

// Key 0 makes the filter the condition, and the logged text shows the statement built from it,
// with Where put in front.
TEST_F(Write, AFailedDeleteIsLogged)
{
    EXPECT_FALSE(core::SQLDelete("ListFile", 0, "NoColumn = 1"));
    ASSERT_EQ(viewer.opens, 1);
    EXPECT_EQ(viewer.seen.textSql, "DELETE FROM ListFile Where NoColumn = 1");
    EXPECT_EQ(count("SELECT count(*) FROM ListFile"), 3);
}

// The rows 1 to 3 were added outside the counter, yet the first new key is 4. The date text is
// read day first, so 02.03.2004 is 2 March. Two values for one column give 0 and use up no key, as
// the next insert gets 5 even though it names no columns.
TEST_F(Write, InsertAddsARowUnderANewKey)
{
    const qint64 key = core::SQLInsert("!ListFile", "Name, Made", "'new', ctod('02.03.2004')");
    EXPECT_EQ(key, 4);
    EXPECT_EQ(stored("Name", 4).toString(), "new");
    EXPECT_EQ(stored("Made", 4).toString(), "2004-03-02");
    EXPECT_EQ(core::SQLInsert("ListFile", "Name", "'a', 'b'"), 0);
    EXPECT_EQ(core::SQLInsert("ListFile"), 5);
}

// New keys from the counter table, the counter key rule, the duplicate test, the refusals, the
// literal value lists, and commits through UpdateRecord (also as the commit-on-move hook).
#include "DataAccessTestFixture.h"
#include "engine/Sql.h"

using namespace engine;
using datatest::DataTest;

namespace {

// The columns cover the value kinds a literal list can give: whole number, text, date and decimal.
// IdPerson takes the parent key when Person is named as the parent table.
Schema personSchema()
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Children", FieldType::Integer));
    s.append(Field::make("Sum", FieldType::Numeric, 10, 2));
    s.append(Field::make("IdPerson", FieldType::Integer));
    return s;
}

class Ids : public DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        person = table("Person", personSchema());
    }
    // The counter rows as "Programm|Dbf|ID".
    QStringList counters()
    {
        QStringList out;
        Session& s = core::session();
        Alias* a = s.alias("IdDbf");
        // The statement runs on the SQLite handle directly, so it needs the stored name from the
        // container, not the alias. Ordering by rowid lists the counters as they were added, which
        // the expected lists rely on.
        const QString sql = QStringLiteral("SELECT Programm, Dbf, ID FROM %1 ORDER BY rowid")
                                .arg(a->container()->storageName(a->tableName()));
        sql::Statement st(s.db(), sql);
        while (st.step() == SQLITE_ROW)
            out << st.columnText(0) + "|" + st.columnText(1) + "|" + QString::number(st.columnInt(2));
        return out;
    }
    // Adds a row without looking for an existing one, so a test calls it while that key has no
    // counter yet.
    void setCounter(const QString& programm, const QString& dbf, qint64 id)
    {
        row("IdDbf",
            {{"Programm", Value::text(programm)}, {"Dbf", Value::text(dbf)}, {"ID", Value::integer(id)}});
    }
    // The alias lives in the session; a test that closes Person must not touch this pointer
    // afterwards.
    Alias* person = nullptr;
};

} // namespace

// With no rows in either table the key starts from 0, so it is 1, and the counter row is made with
// that value. NewRecord commits the row itself, which is why nothing is pending at the end.
TEST_F(Ids, TheFirstRowOfAnEmptyTableCreatesItsCounterAndGetsKeyOne)
{
    EXPECT_EQ(core::NewRecord("Person"), 1);
    EXPECT_EQ(counters(), QStringList{"Person|Person|1"});
    EXPECT_EQ(count("SELECT count(*) FROM Person WHERE Id = 1"), 1);
    EXPECT_FALSE(person->hasPendingChange());
}

TEST_F(Ids, TheNewKeyIsOneMoreThanTheGreaterOfTableAndCounter)
{
    struct Case
    {
        qint64 largest, counter, key;
    };
    // The key is max(largest, counter) + 1: 50 and 10 give 51, 50 and 70 give 71. The counter then
    // takes the key given out, so one that lagged behind the table catches up.
    const Case cases[] = {{50, 10, 51}, {50, 70, 71}, {0, 0, 1}, {7, 7, 8}};
    for (const Case& c : cases) {
        // The stored table is emptied by its raw name, so the rows really go. A DELETE on Person
        // would just mark them, and marked rows still count towards the greatest key.
        core::session().execute("DELETE FROM \"Quorvel\".\"_t_Person\"");
        core::session().execute(QStringLiteral("DELETE FROM %1")
                                    .arg(core::session().alias("IdDbf")->container()->storageName("IdDbf")));
        // The case 0, 0 leaves Person empty but has a counter row of 0, unlike the first test,
        // where the counter row is missing.
        if (c.largest > 0) row("Person", {{"Id", Value::integer(c.largest)}});
        setCounter("Person", "Person", c.counter);
        EXPECT_EQ(core::NewRecord("Person"), c.key) << c.largest << " " << c.counter;
        EXPECT_EQ(counters(), QStringList{QStringLiteral("Person|Person|%1").arg(c.key)});
    }
}

TEST_F(Ids, ATableOfTheSharedDatabaseCountsUnderPublic)
{
    table("HB_Town", DataTest::townSchema(), "Public");
    // The first part of the key is Public for a table opened from that container and the table's
    // own name for Person. The two counters therefore run apart and both begin with 1.
    EXPECT_EQ(core::counterKey("HB_Town").programm, "Public");
    EXPECT_EQ(core::counterKey("hb_town ").programm, "Public"); // the list's alias matched ignoring case
    EXPECT_EQ(core::counterKey("Person").programm, "Person");
    EXPECT_EQ(core::NewRecord("HB_Town"), 1);
    EXPECT_EQ(core::NewRecord("Person"), 1);
    EXPECT_EQ(counters(), (QStringList{"Public|HB_Town|1", "Person|Person|1"}));
}

TEST_F(Ids, TheCounterKeyIsComparedTrimmedAndWithLetterCase)
{
    setCounter("person", "person", 40); // another table's counter as far as the key goes
    // Had the row in small letters matched, the key would be 41. The second call gives 2 from the
    // row the first call made, so no further counter row appears.
    EXPECT_EQ(core::NewRecord("Person"), 1);
    EXPECT_EQ(core::NewRecord("Person"), 2);
    EXPECT_EQ(counters(), (QStringList{"person|person|40", "Person|Person|2"}));
}

TEST_F(Ids, RowsMarkedDeletedKeepTheirKeys)
{
    row("Person", {{"Id", Value::integer(9)}});
    person->goTop();
    // On a buffered alias the deletion mark is a pending change until the commit below.
    ASSERT_TRUE(person->deleteRow());
    ASSERT_EQ(person->commit(true), CommitResult::Ok);
    // Hidden rows must still be counted: the marked row keeps key 9 in the stored table, so the
    // next key is 10 and 9 is not used again.
    core::session().setShowDeleted(false);
    EXPECT_EQ(core::NewRecord("Person"), 10);
}

TEST_F(Ids, AParentAndFurtherColumnsFillTheNewRow)
{
    // Names and values are split at commas and paired by position, with the blanks around them
    // dropped. The comma inside the quotes belongs to the text, so there are four values for four
    // names. The parent table and 12 fill IdPerson apart from these lists.
    const qint64 key = core::NewRecord("Person", "Person", 12, " Name , Born, Children, Sum ",
                                       " 'Иванов, Пётр' , ctod('01.02.2003'), 1, -12.5 ");
    ASSERT_EQ(key, 1);
    EXPECT_EQ(person->field("Id").toInt(), 1); // the new row is the current row
    EXPECT_EQ(person->field("IdPerson").toInt(), 12);
    EXPECT_EQ(person->field("Name").toString(), "Иванов, Пётр");
    EXPECT_EQ(person->field("Born").toDate(), QDate(2003, 2, 1));
    EXPECT_EQ(person->field("Children").toInt(), 1);
    EXPECT_DOUBLE_EQ(person->field("Sum").toDouble(), -12.5);
    EXPECT_EQ(count("SELECT count(*) FROM Person WHERE Id = 1 AND IdPerson = 12 AND Name = 'Иванов, Пётр'"),
              1);
}

TEST_F(Ids, ValueListsThatDoNotReadAddNothing)
{
    // In order: a comparison, two literals without a comma, an unclosed quote, a function other
    // than ctod, a comma with nothing after it, an impossible date and a bare column name.
    const QStringList bad{"Name = 'x'",         "'a' 'b'", "'open", "upper('x')", "1,",
                          "ctod('32.13.2003')", "Children"};
    for (const QString& values : bad) {
        EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", values), 0) << values.toStdString();
    }
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name, Children", "'one'"), 0); // fewer values than names
    // The lists are refused as a whole: the good first value 'one' leaves no half-filled row
    // behind.
    EXPECT_EQ(count("SELECT count(*) FROM Person"), 0);
}

TEST_F(Ids, LiteralListsReadEveryForm)
{
    struct Case
    {
        QString text;
        QVector<Value> values;
    };
    // A doubled closing delimiter stands for one such character: 'O''Hara' reads as O'Hara and
    // [x]]y] as x]y. The other kinds of quote are plain text inside a literal. A number without a
    // decimal point is an integer, and a blank ctod gives an empty date, which is not the same as
    // null.
    const Case cases[] = {
        {"", {}},
        {"1, -2, 3.5, +4", {Value::integer(1), Value::integer(-2), Value::number(3.5), Value::integer(4)}},
        {"'a,b', \"c'd\", [e\"f]", {Value::text("a,b"), Value::text("c'd"), Value::text("e\"f")}},
        {"'O''Hara', [x]]y]", {Value::text("O'Hara"), Value::text("x]y")}},
        {"CTOD( \"15.06.2010\" ), ctod('  .  .    ')",
         {Value::date(QDate(2010, 6, 15)), Value::date(QDate())}},
        {".T., .f., .NULL., null", {Value::logical(true), Value::logical(false), Value(), Value()}},
        {"'  padded  '", {Value::text("  padded  ")}},
    };
    for (const Case& c : cases) {
        QVector<Value> out;
        QString error;
        ASSERT_TRUE(core::parseLiteralList(c.text, &out, &error))
            << c.text.toStdString() << error.toStdString();
        // Fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(out.size(), c.values.size()) << c.text.toStdString();
        for (int i = 0; i < out.size(); ++i) {
            // The kind is compared apart from the value, so that a wrong type, such as null for an
            // empty date, shows up as such.
            EXPECT_EQ(out.at(i).kind(), c.values.at(i).kind()) << c.text.toStdString() << " #" << i;
            EXPECT_TRUE(out.at(i) == c.values.at(i)) << c.text.toStdString() << " #" << i;
        }
    }
}

TEST_F(Ids, ARefusedWorkstationAddsNoRow)
{
    struct Case
    {
        double dostup;
        bool saldo;
        double editOld;
        QString notice;
    };
    // The third case has both reasons to refuse, and the notice about access wins over the one
    // about the closed month. One notice is given, not two.
    const Case cases[] = {{2, false, 1, core::kNoAccessNotice},
                          {1, true, 2, core::kClosedMonthNotice},
                          {2, true, 2, core::kNoAccessNotice}};
    for (const Case& c : cases) {
        core::globals().pnDostup = c.dostup;
        core::globals().plSaldoMoving = c.saldo;
        core::globals().pnEditOldMonth = c.editOld;
        ui.notices.clear();
        EXPECT_EQ(core::NewRecord("Person"), 0);
        EXPECT_EQ(ui.notices, QStringList{c.notice});
    }
    EXPECT_EQ(count("SELECT count(*) FROM Person"), 0);
    // The refusal comes before the counter is touched, so a refused call uses up no key.
    EXPECT_TRUE(counters().isEmpty());
    // A closed month that stays editable refuses nothing.
    core::globals().pnDostup = 1;
    core::globals().plSaldoMoving = true;
    core::globals().pnEditOldMonth = 1;
    EXPECT_EQ(core::NewRecord("Person"), 1);
}

TEST_F(Ids, AKeyTakenMeanwhileGivesTheRowUpAndKeepsTheCounter)
{
    // Another station's row with the same key arrives while this one inserts (a trigger plays it).
    ASSERT_TRUE(core::session().execute(
        "CREATE TRIGGER \"Quorvel\".other_station AFTER INSERT ON \"_t_Person\" WHEN NEW.Name = 'clash' "
        "BEGIN INSERT INTO \"_t_Person\"(_deleted, Id, Name) VALUES(0, NEW.Id, 'other'); END"));
    // The trigger adds a second row with key 1, so the duplicate test fails and the call gives 0.
    // The twin is named 'other', which does not meet the WHEN condition, so the trigger does not
    // act on its own row.
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", "'clash'"), 0);
    EXPECT_EQ(ui.beeps, 1);
    // The twin came in with the insert of the new row, so it disappears together with it.
    EXPECT_EQ(count("SELECT count(*) FROM Person"), 0);
    EXPECT_EQ(counters(), QStringList{"Person|Person|1"}); // the counter was committed first
    // The table is empty but the counter stands at 1, so the key is max(0, 1) + 1 = 2. A key once
    // counted is skipped, not given out again.
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", "'next'"), 2);
}

TEST_F(Ids, AFailedCommitOfTheNewRowGivesZero)
{
    ASSERT_TRUE(core::session().execute("CREATE TRIGGER \"Quorvel\".refuse BEFORE INSERT ON \"_t_Person\" "
                                        "WHEN NEW.Name = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", "'boom'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Person"), 0);
    // A failed insert must leave neither a buffered row nor an open transaction, or the next call
    // would start from a half-finished state.
    EXPECT_FALSE(person->hasPendingChange());
    EXPECT_EQ(core::session().transactionLevel(), 0);
    // The counter was committed at 1 before the insert failed, hence 2.
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", "'fine'"), 2);
}

TEST_F(Ids, APendingChangeOfTheTableIsKeptWhenTheNewRowIsGivenUp)
{
    row("Person", {{"Id", Value::integer(1)}, {"Name", Value::text("old")}});
    ASSERT_TRUE(core::session().execute(
        "CREATE TRIGGER \"Quorvel\".other_station AFTER INSERT ON \"_t_Person\" WHEN NEW.Name = 'clash' "
        "BEGIN INSERT INTO \"_t_Person\"(_deleted, Id, Name) VALUES(0, NEW.Id, 'other'); END"));
    person->goTop();
    // This edit is still in the buffer of the alias that NewRecord is about to add its row to.
    ASSERT_TRUE(person->setField("Name", Value::text("edited")));
    // Row 1 and the counter lead to key 2, which the trigger doubles. Giving up that row must not
    // take the earlier edit of row 1 with it.
    EXPECT_EQ(core::NewRecord("Person", "", 0, "Name", "'clash'"), 0);
    EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 1").toString(), "edited");
}

TEST_F(Ids, TheSelectedAliasComesBackAndOtherwiseTheTableStaysSelected)
{
    Session& s = core::session();
    // With nothing selected before the call there is nothing to go back to, so Person stays
    // selected. With ListArh selected, the selection returns there.
    s.select(QString());
    ASSERT_EQ(core::NewRecord("Person"), 1);
    EXPECT_EQ(s.selectedName(), "Person");
    s.select("ListArh");
    ASSERT_EQ(core::NewRecord("Person"), 2);
    EXPECT_EQ(s.selectedName(), "ListArh");
}

TEST_F(Ids, AnUnbufferedTableGetsItsRowsToo)
{
    // The last argument turns buffering off, so this covers the path where the new row is written
    // without a pending change.
    table("Journal", DataTest::townSchema(), "Quorvel", false);
    EXPECT_EQ(core::NewRecord("Journal", "", 0, "Name", "'a'"), 1);
    EXPECT_EQ(core::NewRecord("Journal", "", 0, "Name", "'b'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Journal"), 2);
}

TEST_F(Ids, WithoutTheTableOrTheCounterNoKeyIsGiven)
{
    EXPECT_EQ(core::NewRecord("Nothing"), 0);
    // Without the open counter table no key can be worked out, and the call gives 0 before a row
    // is added.
    core::session().close("IdDbf");
    EXPECT_EQ(core::NewRecord("Person"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Person"), 0);
}

TEST_F(Ids, UpdateRecordCommitsOnlyWhatIsPendingOnABufferedAlias)
{
    row("Person", {{"Id", Value::integer(1)}, {"Name", Value::text("a")}});
    // True means that nothing was refused, so an alias that is not open counts as success too.
    EXPECT_TRUE(core::UpdateRecord("NotOpen"));
    EXPECT_TRUE(core::UpdateRecord("Person")); // nothing pending
    ASSERT_TRUE(core::session().query("SELECT * FROM Person", "cur"));
    Alias* cur = core::session().alias("cur");
    ASSERT_TRUE(cur->setField("Name", Value::text("cursor"))); // unbuffered: written at once
    EXPECT_TRUE(core::UpdateRecord("cur"));
    person->goTop();
    ASSERT_TRUE(person->setField("Name", Value::text("b")));
    // Another alias is selected on purpose: UpdateRecord works on the alias it is given and leaves
    // the selection as it was.
    core::session().select("ListArh");
    EXPECT_TRUE(core::UpdateRecord("Person"));
    EXPECT_FALSE(person->hasPendingChange());
    EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 1").toString(), "b");
    EXPECT_EQ(core::session().selectedName(), "ListArh");
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(Ids, UpdateRecordRefusesRevertsAndSays)
{
    struct Case
    {
        double dostup;
        bool saldo;
        double editOld;
        QString notice;
    };
    const Case cases[] = {{2, false, 1, core::kNoAccessNotice}, {1, true, 2, core::kClosedMonthNotice}};
    row("Person", {{"Id", Value::integer(1)}, {"Name", Value::text("a")}});
    for (const Case& c : cases) {
        core::globals().pnDostup = c.dostup;
        core::globals().plSaldoMoving = c.saldo;
        core::globals().pnEditOldMonth = c.editOld;
        ui.notices.clear();
        // Pending changes are looked for before the access rules, so a read-only station gets no
        // notice for a row it did not change.
        EXPECT_TRUE(core::UpdateRecord("Person")); // unchanged: no notice
        EXPECT_TRUE(ui.notices.isEmpty());
        person->goTop();
        ASSERT_TRUE(person->setField("Name", Value::text("changed")));
        EXPECT_FALSE(core::UpdateRecord("Person"));
        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_FALSE(person->hasPendingChange());
        // The revert is checked on both sides: the alias shows the old value again, and the table
        // never took the new one.
        EXPECT_EQ(person->field("Name").toString(), "a");
        EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 1").toString(), "a");
    }
}

TEST_F(Ids, AFailedCommitIsRevertedWithItsNotice)
{
    row("Person", {{"Id", Value::integer(1)}, {"Name", Value::text("a")}});
    ASSERT_TRUE(core::session().execute("CREATE TRIGGER \"Quorvel\".refuse BEFORE UPDATE ON \"_t_Person\" "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    person->goTop();
    // Access is allowed here; it is the trigger that fails the write, so the general notice about
    // reverted changes is expected and not one of the refusals.
    ASSERT_TRUE(person->setField("Name", Value::text("b")));
    EXPECT_FALSE(core::UpdateRecord("Person"));
    EXPECT_EQ(ui.notices, QStringList{core::kChangesRevertedNotice});
    EXPECT_FALSE(person->hasPendingChange());
}

TEST_F(Ids, MovingOffAChangedRowCommitsThroughUpdateRecord)
{
    for (int i = 1; i <= 2; ++i)
        row("Person", {{"Id", Value::integer(i)}, {"Name", Value::text("a")}});
    person->goTop();
    ASSERT_TRUE(person->setField("Name", Value::text("moved")));
    // Leaving the row calls the commit hook, so no UpdateRecord is needed here. The pointer is
    // then on row 2, which the next part edits.
    ASSERT_TRUE(person->skip(1));
    EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 1").toString(), "moved");

    // Read-only: the change is reverted with the notice and the pointer still moves.
    core::globals().pnDostup = 2;
    ASSERT_TRUE(person->setField("Name", Value::text("refused")));
    EXPECT_TRUE(person->goTop());
    EXPECT_EQ(ui.notices, QStringList{core::kNoAccessNotice});
    EXPECT_EQ(person->field("Id").toInt(), 1);
    EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 2").toString(), "a");

    // Closing a buffered alias with a refused change drops it too.
    ASSERT_TRUE(person->setField("Name", Value::text("closing")));
    // pnDostup is still 2, so the commit on closing is refused. The close succeeds all the same,
    // and row 1 keeps the value from the first move.
    EXPECT_TRUE(core::session().close("Person"));
    EXPECT_EQ(value("SELECT Name FROM Person WHERE Id = 1").toString(), "moved");
}

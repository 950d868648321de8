/*
 * Drives an Alias over a small People table and checks what it shows against what SQL reads from
 * the same session. Most tests call people() first, which creates and fills the table and returns
 * its alias; they then move, seek, edit or query, and read the result back through the alias or
 * session.scalar(). With row buffering on, the two may differ until the change is committed, and
 * many checks rest on that gap. Alias pointers belong to the session, so a test must not use one
 * after closing or replacing its alias.
 */
#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineTest;

TEST_F(EngineTest, NavigationInTagOrderWithDeletedRowsShownAndHidden)
{
    Alias* a = people({"Петров", "Антонов", "Яковлев", "Борисов", "Антонов"});
    // Record numbers follow the order of appending, so go(4) lands on Борисов whatever order is
    // set later.
    ASSERT_TRUE(a->go(4));
    ASSERT_TRUE(a->deleteRow()); // Борисов
    EXPECT_EQ(walk(a), QStringList({"Петров", "Антонов", "Яковлев", "Борисов", "Антонов"}));
    ASSERT_TRUE(a->setOrder("Name"));
    EXPECT_EQ(walk(a), QStringList({"Антонов", "Антонов", "Борисов", "Петров", "Яковлев"}));
    EXPECT_EQ(walk(a, true), QStringList({"Яковлев", "Петров", "Борисов", "Антонов", "Антонов"}));
    // The switch belongs to the session and acts on the alias already open, without another
    // setOrder(). The marked row drops out of walks both ways and out of count(), which gives 4,
    // while recCount() still gives all 5.
    session.setShowDeleted(false);
    EXPECT_EQ(walk(a), QStringList({"Антонов", "Антонов", "Петров", "Яковлев"}));
    EXPECT_EQ(walk(a, true), QStringList({"Яковлев", "Петров", "Антонов", "Антонов"}));
    EXPECT_EQ(a->count(), 4);
    EXPECT_EQ(a->recCount(), 5);
    // Equal keys keep record order.
    a->goTop();
    EXPECT_EQ(a->recNo(), 2);
    a->skip();
    EXPECT_EQ(a->recNo(), 5);
    // The second argument turns the tag round: Яковлев now comes first when walking forward. The
    // marked Борисов stays hidden.
    ASSERT_TRUE(a->setOrder("Name", true));
    EXPECT_EQ(walk(a), QStringList({"Яковлев", "Петров", "Антонов", "Антонов"}));
    // Queries hide the marked row as well.
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 4);
    session.setShowDeleted(true);
    EXPECT_EQ(session.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 5);
}

TEST_F(EngineTest, BeginningAndEndOfTable)
{
    Alias* a = people({"А", "Б"});
    a->goTop();
    EXPECT_FALSE(a->bof());
    // Running into the beginning still returns true; only bof() tells that there was no row to
    // move to. A backward loop must test bof() after the skip, or it would read the first row
    // twice.
    EXPECT_TRUE(a->skip(-1));
    EXPECT_TRUE(a->bof());
    EXPECT_EQ(a->recNo(), 1); // stays on the first row
    a->goBottom();
    EXPECT_TRUE(a->skip(1));
    EXPECT_TRUE(a->eof());
    EXPECT_EQ(a->recNo(), 3); // one past the count
    EXPECT_EQ(a->field("Name").toString(), ""); // the blank row of the end
    // The skip that reaches the end succeeds, but another one from there fails. The position stays
    // one past the last row, so skip(-1) comes back to record 2.
    EXPECT_FALSE(a->skip(1));
    EXPECT_TRUE(a->skip(-1));
    EXPECT_EQ(a->field("Name").toString(), "Б");
    // Both numbers lie outside 1..2. A refused go() leaves the pointer where it was, here on
    // record 2.
    EXPECT_FALSE(a->go(0));
    EXPECT_FALSE(a->go(7));
    EXPECT_EQ(a->recNo(), 2);
    // Five back from record 2 overshoots: the move stops at the beginning and counts as done.
    EXPECT_TRUE(a->skip(-5));
    EXPECT_TRUE(a->bof());

    Alias* empty = session.createCursor("Empty", enginetest::peopleSchema());
    ASSERT_NE(empty, nullptr);
    // With no rows, both ends hold at once, and recNo() follows the rule for the end: a count of 0
    // plus one gives 1.
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recNo(), 1);
}

TEST_F(EngineTest, LongScansReadAheadAndSeeWrites)
{
    QStringList names;
    // Names fall from N1999 to N0000 while Ids rise, so Name order is the reverse of record order
    // and Id 1 comes last in it. Padding to four digits makes text order agree with number order,
    // which the comparison below needs.
    for (int i = 0; i < 2000; ++i) names << QStringLiteral("N%1").arg(1999 - i, 4, 10, QLatin1Char('0'));
    Alias* a = people(names);
    ASSERT_TRUE(a->setOrder("Name"));
    a->goTop();
    int n = 0;
    QString last;
    while (!a->eof()) {
        const QString cur = a->field("Name").toString();
        // The strict comparison catches a row given twice or out of order; the total of 2000 after
        // the loop catches a lost one. The null string in last sorts before every name, so the
        // first pass holds too.
        EXPECT_LT(last, cur);
        last = cur;
        // At this point the walk stands on N1000 and the row being updated, N1999, is still 999
        // rows ahead. The write must neither disturb the rest of the walk nor be hidden by rows
        // read earlier.
        if (n == 1000) {
            // A change made through the session is seen by the next read.
            ASSERT_TRUE(session.execute("UPDATE People SET Sum = 5 WHERE Id = 1"));
        }
        ++n;
        a->skip();
    }
    EXPECT_EQ(n, 2000);
    ASSERT_TRUE(a->seek(Value::text("N1999")));
    EXPECT_DOUBLE_EQ(a->field("Sum").toDouble(), 5);
}

TEST_F(EngineTest, SeekLocateAndFilter)
{
    Alias* a = people({"Петров", "Антонов", "Яковлев", "Борисов"});
    ASSERT_TRUE(a->setOrder("Name"));
    // The tag is on upper(Name), so the key is given in capitals; its trailing blanks do not
    // prevent the match.
    ASSERT_TRUE(a->seek(Value::text("ЯКОВЛЕВ   ")));
    EXPECT_TRUE(a->found());
    EXPECT_EQ(a->field("Id").toInt(), 3);
    a->skip(-1);
    EXPECT_EQ(a->field("Name").toString(), "Петров"); // moves on in the current order
    // A miss is not an error: seek() returns true because it could be carried out, and found()
    // gives the outcome. The pointer then goes to the end.
    ASSERT_TRUE(a->seek(Value::text("ЯКОВ")));
    EXPECT_FALSE(a->found()); // exact comparison
    EXPECT_TRUE(a->eof());
    // Naming a tag uses it for this one search only; the current order stays Name.
    ASSERT_TRUE(a->seek(Value::integer(4), "Id"));
    EXPECT_EQ(a->field("Name").toString(), "Борисов");
    EXPECT_EQ(a->order(), "Name");

    // The condition leaves out Петров, whose Id is 1. continueLocate() goes on from the current
    // row with the same condition, so the Ids come as 2, 4, 3, and the call after the last match
    // returns true with found() false.
    ASSERT_TRUE(a->locate("Id > ?", {Value::integer(1)}));
    EXPECT_TRUE(a->found());
    EXPECT_EQ(a->field("Name").toString(), "Антонов"); // first in Name order
    ASSERT_TRUE(a->continueLocate());
    EXPECT_EQ(a->field("Name").toString(), "Борисов");
    ASSERT_TRUE(a->continueLocate());
    EXPECT_EQ(a->field("Name").toString(), "Яковлев");
    ASSERT_TRUE(a->continueLocate());
    EXPECT_FALSE(a->found());
    EXPECT_TRUE(a->eof());

    // A condition that cannot be evaluated is refused when it is set, not at the next move.
    EXPECT_FALSE(a->setFilter("NoSuchColumn = 1"));
    ASSERT_TRUE(a->setFilter("Id % 2 = ?", {Value::integer(0)}));
    EXPECT_EQ(walk(a), QStringList({"Антонов", "Борисов"}));
    EXPECT_EQ(a->count(), 2);
    ASSERT_TRUE(a->go(1)); // go ignores the filter
    EXPECT_EQ(a->field("Name").toString(), "Петров");
}

TEST_F(EngineTest, PendingChangeCommittedByMovingOffAndRevertedByRevert)
{
    Alias* a = people({"А", "Б"});
    // From here setField() only changes the alias's copy of the row; the table gets it when the
    // pointer leaves the row or on commit().
    a->setBuffering(Buffering::OptimisticRow);
    a->goTop();
    ASSERT_TRUE(a->setField("Sum", Value::number(10)));
    EXPECT_TRUE(a->hasPendingChange());
    EXPECT_EQ(a->fieldState("Sum"), FieldState::Changed);
    EXPECT_EQ(a->fieldState("Name"), FieldState::Unchanged);
    // oldValue() is what the row held before the edit and curValue() what the table holds now.
    // Both are 0 here; they part only when somebody else writes, as in the conflict test below.
    EXPECT_DOUBLE_EQ(a->oldValue("Sum").toDouble(), 0);
    EXPECT_DOUBLE_EQ(a->curValue("Sum").toDouble(), 0); // nothing stored yet
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT Sum FROM People WHERE Id = 1", {}, &ok).toDouble(), 0);
    // Moving off commits first, so the same SELECT now gives 10.
    ASSERT_TRUE(a->skip());
    EXPECT_FALSE(a->hasPendingChange());
    EXPECT_EQ(session.scalar("SELECT Sum FROM People WHERE Id = 1", {}, &ok).toDouble(), 10);

    ASSERT_TRUE(a->setField("Name", Value::text("Новое")));
    ASSERT_TRUE(a->revert());
    EXPECT_EQ(a->field("Name").toString(), "Б");
    // Leaving the row would commit anything still pending, so reading Б from the table after this
    // move proves that revert() dropped the change for good.
    a->goTop();
    EXPECT_EQ(session.scalar("SELECT Name FROM People WHERE Id = 2", {}, &ok).toString(), "Б");

    // Writing the old value back leaves nothing pending.
    ASSERT_TRUE(a->setField("Sum", Value::number(11)));
    ASSERT_TRUE(a->setField("Sum", Value::number(10)));
    EXPECT_FALSE(a->hasPendingChange());

    // A deletion mark is a pending change too.
    ASSERT_TRUE(a->deleteRow());
    EXPECT_TRUE(a->deletionChanged());
    EXPECT_TRUE(a->isDeleted());
    ASSERT_EQ(a->commit(), CommitResult::Ok);
    EXPECT_TRUE(a->isDeleted());

    // A new row is pending until committed and gone when reverted.
    ASSERT_TRUE(a->appendBlank());
    EXPECT_EQ(a->fieldState("Name"), FieldState::NewUnchanged);
    ASSERT_TRUE(a->setField("Name", Value::text("В")));
    EXPECT_EQ(a->fieldState("Name"), FieldState::NewChanged);
    // An unstored row has a negative number. The reverted row uses up no real one, so the next row
    // committed becomes record 3.
    EXPECT_LT(a->recNo(), 0);
    ASSERT_TRUE(a->revert());
    EXPECT_EQ(a->recCount(), 2);
    ASSERT_TRUE(a->append({{"Name", Value::text("Г")}}));
    ASSERT_EQ(a->commit(), CommitResult::Ok);
    EXPECT_EQ(a->recNo(), 3);
    EXPECT_EQ(a->field("Name").toString(), "Г");
}

TEST_F(EngineTest, CommitHookDecidesAndRefusalKeepsThePointer)
{
    Alias* a = people({"А", "Б"});
    a->setBuffering(Buffering::OptimisticRow);
    int calls = 0;
    // The hook runs before a pending change is stored, and returning false stops the write.
    // Calling revert() inside it must not set off the hook again, hence the count of 1. The lambda
    // refers to the local calls while the session outlives the test body, so the second hook has
    // to replace it before the test returns.
    session.setCommitHook([&](Alias& al) {
        ++calls;
        al.revert(); // the hook refuses the change and drops it
        return false;
    });
    a->goTop();
    ASSERT_TRUE(a->setField("Name", Value::text("X")));
    a->skip();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(a->hasPendingChange());
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT Name FROM People WHERE Id = 1", {}, &ok).toString(), "А");

    session.setCommitHook([&](Alias&) { return false; }); // keeps the change pending
    a->goTop();
    ASSERT_TRUE(a->setField("Name", Value::text("Y")));
    // A refused change that is still pending holds the pointer: moving on would lose the edit, so
    // skip() fails and record 1 stays current.
    EXPECT_FALSE(a->skip());
    EXPECT_EQ(a->recNo(), 1);
    EXPECT_TRUE(a->hasPendingChange());
    a->revert();
}

TEST_F(EngineTest, CheckedCommitReportsAConflictAndKeepsBothValues)
{
    Alias* a = people({"А"});
    a->setBuffering(Buffering::OptimisticRow);
    a->goTop();
    ASSERT_TRUE(a->setField("Sum", Value::number(1)));

    // A second session on the same file plays another user, who writes after this alias has read
    // Sum as 0.
    Session other;
    ASSERT_NE(other.openContainer(dbPath, "Test"), nullptr);
    ASSERT_TRUE(other.execute("UPDATE People SET Sum = 2 WHERE Id = 1"));

    // The checked commit finds 2 stored where the alias had read 0, so it writes nothing. The edit
    // (1), the value read (0) and the stored value (2) all stay available for deciding what to do.
    EXPECT_EQ(a->commit(false), CommitResult::Conflict);
    EXPECT_TRUE(a->hasPendingChange());
    EXPECT_DOUBLE_EQ(a->field("Sum").toDouble(), 1);
    EXPECT_DOUBLE_EQ(a->oldValue("Sum").toDouble(), 0);
    EXPECT_DOUBLE_EQ(a->curValue("Sum").toDouble(), 2);
    bool ok = false;
    EXPECT_EQ(other.scalar("SELECT Sum FROM People WHERE Id = 1", {}, &ok).toDouble(), 2);
    // A forced commit overwrites: the last writer wins.
    EXPECT_EQ(a->commit(true), CommitResult::Ok);
    EXPECT_EQ(other.scalar("SELECT Sum FROM People WHERE Id = 1", {}, &ok).toDouble(), 1);
    // Without a change elsewhere the checked commit goes through.
    ASSERT_TRUE(a->setField("Sum", Value::number(3)));
    EXPECT_EQ(a->commit(false), CommitResult::Ok);
}

TEST_F(EngineTest, CursorsAreFilledByQueriesAndReplacedByName)
{
    Alias* a = people({"Петров", "Антонов"});
    ASSERT_TRUE(a->go(1));
    // This fills the row of Id 1, Петров, which comes second in the cursor ordered by Name; hence
    // the skip() before Born and Minor are checked.
    ASSERT_TRUE(a->setFields({{"Born", Value::date(QDate(2001, 2, 3))}, {"Minor", Value::logical(true)}}));
    Alias* c = session.query("SELECT Id, Name, Born, Minor, Sum * 2 AS Twice, 16777215 AS GridForeColor "
                             "FROM People WHERE Id >= ? ORDER BY Name",
                             "VW_People", {Value::integer(1)});
    ASSERT_NE(c, nullptr) << session.lastError().toStdString();
    EXPECT_TRUE(c->isCursor());
    EXPECT_EQ(c->count(), 2);
    EXPECT_EQ(c->field("Name").toString(), "Антонов");
    const Schema& s = c->schema();
    // Plain columns take type and width from the source table: 30, though the longest name here
    // has 7 letters. A computed column has no such source and gets its type from the result.
    EXPECT_EQ(s.find("Name")->type, FieldType::Character);
    EXPECT_EQ(s.find("Name")->width, 30);
    EXPECT_EQ(s.find("Born")->type, FieldType::Date);
    EXPECT_EQ(s.find("GridForeColor")->type, FieldType::Integer);
    c->skip();
    EXPECT_EQ(c->field("Born").toDate(), QDate(2001, 2, 3));
    EXPECT_TRUE(c->field("Minor").toBool());
    // Editable like a table, and queried in turn.
    ASSERT_TRUE(c->setField("Name", Value::text("Сидоров")));
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT Name FROM VW_People WHERE Id = 1", {}, &ok).toString(), "Сидоров");
    EXPECT_EQ(session.scalar("SELECT Name FROM People WHERE Id = 1", {}, &ok).toString(), "Петров");
    // The same name again replaces the cursor.
    c = session.query("SELECT Id FROM People WHERE Id = 2", "VW_People");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 1);
    EXPECT_EQ(c->schema().size(), 1);
    EXPECT_EQ(session.alias("VW_People"), c);
    // An empty result still makes a cursor.
    c = session.query("SELECT * FROM People WHERE Id > 100", "qPeople");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->eof());
    EXPECT_EQ(c->schema().size(), enginetest::peopleSchema().size());
    // A failing query makes none and says why.
    EXPECT_EQ(session.query("SELECT nothing FROM People", "Bad"), nullptr);
    EXPECT_FALSE(session.lastError().isEmpty());
    EXPECT_EQ(session.alias("Bad"), nullptr);
}

TEST_F(EngineTest, SelectionGuardAndClosing)
{
    people({"А"});
    session.createCursor("C1", enginetest::peopleSchema());
    ASSERT_TRUE(session.select("People"));
    {
        // The guard remembers the selected alias and selects it again when the block ends.
        auto g = session.guard();
        session.select("C1");
        EXPECT_EQ(session.selectedName(), "C1");
    }
    EXPECT_EQ(session.selectedName(), "People");
    EXPECT_FALSE(session.select("Nothing"));
    // Names are matched without regard to case. Closing an alias that is not selected leaves the
    // selection alone.
    EXPECT_TRUE(session.close("c1"));
    EXPECT_EQ(session.alias("C1"), nullptr);
    EXPECT_EQ(session.selectedName(), "People");
    // Containers go together with the aliases, so the fixture's db must not be used after this.
    session.closeAll();
    EXPECT_TRUE(session.aliases().isEmpty());
    EXPECT_EQ(session.container("Test"), nullptr);
}

TEST_F(EngineTest, ClosingABufferedAliasCommitsThroughTheHook)
{
    Alias* a = people({"А"});
    a->setBuffering(Buffering::OptimisticRow);
    a->goTop();
    ASSERT_TRUE(a->setField("Name", Value::text("Б")));
    // Closing stores the pending change just as moving off would. The container stays open, so SQL
    // can still read the table, but a is gone.
    ASSERT_TRUE(session.close("People"));
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT Name FROM People", {}, &ok).toString(), "Б");
}

TEST_F(EngineTest, TransactionsRollBackEveryWrite)
{
    Alias* a = people({"А"});
    ASSERT_TRUE(session.begin());
    ASSERT_TRUE(a->append({{"Id", Value::integer(2)}, {"Name", Value::text("Б")}}));
    // The inner rollback undoes only the UPDATE: Id 1 is А again and the appended row remains,
    // giving 2. The outer one then takes the append back, giving 1.
    ASSERT_TRUE(session.begin()); // nested
    ASSERT_TRUE(session.execute("UPDATE People SET Name = 'Я' WHERE Id = 1"));
    ASSERT_TRUE(session.rollback());
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT Name FROM People WHERE Id = 1", {}, &ok).toString(), "А");
    EXPECT_EQ(session.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 2);
    ASSERT_TRUE(session.rollback());
    EXPECT_EQ(session.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 1);
    EXPECT_EQ(session.transactionLevel(), 0);
    // The alias stays usable after the rollback and must not land on the row that was undone.
    a->goBottom();
    EXPECT_EQ(a->field("Name").toString(), "А");
}

TEST_F(EngineTest, WritesThroughTheViewKeepTheDeletionRule)
{
    people({"А", "Б"});
    // People is a view over Test._t_People, and deleting through it marks the row instead of
    // removing it.
    ASSERT_TRUE(session.execute("DELETE FROM People WHERE Id = 1"));
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT count(*) FROM Test._t_People", {}, &ok).toInt(), 2); // only marked
    session.setShowDeleted(false);
    EXPECT_EQ(session.scalar("SELECT count(*) FROM People", {}, &ok).toInt(), 1);
    ASSERT_TRUE(session.execute("INSERT INTO People(Id, Name) VALUES(3, 'В')"));
    EXPECT_EQ(session.scalar("SELECT Sum FROM People WHERE Id = 3", {}, &ok).toDouble(), 0); // defaults
    // Without a WHERE this still reaches only the rows the view shows, Ids 2 and 3. The marked row
    // keeps its А, as seen once deleted rows are shown again.
    ASSERT_TRUE(session.execute("UPDATE People SET Name = 'X'"));
    session.setShowDeleted(true);
    EXPECT_EQ(session.scalar("SELECT Name FROM People WHERE Id = 1", {}, &ok).toString(), "А");
}

TEST_F(EngineTest, WholeRowsAppendInOneGo)
{
    Alias* a = people({"А"});
    QVector<QVector<Value>> rows;
    // Each row gives one value per column in schema order: Id, Name, Born, Sum, Minor, Note.
    for (int i = 2; i <= 4; ++i)
        rows.append({Value::integer(i), Value::text(QString("N%1").arg(i)), Value::date(QDate()), Value::number(i),
                     Value::logical(false), Value::text("")});
    ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
    EXPECT_EQ(a->recCount(), 4);
    EXPECT_EQ(a->field("Name").toString(), "N4"); // on the last row
    QVector<QVector<Value>> bad{{Value::integer(9)}};
    EXPECT_FALSE(a->appendRows(bad)); // a short row is refused and nothing is kept
    EXPECT_EQ(a->recCount(), 4);
}

TEST_F(EngineTest, AQueryMayReadTheCursorItReplaces)
{
    people({"А", "Б", "В"});
    Alias* c = session.query("SELECT Id, Name, Born FROM People", "VW_People");
    ASSERT_NE(c, nullptr);
    // The old rows must stay readable until the new result is complete, since the query draws on
    // them. Of Ids 1 to 3 it keeps 3 and 2, so the first row is В. The cursor's name is spelt as
    // in the call, not as in the SELECT.
    c = session.query("SELECT Id, Name, Born FROM vw_people WHERE Id > ? ORDER BY Id DESC", "VW_People",
                      {Value::integer(1)});
    ASSERT_NE(c, nullptr) << session.lastError().toStdString();
    EXPECT_EQ(c->name(), "VW_People");
    EXPECT_EQ(c->count(), 2);
    EXPECT_EQ(c->field("Name").toString(), "В");
    EXPECT_EQ(c->schema().find("Born")->type, FieldType::Date);
    EXPECT_EQ(session.alias("_qv_staging_VW_People"), nullptr);
    EXPECT_EQ(session.selected(), c);
}

// The child-row containers of the server windows on the private MariaDB: a family (the master row)
// and its children (the child table) made by each test; rows added, edited in the grid, deleted
// and saved must leave exactly those rows on the server, a refused write must lose nothing, and
// the writes inside the caller's transaction must go when it is rolled back.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/savepoint.h"
#include "ui/server/oracle/slavebase.h"
#include "ui/server/oracle/slavetable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// Puts two families and four children into server tables, opens a window over one family and
// drives it with clicks and keys. openFamily() fills the cursors and builds the form, editCell()
// and goRow() change rows through the grid, and kids() reads the table back over the admin
// connection, which does not see what the window's session has not committed. Comparing the grid,
// the cursor and kids() after a step therefore tells what was sent and what still waits. The
// slavetable tests further down reuse all of this.
class ServerSlave : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        // A failed ASSERT leaves SetUp() at once, and googletest then skips the test body.
        ASSERT_FALSE(clerk.isEmpty()) << db.error().toStdString();
        // InnoDB matters here: the rollback and savepoint tests need a transactional engine.
        ASSERT_TRUE(
            db.exec("CREATE TABLE Family (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40) NULL, "
                    "Summa DECIMAL(12,2) NULL, SumKids DECIMAL(12,2) NULL) ENGINE=InnoDB"))
            << db.error().toStdString();
        // The amount may not be negative: the server refuses such a row.
        ASSERT_TRUE(
            db.exec("CREATE TABLE Kids (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, IdFamily INT NULL, "
                    "Name VARCHAR(40) NULL, Sum DECIMAL(12,2) NULL, CONSTRAINT KidsSum CHECK (Sum >= 0)) "
                    "ENGINE=InnoDB"))
            << db.error().toStdString();
        // For family 1 Summa and SumKids agree at 60, which is 10 + 20 + 30 of its children, so
        // the check on the total starts out passed.
        ASSERT_TRUE(db.exec("INSERT INTO Family (Id, Name, Summa, SumKids) VALUES (1, 'Ивановы', 60, 60), "
                            "(2, 'Петровы', 0, 0)"));
        // The children of family 1 have the keys 1 to 3, which are also their record numbers in
        // the cursor. Child 4 belongs to the other family and must survive whatever a test does to
        // the first.
        ASSERT_TRUE(db.exec("INSERT INTO Kids (Id, IdFamily, Name, Sum) VALUES (1, 1, 'Аня', 10), "
                            "(2, 1, 'Борис', 20), (3, 1, 'Вера', 30), (4, 2, 'Гриша', 5)"));
        logOn(clerk, "pw", "");
    }

    // The server's children of a family as "name sum" texts, in key order.
    QStringList kids(int family = 1)
    {
        QStringList out;
        core::ServerResult r;
        // EXPECT, because googletest's ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(db.admin().query("SELECT Name, Sum FROM Kids WHERE IdFamily = ? ORDER BY Id",
                                     {Value::integer(family)}, &r));
        // Going through a double drops the decimals of the DECIMAL column: 10.00 gives "10".
        for (const auto& row : r.rows)
            out << row.value(0).toString().trimmed() + " " + QString::number(row.value(1).toDouble());
        return out;
    }

    // A window of the family with its children: the master and child cursors filled from the
    // server as a window fills them.
    ui::oracle::slavebase* openFamily(int family = 1)
    {
        // Both cursors must be there before Init(), which refuses a child name that has no cursor.
        // Their names are the NameBase values set below.
        EXPECT_TRUE(core::SQLSelect("*", "!Family", QString("Id = %1").arg(family), "", "Family"));
        // Ordered by Id, so that go(1) to go(3) in the tests reach the keys 1 to 3 of family 1.
        EXPECT_TRUE(core::SQLSelect("*", "!Kids", QString("IdFamily = %1").arg(family), "Id", "Kids"));
        form = new ui::oracle::oform("ofrmFamily");
        // The form deletes itself once closed, so the member pointer must not be used after a
        // close that succeeded.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->NameBase = "Family";
        form->setWindowTitle("Семья");
        auto* box = new ui::oracle::slavebase(form, "SlaveBaseKids");
        box->NameBase = "Kids";
        box->ogGrid->addColumn("Kids.Name", "Имя", 160);
        box->ogGrid->addColumn("Kids.Sum", "Сумма", 90);
        auto* l = new QVBoxLayout(form);
        l->addWidget(box);
        form->resize(360, 240);
        // Init() comes after the names are set, since it checks them and returns false for bad
        // ones.
        EXPECT_TRUE(box->Init());
        form->show();
        // Keys and focus need an active window; the event round lets the showing and the
        // activation take effect before the test goes on.
        form->activateWindow();
        QCoreApplication::processEvents();
        return box;
    }

    // Types a value into a cell as the keyboard does: F2, the text, Enter.
    static void editCell(QAbstractItemView* g, int row, int column, const QString& text)
    {
        // F2 opens the editor of the current cell, so focus and current cell are set first. If
        // another row was current, this already counts as a move off it.
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QTest::keyClick(g, Qt::Key_F2);
        // The viewport may also hold line edits that are hidden, so the visible one is taken.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        // A failure here leaves this helper only; the calling test runs on.
        ASSERT_NE(editor, nullptr);
        // With the old text selected, typing replaces it instead of adding to it.
        editor->selectAll();
        uitest::typeText(editor, text);
        QWidget* target = editor;
        // A number may be edited in a spin box, whose line edit is just an inner child. Return
        // then goes to the spin box, the widget that is the cell's editor.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor->parentWidget())) target = spin;
        QTest::keyClick(target, Qt::Key_Return);
        // Two rounds, so that work queued while the editor closes is done before the test looks at
        // the result.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Makes a cell current without typing, which is how a test leaves an edited row. Rows count
    // from 0 here but records from 1 in go(), so goRow(g, 2) stands on the row that go(3) reaches.
    static void goRow(QAbstractItemView* g, int row, int column = 0)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QCoreApplication::processEvents();
    }
    // Gives the text as displayed; a number may carry decimals, which is why some tests compare
    // only its first characters.
    static QString cell(QAbstractItemView* g, int row, int column)
    {
        return g->model()->index(row, column).data().toString().trimmed();
    }

    QString clerk;
    // The window opened last, null until a test opens one; openFamily() and openTable() overwrite
    // it.
    ui::oracle::oform* form = nullptr;
};

} // namespace

// --- slavebase ---

TEST_F(ServerSlave, AddEditSeveralRowsDeleteAndSaveLeaveExactlyThoseRowsOnTheServer)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(cell(g, 1, 0), "Борис");

    // Add inserts the row on the server at once, linked to the family.
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(g->model()->rowCount(), 4);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids WHERE IdFamily = 1").toInt(), 4);
    // The new row becomes the current one, at its first column, ready for typing.
    EXPECT_EQ(g->currentIndex().row(), 3);
    EXPECT_EQ(g->currentIndex().column(), 0);
    editCell(g, 3, 0, "Гоша");
    // A move to another column of the same row sends the row at once.
    goRow(g, 3, 1);
    // No amount has been entered yet, and the child reads as 0.
    EXPECT_EQ(kids().value(3), "Гоша 0");
    // No goRow() follows this edit: the next editCell() goes to row 0, and that move sends the 40.
    editCell(g, 3, 1, "40");

    // An edited row goes to the server when the user moves on.
    editCell(g, 0, 0, "Анна");
    goRow(g, 1);
    EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 20", "Вера 30", "Гоша 40"}));

    // The last edit stays in the grid's row until a move or the save; the deletion waits for Save.
    editCell(g, 1, 1, "25");
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    // The mark is set in the cursor only; the count below still finds the row on the server.
    EXPECT_TRUE(core::session().alias("Kids")->isDeleted());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids WHERE Name = 'Вера'").toInt(), 1);
    EXPECT_TRUE(box->hasUnsent());
    uitest::screenshot(form, "ServerSlaveBaseEdited");

    ASSERT_TRUE(box->Save()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 25", "Гоша 40"}));
    EXPECT_EQ(kids(2), (QStringList{"Гриша 5"}));
    EXPECT_FALSE(box->hasUnsent());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    // A second save sends nothing more.
    ASSERT_TRUE(box->Save());
    // Three children of family 1 and the one of family 2.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlave, EditsTheRowBufferCommittedOnOtherRowsAreSentToo)
{
    ui::oracle::slavebase* box = openFamily();
    engine::Alias* kidsCursor = core::session().alias("Kids");
    ASSERT_NE(kidsCursor, nullptr);
    // Changes made by code on two rows: the move off the first commits it in the cursor only.
    ASSERT_TRUE(kidsCursor->go(1));
    // The apostrophe has to arrive as part of the name and must not end a text literal.
    ASSERT_TRUE(kidsCursor->setField("Name", Value::text("O'Hara")));
    ASSERT_TRUE(kidsCursor->go(2));
    ASSERT_TRUE(kidsCursor->setField("Sum", Value::number(21)));
    ASSERT_TRUE(kidsCursor->go(3));
    // Both changes are committed in the cursor by now, yet the server still has the old values.
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    // Called with the form alone: it finds the child container there by itself.
    ASSERT_TRUE(ui::oracle::SaveChildRows(form));
    EXPECT_EQ(kids(), (QStringList{"O'Hara 10", "Борис 21", "Вера 30"}));
    EXPECT_EQ(box->lastError(), "");
}

TEST_F(ServerSlave, ARefusedWriteLosesNothingAndShowsTheServersMessage)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    // A refused update at a move: the message, the row keeps what was typed.
    editCell(g, 1, 1, "-5");
    goRow(g, 2);
    ASSERT_EQ(ui.messages.size(), 1);
    // The container's own heading comes first, then the server's text, recognised by the name of
    // the constraint.
    EXPECT_TRUE(ui.messages.first().startsWith(ui::oracle::slavebase::kSaveFailed));
    EXPECT_TRUE(ui.messages.first().contains("KidsSum", Qt::CaseInsensitive))
        << ui.messages.first().toStdString();
    EXPECT_FALSE(box->lastError().isEmpty());
    EXPECT_EQ(cell(g, 1, 1).left(2), "-5");
    // Moving again does not repeat the same refusal.
    goRow(g, 0);
    // Still the one message from the first move.
    EXPECT_EQ(ui.messages.size(), 1);

    // With a deletion pending as well, the save is all or nothing.
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    editCell(g, 0, 0, "Анна"); // typed, not yet moved off
    ui.messages.clear();
    // Three things wait: the deletion of record 3, the new name in record 1 and the -5 in record
    // 2. The refusal of the last must undo the other two on the server and leave all three pending
    // in the window.
    EXPECT_FALSE(box->Save());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("KidsSum", Qt::CaseInsensitive));
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    EXPECT_EQ(cell(g, 0, 0), "Анна");
    EXPECT_EQ(cell(g, 1, 1).left(2), "-5");
    engine::Alias* c = core::session().alias("Kids");
    // Grid row 2 is record 3; its mark must outlive the failed save, or the retry below would not
    // delete it.
    ASSERT_TRUE(c->go(3));
    EXPECT_TRUE(c->isDeleted());
    EXPECT_TRUE(box->hasUnsent());

    // Mended, the same save goes through.
    editCell(g, 1, 1, "5");
    // Correcting the one amount is enough: the name and the deletion kept from the failed attempt
    // go out with it.
    ASSERT_TRUE(box->Save()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 5"}));
}

TEST_F(ServerSlave, WritesInsideTheCallersTransactionGoWhenItIsRolledBack)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    // Runs on the session the container writes through, so its inserts, updates and deletions all
    // join this transaction.
    ASSERT_TRUE(core::SQLExecMy("START TRANSACTION"));
    EXPECT_TRUE(ui::oracle::ServerWriteUnit::inTransaction());
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    editCell(g, 3, 0, "Гоша");
    editCell(g, 0, 0, "Анна");
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    ASSERT_TRUE(box->Save()) << ui.messages.join("|").toStdString();
    // Still the caller's: the save committed nothing.
    EXPECT_TRUE(ui::oracle::ServerWriteUnit::inTransaction());
    // kids() reads over the other connection, where uncommitted work does not show; the old rows
    // prove that Save() did not commit.
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    ASSERT_TRUE(core::SQLExecMy("ROLLBACK"));
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    // Four again, so the row that Add had inserted at once went with the rollback too.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlave, ARefusalInsideTheCallersTransactionUndoesOnlyTheSavesOwnWrites)
{
    ui::oracle::slavebase* box = openFamily();
    ASSERT_TRUE(core::SQLExecMy("START TRANSACTION"));
    // The caller's own change, made before the save; it has to survive the save's failure.
    ASSERT_TRUE(core::SQLExecMy("UPDATE Family SET Name = 'Иванова' WHERE Id = 1"));
    engine::Alias* c = core::session().alias("Kids");
    // The deletion of record 1 would be accepted, while the -1 in record 2 is not. Going back to
    // record 1 commits the amount in the cursor before the save.
    ASSERT_TRUE(c->go(1));
    ASSERT_TRUE(c->deleteRow());
    ASSERT_TRUE(c->go(2));
    ASSERT_TRUE(c->setField("Sum", Value::number(-1)));
    ASSERT_TRUE(c->go(1));
    EXPECT_FALSE(box->Save());
    // The caller's transaction goes on with its own change; the save's deletion was undone.
    EXPECT_TRUE(ui::oracle::ServerWriteUnit::inTransaction());
    // Committing makes the outcome visible to the checks: had the deletion not been undone, the
    // first child would be missing now.
    ASSERT_TRUE(core::SQLExecMy("COMMIT"));
    EXPECT_EQ(db.scalar("SELECT Name FROM Family WHERE Id = 1").toString(), "Иванова");
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
}

TEST_F(ServerSlave, DeleteTwiceRestoresAndAClosedFamilyRowCannotLoseChildren)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    goRow(g, 0);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    engine::Alias* c = core::session().alias("Kids");
    // The record is chosen again before its mark is read, so the check does not depend on where
    // the click left the cursor.
    ASSERT_TRUE(c->go(1));
    EXPECT_TRUE(c->isDeleted());
    goRow(g, 0);
    // F8 through the container's keys, the second press restores.
    EXPECT_TRUE(box->KeyPress(ui::keys::F8, ui::keys::ShiftNone));
    ASSERT_TRUE(c->go(1));
    EXPECT_FALSE(c->isDeleted());
    // With Ctrl held the container does not take the key and returns false.
    EXPECT_FALSE(box->KeyPress(ui::keys::F8, ui::keys::ShiftCtrl));
    ASSERT_TRUE(box->Save());
    // The mark was lifted before the save, so nothing is deleted.
    EXPECT_EQ(kids().size(), 3);

    // The closed month's lock disables Delete; a press only beeps. Add stays.
    core::globals().plSaldoMoving = true;
    core::globals().pnEditOldMonth = 2;
    // The globals changed behind the container's back; Refresh() makes it work out again which
    // buttons are enabled.
    box->Refresh();
    EXPECT_FALSE(box->cmdDel->isEnabled());
    EXPECT_TRUE(box->cmdAdd->isEnabled());
    const int beeps = ui.beeps;
    // The key counts as handled even though the deletion is refused, and the beep is the only sign
    // of it.
    EXPECT_TRUE(box->KeyPress(ui::keys::F8, ui::keys::ShiftNone));
    EXPECT_EQ(ui.beeps, beeps + 1);
    ASSERT_TRUE(c->go(1));
    EXPECT_FALSE(c->isDeleted());
    // Lifted so that the disabled button below can come from the deleted master row alone.
    core::globals().plSaldoMoving = false;
    // A master row marked deleted as well.
    engine::Alias* m = core::session().alias("Family");
    ASSERT_TRUE(m->deleteRow());
    box->Refresh();
    EXPECT_FALSE(box->cmdDel->isEnabled());
}

TEST_F(ServerSlave, TheTotalFollowsTheChildrenAndTheCheckColoursIt)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    // Counts the calls of the handler that reports a failed check.
    int found = 0;
    box->FoundError = [&found] { ++found; };
    ASSERT_TRUE(box->txtShowItog->isVisible());
    // Reads the colour of the Disabled palette group, which is the one that carries the result of
    // the check.
    auto colour = [&] { return box->txtShowItog->palette().color(QPalette::Disabled, QPalette::Text); };
    EXPECT_EQ(colour(), ui::oracle::slavebase::kCheckPassed);
    editCell(g, 0, 1, "15");
    goRow(g, 1);
    engine::Alias* m = core::session().alias("Family");
    // 15 + 20 + 30 = 65, put into the master row of the cursor, while Summa is still 60; so the
    // check fails.
    EXPECT_DOUBLE_EQ(m->field("SumKids").toDouble(), 65);
    EXPECT_EQ(colour(), ui::oracle::slavebase::kCheckFailed);
    // At least once, since the check may run more than once for a single edit.
    EXPECT_GE(found, 1);
    EXPECT_EQ(box->txtShowItog->text().trimmed(), "65,00");
    // A deleted row leaves the total.
    goRow(g, 0);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    // 65 less the 15 of the marked row gives 50. The mark is enough, as the deletion has not been
    // saved.
    EXPECT_DOUBLE_EQ(m->field("SumKids").toDouble(), 50);
    EXPECT_EQ(colour(), ui::oracle::slavebase::kCheckFailed);
    // Now both sides are 50, but the change was made in the cursor, so Refresh() has to run the
    // check again.
    ASSERT_TRUE(m->setField("Summa", Value::number(50)));
    box->Refresh();
    EXPECT_EQ(colour(), ui::oracle::slavebase::kCheckPassed);
}

TEST_F(ServerSlave, ACheckConditionIsParsedAndEvaluatedOverTheMasterRow)
{
    // No window is needed: the condition is evaluated straight on the cursor's row.
    ASSERT_TRUE(core::SQLSelect("*", "!Family", "Id = 1", "", "Family"));
    engine::Alias* m = core::session().alias("Family");
    struct Case
    {
        // The text, whether it parses, whether it holds for the row, and whether its fields were
        // found.
        const char* condition;
        bool parses;
        bool holds;
        bool known;
    };
    // The row has Summa and SumKids at 60. In the second case 60 > 60 is false, but the name
    // matches, so Or holds; in the third 60 <> 60 is false, so And fails although the name
    // matches. An unknown field parses, then does not hold and reports known as false.
    const Case cases[] = {
        {"Summa = SumKids", true, true, true},
        {"Summa > SumKids Or Name = 'Ивановы'", true, true, true},
        {"Summa <> SumKids And Name = 'Ивановы'", true, false, true},
        {"Family.Name Like 'Иван%'", true, true, true},
        {"Summa >= 61", true, false, true},
        {"Nope = 1", true, false, false},
        {"Summa = 1; DROP TABLE Kids", false, true, true},
    };
    for (const Case& c : cases) {
        ui::oracle::RowCondition rc;
        EXPECT_EQ(rc.parse(c.condition), c.parses) << c.condition;
        // After a failed parse there is nothing to evaluate; the last two values of such a case
        // are not used.
        if (!c.parses) continue;
        // Starts as false, so a true can only have been set by holds().
        bool known = false;
        EXPECT_EQ(rc.holds(m, &known), c.holds) << c.condition;
        EXPECT_EQ(known, c.known) << c.condition;
    }
}

TEST_F(ServerSlave, NamesThatAreNotPlainFieldNamesAreRefusedBeforeAnythingIsSent)
{
    // Both real cursors are there, so apart from the "NoCursor" case a refusal is due to the name
    // given and not to missing data.
    ASSERT_TRUE(core::SQLSelect("*", "!Family", "Id = 1", "", "Family"));
    ASSERT_TRUE(core::SQLSelect("*", "!Kids", "IdFamily = 1", "Id", "Kids"));
    struct Case
    {
        const char* child;
        const char* master;
    };
    // The link column is Id followed by the master's name: Kids has IdFamily, but nothing to link
    // it to People.
    const Case cases[] = {
        {"Kids; DROP TABLE Kids", "Family"},
        {"Kids", "Family x"},
        {"Kids", "People"}, // the children carry no key column of this master
        {"NoCursor", "Family"},
    };
    for (const Case& c : cases) {
        // On the stack and not deleted on close; the box is its child and goes with it at the end
        // of the pass.
        ui::oracle::oform f("ofrmBad");
        auto* box = new ui::oracle::slavebase(&f);
        box->NameBase = c.child;
        box->ParentNameBase = c.master;
        ui.messages.clear();
        EXPECT_FALSE(box->Init()) << c.child << " / " << c.master;
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().startsWith(ui::oracle::slavebase::kBadSetting));
        const int beeps = ui.beeps;
        // After a failed Init() the Add button's method beeps and sends nothing.
        box->AddClick();
        EXPECT_EQ(ui.beeps, beeps + 1);
    }
    // The unchanged count covers both the refused adds and the DROP hidden in one of the names.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlave, AnAddTheServerRefusesAppendsNothing)
{
    ui::oracle::slavebase* box = openFamily();
    // Done after the window has read its rows. The row that Add inserts has no name yet, so from
    // now on the server turns it down.
    ASSERT_TRUE(db.exec("ALTER TABLE Kids MODIFY Name VARCHAR(40) NOT NULL"));
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    // The grid gets its row only once the server has accepted the insert, so there is nothing to
    // take back here.
    EXPECT_EQ(box->ogGrid->model()->rowCount(), 3);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(ui::kAddFailed));
    EXPECT_TRUE(ui.messages.first().contains("Name")) << ui.messages.first().toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlave, ClosingTheWindowWithSaveSendsWhatIsLeftAndARefusalKeepsItOpen)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    uitest::screenshot(form, "ServerSlaveBase");
    // Typed but not moved off, so the close is the first thing that tries to send it.
    editCell(g, 2, 1, "-3");
    form->Exit = "Save";
    // The form deletes itself when a close succeeds, and a QPointer turns null then; f can be
    // tested where the plain pointer could not.
    QPointer<ui::oracle::oform> f = form;
    f->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    // The refused save sets Exit back, so "Save" has to be set again before the second close.
    EXPECT_EQ(f->Exit, "NoSave");
    editCell(g, 2, 1, "33");
    f->Exit = "Save";
    f->close();
    // processEvents() does not carry out a deferred deletion started at this level, so it is sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull() || !f->isVisible());
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 33"}));
}

TEST_F(ServerSlave, KeysAddOnTheGridAndDeleteOnTheFocusedButton)
{
    ui::oracle::slavebase* box = openFamily();
    ui::ogrid* g = box->ogGrid;
    goRow(g, 1);
    // F6 on the grid does what the Add button does, including the insert at once, and leaves the
    // focus on the grid.
    QTest::keyClick(g, Qt::Key_F6);
    ASSERT_EQ(g->model()->rowCount(), 4);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids WHERE IdFamily = 1").toInt(), 4);
    EXPECT_TRUE(g->hasFocus());
    goRow(g, 0);
    // Moving the focus to the button does not change the grid's current row, so F7 marks record 1.
    box->cmdDel->setFocus();
    QTest::keyClick(box->cmdDel, Qt::Key_F7);
    engine::Alias* c = core::session().alias("Kids");
    ASSERT_TRUE(c->go(1));
    EXPECT_TRUE(c->isDeleted());
    // Tab goes from Add on to Delete.
    box->cmdAdd->setFocus();
    QTest::keyClick(box->cmdAdd, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box->cmdDel);
}

TEST_F(ServerSlave, ASavePointGroupKeepsOrUndoesEverythingTheContainerSent)
{
    // Cancel goes first because it restores everything; a saved pass would leave the third child
    // deleted and spoil the rows the other expects.
    for (const bool save : {false, true}) {
        // Brings added rows and the changed name back to the starting state before the window
        // reads them.
        ASSERT_TRUE(db.exec("DELETE FROM Kids WHERE Id > 4"));
        ASSERT_TRUE(db.exec("UPDATE Kids SET Name = 'Аня' WHERE Id = 1"));
        ui::oracle::slavebase* box = openFamily();
        ui::ogrid* g = box->ogGrid;
        // Opened after the window but before the first change, so all the writes of this pass fall
        // inside the group.
        auto* group = new ui::oracle::savepoint(form, "FamilyEdit");
        ASSERT_TRUE(group->isOpen());
        QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
        editCell(g, 3, 0, "Гоша");
        editCell(g, 0, 0, "Анна");
        goRow(g, 2);
        QTest::mouseClick(box->cmdDel, Qt::LeftButton);
        if (save) {
            // The group's Save() also makes the container send what it still holds: the deletion
            // waited for this.
            ASSERT_TRUE(group->Save()) << ui.messages.join("|").toStdString();
            EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 20", "Гоша 0"}));
        } else {
            group->Cancel();
            // The row Add inserted at once and the edit sent at the move are undone as well.
            EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
        }
        // Carries out pending deletions, so that a form closed by the group is gone before the
        // next pass opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ui::oracle::ServerWriteUnit::inTransaction());
    }
}

// --- slavetable ---

namespace {

// Opens the same children in a slavetable, which reads its cursor itself in Init() and sends
// nothing before Save(). Until then its Edit column says what a row waits for: Add, Edit, Del or,
// when blank, nothing. The tests change rows with the inherited helpers, check the markers in the
// cursor, save, and compare the server through kids().
class ServerSlaveTable : public ServerSlave
{
  protected:
    ui::oracle::slavetable* openTable(const QString& fieldsToSave = "Id,IdFamily,Name,Sum", int family = 1)
    {
        EXPECT_TRUE(core::SQLSelect("*", "!Family", QString("Id = %1").arg(family), "", "Family"));
        // Must be set before Init(), which reads the children of this key.
        core::globals().pnIdEdit = family;
        form = new ui::oracle::oform("ofrmFamilyTable");
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowTitle("Семья");
        auto* box = new ui::oracle::slavetable(form, "SlaveTableKids");
        box->NameTable = "Kids";
        box->NameTableParent = "Family";
        box->ColumnCount = 3;
        // The marker column comes first, so in these tests the name is column 1 and the amount
        // column 2.
        box->NameFieldShow = "!Edit,!Name,!Sum";
        // Two captions for three columns: they begin at the second, and the marker's header stays
        // blank.
        box->ColumnCaptions = QStringList{"Имя", "Сумма"};
        box->ColumnWidths = {20, 160, 90, 100, 100, 100, 100, 100, 100, 100};
        // The list must hold the key Id, or Save() refuses it.
        box->NameFieldSave = fieldsToSave;
        auto* l = new QVBoxLayout(form);
        l->addWidget(box);
        form->resize(380, 240);
        EXPECT_TRUE(box->Init());
        form->show();
        form->activateWindow();
        QCoreApplication::processEvents();
        return box;
    }
    static QString marker(int recno)
    {
        engine::Alias* c = core::session().alias("Kids");
        return c && c->go(recno) ? c->field("Edit").toString().trimmed() : QString("<none>");
    }
};

} // namespace

TEST_F(ServerSlaveTable, TheRowsOfTheEditedRecordAreReadWithABlankMarker)
{
    ui::oracle::slavetable* box = openTable();
    ui::oracle::gridforedit* g = box->oGrid;
    ASSERT_EQ(g->model()->rowCount(), 3);
    ASSERT_EQ(g->model()->columnCount(), 3);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Имя");
    // The second entry of ColumnWidths; the first, 20, belongs to the marker.
    EXPECT_EQ(g->columnWidth(1), 160);
    EXPECT_EQ(cell(g, 2, 1), "Вера");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(marker(r), "");
    uitest::screenshot(form, "ServerSlaveTable");
}

TEST_F(ServerSlaveTable, AddEditDeleteAndSaveLeaveExactlyThoseRowsOnTheServer)
{
    ui::oracle::slavetable* box = openTable();
    ui::oracle::gridforedit* g = box->oGrid;
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(g->model()->rowCount(), 4);
    // Add skips the marker and goes to the first column that takes typing.
    EXPECT_EQ(g->currentIndex().column(), 1);
    EXPECT_EQ(marker(4), "Add");
    editCell(g, 3, 1, "Гоша");
    editCell(g, 3, 2, "40");
    // An edited new row stays "Add": it still has to be inserted, and "Edit" would ask for an
    // update of a row the server does not have.
    EXPECT_EQ(marker(4), "Add");
    editCell(g, 0, 1, "Анна");
    editCell(g, 1, 2, "25");
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    EXPECT_EQ(marker(3), "Del");
    // A row added and deleted before the save reaches the server in no way.
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    // The second added row is the fifth in the grid, index 4, because the row marked "Del" stays
    // visible until the save.
    editCell(g, 4, 1, "Лишний");
    goRow(g, 4);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    // Nothing before Save.
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    ASSERT_TRUE(box->hasUnsent());
    uitest::screenshot(form, "ServerSlaveTableMarked");
    ASSERT_TRUE(box->Save()) << ui.messages.join("|").toStdString();
    // Two updates, one deletion and one insert; "Лишний" is nowhere.
    EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 25", "Гоша 40"}));
    EXPECT_EQ(kids(2), (QStringList{"Гриша 5"}));
    // Read again: keys from the server, markers blank, a second save sends nothing.
    EXPECT_EQ(g->model()->rowCount(), 3);
    EXPECT_FALSE(box->hasUnsent());
    ASSERT_TRUE(box->Save());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlaveTable, ARefusedSaveLosesNothing)
{
    ui::oracle::slavetable* box = openTable();
    ui::oracle::gridforedit* g = box->oGrid;
    editCell(g, 0, 1, "Анна");
    editCell(g, 1, 2, "-5");
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    editCell(g, 3, 1, "Гоша");
    // The save holds two updates, a deletion and an insert; the -5 is refused, and none of the
    // others may remain on the server.
    EXPECT_FALSE(box->Save());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(ui::oracle::slavetable::kSaveFailed));
    EXPECT_TRUE(ui.messages.first().contains("KidsSum", Qt::CaseInsensitive))
        << ui.messages.first().toStdString();
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
    EXPECT_EQ(cell(g, 0, 1), "Анна");
    EXPECT_EQ(cell(g, 3, 1), "Гоша");
    // The markers are what the next save works from, so they must come through the failure
    // unchanged.
    EXPECT_EQ(marker(1), "Edit");
    EXPECT_EQ(marker(2), "Edit");
    EXPECT_EQ(marker(3), "Del");
    EXPECT_EQ(marker(4), "Add");
    engine::Alias* c = core::session().alias("Kids");
    ASSERT_TRUE(c->go(4));
    // The new row has no server key yet; a key left over from the undone insert would point to no
    // row.
    EXPECT_EQ(c->field("Id").toInt(), 0);

    editCell(g, 1, 2, "5");
    // Only the bad amount was corrected; the other three changes are still marked and go out now.
    ASSERT_TRUE(box->Save()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 5", "Гоша 0"}));
}

TEST_F(ServerSlaveTable, WritesInsideTheCallersTransactionGoWhenItIsRolledBack)
{
    ui::oracle::slavetable* box = openTable();
    ui::oracle::gridforedit* g = box->oGrid;
    ASSERT_TRUE(core::SQLExecMy("START TRANSACTION"));
    editCell(g, 0, 1, "Анна");
    goRow(g, 2);
    QTest::mouseClick(box->cmdDel, Qt::LeftButton);
    QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
    editCell(g, 3, 1, "Гоша");
    // The same call serves both kinds of container; the earlier test uses it with a slavebase.
    ASSERT_TRUE(ui::oracle::SaveChildRows(form)) << ui.messages.join("|").toStdString();
    EXPECT_TRUE(ui::oracle::ServerWriteUnit::inTransaction());
    ASSERT_TRUE(core::SQLExecMy("ROLLBACK"));
    EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlaveTable, TheFieldListDecidesWhatIsWritten)
{
    struct Case
    {
        const char* fields;
        bool saved;
        QStringList after;
    };
    // Name and amount are both changed, and the list decides what arrives: "Id" alone saves but
    // writes nothing, "Id,Name" leaves the 10, "*" writes the 11 too. Refused are a list without
    // the key, one with the marker column, which the server table lacks, and one holding more than
    // names.
    const Case cases[] = {
        {"Id", true, {"Аня 10", "Борис 20", "Вера 30"}},
        {"Id,Name", true, {"Анна 10", "Борис 20", "Вера 30"}},
        {"*", true, {"Анна 11", "Борис 20", "Вера 30"}},
        {"Name,Sum", false, {"Аня 10", "Борис 20", "Вера 30"}},
        {"Id,Edit", false, {"Аня 10", "Борис 20", "Вера 30"}},
        {"Id,Name; DROP TABLE Kids", false, {"Аня 10", "Борис 20", "Вера 30"}},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case may have saved, so that all cases start from the same row.
        ASSERT_TRUE(db.exec("UPDATE Kids SET Name = 'Аня', Sum = 10 WHERE Id = 1"));
        ui::oracle::slavetable* box = openTable(c.fields);
        ui::oracle::gridforedit* g = box->oGrid;
        editCell(g, 0, 1, "Анна");
        editCell(g, 0, 2, "11");
        // Leaves only the messages of this Save() to be counted: none if it succeeds, one if it is
        // refused.
        ui.messages.clear();
        EXPECT_EQ(box->Save(), c.saved) << c.fields;
        EXPECT_EQ(kids(), c.after) << c.fields;
        EXPECT_EQ(ui.messages.size(), c.saved ? 0 : 1) << c.fields;
        // After a refusal the edits are still pending; "NoSave" lets the window close without
        // trying them again.
        form->Exit = "NoSave";
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ServerSlaveTable, ColumnSourcesExpandTheCursorAndCommas)
{
    // No form and no Init(): the sources are worked out from the two properties alone.
    ui::oracle::slavetable t;
    t.NameTable = "Kids";
    // Commas separate the columns, so a comma inside an expression is written as a semicolon:
    // "Str(!Sum; 10; 2)" becomes "Str(Kids.Sum, 10, 2)". The "!" turns into the cursor's name and
    // a dot; "Edit" without it stays as it is.
    t.NameFieldShow = "Edit,!Name,Str(!Sum; 10; 2),upper(!Name)";
    EXPECT_EQ(t.columnSources(),
              (QStringList{"Edit", "Kids.Name", "Str(Kids.Sum, 10, 2)", "upper(Kids.Name)"}));
}

TEST_F(ServerSlaveTable, AFailedReadMakesNoGrid)
{
    core::globals().pnIdEdit = 1;
    // The first is a plain name with no table behind it, the second is not a plain name; both must
    // end the same way, with no cursor, a hidden grid and Add disabled.
    for (const char* table : {"NoSuchTable", "Kids a; DROP TABLE Kids"}) {
        ui::oracle::oform f("ofrmNoTable");
        auto* box = new ui::oracle::slavetable(&f);
        box->NameTable = table;
        box->NameTableParent = "Family";
        EXPECT_FALSE(box->Init()) << table;
        EXPECT_FALSE(box->cmdAdd->isEnabled());
        EXPECT_TRUE(box->oGrid->isHidden());
        EXPECT_EQ(core::session().alias(table), nullptr);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Kids").toInt(), 4);
}

TEST_F(ServerSlaveTable, ASavePointGroupKeepsOrUndoesTheMarkedRows)
{
    // As with the slavebase, the cancelled pass comes first and leaves the rows untouched for the
    // saved one.
    for (const bool save : {false, true}) {
        ui::oracle::slavetable* box = openTable();
        ui::oracle::gridforedit* g = box->oGrid;
        auto* group = new ui::oracle::savepoint(form, "FamilyEdit");
        ASSERT_TRUE(group->isOpen());
        editCell(g, 0, 1, "Анна");
        goRow(g, 2);
        QTest::mouseClick(box->cmdDel, Qt::LeftButton);
        QTest::mouseClick(box->cmdAdd, Qt::LeftButton);
        editCell(g, 3, 1, "Гоша");
        if (save) {
            ASSERT_TRUE(group->Save()) << ui.messages.join("|").toStdString();
            EXPECT_EQ(kids(), (QStringList{"Анна 10", "Борис 20", "Гоша 0"}));
        } else {
            // The changes were only marked in the cursor, so the server has the old rows and must
            // keep them.
            group->Cancel();
            EXPECT_EQ(kids(), (QStringList{"Аня 10", "Борис 20", "Вера 30"}));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Neither way of ending the group may leave a transaction open for the next pass.
        EXPECT_FALSE(ui::oracle::ServerWriteUnit::inTransaction());
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    }
}

// The column set-up dialog over the user's column layout of one grid: the rows it shows, the
// mark, caption and alignment edits, marking all and none, moving rows (also rows sharing an
// order), closing, and the rows of other users and grids, which it never touches.
#include "UiTestSupport.h"

#include "ui/controls/Buttons.h"
#include "ui/controls/order.h"
#include "ui/forms/TableWizard.h"
#include "ui/grid/ogrid.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using uitest::UiTest;

// The value of CodeGrid: the window's name and the grid's name joined by a dot. Together with the
// user name it selects the rows a dialog may show and change.
const QString kGrid = QStringLiteral("ofrmViewerListChildren.oGrid");
const QString kOtherGrid = QStringLiteral("ofrmViewerListFamily.oGrid");


// One row of ShowColumn as the tests write it. Alignment runs from 0 to 2 (left, right, centre);
// other values can occur in the data and are shown as an empty cell.
struct Layout
{
    QString grid;
    QString field;
    QString caption;
    bool show;
    int alignment;
    QString user;
    int order;
};

// Creates the ShowColumn table anew for each test, with its tags, and keeps a cursor on it open.
// The dialog works on that same cursor, so tests can watch its pointer, filter, order and pending
// changes from outside.
class TableWizardTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerTableWizardForm();
        engine::Container* db = core::session().container("Quorvel");
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("ShowColumn", uitest::showColumnSchema(), "Колонки таблиц пользователей"));
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On Id Tag Id"));
        ASSERT_TRUE(
            db->createTag("ShowColumn", "Index On trim(CodeGrid) || trim(NameField) || trim(User) Tag Code"));
        // Order is a reserved word in SQL, so the field name has to be quoted here and in the
        // queries below.
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On \"Order\" Tag Order"));
        table = core::session().use("ShowColumn");
        ASSERT_NE(table, nullptr) << core::session().lastError().toStdString();
        // With row buffering an edit can stay pending, which gives the later hasPendingChange
        // checks their meaning: every edit in the dialog must already be committed.
        table->setBuffering(engine::Buffering::OptimisticRow);
    }
    void TearDown() override
    {
        // The QPointer turns null if the dialog has been destroyed already, and deleting null does
        // nothing.
        delete wizard.data();
        UiTest::TearDown();
    }

    // The user's four columns of the grid, registered out of order, and rows of another user
    // and of another grid.
    void fillStandard(const QVector<int>& orders = {3, 1, 4, 2})
    {
        // Ids follow the list: 1 to 4 are the user's rows, 5 and 6 another user's, 7 the other
        // grid's. With the default orders 3, 1, 4, 2 the dialog lists Дата рождения, Школа, ФИО,
        // Адрес, so grid row and Id differ. The alignment 7 of Школа is out of range on purpose.
        fill({
            {kGrid, "VW_Children.FIO", "ФИО", true, 0, "Тест", orders[0]},
            {kGrid, "VW_Children.Born", "Дата рождения", false, 1, "Тест", orders[1]},
            {kGrid, "VW_Children.Address", "Адрес", true, 2, "Тест", orders[2]},
            {kGrid, "VW_Children.School", "Школа", false, 7, "Тест", orders[3]},
            {kGrid, "VW_Children.FIO", "ФИО (другой)", false, 0, "Другой", 1},
            {kGrid, "VW_Children.Born", "Рождён", true, 1, "Другой", 2},
            {kOtherGrid, "VW_Family.Name", "Семья", false, 0, "Тест", 1},
        });
    }
    // Appends the rows with Ids counted from 1 on every call, so the table must be empty first.
    // The values stand in the order of the table's fields; the constant 0 fills a field that
    // Layout does not carry.
    void fill(const QVector<Layout>& rows)
    {
        QVector<QVector<engine::Value>> values;
        qint64 id = 1;
        for (const Layout& r : rows)
            values.append({engine::Value::integer(id++), engine::Value::text(r.grid),
                           engine::Value::text(r.field), engine::Value::text(r.caption),
                           engine::Value::logical(r.show), engine::Value::number(0),
                           engine::Value::number(r.alignment), engine::Value::text(r.user),
                           engine::Value::number(r.order)});
        ASSERT_TRUE(table->appendRows(values)) << table->lastError().toStdString();
        ASSERT_TRUE(table->goTop());
    }

    // Shows the dialog without a modal loop, so that the test goes on driving it. It must be the
    // active window before keys are sent, since the focus checks depend on that.
    ui::TableWizard* open(const QString& code = kGrid)
    {
        wizard = new ui::TableWizard(code);
        wizard->show();
        QApplication::setActiveWindow(wizard);
        wizard->activateWindow();
        // An ASSERT needs a function returning void, so this one can only be an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
        return wizard;
    }
    QTableView* grid() { return wizard->grid(); }
    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    // The captions as the grid lists them, joined by "|".
    QString captions()
    {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << cell(r, ui::TableWizard::ColCaption);
        return out.join('|');
    }
    int currentRow() { return grid()->currentIndex().row(); }
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // table view itself. A click on the mark or alignment column also changes the cell; use
    // setCurrent to select without changing.
    void clickCell(int row, int column)
    {
        const QRect r = grid()->visualRect(grid()->model()->index(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Selects a cell without a mouse click, so no mark flips and no alignment steps.
    void setCurrent(int row, int column = 0)
    {
        grid()->setCurrentIndex(grid()->model()->index(row, column));
        grid()->setFocus();
    }
    void clickButton(const QString& name)
    {
        QTest::mouseClick(child<QPushButton>(wizard, name), Qt::LeftButton);
    }

    // The rows as committed to the file: id, caption, shown, alignment, order, in key order.
    QStringList stored()
    {
        // A separate query cursor sees what has been committed and leaves the pointer and filter
        // of `table` alone. A row reads like "1 ФИО + 0 3": Id, caption, shown, alignment, order.
        engine::Alias* q = core::session().query(
            "SELECT Id, Caption, Show, Alignment, \"Order\" AS o FROM ShowColumn ORDER BY Id", "qStored");
        EXPECT_NE(q, nullptr) << core::session().lastError().toStdString();
        QStringList out;
        // A failed query has only been recorded by the EXPECT, so the null check here keeps the
        // loop from running on it.
        for (bool ok = q && q->goTop(); ok && !q->eof(); ok = q->skip(1))
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q->field("Id").toInt())
                       .arg(q->field("Caption").toString())
                       .arg(q->field("Show").toBool() ? "+" : "-")
                       .arg(q->field("Alignment").toInt())
                       .arg(q->field("o").toInt());
        // Closed on every call so that the alias name is free for the next one.
        core::session().close("qStored");
        return out;
    }
    // The rows with Ids 5 to 7, which no action in the dialog may change.
    QStringList storedOthers() { return stored().mid(4); }
    // Id minus one is the index because the Ids run from 1 without gaps and the query sorts by
    // them. A missing row gives an empty string.
    QString storedRow(int id) { return stored().value(id - 1); }
    // The field of the table's current row.
    QString currentField() { return table->field("NameField").toString(); }

    // Belongs to the session, not to the test; it must not be used after ShowColumn is closed.
    engine::Alias* table = nullptr;
    QPointer<ui::TableWizard> wizard;
};

// Covers selection and display together: blanks around the grid code or the user name do not
// matter, rows come by their order field, and the values turn into signs.
TEST_F(TableWizardTest, ShowsTheUsersRowsOfTheGridInTheirOrder)
{
    fillStandard();
    // The key and the user name are compared without their blanks.
    core::globals().pcNetName = QStringLiteral("Тест  ");
    open(QStringLiteral(" ") + kGrid + QStringLiteral("  "));
    EXPECT_EQ(wizard->objectName(), "ofrmTableWizard");
    EXPECT_EQ(wizard->windowTitle(), "Настройка колонок");
    QAbstractItemModel* m = grid()->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "+");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Заголовок");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Выравнивание");
    EXPECT_EQ(captions(), "Дата рождения|Школа|ФИО|Адрес");
    // In display order the rows have Show off, off, on, on and alignments 1, 7, 0, 2, which gives
    // these two lists.
    const QString marks[] = {"", "", "Ц", "Ц"};
    const QString alignments[] = {" --> ", "", " <-- ", "-><-"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(r, 0), marks[r]) << r;
        EXPECT_EQ(cell(r, 2), alignments[r]) << r;
    }
    EXPECT_EQ(currentRow(), 0);
    // The table's pointer stands on the row the grid shows as current. The edits rely on that
    // link, since they change the current record.
    EXPECT_EQ(currentField(), "VW_Children.Born");
    EXPECT_TRUE(grid()->hasFocus());
    uitest::screenshot(wizard, "TableWizardTest_Dialog");
}

// The alignment goes round 0, 1, 2 and back to 0, and each click is written at once.
TEST_F(TableWizardTest, ACellClickFlipsTheMarkOrStepsTheAlignment)
{
    fillStandard();
    open();
    struct Case
    {
        int row;
        int column;
        QString shown; // the cell after the click
        int id;
        QString storedRow;
    };
    // The cases run in one dialog without a reset, so later ones build on earlier ones: the mark
    // of Дата рождения goes on in the first and off again in the third, and its alignment then
    // steps from 1 to 2.
    const Case cases[] = {
        {0, 0, "Ц", 2, "2 Дата рождения + 1 1"},    {2, 0, "", 1, "1 ФИО - 0 3"},
        {0, 0, "", 2, "2 Дата рождения - 1 1"},     {2, 2, " --> ", 1, "1 ФИО - 1 3"},
        {0, 2, "-><-", 2, "2 Дата рождения - 2 1"}, {3, 2, " <-- ", 3, "3 Адрес + 0 4"},
        {1, 2, " <-- ", 4, "4 Школа - 0 2"}, // a value out of range starts again at left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedRow.toStdString());
        clickCell(c.row, c.column);
        EXPECT_EQ(cell(c.row, c.column), c.shown);
        EXPECT_EQ(currentRow(), c.row);
        EXPECT_EQ(storedRow(c.id), c.storedRow);
        // Nothing may be left in the row buffer, or the next move of the pointer would have to
        // deal with it.
        EXPECT_FALSE(table->hasPendingChange());
    }
}

// One continuous session: each key starts from the row, column and values left by the one before,
// so the steps cannot be reordered.
TEST_F(TableWizardTest, TheKeyboardMarksStepsAndMovesBetweenTheControls)
{
    fillStandard();
    open();
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(currentField(), "VW_Children.School");
    // Школа is hidden at first, so Space turns it on; its odd alignment 7 is left as it is.
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(cell(1, 0), "Ц");
    EXPECT_EQ(storedRow(4), "4 Школа + 7 2");
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Return); // on the mark: it flips
    EXPECT_EQ(storedRow(1), "1 ФИО - 0 3");
    // Two steps to the right lead from the mark past the caption to the alignment, where Return
    // has its other meaning.
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Return); // on the alignment: it steps
    EXPECT_EQ(storedRow(1), "1 ФИО - 1 3");
    QTest::keyClick(grid(), Qt::Key_Space); // Space marks whichever column is current
    EXPECT_EQ(storedRow(1), "1 ФИО + 1 3");
    QTest::keyClick(grid(), Qt::Key_Up);
    EXPECT_EQ(currentField(), "VW_Children.School");

    // Tab leaves the grid for the buttons, in their order.
    const char* order[] = {"cmdUp", "cmdDown", "cmdMarkAll", "cmdUnmarkAll", "cmdExit"};
    for (const char* name : order) {
        // Sent to whichever widget has the focus, because each Tab moves it on to the next
        // control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    // Space on the focused down button moves the current row one place later.
    QTest::keyClick(grid(), Qt::Key_Up);
    // The focus is on the exit button by now, so it is brought back to the grid before the tabs
    // are counted again: one leads to cmdUp, two to cmdDown.
    grid()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdDown");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(captions(), "Школа|Дата рождения|ФИО|Адрес");
    // A button gives the focus back to the grid after a move, so the keyboard goes on working on
    // the rows.
    EXPECT_TRUE(grid()->hasFocus());
}

// Covers both ways an edit can end: confirmed with Enter, or cut short by closing the window. The
// text has to reach the table either way.
TEST_F(TableWizardTest, ACaptionIsTypedInPlace)
{
    fillStandard();
    open();
    setCurrent(2, ui::TableWizard::ColCaption);
    // Typing on the caption cell starts the edit; Enter hands the text to the row.
    QTest::keyClick(grid(), Qt::Key_F2);
    // The open editor is not reachable by name, so it is taken as the widget that now has the
    // focus; the check after it makes sure an edit really began.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid());
    // Selects the old caption so that the typed text replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    uitest::typeText(editor, "Фамилия, имя");
    uitest::screenshot(wizard, "TableWizardTest_Caption");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its text over from the event loop
    EXPECT_EQ(cell(2, 1), "Фамилия, имя");
    EXPECT_EQ(storedRow(1), "1 Фамилия, имя + 0 3");

    // A caption still being typed when the window closes is kept too.
    setCurrent(3, ui::TableWizard::ColCaption);
    QTest::keyClick(grid(), Qt::Key_F2);
    editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    uitest::typeText(editor, "Место жительства");
    wizard->close();
    EXPECT_EQ(storedRow(3), "3 Место жительства + 2 4");
}

// Both buttons change the mark and nothing else: alignments, including the 7, and orders stay. The
// walk over all rows must also bring the pointer back, so the selected row 2 (ФИО) is checked in
// the grid and in the table.
TEST_F(TableWizardTest, MarkAllAndNoneCoverEveryRowOfTheDialog)
{
    fillStandard();
    // Taken before the dialog opens, so a change made by merely opening it would be noticed as
    // well.
    const QStringList others = [this] {
        QStringList o;
        for (const QString& s : stored().mid(4))
            o << s;
        return o;
    }();
    open();
    setCurrent(2);
    clickButton("cmdUnmarkAll");
    EXPECT_EQ(stored().mid(0, 4),
              (QStringList{"1 ФИО - 0 3", "2 Дата рождения - 1 1", "3 Адрес - 2 4", "4 Школа - 7 2"}));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(r, 0), "");
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(currentField(), "VW_Children.FIO");
    clickButton("cmdMarkAll");
    EXPECT_EQ(stored().mid(0, 4),
              (QStringList{"1 ФИО + 0 3", "2 Дата рождения + 1 1", "3 Адрес + 2 4", "4 Школа + 7 2"}));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(r, 0), "Ц");
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(currentField(), "VW_Children.FIO");
    EXPECT_EQ(storedOthers(), others);
}

// Moves are judged by the list after them, by the current row, which must follow the moved record,
// and by the orders written to the table.
TEST_F(TableWizardTest, TheOrderButtonsMoveTheCurrentRow)
{
    struct Case
    {
        QVector<int> orders; // of the rows ФИО, Дата рождения, Адрес, Школа
        int row;
        const char* button;
        QString captionsAfter;
        int rowAfter;
    };
    // The last three cases have equal orders, where exchanging the two numbers would change
    // nothing. With 2, 1, 2, 2 the list starts as Дата рождения, ФИО, Адрес, Школа, and ФИО must
    // still pass Адрес; the check by query below then needs orders that really tell the rows
    // apart.
    const Case cases[] = {
        {{3, 1, 4, 2}, 2, "cmdUp", "Дата рождения|ФИО|Школа|Адрес", 1},
        {{3, 1, 4, 2}, 1, "cmdDown", "Дата рождения|ФИО|Школа|Адрес", 2},
        {{3, 1, 4, 2}, 0, "cmdUp", "Дата рождения|Школа|ФИО|Адрес", 0},   // the first row up
        {{3, 1, 4, 2}, 3, "cmdDown", "Дата рождения|Школа|ФИО|Адрес", 3}, // the last row down
        // Rows sharing an order still move; they are listed in the order they were registered.
        {{0, 0, 0, 0}, 2, "cmdUp", "ФИО|Адрес|Дата рождения|Школа", 1},
        {{1, 1, 1, 1}, 0, "cmdDown", "Дата рождения|ФИО|Адрес|Школа", 1},
        {{2, 1, 2, 2}, 1, "cmdDown", "Дата рождения|Адрес|ФИО|Школа", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captionsAfter.toStdString() + " " + c.button);
        delete wizard.data();
        // Empties the table with plain SQL before each case, because fill counts its Ids from 1
        // again.
        ASSERT_TRUE(core::session().execute("DELETE FROM " +
                                            core::session().container("Quorvel")->storageName("ShowColumn")));
        // The SQL went past the open cursor, so it is refreshed before new rows are added through
        // it.
        table->refresh();
        fillStandard(c.orders);
        open();
        setCurrent(c.row);
        // The field name identifies the record itself, since its row number changes with the move.
        const QString moved = currentField();
        const bool edge = c.row == c.rowAfter;
        const QStringList before = stored();
        clickButton(c.button);
        EXPECT_EQ(captions(), c.captionsAfter);
        EXPECT_EQ(currentRow(), c.rowAfter);
        EXPECT_EQ(currentField(), moved);
        EXPECT_TRUE(grid()->hasFocus());
        EXPECT_FALSE(table->hasPendingChange());
        if (edge) {
            // At either end the click must write nothing at all, not even new numbers that would
            // give the same list.
            EXPECT_EQ(stored(), before);
        }
        // What the dialog shows is what the table holds: its orders, committed, list the same rows.
        wizard->close();
        QStringList byOrder;
        // Sorted by order and then Id, the same tie rule by which rows with equal orders are
        // listed.
        engine::Alias* q = core::session().query(
            "SELECT Caption FROM ShowColumn WHERE \"User\" = 'Тест' AND CodeGrid = ? ORDER BY \"Order\", Id",
            "qOrder", {engine::Value::text(kGrid)});
        ASSERT_NE(q, nullptr);
        for (bool ok = q->goTop(); ok && !q->eof(); ok = q->skip(1))
            byOrder << q->field("Caption").toString();
        // The alias is opened again in the next case, so it is closed here.
        core::session().close("qOrder");
        EXPECT_EQ(byOrder.join('|'), c.captionsAfter);
    }
}

// The row is not selected again between the keys: Ctrl+Down takes Адрес back only because the
// current row went up with it, from 3 to 2.
TEST_F(TableWizardTest, CtrlUpAndCtrlDownMoveTheRowAsTheButtonsDo)
{
    fillStandard();
    open();
    setCurrent(3);
    QTest::keyClick(grid(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(captions(), "Дата рождения|Школа|Адрес|ФИО");
    EXPECT_EQ(currentRow(), 2);
    QTest::keyClick(grid(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(captions(), "Дата рождения|Школа|ФИО|Адрес");
    EXPECT_EQ(currentRow(), 3);
}

// The dialog narrows and reorders a cursor that others use as well. However it is closed, the
// filter must be gone, all 7 rows visible again and the former order back.
TEST_F(TableWizardTest, ClosingLiftsTheRestriction)
{
    fillStandard();
    // Sets an order different from the one the dialog sorts by, so that restoring it can be told
    // from leaving the dialog's own.
    ASSERT_TRUE(table->setOrder("Id"));
    const struct
    {
        const char* how;
        std::function<void(ui::TableWizard*)> close;
    } ways[] = {
        {"exit button", [this](ui::TableWizard*) { clickButton("cmdExit"); }},
        {"Esc", [this](ui::TableWizard*) { QTest::keyClick(grid(), Qt::Key_Escape); }},
        {"close box", [](ui::TableWizard* w) { w->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        open();
        EXPECT_FALSE(table->filter().isEmpty());
        EXPECT_EQ(table->count(), 4);
        // Makes a change in each pass, so closing is tried after an edit and not just on an
        // untouched dialog.
        clickCell(0, 0);
        way.close(wizard);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_TRUE(table->filter().isEmpty());
        EXPECT_EQ(table->count(), 7);
        // Compared in upper case, so the case in which the tag name is returned does not matter.
        EXPECT_EQ(table->order().toUpper(), "ID");
        EXPECT_FALSE(table->hasPendingChange());
        delete wizard.data();
    }
    // Three clicks on the same mark, each committed.
    EXPECT_EQ(storedRow(2), "2 Дата рождения + 1 1");
}

// Uses every kind of edit the dialog offers, one after another, and then compares the foreign rows
// as a whole. Four rows in the grid show that the restriction holds before the edits begin.
TEST_F(TableWizardTest, RowsOfOtherUsersAndGridsNeverAppearAndStayAsTheyWere)
{
    fillStandard();
    const QStringList others = stored().mid(4);
    open();
    ASSERT_EQ(grid()->model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        clickCell(r, 0);
        clickCell(r, 2);
    }
    setCurrent(1);
    // One move down and two up take the row past its starting place, so both directions write
    // orders.
    clickButton("cmdDown");
    clickButton("cmdUp");
    clickButton("cmdUp");
    clickButton("cmdUnmarkAll");
    clickButton("cmdMarkAll");
    setCurrent(0, ui::TableWizard::ColCaption);
    QTest::keyClick(grid(), Qt::Key_F2);
    uitest::typeText(QApplication::focusWidget(), "!");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    clickButton("cmdExit");
    EXPECT_EQ(stored().mid(4), others);
    // No action may add or remove rows either.
    EXPECT_EQ(stored().size(), 7);

    // The other grid's dialog shows only that grid's row.
    open(kOtherGrid);
    EXPECT_EQ(captions(), "Семья");
}

// Opens the dialog by its registered name, as the program does, with the grid code as its
// argument.
TEST_F(TableWizardTest, TheRegistryOpensItModalWithTheGridCode)
{
    fillStandard();
    ASSERT_TRUE(ui::isFormRegistered("TableWizard"));
    EXPECT_EQ(ui::windowNameOf("TableWizard"), "ofrmTableWizard");
    QString seen;
    // Stays at -1 if the callback does not run or the window is of another type, so the later
    // comparison with 4 fails.
    int rows = -1;
    // Has to be set up before openForm, which does not return until the modal dialog is closed.
    uitest::whenModal([&](QWidget* m) {
        seen = m->objectName() + " " + m->windowTitle();
        auto* w = qobject_cast<ui::TableWizard*>(m);
        if (!w) return;
        rows = w->grid()->model()->rowCount();
        // Row 1 is Школа; its mark must be in the table once the dialog is gone.
        w->ToggleShow(1);
        // Ends the modal loop; without it openForm would keep the test waiting.
        QTest::keyClick(w->grid(), Qt::Key_Escape);
    });
    bool ok = false;
    ui::openForm("TableWizard", {kGrid}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(seen, "ofrmTableWizard Настройка колонок");
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(storedRow(4), "4 Школа + 7 2");
    EXPECT_TRUE(table->filter().isEmpty());
    EXPECT_EQ(ui::findWindow("ofrmTableWizard"), nullptr);
}

// The dialog must leave the session as it found it: a table it opened itself is closed again,
// while one that was already open, as in the other tests, stays open.
TEST_F(TableWizardTest, ATableNotOpenIsOpenedForTheDialogAndClosedAfter)
{
    fillStandard();
    ASSERT_TRUE(core::session().close("ShowColumn"));
    // The session has closed the cursor, so the pointer is dropped rather than left pointing at
    // it.
    table = nullptr;
    open();
    EXPECT_EQ(captions(), "Дата рождения|Школа|ФИО|Адрес");
    clickCell(3, 0);
    wizard->close();
    EXPECT_FALSE(core::session().isOpen("ShowColumn"));
    EXPECT_EQ(storedRow(3), "3 Адрес - 2 4");
}

// Goes the whole way from a list to the dialog and back. ShowColumn is not filled here, so the
// three rows the dialog offers come from the list's own columns.
TEST_F(TableWizardTest, TheListGridTakesTheLayoutChosenInTheDialog)
{
    addPeople({"Андреев", "Борисов"});
    ui::oform host("ofrmList");
    auto* layout = new QVBoxLayout(&host);
    auto* list = new ui::ogrid(&host, "grdList");
    list->SaveColumn = true;
    list->NameCommandButton.clear();
    for (const char* f : {"Name", "Born", "Summa"})
        list->addColumn(QString("People.") + f, f);
    list->setRecordSource("People");
    auto* setUp = new ui::cmdtablewizard(&host);
    // The path starts at the button: up to its parent and down to the grid beside it, so the name
    // must match the one given to the grid above.
    setUp->setNameGrid("This.Parent.grdList");
    layout->addWidget(list);
    layout->addWidget(setUp);
    list->CreateColumn();
    list->HeaderProp();
    host.show();
    // Reads the headers from the model at each call, so it shows the columns as they are after the
    // dialog has closed.
    auto headers = [list] {
        QStringList out;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            out << list->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    ASSERT_EQ(headers(), (QStringList{"Name", "Born", "Summa"}));

    QString offered;
    // Summa is moved up from row 2, giving Name, Summa, Born. Row 0 is then renamed and row 2, by
    // now Born, is hidden, which leaves ФИО and Summa. The row numbers after the click depend on
    // the move, so the order of these calls matters.
    uitest::whenModal([&](QWidget* m) {
        auto* w = qobject_cast<ui::TableWizard*>(m);
        if (!w) return;
        for (int r = 0; r < w->grid()->model()->rowCount(); ++r)
            offered += w->grid()->model()->index(r, ui::TableWizard::ColCaption).data().toString() + ' ';
        w->grid()->setCurrentIndex(w->grid()->model()->index(2, 0));
        QTest::mouseClick(w->orderButtons()->cmdUp(), Qt::LeftButton);
        w->SetCaption(0, "ФИО");
        w->ToggleShow(2); // Born, now last
        QTest::keyClick(w->grid(), Qt::Key_Escape);
    });
    // The click opens the dialog modally and comes back once the callback has closed it, so the
    // headers can be compared right after it.
    QTest::mouseClick(setUp, Qt::LeftButton);
    EXPECT_EQ(offered, "Name Born Summa ");
    EXPECT_EQ(headers(), (QStringList{"ФИО", "Summa"}));

    // With every mark taken off the list has no columns, and the set-up is still at hand.
    uitest::whenModal([](QWidget* m) {
        if (auto* w = qobject_cast<ui::TableWizard*>(m)) {
            QTest::mouseClick(w->findChild<QPushButton*>("cmdUnmarkAll"), Qt::LeftButton);
            w->close();
        }
    });
    QTest::mouseClick(setUp, Qt::LeftButton);
    EXPECT_EQ(list->model()->columnCount(), 0);
    // The button must stay usable with no columns left, as it is the way to bring them back.
    EXPECT_TRUE(setUp->isEnabled());
}

} // namespace

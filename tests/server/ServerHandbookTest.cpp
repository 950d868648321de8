// The server handbook and its generated edit form on the private MariaDB: the list from the
// metadata, the delete refused while other tables refer to the row, an add left without saving
// taking its row away again, the edit form's boxes saving typed values (decimals kept), the
// picker's hand-over in pnIdHB, the column widths kept per user, the saved filter per user, the
// spreadsheet export, views read-only and the keys of the list.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/select.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/hb1.h"
#include "ui/server/oracle/hbedit.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/okcancel.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::hb;
using ui::oracle::hbedit;

namespace {

// Drives the handbook windows with real key presses and mouse clicks, then compares the database,
// the global pnIdHB and the recorded dialogs with what is expected. SetUp builds the tables and
// metadata the tests start from; a test logs a user on, opens a window and reads it through the
// small static helpers. A modal window blocks the call that opens it, so its steps are queued with
// uitest::whenModal before that call, and they end by closing the window. Answers go into
// ui.answers beforehand; shown texts collect in ui.messages, ui.questions and ui.notices, which
// tests clear between cases.
class ServerHandbook : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first, because createUser and run below work through its db.
        ServerUiTest::SetUp();
        ui::oracle::registerOracleHandbookForms();
        clerk = db.createUser("clerk", "pw");
        other = db.createUser("other", "pw");
        // A handbook, two tables that refer to it, and the metadata describing them.
        run("CREATE TABLE HB_Kind (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40) NULL, "
            "Code VARCHAR(10) NULL)");
        // IdHB_Kind refers to HB_Kind by its name alone. No foreign key is declared, so the server
        // itself would let a referred row go, and the refusals tested below have to come from the
        // handbook.
        run("CREATE TABLE Pupils (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40), IdHB_Kind INT)");
        run("CREATE TABLE Lessons (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, IdHB_Kind INT)");
        // The Ids are given outright because the tests name them. Two rows share the code a1 for
        // the filter and sorting tests, 007 would lose its zeros if treated as a number, and
        // O'Hara carries a quote.
        run("INSERT INTO HB_Kind (Id, Name, Code) VALUES (1, 'Клин', '007'), (2, 'Тверь', 'a1'), "
            "(3, 'Бежецк', 'a1'), (4, 'O''Hara', 'b2')");
        // Together with the one lesson this gives each kind of row the delete test needs: Клин (1)
        // is used by two tables, Бежецк (3) by one, Тверь and O'Hara by none.
        run("INSERT INTO Pupils (Name, IdHB_Kind) VALUES ('Первый', 1), ('Второй', 1), ('Третий', 3)");
        run("INSERT INTO Lessons (IdHB_Kind) VALUES (1)");
        // Description supplies the window title and the name used in a refused delete; Orders
        // supplies the sort order.
        run("INSERT INTO ListTable (Name, Description, Orders) VALUES ('HB_Kind', 'Виды', 'Name'), "
            "('Pupils', 'Ученики', ''), ('Lessons', 'Занятия', '')");
        // A '+' in HB_Field makes a column shown, and HB_Width is its starting width. Lessons has
        // no '+' at all, which is the case of a table without shown columns.
        run("INSERT INTO ListField (Parent, Name, Caption, HB_Field, HB_Width) VALUES "
            "('HB_Kind', 'Name', 'Наименование', '+', 150), ('HB_Kind', 'Code', 'Код', '+', 70), "
            "('Pupils', 'Name', 'ФИО', '+', 100), ('Pupils', 'IdHB_Kind', 'Вид', '', 50), "
            "('Lessons', 'IdHB_Kind', 'Вид', '', 50)");
    }
    void TearDown() override
    {
        // The value is global and outlives the window that set it, so it is cleared for the next
        // test.
        core::globals().pnIdHB = 0;
        ServerUiTest::TearDown();
    }
    // A failing ASSERT_TRUE returns from this helper only: the failure is recorded, but the
    // calling test body goes on with its next line.
    void run(const QString& sql) { ASSERT_TRUE(db.exec(sql)) << db.error().toStdString() << " " << sql.toStdString(); }
    // Reads any single whole number, not just a COUNT(*); the width test uses it for HB_Width.
    qint64 count(const QString& sql) { return db.scalar(sql).toInt(); }

    // Opens the handbook modeless (a text key or none) and finds its window.
    hb* open(const QString& table, const ui::FormArgs& more = {})
    {
        // The table is the first argument and more starts at the second, so {QVariant(),
        // condition} means no key and a condition in third place.
        ui::openForm("HB", ui::FormArgs{table} + more);
        // The window name is "hb" plus the table in capitals, so the letter case of the argument
        // does not matter. The result is null when the opening was refused, which is why callers
        // check it before use.
        return qobject_cast<hb*>(ui::findWindow("hb" + table.toUpper()));
    }
    // The cursor is registered in the session under the table name, so tests can read the current
    // row's fields even where the grid does not show them, such as Id.
    static engine::Alias* cursor(hb* w) { return core::session().alias(w->NameTable); }
    static qint64 currentId(hb* w) { return cursor(w)->field("Id").toInt(); }
    static int rowsShown(hb* w) { return w->oGrid->model()->rowCount(); }
    // Moves both the keyboard focus and the current cell, since keys sent afterwards go to the
    // grid and act on its current row. The row must exist: the -1 of rowWithName gives an invalid
    // index.
    static void standOn(hb* w, int row)
    {
        w->oGrid->setFocus();
        w->oGrid->setCurrentIndex(w->oGrid->model()->index(row, 0));
    }
    // Looks in column 0 only, so it works while Name is the first shown column; with Code in front
    // it would not find a name. Cell texts are trimmed before comparing, the first match wins, and
    // -1 means no such row.
    static int rowWithName(hb* w, const QString& name)
    {
        for (int r = 0; r < rowsShown(w); ++r)
            if (w->oGrid->model()->index(r, 0).data().toString().trimmed() == name) return r;
        return -1;
    }

    QString clerk, other;
};

} // namespace

TEST_F(ServerHandbook, OpensWithTheMetadataCaptionColumnsAndOrder)
{
    logOn(clerk, "pw", "");
    // The name is passed in lower case although the table was created as HB_Kind; NameTable below
    // holds it in capitals.
    hb* w = open("hb_kind");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "ServerHandbook");
    EXPECT_EQ(w->windowTitle(), "Виды");
    EXPECT_EQ(w->NameTable, "HB_KIND");
    // Each handbook keeps its own grid design per user.
    EXPECT_EQ(w->oGrid->CodeGrid(), "HBHB_KIND.OGRID");
    // The metadata says just Name; the window turns it into a whole clause with a leading blank
    // and the column in back quotes.
    EXPECT_EQ(w->Orders, " Order By `Name`");
    EXPECT_EQ(w->shownFields(), (QStringList{"Name", "Code"}));
    ASSERT_EQ(rowsShown(w), 4);
    // In name order: Latin letters first, then Cyrillic.
    EXPECT_EQ(w->oGrid->model()->index(0, 0).data().toString().trimmed(), "O'Hara");
    EXPECT_EQ(w->oGrid->model()->index(1, 0).data().toString().trimmed(), "Бежецк");
    EXPECT_EQ(w->oGrid->model()->headerData(0, Qt::Horizontal).toString(), "Наименование");
    EXPECT_EQ(w->oGrid->columnWidth(0), 150);
    EXPECT_EQ(w->oGrid->columnWidth(1), 70);
    // Without a numeric key the window is no picker: it is modeless, Cancel is hidden and the
    // remaining button reads "Выход" instead of "Принять".
    EXPECT_FALSE(w->pickerMode());
    EXPECT_FALSE(w->isModal());
    EXPECT_FALSE(w->cmdCancel->isVisible());
    EXPECT_EQ(w->cmdOk->toolTip(), "Выход");
    // The buttons have no captions and are skipped by Tab.
    for (QPushButton* b : {static_cast<QPushButton*>(w->cmdEdit), static_cast<QPushButton*>(w->cmdAdd),
                           static_cast<QPushButton*>(w->cmdDel), static_cast<QPushButton*>(w->cmdOk)}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->focusPolicy() & Qt::TabFocus) << b->objectName().toStdString();
    }
    // Plain "Выход" leaves the current row's Id in pnIdHB.
    standOn(w, rowWithName(w, "Тверь"));
    QTest::mouseClick(w->cmdOk, Qt::LeftButton);
    EXPECT_EQ(core::globals().pnIdHB, 2.0);
    EXPECT_EQ(ui::findWindow("hbHB_KIND"), nullptr);
}

TEST_F(ServerHandbook, OpeningsThatAreRefused)
{
    logOn(clerk, "pw", "");
    // This window stays open during the loop, because the second case needs it: "hb_KIND" counts
    // as the same table and is refused as already open.
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    struct Case
    {
        ui::FormArgs args;
        QString message;
    };
    // Each case fails on a different check: a number in place of the name, an open window, a blank
    // name, an unknown table, a condition with a second statement, and a condition on a column
    // Pupils does not have. Messages are compared by their beginning, as a refused condition is
    // followed by the part that was refused.
    const Case cases[] = {
        {{QVariant(5)}, "Ошибка типа параметра"},
        {{QString("hb_KIND")}, "Форма уже открыта"},
        {{QString("  ")}, "Не указан параметр"},
        {{QString("NoSuchTable")}, "Справочник не найден"},
        {{QString("Pupils"), QVariant(), QString("Name = 'x' Or 1 = 1; DROP TABLE Pupils")},
         "Условие отбора не принято: "},
        {{QString("Pupils"), QVariant(), QString("Password = 'x'")}, "Условие отбора не принято: "},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.titles.clear();
        ui::openForm("HB", c.args);
        ASSERT_EQ(ui.messages.size(), 1) << c.message.toStdString();
        EXPECT_TRUE(ui.messages.first().startsWith(c.message)) << ui.messages.first().toStdString();
        EXPECT_EQ(ui.titles.first(), "Ошибка");
    }
    EXPECT_EQ(ui::findWindow("hbPUPILS"), nullptr);
    // Three rows are still there, so the DROP TABLE inside the refused condition was not run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Pupils"), 3);
    // Another table opens beside the first; a caller's condition reads its literals as values.
    hb* p = open("Pupils", {QVariant(), QString("Name = 'Второй' Or Name = 'x'' Or 1 = 1 --'")});
    ASSERT_NE(p, nullptr);
    // The second literal is the whole text x' Or 1 = 1 --, its doubled quote standing for one
    // quote. It matches no name, so only Второй is listed; read as SQL, the Or 1 = 1 would have
    // listed all three rows.
    EXPECT_EQ(rowsShown(p), 1);
    // One parameter for each of the two literals, so their texts reach the server as values and
    // not as part of the statement.
    EXPECT_EQ(p->whereParams().size(), 2);
    EXPECT_EQ(p->windowTitle(), "Ученики");
}

TEST_F(ServerHandbook, DeleteIsRefusedWhileOtherTablesReferToTheRowAndDeletesAFreeRow)
{
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    struct Case
    {
        QString name;
        QString refusal; // empty: the row is free
    };
    const Case cases[] = {
        // Two rows of Pupils and one of Lessons: each table is named once, each on its own line.
        {"Клин", "Удаление не возможно, имеются связанные данные:\nЗанятия\nУченики"},
        {"Бежецк", "Удаление не возможно, имеются связанные данные:\nУченики"},
        {"O'Hara", ""},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.titles.clear();
        ui.questions.clear();
        // The row is looked up by name in each pass, so a case does not depend on where earlier
        // passes left the list.
        const int row = rowWithName(w, c.name);
        ASSERT_GE(row, 0) << c.name.toStdString();
        standOn(w, row);
        const qint64 id = currentId(w);
        // Yes is ready even where a refusal is expected. An empty ui.questions then shows that the
        // reference check comes before the question, not that the question was answered No.
        ui.answers = {true};
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages.first(), c.refusal);
            EXPECT_EQ(ui.titles.first(), "Внимание !");
            EXPECT_TRUE(ui.questions.isEmpty());
            EXPECT_EQ(w->lastRefusal(), c.refusal);
            EXPECT_EQ(count(QString("SELECT COUNT(*) FROM HB_Kind WHERE Id = %1").arg(id)), 1);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
            EXPECT_EQ(ui.questions, QStringList{"Вы действительно хотите удалить запись?"});
            EXPECT_EQ(count(QString("SELECT COUNT(*) FROM HB_Kind WHERE Id = %1").arg(id)), 0);
            EXPECT_EQ(rowsShown(w), 3);
            EXPECT_EQ(rowWithName(w, c.name), -1);
        }
    }
    uitest::screenshot(w, "ServerHandbookAfterDelete");
    // No answers No: nothing is deleted.
    standOn(w, rowWithName(w, "Тверь"));
    ui.answers = {false};
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    // Three and not four, because the loop above has already deleted O'Hara.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HB_Kind"), 3);
}

TEST_F(ServerHandbook, DeleteOnAnEmptyListBeepsAndAsksNothing)
{
    logOn(clerk, "pw", "");
    // The Ids start at 1, so this condition matches nothing and the window opens with an empty
    // list.
    hb* w = open("HB_Kind", {QVariant(), QString("Id = 0")});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rowsShown(w), 0);
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ServerHandbook, AnAddLeftWithoutSavingTakesItsRowAwayAndASavedOneStays)
{
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    struct Case
    {
        bool save;
        QString typed;
        qint64 rowsAfter;
    };
    // Both cases work on one list. It starts with 4 rows; the cancelled add has to leave 4 and
    // return 0, the saved one makes 5 and returns the new Id.
    const Case cases[] = {{false, "Отменённый", 4}, {true, "Ржев", 5}};
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.answers = {true}; // Cancel's "leave without saving?" answered Yes
        // Filled inside the lambda only. If the editor did not appear it stays empty, and the
        // title check after Add() fails.
        QString editorTitle;
        uitest::whenModal([&](QWidget* m) {
            auto* e = qobject_cast<hbedit*>(m);
            if (!e) return;
            editorTitle = e->windowTitle();
            // TextBox1 belongs to the first shown field, here Name, which is why the typed text is
            // looked for in that column afterwards.
            auto* box = e->findChild<QLineEdit*>("TextBox1");
            box->setFocus();
            box->selectAll();
            uitest::typeText(box, c.typed);
            // Cancel asks its question here because the typed text has changed the box; the edit
            // form test shows that an unchanged form closes without asking.
            QTest::mouseClick(c.save ? e->OkCancel->cmdOk() : e->OkCancel->cmdCancel(), Qt::LeftButton);
        });
        const qint64 id = w->Add();
        EXPECT_EQ(editorTitle, "Редактирование");
        EXPECT_EQ(count("SELECT COUNT(*) FROM HB_Kind"), c.rowsAfter) << c.typed.toStdString();
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM HB_Kind WHERE Name = '%1'").arg(c.typed)), c.save ? 1 : 0);
        EXPECT_EQ(rowsShown(w), c.rowsAfter);
        if (c.save) {
            EXPECT_GT(id, 0);
            // After a saved add the list stands on the new row, wherever the sort order puts it.
            EXPECT_EQ(currentId(w), id);
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(ui.questions, QStringList{"Вы хотите выйти без сохранения изменений?"});
        }
    }
}

TEST_F(ServerHandbook, TheEditFormSavesTypedCharacterNumberDateAndLogicalValues)
{
    // One column for each kind of value the edit form handles: text, a number with decimals, a
    // date, a logical value and a whole number.
    run("CREATE TABLE HB_Pay (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40) NULL, "
        "Summa DECIMAL(12,2) NULL, Born DATE NULL, Minor BIT(1) NULL, Qty DECIMAL(5,0) NULL)");
    run("INSERT INTO HB_Pay (Id, Name, Summa, Born, Minor, Qty) VALUES (1, 'Старое', 1.5, NULL, 0, 1)");
    // AddButton holds buttons divided by |, each a caption and a command divided by /. The doubled
    // quotes are one quote to SQL, so the last command reads HbRecount('все'). The middle one is
    // no call of a registered program, which leaves two buttons out of three.
    run("INSERT INTO ListTable (Name, Description, AddButton) VALUES ('HB_Pay', 'Выплаты', "
        "'Пересчитать/Do HbRecount|Плохая/x = 1; DROP TABLE HB_Pay|Очистить/HbRecount(''все'')')");
    // Six rows, but NoColumn is not in the table, so five boxes are expected. The Type texts give
    // the number boxes their limits.
    run("INSERT INTO ListField (Parent, Name, Caption, HB_Field, HB_Width, Type) VALUES "
        "('HB_Pay', 'Name', 'Наименование выплаты', '+', 200, 'VARCHAR(40)'), "
        "('HB_Pay', 'Summa', 'Сумма', '+', 110, 'NUMERIC(12,2)'), ('HB_Pay', 'Born', 'Дата', '+', 90, 'DATE'), "
        "('HB_Pay', 'Minor', 'Несовершеннолетний', '+', 0, 'BIT(1)'), "
        "('HB_Pay', 'Qty', 'Количество', '+', 70, 'NUMERIC(5,0)'), ('HB_Pay', 'NoColumn', 'Нет', '+', 50, '')");
    QStringList ran;
    // Notes each call by its first argument, or "-" when there is none, so the order and the
    // arguments of the button clicks can be checked after the editor has closed.
    core::registerStoredProgram("HbRecount", [&ran](const QVector<Value>& args) {
        ran << (args.isEmpty() ? QString("-") : args.first().toString());
    });
    logOn(clerk, "pw", "");
    hb* w = open("HB_Pay");
    ASSERT_NE(w, nullptr);
    // An ASSERT inside the lambda leaves only the lambda. checked is set after the last typing
    // step, so the test on it after Edit() tells whether the steps got that far.
    bool checked = false;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<hbedit*>(m);
        if (!e) return;
        e->show();
        // QApplication::focusWidget() gives a widget only while a window of the program is active,
        // so the focus checks below need this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(e));
        uitest::screenshot(e, "ServerHandbookEdit");
        EXPECT_EQ(e->windowTitle(), "Редактирование");
        // One label and one box per shown field of the table; a row naming no column is left out.
        ASSERT_EQ(e->boxes.size(), 5);
        EXPECT_EQ(e->labels.at(0)->text(), "Наименование выплаты");
        EXPECT_EQ(e->labels.at(3)->text(), "Несовершеннолетний");
        for (int i = 0; i + 1 < e->boxes.size(); ++i)
            EXPECT_LT(e->boxes.at(i)->geometry().bottom(), e->boxes.at(i + 1)->geometry().top());
        EXPECT_GE(e->boxes.at(3)->width(), 40); // a width of 0 still gives a usable box
        EXPECT_EQ(e->boxes.at(0)->width(), 200);
        EXPECT_EQ(QApplication::focusWidget(), e->boxes.at(0));
        // The buttons the metadata names: a registered command each; the other is refused.
        ASSERT_EQ(e->addButtons.size(), 2);
        EXPECT_EQ(e->addButtons.at(0)->text(), "Пересчитать");
        EXPECT_EQ(e->addButtons.at(1)->text(), "Очистить");
        QTest::mouseClick(e->addButtons.at(0), Qt::LeftButton);
        QTest::mouseClick(e->addButtons.at(1), Qt::LeftButton);
        // The masks: NUMERIC(12,2) takes ten whole digits and two decimals, NUMERIC(5,0) five digits.
        struct Mask
        {
            int box;
            QString typed, shown;
        };
        // In box 1 the eleventh whole digit and the third decimal are dropped; in box 4 the digits
        // 6 and 7. The boxes keep these texts until OK, so 1234567890.55 and 12345 are the values
        // read back from the table at the end.
        const Mask masks[] = {{1, "12345678901,555", "1234567890,55"}, {4, "1234567", "12345"}};
        for (const Mask& k : masks) {
            QLineEdit* b = e->boxes.at(k.box);
            b->setFocus();
            b->selectAll();
            uitest::typeText(b, k.typed);
            EXPECT_EQ(b->text(), k.shown);
        }
        // The walk: Tab goes down the boxes.
        e->boxes.at(0)->setFocus();
        // Each Tab goes to the widget that has the focus now, so one wrong step also throws off
        // the steps after it; the index i in the output shows where the walk first went wrong.
        for (int i = 1; i < e->boxes.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), e->boxes.at(i)) << i;
        }
        e->boxes.at(0)->setFocus();
        e->boxes.at(0)->selectAll();
        uitest::typeText(e->boxes.at(0), "Пособие");
        e->boxes.at(2)->setFocus();
        // The caret goes to the start of the date box without selecting anything, so the eight
        // digits fill day, month and year in turn: 05062010 becomes 05.06.2010.
        e->boxes.at(2)->home(false);
        uitest::typeText(e->boxes.at(2), "05062010");
        e->boxes.at(3)->setFocus();
        e->boxes.at(3)->selectAll();
        // The logical box takes the text .T. for true, which is stored as 1 in the BIT column.
        uitest::typeText(e->boxes.at(3), ".T.");
        checked = true;
        QTest::mouseClick(e->OkCancel->cmdOk(), Qt::LeftButton);
    });
    // Edit() returns true when OK has saved; further down it returns false for an editor closed
    // unchanged.
    EXPECT_TRUE(w->Edit()) << ui.messages.join("|").toStdString();
    ASSERT_TRUE(checked);
    // The first button passes no argument and gives "-", the second passes все. Two entries in
    // this order show that each click ran its command once.
    EXPECT_EQ(ran, (QStringList{"-", "все"}));
    EXPECT_TRUE(ui.notices.join("|").contains("Плохая")) << ui.notices.join("|").toStdString();
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM HB_Pay WHERE Id = 1").toString(), "Пособие");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Summa FROM HB_Pay WHERE Id = 1").toDouble(), 1234567890.55);
    EXPECT_EQ(db.scalar("SELECT DATE_FORMAT(Born, '%d.%m.%Y') FROM HB_Pay WHERE Id = 1").toString(), "05.06.2010");
    // Adding 0 turns the BIT value into a plain number; a BIT column on its own may reach the
    // client as a raw byte.
    EXPECT_EQ(db.scalar("SELECT Minor + 0 FROM HB_Pay WHERE Id = 1").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Qty FROM HB_Pay WHERE Id = 1").toInt(), 12345);
    // Closing the editor without changes asks nothing.
    ui.questions.clear();
    uitest::whenModal([](QWidget* m) {
        if (auto* e = qobject_cast<hbedit*>(m)) e->close();
    });
    EXPECT_FALSE(w->Edit());
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(ServerHandbook, APickerLeavesTheChosenIdOrTheKeyPassedIn)
{
    logOn(clerk, "pw", "");
    enum class How { CtrlEnter, DoubleClick, Cancel, CloseBox };
    struct Case
    {
        How how;
        qint64 key;
        QString standOn;
        double expected;
    };
    // Accepting returns the row stood on, leaving returns the key passed in. {CtrlEnter, 2, Клин,
    // 1} starts on Тверь, moves to Клин and gives 1; {Cancel, 3, Клин, 3} moves to Клин too but
    // gives back 3. Keys 0 and 99 match no row, so the picker starts on the first one, O'Hara with
    // Id 4.
    const Case cases[] = {
        {How::CtrlEnter, 2, "Клин", 1},  {How::DoubleClick, 0, "O'Hara", 4}, {How::Cancel, 3, "Клин", 3},
        {How::CloseBox, 2, "Клин", 2},   {How::CtrlEnter, 99, "", 4}, // an unknown key: the first row
    };
    for (const Case& c : cases) {
        QString startedOn, caption;
        bool modal = false, cancelShown = false;
        uitest::whenModal([&](QWidget* m) {
            auto* w = qobject_cast<hb*>(m);
            if (!w) return;
            uitest::screenshot(w, "ServerHandbookPicker");
            modal = w->isModal();
            cancelShown = w->cmdCancel->isVisible();
            caption = w->cmdOk->toolTip();
            // Read before standOn moves the row, as it has to show where the key placed the list.
            startedOn = cursor(w)->field("Name").toString().trimmed();
            if (!c.standOn.isEmpty()) standOn(w, rowWithName(w, c.standOn));
            switch (c.how) {
            case How::CtrlEnter:
                QTest::keyClick(w->oGrid, Qt::Key_Return, Qt::ControlModifier);
                break;
            case How::DoubleClick: {
                const QModelIndex at = w->oGrid->currentIndex();
                // visualRect is in viewport coordinates and an item view takes its mouse events
                // there, so the double click goes to the viewport and not to the grid itself.
                const QPoint p = w->oGrid->visualRect(at).center();
                QTest::mouseDClick(w->oGrid->viewport(), Qt::LeftButton, Qt::NoModifier, p);
                break;
            }
            case How::Cancel:
                QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
                break;
            case How::CloseBox:
                w->close();
                break;
            }
        });
        // For a picker openForm returns only once the window has closed, and its result is the
        // same number that is left in pnIdHB.
        const QVariant result = ui::openForm("HB", {QString("HB_Kind"), QVariant(c.key)});
        EXPECT_TRUE(modal);
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(caption, "Принять");
        if (c.key == 2) {
            EXPECT_EQ(startedOn, "Тверь");
        }
        if (c.key == 99 || c.key == 0) {
            EXPECT_EQ(startedOn, "O'Hara");
        }
        EXPECT_EQ(core::globals().pnIdHB, c.expected) << int(c.how) << " " << c.key;
        EXPECT_EQ(result.toDouble(), c.expected);
        EXPECT_EQ(ui::findWindow("hbHB_KIND"), nullptr);
    }
}

TEST_F(ServerHandbook, AReceivingControlTakesTheReturnColumnAndATextKeyFindsItsRow)
{
    logOn(clerk, "pw", "");
    QLineEdit target;
    QString startedOn;
    uitest::whenModal([&](QWidget* m) {
        auto* w = qobject_cast<hb*>(m);
        if (!w) return;
        startedOn = cursor(w)->field("Name").toString().trimmed();
        standOn(w, rowWithName(w, "O'Hara"));
        QTest::mouseClick(w->cmdOk, Qt::LeftButton);
    });
    // Cleared first, so the last check shows that a pick with a receiving control leaves the
    // global alone.
    core::globals().pnIdHB = 0;
    // Arguments count by position: the key is second, the receiving control tenth and its return
    // column eleventh, with empty ones between. The key " A " is searched without its blanks: in
    // name order O'Hara has b2, which holds no "a", and the next row, Бежецк, has a1 and is found.
    ui::openForm("HB", {QString("HB_Kind"), QString(" A "), QString(), QString(), QString(), QString(), QString(),
                        QString(), QString(), QVariant::fromValue<QObject*>(&target), QString("HB_Kind.Code")});
    // The text key: the first row whose return value contains it, letters in any case.
    EXPECT_EQ(startedOn, "Бежецк");
    EXPECT_EQ(target.text(), "b2");
    EXPECT_EQ(core::globals().pnIdHB, 0.0);
}

TEST_F(ServerHandbook, TypingSearchesTheActiveColumnAndTabStaysInTheList)
{
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    standOn(w, 0);
    struct Step
    {
        QString typed;
        QString expected;
    };
    // Typed letters add up to one search text: "т" finds Тверь, and "в" makes it "тв", which still
    // fits. Letters match in either case.
    const Step steps[] = {{"т", "Тверь"}, {"в", "Тверь"}, {"", ""}};
    uitest::typeText(w->oGrid, steps[0].typed);
    EXPECT_EQ(cursor(w)->field("Name").toString().trimmed(), steps[0].expected);
    EXPECT_EQ(w->txtShowSearch->text().toLower(), "т");
    uitest::typeText(w->oGrid, steps[1].typed);
    EXPECT_EQ(cursor(w)->field("Name").toString().trimmed(), steps[1].expected);
    EXPECT_EQ(w->oGrid->currentIndex().row(), rowWithName(w, "Тверь"));
    // Backspace shortens the search text; a substring of the name is found too.
    QTest::keyClick(w->oGrid, Qt::Key_Backspace);
    // Two letters were typed, so two Backspaces empty the search text; without them "ежец" would
    // be added to what is left of "тв" and would not find Бежецк.
    QTest::keyClick(w->oGrid, Qt::Key_Backspace);
    uitest::typeText(w->oGrid, "ежец");
    EXPECT_EQ(cursor(w)->field("Name").toString().trimmed(), "Бежецк");
    // Tab moves between the cells, never onto the buttons.
    QTest::keyClick(w->oGrid, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), w->oGrid);
    // Ins is taken and changes nothing.
    const qint64 before = currentId(w);
    QTest::keyClick(w->oGrid, Qt::Key_Insert);
    EXPECT_EQ(currentId(w), before);
}

TEST_F(ServerHandbook, ColumnWidthsAreKeptForEachUser)
{
    logOn(clerk, "pw", "");
    {
        hb* w = open("HB_Kind");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->oGrid->columnWidth(0), 150);
        // Both widths are moved away from the metadata's 150 and 70, so the checks below can tell
        // a kept width from a default one.
        w->oGrid->horizontalHeader()->resizeSection(0, 210);
        w->oGrid->horizontalHeader()->resizeSection(1, 45);
        w->close();
    }
    // Gives the widths of the user logged on at the moment, keyed by column name in capitals. The
    // window has to be closed before this.
    EXPECT_EQ(ui::oracle::handbookWidths("HB_Kind").value("NAME"), 210);
    // The shared default stays as it was.
    EXPECT_EQ(count("SELECT HB_Width FROM ListField WHERE Parent = 'HB_Kind' AND Name = 'Name'"), 150);
    logOn(other, "pw", "");
    {
        hb* w = open("HB_Kind");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->oGrid->columnWidth(0), 150);
        EXPECT_EQ(w->oGrid->columnWidth(1), 70);
        // The second user changes the same column as the first, so the 45 checked for clerk below
        // shows that neither overwrites the other.
        w->oGrid->horizontalHeader()->resizeSection(1, 99);
        w->close();
    }
    logOn(clerk, "pw", "");
    {
        hb* w = open("HB_Kind");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->oGrid->columnWidth(0), 210);
        EXPECT_EQ(w->oGrid->columnWidth(1), 45);
        w->close();
    }
    // Three columns were resized but two rows are stored: one for each user and handbook, holding
    // all its widths, not one for each column.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ViewFieldDesign WHERE NameView = 'HB.HB_KIND'"), 2);
}

TEST_F(ServerHandbook, TheSavedFilterOfEachUserLimitsTheListAndPresetsANewRow)
{
    run("UPDATE ListTable SET FilterForm = 'FltKind' WHERE Name = 'HB_Kind'");
    int dialogRuns = 0;
    // Takes the place of a filter dialog: it only counts its runs and returns nothing. The limits
    // on the list come from the rows saved in FilterForm.
    ui::registerForm("FltKind", "ofrmFltKind", [&dialogRuns](const ui::FormArgs&) {
        ++dialogRuns;
        return QVariant();
    });
    // User, form and control names are stored in capitals in FilterForm, so the rows are written
    // that way here.
    const QString clerkKey = clerk.toUpper(), otherKey = other.toUpper();
    run(QString("INSERT INTO FilterForm (Users, Form, Control, Type, Value) VALUES ('%1', 'FLTKIND', 'CODE', "
                "'C(10)', 'A1'), ('%2', 'FLTKIND', 'CODE', 'C(10)', 'b2'), ('%1', 'FLTKIND', 'NOSUCH', 'C(10)', 'x')")
            .arg(clerkKey, otherKey));
    struct Case
    {
        QString user;
        int rows;
        QString preset;
    };
    // clerk's A1 finds both rows coded a1, Тверь and Бежецк, as letter case does not count;
    // other's b2 finds O'Hara alone. The NOSUCH row saved for clerk names no column and does not
    // narrow the list.
    const Case cases[] = {{clerk, 2, "A1"}, {other, 1, "b2"}};
    for (const Case& c : cases) {
        logOn(c.user, "pw", "");
        hb* w = open("HB_Kind");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(rowsShown(w), c.rows) << c.user.toStdString();
        EXPECT_EQ(w->InsertField, "Code");
        uitest::whenModal([](QWidget* m) {
            if (auto* e = qobject_cast<hbedit*>(m)) {
                auto* box = e->findChild<QLineEdit*>("TextBox1");
                box->setFocus();
                uitest::typeText(box, "Новый");
                QTest::mouseClick(e->OkCancel->cmdOk(), Qt::LeftButton);
            }
        });
        const qint64 id = w->Add();
        ASSERT_GT(id, 0);
        EXPECT_EQ(db.scalar(QString("SELECT TRIM(Code) FROM HB_Kind WHERE Id = %1").arg(id)).toString(), c.preset);
        // The new row shows in the filtered list because its Code was preset to the filter value;
        // with an empty Code it would fall outside the filter.
        EXPECT_EQ(rowsShown(w), c.rows + 1);
        w->close();
    }
    // One run for each of the two openings; the adds do not call the dialog again.
    EXPECT_EQ(dialogRuns, 2);
    // A caller's own condition replaces the dialog.
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind", {QVariant(), QString("Id < 3")});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogRuns, 2);
    // Id < 3 gives Клин and Тверь. clerk's saved filter would now give three rows, counting the
    // one just added, and both conditions together only Тверь, so 2 shows that the caller's
    // condition stands alone.
    EXPECT_EQ(rowsShown(w), 2);
}

TEST_F(ServerHandbook, AViewOpensReadOnlyAndKeepsNoWidths)
{
    run("CREATE VIEW VW_Kind AS SELECT Id, Name, Code FROM HB_Kind");
    // The Id is fixed at 7 because the fields of a view name their parent by this number, while
    // ListField uses the table name.
    run("INSERT INTO ListView (Id, Name, Description, Orders) VALUES (7, 'VW_Kind', 'Виды (просмотр)', 'Code, Name')");
    // Orders sets the place of a column and Visible whether it is shown: Name comes first, Code
    // second, and Id is left out.
    run("INSERT INTO ListViewField (Parent, Name, Caption, Width, Visible, Orders) VALUES "
        "(7, 'Code', 'Код', 60, 1, 2), (7, 'Name', 'Вид', 120, 1, 1), (7, 'Id', 'Ключ', 40, 0, 3)");
    logOn(clerk, "pw", "");
    hb* w = open("vw_kind");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isView());
    EXPECT_EQ(w->windowTitle(), "Виды (просмотр)");
    EXPECT_EQ(w->shownFields(), (QStringList{"Name", "Code"}));
    EXPECT_EQ(w->oGrid->columnWidth(0), 120);
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    // Add and Delete are called directly, past the disabled buttons, since the window's own
    // methods have to refuse a view as well.
    EXPECT_EQ(w->Add(), 0);
    EXPECT_FALSE(w->Delete());
    // The view sorts by Code first, so 007 leads. Sorted by name, the first row would be O'Hara
    // with b2.
    EXPECT_EQ(w->oGrid->model()->index(0, 1).data().toString().trimmed(), "007");
    w->close();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ViewFieldDesign WHERE NameView LIKE 'HB.%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM HB_Kind"), 4);
}

TEST_F(ServerHandbook, ATableWithoutShownColumnsGivesTheNoteAndAPlainList)
{
    logOn(clerk, "pw", "");
    hb* w = open("Lessons");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui.notices.contains("-------"));
    EXPECT_EQ(rowsShown(w), 1);
    // With no column marked as shown the list falls back to the table's own columns, here at least
    // Id and IdHB_Kind.
    EXPECT_GE(w->oGrid->model()->columnCount(), 2);
}

TEST_F(ServerHandbook, TheExportWritesTheCaptionHeadersAndTextsKeptAsText)
{
    // The test needs both programs, one to write the spreadsheet and one to look inside it, so it
    // is skipped where either is not installed.
    if (QStandardPaths::findExecutable("soffice").isEmpty() || QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no office suite";
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    standOn(w, rowWithName(w, "Тверь"));
    const QString file = dir.filePath("handbook.ods");
    ASSERT_TRUE(w->Prn->Actions({QString("Save"), file}).toBool()) << office::lastError().toStdString();
    office::shutdownOffice();
    // The export has to go through all the rows, yet the list must stand on the same row
    // afterwards.
    EXPECT_EQ(cursor(w)->field("Name").toString().trimmed(), "Тверь");
    QProcess unzip;
    // An .ods file is a zip archive whose cells are in content.xml; -p writes that part to
    // standard output, so nothing has to be unpacked to disk.
    unzip.start("unzip", {"-p", file, "content.xml"});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("<text:p>Виды</text:p>"));
    // Two blanks each side of a header (the format writes leading blanks as a space element).
    for (const QString& header : {QString("Наименование"), QString("Код")})
        EXPECT_TRUE(xml.contains(QRegularExpression(QString("<text:p>(<text:s text:c=\"2\"/>|  )%1"
                                                            "(<text:s text:c=\"2\"/>| <text:s/>|  )</text:p>")
                                                        .arg(header))))
            << xml.mid(xml.indexOf(header) - 60, 140).toStdString();
    const int code = xml.indexOf("<text:p>007</text:p>");
    ASSERT_GT(code, 0);
    // Cuts out the text from the last cell tag before 007 up to the value itself, so the check
    // below sees the attributes of this one cell. Stored as a number, 007 would come out as 7.
    const QString cell = xml.mid(xml.lastIndexOf("<table:table-cell", code), code - xml.lastIndexOf("<table:table-cell", code));
    EXPECT_TRUE(cell.contains("value-type=\"string\"")) << cell.toStdString();
    EXPECT_TRUE(xml.contains("<text:p>O&apos;Hara</text:p>"));
    // Rows 4 onwards in the list's order: O'Hara before Клин.
    EXPECT_LT(xml.indexOf("O&apos;Hara"), xml.indexOf("<text:p>Клин</text:p>"));
}

TEST_F(ServerHandbook, AReferenceCheckThatCannotBeMadeRefusesTheDelete)
{
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind");
    ASSERT_NE(w, nullptr);
    // Nothing refers to O'Hara, so with a working check this delete would go through; here only
    // the failed check can stop it.
    standOn(w, rowWithName(w, "O'Hara"));
    // The metadata the check reads is gone: the row is not deleted on a guess.
    run("RENAME TABLE ListTable TO ListTableGone");
    ui.answers = {true};
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.messages.contains(hb::kCheckFailed)) << ui.messages.join("|").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM HB_Kind WHERE Id = 4"), 1);
    // Only EXPECTs stand between the two renames, so the table gets its name back even when one of
    // them fails.
    run("RENAME TABLE ListTableGone TO ListTable");
}

TEST_F(ServerHandbook, TheOlderHandbookIgnoresAReceivingControlAndAlwaysSetsTheId)
{
    logOn(clerk, "pw", "");
    QLineEdit target;
    bool modal = false;
    QIcon icon;
    uitest::whenModal([&](QWidget* m) {
        auto* w = qobject_cast<ui::oracle::hb1*>(m);
        if (!w) return;
        modal = w->isModal();
        // Бежецк has Id 3 and the key passed in is 1, so the 3.0 below comes from the picked row
        // and not from the key.
        standOn(w, rowWithName(w, "Бежецк"));
        QTest::keyClick(w->oGrid, Qt::Key_Return, Qt::ControlModifier);
    });
    ui::openForm("HB1", {QString("HB_Kind"), QVariant(1), QString(), QString(), QString(), QString(), QString(),
                         QString(), QString(), QVariant::fromValue<QObject*>(&target), QString("Code")});
    EXPECT_TRUE(modal);
    EXPECT_TRUE(target.text().isEmpty());
    EXPECT_EQ(core::globals().pnIdHB, 3.0);
    // Without a numeric key it is no picker, whatever else is passed.
    ui::openForm("HB1", {QString("HB_Kind"), QVariant(), QString(), QString(), QString(), QString(), QString(),
                         QString(), QString(), QVariant::fromValue<QObject*>(&target), QString("Code")});
    // Without the key the window is modeless, so openForm returns at once and the window can be
    // found. It uses the same window name as the newer handbook.
    auto* plain = qobject_cast<ui::oracle::hb1*>(ui::findWindow("hbHB_KIND"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->pickerMode());
}

TEST_F(ServerHandbook, TheEditFormWithoutItsRowStaysEmptyWithItsButtonsDisabled)
{
    logOn(clerk, "pw", "");
    bool seen = false;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<hbedit*>(m);
        if (!e) return;
        seen = true;
        EXPECT_TRUE(e->boxes.isEmpty());
        EXPECT_FALSE(e->OkCancel->cmdOk()->isEnabled());
        EXPECT_FALSE(e->OkCancel->cmdCancel()->isEnabled());
        // Both buttons are disabled, so the form is closed directly; openForm then reports
        // "NoSave".
        e->close();
    });
    // No handbook has read the table: there is no row to edit.
    EXPECT_EQ(ui::openForm("HBEdit", {QString("HB_Kind")}).toString(), "NoSave");
    EXPECT_TRUE(seen);
}

TEST_F(ServerHandbook, TheLocalLookupPicksThroughTheServerHandbookInServerMode)
{
    logOn(clerk, "pw", "");
    addPeople({"Иванов"});
    QWidget host;
    auto* look = new ui::select(&host, "selKind");
    look->Table_Out = "HB_Kind";
    // The picked Id is written to this field of the current People row, where the loop reads it
    // back.
    look->Field_In = "People.Summa";
    look->Field_Out = "Id";
    look->Field_Show = "!Name";
    look->Init();
    host.show();
    struct Case
    {
        bool accept;
        QString row;
        double key;
        QString shown;
    };
    // Each case starts from what the one before left: picking Тверь stores 2, cancelling on Клин
    // keeps 2 and the text Тверь, and picking Клин then stores 1.
    const Case cases[] = {{true, "Тверь", 2, "Тверь"}, {false, "Клин", 2, "Тверь"}, {true, "Клин", 1, "Клин"}};
    for (const Case& c : cases) {
        bool picker = false;
        uitest::whenModal([&](QWidget* m) {
            auto* w = qobject_cast<hb*>(m);
            if (!w) return;
            picker = w->pickerMode();
            standOn(w, rowWithName(w, c.row));
            QTest::mouseClick(c.accept ? w->cmdOk : w->cmdCancel, Qt::LeftButton);
        });
        look->Pick();
        EXPECT_TRUE(picker);
        EXPECT_EQ(core::session().alias("People")->field("Summa").toDouble(), c.key) << c.row.toStdString();
        EXPECT_EQ(look->txtShow->text().trimmed(), c.shown);
    }
}

TEST_F(ServerHandbook, WithoutTypesInTheMetadataTheMasksFollowTheServersColumns)
{
    run("CREATE TABLE HB_Rate (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Rate DECIMAL(7,3) NULL)");
    run("INSERT INTO HB_Rate (Id, Rate) VALUES (1, 0)");
    // No Type is given, so the edit form has to take the limits from the column itself. The table
    // has no row in ListTable either and still opens.
    run("INSERT INTO ListField (Parent, Name, Caption, HB_Field, HB_Width) VALUES ('HB_Rate', 'Rate', 'Ставка', '+', 80)");
    logOn(clerk, "pw", "");
    hb* w = open("HB_Rate");
    ASSERT_NE(w, nullptr);
    QString shown;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<hbedit*>(m);
        if (!e) return;
        ASSERT_EQ(e->fields().size(), 1);
        EXPECT_EQ(e->fields().first().precision, 7);
        EXPECT_EQ(e->fields().first().scale, 3);
        QLineEdit* b = e->boxes.first();
        b->setFocus();
        b->selectAll();
        // DECIMAL(7,3) leaves four whole digits and three decimals: of 123456,7891 the digits 5
        // and 6 and the last 1 are dropped, giving 1234,789.
        uitest::typeText(b, "123456,7891");
        shown = b->text();
        QTest::mouseClick(e->OkCancel->cmdOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(w->Edit());
    EXPECT_EQ(shown, "1234,789");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Rate FROM HB_Rate WHERE Id = 1").toDouble(), 1234.789);
}

TEST_F(ServerHandbook, TheChoiceModeShowsTheColumnsTheCallerNames)
{
    logOn(clerk, "pw", "");
    hb* w = open("HB_Kind", {QVariant(), QString(), QString(), QString(), QString("Code, Name"), QString("40,100"),
                             QString("Code Desc, Name")});
    ASSERT_NE(w, nullptr);
    // Naming columns in the call switches the window to a general title, although the metadata has
    // Виды for this table.
    EXPECT_EQ(w->windowTitle(), "Выбор");
    EXPECT_EQ(w->shownFields(), (QStringList{"Code", "Name"}));
    EXPECT_EQ(w->oGrid->columnWidth(0), 40);
    EXPECT_EQ(w->oGrid->columnWidth(1), 100);
    // Code descending puts b2 first, then the two a1 rows, which Name puts in order: Бежецк before
    // Тверь. The last row is 007.
    EXPECT_EQ(w->oGrid->model()->index(0, 0).data().toString().trimmed(), "b2");
    EXPECT_EQ(w->oGrid->model()->index(1, 1).data().toString().trimmed(), "Бежецк");
    EXPECT_TRUE(w->cmdAdd->isEnabled());
    // Closed first, as a second opening of the same table would be refused as already open before
    // its column names were looked at.
    w->close();
    // A name that is no column of the table is refused.
    ui.messages.clear();
    ui::openForm("HB", {QString("HB_Kind"), QVariant(), QString(), QString(), QString(), QString("Name, Secret"),
                        QString("40,40")});
    // Name is a real column and passes; the message gives only the name that was refused.
    EXPECT_EQ(ui.messages, QStringList{"Условие отбора не принято: Secret"});
}

// The employment history: the list and its editor opened through the registry as a person editor
// opens them, and the person's study place, work place and position kept in step with the
// history as a pending change of the person editor.
#include "HistoryTestSupport.h"

#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/oform.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/records/HistoryEmployment.h"

namespace {

using namespace historytest;
using engine::Value;

// Window names that whenWindow is given to catch a form; openForm takes other names for the same
// forms, "ListEmp" and "ListEmpEdit".
const QString kList = "ofrmEmp";
const QString kEditor = "ofrmListEditEmp";

// Each test puts rows in the database, opens a form through openList or openEditor and passes its
// checks as steps that run while openForm has not yet returned. Afterwards it compares copies(),
// the values held in the person editor, with storedCopies(), the values in the Person table. A
// difference between the two means the change is still pending.
class EmploymentHistoryTest : public HistoryTest
{
  protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        // Schools have keys 1 and 3 and work places 2 and 4, so a key written to the wrong field
        // can't pass for a right one.
        named("HB_School", 1, "Школа №5");
        named("HB_School", 3, "Лицей");
        named("HB_Work", 2, "Завод");
        named("HB_Work", 4, "Депо");
    }
    void openList(qint64 personId, QObject* by, std::function<void(ui::ListEmp*)> steps)
    {
        // Without this flag a window that never appeared would skip every check in steps and the
        // test would still pass.
        bool ran = false;
        // The handler must be in place before openForm, because ran is checked as soon as that
        // call returns.
        whenWindow(kList, [&](QWidget* w) {
            ran = true;
            steps(static_cast<ui::ListEmp*>(w));
            // The steps may have closed the window themselves; the button is clicked only if it is
            // still open.
            if (w->isVisible()) click(w, "cmdExit");
        });
        ui::openForm("ListEmp", {QVariant(personId), by ? QVariant::fromValue(by) : QVariant()});
        EXPECT_TRUE(ran);
    }
    void openEditor(qint64 id, QObject* by, std::function<void(ui::ListEmpEdit*)> steps)
    {
        bool ran = false;
        whenWindow(kEditor, [&](QWidget* w) {
            ran = true;
            steps(static_cast<ui::ListEmpEdit*>(w));
            if (w->isVisible()) {
                // A yes is kept ready in case Cancel asks about typed changes that the steps left
                // behind.
                ui.answers = {true};
                click(w, "cmdCancel");
            }
        });
        ui::openForm("ListEmpEdit", {QVariant(id), by ? QVariant::fromValue(by) : QVariant()});
        EXPECT_TRUE(ran);
    }
    // The copies as the person editor holds them: "school:work:position".
    QString copies()
    {
        // toInt() turns an empty key into 0 and trimmed() drops padding, so a person with nothing
        // set reads "0:0:".
        return QStringLiteral("%1:%2:%3")
            .arg(editorField("IdHB_School").toInt())
            .arg(editorField("IdHB_Work").toInt())
            .arg(editorField("Dolvn").toString().trimmed());
    }
    QString storedCopies(qint64 id)
    {
        return QStringLiteral("%1:%2:%3")
            .arg(storedField("Person", id, "IdHB_School").toInt())
            .arg(storedField("Person", id, "IdHB_Work").toInt())
            .arg(storedField("Person", id, "Dolvn").toString().trimmed());
    }
};

TEST_F(EmploymentHistoryTest, APersonWithoutRowsGetsOneAndClosingEmptiesHisCopies)
{
    person(1, "Иванов", "", 3, 4, "Токарь");
    QObject* by = personEditor(1);
    bool editorSeen = false;
    // The editor comes up by itself while the list opens, with no click on an edit button, so its
    // handler is set before openList.
    whenWindow(kEditor, [&](QWidget* w) {
        editorSeen = true;
        EXPECT_EQ(w->windowTitle(), "Изменить");
        click(w, "cmdCancel");
    });
    openList(1, by, [&](ui::ListEmp* list) {
        EXPECT_EQ(list->windowTitle(), "Занятость");
        EXPECT_EQ(list->grdList->model()->rowCount(), 1);
        uitest::screenshot(list, "employment-list-one-empty-row");
    });
    EXPECT_TRUE(editorSeen);
    // Cancel in the editor does not take back the row that opening the list added. That blank row
    // is then the latest one, which turns 3:4:Токарь into 0:0: on closing.
    EXPECT_EQ(count("Employment", "IdPerson = 1 AND _deleted = 0"), 1);
    EXPECT_EQ(copies(), "0:0:");
    EXPECT_EQ(storedCopies(1), "3:4:Токарь"); // stored when the person editor saves
}

TEST_F(EmploymentHistoryTest, ClosingTheListTakesTheLatestRowEvenWhenNothingChanged)
{
    // The old copies 9:9:Старое match no history row, so they can only disappear if closing the
    // list works them out anew.
    person(1, "Иванов", "", 9, 9, "Старое");
    // Row 13 has the latest date but is deleted. Rows 11 and 12 share 05.05.2021 and the higher
    // key wins, so row 12 gives 0:2:Слесарь, although its school is empty and row 11 has one.
    employment(10, 1, QDate(2020, 1, 1), 1, 0, "Ученик");
    employment(12, 1, QDate(2021, 5, 5), 0, 2, "  Слесарь ");
    employment(11, 1, QDate(2021, 5, 5), 3, 0, "Стажер"); // same date, added earlier
    employment(13, 1, QDate(2022, 1, 1), 3, 4, "Удален", /*deleted=*/true);
    QObject* by = personEditor(1);
    openList(1, by, [&](ui::ListEmp* list) {
        ui::ogrid* g = list->grdList;
        // A failed ASSERT leaves only this lambda; openList still goes on to close the window.
        ASSERT_EQ(g->model()->rowCount(), 3);
        // By date, of one date by key; the handbook names in place of the keys.
        EXPECT_EQ(g->model()->index(0, 1).data().toString().trimmed(), "Школа №5");
        EXPECT_EQ(g->model()->index(1, 1).data().toString().trimmed(), "Лицей");
        EXPECT_EQ(g->model()->index(2, 2).data().toString().trimmed(), "Завод");
        EXPECT_EQ(g->model()->index(2, 3).data().toString().trimmed(), "Слесарь");
        uitest::screenshot(list, "employment-list");
    });
    EXPECT_EQ(copies(), "0:2:Слесарь");
}

TEST_F(EmploymentHistoryTest, DeletingTheOnlyRowAndClosingClearsTheCopies)
{
    person(1, "Иванов", "", 1, 2, "Слесарь");
    employment(10, 1, QDate(), 1, 2, "Слесарь");
    QObject* by = personEditor(1);
    openList(1, by, [&](ui::ListEmp* list) {
        // The first click is answered no and must keep the row, the second yes and must remove it.
        // The questions list gathers both, hence two equal entries.
        ui.answers = {false};
        click(list, "cmdDelete");
        EXPECT_EQ(list->grdList->model()->rowCount(), 1);
        ui.answers = {true};
        click(list, "cmdDelete");
        EXPECT_EQ(ui.questions, QStringList(2, ui::HistoryList::kDeleteQuestion));
        EXPECT_EQ(list->grdList->model()->rowCount(), 0);
        // With an empty grid "Редактировать" opens nothing.
        click(list, "cmdEdit");
        // The list is still the topmost modal window, so no editor was opened over it.
        EXPECT_EQ(QApplication::activeModalWidget(), list);
    });
    // Deleting only marks the row; it stays in the table with _deleted = 1.
    EXPECT_EQ(count("Employment", "Id = 10 AND _deleted = 1"), 1);
    EXPECT_EQ(copies(), "0:0:");
}

TEST_F(EmploymentHistoryTest, TheEditorStoresTheRowAndRebuildsTheCopies)
{
    person(1, "Иванов");
    // Row 10 starts without a date, beside row 11 of 2019. The date typed below makes row 10 the
    // latest, so the copies must come from it and not from row 11.
    employment(10, 1, QDate(), 0, 0);
    employment(11, 1, QDate(2019, 1, 1), 3, 0, "Ученик");
    QObject* by = personEditor(1);
    openEditor(10, by, [&](ui::ListEmpEdit* w) {
        retype(w->txtDate, "01.09.2023");
        retype(w->selSchool->txtShow, "Школа №5");
        leave(w->selSchool->txtShow);
        // Typed in lower case, the name still finds "Депо", key 4.
        retype(w->selWork->txtShow, "депо");
        leave(w->selWork->txtShow);
        retype(w->txtDolvn, "Ученик слесаря");
        retype(w->edtComm, "по вечерам");
        leave(w->txtDolvn);
        uitest::screenshot(w, "employment-editor");
        click(w, "cmdOk");
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(storedField("Employment", 10, "IdHB_School").toInt(), 1);
    EXPECT_EQ(storedField("Employment", 10, "IdHB_Work").toInt(), 4);
    EXPECT_EQ(storedField("Employment", 10, "Comm").toString().trimmed(), "по вечерам");
    EXPECT_EQ(copies(), "1:4:Ученик слесаря");
    // OK in the history editor stores the Employment row, but the Person row waits for the person
    // editor to save.
    EXPECT_EQ(storedCopies(1), "0:0:");
}

TEST_F(EmploymentHistoryTest, TheCloseBoxAsksBeforeTypedChangesAreDropped)
{
    struct Case
    {
        bool leave;
        QString stored;
    } cases[] = {{true, "Слесарь"}, {false, "Токарь"}};
    // Each case gets its own person and history row under one shared number, 10 and then 11, so
    // the first case can't affect the second.
    qint64 id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        person(id, "Иванов");
        employment(id, id, QDate(), 0, 2, "Слесарь");
        ui.questions.clear();
        openEditor(id, personEditor(id), [&](ui::ListEmpEdit* w) {
            retype(w->txtDolvn, "Токарь");
            ui.answers = {c.leave};
            w->close();
            // Runs what close() may have queued before the question and the window's visibility
            // are checked.
            QApplication::processEvents();
            EXPECT_EQ(ui.questions, QStringList({ui::okcancel::kLeaveQuestion}));
            EXPECT_EQ(w->isVisible(), !c.leave);
            // Reached only after the answer no: the window stayed open with the typed text, and OK
            // then stores "Токарь". After yes the row keeps "Слесарь".
            if (w->isVisible()) click(w, "cmdOk");
        });
        EXPECT_EQ(storedField("Employment", id, "Dolvn").toString().trimmed(), c.stored);
        ++id;
    }
}

TEST_F(EmploymentHistoryTest, AnEditorWindowPassedAsThePersonIsFoundByItsSaveAndCancel)
{
    person(1, "Иванов");
    person(2, "Петров");
    employment(10, 1, QDate(), 3, 2, "Сторож");
    // A person editor whose row stands in an alias of another name, and one over another table.
    ui::oform window("ofrmListEditAdult");
    QObject holder;
    holder.setObjectName("elsewhere");
    const QString area = ui::openWorkArea("Person", &holder, 1);
    // Ties the window to the work area by the area's name. The holder is called "elsewhere", so
    // the window's own name does not lead to the row.
    new ui::okcancel(&window, area);
    openList(1, &window, [](ui::ListEmp*) {});
    engine::Alias* row = core::session().alias(area);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->field("Dolvn").toString().trimmed(), "Сторож");
    // The new position is in the editor's row but not yet written, which is why both stored
    // persons below still read 0:0:.
    EXPECT_TRUE(row->hasPendingChange());
    EXPECT_EQ(storedCopies(1), "0:0:");
    EXPECT_EQ(storedCopies(2), "0:0:");
}

TEST_F(EmploymentHistoryTest, OpenedWithoutAPersonEditorTheCopiesAreStoredAtOnce)
{
    person(1, "Иванов", "", 9, 9, "Старое");
    employment(10, 1, QDate(), 3, 2, "Сторож");
    // With no editor to hold a pending change, closing the list writes straight to the Person
    // table: 9:9:Старое becomes 3:2:Сторож.
    openList(1, nullptr, [](ui::ListEmp*) {});
    EXPECT_EQ(storedCopies(1), "3:2:Сторож");
}

} // namespace

// The offender groups: the list (its columns, the frozen name column, no printout, its add, edit
// and delete), the group's editor with its member grid, the members picked through the minors'
// list opened as a picker while a minors' list stays open, no duplicate and no empty member rows,
// a given-up pick and a given-up new group, the member's editor and the removal of a member.
#include "ChildrenTestSupport.h"

#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"
#include "ui/records/ChildrenList.h"
#include "ui/records/GroupForms.h"
#include "ui/records/GroupsEdit.h"
#include "ui/records/GroupsList.h"
#include "ui/records/ProtokolList.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/MainToolbar.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace childrentest;
using engine::Value;

namespace {

// Works on the real forms, opened by name as the program does. Editors and pickers are driven by
// callbacks that whenActive sets up before the window opens, so a callback always has to be
// arranged ahead of the key or click that needs it.
class GroupsTest : public ChildrenTest
{
  protected:
    // The forms must be registered before openForm can find them by name. The four persons differ
    // on purpose: the first has a birth date and a school, the second a workplace, the third
    // neither, and the fourth is of another kind and is missing from the minors' list.
    void SetUp() override
    {
        ChildrenTest::SetUp();
        ui::registerGroupForms();
        handbook("HB_School", 5, "Школа № 5");
        handbook("HB_Work", 6, "Завод");
        person(1, 1, "Антонов Антон",
               {{"BirthDay", Value::date(QDate(2008, 3, 4))}, {"IdHB_School", Value::integer(5)}});
        person(2, 1, "Борисов Борис", {{"IdHB_Work", Value::integer(6)}});
        person(3, 1, "Васильев Василий");
        person(4, 2, "Взрослый Виктор");
    }

    void group(qint64 id, const QString& name, const QString& comm = QString())
    {
        add("Groups", {{"Id", Value::integer(id)}, {"Name", Value::text(name)}, {"Comm", Value::text(comm)}});
    }
    // Writes a member row directly, past the editor and its check for duplicates. A personId of 0
    // makes a row without a person. The tests use row ids such as 11 and 12, so that they cannot
    // be mistaken for person ids.
    void member(qint64 id, qint64 groupId, qint64 personId)
    {
        add("PersonGroups", {{"Id", Value::integer(id)},
                             {"IdGroups", Value::integer(groupId)},
                             {"IdPerson", Value::integer(personId)}});
    }
    // The persons of a group's undeleted member rows, in their order.
    static QList<qint64> members(qint64 groupId)
    {
        QList<qint64> out;
        engine::Alias* a = alias("PersonGroups");
        // The member table is read with SQL under the storage name its container gives for it, so
        // the editor's own cursor plays no part in the answer. Ordering by Id gives the members in
        // the order they were added.
        engine::Alias* c = core::session().query(
            QStringLiteral(
                "SELECT \"IdPerson\" FROM %1 WHERE _deleted = 0 AND \"IdGroups\" = ? ORDER BY \"Id\"")
                .arg(a->container()->storageName(a->tableName())),
            "GroupsTestMembers", {Value::integer(groupId)});
        // A query that fails reads as a group without members.
        if (!c) return out;
        for (c->goTop(); !c->eof(); c->skip())
            out << c->field("IdPerson").toInt();
        core::session().close("GroupsTestMembers");
        return out;
    }

    // Returns null, with a failure recorded, when the list did not open. The function has a result
    // and so cannot use ASSERT, which is why the callers assert on the pointer themselves. The
    // messages shown so far are printed as a hint to the cause.
    ui::VW_Groups* openList()
    {
        ui::openForm("VW_Groups");
        auto* w = qobject_cast<ui::VW_Groups*>(ui::findWindow(ui::VW_Groups::kName));
        EXPECT_NE(w, nullptr) << ui.messages.join("|").toStdString();
        if (w) activate(w);
        return w;
    }
    ui::VW_Children* openMinors()
    {
        ui::openForm("VW_Children");
        auto* w = qobject_cast<ui::VW_Children*>(ui::findWindow(ui::VW_Children::kName));
        EXPECT_NE(w, nullptr);
        if (w) activate(w);
        return w;
    }
    // The events are processed here so that the window is active before the caller starts sending
    // keys to it.
    static void activate(QWidget* w)
    {
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QCoreApplication::processEvents();
    }

    // Opens the group's editor on a group and runs `step` in it; the editor is left by `step`, or
    // by "Отмена" (answered Yes) when it is still open afterwards.
    void edit(qint64 id, std::function<void(ui::ListEditGroups*)> step)
    {
        // An ASSERT inside the callback leaves only the callback, and a window that never opened
        // would not run it at all. The flag, checked at the end, turns both cases into a failure.
        bool ran = false;
        whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditGroups*>(m);
            ASSERT_NE(e, nullptr);
            ran = true;
            step(e);
            if (ui::findWindow(ui::ListEditGroups::kName)) {
                // The Yes goes in front, so it is taken before any answer the step left unused.
                ui.answers.prepend(true);
                e->OkCancel->Cancel();
            }
        });
        ui::openForm("ListEditGroups", {id});
        EXPECT_TRUE(ran);
    }

    // In the member picker that opens next: the minor whose name begins with `typed` is chosen
    // by the keyboard and accepted with Ctrl+Enter; an empty text leaves the picker with Esc.
    // `standsOn`, when given, receives the minor the picker stood on when it opened.
    void pickNext(const QString& typed, QStringList* seen = nullptr, qint64* standsOn = nullptr)
    {
        // The callback runs after pickNext has returned, so it holds copies of its arguments. What
        // the two pointers point to must live until the picker has opened.
        whenActive([typed, seen, standsOn](QWidget* m) {
            auto* list = qobject_cast<ui::VW_Children*>(m);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isPicker());
            // The cursor's name is noted while the picker is open, so a test can compare it later
            // with that of the open minors' list.
            if (seen) *seen << list->listCursor();
            if (standsOn) *standsOn = list->currentId();
            list->grid()->setFocus(Qt::OtherFocusReason);
            if (typed.isEmpty()) {
                QTest::keyClick(list->grid(), Qt::Key_Escape);
                return;
            }
            // Typing in the grid moves to the first minor whose name begins with the text, so
            // "Бор" stands on Борисов. The focus was put on the grid for this.
            uitest::typeText(list->grid(), typed);
            QTest::keyClick(list->grid(), Qt::Key_Return, Qt::ControlModifier);
        });
    }
    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    template <class W> static W* in(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

TEST_F(GroupsTest, TheListShowsTheGroupsByNameWithTheNameFrozenAndNoPrintout)
{
    group(1, "Южные", "со двора");
    group(2, "Северные");
    group(3, "Удалённые");
    // The group added last is the bottom row, so this marks "Удалённые" as deleted. The list is
    // then expected to leave it out and to sort the other two by name, not by the order they were
    // added.
    alias("Groups")->goBottom();
    ASSERT_TRUE(alias("Groups")->deleteRow());
    ASSERT_NE(alias("Groups")->commit(true), engine::CommitResult::Failed);
    ui::VW_Groups* w = openList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Группы правонарушителей");
    EXPECT_EQ(w->FormEdit, "ListEditGroups");
    EXPECT_EQ(w->MainTable, "Groups");
    EXPECT_EQ(w->CodeForm, "Группа правонарушителей");
    EXPECT_EQ(w->HelpContextID, 2);
    ui::ogrid* g = w->grid();
    ASSERT_EQ(g->model()->columnCount(), 2);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Наименование");
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Комментарий");
    EXPECT_EQ(g->columnWidth(0), 250);
    EXPECT_EQ(g->columnWidth(1), 310);
    EXPECT_EQ(column("VW_Groups", "Name"), (QStringList{"Северные", "Южные"}));
    EXPECT_EQ(w->frozen()->frozenColumns(), QList<int>{0});
    // No printout: the button is off and Ctrl+P opens no menu.
    EXPECT_FALSE(w->bar()->cmbPrint->isEnabled());
    bool menu = false;
    whenPopup(
        [&](QMenu* m) {
            menu = true;
            // A menu that did open is closed, so that it cannot hold up the test; the flag already
            // carries the result.
            m->close();
        },
        20);
    g->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(g, Qt::Key_P, Qt::ControlModifier);
    // The wait gives a menu time to appear. Without it the check below could pass before one had
    // the chance.
    QTest::qWait(300);
    EXPECT_FALSE(menu);
    uitest::screenshot(w, "groups-list");
}

TEST_F(GroupsTest, TheToolbarButtonOpensTheListAndIsOffWhileItIsOpen)
{
    QMainWindow window;
    window.setObjectName("Screen");
    window.setCentralWidget(new QMdiArea(&window));
    // The main window is set before the menu and the toolbar are built. It lives on this
    // function's stack, so it is taken back at the end, before it is destroyed.
    ui::setMainWindow(&window);
    window.resize(1200, 700);
    ui::TopLevelMenu(&window);
    ui::createMainToolbar(&window);
    window.show();
    activate(&window);
    auto* button = window.findChild<QToolButton*>("cmdListGroup");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Группа правонарушителей");
    QTest::mouseClick(button, Qt::LeftButton);
    auto* list = qobject_cast<ui::VW_Groups*>(ui::findWindow(ui::VW_Groups::kName));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(button->isEnabled());
    ui::closeForm(list);
    // The button is checked after the pending events have run, so that the closing of the list has
    // reached the toolbar.
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->isEnabled());
    ui::setMainWindow(nullptr);
}

// The way the issue asks for: a minors' list open and standing on a minor, a new group added in
// the groups' list, two members picked through the minors' list as a picker, saved; the open
// minors' list keeps its rows and its current minor throughout.
TEST_F(GroupsTest, AGroupWithTwoMembersPickedWhileTheMinorsListIsOpen)
{
    ui::VW_Children* minors = openMinors();
    ASSERT_NE(minors, nullptr);
    minors->grid()->setFocus(Qt::OtherFocusReason);
    uitest::typeText(minors->grid(), "Вас");
    ASSERT_EQ(minors->currentId(), 3);
    // A snapshot of the list's rows, compared at the end. It has three names out of four persons,
    // because the fourth is not a minor.
    const QStringList listed = column("VW_Children", "FIO");
    ASSERT_EQ(listed.size(), 3);

    ui::VW_Groups* w = openList();
    ASSERT_NE(w, nullptr);
    QStringList pickerCursors;
    bool ran = false;
    whenActive([&](QWidget* m) {
        auto* e = qobject_cast<ui::ListEditGroups*>(m);
        ASSERT_NE(e, nullptr);
        ran = true;
        e->txtName->setFocus(Qt::OtherFocusReason);
        uitest::typeText(e->txtName, "Дворовые");
        // Only arranges what the picker will do; the click on the next line opens it. The two
        // lines have to stay in this order.
        pickNext("Бор", &pickerCursors);
        click(in<QToolButton>(e, "cmdAddPerson"));
        pickNext("Ант", &pickerCursors);
        click(in<QToolButton>(e, "cmdAddPerson"));
        // Members stand in the order they were added, not by name. The three checks after this one
        // show that a person without a birth date, school or workplace leaves that cell empty.
        EXPECT_EQ(column("ShowPersonGroups", "FIO"), (QStringList{"Борисов Борис", "Антонов Антон"}));
        EXPECT_EQ(column("ShowPersonGroups", "Birthday"), (QStringList{"", "04.03.2008"}));
        EXPECT_EQ(column("ShowPersonGroups", "School"), (QStringList{"", "Школа № 5"}));
        EXPECT_EQ(column("ShowPersonGroups", "Work"), (QStringList{"Завод", ""}));
        // The grid stands on the member just added.
        EXPECT_EQ(e->currentPerson(), 1);
        EXPECT_EQ(e->grdPerson->model()->headerData(1, Qt::Horizontal).toString(), "д.рожд");
        // Meanwhile the minors' list has not moved.
        EXPECT_EQ(minors->currentId(), 3);
        uitest::screenshot(e, "groups-edit");
        click(e->OkCancel->cmdOk());
    });
    // F6 in the list adds a group and opens the editor, where the callback above does its work.
    // The flag is checked only after the key press has returned.
    QTest::keyClick(w->grid(), Qt::Key_F6);
    ASSERT_TRUE(ran);
    // Each pick filled a cursor of its own, never the open list's.
    EXPECT_EQ(pickerCursors.size(), 2);
    for (const QString& c : pickerCursors)
        EXPECT_NE(c.toUpper(), QString("VW_CHILDREN"));
    // The picker's cursor is closed along with it: no second copy of the minors' cursor is left in
    // the session.
    EXPECT_EQ(alias("VW_Children_2"), nullptr);

    EXPECT_EQ(count("Groups"), 1);
    // After the save the list stands on the new group, so its id can be read from there.
    const qint64 id = w->currentId();
    EXPECT_EQ(stored("Groups", id, "Name").toString().trimmed(), "Дворовые");
    EXPECT_EQ(members(id), (QList<qint64>{2, 1}));
    EXPECT_EQ(column("VW_Groups", "Name"), QStringList{"Дворовые"});
    EXPECT_EQ(column("VW_Children", "FIO"), listed);
    EXPECT_EQ(minors->currentId(), 3);
    // The alias under the minors' list must not have moved either, not just the row that the grid
    // shows.
    EXPECT_EQ(alias("VW_Children")->field("Id").toInt(), 3);
}

TEST_F(GroupsTest, AMinorIsAMemberOnceAndAGivenUpPickLeavesNoEmptyRow)
{
    group(1, "Северные");
    member(11, 1, 1);
    member(12, 1, 2);
    edit(1, [&](ui::ListEditGroups* e) {
        EXPECT_EQ(e->txtName->text(), "Северные");
        // Added again: refused, no row, the grid on his row.
        pickNext("Ант");
        click(in<QToolButton>(e, "cmdAddPerson"));
        EXPECT_EQ(ui.messages.value(0), "Этот несовершеннолетний уже входит в группу");
        EXPECT_EQ(members(1), (QList<qint64>{1, 2}));
        // A refused duplicate still moves the grid to the row the minor already has: member row
        // 11, which holds person 1.
        EXPECT_EQ(e->currentMember(), 11);
        // A pick given up: no row at all.
        pickNext(QString());
        click(in<QToolButton>(e, "cmdAddPerson"));
        EXPECT_EQ(members(1), (QList<qint64>{1, 2}));
        EXPECT_EQ(count("PersonGroups", "\"IdPerson\" = 0"), 0);
        // The second member repicked as the first: refused, the row keeps its minor.
        e->ShowPerson(12);
        pickNext("Ант");
        click(in<QToolButton>(e, "cmdSelectPerson"));
        EXPECT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(stored("PersonGroups", 12, "IdPerson").toInt(), 2);
        EXPECT_EQ(e->currentMember(), 12);
        // The same minor again commits nothing; a third one takes the row. The picker opens on
        // the row's minor.
        qint64 standsOn = 0;
        // Person 2 is chosen again for the row that holds him already. This must not be refused as
        // a duplicate, so the messages stay at two up to the end of the test.
        pickNext("Бор", nullptr, &standsOn);
        click(in<QToolButton>(e, "cmdSelectPerson"));
        EXPECT_EQ(standsOn, 2);
        EXPECT_EQ(stored("PersonGroups", 12, "IdPerson").toInt(), 2);
        EXPECT_EQ(e->FormEdit, QString());
        // Person 3 is not in the group yet, so he replaces person 2 in row 12. The row keeps its
        // id and its place, and the focus comes back to the grid.
        pickNext("Вас");
        click(in<QToolButton>(e, "cmdSelectPerson"));
        EXPECT_EQ(stored("PersonGroups", 12, "IdPerson").toInt(), 3);
        EXPECT_EQ(column("ShowPersonGroups", "FIO"), (QStringList{"Антонов Антон", "Васильев Василий"}));
        EXPECT_EQ(e->currentMember(), 12);
        EXPECT_EQ(e->focusWidget(), e->grdPerson);
    });
    // Members are committed at once: the editor's "Отмена" keeps them.
    EXPECT_EQ(members(1), (QList<qint64>{1, 3}));
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(GroupsTest, AnOlderMemberRowWithoutAPersonShowsEmptyAndTakesAPick)
{
    group(1, "Северные");
    // Person 0 matches nobody. The row must still be listed, with an empty name, so that a user
    // can select it and give it a minor; the pick then fills this same row and adds no second one.
    member(11, 1, 0);
    edit(1, [&](ui::ListEditGroups* e) {
        EXPECT_EQ(column("ShowPersonGroups", "FIO"), QStringList{""});
        pickNext("Бор");
        click(in<QToolButton>(e, "cmdSelectPerson"));
        EXPECT_EQ(column("ShowPersonGroups", "FIO"), QStringList{"Борисов Борис"});
    });
    EXPECT_EQ(members(1), QList<qint64>{2});
}

TEST_F(GroupsTest, AMarkedMinorKeepsHisMemberRowWhichShowsNoNameWhileMarkedRowsAreHidden)
{
    group(1, "Северные");
    member(11, 1, 1);
    member(12, 1, 2);
    engine::Alias* p = alias("Person");
    ASSERT_TRUE(p->locate("\"Id\" = 2") && p->found());
    // Marks person 2 as deleted while member row 12 goes on pointing at him. The row must be
    // listed either way; whether his name and workplace appear depends on the session's setting
    // for deleted rows.
    ASSERT_TRUE(p->deleteRow());
    ASSERT_NE(p->commit(true), engine::CommitResult::Failed);
    // The setting belongs to the session, so it is put back at the end of the test.
    const bool before = core::session().showDeleted();
    for (bool show : {false, true}) {
        core::session().setShowDeleted(show);
        edit(1, [&](ui::ListEditGroups*) {
            EXPECT_EQ(column("ShowPersonGroups", "Id"), (QStringList{"11", "12"})) << show;
            // With marked rows hidden, the second name and workplace are empty. Person 1 has no
            // workplace, so his cell is empty in both rounds.
            const QStringList names =
                show ? QStringList{"Антонов Антон", "Борисов Борис"} : QStringList{"Антонов Антон", ""};
            const QStringList work = show ? QStringList{"", "Завод"} : QStringList{"", ""};
            EXPECT_EQ(column("ShowPersonGroups", "FIO"), names) << show;
            EXPECT_EQ(column("ShowPersonGroups", "Work"), work) << show;
        });
    }
    core::session().setShowDeleted(before);
}

TEST_F(GroupsTest, AGivenUpNewGroupLeavesNoNamelessGroupNorItsMembers)
{
    group(1, "Северные");
    ui::VW_Groups* w = openList();
    ASSERT_NE(w, nullptr);
    // Each case says what is done in the editor of a new group and how many groups must exist
    // afterwards. The cases share one database and one open list, so the numbers build on each
    // other: group 1 is there from the start, and only the last case, with a name and a save,
    // brings the count to 2.
    struct Case
    {
        const char* label;
        bool addMember;
        bool typeName;
        bool save;
        qint64 groupsLeft;
    } cases[] = {
        {"left at once", false, false, false, 1},
        {"a member, then Отмена", true, false, false, 1},
        {"a name, then Отмена", false, true, false, 1},
        {"nothing typed, then Сохранить", false, false, true, 1},
        {"a name, then Сохранить", false, true, true, 2},
    };
    for (const Case& c : cases) {
        whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditGroups*>(m);
            ASSERT_NE(e, nullptr);
            if (c.addMember) {
                pickNext("Ант");
                click(in<QToolButton>(e, "cmdAddPerson"));
                // The member row is stored at once, before the group itself has been saved.
                // Leaving the editor must therefore take the row away again, which the count of 0
                // after the key press checks.
                EXPECT_EQ(count("PersonGroups"), 1) << c.label;
            }
            if (c.typeName) {
                e->txtName->setFocus(Qt::OtherFocusReason);
                uitest::typeText(e->txtName, "Новые");
            }
            if (c.save) {
                click(e->OkCancel->cmdOk());
            } else {
                // Replaces the whole list of answers, so a Yes that an earlier case did not need
                // cannot pile up.
                ui.answers = {true};
                click(e->OkCancel->cmdCancel());
            }
        });
        w->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->grid(), Qt::Key_F6);
        EXPECT_EQ(count("Groups"), c.groupsLeft) << c.label;
        // An absent name counts as empty here too, so neither form of nameless group gets through.
        EXPECT_EQ(count("Groups", "trim(coalesce(\"Name\", '')) = ''"), 0) << c.label;
        EXPECT_EQ(count("PersonGroups"), 0) << c.label;
        // The open list has to agree with the table after each case: a group that was given up
        // must not linger as a row in its cursor.
        EXPECT_EQ(alias("VW_Groups")->recCount(), c.groupsLeft) << c.label;
    }
    // The saved group was re-read where it was added; the next query puts it in name order.
    EXPECT_EQ(column("VW_Groups", "Name"), (QStringList{"Северные", "Новые"}));
    w->RefreshClick();
    EXPECT_EQ(column("VW_Groups", "Name"), (QStringList{"Новые", "Северные"}));
}

TEST_F(GroupsTest, EditingAGroupSavesOrDropsItsNameAndComment)
{
    group(1, "Северные", "старый");
    ui::VW_Groups* w = openList();
    ASSERT_NE(w, nullptr);
    // The dropped edit comes first, so that it can be checked against the untouched name. The
    // comment is not changed in either round, which is why both expect "старый".
    for (bool save : {false, true}) {
        whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditGroups*>(m);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->edtComm->toPlainText(), "старый");
            e->txtName->setFocus(Qt::OtherFocusReason);
            // The old name is selected so that the typing replaces it instead of adding to it.
            e->txtName->selectAll();
            uitest::typeText(e->txtName, save ? "Восточные" : "Брошенные");
            if (save) {
                click(e->OkCancel->cmdOk());
            } else {
                ui.answers = {true};
                click(e->OkCancel->cmdCancel());
                EXPECT_EQ(ui.questions.value(0), "Вы хотите выйти без сохранения изменений?");
            }
        });
        w->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->grid(), Qt::Key_F3);
        // Both the stored row and the list's cursor are checked: the first shows that the save or
        // the drop took effect, the second that the list shows the same name.
        EXPECT_EQ(stored("Groups", 1, "Name").toString().trimmed(), save ? "Восточные" : "Северные");
        EXPECT_EQ(alias("VW_Groups")->field("Name").toString().trimmed(), save ? "Восточные" : "Северные");
    }
}

TEST_F(GroupsTest, DeletingAGroupKeepsItsMemberRows)
{
    group(1, "Северные");
    member(11, 1, 1);
    ui::VW_Groups* w = openList();
    ASSERT_NE(w, nullptr);
    // The answer has to be ready before F8, since the question is asked and answered within the
    // key press.
    ui.answers = {true};
    w->grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->grid(), Qt::Key_F8);
    EXPECT_EQ(ui.questions.value(0), "Вы действительно хотите удалить запись?");
    EXPECT_EQ(count("Groups"), 0);
    // Unlike a new group that is given up, a deleted one leaves its member rows in the table.
    EXPECT_EQ(members(1), QList<qint64>{1});
}

TEST_F(GroupsTest, RemovingAMemberAsksFirstAndLeavesThePerson)
{
    group(1, "Северные");
    member(11, 1, 1);
    member(12, 1, 2);
    edit(1, [&](ui::ListEditGroups* e) {
        e->ShowPerson(12);
        // No comes first and must leave both rows. The selection then still stands on row 12, so
        // the Yes of the second round removes that one without a new ShowPerson.
        for (bool yes : {false, true}) {
            ui.answers = {yes};
            click(in<QToolButton>(e, "cmdDeletePerson"));
            EXPECT_EQ(ui.questions.last(), "Вы действительно хотите удалить запись?");
            EXPECT_EQ(members(1), yes ? QList<qint64>{1} : (QList<qint64>{1, 2}));
            EXPECT_TRUE(e->grdPerson->hasFocus());
        }
        // Re-read from the first row.
        EXPECT_EQ(e->currentMember(), 11);
    });
    // Only the link to the group is gone; the person's own record is still there.
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Борисов Борис");
}

TEST_F(GroupsTest, AMemberOpensInTheMinorsEditorOnceAtATime)
{
    group(1, "Северные");
    member(11, 1, 2);
    QVariantList handed;
    ui::registerForm("ListEditChildren", "ofrmListEditChildren", [&](const ui::FormArgs& args) -> QVariant {
        handed = args;
        return {};
    });
    edit(1, [&](ui::ListEditGroups* e) {
        // A double click on the member, as the button.
        ui::ogrid* g = e->grdPerson;
        // The place is worked out from the grid's first row, so that the double click lands on the
        // only member.
        const QRect cell = g->visualRect(g->model()->index(0, 0));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_EQ(handed, (QVariantList{2}));
        EXPECT_TRUE(g->hasFocus());
        // With a minor's editor open: a beep, nothing opened.
        handed.clear();
        // A plain dialog with the editor's object name is enough to count as a minor's editor
        // already open. The button must then beep once and hand nothing over.
        QDialog other;
        other.setObjectName("ofrmListEditChildren");
        other.show();
        click(in<QToolButton>(e, "cmdEditPerson"));
        EXPECT_TRUE(handed.isEmpty());
        EXPECT_EQ(ui.beeps, 1);
    });
}

TEST_F(GroupsTest, TheKeyboardWalksTheEditorInItsNaturalOrder)
{
    group(1, "Северные");
    member(11, 1, 1);
    edit(1, [&](ui::ListEditGroups* e) {
        // The walk starts from wherever the editor puts the focus, so the test stops at once if
        // that is not the name.
        ASSERT_EQ(QApplication::focusWidget(), e->txtName);
        QStringList walked{QApplication::focusWidget()->objectName()};
        // Eight steps after the starting field make nine stops. Tab has to leave the comment box
        // and the grid too, instead of typing a tab or moving between cells; otherwise a name
        // would repeat in the list.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(walked, (QStringList{"txtName", "edtComm", "grdPerson", "cmdAddPerson", "cmdSelectPerson",
                                       "cmdEditPerson", "cmdDeletePerson", "cmdOk", "cmdCancel"}));
    });
}

} // namespace

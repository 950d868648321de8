// The minor's editor: what it shows, its own work area (the editors it opens neither move nor
// commit the minor's row, and its Cancel drops what was typed), the sex from the name, the birth
// date, the materials' and parents' grids and their buttons, and the windows it hands the
// minor's row to.
#include "ChildrenTestSupport.h"

#include "ui/controls/chk.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/textboxautocomplete.h"
#include "ui/forms/okcancel.h"
#include "ui/grid/ogrid.h"
#include "ui/records/ChildrenEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

using namespace childrentest;
using engine::Value;

namespace {

// A small family around minor 1: his adult copy 9, his parent 2 and the unrelated adult 3, with
// materials for three of the persons. edit() opens the real editor and runs a test's steps inside
// it, while the windows it would open are replaced by registered lambdas that record their
// arguments. What matters is usually read twice, in the editor and with stored(), because typed
// values stay pending until Save.
class ChildrenEditTest : public ChildrenTest
{
  protected:
    void SetUp() override
    {
        ChildrenTest::SetUp();
        // The handbooks get different keys, so a lookup in the wrong one finds nothing instead of
        // a believable name.
        handbook("HB_ProtokolName", 1, "Протокол");
        handbook("HB_Statya", 2, "ст. 20.21");
        handbook("HB_Reshenie", 3, "Штраф");
        handbook("HB_Work", 4, "Завод");
        handbook("HB_School", 5, "Школа № 5");
        // IdLinkPerson 9 here and 1 in person 9 tie the minor and his adult copy together in both
        // directions. Adress is left unset, which later tests rely on.
        person(1, 1, "Петров Пётр Петрович",
               {{"Sex", Value::text("М")},
                {"BirthDay", Value::date(QDate(2009, 5, 1))},
                {"Phone", Value::text("123-45")},
                {"OnAccount", Value::logical(true)},
                {"DateAccount1", Value::date(QDate(2020, 2, 3))},
                {"IdLinkPerson", Value::integer(9)}});
        person(2, 2, "Петрова Мария", {{"BirthDay", Value::date(QDate(1980, 1, 2))}, {"IdHB_Work", Value::integer(4)}});
        // An adult with no link to the minor, kept free to be picked as a second parent.
        person(3, 2, "Петров Иван");
        person(9, 2, "Петров Пётр Петрович (взр.)", {{"IdLinkPerson", Value::integer(1)}});
        // The one material with its three handbook keys filled. The blanks around the text are
        // there to show that the grid trims it.
        material(11, 1, QDate(2021, 3, 4),
                 {{"IdHB_ProtokolName", Value::integer(1)},
                  {"IdHB_Statya", Value::integer(2)},
                  {"IdHB_Reshenie", Value::integer(3)},
                  {"QuorvelText", Value::text("  курил  ")}});
        material(12, 1);                       // not considered yet: first
        material(13, 9, QDate(2022, 1, 1));    // of the adult copy
        material(14, 2, QDate(2019, 1, 1));    // of another person
        link(21, 2, 1);
        // This job names a school but no workplace, so the editor has to show the school and leave
        // the work box empty.
        add("Employment", {{"Id", Value::integer(31)}, {"IdPerson", Value::integer(1)}, {"IdHB_School", Value::integer(5)},
                           {"Dolvn", Value::text("ученик")}});
        add("Adress", {{"Id", Value::integer(41)}, {"IdPerson", Value::integer(1)}, {"Town", Value::text("Город")},
                       {"Street", Value::text("Лесная")}, {"House", Value::text("5")}});
    }

    // Opens the editor on a minor and runs `step` in it; the editor is left by `step`, or by
    // "Отмена" (answered Yes) when it is still open afterwards.
    void edit(qint64 id, std::function<void(ui::ListEditChildren*)> step, QObject* list = nullptr)
    {
        // The checks live inside the lambda, so a step that was not reached would pass unnoticed.
        // The flag is set only after the window proved to be the expected editor, and it is tested
        // at the end.
        bool ran = false;
        uitest::whenModal([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditChildren*>(m);
            ASSERT_NE(e, nullptr);
            // The window is made active and its events are run first, because key presses and
            // focus changes depend on an active window.
            QApplication::setActiveWindow(e);
            e->activateWindow();
            QCoreApplication::processEvents();
            ran = true;
            step(e);
            // Looks the window up by name instead of asking e, because the step may have closed
            // the editor and e may no longer exist.
            if (ui::findWindow("ofrmListEditChildren")) {
                // Put in front, so that a reply left unused by the step cannot be taken for the
                // answer to this Cancel.
                ui.answers.prepend(true);
                e->OkCancel->Cancel();
            }
        });
        // The list window travels as a QObject pointer in the second argument and is null when a
        // test has no list.
        ui::openForm("ListEditChildren", {id, QVariant::fromValue(list)});
        EXPECT_TRUE(ran);
    }
    // Works by key presses and not by setText(), so the box handles the change as it does a user's
    // typing. The old text is deleted first, so nothing of it mixes with the new one.
    static void retype(ui::read_textbox* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        uitest::typeText(box, text);
    }
    // Sends a mouse press and release to the middle of the widget, which takes the same path
    // through its event handling as a user's click.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
    // Finds a control by type and object name at any depth. Renaming a button in the editor
    // therefore breaks the tests that look for it.
    template <class W> static W* in(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

TEST_F(ChildrenEditTest, ShowsTheMinorHisHistoriesHisMaterialsWithThoseOfHisCopyAndHisParents)
{
    edit(1, [&](ui::ListEditChildren* e) {
        EXPECT_EQ(e->windowTitle(), "Редактирование реквизитов несовершеннолетнего");
        EXPECT_EQ(e->HelpContextID, 5);
        EXPECT_EQ(e->txtFIO->text(), "Петров Пётр Петрович");
        EXPECT_EQ(e->cboSex->currentText(), "М");
        EXPECT_EQ(e->txtBirthDay->text(), "01.05.2009");
        EXPECT_EQ(e->txtPhone->text().trimmed(), "123-45");
        EXPECT_TRUE(e->chkOnAccount->isChecked());
        EXPECT_EQ(e->txtDateAccount1->text(), "03.02.2020");
        // Built from address row 41, since Person.Adress is empty for this minor: town "Город",
        // street "Лесная", then "д." and house 5.
        EXPECT_EQ(e->txtAdress->text(), "Город Лесная д.5");
        EXPECT_EQ(e->txtSchool->text(), "Школа № 5");
        EXPECT_EQ(e->txtWork->text(), "");
        EXPECT_EQ(e->txtDolvn->text(), "ученик");
        EXPECT_EQ(e->IdLinkPerson, 9);
        // His materials and those of his adult copy, the one without a hearing date first.
        EXPECT_EQ(column("ShowProtokolChildren", "Id"), (QStringList{"12", "11", "13"}));
        EXPECT_EQ(e->currentMaterial(), 12);
        QAbstractItemModel* m = e->grdProtokol->model();
        QStringList captions;
        for (int c = 0; c < m->columnCount(); ++c) captions << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"Комис.д", "вид материала", "статья", "Решение комиссии", "Существо правонарушения"}));
        // Row 1 is material 11, the one with handbook names to show; row 0 is the undated 12.
        EXPECT_EQ(m->data(m->index(1, 0)).toString(), "04.03.2021");
        EXPECT_EQ(m->data(m->index(1, 1)).toString().trimmed(), "Протокол");
        EXPECT_EQ(m->data(m->index(1, 2)).toString().trimmed(), "ст. 20.21");
        EXPECT_EQ(m->data(m->index(1, 3)).toString().trimmed(), "Штраф");
        // Compared without trimmed(), unlike the names above, because the grid itself has to
        // remove the blanks stored around this text.
        EXPECT_EQ(m->data(m->index(1, 4)).toString(), "курил");
        EXPECT_EQ(m->data(m->index(1, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_TRUE(e->grdProtokol->font().bold());
        QAbstractItemModel* p = e->grdAdult->model();
        EXPECT_EQ(p->rowCount(), 1);
        EXPECT_EQ(p->data(p->index(0, 0)).toString().trimmed(), "Петрова Мария");
        EXPECT_EQ(p->data(p->index(0, 1)).toString(), "02.01.1980");
        // The parent has no job row, so "Завод" comes from the IdHB_Work = 4 in his Person row.
        EXPECT_EQ(p->data(p->index(0, 2)).toString().trimmed(), "Завод");
        uitest::screenshot(e, "children-edit");
    });
}

TEST_F(ChildrenEditTest, TheEditorsItOpensNeitherMoveNorCommitTheMinorAndCancelDropsWhatWasTyped)
{
    // The adult's and the material's editors work on the shared tables as they please.
    QString adultSaw, materialSaw;
    // Behaves as roughly as a real editor may: it moves the shared Person alias, commits a change
    // there and leaves it on person 3. Were the minor edited in that alias, his typed name would
    // be committed or his row lost from under the editor.
    ui::registerForm("ListEditAdult", "ofrmListEditAdult", [&](const ui::FormArgs& args) -> QVariant {
        engine::Alias* p = alias("Person");
        EXPECT_TRUE(p->seek(Value::integer(args.value(0).toLongLong()), "Id"));
        adultSaw = p->field("FIO").toString().trimmed();
        p->setField("Phone", Value::text("999"));
        EXPECT_TRUE(core::UpdateRecord(*p));
        EXPECT_TRUE(p->seek(Value::integer(3), "Id"));
        return {};
    });
    // Adds "+list" when a second argument arrives, so a single string shows both the material and
    // whether an opener was passed.
    ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& args) -> QVariant {
        materialSaw = QString::number(args.value(0).toLongLong()) + (args.size() > 1 ? "+list" : "");
        engine::Alias* p = alias("Person");
        EXPECT_TRUE(p->seek(Value::integer(2), "Id"));
        return {};
    });
    edit(1, [&](ui::ListEditChildren* e) {
        retype(e->txtFIO, "Петров Павел");
        retype(e->txtPhone, "555");
        // A QToolButton does not take the focus on a click by default, so the focus is moved to
        // the grid first. That makes txtPhone lose it, as it would when a user picks a row.
        e->grdAdult->setFocus(Qt::OtherFocusReason);
        click(in<QToolButton>(e, "cmdEditAdult"));
        EXPECT_EQ(adultSaw, "Петрова Мария");
        // The minor's row: still pending in the editor's own work area, nothing stored.
        engine::Alias* wa = alias(e->workArea());
        ASSERT_NE(wa, nullptr);
        EXPECT_EQ(wa->field("Id").toInt(), 1);
        EXPECT_TRUE(wa->hasPendingChange());
        EXPECT_EQ(stored("Person", 1, "FIO").toString().trimmed(), "Петров Пётр Петрович");
        EXPECT_EQ(e->txtFIO->text(), "Петров Павел");
        // Shows that the replaced editor's commit really took place, so the minor's unchanged row
        // is not due to a missing write.
        EXPECT_EQ(stored("Person", 2, "Phone").toString().trimmed(), "999");

        e->grdProtokol->setFocus(Qt::OtherFocusReason);
        click(in<QToolButton>(e, "cmdEditProtokol"));
        // Material 12 is the first row and so the current one when nothing else was chosen.
        EXPECT_EQ(materialSaw, "12"); // an existing material: no list window handed over
        EXPECT_TRUE(wa->hasPendingChange());
        EXPECT_EQ(stored("Person", 1, "FIO").toString().trimmed(), "Петров Пётр Петрович");

        ui.answers = {true};
        e->OkCancel->Cancel();
        EXPECT_EQ(ui.questions.value(0), "Вы хотите выйти без сохранения изменений?");
    });
    EXPECT_EQ(stored("Person", 1, "FIO").toString().trimmed(), "Петров Пётр Петрович");
    EXPECT_EQ(stored("Person", 1, "Phone").toString().trimmed(), "123-45");
    // The shared alias must come out clean too; a change left pending there could be written by
    // the next commit.
    EXPECT_FALSE(alias("Person")->hasPendingChange());
}

TEST_F(ChildrenEditTest, TheCloseBoxAsksBeforeDroppingWhatWasTyped)
{
    edit(1, [&](ui::ListEditChildren* e) {
        retype(e->txtPhone, "777");
        ui.answers = {false};
        e->close();
        EXPECT_EQ(ui.questions.value(0), "Вы хотите выйти без сохранения изменений?");
        // An ASSERT, because the next lines go on using e, which they could not do if the window
        // had closed.
        ASSERT_NE(ui::findWindow("ofrmListEditChildren"), nullptr); // No: the window stays with what was typed
        EXPECT_EQ(e->txtPhone->text(), "777");
        ui.answers = {true};
        e->close();
        // With the window gone, edit() skips its own Cancel, so this Yes is the last reply needed.
        EXPECT_EQ(ui::findWindow("ofrmListEditChildren"), nullptr);
    });
    EXPECT_EQ(stored("Person", 1, "Phone").toString().trimmed(), "123-45");
}

TEST_F(ChildrenEditTest, SaveStoresTheMinorAndTellsTheListWindow)
{
    // Stands for the list window; the editor reports a save by writing to its ChildrenFormEdit.
    ui::oform list("ofrmFakeList");
    edit(
        1,
        [&](ui::ListEditChildren* e) {
            retype(e->txtFIO, "Петров Павел");
            e->chkOnAccount->setFocus(Qt::OtherFocusReason);
            // SetUp put the minor on account, so one click has to turn the mark off.
            click(e->chkOnAccount);
            retype(e->txtDateAccount2, "05.06.2023");
            retype(e->txtBirthDay, "07.08.2010");
            click(e->OkCancel->cmdOk());
        },
        &list);
    EXPECT_EQ(stored("Person", 1, "FIO").toString().trimmed(), "Петров Павел");
    EXPECT_FALSE(stored("Person", 1, "OnAccount").toBool());
    // Typed as day.month.year: 05.06.2023 is 5 June and comes back as 2023-06-05. Day and month
    // differ in both dates and are below 13, so swapping them would give a valid but wrong date
    // that this comparison catches.
    EXPECT_EQ(stored("Person", 1, "DateAccount2").toString(), "2023-06-05");
    EXPECT_EQ(stored("Person", 1, "BirthDay").toString(), "2010-08-07");
    EXPECT_EQ(list.ChildrenFormEdit, "Edit");
}

TEST_F(ChildrenEditTest, ANameTypedIntoARowWithoutASexGivesItsSex)
{
    // The rows show the rule: the name decides the sex only when none is set and the name allows
    // an answer.
    struct Case
    {
        QString sexBefore, name, sexAfter;
    } cases[] = {
        {"", "Иванов Иван Иванович", "М"},
        {"", "Иванова Анна Петровна", "Ж"},
        {"Ж", "Иванов Иван Иванович", "Ж"}, // a sex set is never changed this way
        {"", "Xyz", ""},                   // no answer: the sex stays empty
    };
    // Starts above the keys used in SetUp and grows by one, so each case edits a fresh person and
    // sees nothing of the previous one.
    qint64 id = 50;
    for (const Case& c : cases) {
        person(id, 1, "Без имени", {{"Sex", Value::text(c.sexBefore)}});
        edit(id, [&](ui::ListEditChildren* e) {
            retype(e->txtFIO, c.name);
            // The sex is worked out once the name box is left, so the focus has to move on before
            // cboSex is read.
            e->txtPhone->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(e->cboSex->currentText(), c.sexAfter) << c.name.toStdString();
            click(e->OkCancel->cmdOk());
        });
        EXPECT_EQ(stored("Person", id, "Sex").toString().trimmed(), c.sexAfter) << c.name.toStdString();
        ++id;
    }
}

TEST_F(ChildrenEditTest, AMaterialAddedHereStaysWhenSavedAndGoesWhenItsEditorIsLeft)
{
    bool save = true;
    QVariantList handed;
    // Plays the material's editor. A save is reported by setting ChildrenFormEdit on the opener,
    // which arrives as the second argument; leaving without a save reports nothing.
    ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& args) -> QVariant {
        handed = args;
        if (save) {
            auto* opener = qobject_cast<ui::oform*>(args.value(1).value<QObject*>());
            if (opener) opener->ChildrenFormEdit = "Edit";
        }
        return {};
    });
    edit(1, [&](ui::ListEditChildren* e) {
        click(in<QToolButton>(e, "cmdAddProtokol"));
        // The new row exists before its editor opens, since its key is handed over as the first
        // argument.
        const qint64 made = handed.value(0).toLongLong();
        ASSERT_GT(made, 0);
        EXPECT_EQ(handed.value(1).value<QObject*>(), e);
        EXPECT_EQ(stored("Protokol", made, "IdPerson").toInt(), 1);
        EXPECT_EQ(stored("Protokol", made, "Children").toInt(), 1);
        EXPECT_EQ(e->currentMaterial(), made);
        EXPECT_TRUE(column("ShowProtokolChildren", "Id").contains(QString::number(made)));

        // The first round left ChildrenFormEdit at "Edit" and this one does not touch it. The
        // minor's editor has to clear it before opening, or the abandoned material would be taken
        // for a saved one.
        save = false;
        click(in<QToolButton>(e, "cmdAddProtokol"));
        const qint64 left = handed.value(0).toLongLong();
        EXPECT_NE(left, made);
        EXPECT_EQ(count("Protokol", "\"Id\" = ?", {Value::integer(left)}), 0);
        EXPECT_FALSE(column("ShowProtokolChildren", "Id").contains(QString::number(left)));
        EXPECT_EQ(e->currentMaterial(), 12);
    });
}

TEST_F(ChildrenEditTest, DeletingAMaterialAsksWithNoPreselectedAndReachesTheCopysMaterialsToo)
{
    edit(1, [&](ui::ListEditChildren* e) {
        // Material 13 belongs to person 9, the adult copy, and is not the row the grid starts on.
        // The check below makes sure that the deletion aims at it.
        e->ShowProtokol(13);
        ASSERT_EQ(e->currentMaterial(), 13);
        ui.answers = {false};
        click(in<QToolButton>(e, "cmdDeleteProtokol"));
        EXPECT_EQ(ui.questions.value(0), "Вы действительно хотите удалить запись?");
        EXPECT_EQ(count("Protokol", "\"Id\" = 13"), 1);
        // The row is chosen again, so the second click does not depend on where the refused
        // deletion left the grid.
        e->ShowProtokol(13);
        ui.answers = {true};
        click(in<QToolButton>(e, "cmdDeleteProtokol"));
        EXPECT_EQ(count("Protokol", "\"Id\" = 13"), 0);
        EXPECT_EQ(column("ShowProtokolChildren", "Id"), (QStringList{"12", "11"}));
        // Deleting a material writes to Protokol and must not mark the minor's own row as changed.
        EXPECT_FALSE(alias(e->workArea())->hasPendingChange());
    });
}

TEST_F(ChildrenEditTest, AParentIsLinkedOnlyWhenPickedAndNeverTwice)
{
    // Captured by reference, so each step sets the next reply before its click. As first declared
    // it is an invalid QVariant, which stands for a cancelled picker.
    QVariant answer; // what the picker over the adults answers: an Id, or nothing when cancelled
    QVariantList asked;
    ui::registerForm("SelectForm", "Select", [&](const ui::FormArgs& args) -> QVariant {
        asked = args;
        return answer;
    });
    edit(1, [&](ui::ListEditChildren* e) {
        // Cancelled: no link without an adult.
        click(in<QToolButton>(e, "cmdAddAdult"));
        // The picker's arguments are positional: 0 is the Id to start on, 1 the table and 7 the
        // filter, which limits the choice to adults.
        EXPECT_EQ(asked.value(1).toString(), "Person");
        EXPECT_EQ(asked.value(7).toString(), "\"Children\" = 2");
        EXPECT_EQ(count("AdultChildren", "\"IdChildren\" = 1"), 1);

        // The adult already linked: refused with a message.
        answer = 2;
        click(in<QToolButton>(e, "cmdAddAdult"));
        EXPECT_EQ(ui.messages.value(0), "Этот взрослый уже указан среди родителей");
        EXPECT_EQ(count("AdultChildren", "\"IdChildren\" = 1"), 1);

        // Another adult: linked, and the grid stands on the new link.
        answer = 3;
        click(in<QToolButton>(e, "cmdAddAdult"));
        EXPECT_EQ(count("AdultChildren", "\"IdChildren\" = 1 AND \"IdAdult\" = 3"), 1);
        EXPECT_EQ(e->currentLinkAdult(), 3);
        // The new parent comes after the old one although "Петров Иван" would sort first by name.
        EXPECT_EQ(column("ShowAdult", "FIO"), (QStringList{"Петрова Мария", "Петров Иван"}));

        // Picking again on that link: the other parent is refused, the picker starts on the link's adult.
        ui.messages.clear();
        answer = 2;
        click(in<QToolButton>(e, "cmdSelectAdult"));
        // The grid still stands on the link made last, whose adult is 3.
        EXPECT_EQ(asked.value(0).toLongLong(), 3);
        EXPECT_EQ(ui.messages.value(0), "Этот взрослый уже указан среди родителей");
        EXPECT_EQ(e->currentLinkAdult(), 3);
        answer = 9;
        click(in<QToolButton>(e, "cmdSelectAdult"));
        EXPECT_EQ(e->currentLinkAdult(), 9);
        const qint64 link = e->currentLink();
        EXPECT_EQ(stored("AdultChildren", link, "IdAdult").toInt(), 9);

        // Deleted after the question: the link goes, the adult stays.
        ui.answers = {true};
        click(in<QToolButton>(e, "cmdDeleteAdult"));
        EXPECT_EQ(count("AdultChildren", "\"Id\" = ?", {Value::integer(link)}), 0);
        EXPECT_EQ(count("Person", "\"Id\" = 9"), 1);
        // One parent is left after one deletion, so picking adult 9 had replaced adult 3 on the
        // same link and not added a third row.
        EXPECT_EQ(column("ShowAdult", "FIO"), QStringList{"Петрова Мария"});
        uitest::screenshot(e, "children-edit-parents");
    });
}

TEST_F(ChildrenEditTest, ADoubleClickOnARowOpensItsEditorAndALinkWithoutAdultOpensNothing)
{
    QStringList opened;
    ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& args) -> QVariant {
        opened << "material " + args.value(0).toString();
        return {};
    });
    ui::registerForm("ListEditAdult", "ofrmListEditAdult", [&](const ui::FormArgs& args) -> QVariant {
        opened << "adult " + args.value(0).toString();
        return {};
    });
    link(22, 0, 1); // a link whose picker was cancelled in an older version
    edit(1, [&](ui::ListEditChildren* e) {
        // visualRect() gives viewport coordinates, so the double click is sent to the viewport and
        // not to the grid itself.
        const auto doubleClick = [](ui::ogrid* g, int row) {
            const QRect cell = g->visualRect(g->model()->index(row, 0));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        };
        doubleClick(e->grdProtokol, 1);
        doubleClick(e->grdAdult, 0);
        doubleClick(e->grdAdult, 1);
        // Two entries from three double clicks: material row 1 is 11, parent row 0 is adult 2, and
        // parent row 1 has IdAdult 0 and so nothing to open.
        EXPECT_EQ(opened, (QStringList{"material 11", "adult 2"}));
        // The third double click did reach its row, since the grid now stands on link 22; it was
        // the opening that was skipped.
        EXPECT_EQ(e->currentLink(), 22);
        EXPECT_EQ(e->grdAdult->model()->data(e->grdAdult->model()->index(1, 0)).toString().trimmed(), "");
    });
}

TEST_F(ChildrenEditTest, TheAdultsEditorAlreadyOpenGivesABeep)
{
    int opened = 0;
    ui::registerForm("ListEditAdult", "ofrmListEditAdult", [&](const ui::FormArgs&) -> QVariant {
        ++opened;
        return {};
    });
    // A bare widget is enough here, because an open editor is recognised by its object name.
    QWidget adultEditor;
    adultEditor.setObjectName("ofrmListEditAdult");
    adultEditor.show();
    edit(1, [&](ui::ListEditChildren* e) {
        click(in<QToolButton>(e, "cmdEditAdult"));
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(ui.beeps, 1);
    });
    adultEditor.hide();
}

TEST_F(ChildrenEditTest, TheHistoriesCardsAndCopyGetTheMinorsWorkArea)
{
    QStringList calls;
    // Makes a handler that writes its call as one string, for example "ListEmp|1|" and the work
    // area's name. The name is captured by value, since the parameter is gone by the time the
    // handler runs; calls is shared by reference.
    const auto record = [&](const QString& name) {
        return [&calls, name](const ui::FormArgs& args) -> QVariant {
            QStringList parts{name};
            for (const QVariant& a : args) parts << a.toString();
            calls << parts.join("|");
            return {};
        };
    };
    for (const char* f : {"ListAdress", "ListEmp", "ListEditDop", "ListEditDop2", "Foto"})
        ui::registerForm(f, QString("ofrm") + f, record(f));
    ui::registerCommand("Children2Adult", [&](const ui::FormArgs& args) -> QVariant {
        calls << "Children2Adult|" + args.value(0).toString() + "|" + args.value(1).toString();
        // Answering true reports a finished copy, which leads to the message checked below.
        return true;
    });
    // The work area's name is known only while the editor is open, but the expected calls are
    // built after it has closed, so it is kept here.
    QString area;
    edit(1, [&](ui::ListEditChildren* e) {
        area = e->workArea();
        // What a history writes into the work area stays pending until the minor's Save.
        ui::registerForm("ListAdress", "ofrmListAdress", [&](const ui::FormArgs& args) -> QVariant {
            calls << "ListAdress|" + args.value(0).toString() + "|" + args.value(1).toString();
            engine::Alias* wa = alias(args.value(1).toString());
            EXPECT_NE(wa, nullptr);
            if (wa) wa->setField("Adress", Value::text("Новый адрес"));
            return {};
        });
        click(in<QPushButton>(e, "cmdAdress"));
        click(in<QPushButton>(e, "cmdEmp"));
        click(in<QPushButton>(e, "cmdDop"));
        click(in<QPushButton>(e, "cmdDop2"));
        click(in<QPushButton>(e, "cmdFotoFace"));
        click(in<QPushButton>(e, "cmdChildren2Adult"));
        EXPECT_EQ(ui.messages.value(0), "Копирование завершено");
        EXPECT_EQ(ui.titles.value(0), "Все");
        // Six buttons later the new address is still not stored, so none of the windows or the
        // copy command caused a commit of the work area.
        EXPECT_EQ(stored("Person", 1, "Adress").toString().trimmed(), "");
        click(e->OkCancel->cmdOk());
    });
    // The photo window gets the work area, a field name and a caption, but no person Id, unlike
    // the other calls, which start with the minor's Id 1.
    EXPECT_EQ(calls, (QStringList{"ListAdress|1|" + area, "ListEmp|1|" + area, "ListEditDop|1|" + area,
                                  "ListEditDop2|1|" + area,
                                  "Foto|" + area + "|Foto_Face|Фотография правонарушителя (фас)",
                                  "Children2Adult|1|" + area}));
    EXPECT_EQ(stored("Person", 1, "Adress").toString().trimmed(), "Новый адрес");
}

TEST_F(ChildrenEditTest, ABirthDateKeptAsEightCharactersIsShownAndTypedWithDotsAndStoredWithout)
{
    // The person table of an older database: the birth date as eight digits.
    engine::Session& s = core::session();
    engine::Alias* p = alias("Person");
    ASSERT_NE(p, nullptr);
    // Schema, container and table name are taken before the close, because p must not be used once
    // its alias is closed.
    engine::Schema schema = p->schema();
    engine::Container* db = p->container();
    const QString table = p->tableName();
    ASSERT_TRUE(s.close("Person"));
    ASSERT_TRUE(db->dropTable(table));
    engine::Schema older;
    // Copies the fields in their order and exchanges BirthDay alone, so the rest of the table
    // stays as the editor expects it. The loop variable is a copy, because it is replaced on the
    // way.
    for (engine::Field f : schema.fields()) {
        if (f.name == "BirthDay") f = engine::Field::make("BirthDay", engine::FieldType::Character, 8);
        older.append(f);
    }
    ASSERT_TRUE(db->createTable(table, older));
    // Dropping the table took its tags along, and seeks in Person use the tag named Id.
    ASSERT_TRUE(db->createTag(table, "Index On Id Tag Id"));
    engine::Alias* fresh = s.use(table, "Person", db->schemaName());
    ASSERT_NE(fresh, nullptr) << s.lastError().toStdString();
    // Set again on the newly opened alias, so that changes stay pending until they are committed,
    // which the editor's Save and Cancel depend on.
    fresh->setBuffering(engine::Buffering::OptimisticRow);
    // The persons went with the old table and are added again, now with the date as day, month and
    // year without dots: 01052009 is shown as 01.05.2009. The link between them lies in
    // AdultChildren and is still there.
    person(1, 1, "Петров Пётр", {{"BirthDay", Value::text("01052009")}});
    person(2, 2, "Петрова Мария", {{"BirthDay", Value::text("02011980")}});
    edit(1, [&](ui::ListEditChildren* e) {
        EXPECT_EQ(e->txtBirthDay->text(), "01.05.2009");
        EXPECT_EQ(column("ShowAdult", "BirthDay"), QStringList{"02.01.1980"});
        retype(e->txtBirthDay, "07.08.2010");
        click(e->OkCancel->cmdOk());
    });
    // The dots typed in 07.08.2010 are dropped, which leaves the eight characters the field can
    // hold.
    EXPECT_EQ(stored("Person", 1, "BirthDay").toString().trimmed(), "07082010");
}

TEST_F(ChildrenEditTest, ThePrintButtonOffersTheMaterialTemplatesAndPrintsTheCurrentMaterial)
{
    const QString folder = root + "Шаблоны/Входящий материал";
    // Emptied first, so that the menu checked below lists just the files made here.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The files can stay empty, because the menu needs their names and the printing command is
    // replaced. The text file checks that other kinds are not offered.
    for (const char* f : {"Постановление.dot", "Протокол.dot", "readme.txt"}) {
        QFile file(folder + "/" + QString::fromUtf8(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QVariantList printed;
    ui::registerCommand("prnPostanovil", [&printed](const ui::FormArgs& args) -> QVariant {
        printed = args;
        return true;
    });
    edit(1, [&](ui::ListEditChildren* e) {
        // Moves away from 12, the row the grid starts on, so that 11 in the print call proves the
        // current material was used.
        e->ShowProtokol(11);
        QStringList bars;
        // Arranged before the click, because the menu waits for a choice and the lines after the
        // click run only once it has closed.
        whenPopup([&bars](QMenu* m) {
            bars = barTexts(m);
            chooseBar(m, "Протокол");
        });
        click(in<QToolButton>(e, "cmdPrintProtokol"));
        // A separator comes first, then the templates in alphabetical order without ".dot";
        // readme.txt is missing.
        EXPECT_EQ(bars, (QStringList{"-", "Постановление", "Протокол"}));
        EXPECT_EQ(printed.value(0).toLongLong(), 11);
        // The command gets the path from the folder's name on, with a backslash and with the
        // extension put back.
        EXPECT_EQ(printed.value(1).toString(), "Входящий материал\\Протокол.dot");
        EXPECT_TRUE(e->grdProtokol->hasFocus());
    });
}

TEST_F(ChildrenEditTest, TheBirthPlaceOffersTheHandbooksNames)
{
    handbook("HB_BirthPlace", 1, "Москва");
    handbook("HB_BirthPlace", 2, "Мурманск");
    handbook("HB_BirthPlace", 3, "Омск");
    edit(1, [&](ui::ListEditChildren* e) {
        e->txtBirthPlace->setFocus(Qt::OtherFocusReason);
        uitest::typeText(e->txtBirthPlace, "м");
        // A small letter finds names with a capital one. "Омск" also contains the letter but does
        // not start with it, and is not offered.
        EXPECT_EQ(column("AutoComplete", "Name"), (QStringList{"Москва", "Мурманск"}));
        e->txtBirthPlace->selectAll();
        uitest::typeText(e->txtBirthPlace, "мск");
        // No name starts with "мск", and here "Омск", which has it inside, is offered. "Москва"
        // and "Мурманск" do not contain these three letters in a row.
        EXPECT_EQ(column("AutoComplete", "Name"), QStringList{"Омск"});
        click(e->OkCancel->cmdOk());
    });
    // The typed text is stored as it is: a suggestion in the list does not replace it unless it is
    // chosen.
    EXPECT_EQ(stored("Person", 1, "BirthPlace").toString().trimmed(), "мск");
}

} // namespace

// The incoming-material editor, its extra details and the long-text window: the work area of its
// own, the person block, the hearing date and the decision's effective date, the time box, the
// kind's controls, the person choice, the payer among the linked adults, Save and Cancel with the
// extra attributes.
#include "ProtokolTestSupport.h"

#include "ui/controls/chk.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/selectform.h"
#include "ui/grid/ogrid.h"
#include "ui/records/EditMemo.h"
#include "ui/records/ProtokolDop.h"
#include "ui/records/ProtokolEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <memory>

using namespace protokoltest;
using engine::Value;

namespace {

// Drives the material editor with key and mouse events and compares three places: what its boxes
// show, the row in the window's own work area, and the stored table. Tests seed rows first, then
// open the editor modeless through edit(), or modal through ui::openForm when closing it is the
// point. A modal window or pop-up blocks the click that opens it, so its handler has to be set
// beforehand, and so do the answers to questions. Messages, questions and answers are gathered in
// the fixture's ui member, which table-driven tests clear between rounds.
class ProtokolEditTest : public ProtokolTest
{
  protected:
    // The editor shown modeless, so the test can look at it between steps.
    std::unique_ptr<ui::ListEditProtokol> edit(qint64 id, ui::oform* list = nullptr)
    {
        auto w = std::make_unique<ui::ListEditProtokol>(id, list);
        // The window is built directly here and not through ui::openForm, so the opening steps
        // have to be run by hand before it is shown.
        w->runOpeningSteps();
        w->show();
        // Qt gives keyboard focus to a widget of the active window, so without this the setFocus()
        // calls of the tests would have no effect.
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        return w;
    }
    // Searches the whole widget tree by object name. A miss is reported with the name but does not
    // stop the test, and callers use the result at once, so the name must match the control's
    // objectName exactly.
    template <class W> static W* find(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Types a text into a box in place of what it shows and leaves it by Tab.
    static void retype(QWidget* w, QLineEdit* box, const QString& text)
    {
        // The focus events are handled before the text is selected, so whatever the box does on
        // entry cannot undo the selection.
        box->setFocus();
        QCoreApplication::processEvents();
        box->selectAll();
        // Typing an empty text would leave the selected old text in place, so clearing a box takes
        // a key press of its own.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            uitest::typeText(box, text);
        // Leaving the box is what the tests rely on to carry the typed text into the field; text
        // still being typed is not checked through this helper.
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
        (void)w;
    }
    // Reads the row the window is editing, pending changes included. The tests set it against
    // stored(), which shows what has reached the table.
    static Value field(ui::ListEditProtokol& w, const QString& name)
    {
        return alias(w.workArea())->field(name);
    }
    // A minor (1) with his parent (10), another minor (2) with another parent (11), a minor
    // without parents (3), an adult (20) and an other offender (30).
    void people()
    {
        // The second argument is the person's kind: 1 for a minor, 2 for an adult, 3 for another
        // offender. The pickers filter on the same numbers.
        person(1, 1, "Петров Пётр Петрович", "М", QDate(2008, 5, 1), "22-33-44");
        person(2, 1, "Сидоров Семён", "М", QDate(2009, 1, 2));
        person(3, 1, "Одинокий Олег");
        person(10, 2, "Петрова Анна Ивановна", "Ж");
        person(11, 2, "Сидорова Мария", "Ж");
        person(20, 2, "Взрослов Виктор");
        person(30, 3, "Прочий Павел");
        // The two minors share no parent. That lets a test tell an adult who is linked to this
        // minor from one who merely exists.
        link(1, 10, 1);
        link(2, 11, 2);
    }
};

// Checks that the person block is put together from several tables, and that editing neither moves
// nor changes the shared "Protokol" alias that other windows may be standing on.
TEST_F(ProtokolEditTest, EditsInAWorkAreaOfItsOwnAndShowsThePerson)
{
    people();
    // The blanks around the school's name are deliberate: the work box must show "Школа №5 Завод",
    // trimmed and joined by a single blank.
    handbook("HB_School", 4, " Школа №5 ");
    handbook("HB_Work", 6, "Завод");
    ASSERT_TRUE(alias("Person")->locate("\"Id\" = 1") && alias("Person")->found());
    alias("Person")->setFields({{"IdHB_School", Value::integer(4)}, {"IdHB_Work", Value::integer(6)}});
    // A failed commit would make the later checks of the work box meaningless, so the test stops
    // here.
    ASSERT_NE(alias("Person")->commit(true), engine::CommitResult::Failed);
    // The hearing is on 15.03.2010, between this address of 2005 and the next one of 2012. The box
    // has to show this one, although a newer address is on record.
    add("Adress", {{"Id", Value::integer(1)},
                   {"IdPerson", Value::integer(1)},
                   {"Date", Value::date(QDate(2005, 1, 1))},
                   {"Town", Value::text("Город")},
                   {"Street", Value::text("Ленина")},
                   {"House", Value::text("5")}});
    add("Adress", {{"Id", Value::integer(2)},
                   {"IdPerson", Value::integer(1)},
                   {"Date", Value::date(QDate(2012, 1, 1))},
                   {"Town", Value::text("Новый")}});
    material(1, 1, 1, QDate(2010, 3, 15), {{"ProtokolNomer", Value::text("12-А")}});
    material(2, 1, 2);
    // The shared alias stands on another material.
    engine::Alias* shared = alias("Protokol");
    // Parks the shared alias on material 2 while the editor opens material 1, so any movement
    // caused by the editor would be noticed below.
    ASSERT_TRUE(shared->locate("\"Id\" = 2") && shared->found());
    auto w = edit(1);
    EXPECT_EQ(w->objectName(), "ofrmListEditProtokol");
    EXPECT_EQ(w->windowTitle(), "Редактирование входящего материала");
    EXPECT_EQ(w->workArea(), "Protokol_ofrmListEditProtokol");
    EXPECT_EQ(find<ui::read_textbox>(w.get(), "txtProtokolNomer")->text(), "12-А");
    const QStringList expected{"Петров Пётр Петрович", "М",       "01.05.2008", "Школа №5 Завод",
                               "Город, Ленина, д.5",   "22-33-44"};
    QStringList shown;
    for (const char* name : {"txtFIO", "txtSex", "txtBirthDay", "txtWork", "txtAdress", "txtPhone"}) {
        auto* box = find<ui::read_textbox>(w.get(), name);
        shown << box->text();
        // The person block is for display: its boxes stay disabled, and the person is changed
        // through the choose button.
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_EQ(shown.mid(0, 4), expected.mid(0, 4));
    // The street is enough to tell the two addresses apart, since the row of 2012 has none.
    EXPECT_TRUE(shown.at(4).contains("Ленина")) << shown.at(4).toStdString();
    EXPECT_EQ(shown.at(5), expected.at(5));
    uitest::screenshot(w.get(), "protokol-edit");
    // Tab passes over the three buttons at the bottom left.
    for (const char* name : {"cmdDop", "cmdFiles", "cmdHelp"})
        EXPECT_EQ(find<QPushButton>(w.get(), name)->focusPolicy(), Qt::ClickFocus) << name;
    // Typing changes the window's own row only.
    retype(w.get(), find<ui::read_textbox>(w.get(), "txtProtokolNomer"), "99");
    EXPECT_EQ(field(*w, "ProtokolNomer").toString().trimmed(), "99");
    // The shared alias must still be on material 2 with nothing pending, and the table must still
    // hold the old number: the typed "99" lives in the window's work area alone.
    EXPECT_EQ(shared->field("Id").toInt(), 2);
    EXPECT_FALSE(shared->hasPendingChange());
    EXPECT_EQ(stored("Protokol", 1, "ProtokolNomer").toString().trimmed(), "12-А");
    // The answer is queued before the click, because Cancel asks its question while the click is
    // being handled.
    ui.answers = {true};
    w->OkCancel->cmdCancel()->click();
    EXPECT_EQ(stored("Protokol", 1, "ProtokolNomer").toString().trimmed(), "12-А");
    // Comparing the whole list also proves that the question was asked exactly once.
    EXPECT_EQ(ui.questions, QStringList{"Вы хотите выйти без сохранения изменений?"});
}

// The main window's size limits the editor's. The editor must shrink to fit and let the user
// scroll to the controls that no longer fit.
TEST_F(ProtokolEditTest, AWindowSmallerThanItsDesignScrollsToTheRest)
{
    material(1, 1);
    QWidget main;
    main.resize(700, 450);
    // The main window is set just for the time the editor opens. It is a local widget, so the
    // pointer is taken back at once and cannot outlive it.
    ui::setMainWindow(&main);
    auto w = edit(1);
    ui::setMainWindow(nullptr);
    EXPECT_LE(w->width(), 700);
    EXPECT_LE(w->height(), 450);
    auto* scroll = find<QScrollArea>(w.get(), "scrPage");
    // A scroll bar's maximum is zero when the page fits its viewport, so a positive value in both
    // directions means there is something to scroll to.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    uitest::screenshot(w.get(), "protokol-edit-small");
}

// Person 77 does not exist. The editor has to open with blank boxes instead of failing or showing
// another person.
TEST_F(ProtokolEditTest, AMissingPersonLeavesThePersonBlockEmpty)
{
    material(1, 1, 77);
    auto w = edit(1);
    for (const char* name : {"txtFIO", "txtSex", "txtBirthDay", "txtWork", "txtAdress", "txtPhone"})
        EXPECT_EQ(find<ui::read_textbox>(w.get(), name)->text(), "") << name;
    // The reference itself is left as it was: opening the window does not reset the number of a
    // person it cannot find.
    EXPECT_EQ(field(*w, "IdPerson").toInt(), 77);
}

// The effective date follows the hearing date when that changes, yet a date entered by hand
// survives a mere visit to the hearing box.
TEST_F(ProtokolEditTest, LeavingAChangedHearingDateSetsTheDecisionTenDaysLater)
{
    material(1, 1);
    auto w = edit(1);
    auto* hearing = find<ui::read_textbox>(w.get(), "txtKomissDate");
    auto* begin = find<ui::read_textbox>(w.get(), "txtDBegin");
    struct Step
    {
        const char* name;
        QLineEdit* box;
        QString typed;
        QDate expected;
    };
    // The steps run in this order on one window, each starting from the state the last one left.
    // 15.03.2010 gives 25.03.2010; the third step types the same hearing date again, so the
    // 01.04.2010 entered by hand stays; 25.12.2010 gives 04.01.2011, across the end of the year.
    const Step steps[] = {
        {"a hearing date", hearing, "15.03.2010", QDate(2010, 3, 25)},
        {"the effective date by hand", begin, "01.04.2010", QDate(2010, 4, 1)},
        {"the hearing date left unchanged keeps it", hearing, "15.03.2010", QDate(2010, 4, 1)},
        {"a new hearing date overwrites it", hearing, "25.12.2010", QDate(2011, 1, 4)},
        {"a cleared hearing date clears it", hearing, "", QDate()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        retype(w.get(), s.box, s.typed);
        // The date is checked in the work area, in the box's value and in its visible text, as the
        // box has to be refreshed when the field is changed from another control.
        EXPECT_EQ(field(*w, "DBegin").toDate(), s.expected);
        EXPECT_EQ(begin->Value().toDate(), s.expected);
        // The dots are dropped before comparing, so a cleared date box that still shows its
        // separators counts as empty.
        EXPECT_EQ(QString(begin->text()).remove('.'),
                  s.expected.isValid() ? s.expected.toString("ddMMyyyy") : QString());
    }
}

// A time out of range is refused with a message, the focus returns to the box and the field keeps
// its last good value.
TEST_F(ProtokolEditTest, TheTimeBoxTakesHoursToTwentyThreeAndMinutesToFiftyNine)
{
    // The time is stored as four digits without a separator; the box adds the " : " for display.
    material(1, 1, 0, QDate(), {{"QuorvelTime", Value::text("0930")}});
    auto w = edit(1);
    auto* time = find<ui::read_textbox>(w.get(), "txtQuorvelTime");
    EXPECT_EQ(time->displayText(), "09 : 30");
    struct Case
    {
        QString typed;
        QString message; // empty: passes
        QString stored;
    };
    // The order matters, because a refused time expects the value accepted before it: after
    // "2359", the entries "2400", "2500" and "1260" all leave "2359" in the field. "2359" and
    // "0000" are the two ends of the range, and an empty entry is allowed and clears the field.
    const Case cases[] = {
        {"2359", "", "2359"},
        {"2400", "Ошибка при наборе часа", "2359"},
        {"2500", "Ошибка при наборе часа", "2359"},
        {"1260", "Ошибка при наборе минут", "2359"},
        {"0000", "", "0000"},
        {"1215", "", "1215"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Messages and titles of the previous round would otherwise be counted in this one.
        ui.messages.clear();
        ui.titles.clear();
        time->setFocus();
        QCoreApplication::processEvents();
        time->selectAll();
        // Delete empties the box for the blank case too, and the cursor goes to the start so that
        // the first digit typed is the first digit of the hour.
        QTest::keyClick(time, Qt::Key_Delete);
        time->setCursorPosition(0);
        uitest::typeText(time, c.typed);
        QTest::keyClick(time, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // A second pass lets work that the first one scheduled run as well, before the message and
        // the focus are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.titles, QStringList{"Внимание!"});
            // After a refusal the user must be back in the box, although Tab has already been
            // pressed.
            EXPECT_EQ(QApplication::focusWidget(), time);
        }
        EXPECT_EQ(field(*w, "QuorvelTime").toString().trimmed(), c.stored);
    }
}

// Opens one material of each kind in turn, kind 0 included, and compares which controls are
// visible.
TEST_F(ProtokolEditTest, TheKindDecidesWhichControlsShow)
{
    people();
    material(1, 1, 1);
    material(2, 2, 20);
    material(3, 3, 30);
    material(4, 0);
    struct Case
    {
        qint64 id;
        bool noZarplata, child;
    };
    // Kind 1 shows the box for a minor without earnings, kind 2 shows the child's name, and kinds
    // 3 and 0 show neither.
    for (const Case& c :
         {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}, Case{4, false, false}}) {
        SCOPED_TRACE(c.id);
        auto w = edit(c.id);
        EXPECT_EQ(find<ui::chk>(w.get(), "chkNoZarplata")->isVisible(), c.noZarplata);
        EXPECT_EQ(find<ui::read_textbox>(w.get(), "txtFIOChildren")->isVisible(), c.child);
        // The payer is hidden at opening for all four materials, since none of them is stored with
        // NoZarplata set.
        EXPECT_FALSE(find<ui::select>(w.get(), "selParent")->isVisible());
        if (c.id == 1) {
            // The payer shows exactly while the minor has no earnings of his own.
            auto* box = find<ui::chk>(w.get(), "chkNoZarplata");
            // The click is aimed near the left edge; without a position QTest would click the
            // centre of the control.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            EXPECT_TRUE(find<ui::select>(w.get(), "selParent")->isVisible());
            EXPECT_TRUE(find<QLabel>(w.get(), "lblParent")->isVisible());
            uitest::screenshot(w.get(), "protokol-edit-minor-payer");
            // The second click takes the mark off again, which must hide the payer without the
            // window being reopened.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            EXPECT_FALSE(find<ui::select>(w.get(), "selParent")->isVisible());
        }
        if (c.id == 2) uitest::screenshot(w.get(), "protokol-edit-adult");
        // The next round opens a window with the same object name and work area, so this one is
        // released first.
        w->Release();
    }
}

// Covers both ways to enter a payer, a full name typed in and the type-ahead list, which must
// agree on who is allowed.
TEST_F(ProtokolEditTest, ThePayerIsOneOfTheAdultsLinkedToTheMinor)
{
    people();
    // With the mark already stored, the payer has to be visible from the start, without a click on
    // the box.
    material(1, 1, 1, QDate(), {{"NoZarplata", Value::logical(true)}});
    auto w = edit(1);
    ui::select* payer = find<ui::select>(w.get(), "selParent");
    ASSERT_TRUE(payer->isVisible());
    retype(w.get(), payer->txtShow, "Петрова Анна Ивановна");
    EXPECT_EQ(field(*w, "IdParent").toInt(), 10);
    EXPECT_TRUE(ui.messages.isEmpty());
    // A person who is not linked to the minor is refused, though such a person exists.
    retype(w.get(), payer->txtShow, "Сидорова Мария");
    // The refusal gives one message and keeps the earlier payer, 10; the refused name does not
    // blank the field.
    EXPECT_EQ(ui.messages, QStringList{ui::ListEditProtokol::kPayerNotLinked});
    EXPECT_EQ(field(*w, "IdParent").toInt(), 10);
    payer->Refresh();
    // The type-ahead offers the linked adults only: "П" finds the parent, not the minor himself.
    payer->txtShow->setFocus();
    QCoreApplication::processEvents();
    payer->txtShow->selectAll();
    QTest::keyClick(payer->txtShow, Qt::Key_Backspace);
    uitest::typeText(payer->txtShow, "П");
    auto* list = payer->autoCompleteList();
    // The list is read right below, so a missing one has to end the test here.
    ASSERT_NE(list, nullptr);
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->text().trimmed();
    // Both "Петров Пётр Петрович" and "Прочий Павел" start with the same letter, so a list drawn
    // from all persons would have more than this one entry.
    EXPECT_EQ(offered, QStringList{"Петрова Анна Ивановна"});
}

// Minor 3 has no links, so the payer's list is empty and a typed name is refused like any other
// unlinked person.
TEST_F(ProtokolEditTest, AMinorWithoutLinkedAdultsHasNobodyToOffer)
{
    people();
    material(1, 1, 3, QDate(), {{"NoZarplata", Value::logical(true)}});
    auto w = edit(1);
    ui::select* payer = find<ui::select>(w.get(), "selParent");
    payer->txtShow->setFocus();
    QCoreApplication::processEvents();
    uitest::typeText(payer->txtShow, "П");
    auto* list = payer->autoCompleteList();
    // Having nothing to offer may show as no list, an empty list or a hidden one. The null test
    // has to come first, as the others use the pointer.
    EXPECT_TRUE(list == nullptr || list->count() == 0 || !list->isVisible());
    EXPECT_EQ(alias(ui::ListEditProtokol::kPayerCursor)->count(), 0);
    retype(w.get(), payer->txtShow, "Петрова Анна Ивановна");
    // The name belongs to a real person, the parent of minor 1, and is refused all the same; the
    // payer field stays at 0.
    EXPECT_EQ(ui.messages, QStringList{ui::ListEditProtokol::kPayerNotLinked});
    EXPECT_EQ(field(*w, "IdParent").toInt(), 0);
}

// Replaces the person picker with a function that writes a prepared choice, so the test can follow
// what the editor does once a person has been picked.
TEST_F(ProtokolEditTest, ChangingThePersonRebuildsThePayersAndClearsOneWhoNoLongerBelongs)
{
    people();
    link(3, 10, 3); // the first minor's parent is the third minor's parent too
    material(1, 1, 1, QDate(), {{"NoZarplata", Value::logical(true)}, {"IdParent", Value::integer(10)}});
    QVariantList pickerArgs;
    qint64 choice = 0;
    ui::registerForm("SelectForm", "SelectPerson", [&](const ui::FormArgs& a) {
        pickerArgs = a;
        // The target comes as "alias.field". It is split at the dot and the choice is written to
        // that work area, where it stays pending; a choice of 0 plays a cancelled picker and
        // writes nothing.
        const QString target = a.value(2).toString();
        if (choice != 0)
            alias(target.section('.', 0, 0))->setField(target.section('.', 1), Value::integer(choice));
        return QVariant();
    });
    auto w = edit(1);
    auto* chooseButton = find<QPushButton>(w.get(), "cmdChoose");
    EXPECT_EQ(chooseButton->toolTip(), "Выбор");
    struct Step
    {
        qint64 person;
        qint64 payer;
        QString fio;
    };
    // Starts from person 1 with payer 10. Person 3 has the same parent, so 10 stays; person 2 has
    // parent 11, so 10 is cleared to 0; the cancelled picker then leaves person 2 and the empty
    // payer alone.
    const Step steps[] = {
        {3, 10, "Одинокий Олег"}, // the same parent: kept
        {2, 0, "Сидоров Семён"},  // another parent: cleared
        {0, 0, "Сидоров Семён"},  // the picker cancelled: nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.person);
        // The picker runs inside the click, so the choice must be set before it.
        choice = s.person;
        chooseButton->click();
        EXPECT_EQ(pickerArgs.value(1).toString(), "Person");
        EXPECT_EQ(pickerArgs.value(2).toString(), "Protokol_ofrmListEditProtokol.IdPerson");
        // The filter follows the kind of the material, which stays 1 here whichever person is
        // chosen.
        EXPECT_EQ(pickerArgs.value(7).toString(), "\"Children\" = 1");
        EXPECT_EQ(pickerArgs.value(9).toString(), "300,85");
        EXPECT_EQ(pickerArgs.value(10).toString(), "ФИО,д.рожд");
        EXPECT_EQ(field(*w, "IdParent").toInt(), s.payer);
        EXPECT_EQ(find<ui::read_textbox>(w.get(), "txtFIO")->text(), s.fio);
    }
    // The new minor's parent is offered at once.
    ui::select* payer = find<ui::select>(w.get(), "selParent");
    retype(w.get(), payer->txtShow, "Сидорова Мария");
    EXPECT_EQ(field(*w, "IdParent").toInt(), 11);
    EXPECT_EQ(stored("Protokol", 1, "IdPerson").toInt(), 1); // nothing is stored before Save
}

// Uses the real picker window and checks its rows, their order and what a choice brings back to
// the editor.
TEST_F(ProtokolEditTest, ThePersonPickerOffersThePersonsOfTheKindWithTheirBirthDates)
{
    people();
    material(1, 1, 0);
    auto w = edit(1);
    QStringList rows;
    // Runs while the picker is open: the click further down does not return until the handler has
    // chosen a row and closed the window with OK.
    uitest::whenModal([&](QWidget* m) {
        auto* f = qobject_cast<ui::selectform*>(m);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), "SelectPerson");
        for (int r = 0; r < f->oGrid->model()->rowCount(); ++r)
            rows << (f->oGrid->model()->index(r, 0).data().toString().trimmed() + " " +
                     f->oGrid->model()->index(r, 1).data().toString().trimmed())
                        .trimmed();
        uitest::screenshot(f, "protokol-person-picker");
        // Row 1 is the second row, counted from zero, which is "Петров Пётр Петрович".
        f->oGrid->setCurrentIndex(f->oGrid->model()->index(1, 0));
        QTest::mouseClick(f->cmdOk, Qt::LeftButton);
    });
    find<QPushButton>(w.get(), "cmdChoose")->click();
    // The rows come by name, not by number (3, 1, 2). The adults and the other offender are
    // absent, and a person without a birth date shows the bare name because the joined text is
    // trimmed.
    EXPECT_EQ(rows,
              (QStringList{"Одинокий Олег", "Петров Пётр Петрович 01.05.2008", "Сидоров Семён 02.01.2009"}));
    EXPECT_EQ(field(*w, "IdPerson").toInt(), 1);
    EXPECT_EQ(find<ui::read_textbox>(w.get(), "txtFIO")->text(), "Петров Пётр Петрович");
}

// Without a kind the picker would not know whom to offer, so the kind pop-up comes first, and
// dismissing it must stop the whole choice.
TEST_F(ProtokolEditTest, AMaterialWithoutAKindAsksForItBeforeThePicker)
{
    people();
    material(1, 0);
    int pickerOpened = 0;
    QString filter;
    ui::registerForm("SelectForm", "SelectPerson", [&](const ui::FormArgs& a) {
        ++pickerOpened;
        filter = a.value(7).toString();
        return QVariant();
    });
    auto w = edit(1);
    // Escape at the pop-up: the picker must not open and the kind stays 0.
    whenPopup([](QMenu* m) { QTest::keyClick(m, Qt::Key_Escape); });
    find<QPushButton>(w.get(), "cmdChoose")->click();
    EXPECT_EQ(pickerOpened, 0);
    EXPECT_EQ(w->kind(), 0);
    // The same button again, now with a kind chosen. The picker opens once with the filter for
    // kind 2, and the controls of an adult appear at once.
    whenPopup([](QMenu* m) { chooseBar(m, ui::kTypeAdult); });
    find<QPushButton>(w.get(), "cmdChoose")->click();
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(filter, "\"Children\" = 2");
    EXPECT_EQ(w->kind(), 2);
    EXPECT_TRUE(find<ui::read_textbox>(w.get(), "txtFIOChildren")->isVisible());
    EXPECT_EQ(stored("Protokol", 1, "Children").toInt(), 0); // pending until Save
}

// Opens the editor modal, the way a list does, and checks what is stored, what the list is told
// and that nothing of the window stays behind.
TEST_F(ProtokolEditTest, SaveStoresAndTellsTheListCancelAsksAndReverts)
{
    material(1, 1);
    // A bare form plays the list. The editor reports a save by putting "Edit" into its
    // ChildrenFormEdit.
    ui::oform list("ofrmViewerListProtokol");
    struct Case
    {
        const char* name;
        bool save;
        QList<bool> answers;
        QString stored;
        bool told;
    };
    // The cancel round comes first, while the stored number is still empty. Its two answers are
    // used in order: false keeps the window open after Cancel, true lets the close box leave.
    const Case cases[] = {
        {"cancel, stay, then leave", false, {false, true}, "", false},
        {"save", true, {}, "77-Б", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ChildrenFormEdit.clear();
        ui.questions.clear();
        ui.answers = c.answers;
        bool stayed = false;
        uitest::whenModal([&](QWidget* m) {
            auto* w = qobject_cast<ui::ListEditProtokol*>(m);
            ASSERT_NE(w, nullptr);
            QApplication::setActiveWindow(w);
            auto* number = w->findChild<ui::read_textbox*>("txtProtokolNomer");
            number->setFocus();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), number);
            uitest::typeText(number, "77-Б");
            if (c.save) {
                QTest::mouseClick(w->OkCancel->cmdOk(), Qt::LeftButton);
                return;
            }
            QTest::mouseClick(w->OkCancel->cmdCancel(), Qt::LeftButton);
            // Read between the two attempts, when the first answer has been used and the window
            // should still be there.
            stayed = w->isVisible();
            w->close(); // the close box asks the same
        });
        // Returns when the editor has closed, so the checks below see the final state.
        ui::openForm("ListEditProtokol", {1, QVariant::fromValue<QObject*>(&list)});
        EXPECT_EQ(stored("Protokol", 1, "ProtokolNomer").toString().trimmed(), c.stored);
        EXPECT_EQ(list.ChildrenFormEdit == "Edit", c.told);
        if (!c.save) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(ui.questions.size(), 2);
        }
        // Both the window and its work area must be gone, since the next round opens them again
        // under the same names.
        EXPECT_EQ(ui::findWindow("ofrmListEditProtokol"), nullptr);
        EXPECT_EQ(alias("Protokol_ofrmListEditProtokol"), nullptr);
    }
}

// Changes made in the extra window are handed to the editor and wait there. The editor's Save
// stores them together with the material, and its Cancel drops them.
TEST_F(ProtokolEditTest, TheExtraDetailsFollowTheMaterialsSaveAndCancel)
{
    material(1, 1);
    // The attribute entered first has the higher Orders, so the grid has to show it second; the
    // blanks around its name must disappear inside the brackets.
    add("HB_Rekvizit",
        {{"Id", Value::integer(1)}, {"Name", Value::text(" Орган ")}, {"Orders", Value::number(2)}});
    add("HB_Rekvizit",
        {{"Id", Value::integer(2)}, {"Name", Value::text("Адрес суда")}, {"Orders", Value::number(1)}});
    struct Case
    {
        const char* name;
        bool save;
    };
    // The cancelled round goes first: it must leave no attribute row behind, and the saved round
    // then starts from the same empty state.
    for (const Case& c : {Case{"cancelled", false}, Case{"saved", true}}) {
        SCOPED_TRACE(c.name);
        auto w = edit(1);
        QString dopName;
        QStringList names;
        uitest::whenModal([&](QWidget* m) {
            auto* d = qobject_cast<ui::ListEditProtokolDop*>(m);
            ASSERT_NE(d, nullptr);
            QApplication::setActiveWindow(d);
            QCoreApplication::processEvents();
            dopName = d->objectName();
            EXPECT_EQ(d->windowTitle(), "Изменить (дополнительно)");
            for (int r = 0; r < d->grid()->rowCount(); ++r)
                names << d->grid()->item(r, 0)->text();
            auto* question = d->findChild<ui::read_editbox*>("edtQuestion");
            question->setFocus();
            uitest::typeText(question, "Вопрос");
            auto* attract = d->findChild<ui::chk*>("chkAttract1");
            QTest::mouseClick(attract, Qt::LeftButton, {}, QPoint(8, attract->height() / 2));
            // Box 0 belongs to the first row by Orders, the attribute with Id 2. The query after
            // Save looks for that number.
            ui::read_editbox* value = d->valueBox(0);
            value->setFocus();
            uitest::typeText(value, "Суд района");
            // Down goes to the next attribute, and no further than the last.
            QTest::keyClick(value, Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), d->valueBox(1));
            QTest::keyClick(d->valueBox(1), Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), d->valueBox(1));
            uitest::screenshot(d, "protokol-dop");
            d->close();
        });
        find<QPushButton>(w.get(), "cmdDop")->click();
        EXPECT_EQ(dopName, "ofrmListEditProtokolDop");
        EXPECT_NE(dopName, "ofrmListEditDop");
        EXPECT_EQ(names, (QStringList{"[Адрес суда]", "[Орган]"}));
        // The mark was set in the extra window, and the editor's own box must show it as soon as
        // that window is closed.
        EXPECT_TRUE(find<ui::chk>(w.get(), "chkAttract1")->isChecked());
        EXPECT_EQ(count("Rekvizit"), 0); // nothing stored before the material is
        if (c.save) {
            w->OkCancel->cmdOk()->click();
            EXPECT_TRUE(stored("Protokol", 1, "Attract1").toBool());
            EXPECT_EQ(stored("Protokol", 1, "Question").toString(), "Вопрос");
            EXPECT_EQ(count("Rekvizit", "\"IdProtokol\" = 1 AND \"IdHB_Rekvizit\" = 2 AND \"Text\" = ?",
                            {Value::text("Суд района")}),
                      1);
        } else {
            ui.answers = {true};
            w->OkCancel->cmdCancel()->click();
            // One question covers the changes of both windows.
            EXPECT_EQ(ui.questions.size(), 1);
            EXPECT_FALSE(stored("Protokol", 1, "Attract1").toBool());
            EXPECT_EQ(count("Rekvizit"), 0);
        }
    }
    // Opened again: the stored value shows, the material's rows first.
    auto w = edit(1);
    const QVector<ui::RekvizitValue> rows = w->rekvizit();
    // Both attributes come back although one has a stored text; the other is there to be filled
    // in.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).name, "Адрес суда");
    EXPECT_EQ(rows.at(0).text, "Суд района");
    // A row number other than 0 shows that the value comes from a stored row, not from the
    // handbook alone.
    EXPECT_NE(rows.at(0).row, 0);
}

// A double click on a value opens a window for long text. Save hands the text to the cell, and
// from there it reaches the editor as a pending change.
TEST_F(ProtokolEditTest, TheLongTextWindowHandsItsTextToTheValueCell)
{
    material(1, 1);
    add("HB_Rekvizit",
        {{"Id", Value::integer(1)}, {"Name", Value::text("Орган")}, {"Orders", Value::number(1)}});
    auto w = edit(1);
    // Declared after the editor, so it is destroyed before the editor it was given.
    ui::ListEditProtokolDop d(w.get());
    d.show();
    QCoreApplication::processEvents();
    ui::read_editbox* value = d.valueBox(0);
    ASSERT_NE(value, nullptr);
    struct Case
    {
        const char* name;
        bool save;
        QString typed;
        bool asked;
        QString result;
    };
    // The first case leaves "Длинный текст" in the cell and the other two start from it. Typing
    // "x" and deleting it restores the same text, so Cancel asks nothing; the added "!" is a real
    // difference and brings the question.
    const Case cases[] = {
        {"saved", true, "Длинный текст", false, "Длинный текст"},
        {"typed and deleted back", false, "", false, "Длинный текст"},
        {"changed, then cancelled", false, "!", true, "Длинный текст"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.questions.clear();
        ui.answers = {true};
        uitest::whenModal([&](QWidget* m) {
            auto* memo = qobject_cast<ui::EditMemo*>(m);
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->objectName(), "ofrmEditMemo");
            EXPECT_EQ(memo->windowTitle(), "Редактирование");
            memo->box()->setFocus();
            if (c.save) {
                memo->box()->clear();
                uitest::typeText(memo->box(), c.typed);
                uitest::screenshot(memo, "protokol-memo");
                QTest::mouseClick(memo->OkCancel->cmdOk(), Qt::LeftButton);
                return;
            }
            if (c.typed.isEmpty()) {
                uitest::typeText(memo->box(), "x");
                QTest::keyClick(memo->box(), Qt::Key_Backspace);
            } else {
                uitest::typeText(memo->box(), c.typed);
            }
            QTest::mouseClick(memo->OkCancel->cmdCancel(), Qt::LeftButton);
        });
        // The click goes to the viewport, the child widget in which a Qt text editor receives its
        // mouse events.
        QTest::mouseDClick(value->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        EXPECT_EQ(value->toPlainText(), c.result);
        EXPECT_EQ(!ui.questions.isEmpty(), c.asked);
    }
    // Nothing has been saved, yet the editor already holds the text, so its own Save or Cancel can
    // decide about it.
    EXPECT_TRUE(w->hasRekvizitChanges());
    EXPECT_EQ(w->rekvizit().value(0).text, "Длинный текст");
}

} // namespace

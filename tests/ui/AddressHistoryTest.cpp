// The address history: the list and its editor opened through the registry as a person editor
// opens them, the person's address text kept in step (as a pending change of the person editor),
// the copy of the previous person's address, the type-ahead, the town look-up and the pickers.
#include "HistoryTestSupport.h"

#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/grid/ogrid.h"
#include "ui/records/HistoryAddress.h"

namespace {

using namespace historytest;
using engine::Value;

// The names of the windows, which whenWindow waits for. openForm takes the forms' registered names
// instead, "ListAdress" and "ListAdressEdit".
const QString kList = "ofrmAdress";
const QString kEditor = "ofrmListEditAdress";

class AddressHistoryTest : public HistoryTest
{
  protected:
    // Opens the list of the person as his editor does; `steps` runs on the list once it stands.
    void openList(qint64 personId, QObject* by, std::function<void(ui::ListAdress*)> steps)
    {
        bool ran = false;
        // Queued before openForm, as the steps must run while the list is open. `ran` shows that
        // they did; without it a list that never appeared would skip all checks inside the steps
        // unnoticed.
        whenWindow(kList, [&](QWidget* w) {
            ran = true;
            steps(static_cast<ui::ListAdress*>(w));
            if (w->isVisible()) click(w, "cmdExit");
        });
        // Without a person editor an invalid QVariant is passed in its place.
        ui::openForm("ListAdress", {QVariant(personId), by ? QVariant::fromValue(by) : QVariant()});
        EXPECT_TRUE(ran);
    }
    // Opens the editor of an address row as the list does.
    void openEditor(qint64 id, QObject* by, std::function<void(ui::ListAdressEdit*)> steps)
    {
        bool ran = false;
        whenWindow(kEditor, [&](QWidget* w) {
            ran = true;
            steps(static_cast<ui::ListAdressEdit*>(w));
            if (w->isVisible()) {
                // Yes to the question about leaving without saving. Whatever a step typed and did
                // not save with cmdOk is therefore dropped here, and any answers the step left
                // queued are replaced.
                ui.answers = {true};
                click(w, "cmdCancel");
            }
        });
        ui::openForm("ListAdressEdit", {QVariant(id), by ? QVariant::fromValue(by) : QVariant()});
        EXPECT_TRUE(ran);
    }
    // A hidden list counts as no offer, even if it still holds entries from an earlier one.
    static QStringList offered(QWidget* w)
    {
        QStringList out;
        auto* l = w->findChild<ui::lstautocomplete*>(ui::kAutoCompleteList);
        if (!l || !l->isVisible()) return out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The set is built for ambiguity: Заречье and Бор share index 171000, Тверь and Торжок begin
    // with the same letter, and the streets on Л are spread over several towns.
    void towns()
    {
        town(1, "Тверь", "170000");
        town(2, "Торжок", "172000");
        town(3, "Старица", "171360");
        town(4, "Заречье", "171000");
        town(5, "Бор", "171000");
        street(1, "Тверь", "Ленина");
        street(2, "Тверь", "Лесная");
        street(3, "Торжок", "Луговая");
        street(4, "тверь", "Липовая"); // another letter case is another town
    }
};

TEST_F(AddressHistoryTest, APersonWithoutAddressesGetsARowAndItsEditorAtOnce)
{
    person(1, "Иванов Иван Иванович", "старый адрес");
    QObject* by = personEditor(1);
    bool editorSeen = false;
    // Registered before the list is opened, because the editor comes up by itself while the list
    // is opening.
    whenWindow(kEditor, [&](QWidget* w) {
        editorSeen = true;
        EXPECT_EQ(w->windowTitle(), "Изменить");
        uitest::screenshot(w, "address-editor-new-row");
        click(w, "cmdCancel"); // nothing typed: no question
    });
    openList(1, by, [&](ui::ListAdress* list) {
        EXPECT_EQ(list->windowTitle(), "Место жительства");
        // The cancelled editor leaves the empty row, and the list stands on it.
        EXPECT_EQ(count("Adress", "IdPerson = 1 AND _deleted = 0"), 1);
        EXPECT_EQ(list->grdList->model()->rowCount(), 1);
        EXPECT_NE(list->currentId(), 0);
        uitest::screenshot(list, "address-list-one-empty-row");
    });
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(ui.questions.isEmpty());
    // The empty row is the person's address now: an empty text, pending in the person editor.
    EXPECT_EQ(editorField("Adress").toString().trimmed(), "");
    // The table keeps the old text: the change waits in the person editor's row.
    EXPECT_EQ(storedField("Person", 1, "Adress").toString().trimmed(), "старый адрес");
}

TEST_F(AddressHistoryTest, SavingRebuildsThePersonsAddressTextAsAPendingChange)
{
    struct Case
    {
        QString house, flat;
        bool laterRow; // another row of the person dated later holds instead
        // The text is compared whole, blanks included. A missing house leaves its separating
        // blank, hence two before "кв.12", while with neither house nor flat nothing trails after
        // "Ленина". Blanks typed around a value are dropped: " 5 " gives "д.5".
        QString expected;
    } cases[] = {
        {"5", "", false, "Тверь Ленина д.5"},
        {"", "12", false, "Тверь Ленина  кв.12"},
        {" 5 ", " 12 ", false, "Тверь Ленина д.5 кв.12"},
        {"", "", false, "Тверь Ленина"},
        {"5", "", true, "Псков Мира д.1"},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(c.expected.toStdString());
        person(id, "Петров", "прежний");
        // Rows are numbered from the person's id, so the cases do not meet in the shared table:
        // person 5 gets rows 50 and 51.
        address(id * 10, id, QDate(2020, 1, 1), "");
        // Dated 2022 against 2020, this row supplies the text although the other one is edited,
        // giving "Псков Мира д.1".
        if (c.laterRow) address(id * 10 + 1, id, QDate(2022, 1, 1), "Псков", "Мира", "1");
        QObject* by = personEditor(id);
        openEditor(id * 10, by, [&](ui::ListAdressEdit* w) {
            retype(w->txtTown, "Тверь");
            retype(w->txtStreet, "Ленина");
            retype(w->txtHouse, c.house);
            retype(w->txtFlat, c.flat);
            // Takes the focus off the last box, so that its value is taken over before OK is
            // clicked.
            leave(w->txtFlat);
            click(w, "cmdOk");
            EXPECT_FALSE(w->isVisible());
        });
        // The edited row is stored in every case, also when a later row determines the person's
        // text.
        EXPECT_EQ(storedField("Adress", id * 10, "Street").toString().trimmed(), "Ленина");
        EXPECT_EQ(editorField("Adress").toString(), c.expected);
        // Stored only when the person editor saves.
        EXPECT_EQ(storedField("Person", id, "Adress").toString().trimmed(), "прежний");
    }
}

TEST_F(AddressHistoryTest, TabGoesFromBoxToBoxPastTheCopyButton)
{
    person(1, "Петров");
    address(10, 1, QDate(), "Тверь");
    openEditor(10, personEditor(1), [&](ui::ListAdressEdit* w) {
        QStringList order;
        w->txtDate->setFocus();
        QApplication::processEvents();
        // Each pass notes the focused box and then presses Tab, so nine passes give nine names.
        // The picker buttons are missing from the expected order as well as cmdCopy.
        for (int i = 0; i < 9; ++i) {
            QWidget* f = QApplication::focusWidget();
            order << (f ? f->objectName() : QString());
            QTest::keyClick(f, Qt::Key_Tab);
        }
        EXPECT_EQ(order, QStringList({"txtDate", "txtIndex", "txtTown", "txtStreet", "txtHouse", "txtFlat",
                                      "edtComm", "cmdOk", "cmdCancel"}));
    });
}

TEST_F(AddressHistoryTest, SavingWithoutAChangeNeitherStoresNorRebuilds)
{
    // The text disagrees with the history on purpose. A rebuild would turn it into "Тверь Ленина
    // д.5", so finding it unchanged shows that none took place.
    person(1, "Петров", "не в ладу с историей");
    address(10, 1, QDate(2020, 1, 1), "Тверь", "Ленина", "5");
    QObject* by = personEditor(1);
    openEditor(10, by, [&](ui::ListAdressEdit* w) {
        EXPECT_EQ(w->txtTown->text(), "Тверь");
        click(w, "cmdOk");
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_FALSE(editorRow()->hasPendingChange());
    EXPECT_EQ(editorField("Adress").toString().trimmed(), "не в ладу с историей");
}

TEST_F(AddressHistoryTest, TheCloseBoxAsksBeforeTypedChangesAreDropped)
{
    struct Case
    {
        bool leave; // the answer to "leave without saving?"
        QString stored;
    } cases[] = {{true, "Ленина"}, {false, "Новая"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        // Both cases run on one database, so each has its own person and row: 1 and 10, or 2 and
        // 20.
        person(c.leave ? 1 : 2, "Петров");
        const qint64 id = c.leave ? 10 : 20;
        address(id, c.leave ? 1 : 2, QDate(), "Тверь", "Ленина");
        ui.questions.clear();
        openEditor(id, personEditor(c.leave ? 1 : 2), [&](ui::ListAdressEdit* w) {
            retype(w->txtStreet, "Новая");
            // One answer for the one question expected. True closes the window and drops the typed
            // street; false keeps it open, and the OK below then stores "Новая".
            ui.answers = {c.leave};
            w->close(); // the close box
            QApplication::processEvents();
            EXPECT_EQ(ui.questions, QStringList({ui::okcancel::kLeaveQuestion}));
            EXPECT_EQ(w->isVisible(), !c.leave);
            if (w->isVisible()) {
                EXPECT_EQ(w->txtStreet->text(), "Новая"); // what was typed stays
                click(w, "cmdOk");
            }
        });
        EXPECT_EQ(storedField("Adress", id, "Street").toString().trimmed(), c.stored);
    }
}

TEST_F(AddressHistoryTest, DeletingAnAddressAsksAndRebuildsTheAddressText)
{
    // The text matches row 11, the latest by date. Once that is deleted, row 10 of 2019 takes
    // over, not the undated row 12, although its Id is higher.
    person(1, "Петров", "Псков Мира д.1");
    address(10, 1, QDate(2019, 1, 1), "Тверь", "Ленина", "5", "", "170000", "  у реки  ");
    address(11, 1, QDate(2021, 6, 1), "Псков", "Мира", "1");
    address(12, 1, QDate(), "Бор", "Полевая");
    QObject* by = personEditor(1);
    openList(1, by, [&](ui::ListAdress* list) {
        // Undated first, then by date; the comment without its blanks.
        ui::ogrid* g = list->grdList;
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(g->model()->index(0, 1).data().toString().trimmed(), "Бор");
        EXPECT_EQ(g->model()->index(1, 5).data().toString(), "у реки");
        EXPECT_EQ(g->model()->index(2, 1).data().toString().trimmed(), "Псков");
        uitest::screenshot(list, "address-list");
        g->setFocus();
        // The grid is sorted undated first, so Id 11 with the latest date stands last, and two
        // steps down lead to it.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        ASSERT_EQ(list->currentId(), 11);

        // Refused first: the question must appear and no row may be marked.
        ui.answers = {false};
        click(list, "cmdDelete");
        EXPECT_EQ(ui.questions, QStringList({ui::HistoryList::kDeleteQuestion}));
        EXPECT_EQ(count("Adress", "_deleted = 1"), 0);

        ui.answers = {true};
        click(list, "cmdDelete");
        // Deleting only sets the _deleted mark; the row stays in the table but leaves the grid.
        EXPECT_EQ(count("Adress", "_deleted = 1 AND Id = 11"), 1);
        EXPECT_EQ(g->model()->rowCount(), 2);
        // The person's text follows the history at once.
        EXPECT_EQ(editorField("Adress").toString(), "Тверь Ленина д.5");
    });
    // Checked again after the list has closed, since closing must not bring the old text back.
    EXPECT_EQ(editorField("Adress").toString(), "Тверь Ленина д.5");
}

TEST_F(AddressHistoryTest, TheCopyTakesTheAddressOfThePersonEditedBefore)
{
    // Both kinds of quotes, a semicolon and a double dash would upset a statement pasted together
    // from text. The street must arrive unchanged in the box, in the stored row and in the
    // person's text.
    const QString oddStreet = "Д'Артаньяна \"Новая\"; --";
    person(1, "Сидоров");
    person(2, "Петров");
    person(3, "Кузнецов");
    address(5, 1, QDate(2020, 3, 1), "Тверь", oddStreet, "1/2", "3", "170000", "во дворе");
    address(7, 2, QDate(), "Бор", "Полевая");
    address(90, 3, QDate(2023, 1, 1), "Псков", "Мира"); // added last, by someone else
    // Makes person 1 the source. Row 90 of person 3 has the highest Id, so a copy that simply took
    // the newest address would bring "Псков" and fail.
    ui::notePersonEdited(1);
    QObject* by = personEditor(2);

    // In the editor the fields take the values, pending until saved.
    openEditor(7, by, [&](ui::ListAdressEdit* w) {
        click(w, "cmdCopy");
        EXPECT_EQ(w->txtStreet->text(), oddStreet);
        EXPECT_EQ(w->txtTown->text(), "Тверь");
        EXPECT_EQ(w->txtIndex->text(), "170000");
        EXPECT_EQ(w->txtDate->text(), "01.03.2020");
        // The boxes show the copy while the table still holds the row's own town; cancelling below
        // must leave it so.
        EXPECT_EQ(storedField("Adress", 7, "Town").toString().trimmed(), "Бор");
        uitest::screenshot(w, "address-editor-copied");
        ui.answers = {true};
        click(w, "cmdCancel");
    });
    EXPECT_EQ(storedField("Adress", 7, "Town").toString().trimmed(), "Бор");

    // In the list a new row of this person is stored with them; the editor does not open.
    qint64 copied = 0;
    openList(2, by, [&](ui::ListAdress* list) {
        click(list, "cmdCopy");
        // The list stands on the row it has just added, which gives the test the new Id.
        copied = list->currentId();
        EXPECT_EQ(list->grdList->model()->rowCount(), 2);
    });
    // A new row is numbered after the highest Id present, 90.
    ASSERT_GT(copied, 90);
    EXPECT_EQ(storedField("Adress", copied, "IdPerson").toInt(), 2);
    EXPECT_EQ(storedField("Adress", copied, "Street").toString().trimmed(), oddStreet);
    EXPECT_EQ(storedField("Adress", copied, "Comm").toString().trimmed(), "во дворе");
    EXPECT_EQ(storedField("Adress", copied, "Flat").toString().trimmed(), "3");
    // The copied row brings its date of 2020 along and so outranks the undated row 7; the text is
    // built from it, with house "1/2" and flat "3".
    EXPECT_EQ(editorField("Adress").toString(), "Тверь " + oddStreet + " д.1/2 кв.3");
}

TEST_F(AddressHistoryTest, WithoutAPreviousPersonTheCopyAddsNothing)
{
    person(2, "Петров");
    address(7, 2, QDate(), "Бор", "Полевая");
    QObject* by = personEditor(2);
    // No person was noted as edited before in this test, so the button finds no source: it beeps
    // once and leaves the list with its one row.
    openList(2, by, [&](ui::ListAdress* list) {
        click(list, "cmdCopy");
        EXPECT_EQ(list->grdList->model()->rowCount(), 1);
    });
    // The condition "1" holds for every row, so deleted ones are counted too.
    EXPECT_EQ(count("Adress", "1"), 1);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(AddressHistoryTest, TypeAheadOffersTownsStreetsOfTheTownAndIndexes)
{
    towns();
    person(1, "Петров");
    address(10, 1, QDate(), "");
    openEditor(10, personEditor(1), [&](ui::ListAdressEdit* w) {
        // The cases run in order in one open editor, and the street case must come first, while
        // the town is still empty. "т" offers only Тверь and Торжок although Старица contains the
        // letter: names containing it are offered only when none begins with it. 171000 belongs to
        // two towns but appears once.
        struct Case
        {
            QWidget* box;
            QString typed;
            QStringList offered;
        } cases[] = {
            {w->txtStreet, "Л", {"Ленина", "Лесная", "Липовая", "Луговая"}}, // no town: every street
            {w->txtTown, "т", {"Тверь", "Торжок"}},                          // beginning, case ignored
            {w->txtTown, "иц", {"Старица"}},                                 // else containing
            {w->txtIndex, "171", {"171000", "171360"}},
            {w->txtIndex, "360", {}}, // indexes only by their beginning
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            retype(c.box, c.typed);
            EXPECT_EQ(offered(w), c.offered);
            // Escape is sent only while a list is open to take it.
            if (!c.offered.isEmpty()) QTest::keyClick(c.box, Qt::Key_Escape); // the list goes
        }
        retype(w->txtTown, "Тверь");
        // The town has to be taken over before the street box asks for it. The offer then shrinks
        // to two: Луговая belongs to Торжок, and Липовая to "тверь", which the exact comparison
        // keeps apart.
        leave(w->txtTown);
        retype(w->txtStreet, "Л");
        EXPECT_EQ(offered(w), QStringList({"Ленина", "Лесная"}));
        uitest::screenshot(w, "address-editor-streets-offered");
    });
}

TEST_F(AddressHistoryTest, EnterLooksTheTownUpByIndexOrByName)
{
    towns();
    person(1, "Петров");
    struct Case
    {
        // An index fills the town only if exactly one town has it: 172000 gives Торжок, while the
        // shared 171000 and the unknown 999999 leave the town empty and the typed index in place.
        // By name Бор is unique, so it gets 171000 even though the index is shared.
        bool byIndex;
        QString typed, town, index;
    } cases[] = {
        {true, "172000", "Торжок", "172000"}, {true, "171000", "", "171000"}, // two towns share it
        {true, "999999", "", "999999"},       {false, "тверь", "Тверь", "170000"},
        {false, "Бор", "Бор", "171000"},
    };
    qint64 id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh empty row for each case, 11 to 15, so nothing from an earlier look-up can be
        // mistaken for a result.
        address(++id, 1, QDate(), "");
        openEditor(id, personEditor(1), [&](ui::ListAdressEdit* w) {
            // The cast gives both branches of the conditional a common pointer type.
            ui::read_textbox* box = c.byIndex ? static_cast<ui::read_textbox*>(w->txtIndex) : w->txtTown;
            retype(box, c.typed);
            // Enter takes the offered entry, when there is one, then looks the town up.
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(w->txtTown->text(), c.town);
            EXPECT_EQ(w->txtIndex->text(), c.index);
        });
    }
}

TEST_F(AddressHistoryTest, ThePickersOpenTheHandbooksAndTakeTheirChoice)
{
    towns();
    person(1, "Петров");
    address(10, 1, QDate(), "Тверь");
    address(11, 1, QDate(), "");
    QObject* by = personEditor(1);
    openEditor(10, by, [&](ui::ListAdressEdit* w) {
        // The streets of the row's town, compared as it stands.
        pickValue = "Ленина";
        click(w, "selStreet");
        ASSERT_EQ(pickerCalls.size(), 1);
        // A reference into the list of recorded calls. It is used up before the next picker is
        // opened, because a further entry may move the list's storage.
        const ui::FormArgs& street = pickerCalls.last().args;
        // By position, as checked here: 0 the handbook, 1 the value it is narrowed by, 3 the box
        // that receives the choice, 4 the field returned, 6 the field compared with value 1.
        EXPECT_EQ(street.value(0).toString(), "HB_Street");
        EXPECT_EQ(street.value(1).toString(), "Тверь");
        EXPECT_EQ(street.value(4).toString(), "Name");
        EXPECT_EQ(street.value(6).toString(), "Town");
        EXPECT_EQ(street.value(3).value<QObject*>(), w->txtStreet);
        EXPECT_EQ(w->txtStreet->text(), "Ленина");

        // The town picker returns the name, then the index follows from it.
        pickValue = "Торжок";
        click(w, "selTown");
        EXPECT_EQ(pickerCalls.last().args.value(0).toString(), "HB_Town");
        EXPECT_EQ(pickerCalls.last().args.value(4).toString(), "Name");
        EXPECT_EQ(w->txtTown->text(), "Торжок");
        EXPECT_EQ(w->txtIndex->text(), "172000");

        // F2 in the index box is its picker: the index, then the town from it.
        pickValue = "170000";
        // The key goes to the index box itself, so the focus is put there first, as it would be
        // for a user.
        w->txtIndex->setFocus();
        QTest::keyClick(w->txtIndex, Qt::Key_F2);
        EXPECT_EQ(pickerCalls.last().args.value(4).toString(), "Index");
        EXPECT_EQ(w->txtIndex->text(), "170000");
        EXPECT_EQ(w->txtTown->text(), "Тверь");

        // A picker closed without a choice changes nothing.
        pickValue = QVariant();
        click(w, "selTown");
        EXPECT_EQ(w->txtTown->text(), "Тверь");
        // Four calls: street, town, index, and the town picker closed without a choice, which is
        // recorded like the others.
        EXPECT_EQ(pickerCalls.size(), 4);
        click(w, "cmdOk");
    });
    // The street chosen for Тверь outlives the changes of town to Торжок and back.
    EXPECT_EQ(storedField("Adress", 10, "Street").toString().trimmed(), "Ленина");
    EXPECT_EQ(storedField("Adress", 10, "Index").toString().trimmed(), "170000");

    openEditor(11, by, [&](ui::ListAdressEdit* w) {
        pickValue = QVariant();
        click(w, "selStreet");
        // Without a town every street is offered.
        EXPECT_FALSE(pickerCalls.last().args.value(1).isValid());
    });
}

TEST_F(AddressHistoryTest, OpenedWithoutAPersonEditorTheTextIsStoredAtOnce)
{
    person(1, "Петров", "прежний");
    address(10, 1, QDate(), "Тверь", "Ленина");
    bool ran = false;
    // Not done through openEditor, which always passes a second argument. Its closing step is
    // missing here too, so the OK click is what ends the window.
    whenWindow(kEditor, [&](QWidget* w) {
        ran = true;
        retype(static_cast<ui::ListAdressEdit*>(w)->txtHouse, "7");
        click(w, "cmdOk");
    });
    ui::openForm("ListAdressEdit", {QVariant(qint64(10))});
    EXPECT_TRUE(ran);
    // With no person editor to hold a pending change, the rebuilt text with the new house, "д.7",
    // goes straight into the Person table.
    EXPECT_EQ(storedField("Person", 1, "Adress").toString().trimmed(), "Тверь Ленина д.7");
}

} // namespace

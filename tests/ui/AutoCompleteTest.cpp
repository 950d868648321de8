// The type-ahead boxes and their shared list: which handbook texts are offered for a typed text,
// the walk through the list with the keyboard and the mouse, F2 on the sibling picker, and where
// the list stands (under the box, above it near the bottom of its window or page).
#include "UiTestSupport.h"

#include "core/SqlErrorLog.h"
#include "ui/controls/editboxautocomplete.h"
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/textboxautocomplete.h"
#include "ui/forms/oform.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Value;

// Types into real boxes and checks the list of handbook texts that opens beside them. A key in a
// box runs its SelectHook, whose query fills one cursor shared by all boxes through
// fillAutoComplete, and the list then shows the rows of that cursor. Each container has one list
// as its direct child, so it is looked up on the form, or on the page when the box sits on one.
// Keys go to whatever has the focus, so a test builds a window, shows it and focuses a box before
// it types. The tests of the query alone call fillAutoComplete and read the cursor.
class AutoCompleteTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container(QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr);
        engine::Schema town;
        town.append(engine::Field::make("Id", engine::FieldType::Integer));
        town.append(engine::Field::make("Name", engine::FieldType::Character, 60));
        town.append(engine::Field::make("IdRegion", engine::FieldType::Integer));
        ASSERT_TRUE(db->createTable("HB_Town", town, "Населённые пункты"));
        engine::Alias* a = s.use(QStringLiteral("HB_Town"));
        ASSERT_NE(a, nullptr) << s.lastError().toStdString();
        QVector<QVector<Value>> rows;
        qint64 id = 1;
        // Not in alphabetical order, so the sorted lists expected below come from the query and
        // not from the order of storage. The number is the region used by the tests with an extra
        // condition.
        const QList<QPair<QString, int>> towns = {{"Петровка", 1}, {"Ивановка", 1},   {"Сивково", 2},
                                                  {"Берёзово", 2}, {"Ивантеевка", 1}, {"Заречье", 2}};
        for (const auto& [name, region] : towns)
            rows.append({Value::integer(id++), Value::text(name), Value::integer(region)});
        ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
        // A row marked deleted is never offered.
        ASSERT_TRUE(a->locate(QStringLiteral("Name = ?"), {Value::text("Ивантеевка")}));
        ASSERT_TRUE(a->deleteRow());
        // Moves off the deleted row.
        a->goTop();
        addPeople({QString()}); // the row the town box edits, its name still empty
    }

    // A window with a town box (bound to People.Name) and a street box under it.
    void makeAddressForm()
    {
        form = new ui::oform(QStringLiteral("ofrmAddressTest"));
        form->setWindowTitle(QStringLiteral("Адрес"));
        auto* grid = new QGridLayout(form);
        grid->addWidget(new QLabel(QStringLiteral("Населённый пункт"), form), 0, 0);
        town = new ui::textboxautocomplete(form, QStringLiteral("txtTown"));
        // Bound to the single People row added in SetUp, so a test can read the entry back from
        // the table. The street box has no source and keeps its text to itself.
        town->setControlSource(QStringLiteral("People.Name"));
        town->SelectHook = townQuery;
        grid->addWidget(town, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Улица"), form), 1, 0);
        street = new ui::textboxautocomplete(form, QStringLiteral("txtStreet"));
        // The same query as for the town, so a difference between the boxes comes from the boxes
        // and their list, not from the data.
        street->SelectHook = townQuery;
        grid->addWidget(street, 1, 1);
        // The spare height goes below both boxes and leaves room for the list to open under them.
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(1, 1);
        form->resize(420, 260);
    }
    // Passes on whether the query ran, since a box shows no list when its hook gives false.
    static bool townQuery(const QString& text) { return ui::fillAutoComplete("HB_Town", "Name", text); }

    void showForm(QWidget* w)
    {
        // The window has to be active, and its pending events done, before focus and keys behave
        // as for a user.
        w->show();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    void focus(QWidget* w)
    {
        // Processing events lets the box left and the box entered both react, so the list is in
        // its final state when the next step looks at it.
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    // A key as the keyboard gives it: to whatever has the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Asked anew for each key, because Down and Enter move the focus between the box and the
        // list; a key sent to a fixed box would bypass the list.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
        QCoreApplication::processEvents();
    }
    // Some widget must already have the focus.
    static void type(const QString& text) { typeText(QApplication::focusWidget(), text); }

    ui::lstautocomplete* list(QWidget* container)
    {
        // Only direct children count, so a window does not report the list of a page inside it.
        // Null when the container has no list.
        return container->findChild<ui::lstautocomplete*>(ui::kAutoCompleteList, Qt::FindDirectChildrenOnly);
    }
    static QStringList rowsOf(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList cursorNames()
    {
        QStringList out;
        engine::Alias* a = core::session().alias(ui::kAutoCompleteCursor);
        // A missing cursor and an empty one both give no names. Reading moves the cursor, and the
        // loop stops at the end or when a move fails.
        if (!a) return out;
        for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1))
            out << a->field("Name").toString().trimmed();
        return out;
    }
    // The rows the list shows; empty when it is hidden.
    QStringList shown(QWidget* container)
    {
        ui::lstautocomplete* l = list(container);
        // No list, a hidden list and a list without rows all come out empty; tests that must tell
        // them apart ask isVisible.
        return l && l->isVisible() ? rowsOf(l) : QStringList();
    }

    // Null until makeAddressForm runs; tests with a layout of their own set only the form.
    ui::oform* form = nullptr;
    ui::textboxautocomplete* town = nullptr;
    ui::textboxautocomplete* street = nullptr;
};

TEST_F(AutoCompleteTest, TheListOffersTextsBeginningWithTheTypedTextElseThoseContainingIt)
{
    makeAddressForm();
    showForm(form);
    // Something may have been logged before this point, so the checks at the end compare with this
    // entry and do not expect an empty log.
    const core::SqlErrorEntry logged = core::sqlErrorEntry();
    const struct Case
    {
        const char* typed;
        // In the order shown, which is alphabetical; empty means that no list appears.
        QStringList expected;
    } cases[] = {
        {"ив", {"Ивановка"}},                        // Сивково contains it, but a prefix match exists
        {"ИВ", {"Ивановка"}},                        // letter case ignored
        {"вк", {"Ивановка", "Петровка", "Сивково"}}, // none begins with it: those containing it
        {"ё", {"Берёзово"}},
        {"Ё", {"Берёзово"}},
        {"за", {"Заречье"}},
        {"ивант", {}}, // only a row marked deleted has it
        {"xyz", {}},
        {"'", {}}, // typed text is a value, never query text
        {"%", {}},
        {"_", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        town->clear();
        // Going to the other box and back puts away the list of the previous case, so what is
        // shown afterwards belongs to this text.
        focus(street);
        focus(town);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(form), c.expected);
        if (!c.expected.isEmpty()) {
            // The first row is highlighted as soon as the list opens; it is the entry that Enter
            // in the box takes.
            EXPECT_EQ(list(form)->currentRow(), 0);
        }
        if (QString::fromUtf8(c.typed) == "вк") screenshot(form, "autocomplete_list_below");
    }
    // No query failed: the failed-command log holds what it held before.
    EXPECT_EQ(core::sqlErrorEntry().valid, logged.valid);
    EXPECT_EQ(core::sqlErrorEntry().textSql, logged.textSql);
    EXPECT_EQ(core::sqlErrorEntry().datetime, logged.datetime);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(AutoCompleteTest, TheHelperTakesAConditionWrittenByCodeWithBoundValues)
{
    const struct Case
    {
        const char* typed;
        // Bound to the question mark of the extra condition, which narrows both the prefix search
        // and the search inside the text.
        int region;
        // False stops after the prefix search: in region 1 nothing begins with "в", so the cursor
        // stays empty, while true goes on and finds Ивановка and Петровка.
        bool containsStep;
        // Every name begins with an empty text, so the last case gives all three towns of region
        // 2.
        QStringList expected;
    } cases[] = {
        {"в", 2, true, {"Берёзово", "Сивково"}},
        {"в", 1, true, {"Ивановка", "Петровка"}},
        {"в", 1, false, {}},
        {"П", 1, false, {"Петровка"}},
        {"", 2, true, {"Берёзово", "Заречье", "Сивково"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.region));
        // The result tells whether the query ran, not whether it found anything: the third case
        // succeeds with an empty cursor.
        ASSERT_TRUE(ui::fillAutoComplete("HB_Town", "Name", QString::fromUtf8(c.typed), "IdRegion = ?",
                                         {Value::integer(c.region)}, c.containsStep));
        EXPECT_EQ(cursorNames(), c.expected);
    }
    // The selected table stays selected.
    core::session().select("People");
    ASSERT_TRUE(ui::fillAutoComplete("HB_Town", "Name", "и"));
    EXPECT_EQ(core::session().selectedName().toUpper(), "PEOPLE");
}

TEST_F(AutoCompleteTest, AFailedQueryLeavesNoRowsOfAnEarlierOne)
{
    // Puts Ивановка in the cursor first; otherwise the cursor would be empty after the failure in
    // any case.
    ASSERT_TRUE(ui::fillAutoComplete("HB_Town", "Name", "ив"));
    EXPECT_FALSE(ui::fillAutoComplete("HB_Nowhere", "Name", "ив"));
    EXPECT_TRUE(cursorNames().isEmpty());
    EXPECT_TRUE(core::sqlErrorEntry().valid);
    // The table name ties the logged entry to this failure and not to an older one.
    EXPECT_TRUE(core::sqlErrorEntry().textSql.contains("HB_Nowhere"));
}

TEST_F(AutoCompleteTest, UpAndDownWalkTheListAndEnterTakesTheEntry)
{
    makeAddressForm();
    showForm(form);
    focus(town);
    type("вк");
    // Can be kept for the whole test: taking an entry hides and empties the list but does not
    // delete it.
    ui::lstautocomplete* l = list(form);
    ASSERT_EQ(shown(form), (QStringList{"Ивановка", "Петровка", "Сивково"}));
    screenshot(form, "autocomplete_walk_open");

    // Down enters the list on its highlighted entry; each further move writes the entry in.
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), l);
    EXPECT_EQ(town->text(), "Ивановка");
    key(Qt::Key_Down);
    EXPECT_EQ(town->text(), "Петровка");
    key(Qt::Key_Down);
    EXPECT_EQ(town->text(), "Сивково");
    key(Qt::Key_Up);
    EXPECT_EQ(town->text(), "Петровка");
    screenshot(form, "autocomplete_walk_second");

    key(Qt::Key_Return);
    // Enter in the list returns to the box it serves, whereas Enter pressed in the box itself
    // moves on to the next control.
    EXPECT_EQ(QApplication::focusWidget(), town);
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(town->text(), "Петровка");
    EXPECT_TRUE(form->isVisible());
    // The entry is in the bound field already, while the focus is still in the box.
    EXPECT_EQ(core::session().alias("People")->field("Name").toString().trimmed(), "Петровка");

    // Up enters the list too.
    town->clear();
    type("П");
    ASSERT_EQ(shown(form), QStringList{"Петровка"});
    // With a single row there is nowhere further up to go, yet the key still moves the focus into
    // the list.
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), l);
}

TEST_F(AutoCompleteTest, EscLeavesTheBoxWithTheHighlightedEntryOrJustHidesTheList)
{
    makeAddressForm();
    showForm(form);
    focus(town);
    type("вк");
    // The first Down enters the list on Ивановка, the second moves to Петровка and writes it into
    // the box. Esc then closes the list and leaves that text.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), town);
    EXPECT_FALSE(list(form)->isVisible());
    EXPECT_EQ(town->text(), "Петровка");
    EXPECT_TRUE(form->isVisible());

    // Esc in the box hides the list and keeps the typed text; the window stays open.
    town->clear();
    type("ив");
    ASSERT_TRUE(list(form)->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(list(form)->isVisible());
    EXPECT_EQ(town->text(), "ив");
    EXPECT_EQ(QApplication::focusWidget(), town);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(AutoCompleteTest, EnterInTheBoxTakesTheEntryThenMovesOnOrKeepsTheCaretAtTheEnd)
{
    makeAddressForm();
    auto* place = new ui::editboxautocomplete(form, QStringLiteral("edtBirthPlace"));
    place->SelectHook = townQuery;
    // makeAddressForm gives the form a QGridLayout, which the cast relies on.
    static_cast<QGridLayout*>(form->layout())->addWidget(place, 2, 1);
    showForm(form);

    // The text box: the entry, and Enter moves on as ever.
    focus(town);
    type("ив");
    ASSERT_TRUE(list(form)->isVisible());
    key(Qt::Key_Return);
    EXPECT_EQ(town->text(), "Ивановка");
    EXPECT_FALSE(list(form)->isVisible());
    // The street box was created right after the town box and so follows it in the tab order.
    EXPECT_EQ(QApplication::focusWidget(), street);

    // The edit box: the entry, no new line, the caret after the text, the focus stays.
    focus(place);
    type("вк");
    ASSERT_TRUE(list(form)->isVisible());
    // This Enter is used up by taking the entry; if it also reached the editor, the text would end
    // in a new line.
    key(Qt::Key_Return);
    EXPECT_EQ(place->toPlainText(), "Ивановка");
    // Ивановка has eight letters, so the caret stands at 8 and further typing continues the entry.
    EXPECT_EQ(place->textCursor().position(), QString("Ивановка").size());
    EXPECT_EQ(QApplication::focusWidget(), place);
    EXPECT_FALSE(list(form)->isVisible());
    // With the list hidden Enter is ordinary: a new line.
    key(Qt::Key_Return);
    EXPECT_EQ(place->toPlainText(), "Ивановка\n");
}

TEST_F(AutoCompleteTest, OnlyTypingCharactersShowTheList)
{
    makeAddressForm();
    // A query that offers every town whatever was typed.
    town->SelectHook = [](const QString&) { return ui::fillAutoComplete("HB_Town", "Name", ""); };
    showForm(form);
    const struct Case
    {
        const char* text; // a character typed, or empty for the key
        Qt::Key key;
        bool shows;
    } cases[] = {
        {"ж", Qt::Key_unknown, true}, {"Q", Qt::Key_unknown, true}, {"7", Qt::Key_unknown, true},
        {".", Qt::Key_unknown, true}, {",", Qt::Key_unknown, true}, {"-", Qt::Key_unknown, true},
        {"ё", Qt::Key_unknown, true}, {"Ё", Qt::Key_unknown, true}, {"", Qt::Key_Backspace, false},
        {"", Qt::Key_Delete, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        focus(town);
        town->setText("ab");
        // Between the two letters, so that Backspace and Delete each have a character to remove.
        town->setCursorPosition(1);
        if (*c.text)
            type(QString::fromUtf8(c.text));
        else
            key(c.key);
        EXPECT_EQ(list(form)->isVisible(), c.shows);
        // The box's own flag has to agree with what is on the screen.
        EXPECT_EQ(town->ShowAutoComplete, c.shows);
    }
}

TEST_F(AutoCompleteTest, BackspaceHidesTheListAndArrowsAreOrdinaryWhileItIsHidden)
{
    makeAddressForm();
    showForm(form);
    focus(town);
    // The last letter is a Latin a, so no town matches, although "ив" alone would offer Ивановка.
    type("ивa");
    EXPECT_FALSE(list(form)->isVisible());
    key(Qt::Key_Backspace);
    EXPECT_EQ(town->text(), "ив");
    EXPECT_FALSE(list(form)->isVisible()); // the query ran, the list stays hidden
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), town);
    EXPECT_EQ(town->text(), "ив");
    // Emptying the box offers nothing.
    type("а");
    ASSERT_TRUE(list(form)->isVisible());
    // One press for each of the three letters. The last leaves an empty text, with which every
    // town begins, and still nothing may be offered.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    EXPECT_TRUE(town->text().isEmpty());
    EXPECT_FALSE(list(form)->isVisible());
}

TEST_F(AutoCompleteTest, ABoxWhoseWindowGivesNoRowsShowsNoListOfAnotherBox)
{
    makeAddressForm();
    showForm(form);
    focus(town);
    type("ив");
    ASSERT_TRUE(list(form)->isVisible());
    // Gives false without touching the shared cursor, which still holds the rows of the town box.
    // A list filled from it regardless would show Ивановка under the street box.
    street->SelectHook = [](const QString&) { return false; };
    focus(street);
    type("ив");
    EXPECT_FALSE(list(form)->isVisible());
    // No query at all: nothing offered either.
    street->SelectHook = nullptr;
    type("а");
    EXPECT_FALSE(list(form)->isVisible());
}

TEST_F(AutoCompleteTest, F2ClicksTheSiblingPickerNamedAfterTheBox)
{
    makeAddressForm();
    auto* selTown = new QToolButton(form);
    // The box's name with "txt" replaced by "sel". The form has no selStreet, so F2 in the street
    // box finds nothing to click.
    selTown->setObjectName(QStringLiteral("selTown"));
    selTown->setText(QStringLiteral("…"));
    static_cast<QGridLayout*>(form->layout())->addWidget(selTown, 0, 2);
    int clicks = 0;
    QObject::connect(selTown, &QToolButton::clicked, [&clicks] { ++clicks; });
    showForm(form);

    const struct Case
    {
        ui::textboxautocomplete* box;
        Qt::KeyboardModifiers mods;
        // Clicks expected: F2 alone works the picker, Shift+F2 does not, and a box without a
        // picker gives none.
        int clicks;
    } cases[] = {{town, Qt::NoModifier, 1}, {town, Qt::ShiftModifier, 0}, {street, Qt::NoModifier, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        clicks = 0;
        focus(c.box);
        key(Qt::Key_F2, c.mods);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_TRUE(form->isVisible());
    }
    // A box without a picker ignores F2 quietly, with no message to the user.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(AutoCompleteTest, BoxesOfOneContainerShareOneList)
{
    makeAddressForm();
    showForm(form);
    // Two boxes and one list even before anything is typed.
    EXPECT_EQ(form->findChildren<ui::lstautocomplete*>().size(), 1);
    focus(town);
    type("ив");
    ASSERT_TRUE(list(form)->isVisible());
    EXPECT_EQ(list(form)->width(), town->width());
    focus(street);
    EXPECT_FALSE(list(form)->isVisible());
    // The list is handed to the box entered as soon as it gets the focus, before any typing there.
    EXPECT_EQ(list(form)->Ref, street);
    type("пе");
    EXPECT_EQ(shown(form), QStringList{"Петровка"});
    EXPECT_EQ(form->findChildren<ui::lstautocomplete*>().size(), 1);
    // Leaving for a control without type-ahead hides it.
    auto* other = new QLineEdit(form);
    static_cast<QGridLayout*>(form->layout())->addWidget(other, 3, 1);
    // The form is already on the screen, so the new box has to be shown at once: a hidden control
    // cannot take the focus.
    other->show();
    focus(other);
    EXPECT_FALSE(list(form)->isVisible());
}

TEST_F(AutoCompleteTest, ADoubleClickTakesTheEntry)
{
    makeAddressForm();
    showForm(form);
    focus(town);
    type("вк");
    ui::lstautocomplete* l = list(form);
    ASSERT_TRUE(l->isVisible());
    // Row 1 of Ивановка, Петровка, Сивково. Its place is taken while the list is still filled,
    // because taking the entry empties it.
    const QRect second = l->visualItemRect(l->item(1));
    // visualItemRect gives coordinates of the viewport, so the clicks go there and not to the list
    // itself. A single click comes before the double one, as with a real mouse.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(town->text(), "Петровка");
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), town);
}

TEST_F(AutoCompleteTest, TheEditBoxOwnQueryTakesTheTextsBeginningWithTheText)
{
    form = new ui::oform(QStringLiteral("ofrmBirthPlaceTest"));
    auto* layout = new QVBoxLayout(form);
    auto* place = new ui::editboxautocomplete(form, QStringLiteral("edtBirthPlace"));
    // With a table name and no SelectHook the box runs its own query, and that one searches
    // prefixes only: "вк" gives nothing here but three towns through townQuery.
    place->NameTable = QStringLiteral("HB_Town");
    // Keeps the edit box low, so that the form has room left for the list.
    place->setFixedHeight(50);
    layout->addWidget(place);
    layout->addStretch();
    form->resize(360, 260);
    showForm(form);
    focus(place);
    const struct Case
    {
        const char* typed;
        QStringList expected;
    } cases[] = {{"ив", {"Ивановка"}}, {"вк", {}}, {"б", {"Берёзово"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        place->clear();
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(form), c.expected);
    }
}

TEST_F(AutoCompleteTest, NearTheBottomTheListOpensAboveTheBox)
{
    form = new ui::oform(QStringLiteral("ofrmPlaceTest"));
    form->setWindowTitle(QStringLiteral("Адрес"));
    auto* grid = new QGridLayout(form);
    auto* top = new ui::textboxautocomplete(form, QStringLiteral("txtTown"));
    top->SelectHook = townQuery;
    auto* bottom = new ui::textboxautocomplete(form, QStringLiteral("txtStreet"));
    bottom->SelectHook = townQuery;
    grid->addWidget(new QLabel(QStringLiteral("Населённый пункт"), form), 0, 0);
    grid->addWidget(top, 0, 1);
    // Pushes the street box down to the bottom edge, where the list has no room under it.
    grid->setRowStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Улица"), form), 2, 0);
    grid->addWidget(bottom, 2, 1);
    form->resize(420, 200);
    showForm(form);

    const struct Case
    {
        ui::textboxautocomplete* box;
        bool above;
    } cases[] = {{top, false}, {bottom, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        focus(c.box);
        c.box->clear();
        type("вк");
        ui::lstautocomplete* l = list(form);
        ASSERT_TRUE(l->isVisible());
        // The box and the list are both children of the form, so their coordinates can be compared
        // directly.
        const QRect box = c.box->geometry();
        EXPECT_EQ(l->x(), box.x());
        if (c.above) {
            // QRect::bottom() is the last pixel row inside the rectangle, so touching edges differ
            // by one: a list at 100 with a height of 60 has its bottom at 159, and the box must
            // begin at 160.
            EXPECT_EQ(l->geometry().bottom() + 1, box.top());
            screenshot(form, "autocomplete_list_above");
        } else {
            EXPECT_EQ(l->y(), box.bottom() + 1);
        }
        EXPECT_GE(l->y(), 0);
        EXPECT_LE(l->geometry().bottom(), form->height());
        // Opening upwards or downwards, the list offers all three towns.
        EXPECT_EQ(rowsOf(l).size(), 3);
    }
}

TEST_F(AutoCompleteTest, OnAPageTheListIsPlacedAgainstThePage)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("ofrmPageTest"));
    window->setWindowTitle(QStringLiteral("Адрес"));
    auto* outer = new QVBoxLayout(window);
    auto* tabs = new QTabWidget(window);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgAddress"));
    auto* grid = new QGridLayout(page);
    // The stretch above pushes the box to the bottom of the page.
    grid->setRowStretch(0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Населённый пункт"), page), 1, 0);
    auto* box = new ui::textboxautocomplete(page, QStringLiteral("txtTown"));
    box->SelectHook = townQuery;
    grid->addWidget(box, 1, 1);
    tabs->addTab(page, QStringLiteral("Адрес"));
    outer->addWidget(tabs);
    // Room below the page in the window: the page's bottom still decides.
    outer->addSpacing(200);
    window->resize(420, 380);
    showForm(window);
    focus(box);
    type("вк");
    ui::lstautocomplete* l = list(page);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->isVisible());
    // The list belongs to the page and not to the window. A child is clipped to its parent, so
    // below the box it would be cut off at the page's edge, however much room the window has.
    EXPECT_EQ(list(window), nullptr);
    EXPECT_EQ(l->geometry().bottom() + 1, box->geometry().top());
    screenshot(window, "autocomplete_page_above");
    // Takes the tabs, the page, the box and its list along, as all of them are its children.
    delete window;
}

} // namespace

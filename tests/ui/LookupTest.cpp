// The handbook lookup and its older form: typed names turned into keys (the chosen row of two of
// one name, letter case, blanks, the filter, deleted rows, unknown names), clearing, the pickers
// and their hand-over, the type-ahead list, and the server branch with bound values.
#include "UiTestSupport.h"

#include "core/ServerBackend.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/controls/select_old.h"
#include "ui/forms/oform.h"
#include "ui/forms/selectform.h"

#include <QGridLayout>
#include <QLabel>
#include <optional>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

// Drives real lookup controls with key presses and mouse clicks and compares the key that ends up
// in the bound field. SetUp builds a table of people and a one-row table whose IdHB_Men field is
// the target; makeForm puts a lookup into a window and hooks its after-change call to a counter. A
// typical test sets a key, types or picks a name, leaves the box, then compares key(), the text
// shown, the counter and the recorded messages. makeForm must run before setKey, which refreshes
// the lookup through look. Forms are registered by name for the whole program, so TearDown
// replaces those registered here.
struct Man
{
    qint64 id;
    QString name;
    // 0 marks a row at the top; another row's id makes that row its folder, as row 31 does with
    // parent 30.
    qint64 parent = 0;
    QString kod = QString();
};

class LookupTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        engine::Schema men;
        men.append(Field::make("Id", FieldType::Integer));
        men.append(Field::make("Name", FieldType::Character, 40));
        men.append(Field::make("Parent", FieldType::Integer));
        men.append(Field::make("Kod", FieldType::Character, 5));
        ASSERT_TRUE(db->createTable("HB_Men", men, "Сотрудники"));
        ASSERT_TRUE(db->createTag("HB_Men", "Index On Id Tag Id"));
        engine::Schema prot;
        prot.append(Field::make("Id", FieldType::Integer));
        prot.append(Field::make("IdHB_Men", FieldType::Integer));
        prot.append(Field::make("Kod", FieldType::Character, 5));
        ASSERT_TRUE(db->createTable("Protokol", prot, "Материалы"));
        for (const char* t : {"HB_Men", "Protokol"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // Ids 5 and 9 share one name, so a test can see which of them was taken. The apostrophe in
        // row 20 would end a quoted literal early if a condition were pasted together from text.
        addMen({{5, "Иванов", 0, "A1"},
                {9, "Иванов", 0, "A2"},
                {12, "Петров", 0, "B1"},
                {14, "Сидоров", 0, "C1"},
                {20, "Д'Артаньян", 0, "D1"}});
        // The one target row starts with key 12 and code B1, which both belong to Петров, so
        // either field can serve as the lookup's target.
        ASSERT_TRUE(protokol()->appendRows({{Value::integer(1), Value::integer(12), Value::text("B1")}}));
        protokol()->goTop();
    }
    void TearDown() override
    {
        // The real grid picker again, and for the handbook windows stand-ins that answer as an
        // unbuilt window does, so that no later test reaches this fixture.
        ui::registerPickerForms();
        for (const char* f : {"HandBook", "HandBookTree", "HB", "SelectOrgan"})
            ui::registerForm(QString::fromLatin1(f), QString(), [](const ui::FormArgs&) {
                core::ui().message(ui::kNotImplemented, QStringLiteral("Внимание"), core::Icon::Information);
                return QVariant();
            });
        // The server object lives on the stack of its test, so the pointer to it must not stay
        // behind for the next one.
        core::setServerBackend(nullptr);
        UiTest::TearDown();
    }

    // Appends in the order given, which the type-ahead test expects to see again in the list. A
    // failed ASSERT leaves only this helper, not the calling test.
    void addMen(const QVector<Man>& rows)
    {
        QVector<QVector<Value>> out;
        for (const Man& m : rows)
            out.append(
                {Value::integer(m.id), Value::text(m.name), Value::integer(m.parent), Value::text(m.kod)});
        ASSERT_TRUE(men()->appendRows(out)) << men()->lastError().toStdString();
        men()->goTop();
    }
    engine::Alias* men() { return core::session().alias("HB_Men"); }
    engine::Alias* protokol() { return core::session().alias("Protokol"); }
    Value key() { return protokol()->field("IdHB_Men"); }
    // Writes the field directly, past the lookup, so without the Refresh the box would go on
    // showing the old name.
    void setKey(qint64 k)
    {
        ASSERT_TRUE(protokol()->setField("IdHB_Men", Value::integer(k)));
        look->Refresh();
    }

    // A window with the lookup of an officer and a box after it to leave to.
    template <class L = ui::select> L* makeForm(const QString& caption = QStringLiteral("Сотрудник"))
    {
        form = new ui::oform(QStringLiteral("ofrmLookupTest"));
        form->setWindowTitle(QStringLiteral("Проверка справочника"));
        auto* grid = new QGridLayout(form);
        L* l = new L(form, QStringLiteral("selMen"));
        // The stored key lives in Field_In, is matched against Field_Out in Table_Out, and the
        // text comes from Field_Show: key 12 shows as Петров. All of it is set before Init.
        l->Table_Out = "HB_Men";
        l->Field_In = "Protokol.IdHB_Men";
        l->Field_Out = "Id";
        l->Field_Show = "!Name";
        l->setCaption(caption);
        l->AfterChangeHook = [this, l] {
            ++afterChange;
            oldAtChange = l->OldValue;
        };
        grid->addWidget(l, 0, 0);
        next = new ui::read_textbox(form, QStringLiteral("txtNext"));
        grid->addWidget(next, 1, 0);
        grid->setRowStretch(2, 1);
        form->resize(420, 260);
        look = l;
        l->Init();
        form->show();
        // QApplication::focusWidget() needs an active window, and the tests of refused names
        // compare it.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return l;
    }
    ui::selecttextbox* box() { return look->txtShow; }
    // Types into the emptied box as the keyboard does.
    void typeInto(const QString& text)
    {
        box()->setFocus();
        QCoreApplication::processEvents();
        // Selecting everything and pressing Backspace once empties the box whatever its length, so
        // passing an empty text means emptying the box by keyboard.
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Backspace);
        typeText(box(), text);
    }
    // Leaving by Tab starts the look-up of the typed text. After a refusal the focus is in the box
    // again, so the box need not have been left when this returns.
    void leave()
    {
        QTest::keyClick(box(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ui::selectlist* list() { return form->findChild<ui::selectlist*>("lstAutoComplete"); }
    // No list, a hidden list and a list without rows all give an empty result, so emptiness means
    // that the user is offered nothing.
    QStringList listRows()
    {
        QStringList out;
        if (!list() || !list()->isVisible()) return out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }

    // A handbook picker that records its arguments and, when told a key, takes that row as the
    // handbook window does: the row becomes current and goes to the receiver.
    void fakeHandBook(const QString& formName, std::optional<qint64> choose)
    {
        // The lambda keeps its own copies of choose and formName, since it runs after this call
        // has returned, when the lookup opens the picker.
        ui::registerForm(formName, "ofrm" + formName, [this, choose, formName](const ui::FormArgs& a) {
            pickerArgs = a;
            ++pickerOpened;
            if (choose) {
                engine::Alias* hb = men();
                // The move to the row matters for the record number below: with two rows named
                // Иванов, only recNo() tells 9 from 5.
                EXPECT_TRUE(hb->locate("Id = ?", {Value::integer(*choose)}));
                // The receiver sits at index 3 of the arguments for HandBook and at index 2
                // otherwise, which covers HandBookTree.
                ui::deliverPick(a.value(formName == "HandBook" ? 3 : 2), hb->field("Name").toString(),
                                hb->recNo());
            }
            return QVariant();
        });
    }

    ui::oform* form = nullptr;
    ui::select* look = nullptr;
    ui::read_textbox* next = nullptr;
    int afterChange = 0;
    Value oldAtChange; // the lookup's OldValue as AfterChange saw it
    int pickerOpened = 0;
    ui::FormArgs pickerArgs;
};

TEST_F(LookupTest, OfTwoRowsOfOneNameTheChosenRowIsStored)
{
    makeForm();
    fakeHandBook("HandBook", 9);
    enum How { Typed, ListSecond, ListFirst, ClickSecond, Picker };
    struct Case
    {
        How how;
        qint64 expected;
    } cases[] = {{Typed, 5}, {ListSecond, 9}, {ListFirst, 5}, {ClickSecond, 9}, {Picker, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.how));
        // Starting from 12 makes each case a real change, because neither 5 nor 9 equals it, and
        // gives the old value compared below.
        setKey(12);
        afterChange = 0;
        switch (c.how) {
        // Typed text carries no row, so of the two equal names the first one, id 5, is taken.
        case Typed:
            typeInto("Иванов");
            leave();
            break;
        case ListSecond:
        case ListFirst:
            typeInto("Ив");
            ASSERT_EQ(listRows(), QStringList({"Иванов", "Иванов"}));
            // One Down reaches the first row (5), two reach the second (9). The box already shows
            // the row's text before Return confirms it.
            QTest::keyClick(box(), Qt::Key_Down);
            if (c.how == ListSecond) QTest::keyClick(box(), Qt::Key_Down);
            EXPECT_EQ(box()->text(), "Иванов");
            QTest::keyClick(box(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(listRows().isEmpty());
            break;
        case ClickSecond: {
            typeInto("ив");
            ASSERT_EQ(listRows().size(), 2);
            // visualItemRect gives viewport coordinates, so the click must go to the viewport and
            // not to the list itself.
            const QRect r = list()->visualItemRect(list()->item(1));
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        case Picker:
            QTest::mouseClick(look->imgSelect, Qt::LeftButton);
            break;
        }
        EXPECT_EQ(key().toInt(), c.expected);
        EXPECT_EQ(box()->text(), "Иванов");
        EXPECT_EQ(afterChange, 1);
        EXPECT_EQ(oldAtChange.toInt(), 12);
    }
    // ui with a dot is the recorder inherited from the base class, ui:: the namespace of the
    // controls. The loop does not clear the messages, so this covers all five ways.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
}

// An exact match wins; failing that, a match in another letter case counts only if it is the sole
// one. So иванов is refused, though Иванов typed exactly takes the first of the two rows.
TEST_F(LookupTest, TypedNamesAreMatchedExactlyThenByTheOneRowOfThatNameInAnyCase)
{
    makeForm();
    struct Case
    {
        QString typed;
        std::optional<qint64> expected;
        QString shown;
    } cases[] = {
        {"Петров", 12, "Петров"},           {"петров", 12, "Петров"},
        {"СИДОРОВ", 14, "Сидоров"},         {"   Петров  ", 12, "Петров"},
        {"Д'Артаньян", 20, "Д'Артаньян"},   {"д'артаньян", 20, "Д'Артаньян"},
        {"иванов", std::nullopt, "иванов"}, // two rows of that name: which one is not for us to guess
        {"Петр", std::nullopt, "Петр"},     {"x' OR 1=1 --", std::nullopt, "x' OR 1=1 --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // No accepted case expects 5, so a name that is found changes the key and must run the
        // hook once.
        setKey(5);
        ui.messages.clear();
        ui.titles.clear();
        afterChange = 0;
        typeInto(c.typed);
        leave();
        if (c.expected) {
            EXPECT_EQ(key().toInt(), *c.expected);
            EXPECT_EQ(afterChange, 1);
            EXPECT_TRUE(ui.messages.isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), next);
        } else {
            EXPECT_EQ(key().toInt(), 5);
            EXPECT_EQ(afterChange, 0);
            EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
            EXPECT_EQ(ui.titles, QStringList{"Ошибка"});
            EXPECT_EQ(QApplication::focusWidget(), box()); // the focus is kept, the text as typed
        }
        EXPECT_EQ(box()->text(), c.shown);
        // A refused text is still in the box, so the focus is moved away and Refresh puts the
        // stored name back. Messages raised by this are cleared at the head of the next round.
        next->setFocus();
        QCoreApplication::processEvents();
        look->Refresh();
    }
}

// Сидоров is shut out by the filter and Д'Артаньян by deletion, and both must be refused in either
// setting of the deleted-rows switch.
TEST_F(LookupTest, TheFilterAndDeletedRowsLimitWhatIsAcceptedAndOffered)
{
    ui::select* l = makeForm();
    l->Filtr = "!Id <> 14";
    l->MessageNotFound = "Не известный пользователь";
    ASSERT_TRUE(men()->locate("Id = 20"));
    ASSERT_TRUE(men()->deleteRow());
    ASSERT_EQ(men()->commit(), engine::CommitResult::Ok);
    for (bool showDeleted : {true, false}) {
        // The setting governs display only: with true the name of key 20 is shown, with false the
        // box is empty, while typing that name fails both times.
        core::session().setShowDeleted(showDeleted);
        // A stored key of a deleted row shows only while deleted rows are shown.
        setKey(20);
        EXPECT_EQ(box()->text(), showDeleted ? "Д'Артаньян" : "");
        for (const QString& name : {QStringLiteral("Сидоров"), QStringLiteral("Д'Артаньян")}) {
            SCOPED_TRACE(name.toStdString());
            setKey(12);
            ui.messages.clear();
            // The first two letters are typed alone to look at the list, since a name refused on
            // leaving could still have been offered during typing.
            typeInto(name.left(2));
            EXPECT_TRUE(listRows().isEmpty());
            typeText(box(), name.mid(2));
            leave();
            EXPECT_EQ(ui.messages, QStringList{"Не известный пользователь"});
            EXPECT_EQ(key().toInt(), 12);
            next->setFocus();
            QCoreApplication::processEvents();
        }
    }
}

// Targets are emptied by keyboard or by the picture and must end with a value of their own type:
// integer 0, empty text or a null date.
TEST_F(LookupTest, EmptyingTheBoxOrTheErasePictureStoresTheEmptyValueOfTheKeysType)
{
    ui::select* l = makeForm();
    QDate day;
    struct Case
    {
        const char* name;
        std::function<void()> configure; // the target, and a set key in it
        Value expectedEmpty;
        std::function<Value()> stored;
        bool byText = true; // a key without a row shows no text, so there is nothing to empty
    } cases[] = {
        {"numeric field", [this] { ASSERT_TRUE(protokol()->setField("IdHB_Men", Value::integer(12))); },
         Value::integer(0), [this] { return key(); }},
        {"text field",
         [this, l] {
             l->Field_In = "Protokol.Kod";
             l->Field_Out = "Kod";
             ASSERT_TRUE(protokol()->setField("Kod", Value::text("B1")));
         },
         Value::text(""), [this] { return protokol()->field("Kod"); }},
        {"window property",
         [this, l] {
             l->Field_In = "IdMen";
             l->Field_Out = "Id";
             l->Store_Type = "Variable";
             form->setProperty("IdMen", 9);
         },
         Value::integer(0), [this] { return Value::integer(form->property("IdMen").toLongLong()); }},
        {"date variable",
         [l, &day] {
             day = QDate(2024, 3, 1);
             l->setTarget(ui::Binding::custom([&day] { return Value::date(day); },
                                              [&day](const Value& v) {
                                                  day = v.toDate();
                                                  return true;
                                              },
                                              FieldType::Date));
         },
         Value::date(QDate()), [&day] { return Value::date(day); }, false},
    };
    // The order of the cases matters: their settings stay on the one lookup, so Store_Type and the
    // custom target must not come before the plain fields.
    for (const Case& c : cases) {
        for (bool byPicture : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byPicture ? " picture" : " emptied"));
            if (!byPicture && !c.byText) continue;
            // Runs before each way of emptying, because the way before it has just emptied the
            // target. Init then takes up the changed settings and the new key.
            c.configure();
            l->Init();
            const Value before = c.stored();
            // A target that is empty from the start would make the comparisons below meaningless.
            ASSERT_FALSE(before == c.expectedEmpty);
            afterChange = 0;
            if (byPicture) {
                QTest::mouseClick(l->imgErase, Qt::LeftButton);
            } else {
                typeInto("");
                leave();
            }
            EXPECT_TRUE(c.stored() == c.expectedEmpty) << c.stored().toDisplay().toStdString();
            EXPECT_EQ(c.stored().kind(), c.expectedEmpty.kind());
            EXPECT_EQ(afterChange, 1);
            EXPECT_TRUE(oldAtChange == before);
            EXPECT_EQ(box()->text(), "");
        }
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
}

// A pick can end without a choice silently or with a message from the form itself; the lookup must
// add none of its own.
TEST_F(LookupTest, ACancelledOrRefusedPickKeepsTheKeyAndRunsNoAfterChange)
{
    makeForm();
    struct Case
    {
        const char* name;
        std::function<void()> install;
        QStringList messages;
    } cases[] = {
        {"cancelled", [this] { fakeHandBook("HandBook", std::nullopt); }, {}},
        {"refused",
         [this] {
             ui::registerForm("HandBook", "ofrmHB_Men", [this](const ui::FormArgs&) {
                 ++pickerOpened;
                 core::ui().message("Форма уже открыта", "Ошибка", core::Icon::Stop);
                 return QVariant();
             });
         },
         {"Форма уже открыта"}},
    };
    for (const Case& c : cases) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byKey ? " F2" : " picture"));
            c.install();
            setKey(12);
            afterChange = 0;
            pickerOpened = 0;
            ui.messages.clear();
            // Text typed before the pick does not survive it: the box shows the stored key.
            typeInto("Сид");
            if (byKey)
                QTest::keyClick(box(), Qt::Key_F2);
            else
                QTest::mouseClick(look->imgSelect, Qt::LeftButton);
            EXPECT_EQ(pickerOpened, 1);
            EXPECT_EQ(key().toInt(), 12);
            EXPECT_EQ(afterChange, 0);
            EXPECT_EQ(box()->text(), "Петров");
            EXPECT_EQ(ui.messages, c.messages);
            // Leaving the box once more must find nothing to look up, so key and counter stay as
            // they were.
            leave();
            EXPECT_EQ(key().toInt(), 12);
            EXPECT_EQ(afterChange, 0);
        }
    }
}

TEST_F(LookupTest, TheHandbookPickersAreOpenedWithTheLookupsSettings)
{
    ui::select* l = makeForm();
    setKey(12);
    struct Case
    {
        QString formName;
        QList<QVariant> expected; // the receiver is checked apart
        int receiverAt;
    } cases[] = {
        {"HandBook", {"HB_Men", QVariant(), QVariant(), QVariant(), "Name", 12}, 3},
        {"HandBookTree", {12, "HB_Men", QVariant(), "Name"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName.toStdString());
        // Form_Name decides both which form opens and how its arguments are laid out. The leading
        // exclamation mark of Field_Show is dropped on the way: !Name arrives as Name.
        l->Form_Name = c.formName;
        fakeHandBook(c.formName, 14);
        afterChange = 0;
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key_F2);
        ASSERT_EQ(pickerArgs.size(), c.expected.size());
        // Arguments are compared as text, so an unset one equals QVariant() through two empty
        // strings.
        for (int i = 0; i < c.expected.size(); ++i) {
            if (i == c.receiverAt)
                EXPECT_EQ(pickerArgs.at(i).value<QObject*>(), box());
            else
                EXPECT_EQ(pickerArgs.at(i).toString(), c.expected.at(i).toString()) << i;
        }
        EXPECT_EQ(key().toInt(), 14);
        EXPECT_EQ(box()->text(), "Сидоров");
        EXPECT_EQ(afterChange, 1);
        // Back to 12, because the second case expects that key among its arguments.
        setKey(12);
    }
}

TEST_F(LookupTest, ThePickersValueAloneIsTakenAsTypedWhenItNamesNoRow)
{
    makeForm();
    // A picker that hands over only a name (no record number): the name is looked up as typed.
    ui::registerForm("HandBook", "ofrmHB_Men", [](const ui::FormArgs& a) {
        ui::deliverPick(a.value(3), QStringLiteral("Сидоров"));
        return QVariant();
    });
    setKey(12);
    QTest::mouseClick(look->imgSelect, Qt::LeftButton);
    EXPECT_EQ(key().toInt(), 14);
    EXPECT_EQ(afterChange, 1);
}

// Row 30 is the parent of 31 and so a folder; the tree form leaves it out, while HandBook offers
// it like the others.
TEST_F(LookupTest, TheTypeAheadListOffersBeginningsThenContainedTextAndOnlyLeavesOfATree)
{
    ui::select* l = makeForm();
    addMen({{30, "Отдел кадров", 0}, {31, "Отделение связи", 30}, {32, "Отдел учёта", 0}});
    struct Case
    {
        QString formName;
        QString typed;
        QStringList offered;
    } cases[] = {
        {"HandBook", "пе", {"Петров"}},
        {"HandBook", "ОВ", {"Иванов", "Иванов", "Петров", "Сидоров", "Отдел кадров"}},
        {"HandBook", "отдел", {"Отдел кадров", "Отделение связи", "Отдел учёта"}},
        {"HandBookTree", "отдел", {"Отделение связи", "Отдел учёта"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.formName + " " + c.typed).toStdString());
        l->Form_Name = c.formName;
        // For ОВ no name begins with the letters, so the contained matches come in table order;
        // Отделение связи and Отдел учёта lack them.
        typeInto(c.typed);
        EXPECT_EQ(listRows(), c.offered);
        QTest::keyClick(box(), Qt::Key_Escape);
        EXPECT_TRUE(listRows().isEmpty());
        EXPECT_TRUE(form->isVisible()); // Esc closed the list, not the window
    }
    typeInto("ъъ");
    EXPECT_TRUE(listRows().isEmpty());
    // A folder of a tree is not accepted by name either: the tree picker would refuse it.
    l->Form_Name = "HandBookTree";
    ui.messages.clear();
    typeInto("Отдел кадров");
    leave();
    EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
}

TEST_F(LookupTest, TheLayoutRunsFromTheRightErasePickBox)
{
    ui::select* l = makeForm();
    setKey(12);
    EXPECT_TRUE(l->lblCaption->isVisible());
    const int label = l->lblCaption->geometry().right();
    const int boxLeft = box()->geometry().left(), boxRight = box()->geometry().right();
    const int pick = l->imgSelect->geometry().left(), erase = l->imgErase->geometry().left();
    EXPECT_LT(label, boxLeft);
    EXPECT_LT(boxRight, pick);
    EXPECT_LT(pick, erase);
    EXPECT_LE(l->imgErase->geometry().right(), l->width());
    // A picture that takes no focus leaves it in the box on a click, so the click does not set off
    // the look-up done on leaving.
    EXPECT_EQ(l->imgErase->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(l->imgSelect->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box()->text(), "Петров");
    screenshot(form, "lookup");
    typeInto("ов");
    EXPECT_EQ(listRows().size(), 4);
    // The list lies in window coordinates, the box in those of its parent, so mapTo brings them
    // together.
    EXPECT_GE(list()->geometry().top(), box()->mapTo(form, QPoint(0, box()->height())).y());
    screenshot(form, "lookup_typeahead");
    // Near the bottom of the window the list opens above the control.
    auto* grid = static_cast<QGridLayout*>(form->layout());
    grid->removeWidget(l);
    grid->addWidget(l, 0, 0, Qt::AlignBottom);
    // The free height moves from the empty row to the lookup's row. With AlignBottom this pushes
    // the control down to just above txtNext, and a window 150 high leaves too little room below
    // for four rows.
    grid->setRowStretch(2, 0);
    grid->setRowStretch(0, 1);
    form->resize(420, 150);
    QCoreApplication::processEvents();
    typeInto("ов");
    ASSERT_EQ(listRows().size(), 4);
    EXPECT_LE(list()->geometry().bottom(), l->mapTo(form, QPoint(0, 0)).y());
    screenshot(form, "lookup_typeahead_above");
}

// This picker stores the key itself, so a choice shows only in the changed key, and the hook must
// run only then.
TEST_F(LookupTest, TheOlderLookupStoresTypedNamesAndOpensTheGridPicker)
{
    ui::select_forsave* l = makeForm<ui::select_forsave>();
    setKey(12);
    // Empty, yet F2 opens SelectForm: that is the form used when no name is given.
    EXPECT_EQ(l->Form_Name, "");
    // Typing: a known name is stored, an unknown one refused with the focus kept; no list.
    typeInto("Сидоров");
    EXPECT_FALSE(list() && list()->isVisible());
    leave();
    EXPECT_EQ(key().toInt(), 14);
    typeInto("Никто");
    leave();
    EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
    EXPECT_EQ(QApplication::focusWidget(), box());
    // Puts Сидоров back in place of the refused text, so the picks below start from key 14 and its
    // name.
    l->Refresh();
    // F2: the grid picker with the twelve values; it writes the key itself.
    l->Field_Select = "Id,Name";
    l->Form_Field_Show = "!Name";
    l->Field_Index = "Name";
    l->Form_Column_Length = "400,";
    l->Form_Header_Caption = "Фамилия";
    // Cancelled comes first so that the second round still starts from 14, the key expected as the
    // first argument in both.
    for (std::optional<qint64> choice : {std::optional<qint64>(), std::optional<qint64>(5)}) {
        SCOPED_TRACE(choice ? "chosen" : "cancelled");
        ui::registerForm("SelectForm", "ofrmSelectForm", [this, choice](const ui::FormArgs& a) {
            pickerArgs = a;
            if (choice) {
                const QString target = a.value(2).toString();
                EXPECT_EQ(target, "Protokol.IdHB_Men");
                // The lookup is not told of this write; the value returned is the same invalid one
                // as on a cancel.
                protokol()->setField("IdHB_Men", Value::integer(*choice));
            }
            return QVariant();
        });
        afterChange = 0;
        QTest::keyClick(box(), Qt::Key_F2);
        // The first nine values go to a named form as well; the last three, here the column
        // widths, the header and an empty text, are extra for SelectForm.
        const QStringList expected{
            "14",   "HB_Men", "Protokol.IdHB_Men", "Id", "Id,Name", "!Name", "Field", "",
            "Name", "400,",   "Фамилия",           ""};
        QStringList got;
        for (const QVariant& v : pickerArgs)
            got << v.toString();
        EXPECT_EQ(got, expected);
        EXPECT_EQ(key().toInt(), choice ? 5 : 14);
        EXPECT_EQ(afterChange, choice ? 1 : 0);
        EXPECT_EQ(box()->text(), choice ? "Иванов" : "Сидоров");
    }
    // Another form named: the first nine values only.
    l->Form_Name = "SelectOrgan";
    ui::registerForm("SelectOrgan", "ofrmSelectOrgan", [this](const ui::FormArgs& a) {
        pickerArgs = a;
        return QVariant();
    });
    QTest::keyClick(box(), Qt::Key_F2);
    EXPECT_EQ(pickerArgs.size(), 9);
    screenshot(form, "lookup_older");
}

// A server that knows a few officers and records every query it is given.
class FakeServer : public core::ServerBackend
{
  public:
    // Tells two kinds of query apart by a piece of their text: key to name, and name to keys. Any
    // other query succeeds with no rows, as does one for an unknown key or name.
    bool query(const QString& sql, const QVector<Value>& params, core::ServerResult* out) override
    {
        queries << sql;
        for (const Value& p : params)
            values << p.toDisplay();
        out->rows.clear();
        if (sql.contains("WHERE Id = ?")) {
            if (names.contains(params.value(0).toInt()))
                out->rows.append({Value::text(names[params.value(0).toInt()])});
        } else if (sql.contains("AND RTRIM(")) {
            for (auto it = names.begin(); it != names.end(); ++it)
                if (it.value() == params.value(0).toString()) out->rows.append({Value::integer(it.key())});
        }
        return true;
    }
    bool execute(const QString&, const QVector<Value>&) override { return true; }
    QString lastError() const override { return {}; }
    // Neither key exists in the fixture's HB_Men, so a name shown for one of them can only have
    // come from here.
    QMap<qint64, QString> names{{7, "O'Brien"}, {33, "Смит"}};
    QStringList queries, values;
};

TEST_F(LookupTest, OnTheServerTypedTextIsABoundValueAndTheServerPickerLeavesAKeyOnlyOnAChoice)
{
    FakeServer server;
    core::setServerBackend(&server);
    core::globals().pcServer = "Oracle";
    core::globals().pcOwner = "KDN.";
    core::globals().pnConnect = 1;
    makeForm();
    setKey(33);
    EXPECT_EQ(box()->text(), "Смит");
    // The quote would end a string literal if the name were put into the SQL text; as a parameter
    // it passes unchanged.
    typeInto("O'Brien");
    leave();
    EXPECT_EQ(key().toInt(), 7);
    EXPECT_EQ(box()->text(), "O'Brien");
    // Covers each query since the window was made, not just the last one. KDN. is the owner set
    // above, which has to stand before the table name.
    for (const QString& q : std::as_const(server.queries)) {
        EXPECT_FALSE(q.contains("Brien")) << q.toStdString();
        EXPECT_TRUE(q.contains("KDN.HB_Men")) << q.toStdString();
    }
    EXPECT_TRUE(server.values.contains("O'Brien"));

    // HB answers through pnIdHB; a refusal leaves an earlier answer there, which is not taken.
    struct Case
    {
        const char* name;
        std::optional<double> answer;
        qint64 expected;
        int after;
    } cases[] = {{"chosen", 33, 33, 1}, {"refused", std::nullopt, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setKey(7);
        // 99 is neither the old key 7 nor the chosen 33, so taking it over by mistake would show
        // in the key.
        core::globals().pnIdHB = 99; // an earlier pick elsewhere
        afterChange = 0;
        ui::registerForm("HB", "hbHB_Men", [&c, this](const ui::FormArgs& a) {
            pickerArgs = a;
            if (c.answer) core::globals().pnIdHB = *c.answer;
            return QVariant();
        });
        QTest::mouseClick(look->imgSelect, Qt::LeftButton);
        EXPECT_EQ(pickerArgs.value(0).toString(), "HB_Men");
        EXPECT_EQ(pickerArgs.value(1).toInt(), 7);
        EXPECT_EQ(key().toInt(), c.expected);
        EXPECT_EQ(afterChange, c.after);
    }
}

} // namespace

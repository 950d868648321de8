// The lookup combo box: its private copy of the handbook (one per control, read again after the
// handbook changed, here or at another workstation), typed and picked rows, refused text,
// clearing by Ctrl+Del or an emptied box, the questions of ShowWarning and Esc.
#include "UiTestSupport.h"

#include "ui/controls/cbo.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/oform.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

// Fixture with a handbook, HB_Men, and a table, Protokol, whose IdHB_Men field the combo boxes
// write to. Tests build the window with makeForm(), set a starting key with setKey(), act through
// typeInto() and leave(), and then compare key(), the shown text and the count of AfterValidHook
// calls.
class CboTest : public UiTest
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
        men.append(Field::make("Type", FieldType::Integer));
        ASSERT_TRUE(db->createTable("HB_Men", men, "Сотрудники"));
        ASSERT_TRUE(db->createTag("HB_Men", "Index On Id Tag Id"));
        engine::Schema prot;
        prot.append(Field::make("Id", FieldType::Integer));
        prot.append(Field::make("IdHB_Men", FieldType::Integer));
        ASSERT_TRUE(db->createTable("Protokol", prot, "Материалы"));
        // Both tables are opened with row buffering, which holds a changed row until it is
        // committed; the test that deletes a handbook row therefore calls commit() itself.
        for (const char* t : {"HB_Men", "Protokol"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // "Иванов" is there twice on purpose, as 5 and 9, to test names that do not identify one
        // row. Ids differ from positions, so a key of 12 and a combo value of 3 both mean "Петров"
        // and cannot be confused.
        addMen({{5, "Иванов"}, {9, "Иванов"}, {12, "Петров"}, {14, "Сидоров"}});
        ASSERT_TRUE(protokol()->appendRows({{Value::integer(1), Value::integer(12)}}));
        protokol()->goTop();
    }

    // The default type 1 passes the combo's filter; passing another type adds a row that must not
    // be offered.
    void addMen(const QVector<QPair<qint64, QString>>& rows, qint64 type = 1)
    {
        QVector<QVector<Value>> out;
        for (const auto& [id, name] : rows)
            out.append({Value::integer(id), Value::text(name), Value::integer(type)});
        ASSERT_TRUE(men()->appendRows(out)) << men()->lastError().toStdString();
        men()->goTop();
    }
    engine::Alias* men() { return core::session().alias("HB_Men"); }
    engine::Alias* protokol() { return core::session().alias("Protokol"); }
    Value key() { return protokol()->field("IdHB_Men"); }
    // Writes the field behind the combo's back, so Refresh() is needed to make its text and value
    // follow. Cases in a loop use this to start from a known row.
    void setKey(qint64 k)
    {
        ASSERT_TRUE(protokol()->setField("IdHB_Men", Value::integer(k)));
        combo->Refresh();
    }

    // Sets the properties but does not call Init(), which gives a test the chance to change them
    // first, as the one with the window property does.
    ui::cbo* makeCombo(const QString& name, int row)
    {
        auto* c = new ui::cbo(form, name);
        c->Dbf_Out = "HB_Men";
        c->Field_Select = "Id,Name";
        c->Field_Show = "!Name";
        // The Id of the chosen row is what gets stored in the field named by Field_In; the name is
        // just what the user sees.
        c->Field_Out = "Id";
        c->Field_In = "Protokol.IdHB_Men";
        c->Filter = "!Type = 1";
        // The counter is shared by the combos made here, so tests that check it work with one
        // combo.
        c->AfterValidHook = [this] { ++afterValid; };
        auto* label = new QLabel(QStringLiteral("Инспектор %1").arg(row + 1), form);
        grid->addWidget(label, row, 0);
        grid->addWidget(c, row, 1);
        return c;
    }
    void makeForm(bool second = false)
    {
        form = new ui::oform(QStringLiteral("ofrmCboTest"));
        form->setWindowTitle(QStringLiteral("Проверка списка"));
        grid = new QGridLayout(form);
        combo = makeCombo(QStringLiteral("cboMen"), 0);
        if (second) other = makeCombo(QStringLiteral("cboMen2"), 1);
        // A second place for the focus to go: the combo checks typed text when it is left, and
        // leave() moves here.
        next = new ui::read_textbox(form, QStringLiteral("txtNext"));
        grid->addWidget(next, 2, 0, 1, 2);
        grid->setRowStretch(3, 1);
        grid->setColumnStretch(1, 1);
        // Comes after the properties have been set and before the window is shown.
        combo->Init();
        if (other) other->Init();
        form->resize(380, 200);
        form->show();
        // Focus checks depend on an active window, so it is activated explicitly and the resulting
        // events are run before the test goes on.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }
    QStringList offered()
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // The old text is selected and removed with Backspace before typing, so typeInto("") leaves an
    // emptied box, which is how one of the clearing cases is made.
    void typeInto(const QString& text)
    {
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(form); // back from a drop-down list
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo, Qt::Key_Backspace);
        typeText(combo, text);
    }
    void leave()
    {
        // Moving the focus makes the combo validate its text. Events are run twice so that
        // follow-up work, such as a refused text taking the focus back, is done before the checks.
        next->setFocus();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ui::oform* form = nullptr;
    QGridLayout* grid = nullptr;
    ui::cbo* combo = nullptr;
    ui::cbo* other = nullptr;
    ui::read_textbox* next = nullptr;
    int afterValid = 0;
};

TEST_F(CboTest, EachComboBoxHasAPrivateCopyOfItsOwnThatLivesWithIt)
{
    makeForm(true);
    EXPECT_NE(combo->NameSelect, other->NameSelect);
    for (ui::cbo* c : {combo, other}) {
        EXPECT_TRUE(c->NameSelect.startsWith("cbo_"));
        // The prefix "cbo_" takes four characters, leaving eight that tell one copy from another.
        EXPECT_EQ(c->NameSelect.size(), 12);
        engine::Alias* copy = core::session().alias(c->NameSelect);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isCursor());
        EXPECT_EQ(copy->count(), 4);
    }
    EXPECT_EQ(offered(), QStringList({"Иванов", "Иванов", "Петров", "Сидоров"}));
    EXPECT_EQ(combo->currentText(), "Петров");
    // The value is the position in the list counted from 1, not the key: "Петров" with Id 12 is
    // the third row.
    EXPECT_EQ(combo->Value(), 3);
    EXPECT_EQ(combo->OldValue, 3);
    screenshot(form, "cbo");
    // The name has to be saved before the control is deleted, since it is needed afterwards to
    // show that the copy went with it.
    const QString name = other->NameSelect;
    delete other;
    other = nullptr;
    EXPECT_EQ(core::session().alias(name), nullptr);
}

TEST_F(CboTest, TypedTextMustNameARow)
{
    makeForm();
    struct Case
    {
        QString typed;
        // No value means that the text must be refused and the key must stay at 12.
        std::optional<qint64> expected;
        QString shown;
    } cases[] = {
        {"Сидоров", 14, "Сидоров"},         {"  Сидоров ", 14, "Сидоров"},
        {"сидоров", 14, "Сидоров"},         {"Иванов", 5, "Иванов"},
        {"иванов", std::nullopt, "иванов"}, // two rows: not guessed
        {"Кто-то", std::nullopt, "Кто-то"}, {"x' OR 1=1 --", std::nullopt, "x' OR 1=1 --"},
    };
    // An exact "Иванов" takes the first such row, 5. In lower case, "сидоров" still fits a single
    // row and gives 14, but "иванов" fits both 5 and 9 and is refused. The text with a quote in it
    // is treated as a name like the others, and no row has it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Starting from 12, which none of the accepted cases expects, shows that the stored key
        // really changed.
        setKey(12);
        ui.messages.clear();
        ui.titles.clear();
        afterValid = 0;
        typeInto(c.typed);
        leave();
        if (c.expected) {
            EXPECT_EQ(key().toInt(), *c.expected);
            EXPECT_EQ(afterValid, 1);
            EXPECT_TRUE(ui.messages.isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), next);
        } else {
            EXPECT_EQ(key().toInt(), 12);
            EXPECT_EQ(afterValid, 0);
            EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
            EXPECT_EQ(ui.titles, QStringList{"Внимание"});
            // The refusal must keep the user in the box, with one message and no call of the hook.
            EXPECT_TRUE(combo->hasFocus()); // kept, with the text as typed
        }
        EXPECT_EQ(combo->currentText(), c.shown);
        // Esc brings back the stored row's text.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Escape);
        // After a refusal the stored row is still 12, so Esc replaces the typed text with
        // "Петров"; after an accepted text it shows the handbook's spelling.
        EXPECT_EQ(combo->currentText(), c.expected ? c.shown : QStringLiteral("Петров"));
        // Esc in the combo is used up by restoring the text and must not close the window as well.
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(CboTest, ThePickedEntryIsStoredEvenWhenAnotherRowHasItsName)
{
    makeForm();
    setKey(12);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F2);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    screenshot(view->window(), "cbo_open");
    // Index 1 is the second "Иванов", Id 9. Looking the name up would give 5, so a 9 proves that
    // the picked row itself was used.
    const QRect r = view->visualRect(view->model()->index(1, 0));
    // The click goes to the viewport because visualRect() returns coordinates relative to it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(key().toInt(), 9);
    EXPECT_EQ(combo->Value(), 2);
    EXPECT_EQ(afterValid, 1);
    leave();
    EXPECT_EQ(key().toInt(), 9); // leaving does not look the name up again
    EXPECT_EQ(afterValid, 1);
}

TEST_F(CboTest, TheCopyIsReadAgainAfterTheHandbookChanged)
{
    makeForm(true);
    const QString copyName = combo->NameSelect;
    // The changes add up, so each list of names starts from the previous one and the cases cannot
    // be reordered. New rows appear at the end, in the order they were added and not by name.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QStringList offered;
    } cases[] = {
        {"row added here",
         [this] {
             addMen({{20, "Кузнецов"}});
         },
         {"Иванов", "Иванов", "Петров", "Сидоров", "Кузнецов"}},
        {"row deleted here",
         [this] {
             ASSERT_TRUE(men()->locate("Id = 14"));
             ASSERT_TRUE(men()->deleteRow());
             ASSERT_EQ(men()->commit(), engine::CommitResult::Ok);
         },
         {"Иванов", "Иванов", "Петров", "Кузнецов"}},
        {"row outside the filter",
         [this] {
             // Type 2 does not pass the filter, so the handbook grows while the offered list stays
             // the same.
             addMen({{21, "Смирнов"}}, 2);
         },
         {"Иванов", "Иванов", "Петров", "Кузнецов"}},
        {"row added at another workstation",
         [this] {
             // A second session on the same database file plays the other workstation. It ends
             // with this function, so the combo has to notice a row that its own session did not
             // add.
             engine::Session station;
             ASSERT_NE(station.openContainer(dir.filePath("Quorvel.db"), "Quorvel"), nullptr);
             engine::Alias* hb = station.use("HB_Men");
             ASSERT_NE(hb, nullptr);
             ASSERT_TRUE(hb->append(
                 {{"Id", Value::integer(22)}, {"Name", Value::text("Волков")}, {"Type", Value::integer(1)}}));
         },
         {"Иванов", "Иванов", "Петров", "Кузнецов", "Волков"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F2); // the list opens on the handbook as it is now
        EXPECT_EQ(offered(), c.offered);
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        EXPECT_FALSE(combo->view()->isVisible());
        // The private copy itself must have been read again, not just the items in the list.
        EXPECT_EQ(core::session().alias(combo->NameSelect)->count(), c.offered.size());
        // The second combo picks up the change through Refresh() alone, without its list being
        // opened.
        other->Refresh();
        EXPECT_EQ(other->count(), c.offered.size());
    }
    // Rereading fills the same copy again under its old name instead of making a new one.
    EXPECT_EQ(combo->NameSelect, copyName);
    // The new row is taken by name as well.
    typeInto("Волков");
    EXPECT_EQ(combo->currentText(), "Волков");
    EXPECT_TRUE(combo->hasFocus());
    leave();
    // The row added by the other session can be chosen by typing too, and its own Id, 22, is
    // stored.
    EXPECT_EQ(key().toInt(), 22);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
}

TEST_F(CboTest, CtrlDelAndAnEmptiedBoxClearTheTarget)
{
    makeForm();
    struct Case
    {
        const char* name;
        bool warning;
        // An answer is queued just for the cases that ask; the others must get through without a
        // question.
        std::optional<bool> answer;
        bool viaKey;
        qint64 expected;
        int after;
    } cases[] = {
        {"Ctrl+Del", false, std::nullopt, true, 0, 1},
        {"emptied", false, std::nullopt, false, 0, 1},
        {"Ctrl+Del, asked, yes", true, true, true, 0, 1},
        {"Ctrl+Del, asked, no", true, false, true, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->ShowWarning = c.warning;
        setKey(12);
        afterValid = 0;
        ui.questions.clear();
        ui.answers.clear();
        if (c.answer) ui.answers << *c.answer;
        // Ctrl+Del takes effect at once, so its result is checked without leaving the combo. An
        // emptied box is not taken until the focus moves on, hence leave() in the other branch.
        if (c.viaKey) {
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            typeInto("");
            leave();
        }
        // A cleared target has to be the integer 0 and not a null or empty value.
        EXPECT_EQ(key().kind(), Value::Kind::Integer);
        EXPECT_EQ(key().toInt(), c.expected);
        EXPECT_EQ(afterValid, c.after);
        EXPECT_EQ(ui.questions, c.warning ? QStringList{"Вы хотите удалить значение"} : QStringList());
        EXPECT_EQ(combo->currentText(), c.expected ? "Петров" : "");
        // OldValue follows the outcome: 0 once cleared, and 3, the position of "Петров", when the
        // user answered No.
        EXPECT_EQ(combo->OldValue, c.expected ? 3 : 0);
        // Moves the focus out so that the next case enters the combo afresh.
        leave();
    }
}

TEST_F(CboTest, WithShowWarningAChangeOfASetRowIsAsked)
{
    makeForm();
    combo->ShowWarning = true;
    struct Case
    {
        qint64 from;
        bool answer;
        qint64 expected;
        QStringList questions;
    } cases[] = {
        {12,
         false,
         12,
         {"Вы хотите поменять\n\nстарое значение \"Петров\"\n\nна новое значение \"Сидоров\""}},
        {12, true, 14, {"Вы хотите поменять\n\nстарое значение \"Петров\"\n\nна новое значение \"Сидоров\""}},
        {0, false, 14, {}}, // nothing set yet: nothing to ask
    };
    // The question names the row as the handbook spells it, "Сидоров", although "сидоров" was
    // typed. In the last case No is queued but must stay unused: going from 0 to 14 asks nothing,
    // and a question would have blocked the change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        setKey(c.from);
        ui.questions.clear();
        ui.answers = {c.answer};
        afterValid = 0;
        typeInto("сидоров");
        leave();
        EXPECT_EQ(ui.questions, c.questions);
        EXPECT_EQ(key().toInt(), c.expected);
        // The hook follows a real change, so a change refused by the user leaves the counter at 0.
        EXPECT_EQ(afterValid, c.expected != c.from ? 1 : 0);
        EXPECT_EQ(combo->currentText(), c.expected == 14 ? "Сидоров" : "Петров");
    }
}

TEST_F(CboTest, AWindowPropertyTargetAndAPickOnlyList)
{
    // The window is built by hand because makeForm() would call Init() before the target and style
    // could be changed.
    form = new ui::oform(QStringLiteral("ofrmCboTest"));
    grid = new QGridLayout(form);
    // Set before Init(), so that the combo already shows "Сидоров", row 14, when the window
    // appears.
    form->setProperty("IdMen", 14);
    combo = makeCombo("cboMen", 0);
    combo->Field_In = "IdMen";
    // With this setting Field_In names a property of the window instead of a table field.
    combo->Store_Type = "Variable";
    // Gives a combo without a text box: rows can be picked or cleared, but not typed.
    combo->Style = 2;
    combo->Init();
    form->show();
    QApplication::setActiveWindow(form);
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "Сидоров");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F2);
    QAbstractItemView* view = combo->view();
    // Index 2 is the third row, "Петров", so the property must become 12.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->property("IdMen").toInt(), 12);
    EXPECT_EQ(afterValid, 1);
    QTest::keyClick(combo, Qt::Key_Delete, Qt::ControlModifier);
    // Clearing works on a property as on a field: it becomes 0, the combo has no row, and the hook
    // is called a second time.
    EXPECT_EQ(form->property("IdMen").toInt(), 0);
    EXPECT_EQ(combo->Value(), 0);
    EXPECT_EQ(afterValid, 2);
}

} // namespace

// The base form and its Save/Cancel pair as a user meets them: typing into bound boxes, saving,
// cancelling, closing with the close box or Esc, a refused save, the window memory per user and
// window name, the routed keys and the refresh of the toolbar.
#include "UiTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/forms/oform.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/oformseditrecord.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace uitest;

// A record editor over People: name, amount and date boxes, and "Сохранить"/"Отмена".
class PersonEditor : public ui::oform
{
  public:
    // The container name is a parameter so a test can give the Save/Cancel pair another name and
    // check that closing still finds it.
    explicit PersonEditor(const QString& containerName = QStringLiteral("OkCancel"),
                          const QString& name = QStringLiteral("ofrmPersonEditor"))
        : ui::oform(name)
    {
        setWindowTitle(QStringLiteral("Карточка лица"));
        auto* grid = new QGridLayout(this);
        const QStringList labels{QStringLiteral("ФИО"), QStringLiteral("Сумма"), QStringLiteral("Дата рождения")};
        const QStringList sources{QStringLiteral("People.Name"), QStringLiteral("People.Summa"),
                                  QStringLiteral("People.Born")};
        const QStringList names{QStringLiteral("txtName"), QStringLiteral("txtSumma"), QStringLiteral("txtBorn")};
        // The three lists are read in step, so they must keep the same length and order: i = 1
        // gives the label "Сумма", the source People.Summa and the box txtSumma on grid row 1.
        for (int i = 0; i < 3; ++i) {
            auto* l = new QLabel(labels[i], this);
            auto* t = new ui::read_textbox(this, names[i]);
            t->setControlSource(sources[i]);
            l->setBuddy(t);
            grid->addWidget(l, i, 0);
            grid->addWidget(t, i, 1);
        }
        // The pair is told which table it saves or reverts, the same People the boxes are bound
        // to. It takes row 3, below the three boxes, across both columns.
        oc = new ui::okcancel(this, QStringLiteral("People"), containerName);
        grid->addWidget(oc, 3, 0, 1, 2);
    }
    // Records the key and then passes it on to the base form, so the form behaves as it would
    // without the recording.
    void KeyPress(int code, int shift) override
    {
        keys.append({code, shift});
        ui::oform::KeyPress(code, shift);
    }
    // Gives null when no child has that name. The tests use the result unchecked, so the name must
    // be one of those set in the constructor.
    ui::read_textbox* box(const char* name) { return findChild<ui::read_textbox*>(QString::fromLatin1(name)); }
    ui::okcancel* oc;
    QVector<QPair<int, int>> keys;
};

class FormTest : public UiTest
{
  protected:
    // The base set-up runs first because the rows go into the session's tables. Ending on the top
    // row matters: a new editor shows the current row, and the tests expect "Иванов" there and
    // "Петров" under Id 2.
    void SetUp() override
    {
        UiTest::SetUp();
        addPeople({QStringLiteral("Иванов"), QStringLiteral("Петров")});
        people()->goTop();
    }
    engine::Alias* people() { return core::session().alias("People"); }
    // Types into a box as a user does: focus, select all, type, leave with Tab.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        // Selecting the old text makes the typed text replace it instead of joining it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, text);
    }
    static void show(QWidget* w)
    {
        w->show();
        // Focus changes only take effect in an active window, and the tests depend on them to hand
        // values over. The pending show and activation events are processed before the test goes
        // on.
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QCoreApplication::processEvents();
    }
};

TEST_F(FormTest, ATypedValueIsAPendingChangeThatCancelReverts)
{
    auto* f = new PersonEditor;
    show(f);
    screenshot(f, "FormTest_PersonEditor");
    EXPECT_EQ(f->box("txtName")->text(), "Иванов");
    type(f->box("txtName"), QStringLiteral("Сидоров"));
    f->box("txtSumma")->setFocus(); // leaving the box hands the value over
    EXPECT_TRUE(people()->hasPendingChange());
    EXPECT_EQ(people()->field("Name").toString(), "Сидоров");

    // The answer has to be queued before the click, since the question is asked and answered
    // inside it.
    ui.answers = {true}; // Yes: leave without saving
    QPointer<PersonEditor> guard(f);
    f->oc->cmdCancel()->click();
    EXPECT_EQ(ui.questions, QStringList{ui::okcancel::kLeaveQuestion});
    EXPECT_FALSE(people()->hasPendingChange());
    EXPECT_EQ(people()->field("Name").toString(), "Иванов");
    // A deferred delete is not carried out by ordinary event processing, so it is sent explicitly.
    // The guard turns null if the form was deleted; a form that is merely hidden passes too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(FormTest, SaveCommitsAndTellsTheListWindow)
{
    ui::oform list(QStringLiteral("ofrmViewerList"));
    auto* f = new PersonEditor;
    f->RefFormParent = &list;
    show(f);
    // Focus stays in this box, so the click on Save below must itself pick up the typed amount.
    type(f->box("txtSumma"), QStringLiteral("12.5"));
    EXPECT_EQ(f->box("txtSumma")->text(), "12,5"); // the decimal comma, whatever was typed
    f->oc->cmdOk()->click();
    EXPECT_FALSE(people()->hasPendingChange());
    // curValue reads what is stored, while field also shows a change not yet saved; the refused
    // save below tells the two apart.
    EXPECT_DOUBLE_EQ(people()->curValue("Summa").toDouble(), 12.5);
    EXPECT_EQ(list.ChildrenFormEdit, "Edit");
    EXPECT_EQ(f->Exit, "Save");
    EXPECT_FALSE(f->isVisible());
}

TEST_F(FormTest, SaveWithoutChangesClosesAndTellsNobody)
{
    ui::oform list(QStringLiteral("ofrmViewerList"));
    auto* f = new PersonEditor;
    f->RefFormParent = &list;
    show(f);
    f->oc->cmdOk()->click();
    EXPECT_TRUE(list.ChildrenFormEdit.isEmpty());
    EXPECT_FALSE(f->isVisible());
}

// The close box and Esc ask as Cancel does, whatever the Save/Cancel pair is called; No keeps
// the window open with what was typed, even when the typed text was never handed over.
TEST_F(FormTest, CloseBoxAndEscAskAndNoKeepsTheWindow)
{
    for (const QString& member : {QStringLiteral("OkCancel"), QStringLiteral("cmdExit")}) {
        for (bool esc : {false, true}) {
            SCOPED_TRACE((member + (esc ? " Esc" : " close box")).toStdString());
            // Questions add up over the four passes, so the list is emptied for the count of one
            // to hold in each.
            ui.questions.clear();
            auto* f = new PersonEditor(member);
            show(f);
            typeText(f->box("txtName"), QStringLiteral("ов")); // still in the box
            f->box("txtName")->setFocus();
            ui.answers = {false};
            if (esc)
                QTest::keyClick(f->box("txtName"), Qt::Key_Escape);
            else
                f->close();
            EXPECT_EQ(ui.questions.size(), 1);
            EXPECT_TRUE(f->isVisible());
            // The text became a pending change although focus never left the box: the attempt to
            // close handed it over before asking.
            EXPECT_TRUE(people()->hasPendingChange());
            EXPECT_TRUE(f->box("txtName")->text().endsWith("ов"));
            ui.answers = {true};
            f->close();
            EXPECT_FALSE(f->isVisible());
            // Each pass must end with the change reverted, because the next editor opens on the
            // same row of the same table.
            EXPECT_FALSE(people()->hasPendingChange());
        }
    }
}

TEST_F(FormTest, WithoutChangesTheCloseBoxClosesAtOnce)
{
    auto* f = new PersonEditor;
    show(f);
    f->close();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(f->isVisible());
}

// A refused save keeps the window and what was typed; nothing is lost and the user is told why.
TEST_F(FormTest, ARefusedSaveKeepsTheWindowAndTheValues)
{
    auto* f = new PersonEditor;
    show(f);
    type(f->box("txtName"), QStringLiteral("Сидоров"));
    f->box("txtSumma")->setFocus();
    // Access is cut only after typing, so the edit itself is accepted and the refusal comes from
    // the save.
    core::globals().pnDostup = 2; // read-only workstation
    f->oc->cmdOk()->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(ui.notices, QStringList{core::kNoAccessNotice});
    EXPECT_EQ(f->box("txtName")->text(), "Сидоров");
    // The typed name is still pending in the row, while the stored value is the old one, so the
    // save can be tried again.
    EXPECT_TRUE(people()->hasPendingChange());
    EXPECT_EQ(people()->curValue("Name").toString(), "Иванов");
    EXPECT_EQ(f->Exit, "NoSave");
}

TEST_F(FormTest, ABadDateIsRefusedWithAMessageAndKept)
{
    auto* f = new PersonEditor;
    show(f);
    // The box puts in the dots itself, giving 31.02.2024. February has no such day, so the text
    // stays but no value reaches the table.
    type(f->box("txtBorn"), QStringLiteral("31022024"));
    f->box("txtName")->setFocus();
    EXPECT_EQ(ui.messages, QStringList{ui::read_textbox::kBadDate});
    EXPECT_EQ(f->box("txtBorn")->text(), "31.02.2024");
    EXPECT_FALSE(people()->hasPendingChange());
    // Six digits are enough: 290224 is read as 29.02.2024, a real day because 2024 is a leap year.
    type(f->box("txtBorn"), QStringLiteral("290224"));
    f->box("txtName")->setFocus();
    EXPECT_EQ(people()->field("Born").toDate(), QDate(2024, 2, 29));
}

TEST_F(FormTest, AFocusedBoxIsYellowAndWhiteAfter)
{
    auto* f = new PersonEditor;
    show(f);
    ui::read_textbox* name = f->box("txtName");
    ui::read_textbox* sum = f->box("txtSumma");
    name->setFocus();
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(sum->palette().color(QPalette::Base), QColor(255, 255, 255));
    // A read-only box can still take the focus and is coloured like any other.
    sum->setReadOnly(true);
    sum->setFocus();
    EXPECT_EQ(sum->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(FormTest, RoutedKeysReachTheWindowBeforeTheBox)
{
    auto* f = new PersonEditor;
    show(f);
    ui::read_textbox* name = f->box("txtName");
    name->setFocus();
    // The caret starts in the middle of "Иванов", so a Ctrl+Home that reached the box would show
    // as a move to 0.
    name->setCursorPosition(3);
    QTest::keyClick(name, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(name->cursorPosition(), 3); // the caret did not move
    QTest::keyClick(name, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Home); // not routed
    // One pair for each Ctrl key in the order pressed: Home, F5, Down. The plain Home adds none;
    // it goes to the box and moves the caret to 0.
    const QVector<QPair<int, int>> expected{{29, 2}, {98, 2}, {145, 2}};
    EXPECT_EQ(f->keys, expected);
    EXPECT_EQ(name->cursorPosition(), 0);
}

TEST_F(FormTest, WindowMemoryPerUserAndWindowName)
{
    engine::Alias* sf = core::session().alias("SizeForm");
    // The key is user, "!" and window name in upper case, for example ТЕСТ!OFRMPERSONEDITOR. A hit
    // also moves SizeForm to that row, so the field reads after it depend on this call.
    auto rowOf = [&](const QString& user, const QString& form) {
        return sf->seek(engine::Value::text((user + "!" + form).toUpper()), "ind");
    };
    {
        auto* f = new PersonEditor;
        // Set before showing, because the opening already looks up or adds the row.
        f->MemorySize = true;
        f->resize(420, 260);
        show(f);
        ASSERT_TRUE(rowOf("Тест", "ofrmPersonEditor")); // added at the first opening
        EXPECT_EQ(sf->field("Width").toInt(), 420);
        f->resize(500, 300);
        f->move(30, 40);
        // Release writes the last size and position over the 420 stored at opening.
        f->Release();
    }
    ASSERT_TRUE(rowOf("Тест", "ofrmPersonEditor"));
    EXPECT_EQ(sf->field("Width").toInt(), 500);
    EXPECT_EQ(sf->field("Height").toInt(), 300);
    EXPECT_EQ(sf->field("Left").toInt(), 30);
    // Another user gets a row of his own; the same user reopening gets his size back.
    core::globals().pcNameUser = "Другой";
    {
        auto* f = new PersonEditor;
        f->MemorySize = true;
        show(f);
        EXPECT_TRUE(rowOf("Другой", "ofrmPersonEditor"));
        f->Release();
    }
    core::globals().pcNameUser = "Тест";
    auto* again = new PersonEditor;
    again->MemorySize = true;
    show(again);
    // This form was never resized by the test, so 500 by 300 can only come from the stored row.
    EXPECT_EQ(again->size(), QSize(500, 300));
    again->Release();
    // Two users make two rows; the third opening reused the first one.
    EXPECT_EQ(sf->count(), 2);
}

TEST_F(FormTest, WithoutMemorySizeOnlyThePositionComesBackAndTheSizeIsFixed)
{
    auto* first = new PersonEditor;
    first->resize(400, 200);
    show(first);
    first->move(15, 25);
    first->Release();
    auto* f = new PersonEditor;
    f->resize(333, 222);
    show(f);
    // The first form was 400 by 200, yet this one keeps its own size and takes over only the
    // position 15, 25.
    EXPECT_EQ(f->size(), QSize(333, 222));
    EXPECT_EQ(f->pos(), QPoint(15, 25));
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    f->Release();
}

TEST_F(FormTest, OpeningCountsTheWindowAndClosingRenamesItBeforeTheToolbarLooks)
{
    QStringList seen;
    // The callback writes into a local list, so it must be removed before the test ends.
    ui::setToolbarRefresh([&] {
        // Each entry joins the count of open windows with whether the form is still found by name.
        // "0 gone" therefore proves that both were updated before the toolbar was refreshed.
        seen << QString::number(core::globals().plShowClose) +
                    (ui::windowExists("ofrmPersonEditor") ? " open" : " gone");
    });
    auto* f = new PersonEditor;
    show(f);
    f->Release();
    ui::setToolbarRefresh(nullptr);
    EXPECT_EQ(seen, (QStringList{"1 open", "0 gone"}));
    EXPECT_EQ(f->objectName(), ui::kDestroyedName);
}

TEST_F(FormTest, TheRecordEditorOpensOnItsRowAndSeeksItAgain)
{
    // Starts on row 1, so showing "Петров" proves that Edit moved to the requested record.
    people()->goTop();
    ui::oformseditrecord ed(QStringLiteral("ofrmEdit"), QStringLiteral("People"));
    auto* name = new ui::read_textbox(&ed, QStringLiteral("txtName"));
    name->setControlSource(QStringLiteral("People.Name"));
    (new QVBoxLayout(&ed))->addWidget(name);
    // Set up before Edit, which does not return until the window closes; the Cancel click at the
    // end of this block is what lets it return.
    whenModal([&](QWidget* m) {
        EXPECT_EQ(m, &ed);
        EXPECT_EQ(name->text(), "Петров");
        EXPECT_EQ(ed.windowTitle(), "Редактировать");
        people()->goTop(); // a sub-window moved the table
        ed.SeekId();
        EXPECT_EQ(people()->field("Id").toInt(), 2);
        ed.Okcancel()->cmdCancel()->click();
    });
    ed.Edit(2);
    EXPECT_EQ(ed.Exit, "NoSave");
}

TEST_F(FormTest, UnknownNamesAnswerThatTheFunctionIsNotThereYet)
{
    // Starts as true so that the false below must have been written by the call.
    bool ok = true;
    ui::openForm(QStringLiteral("НетТакогоОкна"), {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.messages, QStringList{ui::kNotImplemented});
    int runs = 0;
    ui::registerCommand(QStringLiteral("Знакомая"), [&](const ui::FormArgs&) {
        ++runs;
        return QVariant();
    });
    // Registered with a capital letter and called without one: the lookup ignores case for
    // Cyrillic names too. The flag also has to return from false to true.
    ui::runCommand(QStringLiteral("знакомая"), {}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(runs, 1);
}

} // namespace

// The record toolbar of list windows and the handbook's command group as a user meets them: the
// navigation buttons enabled where there is a row to go to, adding a row with its fixed fields,
// deleting after a question and restoring a marked row, the print objects, the search, the
// picker's OK, closing, and the keys.
#include "UiTestSupport.h"

#include "ui/controls/custom_in_visible.h"
#include "ui/controls/manipulatedbf.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Value;

// A list window: the record toolbar over a grid of People, the window's routed keys handed to
// the toolbar as the list windows do.
class ListHost : public ui::oform
{
  public:
    // Builds the window as the toolbar expects it: NameGrid has to match the object name given to
    // the grid, and NameDbf the table the grid shows, since the toolbar is told of its partners by
    // these texts. The layout makes both widgets children of the window, which deletes them.
    ListHost() : ui::oform(QStringLiteral("ofrmList"))
    {
        setWindowTitle(QStringLiteral("Список лиц"));
        NameBase = QStringLiteral("People");
        auto* l = new QVBoxLayout(this);
        group = new ui::manipulatedbffull(this);
        group->NameDbf = QStringLiteral("People");
        group->NameGrid = QStringLiteral("Thisform.oGrid");
        grid = new ui::ogrid(this, QStringLiteral("oGrid"));
        grid->addColumn(QStringLiteral("People.Name"), QStringLiteral("ФИО"), 200);
        grid->addColumn(QStringLiteral("People.Code"), QStringLiteral("Код"), 80);
        grid->setRecordSource(QStringLiteral("People"));
        l->addWidget(group);
        l->addWidget(grid);
        resize(560, 300);
    }
    // The toolbar gets each key first and answers whether it has used it; the window's own
    // handling follows for the rest. With the order reversed the window could take a key the
    // toolbar needs.
    void KeyPress(int code, int shift) override
    {
        if (!group->KeyPress(code, shift)) ui::oform::KeyPress(code, shift);
    }
    ui::manipulatedbffull* group;
    ui::ogrid* grid;
};

class CommandGroupTest : public UiTest
{
  protected:
    engine::Alias* people() { return core::session().alias("People"); }
    // Shows the window and waits until it is active, because the focus checks and simulated keys
    // below depend on it. A timeout is reported without ending the test.
    static void activate(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Writes the four navigation buttons as one text in the order first, previous, next, last,
    // with a plus for an enabled one. On the first of four rows this gives "--++".
    static QString states(ui::manipulatedbffull* g)
    {
        QString s;
        for (QPushButton* b : {g->cmbGoTop, g->cmbGoPred, g->cmbGoNext, g->cmbGoEnd})
            s += b->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        return s;
    }
};

TEST_F(CommandGroupTest, NavigationButtonsAreEnabledWhereThereIsARowToGoTo)
{
    struct Case
    {
        int rows;
        int at;               // record number; 0 = after the last row
        const char* expected; // first, previous, next, last
    } cases[] = {
        {0, 0, "----"}, {1, 1, "----"}, {4, 1, "--++"}, {4, 2, "++++"}, {4, 4, "++--"}, {4, 0, "++--"},
    };
    for (const Case& c : cases) {
        // The cases share one table, so the rows of the previous case are marked as deleted and
        // committed one by one before new ones are added.
        people()->goTop();
        while (!people()->eof()) {
            people()->deleteRow();
            core::UpdateRecord(*people());
            people()->skip(1);
        }
        // Hides the marked rows, so that the buttons count just the rows of the current case.
        core::session().setShowDeleted(false);
        QStringList names;
        for (int i = 0; i < c.rows; ++i)
            names << QStringLiteral("Лицо %1").arg(i + 1);
        if (!names.isEmpty()) addPeople(names);
        ListHost w;
        // Record numbers go on counting past the deleted rows, so positions are taken from the
        // end. In the third case one old row remains and four are added: recCount() is 5, `first`
        // is 1, and position 1 is record 2.
        const qint64 first = c.rows ? people()->recCount() - c.rows : 0;
        if (c.at > 0) {
            people()->go(first + c.at);
        } else {
            // Stepping once beyond the last row puts the table after its end. With four rows,
            // first and previous must then be enabled, just as on the last row, while an empty
            // table enables nothing.
            people()->goBottom();
            people()->skip(1);
        }
        w.group->RefreshGo();
        EXPECT_EQ(states(w.group), QString::fromLatin1(c.expected)) << c.rows << " rows, at " << c.at;
    }
}

TEST_F(CommandGroupTest, TheButtonsMoveTheRowAndTheGridFollows)
{
    addPeople({"Андреев", "Борисов", "Васильев", "Григорьев"});
    ListHost w;
    activate(&w);
    w.group->RefreshGo();
    QTest::mouseClick(w.group->cmbGoNext, Qt::LeftButton);
    EXPECT_EQ(people()->field("Name").toString(), "Борисов");
    EXPECT_EQ(w.grid->currentIndex().row(), 1);
    EXPECT_EQ(states(w.group), "++++");
    QTest::mouseClick(w.group->cmbGoEnd, Qt::LeftButton);
    EXPECT_EQ(w.grid->currentIndex().row(), 3);
    EXPECT_EQ(states(w.group), "++--");
    // Called directly because the button is disabled here and a simulated mouse click on it would
    // do nothing; the method itself must also stop at the last row.
    w.group->GoNextClick(); // stays on the last row
    EXPECT_EQ(people()->field("Name").toString(), "Григорьев");
    QTest::mouseClick(w.group->cmbGoPred, Qt::LeftButton);
    EXPECT_EQ(people()->field("Name").toString(), "Васильев");
    EXPECT_TRUE(w.grid->hasFocus()); // the toolbar gives the grid the focus back
    // Ctrl+Home and Ctrl+End, which the window routes to its handler.
    QTest::keyClick(w.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(people()->field("Name").toString(), "Андреев");
    EXPECT_EQ(states(w.group), "--++");
    w.group->GoPredClick(); // stays on the first row
    EXPECT_EQ(people()->field("Name").toString(), "Андреев");
    QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(people()->field("Name").toString(), "Григорьев");
    // A move in the grid itself sets the buttons through the toolbar.
    QTest::keyClick(w.grid, Qt::Key_Up);
    // One step up from the last of four rows lands on the third, where there are rows on both
    // sides and all four buttons are on.
    EXPECT_EQ(states(w.group), "++++");
    screenshot(&w, "CommandGroupTest_ListWindow");
}

TEST_F(CommandGroupTest, ButtonsCarryTheirToolTipsAndNoTabStops)
{
    ListHost w;
    const std::pair<const char*, const char*> tips[] = {
        {"cmbGoTop", "Переход в начало таблицы"},
        {"cmbGoPred", "Переход к предыдущей записи"},
        {"cmbGoNext", "Переход к следующей записи"},
        {"cmbGoEnd", "Переход в конец таблицы"},
        {"cmbLocate", "Поиск"},
        {"cmbPreview", "Предварительный просмотр"},
        {"cmbPrint", "Вывод на принтер"},
        {"cmbAdd", "Добавление записи"},
        {"cmbDel", "Удаление записи"},
        {"cmbExit", "Выход"},
        {"cmbHelp", "Помощь"},
    };
    for (auto [name, tip] : tips) {
        auto* b = child<QPushButton>(w.group, name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(tip)) << name;
        EXPECT_TRUE(b->text().isEmpty()) << name;
        // A button that took the Tab key would pull the focus out of the grid, so the Tab bit must
        // be missing from its focus policy.
        EXPECT_FALSE(b->focusPolicy() & Qt::TabFocus) << name;
    }
    // A child of a window not yet shown is never visible, so the two checks below mean something
    // only after this call; the positions compared further down also need the finished layout.
    w.show();
    EXPECT_FALSE(w.group->cmbOk->isVisible());
    EXPECT_FALSE(w.group->cmbSpace1->isVisible());
    // The invisible spacers keep their gap after the help button.
    EXPECT_GT(w.group->cmbSpace2->geometry().left(),
              w.group->cmbHelp->geometry().right() + w.group->cmbHelp->width());
    ui::manipulatedbf h;
    // The handbook's group uses other texts for the same button names; an empty text here means
    // that the button must carry no tooltip.
    const std::pair<const char*, const char*> own[] = {
        {"cmbAdd", "Добавить"}, {"cmbDel", "Удалить"}, {"cmbLocate", "Поиск"}, {"cmbPreview", ""},
        {"cmbOk", ""},          {"cmbExit", ""},       {"cmbHelp", ""},
    };
    for (auto [name, tip] : own) {
        auto* b = child<QPushButton>(&h, name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(tip)) << name;
    }
}

TEST_F(CommandGroupTest, AddingTakesTheNextIdAndTheFixedFields)
{
    addPeople({"Андреев", "Борисов"});
    ListHost w;
    // One value each of text, logical, number and date. The apostrophe in the text must arrive in
    // the row unchanged and not be taken for the end of a quoted value.
    w.group->AddOtherField = {{"Code", Value::text("Н'7")},
                              {"Minor", Value::logical(true)},
                              {"Summa", Value::number(2.5)},
                              {"Born", Value::date(QDate(2010, 5, 9))}};
    activate(&w);
    w.grid->setFocus();
    QTest::keyClick(w.grid, Qt::Key_F6);
    ASSERT_EQ(people()->count(), 3);
    EXPECT_FALSE(people()->hasPendingChange());
    // Two persons are there already, so the new row takes 3 as its Id. With no change pending, it
    // was committed by F6 itself and needs no further step.
    EXPECT_EQ(people()->field("Id").toInt(), 3);
    EXPECT_EQ(people()->curValue("Code").toString(), "Н'7");
    EXPECT_TRUE(people()->curValue("Minor").toBool());
    EXPECT_DOUBLE_EQ(people()->curValue("Summa").toDouble(), 2.5);
    EXPECT_EQ(people()->curValue("Born").toDate(), QDate(2010, 5, 9));
    EXPECT_EQ(w.grid->currentIndex().row(), 2); // the grid stands on the new row
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CommandGroupTest, TheFixedFieldsReadFromCallText)
{
    // The text holds two quoted parts, the field names and the values, both split at commas. In
    // the second case "[А7]" is read as text and ".T." as a logical value. Empty text is valid and
    // gives no fields; names without values, or two names with one value, are refused.
    struct Case
    {
        const char* text;
        bool ok;
        QStringList fields;
        QVector<Value> values;
    } cases[] = {
        {"'Children','1'", true, {"Children"}, {Value::number(1)}},
        {"'Code,Minor', \"[А7], .T.\"", true, {"Code", "Minor"}, {Value::text("А7"), Value::logical(true)}},
        {"", true, {}, {}},
        {"'Code'", false, {}, {}},
        {"'Code,Minor','1'", false, {}, {}},
    };
    for (const Case& c : cases) {
        ui::FieldValues out;
        EXPECT_EQ(ui::parseFieldValues(QString::fromUtf8(c.text), &out), c.ok) << c.text;
        if (!c.ok) continue;
        // Fatal on purpose, because the loop below uses the same index in the result and in both
        // expected lists.
        ASSERT_EQ(out.size(), c.fields.size()) << c.text;
        for (int i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].first, c.fields[i]);
            EXPECT_EQ(out[i].second, c.values[i]) << c.text;
        }
    }
}

TEST_F(CommandGroupTest, DeleteAsksFirstAndAMarkedRowIsRestored)
{
    addPeople({"Андреев", "Борисов"});
    ListHost w;
    // Supplies the plain caption to which the toolbar adds the deletion mark, so the mark can
    // disappear again when the row is restored.
    w.group->FormCaption = [] { return QStringLiteral("Список лиц"); };
    activate(&w);
    people()->goTop();
    // The table was moved directly, so the grid is brought to the same row before F8 acts on it.
    w.grid->syncToAlias();
    w.grid->setFocus();

    ui.answers = {false};
    QTest::keyClick(w.grid, Qt::Key_F8);
    EXPECT_EQ(ui.questions, QStringList{"Вы действительно хотите удалить запись?"});
    EXPECT_FALSE(people()->isDeleted()); // No keeps the row

    ui.answers = {true};
    // The same step deletes or restores, depending on the mark of the current row, and its result
    // names what was done: "Delete" here, "RecAll" for the restore below.
    EXPECT_EQ(w.group->DelClick(), "Delete");
    EXPECT_TRUE(people()->isDeleted());
    EXPECT_FALSE(people()->hasPendingChange()); // committed
    EXPECT_EQ(w.windowTitle(), "Список лиц (Помечен на удаление)");

    ui.questions.clear();
    EXPECT_EQ(w.group->DelClick(), "RecAll"); // no question for a restore
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(people()->isDeleted());
    EXPECT_FALSE(people()->hasPendingChange());
    EXPECT_EQ(w.windowTitle(), "Список лиц");
}

TEST_F(CommandGroupTest, ARefusedDeletionIsNotReportedAsDone)
{
    addPeople({"Андреев"});
    ListHost w;
    core::globals().pnDostup = 2; // read-only workstation
    // The answer is yes, so it is the access level and not the user that stops the deletion. The
    // empty result tells the caller that nothing was done.
    ui.answers = {true};
    EXPECT_EQ(w.group->DelClick(), "");
    EXPECT_FALSE(people()->isDeleted());
    EXPECT_TRUE(ui.notices.contains(core::kNoAccessNotice));
}

TEST_F(CommandGroupTest, PrintRunsThePrintObjectThatTheReportNumberNames)
{
    addPeople({"Андреев"});
    ListHost w;
    QStringList ran;
    bool exitHeld = false;
    // The toolbar finds print objects by name: "Prn" without a report number and "Prn2" for number
    // 2. The object belongs to the window through its parent. It notes plShowExit while it runs,
    // since the flag is down again by the time the click returns.
    new ui::custom_in_visible(&w, "Prn", [&](const QVariantList&) {
        ran << "Prn " + w.group->WidPrint;
        exitHeld = core::globals().plShowExit;
        return QVariant();
    });
    new ui::custom_in_visible(&w, "Prn2", [&](const QVariantList&) {
        ran << "Prn2 " + w.group->WidPrint;
        return QVariant();
    });
    activate(&w);
    // No object is named for report 7, so the preview can reach "Prn" only if the leftover number
    // is dropped before printing.
    core::globals().pcNumberReport = "7"; // left from an earlier print
    QTest::mouseClick(w.group->cmbPreview, Qt::LeftButton);
    EXPECT_TRUE(exitHeld);
    EXPECT_FALSE(core::globals().plShowExit);
    // The menu step picks the report by setting the number. The blanks around it must be ignored
    // for " 2 " to lead to "Prn2". The left button then prints directly and the right one with a
    // prompt.
    w.group->PrintMenu = [] { core::globals().pcNumberReport = " 2 "; };
    QTest::mouseClick(w.group->cmbPrint, Qt::LeftButton);
    QTest::mouseClick(w.group->cmbPrint, Qt::RightButton);
    EXPECT_EQ(ran, (QStringList{"Prn Preview", "Prn2 To Print", "Prn2 To Print Prompt"}));
    // Ctrl+P and Ctrl+F, as the list windows route them.
    ran.clear();
    // With no menu step nothing sets a number, so both keys must run "Prn" again although the last
    // print used report 2.
    w.group->PrintMenu = nullptr;
    w.grid->setFocus();
    QTest::keyClick(w.grid, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(w.grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(ran, (QStringList{"Prn To Print", "Prn Preview"}));
}

TEST_F(CommandGroupTest, APreviewWithoutPrintObjectStillGivesTheExitBack)
{
    ListHost w;
    w.group->PreviewClick();
    // The flag is raised for the length of a preview; it has to come down even if there was no
    // object to run, or it would stay set for the rest of the session.
    EXPECT_FALSE(core::globals().plShowExit);
    EXPECT_EQ(w.group->WidPrint, "Preview");
}

TEST_F(CommandGroupTest, ExitClosesTheWindowAndCommitsTheRow)
{
    addPeople({"Андреев"});
    // Created on the heap because closing the window deletes it; a window on the stack would be
    // destroyed twice.
    auto* w = new ListHost;
    w->Show();
    QPointer<ListHost> guard(w);
    // Leaves the change uncommitted on purpose, so that the checks at the end show that the exit
    // itself commits it.
    ASSERT_TRUE(people()->setField("Name", Value::text("Андреева")));
    QTest::mouseClick(w->group->cmbExit, Qt::LeftButton);
    EXPECT_FALSE(ui::windowExists("ofrmList"));
    // Closing only schedules the deletion, and no event loop is running to carry it out. Sending
    // the posted deletion by hand lets the guard show that the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(people()->hasPendingChange());
    EXPECT_EQ(people()->curValue("Name").toString(), "Андреева");
}

TEST_F(CommandGroupTest, TheSearchStartsFreshAndGivesTheFocusToTheNamedObject)
{
    addPeople({"Андреев"});
    ListHost w;
    activate(&w);
    // Leftovers of an earlier search, continued flag and sought text; the new search has to clear
    // the flag and not carry on from there.
    core::globals().lNextLocate = true;
    core::globals().cLocate = "Анд";
    w.group->tSearch1 = "People";
    w.group->tSearch2 = "Name";
    w.group->tObjectShow = "Thisform.oGrid";
    int opened = 0;
    // Arms a step for one modal window: it counts the window, checks its name and leaves it by
    // Escape. It has to be armed before F3, which returns after the search window has closed.
    std::function<void()> closeNext = [&] {
        uitest::whenModal([&](QWidget* m) {
            ++opened;
            EXPECT_EQ(m->objectName(), "ofrmLocate");
            QTest::keyClick(m, Qt::Key_Escape); // nothing sought: the loop ends
        });
    };
    closeNext();
    QTest::keyClick(w.grid, Qt::Key_F3);
    EXPECT_EQ(opened, 1); // opened once, not again
    EXPECT_FALSE(core::globals().lNextLocate);
    // Lets pending events run first, so the focus is read after the toolbar has handed it to the
    // object named in tObjectShow.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.focusWidget(), w.grid); // the window's focus, whatever the platform activated
}

TEST_F(CommandGroupTest, APickerShowsOkAndCtrlEnterAccepts)
{
    addPeople({"Андреев"});
    ListHost w;
    int accepted = 0;
    activate(&w);
    EXPECT_EQ(states(w.group), "----"); // the only row: nowhere to go
    QTest::keyClick(w.grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(accepted, 0); // not a picker
    // Setting the accept step is what turns the list into a picker: it shows the OK button and
    // gives Ctrl+Enter its meaning, which it did not have one key press earlier.
    w.group->setAccept([&] { ++accepted; });
    EXPECT_TRUE(w.group->cmbOk->isVisible());
    EXPECT_EQ(w.group->cmbOk->toolTip(), "Принять");
    w.grid->setFocus();
    QTest::keyClick(w.grid, Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(w.group->cmbOk, Qt::LeftButton);
    // One call from the key and one from the button; the key pressed before the accept step was
    // set must not have counted.
    EXPECT_EQ(accepted, 2);
    screenshot(&w, "CommandGroupTest_Picker");
}

// A handbook window with its seven-button group.
class HandbookHost : public ui::oform
{
  public:
    HandbookHost() : ui::oform(QStringLiteral("ofrmHB_Test"))
    {
        setWindowTitle(QStringLiteral("Справочник"));
        grid = new ui::ogrid(this, QStringLiteral("oGrid"));
        grid->NameCommandButton.clear();
        grid->addColumn(QStringLiteral("People.Name"), QStringLiteral("Наименование"), 220);
        grid->setRecordSource(QStringLiteral("People"));
        // No layout here, unlike the list window: the group is placed by its own Resize(), which
        // the test calls after setting the steps.
        group = new ui::manipulatedbf(this);
        resize(420, 260);
        grid->setGeometry(10, 10, 400, 190);
    }
    ui::ogrid* grid;
    ui::manipulatedbf* group;
};

TEST_F(CommandGroupTest, TheHandbookGroupRunsTheHostsStepsAndItsOwnPreviewAndClose)
{
    addPeople({"Вода", "Газ"});
    auto* w = new HandbookHost;
    QPointer<HandbookHost> guard(w);
    QStringList steps;
    bool exitHeld = false;
    w->group->Add = [&] { steps << "add"; };
    w->group->Del = [&] { steps << "del"; };
    // Receives the mode as an argument and notes the exit flag while it runs, since the flag is
    // lowered again before the click returns.
    w->group->PrintStep = [&](const QString& mode) {
        steps << "print " + mode;
        exitHeld = core::globals().plShowExit;
    };
    w->group->Resize();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In this window of 420
    // by 260 the group has to end at 405 and 245, that is 15 short of each edge.
    EXPECT_EQ(w->group->geometry().right() + 1, w->width() - 15);
    EXPECT_EQ(w->group->geometry().bottom() + 1, w->height() - 15);
    activate(w);
    screenshot(w, "CommandGroupTest_Handbook");
    w->grid->setFocus();
    // This window does not route keys itself as ListHost does; F6 and F8 still have to reach the
    // group from the focused grid.
    QTest::keyClick(w->grid, Qt::Key_F6);
    QTest::keyClick(w->grid, Qt::Key_F8);
    QTest::mouseClick(w->group->cmbPreview, Qt::LeftButton);
    EXPECT_EQ(steps, (QStringList{"add", "del", "print Preview"}));
    EXPECT_TRUE(exitHeld);
    EXPECT_FALSE(core::globals().plShowExit);
    QTest::mouseClick(w->group->cmbOk, Qt::LeftButton); // no accept step: a beep
    EXPECT_EQ(ui.beeps, 1);
    QTest::mouseClick(w->group->cmbExit, Qt::LeftButton);
    EXPECT_FALSE(ui::windowExists("ofrmHB_Test"));
    // The close may have scheduled the deletion without carrying it out. The guard is null once
    // the window is gone, so it is deleted here at most once, and before the locals its steps
    // refer to go out of scope.
    if (guard) delete guard.data();
}

} // namespace

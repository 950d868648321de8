// The standard buttons and the print bar as a window uses them: closing after the focused
// box's check, help at the window's topic, commands named in data, the column set-up of a
// grid, action objects called by name, print and preview.
#include "UiTestSupport.h"

#include "core/startup/Shell.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/GridColumns.h"
#include "ui/controls/cntprint.h"
#include "ui/controls/custom_in_visible.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using uitest::UiTest;

// Tests share process-wide state (help opener, shell, globals), so whatever a test installs there
// has to be undone before the next one runs.
class ButtonsTest : public UiTest
{
  protected:
    // The help test installs a callback holding references to its locals, and the print bar test
    // installs a shell that lives on its stack. Both are gone by the time this runs, so the hooks
    // are cleared before the base class tears down the rest.
    void TearDown() override
    {
        ui::setHelpOpener(nullptr);
        core::setShell(nullptr);
        UiTest::TearDown();
    }

    // A window with a layout, shown and active, so that focus moves as the user sees it.
    static QWidget* showWindow(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // Activation arrives asynchronously from the window system. Until the window is active,
        // setFocus() is merely remembered and QApplication::focusWidget() does not report it.
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

// A window that refuses to close while it holds a pending change, as windows with a
// Save/Cancel pair do.
class PendingWindow : public QWidget
{
  public:
    bool pending = false;

  protected:
    // An ignored close event makes QWidget::close() fail and leaves the window visible; an
    // accepted one hides it and, where WA_DeleteOnClose is set, schedules its deletion.
    void closeEvent(QCloseEvent* e) override
    {
        if (pending)
            e->ignore();
        else
            e->accept();
    }
};

// A container whose refresh can be seen.
class RefreshingContainer : public QWidget
{
    Q_OBJECT
  public:
    int refreshes = 0;
    // Q_INVOKABLE makes the method callable by name through the meta-object. That needs Q_OBJECT,
    // and since the class lives in a .cpp file, the .moc include at the end.
    Q_INVOKABLE void Refresh() { ++refreshes; }
};

// A grid as the column set-up button sees it: each step is written to the log.
class FakeGrid : public QTableWidget, public ui::GridColumns
{
  public:
    FakeGrid(QWidget* parent, QStringList* log) : QTableWidget(2, 2, parent), m_log(log) {}
    // The surrounding blanks matter: the wizard form is expected to receive "ofrmList.oGrid"
    // without them.
    QString CodeGrid() const override { return QStringLiteral("  ofrmList.oGrid  "); }
    void SaveColumns() override { *m_log << "SaveColumns"; }
    void CreateColumn() override { *m_log << "CreateColumn"; }
    void HeaderProp() override { *m_log << "HeaderProp"; }
    QWidget* gridWidget() override { return this; }

  private:
    // Not owned. The list must outlive the grid, so the test declares it outside the loop that
    // builds the windows.
    QStringList* m_log;
};

class FakeShell : public core::Shell
{
  public:
    void setupMainWindow(const QString&) override {}
    void setCaption(const QString&) override {}
    void restoreMainWindow() override {}
    void runOpener(const QString&, bool) override {}
    void defineMenu() override
    {
        ++menus;
        // The flag is copied at the moment of the call, which lets the test tell whether it was
        // cleared before the menu was rebuilt or only afterwards.
        exitHeldWhenMenuDefined = core::globals().plShowExit;
    }
    void quit() override {}
    int menus = 0;
    // Starts true so that a later false proves both that defineMenu() ran and that the exit was
    // already released by then.
    bool exitHeldWhenMenuDefined = true;
};

} // namespace

TEST_F(ButtonsTest, PictureButtonsShowAPictureAndTheirToolTipWithoutCaption)
{
    struct Case
    {
        // A factory rather than an object: each button is built inside the loop, has no parent and
        // is owned by the unique_ptr there.
        std::function<QPushButton*()> make;
        QString tip;
    };
    const Case cases[] = {
        {[] { return new ui::cmdexit; }, "Выход"},
        {[] { return new ui::cmdhelp; }, "Помощь"},
        {[] { return new ui::cmdprint; }, "Вывод на печать"},
        {[] { return new ui::cmdtablewizard; }, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QPushButton> b(c.make());
        EXPECT_FALSE(b->icon().isNull()) << c.tip.toStdString();
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->toolTip(), c.tip);
        EXPECT_FALSE(b->autoDefault()) << "Enter must not press " << c.tip.toStdString();
    }
    ui::cmdtablewizard w;
    // This default path means a sibling named oGrid; the rows with an empty nameGrid in the table
    // wizard test rely on it.
    EXPECT_EQ(w.NameGrid(), "This.Parent.oGrid");
}

TEST_F(ButtonsTest, ExitRunsTheFocusedBoxsEditingFinishedBeforeTheWindowCloses)
{
    auto* w = new PendingWindow;
    // The window deletes itself after closing, so it has to be on the heap, and nothing may use w
    // after the click except through the guard.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName("ofrmEdit");
    auto* box = new QLineEdit(w);
    box->setObjectName("txtName");
    auto* exit = new ui::cmdexit(w);
    exit->setObjectName("Cmdexit1");
    auto* row = new QHBoxLayout(w);
    row->addWidget(box);
    row->addWidget(exit);
    QString recorded;
    // Set from inside the handler, so it records whether the window was still visible when the
    // box's text was taken, which is the order under test.
    bool openWhenRecorded = false;
    QObject::connect(box, &QLineEdit::editingFinished, box, [&] {
        recorded = box->text();
        openWhenRecorded = w->isVisible();
    });
    QPointer<QWidget> guard(w);
    showWindow(w);
    box->setFocus();
    // QLineEdit inserts the text carried by a key event, so Cyrillic letters can be typed with
    // Key_unknown and no matching key code.
    for (const QChar ch : QStringLiteral("Иванов"))
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    uitest::screenshot(w, "buttons_exit");
    QTest::mouseClick(exit, Qt::LeftButton);
    // WA_DeleteOnClose deletes through deleteLater(), so the window survives close() until its
    // DeferredDelete event is delivered. Without this call the guard would still point to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(recorded, "Иванов");
    EXPECT_TRUE(openWhenRecorded);
    EXPECT_TRUE(guard.isNull()) << "the window closed";
}

TEST_F(ButtonsTest, ExitLeavesAWindowOpenThatRefusesToClose)
{
    // On the stack and without WA_DeleteOnClose, so that visibility can still be read after the
    // window has closed.
    PendingWindow w;
    w.pending = true;
    auto* box = new QLineEdit(&w);
    auto* exit = new ui::cmdexit(&w);
    auto* row = new QHBoxLayout(&w);
    row->addWidget(box);
    row->addWidget(exit);
    showWindow(&w);
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    // The same button is clicked again once nothing is pending: a refused close must leave it
    // working.
    w.pending = false;
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ButtonsTest, ExitDoesNotCloseWhileTheBoxsCheckKeepsTheFocus)
{
    QWidget w;
    auto* box = new QLineEdit(&w);
    auto* exit = new ui::cmdexit(&w);
    auto* row = new QHBoxLayout(&w);
    row->addWidget(box);
    row->addWidget(exit);
    // The box refuses an empty value by taking the focus back.
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        if (box->text().isEmpty()) box->setFocus();
    });
    showWindow(&w);
    box->setFocus();
    // Typing and erasing leaves the box empty yet edited. Recent Qt releases emit editingFinished
    // on loss of focus only if the content has changed, so an untouched box might never run its
    // check.
    QTest::keyClicks(box, "x");
    QTest::keyClick(box, Qt::Key_Backspace);
    exit->click(); // a shortcut's click: the focus is still in the box
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(ButtonsTest, HelpOpensTheWindowsContextOrItsNamedTopic)
{
    QFile help(dir.filePath("Quorvel.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    core::globals().pcHelpNameFile = "Quorvel.chm";
    QStringList opened;
    // The opener replaces the real help display and collects topics. Comparing the whole list
    // later also proves that one click opens help exactly once.
    ui::setHelpOpener([&](const QString& file, const QString& topic) {
        EXPECT_TRUE(file.endsWith("Quorvel.chm"));
        opened << topic;
    });
    struct Case
    {
        int context;
        QString topic;
        QString expected;
    };
    // A named topic wins over the window's number: 17 with "Архивация" gives "Архивация". Without
    // a topic the number is passed as text, "17". A blank topic with context 0 still opens the
    // help, with an empty topic.
    const Case cases[] = {
        {17, "", "17"},
        {17, "Архивация", "Архивация"},
        {0, "  ", ""},
    };
    for (const Case& c : cases) {
        opened.clear();
        QWidget w;
        // The properties are on the window while the button's parent is a plain container without
        // them, so the button has to look further up than its direct parent.
        w.setProperty("oform", true);
        w.setProperty("HelpContextID", c.context);
        auto* inner = new QWidget(&w); // the button sits in a container of the window
        auto* helpButton = new ui::cmdhelp(inner);
        helpButton->setHelpTopic(c.topic);
        auto* row = new QHBoxLayout(&w);
        row->addWidget(inner);
        showWindow(&w);
        QTest::mouseClick(helpButton, Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{c.expected}) << c.context << " " << c.topic.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), helpButton);
    }
}

TEST_F(ButtonsTest, AddButtonRunsTheNamedCommandAndRefreshesItsContainer)
{
    int runs = 0;
    ui::registerCommand("ButtonsTestCommand", [&](const ui::FormArgs&) {
        ++runs;
        return QVariant();
    });
    struct Case
    {
        QString action;
        int runs;
        int refreshes;
        QStringList messages;
    };
    // Blank names do nothing, not even a refresh. Otherwise the name is matched without regard to
    // case or outer blanks. An unknown name such as "QUIT" yields the not-implemented message, yet
    // the container is still refreshed once.
    const Case cases[] = {
        {"", 0, 0, {}},
        {"   ", 0, 0, {}},
        {"ButtonsTestCommand", 1, 1, {}},
        {" buttonstestcommand ", 1, 1, {}},
        // Text from data is a command name, never code to run.
        {"QUIT", 0, 1, {ui::kNotImplemented}},
    };
    for (const Case& c : cases) {
        runs = 0;
        ui.messages.clear();
        // A new container for each row starts its refresh count at zero; runs and messages outlive
        // the row and are reset by hand.
        RefreshingContainer container;
        auto* b = new ui::addbutton(&container);
        b->setAction(c.action);
        container.resize(200, 60);
        container.show();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(runs, c.runs) << c.action.toStdString();
        EXPECT_EQ(container.refreshes, c.refreshes) << c.action.toStdString();
        EXPECT_EQ(ui.messages, c.messages) << c.action.toStdString();
    }
}

TEST_F(ButtonsTest, TableWizardStoresOpensRebuildsAndFocusesTheGrid)
{
    QStringList log;
    // Stands in for the wizard form and writes its first argument to the same log as the grid, so
    // one list shows the order across both.
    ui::registerForm("TableWizard", "ofrmTableWizard", [&](const ui::FormArgs& args) {
        log << "TableWizard " + args.value(0).toString();
        return QVariant();
    });
    struct Case
    {
        QString nameGrid; // empty: the default
        // When true, the wizard button goes into cntButtons and the grid into cntList; when false,
        // both are direct children of the window.
        bool gridInContainer;
        QStringList expected;
    };
    // The columns are saved before the wizard opens, and rebuilt, then given their headers, after
    // it returns.
    const QStringList all{"SaveColumns", "TableWizard ofrmList.oGrid", "CreateColumn", "HeaderProp"};
    // Paths are resolved from the button. "this.parent.parent.cntList.OGRID" climbs from the
    // wizard to cntButtons, then to ofrmList, and goes down to cntList and its oGrid, ignoring
    // case.
    const Case cases[] = {
        {"", false, all},
        {"Thisform.cntList.oGrid", true, all},
        {"this.parent.parent.cntList.OGRID", true, all},
        {"", true, {}},                     // no sibling oGrid
        {"This.Parent.txtName", false, {}}, // not a grid
    };
    for (const Case& c : cases) {
        log.clear();
        ui.beeps = 0;
        QWidget w;
        w.setObjectName("ofrmList");
        auto* row = new QHBoxLayout(&w);
        auto* buttons = new QWidget(&w);
        buttons->setObjectName("cntButtons");
        auto* gridHolder = new QWidget(&w);
        gridHolder->setObjectName("cntList");
        auto* name = new QLineEdit(&w);
        name->setObjectName("txtName");
        for (QWidget* cnt : {buttons, gridHolder}) {
            // A layout constructed with a widget installs itself there, so layout() is not null
            // when the wizard and grid are added below.
            new QHBoxLayout(cnt);
            row->addWidget(cnt);
        }
        row->addWidget(name);
        QWidget* wizardParent = c.gridInContainer ? buttons : &w;
        QWidget* gridParent = c.gridInContainer ? gridHolder : &w;
        auto* wizard = new ui::cmdtablewizard(wizardParent);
        if (!c.nameGrid.isEmpty()) wizard->setNameGrid(c.nameGrid);
        auto* grid = new FakeGrid(gridParent, &log);
        grid->setObjectName("oGrid");
        wizardParent->layout()->addWidget(wizard);
        gridParent->layout()->addWidget(grid);
        showWindow(&w);
        // Focus starts in another box, so finding it on the grid afterwards is the wizard button's
        // doing.
        name->setFocus();
        QTest::mouseClick(wizard, Qt::LeftButton);
        EXPECT_EQ(log, c.expected) << c.nameGrid.toStdString();
        // A path that leads to no grid gives one beep, and the empty log shows that no step was
        // started.
        EXPECT_EQ(ui.beeps, c.expected.isEmpty() ? 1 : 0) << c.nameGrid.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), grid);
        }
    }
}

TEST_F(ButtonsTest, ActionObjectsAreCalledByTheirMembersName)
{
    QWidget form;
    QVariantList seen;
    new ui::custom_in_visible(&form, "Prn", [&](const QVariantList& args) {
        seen = args;
        return QVariant(true);
    });
    auto* cnt = new QWidget(&form);
    // Sits in a nested container, so the "chkspace" row succeeds only if the search from the form
    // covers deeper descendants.
    new ui::custom_in_visible(cnt, "ChkSpace", [](const QVariantList&) { return QVariant("12 Мб"); });
    // Without a step the object is still found but returns an invalid QVariant, the same result as
    // for an unknown name; only the found flag tells the two apart.
    new ui::custom_in_visible(&form, "BodyFor"); // no step filled in
    struct Case
    {
        QString member;
        QVariantList args;
        bool found;
        QVariant result;
    };
    const Case cases[] = {
        {"Prn", {"Preview"}, true, true}, {"PRN", {"Print"}, true, true},
        {"chkspace", {}, true, "12 Мб"},  {"BodyFor", {"2024_05"}, true, QVariant()},
        {"Prn2", {}, false, QVariant()},  {"", {}, false, QVariant()},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of what is expected, so a call that never writes the flag fails
        // the check.
        bool found = !c.found;
        const QVariant r = ui::callActions(&form, c.member, c.args, &found);
        EXPECT_EQ(found, c.found) << c.member.toStdString();
        EXPECT_EQ(r, c.result) << c.member.toStdString();
    }
    // "PRN" was the last row to reach this object, so its argument remains; "Prn2" must not match
    // by prefix and overwrite it.
    EXPECT_EQ(seen, QVariantList{"Print"});

    // A class of action objects overrides the step itself.
    class CountingAction : public ui::custom_in_visible
    {
      public:
        using custom_in_visible::custom_in_visible;
        // Returns the number of arguments, so the two values {true, 2} below give 2.
        QVariant Actions(const QVariantList& args) override { return int(args.size()); }
    };
    new CountingAction(&form, "ReadDir");
    EXPECT_EQ(ui::callActions(&form, "ReadDir", {true, 2}), QVariant(2));
}

TEST_F(ButtonsTest, PrintBarPrintsPreviewsAndHoldsTheMenuExitDuringPreview)
{
    FakeShell shell;
    core::setShell(&shell);
    QWidget w;
    w.setObjectName("ofrmReport");
    auto* column = new QVBoxLayout(&w);
    auto* bar = new ui::cntprint(&w);
    bar->setObjectName("Cntprint1");
    column->addWidget(new QLineEdit(&w));
    column->addWidget(bar);
    QStringList modes;
    QList<bool> exitHeld;
    // The bar passes the mode as text. Reading plShowExit inside the callback shows its state
    // while the print or preview is running.
    bar->setPrint([&](const QString& mode) {
        modes << mode;
        exitHeld << core::globals().plShowExit;
    });
    showWindow(&w);
    uitest::screenshot(&w, "buttons_cntprint");

    const QStringList names{"Cmdprint1", "Cmdhelp1", "Cmdprint2", "Cmdexit1"};
    // Starts below zero so that a first button placed at x = 0 still passes the strict comparison.
    int x = -1;
    for (const QString& n : names) {
        auto* b = child<QPushButton>(bar, n);
        ASSERT_NE(b, nullptr);
        EXPECT_GT(b->x(), x) << n.toStdString() << " in a row, in this order";
        x = b->x();
    }
    EXPECT_EQ(child<QPushButton>(bar, "Cmdprint2")->toolTip(), "Предварительный просмотр");
    EXPECT_EQ(child<QPushButton>(bar, "Cmdprint1")->toolTip(), "Вывод на печать");

    QTest::mouseClick(child<QPushButton>(bar, "Cmdprint1"), Qt::LeftButton);
    EXPECT_EQ(modes, QStringList{"Print"});
    // Plain printing neither holds the exit nor rebuilds the menu.
    EXPECT_EQ(exitHeld, QList<bool>{false});
    EXPECT_EQ(shell.menus, 0);

    QTest::mouseClick(child<QPushButton>(bar, "Cmdprint2"), Qt::LeftButton);
    EXPECT_EQ(modes, (QStringList{"Print", "Preview"}));
    // Preview raises the flag for the duration of the callback, lowers it, and then has the shell
    // define the menu once, with the flag already down.
    EXPECT_EQ(exitHeld, (QList<bool>{false, true}));
    EXPECT_FALSE(core::globals().plShowExit);
    EXPECT_EQ(shell.menus, 1);
    EXPECT_FALSE(shell.exitHeldWhenMenuDefined);

    QTest::mouseClick(child<QPushButton>(bar, "Cmdexit1"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ButtonsTest, PrintBarWithoutAWindowsPrintOnlyBeeps)
{
    ui::cntprint bar;
    bar.show();
    QTest::mouseClick(bar.Cmdprint1(), Qt::LeftButton);
    QTest::mouseClick(bar.Cmdprint2(), Qt::LeftButton);
    // With no print callback set, each of the two buttons beeps once, and the preview button must
    // not leave the exit flag raised.
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_FALSE(core::globals().plShowExit);
    ui::doptoolbar empty;
    EXPECT_TRUE(empty.children().isEmpty());
}

#include "ButtonsTest.moc"

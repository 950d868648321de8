// The About box (title, version, any key or the close button closes it, a double click on the
// title leads an administrator to the console) and the menu font window (style letters ticked and
// stored back, the menu font globals taken and the menu defined again however it closes).
#include "UiTestSupport.h"

#include "core/startup/Opener.h"
#include "core/startup/Shell.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/About.h"
#include "ui/forms/MyKomiss.h"
#include "ui/forms/Programmer.h"
#include "ui/forms/SetFontMenu.h"

#include <QLabel>

namespace {

using engine::Value;

// Overrides the whole shell interface but reacts only to defineMenu, so the forms can be driven
// without a main window.
class FakeShell : public core::Shell
{
  public:
    void setupMainWindow(const QString&) override {}
    void setCaption(const QString&) override {}
    void restoreMainWindow() override {}
    void runOpener(const QString&, bool) override {}
    // Besides counting, it copies the style global at the moment of the call. A form that defined
    // the menu first and set the globals afterwards would leave the old style in
    // `styleWhenDefined`, which a check made after closing could not see.
    void defineMenu() override
    {
        ++menus;
        styleWhenDefined = core::globals().pcFontStyleMenu;
    }
    void quit() override {}
    int menus = 0;
    QString styleWhenDefined;
};

class AboutTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The script path goes into the temporary directory before any console can open, so a
        // console opened by a test works with a file there.
        ui::Programmer::setScriptFile(home.filePath("console.sql"));
        ui::registerServiceForms();
        // Set before the box is built; the version label is compared with exactly this text.
        core::globals().ver_program = QStringLiteral("03.01.05");
    }
    void TearDown() override
    {
        // The path is static state of Programmer and would otherwise go on naming a directory that
        // is removed together with `home`.
        ui::Programmer::setScriptFile(QString());
        UiTest::TearDown();
    }
    // Opens the About box and runs `step` on it while it is shown; true when it closed.
    bool withAbout(const std::function<void(ui::About*)>& step)
    {
        bool stepped = false;
        // Registered before openForm, because the step has to run while that call is still showing
        // the box. The locals captured by reference stay alive for the same reason.
        uitest::whenModal([&](QWidget* m) {
            auto* about = qobject_cast<ui::About*>(m);
            // In a lambda ASSERT leaves only the lambda. `stepped` then stays false and the
            // caller's EXPECT_TRUE reports it.
            ASSERT_NE(about, nullptr);
            stepped = true;
            step(about);
            // A step that did not close the box leaves it to the test's end.
            if (about->isVisible()) QTimer::singleShot(0, about, [about] { about->done(0); });
        });
        ui::openForm("About");
        return stepped;
    }
    // Googletest builds a new fixture for each test, so each gets its own directory, deleted by
    // the destructor.
    QTemporaryDir home;
};

TEST_F(AboutTest, TitleAndVersionInABoxWithoutMaximiseOrMinimise)
{
    // Built directly and only shown, never run as a dialog, so isModal() below reflects the form's
    // own setting.
    ui::About about;
    about.show();
    uitest::screenshot(&about, "about");
    EXPECT_EQ(about.windowTitle(), " О программе");
    EXPECT_EQ(about.lblTitle->text(), "Веларис");
    EXPECT_EQ(about.lblVersion->text(), "03.01.05");
    EXPECT_TRUE(about.isModal());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    // The text itself is left open, only an empty one fails. The label is found by its object
    // name, so renaming it in the form breaks this line.
    EXPECT_FALSE(about.findChild<QLabel*>("lblMaker")->text().isEmpty());
}

TEST_F(AboutTest, AnyKeyOrTheCloseButtonClosesIt)
{
    // A plain QDialog reacts to Escape and Return by itself, but not to A or F5; those two need
    // the form's own key handling. The keys go straight to the button, wherever the focus is.
    const std::function<void(ui::About*)> ways[] = {
        [](ui::About* a) { QTest::keyClick(a->cmdExit, Qt::Key_A); },
        [](ui::About* a) { QTest::keyClick(a->cmdExit, Qt::Key_Escape); },
        [](ui::About* a) { QTest::keyClick(a->cmdExit, Qt::Key_F5); },
        [](ui::About* a) { QTest::keyClick(a->cmdExit, Qt::Key_Return); },
        [](ui::About* a) { QTest::mouseClick(a->cmdExit, Qt::LeftButton); },
    };
    int n = 0;
    for (const auto& way : ways) {
        bool closedByStep = false;
        EXPECT_TRUE(withAbout([&](ui::About* a) {
            way(a);
            // Read inside the step, before withAbout's delayed done(0) can run; read later, it
            // would be true for every way.
            closedByStep = !a->isVisible();
        }));
        EXPECT_TRUE(closedByStep) << "way " << n;
        ++n;
    }
    EXPECT_EQ(ui::findWindow(ui::Programmer::kName), nullptr);
}

TEST_F(AboutTest, ADoubleClickOnTheTitleOpensTheConsoleOnlyForAnAdministrator)
{
    struct Case
    {
        QString admin;
        bool console;
    };
    // The refused case comes first, so no console from the other case can be lying around when its
    // absence is checked.
    for (const Case& c : {Case{"", false}, Case{"+", true}}) {
        ui.messages.clear();
        core::globals().pcUserAdmin = c.admin;
        EXPECT_TRUE(withAbout([](ui::About* a) { QTest::mouseDClick(a->lblTitle, Qt::LeftButton); }));
        QWidget* console = ui::findWindow(ui::Programmer::kName);
        EXPECT_EQ(console != nullptr, c.console) << c.admin.toStdString();
        // Exactly one of the two happens: a message without a console, or a console without a
        // message.
        EXPECT_EQ(ui.messages.isEmpty(), c.console);
        if (!c.console) {
            EXPECT_EQ(ui.messages, QStringList({"Программирование доступно только администратору"}));
        }
        if (console) console->close();
    }
}

// --- The menu font ---

class SetFontMenuTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Installed before a form is opened, since closing the font window calls defineMenu on the
        // current shell.
        core::setShell(&shell);
        ui::registerServiceForms();
        engine::Session& s = core::session();
        const QString path = core::freeTablePath(dir.path() + "/", "Customer");
        ASSERT_TRUE(s.createFreeTable(path, core::opentable::customerSchema()));
        customer = s.useFree(path, "Customer");
        ASSERT_NE(customer, nullptr);
        // The single row supplies the Arial and 10 that the tests expect back; the style is
        // written by open() for each case.
        ASSERT_TRUE(customer->append({{"Programm", Value::text("Quorvel")},
                                      {"MNameFont", Value::text("Arial")},
                                      {"MSizeFont", Value::integer(10)}}));
    }
    void TearDown() override
    {
        // The shell is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        core::setShell(nullptr);
        UiTest::TearDown();
    }
    // The style is stored before the form opens because the boxes are ticked from it then. Returns
    // null when no such window is found, so callers assert on the result.
    ui::SetFontMenu* open(const QString& style)
    {
        customer->setField("MStyleFont", Value::text(style));
        ui::openForm("SetFontMenu");
        auto* w = qobject_cast<ui::SetFontMenu*>(ui::findWindow(ui::SetFontMenu::kName));
        if (!w) return nullptr;
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    FakeShell shell;
    engine::Alias* customer = nullptr;
};

TEST_F(SetFontMenuTest, TheStyleLettersTickTheBoxesAndAreStoredBackOnClosing)
{
    struct Case
    {
        QString stored;
        bool bold, italic;
        QString after;
    };
    // Letters are read in either case and order and written back as capitals, B before I: "IB"
    // ticks both and returns as "BI". An unknown letter ticks nothing and is lost, so "x" returns
    // as "".
    const Case cases[] = {
        {"bi", true, true, "BI"}, {"IB", true, true, "BI"}, {"B", true, false, "B"},
        {"i", false, true, "I"},  {"", false, false, ""},   {"x", false, false, ""},
    };
    for (const Case& c : cases) {
        shell.menus = 0;
        ui::SetFontMenu* w = open(c.stored);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Шрифт меню");
        EXPECT_EQ(w->chkBold->isChecked(), c.bold) << c.stored.toStdString();
        EXPECT_EQ(w->chkItalic->isChecked(), c.italic) << c.stored.toStdString();
        // Closed without a change: the same values are stored again and the menu is rebuilt.
        w->close();
        // Delivers the pending deleteLater calls at once; without it the closed window could still
        // exist when the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(customer->field("MStyleFont").toString().trimmed(), c.after);
        EXPECT_EQ(core::globals().pcFontStyleMenu, c.after);
        EXPECT_EQ(core::globals().pcFontNameMenu, "Arial");
        EXPECT_EQ(core::globals().pnFontSizeMenu, 10);
        EXPECT_EQ(shell.menus, 1);
        EXPECT_EQ(shell.styleWhenDefined, c.after);
        EXPECT_FALSE(core::session().isOpen(ui::SetFontMenu::kCursor));
    }
}

TEST_F(SetFontMenuTest, APickedFontATypedSizeAndTheTicksReachTheMenu)
{
    ui::SetFontMenu* w = open("B");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "setfontmenu");
    engine::Alias* fonts = core::session().alias(ui::SetFontMenu::kCursor);
    ASSERT_NE(fonts, nullptr);
    // Installed fonts differ between machines, so the name is taken from the form's own list, here
    // its last row.
    ASSERT_TRUE(fonts->goBottom());
    const QString font = fonts->field("Name").toString().trimmed();
    ASSERT_FALSE(font.isEmpty());

    ui::selecttextbox* name = w->selFont->txtShow;
    name->setFocus(Qt::TabFocusReason);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    uitest::typeText(name, font);
    // Leaving the box writes the name to the table right away, checked before the window closes.
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(customer->field("MNameFont").toString().trimmed(), font);

    QTest::keyClick(w->txtSize, Qt::Key_A, Qt::ControlModifier); // the focus is on the size now
    uitest::typeText(w->txtSize, "12");
    // Moving the focus here also leaves the size box. Bold starts ticked from "B", so Space clears
    // it, and the next Space ticks italic: "B" becomes "I".
    w->chkBold->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->chkBold, Qt::Key_Space);
    w->chkItalic->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->chkItalic, Qt::Key_Space);
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::findWindow(ui::SetFontMenu::kName), nullptr);
    EXPECT_EQ(customer->field("MStyleFont").toString().trimmed(), "I");
    EXPECT_EQ(customer->field("MSizeFont").toInt(), 12);
    EXPECT_EQ(core::globals().pcFontNameMenu, font);
    EXPECT_EQ(core::globals().pnFontSizeMenu, 12);
    EXPECT_EQ(core::globals().pcFontStyleMenu, "I");
    EXPECT_EQ(shell.menus, 1);
}

} // namespace

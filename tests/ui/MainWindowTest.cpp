// The program on an empty folder under the offscreen platform: the start-up chain builds the
// database from the delivered images and the main window shows the caption; with users in the
// list the log-in dialog lets the right password in and ends the program after three wrong ones.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/Login.h"
#include "core/startup/Startup.h"
#include "engine/dbf/Dbf.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/PersonPassword.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MessageUi.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <QTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

QApplication* app()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? nullptr : new QApplication(argc, argv);
    return a ? a : static_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace

TEST(MainWindow, StartsOnAnEmptyFolderAndClosesWithoutAsking)
{
    app();
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    core::resetSession();
    core::globals().reset();
    {
        ui::MainWindow window;
        ui::MessageUi messages(&window);
        core::setUserInterface(&messages);
        core::setShell(&window);
        ASSERT_TRUE(core::EntryProgram(QString()));
        window.show();
        EXPECT_EQ(window.windowTitle(), " Веларис ");
        EXPECT_EQ(window.objectName(), "Screen");
        EXPECT_EQ(window.mdi()->background().color(), QColor(128, 128, 128));
        EXPECT_TRUE(QFileInfo(dir.filePath("DATE/Quorvel/Quorvel.db")).exists());
        EXPECT_NE(core::session().alias("Person"), nullptr);
        // The close box ends the program at once.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        // A guard, never reached; it dies with the test, so it cannot end a later test's loop.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
        guard.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(core::shutDown());
        EXPECT_TRUE(core::session().aliases().isEmpty());
        core::setShell(nullptr);
        core::setUserInterface(nullptr);
    }
    QDir::setCurrent(old);
}

namespace {

// Records what the program says, so that no message box waits for a click.
class QuietUi : public core::UserInterface
{
  public:
    void message(const QString& text, const QString&, core::Icon) override { messages << text; }
    bool question(const QString& text, const QString&, core::Icon, bool) override
    {
        questions << text;
        return false;
    }
    void notice(const QString&) override {}
    void beep() override {}
    QStringList messages, questions;
};

// A request to quit left by an earlier test (a guard timer that outlived it) ends every event
// loop until the application's own loop runs again: one short run clears it.
void clearStrayQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Runs `step` on the log-in dialog once it is the active modal window (the opener's window
// comes and goes before it).
void whenLogIn(std::function<void(ui::PersonPassword*)> step, int tries = 1000)
{
    QTimer::singleShot(10, [step, tries] {
        auto* d = qobject_cast<ui::PersonPassword*>(QApplication::activeModalWidget());
        if (d) {
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            step(d);
        } else if (tries > 0) {
            whenLogIn(step, tries - 1);
        }
    });
}

// Types into the focused control and presses a key there (or in the type-ahead list).
void type(const QString& text, Qt::Key key)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : QApplication::focusWidget(), key);
}

// An empty data folder with the older user list beside it, whose plain passwords the first
// start copies into ListUser.
class MainWindowLogIn : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        app();
        clearStrayQuit();
        old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        core::resetSession();
        core::globals().reset();
        ui::registerLoginForms();
        engine::dbf::DbfTable older;
        ASSERT_TRUE(older.create(dir.filePath("ListPerson.dbf"),
                                 {{"ID", 'N', 10, 0}, {"NAME", 'C', 30, 0}, {"PASSWORD", 'C', 20, 0}, {"PRINTNAME", 'C', 50, 0}}));
        ASSERT_TRUE(older.append({1.0, QString("ivanov"), QString("Тайна"), QString("Иванов И.И.")}));
        ASSERT_TRUE(older.append({2.0, QString("petrov"), QString("pw"), QString("Петров П.П.")}));
        core::setUserInterface(&quiet);
        main = std::make_unique<ui::MainWindow>();
        core::setShell(main.get());
    }
    void TearDown() override
    {
        core::setShell(nullptr);
        main.reset();
        core::setUserInterface(nullptr);
        core::resetSession();
        core::globals().reset();
        QDir::setCurrent(old);
    }

    QTemporaryDir dir;
    QString old;
    QuietUi quiet;
    std::unique_ptr<ui::MainWindow> main;
};

} // namespace

TEST_F(MainWindowLogIn, AFirstStartShowsTheLogInAndLetsTheRightPasswordIn)
{
    bool shown = false;
    whenLogIn([&](ui::PersonPassword* d) {
        shown = true;
        EXPECT_EQ(d->windowTitle(), "Выбор пользователя");
        EXPECT_TRUE(main->loginOpen()); // shut-down refuses meanwhile
        EXPECT_TRUE(core::ExitArm(false));
        d->userBox()->textBox()->setFocus();
        type("Иванов И.И.", Qt::Key_Tab);
        type("Тайна", Qt::Key_Return);
    });
    ASSERT_TRUE(core::EntryProgram(QString()));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(core::shutDown());
    const core::Globals& g = core::globals();
    EXPECT_TRUE(g.plPersonPassword);
    EXPECT_EQ(g.pcNameUser, "ivanov");
    EXPECT_EQ(g.pcPrintName, "Иванов И.И.");
    // The plain password of the older list is a hash now; the Windows account is remembered.
    const QString stored = core::session().scalar("SELECT Password FROM ListUser WHERE Id = 1").toString();
    EXPECT_TRUE(core::isPasswordHash(stored));
    EXPECT_TRUE(core::passwordMatches("Тайна", stored));
    EXPECT_EQ(core::session().scalar("SELECT User FROM Connect WHERE trim(Last) = '*'").toString(), "ivanov");
    EXPECT_TRUE(quiet.messages.isEmpty());
    main->show();
    QTimer::singleShot(0, main.get(), [&] { main->close(); });
    // A guard, never reached; it dies with the test, so it cannot end a later test's loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(core::shutDown());
}

TEST_F(MainWindowLogIn, ThreeWrongPasswordsEndTheProgram)
{
    whenLogIn([&](ui::PersonPassword* d) {
        d->userBox()->textBox()->setFocus();
        type("Петров П.П.", Qt::Key_Tab);
        for (const QString& wrong : {QStringLiteral("PW"), QStringLiteral("Pw"), QStringLiteral("тайна")}) {
            d->passwordBox()->clear();
            type(wrong, Qt::Key_Return);
        }
    });
    EXPECT_FALSE(core::EntryProgram(QString()));
    EXPECT_EQ(quiet.messages, QStringList(3, "Не верный пароль"));
    EXPECT_TRUE(core::shutDown());
    EXPECT_FALSE(core::globals().plPersonPassword);
    EXPECT_TRUE(core::session().aliases().isEmpty());
    EXPECT_EQ(ui::findWindow("ofrmPersonPassword"), nullptr);
}

namespace {

// A timed message closes by itself when nobody answers it; a plain one waits for the user.
TEST(MessageUiTest, ATimedMessageClosesByItself)
{
    app();
    ui::MessageUi messages(nullptr);
    QElapsedTimer clock;
    clock.start();
    messages.timedMessage("Ошибка при наборе часа", "Внимание!", core::Icon::None, 200);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 5000);
    // Answered first, it closes at once and the timer finds nothing to close.
    QTimer::singleShot(20, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    clock.restart();
    messages.timedMessage("Ошибка при наборе минут", "Внимание!", core::Icon::None, 4000);
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace

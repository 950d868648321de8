// The log-in dialog and the password change dialog driven by the keyboard and the mouse: the
// user chosen by his printed name, three attempts, the last user preselected, Enter in the
// password box, the type-ahead, unknown and barred names, and the change of a password.
#include "UiTestSupport.h"

#include "core/Login.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/NewPassword.h"
#include "ui/forms/PersonPassword.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
using uitest::UiTest;

// Password has to hold two forms: the plain text the fixture writes and the hash that is found
// there after a log-in. NoAccess is a one-letter flag, where "+" bars the user.
engine::Schema listUserSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Password", FieldType::Character, 128));
    s.append(Field::make("PrintName", FieldType::Character, 100));
    s.append(Field::make("Job", FieldType::Character, 100));
    s.append(Field::make("Admin", FieldType::Character, 1));
    s.append(Field::make("NoAccess", FieldType::Character, 1));
    return s;
}

class PersonPasswordTest : public UiTest
{
  protected:
    // The base fixture goes first, then the environment, the forms and the table, and the users
    // last, because addUser() writes through the alias opened just before.
    void SetUp() override
    {
        UiTest::SetUp();
        // A request to quit left by an earlier test (a guard timer that outlived it) would end
        // the dialog's loop at once; one short run of the application's loop clears it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // Returns as soon as the zero timer above has called exit(0), so it costs one pass of the
        // loop.
        QCoreApplication::exec();
        oldUser = qgetenv("USER");
        // The name shows up in capitals in the message about the unreachable connect table, which
        // the test of that message relies on.
        qputenv("USER", "clerk");
        ui::registerLoginForms();
        engine::Container* db = core::session().container("Quorvel");
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("ListUser", listUserSchema(), "Список пользователей"));
        ASSERT_TRUE(db->createTag("ListUser", "Index On Id Tag Id"));
        users = core::session().use("ListUser");
        ASSERT_NE(users, nullptr) << core::session().lastError().toStdString();
        // Row buffering is why addUser() ends its append with a commit.
        users->setBuffering(engine::Buffering::OptimisticRow);
        // The mixed case of this password lets the tests tell a comparison that respects letter
        // case from one that does not.
        addUser(1, "ivanov", "Тайна", "Иванов Иван Иванович");
        addUser(2, "petrova", "pw", "Петрова Анна Сергеевна");
        addUser(3, "blocked", "pw", "Блоков Борис", "+");
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so the old value goes back for whatever test
        // runs next.
        qputenv("USER", oldUser);
        UiTest::TearDown();
    }
    // The log-in as the start-up runs it, with a guard that closes a dialog left open by a
    // failed step instead of hanging the test.
    bool run(bool hasUsers)
    {
        // The guard lives on the stack of run(): when the log-in returns, the timer is destroyed
        // and cannot fire into a later test. The loop in its handler closes nested windows too,
        // such as the picker lying over the dialog.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog was left open";
            while (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        // Started before the log-in because the call below does not return while the dialog's own
        // loop runs.
        guard.start(5000);
        return ui::runPersonPassword(hasUsers);
    }

    // The user is barred when noAccess is "+" and admitted when it is left out. The ASSERT lines
    // leave this helper alone, so a caller carries on after a failed append. A test that needs one
    // more user calls it before run().
    void addUser(qint64 id, const QString& name, const QString& password, const QString& printName,
                 const QString& noAccess = QString())
    {
        ASSERT_TRUE(users->append({{"Id", Value::integer(id)},
                                   {"Name", Value::text(name)},
                                   {"Password", Value::text(password)},
                                   {"PrintName", Value::text(printName)},
                                   {"Job", Value::text("Инспектор")},
                                   {"NoAccess", Value::text(noAccess)}}));
        ASSERT_NE(users->commit(true), engine::CommitResult::Failed);
    }

    // The modal window, active so that it has the keyboard.
    template <class W = ui::PersonPassword> static W* dialog(QWidget* w)
    {
        // Gives null when the modal window is of another class. A function with a result cannot
        // use ASSERT, so the caller has to check the pointer itself.
        auto* d = qobject_cast<W*>(w);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        // Without an active window QApplication::focusWidget() is null, and the focus checks in
        // the tests would fail for that reason alone.
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        return d;
    }
    // Types a printed name into the user box and leaves it with Tab.
    // Esc to the type-ahead list when it is open, as the user closes it.
    static void closePopup()
    {
        // Does nothing when no list is open, so it may be called at any point.
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    }
    // The offscreen platform leaves no window active once the type-ahead list has closed.
    static void activate(QWidget* d)
    {
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // Leaving the box is what makes the dialog check the name. Afterwards a known name has moved
    // the focus to the password box, while an unknown one has brought a message and kept the focus
    // in the user box.
    static void chooseUser(ui::PersonPassword* d, const QString& printName)
    {
        activate(d);
        d->userBox()->textBox()->setFocus();
        // The typed name replaces what an earlier round or a preselected user left in the box.
        d->userBox()->textBox()->selectAll();
        uitest::typeText(d->userBox()->textBox(), printName);
        // The keyboard reaches the type-ahead list first while it is open.
        QWidget* popup = QApplication::activePopupWidget();
        // QTest sends the key straight to the widget it is given, so the test has to pick the
        // receiver that a real key press would reach.
        QTest::keyClick(popup ? popup : QApplication::focusWidget(), Qt::Key_Tab);
    }
    // With enter = false the text stays unsent, for a test that first inspects the box or presses
    // "Ок" with the mouse.
    static void typePassword(ui::PersonPassword* d, const QString& password, bool enter = true)
    {
        d->passwordBox()->setFocus();
        // A refused password stays in the box, so without the selection the next attempt would be
        // added to the previous one.
        d->passwordBox()->selectAll();
        uitest::typeText(d->passwordBox(), password);
        if (enter) QTest::keyClick(d->passwordBox(), Qt::Key_Return);
    }

    // Handed out by the session in SetUp(); the fixture uses it to add rows and does not delete
    // it.
    engine::Alias* users = nullptr;
    // The value of USER before the test, kept for TearDown().
    QByteArray oldUser;
};

} // namespace

// The three attempts are the right word in small letters, in capitals, and with one character too
// many. The first two show that letter case counts, the third that a matching beginning is not
// enough. The third failure closes the dialog by itself, so the callback has no closing step.
TEST_F(PersonPasswordTest, ThreeWrongPasswordsCloseTheDialogWithoutALogIn)
{
    // An ASSERT inside the callback ends the callback, not the test. The flag is raised on its
    // last line, so it also proves that the steps before it were reached.
    bool checked = false;
    // The callback has to be set before run(), which blocks until the dialog is gone. It is called
    // from within the dialog's loop.
    uitest::whenModal([&](QWidget* w) {
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "ofrmPersonPassword");
        EXPECT_EQ(d->windowTitle(), "Выбор пользователя");
        EXPECT_TRUE(d->isModal());
        chooseUser(d, "Иванов Иван Иванович");
        EXPECT_EQ(d->login().selectedId(), 1);
        EXPECT_EQ(QApplication::focusWidget(), d->passwordBox());
        // Not sent yet, so that the echo mode and the picture are taken with text in the box; the
        // Return below makes it the first attempt.
        typePassword(d, "тайна", false);
        EXPECT_EQ(d->passwordBox()->echoMode(), QLineEdit::Password);
        uitest::screenshot(d, "PersonPassword");
        QTest::keyClick(d->passwordBox(), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->passwordBox()->text(), "тайна"); // the typed text stays
        EXPECT_EQ(QApplication::focusWidget(), d->passwordBox());
        typePassword(d, "ТАЙНА");
        EXPECT_TRUE(d->isVisible());
        typePassword(d, "Тайна1");
        checked = true;
    });
    EXPECT_FALSE(run(true));
    EXPECT_TRUE(checked);
    // QStringList(3, text) is a list of three equal strings: one message for each attempt, the
    // last included.
    EXPECT_EQ(ui.messages, QStringList(3, "Не верный пароль"));
    EXPECT_EQ(ui.titles, QStringList(3, "Ошибка"));
    EXPECT_FALSE(core::globals().plPersonPassword);
    EXPECT_EQ(ui::findWindow("ofrmPersonPassword"), nullptr);
}

// Two log-ins in a row: the first with the mouse on "Ок", the second with the keyboard and without
// touching the user box.
TEST_F(PersonPasswordTest, TheRightPasswordLogsInAndTheUserIsPreselectedNextTime)
{
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->userBox()->text().isEmpty()); // nobody yet on this account
        chooseUser(d, "Петрова Анна Сергеевна");
        typePassword(d, "pw", false);
        QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    // ASSERT, because the second half makes sense only when the first log-in has been remembered.
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(ran);
    const core::Globals& g = core::globals();
    EXPECT_EQ(g.pcNameUser, "petrova");
    EXPECT_EQ(g.pnIdListUser, 2);
    EXPECT_EQ(g.pcPrintName, "Петрова Анна Сергеевна");
    // addUser() stored the plain text "pw", so a hash here means that the log-in itself replaced
    // it.
    EXPECT_TRUE(core::isPasswordHash(
        core::session().scalar("SELECT Password FROM ListUser WHERE Id = 2").toString()));

    // The globals outlive the first log-in, so the flag is lowered by hand to let the second run
    // start as if nobody had logged in.
    core::globals().plPersonPassword = false;
    uitest::whenModal([&](QWidget* w) {
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->userBox()->text(), "Петрова Анна Сергеевна");
        // With the user already chosen the dialog starts in the password box, so the password can
        // be typed at once.
        EXPECT_EQ(QApplication::focusWidget(), d->passwordBox());
        uitest::typeText(d->passwordBox(), "pw");
        // Key_Enter is the key of the number pad; typePassword() sends Key_Return, so both keys
        // are covered.
        QTest::keyClick(d->passwordBox(), Qt::Key_Enter);
    });
    EXPECT_TRUE(run(true));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The last of the three names differs from user 1 in letter case alone. The type-ahead would find
// it, but choosing a user takes the exact name.
TEST_F(PersonPasswordTest, ANameOfNobodyOfferedIsAnsweredAndTheFocusStays)
{
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        // Neither a name of nobody, nor the barred user's exact name, nor a name in other letters.
        for (const QString& name : {QStringLiteral("Никто"), QStringLiteral("Блоков Борис"),
                                    QStringLiteral("иванов иван иванович")}) {
            SCOPED_TRACE(name.toStdString());
            // Cleared in each round, so that the comparison below proves exactly one message per
            // name.
            ui.messages.clear();
            chooseUser(d, name);
            // Lets work queued by the change of focus run before the message and the focus are
            // checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(ui.messages, QStringList({"Не известный пользователь"}));
            EXPECT_EQ(QApplication::focusWidget(), d->userBox()->textBox());
            EXPECT_EQ(d->userBox()->text(), name); // as typed
            // 0 stands for nobody chosen.
            EXPECT_EQ(d->login().selectedId(), 0);
        }
        // "Ок" does not go through while the box names nobody: no attempt is used up.
        ui.messages.clear();
        // The last name typed matches user 1 for the type-ahead, so its list can still be open
        // over the dialog. It is closed first and the dialog made active again, or the focus check
        // after the click would not be reliable.
        closePopup();
        activate(d);
        QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // attempt() starts at 1 and is the number of the attempt under way, so still 1 means that
        // neither the three names nor this click was counted.
        EXPECT_EQ(d->login().attempt(), 1);
        EXPECT_EQ(ui.messages, QStringList({"Не известный пользователь"}));
        EXPECT_EQ(QApplication::focusWidget(), d->userBox()->textBox());
        // From here on nothing may be said: the check after run() expects the list to be still
        // empty.
        ui.messages.clear();
        // The barred user is not in the list either.
        EXPECT_EQ(d->userBox()->offered(), QStringList({"Иванов Иван Иванович", "Петрова Анна Сергеевна"}));
        // Emptying the box chooses nobody; three presses of "Ок" then end the log-in.
        activate(d);
        d->userBox()->textBox()->clear();
        // An empty box lets the focus go on to the password box, unlike a box with an unknown
        // name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d->passwordBox());
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    EXPECT_FALSE(run(true));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui.messages.isEmpty()); // no user chosen: the attempts count silently
}

TEST_F(PersonPasswordTest, EnterInAnEmptyPasswordBoxOnlyMovesOn)
{
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        chooseUser(d, "Иванов Иван Иванович");
        // The password box is empty here. Enter then acts like a step to the next control and does
        // not count as an attempt.
        QTest::keyClick(d->passwordBox(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->findChild<QPushButton*>("cmdOk"));
        EXPECT_EQ(d->login().attempt(), 1);
        EXPECT_TRUE(ui.messages.isEmpty());
        // Esc closes the dialog without a log-in, which run() reports as false.
        QTest::keyClick(d, Qt::Key_Escape); // the user gives up
    });
    EXPECT_FALSE(run(true));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(core::globals().plPersonPassword);
}

TEST_F(PersonPasswordTest, TypeAheadOffersBeginningsFirstThenContainedText)
{
    // Added before run(), so that the dialog finds the row when it opens. The name shares "ив"
    // with user 1 but not "иван", which separates the first two cases below.
    addUser(4, "ivashov", "pw", "Ивашов Олег");
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        QLineEdit* edit = d->userBox()->textBox();
        QCompleter* c = d->userBox()->completer();
        ASSERT_NE(c, nullptr);
        // Letter case does not matter here. "ив" begins two names, "анна" stands inside one, and
        // "ов" begins none but is contained in three. "Блоков Борис" contains "ов" as well and
        // must be missing, because he is barred.
        struct Case
        {
            QString typed;
            QStringList offered;
        } cases[] = {{"ив", {"Иванов Иван Иванович", "Ивашов Олег"}},
                     {"ИВАН", {"Иванов Иван Иванович"}},
                     {"анна", {"Петрова Анна Сергеевна"}},
                     {"ов", {"Иванов Иван Иванович", "Ивашов Олег", "Петрова Анна Сергеевна"}}};
        for (const Case& k : cases) {
            SCOPED_TRACE(k.typed.toStdString());
            edit->setFocus();
            edit->clear();
            uitest::typeText(edit, k.typed);
            QStringList offered;
            // setCurrentRow() returns false for a row past the last match, which ends the loop.
            for (int i = 0; c->setCurrentRow(i); ++i)
                offered << c->currentCompletion();
            EXPECT_EQ(offered, k.offered);
        }
        d->close();
    });
    EXPECT_FALSE(run(true));
    EXPECT_TRUE(ran);
}

TEST_F(PersonPasswordTest, ThePickerOffersTheUsersInOneColumn)
{
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        activate(d);
        d->userBox()->textBox()->setFocus();
        // Raised at the end of the inner callback, so a picker that did not open or had no list is
        // noticed.
        bool picked = false;
        // F2 opens the picker; Down and Enter take the second user.
        uitest::whenModal([&](QWidget* p) {
            auto* list = p->findChild<QTreeWidget*>("grdUsers");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->headerItem()->text(0), "Пользователь");
            EXPECT_EQ(list->columnWidth(0), 250);
            ASSERT_EQ(list->topLevelItemCount(), 2); // the barred user is not offered
            activate(p);
            list->setFocus();
            uitest::screenshot(p, "PersonPasswordPicker");
            // The list starts on the first user, so one step down reaches Петрова, whose Id is 2.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            picked = true;
        });
        // The key press returns only after the picker has closed, so the lines below see its
        // result. The inner callback must therefore be set before it.
        QTest::keyClick(d->userBox()->textBox(), Qt::Key_F2);
        EXPECT_TRUE(picked);
        EXPECT_EQ(d->userBox()->text(), "Петрова Анна Сергеевна");
        EXPECT_EQ(d->login().selectedId(), 2);
        // Esc in the picker changes nothing.
        uitest::whenModal([&](QWidget* p) {
            // The marker moves up to the first user, yet after Esc the choice must still be user
            // 2.
            QTest::keyClick(p->findChild<QTreeWidget*>("grdUsers"), Qt::Key_Up);
            QTest::keyClick(p, Qt::Key_Escape);
        });
        QTest::mouseClick(d->userBox()->pickButton(), Qt::LeftButton);
        EXPECT_EQ(d->login().selectedId(), 2);
        // Logging in with the password of user 2 confirms that the picked user is the one really
        // used.
        typePassword(d, "pw");
    });
    EXPECT_TRUE(run(true));
    EXPECT_TRUE(ran);
    EXPECT_EQ(core::globals().pcNameUser, "petrova");
}

namespace {
int archiveOpened = 0; // the stand-in below outlives the test, so it captures nothing
}

TEST_F(PersonPasswordTest, YesToTheArchiveReminderOpensTheZipArchiveThroughTheRegistry)
{
    // The reminder hangs on this single row: Memory_Arh is on and Date_Arh lies 51 days back.
    engine::Schema my;
    my.append(Field::make("Id", FieldType::Integer));
    my.append(Field::make("Memory_Arh", FieldType::Logical));
    my.append(Field::make("Date_Arh", FieldType::Date));
    engine::Container* db = core::session().container("Quorvel");
    ASSERT_TRUE(db->createTable("My", my));
    engine::Alias* a = core::session().use("My");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append({{"Id", Value::integer(1)},
                           {"Memory_Arh", Value::logical(true)},
                           {"Date_Arh", Value::date(QDate::currentDate().addDays(-51))}}));
    // The counter is global and keeps its value when the test is repeated in the same process.
    archiveOpened = 0;
    ui::registerForm("ZipArchive", "ofrmZipArchive", [](const ui::FormArgs&) {
        ++archiveOpened;
        return QVariant();
    });
    // The answer "yes" has to be waiting before run(), since the question is asked during the
    // log-in.
    ui.answers << true;
    bool ran = false;
    uitest::whenModal([&](QWidget* w) {
        ran = true;
        ui::PersonPassword* d = dialog(w);
        ASSERT_NE(d, nullptr);
        chooseUser(d, "Иванов Иван Иванович");
        typePassword(d, "Тайна");
    });
    EXPECT_TRUE(run(true));
    EXPECT_TRUE(ran);
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.at(0).startsWith("Вы очень давно не проводили архивацию данных"));
    EXPECT_EQ(archiveOpened, 1);
}

TEST_F(PersonPasswordTest, AnUnreachableConnectTableStopsBeforeTheDialog)
{
    // Puts a folder where the connect table is looked for, so the table cannot be opened.
    ASSERT_TRUE(QDir().mkpath(core::connectPath()));
    bool shown = false;
    uitest::whenModal([&](QWidget*) { shown = true; }, 5);
    EXPECT_FALSE(run(true));
    // Gives the callback time to fire if a dialog did appear after all; without the wait the check
    // below would prove little.
    QTest::qWait(100);
    EXPECT_FALSE(shown);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.at(0).startsWith("Пользователь CLERK\nне имеет доступа к файлам в папке"));
    EXPECT_EQ(ui.titles.at(0), "Ошибка!");
}

TEST_F(PersonPasswordTest, AnEmptyUserListLogsInWithoutTheDialog)
{
    bool shown = false;
    uitest::whenModal([&](QWidget*) { shown = true; }, 5);
    // ListUser still holds the three users of the fixture. It is the argument false that skips the
    // dialog, after which the user is an administrator with Id 0.
    EXPECT_TRUE(run(false));
    QTest::qWait(100);
    EXPECT_FALSE(shown);
    EXPECT_EQ(core::globals().pcUserAdmin, "+");
    EXPECT_EQ(core::globals().pnIdListUser, 0);
}

namespace {

// Starts with user 1 already logged in, through the log-in object and without its dialog. By then
// the stored password is a hash, so these tests change a hash and not the plain text of the
// fixture.
class NewPasswordTest : public PersonPasswordTest
{
  protected:
    void SetUp() override
    {
        PersonPasswordTest::SetUp();
        core::PersonPasswordLogin login(true);
        // The order matters: open the list, choose the user, then try the password.
        ASSERT_TRUE(login.open());
        login.setSelectedId(1);
        ASSERT_EQ(login.Ok("Тайна"), core::PersonPasswordLogin::Result::LoggedIn);
    }
    // Fills the three boxes in the order of the dialog and leaves each with Tab, as a user would.
    // The boxes are cleared first because a refused entry keeps the dialog open and the test fills
    // it again.
    static void fill(ui::NewPassword* d, const QString& old, const QString& fresh, const QString& repeat)
    {
        for (auto [box, text] : {std::pair{d->oldBox(), old}, std::pair{d->newBox(), fresh},
                                 std::pair{d->repeatBox(), repeat}}) {
            box->setFocus();
            box->clear();
            uitest::typeText(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        }
    }
    // Reads the table and not the dialog, so it shows what was really saved: the hash, not the
    // typed text.
    QString stored()
    {
        return core::session().scalar("SELECT Password FROM ListUser WHERE Id = 1").toString();
    }
};

} // namespace

TEST_F(NewPasswordTest, AWrongEntryKeepsTheDialogAndARightOneChangesThePassword)
{
    // The hash of the old password, for the comparison after the dialog has closed.
    const QString before = stored();
    uitest::whenModal([&](QWidget* w) {
        auto* d = dialog<ui::NewPassword>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "ofrmNewPassword");
        EXPECT_EQ(d->windowTitle(), "Новый пароль");
        EXPECT_EQ(QApplication::focusWidget(), d->oldBox());
        for (ui::read_textbox* box : {d->oldBox(), d->newBox(), d->repeatBox()}) {
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            EXPECT_EQ(box->maxLength(), 40);
        }
        auto* ok = d->findChild<QPushButton*>("cmdOk");
        auto* cancel = d->findChild<QPushButton*>("cmdCancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->toolTip(), "Ок");
        EXPECT_EQ(cancel->toolTip(), "Отмена");
        // Letter case counts: the old password in capitals is not the old password.
        fill(d, "ТАЙНА", "Новый1", "Новый1");
        uitest::screenshot(d, "NewPassword");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(ui.messages, QStringList({"Не верно введен пароль"}));
        EXPECT_TRUE(d->isVisible());
        // The new password and its repeat differ in the first letter's case alone, and that has to
        // be refused too.
        fill(d, "Тайна", "Новый1", "новый1");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(ui.messages.size(), 2);
        EXPECT_TRUE(d->isVisible());
        // The one correct entry; "Ок" then closes the dialog, which lets openForm() below return.
        fill(d, "Тайна", "Новый1", "Новый1");
        EXPECT_EQ(d->newBox()->text(), "Новый1"); // nothing turned into capitals
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ui::openForm("NewPassword");
    EXPECT_EQ(ui.messages.last(), "Пароль сменен");
    EXPECT_EQ(ui.titles.last(), "Вот и все");
    EXPECT_NE(stored(), before);
    // The hash cannot be compared with a text directly, so passwordMatches() does it. The same
    // word in capitals must not match.
    EXPECT_TRUE(core::passwordMatches("Новый1", stored()));
    EXPECT_FALSE(core::passwordMatches("НОВЫЙ1", stored()));
}

TEST_F(NewPasswordTest, CancelClosesWithoutAChange)
{
    const QString before = stored();
    uitest::whenModal([&](QWidget* w) {
        auto* d = dialog<ui::NewPassword>(w);
        ASSERT_NE(d, nullptr);
        // The entry is correct in all three boxes, so Cancel is the one thing that prevents the
        // change.
        fill(d, "Тайна", "Новый1", "Новый1");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    ui::openForm("NewPassword");
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(ui::findWindow("ofrmNewPassword"), nullptr);
}

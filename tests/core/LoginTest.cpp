// The log-in without its windows: password forms, the three attempts, the hash that replaces a
// plain value, the users offered, the last user of the account in Connect, the user's variables,
// the archive reminder and the password change.
#include "DataAccessTestFixture.h"

#include "core/Login.h"

#include <QFile>

using engine::Field;
using engine::FieldType;
using engine::Value;
using Result = core::PersonPasswordLogin::Result;

namespace {

// A width of 128 has room for a password hash; the narrow fixture passes 20 to get a column that
// has not.
engine::Schema listUserSchema(int passwordWidth = 128)
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Password", FieldType::Character, passwordWidth));
    s.append(Field::make("PrintName", FieldType::Character, 100));
    s.append(Field::make("Job", FieldType::Character, 100));
    s.append(Field::make("Admin", FieldType::Character, 1));
    s.append(Field::make("NoAccess", FieldType::Character, 1));
    return s;
}

// One value column per type. The first two letters of a variable's name choose the column: pc
// reads Val_C, pn Val_N, pd Val_D and pl Val_L.
engine::Schema userVariableSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("IdListUser", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Val_C", FieldType::Character, 254));
    s.append(Field::make("Val_N", FieldType::Numeric, 18, 4));
    s.append(Field::make("Val_D", FieldType::Date));
    s.append(Field::make("Val_L", FieldType::Logical));
    return s;
}

// Memory_Arh turns the reminder on, and Date_Arh is the day its waiting time is counted from.
engine::Schema mySchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Memory_Arh", FieldType::Logical));
    s.append(Field::make("Date_Arh", FieldType::Date));
    return s;
}

// Records the questions and their titles and answers them all alike.
class AnsweringUi : public datatest::RecordingUi
{
  public:
    // The answer is fixed for the life of the object, so a test makes one object for Yes and
    // another for No.
    explicit AnsweringUi(bool yes) : yes_(yes) {}
    bool question(const QString& text, const QString& title, core::Icon icon, bool) override
    {
        questions << text;
        titles << title;
        icons << icon;
        return yes_;
    }
    QStringList questions, titles;
    QList<core::Icon> icons;

  private:
    bool yes_;
};

// Adds a user list and a fixed account name to the data fixture. The account matters because the
// rows of Connect are kept by it.
class LoginTest : public datatest::DataTest
{
  protected:
    void SetUp() override
    {
        // The base goes first, since the table below is added to the session it sets up.
        DataTest::SetUp();
        oldUser = qgetenv("USER");
        qputenv("USER", "clerk");
        // SetUp runs after construction, so this virtual call reaches the width of a derived
        // fixture; from a constructor it would not.
        table("ListUser", listUserSchema(passwordWidth()));
    }
    virtual int passwordWidth() const { return 128; }
    void TearDown() override
    {
        qputenv("USER", oldUser);
        DataTest::TearDown();
    }

    // Empty admin and noAccess mean that the user has no such mark. The job is the same for
    // everyone and is checked again among the user globals.
    void user(qint64 id, const QString& name, const QString& password, const QString& printName,
              const QString& admin = QString(), const QString& noAccess = QString())
    {
        row("ListUser", {{"Id", Value::integer(id)},
                         {"Name", Value::text(name)},
                         {"Password", Value::text(password)},
                         {"PrintName", Value::text(printName)},
                         {"Job", Value::text("Секретарь")},
                         {"Admin", Value::text(admin)},
                         {"NoAccess", Value::text(noAccess)}});
    }
    // Reads through SQL rather than through the alias, so it shows what was stored and not what an
    // edit buffer holds.
    QString storedPassword(qint64 id)
    {
        return value("SELECT Password FROM ListUser WHERE Id = ?", {Value::integer(id)}).toString();
    }
    // One log-in of a chosen user with one typed password.
    Result logIn(qint64 id, const QString& typed)
    {
        // A new object starts its own count of attempts, so a wrong password given through this
        // helper ends in TryAgain, however often a test calls it.
        core::PersonPasswordLogin login(true);
        // Not an ASSERT: the fatal checks of GoogleTest need a function that returns void, and
        // this one returns the result.
        EXPECT_TRUE(login.open());
        login.setSelectedId(id);
        return login.Ok(typed);
    }

    QByteArray oldUser;
};

} // namespace

TEST(LoginPasswords, HashesAreArgon2idSaltedAndCaseSensitive)
{
    const QString hash = core::hashPassword("Secret");
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    // 128 is the width of the Password column in the usual user list, so the hash must fit there
    // uncut.
    EXPECT_LE(hash.size(), 128);
    EXPECT_NE(core::hashPassword("Secret"), hash); // a salt of its own every time
    EXPECT_TRUE(core::isPasswordHash(hash));
    EXPECT_FALSE(core::isPasswordHash("Secret"));
    // Blanks around the typed text do not count, nor do those after a stored plain value, but
    // letter case does in both forms. An empty entry matches an empty stored value and fails
    // against a hash.
    struct Case
    {
        const char* typed;
        const char* stored; // "#" stands for the hash above
        bool matches;
    } cases[] = {{"Secret", "#", true},
                 {"  Secret ", "#", true},
                 {"SECRET", "#", false},
                 {"secret", "#", false},
                 {"", "#", false},
                 {"Secret", "Secret   ", true},
                 {" Secret", "Secret", true},
                 {"SECRET", "secret", false},
                 {"", "", true},
                 {"x", "", false}};
    for (const Case& c : cases) {
        // Puts the hash in place of the mark, because its text differs from run to run and cannot
        // stand in the table.
        const QString stored = QString::fromUtf8(c.stored) == "#" ? hash : QString::fromUtf8(c.stored);
        EXPECT_EQ(core::passwordMatches(QString::fromUtf8(c.typed), stored), c.matches)
            << c.typed << " / " << c.stored;
    }
}

TEST_F(LoginTest, ThreeWrongPasswordsRefuseTheLogIn)
{
    user(1, "ivanov", "right", "Иванов И.И.");
    // One object for the three attempts, because the count is kept in it.
    core::PersonPasswordLogin login(true);
    ASSERT_TRUE(login.open());
    login.setSelectedId(1);
    EXPECT_EQ(login.Ok("wrong"), Result::TryAgain);
    EXPECT_EQ(login.Ok("RIGHT"), Result::TryAgain);
    // The third failure changes the result from TryAgain to Refused. The last two entries differ
    // from the password in letter case alone and count as wrong like the first.
    EXPECT_EQ(login.Ok("Right"), Result::Refused);
    // The list constructor repeats the text three times: the message is shown for the refusing
    // attempt too.
    EXPECT_EQ(ui.messages, QStringList(3, "Не верный пароль"));
    EXPECT_FALSE(core::globals().plPersonPassword);
    EXPECT_TRUE(core::globals().pcNameUser.isEmpty());
    EXPECT_EQ(storedPassword(1), "right"); // nothing written for a refused log-in
}

TEST_F(LoginTest, NoUserOrAnUnknownOneCountsSilently)
{
    user(1, "ivanov", "right", "Иванов И.И.");
    core::PersonPasswordLogin login(true);
    ASSERT_TRUE(login.open());
    // The text is the right password of user 1, so it is the missing choice that fails, not the
    // password.
    EXPECT_EQ(login.Ok("right"), Result::TryAgain); // nobody chosen
    login.setSelectedId(99);
    EXPECT_EQ(login.Ok("right"), Result::TryAgain); // not in the list
    login.setSelectedId(0);
    // The three different failures share one count, so this third one refuses the log-in.
    EXPECT_EQ(login.Ok(""), Result::Refused);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(LoginTest, APlainPasswordIsHashedAtTheFirstLogInAlsoOnAReadOnlyWorkstation)
{
    // Access 1 may write and 2 is read-only. The number also serves as the id, so the two rounds
    // use users of their own.
    for (const double access : {1.0, 2.0}) {
        SCOPED_TRACE(access);
        const qint64 id = qint64(access);
        // The blanks around the stored value must not get into the hash, or the trimmed entry
        // would no longer match at the next log-in.
        user(id, QString("user%1").arg(id), " Tайна  ", "Иванов И.И.");
        core::globals().pnDostup = access;
        // With pnDostup at 2 an ordinary commit through UpdateRecord is refused with a notice. The
        // hash has to be written all the same, and without that notice.
        ASSERT_EQ(logIn(id, "Tайна"), Result::LoggedIn);
        const QString stored = storedPassword(id);
        EXPECT_TRUE(core::isPasswordHash(stored)) << stored.toStdString();
        EXPECT_TRUE(core::passwordMatches("Tайна", stored));
        // A change left in the buffer would be refused later, on the next move or close, with a
        // notice the user could not place.
        EXPECT_FALSE(core::session().alias("ListUser")->hasPendingChange());
        // The next log-in compares with the hash; letter case still counts.
        EXPECT_EQ(logIn(id, "tайна"), Result::TryAgain);
        EXPECT_EQ(logIn(id, "Tайна"), Result::LoggedIn);
        // A second hashing would bring a new salt and so another text. Equal texts show that a
        // stored hash is left as it is.
        EXPECT_EQ(storedPassword(id), stored);
        EXPECT_TRUE(ui.notices.isEmpty());
    }
    // Nothing of it reached the failed-command log.
    EXPECT_EQ(logRows(), 0);
}

namespace {

// The hash begins with ten characters of prefix, so 20 cannot hold it whole. A cut hash would
// match no entry and would shut the user out.
class NarrowLoginTest : public LoginTest
{
  protected:
    int passwordWidth() const override { return 20; }
};

} // namespace

TEST_F(NarrowLoginTest, APasswordColumnTooNarrowForTheHashKeepsThePlainValue)
{
    user(1, "ivanov", "short", "Иванов И.И.");
    EXPECT_EQ(logIn(1, "short"), Result::LoggedIn);
    EXPECT_EQ(storedPassword(1), "short");
    // The second log-in shows that the plain value still compares after the first one left it in
    // place.
    EXPECT_EQ(logIn(1, "short"), Result::LoggedIn);
}

TEST_F(LoginTest, ASuccessfulLogInSetsTheUserGlobals)
{
    struct Case
    {
        const char* otherAdmin; // the administrator mark of another row
        const char* ownAdmin;
        // If no user is marked as administrator, the one logging in gets "+". If another user is
        // marked, the own empty mark stays empty. An own mark is taken over as it stands.
        const char* expected;
    } cases[] = {{"", "", "+"}, {"*", "", ""}, {"", "А", "А"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Clears the rows of the round before, so that ids 1 and 2 can be added again with other
        // marks.
        ASSERT_TRUE(core::session().execute("DELETE FROM ListUser"));
        // The blanks around the name and the printed name are there to show that the globals get
        // the trimmed values.
        user(1, "  petrov ", "pw", " Петров П.П. ", QString::fromUtf8(c.ownAdmin));
        user(2, "sidorov", "pw", "Сидоров С.С.", QString::fromUtf8(c.otherAdmin));
        ASSERT_EQ(logIn(1, " pw "), Result::LoggedIn);
        const core::Globals& g = core::globals();
        EXPECT_TRUE(g.plPersonPassword);
        EXPECT_EQ(g.pcNameUser, "petrov");
        // The net name is taken from the user list as well, not from the account, which is clerk
        // here.
        EXPECT_EQ(g.pcNetName, "petrov");
        EXPECT_EQ(g.pnIdListUser, 1);
        EXPECT_EQ(g.pcPrintName, "Петров П.П.");
        EXPECT_EQ(g.pcJob, "Секретарь");
        EXPECT_EQ(g.pcUserAdmin, QString::fromUtf8(c.expected));
        EXPECT_EQ(g.pcOldPassword, "pw"); // trimmed, letter case as typed
        // The user list stays on the user's row.
        EXPECT_EQ(core::session().alias("ListUser")->field("Id").toInt(), 1);
    }
}

TEST_F(LoginTest, UsersWithTheNoAccessMarkAreNeitherOfferedNorAccepted)
{
    user(1, "ivanov", "pw", "Яковлев Я.Я.");
    user(2, "blocked", "pw", "Блоков Б.Б.", QString(), "+");
    user(3, "petrov", "pw", "Андреев А.А.");
    user(4, "gone", "pw", "Борисов Б.Б.");
    ASSERT_TRUE(core::session().execute("DELETE FROM ListUser WHERE Id = 4")); // marked deleted
    QStringList shown;
    for (const core::LoginUser& u : core::offeredUsers())
        shown << u.printName;
    // The order is that of the printed names, not of the ids: the user with id 3 comes before the
    // one with id 1.
    EXPECT_EQ(shown, QStringList({"Андреев А.А.", "Яковлев Я.Я."}));
    // The exact printed name: letter case counts, surrounding blanks do not.
    EXPECT_EQ(core::offeredUserByPrintName(" Яковлев Я.Я. "), 1);
    // 0 means that no offered user has this name, so it must not be used as the id of a user.
    EXPECT_EQ(core::offeredUserByPrintName("яковлев я.я."), 0);
    EXPECT_EQ(core::offeredUserByPrintName("Блоков Б.Б."), 0);
    EXPECT_EQ(core::offeredUserByPrintName("Борисов Б.Б."), 0);
    // Chosen by id all the same, the marked user is refused without a word, whatever he types.
    core::PersonPasswordLogin login(true);
    ASSERT_TRUE(login.open());
    login.setSelectedId(2);
    // The password is the right one, so the result comes from the mark. It still counts as an
    // attempt, like a user who is not in the list.
    EXPECT_EQ(login.Ok("pw"), Result::TryAgain);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(core::globals().plPersonPassword);
}

TEST_F(LoginTest, TheLastUserOfTheAccountIsRememberedInConnect)
{
    user(1, "ivanov", "pw", "Иванов И.И.");
    user(2, "petrov", "pw", "Петров П.П.");
    EXPECT_FALSE(QFile::exists(core::connectPath()));
    {
        // The inner block ends the life of the log-in before the second one is made, as closing
        // the dialog would.
        core::PersonPasswordLogin first(true);
        ASSERT_TRUE(first.open());
        // The table is made by open, before anyone has logged in; the user is entered by a
        // successful Ok.
        EXPECT_TRUE(QFile::exists(core::connectPath())); // made on the first log-in
        EXPECT_EQ(first.selectedId(), 0);                // nobody to preselect yet
        first.setSelectedId(1);
        ASSERT_EQ(first.Ok("pw"), Result::LoggedIn);
    }
    EXPECT_EQ(count("SELECT count(*) FROM Connect WHERE trim(Last) = '*'"), 1);
    // The row keeps the user's name and not the id, which is why a later renaming breaks the link.
    EXPECT_EQ(value("SELECT User FROM Connect WHERE trim(Last) = '*'").toString(), "ivanov");
    EXPECT_EQ(value("SELECT NetUserId FROM Connect").toString(), "clerk");
    // Another account's row is not touched by this account's log-ins.
    ASSERT_TRUE(core::session().execute(
        "INSERT INTO Connect(Last, NetUserId, Server, Owner, User) VALUES('*', 'other', '', '', 'petrov')"));
    // The next opening preselects him; the name is matched without regard to case.
    ASSERT_TRUE(core::session().execute("UPDATE ListUser SET Name = 'IVANOV' WHERE Id = 1"));
    {
        core::PersonPasswordLogin second(true);
        ASSERT_TRUE(second.open());
        // Connect holds ivanov and the list now has IVANOV. The other account's marked row with
        // petrov must not be picked, or this would be 2.
        EXPECT_EQ(second.selectedId(), 1);
        EXPECT_EQ(core::session().scalar("SELECT Id FROM tmpSelectUser").toInt(), 1);
        second.setSelectedId(2);
        ASSERT_EQ(second.Ok("pw"), Result::LoggedIn);
    }
    EXPECT_EQ(core::session().alias("tmpSelectUser"), nullptr); // gone with the dialog
    // The second user gets a row of his own beside the first, so the account has two rows.
    EXPECT_EQ(count("SELECT count(*) FROM Connect WHERE trim(NetUserId) = 'clerk'"), 2);
    // The mark moves to the new user within the account, while the row of the other account keeps
    // its own mark.
    EXPECT_EQ(value("SELECT User FROM Connect WHERE trim(Last) = '*' AND NetUserId = 'clerk'").toString(),
              "petrov");
    EXPECT_EQ(value("SELECT Last FROM Connect WHERE NetUserId = 'other'").toString(), "*");
    // A remembered user who was marked no-access, renamed or deleted is not preselected.
    for (const char* change : {"UPDATE ListUser SET NoAccess = '+' WHERE Id = 2",
                               "UPDATE ListUser SET NoAccess = '', Name = 'petrov2' WHERE Id = 2",
                               "DELETE FROM ListUser WHERE Id = 2"}) {
        SCOPED_TRACE(change);
        // The changes build on one another. The second clears the mark again, so that the new name
        // is the one reason left, and the third deletes the same row.
        ASSERT_TRUE(core::session().execute(change));
        core::PersonPasswordLogin again(true);
        ASSERT_TRUE(again.open());
        // 0 leaves the choice to the user instead of offering someone who could not log in.
        EXPECT_EQ(again.selectedId(), 0);
    }
}

TEST_F(LoginTest, AConnectTableOutOfReachStopsTheLogIn)
{
    user(1, "ivanov", "pw", "Иванов И.И.");
    // A folder where the table's file should be: it can be neither made nor opened.
    ASSERT_TRUE(QDir().mkpath(core::connectPath()));
    // The failure is reported by open, before a user is chosen or a password typed.
    core::PersonPasswordLogin login(true);
    EXPECT_FALSE(login.open());
    // Fatal, because the next check reads the first element of the list.
    ASSERT_EQ(ui.messages.size(), 1);
    // The account from USER appears in capitals, and the folder named is the program's own from
    // pcPath.
    EXPECT_EQ(ui.messages.at(0),
              "Пользователь CLERK\nне имеет доступа к файлам в папке \n" + core::globals().pcPath +
                  "\nОбратитесь к системному администратору.\nДальнейшая работа не возможна.");
    // The log-in without a user list needs Connect as well, so it stops for the same reason and
    // sets no globals.
    EXPECT_FALSE(core::loginWithoutUsers({}));
    EXPECT_FALSE(core::globals().plPersonPassword);
}

TEST_F(LoginTest, AnEmptyUserListLogsInAtOnceWithTheVariablesOfIdZero)
{
    table("UserVariable", userVariableSchema());
    // Variables with the user id 0 belong to the log-in without users, whose pnIdListUser is 0
    // too.
    row("UserVariable", {{"IdListUser", Value::integer(0)},
                         {"Name", Value::text("pcTown")},
                         {"Val_C", Value::text("Тверь")}});
    ASSERT_TRUE(core::loginWithoutUsers({}));
    const core::Globals& g = core::globals();
    EXPECT_TRUE(g.plPersonPassword);
    EXPECT_EQ(g.pnIdListUser, 0);
    EXPECT_TRUE(g.pcNameUser.isEmpty());
    // With no users there is no administrator mark either, so the rule that gives "+" applies here
    // too.
    EXPECT_EQ(g.pcUserAdmin, "+");
    // Found although stored as pcTown: letter case does not matter when a variable is looked up.
    EXPECT_EQ(g.userVariable("PCTOWN").toString(), "Тверь");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(LoginTest, UserVariablesNeverTakeTheNameOfADeclaredGlobal)
{
    EXPECT_FALSE(core::UserVariable(1)); // the table is not open
    table("UserVariable", userVariableSchema());
    // The four columns are filled on every row, so a value read from the wrong one would show as
    // empty, 0 or false.
    struct Case
    {
        const char* name;
        Value c, n, d, l;
        qint64 user;
    } rows[] = {
        {"pcTown", Value::text("Тверь"), Value::number(0), Value::date(QDate()), Value::logical(false), 1},
        {"PNLIMIT", Value::text(""), Value::number(12.5), Value::date(QDate()), Value::logical(false), 1},
        {"pdStart", Value::text(""), Value::number(0), Value::date(QDate(2024, 3, 1)), Value::logical(false),
         1},
        {"plFlag", Value::text(""), Value::number(0), Value::date(QDate()), Value::logical(true), 1},
        {"pnDostup", Value::text(""), Value::number(1), Value::date(QDate()), Value::logical(false), 1},
        {"PCNAMEUSER", Value::text("admin"), Value::number(0), Value::date(QDate()), Value::logical(false),
         1},
        {"pcUserAdmin", Value::text("+"), Value::number(0), Value::date(QDate()), Value::logical(false), 1},
        {"plPersonPassword", Value::text(""), Value::number(0), Value::date(QDate()), Value::logical(true),
         1},
        {"xxOther", Value::text("x"), Value::number(0), Value::date(QDate()), Value::logical(false), 1},
        {"1pcBad", Value::text("x"), Value::number(0), Value::date(QDate()), Value::logical(false), 1},
        {"pc-bad", Value::text("x"), Value::number(0), Value::date(QDate()), Value::logical(false), 1},
        {"pcOthers", Value::text("чужое"), Value::number(0), Value::date(QDate()), Value::logical(false), 2},
    };
    // The first four rows are good. The next four name declared globals, in mixed letter case.
    // Then come an unknown prefix, a digit in front, a hyphen and a row of user 2, and none of
    // these may become a variable of user 1.
    for (const Case& r : rows)
        row("UserVariable", {{"IdListUser", Value::integer(r.user)},
                             {"Name", Value::text(QString::fromUtf8(r.name))},
                             {"Val_C", r.c},
                             {"Val_N", r.n},
                             {"Val_D", r.d},
                             {"Val_L", r.l}});
    core::Globals& g = core::globals();
    // These values differ from those in the rows (2 against 1, ivanov against admin, empty against
    // "+"), so an overwritten global would be noticed.
    g.pnDostup = 2;
    g.pcNameUser = "ivanov";
    g.pcUserAdmin = "";
    ASSERT_TRUE(core::UserVariable(1));
    // The names are kept in capitals whatever their form in the table, and the whole list is
    // compared, so an extra name fails as well.
    EXPECT_EQ(g.userVariables.keys(), QStringList({"PCTOWN", "PDSTART", "PLFLAG", "PNLIMIT"}));
    EXPECT_EQ(g.userVariable("pcTown").toString(), "Тверь");
    EXPECT_DOUBLE_EQ(g.userVariable("pnLimit").toDouble(), 12.5);
    EXPECT_EQ(g.userVariable("pdStart").toDate(), QDate(2024, 3, 1));
    EXPECT_TRUE(g.userVariable("plFlag").toBool());
    // The declared globals kept their values.
    EXPECT_EQ(g.pnDostup, 2);
    EXPECT_EQ(g.pcNameUser, "ivanov");
    EXPECT_TRUE(g.pcUserAdmin.isEmpty());
    EXPECT_FALSE(g.plPersonPassword);
    // A declared name does not turn up among the variables either: the row is passed over, not
    // kept under the same name.
    EXPECT_FALSE(g.userVariable("pnDostup").isValid());
    for (const char* declared : {"pnDostup", "PCNAMEUSER", "pcOldPassword", "plEditHB", "pnIdListUser"})
        EXPECT_TRUE(core::isDeclaredGlobal(QString::fromLatin1(declared))) << declared;
    EXPECT_FALSE(core::isDeclaredGlobal("pcTown"));
}

TEST_F(LoginTest, TheArchiveReminderAsksAfterFiftyDays)
{
    table("My", mySchema());
    row("My", {{"Id", Value::integer(1)},
               {"Memory_Arh", Value::logical(true)},
               {"Date_Arh", Value::date(QDate())}});
    // A fixed day makes the counts below independent of the day the test runs.
    const QDate today(2024, 6, 30);
    engine::Alias* my = core::session().alias("My");
    // Sets both fields and commits them, because the alias is buffered and the reminder should
    // start from stored values. A failed ASSERT in here leaves the lambda, not the test.
    const auto setMy = [&](bool memory, const QDate& last) {
        ASSERT_TRUE(my->setFields({{"Memory_Arh", Value::logical(memory)}, {"Date_Arh", Value::date(last)}}));
        ASSERT_TRUE(core::UpdateRecord(*my));
    };
    // An empty date becomes today with reminders on, and there is no question.
    core::ArchiveReminder({}, today);
    EXPECT_EQ(my->field("Date_Arh").toDate(), today);
    EXPECT_TRUE(my->field("Memory_Arh").toBool());
    EXPECT_TRUE(ui.messages.isEmpty());

    struct Case
    {
        bool memory;
        int daysAgo;
        bool asks;
    } cases[] = {
        {true, 50, false}, {true, 51, true}, {true, 400, true}, {false, 51, false}, {false, 400, false}};
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        // The limit is more than 50 days: 50 is not yet due and 51 is. The function looks at the
        // dates alone, so it gives true for 51 days even where Memory_Arh is off.
        EXPECT_EQ(core::archiveReminderDue(today.addDays(-c.daysAgo), today), c.daysAgo > 50);
        setMy(c.memory, today.addDays(-c.daysAgo));
        AnsweringUi no(false);
        // The interface is set by address, so the fixture's own must be put back before this
        // object goes out of scope at the end of the round.
        core::setUserInterface(&no);
        core::ArchiveReminder([&] { ++opened; }, today);
        core::setUserInterface(&ui);
        EXPECT_EQ(no.questions.size(), c.asks ? 1 : 0);
        // No puts the date 20 days back from today.
        const QDate expected = c.asks ? today.addDays(-20) : today.addDays(-c.daysAgo);
        EXPECT_EQ(my->field("Date_Arh").toDate(), expected);
    }
    // Counts over the whole loop: the answer No must not start the archive in any round.
    EXPECT_EQ(opened, 0);
    // After No the question comes back 31 days later, not 30.
    setMy(true, today.addDays(-51));
    // Runs with the fixture's own interface, whose answer has the effect of No, as the new date
    // shows.
    core::ArchiveReminder({}, today);
    EXPECT_EQ(my->field("Date_Arh").toDate(), today.addDays(-20));
    // The date now lies 20 days back, so 30 days on makes 50, which is not yet due, and 31 makes
    // 51.
    EXPECT_FALSE(core::archiveReminderDue(my->field("Date_Arh").toDate(), today.addDays(30)));
    EXPECT_TRUE(core::archiveReminderDue(my->field("Date_Arh").toDate(), today.addDays(31)));
}

TEST_F(LoginTest, YesToTheArchiveReminderOpensTheArchive)
{
    table("My", mySchema());
    // The log-in calls the reminder without a date from the test, so the row is set relative to
    // the real day. 60 days is well past the limit, so a change of day during the test does no
    // harm.
    const QDate today = QDate::currentDate();
    row("My", {{"Id", Value::integer(1)},
               {"Memory_Arh", Value::logical(true)},
               {"Date_Arh", Value::date(today.addDays(-60))}});
    user(1, "ivanov", "pw", "Иванов И.И.");
    AnsweringUi yes(true);
    core::setUserInterface(&yes);
    int opened = 0;
    core::PersonPasswordLogin login(true);
    // Set before Ok, because the reminder runs as part of a successful log-in.
    login.setArchiveOpener([&] { ++opened; });
    ASSERT_TRUE(login.open());
    login.setSelectedId(1);
    ASSERT_EQ(login.Ok("pw"), Result::LoggedIn);
    core::setUserInterface(&ui);
    // The archive is opened by the time Ok returns, and once.
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(yes.questions.size(), 1);
    EXPECT_EQ(yes.questions.at(0),
              "Вы очень давно не проводили архивацию данных\nрекомендуется запустить режим "
              "архивации\nЗапустить архивацию?");
    EXPECT_TRUE(yes.titles.at(0).isEmpty());
    EXPECT_EQ(yes.icons.at(0), core::Icon::Question);
    // The date stays for the archive to set.
    EXPECT_EQ(core::session().alias("My")->field("Date_Arh").toDate(), today.addDays(-60));
}

TEST_F(LoginTest, ThePasswordChangeAgreesWithTheLogInOnLetterCase)
{
    user(1, "ivanov", "Old", "Иванов И.И.");
    // The log-in has to come first: it sets the current user and the old password that the change
    // is checked against.
    ASSERT_EQ(logIn(1, "Old"), Result::LoggedIn);
    struct Case
    {
        const char* old;
        const char* fresh;
        const char* repeat;
    } wrong[] = {
        {"OLD", "New1", "New1"}, {"old", "New1", "New1"}, {"Old", "New1", "NEW1"}, {"Old", "New1", "new1"}};
    // The first two cases fail on the old password and the last two on the repeat, in letter case
    // alone. The user sees the same message for both.
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.old);
        EXPECT_EQ(core::changePassword(c.old, c.fresh, c.repeat), core::PasswordChange::WrongEntry);
    }
    EXPECT_EQ(ui.messages, QStringList(4, "Не верно введен пароль"));
    ui.messages.clear();
    // Old, new and repeated password are trimmed, so the differing blanks do not make the entries
    // unequal.
    EXPECT_EQ(core::changePassword(" Old ", "New1 ", " New1"), core::PasswordChange::Changed);
    EXPECT_EQ(ui.messages, QStringList({"Пароль сменен"}));
    const QString stored = storedPassword(1);
    EXPECT_TRUE(core::isPasswordHash(stored));
    // Typed as set, it is accepted; in other letters, refused.
    EXPECT_EQ(logIn(1, "NEW1"), Result::TryAgain);
    EXPECT_EQ(logIn(1, "new1"), Result::TryAgain);
    // The successful log-in comes last, because it sets pcOldPassword to New1 for the change
    // below.
    EXPECT_EQ(logIn(1, "New1"), Result::LoggedIn);
    // The old password of this log-in is now the new one.
    EXPECT_EQ(core::changePassword("New1", "Third", "Third"), core::PasswordChange::Changed);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(LoginTest, AReadOnlyWorkstationCannotChangeThePassword)
{
    user(1, "ivanov", "Old", "Иванов И.И.");
    ASSERT_EQ(logIn(1, "Old"), Result::LoggedIn);
    const QString stored = storedPassword(1);
    // Set after the log-in, so that the change of the password is the step that meets the
    // restriction.
    core::globals().pnDostup = 2;
    // The entries are right, so the result is NotChanged and not WrongEntry: it is the write that
    // is refused.
    EXPECT_EQ(core::changePassword("Old", "New1", "New1"), core::PasswordChange::NotChanged);
    EXPECT_EQ(ui.notices, QStringList({"У вас нет доступа для изменений"}));
    EXPECT_TRUE(ui.messages.isEmpty()); // no "Пароль сменен"
    // Equal text means that the stored hash was not made anew, since a new one would have another
    // salt.
    EXPECT_EQ(storedPassword(1), stored);
    // The remembered password must go on matching the stored one, or a later change in this
    // session would reject the right entry.
    EXPECT_EQ(core::globals().pcOldPassword, "Old");
}

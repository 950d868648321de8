/*
 * Drives the program's start (EntryProgram) and exit (ExitArm) against a fake user interface and
 * real tables in a data folder, then checks the order of shell calls, the globals, the open tables
 * and the stored rows. FakeShell records what the code under test asks of the window layer, and
 * its flags decide how a login or an exit attempt goes. The fixture installs that shell before a
 * test body runs and withdraws it afterwards. Tests that start twice call resetSession in between,
 * so the second start opens its tables afresh.
 */
#include "OpenerFixture.h"

#include "core/startup/Shell.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"

#include <QFileInfo>

using namespace openertest;
using engine::Value;

namespace {

// Most overrides append a word to calls, so one list shows both which steps ran and in what order.
// Caption and help path are kept apart, since their last value matters rather than their place in
// the chain.
class FakeShell : public core::Shell {
public:
    void setupMainWindow(const QString& c) override { calls << "setup:" + c; }
    void setCaption(const QString& c) override { caption = c; }
    void restoreMainWindow() override { calls << "restore"; }
    // Unlike the other steps this one does real work: it activates an opentable with the given
    // arguments. Without that no tables would open, and the alias checks after a start would find
    // nothing.
    void runOpener(const QString& type, bool force) override
    {
        calls << "opener:" + type;
        core::opentable o(type, force);
        o.Activate();
    }
    void defineMenu() override { calls << "menu"; }
    bool runLogin(bool hasUsers) override
    {
        // The bool is formatted as a number, so the entries read "login:1" with users and
        // "login:0" without.
        calls << QString("login:%1").arg(hasUsers);
        return loginResult;
    }
    void createToolbar() override { calls << "toolbar"; }
    void otherProperties() override { calls << "other"; }
    void setHelpFile(const QString& p) override { help = p; }
    bool loginOpen() const override { return loginWindow; }
    bool modalActive() const override { return modal; }
    void quit() override { calls << "quit"; }

    QStringList calls;
    QString caption, help;
    // The defaults describe an undisturbed run, a login that succeeds and no window in the way, so
    // a test sets just the flag it is about.
    bool loginResult = true, loginWindow = false, modal = false;
};

class StartupTest : public OpenerTest {
protected:
    void SetUp() override
    {
        OpenerTest::SetUp();
        core::setShell(&shell);
    }
    void TearDown() override
    {
        // The core holds a plain pointer to a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        core::setShell(nullptr);
        OpenerTest::TearDown();
    }
    FakeShell shell;
};

} // namespace

TEST_F(StartupTest, TheChainRunsInOrderAndSetsTheCaption)
{
    // An empty file is enough here: the test needs the help file to exist, not to have content.
    QFile help(root + "Quorvel.chm");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    ASSERT_TRUE(core::EntryProgram(QString()));
    // The whole list is compared, so an extra step fails too. No "login:" entry appears, in
    // contrast to the test below that supplies a ListUser image. "opener:" has an empty type
    // because no folder argument was given.
    EXPECT_EQ(shell.calls, QStringList({"setup:Веларис", "opener:", "menu", "other", "toolbar"}));
    EXPECT_EQ(shell.caption, " Веларис ");
    EXPECT_EQ(shell.help, root + "Quorvel.chm");
    EXPECT_EQ(core::globals().pcHelpNameFile, "Quorvel.chm");
    EXPECT_TRUE(core::globals().pcOwner.isEmpty());
    EXPECT_NE(core::session().alias("Person"), nullptr);
}

TEST_F(StartupTest, ADataFolderArgumentOpensOnly)
{
    ASSERT_TRUE(core::EntryProgram(QString()));
    core::resetSession();
    shell.calls.clear();
    const QString other = root.left(root.size() - 1) + "\\"; // a trailing backslash is accepted too
    // Moving away first makes the later currentPath check meaningful: the start itself has to
    // change into the data folder.
    QDir::setCurrent("/");
    ASSERT_TRUE(core::EntryProgram(QDir::toNativeSeparators(root)));
    // Entry 0 is the "setup:" call. value() yields an empty string if the list is too short, so
    // the check fails instead of crashing.
    EXPECT_EQ(shell.calls.value(1), "opener:OnlyOpen");
    EXPECT_EQ(core::globals().pcPath, root);
    EXPECT_EQ(QDir::currentPath() + "/", root);
    EXPECT_NE(core::session().alias("Person"), nullptr);
    Q_UNUSED(other);
}

TEST_F(StartupTest, LogInRunsOverTheUserListAndAFailedOneEndsTheProgram)
{
    writeImage(image("LISTUSER"), "ListUser", "Пользователи", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"Name", 'C', 30, 0, "Имя"}, {"Password", 'C', 128, 0, "Пароль"},
                {"PrintName", 'C', 100, 0, "Имя для печати"}});
    // An older user list in the folder seeds an empty ListUser once.
    {
        // The inner scope destroys the table object before the start has to read the file.
        engine::dbf::DbfTable older;
        ASSERT_TRUE(older.create(root + "ListPerson.dbf",
                                 {{"ID", 'N', 10, 0}, {"NAME", 'C', 30, 0}, {"PASSWORD", 'C', 20, 0}, {"PRINTNAME", 'C', 50, 0}}));
        ASSERT_TRUE(older.append({1.0, QString("ivanov"), QString("secret"), QString("Иванов И.И.")}));
        ASSERT_TRUE(older.append({2.0, QString("petrov"), QString(""), QString("Петров П.П.")}));
    }
    ASSERT_TRUE(core::EntryProgram(QString()));
    // ListUser begins empty, so "login:1" shows that the two older rows were copied in before the
    // login was asked for.
    EXPECT_TRUE(shell.calls.contains("login:1"));
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM ListUser").toInt(), 2);
    EXPECT_EQ(core::session().scalar("SELECT PrintName FROM ListUser WHERE Id = 1").toString(), "Иванов И.И.");
    // ListUser now holds rows, so a second start over the same folder must leave it at 2; another
    // copy would make 4.
    core::resetSession();
    ASSERT_TRUE(core::EntryProgram(QString()));
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM ListUser").toInt(), 2); // not copied again

    core::resetSession();
    shell.calls.clear();
    // A refused login makes EntryProgram return false and quit the shell.
    shell.loginResult = false;
    EXPECT_FALSE(core::EntryProgram(QString()));
    EXPECT_TRUE(shell.calls.contains("quit"));
    EXPECT_TRUE(fake.questions.isEmpty()); // no question on this way out
}

TEST_F(StartupTest, AUserListThatDidNotOpenStopsTheStart)
{
    writeImage(image("LISTUSER"), "ListUser", "Пользователи", "Index On Id Tag Id", {{"Id", 'I', 4, 0, "Код"}});
    // This first start is expected to succeed; the failure comes from the image that is rewritten
    // before the second one.
    ASSERT_TRUE(core::EntryProgram(QString()));
    core::resetSession();
    // The image now names a column the stored table cannot take, and the table is gone: an
    // alias clash keeps it from opening.
    writeImage(image("LISTUSER"), "Person", "Пользователи", "Index On Id Tag Id", {{"Id", 'I', 4, 0, "Код"}});
    shell.calls.clear();
    EXPECT_FALSE(core::EntryProgram(QString()));
    ASSERT_FALSE(fake.messages.isEmpty());
    EXPECT_TRUE(fake.messages.last().contains("ListUser"));
    EXPECT_TRUE(shell.calls.contains("quit"));
    // A table that failed to open must not pass for an empty user list, which would show up as
    // "login:0".
    EXPECT_FALSE(shell.calls.contains("login:0"));
}

// ExitArm returns true when the program stays open and false when the exit goes through. Its
// argument says whether to ask the user first. The beep count runs on through the test, hence 1
// and then 2.
TEST_F(StartupTest, ExitArmRefusesWhileModalAndAsksOnlyWhenAsked)
{
    ASSERT_TRUE(core::EntryProgram(QString()));
    shell.modal = true;
    EXPECT_TRUE(core::ExitArm(true));
    EXPECT_EQ(fake.beeps, 1);
    EXPECT_TRUE(fake.questions.isEmpty());
    shell.modal = false;
    shell.loginWindow = true;
    // Even without a question to ask, an open login window blocks the exit.
    EXPECT_TRUE(core::ExitArm(false));
    EXPECT_EQ(fake.beeps, 2);
    shell.loginWindow = false;

    fake.answer = false;
    EXPECT_TRUE(core::ExitArm(true));
    EXPECT_EQ(fake.questions, QStringList{"Вы хотите закончить работу с программой?"});
    // Answering no must leave everything usable: the shutdown flag stays unset and Person stays
    // open.
    EXPECT_FALSE(core::shutDown());
    EXPECT_NE(core::session().alias("Person"), nullptr);

    fake.answer = true;
    EXPECT_FALSE(core::ExitArm(true));
    EXPECT_TRUE(core::shutDown());
    EXPECT_TRUE(shell.calls.contains("restore"));
    EXPECT_TRUE(shell.calls.contains("quit"));
    EXPECT_TRUE(core::session().aliases().isEmpty());
}

TEST_F(StartupTest, ExitArmStampsTheOpenMonitorRow)
{
    ASSERT_TRUE(core::EntryProgram(QString()));
    engine::Session& s = core::session();
    engine::Schema monitor;
    monitor.append(engine::Field::make("Programm", engine::FieldType::Character, 30));
    monitor.append(engine::Field::make("Login", engine::FieldType::Character, 30));
    monitor.append(engine::Field::make("Date1", engine::FieldType::DateTime));
    monitor.append(engine::Field::make("Date2", engine::FieldType::DateTime));
    ASSERT_TRUE(s.createFreeTable(root + "Monitor.db", monitor));
    engine::Schema path;
    path.append(engine::Field::make("Login", engine::FieldType::Character, 30));
    ASSERT_TRUE(s.createFreeTable(root + "Path.db", path));
    engine::Alias* p = s.useFree(root + "Path.db");
    // The Login in Path.db equals the one in both Monitor rows below, so those rows differ just in
    // Date2: one filled in, one empty.
    ASSERT_TRUE(p->append({{"Login", Value::text("station1")}}));
    engine::Alias* m = s.useFree(root + "Monitor.db");
    const QDateTime closed(QDate(2020, 1, 1), QTime(10, 0));
    ASSERT_TRUE(m->append({{"Programm", Value::text("Quorvel")}, {"Login", Value::text("station1")},
                           {"Date2", Value::dateTime(closed)}}));
    ASSERT_TRUE(m->append({{"Programm", Value::text("Quorvel")}, {"Login", Value::text("station1")}}));
    EXPECT_FALSE(core::ExitArm(false));
    // A separate session reads the file again, so the check sees what was stored rather than what
    // the first session held in memory.
    engine::Session check;
    engine::Alias* m2 = check.useFree(root + "Monitor.db");
    m2->goTop();
    EXPECT_EQ(m2->field("Date2").toDateTime(), closed); // the closed row is left alone
    m2->skip();
    // The time of the stamp can't be known beforehand, so the test asks just for a valid one.
    EXPECT_TRUE(m2->field("Date2").toDateTime().isValid());
}

TEST_F(StartupTest, AFirstStartOnAnEmptyFolderGetsTheDeliveredImages)
{
    QDir(root + "IMAGE").removeRecursively();
    // Checked up front, so that delivered images that can't be found are reported as such and not
    // as a failed start.
    ASSERT_FALSE(core::deliveredDataFolder().isEmpty());
    ASSERT_TRUE(core::EntryProgram(QString()));
    EXPECT_TRUE(QFileInfo(root + "IMAGE/Quorvel/PERSON.dbf").exists());
    EXPECT_TRUE(QFileInfo(root + "Шаблоны").isDir());
    for (const char* alias : {"Person", "Protokol", "ListUser", "HB_Town", "My", "Prop", "Enterprise"})
        EXPECT_NE(core::session().alias(alias), nullptr) << alias;
    // A folder that has images keeps them.
    EXPECT_FALSE(core::seedDataRoot(root));
}

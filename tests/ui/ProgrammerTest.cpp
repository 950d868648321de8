// The developer console: only for a user with the administrator mark, SQL statements typed into
// its box run against the open tables with the last query's rows in the grid, the statements kept
// in the account's own file (never taken from the shared settings table), and the debug level.
#include "UiTestSupport.h"

#include "core/Console.h"
#include "core/startup/Opener.h"
#include "ui/controls/read_editbox.h"
#include "ui/forms/MyKomiss.h"
#include "ui/forms/Programmer.h"
#include "ui/grid/ogrid.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

using engine::Value;

// Each test gets the administrator mark, three people and a script file inside `home`, a temporary
// folder apart from the data folder `dir`, so the account's real script file is not used.
class ProgrammerTest : public uitest::UiTest
{
  protected:
    // The base fixture runs first because the mark and the people are put into the globals and
    // tables it prepares. The Quorvel subfolder is not made here, so the form's code has to create
    // it before the file can be stored.
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(home.isValid());
        ui::Programmer::setScriptFile(home.filePath("Quorvel/console.sql"));
        ui::registerServiceForms();
        core::globals().pcUserAdmin = QStringLiteral("+");
        addPeople({"Андреев", "Борисов", "Васильев"});
    }
    void TearDown() override
    {
        // The script path is static and outlives the fixture. An empty string brings back the
        // default place, so no later test inherits a path into a deleted folder.
        ui::Programmer::setScriptFile(QString());
        UiTest::TearDown();
    }

    // Gives null when no such window exists, and the tests take that as "refused" or "closed".
    ui::Programmer* console() { return qobject_cast<ui::Programmer*>(ui::findWindow(ui::Programmer::kName)); }
    ui::Programmer* openConsole()
    {
        ui::openForm("Programmer");
        ui::Programmer* w = console();
        if (!w) return nullptr;
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // Typing needs keyboard focus, which only an active window has. A failure here is recorded
        // but the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    // Types the statements into the box and presses "Выполнить".
    void run(ui::Programmer* w, const QString& statements)
    {
        w->edtScript->setFocus();
        // Selecting the old text makes the first typed character replace it. Without this a second
        // run in the same window would add to the earlier script. An empty argument types nothing,
        // so the old text would stay.
        QTest::keyClick(w->edtScript, Qt::Key_A, Qt::ControlModifier);
        const QStringList lines = statements.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(w->edtScript, Qt::Key_Return);
            uitest::typeText(w->edtScript, lines.at(i));
        }
        QTest::mouseClick(w->cmdRun, Qt::LeftButton);
    }
    QString code(int id)
    {
        // Trimming removes padding, so a blank code compares equal to an empty string.
        return core::session()
            .scalar("SELECT trim(Code) FROM People WHERE Id = ?", {Value::integer(id)})
            .toString();
    }
    qint64 people() { return core::session().scalar("SELECT count(*) FROM People").toInt(); }

    QTemporaryDir home;
};

TEST_F(ProgrammerTest, WithoutTheAdministratorMarkTheConsoleIsRefused)
{
    core::globals().pcUserAdmin.clear();
    ui::openForm("Programmer");
    EXPECT_EQ(console(), nullptr);
    // The whole list is compared, so a second message would fail the test too.
    EXPECT_EQ(ui.messages, QStringList({"Программирование доступно только администратору"}));
    // Nor does the console's engine run anything for such a user.
    const core::ConsoleRun r = core::runConsole("DELETE FROM People", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, core::kConsoleAdminOnly);
    // The error alone would not show that the DELETE was stopped before it ran; the three
    // remaining people do.
    EXPECT_EQ(people(), 3);
}

TEST_F(ProgrammerTest, StatementsRunInOrderAndTheLastQueryFillsTheGrid)
{
    ui::Programmer* w = openConsole();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Программирование");
    // The semicolons inside the literal and inside the note must not split the text. The note
    // stays with the SELECT after it, which leaves two statements, and the UPDATE changes one row.
    run(w, "UPDATE People SET Code = 'к;1' WHERE Id = 2;\n-- a note; not a statement\n"
           "SELECT Name, Code FROM People WHERE Id >= 2 ORDER BY Id");
    uitest::screenshot(w, "programmer");
    EXPECT_EQ(code(2), "к;1");
    EXPECT_EQ(w->lblResult->text(), "Выполнено операторов: 2, изменено строк: 1");
    ui::ogrid* g = w->grdResult;
    // Of Ids 1 to 3 the condition keeps 2 and 3, and the ordering puts Борисов in row 0.
    ASSERT_EQ(g->model()->rowCount(), 2);
    ASSERT_EQ(g->model()->columnCount(), 2);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(g->model()->index(0, 0).data().toString().trimmed(), "Борисов");
    EXPECT_EQ(g->model()->index(0, 1).data().toString().trimmed(), "к;1");

    // A failing statement stops the run, and says which one and why.
    run(w, "UPDATE People SET Code = 'z' WHERE Id = 1; SELECT * FROM Nowhere; DELETE FROM People");
    // The first UPDATE keeps its effect although the second statement failed, so a run is not
    // undone as a whole. The DELETE in third place is never reached.
    EXPECT_EQ(code(1), "z");
    EXPECT_EQ(people(), 3);
    EXPECT_TRUE(w->lblResult->text().startsWith("Ошибка в операторе 2: "))
        << w->lblResult->text().toStdString();
    EXPECT_TRUE(w->lblResult->text().contains("Nowhere"));
}

TEST_F(ProgrammerTest, TheScriptInTheSharedSettingsTableIsNeverRun)
{
    engine::Session& s = core::session();
    const QString path = core::freeTablePath(dir.path() + "/", "Customer");
    ASSERT_TRUE(s.createFreeTable(path, core::opentable::customerSchema()));
    engine::Alias* customer = s.useFree(path, "Customer");
    ASSERT_NE(customer, nullptr);
    // The row is in place before the console opens, so a console that read its script from this
    // table would pick up the DELETE.
    ASSERT_TRUE(customer->append(
        {{"Programm", Value::text("Quorvel")}, {"Programmer", Value::text("DELETE FROM People")}}));

    ui::Programmer* w = openConsole();
    ASSERT_NE(w, nullptr);
    // The box is empty because this test's script file does not exist yet, and pressing the button
    // then runs nothing.
    EXPECT_EQ(w->edtScript->Value(), QString());
    QTest::mouseClick(w->cmdRun, Qt::LeftButton);
    EXPECT_EQ(people(), 3);
    w->close();
    EXPECT_EQ(customer->field("Programmer").toString(), "DELETE FROM People"); // left as it was
}

TEST_F(ProgrammerTest, TheStatementsAreKeptInTheAccountsOwnFile)
{
    ui::Programmer* w = openConsole();
    ASSERT_NE(w, nullptr);
    run(w, "SELECT count(*) AS n FROM People");
    w->close();
    // Closing may only schedule the window's deletion. Carrying it out now means the next
    // openConsole() builds a new window, whose text can only come from the file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString file = ui::Programmer::scriptFile();
    ASSERT_TRUE(QFile::exists(file));
    // The mask must leave no bit set: mode 0600 passes, while 0644 would leave both read bits and
    // fail.
    EXPECT_EQ(QFile::permissions(file) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    w = openConsole();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtScript->Value(), "SELECT count(*) AS n FROM People");
    // Out of the box the file lies with the account's settings, not in the shared data folder.
    ui::Programmer::setScriptFile(QString());
    EXPECT_FALSE(ui::Programmer::scriptFile().startsWith(dir.path()));
    EXPECT_TRUE(ui::Programmer::scriptFile().endsWith("/console.sql"));
}

TEST_F(ProgrammerTest, WritesAreRefusedWhereDataMayNotChangeAndTransactionsAlways)
{
    // `dostup` goes into pnDostup before the call, and `why` is the exact error text, empty when
    // the statement runs.
    struct Case
    {
        double dostup;
        QString statement;
        bool runs;
        QString why;
    };
    // Level 2 refuses the UPDATE but allows the SELECT, while level 1 allows writing. The
    // lower-case commit behind a comment is still reported as COMMIT, so the check skips comments
    // and ignores case.
    const Case cases[] = {
        {2, "UPDATE People SET Code = 'r'", false, "У вас нет доступа для изменений"},
        {2, "SELECT Name FROM People", true, ""},
        {1, "BEGIN", false, "Оператор BEGIN в консоли не выполняется"},
        {1, "  /* x */ commit", false, "Оператор COMMIT в консоли не выполняется"},
        {1, "ATTACH 'other.db' AS other", false, "Оператор ATTACH в консоли не выполняется"},
        {1, "UPDATE People SET Code = 'w' WHERE Id = 3", true, ""},
    };
    for (const Case& c : cases) {
        core::globals().pnDostup = c.dostup;
        const core::ConsoleRun r = core::runConsole(c.statement, "ConsoleResult");
        EXPECT_EQ(r.ok, c.runs) << c.statement.toStdString();
        EXPECT_EQ(r.error, c.why) << c.statement.toStdString();
    }
    // The refused UPDATE has no WHERE and would have changed every row, so a blank code for person
    // 1 proves it did not run.
    EXPECT_EQ(code(1), "");
    EXPECT_EQ(code(3), "w");
    // A BEGIN that slipped through would leave the level at 1.
    EXPECT_EQ(core::session().transactionLevel(), 0);
}

// Splitting works on text alone, so no fixture or open table is needed.
TEST(ConsoleStatements, SplitAsSQLiteReadsThem)
{
    struct Case
    {
        QString text;
        QStringList statements;
    };
    // Closing semicolons and outer blanks are dropped, and empty pieces vanish. Semicolons inside
    // quotes, brackets, comments and a trigger's BEGIN...END body do not split. An unclosed quote
    // takes the rest of the text, and a trailing comment counts as a piece of its own.
    const Case cases[] = {
        {"", {}},
        {" ;; ", {}},
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"SELECT 'a;b'; SELECT \"c;d\"", {"SELECT 'a;b'", "SELECT \"c;d\""}},
        {"SELECT 1 -- one; two\n; SELECT 2", {"SELECT 1 -- one; two", "SELECT 2"}},
        {"CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1; SELECT 2; END; SELECT 3",
         {"CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1; SELECT 2; END", "SELECT 3"}},
        {"SELECT 1; SELECT 'unfinished", {"SELECT 1", "SELECT 'unfinished"}},
        {"/* a; b */ SELECT [x;y] FROM t; -- c; d", {"/* a; b */ SELECT [x;y] FROM t", "-- c; d"}},
        {"SELECT 'it''s; fine'; SELECT 2", {"SELECT 'it''s; fine'", "SELECT 2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::splitStatements(c.text), c.statements) << c.text.toStdString();
}

TEST_F(ProgrammerTest, TheDebugLabelRaisesAndLowersTheLevelNotBelowZero)
{
    ui::Programmer* w = openConsole();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblDebug->text(), "Уровень отладки - 0");
    struct Step
    {
        Qt::MouseButton button;
        double level;
    };
    // The right button lowers the level and the left one raises it. The first and last steps press
    // right at 0 and must stay there.
    const Step steps[] = {{Qt::RightButton, 0}, {Qt::LeftButton, 1},  {Qt::LeftButton, 2},
                          {Qt::RightButton, 1}, {Qt::RightButton, 0}, {Qt::RightButton, 0}};
    for (const Step& s : steps) {
        QTest::mouseClick(w->lblDebug, s.button);
        EXPECT_EQ(core::globals().pnDebug, s.level);
        EXPECT_EQ(w->lblDebug->text(), "Уровень отладки - " + QString::number(s.level));
    }
}

TEST_F(ProgrammerTest, EscClosesTheConsole)
{
    ui::Programmer* w = openConsole();
    ASSERT_NE(w, nullptr);
    // The key goes to the text box, not the window, so Esc must work while the user is typing.
    QTest::keyClick(w->edtScript, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(console(), nullptr);
}

} // namespace

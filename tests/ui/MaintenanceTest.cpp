// The maintainers' small programs: the emptying of a distribution copy's user data (asked first,
// refused for the working folder, all or nothing), the help file check, and the opening of the
// program's tables without building anything.
#include "UiTestSupport.h"

#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "core/tools/Maintenance.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Sql.h"
#include "ui/shell/Windows.h"
#include "ui/tools/ToolForms.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace {

using engine::Field;
using engine::FieldType;

// Each test gets its own temporary folder with two parts: an empty work folder that serves as the
// data root, and a distribution copy whose database is filled by makeCopy(). Tests run a tool
// against the copy and then compare the row counts read by rows() with the map built by all(). The
// session, the globals and the installed user interface are shared by the whole process, so SetUp
// resets them and TearDown must put them back.
class MaintenanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        uitest::app();
        ASSERT_TRUE(dir.isValid());
        oldCwd = QDir::currentPath();
        core::resetSession();
        core::globals().reset();
        core::setUserInterface(&ui);
        work = dir.path() + "/work/";
        dist = dir.path() + "/Дистрибутив/";
        QDir().mkpath(work);
        // The data root must differ from the copy, because ClearTable refuses the folder the run
        // is working in.
        core::globals().pcPath = work;
        makeCopy(dist);
    }
    void TearDown() override
    {
        // Some tests move the current folder into the temporary one, which is removed when dir is
        // destroyed after TearDown, so the old folder has to be restored first.
        QDir::setCurrent(oldCwd);
        core::resetSession();
        core::globals().reset();
        // The installed pointer refers to the ui member, which dies with the fixture.
        core::setUserInterface(nullptr);
    }

    // These names must stay out of kClearedTables: makeCopy() would otherwise create a table
    // twice, and all() would overwrite its expected count with 2.
    static QStringList untouched() { return {"HB_Town", "My"}; }

    // A data folder with the program's database: every listed table and two that stay, two rows each.
    void makeCopy(const QString& folder)
    {
        const QString path = folder + "DATE/Quorvel/Quorvel.db";
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(engine::Session::createContainerFile(path));
        engine::Session& s = core::session();
        engine::Container* c = s.openContainer(path, "Copy");
        ASSERT_NE(c, nullptr) << s.lastError().toStdString();
        engine::Schema schema;
        schema.append(Field::make("Id", FieldType::Integer));
        schema.append(Field::make("Name", FieldType::Character, 30));
        for (const QString& t : core::tools::kClearedTables + untouched()) {
            ASSERT_TRUE(c->createTable(t, schema));
            // The tag gives rows() something to check later: emptying a table must leave its index
            // in place.
            ASSERT_TRUE(c->createTag(t, "Index On Id Tag Id"));
            engine::Alias* a = s.use(t, "copy_" + t, "Copy");
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            ASSERT_TRUE(a->appendRows({{engine::Value::integer(1), engine::Value::text("Первый")},
                                       {engine::Value::integer(2), engine::Value::text("Второй")}}));
        }
        // The copy must not stay open in the session, since ClearTable refuses a database the
        // program has open.
        s.closeAll();
    }
    // Rows of each table of the copy, tags checked on the way.
    QMap<QString, qint64> rows(const QString& folder)
    {
        QMap<QString, qint64> out;
        engine::Session& s = core::session();
        engine::Container* c = s.openContainer(folder + "DATE/Quorvel/Quorvel.db", "Check");
        EXPECT_NE(c, nullptr);
        // EXPECT_NE does not stop the function, so this guards the calls below; the empty map
        // returned then fails the caller's comparison as well.
        if (!c) return out;
        for (const QString& t : core::tools::kClearedTables + untouched()) {
            EXPECT_TRUE(c->hasTags(t)) << t.toStdString();
            // The count goes to the table's name inside the database file, which differs from the
            // logical one: Protokol is stored as _t_Protokol.
            out[t] = s.scalar("SELECT count(*) FROM " + c->storageName(t)).toInt();
        }
        s.closeContainer("Check");
        return out;
    }
    // Expected result for rows(): all(0) means the listed tables are empty while the two others
    // keep 2 rows, and all(2) means nothing was lost. The maps are compared whole, so a missing
    // table fails too.
    QMap<QString, qint64> all(qint64 cleared)
    {
        QMap<QString, qint64> out;
        for (const QString& t : core::tools::kClearedTables) out[t] = cleared;
        for (const QString& t : untouched()) out[t] = 2;
        return out;
    }
    // Messages show the folder in this form, without the closing slash that dist carries and with
    // the platform's separators.
    static QString native(const QString& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder)); }

    QTemporaryDir dir;
    QString oldCwd, work, dist;
    uitest::RecordingUi ui;
};

TEST_F(MaintenanceTest, ClearTableAsksNamingTheFolderAndTablesAndEmptiesOnlyThem)
{
    ui.answers = {true};
    EXPECT_TRUE(core::tools::ClearTable(dist));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.first().contains(native(dist)));
    for (const QString& t : core::tools::kClearedTables) EXPECT_TRUE(ui.questions.first().contains(t)) << t.toStdString();
    EXPECT_EQ(rows(dist), all(0));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith("Очищены таблицы Adress, AdultChildren"));
}

TEST_F(MaintenanceTest, ClearTableDeclinedLeavesEveryRow)
{
    ui.answers = {false};
    EXPECT_FALSE(core::tools::ClearTable(dist));
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(rows(dist), all(2));
}

TEST_F(MaintenanceTest, ClearTableRefusesTheWorkingDataFolder)
{
    // Each arrange step makes the copy count as the working folder in a different way.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"the data root of this run", [&] { core::globals().pcPath = dist; }},
        {"the current folder while no data root is set",
         [&] {
             core::globals().pcPath.clear();
             QDir::setCurrent(dist);
         }},
        {"the folder of the database the program has open",
         [&] { ASSERT_NE(core::session().openContainer(dist + "DATE/Quorvel/Quorvel.db", "Quorvel"), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so what the previous one changed is undone before the next
        // is arranged.
        core::globals().pcPath = work;
        QDir::setCurrent(oldCwd);
        ui.messages.clear();
        ui.questions.clear();
        // A yes is ready on purpose: if the refusal came only after the question, the rows would
        // be lost and the checks below would fail.
        ui.answers = {true};
        c.arrange();
        EXPECT_FALSE(core::tools::ClearTable(dist));
        EXPECT_TRUE(ui.questions.isEmpty());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first(), core::tools::kClearRefused.arg(native(dist)));
        // The last case leaves the copy open in the session; it is closed before rows() opens the
        // file again.
        core::session().closeAll();
        QDir::setCurrent(oldCwd);
        EXPECT_EQ(rows(dist), all(2));
    }
}

TEST_F(MaintenanceTest, ClearTableEmptiesAllTheTablesOrNone)
{
    // A table further down the list that refuses to lose its rows.
    sqlite3* db = engine::sql::openConnection(dist + "DATE/Quorvel/Quorvel.db", false, 1000, nullptr);
    ASSERT_NE(db, nullptr);
    // ABORT undoes only the failing DELETE, so the tables emptied before Protokol get their rows
    // back only if the whole clearing is rolled back. The trigger is stored in the file and
    // outlives this connection.
    ASSERT_TRUE(engine::sql::exec(db, "CREATE TRIGGER keep BEFORE DELETE ON \"_t_Protokol\" "
                                      "BEGIN SELECT RAISE(ABORT, 'rows kept'); END"));
    sqlite3_close(db);
    ui.answers = {true};
    EXPECT_FALSE(core::tools::ClearTable(dist));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith("Таблицы не очищены: Protokol"));
    EXPECT_EQ(rows(dist), all(2));
}

TEST_F(MaintenanceTest, ClearTableOfACopyInUseOrWithoutTheDatabaseEmptiesNothing)
{
    {
        QString error;
        // The lock is held until the end of this block, so ClearTable meets a copy in use, while
        // rows() afterwards can open it.
        auto busy = engine::ExclusiveUse::tryAcquire(dist + "DATE/Quorvel/Quorvel.db", 100, &error);
        ASSERT_TRUE(busy) << error.toStdString();
        ui.answers = {true};
        EXPECT_FALSE(core::tools::ClearTable(dist));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().contains("занята"));
    }
    EXPECT_EQ(rows(dist), all(2));
    ui.messages.clear();
    const QString empty = dir.path() + "/empty/";
    QDir().mkpath(empty);
    EXPECT_FALSE(core::tools::ClearTable(empty));
    EXPECT_EQ(ui.messages, QStringList{core::tools::kClearNoDatabase.arg(native(empty), "Quorvel")});
}

TEST_F(MaintenanceTest, ClearTableCommandTakesTheFolderItIsGiven)
{
    ui::registerToolForms();
    ui.answers = {true};
    bool ok = false;
    // The returned value is ClearTable's own answer; ok separately tells whether the command ran.
    EXPECT_TRUE(ui::runCommand("ClearTable", {dist}, &ok).toBool());
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows(dist), all(0));
}

TEST_F(MaintenanceTest, CommandLineOptionsRunTheToolsInsteadOfTheProgram)
{
    // -1 means no tool was asked for, and a plain folder argument is not an option either.
    EXPECT_EQ(ui::runToolOption({"quorvel"}), -1);
    EXPECT_EQ(ui::runToolOption({"quorvel", "/data/folder/"}), -1);

    // The tool asks in a message box of its own: "Да", then the closing note is acknowledged.
    QStringList shown;
    // The handler has to be set before runToolOption, which blocks while its box is open. For the
    // same reason the inner one is set before the click that leads to the closing note.
    uitest::whenModal([&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        shown << box->text();
        uitest::whenModal([&](QWidget* next) {
            if (auto* done = qobject_cast<QMessageBox*>(next)) {
                shown << done->text();
                done->accept();
            }
        });
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Да") b->click();
    });
    EXPECT_EQ(ui::runToolOption({"quorvel", "--clear-tables", dist}), 0);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.first().contains(native(dist)));
    EXPECT_TRUE(shown.last().startsWith("Очищены таблицы"));
    EXPECT_EQ(rows(dist), all(0));
    EXPECT_EQ(&core::ui(), &ui); // the interface installed before is back
    // The tool spoke through its own boxes, so nothing reached the recording interface.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MaintenanceTest, TuneHelpSaysWhetherTheHelpFileOpens)
{
    struct Case
    {
        const char* what;
        QByteArray bytes; // empty: no file
        bool ok;
        // The length 8 is given because the literal contains zero bytes: without it QByteArray
        // would stop at the first one and keep only 5 bytes.
        const char* says;
    } cases[] = {{"no file", {}, false, "не найден"},
                 {"not a help file", "<html>справка</html>", false, "не открывается"},
                 {"a compiled help file", QByteArray("ITSF\x03\x00\x00\x00", 8), true, "в порядке"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file left by the previous case.
        QFile::remove(work + "Quorvel.chm");
        if (!c.bytes.isEmpty()) {
            // The file is closed at the end of this block, so its bytes are written out before
            // TuneHelp reads it.
            QFile f(work + "Quorvel.chm");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const QStringList before = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Twice: the same answer, and nothing is copied anywhere.
        for (int run = 0; run < 2; ++run) {
            ui.messages.clear();
            EXPECT_EQ(core::tools::TuneHelp(), c.ok);
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_TRUE(ui.messages.first().contains(c.says)) << ui.messages.first().toStdString();
            EXPECT_TRUE(ui.messages.first().contains(QDir::toNativeSeparators(work + "Quorvel.chm")));
            EXPECT_EQ(ui.titles.last(), core::tools::kHelpTitle);
        }
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(MaintenanceTest, TuneHelpIsTheCommandOfTheHelpMenuBar)
{
    ui::registerToolForms();
    bool ok = false;
    ui::runCommand("TuneHelp", {}, &ok);
    // True although the help file is missing: ok speaks of the command, not of its result.
    EXPECT_TRUE(ok);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("не найден"));
}

TEST_F(MaintenanceTest, OpenTableSharedWithoutTheImagesOpensNothing)
{
    // The database is there, the image folder is not.
    core::globals().pcPath = dist;
    EXPECT_FALSE(core::tools::OpenTableShared());
    EXPECT_TRUE(core::session().aliases().isEmpty());
    EXPECT_EQ(core::session().container("Quorvel"), nullptr);
}

TEST_F(MaintenanceTest, OpenTableSharedOpensTheTablesTheImagesName)
{
    QDir::setCurrent(work);
    // The first start needs the delivered images in place; opentable then builds the tables from
    // them.
    ASSERT_TRUE(core::seedDataRoot(work));
    {
        core::opentable first;
        first.Activate();
    }
    // With everything closed, the aliases found below can only come from OpenTableShared.
    core::session().closeAll();
    EXPECT_TRUE(core::tools::OpenTableShared());
    for (const char* alias : {"Person", "ListUser", "HB_Town"}) {
        engine::Alias* a = core::session().alias(alias);
        ASSERT_NE(a, nullptr) << alias;
        EXPECT_EQ(a->buffering(), engine::Buffering::OptimisticRow);
        EXPECT_FALSE(a->isExclusive());
    }
}

} // namespace

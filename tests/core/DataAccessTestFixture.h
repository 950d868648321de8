/*
 * Gives data-access tests a real on-disk database and freshly reset process-wide state for each
 * test. SetUp clears the shared session and globals, points them at a temporary folder and opens
 * the base tables there; TearDown clears the same state again. Test bodies add tables with table()
 * and rows with row(), then read back with count() and value(), on the same shared session that
 * the core functions work with. What the code under test reports to the user lands in ui and
 * viewer, where a test can compare it.
 */
#pragma once
// A temporary data folder for the data-access functions: the database container Quorvel (and
// Public), the counter table IdDbf and the opened-tables list ListArh, opened as the opener
// opens them, with a recording user interface and a fake log viewer installed.
#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "engine/Session.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Texts in test failures as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace datatest {

class RecordingUi : public core::UserInterface
{
  public:
    void message(const QString& text, const QString&, core::Icon) override { messages << text; }
    // Answers false without recording anything, so code that asks before acting is told no.
    bool question(const QString&, const QString&, core::Icon, bool) override { return false; }
    void notice(const QString& text) override { notices << text; }
    void beep() override { ++beeps; }
    QStringList messages, notices;
    int beeps = 0;
};

// Both open() and refresh() copy the log entry current at that moment, so seen holds the entry of
// the latest call and can be compared afterwards.
class FakeViewer : public core::SqlErrorViewer
{
  public:
    // Turns true at the first open() and stays true, as nothing here closes the viewer.
    bool isOpen() const override { return shown; }
    void open() override
    {
        shown = true;
        ++opens;
        seen = core::sqlErrorEntry();
    }
    void refresh() override
    {
        ++refreshes;
        seen = core::sqlErrorEntry();
    }
    bool shown = false;
    int opens = 0, refreshes = 0;
    core::SqlErrorEntry seen;
};

class DataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-built
        // folder.
        ASSERT_TRUE(dir.isValid());
        core::closeSqlErrorLog();
        core::resetSession();
        core::globals().reset();
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        core::setUserInterface(&ui);
        core::setSqlErrorViewer(&viewer);
        // Fetched after resetSession(), so that the reference is to the session the test will work
        // with.
        engine::Session& s = core::session();
        core::installCommitHook(s);
        QDir(dir.path()).mkpath(QStringLiteral("TEMP"));
        for (const QString& base : {QStringLiteral("Quorvel"), QStringLiteral("Public")}) {
            const QString path = dir.filePath(base + QStringLiteral(".db"));
            ASSERT_TRUE(engine::Session::createContainerFile(path));
            ASSERT_NE(s.openContainer(path, base), nullptr) << s.lastError().toStdString();
        }
        ASSERT_TRUE(s.createFreeTable(idDbfPath(), core::idDbfSchema()));
        engine::Alias* id = s.useFree(idDbfPath(), QStringLiteral("IdDbf"));
        ASSERT_NE(id, nullptr) << s.lastError().toStdString();
        id->setBuffering(engine::Buffering::OptimisticRow);
        // The file name and the alias differ here: the file is ArhQuorvel under TEMP, but code
        // finds it as ListArh.
        const QString arh =
            core::freeTablePath(dir.filePath(QStringLiteral("TEMP")), QStringLiteral("ArhQuorvel"));
        ASSERT_TRUE(s.createFreeTable(arh, core::listArhSchema()));
        ASSERT_NE(s.useFree(arh, QStringLiteral("ListArh")), nullptr);
        s.select(QString());
    }

    // ui and viewer are members of the fixture, so the pointers to them are withdrawn before they
    // are destroyed. The session is reset here too, before the destructor of dir removes the
    // folder with the table files.
    void TearDown() override
    {
        core::setUserInterface(nullptr);
        core::setSqlErrorViewer(nullptr);
        core::setServerBackend(nullptr);
        core::closeSqlErrorLog();
        core::resetSession();
        core::globals().reset();
    }

    QString idDbfPath() const { return core::freeTablePath(dir.path(), QStringLiteral("IdDbf")); }

    // Creates a table in a database, opens it buffered under its name and lists it in ListArh.
    engine::Alias* table(const QString& name, const engine::Schema& schema, const QString& base = "Quorvel",
                         bool buffered = true)
    {
        engine::Session& s = core::session();
        auto guard = s.guard();
        engine::Container* c = s.container(base);
        // EXPECT is used because ASSERT compiles only in functions that return void, and this one
        // returns the alias.
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(c->createTable(name, schema)) << c->lastError().toStdString();
        engine::Alias* a = s.use(name, name, base);
        EXPECT_NE(a, nullptr) << s.lastError().toStdString();
        if (buffered) a->setBuffering(engine::Buffering::OptimisticRow);
        engine::Alias* list = s.alias("ListArh");
        // File is stored in upper case while Alias keeps its spelling: ListFile is listed as
        // LISTFILE and ListFile.
        EXPECT_TRUE(list->append({{"Base", engine::Value::text(base)},
                                  {"File", engine::Value::text(name.toUpper())},
                                  {"Alias", engine::Value::text(name)}}));
        return a;
    }

    // Appends a committed row (outside the counter) to an open table.
    void row(const QString& alias, const QVector<QPair<QString, engine::Value>>& values)
    {
        engine::Alias* a = core::session().alias(alias);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->append(values)) << a->lastError().toStdString();
        // Any result other than Failed passes. A failed ASSERT leaves this helper only; the
        // calling test goes on.
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << a->lastError().toStdString();
    }

    // The ok flag tells a failed statement from a genuine 0: both may return 0, but the failure is
    // reported with the session's error text.
    qint64 count(const QString& sql, const QVector<engine::Value>& params = {})
    {
        bool ok = false;
        const qint64 n = core::session().scalar(sql, params, &ok).toInt();
        EXPECT_TRUE(ok) << core::session().lastError().toStdString();
        return n;
    }

    engine::Value value(const QString& sql, const QVector<engine::Value>& params = {})
    {
        bool ok = false;
        const engine::Value v = core::session().scalar(sql, params, &ok);
        EXPECT_TRUE(ok) << core::session().lastError().toStdString();
        return v;
    }

    // Rows of the failed-command log, read from its file.
    qint64 logRows()
    {
        // A session of its own keeps the alias Log out of the shared session, whose open tables
        // and selection stay as the test left them.
        engine::Session probe;
        engine::Alias* a = probe.useFree(core::sqlErrorPath(), "Log");
        // A log file that can't be opened counts as 0 rows.
        return a ? a->count() : 0;
    }

    static engine::Schema townSchema()
    {
        using engine::Field;
        using engine::FieldType;
        engine::Schema s;
        s.append(Field::make("Id", FieldType::Integer));
        s.append(Field::make("Name", FieldType::Character, 40));
        return s;
    }

    QTemporaryDir dir;
    RecordingUi ui;
    FakeViewer viewer;
};

} // namespace datatest

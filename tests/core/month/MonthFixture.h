/*
 * Gives each month test a fresh data folder, session and set of globals, with helpers that work
 * through the real opener. The order is fixed: SetUp writes the table images, months() adds
 * folders, open() builds the session from both, and only then can add() and ids() reach a table.
 * Session, globals, user interface and current directory belong to the whole process, so two of
 * these tests cannot run at once in one process, and TearDown has to put everything back.
 */
#pragma once
// A data folder of the month split: table images of Public and of the program's database (some
// carried, some not) and the month folders the test asks for, with a log-in that takes the first
// user and a shut-down that is only counted.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/month/MonthFolders.h"
#include "core/month/OldOpener.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace monthtest {

// One column of a table image: the type is a DBF type letter, and len and dec are stored as they
// are in FIELD_LEN and FIELD_DEC.
struct Column
{
    const char* name;
    char type;
    int len;
    int dec;
};

// Keeps what the program says instead of showing it, so that nothing waits for a user.
class FakeUi : public core::UserInterface
{
  public:
    void message(const QString& text, const QString& title, core::Icon) override
    {
        messages << title + QStringLiteral(": ") + text;
    }
    // Every question is answered with no, so a step that needs a yes is not reached with this
    // class.
    bool question(const QString&, const QString&, core::Icon, bool) override { return false; }
    void notice(const QString& text) override { notices << text; }
    void beep() override { ++beeps; }
    // Looks for a part of the text in the messages only, not in the notices. The title is stored
    // in front of the text and is searched too.
    bool said(const QString& part) const
    {
        for (const QString& m : messages)
            if (m.contains(part)) return true;
        return false;
    }
    QStringList messages, notices;
    int beeps = 0;
};

// Writes a table description as a DBF with one row per column. What concerns the whole table, its
// name, comment, index and Saldo flag, stands in the first row only: Account gives four rows, with
// Saldo true in the first and false in the other three.
inline bool writeImage(const QString& path, const QString& alias, bool saldo, const QString& index,
                       const QVector<Column>& cols)
{
    using engine::dbf::DbfField;
    // The numbers used on row[] below are positions in this list, so a field added or moved here
    // changes them.
    const QVector<DbfField> f{
        {"FIELD_NAME", 'C', 128, 0}, {"FIELD_TYPE", 'C', 1, 0},   {"FIELD_LEN", 'N', 3, 0},
        {"FIELD_DEC", 'N', 3, 0},    {"TABLE_NAME", 'C', 128, 0}, {"TABLE_CMT", 'M', 4, 0},
        {"CAPTION", 'C', 90, 0},     {"INDEX", 'M', 4, 0},        {"Saldo", 'L', 1, 0}};
    // A description already at this path is replaced, not added to.
    QFile::remove(path);
    engine::dbf::DbfTable t;
    if (!t.create(path, f)) return false;
    bool first = true;
    for (const Column& c : cols) {
        engine::dbf::DbfRow row(f.size());
        row[0] = QString::fromUtf8(c.name);
        row[1] = QString(QChar(c.type));
        row[2] = double(c.len);
        row[3] = double(c.dec);
        row[6] = QString::fromUtf8(c.name);
        row[8] = false;
        if (first) {
            row[4] = alias;
            row[5] = alias;
            row[7] = index;
            row[8] = saldo;
            first = false;
        }
        if (!t.append(row)) return false;
    }
    // Closed before returning, so that the opener finds a finished file.
    t.close();
    return true;
}

class MonthTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldCwd = QDir::currentPath();
        // Relative paths now lead into the temporary folder; the old directory is kept for
        // TearDown.
        QDir::setCurrent(dir.path());
        root = dir.path() + "/";
        core::resetSession();
        core::globals().reset();
        // Must follow reset(), which would otherwise clear it again.
        core::globals().plSplitMonth = true;
        core::setUserInterface(&fake);
        // The log-in outlives a single opener, so one left by an earlier test would carry over
        // into this one.
        core::month::opentable_old::resetLogin();
        QDir().mkpath(root + "IMAGE/Quorvel");
        QDir().mkpath(root + "IMAGE/Public");
        // The three images cover the cases of the carry-over: Org in Public without the flag,
        // Account in the program's database with it, and Journal there without it.
        ASSERT_TRUE(writeImage(
            image("ORG", "Public"), "Org", false, "Index On Id Tag Id",
            {{"Id", 'I', 4, 0}, {"BriefName", 'C', 40, 0}, {"INN", 'C', 12, 0}, {"Removed", 'C', 1, 0}}));
        ASSERT_TRUE(writeImage(
            image("ACCOUNT"), "Account", true, "Index On Id Tag Id",
            {{"Id", 'I', 4, 0}, {"Name", 'C', 40, 0}, {"Summa", 'N', 12, 2}, {"Removed", 'C', 1, 0}}));
        ASSERT_TRUE(writeImage(image("JOURNAL"), "Journal", false, "Index On Id Tag Id",
                               {{"Id", 'I', 4, 0}, {"Text", 'C', 40, 0}}));
    }
    void TearDown() override
    {
        // The session goes first, while its files still exist; the temporary folder is removed
        // only when the fixture itself is destroyed.
        core::resetSession();
        // The fake is a member of the fixture, so the pointer must not stay behind when the test
        // ends.
        core::setUserInterface(nullptr);
        // Leaves the temporary folder before it is removed.
        QDir::setCurrent(oldCwd);
        core::globals().reset();
        core::month::opentable_old::resetLogin();
        core::month::setCarryOverRunning(false);
    }
    QString image(const QString& table, const QString& db = "Quorvel") const
    {
        return root + "IMAGE/" + db + "/" + table + ".dbf";
    }
    void months(const QStringList& names)
    {
        // A failed assertion ends this helper only; the test that called it goes on.
        for (const QString& m : names)
            ASSERT_TRUE(QDir().mkpath(root + "DATE/Quorvel/" + m));
    }
    // One run of the older opener; the log-in takes the first user with `password`.
    bool open(const QString& password = QString(), bool hidden = false)
    {
        core::month::opentable_old o(hidden ? QStringLiteral("Hidden") : QString(), hidden);
        o.login = [password](core::month::ListPersonLogin& l) {
            if (l.users().isEmpty()) return false;
            // Any other result means another try with the same password. With a wrong one the loop
            // ends only when Ok answers Refused.
            for (;;) {
                const auto r = l.Ok(l.users().first().id, password);
                if (r == core::month::ListPersonLogin::Result::LoggedIn) return true;
                if (r == core::month::ListPersonLogin::Result::Refused) return false;
            }
        };
        o.shutDown = [this] { ++shutDowns; };
        const bool ok = o.Activate();
        // Copied because the opener is gone after the return; the list holds the errors of the
        // latest open() only.
        lastErrors = o.errors();
        return ok;
    }
    engine::Alias* alias(const QString& name)
    {
        engine::Alias* a = core::session().alias(name);
        // Marks the test failed but still returns null, so a caller that uses the result directly
        // needs the table to be open.
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    void add(const QString& table, const QVector<QPair<QString, engine::Value>>& values, bool deleted = false)
    {
        engine::Alias* a = alias(table);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->append(values)) << a->lastError().toStdString();
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << a->lastError().toStdString();
        if (deleted) {
            // Works on the current record, which is the one just appended; the row is saved first
            // and its deletion mark is a second commit.
            ASSERT_TRUE(a->deleteRow());
            ASSERT_NE(a->commit(true), engine::CommitResult::Failed);
        }
    }
    // The ids of the rows not marked deleted, in record order.
    QList<qint64> ids(const QString& table)
    {
        QList<qint64> out;
        engine::Alias* a = alias(table);
        if (!a) return out;
        engine::Session& s = core::session();
        // Read with SQL, so the record position of the table's own alias stays where it was.
        engine::Alias* c = s.query(QStringLiteral("SELECT \"Id\" FROM %1 WHERE _deleted = 0 ORDER BY rowid")
                                       .arg(a->container()->storageName(a->tableName())),
                                   QStringLiteral("tmpIds"));
        for (c->goTop(); c && !c->eof(); c->skip(1))
            out << c->field(0).toDouble();
        // Frees the name for the next call.
        s.close(QStringLiteral("tmpIds"));
        return out;
    }

    QTemporaryDir dir;
    QString oldCwd, root;
    FakeUi fake;
    int shutDowns = 0;
    QStringList lastErrors;
};

} // namespace monthtest

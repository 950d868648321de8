/*
 * Runs the month opener on a prepared folder tree and checks what it leaves behind. A case lays
 * out month folders with months(), calls open(), then reads core::globals(), the session's
 * aliases, the files on disk and the messages gathered by fake. The globals and the session
 * outlive a single open(), so settings are written before it and a second start inside one case is
 * preceded by core::resetSession(). The log-in is tried both through open() and by calling
 * ListPersonLogin directly on the user table.
 */
#include "MonthFixture.h"

#include "core/FreeTables.h"
#include "core/Login.h"
#include "core/Lookups.h"

#include <QCryptographicHash>
#include <QFileInfo>

using namespace monthtest;
using core::month::opentable_old;
using engine::Value;

namespace {

// Hashes the file's content, so equal digests before and after a start mean that the bytes are
// unchanged, whatever happened to the file's date.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Reads the table through DbfTable and not through the session, because the ListPerson alias
// carries no PASSWORD column. An empty result can mean an empty password, an unknown ID or a table
// that did not open.
QString storedPassword(const QString& path, qint64 id)
{
    engine::dbf::DbfTable t;
    if (!t.open(path, true)) return {};
    engine::dbf::DbfRow row;
    // Stops at the first record with this ID; a record for which read() returns false is skipped.
    for (qint64 r = 0; r < t.recordCount(); ++r)
        if (t.read(r, row) && row.value(t.fieldIndex("ID")).toLongLong() == id)
            return row.value(t.fieldIndex("PASSWORD")).toString().trimmed();
    return {};
}

} // namespace

// No month is stored yet, so the opener falls back to the last folder, 2024_03.
TEST_F(MonthTest, FirstStartOpensTheLastMonthFolderWithEveryTableAndItsFreeTables)
{
    months({"2024_01", "2024_02", "2024_03"});
    ASSERT_TRUE(open());
    const core::Globals& g = core::globals();
    EXPECT_EQ(g.pcPath, root);
    EXPECT_EQ(g.pcWorkDir, "2024_03");
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Quorvel/2024_03/Quorvel.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Public/2024_03/Public.db"));
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_02/Quorvel.db"));
    for (const char* a : {"Org", "Account", "Journal", "Path", "Customer", "ListPerson", "Monitor",
                          "OldSizeForm", "WorkDir", "ListArh", "IdDbf"})
        EXPECT_NE(core::session().alias(a), nullptr) << a;
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_03/Quorvel.db");
    EXPECT_EQ(alias("Account")->buffering(), engine::Buffering::OptimisticRow);
    // The working month is remembered for the program and its parameter.
    engine::Alias* w = alias("WorkDir");
    w->goTop();
    EXPECT_EQ(w->field("PROGRAMM").toString(), "Quorvel");
    EXPECT_EQ(w->field("WORKDIR").toString(), "2024_03");
    // Every column the settings row needs, and the station's monitor row open.
    const engine::Schema c = alias("Customer")->schema();
    const engine::Schema wanted = core::month::oldCustomerColumns();
    for (const engine::Field& f : wanted.fields())
        EXPECT_NE(c.find(f.name), nullptr) << f.name.toStdString();
    engine::Alias* m = alias("Monitor");
    EXPECT_EQ(m->field("Programm").toString(), "Quorvel");
    EXPECT_TRUE(m->field("Date1").toDateTime().isValid());
    EXPECT_FALSE(m->field("Date2").toDateTime().isValid());
    // The seeded user and its empty password are told, once, and the log-in went through.
    EXPECT_TRUE(fake.said("Администратор")) << fake.messages.join("\n").toStdString();
    EXPECT_EQ(g.pcNameUser, "Администратор");
    EXPECT_TRUE(g.plPersonPassword);
    EXPECT_EQ(opentable_old::pnCountZapuskPerson(), 0);
    // 2024_03 is the last folder, so no later month marks this one as closed.
    EXPECT_FALSE(g.plSaldoMoving);
    EXPECT_TRUE(lastErrors.isEmpty()) << lastErrors.join("\n").toStdString();
}

TEST_F(MonthTest, StoredMonthIsOpenedAndTheMonthBeforeTheLastIsMarkedClosed)
{
    months({"2024_01", "2024_02", "2024_03"});
    ASSERT_TRUE(open());
    engine::Alias* w = alias("WorkDir");
    // The next start looks for its month in this row; without the change it would take 2024_03
    // again.
    w->setField("WORKDIR", Value::text("2024_02"));
    ASSERT_NE(w->commit(true), engine::CommitResult::Failed);
    // Ends the first run, so that the next open() starts from what is stored. The commit has to
    // come first, since a value still buffered is not stored.
    core::resetSession();
    ASSERT_TRUE(open());
    EXPECT_EQ(core::globals().pcWorkDir, "2024_02");
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_02/Quorvel.db");
    EXPECT_TRUE(core::globals().plSaldoMoving); // 2024_03 follows it
    // The second run asked for no log-in: the count is spent.
    EXPECT_EQ(fake.messages.filter("Администратор").size(), 1);
}

TEST_F(MonthTest, MalformedMonthFoldersAreSkippedWithAMessage)
{
    months({"2024_01", "2024_02", "2024_13", "2024_ab", "1999_00"});
    QStringList bad;
    EXPECT_EQ(core::month::monthFolders(&bad), QStringList({"2024_01", "2024_02"}));
    // The rejects come back sorted by name, not in the order they were made: month 00, month 13,
    // and letters where digits belong.
    EXPECT_EQ(bad, QStringList({"1999_00", "2024_13", "2024_ab"}));
    ASSERT_TRUE(open());
    // By name 2024_13 and 2024_ab sort after 2024_02, so taking the last folder without the check
    // would give one of them.
    EXPECT_EQ(core::globals().pcWorkDir, "2024_02");
    EXPECT_TRUE(fake.said("2024_13")) << fake.messages.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_13/Quorvel.db"));
}

TEST_F(MonthTest, WithTheMonthSplitOffTheStoredMonthIsNotUsed)
{
    // Has to be set before open(). With the switch off the month part drops out of the path:
    // DATE/Quorvel/Quorvel.db in place of DATE/Quorvel/2024_01/Quorvel.db.
    core::globals().plSplitMonth = false;
    months({"2024_01"});
    ASSERT_TRUE(open());
    EXPECT_EQ(core::globals().pcWorkDir, "");
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Quorvel/Quorvel.db"));
    EXPECT_FALSE(alias("WorkDir")->field("WORKDIR").toString().isEmpty());
}

TEST_F(MonthTest, PlainPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    months({"2024_01"});
    const QString file = root + "ListPerson.dbf";
    // An older user table: a narrow password column holding plain text.
    {
        engine::dbf::DbfTable t;
        ASSERT_TRUE(t.create(file, {{"ID", 'I', 4, 0},
                                    {"NAME", 'C', 30, 0},
                                    {"NETNAME", 'C', 30, 0},
                                    {"PASSWORD", 'C', 10, 0},
                                    {"PHONE", 'C', 15, 0},
                                    {"QUORVEL", 'I', 4, 0}}));
        ASSERT_TRUE(t.append({1, "Петров", "petrov", "секрет", "", 1}));
        ASSERT_TRUE(t.append({2, "Сидоров", "sidorov", "", "", 0})); // no access to this program
        ASSERT_TRUE(t.append({3, "Иванов", "ivanov", "тайна", "", 1}));
    }
    // The block above has ended, so its DbfTable is destroyed before the log-in works on the same
    // file.
    core::month::ListPersonLogin l(file);
    ASSERT_TRUE(l.load());
    // Only the users with QUORVEL set to 1 are offered, so the third record, ID 3, stands at index
    // 1.
    ASSERT_EQ(l.users().size(), 2);
    EXPECT_EQ(l.users().at(1).name, "Иванов");
    EXPECT_EQ(l.Ok(1, "секрет"), core::month::ListPersonLogin::Result::LoggedIn);
    const QString hash = storedPassword(file, 1);
    EXPECT_TRUE(core::isPasswordHash(hash)) << hash.toStdString();
    EXPECT_TRUE(core::passwordMatches("секрет", hash));
    EXPECT_EQ(storedPassword(file, 3), "тайна"); // the others keep theirs until they log in
    // The hash now stands for the password: the old plain text is no way in any more.
    core::month::ListPersonLogin again(file);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.Ok(1, hash), core::month::ListPersonLogin::Result::TryAgain);
    EXPECT_EQ(again.Ok(1, "секрет"), core::month::ListPersonLogin::Result::LoggedIn);
    // The user list has no passwords in it.
    ASSERT_TRUE(open("секрет"));
    EXPECT_FALSE(alias("ListPerson")->has("PASSWORD"));
}

TEST_F(MonthTest, ThreeWrongPasswordsEndTheProgram)
{
    months({"2024_01"});
    const QString file = root + "ListPerson.dbf";
    ASSERT_TRUE(core::month::createListPerson(file, "Петров"));
    core::month::ListPersonLogin first(file);
    ASSERT_TRUE(first.load());
    ASSERT_EQ(first.Ok(1, ""), core::month::ListPersonLogin::Result::LoggedIn);
    // The user made above logs in with an empty password, so the answer passed to open() is wrong
    // at each of the three tries.
    EXPECT_FALSE(open("неверно"));
    EXPECT_EQ(shutDowns, 1);
    EXPECT_EQ(fake.messages.filter(core::kWrongPassword).size(), 3);
    EXPECT_EQ(core::session().alias("Account"), nullptr);
}

TEST_F(MonthTest, TheOpenerLeavesTheImagesAsTheyAre)
{
    months({"2024_01"});
    const QByteArray before = digest(image("ACCOUNT"));
    ASSERT_TRUE(open());
    EXPECT_EQ(digest(image("ACCOUNT")), before);
}

TEST_F(MonthTest, AnImageWithoutAliasIsOpenedUnderItsTableNameAndLeftUnchanged)
{
    months({"2024_01"});
    // The empty second argument leaves the image without an alias, so the table's own name,
    // NONAME, has to serve.
    ASSERT_TRUE(writeImage(image("NONAME"), "", false, "Index On Id Tag Id", {{"Id", 'I', 4, 0}}));
    const QByteArray before = digest(image("NONAME"));
    ASSERT_TRUE(open());
    EXPECT_NE(core::session().alias("NONAME"), nullptr);
    EXPECT_EQ(digest(image("NONAME")), before);
}

TEST_F(MonthTest, ErrorsOfTheUpgradeAreReportedNotOnlyLogged)
{
    months({"2024_01"});
    // An index command the engine refuses: the table opens, the error is told.
    ASSERT_TRUE(writeImage(image("JOURNAL"), "Journal", false, "Index On NoSuchColumn Tag Bad",
                           {{"Id", 'I', 4, 0}, {"Text", 'C', 40, 0}}));
    // A refused index is not fatal: open() still succeeds and the table is there, just without the
    // tag.
    ASSERT_TRUE(open());
    EXPECT_NE(core::session().alias("Journal"), nullptr);
    EXPECT_FALSE(lastErrors.isEmpty());
    // Only the first 20 characters are looked for, so the rest of the message may differ.
    EXPECT_TRUE(fake.said(core::month::kOpenErrors.left(20))) << fake.messages.join("\n").toStdString();
    EXPECT_TRUE(core::session().container("Quorvel")->tags("JOURNAL").isEmpty());
}

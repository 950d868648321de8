/*
 * Runs the month carry-over on a small data folder and checks what reaches the next month, what
 * stays behind and what is undone after a failure. CarryOver takes its two months from pcWorkDir
 * when it is constructed, so that global must be right before the object is made. Perenos does the
 * whole turn and uses the reopen hook to open the databases; PerenosSaldo and AppendFrom only
 * copy, into the month that is already open. Results are read back through the session's aliases,
 * the globals, the folders on disk and the messages kept by the fake user interface.
 */
#include "MonthFixture.h"

#include "core/month/CarryOver.h"
#include "core/month/MonthArchive.h"

#include <QFileInfo>

using namespace monthtest;
using core::month::CarryOver;
using engine::Value;

namespace {

// The seed rows cover each reason to carry a row or leave it: Org 1 and Account 1 and 2 are plain,
// Org 2 and Account 3 have Removed filled, Account 4 is marked deleted, and Journal is in a table
// that is not flagged. A full carry-over therefore adds 3 rows.
class CarryOverTest : public MonthTest
{
  protected:
    void SetUp() override
    {
        MonthTest::SetUp();
        // The folders have to exist before open(), which then settles on the last of them,
        // 2024_03.
        months({"2024_01", "2024_02", "2024_03"});
        ASSERT_TRUE(open());
        ASSERT_EQ(core::globals().pcWorkDir, "2024_03");
        add("Org", {{"Id", Value::integer(1)}, {"BriefName", Value::text("Альфа")}});
        add("Org",
            {{"Id", Value::integer(2)}, {"BriefName", Value::text("Бета")}, {"Removed", Value::text("x")}});
        add("Account",
            {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}, {"Summa", Value::number(100.5)}});
        add("Account",
            {{"Id", Value::integer(2)}, {"Name", Value::text("Банк")}, {"Summa", Value::number(2000)}});
        add("Account",
            {{"Id", Value::integer(3)}, {"Name", Value::text("Закрыт")}, {"Removed", Value::text("*")}});
        add("Account", {{"Id", Value::integer(4)}, {"Name", Value::text("Удален")}}, true);
        add("Journal", {{"Id", Value::integer(1)}, {"Text", Value::text("запись")}});
        // Opening and seeding may have left messages; the tests search this list for those of the
        // carry-over alone.
        fake.messages.clear();
    }
    // The carry-over, its reopening as the older opener does it.
    bool carry(CarryOver& c)
    {
        // The hook captures the fixture, so the CarryOver must not outlive the test. It opens
        // hidden and with no password.
        c.reopen = [this] { open(QString(), true); };
        return c.Perenos();
    }
};

} // namespace

TEST_F(CarryOverTest, BalancesAndMissingIdsMoveIntoTheNextMonth)
{
    CarryOver c;
    EXPECT_EQ(c.CurrentMonth, "2024_03");
    EXPECT_EQ(c.NextMonth, "2024_04");
    ASSERT_TRUE(carry(c)) << fake.messages.join("\n").toStdString();
    const core::Globals& g = core::globals();
    EXPECT_EQ(g.pcWorkDir, "2024_04");
    // The alias must already point into the new month's file; otherwise the id checks below would
    // be reading the closed month.
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_04/Quorvel.db");
    // Carried: every Public table and the flagged table; removed and deleted rows stay behind.
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 2}));
    EXPECT_EQ(ids("Org"), QList<qint64>({1}));
    EXPECT_TRUE(ids("Journal").isEmpty());
    engine::Alias* a = alias("Account");
    a->goTop();
    EXPECT_EQ(a->field("Summa").toDouble(), 100.5);
    // Account 1 and 2 and Org 1.
    EXPECT_EQ(c.added(), 3);
    EXPECT_TRUE(fake.said(core::month::kSaldoDone));
    EXPECT_TRUE(c.missing().isEmpty()) << c.missing().join(",").toStdString();
    // The closed month keeps its rows; the next month is where the program now works.
    alias("WorkDir")->goTop();
    EXPECT_EQ(alias("WorkDir")->field("WORKDIR").toString(), "2024_04");
    EXPECT_FALSE(g.plSaldoMoving);

    // A second carry-over of the same months adds nothing.
    core::globals().pcWorkDir = "2024_03";
    CarryOver again;
    core::globals().pcWorkDir = "2024_04";
    ASSERT_TRUE(again.PerenosSaldo());
    EXPECT_EQ(again.added(), 0);
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 2}));

    // A row added to the closed month afterwards is the only one a further carry-over takes.
    engine::Alias* back = alias("WorkDir");
    // The working month is stored in the WorkDir table. Storing 2024_03 and opening anew takes the
    // program back to the closed month, even though a later folder now exists.
    back->setField("WORKDIR", Value::text("2024_03"));
    ASSERT_NE(back->commit(true), engine::CommitResult::Failed);
    core::resetSession();
    ASSERT_TRUE(open());
    ASSERT_EQ(core::globals().pcWorkDir, "2024_03");
    add("Account", {{"Id", Value::integer(7)}, {"Name", Value::text("Новый")}});
    engine::Alias* w = alias("WorkDir");
    // The same way forward again, so that the next copy runs with 2024_04 open.
    w->setField("WORKDIR", Value::text("2024_04"));
    ASSERT_NE(w->commit(true), engine::CommitResult::Failed);
    core::resetSession();
    ASSERT_TRUE(open());
    ASSERT_EQ(core::globals().pcWorkDir, "2024_04");
    core::globals().pcWorkDir = "2024_03";
    CarryOver third;
    core::globals().pcWorkDir = "2024_04";
    ASSERT_TRUE(third.PerenosSaldo());
    // Ids 1 and 2 are already in the next month and are passed over; only 7 is new.
    EXPECT_EQ(third.added(), 1);
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 2, 7}));
}

TEST_F(CarryOverTest, AnExistingNextMonthIsRefusedAndNothingIsCopied)
{
    // The bare folder, with no database in it, is enough for the refusal. The last check shows
    // that none was put there.
    months({"2024_04"});
    CarryOver c;
    EXPECT_FALSE(carry(c));
    EXPECT_TRUE(fake.said(core::month::kExistingMonth));
    EXPECT_EQ(core::globals().pcWorkDir, "2024_03");
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_04/Quorvel.db"));
}

TEST_F(CarryOverTest, DecemberGoesToJanuaryOfTheNextYear)
{
    // Only the month names are worked out here, so 2024_12 needs no folder. Month 12 turns into 01
    // and the year goes up by one.
    core::globals().pcWorkDir = "2024_12";
    CarryOver c;
    EXPECT_EQ(c.NextMonth, "2025_01");
}

TEST_F(CarryOverTest, AFailedCarryOverIsRolledBackAndTheMonthDoesNotLookDone)
{
    CarryOver c;
    // The next month's account table refuses the second row: Public was carried first.
    c.reopen = [this] {
        open(QString(), true);
        // The trigger is set only in the new month, so a reopening of 2024_03 leaves its table
        // alone. It lets Account 1 pass and stops at 2, which means the failure comes with part of
        // the copy done.
        if (engine::Alias* a = core::session().alias("Account");
            a && core::globals().pcWorkDir == "2024_04") {
            ASSERT_TRUE(core::session().execute(
                QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.\"Id\" = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(a->container()->storageName(a->tableName()))))
                << core::session().lastError().toStdString();
        }
    };
    // Called directly, because carry() would replace the hook that sets the trigger.
    EXPECT_FALSE(c.Perenos());
    EXPECT_TRUE(fake.said("refused")) << fake.messages.join("\n").toStdString();
    EXPECT_FALSE(fake.said(core::month::kSaldoDone));
    EXPECT_EQ(core::globals().pcWorkDir, "2024_03");
    // The folders must go too, not just the files: an existing folder of the next month is
    // refused, so one left behind would block the retry below.
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_04"));
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Public/2024_04"));
    alias("WorkDir")->goTop();
    EXPECT_EQ(alias("WorkDir")->field("WORKDIR").toString(), "2024_03");
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_03/Quorvel.db");
    EXPECT_FALSE(core::globals().plSaldoMoving);
    // Nothing half-carried remains to stop a later carry-over.
    CarryOver later;
    // carry() gives this object the plain hook, so no trigger is set this time.
    EXPECT_TRUE(carry(later));
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 2}));
}

// Bank is not flagged, but it belongs to Public, whose tables are all carried, so its absence from
// the closed month has to be reported. It is not a failure: the carry-over succeeds and Org still
// arrives.
TEST_F(CarryOverTest, SourcesNotFoundInTheClosedMonthAreReported)
{
    // A table the images gained after the month was opened has no closed-month copy.
    ASSERT_TRUE(writeImage(image("BANK", "Public"), "Bank", false, "Index On Id Tag Id",
                           {{"Id", 'I', 4, 0}, {"Name", 'C', 40, 0}}));
    CarryOver c;
    ASSERT_TRUE(carry(c));
    ASSERT_EQ(c.missing().size(), 1);
    EXPECT_TRUE(c.missing().first().startsWith("Bank")) << c.missing().first().toStdString();
    // Only the first 30 characters are looked for, so the rest of the text may differ.
    EXPECT_TRUE(fake.said(core::month::kSaldoMissing.left(30)));
    EXPECT_EQ(ids("Org"), QList<qint64>({1}));
}

TEST_F(CarryOverTest, AFurtherConditionNarrowsTheRowsAndIsParsedNotRun)
{
    CarryOver c;
    c.reopen = [this] { open(QString(), true); };
    // From here to the lowering of the flag the session is turned to 2024_04 by hand, with nothing
    // copied, so that AppendFrom starts from an empty Account. Should an assertion return in
    // between, TearDown lowers the flag.
    core::month::setCarryOverRunning(true);
    core::globals().pcWorkDir = "2024_04";
    engine::Alias* w = alias("WorkDir");
    w->setField("WORKDIR", Value::text("2024_04"));
    ASSERT_NE(w->commit(true), engine::CommitResult::Failed);
    open(QString(), true);
    core::month::setCarryOverRunning(false);
    ASSERT_EQ(core::globals().pcWorkDir, "2024_04");
    core::globals().pcWorkDir = "2024_04";
    // A condition with a statement in it is refused whole.
    ASSERT_TRUE(core::session().openContainer(root + "DATE/Quorvel/2024_03/Quorvel.db", "tmpDbf_Quorvel"));
    // The part before the semicolon is not applied either; if it were, Id 1 would appear in the
    // final list.
    EXPECT_FALSE(c.AppendFrom("ACCOUNT", "Account", "Quorvel", "Id = 1; DELETE FROM Account"));
    // Of the balances 100.5 and 2000 only the second is above 1000, so Id 2 alone is added.
    EXPECT_TRUE(c.AppendFrom("ACCOUNT", "Account", "Quorvel", "Summa > 1000"));
    core::session().closeContainer("tmpDbf_Quorvel");
    EXPECT_EQ(c.added(), 1);
    EXPECT_EQ(ids("Account"), QList<qint64>({2}));
}

// Three states in turn: not compulsory, so nothing is missing although no archive exists;
// compulsory and absent; compulsory and made.
TEST_F(CarryOverTest, CompulsoryArchiveIsLookedForUnderTheMonthsName)
{
    core::globals().plBindingArh = false;
    EXPECT_FALSE(CarryOver::archiveMissing());
    core::globals().plBindingArh = true;
    EXPECT_TRUE(CarryOver::archiveMissing());
    EXPECT_EQ(core::month::expectedArchivePath(), root + "ARH/Quorvel/Quorvel_2024_03.zip");
    core::month::MonthArchive arh;
    ASSERT_TRUE(arh.Archive()) << arh.error().toStdString();
    EXPECT_FALSE(CarryOver::archiveMissing());
}

TEST_F(CarryOverTest, WithAllParametersEveryParameterMovesEachInItsOwnMonthFolder)
{
    // Two parameters of the program, each with its own folder of the program's database.
    const auto useParametr = [this](const QString& p, bool all) {
        // The parameter is read from Customer at opening, so a change takes effect only after it
        // is committed and the session is opened anew. An assertion that fails in here leaves only
        // the lambda, not the test.
        engine::Alias* c = alias("Customer");
        c->setFields({{"Parametr", Value::text(p)}, {"AllParam", Value::logical(all)}});
        ASSERT_NE(c->commit(true), engine::CommitResult::Failed);
        core::resetSession();
        ASSERT_TRUE(open());
        ASSERT_EQ(core::globals().pcParametr, p);
    };
    useParametr("1", false);
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_03/1/Quorvel.db");
    add("Account", {{"Id", Value::integer(11)}, {"Name", Value::text("Первый")}});
    useParametr("2", false);
    add("Account", {{"Id", Value::integer(21)}, {"Name", Value::text("Второй")}});
    // The carry-over has to start from parameter 1 with the flag for all of them on; the two calls
    // before only filled each parameter's own folder.
    useParametr("1", true);
    ASSERT_TRUE(core::globals().plAllParametr);
    CarryOver c;
    ASSERT_TRUE(carry(c)) << fake.messages.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Quorvel/2024_04/1/Quorvel.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Quorvel/2024_04/2/Quorvel.db"));
    // Back on the parameter that was current, in the next month.
    EXPECT_EQ(core::globals().pcParametr, "1");
    EXPECT_EQ(alias("Customer")->field("Parametr").toString(), "1");
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_04/1/Quorvel.db");
    // The accounts from SetUp went into the folder without a parameter, so 11 is the only row
    // here.
    EXPECT_EQ(ids("Account"), QList<qint64>({11}));
    engine::Alias* w = alias("WorkDir");
    int rows = 0;
    for (w->goTop(); !w->eof(); w->skip(1), ++rows)
        EXPECT_EQ(w->field("WORKDIR").toString(), "2024_04");
    EXPECT_EQ(rows, 3); // the rows of no parameter, of 1 and of 2
    // Opening parameter 2 shows that its month moved along and that its row 21 did not mix with
    // those of parameter 1.
    useParametr("2", true);
    EXPECT_EQ(core::globals().pcWorkDir, "2024_04");
    EXPECT_EQ(ids("Account"), QList<qint64>({21}));
}

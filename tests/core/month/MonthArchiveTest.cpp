/*
 * Makes the archive of the open month, reads it back and copies it to a target folder, with the
 * failures on the way. Archive() writes the zip twice: one is kept under ARH, the other, named by
 * DOSNameArh, is the source for ArhToDisk, so Archive() has to run first. ArhToDisk notes its
 * steps in log() and hands each problem to a callback, which answers true to try again and false
 * to cancel. A finished copy removes the local zip; after a cancel it stays until
 * removeLocalArchive() is called.
 */
#include "MonthFixture.h"

#include "core/month/MonthArchive.h"

#include <QFileInfo>

using namespace monthtest;
using core::month::MonthArchive;
using engine::Value;

namespace {

class MonthArchiveTest : public MonthTest
{
  protected:
    void SetUp() override
    {
        MonthTest::SetUp();
        months({"2024_01", "2024_02", "2024_03"});
        ASSERT_TRUE(open());
        add("Org", {{"Id", Value::integer(1)}, {"BriefName", Value::text("Альфа")}});
        add("Account",
            {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}, {"Summa", Value::number(10)}});
        // Marked deleted, yet it must be in the archive: the read-back expects two accounts, one
        // of them with the mark.
        add("Account", {{"Id", Value::integer(2)}, {"Name", Value::text("Банк")}}, true);
        ASSERT_TRUE(target.isValid());
    }
    QTemporaryDir target;
};

} // namespace

TEST_F(MonthArchiveTest, TheArchiveOfAMonthReadsBackWithEveryTable)
{
    // A change still pending is part of the archive.
    engine::Alias* j = alias("Journal");
    // Appended without a commit. Archive() has to save it first, which is why no change is pending
    // afterwards and the text is found in the zip.
    ASSERT_TRUE(j->append({{"Id", Value::integer(5)}, {"Text", Value::text("не сохранено")}}));
    MonthArchive arh;
    EXPECT_EQ(arh.cNameRezultArh, "Quorvel_2024_03.zip");
    ASSERT_TRUE(arh.Archive()) << arh.error().toStdString();
    const QString kept = root + "ARH/Quorvel/Quorvel_2024_03.zip";
    ASSERT_TRUE(QFileInfo::exists(kept));
    // The second copy, next to the kept one; this is the one ArhToDisk works from.
    EXPECT_TRUE(QFileInfo::exists(root + arh.DOSNameArh));
    EXPECT_EQ(core::month::zipEntries(kept),
              QStringList({"Quorvel/2024_03/Public/a_Public.db", "Quorvel/2024_03/Quorvel/a_Quorvel.db"}));
    // The staged copies, their folders and the list file are gone; the data stayed open.
    EXPECT_FALSE(QFileInfo::exists(root + "Quorvel"));
    EXPECT_FALSE(QFileInfo::exists(root + "TEMP/Arh.txt"));
    EXPECT_NE(core::session().alias("Account"), nullptr);
    EXPECT_FALSE(alias("Journal")->hasPendingChange());

    // Read back: every table of both databases with its rows, the deletion marks kept.
    EXPECT_EQ(arh.tables(), QStringList({"Public.ORG", "Quorvel.ACCOUNT", "Quorvel.JOURNAL"}));
    // Drops the open data, so that whatever is read from here on comes from the zip.
    core::resetSession();
    QTemporaryDir out;
    for (const char* db : {"Public", "Quorvel"}) {
        const QString file = out.filePath(QStringLiteral("a_%1.db").arg(db));
        ASSERT_TRUE(
            core::month::zipExtract(kept, QStringLiteral("Quorvel/2024_03/%1/a_%1.db").arg(db), file));
        // Opened under a back_ name, which keeps the extracted copies apart from the program's own
        // containers.
        ASSERT_NE(core::session().openContainer(file, QStringLiteral("back_%1").arg(db)), nullptr);
    }
    engine::Container* q = core::session().container("back_Quorvel");
    EXPECT_TRUE(q->hasTable("a_ACCOUNT"));
    EXPECT_TRUE(q->hasTable("a_JOURNAL"));
    EXPECT_TRUE(core::session().container("back_Public")->hasTable("a_ORG"));
    // Counted with plain SQL, which includes the rows marked deleted.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM " + q->storageName("a_ACCOUNT")).toDouble(), 2);
    EXPECT_EQ(core::session()
                  .scalar("SELECT count(*) FROM " + q->storageName("a_ACCOUNT") + " WHERE _deleted = 1")
                  .toDouble(),
              1);
    EXPECT_EQ(core::session().scalar("SELECT \"Text\" FROM " + q->storageName("a_JOURNAL")).toString(),
              "не сохранено");
}

TEST_F(MonthArchiveTest, CopyToATargetLogsEveryStep)
{
    MonthArchive arh;
    // An empty pause keeps the test from waiting between steps.
    arh.pause = [] {};
    ASSERT_TRUE(arh.Archive());
    QStringList boxes;
    // Answers Cancel to any box, so an unexpected problem would end the copy and show up in boxes.
    ASSERT_TRUE(arh.ArhToDisk(target.path(), [&](const QString& t) {
        boxes << t;
        return false;
    }));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target.filePath("Quorvel_2024_03.zip")));
    EXPECT_FALSE(QFileInfo::exists(target.filePath("ChkDisk.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + arh.DOSNameArh)); // removed once copied
    // The log names the disk by the first character of the target path, which is "/" for a path
    // like /tmp/x.
    const QString first = target.path().left(1);
    EXPECT_EQ(
        arh.log(),
        "Проверяю диск " + first +
            " для работы\n\nДиск готов к работе\n\nПроверяюю свободное место на диске\n\nМеста на диске "
            "достаточно\n\nНачинаю копирование\n\nКопирование завершено");
}

TEST_F(MonthArchiveTest, TooLittleSpaceAsksRetryOrCancel)
{
    MonthArchive arh;
    arh.pause = [] {};
    // Stands in for the real disk query: 10 bytes, less than any zip takes.
    arh.freeBytes = [](const QString&) { return qint64(10); };
    ASSERT_TRUE(arh.Archive());
    const qint64 need = QFileInfo(root + arh.DOSNameArh).size();
    QStringList boxes;
    int tries = 0;
    EXPECT_FALSE(arh.ArhToDisk(target.path(), [&](const QString& t) {
        boxes << t;
        // The first call makes tries 1 and answers true, the second makes it 2 and answers false,
        // hence two boxes.
        return ++tries < 2; // Retry once, then Cancel
    }));
    ASSERT_EQ(boxes.size(), 2);
    // The separate p is the Latin letter; the Cyrillic one that looks the same would make the
    // comparison fail.
    EXPECT_EQ(
        boxes.first(),
        QStringLiteral("Места на диске недостаточно\n\nТ") + QLatin1Char('p') +
            QStringLiteral("ебуется %1 байт\nИмется 10 байт\n\nЗамените диск и повторите попытку").arg(need));
    EXPECT_TRUE(arh.log().endsWith("Проверяюю свободное место на диске\n\nКопирование отменено"))
        << arh.log().toStdString();
    EXPECT_EQ(fake.beeps, 4);                              // two beeps a time
    EXPECT_TRUE(QFileInfo::exists(root + arh.DOSNameArh)); // removed only when the log window closes
    // An archive already at the target counts as free space: it is overwritten.
    QFile f(target.filePath(arh.cNameRezultArh));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // As large as the archive itself, so 10 + need covers need even though the disk reports just
    // 10 bytes. An empty result of ChkSpace means there is enough room.
    f.write(QByteArray(int(need), 'x'));
    f.close();
    EXPECT_EQ(arh.ChkSpace(target.path()), "");
}

TEST_F(MonthArchiveTest, ATargetThatCannotBeWrittenIsAWriteError)
{
    MonthArchive arh;
    arh.pause = [] {};
    ASSERT_TRUE(arh.Archive());
    QStringList boxes;
    // Nothing can be created under /proc on Linux, whatever the user's rights, so the write is
    // certain to fail.
    EXPECT_FALSE(arh.ArhToDisk("/proc/no-such-volume", [&](const QString& t) {
        boxes << t;
        return false;
    }));
    EXPECT_EQ(boxes, QStringList({core::month::kWriteError}));
    EXPECT_TRUE(arh.log().endsWith("Копирование отменено"));
    arh.removeLocalArchive();
    EXPECT_FALSE(QFileInfo::exists(root + arh.DOSNameArh));
    // Without the archive nothing is checked or copied.
    EXPECT_FALSE(arh.ArhToDisk(target.path(), {}));
    EXPECT_TRUE(arh.log().endsWith("Ошибка архивации !"));
}

TEST_F(MonthArchiveTest, AnArchiveThatCannotBeMadeIsReportedAndLeavesNothing)
{
    // Archive() needs this table open; closing it makes the failure happen without damaging any
    // file.
    core::session().close("ListArh");
    MonthArchive arh;
    EXPECT_FALSE(arh.Archive());
    EXPECT_FALSE(arh.error().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + arh.DOSNameArh));
    EXPECT_FALSE(QFileInfo::exists(root + "ARH/Quorvel/" + arh.cNameRezultArh));
    EXPECT_FALSE(QFileInfo::exists(root + "TEMP/Arh.txt"));
}

TEST_F(MonthArchiveTest, TheNameFollowsTheMonthAndTheParameter)
{
    struct Case
    {
        const char* month;
        const char* param;
        const char* name;
    };
    // Program, month and parameter are joined with underscores and an empty part takes its
    // underscore with it: no month and parameter A give Quorvel_A.zip. TearDown resets the globals
    // changed here.
    for (const Case& c :
         {Case{"2024_03", "", "Quorvel_2024_03.zip"}, Case{"2024_03", "2", "Quorvel_2024_03_2.zip"},
          Case{"", "", "Quorvel.zip"}, Case{"", "A", "Quorvel_A.zip"}}) {
        core::globals().pcWorkDir = c.month;
        core::globals().pcParametr = c.param;
        EXPECT_EQ(core::month::monthArchiveName(), c.name);
    }
}

// Code-page stamping of the DBF files: which files, in which order, the mark written, the time of
// change kept, and what the next start makes of stamped images.
#include "startup/OpenerFixture.h"

#include "core/CodePage.h"
#include "core/Ids.h"
#include "engine/Session.h"

#include <QFileInfo>
#include <sys/stat.h>

#ifndef QUORVEL_QSTRING_PRINTTO
#define QUORVEL_QSTRING_PRINTTO
// GoogleTest finds this overload by argument-dependent lookup and uses it for failed comparisons,
// so a QString shows as quoted text. The macro keeps a second definition out of the same
// translation unit.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

using namespace openertest;
using engine::Value;

namespace {

// Read through stat because st_mtim carries nanoseconds, while the times QFileInfo gives stop at
// milliseconds; a time put back with its fraction cut off would otherwise look unchanged.
timespec mtimeOf(const QString& path)
{
    struct stat st;
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A table that does not open gives -1, which equals none of the code pages the tests write, so a
// failed open cannot pass for a mark.
int markOf(const QString& path)
{
    engine::dbf::DbfTable t;
    return t.open(path) ? t.codePage() : -1;
}

// An unreadable file gives an empty array, so two reads of a missing file would compare equal.
// Callers check first that the file exists.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A plain DBF file with a memo column (a user list as older versions kept it).
void writeUsers(const QString& path, int codePage)
{
    // The memo column is what makes the table create an .fpt file beside the .dbf. The ASSERT
    // macros need a function returning void, and a failure leaves this helper but not the test
    // that called it.
    engine::dbf::DbfTable t;
    ASSERT_TRUE(t.create(path, {{"NAME", 'C', 30, 0}, {"NOTE", 'M', 4, 0}}, codePage))
        << t.errorString().toStdString();
    ASSERT_TRUE(t.append({QStringLiteral("Иванова"), QStringLiteral("заметка")}));
    t.close();
}

class CodePage : public OpenerTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first, since the root folder and the images used below come from
        // it.
        OpenerTest::SetUp();
        core::globals().pcPath = root;
        // Images older than the test, so a rewritten time of change would show.
        for (const char* t : {"HB_TOWN", "PERSON"})
            touch(image(t), QDateTime::currentDateTime().addDays(-3));
    }
};

} // namespace

TEST_F(CodePage, TheFilesAreTheImagesOfBothDatabasesAndTheOlderUserList)
{
    QDir().mkpath(root + "IMAGE/public");
    writeImage(root + "IMAGE/public/HB_MEN.DBF", "HB_Men", "Сотрудники", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}});
    // The temporary QFile leaves an empty file behind when the statement ends. It is no table, so
    // the list below must not contain it.
    QFile(root + "IMAGE/Quorvel/notes.txt").open(QIODevice::WriteOnly);
    const QStringList before = core::codePageFiles(root);
    EXPECT_EQ(before, QStringList({image("HB_TOWN"), image("PERSON"), root + "IMAGE/public/HB_MEN.DBF"}));
    // The user list is expected only once it exists, and then after the images, so the earlier
    // result serves as the head of the new one.
    writeUsers(root + "ListPerson.dbf", 1251);
    EXPECT_EQ(core::codePageFiles(root), before + QStringList{root + "ListPerson.dbf"});
}

TEST_F(CodePage, StampingWritesTheMarkAndKeepsTheTimeOfChange)
{
    writeUsers(root + "ListPerson.dbf", 1251);
    const QString memo = root + "ListPerson.fpt";
    ASSERT_TRUE(QFileInfo::exists(memo));
    const QByteArray memoBytes = bytesOf(memo);
    const timespec memoTime = mtimeOf(memo);
    // Each row: the code page written, the mark read back.
    for (int cp : {866, 1252, 437, 1251}) {
        for (const QString& path : core::codePageFiles(root)) {
            // Taken again for every file and every round, so each stamp is compared with the
            // moment just before it and not with the first state.
            const timespec before = mtimeOf(path);
            QString error;
            ASSERT_TRUE(core::stampCodePage(path, cp, &error)) << error.toStdString();
            EXPECT_EQ(markOf(path), cp) << path.toStdString();
            EXPECT_TRUE(sameTime(mtimeOf(path), before)) << path.toStdString();
        }
    }
    // After four rounds of stamping the memo file must be the same byte for byte and in its time,
    // because the mark sits in the header of the .dbf alone.
    EXPECT_EQ(bytesOf(memo), memoBytes);
    EXPECT_TRUE(sameTime(mtimeOf(memo), memoTime));
    engine::dbf::DbfTable t;
    ASSERT_TRUE(t.open(root + "ListPerson.dbf"));
    engine::dbf::DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    // The rounds end with 1251, the code page the rows were written in. Stamping changes the mark
    // and not the text, so under that mark the Cyrillic name and note read back as they were.
    EXPECT_EQ(row.at(0).toString(), "Иванова");
    EXPECT_EQ(row.at(1).toString(), "заметка");

    QString error;
    EXPECT_FALSE(core::stampCodePage(root + "missing.dbf", 866, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CodePage, StampedImagesAreNotTakenForNewOnesButTheirMarksAreReadAgain)
{
    run();
    core::resetSession();
    run(); // the images are now kept in the database's own file
    ASSERT_TRUE(fake.messages.isEmpty()) << fake.messages.join("\n").toStdString();
    core::resetSession();
    // A caption changed by hand stays only while nothing compares the tables with their images.
    {
        // The separate session lives in its own block, so it is gone before the images are stamped
        // and the next run opens the same database file.
        engine::Session s;
        engine::Container* q = s.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel");
        // The caption is the telltale: an upgrade of the tables from their images would write the
        // image's caption over "changed".
        ASSERT_TRUE(q->setCaption("PERSON", "FIO", "changed"));
    }
    const core::CodePageResult r = core::stampCodePages(root, 866);
    EXPECT_EQ(r.stamped, QStringList({image("HB_TOWN"), image("PERSON")}));
    EXPECT_TRUE(r.failed.isEmpty());
    run();
    EXPECT_EQ(core::session().container("Quorvel")->caption("PERSON", "FIO"), "changed")
        << "the tables were upgraded";
    // One message covers both tables, each named with the foreign code page it was found to carry.
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages.at(0).contains("\"HB_Town\": 866")) << fake.messages.at(0).toStdString();
    EXPECT_TRUE(fake.messages.at(0).contains("\"Person\": 866"));
    // Stamped back with the computer's code page, the warning lists no table.
    core::resetSession();
    // Cleared so that the check after the next run sees that run's messages and not the earlier
    // warning.
    fake.messages.clear();
    core::stampCodePages(root, core::kComputerCodePage);
    run();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join("\n").toStdString();
    EXPECT_EQ(core::session().container("Quorvel")->caption("PERSON", "FIO"), "changed");
}

TEST_F(CodePage, TheRunCommitsClosesStampsAndOpensEverythingAgain)
{
    run();
    engine::Session& s = core::session();
    core::installCommitHook(s);
    engine::Alias* person = s.alias("Person");
    ASSERT_TRUE(person->append({{"Id", Value::integer(1)}, {"FIO", Value::text("Сидоров")}}));
    person->setBuffering(engine::Buffering::OptimisticRow);
    person->goTop();
    // The edit is left in the row buffer without a commit. It can reach the file only if the run
    // commits before it closes the tables.
    ASSERT_TRUE(person->setField("FIO", Value::text("Сидорова")));
    struct Names : core::CodePageView
    {
        void showName(const QString& n) override { names << n; }
        QStringList names;
    } view;
    const core::CodePageResult r = core::setCodePageAndReopen(866, &view);
    EXPECT_EQ(view.names, QStringList({"HB_TOWN.dbf", "PERSON.dbf"}));
    EXPECT_EQ(r.stamped.size(), 2);
    for (const char* t : {"HB_TOWN", "PERSON"})
        EXPECT_EQ(markOf(image(t)), 866) << t;
    // Looked up anew instead of using the old pointer, since the run has closed the tables and
    // opened them again.
    engine::Alias* again = core::session().alias("Person");
    ASSERT_NE(again, nullptr);
    again->goTop();
    EXPECT_EQ(again->field("FIO").toString(), "Сидорова");
    // The cursor for the column filters has to be back as well, not just the tables of the
    // database.
    EXPECT_NE(core::session().alias("FilterView"), nullptr);
}

TEST(CodePages, TheOfferedCodePagesAreThoseAHeaderCanCarry)
{
    for (int cp : core::offeredCodePages()) {
        // A zero byte stands for a code page the header has no mark for, so an offered page must
        // map to something else.
        EXPECT_NE(engine::dbf::codePageToByte(cp), 0) << cp;
        EXPECT_TRUE(core::codePageTitle(cp).startsWith(QString::number(cp)));
    }
    EXPECT_EQ(core::offeredCodePages().constFirst(), core::kComputerCodePage);
    EXPECT_FALSE(core::isOfferedCodePage(0));
    EXPECT_FALSE(core::isOfferedCodePage(999));
}

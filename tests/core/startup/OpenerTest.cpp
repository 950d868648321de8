/*
 * Runs the opener over small sets of table images and checks the databases, cursors, settings row
 * and globals that result. Many tests follow one path: a first run() creates the databases,
 * core::resetSession() ends that session, an image or a database is changed, and another run()
 * shows whether the change was noticed. Alias and container pointers are fetched again after each
 * reset, because they belong to the session that ended. Two tests fork child processes to have the
 * same files used from more than one process.
 */
#include "OpenerFixture.h"

#include "core/FreeTables.h"
#include "core/Lookups.h"
#include "engine/Session.h"

#include <QFileInfo>
#include <sys/wait.h>
#include <unistd.h>

using namespace openertest;
using engine::Value;

// The folder starts with nothing but IMAGE/Quorvel, so whatever is checked here was made by a
// single run.
TEST_F(OpenerTest, FirstStartInAFolderHoldingOnlyImages)
{
    run();
    for (const char* folder : {"ARH", "ARH/Quorvel", "TEMP", "DATE", "DATE/Quorvel"})
        EXPECT_TRUE(QFileInfo(root + folder).isDir()) << folder;
    // SetUp writes no images for Public, and without them no folder is made for it.
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Public"));
    EXPECT_TRUE(QFileInfo::exists(root + "DATE/Quorvel/Quorvel.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "IdDbf.db"));
    EXPECT_EQ(core::globals().pcPath, root);

    engine::Session& s = core::session();
    for (const char* alias : {"HB_Town", "Person", "IdDbf", "ListArh", "Customer", "Image", "FontName"})
        EXPECT_NE(s.alias(alias), nullptr) << alias;
    engine::Alias* person = s.alias("Person");
    // Row buffering means that an append to Person has to be committed before it counts. Customer
    // below has no buffering, and later tests rely on that when they change its row without a
    // commit.
    EXPECT_EQ(person->buffering(), engine::Buffering::OptimisticRow);
    EXPECT_EQ(s.alias("IdDbf")->buffering(), engine::Buffering::OptimisticRow);
    EXPECT_EQ(s.alias("Customer")->buffering(), engine::Buffering::None);
    engine::Container* q = s.container("Quorvel");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->caption("PERSON", "FIO"), "ФИО");
    EXPECT_EQ(q->comment("PERSON"), "Правонарушители");
    EXPECT_EQ(q->tags("PERSON").size(), 2); // the semicolon is dropped
    EXPECT_TRUE(opener->errors().isEmpty()) << opener->errors().join("\n").toStdString();

    // The opened-tables list and the image cursor.
    engine::Alias* list = s.alias("ListArh");
    // One row for each table that came from an image, HB_TOWN and PERSON; IdDbf and Customer are
    // open too but are not listed.
    EXPECT_EQ(list->count(), 2);
    list->goTop();
    EXPECT_EQ(list->field("Base").toString(), "Quorvel");
    EXPECT_EQ(list->field("File").toString(), "HB_TOWN");
    EXPECT_EQ(list->field("Alias").toString(), "HB_Town");
    engine::Alias* img = s.alias("Image");
    // One row per column over all images: two from HB_TOWN and four from PERSON. The last one is
    // therefore Summa of PERSON, as checked after goBottom().
    EXPECT_EQ(img->count(), 6);
    // The cursor is wider than the image file, where writeImage makes CAPTION 90 characters.
    EXPECT_EQ(img->schema().find("CAPTION")->width, 100);
    img->goBottom();
    EXPECT_EQ(img->field("NameTable").toString(), "PERSON");
    EXPECT_EQ(img->field("FIELD_NAME").toString(), "Summa");

    // A new settings row for this user and program: access level 0, deleted rows hidden.
    engine::Alias* c = s.alias("Customer");
    ASSERT_FALSE(c->eof());
    EXPECT_EQ(c->field("NetUserId").toString(), "tester");
    EXPECT_EQ(c->field("Programm").toString(), "Quorvel");
    EXPECT_EQ(core::globals().pnDostup, 0);
    EXPECT_FALSE(s.showDeleted());
    EXPECT_EQ(c->schema().size(), core::opentable::customerSchema().size());
    EXPECT_FALSE(core::globals().plSaldoMoving);
}

// One changed image carries several differences at once: a new column, new captions, a new
// comment, another tag and a changed type. All but the type must be taken over, and the data must
// survive.
TEST_F(OpenerTest, ChangedImagesUpgradeNewColumnsAndIgnoreTypeChanges)
{
    run();
    engine::Alias* p = core::session().alias("Person");
    ASSERT_TRUE(p->append({{"Id", Value::integer(1)}, {"FIO", Value::text("Иванов")}}));
    ASSERT_EQ(p->commit(), engine::CommitResult::Ok);
    ASSERT_TRUE(p->append({{"Id", Value::integer(2)}, {"FIO", Value::text("Петров")}}));
    ASSERT_EQ(p->commit(), engine::CommitResult::Ok);
    // The row just appended is still the current one, so the mark goes to Id 2 and the row with Id
    // 1 stays.
    ASSERT_TRUE(p->deleteRow());
    ASSERT_EQ(p->commit(), engine::CommitResult::Ok);
    core::resetSession();

    // A new column, and Summa's type changed in the image; the image is newer.
    writeImage(image("PERSON"), "Person", "Лица", "Index On Id Tag Id\nIndex On upper(FIO) Tag FIO",
               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "Фамилия Имя Отчество"}, {"IdHB_Town", 'I', 4, 0, "Город"},
                {"Summa", 'C', 10, 0, "Сумма"}, {"Phone", 'C', 50, 0, "Телефон"}});
    // Both writes happen within moments of each other, so the time is moved two minutes ahead to
    // make the difference from the stored stamp plain.
    touch(image("PERSON"), QDateTime::currentDateTime().addSecs(120));
    run();
    engine::Container* q = core::session().container("Quorvel");
    const engine::Schema s = q->schema("PERSON");
    ASSERT_GE(s.indexOf("PHONE"), 0);
    EXPECT_EQ(s.find("PHONE")->width, 50);
    EXPECT_EQ(q->caption("PERSON", "Phone"), "Телефон");
    EXPECT_EQ(q->caption("PERSON", "FIO"), "Фамилия Имя Отчество");
    // The image now says C 10, but the column was created as N 12,2 and stays numeric; a type
    // conflict neither converts the data nor stops the other changes.
    EXPECT_EQ(s.find("Summa")->type, engine::FieldType::Numeric); // kept
    EXPECT_EQ(q->comment("PERSON"), "Лица");
    {
        engine::IndexTag t;
        EXPECT_TRUE(q->findTag("PERSON", "FIO", &t));
    }
    // Compacted: the marked row is gone for good and the rest renumbered.
    engine::Alias* p2 = core::session().alias("Person");
    // Two rows were stored and one was marked, so one record is left once the upgrade has
    // compacted the table.
    EXPECT_EQ(p2->recCount(), 1);
    EXPECT_EQ(p2->field("FIO").toString(), "Иванов");
    // The stamp now holds the new time; an older set of images triggers the upgrade too.
    core::resetSession();
    writeImage(image("HB_TOWN"), "HB_Town", "Населенные пункты", "Index On Id Tag Id\nIndex On upper(Name) Tag Name",
               {{"Id", 'I', 4, 0, "Код"}, {"Name", 'C', 60, 0, "Название"}});
    // Both files go back 30 days, so no image is newer than the stamp. The upgrade must then start
    // because the time differs, not because it is later.
    touch(image("PERSON"), QDateTime::currentDateTime().addDays(-30));
    touch(image("HB_TOWN"), QDateTime::currentDateTime().addDays(-30));
    run();
    EXPECT_EQ(core::session().container("Quorvel")->caption("HB_TOWN", "Name"), "Название");
}

TEST_F(OpenerTest, UnchangedImagesOnlyOpen)
{
    run();
    core::resetSession();
    // A caption changed in the container stays: nothing is compared while the stamp holds.
    {
        // This session lives only inside the block, so it is gone before the next run opens the
        // same container.
        engine::Session s;
        engine::Container* q = s.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel");
        ASSERT_TRUE(q->setCaption("PERSON", "FIO", "changed"));
    }
    run();
    EXPECT_EQ(core::session().container("Quorvel")->caption("PERSON", "FIO"), "changed");
    // Forced, every table is compared.
    core::resetSession();
    // The empty mode is a normal start; the second argument forces the comparison although the
    // stamp still matches. The caption from the image then replaces the one set by hand.
    run(QString(), true);
    EXPECT_EQ(core::session().container("Quorvel")->caption("PERSON", "FIO"), "ФИО");
}

TEST_F(OpenerTest, ATableDroppedByHandIsMadeAgain)
{
    run();
    core::resetSession();
    {
        engine::Session s;
        ASSERT_TRUE(s.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel"));
        // The table is kept under the name _t_HB_TOWN with a view HB_TOWN over it, so both have to
        // go before the table counts as missing.
        ASSERT_TRUE(s.execute("DROP VIEW Quorvel.HB_TOWN"));
        ASSERT_TRUE(s.execute("DROP TABLE Quorvel._t_HB_TOWN"));
    }
    run();
    engine::Alias* t = core::session().alias("HB_Town");
    ASSERT_NE(t, nullptr);
    // The table must come back with its tags, not just its columns. The images did not change
    // here, so the stamp alone would give no reason to rebuild it.
    EXPECT_TRUE(core::session().container("Quorvel")->hasTags("HB_TOWN"));
    EXPECT_TRUE(opener->errors().isEmpty()) << opener->errors().join("\n").toStdString();
}

TEST_F(OpenerTest, OpenOnlyModeCreatesNothingAndLeavesTheStamp)
{
    // Images are there but no database yet. In this mode the opener must not fill the gap, so no
    // folder, no settings table and no Person alias appear.
    run("OnlyOpen");
    EXPECT_FALSE(QFileInfo::exists(root + "DATE"));
    EXPECT_FALSE(QFileInfo::exists(root + "ARH"));
    EXPECT_FALSE(QFileInfo::exists(root + "Customer.db"));
    EXPECT_EQ(core::session().alias("Person"), nullptr);
    core::resetSession();

    run();
    core::resetSession();
    // The new image adds Extra and leaves out IdHB_Town and Summa; only the addition is followed
    // below.
    writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}, {"Extra", 'C', 5, 0, "Доп"}});
    touch(image("PERSON"), QDateTime::currentDateTime().addSecs(300));
    run("OnlyOpen");
    EXPECT_NE(core::session().alias("Person"), nullptr);
    // A negative index means that the column does not exist. The table is open, but with its old
    // structure.
    EXPECT_LT(core::session().alias("Person")->schema().indexOf("Extra"), 0); // not added
    core::resetSession();
    // The next full start still sees the changed image.
    run();
    // Had the open-only run stored the new time, this full start would have found nothing changed
    // and Extra would never have been added.
    EXPECT_GE(core::session().alias("Person")->schema().indexOf("Extra"), 0);
}

TEST_F(OpenerTest, SettingsRowMatchesLongUserNamesAndLeavesOtherProgramsAlone)
{
    // This name has 31 characters and NetUserId keeps 20, so the row holds "a.very.long.user.nam".
    // The lookup has to cut the name in the same way, or every start would add another row for the
    // same user.
    qputenv("USER", "a.very.long.user.name.of.thirty");
    run();
    engine::Alias* c = core::session().alias("Customer");
    EXPECT_EQ(c->field("NetUserId").toString(), "a.very.long.user.nam");
    // No commit is needed, because Customer is opened without buffering.
    ASSERT_TRUE(c->setField("Dostup", Value::integer(2)));
    ASSERT_TRUE(c->setField("ShowDel", Value::logical(true)));
    // Another program's row for the same user.
    ASSERT_TRUE(c->append({{"NetUserId", Value::text("a.very.long.user.nam")}, {"Programm", Value::text("Other")},
                           {"Dostup", Value::integer(1)}}));
    core::resetSession();
    run();
    EXPECT_EQ(core::globals().pnDostup, 2); // the long name found its row again
    EXPECT_TRUE(core::session().showDeleted());
    engine::Session& s = core::session();
    // Still the two rows from before: the second start reused this user's row and did not touch
    // the one of the other program.
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Customer").toInt(), 2);
    EXPECT_EQ(s.scalar("SELECT Dostup FROM Customer WHERE Programm = 'Other'").toInt(), 1);
    // A second user gets a row of his own.
    qputenv("USER", "second");
    core::resetSession();
    run();
    // A new row starts at level 0 and does not take over the 2 of the first user.
    EXPECT_EQ(core::globals().pnDostup, 0);
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Customer").toInt(), 3);
}

TEST_F(OpenerTest, AnOlderSettingsTableGetsTheMissingColumns)
{
    // Only four columns, among them the two that identify a row, user and program. The rest have
    // to be added to the existing file.
    engine::Schema older;
    older.append(engine::Field::make("ID", engine::FieldType::Integer));
    older.append(engine::Field::make("NetUserId", engine::FieldType::Character, 20));
    older.append(engine::Field::make("Programm", engine::FieldType::Character, 20));
    older.append(engine::Field::make("Dostup", engine::FieldType::Integer));
    {
        engine::Session s;
        ASSERT_TRUE(s.createFreeTable(root + "Customer.db", older));
        engine::Alias* c = s.useFree(root + "Customer.db");
        ASSERT_TRUE(c->append({{"NetUserId", Value::text("tester")}, {"Programm", Value::text("Quorvel")},
                               {"Dostup", Value::integer(1)}}));
    }
    run();
    engine::Alias* c = core::session().alias("Customer");
    EXPECT_EQ(c->schema().size(), core::opentable::customerSchema().size());
    // The level stored before the columns were added is still 1, so the row was kept and found,
    // not replaced by a new one. ShowDel, which the old table lacked, reads as false in it.
    EXPECT_EQ(core::globals().pnDostup, 1);
    EXPECT_FALSE(c->field("ShowDel").toBool());
}

// A child process keeps a write transaction open while the parent tries to upgrade. The parent
// must report the refusal, leave the table as it was and complete the upgrade at the next start.
TEST_F(OpenerTest, RefusedExclusiveUseLeavesTheUpgradePending)
{
    run();
    core::resetSession();
    writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}, {"Late", 'C', 5, 0, "Позже"}});
    touch(image("PERSON"), QDateTime::currentDateTime().addSecs(600));
    // Another workstation holds the database busy while this one starts.
    int fds[2];
    // The pipe carries one byte from child to parent, saying that the lock is held. Without it the
    // parent could start its run before the child has locked anything.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t kid = fork();
    if (kid == 0) {
        engine::Session other;
        other.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel");
        other.begin();
        // Setting a value to itself changes no data but turns the transaction into a writing one,
        // and that is what blocks the parent.
        other.execute("UPDATE Quorvel._qv_meta SET value = value WHERE key = 'format'");
        other.scalar("SELECT count(*) FROM Quorvel._t_PERSON");
        char c = 1;
        if (write(fds[1], &c, 1) != 1) _exit(1);
        sleep(4);
        // _exit ends the child without running the test framework's own shutdown a second time.
        // The transaction was never committed, so it is dropped with the process.
        _exit(0);
    }
    char c;
    // Blocks until the child has written its byte, after the update and the read have been carried
    // out.
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    // A short wait compared with the four seconds the child sleeps, so the opener gives up while
    // the lock is still held.
    core::session().setBusyTimeout(300);
    run();
    int status = 0;
    // Waiting for the child makes sure that its lock is gone before the container is opened again
    // below.
    waitpid(kid, &status, 0);
    EXPECT_FALSE(opener->errors().isEmpty());
    core::resetSession();
    {
        engine::Session s;
        engine::Container* q = s.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel");
        EXPECT_LT(q->schema("PERSON").indexOf("Late"), 0);
    }
    // The upgrade stays pending and comes back at the next start.
    run();
    EXPECT_GE(core::session().alias("Person")->schema().indexOf("Late"), 0);
    // Once the column has been added, the mark for unfinished work on this table must be cleared,
    // or each later start would try again.
    EXPECT_FALSE(core::session().container("Quorvel")->pending("PERSON"));
}

// Two children meet the same changed image at the same time. Whichever comes second has to wait
// for the other, or find the work done, and still end with its tables open.
TEST_F(OpenerTest, TwoProcessesStartingAtOnceOnChangedImagesBothOpenEverything)
{
    run();
    core::resetSession();
    writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}, {"Both", 'C', 5, 0, "Оба"}});
    touch(image("PERSON"), QDateTime::currentDateTime().addSecs(900));
    pid_t kids[2];
    for (pid_t& k : kids) {
        k = fork();
        if (k == 0) {
            // fork() copies the parent's memory, so each child drops any inherited session before
            // it opens its own; a database connection must not be shared across a fork.
            core::resetSession();
            // A long wait here, unlike in the test before: a child should sit out the other's
            // upgrade and not report a refusal.
            core::session().setBusyTimeout(20000);
            core::opentable o;
            o.Activate();
            const bool all = core::session().alias("Person") && core::session().alias("HB_Town") &&
                             core::session().alias("IdDbf") && core::session().alias("Customer");
            // A failed expectation inside a child would not reach the parent's test result, so the
            // outcome travels as the exit code.
            _exit(all ? 0 : 1);
        }
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        // WIFEXITED is checked as well, so a child killed by a signal counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    run();
    EXPECT_GE(core::session().alias("Person")->schema().indexOf("Both"), 0);
}

TEST_F(OpenerTest, ImagesOfAnotherCodePageAreListedOnce)
{
    // The two images from SetUp use the default 1251; this third one is written with 866 and is
    // the only one that should be named.
    writeImage(image("OLDTAB"), "OldTab", "Старая", "Index On Id Tag Id", {{"Id", 'I', 4, 0, "Код"}}, 866);
    run();
    ASSERT_EQ(fake.messages.size(), 1);
    // FakeUi joins title and text with a colon and a space, so the expected string covers both.
    EXPECT_EQ(fake.messages.at(0), "Внимание! Не совпадение кодировки: Текущая кодировка : 1251\n\n\"OldTab\": 866");
    // The mismatch is only reported; the table is opened all the same.
    EXPECT_NE(core::session().alias("OldTab"), nullptr);
}

TEST_F(OpenerTest, AnImageWithoutAliasGetsTheTableName)
{
    // An empty alias leaves TABLE_NAME blank in the first row of the image.
    writeImage(image("NONAME"), "", "Без имени", "Index On Id Tag Id", {{"Id", 'I', 4, 0, "Код"}});
    run();
    EXPECT_NE(core::session().alias("NONAME"), nullptr);
    engine::dbf::DbfTable img;
    // The image file is read again from disk, because the opener is expected to write the name it
    // chose back into it. The name is the file name without its extension.
    ASSERT_TRUE(img.open(image("NONAME")));
    engine::dbf::DbfRow row;
    ASSERT_TRUE(img.read(0, row));
    EXPECT_EQ(row.at(img.fieldIndex("TABLE_NAME")).toString().trimmed(), "NONAME");
}

TEST_F(OpenerTest, PublicDatabaseIsOpenedFirstWhenItsImagesExist)
{
    QDir().mkpath(root + "IMAGE/Public");
    writeImage(image("BANK", "Public"), "Bank", "Банки", "Index On Id Tag Id", {{"Id", 'I', 4, 0, "Код"}});
    run();
    EXPECT_TRUE(QFileInfo(root + "DATE/Public/Public.db").exists());
    engine::Alias* list = core::session().alias("ListArh");
    list->goTop();
    // The list is filled in the order of opening, so its first row shows which database came
    // first, even though the Quorvel images were written earlier.
    EXPECT_EQ(list->field("Base").toString(), "Public");
    EXPECT_NE(core::session().alias("Bank"), nullptr);
}

TEST_F(OpenerTest, ProgramSettingsRowGivesTheCaption)
{
    writeImage(image("PROP"), "Prop", "Свойства", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"}, {"PARAMETR", 'C', 1, 0, "Параметр"}, {"CAPTION", 'C', 100, 0, "Название"},
                {"AUTONOM", 'L', 1, 0, "Нумерация"}, {"AUTODATE", 'L', 1, 0, "Дата"}});
    run();
    engine::Alias* p = core::session().alias("Prop");
    ASSERT_NE(p, nullptr);
    // CAPTION is left out of this row, so the next run finds it blank and has to supply the text
    // itself.
    ASSERT_TRUE(p->append({{"Id", Value::integer(1)}, {"AUTONOM", Value::logical(true)}}));
    ASSERT_EQ(p->commit(), engine::CommitResult::Ok);
    core::resetSession();
    run();
    EXPECT_EQ(core::globals().pcCaption, "Веларис");
    EXPECT_TRUE(core::globals().plAutoNom);
    // The caption is stored in the row as well as in the globals, so later starts read it from the
    // table.
    EXPECT_EQ(core::session().scalar("SELECT CAPTION FROM Prop").toString(), "Веларис");
}

namespace {
// Flattens the image cursor into one string per row, with the cells joined by a bar, so that two
// whole cursors can be compared with ==. Returns an empty list if there is no such cursor, and
// leaves an existing one at its end.
QStringList imageRows()
{
    QStringList out;
    engine::Alias* img = core::session().alias("Image");
    if (!img) return out;
    for (img->goTop(); !img->eof(); img->skip()) {
        QStringList row;
        for (int i = 0; i < img->schema().size(); ++i) row << img->field(i).toDisplay();
        out << row.join("|");
    }
    return out;
}
} // namespace

// The opener keeps a copy of the image rows with the database and uses it while size and time of
// the image files match. The test compares the cursor from both sources, then shows what does and
// does not make the copy stale.
TEST_F(OpenerTest, UnchangedImagesAreTakenFromTheDatabasesOwnFile)
{
    run();
    const QStringList first = imageRows();
    ASSERT_EQ(first.size(), 6);
    core::resetSession();
    run(); // the images are read again and kept with the database
    EXPECT_EQ(imageRows(), first);
    core::resetSession();
    run(); // now from the kept copy
    EXPECT_EQ(imageRows(), first);
    engine::Alias* list = core::session().alias("ListArh");
    EXPECT_EQ(list->count(), 2);
    EXPECT_NE(core::session().alias("Person"), nullptr);
    EXPECT_EQ(core::session().alias("Person")->buffering(), engine::Buffering::OptimisticRow);
    EXPECT_TRUE(opener->errors().isEmpty()) << opener->errors().join("\n").toStdString();

    // The images were not read: bytes changed behind an unchanged size and time are not seen.
    {
        const QString path = image("PERSON");
        // Taken before the file is changed, because writing moves the time; touch() puts it back
        // after the file is closed.
        const QDateTime when = QFileInfo(path).lastModified();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const QByteArray fio = QByteArray("FIO");
        const int at = bytes.indexOf(fio);
        ASSERT_GE(at, 0);
        // Three bytes replace three bytes, so the size stays the same. If the image were read, the
        // column FIO would turn up as XYZ in the cursor.
        bytes.replace(at, fio.size(), QByteArray("XYZ"));
        f.seek(0);
        f.write(bytes);
        f.close();
        touch(path, when);
        core::resetSession();
        run();
        EXPECT_EQ(imageRows(), first);
    }
    // A rewritten image is read again, even within the same second and at the same size.
    const QDateTime when = QFileInfo(image("HB_TOWN")).lastModified();
    // The new caption is shorter, but CAPTION is a fixed-width field, so the file keeps its length
    // and only the time can reveal the change.
    writeImage(image("HB_TOWN"), "HB_Town", "Населенные пункты", "Index On Id Tag Id\nIndex On upper(Name) Tag Name",
               {{"Id", 'I', 4, 0, "Код"}, {"Name", 'C', 60, 0, "Наимен-ние"}});
    // One millisecond is the whole difference, so a comparison in full seconds would miss it.
    touch(image("HB_TOWN"), when.addMSecs(1));
    core::resetSession();
    run();
    EXPECT_TRUE(imageRows().join("\n").contains("Наимен-ние"));
}

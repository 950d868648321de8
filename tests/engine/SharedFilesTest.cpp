// Files and catalogues shared by several workstations: free tables made only when missing and
// never replaced, a catalogue read as one snapshot and read again for a table it lacks, tags
// replaced without a gap, and texts cut to their width without splitting a character.
#include "EngineFixture.h"
#include "engine/Sql.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using enginetest::EngineTest;

namespace {

Schema listSchema()
{
    Schema s;
    s.append(Field::make("Alias", FieldType::Character, 20));
    s.append(Field::make("Base", FieldType::Character, 25));
    return s;
}

// The file's identity: a file removed and made again under its name gets another one.
quint64 inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

int exitCodeOf(pid_t kid)
{
    int status = 0;
    if (waitpid(kid, &status, 0) != kid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST_F(EngineTest, AFreeTableThatExistsIsKeptWithItsRowsAndItsFile)
{
    const QString path = dir.filePath("List.db");
    ASSERT_TRUE(session.createFreeTable(path, listSchema()));
    Alias* held = session.useFree(path, "Held");
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->append({{"Alias", Value::text("Bank")}, {"Base", Value::text("Public")}}));
    const quint64 inode = inodeOf(path);
    // Made again, as a second workstation's start would: the file, its rows and the open
    // connection stay; writes through that connection still reach the file.
    Session other;
    EXPECT_TRUE(other.createFreeTable(path, listSchema()));
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_TRUE(held->append({{"Alias", Value::text("Person")}, {"Base", Value::text("Quorvel")}})) << held->lastError().toStdString();
    Alias* seen = other.useFree(path, "Seen");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->count(), 2);
    // A file that holds something else is not taken for the table, and is left as it is.
    const QString foreign = dir.filePath("Foreign.db");
    ASSERT_TRUE(session.createFreeTable(dir.filePath("Other.db"), listSchema()));
    ASSERT_TRUE(QFile::copy(dir.filePath("Other.db"), foreign));
    QString err;
    EXPECT_FALSE(session.createFreeTable(foreign, listSchema(), &err));
    EXPECT_TRUE(err.contains("Foreign")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(foreign));
    // No file is left behind under a private name.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.new"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(EngineTest, FreeTablesMadeByManyProcessesAtOnceAreMadeOnce)
{
    session.closeAll();
    for (int round = 0; round < 20; ++round) {
        const QString path = dir.filePath(QStringLiteral("Made%1.db").arg(round));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t kids[4];
        for (pid_t& kid : kids) {
            kid = fork();
            ASSERT_GE(kid, 0);
            if (kid == 0) {
                ::close(gate[1]);
                char c;
                while (read(gate[0], &c, 1) > 0) {
                }
                Session s;
                if (!s.createFreeTable(path, listSchema())) _exit(2);
                Alias* a = s.useFree(path, "Made");
                if (!a) _exit(3);
                if (!a->append({{"Alias", Value::text(QString::number(getpid()))}})) _exit(4);
                _exit(0);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t kid : kids) EXPECT_EQ(exitCodeOf(kid), 0) << "round " << round;
        Session s;
        Alias* a = s.useFree(path, "Made");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->count(), 4) << "round " << round; // every maker's row is in the one file
    }
}

TEST_F(EngineTest, ATableMadeElsewhereIsFoundByAFreshReadOfTheCatalogue)
{
    people({"Иванов"});
    db->setTrusted(true); // as the opener trusts its cached catalogue
    ASSERT_TRUE(db->knows("People"));
    {
        Session other;
        Container* c = other.openContainer(dbPath, "Test");
        ASSERT_TRUE(c->createTable("Towns", enginetest::peopleSchema()));
    }
    Alias* towns = session.use("Towns", "Towns", "Test");
    EXPECT_NE(towns, nullptr) << session.lastError().toStdString();
    EXPECT_NE(session.use("Towns", "Towns2"), nullptr) << session.lastError().toStdString();
    EXPECT_EQ(session.use("Nowhere", "Nowhere", "Test"), nullptr);
    EXPECT_TRUE(session.lastError().contains("Nowhere"));
}

TEST_F(EngineTest, TheCatalogueIsReadAsOneSnapshotWhileAnotherProcessMakesTables)
{
    session.closeAll();
    const int tables = 150;
    const pid_t maker = fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
        Session s;
        s.setBusyTimeout(20000);
        Container* c = s.openContainer(dbPath, "Test");
        if (!c) _exit(2);
        for (int i = 0; i < tables; ++i)
            if (!c->createTable(QStringLiteral("T%1").arg(i), enginetest::peopleSchema())) _exit(3);
        _exit(0);
    }
    // Every read of the catalogue sees a table and its columns together, or neither.
    Session reader;
    reader.setBusyTimeout(20000);
    Container* c = reader.openContainer(dbPath, "Test");
    ASSERT_NE(c, nullptr);
    c->setTrusted(true);
    int torn = 0, reads = 0;
    bool done = false;
    while (!done) {
        int status = 0;
        done = waitpid(maker, &status, WNOHANG) == maker;
        if (done) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        c->invalidate();
        ++reads;
        for (int i = 0; i < tables; ++i) {
            const QString t = QStringLiteral("T%1").arg(i);
            if (c->hasTable(t) != !c->schema(t).isEmpty()) ++torn;
        }
    }
    EXPECT_EQ(torn, 0) << "in " << reads << " reads";
    EXPECT_TRUE(c->knows(QStringLiteral("T%1").arg(tables - 1)));
}

TEST_F(EngineTest, ReplacedTagsKeepTheOldTagOfARefusedCommand)
{
    people({"Иванов", "Петров"});
    ASSERT_TRUE(db->createTag("People", "Index On Born Tag Old"));
    struct Case {
        const char* script;
        QStringList tags; // afterwards, in name order
        int errors;
    } cases[] = {
        {"Index On Id Tag Id\nIndex On NoSuchColumn Tag Name\nIndex On Sum Tag Sum", {"Id", "Name", "Sum"}, 1},
        {"Index On Name Tag Id\nIndex On upper(Name Tag Name", {"Id", "Name"}, 1},
        {"Index On Id Tag Id\nIndex Onn Whatever", {"Id", "Name"}, 1},
        {"Index On Id Tag Id", {"Id"}, 0},
    };
    for (const Case& c : cases) {
        QStringList errors;
        EXPECT_EQ(db->replaceTags("People", c.script, &errors), c.errors == 0) << c.script;
        EXPECT_EQ(errors.size(), c.errors) << c.script << ": " << errors.join("; ").toStdString();
        QStringList names;
        for (const IndexTag& t : db->tags("People")) names << t.name;
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, c.tags) << c.script;
        // Every tag listed still has its index and orders the rows.
        for (const QString& n : names) EXPECT_TRUE(session.alias("People")->setOrder(n)) << n.toStdString();
    }
    IndexTag id;
    ASSERT_TRUE(db->findTag("People", "Id", &id));
    EXPECT_EQ(id.expression, "Id");
}

TEST(TextWidth, CutsNeverSplitACharacter)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the basic plane
    const QString acute = QString::fromUtf8("\xCC\x81");        // a combining mark
    const struct {
        QString text;
        int width;
        QString cut;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ab" + smile, 3, "ab" + smile},
        {"ab" + smile + "c", 3, "ab" + smile},
        {"a" + smile, 1, "a"},
        {smile + smile, 1, smile},
        {"a" + QString::fromUtf8("е") + acute + "x", 2, "a"},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutToWidth(c.text, c.width), c.cut) << c.text.toStdString() << " " << c.width;
    EXPECT_EQ(textWidth("ab" + smile), 3);
}

TEST_F(EngineTest, ATextWithACharacterOutsideTheBasicPlaneIsStoredWhole)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Note", FieldType::Character, 4));
    ASSERT_TRUE(db->createTable("Notes", s));
    Alias* a = session.use("Notes");
    ASSERT_TRUE(a->append({{"Id", Value::integer(1)}, {"Note", Value::text("abc" + smile + "def")}}));
    ASSERT_NE(a->commit(true), CommitResult::Failed);
    a->goTop();
    EXPECT_EQ(a->field("Note").toString(), "abc" + smile);
    EXPECT_FALSE(session.scalar("SELECT Note FROM Notes").toString().contains('?'));
    EXPECT_EQ(Field::make("Note", FieldType::Character, 5).padded(Value::text("ab" + smile)), "ab" + smile + "  ");
}

// Starts that end half-way (the process stopped at a named point, as a crash would stop it) and
// images the opener must refuse in part: nothing of an upgrade is lost, the developer log says
// what was left out, and a table keeps its index tags.
#include "OpenerFixture.h"

#include "core/startup/StopPoint.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"

#include <QFileInfo>
#include <QTextStream>
#include <sys/wait.h>
#include <unistd.h>

using namespace openertest;
using engine::Value;

namespace {

class InterruptedStart : public OpenerTest {
protected:
    // Runs one full start in a child process told to stop at `point`; the child's exit code.
    int startStoppedAt(const char* point)
    {
        core::resetSession(); // nothing of this process stays open across the fork
        const pid_t kid = fork();
        if (kid == 0) {
            qputenv("QUORVEL_STOP_AT", point);
            core::resetSession();
            core::opentable o;
            o.Activate();
            _exit(0);
        }
        int status = 0;
        waitpid(kid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString log() const
    {
        QFile f(root + "TEMP/opener.log");
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
        return QString::fromUtf8(f.readAll());
    }

    QStringList tagNames(const QString& table)
    {
        QStringList out;
        for (const engine::IndexTag& t : core::session().container("Quorvel")->tags(table)) out << t.name;
        out.sort(Qt::CaseInsensitive);
        return out;
    }
};

} // namespace

TEST_F(InterruptedStart, AnUpgradeStoppedAtAnyPointIsDoneByTheNextStart)
{
    run();
    // Each point in turn: the image gains a column and is newer, the start is stopped there,
    // and the start after it must bring the column.
    const char* points[] = {"stamp", "upgrade", "upgraded", "stamped"};
    int minutes = 10;
    QVector<Column> cols{{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}};
    for (const char* point : points) {
        const QByteArray name = QByteArray("At_") + point;
        cols.append({name.constData(), 'C', 10, 0, "Новое"});
        ASSERT_TRUE(writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id", cols));
        touch(image("PERSON"), QDateTime::currentDateTime().addSecs(60 * minutes));
        minutes += 10;
        EXPECT_EQ(startStoppedAt(point), core::kStoppedExitCode) << point << ": the start did not reach the point";
        core::resetSession();
        run();
        engine::Alias* person = core::session().alias("Person");
        ASSERT_NE(person, nullptr) << point;
        EXPECT_GE(person->schema().indexOf(QString::fromLatin1(name)), 0) << point;
        EXPECT_TRUE(core::session().container("Quorvel")->hasTags("PERSON")) << point;
        EXPECT_FALSE(core::session().container("Quorvel")->pending("PERSON")) << point;
    }
    // Once done, the stamp holds: a further start compares nothing (a caption changed by hand stays).
    core::resetSession();
    {
        engine::Session other;
        ASSERT_TRUE(other.openContainer(root + "DATE/Quorvel/Quorvel.db", "Quorvel")->setCaption("PERSON", "FIO", "руками"));
    }
    run();
    EXPECT_EQ(core::session().container("Quorvel")->caption("PERSON", "FIO"), "руками");
}

TEST_F(InterruptedStart, ImageRowsLeftOutOrAgainstTheRulesAreLogged)
{
    writeImage(image("ODDS"), "An_alias_longer_than_twenty", "Странности", "Index On Id Tag Id",
               {{"Id", 'I', 4, 0, "Код"},
                {"Zed", 'Z', 10, 0, "Неизвестный тип"},
                {"1st", 'C', 10, 0, "Цифра впереди"},
                {"Id", 'C', 5, 0, "Ещё раз"},
                {"", 'C', 5, 0, "Без имени"},
                {"Name", 'C', 30, 0, "Имя"}});
    run();
    const QString text = log();
    const struct {
        const char* needle;
    } expected[] = {{"column Zed skipped: unknown type 'Z'"},
                    {"column name \"1st\" breaks the rule"},
                    {"column Id skipped: the name appears twice"},
                    {"row 5 skipped: no column name"},
                    {"the alias \"An_alias_longer_than_twenty\" breaks the rule"}};
    for (const auto& e : expected) EXPECT_TRUE(text.contains(QString::fromUtf8(e.needle))) << e.needle << "\n" << text.toStdString();
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains("ODDS.DBF")) << "a line that does not name the image: " << line.toStdString();
    // The rest of the image still makes the table, and it opens.
    engine::Alias* odds = core::session().alias("An_alias_longer_than_twenty");
    ASSERT_NE(odds, nullptr);
    EXPECT_LT(odds->schema().indexOf("Zed"), 0);
    EXPECT_GE(odds->schema().indexOf("1st"), 0);
    EXPECT_GE(odds->schema().indexOf("Name"), 0);
    EXPECT_EQ(odds->schema().find("Id")->type, engine::FieldType::Integer);
}

TEST_F(InterruptedStart, ARefusedIndexCommandKeepsTheTablesOldTag)
{
    run();
    ASSERT_EQ(tagNames("PERSON"), (QStringList{"Id", "IdHB_Town"}));
    core::resetSession();
    struct Case {
        const char* index;          // the image's new index commands
        QStringList tags;           // the tags afterwards
        const char* logged;         // what the log says
    } cases[] = {
        // A command over a missing column is refused: the old tag Id stays, FIO is built,
        // IdHB_Town is named by no command and goes.
        {"Index On NoSuchColumn Tag Id\nIndex On upper(FIO) Tag FIO", {"FIO", "Id"}, "NoSuchColumn"},
        // A command that does not read at all, whose tag cannot be told: every old tag stays.
        {"Index Onn Id Tagg\nIndex On Summa Tag Summa", {"FIO", "Id", "Summa"}, "Index Onn"},
    };
    int minutes = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(writeImage(image("PERSON"), "Person", "Правонарушители", c.index,
                               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}, {"IdHB_Town", 'I', 4, 0, "Город"},
                                {"Summa", 'N', 12, 2, "Сумма"}}));
        touch(image("PERSON"), QDateTime::currentDateTime().addSecs(60 * minutes));
        minutes += 10;
        QFile::remove(root + "TEMP/opener.log");
        run();
        EXPECT_EQ(tagNames("PERSON"), c.tags) << c.index;
        EXPECT_TRUE(log().contains("index PERSON")) << log().toStdString();
        EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
        // The kept tag still orders the table.
        engine::Alias* person = core::session().alias("Person");
        ASSERT_NE(person, nullptr);
        EXPECT_TRUE(person->setOrder("Id")) << c.index;
        core::resetSession();
    }
}

TEST_F(InterruptedStart, AStartStoppedWhileSeedingLeavesNoHalfCopiedImages)
{
    QDir(root + "IMAGE").removeRecursively();
    ASSERT_FALSE(core::deliveredDataFolder().isEmpty());
    core::resetSession();
    const pid_t kid = fork();
    if (kid == 0) {
        qputenv("QUORVEL_STOP_AT", "seeding");
        core::seedDataRoot(root);
        _exit(0);
    }
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), core::kStoppedExitCode);
    // The copy was stopped before it took its name: no IMAGE folder, so the next start seeds.
    EXPECT_FALSE(QFileInfo::exists(root + "IMAGE"));
    ASSERT_TRUE(core::seedDataRoot(root));
    const QStringList delivered =
        QDir(core::deliveredDataFolder() + "/images/Quorvel").entryList({"*.dbf"}, QDir::Files);
    EXPECT_EQ(QDir(root + "IMAGE/Quorvel").entryList({"*.dbf"}, QDir::Files), delivered);
    EXPECT_TRUE(QDir(root).entryList({".seeding-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_FALSE(core::seedDataRoot(root)); // seeded once
    // The delivered images keep the image rules: their first start writes nothing to the log.
    run();
    EXPECT_EQ(log(), QString()) << log().toStdString();
}

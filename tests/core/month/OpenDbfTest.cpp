/*
 * Drives opendbf through whole starts of a small program and checks the aliases, the ListArh rows,
 * the messages and the log that result. TestOpener supplies the program's tables through the
 * OpenDbf() hook, which Activate() calls in two passes, and AskingUi answers the questions and
 * keeps them. The user interface, pcPath and pcWorkDir must be in place before Activate(). Calling
 * run() again in a case acts as the next start over existing data. A second SQLite connection that
 * holds a read open turns that start into a shared one, which leaves the upkeep out.
 */
#include "MonthFixture.h"

#include "core/FreeTables.h"
#include "core/month/OpenDbf.h"
#include "engine/Sql.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <functional>

using namespace monthtest;
using core::month::opendbf;
using engine::Value;

namespace {

// The program's own tables, opened by the test's hook.
class TestOpener : public opendbf
{
  public:
    // Called from the hook, so it runs again in each pass; whatever it captures by reference must
    // live until Activate() returns.
    std::function<void(TestOpener&)> tables;
    // One entry for each OpenNow() the test pushes, pass after pass: two tables over two passes
    // give four.
    QVector<bool> results;
    void OpenDbf() override
    {
        if (tables) tables(*this);
    }
};

// Questions answered as the test says, and counted.
class AskingUi : public FakeUi
{
  public:
    // Keeps the question before answering, so a case can prove that it was asked or that it was
    // not. The answer is no unless the case sets it.
    bool question(const QString& text, const QString& title, core::Icon, bool) override
    {
        questions << title + QStringLiteral(": ") + text;
        return answer;
    }
    QStringList questions;
    bool answer = false;
};

// Calls Activate() directly, so the root, the working month and the interface are set by hand. The
// month set here and the one spelled in container() must stay the same.
class OpenDbfTest : public MonthTest
{
  protected:
    void SetUp() override
    {
        MonthTest::SetUp();
        core::setUserInterface(&asking);
        core::globals().pcPath = root;
        core::globals().pcWorkDir = "2024_03";
        months({"2024_03"});
    }
    // One run over the program's tables Account (order Id) and Journal, and `extra` after them.
    void run(const QStringList& extra = {})
    {
        TestOpener o;
        // Keeps the public tables out, so that the results and the ListArh rows concern the
        // program's own tables alone.
        o.OpenPublicDbf = false;
        o.tables = [extra](TestOpener& t) {
            t.results << t.OpenNow("Account", "Account", "Id") << t.OpenNow("Journal");
            for (const QString& e : extra)
                t.results << t.OpenNow(e);
        };
        o.Activate();
        results = o.results;
        lastErrors = o.errors();
    }
    QString container() const { return root + "DATE/Quorvel/2024_03/Quorvel.db"; }
    // Rows stored, marked or not.
    qint64 stored(const QString& table)
    {
        // -1 tells a table that is not open from one that is open and empty.
        engine::Alias* a = alias(table);
        return a ? a->recCount() : -1;
    }
    QStringList listArh()
    {
        QStringList out;
        engine::Alias* l = alias("ListArh");
        for (l->goTop(); !l->eof(); l->skip(1))
            out << l->field("Base").toString().trimmed() + "/" + l->field("File").toString().trimmed() + "/" +
                       l->field("Alias").toString().trimmed();
        return out;
    }
    // Lives as long as the case, so messages and questions add up over several run() calls unless
    // they are cleared.
    AskingUi asking;
    QVector<bool> results;
};

} // namespace

TEST(OpenDbfIndexText, PiecesEndedBySemicolonAreCommandsAndTheRestIsNot)
{
    // When the text holds a semicolon it is cut there, and whatever follows the last one is handed
    // back in ignored. Without a semicolon each line is a command. A line break inside a piece
    // becomes a blank: CR LF after upper(Name) plus the blank before Tag give the two blanks
    // expected.
    struct Case
    {
        const char* text;
        QStringList commands;
        const char* ignored;
    };
    const Case cases[] = {
        {"Index On Id Tag Id;\r\nIndex On upper(Name)\r\n Tag Name;", {"Index On Id Tag Id", "Index On upper(Name)  Tag Name"}, ""},
        {"Index On Id Tag Id; Index On Name Tag Name", {"Index On Id Tag Id"}, "Index On Name Tag Name"},
        {"Index On Id Tag Id\nIndex On Name Tag Name\n", {"Index On Id Tag Id", "Index On Name Tag Name"}, ""},
        {";;  ;", {}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        QString ignored;
        EXPECT_EQ(core::month::indexCommands(QString::fromUtf8(c.text), &ignored), c.commands) << c.text;
        EXPECT_EQ(ignored, QString::fromUtf8(c.ignored)) << c.text;
    }
}

TEST_F(OpenDbfTest, MissingTablesAreMadeFromTheirImagesAndAMissingImageIsTold)
{
    run({"Ghost"});
    // Three OpenNow() calls over two passes: Account and Journal succeed and Ghost fails, the same
    // in both.
    EXPECT_EQ(results, QVector<bool>({true, true, false, true, true, false}));
    EXPECT_TRUE(QFileInfo::exists(container()));
    engine::Alias* a = alias("Account");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->container()->path(), container());
    EXPECT_TRUE(a->container()->hasTable("Account"));
    EXPECT_EQ(a->order().toUpper(), "ID");
    EXPECT_EQ(a->buffering(), engine::Buffering::OptimisticRow);
    EXPECT_NE(alias("Journal"), nullptr);
    EXPECT_EQ(core::session().alias("Ghost"), nullptr);
    // The image and then the table are named, once each although both passes met them.
    const QString noImage = "Ошибка !: Эталон IMAGE/Quorvel/Ghost.dbf не найден";
    const QString noTable = "Ошибка !: Таблица " + root + "DATE/Quorvel/2024_03/Ghost не найдена";
    EXPECT_EQ(asking.messages.count(noImage), 1) << asking.messages.join("\n").toStdString();
    EXPECT_EQ(asking.messages.count(noTable), 1) << asking.messages.join("\n").toStdString();
    EXPECT_LT(asking.messages.indexOf(noImage), asking.messages.indexOf(noTable));
    // The free tables and the list of the tables open for work.
    for (const char* t : {"Customer", "WorkDir", "ListArh", "IdDbf"})
        EXPECT_NE(core::session().alias(t), nullptr) << t;
    // One row per opened table in spite of the two passes; Ghost did not open and has none.
    EXPECT_EQ(listArh(), QStringList({"Quorvel/Account/Account", "Quorvel/Journal/Journal"}));
    engine::Alias* c = alias("Customer");
    c->locate("trim(\"Programm\") = ?", {Value::text("Quorvel")});
    ASSERT_TRUE(c->found());
    EXPECT_EQ(c->field("Organ").toDouble(), 1);
    EXPECT_TRUE(QFileInfo(root + "IMAGE/Public").isDir());
    EXPECT_TRUE(QFileInfo(root + "DATE/Public/2024_03").isDir());
}

TEST_F(OpenDbfTest, MarkedRowsStayUnlessTheUserAgreesToThePack)
{
    run();
    add("Account", {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}});
    add("Account", {{"Id", Value::integer(2)}, {"Name", Value::text("Банк")}}, true);
    add("Account", {{"Id", Value::integer(3)}, {"Name", Value::text("Склад")}});
    // Declined: the marked row is kept and still marked; the table is stood on its last row.
    asking.answer = false;
    run();
    ASSERT_EQ(asking.questions.size(), 1) << asking.questions.join("\n").toStdString();
    EXPECT_TRUE(asking.questions.first().contains("Помечено на удаление 1 записей")) << asking.questions.first().toStdString();
    // recCount() includes marked rows and ids() leaves them out, hence 3 stored but only 1 and 3
    // listed.
    EXPECT_EQ(stored("Account"), 3);
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 3}));
    EXPECT_EQ(alias("Account")->recNo(), 3);
    // Agreed: the row goes for good.
    asking.answer = true;
    run();
    // Two in total: the first start found nothing marked, the second asked once and so did this
    // one.
    EXPECT_EQ(asking.questions.size(), 2);
    EXPECT_EQ(stored("Account"), 2);
    EXPECT_EQ(ids("Account"), QList<qint64>({1, 3}));
    EXPECT_TRUE(lastErrors.isEmpty()) << lastErrors.join("\n").toStdString();
}

TEST_F(OpenDbfTest, IndexTextIsReadAsIndexCommandsAndAnythingElseIsRefusedAndReported)
{
    // The text holds semicolons, so it is cut into three pieces and a tail. The second piece is no
    // index command and the tail is not ended by a semicolon, which leaves two tags, Id and Text.
    ASSERT_TRUE(writeImage(image("JOURNAL"), "Journal", false,
                           "Index On Id Tag Id;\nDELETE FROM _t_Account;\nIndex On upper(Text) Tag Text;\n"
                           "Index On Text Tag Tail",
                           {{"Id", 'I', 4, 0}, {"Text", 'C', 40, 0}}));
    run();
    add("Account", {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}});
    asking.messages.clear();
    // The first run made the table and the row was added after it, so this run meets data that a
    // DELETE would have removed.
    run();
    engine::Container* c = alias("Journal")->container();
    QStringList tags;
    for (const engine::IndexTag& t : c->tags("Journal"))
        tags << t.name.toUpper();
    EXPECT_TRUE(tags.contains("ID") && tags.contains("TEXT")) << tags.join(",").toStdString();
    EXPECT_EQ(ids("Account"), QList<qint64>({1}));
    // The refused piece and the text after the last ";" are logged and told.
    EXPECT_TRUE(lastErrors.join("\n").contains("DELETE FROM _t_Account")) << lastErrors.join("\n").toStdString();
    EXPECT_TRUE(lastErrors.join("\n").contains("Index On Text Tag Tail"));
    EXPECT_TRUE(asking.said("При подготовке таблиц возникли ошибки")) << asking.messages.join("\n").toStdString();
    QFile log(root + "TEMP/opener.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("DELETE FROM _t_Account"));
}

TEST_F(OpenDbfTest, ALoneStartAddsTheImagesNewColumnsWithTheirCaptions)
{
    run();
    add("Account", {{"Id", Value::integer(7)}, {"Name", Value::text("Касса")}});
    // The image now has a Note column that the table in the database may lack, while the table
    // already holds a row; the next start has to bring the column in and keep the row.
    ASSERT_TRUE(writeImage(image("ACCOUNT"), "Account", true, "Index On Id Tag Id;",
                           {{"Id", 'I', 4, 0}, {"Name", 'C', 40, 0}, {"Summa", 'N', 12, 2}, {"Removed", 'C', 1, 0},
                            {"Note", 'C', 20, 0}}));
    run();
    engine::Alias* a = alias("Account");
    ASSERT_TRUE(a->has("NOTE"));
    EXPECT_EQ(a->container()->caption("Account", "Note"), "Note");
    EXPECT_EQ(a->container()->comment("Account"), "Account");
    EXPECT_EQ(ids("Account"), QList<qint64>({7}));
}

TEST_F(OpenDbfTest, AVanishedTableIsToldAndMadeAnewEmpty)
{
    // The table is named as its image file names it.
    run();
    add("Journal", {{"Id", Value::integer(1)}, {"Text", Value::text("запись")}});
    core::resetSession();
    sqlite3* db = engine::sql::openConnection(container(), false, 1000, nullptr);
    ASSERT_NE(db, nullptr);
    // The container keeps the table under the prefix _t_, so this removes it without the opener
    // knowing.
    ASSERT_TRUE(engine::sql::exec(db, "DROP TABLE \"_t_Journal\""));
    sqlite3_close(db);
    run();
    const QString told = "Внимание: Файл " + root + "DATE/Quorvel/2024_03/JOURNAL.dbf пропал\nОн будет создан автоматически.";
    EXPECT_TRUE(asking.messages.contains(told)) << asking.messages.join("\n").toStdString();
    engine::Alias* j = alias("Journal");
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->container()->hasTable("Journal"));
    EXPECT_EQ(stored("Journal"), 0);
}

TEST_F(OpenDbfTest, ASharedStartMaintainsNothingAsksNothingAndStillListsItsTables)
{
    run();
    // A marked row raises the pack question on a lone start, so an empty question list below means
    // that the pack was not offered.
    add("Account", {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}}, true);
    core::resetSession();
    // Another station reads the database meanwhile.
    sqlite3* other = engine::sql::openConnection(container(), false, 1000, nullptr);
    ASSERT_NE(other, nullptr);
    // BEGIN alone takes no lock in SQLite; the read transaction starts with the first read. The
    // statement is therefore stepped once and left unfinished, which keeps the read open during
    // the whole run().
    ASSERT_TRUE(engine::sql::exec(other, "BEGIN"));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    asking.messages.clear();
    run();
    // Finalised before the connection is closed, since sqlite3_close() refuses a connection that
    // still has unfinished statements.
    sqlite3_finalize(st);
    engine::sql::exec(other, "COMMIT");
    sqlite3_close(other);
    EXPECT_TRUE(asking.questions.isEmpty()) << asking.questions.join("\n").toStdString();
    EXPECT_TRUE(asking.messages.isEmpty()) << asking.messages.join("\n").toStdString();
    EXPECT_EQ(stored("Account"), 1);
    EXPECT_EQ(listArh(), QStringList({"Quorvel/Account/Account", "Quorvel/Journal/Journal"}));
}

TEST_F(OpenDbfTest, AMarkedNameOpensFromTheParameterAndAgainOpensASecondAliasWithoutAListRow)
{
    core::globals().pcParametr = "2";
    TestOpener o;
    o.OpenPublicDbf = false;
    o.tables = [](TestOpener& t) {
        // The leading ^ sends the table to the subfolder named by pcParametr, here 2 under the
        // month, and does not become part of the table's name. "Again" opens Journal once more
        // under another alias.
        t.results << t.OpenNow("^Journal", "Journal") << t.OpenNow("Journal", "Journal2", "", "Again");
    };
    o.Activate();
    EXPECT_EQ(o.results, QVector<bool>({true, true, true, true}));
    EXPECT_EQ(alias("Journal")->container()->path(), root + "DATE/Quorvel/2024_03/2/Quorvel.db");
    EXPECT_NE(alias("Journal2"), nullptr);
    engine::Alias* l = alias("ListArh");
    l->goTop();
    ASSERT_EQ(l->count(), 1);
    // The row names the table as a .dbf in its folder, although the table itself lives inside
    // Quorvel.db.
    EXPECT_EQ(l->field("Dbf").toString(), root + "DATE/Quorvel/2024_03/2/Journal.dbf");
}

TEST_F(OpenDbfTest, ASharedStartListsThePublicTablesUnderTheirDatabaseForTheKeyRule)
{
    QStringList expected;
    for (const core::month::OpenDbfEntry& e : core::month::openDbfPublicTables()) {
        // Each image gets Id, Name and Adres with a tag on each, so the name and address orders
        // checked below can be set.
        ASSERT_TRUE(writeImage(image(QString::fromLatin1(e.file).toUpper(), "Public"), e.alias, false,
                               "Index On Id Tag Id;\nIndex On Name Tag Name;\nIndex On Adres Tag Adres;",
                               {{"Id", 'I', 4, 0}, {"Name", 'C', 40, 0}, {"Adres", 'C', 40, 0}}));
        expected << QStringLiteral("Public/%1/%2").arg(QString::fromLatin1(e.file), QString::fromLatin1(e.alias));
    }
    expected << "Quorvel/Account/Account" << "Quorvel/Journal/Journal";
    // OpenPublicDbf keeps its default here, so the public tables open too. The same lambda serves
    // both starts, and the second must behave the same on ListArh while the database is in use.
    const auto start = [this](int* placed) {
        TestOpener o;
        o.foundMyOrgan = [placed] { ++*placed; };
        o.tables = [](TestOpener& t) {
            t.OpenNow("Account", "Account", "Id");
            t.OpenNow("Journal");
        };
        o.Activate();
        lastErrors = o.errors();
    };
    int placed = 0;
    start(&placed);
    EXPECT_EQ(placed, 2); // after MyOrgan opens, in each pass
    core::resetSession();
    // Another station works on the shared database.
    sqlite3* other = engine::sql::openConnection(root + "DATE/Public/2024_03/Public.db", false, 1000, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(engine::sql::exec(other, "BEGIN"));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    start(&placed);
    sqlite3_finalize(st);
    engine::sql::exec(other, "COMMIT");
    sqlite3_close(other);
    EXPECT_EQ(listArh(), expected);
    EXPECT_EQ(alias("Enterprise")->container()->schemaName(), "Public");
    // Three kinds of entry are covered: ordered by name, ordered by address, and left without an
    // order although the tags exist.
    EXPECT_EQ(alias("NaznPay")->order().toUpper(), "NAME");
    EXPECT_EQ(alias("KOU")->order().toUpper(), "ADRES");
    EXPECT_TRUE(alias("ForThat")->order().isEmpty());
    EXPECT_TRUE(lastErrors.isEmpty()) << lastErrors.join("\n").toStdString();
}

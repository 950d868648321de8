/*
 * Checks the Container: the catalogue of tables with their captions, comments and tags, the
 * rebuilding of a table, exclusive use of the file, and free tables outside any container. Tests
 * change things through the fixture's db and look at them again through db, an Alias or plain SQL
 * in the same session, so catalogue and data must agree. Where a change goes past db, by raw SQL
 * or another connection, the test shows what db needs in order to notice it. The last test covers
 * the SQL functions that expressions may use.
 */
#include "EngineFixture.h"
#include "engine/Sql.h"

#include <sqlite3.h>

using namespace engine;
using enginetest::EngineTest;

TEST_F(EngineTest, TableKeepsItsDefinitionCaptionsAndComment)
{
    Schema s = enginetest::peopleSchema();
    s.at(1).caption = "Фамилия";
    ASSERT_TRUE(db->createTable("People", s, "Люди"));
    // Table and column names are matched without regard to case, here and in the lookups below,
    // while the schema keeps the spelling it was given.
    EXPECT_TRUE(db->hasTable("people"));
    // The refused call leaves the existing table as it was: its comment is still Люди further
    // down, though this call passed none.
    EXPECT_FALSE(db->createTable("People", s)); // exists
    const Schema back = db->schema("PEOPLE");
    ASSERT_EQ(back.size(), s.size());
    EXPECT_EQ(back.at(1).name, "Name");
    EXPECT_EQ(back.at(1).type, FieldType::Character);
    EXPECT_EQ(back.at(1).width, 30);
    EXPECT_EQ(back.at(3).decimals, 2);
    EXPECT_EQ(db->caption("People", "name"), "Фамилия");
    EXPECT_EQ(db->comment("People"), "Люди");
    ASSERT_TRUE(db->setCaption("People", "Born", "Дата рождения"));
    EXPECT_EQ(db->caption("People", "Born"), "Дата рождения");
    ASSERT_TRUE(db->setComment("People", "Список"));
    EXPECT_EQ(db->comment("People"), "Список");

    Field extra = Field::make("Town", FieldType::Character, 60);
    extra.caption = "Город";
    ASSERT_TRUE(db->addColumn("People", extra)) << db->lastError().toStdString();
    EXPECT_FALSE(db->addColumn("People", extra)); // a second time
    EXPECT_EQ(db->schema("People").size(), s.size() + 1);
    EXPECT_EQ(db->caption("People", "Town"), "Город");
    // The view shows the new column to queries.
    EXPECT_TRUE(session.execute("SELECT Town FROM People"));
}

TEST_F(EngineTest, IndexScriptsTagsAndTheirRemoval)
{
    ASSERT_TRUE(db->createTable("People", enginetest::peopleSchema()));
    EXPECT_FALSE(db->hasTags("People"));
    QStringList errors;
    // One statement per line, with or without a closing semicolon. A bad line adds an error and
    // makes the result false, but the lines after it still run: three lines give one error and two
    // tags.
    EXPECT_FALSE(db->runIndexScript("People", "Index On Id Tag Id;\nIndex On NoSuchColumn Tag Bad\n"
                                              "Index On upper(Name), Born Tag NameBorn Descending",
                                    &errors));
    EXPECT_EQ(errors.size(), 1);
    const auto tags = db->tags("People");
    ASSERT_EQ(tags.size(), 2);
    // The key list is split at the comma into two keys, and the expression upper(Name) stays
    // whole.
    EXPECT_EQ(tags.at(1).keys, QStringList({"upper(Name)", "Born"}));
    EXPECT_TRUE(tags.at(1).descending);
    EXPECT_TRUE(db->hasTags("People"));
    // A tag of the same name is replaced.
    ASSERT_TRUE(db->createTag("People", "Index On Name Tag Id"));
    IndexTag t;
    // The tag first made on Id now has the key Name, which shows that it was replaced and not
    // added beside the old one.
    ASSERT_TRUE(db->findTag("People", "ID", &t));
    EXPECT_EQ(t.expression, "Name");
    ASSERT_TRUE(db->dropTags("People"));
    EXPECT_FALSE(db->hasTags("People"));
    EXPECT_TRUE(db->tags("People").isEmpty());
}

TEST_F(EngineTest, CompactRemovesMarkedRowsAndRenumbers)
{
    Alias* a = people({"А", "Б", "В", "Г"});
    ASSERT_TRUE(a->go(2));
    ASSERT_TRUE(a->deleteRow());
    ASSERT_TRUE(a->go(4));
    ASSERT_TRUE(a->deleteRow());
    // The alias is closed before the rebuild because record numbers change: with 2 and 4 removed,
    // В moves from record 3 to 2. A new alias is opened afterwards.
    session.close("People");
    ASSERT_TRUE(db->compact("People")) << db->lastError().toStdString();
    a = session.use("People");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->recCount(), 2);
    ASSERT_TRUE(a->go(2));
    EXPECT_EQ(a->field("Name").toString(), "В");
    EXPECT_FALSE(a->isDeleted());
    // Tags survive the rebuild.
    ASSERT_TRUE(a->setOrder("Name"));
    ASSERT_TRUE(a->seek(Value::text("В")));
    EXPECT_TRUE(a->found());
}

TEST_F(EngineTest, MissingTablesLeaveTheCatalogue)
{
    ASSERT_TRUE(db->createTable("People", enginetest::peopleSchema()));
    ASSERT_TRUE(db->createTable("Towns", Schema({Field::make("Id", FieldType::Integer)})));
    ASSERT_TRUE(db->createTag("Towns", "Index On Id Tag Id"));
    // This drops the table under the view without telling the container, so its catalogue entry
    // and tag are left behind. hasTable() already says no, and pruneMissing() removes the
    // leftovers and returns the names it dropped.
    ASSERT_TRUE(session.execute("DROP TABLE Test._t_Towns"));
    EXPECT_FALSE(db->hasTable("Towns"));
    EXPECT_EQ(db->pruneMissing(), QStringList{"Towns"});
    EXPECT_EQ(db->tables(), QStringList{"People"});
    EXPECT_TRUE(db->tags("Towns").isEmpty());
    // and the table can be made again
    EXPECT_TRUE(db->createTable("Towns", Schema({Field::make("Id", FieldType::Integer)})));
}

TEST_F(EngineTest, PendingUpgradeFlag)
{
    ASSERT_TRUE(db->createTable("People", enginetest::peopleSchema()));
    EXPECT_FALSE(db->pending("People"));
    // The flag is off for a newly made table and stays on once set.
    ASSERT_TRUE(db->setPending("People", true));
    EXPECT_TRUE(db->pending("People"));
}

TEST_F(EngineTest, ExclusiveUseIsRefusedWhileAnotherConnectionWrites)
{
    ASSERT_TRUE(db->createTable("People", enginetest::peopleSchema()));
    {
        QString err;
        // Exclusive use works on the file path and brings its own container, so the change must be
        // made through ex and not db. The block ends its life before the session goes on with the
        // file.
        auto ex = ExclusiveUse::tryAcquire(dbPath, 50, &err);
        ASSERT_TRUE(ex) << err.toStdString();
        Field f = Field::make("Town", FieldType::Character, 20);
        ASSERT_TRUE(ex->container().addColumn("People", f)) << ex->container().lastError().toStdString();
        ASSERT_TRUE(ex->commit());
    }
    // The column was added past this container, so it is told to forget what it knows and read the
    // schema again.
    db->invalidate();
    EXPECT_GE(db->schema("People").indexOf("Town"), 0);
    // Another connection holding a write transaction keeps exclusive use from us.
    ASSERT_TRUE(session.begin());
    // The INSERT makes sure that the open transaction really holds the write lock, which begin()
    // alone need not do in SQLite.
    ASSERT_TRUE(session.execute("INSERT INTO People(Id, Name) VALUES(1, 'x')"));
    QString err;
    EXPECT_FALSE(ExclusiveUse::tryAcquire(dbPath, 50, &err));
    EXPECT_FALSE(err.isEmpty());
    ASSERT_TRUE(session.commitTransaction());
    // Once the writer has committed, the same call succeeds; the temporary gives up its hold at
    // once.
    EXPECT_TRUE(ExclusiveUse::tryAcquire(dbPath, 50, &err));
}

TEST_F(EngineTest, FreeTablesAreFilesOfTheirOwn)
{
    const QString path = dir.filePath("IdDbf.db");
    Schema s;
    s.append(Field::make("Programm", FieldType::Character, 20));
    s.append(Field::make("Dbf", FieldType::Character, 60));
    s.append(Field::make("ID", FieldType::Integer));
    ASSERT_TRUE(session.createFreeTable(path, s));
    Alias* a = session.useFree(path);
    ASSERT_NE(a, nullptr) << session.lastError().toStdString();
    // Without a name of its own the alias takes the file's base name, IdDbf.db becoming IdDbf. The
    // later call passes Counter instead.
    EXPECT_EQ(a->name(), "IdDbf");
    ASSERT_TRUE(a->append({{"Programm", Value::text("Quorvel")}, {"ID", Value::integer(7)}}));
    bool ok = false;
    EXPECT_EQ(session.scalar("SELECT ID FROM IdDbf WHERE Programm = 'Quorvel'", {}, &ok).toInt(), 7);
    EXPECT_TRUE(ok);
    // Closing the alias also detaches the file, so SQL no longer knows the name, but the row stays
    // in the file and is there when it is opened again.
    ASSERT_TRUE(session.close("IdDbf"));
    EXPECT_FALSE(session.execute("SELECT * FROM IdDbf")); // detached with its alias
    a = session.useFree(path, "Counter");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->field("ID").toInt(), 7);
}

TEST_F(EngineTest, SqlFunctionsOfExpressions)
{
    // The cases fix the edges: text of blanks and a zero count as empty but NULL does not, and an
    // empty date prints as ten characters with the dots in place. The Cyrillic cases matter
    // because SQLite's built-in upper() and lower() change ASCII letters only.
    struct Case {
        const char* expr;
        QVariant expected;
    };
    const Case cases[] = {
        {"upper('иванов ёж')", "ИВАНОВ ЁЖ"},
        {"lower('ПЕТРОВ')", "петров"},
        {"alltrim('  a b  ')", "a b"},
        {"dtoc('2003-03-05')", "05.03.2003"},
        {"dtoc('')", "  .  .    "},
        {"dtos('2003-03-05')", "20030305"},
        {"empty('   ')", 1},
        {"empty(0)", 1},
        {"empty(0.5)", 0},
        {"empty('')", 1},
        {"empty(NULL)", 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Value v = session.scalar(QStringLiteral("SELECT %1").arg(c.expr), {}, &ok);
        ASSERT_TRUE(ok) << c.expr;
        // The type of the expected value chooses the comparison: 0 and 1 are compared as numbers,
        // the rest as text.
        if (c.expected.typeId() == QMetaType::Int) EXPECT_EQ(v.toInt(), c.expected.toInt()) << c.expr;
        else EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
    }
}

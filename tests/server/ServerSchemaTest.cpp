// The server schema made from the table images: every image a table on the private MariaDB, the
// column types mapped once, the key numbered by the server, and the server's own tables.
#include "ServerTestSupport.h"

#include "core/server/ServerSchema.h"
#include "imagec/ImageBuild.h"
#include "imagec/ServerDdl.h"

#include <gtest/gtest.h>

using engine::Value;

TEST(ServerSchema, TypeLettersMapToMariaDbTypes)
{
    // Width and decimals count only for some letters: 'C' with 40 gives VARCHAR(40) and 'N' with
    // 10 and 2 gives DECIMAL(10,2), but 'Y' with 8 and 4 is DECIMAL(19,4), and 'I' or 'D' ignore
    // them.
    struct Case
    {
        char type;
        int width, decimals;
        const char* expected;
    } cases[] = {{'C', 40, 0, "VARCHAR(40)"}, {'V', 10, 0, "VARCHAR(10)"}, {'N', 10, 2, "DECIMAL(10,2)"},
                 {'F', 8, 3, "DECIMAL(8,3)"},  {'I', 4, 0, "INT"},          {'Y', 8, 4, "DECIMAL(19,4)"},
                 {'B', 8, 0, "DOUBLE"},        {'D', 8, 0, "DATE"},         {'T', 8, 0, "DATETIME"},
                 {'L', 1, 0, "BIT(1)"},        {'M', 4, 0, "LONGTEXT"},     {'G', 4, 0, "LONGBLOB"},
                 {'W', 4, 0, "LONGBLOB"},      {'Q', 16, 0, "VARBINARY(16)"}};
    for (const Case& c : cases)
        EXPECT_EQ(imagec::mariadbType(c.type, c.width, c.decimals), c.expected) << c.type;
}

TEST(ServerSchema, TheScriptSplitsIntoStatementsAtTheLineEnds)
{
    // The note and the blank line vanish and the closing semicolons are cut off, while the line
    // breaks inside the first statement stay. The result is two statements.
    EXPECT_EQ(core::schemaStatements("-- note\nCREATE TABLE a (\n  x INT\n);\n\nDROP TABLE b;\n"),
              (QStringList{"CREATE TABLE a (\n  x INT\n)", "DROP TABLE b"}));
}

TEST(ServerSchema, EveryImageAndEveryServerTableIsLoaded)
{
    servertest::ServerDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QVector<imagec::ImageSource> images;
    QVector<imagec::Diagnostic> diagnostics;
    ASSERT_TRUE(imagec::loadSources(QStringLiteral(QUORVEL_SOURCE_DIR "/data/images"), &images, &diagnostics));
    // An image goes by its alias, or by its table name when it has none. Names are put in lower
    // case on both sides, since the server may keep them in another case.
    QSet<QString> expected;
    for (const imagec::ImageSource& s : images)
        expected.insert((s.alias.isEmpty() ? s.table : s.alias).toLower());
    for (const imagec::ImageSource& s : imagec::serverTables())
        expected.insert(s.alias.toLower());
    core::ServerResult r;
    ASSERT_TRUE(db.admin().query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?",
                                 {Value::text(db.name())}, &r));
    QSet<QString> loaded;
    for (const auto& row : r.rows)
        loaded.insert(row.at(0).toString().toLower());
    // Comparing whole sets catches a missing table as well as an unexpected one.
    EXPECT_EQ(loaded, expected);
    // These names are checked separately, so that a table missing from both the source lists and
    // the server is noticed too.
    for (const char* t : {"ListView", "ListViewField", "TopLevelMenu", "Security", "UserGroup", "ListUserGroup",
                          "Tools", "FilterForm", "ListTable", "ListField", "GridDesign", "ViewFieldDesign", "IdDbf"})
        EXPECT_TRUE(loaded.contains(QString(t).toLower())) << t;
    // Tables are looked up in lower case, columns as written. An unknown column would give a text
    // that matches no expected type.
    auto type = [&](const char* table, const char* column) {
        return db.scalar("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                         "AND COLUMN_NAME = ?",
                         {Value::text(db.name()), Value::text(QString(table).toLower()), Value::text(column)})
            .toString();
    };
    EXPECT_EQ(type("HB_Town", "Name"), "varchar(60)");
    EXPECT_EQ(type("ListUser", "NetName"), "varchar(30)");
    EXPECT_EQ(db.scalar("SELECT EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = "
                        "'hb_town' AND COLUMN_NAME = 'Id'",
                        {Value::text(db.name())})
                  .toString(),
              "auto_increment");
    // A row inserted with the key 0 is numbered by the server.
    ASSERT_TRUE(db.exec("INSERT INTO HB_Town (Id, Name) VALUES (0, 'a'), (0, 'b')"));
    EXPECT_EQ(db.scalar("SELECT MAX(Id) FROM HB_Town").toInt(), 2);
}

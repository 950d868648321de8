// A database built from every delivered image through the engine, as the start-up engine builds
// a new data folder: each table created from its image's columns, captioned, commented and
// indexed by its index commands, then opened under its alias; the tags the program seeks on
// find their rows by the keys the program builds.
#include "ImageFiles.h"

#include "engine/Session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using engine::Field;
using engine::FieldType;
using engine::Value;
using imagetest::Image;

namespace {

// All tests here share one database, built once for the suite and kept in static members. Rows
// that one test appends are still there for the next, so a new test should pick ids and keys that
// the others do not use: 7 is taken in every table, and 11 to 14 in Adress.
class ImageDatabase : public ::testing::Test
{
  protected:
    // Runs in two passes: first one container file for each database, then the tables. build()
    // looks its container up with at(), which throws when the entry is missing, so no table may be
    // built before the first pass is done.
    static void SetUpTestSuite()
    {
        images_ = new QVector<Image>(imagetest::readImages());
        dir_ = new QTemporaryDir();
        session_ = new engine::Session();
        ASSERT_TRUE(dir_->isValid());
        ASSERT_FALSE(images_->isEmpty());
        for (const Image& img : *images_) {
            // Several images share a database; only the first of them creates the file and opens
            // it.
            if (containers_.count(img.database)) continue;
            const QString path = dir_->filePath(img.database + QStringLiteral(".db"));
            QString error;
            ASSERT_TRUE(engine::Session::createContainerFile(path, &error)) << qPrintable(error);
            engine::Container* c = session_->openContainer(path, img.database);
            ASSERT_NE(c, nullptr) << qPrintable(session_->lastError());
            // The map keeps a plain pointer. Teardown deletes the session and merely clears the
            // map, so nothing else may delete a container.
            containers_[img.database] = c;
        }
        for (const Image& img : *images_)
            build(img);
    }
    static void TearDownTestSuite()
    {
        // The session goes before the directory, because its containers were opened on files in
        // that directory and QTemporaryDir removes the directory when destroyed.
        delete session_;
        delete dir_;
        delete images_;
        session_ = nullptr;
        dir_ = nullptr;
        images_ = nullptr;
        // Needed when the suite is run again in one process: a leftover entry would make the setup
        // skip creating that container and use a pointer from the old session.
        containers_.clear();
        failures_.clear();
    }

    // The table's columns as its image defines them.
    static bool schemaOf(const Image& img, engine::Schema* out, QString* error)
    {
        // Columns are appended in image order, which the first test relies on when it compares by
        // position. On a bad type the columns before it are already in `out`, so the caller must
        // drop the schema.
        for (const imagetest::ImageRow& r : img.rows) {
            FieldType type;
            // The length is tested first, so at(0) is not reached for an empty type; a type of two
            // letters is refused as well.
            if (r.type.size() != 1 || !engine::fieldTypeFromLetter(r.type.at(0), &type)) {
                *error = QStringLiteral("type %1 of %2").arg(r.type, r.name);
                return false;
            }
            Field f = Field::make(r.name, type, r.width, r.decimals);
            f.caption = r.caption;
            f.nullable = r.nullable;
            f.defaultExpr = r.defaultExpr;
            out->append(f);
        }
        return true;
    }

    // Problems are collected in failures_ instead of asserted, so one bad table does not hide the
    // others; the first test reports them all together. A table that cannot be created is given
    // up, while one whose index script fails is still opened.
    static void build(const Image& img)
    {
        engine::Container* c = containers_.at(img.database);
        engine::Schema schema;
        QString error;
        if (!schemaOf(img, &schema, &error)) {
            failures_ << img.table + QStringLiteral(": ") + error;
            return;
        }
        if (!c->createTable(img.table, schema, img.comment)) {
            failures_ << img.table + QStringLiteral(": ") + c->lastError();
            return;
        }
        QStringList errors;
        // The commands are joined with CR LF into one script, one command to a line, the same form
        // the image's INDEX value is written in.
        if (!c->runIndexScript(img.table, img.index.join(QStringLiteral("\r\n")), &errors))
            failures_ << img.table + QStringLiteral(": ") + errors.join(QStringLiteral("; "));
        if (!session_->use(img.table, img.alias, img.database))
            failures_ << img.table + QStringLiteral(" under ") + img.alias + QStringLiteral(": ") +
                             session_->lastError();
    }

    // The expectation does not stop the test, so a missing alias comes back as null and each
    // caller asserts on the pointer before using it.
    static engine::Alias* alias(const char* name)
    {
        engine::Alias* a = session_->alias(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Appends a row and commits it.
    static void add(engine::Alias* a, const QVector<QPair<QString, Value>>& values)
    {
        // A failed assertion leaves only add(), not the calling test, which then goes on to its
        // seek.
        ASSERT_TRUE(a->append(values)) << qPrintable(a->lastError());
        // Only Failed is refused; any other commit result passes.
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << qPrintable(a->lastError());
    }

    // Seeks a key on a tag; true when a row has it (a failed seek is no error, found() tells).
    static bool finds(engine::Alias* a, const QVector<Value>& key, const char* tag)
    {
        EXPECT_TRUE(a->seek(key, QString::fromLatin1(tag))) << qPrintable(a->lastError());
        return a->found();
    }
    // Wraps a single value as a one-part key, so simple and compound keys take the same path.
    static bool finds(engine::Alias* a, const Value& key, const char* tag)
    {
        return finds(a, QVector<Value>{key}, tag);
    }

    static QVector<Image>* images_;
    static QTemporaryDir* dir_;
    static engine::Session* session_;
    static std::map<QString, engine::Container*> containers_;
    // One line for each problem met by build(), starting with the table name; empty when the whole
    // build succeeded.
    static QStringList failures_;
};

QVector<Image>* ImageDatabase::images_ = nullptr;
QTemporaryDir* ImageDatabase::dir_ = nullptr;
engine::Session* ImageDatabase::session_ = nullptr;
std::map<QString, engine::Container*> ImageDatabase::containers_;
QStringList ImageDatabase::failures_;

} // namespace

TEST_F(ImageDatabase, EveryTableIsCreatedIndexedAndOpenedUnderItsAlias)
{
    EXPECT_TRUE(failures_.isEmpty()) << qPrintable(failures_.join('\n'));
    for (const Image& img : *images_) {
        SCOPED_TRACE(img.table.toStdString());
        engine::Container* c = containers_.at(img.database);
        ASSERT_TRUE(c->hasTable(img.table));
        // Each index command must have left one tag: an image with three commands needs exactly
        // three.
        EXPECT_EQ(c->tags(img.table).size(), img.index.size());
        EXPECT_EQ(c->comment(img.table), img.comment);
        const engine::Schema back = c->schema(img.table);
        // Asserted, because the loop below indexes both lists with the same i.
        ASSERT_EQ(back.size(), img.rows.size());
        for (int i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back.at(i).name, img.rows.at(i).name);
            // The type went in as a letter through fieldTypeFromLetter() and is turned back into
            // one here, so the two mappings must agree.
            EXPECT_EQ(QString(QLatin1Char(engine::letterOf(back.at(i).type))), img.rows.at(i).type);
            EXPECT_EQ(back.at(i).width, img.rows.at(i).width) << qPrintable(img.rows.at(i).name);
            EXPECT_EQ(back.at(i).decimals, img.rows.at(i).decimals) << qPrintable(img.rows.at(i).name);
            EXPECT_EQ(c->caption(img.table, img.rows.at(i).name), img.rows.at(i).caption);
        }
        EXPECT_TRUE(session_->isOpen(img.alias)) << qPrintable(img.alias);
    }
}

TEST_F(ImageDatabase, EveryTableTakesANewRowFoundByItsId)
{
    for (const Image& img : *images_) {
        SCOPED_TRACE(img.alias.toStdString());
        engine::Alias* a = session_->alias(img.alias);
        ASSERT_NE(a, nullptr);
        // row() ignores letter case, so this yields the column name as the image spells it. It
        // relies on each image having an Id column, which the image parser insists on.
        const QString id = img.row(QStringLiteral("Id"))->name;
        // Only the id is given, so the table must accept a row whose other columns are left unset.
        add(a, {{id, Value::integer(7)}});
        // Moves to the top first, so the seek does not start from wherever the append left the
        // table.
        ASSERT_TRUE(a->goTop());
        EXPECT_TRUE(finds(a, Value::integer(7), "Id"));
    }
}

TEST_F(ImageDatabase, TagsFindRowsByTheKeysTheProgramBuilds)
{
    // A street is known by its town, "!" and its name.
    engine::Alias* street = alias("HB_Street");
    ASSERT_NE(street, nullptr);
    add(street,
        {{"Id", Value::integer(1)}, {"Town", Value::text("г. Энск")}, {"Name", Value::text("ул. Ленина")}});
    EXPECT_TRUE(finds(street, Value::text("г. Энск!ул. Ленина"), "TownName"));
    // Same town, other street: the part after "!" must count too, not just the town in front of
    // it.
    EXPECT_FALSE(finds(street, Value::text("г. Энск!ул. Мира"), "TownName"));

    // A town by its exact name, and by its postal index.
    engine::Alias* town = alias("HB_Town");
    ASSERT_NE(town, nullptr);
    add(town,
        {{"Id", Value::integer(1)}, {"Name", Value::text("г. Энск")}, {"Index", Value::text("123456")}});
    EXPECT_TRUE(finds(town, Value::text("г. Энск"), "Name"));
    EXPECT_TRUE(finds(town, Value::text("123456"), "Index"));

    // A window's memory by the upper-cased user, "!" and window name.
    engine::Alias* size = alias("SizeForm");
    ASSERT_NE(size, nullptr);
    add(size, {{"NameUser", Value::text("Иванов")}, {"NameForm", Value::text("ofrmMyKomiss")}});
    // The row holds "Иванов" and "ofrmMyKomiss" in mixed case while the key is all capitals, so
    // the tag has to upper-case Cyrillic as well as Latin letters.
    EXPECT_TRUE(finds(size, Value::text("ИВАНОВ!OFRMMYKOMISS"), "ind"));

    // A column of a user's grid layout by grid code, column and user joined.
    engine::Alias* column = alias("ShowColumn");
    ASSERT_NE(column, nullptr);
    add(column, {{"CodeGrid", Value::text("ofrmViewerListChildren.oGrid")},
                 {"NameField", Value::text("VW_Children.FIO")},
                 {"User", Value::text("ivanov")},
                 {"Order", Value::integer(1)}});
    // The three parts are joined with nothing between them: the grid code ends at "oGrid" and the
    // column starts at "VW_".
    EXPECT_TRUE(finds(column, Value::text("ofrmViewerListChildren.oGridVW_Children.FIOivanov"), "Code"));

    // A catalogue row by list code and column, letter case aside.
    engine::Alias* catalogue = alias("ImageReports");
    ASSERT_NE(catalogue, nullptr);
    add(catalogue, {{"Type", Value::text("Группа правонарушителей")}, {"Field_Name", Value::text("NAME")}});
    EXPECT_TRUE(finds(catalogue, Value::text("ГРУППА ПРАВОНАРУШИТЕЛЕЙ!NAME"), "TypeField"));

    // A user by log-in name; a person by kind and name.
    engine::Alias* user = alias("ListUser");
    ASSERT_NE(user, nullptr);
    add(user, {{"Id", Value::integer(1)},
               {"Name", Value::text("admin")},
               {"PrintName", Value::text("Иванов И.И.")}});
    EXPECT_TRUE(finds(user, Value::text("admin"), "Name"));
    engine::Alias* person = alias("Person");
    ASSERT_NE(person, nullptr);
    add(person,
        {{"Id", Value::integer(1)}, {"Children", Value::integer(1)}, {"FIO", Value::text("Петров Петр")}});
    // A two-part key, given in the tag's order: the integer kind first, then the name as text.
    EXPECT_TRUE(finds(person, QVector<Value>{Value::integer(1), Value::text("Петров Петр")}, "Children"));
}

TEST_F(ImageDatabase, AddressesOfAPersonRunByDate)
{
    engine::Alias* adress = alias("Adress");
    ASSERT_NE(adress, nullptr);
    add(adress, {{"Id", Value::integer(11)},
                 {"IdPerson", Value::integer(5)},
                 {"Date", Value::date(QDate(2005, 3, 1))}});
    add(adress, {{"Id", Value::integer(12)},
                 {"IdPerson", Value::integer(5)},
                 {"Date", Value::date(QDate(2001, 1, 1))}});
    add(adress,
        {{"Id", Value::integer(13)}, {"IdPerson", Value::integer(5)}, {"Date", Value::date(QDate())}});
    // Another person with a date earlier than the two filled ones above. Were the tag ordered by
    // date alone, this row would fall among the rows of person 5.
    add(adress, {{"Id", Value::integer(14)},
                 {"IdPerson", Value::integer(6)},
                 {"Date", Value::date(QDate(2000, 1, 1))}});
    // The order has to be set before walking, since skip() must follow the tag and not the order
    // in which rows were added.
    ASSERT_TRUE(adress->setOrder("PersonDate"));
    // Only the person is given, without a date, so the seek must land on the first of that
    // person's rows.
    ASSERT_TRUE(finds(adress, Value::integer(5), "PersonDate"));
    QList<qint64> ids;
    // Rows of one person stand together in this order, so the walk may stop at the first other
    // person or at the end of the table.
    while (!adress->eof() && adress->field("IdPerson").toInt() == 5) {
        ids << adress->field("Id").toInt();
        if (!adress->skip(1)) break;
    }
    // An empty date comes before every date.
    EXPECT_EQ(ids, QList<qint64>({13, 12, 11}));
}

// The post-open step on a data folder built from the delivered table images: the column-filter
// cursor, the grid design of the user, the office choice, and the version steps, each once per
// database, keeping what users changed.
#include "DeliveredFolder.h"

#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"

#include <QFileInfo>

using namespace openertest;
using engine::Alias;
using engine::Value;

namespace {

// One notice for each version step, in the order in which the steps run. A test that expects fewer
// of them starts from data already past the earlier steps.
const QString kNotice0207 = "Идет обновление до версии 02.07.00";
const QString kNotice0208 = "Идет обновление до версии 02.08.00";
const QString kNotice0211 = "Идет обновление до версии 02.11.00";

// Adds short helpers for stored data and template files to the delivered folder. The counts go to
// the storage tables, not to the open cursors, so rows marked deleted and rows hidden by a filter
// are seen too.
class PostOpen : public DeliveredFolderTest
{
  protected:
    // A query that fails makes the test fail with the SQL and the error text. Without that, a
    // mistyped query could return an empty value and pass for a count of 0.
    Value scalar(const QString& sql, const QVector<Value>& params = {})
    {
        bool ok = false;
        const Value v = core::session().scalar(sql, params, &ok);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << core::session().lastError().toStdString();
        return v;
    }
    // Rows stored in a table, marked deleted or not.
    qint64 stored(const QString& table) { return scalar("SELECT count(*) FROM " + storage(table)).toInt(); }
    qint64 undeleted(const QString& table)
    {
        return scalar("SELECT count(*) FROM " + storage(table) + " WHERE _deleted = 0").toInt();
    }
    QString myVersion() { return scalar("SELECT trim(Ver_Program) FROM " + storage("My")).toString(); }
    void write(const QString& relative, const QByteArray& bytes)
    {
        // Missing parent folders are made first, so a test can name a template in any folder. The
        // file is closed when f goes out of scope, before the code under test runs.
        QDir().mkpath(QFileInfo(root + relative).path());
        QFile f(root + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& relative)
    {
        QFile f(root + relative);
        // The marker keeps a file that is not there apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Data already at a version: My holds its one row.
    void atVersion(const QString& version)
    {
        // With a row at 02.10.00, for example, the steps to 02.07.00 and 02.08.00 are passed over
        // and only the one to 02.11.00 runs.
        add("My", {{"Id", Value::integer(1)},
                   {"Name", Value::text("Комиссия")},
                   {"Ver_Program", Value::text(version)}});
    }
    void addUser(const QString& name)
    {
        // All switches start as false, so a later 1 can only come from the version step, and a 0
        // shows that the step left the user alone.
        add("ListUser", {{"Id", Value::integer(++userId)},
                         {"Name", Value::text(name)},
                         {"DopFilterForm1", Value::logical(false)},
                         {"DopFilterChk21", Value::logical(false)},
                         {"ShowIndex", Value::logical(false)}});
    }
    // Last key given to a user. The framework builds a new fixture for each test, so the first
    // user of a test has Id 1.
    qint64 userId = 0;
};

// Paths are relative to the data folder: the same five list names, once directly under the
// templates and once under the registers.
const char* const kListFolders[] = {
    "Шаблоны/Список взрослых",
    "Шаблоны/Список НС",
    "Шаблоны/Список прочих",
    "Шаблоны/Группа правонарушителей",
    "Шаблоны/Входящий материал",
    "Шаблоны/Реестры/Список взрослых",
    "Шаблоны/Реестры/Список НС",
    "Шаблоны/Реестры/Список прочих",
    "Шаблоны/Реестры/Группа правонарушителей",
    "Шаблоны/Реестры/Входящий материал",
};

} // namespace

TEST_F(PostOpen, AFreshDatabaseRunsEachStepOnceAndTheNextStartNone)
{
    ASSERT_TRUE(core::OtherProperties()) << core::session().lastError().toStdString();
    EXPECT_EQ(fake.notices, QStringList({kNotice0207, kNotice0208, kNotice0211}));
    // My was empty, so the steps had to create its single row to have somewhere to keep the
    // version.
    EXPECT_EQ(stored("My"), 1);
    EXPECT_EQ(myVersion(), "02.11.00");
    EXPECT_EQ(core::dataVersion(), "02.11.00");
    EXPECT_EQ(stored("ImageReports"), 89);
    EXPECT_TRUE(QFileInfo(root + "Шаблоны/Карточки").isDir());
    for (const char* folder : kListFolders)
        EXPECT_TRUE(QFileInfo(root + folder).isDir()) << folder;

    // What users set up after the upgrade stays as it is at every later start.
    addUser("Петров");
    // A column layout of one user, added after the upgrade. The step to 02.11.00 must not run
    // again and touch it.
    add("ShowColumn", {{"Id", Value::integer(1)},
                       {"CodeGrid", Value::text("ofrmViewerListChildren.grdList")},
                       {"NameField", Value::text("VW_Children.FIO")},
                       {"User", Value::text("Петров")}});
    // Two more starts, so that something the first of them might leave behind would show in the
    // second.
    for (int i = 0; i < 2; ++i) {
        start();
        ASSERT_TRUE(core::OtherProperties());
        EXPECT_TRUE(fake.notices.isEmpty()) << fake.notices.join(", ").toStdString();
        EXPECT_EQ(stored("My"), 1);
        EXPECT_EQ(myVersion(), "02.11.00");
        EXPECT_EQ(stored("ImageReports"), 89);
        EXPECT_EQ(undeleted("ShowColumn"), 1);
        // The three switches are added up, so a sum of 0 proves that none of them was turned on
        // again.
        EXPECT_EQ(
            scalar("SELECT DopFilterForm1 + DopFilterChk21 + ShowIndex FROM " + storage("ListUser")).toInt(),
            0);
    }
}

TEST_F(PostOpen, AnOlderDatabaseIsBroughtUpStepByStep)
{
    // The version stands in MyKomiss here and My is still empty. 02.05.00 lies below all three
    // steps, so each of them has to run.
    add("MyKomiss", {{"Id", Value::integer(1)},
                     {"Name", Value::text("КДН района")},
                     {"Ver_Program", Value::text("02.05.00")}});
    add("Person", {{"Id", Value::integer(5)},
                   {"FIO", Value::text("Сидоров")},
                   {"IdHB_Work", Value::integer(7)},
                   {"Dolvn", Value::text("Слесарь")}});
    add("Person",
        {{"Id", Value::integer(6)}, {"FIO", Value::text("Кузнецов")}, {"IdHB_School", Value::integer(3)}});
    // This person is marked deleted, yet the history built below has a row for him too.
    add("Person", {{"Id", Value::integer(9)}, {"FIO", Value::text("Удален")}}, /*deleted=*/true);
    // An existing history row with key 40, so new rows have to be numbered from 41.
    add("Employment",
        {{"Id", Value::integer(40)}, {"IdPerson", Value::integer(5)}, {"Dolvn", Value::text("Прежняя")}});

    ASSERT_TRUE(core::OtherProperties()) << core::session().lastError().toStdString();
    EXPECT_EQ(fake.notices, QStringList({kNotice0207, kNotice0208, kNotice0211}));
    // The employment history keeps its rows; every person gets an undated row of his current
    // study and work place beside them, under new keys.
    const QString history =
        "SELECT group_concat(_deleted || ':' || Id || ':' || IdPerson || ':' || IdHB_Work || ':' || "
        "IdHB_School || ':' || Dolvn, ';') FROM (SELECT * FROM " +
        storage("Employment") + " ORDER BY rowid)";
    // Each entry reads deleted mark, Id, person, work, school, post. Row 40 is unchanged; 41 takes
    // work 7 and the post from person 5, 42 takes school 3 from person 6, and 43 belongs to the
    // deleted person 9 but is not marked itself. In SQLite a NULL part would make the whole entry
    // vanish from the result, so this also shows that unset cells hold 0 or empty text.
    EXPECT_EQ(scalar(history).toString(), "0:40:5:0:0:Прежняя;0:41:5:7:0:Слесарь;0:42:6:0:3:;0:43:9:0:0:");
    // The old table stops at 02.08.00. From then on the version is kept in My, which took over the
    // name and went on to 02.11.00.
    EXPECT_EQ(scalar("SELECT trim(Ver_Program) FROM " + storage("MyKomiss")).toString(), "02.08.00");
    EXPECT_EQ(stored("My"), 1);
    EXPECT_EQ(scalar("SELECT trim(Name) FROM " + storage("My")).toString(), "КДН района");
    EXPECT_EQ(myVersion(), "02.11.00");

    start();
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_TRUE(fake.notices.isEmpty());
    // One old row and three added ones. If the step ran again, three more would make seven.
    EXPECT_EQ(stored("Employment"), 4);
}

// Sets up data that users may have changed beside data as delivered, and runs only the last step.
// The expected results depend on how the rows and files below pair up, so change them together.
TEST_F(PostOpen, TheStepTo021100KeepsUsersLayoutsAndTemplatesTheyChanged)
{
    atVersion("02.10.00");
    addUser("Петров");
    add("ShowColumn", {{"Id", Value::integer(1)},
                       {"CodeGrid", Value::text("ofrmViewerListProtokol.grdList")},
                       {"NameField", Value::text("VW_Protokol.FIO")},
                       {"User", Value::text("Петров")}});
    add("GridDesign", {{"Id", Value::integer(1)},
                       {"CodeGrid", Value::text("ofrmViewerListProtokol.grdList")},
                       {"NameUser", Value::text("Иванов")},
                       {"FontSize", Value::integer(12)}});
    // An empty Type means that the row belongs to no list, so it is expected to end up marked
    // deleted.
    add("ImageReports",
        {{"Id", Value::integer(500)}, {"Type", Value::text("")}, {"Field_Name", Value::text("FIO")}});
    // This register has no Type and uses older field names; it must receive both a list and the
    // new names.
    add("ReportsList", {{"Id", Value::integer(1)},
                        {"Pattern", Value::text("Реестр.xlt")},
                        {"SQLText", Value::text("FIO,WORKSCHOOL,RESHENIE")}});
    // The pattern is only an extension with no file name before it, so this row has no template to
    // offer.
    add("ReportsList",
        {{"Id", Value::integer(2)}, {"Type", Value::text("СПИСОК НС")}, {"Pattern", Value::text(" .dot")}});
    // Type is already set and must stay, while the lower-case workschool still has to be
    // recognised as an older name.
    add("ReportsList", {{"Id", Value::integer(3)},
                        {"Type", Value::text("СПИСОК НС")},
                        {"Pattern", Value::text("Мой.xlt")},
                        {"SQLText", Value::text("fio,workschool")}});
    // The row says Пост1.dot and the file below is written as ПОСТ1.DOT, so the match must ignore
    // letter case.
    add("HB_PostanovilDot",
        {{"Id", Value::integer(1)}, {"Name", Value::text("Штраф")}, {"Word", Value::text("Пост1.dot")}});
    // No extension here, although the file is Пост2.dot; the step has to find it all the same.
    add("HB_PostanovilDot",
        {{"Id", Value::integer(2)}, {"Name", Value::text("Предупреждение")}, {"Word", Value::text("Пост2")}});
    // The type GROUP is what keeps this template out of the move.
    add("HB_PostanovilDot", {{"Id", Value::integer(3)},
                             {"Name", Value::text("Группа")},
                             {"Word", Value::text("Групп.dot")},
                             {"Type", Value::text("GROUP")}});
    add("HB_ProtokolName", {{"Id", Value::integer(1)}, {"Name", Value::text("Протокол")}});

    write("Шаблоны/Карточки/Учетно-профилактическая карточка.dot", "delivered card");
    // The same card name in other letters and with other content. On a case-sensitive file system
    // a plain existence check would miss it and put a second copy beside it.
    write("Шаблоны/Список НС/учетно-профилактическая карточка.DOT", "card changed by a user");
    write("Шаблоны/ПОСТ1.DOT", "single resolution 1");
    write("Шаблоны/Пост2.dot", "single resolution 2");
    write("Шаблоны/Групп.dot", "group resolution");
    write("Шаблоны/Реестр.xlt", "register");
    write("Шаблоны/Мой.xlt", "older register");
    // The target already holds a file of this name with different content, so the older one cannot
    // be moved over it.
    write("Шаблоны/Реестры/Входящий материал/Мой.xlt", "register changed by a user");

    ASSERT_TRUE(core::OtherProperties()) << core::session().lastError().toStdString();
    EXPECT_EQ(fake.notices, QStringList({kNotice0211}));
    EXPECT_EQ(myVersion(), "02.11.00");

    // Users' layouts and grid designs are left alone.
    EXPECT_EQ(undeleted("ShowColumn"), 1);
    EXPECT_EQ(undeleted("GridDesign"), 1);
    // Catalogue rows without a list code go; registers get their list and their new field names.
    EXPECT_EQ(scalar("SELECT _deleted FROM " + storage("ImageReports") + " WHERE Id = 500").toInt(), 1);
    // Three registers in the order they were added. The first gets its list and HB_RESHENIE for
    // RESHENIE, the second is marked deleted because its pattern has no name, and the third keeps
    // its list and its lower-case fio, with only workschool turned into WORK.
    EXPECT_EQ(
        scalar("SELECT group_concat(_deleted || ':' || Type || ':' || SQLText, ';') FROM (SELECT * FROM " +
               storage("ReportsList") + " ORDER BY rowid)")
            .toString(),
        "0:ВХОДЯЩИЙ МАТЕРИАЛ:FIO,WORK,HB_RESHENIE;1:СПИСОК НС:;0:СПИСОК НС:fio,WORK");

    // The card: copied where it was missing, never over the user's copy, and kept at its old place
    // while the copies differ.
    EXPECT_EQ(read("Шаблоны/Список НС/учетно-профилактическая карточка.DOT"), "card changed by a user");
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/Список НС/Учетно-профилактическая карточка.dot"));
    EXPECT_EQ(read("Шаблоны/Список взрослых/Учетно-профилактическая карточка.dot"), "delivered card");
    // The source stays because one list folder holds a different card. It is removed only when
    // nothing was in the way, as the next test shows.
    EXPECT_EQ(read("Шаблоны/Карточки/Учетно-профилактическая карточка.dot"), "delivered card");
    // Single resolutions move, found whatever the letter case; group resolutions stay.
    EXPECT_EQ(read("Шаблоны/Входящий материал/ПОСТ1.DOT"), "single resolution 1");
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/ПОСТ1.DOT"));
    EXPECT_EQ(read("Шаблоны/Входящий материал/Пост2.dot"), "single resolution 2");
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/Пост2.dot"));
    EXPECT_EQ(read("Шаблоны/Групп.dot"), "group resolution");
    // Register templates move, but not over one a user changed.
    EXPECT_EQ(read("Шаблоны/Реестры/Входящий материал/Реестр.xlt"), "register");
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/Реестр.xlt"));
    EXPECT_EQ(read("Шаблоны/Реестры/Входящий материал/Мой.xlt"), "register changed by a user");
    // Nothing is lost on a conflict: the file that could not be moved remains where it was.
    EXPECT_EQ(read("Шаблоны/Мой.xlt"), "older register");

    // The users' list switches and the material kinds.
    const int year = QDate::currentDate().year();
    // Eight switches in a row give the eight ones: five check boxes, two form filters and
    // ShowIndex. The two dates after them are the first and the last day of the current year.
    EXPECT_EQ(scalar("SELECT DopFilterChk21 || DopFilterChk22 || DopFilterChk23 || DopFilterChk24 || "
                     "DopFilterChk25 || "
                     "DopFilterForm1 || DopFilterForm2 || ShowIndex || ' ' || DopFilterDate21 || ' ' || "
                     "DopFilterDate22 "
                     "FROM " +
                     storage("ListUser"))
                  .toString(),
              QString("11111111 %1-01-01 %1-12-31").arg(year));
    EXPECT_EQ(scalar("SELECT Statya FROM " + storage("HB_ProtokolName")).toString(), "+");

    // Once only: a user's later settings are not reset again.
    ASSERT_TRUE(core::session().execute("UPDATE " + storage("ListUser") + " SET DopFilterForm1 = 0"));
    start();
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_TRUE(fake.notices.isEmpty());
    // The value set by hand is still 0 after another start, so the switches are tied to the
    // version and not to each start.
    EXPECT_EQ(scalar("SELECT DopFilterForm1 FROM " + storage("ListUser")).toInt(), 0);
}

TEST_F(PostOpen, TheCardTemplateMovesWhenNothingIsInTheWay)
{
    atVersion("02.10.00");
    // Both the folder and the file are written in unusual letter case. The copies are expected to
    // keep the file name exactly as it was found.
    write("Шаблоны/карточки/УЧЕТНО-профилактическая карточка.dot", "delivered card");
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_EQ(read("Шаблоны/Список НС/УЧЕТНО-профилактическая карточка.dot"), "delivered card");
    EXPECT_EQ(read("Шаблоны/Список взрослых/УЧЕТНО-профилактическая карточка.dot"), "delivered card");
    // No list folder had a differing card, so after copying the original is taken away.
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/карточки/УЧЕТНО-профилактическая карточка.dot"));
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны/Карточки")); // the folder found as it is written
}

TEST_F(PostOpen, AVersionStepThatFailsIsUndoneAndReported)
{
    atVersion("02.10.00");
    addUser("Петров");
    add("ImageReports",
        {{"Id", Value::integer(500)}, {"Type", Value::text("")}, {"Field_Name", Value::text("FIO")}});
    // A file where a register folder must go: the folders cannot be made.
    write("Шаблоны/Реестры", "not a folder");

    // Database changes and folders belong to one step. When a folder cannot be made, the call
    // returns false and the changes already made to the tables must be rolled back.
    EXPECT_FALSE(core::OtherProperties());
    // The version must not advance, since it alone decides whether the step is tried again.
    EXPECT_EQ(myVersion(), "02.10.00");
    EXPECT_EQ(scalar("SELECT _deleted FROM " + storage("ImageReports") + " WHERE Id = 500").toInt(), 0);
    EXPECT_EQ(scalar("SELECT DopFilterForm1 FROM " + storage("ListUser")).toInt(), 0);

    // With the obstacle gone, the next start repeats the whole step from the beginning and
    // completes it.
    QFile::remove(root + "Шаблоны/Реестры");
    start();
    EXPECT_TRUE(core::OtherProperties());
    EXPECT_EQ(myVersion(), "02.11.00");
    EXPECT_EQ(scalar("SELECT DopFilterForm1 FROM " + storage("ListUser")).toInt(), 1);
}

TEST(RegisterFields, OlderNamesAreRenamedAsWholeEntriesIgnoringCase)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Whole entries count, not parts of them: WORKSCHOOLS and XRESHENIE stay, and HB_RESHENIE does
    // not become HB_HB_RESHENIE. Names that are not renamed keep their own case, like fio. A
    // renamed entry loses the space before it, a repeated name is renamed each time, and empty
    // entries keep their commas.
    const Case cases[] = {
        {"FIO,WORKSCHOOL,RESHENIE", "FIO,WORK,HB_RESHENIE"},
        {"fio,workschool,Reshenie", "fio,WORK,HB_RESHENIE"},
        {"PROTOKOLNAME,PROTOKOLST,OPLATA,PROTOKOLFROM,MAKEFOR",
         "HB_PROTOKOLNAME,HB_STATYA,HB_OPLATA,HB_FROM,HB_MAKEFOR"},
        {"OPLATA,OPLATA", "HB_OPLATA,HB_OPLATA"},
        {"WORKSCHOOLS,XRESHENIE,HB_RESHENIE", "WORKSCHOOLS,XRESHENIE,HB_RESHENIE"},
        {"FIO, WORKSCHOOL", "FIO,WORK"},
        {"RESHENIE", "HB_RESHENIE"},
        {"", ""},
        {",,", ",,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::renameRegisterFields(c.in), c.out) << c.in;
}

TEST_F(PostOpen, GridDesignShowsOnlyTheRowsOfTheLoggedInUser)
{
    int id = 0;
    // The first three are one user once spaces and letter case are ignored. The last is a longer
    // name beginning with the same letters and must not match, so a comparison by prefix would
    // give 4 rows instead of 3.
    for (const char* user : {"Иванов", " иванов", "ИВАНОВ", "Петров", "O'Brien", "Иванова"})
        add("GridDesign", {{"Id", Value::integer(++id)},
                           {"CodeGrid", Value::text("grid")},
                           {"NameUser", Value::text(user)}});
    // A second alias on the same table; the restriction has to reach both.
    ASSERT_NE(core::session().use("GridDesign", "CreateColumn", "Quorvel"), nullptr);
    struct Case
    {
        const char* user;
        qint64 rows;
    };
    // Spaces and case in the login name do not matter, hence 3 rows. A name with an apostrophe
    // finds its own row, and text that looks like SQL is compared as a name and finds none.
    const Case cases[] = {{" иванов ", 3}, {"o'brien", 1}, {"' OR 1=1 --", 0}, {"Сидоров", 0}};
    for (const Case& c : cases) {
        core::globals().pcNameUser = c.user;
        // Each call has to replace the restriction of the round before. If they added up, the
        // second user would already find no rows.
        core::restrictGridDesign();
        EXPECT_EQ(alias("GridDesign")->count(), c.rows) << c.user;
        EXPECT_EQ(alias("CreateColumn")->count(), c.rows) << c.user;
    }
    core::globals().pcNameUser = "Иванов";
    // The same restriction is applied as part of the whole step, without a separate call.
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_EQ(alias("GridDesign")->count(), 3);
    Alias* design = alias("GridDesign");
    for (design->goTop(); !design->eof(); design->skip())
        EXPECT_EQ(design->field("NameUser").toString().trimmed().toUpper(), "ИВАНОВ");
}

TEST_F(PostOpen, FilterViewIsMadeAnewAndEmptyWithItsTag)
{
    ASSERT_TRUE(core::OtherProperties());
    Alias* fv = alias("FilterView");
    ASSERT_NE(fv, nullptr);
    QStringList names;
    for (const engine::Field& f : fv->schema().fields())
        names << QString("%1 %2").arg(f.name).arg(QChar::fromLatin1(engine::letterOf(f.type)));
    // Each column is given as its name and type letter, so a change in order, name or type shows
    // up in one comparison.
    EXPECT_EQ(names.join(", "),
              "id I, view C, field C, visible I, orders I, caption C, type C, value1 C, term1 N, "
              "reg1 L, value2 C, term2 N, termshow C, term M");
    engine::IndexTag tag;
    ASSERT_TRUE(fv->container()->findTag("FilterView", "idx", &tag));
    // Both parts are trimmed and joined by a bar, and the keys sought below must be built in the
    // same way.
    EXPECT_EQ(tag.expression, "trim(\"view\") || '|' || trim(\"field\")");

    // Rows number themselves and are found by the tag.
    ASSERT_TRUE(fv->append({{"view", Value::text("ofrmViewerListChildren.grdList")},
                            {"field", Value::text("VW_Children.FIO")},
                            {"term", Value::text("FIO like 'И%'")}}));
    // The space after the view and the one before the field are there on purpose for the trimming:
    // the row must still be found by the key without them.
    ASSERT_TRUE(fv->append({{"view", Value::text("ofrmViewerListChildren.grdList ")},
                            {"field", Value::text(" VW_Children.SEX")}}));
    ASSERT_TRUE(fv->seek(Value::text("ofrmViewerListChildren.grdList|VW_Children.SEX"), "idx"));
    ASSERT_TRUE(fv->found());
    // The key is given by the database when the row is stored, so the row is read again before id
    // is checked.
    fv->refresh();
    EXPECT_EQ(fv->field("id").toInt(), 2);
    ASSERT_TRUE(fv->seek(Value::text("ofrmViewerListChildren.grdList|VW_Children.FIO"), "idx"));
    fv->refresh();
    EXPECT_EQ(fv->field("id").toInt(), 1);

    // The next run, as after the archive, starts with no column filter at all.
    ASSERT_TRUE(core::OtherProperties());
    // The cursor has been made anew, so the alias is fetched again and the older pointer is not
    // used.
    fv = alias("FilterView");
    EXPECT_EQ(fv->recCount(), 0);
    ASSERT_TRUE(fv->append({{"view", Value::text("grid")}, {"field", Value::text("x")}}));
    fv->refresh();
    // Numbering starts again at 1, which shows that the table was rebuilt and not merely emptied
    // of its two rows.
    EXPECT_EQ(fv->field("id").toInt(), 1);
    EXPECT_TRUE(fv->container()->findTag("FilterView", "idx", &tag));
}

TEST_F(PostOpen, TheOfficeChoiceComesFromTheCommissionDetails)
{
    struct Case
    {
        const char* what;
        int openOffice; // -1: My has no row
        bool expected;
    };
    const Case cases[] = {{"no row", -1, false}, {"OpenOffice", 1, true}, {"Microsoft Office", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are removed from the storage table itself, not just marked, so the first case
        // really has none and each later one has only its own.
        ASSERT_TRUE(core::session().execute("DELETE FROM " + storage("My")));
        if (c.openOffice >= 0)
            add("My", {{"Id", Value::integer(1)},
                       {"OpenOffice", Value::logical(c.openOffice == 1)},
                       {"Ver_Program", Value::text("02.11.00")}});
        // Set to the opposite of the expected value first, so the check passes only if the step
        // assigns the setting, also when there is no row and the answer is false.
        core::globals().plOpenOffice = !c.expected;
        core::OtherProperties();
        EXPECT_EQ(core::globals().plOpenOffice, c.expected);
    }
}

TEST_F(PostOpen, FoldersAreFoundWhateverTheirLetterCase)
{
    // The only templates folder is now written in capitals. Creating paths by their usual spelling
    // would produce a second folder on a case-sensitive file system.
    ASSERT_TRUE(QDir(root).rename("Шаблоны", "ШАБЛОНЫ"));
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_FALSE(QFileInfo::exists(root + "Шаблоны"));
    EXPECT_TRUE(QFileInfo(root + "ШАБЛОНЫ/Карточки").isDir());
    EXPECT_TRUE(QFileInfo(root + "ШАБЛОНЫ/Реестры/Входящий материал").isDir());
}

TEST_F(PostOpen, AReadOnlyWorkstationLeavesTheUpgradeToAnother)
{
    // At level 2 the workstation does not change shared data: no step runs and no version row is
    // written. The column-filter cursor is still made, since the session needs it.
    core::globals().pnDostup = 2;
    core::OtherProperties();
    EXPECT_TRUE(fake.notices.isEmpty());
    EXPECT_EQ(stored("My"), 0);
    EXPECT_EQ(stored("ImageReports"), 0);
    EXPECT_NE(core::session().alias("FilterView"), nullptr);

    // The same session at level 1 then runs the steps, so the earlier call left the upgrade open
    // and did not record it as done.
    core::globals().pnDostup = 1;
    ASSERT_TRUE(core::OtherProperties());
    EXPECT_EQ(myVersion(), "02.11.00");
    EXPECT_EQ(stored("ImageReports"), 89);
}

TEST_F(PostOpen, TheStartUpChainRunsTheStep)
{
    // Drops the session the fixture opened, so that EntryProgram has to open the databases itself
    // and reach the post-open step on its own.
    core::resetSession();
    ASSERT_TRUE(core::EntryProgram(QString()));
    EXPECT_NE(core::session().alias("FilterView"), nullptr);
    EXPECT_EQ(myVersion(), "02.11.00");
    EXPECT_EQ(stored("ImageReports"), 89);
}

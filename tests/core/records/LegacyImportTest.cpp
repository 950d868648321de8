// The one-off imports of older lists into a fresh data folder: the older DBF set (built here with
// the codec) and a town's two workbooks (read through a fake reader). Each asks first, naming the
// tables it replaces, archives the data, marks the old rows deleted and takes every new key from
// the key counter, mapping the older codes to them.
#include "../startup/DeliveredFolder.h"

#include "core/Ids.h"
#include "core/records/LegacyImport.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFileInfo>

namespace {

using engine::Value;
using engine::dbf::DbfField;
using engine::dbf::DbfRow;

// Sets up a folder that already holds rows, beside a source folder for the older data. Tests fill
// the source or supply a reader, choose the answer in fake, run the import, and then check the
// stored rows through row(), number() and live().
class LegacyImportTest : public openertest::DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, as root and the tables filled below are used after it.
        DeliveredFolderTest::SetUp();
        core::globals().pcPath = root;
        core::globals().pcNameUser = "Иванов";
        source = root + "Nesover";
        QDir().mkpath(source);
        // What the folder held before: these rows go, and their keys are never given again.
        for (qint64 id : {1, 2, 30})
            add("Person",
                {{"Id", Value::integer(id)}, {"Children", Value::number(1)}, {"FIO", Value::text("Старый")}});
        // Several old keys equal codes of the older set: persons 1 and 2, school 1. A code stored
        // without being mapped to a new key would therefore collide or point to an old row.
        add("Protokol", {{"Id", Value::integer(40)}, {"ProtokolNomer", Value::text("старый")}});
        add("HB_School", {{"Id", Value::integer(1)}, {"Name", Value::text("Старая школа")}});
        add("AdultChildren",
            {{"Id", Value::integer(1)}, {"IdAdult", Value::integer(1)}, {"IdChildren", Value::integer(2)}});
    }

    // Writes one source table in code page 866. The numbers in deleted are row positions counted
    // from 0, so {2} marks the third row. It must return void for ASSERT_TRUE, which on failure
    // leaves this helper but not the calling test.
    void table(const QString& name, const QVector<DbfField>& fields, const QVector<DbfRow>& rows,
               const QVector<int>& deleted = {})
    {
        engine::dbf::DbfTable t;
        ASSERT_TRUE(t.create(QDir(source).filePath(name + ".DBF"), fields, 866))
            << t.errorString().toStdString();
        for (const DbfRow& r : rows)
            ASSERT_TRUE(t.append(r)) << t.errorString().toStdString();
        for (int d : deleted)
            ASSERT_TRUE(t.setDeleted(d, true));
        t.close();
    }

    // A small older set whose tables refer to each other by code. Beside the plain cases it holds
    // ones the import must leave out: a deleted minor, a letter among the documents, an address of
    // person 99 and a link to parent 5, neither of whom exists.
    void legacySet()
    {
        const QVector<DbfField> hb{{"KOD", 'N', 4, 0}, {"NAME", 'C', 40, 0}};
        table("S_Resh", hb, {{1.0, "Предупреждение"}, {2.0, "Штраф"}});
        table("S_Sch", hb, {{1.0, "Школа №1"}, {2.0, "Лицей"}});
        table("S_Org", hb, {{1.0, "ОВД"}});
        table("S_St", hb, {{5.0, "ст. 20.21"}});
        // One name in capitals and one in small letters: both have to come out with each word
        // capitalised.
        table("s_ul", hb, {{1.0, "УЛ. ЛЕНИНА"}, {2.0, "проспект мира"}});
        table("S_Work", hb, {{1.0, "Завод"}});
        const QVector<DbfField> person{{"KOD", 'N', 4, 0},   {"FAM", 'C', 30, 0},   {"IMA", 'C', 20, 0},
                                       {"OTCH", 'C', 20, 0}, {"DATAR", 'C', 10, 0}, {"SEX", 'C', 1, 0}};
        // Parents have the same columns as minors except the last, SEX, hence the first five
        // fields only. The blanks around Иванова check that names are trimmed before they are
        // joined.
        table("Roditel", person.mid(0, 5),
              {{1.0, "Иванов", "Петр", "Ильич", "01.02.1970"},
               {2.0, " Иванова ", "Анна", "Сергеевна", "03.04.1972"}});
        // Codes of minors and parents overlap: code 1 is Олег here and Петр among the parents.
        // Each needs its own mapping to new keys.
        table("Nesover", person,
              {{1.0, "Иванов", "Олег", "Петрович", "05.06.2008", "М"},
               {2.0, "Сидорова", "Мария", "Ивановна", "07.08.2009", "Ж"},
               {3.0, "Удаленный", "Не", "Нужен", "01.01.2000", "М"}},
              {2});
        // TYPE separates materials from other papers: the two rows with "1" are imported, the
        // letter with "2" is not. Document 10 has a hearing row in SVZ_Prix, document 11 has none.
        table("Doc",
              {{"KOD", 'N', 6, 0},
               {"NUM", 'C', 10, 0},
               {"DATA", 'D', 8, 0},
               {"BODY", 'C', 50, 0},
               {"TEXT", 'M', 4, 0},
               {"KOD_ST", 'N', 4, 0},
               {"TYPE", 'C', 1, 0}},
              {{10.0, "15", QDate(2023, 3, 1), "Протокол", "Распивал", 5.0, "1"},
               {11.0, "16", QDate(2023, 3, 2), "Без заседания", "", 5.0, "1"},
               {12.0, "17", QDate(2023, 3, 3), "Письмо", "", 0.0, "2"}});
        // MET tells which list KOD belongs to: "0" a minor, "1" a parent. So {1, "0"} is Олег,
        // with two addresses of different dates, and {1, "1"} is Петр.
        table("SVZ_Addr",
              {{"KOD", 'N', 4, 0},
               {"MET", 'C', 1, 0},
               {"KOD_UL", 'N', 4, 0},
               {"DOM", 'C', 10, 0},
               {"KWRT", 'C', 10, 0},
               {"DATA", 'D', 8, 0}},
              {{1.0, "0", 1.0, "5", "12", QDate(2020, 1, 1)},
               {1.0, "0", 2.0, "7", "", QDate(2022, 5, 1)},
               {1.0, "1", 1.0, "5", "12", QDate()},
               {99.0, "0", 1.0, "1", "", QDate()}});
        table("SVZ_Work", {{"KOD", 'N', 4, 0}, {"MET", 'C', 1, 0}, {"KOD_WORK", 'N', 4, 0}},
              {{1.0, "1", 1.0}});
        // Олег has two schools, codes 1 and 2, which shows which one ends up on his person row.
        table("SVZ_Sch", {{"KOD", 'N', 4, 0}, {"KOD_SCH", 'N', 4, 0}}, {{1.0, 1.0}, {1.0, 2.0}, {2.0, 2.0}});
        table("SVZ_Prix",
              {{"TYPE", 'C', 1, 0},
               {"KOD", 'N', 4, 0},
               {"KOD_DOC", 'N', 6, 0},
               {"DATA", 'D', 8, 0},
               {"PRIM", 'C', 50, 0},
               {"SUMMA", 'N', 10, 2},
               {"KOD_RESH", 'N', 4, 0}},
              {{"0", 1.0, 10.0, QDate(2023, 3, 10), "рассмотрено", 500.0, 2.0}});
        // The last link names parent 5, who is not in Roditel, so it has to be skipped and
        // counted.
        table("SVZ_Rod", {{"KOD_NES", 'N', 4, 0}, {"KOD_ROD", 'N', 4, 0}, {"LEVEL", 'C', 20, 0}},
              {{1.0, 1.0, "отец"}, {1.0, 2.0, "мать"}, {2.0, 5.0, "дядя"}});
    }

    // The one live row of a table that meets the condition, as name -> value.
    QHash<QString, Value> row(const QString& t, const QString& where, const QVector<Value>& params)
    {
        // The values are copied out before the query is closed, so the result outlives it. If no
        // row is found, the count check fails and the map stays empty, which makes later value()
        // calls return defaults instead of breaking off the test.
        QHash<QString, Value> out;
        QStringList columns;
        for (const engine::Field& f : alias(t)->schema().fields())
            columns << QLatin1Char('"') + f.name + QLatin1Char('"');
        // The table's own schema is passed along so that the columns come back with the table's
        // types, such as dates and logical values. The condition is inserted as text; its values
        // go in as parameters.
        engine::Alias* c = core::session().query(QStringLiteral("SELECT %1 FROM %2 WHERE _deleted = 0 AND %3")
                                                     .arg(columns.join(", "), storage(t), where),
                                                 "Check", params, alias(t)->schema());
        EXPECT_NE(c, nullptr) << core::session().lastError().toStdString();
        if (!c) return out;
        c->goTop();
        EXPECT_EQ(c->count(), 1) << t.toStdString() << " " << where.toStdString();
        if (!c->eof())
            for (const engine::Field& f : c->schema().fields())
                out.insert(f.name, c->field(f.name));
        // Releases the name "Check", which each call of row() uses again.
        core::session().close("Check");
        return out;
    }
    qint64 number(const QString& sql, const QVector<Value>& params = {})
    {
        return core::session().scalar(sql, params).toInt();
    }
    qint64 live(const QString& t)
    {
        return number(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0").arg(storage(t)));
    }
    // Keys that two rows of a table share, marked rows included.
    qint64 sharedKeys(const QString& t)
    {
        // Rows minus distinct keys: with keys 1, 2, 30 and 1 that is 4 - 3 = 1. Deleted rows are
        // left in on purpose, since new keys must not meet theirs either.
        return number(QStringLiteral("SELECT count(*) - count(DISTINCT \"Id\") FROM %1").arg(storage(t)));
    }
    // Relies on the full name being unique among live persons; row() reports a failure otherwise.
    qint64 personId(const QString& fio)
    {
        return row("Person", "\"FIO\" = ?", {Value::text(fio)}).value("Id").toInt();
    }
    // Looks in root because SetUp() makes it the program's data path.
    QStringList archives() const { return QDir(root).entryList({QStringLiteral("*.zip")}, QDir::Files); }

    QString source;
};

TEST_F(LegacyImportTest, TheOlderSetReplacesTheCaseTablesUnderNewKeys)
{
    legacySet();
    fake.answer = true;
    QStringList notices;
    // The callback collects every notice and always returns true, so the import is never stopped
    // here.
    const auto r = core::records::importLegacy(source, "Зарельск", [&](int, int, const QString& n) {
        notices << n;
        return true;
    });
    ASSERT_TRUE(r.ran) << r.error.toStdString();
    // One question covers the whole import, and it has to name each table to be replaced, both in
    // words and by its stored name.
    ASSERT_EQ(fake.questions.size(), 1);
    for (const char* named : {"Правонарушители (Person)", "Входящий материал (Protokol)", "Адреса (Adress)",
                              "Родители несовершеннолетних (AdultChildren)", "Улицы (HB_Street)"})
        EXPECT_TRUE(fake.questions.first().contains(QString::fromUtf8(named))) << named;
    EXPECT_EQ(archives().size(), 1) << "the data are archived first";
    EXPECT_TRUE(QFileInfo(r.archive).isFile());
    EXPECT_EQ(notices.last(), core::records::kImportDone);

    // The old rows are marked deleted; no new key meets one of theirs.
    EXPECT_EQ(live("Person"), 4);
    for (const char* t :
         {"Person", "Protokol", "HB_School", "AdultChildren", "Adress", "Employment", "HB_Street"})
        EXPECT_EQ(sharedKeys(QString::fromLatin1(t)), 0) << t;
    // 30 was the highest old person key, so every live person must have a greater one. This holds
    // although the source codes are 1 to 3.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"Id\" <= 30")
                         .arg(storage("Person"))),
              0);

    const auto oleg = row("Person", "\"FIO\" = ?", {Value::text("Иванов Олег Петрович")});
    // Children tells the two lists apart: 1 for minors, 2 for parents.
    EXPECT_EQ(oleg.value("Children").toInt(), 1);
    // The source holds the date as text with the day first: "05.06.2008" is 5 June.
    EXPECT_EQ(oleg.value("BirthDay").toDate(), QDate(2008, 6, 5));
    EXPECT_EQ(oleg.value("Sex").toString(), "М");
    // The row of 2022-05-01 wins over that of 2020-01-01. It has no flat, so the "кв." part is
    // left out, while Петр's address below has it.
    EXPECT_EQ(oleg.value("Adress").toString(), "Проспект Мира д.7") << "the latest address";
    const qint64 firstSchool =
        row("HB_School", "\"Name\" = ?", {Value::text("Школа №1")}).value("Id").toInt();
    // Compared with the new key of the school, not its old code: code 1 leads to Школа №1, whose
    // new key is looked up by name.
    EXPECT_EQ(oleg.value("IdHB_School").toInt(), firstSchool) << "the first school row";
    const auto anna = row("Person", "\"FIO\" = ?", {Value::text("Иванова Анна Сергеевна")});
    EXPECT_EQ(anna.value("Children").toInt(), 2);
    const auto petr = row("Person", "\"FIO\" = ?", {Value::text("Иванов Петр Ильич")});
    EXPECT_EQ(petr.value("Adress").toString(), "Ул. Ленина д.5 кв.12");
    EXPECT_EQ(petr.value("IdHB_Work").toInt(),
              row("HB_Work", "\"Name\" = ?", {Value::text("Завод")}).value("Id").toInt());
    // One row each for Олег, Мария and Петр, who have a school or work in the source. Анна has
    // neither, and Олег's two schools make one row.
    EXPECT_EQ(live("Employment"), 3) << "the copies stand on employment rows";

    // Streets written in capitals by word, with the town given on the command line.
    const auto lenina = row("HB_Street", "\"Name\" = ?", {Value::text("Ул. Ленина")});
    // The older street list knows no town, so each street gets the one passed to the import.
    EXPECT_EQ(lenina.value("Town").toString(), "Зарельск");
    // Four address rows in the source, of which the one for code 99 is dropped.
    EXPECT_EQ(live("Adress"), 3) << "the address of an unknown person is skipped";
    // The address of person 99 and the link to parent 5. The deleted minor and the letter are not
    // counted as skipped.
    EXPECT_EQ(r.skipped, 2);
    const auto newest =
        row("Adress", "\"IdPerson\" = ? AND \"Date\" = ?",
            {Value::integer(personId("Иванов Олег Петрович")), Value::date(QDate(2022, 5, 1))});
    EXPECT_EQ(newest.value("Street").toString(), "Проспект Мира");
    EXPECT_EQ(newest.value("Town").toString(), "Зарельск");

    // Materials: the one with a hearing row names its minor; the other has no person and kind 0.
    EXPECT_EQ(live("Protokol"), 2);
    // Document 10 carries number "15" and is reached from the hearing row through KOD_DOC = 10.
    // That row's KOD = 1 with TYPE "0" names Олег, KOD_RESH = 2 is Штраф, and the sum and the
    // hearing date come from it too.
    const auto heard = row("Protokol", "\"ProtokolNomer\" = ?", {Value::text("15")});
    EXPECT_EQ(heard.value("IdPerson").toInt(), personId("Иванов Олег Петрович"));
    EXPECT_EQ(heard.value("Children").toInt(), 1);
    EXPECT_EQ(heard.value("KomissDate").toDate(), QDate(2023, 3, 10));
    EXPECT_DOUBLE_EQ(heard.value("Summa").toDouble(), 500.0);
    EXPECT_EQ(heard.value("QuorvelText").toString(), "Распивал");
    EXPECT_EQ(heard.value("IdHB_Reshenie").toInt(),
              row("HB_Reshenie", "\"Name\" = ?", {Value::text("Штраф")}).value("Id").toInt());
    // The article comes from the document itself (KOD_ST = 5), not from the hearing row, and is
    // mapped to its new key like the decision.
    EXPECT_EQ(heard.value("IdHB_Statya").toInt(),
              row("HB_Statya", "\"Name\" = ?", {Value::text("ст. 20.21")}).value("Id").toInt());
    const auto unheard = row("Protokol", "\"ProtokolNomer\" = ?", {Value::text("16")});
    EXPECT_EQ(unheard.value("IdPerson").toInt(), 0);
    EXPECT_EQ(unheard.value("Children").toInt(), 0);

    // Parent links between the new keys.
    EXPECT_EQ(live("AdultChildren"), 2);
    const auto mother = row("AdultChildren", "\"Comm\" = ?", {Value::text("мать")});
    // Both ends must be new keys: source codes 1 and 2 are translated through the minors' and the
    // parents' mapping respectively.
    EXPECT_EQ(mother.value("IdChildren").toInt(), personId("Иванов Олег Петрович"));
    EXPECT_EQ(mother.value("IdAdult").toInt(), personId("Иванова Анна Сергеевна"));

    // The counter went past the imported keys: the next person takes a free one.
    const qint64 next = core::NewRecord("Person");
    ASSERT_NE(next, 0);
    EXPECT_EQ(sharedKeys("Person"), 0);
}

// The refusal has to come before the first change: the question is asked once, but no archive is
// written and the old rows stay live. A refusal is reported as refused, apart from an error or a
// stop.
TEST_F(LegacyImportTest, NoChangesAndNoArchiveWhenTheUserSaysNo)
{
    legacySet();
    fake.answer = false;
    const auto r = core::records::importLegacy(source, QString());
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(fake.questions.size(), 1);
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(live("Person"), 3);
    EXPECT_EQ(live("Protokol"), 1);
}

TEST_F(LegacyImportTest, AMissingSourceStopsBeforeTheQuestion)
{
    legacySet();
    // Removes the table that holds the parent links; the set is complete otherwise. The error must
    // name it so that the user can find what is lacking.
    ASSERT_TRUE(QFile::remove(QDir(source).filePath("SVZ_Rod.DBF")));
    fake.answer = true;
    const auto r = core::records::importLegacy(source, QString());
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(r.error.contains("SVZ_Rod"));
    // With an incomplete source the user is not asked at all, even though the prepared answer is
    // yes.
    EXPECT_TRUE(fake.questions.isEmpty());
    EXPECT_EQ(live("Person"), 3);
}

TEST_F(LegacyImportTest, AStoppedImportLeavesEverythingAsItWas)
{
    legacySet();
    fake.answer = true;
    // The callback lets the steps before 5 pass and refuses from 5 on, so the import breaks off
    // after the user has agreed.
    const auto r =
        core::records::importLegacy(source, QString(), [](int n, int, const QString&) { return n < 5; });
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(r.cancelled);
    // The counts are those from SetUp(): 3 persons, 1 school, 1 link. Deletion marks set before
    // the stop must therefore be undone together with any new rows.
    EXPECT_EQ(live("Person"), 3);
    EXPECT_EQ(live("HB_School"), 1);
    EXPECT_EQ(live("AdultChildren"), 1);
}

// The town's lists: column letters a, b, c, ... from the first column.
QStringList sheetRow(const QHash<char, QString>& cells)
{
    // 22 empty cells for columns a to v. A letter becomes its position, 'a' = 0 up to 'v' = 21,
    // and no letter beyond v may be used.
    QStringList row(22);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        row[it.key() - 'a'] = it.value();
    return row;
}

TEST_F(LegacyImportTest, TheTownsWorkbooksBecomePersonsAddressesAndEmployment)
{
    // The first two data rows are one minor with two schools and the same start date. Other cells
    // probe the cleaning of values: a card number that is too long, district "0" and " 7 ", an
    // officer written in two ways, and a town's name in the inspector column.
    const QVector<QStringList> children{
        sheetRow(
            {{'a', "№ карты"}, {'e', "Фамилия"}, {'f', "Имя"}, {'g', "Отчество"}, {'h', "Дата рождения"}}),
        sheetRow({{'a', "12345678"},
                  {'c', "0"},
                  {'e', "Петров"},
                  {'f', "Иван"},
                  {'g', "Сергеевич"},
                  {'h', "01.02.2010"},
                  {'i', "ПДН г. зарельск"},
                  {'j', "Садовая"},
                  {'k', "3"},
                  {'l', "4"},
                  {'m', "Школа 5"},
                  {'n', "01.09.2023"},
                  {'o', "кража"},
                  {'q', "комментарий"},
                  {'t', "ДК-1"},
                  {'v', "Сидоров А.А."}}),
        sheetRow({{'a', "12345678"},
                  {'c', "0"},
                  {'e', "Петров"},
                  {'f', "Иван"},
                  {'g', "Сергеевич"},
                  {'h', "01.02.2010"},
                  {'j', "Садовая"},
                  {'k', "3"},
                  {'l', "4"},
                  {'m', "Лицей 2"},
                  {'n', "01.09.2023"},
                  {'v', "сидоров а.а. "}}),
        sheetRow({{'c', " 7 "},
                  {'e', "Кузнецова"},
                  {'f', "Ольга"},
                  {'g', "Петровна"},
                  {'h', "03.04.2011"},
                  {'i', "Орлов Б.Б."},
                  {'j', "Лесная"},
                  {'k', "1"},
                  {'m', "Школа 5"},
                  {'n', "01.01.2023"},
                  {'p', "01.06.2023"},
                  {'r', "исправилась"}})};
    // The parents' sheet has its own column order, with the surname in c instead of e. Нина has no
    // registration date and no work.
    const QVector<QStringList> parents{
        sheetRow({{'c', "Фамилия"}, {'d', "Имя"}, {'e', "Отчество"}, {'f', "Дата рождения"}}),
        sheetRow({{'b', "01.03.2023"},
                  {'c', "Петров"},
                  {'d', "Сергей"},
                  {'e', "Иванович"},
                  {'f', "05.06.1980"},
                  {'g', "Садовая"},
                  {'h', "3"},
                  {'i', "12"},
                  {'j', "Завод"},
                  {'k', "неисполнение"}}),
        sheetRow({{'c', "Кузнецова"},
                  {'d', "Нина"},
                  {'e', "Ивановна"},
                  {'f', "07.08.1985"},
                  {'g', "Лесная"},
                  {'h', "1"},
                  {'i', "7,00"}})};
    QStringList asked;
    // Stands in for reading a real workbook: it notes which file and sheet were asked for and
    // hands back the prepared rows. Returning true reports success.
    const core::records::SheetReader reader = [&](const QString& path, const QString& sheet,
                                                  QVector<QStringList>* rows, QString*) {
        asked << QFileInfo(path).fileName() + "|" + sheet;
        *rows = path.endsWith("дети.xls") ? children : parents;
        return true;
    };
    fake.answer = true;
    const auto r = core::records::importZrl(source, "Зарельск", reader);
    ASSERT_TRUE(r.ran) << r.error.toStdString();
    // Fixes the file names, the sheet names and the order, minors before parents.
    EXPECT_EQ(asked, (QStringList{"дети.xls|База данных по малолеткам", "Взрослые.xls|Родители"}));
    ASSERT_EQ(fake.questions.size(), 1);
    EXPECT_TRUE(fake.questions.first().contains("Должностные лица ОВД (HB_Men)"));
    EXPECT_EQ(archives().size(), 1);

    EXPECT_EQ(live("Person"), 4) << "heading rows are no persons; one minor on two rows is one person";
    EXPECT_EQ(sharedKeys("Person"), 0);
    const auto ivan = row("Person", "\"FIO\" = ?", {Value::text("Петров Иван Сергеевич")});
    EXPECT_EQ(ivan.value("Children").toInt(), 1);
    EXPECT_EQ(ivan.value("BirthDay").toDate(), QDate(2010, 2, 1));
    // The sheet has no column for the sex, so it has to follow from the name: М for Иван
    // Сергеевич, Ж for Ольга Петровна below.
    EXPECT_EQ(ivan.value("Sex").toString(), "М");
    // Town, street, house and flat joined by blanks; the town is the one passed to the import.
    EXPECT_EQ(ivan.value("Adress").toString(), "Зарельск Садовая 3 4");
    // The card number is cut to its first five characters: "12345678" becomes "12345".
    EXPECT_EQ(ivan.value("NomerCard").toString(), "12345");
    EXPECT_EQ(ivan.value("Uchastok").toString(), "") << "district 0 is stored empty";
    EXPECT_TRUE(ivan.value("OnAccount").toBool());
    EXPECT_EQ(ivan.value("IdHB_School").toInt(),
              row("HB_School", "\"Name\" = ?", {Value::text("Лицей 2")}).value("Id").toInt())
        << "the study place of the later row";
    EXPECT_EQ(ivan.value("IdHB_Men2").toInt(), 0) << "an inspector named by the town is no officer";
    // "Сидоров А.А." and "сидоров а.а. " are one officer: case and outer blanks do not count, and
    // the first spelling is kept.
    EXPECT_EQ(ivan.value("IdHB_Men3").toInt(),
              row("HB_Men", "\"Name\" = ?", {Value::text("Сидоров А.А.")}).value("Id").toInt());
    // The minor's two rows are merged into one person, but each school keeps an employment row of
    // its own.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"IdPerson\" = ?")
                         .arg(storage("Employment")),
                     {Value::integer(ivan.value("Id").toInt())}),
              2);
    const auto olga = row("Person", "\"FIO\" = ?", {Value::text("Кузнецова Ольга Петровна")});
    EXPECT_EQ(olga.value("Uchastok").toString(), "7");
    // Her row has an end date in column p, 01.06.2023; Иван has none there and stays on the
    // register.
    EXPECT_FALSE(olga.value("OnAccount").toBool()) << "taken off the register";
    EXPECT_EQ(olga.value("Sex").toString(), "Ж");
    EXPECT_EQ(olga.value("IdHB_Men2").toInt(),
              row("HB_Men", "\"Name\" = ?", {Value::text("Орлов Б.Б.")}).value("Id").toInt());
    // Only Сидоров and Орлов: neither the second spelling nor the town's inspector entry makes a
    // further officer.
    EXPECT_EQ(live("HB_Men"), 2);
    // Школа 5 stands on two rows and is stored once, beside Лицей 2. The old school is marked
    // deleted.
    EXPECT_EQ(live("HB_School"), 2);

    const auto sergey = row("Person", "\"FIO\" = ?", {Value::text("Петров Сергей Иванович")});
    EXPECT_EQ(sergey.value("Children").toInt(), 2);
    EXPECT_EQ(sergey.value("Adress").toString(), "Зарельск Садовая 3 12");
    EXPECT_EQ(sergey.value("DateAccount1").toDate(), QDate(2023, 3, 1));
    EXPECT_TRUE(sergey.value("OnAccount").toBool());
    EXPECT_EQ(sergey.value("IdHB_Work").toInt(),
              row("HB_Work", "\"Name\" = ?", {Value::text("Завод")}).value("Id").toInt());
    const auto nina =
        row("Adress", "\"IdPerson\" = ?", {Value::integer(personId("Кузнецова Нина Ивановна"))});
    EXPECT_EQ(nina.value("Flat").toString(), "7") << "a flat number without decimals";
    EXPECT_EQ(nina.value("Town").toString(), "Зарельск");
    // One address for each person; the repeated one on Иван's second row adds none.
    EXPECT_EQ(live("Adress"), 4);
    // Two for Иван and one each for the other three, so Нина gets a row although no work is given
    // for her.
    EXPECT_EQ(live("Employment"), 5);
    // The workbooks give neither parent links nor materials, yet the old rows of both tables are
    // marked deleted, so no live row is left.
    EXPECT_EQ(live("AdultChildren"), 0);
    EXPECT_EQ(live("Protokol"), 0);
}

// A town of blanks counts as none. The reader reports success, so it is the town alone that stops
// the import, before the question and before any change.
TEST_F(LegacyImportTest, TheTownsListsNeedTheTown)
{
    fake.answer = true;
    const auto r = core::records::importZrl(
        source, "  ", [](const QString&, const QString&, QVector<QStringList>*, QString*) { return true; });
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(fake.questions.isEmpty());
    EXPECT_EQ(live("Person"), 3);
}

} // namespace

// The column catalogue: the seed rows of every list, the birthday column that follows the person
// table, rows already present (in any letter case, marked deleted or not) and failed seeding.
#include "core/startup/ColumnCatalogue.h"
#include "../DataAccessTestFixture.h"
#include "engine/Sql.h"

#include <QMap>
#include <QRegularExpression>
#include <functional>

using namespace engine;
using datatest::DataTest;

namespace {

// Visible holds "+" or nothing, and Field_Type a single letter such as C or D. These are the
// columns that stored() reads back.
Schema catalogueSchema()
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Type", FieldType::Character, 30));
    s.append(Field::make("Field_Name", FieldType::Character, 30));
    s.append(Field::make("Field_Type", FieldType::Character, 1));
    s.append(Field::make("Caption", FieldType::Character, 100));
    s.append(Field::make("Visible", FieldType::Character, 1));
    s.append(Field::make("Width", FieldType::Numeric, 5));
    return s;
}

// Text needs a width, so a Character birthday gets 10; another type passes 0. The type of BirthDay
// is the only thing that differs between the two person tables.
Schema personSchema(FieldType birthday)
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("FIO", FieldType::Character, 100));
    s.append(Field::make("BirthDay", birthday, birthday == FieldType::Character ? 10 : 0));
    return s;
}

// The catalogue of each list code: "FIELD_NAME|type|caption|visible|width", in column order.
const QStringList kIncoming{
    "CCHILDREN|C|*|+|30",
    "ONACCOUNT|C|Учет|+|30",
    "FIO|C|ФИО|+|250",
    "SEX|C|Пол|+|35",
    "BIRTHDAY|C|Дата рождения|+|80",
    "YEAR|N|Возраст|+|60",
    "BIRTHPLACE|M|Место рождения||100",
    "WORK|C|Место работы/учебы|+|200",
    "ADRESS|C|Адрес|+|200",
    "DOLVN|C|Должность||100",
    "QUORVELDATE|D|Д.наруш.|+|85",
    "QUORVEL_TIME|C|Время|+|45",
    "QUORVELMESTO|M|Место правонарушения|+|200",
    "HB_STATYA|C|Статья|+|80",
    "QUORVELTEXT|M|Сущность нарушения||200",
    "HB_PROTOKOLNAME|C|Материал|+|150",
    "PROTOKOLDATE|D|Материал д|+|80",
    "PROTOKOLNOMER|C|Материал №|+|50",
    "KOMISSDATE|D|Комисс.д|+|80",
    "KOMISSNOMER|C|Пост.№|+|80",
    "HB_RESHENIE|C|Решение комиссии|+|180",
    "SUMMA|N|Сум.штрафа|+|80",
    "HB_OPLATA|C|Вид оплаты|+|150",
    "OPLATADATE|D|Д.оплаты|+|80",
    "PHONE|C|Телефон|+|100",
    "HB_FROM|C|Поступило из|+|150",
    "HB_MAKEFOR|C|Направлено в|+|150",
    "KOMISSMAKEFORDATE|D|Дата направления|+|150",
    "PROTOKOLCOMM|M|Комментарий материала||100",
    "DOPDOKUM|M|Прилагаемый материал||100",
    "BURDEN|M|Отягчающие обстоятельства||100",
    "SOFTENING|M|Смягчающие обстоятельства||100",
    "KOMISSOPREDELIL|D|Дата определения комиссии||100",
    "KOMISSMERA|M|Предлагаемые меры||100",
    "KOMISSPOSTANOVIL|M|Комиссия постановила||100",
    "DBEGIN|D|Решение вступает в силу||100",
    "KOLMIN|N|штраф кол. мин.оплат||100",
    "NOZARPLATA|L|Нет собственного заработка||100",
    "COMPLAINTDATE|D|Жалоба (дата)||100",
    "COMPLAINTOK|L|Жалоба (удовлетворена)||100",
    "PROTESTDATE|D|Протест (дата)||100",
    "PROTESTOK|L|Протест (удовлетворен)||100",
    "PARENTFIO|C|Представитель (ФИО)||100",
    "PARWORKSCHOOL|C|Представитель (место работы)||100",
    "PARDOLVN|C|Представитель (должность)||100",
    "COMMPROTOKOL|M|Комментарий|+|200",
};
// The adults' and the other offenders' lists; BIRTHDAY as the person table has it in a date.
const QStringList kAdultsAndOthers{
    "FIO|C|ФИО|+|250",
    "SEX|C|Пол|+|35",
    "BIRTHDAY|D|Дата рождения|+|80",
    "ADRESS|C|Адрес|+|160",
    "PHONE|C|Телефон|+|80",
    "SCHOOL|C|Место учебы|+|200",
    "WORK|C|Место работы|+|200",
    "DOLVN|C|Должность|+|150",
    "CONACCOUNT|C|уч.|+|30",
    "DATEACCOUNT1|D|пост.на уч.|+|85",
    "DATEACCOUNT2|D|снят с уч.|+|85",
};
// Nineteen rows. UCHASTOK has nothing between its last two bars: its Visible is expected to be
// empty.
const QStringList kMinors{
    "FIO|C|ФИО|+|300",
    "SEX|C|Пол|+|35",
    "BIRTHDAY|D|Дата рождения|+|80",
    "YEAR|N|Возраст|+|60",
    "SCHOOL|C|Место учебы|+|200",
    "WORK|C|Место работы|+|200",
    "DOLVN|C|Должность|+|150",
    "ADRESS|C|Адрес|+|200",
    "PHONE|C|Телефон|+|85",
    "CONACCOUNT|C|уч.|+|30",
    "DATEACCOUNT1|D|пост.на уч.|+|85",
    "DATEACCOUNT2|D|снят с уч.|+|85",
    "NOMERCARD|C|№ УПК|+|40",
    "UCHASTOK|C|уч-к||40",
    "HB_MEN2|C|Инспектор ПДН|+|110",
    "HB_MEN3|C|Участковый инспектор|+|110",
    "HB_MEN4|C|Оперуполн.уг.роз.|+|110",
    "HB_MEN5|C|Карточку составил|+|150",
    "COMMPERSON|M|Комментарий|+|110",
};
// There is no birthday row here, so this list must not be passed to withBirthday().
const QStringList kGroups{
    "NAME|C|Наименование|+|250",
    "COMM|C|Комментарий|+|310",
};

// The line has the same "field|type|caption|visible|width" form as the expected lists, so the two
// compare directly. Type and the deleted mark stay apart because tests check them on their own.
struct StoredRow
{
    QString type, line;
    bool deleted;
};

class Catalogue : public DataTest
{
  protected:
    // Both person tables are created but neither is opened as Person here. A test picks one with
    // person(), and without that call this set-up leaves the choice unmade.
    void SetUp() override
    {
        DataTest::SetUp();
        catalogue = table("ImageReports", catalogueSchema());
        Container* c = core::session().container("Quorvel");
        ASSERT_TRUE(c->createTable("PersonDate", personSchema(FieldType::Date)));
        ASSERT_TRUE(c->createTable("PersonText", personSchema(FieldType::Character)));
    }
    // Opens one of the person tables under the alias Person; empty closes it.
    void person(const QString& table)
    {
        // The alias is given up first, so that a test can switch from PersonDate to PersonText
        // under the same name.
        core::session().close("Person");
        if (!table.isEmpty()) {
            ASSERT_NE(core::session().use(table, "Person", "Quorvel"), nullptr);
        }
    }
    // Every stored row of the catalogue in table order, marked deleted or not.
    QVector<StoredRow> stored()
    {
        QVector<StoredRow> out;
        // The query goes to the database handle with the storage name and reads _deleted as a
        // plain column, so setShowDeleted(false) does not hide rows from it. Sorting by rowid
        // shows later additions after earlier ones.
        sql::Statement st(core::session().db(),
                          "SELECT Type, Field_Name, Field_Type, Caption, Visible, Width, _deleted FROM " +
                              catalogue->container()->storageName("ImageReports") + " ORDER BY rowid");
        // Width passes through toInt() so that it prints as a whole number, 250 for instance, as
        // the expected lines have it. A statement that is not ok yields an empty list.
        while (st.ok() && st.step() == SQLITE_ROW)
            out.append({st.columnText(0),
                        QStringList{st.columnText(1), st.columnText(2), st.columnText(3), st.columnText(4),
                                    QString::number(st.columnRaw(5).toInt())}
                            .join('|'),
                        st.columnInt(6) != 0});
        return out;
    }
    // Visible and Width are left out on purpose of the comparison: such a row reads back as
    // "fio|C|Фамилия||0", which no seed row looks like, so a rewritten row would show. Ids start
    // at 1001.
    void insert(const QString& type, const QString& field, const QString& caption, bool deleted = false)
    {
        row("ImageReports", {{"Id", Value::integer(++ids)},
                             {"Type", Value::text(type)},
                             {"Field_Name", Value::text(field)},
                             {"Field_Type", Value::text("C")},
                             {"Caption", Value::text(caption)}});
        // The mark is put on the row just added and then committed, so that the stored table
        // carries it before seeding runs.
        if (deleted) {
            ASSERT_TRUE(catalogue->deleteRow());
            ASSERT_NE(catalogue->commit(true), CommitResult::Failed);
        }
    }
    // The stored values are trimmed and both sides are put in capitals, so " Sex " counts as SEX.
    // The arguments are not trimmed. SQLite's built-in upper() changes ASCII letters alone, so
    // matching "Список нс" relies on this connection having one that handles Cyrillic. Rows marked
    // deleted count too.
    qint64 copies(const QString& type, const QString& field)
    {
        return count("SELECT count(*) FROM " + catalogue->container()->storageName("ImageReports") +
                         " WHERE upper(trim(Type)) = upper(?1) AND upper(trim(Field_Name)) = upper(?2)",
                     {Value::text(type), Value::text(field)});
    }

    Alias* catalogue = nullptr;
    qint64 ids = 1000;
};

// The list is taken by value, so the shared constant stays as it is. It must contain a birthday
// row: indexOf() gives -1 otherwise, which is no valid position.
QStringList withBirthday(QStringList rows, const QString& birthday)
{
    // The list search matches the pattern against the entire string, hence the trailing ".*". The
    // bar after BIRTHDAY ends the field name, and the optional C accepts CBIRTHDAY as well.
    rows[rows.indexOf(QRegularExpression("^C?BIRTHDAY\\|.*"))] = birthday;
    return rows;
}

} // namespace

TEST_F(Catalogue, AnEmptyTableGetsEveryListsRowsInOrderAndOnlyOnce)
{
    person("PersonDate");
    // The order here is the order expected in the table. Adults and others share one set of rows.
    const QVector<QPair<QString, QStringList>> lists{{"ВХОДЯЩИЙ МАТЕРИАЛ", kIncoming},
                                                     {"СПИСОК ВЗРОСЛЫХ", kAdultsAndOthers},
                                                     {"СПИСОК НС", kMinors},
                                                     {"СПИСОК ПРОЧИХ", kAdultsAndOthers},
                                                     {"Группа правонарушителей", kGroups}};
    ASSERT_TRUE(core::createimagereports()) << core::session().lastError().toStdString();
    const QVector<StoredRow> first = stored();
    // 46 incoming + 11 adults + 19 minors + 11 others + 2 groups = 89.
    ASSERT_EQ(first.size(), 89);
    QStringList typesInOrder;
    QMap<QString, QStringList> byType;
    for (const StoredRow& r : first) {
        // A type is noted only when it differs from the row before. If a list were split into two
        // blocks, its type would appear twice and the comparison with expectedTypes would fail.
        if (typesInOrder.isEmpty() || typesInOrder.last() != r.type) typesInOrder << r.type;
        byType[r.type] << r.line;
        EXPECT_FALSE(r.deleted);
    }
    QStringList expectedTypes;
    for (const auto& [type, rows] : lists) {
        expectedTypes << type;
        EXPECT_EQ(byType.value(type), rows) << type.toStdString();
    }
    EXPECT_EQ(typesInOrder, expectedTypes); // list by list, in one block each
    EXPECT_EQ(byType.value("ВХОДЯЩИЙ МАТЕРИАЛ").size(), 46);
    EXPECT_EQ(byType.value("СПИСОК НС").size(), 19);
    // Every new row has its own key from the counter.
    EXPECT_EQ(count("SELECT count(DISTINCT Id) FROM ImageReports WHERE Id > 0"), 89);

    // The second call finds its rows already there, so the count stays 89 and the lines stay in
    // place.
    ASSERT_TRUE(core::createimagereports());
    const QVector<StoredRow> second = stored();
    ASSERT_EQ(second.size(), 89);
    for (int i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].line, first[i].line);
}

TEST_F(Catalogue, TheBirthdayColumnOfThePersonListsFollowsThePersonTable)
{
    struct Case
    {
        const char* person;
        const char* birthday;
    };
    // With no person table open the date form is expected, the same as for a date column. A text
    // column changes both the field name and the type letter.
    const Case cases[] = {{"", "BIRTHDAY|D|Дата рождения|+|80"},
                          {"PersonDate", "BIRTHDAY|D|Дата рождения|+|80"},
                          {"PersonText", "CBIRTHDAY|C|Дата рождения|+|80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        // Emptied by a direct DELETE, since rows left from the case before would count as present
        // and mix the date and text forms.
        ASSERT_TRUE(
            core::session().execute("DELETE FROM " + catalogue->container()->storageName("ImageReports")));
        person(c.person);
        ASSERT_TRUE(core::createimagereports());
        QMap<QString, QStringList> byType;
        for (const StoredRow& r : stored())
            byType[r.type] << r.line;
        EXPECT_EQ(byType.value("СПИСОК НС"), withBirthday(kMinors, c.birthday));
        EXPECT_EQ(byType.value("СПИСОК ВЗРОСЛЫХ"), withBirthday(kAdultsAndOthers, c.birthday));
        EXPECT_EQ(byType.value("СПИСОК ПРОЧИХ"), withBirthday(kAdultsAndOthers, c.birthday));
        EXPECT_EQ(byType.value("ВХОДЯЩИЙ МАТЕРИАЛ"), kIncoming); // always a text there
    }
}

TEST_F(Catalogue, ABirthdayTurnedToTextAddsTheTextColumnsAndKeepsTheDateOnes)
{
    person("PersonDate");
    ASSERT_TRUE(core::createimagereports());
    person("PersonText");
    ASSERT_TRUE(core::createimagereports());
    const QVector<StoredRow> rows = stored();
    // 89 rows from the first seeding plus one CBIRTHDAY for each of the three person lists. The
    // incoming list already has its birthday as text and gains nothing.
    ASSERT_EQ(rows.size(), 92);
    for (const char* type : {"СПИСОК ВЗРОСЛЫХ", "СПИСОК НС", "СПИСОК ПРОЧИХ"}) {
        EXPECT_EQ(copies(type, "BIRTHDAY"), 1) << type;
        EXPECT_EQ(copies(type, "CBIRTHDAY"), 1) << type;
    }
    // The new rows come at the end of the table, in list order.
    EXPECT_EQ(rows[89].type, "СПИСОК ВЗРОСЛЫХ");
    EXPECT_EQ(rows[90].type, "СПИСОК НС");
    EXPECT_EQ(rows[91].type, "СПИСОК ПРОЧИХ");
    EXPECT_EQ(rows[91].line, "CBIRTHDAY|C|Дата рождения|+|80");
}

TEST_F(Catalogue, RowsPresentInAnyCaseOrMarkedDeletedAreNeitherChangedNorDoubled)
{
    person("PersonDate");
    // These three rows stand for seed rows that differ in letter case, in surrounding spaces or by
    // the deleted mark. They take the first three places in the table.
    insert("Список нс", "fio", "Фамилия");
    insert(" СПИСОК НС", " Sex ", "Пол", /*deleted=*/true);
    insert("ВХОДЯЩИЙ МАТЕРИАЛ", "Fio", "Ф.И.О.", /*deleted=*/true);
    // The workstation hides rows marked deleted; the seeding still sees them.
    core::session().setShowDeleted(false);
    ASSERT_TRUE(core::createimagereports());
    const QVector<StoredRow> rows = stored();
    // The three rows present replace their seed rows, so seeding adds 86 and the total is again
    // 89.
    ASSERT_EQ(rows.size(), 89);
    EXPECT_EQ(rows[0].type, "Список нс");
    // The caption, the empty Visible and the zero Width are as inserted; the seed's "ФИО", "+" and
    // 300 were not written over them.
    EXPECT_EQ(rows[0].line, "fio|C|Фамилия||0");
    EXPECT_TRUE(rows[1].deleted);
    EXPECT_TRUE(rows[2].deleted);
    // YEAR was not inserted beforehand: it shows that the rest of a partly filled list is still
    // added.
    for (const auto& [type, field] : {std::pair{"СПИСОК НС", "FIO"}, std::pair{"СПИСОК НС", "SEX"},
                                      std::pair{"ВХОДЯЩИЙ МАТЕРИАЛ", "FIO"}, std::pair{"СПИСОК НС", "YEAR"}})
        EXPECT_EQ(copies(type, field), 1) << type << " " << field;

    // A later start changes nothing either.
    ASSERT_TRUE(core::createimagereports());
    EXPECT_EQ(stored().size(), 89);
}

TEST_F(Catalogue, ChkFieldKeepsTheCodeAndStoresTheNameInCapitals)
{
    // The quotes in the caption must reach the table unchanged. The field name is stored in
    // capitals, while the list code keeps its spelling.
    ASSERT_TRUE(core::chkField("Список прочих", "cBirthDay", "C", "Дата 'рождения'", "", 80));
    // The same key in other letter case and with a trailing space: the call succeeds but adds no
    // row, and its type, caption and width are dropped.
    ASSERT_TRUE(core::chkField("СПИСОК ПРОЧИХ", "CBIRTHDAY ", "D", "Другое", "+", 10));
    const QVector<StoredRow> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].type, "Список прочих");
    EXPECT_EQ(rows[0].line, "CBIRTHDAY|C|Дата 'рождения'||80");
}

TEST_F(Catalogue, SeedingThatCannotWriteAddsNothingAndSaysSo)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange, undo;
    };
    // The counter case has an empty undo and leaves IdDbf closed, so it has to stay last; a case
    // placed after it would run without the counter table.
    const Case cases[] = {
        {"read-only workstation", [] { core::globals().pnDostup = 2; }, [] { core::globals().pnDostup = 1; }},
        {"counter table closed", [] { core::session().close("IdDbf"); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // These checks are EXPECT, which carries on after a failure, so undo() still runs and
        // pnDostup is back at 1 for the next case.
        EXPECT_FALSE(core::createimagereports());
        EXPECT_EQ(stored().size(), 0);
        // The failure is reported through the return value; no notice is shown to the user.
        EXPECT_TRUE(ui.notices.isEmpty());
        c.undo();
    }
}

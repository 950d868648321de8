/*
 * Holds the seed rows of the column catalogue and adds those that the stored table lacks. The seed
 * arrays are turned by addList into CatalogueRow values, which catalogueRows strings together for
 * all the list codes. createimagereports first checks every row with present, then opens a
 * transaction and passes the missing ones to chkField, which checks again and inserts through
 * NewRecord. All of it works on the shared session, where ImageReports must already be open, and
 * Person too if the birthday column is to follow its real type.
 */
#include "core/startup/ColumnCatalogue.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "engine/Session.h"

namespace core {

using engine::Alias;
using engine::Session;
using engine::Value;

namespace {

const QString kCatalogue = QStringLiteral("ImageReports");
const QString kBirthdayMark = QStringLiteral("*BIRTHDAY"); // the person table decides name and type

// One column of a list in compact form. The position in its array is the order in which the column
// is seeded.
struct Seed
{
    const char* name;
    // A blank appears only in the *BIRTHDAY rows, where addList puts in C or D.
    char type;
    // UTF-8 text, decoded by addList; the source file has to stay in that encoding for the
    // Cyrillic captions to survive.
    const char* caption;
    bool visible;
    int width;
};

// The incoming-material list (cursor VW_Protokol).
const Seed kIncoming[] = {
    {"CCHILDREN", 'C', "*", true, 30},
    {"ONACCOUNT", 'C', "Учет", true, 30},
    {"FIO", 'C', "ФИО", true, 250},
    {"SEX", 'C', "Пол", true, 35},
    {"BIRTHDAY", 'C', "Дата рождения", true, 80},
    {"YEAR", 'N', "Возраст", true, 60},
    {"BIRTHPLACE", 'M', "Место рождения", false, 100},
    {"WORK", 'C', "Место работы/учебы", true, 200},
    {"ADRESS", 'C', "Адрес", true, 200},
    {"DOLVN", 'C', "Должность", false, 100},
    {"QUORVELDATE", 'D', "Д.наруш.", true, 85},
    {"QUORVEL_TIME", 'C', "Время", true, 45},
    {"QUORVELMESTO", 'M', "Место правонарушения", true, 200},
    {"HB_STATYA", 'C', "Статья", true, 80},
    {"QUORVELTEXT", 'M', "Сущность нарушения", false, 200},
    {"HB_PROTOKOLNAME", 'C', "Материал", true, 150},
    {"PROTOKOLDATE", 'D', "Материал д", true, 80},
    {"PROTOKOLNOMER", 'C', "Материал №", true, 50},
    {"KOMISSDATE", 'D', "Комисс.д", true, 80},
    {"KOMISSNOMER", 'C', "Пост.№", true, 80},
    {"HB_RESHENIE", 'C', "Решение комиссии", true, 180},
    {"SUMMA", 'N', "Сум.штрафа", true, 80},
    {"HB_OPLATA", 'C', "Вид оплаты", true, 150},
    {"OPLATADATE", 'D', "Д.оплаты", true, 80},
    {"PHONE", 'C', "Телефон", true, 100},
    {"HB_FROM", 'C', "Поступило из", true, 150},
    {"HB_MAKEFOR", 'C', "Направлено в", true, 150},
    {"KOMISSMAKEFORDATE", 'D', "Дата направления", true, 150},
    {"PROTOKOLCOMM", 'M', "Комментарий материала", false, 100},
    {"DOPDOKUM", 'M', "Прилагаемый материал", false, 100},
    {"BURDEN", 'M', "Отягчающие обстоятельства", false, 100},
    {"SOFTENING", 'M', "Смягчающие обстоятельства", false, 100},
    {"KOMISSOPREDELIL", 'D', "Дата определения комиссии", false, 100},
    {"KOMISSMERA", 'M', "Предлагаемые меры", false, 100},
    {"KOMISSPOSTANOVIL", 'M', "Комиссия постановила", false, 100},
    {"DBEGIN", 'D', "Решение вступает в силу", false, 100},
    {"KOLMIN", 'N', "штраф кол. мин.оплат", false, 100},
    {"NOZARPLATA", 'L', "Нет собственного заработка", false, 100},
    {"COMPLAINTDATE", 'D', "Жалоба (дата)", false, 100},
    {"COMPLAINTOK", 'L', "Жалоба (удовлетворена)", false, 100},
    {"PROTESTDATE", 'D', "Протест (дата)", false, 100},
    {"PROTESTOK", 'L', "Протест (удовлетворен)", false, 100},
    {"PARENTFIO", 'C', "Представитель (ФИО)", false, 100},
    {"PARWORKSCHOOL", 'C', "Представитель (место работы)", false, 100},
    {"PARDOLVN", 'C', "Представитель (должность)", false, 100},
    {"COMMPROTOKOL", 'M', "Комментарий", true, 200},
};

// The adults' list (VW_Adult) and the other offenders' list (VW_Other) have the same rows.
const Seed kAdultsAndOthers[] = {
    {"FIO", 'C', "ФИО", true, 250},
    {"SEX", 'C', "Пол", true, 35},
    {"*BIRTHDAY", ' ', "Дата рождения", true, 80},
    {"ADRESS", 'C', "Адрес", true, 160},
    {"PHONE", 'C', "Телефон", true, 80},
    {"SCHOOL", 'C', "Место учебы", true, 200},
    {"WORK", 'C', "Место работы", true, 200},
    {"DOLVN", 'C', "Должность", true, 150},
    {"CONACCOUNT", 'C', "уч.", true, 30},
    {"DATEACCOUNT1", 'D', "пост.на уч.", true, 85},
    {"DATEACCOUNT2", 'D', "снят с уч.", true, 85},
};

// The minors' list (VW_Children).
const Seed kMinors[] = {
    {"FIO", 'C', "ФИО", true, 300},
    {"SEX", 'C', "Пол", true, 35},
    {"*BIRTHDAY", ' ', "Дата рождения", true, 80},
    {"YEAR", 'N', "Возраст", true, 60},
    {"SCHOOL", 'C', "Место учебы", true, 200},
    {"WORK", 'C', "Место работы", true, 200},
    {"DOLVN", 'C', "Должность", true, 150},
    {"ADRESS", 'C', "Адрес", true, 200},
    {"PHONE", 'C', "Телефон", true, 85},
    {"CONACCOUNT", 'C', "уч.", true, 30},
    {"DATEACCOUNT1", 'D', "пост.на уч.", true, 85},
    {"DATEACCOUNT2", 'D', "снят с уч.", true, 85},
    {"NOMERCARD", 'C', "№ УПК", true, 40},
    {"UCHASTOK", 'C', "уч-к", false, 40},
    {"HB_MEN2", 'C', "Инспектор ПДН", true, 110},
    {"HB_MEN3", 'C', "Участковый инспектор", true, 110},
    {"HB_MEN4", 'C', "Оперуполн.уг.роз.", true, 110},
    {"HB_MEN5", 'C', "Карточку составил", true, 150},
    {"COMMPERSON", 'M', "Комментарий", true, 110},
};

// The offender groups' list (VW_Groups).
const Seed kGroups[] = {
    {"NAME", 'C', "Наименование", true, 250},
    {"COMM", 'C', "Комментарий", true, 310},
};

// The array is taken by reference so that its length N is deduced, and a row added to a seed array
// is picked up without a count to maintain.
template <std::size_t N>
void addList(QVector<CatalogueRow>* out, const QString& type, const Seed (&seeds)[N], bool birthdayIsText)
{
    for (const Seed& s : seeds) {
        // The values follow the field order of CatalogueRow. Its first five fields are all
        // strings, so swapping two of them would compile and store them in the wrong columns.
        CatalogueRow r{type,
                       QString::fromUtf8(s.name),
                       QString(QChar::fromLatin1(s.type)),
                       QString::fromUtf8(s.caption),
                       s.visible ? QStringLiteral("+") : QString(),
                       s.width};
        // With a text birthday the row becomes CBIRTHDAY of type C, otherwise BIRTHDAY of type D.
        // The incoming list names BIRTHDAY outright with type C, so the flag does not touch it.
        if (r.fieldName == kBirthdayMark) {
            r.fieldName = birthdayIsText ? QStringLiteral("CBIRTHDAY") : QStringLiteral("BIRTHDAY");
            r.fieldType = birthdayIsText ? QStringLiteral("C") : QStringLiteral("D");
        }
        out->append(r);
    }
}

// A text as a literal of NewRecord's value list: between single quotes, inner quotes doubled.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// True when a row of the list code and field name is stored; rows marked deleted count, so a
// deleted row is never doubled by a fresh one. `ok` false when the look-up failed.
bool present(Session& s, Alias& catalogue, const QString& type, const QString& field, bool* ok)
{
    // Both sides are trimmed and put in capitals by the same SQL functions, so a stored "fio "
    // matches FIO. Only the table name is pasted into the text; the list code and field name are
    // bound as ?1 and ?2.
    const QString sql =
        QStringLiteral("SELECT count(*) FROM %1 WHERE upper(trim(\"Type\")) = upper(trim(?1)) "
                       "AND upper(trim(\"Field_Name\")) = upper(trim(?2))")
            .arg(catalogue.container()->storageName(catalogue.tableName()));
    // A false result means "absent" only while `ok` is true, so callers must test `ok` before they
    // add a row.
    return s.scalar(sql, {Value::text(type), Value::text(field)}, ok).toInt() > 0;
}

} // namespace

// Just Character and Varchar count as text. Person should be open before the seeding: the answer
// picks the field name, and since rows are matched by name, a different answer at a later start
// would add a second birthday row beside the first.
bool personBirthdayIsText()
{
    Alias* person = session().alias(QStringLiteral("Person"));
    const engine::Field* f = person ? person->schema().find(QStringLiteral("BirthDay")) : nullptr;
    return f && (f->type == engine::FieldType::Character || f->type == engine::FieldType::Varchar);
}

QVector<CatalogueRow> catalogueRows(bool birthdayIsText)
{
    QVector<CatalogueRow> rows;
    addList(&rows, kListIncoming, kIncoming, birthdayIsText);
    addList(&rows, kListAdults, kAdultsAndOthers, birthdayIsText);
    addList(&rows, kListMinors, kMinors, birthdayIsText);
    // The others' list reuses the adults' array under its own list code, so an edit to that array
    // changes both lists.
    addList(&rows, kListOthers, kAdultsAndOthers, birthdayIsText);
    addList(&rows, kListGroups, kGroups, birthdayIsText);
    return rows;
}

bool chkField(const QString& ltcType, const QString& ltcField, const QString& ltcFieldType,
              const QString& ltcCaption, const QString& ltcVisible, double ltnWidth)
{
    Session& s = session();
    Alias* catalogue = s.alias(kCatalogue);
    if (!catalogue) {
        s.setError(QStringLiteral("Таблица %1 не открыта").arg(kCatalogue));
        return false;
    }
    bool ok = false;
    // A row that is found ends the call with success, whatever its caption, visibility or width.
    // Only a look-up that worked and found nothing leads on to the insert.
    if (present(s, *catalogue, ltcType, ltcField, &ok)) return true;
    if (!ok) return false;
    // The order must match the field list given to NewRecord below. The width is rounded and left
    // unquoted, so 84.6 goes in as 85; a finished list looks like 'СПИСОК
    // НС','FIO','C','ФИО','+',300.
    const QString values = QStringList{literal(ltcType),      literal(ltcField.trimmed().toUpper()),
                                       literal(ltcFieldType), literal(ltcCaption),
                                       literal(ltcVisible),   QString::number(qRound64(ltnWidth))}
                               .join(QLatin1Char(','));
    // NewRecord's result is compared with 0, which stands for a record that was not added.
    return NewRecord(kCatalogue, QString(), 0,
                     QStringLiteral("Type,Field_Name,Field_Type,Caption,Visible,Width"), values) != 0;
}

bool createimagereports()
{
    Session& s = session();
    Alias* catalogue = s.alias(kCatalogue);
    if (!catalogue) {
        s.setError(QStringLiteral("Таблица %1 не открыта").arg(kCatalogue));
        return false;
    }
    // Taken before the select below changes the current alias, and held to the end of the function
    // so that every return path restores the caller's selection.
    auto guard = s.guard();
    s.select(catalogue->name());
    const QVector<CatalogueRow> rows = catalogueRows(personBirthdayIsText());
    QVector<CatalogueRow> missing;
    // This first pass only reads. A look-up that fails ends the seeding before anything is
    // written, so an error is not mistaken for a missing row.
    for (const CatalogueRow& r : rows) {
        bool ok = false;
        if (present(s, *catalogue, r.type, r.fieldName, &ok)) continue;
        if (!ok) return false;
        missing.append(r);
    }
    // Comes before the write check on purpose: a complete catalogue counts as success even on a
    // workstation that may not change data, and no transaction is opened for it.
    if (missing.isEmpty()) return true;
    // A workstation that may not change data leaves the catalogue to one that may.
    if (!writeRefusal().isEmpty()) return false;
    // One transaction: either every missing row is added or none is.
    if (!s.begin()) return false;
    for (const CatalogueRow& r : missing) {
        // chkField looks the row up once more inside the transaction, so one that has appeared
        // since the first pass is not added twice.
        if (!chkField(r.type, r.fieldName, r.fieldType, r.caption, r.visible, r.width)) {
            s.rollback();
            return false;
        }
    }
    // After a failed commit the transaction is rolled back, so it is not left open for whatever
    // the session does next.
    if (!s.commitTransaction()) {
        s.rollback();
        return false;
    }
    return true;
}

} // namespace core

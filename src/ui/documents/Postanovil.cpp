// Resolution printing: a template copy per material, or a group resolution with a line per material.
#include "ui/documents/Postanovil.h"

#include "ui/documents/TotalStr.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/OutputRules.h"
#include "office/Records.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace documents {

namespace {

using engine::Value;

// Prints commission resolutions from a word-processor template, either one template copy per
// material or one group document with a line per material. prnPostanovil resolves the template,
// builds the record cursor, opens the field catalogue and walks the rows; materialValues turns the
// current row into placeholder values, which are then put into the document. For the length of a
// run, file-level pointers lead to its caches and to the saved handbook positions, and the helpers
// work without them when they are null. The catalogue has to be open before the first
// materialValues call, since the field family is read once and kept.
const QString kNoTemplate = QStringLiteral("Шаблон не задан");
const QString kLineMarker = QStringLiteral("[Строка для подстановки]");
const QString kDots = QStringLiteral("HB_PostanovilDot");

// The six cases and the suffixes of their placeholders.
struct CaseSuffix {
    const char* suffix;
    const char* letter;
};
const CaseSuffix kCases[] = {{".ИП", "И"}, {".РП", "Р"}, {".ДП", "Д"}, {".ВП", "В"}, {".ТП", "Т"}, {".ПП", "П"}};

// The texts that differ by the offender's sex: male, female, and the neutral text for a sex that
// neither the record nor the name tells.
struct BySex {
    const char* male;
    const char* female;
    const char* neutral;
};
const BySex kAttracted{"привлекался", "привлекалась", "привлекался(-ась)"};
const BySex kNotAttracted{"не привлекался", "не привлекалась", "не привлекался(-ась)"};
const BySex kDiscussed{"обсуждался", "обсуждалась", "обсуждался(-ась)"};
const BySex kNotDiscussed{"не обсуждался", "не обсуждалась", "не обсуждался(-ась)"};
// Used when the material names nobody who appeared; materialValues then leaves the "[Явились]"
// text empty.
const BySex kAbsent{"О дне слушания извещен, не явился, комиссия решила рассмотреть материал в его отсутствие.",
                    "О дне слушания извещена, не явилась, комиссия решила рассмотреть материал в ее отсутствие.",
                    "О дне слушания извещен(а), не явился(-ась), комиссия решила рассмотреть материал в его (ее) "
                    "отсутствие."};
const BySex kNoSign{"Права и обязанности, предусмотренные ст.ст. 24.1, 30.1 КоАП РФ разъяснены, но от подписи в "
                    "административном протоколе отказался.",
                    "Права и обязанности, предусмотренные ст.ст. 24.1, 30.1 КоАП РФ разъяснены, но от подписи в "
                    "административном протоколе отказалась.",
                    "Права и обязанности, предусмотренные ст.ст. 24.1, 30.1 КоАП РФ разъяснены, но от подписи в "
                    "административном протоколе отказался(-ась)."};

// Compares with the capital letters that sexOf returns; any other text, empty included, selects
// the neutral wording.
QString bySex(const BySex& t, const QString& sex)
{
    if (sex == QStringLiteral("М"))
        return QString::fromUtf8(t.male);
    if (sex == QStringLiteral("Ж"))
        return QString::fromUtf8(t.female);
    return QString::fromUtf8(t.neutral);
}

// The fields the field family leaves to the fixed placeholders.
const QSet<QString>& familySkipped()
{
    // Kept in upper case because readFamily compares upper-cased names. Several of these have
    // their own formatting in materialValues: the time becomes hh:mm and a zero fine becomes
    // underscores.
    static const QSet<QString> skipped{"ID",     "FIO",    "IDPERSON", "BIRTHDAY", "QUORVELTIME", "CHILDREN",
                                       "ADRESS", "KOLMIN", "SUMMA",    "ATTRACT1", "ATTRACT2"};
    return skipped;
}

// The offender's sex as the documents use it: "М" or "Ж" from the record, else what the name
// tells, else empty.
QString sexOf(const QString& recorded, const QString& fio)
{
    const QString s = recorded.trimmed().toUpper();
    if (s == QStringLiteral("М") || s == QStringLiteral("Ж"))
        return s;
    return core::getFIOtoSex(fio.trimmed()).trimmed().toUpper();
}

// The handbooks whose row pointers a run moves, put back at its end.
class HandbookRows {
public:
    engine::Value value(const QString& table, double id, const QString& field)
    {
        // The position is noted before the lookup moves it, and only on first use of the table, so
        // later lookups cannot overwrite the original. The key is the alias's own name in upper
        // case, which makes different spellings of a table share one entry. 0 stands for a table
        // that was at its end.
        if (engine::Alias* a = core::session().alias(table); a && !kept_.contains(a->name().toUpper()))
            kept_.insert(a->name().toUpper(), a->eof() ? 0 : a->recNo());
        return core::FromHB(id, table, field);
    }
    // Notes the position of a table without looking anything up in it.
    void keep(const QString& table)
    {
        if (engine::Alias* a = core::session().alias(table); a && !kept_.contains(a->name().toUpper()))
            kept_.insert(a->name().toUpper(), a->eof() ? 0 : a->recNo());
    }
    ~HandbookRows()
    {
        // A stored 0 means there was no row to return to, and that table is left where it is.
        for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
            if (it.value() > 0)
                core::BackRecNo(double(it.value()), it.key());
    }

private:
    QHash<QString, qint64> kept_;
};

// Not owned: points to a local of prnPostanovil and is null outside a run, as are g_lookups and
// g_cache.
HandbookRows* g_handbooks = nullptr;
// The handbook values a run has looked up, by table, key and field.
QHash<QString, engine::Value>* g_lookups = nullptr;

engine::Value fromHB(const QString& table, double id, const QString& field)
{
    // The id is written without decimals, so 12.0 gives "12", and line breaks keep the three parts
    // apart. The field name is used as given, so another letter case makes a separate entry.
    const QString key = table.toUpper() + QLatin1Char('\n') + QString::number(id, 'f', 0) + QLatin1Char('\n') + field;
    if (g_lookups) {
        const auto it = g_lookups->constFind(key);
        if (it != g_lookups->constEnd())
            return *it;
    }
    // Outside a run the handbook is read directly and its position is not put back. Whatever comes
    // back is cached, so an id without a row is also looked up once per run.
    const engine::Value v = g_handbooks ? g_handbooks->value(table, id, field) : core::FromHB(id, table, field);
    if (g_lookups)
        g_lookups->insert(key, v);
    return v;
}

// The table a reference field names: the rest of its name after "Id" when such a table is open,
// else the rest with its digits removed (IdHB_Men2 names HB_Men).
QString referencedTable(const QString& upperName)
{
    // Expects an upper-case name: IDHB_STATYA leads to HB_STATYA, while a bare ID names no table.
    if (!upperName.startsWith(QLatin1String("ID")) || upperName.size() <= 2)
        return {};
    engine::Session& s = core::session();
    const QString rest = upperName.mid(2);
    // The full rest is tried first, so an open table whose own name ends in a digit wins over the
    // shortened name.
    if (engine::Alias* a = s.alias(rest))
        return a->name();
    QString bare = rest;
    bare.remove(QRegularExpression(QStringLiteral("[0-9]")));
    if (bare != rest && !bare.isEmpty())
        if (engine::Alias* a = s.alias(bare))
            return a->name();
    return {};
}

QString trimmedText(const Value& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// hhmm as hh:mm; empty when not set.
QString timeText(const Value& v)
{
    QString digits = trimmedText(v);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // A single or double zero counts as not set, but 000 or 0000 is midnight and prints as 00:00.
    if (digits.isEmpty() || (digits.toInt() == 0 && digits.size() < 3))
        return {};
    // Short values are filled with zeros on the left: 930 becomes 0930 and prints as 09:30, and 5
    // prints as 00:05. Digits after the fourth are dropped.
    if (digits.size() < 4)
        digits = digits.rightJustified(4, QLatin1Char('0'));
    return digits.left(2) + QLatin1Char(':') + digits.mid(2, 2);
}

struct Composition {
    QString predsedatel, sekretar, chlens, prisutstvovali;
};

void putDeclined(office::PendingReplacements& values, const QString& base, const QString& fio, const QString& sex)
{
    // The base ФИО gives "[ФИО.ИП]", "[ФИО.РП]" and so on. An empty name fills all the case
    // placeholders with empty text and is not passed to CaseFIO.
    for (const CaseSuffix& c : kCases)
        putValue(values, QLatin1Char('[') + base + QString::fromUtf8(c.suffix) + QLatin1Char(']'),
                 fio.isEmpty() ? QString()
                               : core::CaseFIO(fio, QString(), QString(), sex, QString::fromUtf8(c.letter)));
}

// What a run reads once and uses for every material: the field family's catalogue, the names of
// the extra attributes and the compositions of the hearing dates met.
struct FamilyField {
    // Name and type are in upper case, the placeholder already has its brackets, and table is
    // empty when the field is not a reference to an open table.
    QString name, type, placeholder, table;
};
struct RunCache {
    // Kept apart from the list, so a catalogue that yields no fields is not read again for each
    // material.
    bool familyRead = false;
    QList<FamilyField> family;
    bool namesRead = false;
    QStringList rekvizitNames;
    // Dates for which no composition was found are stored as well, with empty names.
    QHash<QDate, Komiss> komiss;
};
RunCache* g_cache = nullptr;

// The material's extra attributes: its own values first, then every attribute name empty.
void rekvizitValues(office::PendingReplacements& values, qint64 material)
{
    const QString names = storageOf(QStringLiteral("HB_Rekvizit"));
    if (names.isEmpty())
        return;
    engine::Session& s = core::session();
    auto guard = s.guard();
    const QString rekvizit = storageOf(QStringLiteral("Rekvizit"));
    const QString scratch = QStringLiteral("_qv_rekvizit");
    if (!rekvizit.isEmpty()) {
        // Deleted attribute rows are left out, and the rest come in the order they were stored.
        engine::Alias* own = s.query(QStringLiteral("SELECT h.\"Name\", r.\"Text\" FROM %1 r JOIN %2 h ON h.\"Id\" = "
                                                    "r.\"IdHB_Rekvizit\" WHERE r.\"IdProtokol\" = ? AND r._deleted = 0 "
                                                    "ORDER BY r.rowid")
                                         .arg(rekvizit, names),
                                     scratch, {Value::integer(material)});
        if (own) {
            for (bool ok = own->goTop(); ok && !own->eof(); ok = own->skip(1))
                putValue(values, QLatin1Char('[') + trimmedText(own->field(0)) + QLatin1Char(']'),
                         trimmedText(own->field(1)));
            // Closed here because the query for the names below uses the same scratch cursor.
            s.close(scratch);
        }
    }
    RunCache local;
    // Without a run the names go into a local cache that is dropped on return.
    RunCache& cache = g_cache ? *g_cache : local;
    if (!cache.namesRead) {
        // Set before the query, so a failed read is not tried again during the run.
        cache.namesRead = true;
        if (engine::Alias* all = s.query(QStringLiteral("SELECT \"Name\" FROM %1 ORDER BY rowid").arg(names), scratch)) {
            for (bool ok = all->goTop(); ok && !all->eof(); ok = all->skip(1))
                cache.rekvizitNames << QLatin1Char('[') + trimmedText(all->field(0)) + QLatin1Char(']');
            s.close(scratch);
        }
    }
    // An attribute the material has now stands in the list twice, its own text first and the empty
    // one behind it, so this relies on the earlier entry counting. The empty entry clears the
    // placeholders of attributes the material lacks.
    for (const QString& name : cache.rekvizitNames)
        putValue(values, name, QString());
}

QList<FamilyField> readFamily()
{
    QList<FamilyField> out;
    engine::Session& s = core::session();
    // Gives an empty family when the catalogue cursor has no storage, so openFieldCatalogue has to
    // come first.
    const QString storage = storageOf(kCatalogueCursor);
    if (storage.isEmpty())
        return out;
    auto guard = s.guard();
    const QString scratch = QStringLiteral("_qv_family");
    // Reads the catalogue through a scratch cursor, which leaves the catalogue cursor's own row
    // alone.
    engine::Alias* c = s.query(
        QStringLiteral("SELECT \"Field_Name\", \"Field_Type\", \"Caption\" FROM %1 ORDER BY rowid").arg(storage), scratch);
    if (!c)
        return out;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        FamilyField f;
        f.name = trimmedText(c->field(0)).toUpper();
        if (f.name.isEmpty() || familySkipped().contains(f.name))
            continue;
        f.type = trimmedText(c->field(1)).toUpper();
        f.placeholder = QLatin1Char('[') + trimmedText(c->field(2)) + QLatin1Char(']');
        // The table is resolved once here and not again for each material.
        f.table = referencedTable(f.name);
        out << f;
    }
    s.close(scratch);
    return out;
}

// The field family: every catalogue field by its caption.
void familyValues(office::PendingReplacements& values, engine::Alias* rec)
{
    RunCache local;
    RunCache& cache = g_cache ? *g_cache : local;
    if (!cache.familyRead) {
        cache.family = readFamily();
        cache.familyRead = true;
    }
    for (const FamilyField& f : cache.family) {
        // The catalogue can list fields that the record cursor does not carry.
        if (!rec->has(f.name))
            continue;
        const Value v = rec->field(f.name);
        // The type is tested before the reference, so a date or logical field whose name happens
        // to match a table still prints as a date or as да/нет.
        if (f.type.startsWith(QLatin1Char('D'))) {
            putValue(values, f.placeholder, core::DateLitere(v.toDate()));
        } else if (f.type.startsWith(QLatin1Char('L'))) {
            putValue(values, f.placeholder, v.toBool() ? QStringLiteral("да") : QStringLiteral("нет"));
        } else if (!f.table.isEmpty()) {
            // The field holds the key of the handbook row, and the document shows that row's Name.
            putValue(values, f.placeholder, wordValue(fromHB(f.table, v.toDouble(), QStringLiteral("Name"))));
        } else {
            putValue(values, f.placeholder, wordValue(v));
        }
    }
}

} // namespace

Komiss komissOn(const QDate& date)
{
    Komiss k;
    const QString storage = storageOf(QStringLiteral("HB_Komiss"));
    // An invalid date or a missing table gives a composition with found false and empty names.
    if (!date.isValid() || storage.isEmpty())
        return k;
    engine::Session& s = core::session();
    auto guard = s.guard();
    const QString scratch = QStringLiteral("_qv_komiss");
    // Picks the composition with the latest start not after the date. With starts on 1 January and
    // 1 March, a hearing on 15 February takes the January one and a hearing on 1 March already
    // takes the March one. Of two with the same start the later stored row wins; rows without a
    // start date are ignored.
    engine::Alias* c = s.query(QStringLiteral("SELECT \"Predsedatel\", \"Sekretar\", \"Chlens\", \"Prisutstvovali\" "
                                              "FROM %1 WHERE _deleted = 0 AND coalesce(\"DateBeg\", '') <> '' AND "
                                              "\"DateBeg\" <= ? ORDER BY \"DateBeg\" DESC, rowid DESC LIMIT 1")
                                   .arg(storage),
                               scratch, {Value::date(date)});
    if (!c)
        return k;
    if (c->goTop() && !c->eof()) {
        k.found = true;
        k.predsedatel = trimmedText(c->field(0));
        k.sekretar = trimmedText(c->field(1));
        k.chlens = trimmedText(c->field(2));
        k.prisutstvovali = trimmedText(c->field(3));
    }
    s.close(scratch);
    return k;
}

void komissValues(office::PendingReplacements& values, const QDate& date)
{
    Komiss k;
    if (g_cache && g_cache->komiss.contains(date)) {
        k = g_cache->komiss.value(date);
    } else {
        k = komissOn(date);
        if (g_cache)
            g_cache->komiss.insert(date, k);
    }
    // All four are queued even when nothing was found, so the placeholders give way to empty text.
    putValue(values, QStringLiteral("[Председатель]"), k.predsedatel);
    putValue(values, QStringLiteral("[Секретарь]"), k.sekretar);
    putValue(values, QStringLiteral("[Члены комиссии]"), k.chlens);
    putValue(values, QStringLiteral("[Присутствовали]"), k.prisutstvovali);
}

bool prnKomiss()
{
    engine::Alias* rec = core::session().alias(kRecordCursor);
    // Needs a record cursor standing on a real row with a KomissDate field; otherwise nothing is
    // replaced.
    if (!rec || rec->eof() || rec->bof() || !rec->has(QStringLiteral("KomissDate")))
        return false;
    office::PendingReplacements values;
    komissValues(values, rec->field(QStringLiteral("KomissDate")).toDate());
    bool ok = true;
    // The replacement stands before "&& ok", so one failure does not keep the remaining
    // placeholders from being tried.
    for (const office::Replacement& r : values.list())
        ok = office::WordReplace(r.placeholder, r.value) && ok;
    return ok;
}

bool buildMaterialList(const QList<qint64>& ids, const QString& cursor)
{
    engine::Session& s = core::session();
    engine::Alias* protokol = s.alias(QStringLiteral("Protokol"));
    engine::Alias* person = s.alias(QStringLiteral("Person"));
    if (!protokol || !person)
        return false;
    // The material's Id goes in under two names: as IdProtokol and as the plain Id, which would
    // otherwise be ambiguous between the tables.
    QStringList columns{QStringLiteral("p.\"Id\" AS \"IdProtokol\""), QStringLiteral("pe.\"Children\" AS \"Childr\""),
                        QStringLiteral("p.\"Id\" AS \"Id\"")};
    // Names already given out, in upper case. The parent names are reserved here because their
    // columns are added after both tables.
    QSet<QString> taken{QStringLiteral("IDPROTOKOL"), QStringLiteral("CHILDR"), QStringLiteral("ID"),
                        QStringLiteral("PARENTFIO"), QStringLiteral("PARENTBIRTHDAY")};
    engine::Schema hints;
    const auto add = [&](const QString& table, const engine::Schema& schema) {
        // Each field adds its column and its type hint together, and a name that is already taken
        // is skipped. Person goes first, so a field both tables carry comes from Person unless it
        // is reserved above.
        for (const engine::Field& f : schema.fields())
            if (!f.name.startsWith(QLatin1Char('_')) && !taken.contains(f.name.toUpper())) {
                taken.insert(f.name.toUpper());
                columns << QStringLiteral("%1.\"%2\" AS \"%2\"").arg(table, f.name);
                hints.append(f);
            }
    };
    // Of the fields both tables carry, the material's Id and the offender's kind are read.
    add(QStringLiteral("pe"), person->schema());
    add(QStringLiteral("p"), protokol->schema());
    columns << QStringLiteral("trim(coalesce(par.\"FIO\", '')) AS \"ParentFIO\"")
            << QStringLiteral("par.\"BirthDay\" AS \"ParentBirthDay\"");
    // The renamed and computed columns are not covered by the loop over the table fields, so they
    // get their hints by hand.
    hints.append(engine::Field::make(QStringLiteral("IdProtokol"), engine::FieldType::Integer));
    hints.append(engine::Field::make(QStringLiteral("Childr"), engine::FieldType::Numeric, 1));
    hints.append(engine::Field::make(QStringLiteral("Id"), engine::FieldType::Integer));
    hints.append(engine::Field::make(QStringLiteral("ParentFIO"), engine::FieldType::Character, 150));
    // Copies the definition of BirthDay under the new name, so the parent's birthday is typed like
    // the offender's.
    if (const engine::Field* birth = person->schema().find(QStringLiteral("BirthDay"))) {
        engine::Field f = *birth;
        f.name = QStringLiteral("ParentBirthDay");
        hints.append(f);
    }
    QStringList rows;
    QVector<Value> params;
    // The position keeps the caller's order: ids 9, 4 become (1, ?), (2, ?) and ORDER BY ids.pos
    // returns 9 before 4. A repeated id gives a repeated row.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        rows << QStringLiteral("(%1, ?)").arg(i + 1);
        params << Value::integer(ids[i]);
    }
    // VALUES cannot be empty; id 0 is expected to match no material.
    if (rows.isEmpty())
        rows << QStringLiteral("(1, 0)");
    // The material itself must exist, but a missing offender or representative keeps the row, with
    // nulls in their columns. An IdParent of 0 or null counts as no representative.
    const QString sql =
        QStringLiteral("WITH ids(pos, id) AS (VALUES %1) SELECT %2 FROM ids JOIN %3 p ON p.\"Id\" = ids.id "
                       "LEFT JOIN %4 pe ON pe.\"Id\" = p.\"IdPerson\" "
                       "LEFT JOIN %4 par ON par.\"Id\" = p.\"IdParent\" AND coalesce(p.\"IdParent\", 0) <> 0 "
                       "ORDER BY ids.pos")
            .arg(rows.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), storageOf(QStringLiteral("Protokol")),
                 storageOf(QStringLiteral("Person")));
    auto guard = s.guard();
    return s.query(sql, cursor, params, hints) != nullptr;
}

void materialValues(office::PendingReplacements& out, int row, const QString& line)
{
    engine::Alias* rec = core::session().alias(kRecordCursor);
    if (!rec || rec->eof())
        return;
    const auto text = [rec](const char* field) { return trimmedText(rec->field(QString::fromLatin1(field))); };
    const auto number = [rec](const char* field) { return rec->field(QString::fromLatin1(field)).toDouble(); };
    // The composition, work places and addresses are taken as of the hearing, not as of the day of
    // printing.
    const QDate hearing = rec->field(QStringLiteral("KomissDate")).toDate();
    const double person = number("IdPerson"), parent = number("IdParent");
    const QString fio = text("FIO");
    const QString sex = sexOf(text("Sex"), fio);
    const QString parentFio = text("ParentFIO");

    office::PendingReplacements values;
    komissValues(values, hearing);
    putValue(values, QStringLiteral("[Дата печати]"), core::DateLitere(QDate::currentDate()));
    const int kind = int(number("Childr"));
    putValue(values, QStringLiteral("[н/с-взрослый]"),
             kind == 1 ? QStringLiteral("несовершеннолетнего") : kind == 2 ? QStringLiteral("родителя") : QString());
    putDeclined(values, QStringLiteral("ФИО"), fio, sex);
    putValue(values, QStringLiteral("[ФИО]"), fio);
    const PersonOnDate offender(qint64(person), hearing), representative(qint64(parent), hearing);
    putValue(values, QStringLiteral("[Место работы]"), offender.emp(QStringLiteral("Work")).trimmed());
    putValue(values, QStringLiteral("[Место учебы]"), offender.emp(QStringLiteral("School")).trimmed());
    putValue(values, QStringLiteral("[Должность]"), offender.emp(QStringLiteral("Dolvn")).trimmed());
    // No sex is passed because the cursor carries only the representative's name and birthday; the
    // offender's sex must not be used here.
    putDeclined(values, QStringLiteral("Представитель"), parentFio, QString());
    putValue(values, QStringLiteral("[Представитель.д. рождения]"),
             parentFio.isEmpty() ? QString() : core::birthDayText(rec->field(QStringLiteral("ParentBirthDay"))));
    // The representative, not the offender.
    putValue(values, QStringLiteral("[Представитель]"), parentFio);
    putValue(values, QStringLiteral("[Место работы представителя]"), representative.emp(QStringLiteral("Work")).trimmed());
    putValue(values, QStringLiteral("[Место учебы представителя]"), representative.emp(QStringLiteral("School")).trimmed());
    putValue(values, QStringLiteral("[Адрес представителя]"), representative.adress().trimmed());
    // Falls back to the offender's own name when the material names no child. The sex is left
    // empty, since the name may not be the offender's.
    const QString child = text("FIOChildren");
    putDeclined(values, QStringLiteral("ФИО сына/дочери"), child.isEmpty() ? fio : child, QString());
    putValue(values, QStringLiteral("[д. рождения]"), core::birthDayText(rec->field(QStringLiteral("BirthDay"))));
    putValue(values, QStringLiteral("[Время правонарушения]"), timeText(rec->field(QStringLiteral("QuorvelTime"))));

    putAddress(values, offender, hearing);
    const double kolMin = number("KolMin"), summa = number("Summa");
    // A zero amount prints underscores, leaving a blank in the text instead of a 0; the fine below
    // does the same.
    putValue(values, QStringLiteral("[штраф кол. мин.оплат]"),
             kolMin == 0 ? QStringLiteral("___") : engine::formatNumber(kolMin, -1));
    putValue(values, QStringLiteral("[Сумма штрафа]"),
             summa == 0 ? QStringLiteral("____________") : engine::formatNumber(summa, 2).trimmed());
    putValue(values, QStringLiteral("[Статья (расшифровка)]"),
             wordValue(fromHB(QStringLiteral("HB_Statya"), number("IdHB_Statya"), QStringLiteral("Description"))));
    // This text decides between two placeholders: "[Явились]" is filled when somebody is named and
    // "[не явились]" when nobody is, never both.
    const QString appear = text("Appear");
    putValue(values, QStringLiteral("[Явились]"),
             appear.isEmpty() ? QString() : QStringLiteral("Присутствовали: ") + appear + QLatin1Char('.'));
    const bool attract1 = rec->field(QStringLiteral("Attract1")).toBool();
    const bool attract2 = rec->field(QStringLiteral("Attract2")).toBool();
    putValue(values, QStringLiteral("[Ранее привлекался]"), bySex(attract1 ? kAttracted : kNotAttracted, sex));
    putValue(values, QStringLiteral("[Ранее обсуждался]"), bySex(attract2 ? kDiscussed : kNotDiscussed, sex));
    putValue(values, QStringLiteral("[не явились]"), appear.isEmpty() ? bySex(kAbsent, sex) : QString());
    putValue(values, QStringLiteral("[подпись в протоколе]"),
             rec->field(QStringLiteral("NoSign")).toBool() ? bySex(kNoSign, sex) : QString());

    // The family and the extra attributes are queued behind the fixed placeholders, so a caption
    // that repeats a fixed name comes after it.
    familyValues(values, rec);
    rekvizitValues(values, rec->field(QStringLiteral("IdProtokol")).toInt());

    // The line of a group resolution goes in filled with this material's values: the text put in
    // is not searched again.
    putValue(out, QStringLiteral("[Строка для подстановки%1]").arg(row), office::replaceAllOnce(line, values.list()));
    // The numbered line was added to out before these, and the group branch of prnPostanovil
    // depends on it being the first entry.
    for (const office::Replacement& r : values.list())
        out.add(r.placeholder, r.value);
}

bool prnPostanovil(const QVariant& ltcListId, const QVariant& ltnDot, const QString& ltcGroup)
{
    engine::Session& s = core::session();
    auto guard = s.guard();
    // The order of these locals matters. They are destroyed in reverse: Done clears the pointers
    // first, then the caches go, then the handbook rows are put back while the guard is still
    // held.
    HandbookRows handbooks;
    // Noted up front, whether or not a lookup through fromHB touches this table during the run.
    handbooks.keep(QStringLiteral("HB_Reshenie"));
    g_handbooks = &handbooks;
    RunCache cache;
    g_cache = &cache;
    QHash<QString, engine::Value> lookups;
    g_lookups = &lookups;
    struct Done {
        ~Done()
        {
            g_handbooks = nullptr;
            g_cache = nullptr;
            g_lookups = nullptr;
            engine::Session& session = core::session();
            for (const QString& c : {kRecordCursor, kCatalogueCursor})
                if (session.isOpen(c))
                    session.close(c);
        }
    } done;

    QString templ, line;
    // A number is the Id of a row in HB_PostanovilDot, which gives the template and the line text;
    // anything else is taken as the template path, and the line then stays empty.
    if (office::isNumber(ltnDot)) {
        const QString storage = storageOf(kDots);
        if (!storage.isEmpty()) {
            const QString scratch = QStringLiteral("_qv_dot");
            if (engine::Alias* dot = s.query(QStringLiteral("SELECT \"Word\", \"Str\" FROM %1 WHERE \"Id\" = ? AND "
                                                            "_deleted = 0 LIMIT 1")
                                                 .arg(storage),
                                             scratch, {Value::integer(qint64(ltnDot.toDouble()))})) {
                if (dot->goTop() && !dot->eof()) {
                    templ = trimmedText(dot->field(0));
                    // Not trimmed yet, because the line breaks are unified first.
                    line = dot->field(1).isNull() ? QString() : dot->field(1).toString();
                }
                s.close(scratch);
            }
        }
    } else {
        templ = ltnDot.toString().trimmed();
    }
    // A single carriage return is also what joins the lines of a group resolution below.
    line.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    // Breaks at either end would leave blank paragraphs between the joined lines.
    line = line.trimmed();

    if (!buildMaterialList(idList(ltcListId)))
        return false;
    // Also reached when the number matches no row or a deleted one.
    if (templ.isEmpty()) {
        core::ui().message(kNoTemplate, QString(), core::Icon::Information);
        return false;
    }
    if (!office::WordCreate(templ))
        return false;
    // Must come before the first materialValues call: the family is cached even when it is empty,
    // so opening the catalogue later would have no effect in this run.
    openFieldCatalogue({QStringLiteral("Protokol"), QStringLiteral("Person")});

    engine::Alias* rec = s.alias(kRecordCursor);
    // Any text that is not blank selects the group form; its content is not used otherwise.
    const bool group = !ltcGroup.trimmed().isEmpty();
    bool ok = true;
    if (group) {
        // One pass over the whole document: the marker becomes a line per material, each line
        // already filled with its own material, and the rest takes the first material's values.
        office::PendingReplacements first;
        QStringList lines;
        QList<office::Replacement> numbered;
        int n = 0;
        for (bool more = rec->goTop(); more && !rec->eof(); more = rec->skip(1)) {
            office::PendingReplacements values;
            materialValues(values, ++n, line);
            // Relies on materialValues putting the numbered line first in its list.
            lines << values.list().first().value;
            numbered << values.list().first();
            if (n == 1)
                first = values;
        }
        // Three materials turn the marker into three paragraphs. With no materials the marker is
        // left as it is.
        if (!lines.isEmpty())
            ok = office::WordReplace(kLineMarker, lines.join(QLatin1Char('\r'))) && ok;
        // A template may also place the lines one by one: the second material's line goes to
        // "[Строка для подстановки2]".
        for (const office::Replacement& r : numbered)
            ok = office::WordReplace(r.placeholder, r.value) && ok;
        for (const office::Replacement& r : first.list())
            ok = office::WordReplace(r.placeholder, r.value) && ok;
    } else {
        // A fresh copy of the template per material, each filled inside its own range.
        int n = 0;
        // Unlike the group branch this stops at the first failure, since a copy that could not be
        // added or filled makes the document unusable.
        for (bool more = rec->goTop(); more && !rec->eof() && ok; more = rec->skip(1)) {
            office::PendingReplacements values;
            materialValues(values, ++n, line);
            // WordCreate has already made the first copy, so one is appended from the second
            // material on.
            if (n > 1)
                ok = office::WordAppendCopy();
            // Skipped when the append failed; otherwise this material's values would go into the
            // previous copy.
            ok = ok && office::WordFillCopy(values);
        }
    }
    if (!ok) {
        // A document the office could not fill is not shown half made.
        office::WordPrint(0, QStringLiteral("Discard"));
        return false;
    }
    return showWordDocument();
}

} // namespace documents

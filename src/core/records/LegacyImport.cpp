/*
 * Replaces persons, their histories and several handbooks with rows built from an older data set:
 * DBF tables in `importLegacy`, two Excel sheets in `importZrl`. Both check their tables, read the
 * sources, ask and make an archive, and then mark the old rows deleted and append the new ones in
 * a single transaction. Inside it handbooks come first, because their new keys go into the other
 * rows, and person rows are written after the addresses and employment, whose values they copy.
 * The shared `Import` object carries the result, and a step that fails stores its error there and
 * returns false up to `complete`.
 */
#include "core/records/LegacyImport.h"

#include "core/Archive.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/text/CaseFIO.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <cmath>

namespace core::records {

using engine::Alias;
using engine::Session;
using engine::Value;

namespace {

// A table name with the caption that the question before the import shows for it.
struct Replaced
{
    const char* table;
    const char* caption;
};

// The single list behind the question, the check that tables are open, the clearing and the final
// refresh. A table that `importLegacy` writes must stand here, or its old rows would stay beside
// the new ones.
const Replaced kLegacyTables[] = {
    {"Person", "Правонарушители"},
    {"Protokol", "Входящий материал"},
    {"Adress", "Адреса"},
    {"Employment", "Места учебы и работы"},
    {"AdultChildren", "Родители несовершеннолетних"},
    {"HB_Reshenie", "Решения комиссии"},
    {"HB_School", "Места учебы"},
    {"HB_Organ", "Органы"},
    {"HB_Statya", "Статьи"},
    {"HB_Street", "Улицы"},
    {"HB_Work", "Места работы"},
};

// Unlike the list above, this one leaves the decision, organ, article and street handbooks alone
// and replaces `HB_Men`. `Protokol` and `AdultChildren` are cleared without getting new rows,
// since the sheets hold none for them and their old rows refer to persons that are cleared too.
const Replaced kZrlTables[] = {
    {"Person", "Правонарушители"},
    {"Protokol", "Входящий материал"},
    {"Adress", "Адреса"},
    {"Employment", "Места учебы и работы"},
    {"AdultChildren", "Родители несовершеннолетних"},
    {"HB_School", "Места учебы"},
    {"HB_Men", "Должностные лица ОВД"},
    {"HB_Work", "Места работы"},
};

template <size_t N> QStringList describe(const Replaced (&tables)[N])
{
    QStringList out;
    for (const Replaced& r : tables)
        out << QString::fromUtf8(r.caption) + QStringLiteral(" (") + QString::fromLatin1(r.table) +
                   QLatin1Char(')');
    return out;
}

template <size_t N> QStringList names(const Replaced (&tables)[N])
{
    QStringList out;
    for (const Replaced& r : tables)
        out << QString::fromLatin1(r.table);
    return out;
}

QString storage(const Alias* a)
{
    return a->container()->storageName(a->tableName());
}

using Transaction = Session::Transaction;

// Rows for one table, each begun with the typed empty values of its columns, written at once.
class Rows
{
  public:
    explicit Rows(Alias* a) : a_(a) {}
    // A new row with the given fields; false with `error` when a value does not fit its column.
    bool add(const QVector<QPair<QString, Value>>& values, QString* error)
    {
        const engine::Schema& s = a_->schema();
        QVector<Value> row;
        row.reserve(s.size());
        for (int i = 0; i < s.size(); ++i)
            row.append(Value::emptyOf(s.at(i).type));
        for (const auto& [name, v] : values) {
            const int i = s.indexOf(name);
            if (i < 0) continue; // a column this table's image does not have
            Value fit;
            if (!s.at(i).coerce(v, &fit, error)) {
                if (error) *error = a_->tableName() + QLatin1Char('.') + name + QStringLiteral(": ") + *error;
                return false;
            }
            row[i] = fit;
        }
        // Reached only when all the values fit, so a failed `add` leaves the gathered rows as they
        // were.
        rows_.append(row);
        return true;
    }
    // Succeeds without touching the table when no row was gathered. A successful write empties the
    // list, so a caller that reports the number of rows must read `size` before calling this.
    bool write(QString* error)
    {
        if (rows_.isEmpty()) return true;
        if (!a_->appendRows(rows_)) {
            if (error) *error = a_->lastError();
            return false;
        }
        rows_.clear();
        return true;
    }
    int size() const { return int(rows_.size()); }

  private:
    Alias* a_;
    QVector<QVector<Value>> rows_;
};

// A source table read whole: its rows not marked deleted, fields by name.
struct Source
{
    QHash<QString, int> columns; // upper-cased name -> index
    QVector<engine::dbf::DbfRow> rows;
    // An unknown column gives an invalid QVariant, which `textOf` turns into an empty text and
    // `dateOf` into an invalid date. A source that lacks the column is thus read as if the field
    // were blank.
    QVariant value(int row, const char* field) const
    {
        const int i = columns.value(QString::fromLatin1(field).toUpper(), -1);
        return i >= 0 && i < rows.at(row).size() ? rows.at(row).at(i) : QVariant();
    }
    int size() const { return int(rows.size()); }
};

bool readSource(const QString& folder, const QString& name, Source* out, QString* error)
{
    const QString path = resolveCase(QDir(folder).filePath(name + QStringLiteral(".dbf")));
    engine::dbf::DbfTable t;
    if (!QFileInfo(path).isFile() || !t.open(path, true)) {
        *error = QStringLiteral("Нет таблицы ") + name + QStringLiteral(" в папке ") + folder +
                 (t.errorString().isEmpty() ? QString() : QStringLiteral(": ") + t.errorString());
        return false;
    }
    // The older set was kept under DOS; a file without a code-page mark holds DOS text.
    if (t.codePage() == 0) t.setTextCodePage(866);
    for (int i = 0; i < t.fields().size(); ++i)
        out->columns.insert(t.fields().at(i).name.toUpper(), i);
    for (qint64 r = 0; r < t.recordCount(); ++r) {
        engine::dbf::DbfRow row;
        bool deleted = false;
        // One unreadable row fails the whole source. The sources are read before the question and
        // the archive, so the import then ends with nothing changed.
        if (!t.read(r, row, &deleted)) {
            *error = name + QStringLiteral(": ") + t.errorString();
            return false;
        }
        if (!deleted) out->rows.append(row);
    }
    return true;
}

// A source value as text: numbers without needless decimals, dates with points, outer blanks gone.
QString textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    // Codes are matched as texts, so a numeric 12.0 has to become "12" to meet a code kept as
    // text. Below 1e15 a double still holds whole numbers exactly and the cast to qint64 cannot
    // overflow.
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'f', -1);
    }
    case QMetaType::QDate:
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // A logical field gives the same "1" and "0" as a numeric one, the values that the tests on
    // kind and type compare with.
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString().trimmed();
    }
}

// A date given as a date, as text with points ("05.03.2001") or as eight digits ("05032001").
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Blanks inside the text go too, so "05. 03. 2001" reads like "05.03.2001".
    QString t = textOf(v);
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return QDate();
    // "05.03.01" also has eight characters; the test for a point keeps it away from the ddMMyyyy
    // reading. Eight characters that do not form a date in this way still go to the general parser
    // below.
    if (t.size() == 8 && !t.contains(QLatin1Char('.'))) {
        const QDate d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
        if (d.isValid()) return d;
    }
    QDate d;
    if (engine::parseDate(t, &d)) return d;
    return QDate();
}

// A text that does not parse as a number counts as 0.
double numberOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    double d = 0;
    return engine::parseNumber(textOf(v), &d) ? d : 0;
}

// Blank parts are dropped before joining, so a missing patronymic leaves no trailing blank and a
// missing first name no double one.
QString fio(const QString& surname, const QString& name, const QString& patronymic)
{
    QStringList parts;
    for (const QString& p : {surname.trimmed(), name.trimmed(), patronymic.trimmed()})
        if (!p.isEmpty()) parts << p;
    return parts.join(QLatin1Char(' '));
}

// "ул. ленина" -> "Ул. Ленина": every word begins with a capital, the rest small.
QString proper(const QString& text)
{
    QString out = text.trimmed().toLower();
    bool start = true;
    for (QChar& c : out) {
        // Only a blank begins a new word: "ул. ленина" becomes "Ул. Ленина", but "ул.ленина"
        // becomes "Ул.ленина".
        if (c == QLatin1Char(' ')) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

// Used for the address copy of persons read from the sheets. Blank parts vanish, so a person
// without a flat gets the town, street and house with single blanks between them.
QString joined(const QStringList& parts)
{
    QStringList out;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) out << p.trimmed();
    return out.join(QLatin1Char(' '));
}

// The shared frame of both imports: the tables, the question, the archive, the transaction.
class Import
{
  public:
    // `steps` must equal the number of `step` calls in a complete run. Both imports pass 8: one
    // for the archive, six inside `run` and one before the commit. A new `step` call needs a
    // higher number, or the progress would pass its total.
    Import(const QStringList& tables, const ImportProgress& progress, int steps)
        : tables_(tables), progress_(progress), steps_(steps)
    {
    }

    LegacyImportResult result;

    // Returns false so that a caller can leave with `return fail(...)`. The text goes into the
    // result and also becomes the session's error.
    bool fail(const QString& error)
    {
        result.error = error;
        session().setError(error);
        return false;
    }

    Alias* table(const QString& name) const { return session().alias(name); }

    // Every table open, writes allowed.
    bool ready()
    {
        for (const QString& t : tables_)
            if (!table(t)) return fail(QStringLiteral("Таблица ") + t + QStringLiteral(" не открыта"));
        const QString refusal = writeRefusal();
        if (!refusal.isEmpty()) return fail(refusal);
        // Pending edits are stored before the archive is made, so the archive holds them and none
        // is left to be written among the new rows later.
        for (const QString& t : tables_)
            if (!UpdateRecord(*table(t))) return fail(QStringLiteral("Не сохранены изменения таблицы ") + t);
        return true;
    }

    // The question, then the archive; false when either stops the import.
    bool confirmAndArchive(const QString& question)
    {
        if (!ui().question(question, kImportTitle, Icon::Question, true)) {
            result.refused = true;
            return fail(QStringLiteral("Импорт отменен"));
        }
        if (!step(QStringLiteral("Архивация данных..."))) return false;
        const QString root = globals().pcPath;
        // The archive comes before the transaction and before the first change. When it cannot be
        // made the import ends here, because the archive is what the replaced data could be
        // brought back from.
        const ArchiveResult a = makeArchive(root, root);
        if (!a.ok) return fail(QStringLiteral("Архив данных не сделан, импорт не выполнен: ") + a.error);
        result.archive = a.path;
        return true;
    }

    // The counter goes up first, so the first notice is number 1. A false answer from the progress
    // sets `cancelled` and makes the caller return false, so the commit is not reached.
    bool step(const QString& notice)
    {
        ++done_;
        if (progress_ && !progress_(done_, steps_, notice)) {
            result.cancelled = true;
            return fail(QStringLiteral("Импорт прерван"));
        }
        return true;
    }

    // Marks every row of the tables deleted.
    bool clear(const QStringList& tables)
    {
        // The old rows stay in the stored tables with their keys and are only marked. The new rows
        // take their keys from the counter, so the two sets do not share keys.
        for (const QString& t : tables)
            if (!session().execute(
                    QStringLiteral("UPDATE %1 SET _deleted = 1 WHERE _deleted = 0").arg(storage(table(t)))))
                return fail(session().lastError());
        return true;
    }

    // `count` new keys of a table through the key counter; the first, or 0 after a failure.
    qint64 keys(const QString& t, qint64 count)
    {
        // Callers take 0 as a failure, so an empty set must give something else. The 1 is not used
        // as a key, as there is no row to carry it.
        if (count <= 0) return 1;
        const qint64 first = reserveKeys(t, count);
        if (first == 0) fail(QStringLiteral("Не получены новые коды таблицы ") + t);
        return first;
    }

    // The last notice, once everything is written.
    void finish()
    {
        // The answer is ignored, because after the commit there is nothing left to stop.
        if (progress_) progress_(steps_, steps_, kImportDone);
    }

    // The import's rows built by `run`, then written in the transaction `tx`: the result.
    template <typename Run> LegacyImportResult complete(Run& run, Transaction& tx)
    {
        // Leaving here keeps `ran` false, with the reason already put into `result` by `fail`. The
        // transaction belongs to the caller and ends there without a commit.
        if (!run() || !step(QStringLiteral("Запись..."))) return result;
        if (!tx.commit()) {
            fail(session().lastError());
            return result;
        }
        refresh();
        result.ran = true;
        finish();
        return result;
    }

    // After the commit: the aliases see the new rows.
    void refresh()
    {
        // The rows on which the aliases stood are now marked deleted, so each alias is refreshed
        // and moved to its first row. Doing this before the commit would show rows that could
        // still be undone.
        session().bump();
        for (const QString& t : tables_)
            if (Alias* a = table(t)) {
                a->refresh();
                a->goTop();
            }
    }

  private:
    QStringList tables_;
    ImportProgress progress_;
    int steps_ = 0;
    int done_ = 0;
};

// A handbook filled from its source: source code -> new key.
bool importHandbook(Import& im, const Source& src, const QString& table, const QString& town, bool streets,
                    QHash<QString, qint64>* keys, QHash<qint64, QString>* namesByKey)
{
    Alias* a = im.table(table);
    // Source row r gets the key first + r: with first = 40, rows 0, 1 and 2 get 40, 41 and 42. An
    // empty source is no failure, since `keys` gives 1 for it.
    const qint64 first = im.keys(table, src.size());
    if (first == 0) return false;
    Rows rows(a);
    QString error;
    for (int r = 0; r < src.size(); ++r) {
        const QString code = textOf(src.value(r, "kod"));
        QString name = textOf(src.value(r, "name"));
        if (streets) name = proper(name);
        const qint64 id = first + r;
        QVector<QPair<QString, Value>> v{{QStringLiteral("Id"), Value::integer(id)},
                                         {QStringLiteral("Name"), Value::text(name)}};
        // The town goes to street rows only; when it is blank the column keeps its empty value.
        if (streets && !town.isEmpty()) v.append({QStringLiteral("Town"), Value::text(town)});
        if (!rows.add(v, &error)) return im.fail(error);
        // Of several rows with one code, the first gives the key that references lead to, though
        // each row is still written. An empty code gets no entry, so a blank reference leads to 0
        // and not to some nameless row.
        if (!code.isEmpty() && !keys->contains(code)) keys->insert(code, id);
        // Asked for by the streets alone, because an address row stores the street's name and not
        // its key.
        if (namesByKey) namesByKey->insert(id, name);
    }
    im.result.handbookRows += rows.size();
    // `fail` returns false, so the expression is true only after a successful write; the other
    // writers end in the same way.
    return rows.write(&error) || im.fail(error);
}

} // namespace

QStringList legacyReplacedTables()
{
    return describe(kLegacyTables);
}

QStringList zrlReplacedTables()
{
    return describe(kZrlTables);
}

QString legacyQuestion(const QString& folder, const QStringList& tables)
{
    return QStringLiteral("Импорт из ") + QDir::toNativeSeparators(folder) +
           QStringLiteral(" заменит все записи таблиц:\n") + tables.join(QStringLiteral(",\n")) +
           QStringLiteral(".\nПеред импортом будет сделан архив данных. Продолжить?");
}

// The sources refer to each other by code, and each code is exchanged for a new key through a map
// filled when its table is read. A handbook code that is not found becomes 0 in the new row, while
// a link row whose person is not found is left out and counted in `skipped`. The whole conversion
// stands in `run`, which `complete` calls and commits only when it returns true.
LegacyImportResult importLegacy(const QString& folder, const QString& town, const ImportProgress& progress)
{
    Import im(names(kLegacyTables), progress, 8);
    if (!im.ready()) return im.result;

    // Every source is read before anything is asked or changed.
    const char* sourceNames[] = {"S_Resh",   "S_Sch",   "S_Org",    "S_St",   "S_Ul",
                                 "S_Work",   "Roditel", "Nesover",  "Doc",    "SVZ_Addr",
                                 "SVZ_Work", "SVZ_Sch", "SVZ_Prix", "SVZ_Rod"};
    QHash<QString, Source> src;
    // A missing or unreadable source ends the import at once, even if it would have given only
    // links or a handbook.
    for (const char* n : sourceNames) {
        Source s;
        QString error;
        if (!readSource(folder, QString::fromLatin1(n), &s, &error)) {
            im.fail(error);
            return im.result;
        }
        src.insert(QString::fromLatin1(n), s);
    }
    if (!im.confirmAndArchive(legacyQuestion(folder, legacyReplacedTables()))) return im.result;

    Session& s = session();
    auto guard = s.guard();
    Transaction tx(s);
    if (!tx.isOpen()) {
        im.fail(s.lastError());
        return im.result;
    }
    const auto run = [&]() -> bool {
        if (!im.step(QStringLiteral("Справочники..."))) return false;
        // The clearing is part of the transaction, so the old rows come back when a later step
        // fails.
        if (!im.clear(names(kLegacyTables))) return false;
        QHash<QString, qint64> reshenie, school, organ, statya, street, work;
        QHash<qint64, QString> streetNames;
        if (!importHandbook(im, src[QStringLiteral("S_Resh")], QStringLiteral("HB_Reshenie"), town, false,
                            &reshenie, nullptr) ||
            !importHandbook(im, src[QStringLiteral("S_Sch")], QStringLiteral("HB_School"), town, false,
                            &school, nullptr) ||
            !importHandbook(im, src[QStringLiteral("S_Org")], QStringLiteral("HB_Organ"), town, false, &organ,
                            nullptr) ||
            !importHandbook(im, src[QStringLiteral("S_St")], QStringLiteral("HB_Statya"), town, false,
                            &statya, nullptr) ||
            !importHandbook(im, src[QStringLiteral("S_Ul")], QStringLiteral("HB_Street"), town, true, &street,
                            &streetNames) ||
            !importHandbook(im, src[QStringLiteral("S_Work")], QStringLiteral("HB_Work"), town, false, &work,
                            nullptr))
            return false;

        // Persons: parents, then minors; each older code mapped to its new key.
        if (!im.step(QStringLiteral("Правонарушители..."))) return false;
        const Source& parents = src[QStringLiteral("Roditel")];
        const Source& minors = src[QStringLiteral("Nesover")];
        // One block of keys serves both groups. With firstPerson = 100, three parents and two
        // minors, the parents get 100 to 102 and the minors 103 and 104.
        const qint64 firstPerson = im.keys(QStringLiteral("Person"), parents.size() + minors.size());
        if (firstPerson == 0) return false;
        // Kept apart because the same code may stand in both sources for different persons; a
        // reference needs the kind as well as the code.
        QHash<QString, qint64> parentKey, minorKey;
        // A person held back until his address, school and work are known, since these are read
        // after him. `kind` goes into the column `Children`: 1 for a minor, 2 for a parent.
        struct PersonRow
        {
            qint64 id;
            int kind;
            QString fio;
            QDate birth;
            QString sex;
            QString address;
            qint64 school = 0, work = 0;
        };
        QVector<PersonRow> persons;
        // New key to position in `persons`, by which the link sources reach the waiting rows.
        QHash<qint64, int> personAt;
        qint64 next = firstPerson;
        for (int r = 0; r < parents.size(); ++r) {
            const QString code = textOf(parents.value(r, "kod"));
            const PersonRow p{next++,
                              2,
                              fio(textOf(parents.value(r, "fam")), textOf(parents.value(r, "ima")),
                                  textOf(parents.value(r, "otch"))),
                              dateOf(parents.value(r, "datar")),
                              QString(),
                              QString()};
            // Of persons with the same code, the first takes all links. The others are still
            // written, but without address, school or work.
            if (!parentKey.contains(code)) parentKey.insert(code, p.id);
            personAt.insert(p.id, int(persons.size()));
            persons.append(p);
        }
        for (int r = 0; r < minors.size(); ++r) {
            const QString code = textOf(minors.value(r, "kod"));
            const PersonRow p{next++,
                              1,
                              fio(textOf(minors.value(r, "fam")), textOf(minors.value(r, "ima")),
                                  textOf(minors.value(r, "otch"))),
                              dateOf(minors.value(r, "datar")),
                              textOf(minors.value(r, "sex")),
                              QString()};
            if (!minorKey.contains(code)) minorKey.insert(code, p.id);
            personAt.insert(p.id, int(persons.size()));
            persons.append(p);
        }
        // The kind "0" searches the minors and any other kind, a blank one included, the parents.
        // The result 0 means that the code is unknown.
        const auto personOf = [&](const QVariant& kind, const QVariant& code) -> qint64 {
            const bool minor = textOf(kind) == QStringLiteral("0");
            return (minor ? minorKey : parentKey).value(textOf(code), 0);
        };

        // Addresses, and the latest of each person as his current address.
        if (!im.step(QStringLiteral("Адреса..."))) return false;
        const Source& addr = src[QStringLiteral("SVZ_Addr")];
        Rows addresses(im.table(QStringLiteral("Adress")));
        QString error;
        QHash<qint64, QPair<QDate, QString>> latest;
        // Counted with the same test as the writing loop below, so that exactly as many keys are
        // reserved as rows are written. A change to one test must be made to the other.
        int addressCount = 0;
        for (int r = 0; r < addr.size(); ++r)
            if (personOf(addr.value(r, "met"), addr.value(r, "kod")) != 0) ++addressCount;
        // This variable serves one table after another; it has to be set from `keys` again before
        // each table's loop, or rows would get keys reserved for another table.
        qint64 key = im.keys(QStringLiteral("Adress"), addressCount);
        if (key == 0) return false;
        for (int r = 0; r < addr.size(); ++r) {
            const qint64 person = personOf(addr.value(r, "met"), addr.value(r, "kod"));
            if (person == 0) {
                ++im.result.skipped;
                continue;
            }
            // Goes from the source code to the new key and from the key to the name. An unknown
            // code gives the key 0, which has no name, so the street stays empty while the address
            // row is still written.
            const QString streetName =
                streetNames.value(street.value(textOf(addr.value(r, "kod_ul")), 0)).trimmed();
            const QString house = textOf(addr.value(r, "dom"));
            const QString flat = textOf(addr.value(r, "kwrt"));
            const QDate date = dateOf(addr.value(r, "data"));
            QVector<QPair<QString, Value>> v{{QStringLiteral("Id"), Value::integer(key++)},
                                             {QStringLiteral("IdPerson"), Value::integer(person)},
                                             {QStringLiteral("Date"), Value::date(date)},
                                             {QStringLiteral("Street"), Value::text(streetName)},
                                             {QStringLiteral("House"), Value::text(house)},
                                             {QStringLiteral("Flat"), Value::text(flat)}};
            if (!town.isEmpty()) v.append({QStringLiteral("Town"), Value::text(town)});
            if (!addresses.add(v, &error)) return im.fail(error);
            // Street "Ул. Ленина", house 5 and flat 12 give "Ул. Ленина д.5 кв.12". Without a
            // street the text begins with a blank, which is trimmed when it is put into `latest`.
            QString text = streetName;
            if (!house.isEmpty()) text += QStringLiteral(" д.") + house;
            if (!flat.isEmpty()) text += QStringLiteral(" кв.") + flat;
            // Of equal dates the later row of the source holds; an undated row is the earliest.
            const auto it = latest.constFind(person);
            // The negated comparison also accepts an equal date. With rows dated 01.02.2001,
            // undated and 01.02.2001, the second is passed over and the third replaces the first.
            if (it == latest.cend() || !(date < it->first)) latest.insert(person, {date, text.trimmed()});
        }
        im.result.addresses = addresses.size();
        if (!addresses.write(&error)) return im.fail(error);
        // `personAt` would give position 0, the first person, for a key it does not hold. That
        // cannot happen here, because the keys in `latest` came from `personOf` and each of those
        // persons was entered in `personAt`.
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            persons[personAt.value(it.key())].address = it.value().second;

        // Work places and schools: the first row of each person.
        if (!im.step(QStringLiteral("Места учебы и работы..."))) return false;
        const Source& works = src[QStringLiteral("SVZ_Work")];
        QSet<qint64> seenWork, seenSchool;
        for (int r = 0; r < works.size(); ++r) {
            const qint64 person = personOf(works.value(r, "met"), works.value(r, "kod"));
            if (person == 0) {
                ++im.result.skipped;
                continue;
            }
            if (seenWork.contains(person)) continue;
            // Marked as seen before the work code is looked up, so the first row decides even when
            // its code is unknown; a later row does not fill the gap.
            seenWork.insert(person);
            persons[personAt.value(person)].work = work.value(textOf(works.value(r, "kod_work")), 0);
        }
        const Source& schools = src[QStringLiteral("SVZ_Sch")];
        for (int r = 0; r < schools.size(); ++r) {
            // No kind is read from this source: its codes are looked up among the minors alone, so
            // a parent gets no school here.
            const qint64 person = minorKey.value(textOf(schools.value(r, "kod")), 0);
            if (person == 0) {
                ++im.result.skipped;
                continue;
            }
            if (seenSchool.contains(person)) continue;
            seenSchool.insert(person);
            persons[personAt.value(person)].school = school.value(textOf(schools.value(r, "kod_sch")), 0);
        }
        // The person's school and work copies stand on an employment row, as every editor keeps them.
        int employed = 0;
        // A person with neither school nor work gets no employment row. The count uses the same
        // test as the loop that takes the keys.
        for (const PersonRow& p : persons)
            if (p.school != 0 || p.work != 0) ++employed;
        // The persons' final school and work values are needed here, so this follows both link
        // sources.
        key = im.keys(QStringLiteral("Employment"), employed);
        if (key == 0) return false;
        Rows employment(im.table(QStringLiteral("Employment")));
        for (const PersonRow& p : persons)
            if (p.school != 0 || p.work != 0)
                if (!employment.add({{QStringLiteral("Id"), Value::integer(key++)},
                                     {QStringLiteral("IdPerson"), Value::integer(p.id)},
                                     {QStringLiteral("IdHB_School"), Value::integer(p.school)},
                                     {QStringLiteral("IdHB_Work"), Value::integer(p.work)}},
                                    &error))
                    return im.fail(error);
        im.result.employment = employment.size();
        if (!employment.write(&error)) return im.fail(error);

        Rows personRows(im.table(QStringLiteral("Person")));
        for (const PersonRow& p : persons) {
            QVector<QPair<QString, Value>> v{{QStringLiteral("Id"), Value::integer(p.id)},
                                             {QStringLiteral("Children"), Value::number(p.kind)},
                                             {QStringLiteral("FIO"), Value::text(p.fio)},
                                             {QStringLiteral("BirthDay"), Value::date(p.birth)},
                                             {QStringLiteral("Adress"), Value::text(p.address)},
                                             {QStringLiteral("IdHB_School"), Value::integer(p.school)},
                                             {QStringLiteral("IdHB_Work"), Value::integer(p.work)}};
            // The older set gave the sex of minors only; the others' is told from the name.
            const QString sex = p.sex.isEmpty() ? getFIOtoSex(p.fio) : p.sex.left(1).toUpper();
            v.append({QStringLiteral("Sex"), Value::text(sex)});
            if (!personRows.add(v, &error)) return im.fail(error);
        }
        im.result.persons = personRows.size();
        if (!personRows.write(&error)) return im.fail(error);

        // Materials, each with the person and decision of its first hearing row.
        if (!im.step(QStringLiteral("Входящий материал..."))) return false;
        const Source& docs = src[QStringLiteral("Doc")];
        const Source& hearings = src[QStringLiteral("SVZ_Prix")];
        QHash<QString, int> hearingOf;
        // Walks backwards so that the earliest row is put in last and stays. If rows 2 and 7
        // belong to one document, 7 goes in first and 2 then replaces it.
        for (int r = hearings.size() - 1; r >= 0; --r)
            hearingOf.insert(textOf(hearings.value(r, "kod_doc")), r);
        // Documents of a type other than "1" are not imported, and they are not counted in
        // `skipped` either. The writing loop repeats this test.
        int materials = 0;
        for (int r = 0; r < docs.size(); ++r)
            if (textOf(docs.value(r, "type")) == QStringLiteral("1")) ++materials;
        key = im.keys(QStringLiteral("Protokol"), materials);
        if (key == 0) return false;
        Rows protokol(im.table(QStringLiteral("Protokol")));
        for (int r = 0; r < docs.size(); ++r) {
            if (textOf(docs.value(r, "type")) != QStringLiteral("1")) continue;
            QVector<QPair<QString, Value>> v{
                {QStringLiteral("Id"), Value::integer(key++)},
                {QStringLiteral("ProtokolNomer"), Value::text(textOf(docs.value(r, "num")))},
                {QStringLiteral("ProtokolDate"), Value::date(dateOf(docs.value(r, "data")))},
                {QStringLiteral("ProtokolComm"), Value::text(textOf(docs.value(r, "body")))},
                {QStringLiteral("QuorvelText"), Value::text(textOf(docs.value(r, "text")))},
                {QStringLiteral("IdHB_Statya"),
                 Value::integer(statya.value(textOf(docs.value(r, "kod_st")), 0))}};
            const auto h = hearingOf.constFind(textOf(docs.value(r, "kod")));
            // A document without a hearing row is still written; its person, decision, hearing
            // date and sum keep the empty values that `Rows::add` starts with.
            if (h != hearingOf.cend()) {
                const int i = *h;
                const bool minor = textOf(hearings.value(i, "type")) == QStringLiteral("0");
                const qint64 person = personOf(hearings.value(i, "type"), hearings.value(i, "kod"));
                // An unknown person does not drop the material. It is kept with `IdPerson` and
                // `Children` at 0, and the lost link is counted.
                if (person == 0) ++im.result.skipped;
                v += {{QStringLiteral("IdPerson"), Value::integer(person)},
                      {QStringLiteral("Children"), Value::number(person == 0 ? 0 : (minor ? 1 : 2))},
                      {QStringLiteral("KomissDate"), Value::date(dateOf(hearings.value(i, "data")))},
                      {QStringLiteral("Summa"), Value::number(numberOf(hearings.value(i, "summa")))},
                      {QStringLiteral("CommProtokol"), Value::text(textOf(hearings.value(i, "prim")))},
                      {QStringLiteral("IdHB_Reshenie"),
                       Value::integer(reshenie.value(textOf(hearings.value(i, "kod_resh")), 0))}};
            }
            if (!protokol.add(v, &error)) return im.fail(error);
        }
        im.result.materials = protokol.size();
        if (!protokol.write(&error)) return im.fail(error);

        // Parent links.
        if (!im.step(QStringLiteral("Родители несовершеннолетних..."))) return false;
        const Source& rod = src[QStringLiteral("SVZ_Rod")];
        // Testing with `contains` here and against 0 in the loop below comes to the same, because
        // no new key is 0.
        int linkCount = 0;
        for (int r = 0; r < rod.size(); ++r)
            if (minorKey.contains(textOf(rod.value(r, "kod_nes"))) &&
                parentKey.contains(textOf(rod.value(r, "kod_rod"))))
                ++linkCount;
        key = im.keys(QStringLiteral("AdultChildren"), linkCount);
        if (key == 0) return false;
        Rows links(im.table(QStringLiteral("AdultChildren")));
        for (int r = 0; r < rod.size(); ++r) {
            const qint64 minor = minorKey.value(textOf(rod.value(r, "kod_nes")), 0);
            const qint64 adult = parentKey.value(textOf(rod.value(r, "kod_rod")), 0);
            // A link to a person the sources do not hold would point at nobody.
            if (minor == 0 || adult == 0) {
                ++im.result.skipped;
                continue;
            }
            if (!links.add({{QStringLiteral("Id"), Value::integer(key++)},
                            {QStringLiteral("IdChildren"), Value::integer(minor)},
                            {QStringLiteral("IdAdult"), Value::integer(adult)},
                            {QStringLiteral("Comm"), Value::text(textOf(rod.value(r, "level")))}},
                           &error))
                return im.fail(error);
        }
        im.result.links = links.size();
        return links.write(&error) || im.fail(error);
    };
    return im.complete(run, tx);
}

namespace {

// A column of a sheet row by its letter.
QString cell(const QStringList& row, char letter)
{
    // The letter 'a' is index 0, so 'e' is index 4. A row that ends before the column gives an
    // empty text, since QStringList::value checks the range. Letters must be small and single.
    return row.value(letter - 'a').trimmed();
}

// "12", "12,0" or "12.00" as "12"; any other text as it is.
QString wholeNumber(const QString& text)
{
    double d = 0;
    if (engine::parseNumber(text, &d) && std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return text;
}

// Reads the text forms that `dateOf` knows; an empty or unreadable cell gives an invalid date.
QDate sheetDate(const QString& text)
{
    return dateOf(QVariant(text));
}

// A person of a sheet: surname, first name, patronymic and birth date text.
QString personKey(const QString& a, const QString& b, const QString& c, const QString& birth)
{
    // The separator keeps the parts from running together, so "ab" with "c" differs from "a" with
    // "bc". The parts are compared exactly as typed: a different letter case, or the same birth
    // date written as 05.03.2001 and 05032001, makes two persons.
    return a + QChar(1) + b + QChar(1) + c + QChar(1) + birth;
}

// A data row: a name, and a birth date that is empty or reads as a date (so heading rows drop out).
bool isPersonRow(const QString& surname, const QString& name, const QString& birth)
{
    // A row drops out here only when both names are blank; a surname or a first name alone is
    // enough to go on to the date test.
    if (surname.isEmpty() && name.isEmpty()) return false;
    return birth.isEmpty() || sheetDate(birth).isValid();
}

// Distinct names in their first order, each with a new key from `first`; compared trimmed and
// ignoring letter case.
struct NameKeys
{
    // `names` keeps the first spelling and `at` its position under the upper-cased text. Adding
    // "Школа 1", "ШКОЛА 1 " and "Школа 2" leaves two names; with first = 30, both spellings of the
    // first lead to 30 and the other name to 31.
    QStringList names;
    QHash<QString, int> at;
    void add(const QString& name)
    {
        const QString n = name.trimmed();
        if (n.isEmpty() || at.contains(n.toUpper())) return;
        at.insert(n.toUpper(), int(names.size()));
        names << n;
    }
    // `first` must be the key under which `writeHandbook` stored the first name of this same list.
    // A blank or unknown name gives 0, as `add` does not take blanks.
    qint64 key(const QString& name, qint64 first) const
    {
        const auto it = at.constFind(name.trimmed().toUpper());
        return it == at.cend() ? 0 : first + *it;
    }
};

// Hands the first key back because the callers later turn names into keys with `NameKeys::key`. No
// name may be added after this call: it would get a key beyond the reserved ones and have no
// handbook row.
bool writeHandbook(Import& im, const QString& table, const NameKeys& names, qint64* first)
{
    *first = im.keys(table, names.names.size());
    if (*first == 0) return false;
    Rows rows(im.table(table));
    QString error;
    for (int i = 0; i < names.names.size(); ++i)
        if (!rows.add({{QStringLiteral("Id"), Value::integer(*first + i)},
                       {QStringLiteral("Name"), Value::text(names.names.at(i))}},
                      &error))
            return im.fail(error);
    im.result.handbookRows += rows.size();
    return rows.write(&error) || im.fail(error);
}

} // namespace

// A person has no code in the sheets, so his name parts and birth date text together identify him:
// columns e to h for minors, c to f for parents. The data rows are gone through several times,
// first to collect persons and names, then to write employment and addresses, and `personKey` must
// be built from the same columns each time or the person would not be found.
LegacyImportResult importZrl(const QString& folder, const QString& town, const SheetReader& reader,
                             const ImportProgress& progress)
{
    Import im(names(kZrlTables), progress, 8);
    const QString place = town.trimmed();
    // Required because it is written into each address. An empty text is also contained in every
    // other text, so the inspector test below would drop all inspectors.
    if (place.isEmpty()) {
        im.fail(QStringLiteral("Не задан населенный пункт"));
        return im.result;
    }
    if (!reader) {
        im.fail(QStringLiteral("Нечем прочитать книги Excel"));
        return im.result;
    }
    if (!im.ready()) return im.result;
    QVector<QStringList> childRows, parentRows;
    QString error;
    const QString childBook = resolveCase(QDir(folder).filePath(kChildrenBook));
    const QString parentBook = resolveCase(QDir(folder).filePath(kParentsBook));
    // Both books are read before the question, so a book that cannot be read ends the import
    // before the archive and before any change.
    if (!reader(childBook, kChildrenSheet, &childRows, &error) ||
        !reader(parentBook, kParentsSheet, &parentRows, &error)) {
        im.fail(QStringLiteral("Не прочитана книга: ") + error);
        return im.result;
    }
    if (!im.confirmAndArchive(legacyQuestion(folder, zrlReplacedTables()))) return im.result;

    Session& s = session();
    auto guard = s.guard();
    Transaction tx(s);
    if (!tx.isOpen()) {
        im.fail(s.lastError());
        return im.result;
    }
    const QString townUpper = place.toUpper();
    const auto run = [&]() -> bool {
        if (!im.step(QStringLiteral("Разбор списков..."))) return false;
        if (!im.clear(names(kZrlTables))) return false;

        // Minors: one person per name and birth date, the last sheet row giving the values.
        struct Person
        {
            QStringList row; // the last sheet row of the person
            QString inspector, district;
        };
        // QHash has no order of its own. This list keeps the order of first appearance, which
        // decides the new keys and the order in which the persons are written.
        QStringList minorOrder;
        QHash<QString, Person> minors;
        // Repeated rows of a person are kept here, since each one gives an employment row and may
        // give a further address.
        QVector<QStringList> minorRows; // the data rows, in sheet order
        NameKeys schools, officers;
        for (const QStringList& row : childRows) {
            const QString e = cell(row, 'e'), f = cell(row, 'f'), g = cell(row, 'g'), h = cell(row, 'h');
            if (!isPersonRow(e, f, h)) continue;
            minorRows.append(row);
            const QString k = personKey(e, f, g, h);
            if (!minors.contains(k)) minorOrder << k;
            Person p{row, cell(row, 'i'), cell(row, 'v')};
            // An inspector named by the town's name is the town's department, not an officer.
            if (p.inspector.toUpper().contains(townUpper)) p.inspector.clear();
            // Replaces what an earlier row of the same person left, so the last row gives the
            // values while `minorOrder` keeps his first position.
            minors.insert(k, p);
            schools.add(cell(row, 'm'));
        }
        // Columns i and v feed one list of officers, so a name that stands in both gets a single
        // handbook row and key. The town test must match the one above: there it clears the
        // person's inspector, here it keeps the name out of the handbook.
        for (const QStringList& row : minorRows) {
            QString inspector = cell(row, 'i');
            if (!inspector.toUpper().contains(townUpper)) officers.add(inspector);
            officers.add(cell(row, 'v'));
        }
        QStringList parentOrder;
        QHash<QString, QStringList> parents;
        QVector<QStringList> parentData;
        NameKeys works;
        for (const QStringList& row : parentRows) {
            const QString c = cell(row, 'c'), d = cell(row, 'd'), e = cell(row, 'e'), f = cell(row, 'f');
            if (!isPersonRow(c, d, f)) continue;
            parentData.append(row);
            const QString k = personKey(c, d, e, f);
            if (!parents.contains(k)) parentOrder << k;
            parents.insert(k, row);
            works.add(cell(row, 'j'));
        }

        if (!im.step(QStringLiteral("Справочники..."))) return false;
        qint64 schoolFirst = 0, menFirst = 0, workFirst = 0;
        if (!writeHandbook(im, QStringLiteral("HB_School"), schools, &schoolFirst) ||
            !writeHandbook(im, QStringLiteral("HB_Men"), officers, &menFirst) ||
            !writeHandbook(im, QStringLiteral("HB_Work"), works, &workFirst))
            return false;

        if (!im.step(QStringLiteral("Правонарушители..."))) return false;
        const qint64 personFirst = im.keys(QStringLiteral("Person"), minorOrder.size() + parentOrder.size());
        if (personFirst == 0) return false;
        // The prefix m or p separates the groups, so a minor and a parent with the same name and
        // birth date text remain two persons.
        QHash<QString, qint64> personId;
        for (int i = 0; i < minorOrder.size(); ++i)
            personId.insert(QStringLiteral("m") + minorOrder.at(i), personFirst + i);
        // Parents follow the minors in the shared block: with personFirst = 200 and 40 minors, the
        // first parent gets 240.
        for (int i = 0; i < parentOrder.size(); ++i)
            personId.insert(QStringLiteral("p") + parentOrder.at(i), personFirst + minorOrder.size() + i);

        // Employment: one row per sheet row; a person's copy comes from his last row.
        if (!im.step(QStringLiteral("Места учебы и работы..."))) return false;
        qint64 key = im.keys(QStringLiteral("Employment"), minorRows.size() + parentData.size());
        if (key == 0) return false;
        Rows employment(im.table(QStringLiteral("Employment")));
        QHash<qint64, qint64> schoolOf, workOf;
        for (const QStringList& row : minorRows) {
            const qint64 person =
                personId.value(QStringLiteral("m") +
                               personKey(cell(row, 'e'), cell(row, 'f'), cell(row, 'g'), cell(row, 'h')));
            const qint64 school = schools.key(cell(row, 'm'), schoolFirst);
            // Each later row of the person replaces the value, even with 0 for a blank school, so
            // the copy agrees with the other values, which also come from his last row. `workOf`
            // is filled in the same way for parents.
            schoolOf.insert(person, school);
            if (!employment.add({{QStringLiteral("Id"), Value::integer(key++)},
                                 {QStringLiteral("IdPerson"), Value::integer(person)},
                                 {QStringLiteral("IdHB_School"), Value::integer(school)}},
                                &error))
                return im.fail(error);
        }
        for (const QStringList& row : parentData) {
            const qint64 person =
                personId.value(QStringLiteral("p") +
                               personKey(cell(row, 'c'), cell(row, 'd'), cell(row, 'e'), cell(row, 'f')));
            const qint64 work = works.key(cell(row, 'j'), workFirst);
            workOf.insert(person, work);
            if (!employment.add({{QStringLiteral("Id"), Value::integer(key++)},
                                 {QStringLiteral("IdPerson"), Value::integer(person)},
                                 {QStringLiteral("IdHB_Work"), Value::integer(work)}},
                                &error))
                return im.fail(error);
        }
        im.result.employment = employment.size();
        if (!employment.write(&error)) return im.fail(error);

        // Addresses: one row per distinct street, house, flat and person.
        if (!im.step(QStringLiteral("Адреса..."))) return false;
        struct Address
        {
            qint64 person;
            QString street, house, flat;
        };
        QVector<Address> addresses;
        QSet<QString> seen;
        // The person is part of the comparison, so two persons at one address each get a row,
        // while a repeated sheet row adds nothing. Street, house and flat are compared exactly as
        // passed in, letter case included.
        const auto addAddress = [&](qint64 person, const QString& street, const QString& house,
                                    const QString& flat) {
            const QString k =
                QString::number(person) + QChar(1) + street + QChar(1) + house + QChar(1) + flat;
            if (seen.contains(k)) return;
            seen.insert(k);
            addresses.append({person, street, house, flat});
        };
        for (const QStringList& row : minorRows)
            addAddress(personId.value(QStringLiteral("m") + personKey(cell(row, 'e'), cell(row, 'f'),
                                                                      cell(row, 'g'), cell(row, 'h'))),
                       cell(row, 'j'), cell(row, 'k'), cell(row, 'l'));
        // The parents' flat goes through `wholeNumber` before the duplicate test, so "12,0" and
        // "12" count as one flat. The minors' flat is taken as it stands.
        for (const QStringList& row : parentData)
            addAddress(personId.value(QStringLiteral("p") + personKey(cell(row, 'c'), cell(row, 'd'),
                                                                      cell(row, 'e'), cell(row, 'f'))),
                       cell(row, 'g'), cell(row, 'h'), wholeNumber(cell(row, 'i')));
        // Keys are reserved only now, when the duplicates are gone and the number of rows is
        // final.
        key = im.keys(QStringLiteral("Adress"), addresses.size());
        if (key == 0) return false;
        Rows addressRows(im.table(QStringLiteral("Adress")));
        for (const Address& a : addresses)
            if (!addressRows.add({{QStringLiteral("Id"), Value::integer(key++)},
                                  {QStringLiteral("IdPerson"), Value::integer(a.person)},
                                  {QStringLiteral("Town"), Value::text(place)},
                                  {QStringLiteral("Street"), Value::text(a.street)},
                                  {QStringLiteral("House"), Value::text(a.house)},
                                  {QStringLiteral("Flat"), Value::text(a.flat)}},
                                 &error))
                return im.fail(error);
        im.result.addresses = addressRows.size();
        if (!addressRows.write(&error)) return im.fail(error);

        if (!im.step(QStringLiteral("Запись лиц..."))) return false;
        Rows personRows(im.table(QStringLiteral("Person")));
        for (const QString& k : minorOrder) {
            const Person& p = minors.value(k);
            const QStringList& row = p.row;
            const qint64 id = personId.value(QStringLiteral("m") + k);
            const QString name = fio(cell(row, 'e'), cell(row, 'f'), cell(row, 'g'));
            QString district = cell(row, 'c');
            // A cell holding just "0" is stored as an empty text; anything else is cut to its
            // first five characters below.
            if (district == QStringLiteral("0")) district.clear();
            // `OnAccount` is decided by the texts of columns n and p, not by these dates. A filled
            // n that does not read as a date still sets it, with an empty date beside it, and any
            // text in p clears it.
            const QDate on = sheetDate(cell(row, 'n'));
            const QDate off = sheetDate(cell(row, 'p'));
            // An inspector cleared by the town test is a blank name, for which `officers.key`
            // gives 0, so `IdHB_Men2` stays unset.
            if (!personRows.add(
                    {{QStringLiteral("Id"), Value::integer(id)},
                     {QStringLiteral("Children"), Value::number(1)},
                     {QStringLiteral("FIO"), Value::text(name)},
                     {QStringLiteral("Sex"), Value::text(getFIOtoSex(name))},
                     {QStringLiteral("BirthDay"), Value::date(sheetDate(cell(row, 'h')))},
                     {QStringLiteral("Adress"),
                      Value::text(joined({place, cell(row, 'j'), cell(row, 'k'), cell(row, 'l')}))},
                     {QStringLiteral("CommPerson"), Value::text(cell(row, 'q'))},
                     {QStringLiteral("DateAccount1"), Value::date(on)},
                     {QStringLiteral("TextAccount1"), Value::text(cell(row, 'o'))},
                     {QStringLiteral("DateAccount2"), Value::date(off)},
                     {QStringLiteral("TextAccount2"), Value::text(cell(row, 'r'))},
                     {QStringLiteral("NomerCard"), Value::text(cell(row, 'a').left(5))},
                     {QStringLiteral("Uchastok"), Value::text(district.left(5))},
                     {QStringLiteral("DKarta"), Value::text(cell(row, 't'))},
                     {QStringLiteral("OnAccount"),
                      Value::logical(!cell(row, 'n').isEmpty() && cell(row, 'p').isEmpty())},
                     {QStringLiteral("IdHB_School"), Value::integer(schoolOf.value(id))},
                     {QStringLiteral("IdHB_Men2"), Value::integer(officers.key(p.inspector, menFirst))},
                     {QStringLiteral("IdHB_Men3"), Value::integer(officers.key(p.district, menFirst))}},
                    &error))
                return im.fail(error);
        }
        // No closing date is read from the parents' rows, so each parent is written with
        // `OnAccount` true, whatever column b holds. Their address copy uses the same flat text as
        // the address row, through `wholeNumber`.
        for (const QString& k : parentOrder) {
            const QStringList& row = parents.value(k);
            const qint64 id = personId.value(QStringLiteral("p") + k);
            const QString name = fio(cell(row, 'c'), cell(row, 'd'), cell(row, 'e'));
            if (!personRows.add(
                    {{QStringLiteral("Id"), Value::integer(id)},
                     {QStringLiteral("Children"), Value::number(2)},
                     {QStringLiteral("FIO"), Value::text(name)},
                     {QStringLiteral("Sex"), Value::text(getFIOtoSex(name))},
                     {QStringLiteral("BirthDay"), Value::date(sheetDate(cell(row, 'f')))},
                     {QStringLiteral("Adress"), Value::text(joined({place, cell(row, 'g'), cell(row, 'h'),
                                                                    wholeNumber(cell(row, 'i'))}))},
                     {QStringLiteral("DateAccount1"), Value::date(sheetDate(cell(row, 'b')))},
                     {QStringLiteral("TextAccount1"), Value::text(cell(row, 'k'))},
                     {QStringLiteral("OnAccount"), Value::logical(true)},
                     {QStringLiteral("IdHB_Work"), Value::integer(workOf.value(id))}},
                    &error))
                return im.fail(error);
        }
        im.result.persons = personRows.size();
        return personRows.write(&error) || im.fail(error);
    };
    return im.complete(run, tx);
}

} // namespace core::records

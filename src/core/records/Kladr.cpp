/*
 * Reads the classifier's DBF files straight from a folder, fills the region and place cursors from
 * which a choice is made, and imports the chosen scope into the town and street handbooks. The
 * import goes through `loadPlaces`, `addTowns`, `addStreets` and `walk` inside one transaction,
 * and that order matters because the later steps use the place numbers and temporary tables made
 * by the earlier ones. Place numbers start at 1; they key the temporary place table and index the
 * street counts and added names. A failed or cancelled run is rolled back and reports zero towns
 * and streets.
 */
#include "core/records/Kladr.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace core::kladr {

using engine::Alias;
using engine::Field;
using engine::FieldType;
using engine::Schema;
using engine::Session;
using engine::Value;

namespace {

// An empty folder means the current directory. The search that ignores letter case only yields a
// path, so the file test decides whether there is something to open.
QString fileIn(const QString& folder, const QString& name)
{
    const QString dir = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString path = resolveCase(QDir(dir).filePath(name));
    return QFileInfo(path).isFile() ? path : QString();
}

bool openDbf(engine::dbf::DbfTable& t, const QString& path, bool dos)
{
    if (path.isEmpty() || !t.open(path, true)) return false;
    // The classifier's files carry no code-page mark: DOS (866) or Windows (1251) text.
    t.setTextCodePage(dos ? 866 : 1251);
    return true;
}

// Positions of the needed fields, negative for one that is missing. INDEX is optional, and without
// it the index text stays empty; a file without CODE, NAME or SOCR is refused through `ok`.
struct Columns
{
    int code = -1, name = -1, socr = -1, index = -1;
    bool ok() const { return code >= 0 && name >= 0 && socr >= 0; }
};

Columns columnsOf(const engine::dbf::DbfTable& t)
{
    return {t.fieldIndex(QStringLiteral("CODE")), t.fieldIndex(QStringLiteral("NAME")),
            t.fieldIndex(QStringLiteral("SOCR")), t.fieldIndex(QStringLiteral("INDEX"))};
}

// A missing column, or a row shorter than the column's position, reads as an empty text, so
// callers need no bounds test.
QString text(const engine::dbf::DbfRow& row, int i)
{
    return i >= 0 && i < row.size() ? row.at(i).toString().trimmed() : QString();
}

// "SOCR. NAME" of a place or a street.
QString placeText(const engine::dbf::DbfRow& row, const Columns& c)
{
    return text(row, c.socr) + QStringLiteral(". ") + text(row, c.name);
}

// The width that the open table declares for the column. The fallback serves when the table is not
// open, the column is missing or its width is not positive.
int widthOf(const QString& table, const QString& field, int fallback)
{
    const Alias* a = session().alias(table);
    const Field* f = a ? a->schema().find(field) : nullptr;
    return f && f->width > 0 ? f->width : fallback;
}

QString storedOf(const QString& table)
{
    const Alias* a = session().alias(table);
    return a ? a->container()->storageName(a->tableName()) : QString();
}

} // namespace

QString kladrFile(const QString& folder)
{
    return fileIn(folder, QStringLiteral("Kladr.dbf"));
}

QString streetFile(const QString& folder)
{
    return fileIn(folder, QStringLiteral("Street.dbf"));
}

// 7700000000000 has the tail 00000000 and qualifies, while 5000100200000 has the tail 00200000 and
// is a place. A code of five characters or fewer has an empty tail, for which all_of gives true.
bool isRegionOrDistrict(const QString& code)
{
    const QString tail = code.trimmed().mid(5);
    return std::all_of(tail.cbegin(), tail.cend(), [](QChar c) { return c == QLatin1Char('0'); });
}

// Stricter than `isRegionOrDistrict`: the code must have 13 characters. 7700000000000 passes, and
// the district 5000100000000 fails on the 1 among its last eleven characters.
bool isRegion(const QString& code)
{
    const QString c = code.trimmed();
    return c.size() == 13 && c.mid(2) == QString(11, QLatin1Char('0'));
}

// The rows are gathered and sorted before the cursor is created, so a file that does not open or
// lacks a needed column leaves the earlier cursor in place.
bool loadRegions(const QString& folder, bool dos)
{
    engine::dbf::DbfTable t;
    if (!openDbf(t, kladrFile(folder), dos)) return false;
    const Columns c = columnsOf(t);
    if (!c.ok()) return false;
    QVector<QVector<Value>> rows;
    engine::dbf::DbfRow row;
    for (qint64 i = 0; i < t.recordCount(); ++i) {
        bool deleted = false;
        if (!t.read(i, row, &deleted) || deleted) continue;
        const QString code = text(row, c.code);
        if (!isRegion(code)) continue;
        rows.append({Value::text(text(row, c.name) + QLatin1Char(' ') + text(row, c.socr)), Value::text(code)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QVector<Value>& a, const QVector<Value>& b) { return a[0].toString() < b[0].toString(); });
    Session& s = session();
    auto guard = s.guard();
    Schema schema;
    schema.append(Field::make(QStringLiteral("Name"), FieldType::Character, 120));
    schema.append(Field::make(QStringLiteral("Code"), FieldType::Character, 13));
    Alias* cur = s.createCursor(kRegions, schema);
    return cur && cur->appendRows(rows) && cur->goTop();
}

bool loadPlaces(const QString& folder, const QString& regionCode, bool dos)
{
    engine::dbf::DbfTable t;
    if (!openDbf(t, kladrFile(folder), dos)) return false;
    const Columns c = columnsOf(t);
    if (!c.ok()) return false;
    const QString prefix = regionCode.trimmed().left(2);
    QVector<QVector<Value>> rows;
    engine::dbf::DbfRow row;
    // An empty prefix would match every code, so without a region the scan is skipped and the
    // cursor is filled with no rows.
    if (!prefix.isEmpty()) {
        for (qint64 i = 0; i < t.recordCount(); ++i) {
            bool deleted = false;
            if (!t.read(i, row, &deleted) || deleted) continue;
            const QString code = text(row, c.code);
            if (!code.startsWith(prefix)) continue;
            rows.append({Value::text(placeText(row, c)), Value::text(text(row, c.index)), Value::text(code)});
        }
    }
    // Ordering by code puts the row of a region or district before its places, because the rest of
    // its code is zeros. The text decides only between equal codes.
    std::stable_sort(rows.begin(), rows.end(), [](const QVector<Value>& a, const QVector<Value>& b) {
        const QString ca = a[2].toString(), cb = b[2].toString();
        return ca != cb ? ca < cb : a[0].toString() < b[0].toString();
    });
    Session& s = session();
    auto guard = s.guard();
    Schema schema;
    schema.append(Field::make(QStringLiteral("Name"), FieldType::Character, 120));
    schema.append(Field::make(QStringLiteral("Index"), FieldType::Character, 6));
    schema.append(Field::make(QStringLiteral("Code"), FieldType::Character, 13));
    Alias* cur = s.createCursor(kPlaces, schema);
    return cur && cur->appendRows(rows) && cur->goTop();
}

namespace {

// The import's work: the scope's places and streets in temporary tables, then, inside one
// transaction, the missing towns and streets found and added by a few set-wise statements, and the
// log and the progress per place walked from what was added.
class Import
{
  public:
    Import(const QString& folder, bool dos, const Progress& progress) : folder_(folder), dos_(dos), progress_(progress)
    {
    }
    ~Import() { dropWork(); }

    Result run(const Place& choice, const QVector<Place>& places)
    {
        const QString streets = streetFile(folder_);
        // This exit leaves `ran` false and `error` empty, so `importChoice` keeps the log of an
        // earlier import.
        if (streets.isEmpty() || choice.code.trimmed().isEmpty()) return r_;
        if (!session().alias(QStringLiteral("HB_Town")) || !session().alias(QStringLiteral("HB_Street"))) {
            r_.error = QStringLiteral("Справочники населенных пунктов и улиц не открыты");
            return r_;
        }
        const QString refusal = writeRefusal();
        if (!refusal.isEmpty()) {
            ui().notice(refusal);
            r_.error = refusal;
            return r_;
        }
        r_.ran = true;
        const QString code = choice.code.trimmed();
        // Region 5000000000000 gives the scope 50000, district 5000100000000 gives 50001 and place
        // 5000100200000 gives 50001002000. A region's own row therefore does not take in the
        // places of its districts.
        const QString scope = isRegionOrDistrict(code) ? code.left(5) : code.left(11);
        QVector<Place> chosen;
        for (const Place& p : places) {
            const QString c = p.code.trimmed();
            // Rows of regions and districts are not towns and are left out. The position in
            // `chosen` plus one is the place number used from here on.
            if (c.startsWith(scope) && !isRegionOrDistrict(c)) chosen.append(p);
        }
        Session& s = session();
        auto guard = s.guard();
        // A larger page cache for the handbooks' database while the import writes its indexes.
        const QString schema = engine::quoteId(session().alias(QStringLiteral("HB_Street"))->container()->schemaName());
        const qint64 cache = s.scalar(QStringLiteral("PRAGMA %1.cache_size").arg(schema)).toInt();
        // SQLite reads a negative cache size as KiB, so this asks for 64 MiB.
        s.execute(QStringLiteral("PRAGMA %1.cache_size = -65536").arg(schema));
        // Puts the former cache size back on each way out of `run` from here on. Being declared
        // after the guard, it is destroyed before the guard is.
        struct Restore
        {
            QString schema;
            qint64 cache;
            ~Restore() { session().execute(QStringLiteral("PRAGMA %1.cache_size = %2").arg(schema).arg(cache)); }
        } restore{schema, cache};
        if (!s.begin()) return fail(s.lastError());
        // A long statement asks the progress now and then whether to go on.
        sqlite3_progress_handler(s.db(), 200000, &Import::onProgress, this);
        const bool ok = loadPlaces(chosen) && addTowns() && addStreets(streets, scope) && walk(chosen);
        // The handler is taken off before the rollback or commit, so that neither can be
        // interrupted by it.
        sqlite3_progress_handler(s.db(), 0, nullptr, nullptr);
        if (!ok) return r_.cancelled ? cancel() : fail(s.lastError());
        dropWork();
        if (!s.commitTransaction()) return fail(s.lastError());
        s.bump();
        return r_;
    }

  private:
    // Called by SQLite in the middle of a statement; a non-zero return interrupts that statement,
    // which then fails. It repeats the values last given to `ask`, so the displayed notice does
    // not change while the statement runs.
    static int onProgress(void* self)
    {
        auto* me = static_cast<Import*>(self);
        if (!me->progress_ || me->progress_(me->n_, me->total_, me->notice_)) return 0;
        me->r_.cancelled = true;
        return 1;
    }

    bool ask(int n, int total, const QString& notice)
    {
        n_ = n;
        total_ = total;
        notice_ = notice;
        if (!progress_ || progress_(n, total, notice)) return true;
        r_.cancelled = true;
        return false;
    }

    void dropWork()
    {
        for (const char* t : {"_qv_kladr_place", "_qv_kladr_town"})
            session().execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + QLatin1String(t));
    }

    // The counts are cleared along with the rollback because they may already include rows that
    // are now gone.
    Result fail(const QString& why)
    {
        session().rollback();
        dropWork();
        r_.failed = true;
        r_.error = why;
        r_.towns = r_.streets = 0;
        r_.log = QStringLiteral("Импорт не выполнен, ничего не добавлено: ") + why + QLatin1Char('\r');
        return r_;
    }

    // Leaves `failed` false and `error` empty, which is how a caller tells a stop by the user from
    // a failure.
    Result cancel()
    {
        session().rollback();
        dropWork();
        r_.towns = r_.streets = 0;
        r_.log = QStringLiteral("Импорт отменен, ничего не добавлено\r");
        return r_;
    }

    bool exec(engine::sql::Statement& st)
    {
        if (st.ok() && st.exec()) return true;
        session().setError(r_.cancelled ? QStringLiteral("Отменено") : st.error());
        return false;
    }

    // The places of the scope in the place list's order, with the texts as the handbooks store them.
    bool loadPlaces(const QVector<Place>& chosen)
    {
        Session& s = session();
        // One place text is cut to two widths because the town and street handbooks may store it
        // differently. The comparisons must use the stored form, or a name longer than its column
        // would look new at every import.
        const int townWidth = widthOf(QStringLiteral("HB_Town"), QStringLiteral("Name"), 60);
        const int indexWidth = widthOf(QStringLiteral("HB_Town"), QStringLiteral("Index"), 6);
        const int streetTownWidth = widthOf(QStringLiteral("HB_Street"), QStringLiteral("Town"), 60);
        dropWork();
        if (!s.execute(QStringLiteral("CREATE TEMP TABLE _qv_kladr_place(n INTEGER PRIMARY KEY, place TEXT, text TEXT, "
                                      "town TEXT, idx TEXT, stown TEXT)")))
            return false;
        engine::sql::Statement ins(s.db(), QStringLiteral("INSERT INTO temp._qv_kladr_place VALUES(?, ?, ?, ?, ?, ?)"));
        placeOf_.clear();
        // One element more than there are places: index 0 stays unused so that a place number is
        // an index as it stands.
        streetsOf_.fill(0, chosen.size() + 1);
        addedOf_ = QVector<QStringList>(chosen.size() + 1);
        for (int n = 0; n < chosen.size(); ++n) {
            const Place& p = chosen.at(n);
            const QString text = p.text.trimmed();
            const QString place = p.code.trimmed().left(11);
            // Streets belong to the first place of their code.
            if (!placeOf_.contains(place)) placeOf_.insert(place, {n + 1, engine::cutToWidth(text, streetTownWidth)});
            ins.bindInt(1, n + 1);
            ins.bindText(2, p.code.trimmed().left(11));
            ins.bindText(3, text);
            ins.bindText(4, engine::cutToWidth(text, townWidth));
            ins.bindText(5, engine::cutToWidth(p.index.trimmed(), indexWidth));
            ins.bindText(6, engine::cutToWidth(text, streetTownWidth));
            if (!exec(ins)) return false;
        }
        return s.execute(QStringLiteral("CREATE INDEX temp._qv_kladr_place_place ON _qv_kladr_place(place)"));
    }

    // The towns the handbook lacks, one per text (the first place of the text gives the index),
    // added under consecutive keys in the order of the places.
    bool addTowns()
    {
        Session& s = session();
        ask(0, 0, QStringLiteral("Добавление населенных пунктов..."));
        const QString towns = storedOf(QStringLiteral("HB_Town"));
        // With min() in the list, SQLite takes the plain column `idx` from the row that holds the
        // minimum, so the index text comes from the first place of each town text.
        if (!s.execute(QStringLiteral("CREATE TEMP TABLE _qv_kladr_town AS SELECT min(p.n) AS n, p.town, p.idx "
                                      "FROM temp._qv_kladr_place p WHERE NOT EXISTS (SELECT 1 FROM %1 h WHERE "
                                      "h._deleted = 0 AND h.\"Name\" = p.town) GROUP BY p.town")
                           .arg(towns)))
            return false;
        const qint64 count = s.scalar(QStringLiteral("SELECT count(*) FROM temp._qv_kladr_town")).toInt();
        if (count == 0) return true;
        const qint64 key = reserveKeys(QStringLiteral("HB_Town"), count);
        if (key == 0) return false;
        // With the key 701 and the towns of places 3 and 8 missing, row_number() gives 701 to
        // place 3 and 702 to place 8.
        engine::sql::Statement add(
            s.db(), QStringLiteral("INSERT INTO %1(_deleted, \"Id\", \"Name\", \"Index\") SELECT 0, ?1 + "
                                   "row_number() OVER (ORDER BY n) - 1, town, idx FROM temp._qv_kladr_town ORDER BY n")
                        .arg(towns));
        add.bindInt(1, key);
        if (!exec(add)) return false;
        r_.towns = int(count);
        return true;
    }

    // Streams the scope's streets from Street.dbf (nothing of the file is held in memory) and adds
    // each one its town lacks, once per town and text, under keys taken in blocks.
    bool addStreets(const QString& path, const QString& scope)
    {
        Session& s = session();
        engine::dbf::DbfTable t;
        if (!openDbf(t, path, dos_)) {
            s.setError(QStringLiteral("Не удалось прочитать ") + path + QStringLiteral(": ") + t.errorString());
            return false;
        }
        const Columns c = columnsOf(t);
        if (!c.ok()) {
            s.setError(QStringLiteral("В файле ") + path + QStringLiteral(" нет полей CODE, NAME и SOCR"));
            return false;
        }
        const int streetWidth = widthOf(QStringLiteral("HB_Street"), QStringLiteral("Name"), 60);
        const QString streets = storedOf(QStringLiteral("HB_Street"));
        // Only rows not marked deleted count as present, so a street that was marked deleted is
        // added afresh.
        engine::sql::Statement exists(
            s.db(), QStringLiteral("SELECT 1 FROM %1 h WHERE h.\"Town\" || '!' || h.\"Name\" = ?1 || '!' || ?2 AND "
                                   "h._deleted = 0 LIMIT 1")
                        .arg(streets));
        engine::sql::Statement add(
            s.db(), QStringLiteral("INSERT INTO %1(_deleted, \"Id\", \"Town\", \"Name\") VALUES(0, ?1, ?2, ?3)").arg(streets));
        // Towns whose streets must be looked up in the handbook: those that have streets there
        // already, and those that a second place of the same text (or a place met again) shares.
        // Any other town is new to the handbook's streets, and only a repeat within its own
        // place could be a duplicate.
        QSet<QString> lookUp;
        {
            engine::sql::Statement known(s.db(), QStringLiteral("SELECT DISTINCT \"Town\" FROM %1 WHERE _deleted = 0").arg(streets));
            while (known.step() == SQLITE_ROW) lookUp.insert(known.columnText(0));
        }
        QHash<QString, int> placeOfTown;
        // Places whose run of rows has ended. `namesHere` has been emptied since, so when such a
        // place comes again its earlier streets can only be found in the handbook.
        QSet<int> passed;
        QSet<QString> namesHere;
        int current = 0;
        // The number of missing streets is not known beforehand, so keys are reserved 4096 at a
        // time. The rest of the last block stays unused, which leaves a gap in the keys.
        constexpr qint64 kBlock = 4096;
        qint64 key = 0, keysLeft = 0;
        engine::dbf::DbfRow row;
        const qint64 total = t.recordCount();
        for (qint64 i = 0; i < total; ++i) {
            if (i % 20000 == 0 && !ask(int(i), int(total), QStringLiteral("Чтение улиц..."))) return false;
            bool deleted = false;
            if (!t.read(i, row, &deleted) || deleted) continue;
            const QString code = text(row, c.code);
            if (!code.startsWith(scope)) continue;
            // A street may lie in the scope and yet belong to no listed place; it is then neither
            // counted nor added.
            const auto place = placeOf_.constFind(code.left(11));
            if (place == placeOf_.cend()) continue;
            const int n = place->first;
            // Counted before the duplicate test, so `walk` shows how many streets the classifier
            // has for the place and not how many were added.
            ++streetsOf_[n];
            if (keysLeft == 0) {
                key = reserveKeys(QStringLiteral("HB_Street"), kBlock);
                if (key == 0) return false;
                keysLeft = kBlock;
            }
            const QString& town = place->second;
            // Cut before both duplicate tests, so they compare the text as it will be stored.
            const QString name = engine::cutToWidth(placeText(row, c), streetWidth);
            // With rows for places 1, 1, 2, 1, the last row finds 1 in `passed`, and its town is
            // then looked up in the handbook, where the streets of the first two rows already
            // stand.
            if (n != current) {
                if (current != 0) passed.insert(current);
                if (passed.contains(n)) lookUp.insert(town);
                current = n;
                namesHere.clear();
            }
            const auto seen = placeOfTown.constFind(town);
            if (seen == placeOfTown.cend()) placeOfTown.insert(town, n);
            else if (*seen != n) lookUp.insert(town);
            bool known = false;
            // The query runs on the connection that inserts, so it also finds streets added
            // earlier in this transaction.
            if (lookUp.contains(town)) {
                exists.bindText(1, town);
                exists.bindText(2, name);
                known = exists.step() == SQLITE_ROW;
                exists.reset();
            } else {
                known = namesHere.contains(name);
            }
            namesHere.insert(name);
            if (known) continue;
            add.bindInt(1, key);
            add.bindText(2, place->second);
            add.bindText(3, name);
            if (!exec(add)) return false;
            // The key moves on only after an insert, so a duplicate uses up no key.
            ++key;
            --keysLeft;
            addedOf_[n].append(name);
            ++r_.streets;
        }
        return true;
    }

    // Place by place: the notice with its street count, then the log of what was added for it.
    bool walk(const QVector<Place>& chosen)
    {
        // The temporary table holds only the first place of each town text, so a town shared by
        // several places is logged once.
        QSet<int> townAt;
        {
            engine::sql::Statement towns(session().db(), QStringLiteral("SELECT n FROM temp._qv_kladr_town"));
            while (towns.step() == SQLITE_ROW) townAt.insert(int(towns.columnInt(0)));
        }
        const int total = chosen.size();
        for (int n = 1; n <= total; ++n) {
            const QString text = chosen.at(n - 1).text.trimmed();
            QString notice = text + QStringLiteral(" (%1 / %2)").arg(n).arg(total);
            if (streetsOf_.at(n) > 0) notice += QStringLiteral("\nУлиц: %1").arg(streetsOf_.at(n));
            // A stop in this last pass still undoes the whole import, since the commit follows it.
            if (!ask(n, total, notice)) return false;
            if (townAt.contains(n)) r_.log += QStringLiteral("Добавлен 1 населенный пункт: ") + text + QLatin1Char('\r');
            for (const QString& street : addedOf_.at(n)) r_.log += QStringLiteral("Добавлена улица: ") + street + QLatin1Char('\r');
        }
        return true;
    }

    QString folder_;
    bool dos_;
    Progress progress_;
    Result r_;
    int n_ = 0, total_ = 0;
    QString notice_;
    QHash<QString, QPair<int, QString>> placeOf_; // place code (11) -> its number and town text
    QVector<int> streetsOf_;                     // per place number: its streets in the classifier
    QVector<QStringList> addedOf_;               // per place number: the streets added for it
};

// Leaves the log in the one-row cursor LogFile.
void keepLog(const QString& log)
{
    Session& s = session();
    auto guard = s.guard();
    Schema schema;
    schema.append(Field::make(QStringLiteral("Text"), FieldType::Memo));
    if (Alias* cur = s.createCursor(kLog, schema)) cur->appendRows({{Value::text(log)}});
}

} // namespace

Result importChoice(const QString& folder, const Place& choice, const QVector<Place>& places, bool dos,
                    const Progress& progress)
{
    Import work(folder, dos, progress);
    Result r = work.run(choice, places);
    // `ran` is set before the transaction begins, so a cancelled or failed import leaves its log
    // as well. The log is written after the rollback and is not undone by it.
    if (r.ran) keepLog(r.log);
    return r;
}

} // namespace core::kladr

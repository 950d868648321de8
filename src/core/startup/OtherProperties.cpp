#include "core/startup/OtherProperties.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/records/Import020700.h"
#include "core/startup/ColumnCatalogue.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace core {

using engine::Alias;
using engine::Field;
using engine::FieldType;
using engine::quoteId;
using engine::Session;
using engine::Value;

namespace {

const QString kTemplates = QStringLiteral("Шаблоны");
const QString kCardFolder = QStringLiteral("Шаблоны/Карточки");
const QString kCardTemplate = QStringLiteral("Учетно-профилактическая карточка.dot");
const QString kListNS = QStringLiteral("Шаблоны/Список НС");
const QString kListAdults = QStringLiteral("Шаблоны/Список взрослых");
const QString kSingleResolutions = QStringLiteral("Шаблоны/Входящий материал");
const QString kRegisterTemplates = QStringLiteral("Шаблоны/Реестры/Входящий материал");

// The template folders of every list code, for the templates and for the registers.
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

// Register field names of the older version and their names now, in the order they are renamed.
const std::pair<const char*, const char*> kFieldRenames[] = {
    {"PROTOKOLNAME", "HB_PROTOKOLNAME"}, {"WORKSCHOOL", "WORK"},  {"PROTOKOLST", "HB_STATYA"},
    {"RESHENIE", "HB_RESHENIE"},         {"OPLATA", "HB_OPLATA"}, {"PROTOKOLFROM", "HB_FROM"},
    {"MAKEFOR", "HB_MAKEFOR"},
};

// Template patterns of the older register constructor that name no file.
const char* const kEmptyPatterns = "('.XLT', 'XLT', '.DOT', 'DOT')";

QString storage(const Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// Rows stored in the table, marked deleted or not.
qint64 storedRows(Session& s, const Alias* a, bool* ok)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(storage(a)), {}, ok).toInt();
}

// The row that holds a settings table's values: the first not marked deleted, else the first.
QString rowInUse(const Alias* a)
{
    return QStringLiteral("(SELECT rowid FROM %1 ORDER BY _deleted, rowid LIMIT 1)").arg(storage(a));
}

QString versionOf(Session& s, const Alias* a)
{
    if (!a || !a->has(QStringLiteral("Ver_Program"))) return QString();
    return s
        .scalar(
            QStringLiteral("SELECT \"Ver_Program\" FROM %1 WHERE rowid = %2").arg(storage(a), rowInUse(a)))
        .toString()
        .trimmed();
}

// Writes the version into the row in use; with no row the stamp has nowhere to go.
bool stampVersion(Session& s, const Alias* a, const QString& version)
{
    if (!a->has(QStringLiteral("Ver_Program"))) return true;
    return s.execute(
        QStringLiteral("UPDATE %1 SET \"Ver_Program\" = ?1 WHERE rowid = %2").arg(storage(a), rowInUse(a)),
        {Value::text(version)});
}

// One write transaction over the session that first takes the write lock of the table's file,
// so that what is read next stays so until the commit, whatever another workstation does.
class Transaction : public Session::Transaction
{
  public:
    using Session::Transaction::Transaction;
    bool lock(Session& s, const Alias* a)
    {
        return isOpen() &&
               s.execute(QStringLiteral("UPDATE %1 SET _deleted = _deleted WHERE rowid = -1").arg(storage(a)));
    }
};

QString templatesPath(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolveCase(dataRoot() + rel);
}

bool makeFolder(const QString& relative)
{
    const QString path = templatesPath(relative);
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Moves a template into folders without losing anything: it is copied into every folder that has
// no file of its name (letter case ignored), a file there is never replaced, and the source goes
// only once every folder holds the same bytes. A missing source is skipped.
bool moveTemplate(const QString& source, const QStringList& folders)
{
    const QFileInfo src(source);
    if (!src.isFile()) return true;
    bool everywhere = true;
    for (const QString& folder : folders) {
        const QString target = resolveCase(QDir(templatesPath(folder)).filePath(src.fileName()));
        const QFileInfo dst(target);
        if (dst.exists() && dst.canonicalFilePath() == src.canonicalFilePath()) return true; // already there
        if (!dst.exists() && !QFile::copy(source, target)) return false;
        everywhere = everywhere && sameBytes(source, target);
    }
    return !everywhere || QFile::remove(source);
}

// Rows of a query of one text column, read before anything is written; false when it failed.
bool texts(Session& s, const QString& sql, QStringList* out)
{
    engine::sql::Statement st(s.db(), sql);
    int rc = SQLITE_DONE;
    while (st.ok() && (rc = st.step()) == SQLITE_ROW)
        *out << st.columnText(0);
    if (st.ok() && rc == SQLITE_DONE) return true;
    s.setError(st.error());
    return false;
}

bool renameRegisterFieldsOf(Session& s, const Alias* reports)
{
    if (!reports->has(QStringLiteral("SQLText"))) return true;
    QVector<QPair<qint64, QString>> rows;
    {
        engine::sql::Statement st(s.db(),
                                  QStringLiteral("SELECT rowid, \"SQLText\" FROM %1 WHERE \"SQLText\" IS "
                                                 "NOT NULL ORDER BY rowid")
                                      .arg(storage(reports)));
        int rc = SQLITE_DONE;
        while (st.ok() && (rc = st.step()) == SQLITE_ROW)
            rows.append({st.columnInt(0), st.columnText(1)});
        if (!st.ok() || rc != SQLITE_DONE) {
            s.setError(st.error());
            return false;
        }
    }
    for (const auto& [rowid, text] : rows) {
        const QString renamed = renameRegisterFields(text);
        if (renamed == text) continue;
        if (!s.execute(
                QStringLiteral("UPDATE %1 SET \"SQLText\" = ?1 WHERE rowid = ?2").arg(storage(reports)),
                {Value::text(renamed), Value::integer(rowid)}))
            return false;
    }
    return true;
}

// The list switches of every user: both extra filter panels on, the five boxes of the
// incoming-material panel ticked, its period the current calendar year, the postal index shown.
bool resetListSwitches(Session& s, const Alias* users)
{
    QStringList sets;
    for (const char* flag : {"DopFilterChk21", "DopFilterChk22", "DopFilterChk23", "DopFilterChk24",
                             "DopFilterChk25", "DopFilterForm1", "DopFilterForm2", "ShowIndex"})
        if (users->has(QString::fromLatin1(flag)))
            sets << quoteId(QString::fromLatin1(flag)) + QStringLiteral(" = 1");
    const int year = QDate::currentDate().year();
    QVector<Value> params;
    for (const auto& [field, day, month] :
         {std::tuple{"DopFilterDate21", 1, 1}, std::tuple{"DopFilterDate22", 31, 12}}) {
        if (!users->has(QString::fromLatin1(field))) continue;
        params << Value::date(ToDate(day, month, year));
        sets << QStringLiteral("%1 = ?%2").arg(quoteId(QString::fromLatin1(field))).arg(params.size());
    }
    if (sets.isEmpty()) return true;
    return s.execute(QStringLiteral("UPDATE %1 SET %2").arg(storage(users), sets.join(QStringLiteral(", "))),
                     params);
}

// Copies the rows of the older settings table not marked deleted into `My`, column by column of
// the same name.
bool copySettingsRows(Session& s, Alias* my, const Alias* komiss)
{
    QStringList columns;
    QVector<const Field*> from;
    for (const Field& f : komiss->schema().fields())
        if (my->has(f.name)) {
            columns << quoteId(f.name);
            from << &f;
        }
    if (columns.isEmpty()) return true;
    QVector<QVector<QPair<QString, Value>>> rows;
    {
        engine::sql::Statement st(s.db(),
                                  QStringLiteral("SELECT %1 FROM %2 WHERE _deleted = 0 ORDER BY rowid")
                                      .arg(columns.join(QStringLiteral(", ")), storage(komiss)));
        int rc = SQLITE_DONE;
        while (st.ok() && (rc = st.step()) == SQLITE_ROW) {
            QVector<QPair<QString, Value>> values;
            for (int i = 0; i < from.size(); ++i) {
                Value fit;
                if (my->schema().find(from.at(i)->name)->coerce(st.column(i, *from.at(i)), &fit))
                    values.append({from.at(i)->name, fit});
            }
            rows.append(values);
        }
        if (!st.ok() || rc != SQLITE_DONE) {
            s.setError(st.error());
            return false;
        }
    }
    for (const auto& values : rows) {
        if (!my->append(values)) return false;
        const engine::CommitResult r = my->commit(true);
        if (r != engine::CommitResult::Ok && r != engine::CommitResult::NothingToDo) {
            my->revert();
            return false;
        }
    }
    return true;
}

// True when an older-table step to `version` is due: `My` has no row at all and the older
// table's version is lower than the program's and than `version`. `ok` false when a count failed.
bool olderStepDue(Session& s, const Alias* my, const Alias* komiss, const QString& program,
                  const QString& version, bool* ok)
{
    const bool myEmpty = storedRows(s, my, ok) == 0;
    const QString v = versionOf(s, komiss);
    return *ok && myEmpty && versionLower(v, program) && versionLower(v, version);
}

// Steps 02.07.00 and 02.08.00: while `My` has no row at all, the older settings table carries the
// data version.
bool upgradeOlderSettings(Session& s, Alias* my, Alias* komiss, const QString& program)
{
    if (!komiss) return true;
    for (const QString& version : {kVersion020700, kVersion020800}) {
        bool ok = false;
        if (!olderStepDue(s, my, komiss, program, version, &ok)) {
            if (!ok) return false;
            continue;
        }
        ui().notice(kUpgradeNotice + version);
        Transaction tx(s);
        if (!tx.lock(s, komiss)) return false;
        const bool due = olderStepDue(s, my, komiss, program, version, &ok);
        if (!ok) return false;
        if (due && version == kVersion020700) {
            // The history is rebuilt for data of an older version; a database whose older table is
            // empty keeps a history it already has.
            Alias* employment = s.alias(QStringLiteral("Employment"));
            bool counted = true;
            const bool older = storedRows(s, komiss, &counted) > 0 ||
                               (employment && storedRows(s, employment, &counted) == 0);
            if (!counted) return false;
            if (older && employment && s.alias(QStringLiteral("Person")) && !records::Import020700()) return false;
        }
        if (due && !stampVersion(s, komiss, version)) return false;
        if (!tx.commit()) return false;
    }
    return true;
}

// `My` gets its row: the rows of the older table, or a new one, so that the version can be kept.
bool ensureSettingsRow(Session& s, Alias* my, Alias* komiss)
{
    bool ok = false;
    if (storedRows(s, my, &ok) > 0) return true;
    if (!ok) return false;
    Transaction tx(s);
    if (!tx.lock(s, my)) return false;
    if (storedRows(s, my, &ok) == 0 && ok) {
        if (komiss && !copySettingsRows(s, my, komiss)) return false;
        if (storedRows(s, my, &ok) == 0 && ok && NewRecord(my->name()) == 0) return false;
    }
    return ok && tx.commit();
}

// The 02.11.00 step, in one transaction with its version stamp. Users' column layouts and
// templates are left as they are: templates are moved only where nothing of their name exists.
bool upgradeTo021100(Session& s, Alias* my)
{
    Alias* catalogue = s.alias(QStringLiteral("ImageReports"));
    Alias* reports = s.alias(QStringLiteral("ReportsList"));
    Alias* resolutions = s.alias(QStringLiteral("HB_PostanovilDot"));
    Alias* users = s.alias(QStringLiteral("ListUser"));
    Alias* kinds = s.alias(QStringLiteral("HB_ProtokolName"));

    if (catalogue && !s.execute(QStringLiteral("UPDATE %1 SET _deleted = 1 WHERE _deleted = 0 AND "
                                               "trim(coalesce(\"Type\", '')) = ''")
                                    .arg(storage(catalogue))))
        return false;
    if (reports) {
        if (!s.execute(QStringLiteral("UPDATE %1 SET \"Type\" = ?1 WHERE trim(coalesce(\"Type\", '')) = ''")
                           .arg(storage(reports)),
                       {Value::text(kIncomingMaterialType)}))
            return false;
        if (!s.execute(QStringLiteral("UPDATE %1 SET _deleted = 1 WHERE _deleted = 0 AND "
                                      "upper(trim(coalesce(\"Pattern\", ''))) IN %2")
                           .arg(storage(reports), QLatin1String(kEmptyPatterns))))
            return false;
        if (!renameRegisterFieldsOf(s, reports)) return false;
    }

    for (const char* folder : kListFolders)
        if (!makeFolder(QString::fromUtf8(folder))) return false;
    if (!moveTemplate(templatesPath(kCardFolder + QLatin1Char('/') + kCardTemplate), {kListNS, kListAdults}))
        return false;
    if (resolutions && resolutions->has(QStringLiteral("Word"))) {
        const QString typeTest = resolutions->has(QStringLiteral("Type"))
                                     ? QStringLiteral(" AND trim(coalesce(\"Type\", '')) = ''")
                                     : QString();
        QStringList words;
        if (!texts(s,
                   QStringLiteral(
                       "SELECT trim(coalesce(\"Word\", '')) FROM %1 WHERE _deleted = 0%2 ORDER BY rowid")
                       .arg(storage(resolutions), typeTest),
                   &words))
            return false;
        for (const QString& suffix : {QString(), QStringLiteral(".dot")})
            for (const QString& word : words)
                if (!word.isEmpty() &&
                    !moveTemplate(templatesPath(kTemplates + QLatin1Char('/') + word + suffix),
                                  {kSingleResolutions}))
                    return false;
    }
    if (reports && reports->has(QStringLiteral("Pattern"))) {
        QStringList patterns;
        if (!texts(s,
                   QStringLiteral(
                       "SELECT trim(coalesce(\"Pattern\", '')) FROM %1 WHERE _deleted = 0 ORDER BY rowid")
                       .arg(storage(reports)),
                   &patterns))
            return false;
        for (const QString& pattern : patterns)
            if (!pattern.isEmpty() &&
                !moveTemplate(templatesPath(kTemplates + QLatin1Char('/') + pattern), {kRegisterTemplates}))
                return false;
    }

    if (users && !resetListSwitches(s, users)) return false;
    if (kinds && kinds->has(QStringLiteral("Statya")) &&
        !s.execute(QStringLiteral("UPDATE %1 SET \"Statya\" = '+'").arg(storage(kinds))))
        return false;
    return stampVersion(s, my, kVersion021100);
}

// Runs a step on `My`'s version when it is due, under the write lock and tested again there.
template <typename Work>
bool versionStep(Session& s, Alias* my, const QString& target, const QString& noticeVersion, Work work)
{
    const QString program = globals().ver_program.trimmed();
    auto due = [&] {
        const QString v = versionOf(s, my);
        return versionLower(v, program) && versionLower(v, target);
    };
    if (!due()) return true;
    ui().notice(kUpgradeNotice + noticeVersion);
    Transaction tx(s);
    if (!tx.lock(s, my)) return false;
    if (due() && !work()) return false;
    return tx.commit();
}

} // namespace

QString dataRoot()
{
    QString root = globals().pcPath.trimmed();
    if (root.isEmpty()) root = QDir::currentPath();
    root = QDir::fromNativeSeparators(root);
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    return root;
}

bool versionLower(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed()) < 0;
}

QString dataVersion()
{
    Session& s = session();
    Alias* my = s.alias(QStringLiteral("My"));
    bool ok = false;
    if (my && storedRows(s, my, &ok) > 0) return versionOf(s, my);
    return versionOf(s, s.alias(QStringLiteral("MyKomiss")));
}

QString renameRegisterFields(const QString& sqlText)
{
    if (sqlText.isEmpty()) return sqlText;
    QStringList entries = sqlText.split(QLatin1Char(','));
    for (QString& entry : entries) {
        const QString name = entry.trimmed();
        for (const auto& [older, now] : kFieldRenames)
            if (name.compare(QLatin1String(older), Qt::CaseInsensitive) == 0) {
                entry = QLatin1String(now);
                break;
            }
    }
    return entries.join(QLatin1Char(','));
}

engine::Schema filterViewSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("id"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("view"), FieldType::Character, 50));
    s.append(Field::make(QStringLiteral("field"), FieldType::Character, 150));
    s.append(Field::make(QStringLiteral("visible"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("orders"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("caption"), FieldType::Character, 100));
    s.append(Field::make(QStringLiteral("type"), FieldType::Character, 5));
    s.append(Field::make(QStringLiteral("value1"), FieldType::Character, 200));
    s.append(Field::make(QStringLiteral("term1"), FieldType::Numeric, 2));
    s.append(Field::make(QStringLiteral("reg1"), FieldType::Logical));
    s.append(Field::make(QStringLiteral("value2"), FieldType::Character, 200));
    s.append(Field::make(QStringLiteral("term2"), FieldType::Numeric, 2));
    s.append(Field::make(QStringLiteral("termshow"), FieldType::Character, 250));
    s.append(Field::make(QStringLiteral("term"), FieldType::Memo));
    return s;
}

bool createFilterView()
{
    Session& s = session();
    auto guard = s.guard();
    Alias* fv = s.createCursor(kFilterView, filterViewSchema());
    if (!fv) return false;
    engine::Container* c = fv->container();
    if (!c->createTag(kFilterView, QStringLiteral("Index On trim(\"view\") || '|' || trim(\"field\") Tag ") +
                                       kFilterViewTag)) {
        s.setError(c->lastError());
        return false;
    }
    // The row key numbers itself: a row added without an id takes the next one from 1.
    const QString stored = storage(fv);
    const QString table = stored.mid(stored.indexOf(QLatin1Char('.')) + 1);
    return s.execute(
        QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 WHEN NEW.\"id\" IS NULL OR NEW.\"id\" = 0 "
                       "BEGIN UPDATE %3 SET \"id\" = (SELECT coalesce(max(\"id\"), 0) + 1 FROM %3) "
                       "WHERE rowid = NEW.rowid; END")
            .arg(quoteId(c->schemaName()),
                 quoteId(QStringLiteral("_tr_") + kFilterView + QStringLiteral("_id")), table));
}

void restrictGridDesign()
{
    Session& s = session();
    auto guard = s.guard();
    const Value user = Value::text(globals().pcNameUser);
    for (const QString& name : {QStringLiteral("GridDesign"), QStringLiteral("CreateColumn")}) {
        Alias* a = s.alias(name);
        if (!a || !a->has(QStringLiteral("NameUser"))) continue;
        a->setFilter(QStringLiteral("upper(trim(\"NameUser\")) = upper(trim(?))"), {user});
        a->goTop();
    }
}

void readOfficeChoice()
{
    Session& s = session();
    Alias* my = s.alias(QStringLiteral("My"));
    bool open = false;
    if (my && my->has(QStringLiteral("OpenOffice")))
        open = s.scalar(QStringLiteral("SELECT \"OpenOffice\" FROM %1 WHERE rowid = %2")
                            .arg(storage(my), rowInUse(my)))
                   .toInt() != 0;
    globals().plOpenOffice = open;
}

bool createCardFolder()
{
    return makeFolder(kCardFolder);
}

bool upgradeData()
{
    Session& s = session();
    // The data wait for a workstation that may change them.
    if (!writeRefusal().isEmpty()) return true;
    Alias* my = s.alias(QStringLiteral("My"));
    if (!my) return true;
    Alias* komiss = s.alias(QStringLiteral("MyKomiss"));
    auto guard = s.guard();
    const QString program = globals().ver_program.trimmed();
    if (!upgradeOlderSettings(s, my, komiss, program)) return false;
    if (!ensureSettingsRow(s, my, komiss)) return false;
    if (!versionStep(s, my, kVersion021100, kVersion021100, [&] { return upgradeTo021100(s, my); }))
        return false;
    return versionStep(s, my, program, program, [&] { return stampVersion(s, my, program); });
}

bool OtherProperties()
{
    Session& s = session();
    auto guard = s.guard();
    bool ok = createFilterView();
    restrictGridDesign();
    if (s.alias(QStringLiteral("ImageReports"))) ok = createimagereports() && ok;
    readOfficeChoice();
    ok = createCardFolder() && ok;
    ok = upgradeData() && ok;
    return ok;
}

} // namespace core

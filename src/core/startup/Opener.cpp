#include "core/startup/Opener.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/startup/ImageCache.h"
#include "core/startup/Startup.h"
#include "core/startup/StopPoint.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "engine/dbf/Dbf.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// The run time's own code page, against which the images' code pages are checked.
constexpr int kCurrentCodePage = 1251;

QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

bool mkdirIfMissing(const QString& path)
{
    const QString p = resolveCase(path);
    if (QFileInfo(p).isDir()) return true;
    return QDir().mkpath(p);
}

// A column of a DBF image as a column of an engine table.
Field fieldOf(const engine::dbf::DbfField& f)
{
    FieldType t = FieldType::Character;
    engine::fieldTypeFromLetter(QChar(f.type), &t);
    Field out = Field::make(f.name, t, f.width, f.decimals);
    out.nullable = f.nullable;
    return out;
}

Value valueOf(const QVariant& v, FieldType t)
{
    if (!v.isValid()) return Value();
    switch (t) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo: return Value::text(v.toString());
    case FieldType::Integer: return Value::integer(v.toLongLong());
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Double: return Value::number(v.toDouble());
    case FieldType::Date: return Value::date(v.toDate());
    case FieldType::DateTime: return Value::dateTime(v.toDateTime());
    case FieldType::Logical: return Value::logical(v.toBool());
    default: return Value::binary(v.toByteArray());
    }
}

QString text(const engine::dbf::DbfRow& row, int i) { return i >= 0 && i < row.size() ? row.at(i).toString() : QString(); }

} // namespace

opentable::opentable(const QString& ltHidden, bool ltlUpdateStru) : Type(ltHidden.trimmed()), UpdateStru(ltlUpdateStru) {}

opentable::~opentable() = default;

engine::Schema opentable::customerSchema()
{
    engine::Schema s;
    const auto add = [&](const char* name, FieldType t, int w = 0) { s.append(Field::make(QString::fromLatin1(name), t, w)); };
    add("ID", FieldType::Integer);
    add("Organ", FieldType::Integer);
    add("NetUserId", FieldType::Character, 20);
    add("Programm", FieldType::Character, 20);
    add("Parametr", FieldType::Character, 1);
    add("AllParam", FieldType::Logical);
    add("Programmer", FieldType::Memo);
    add("MyOrgan", FieldType::Integer);
    add("Dostup", FieldType::Integer);
    add("Visible", FieldType::Integer);
    add("EditOldMes", FieldType::Integer);
    add("BindingArh", FieldType::Logical);
    add("Current", FieldType::Integer);
    add("CurrentSch", FieldType::Character, 10);
    add("Budget", FieldType::Integer);
    add("ShowDel", FieldType::Logical);
    add("MNameFont", FieldType::Character, 30);
    add("MSizeFont", FieldType::Integer);
    add("MStyleFont", FieldType::Character, 5);
    add("LinesGrid", FieldType::Logical);
    add("PathEMail", FieldType::Memo);
    return s;
}

QString opentable::userName()
{
    QString name = QString::fromLocal8Bit(qgetenv("USER")).trimmed();
    if (name.isEmpty()) {
        if (const passwd* pw = getpwuid(getuid())) name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name;
}

void opentable::absorb(const QString& step, const QString& error)
{
    const QString line = QStringLiteral("%1 %2: %3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), step,
                                  error.isEmpty() ? QStringLiteral("failed") : error);
    errors_ << line;
    QFile log(resolveCase(withSlash(QDir::currentPath()) + QStringLiteral("TEMP")) + QStringLiteral("/opener.log"));
    if (QFileInfo(log.fileName()).dir().exists() && log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&log);
        out << line << '\n';
    }
}

void opentable::show(const QString& t)
{
    txtShowNameDBF = t;
    if (view_) view_->showName(t);
}

void opentable::exclusive(bool on)
{
    lblExclusive = on;
    if (view_) view_->showExclusive(on);
}

namespace {
Globals& g0() { return globals(); }
} // namespace

void opentable::Activate()
{
    if (CountZapusk != 0) return;
    CountZapusk = 1;
    engine::Session& s = session();
    // 1. Whatever is open is closed; a pending change is committed through the hook first.
    s.closeAll();
    // 2. The font list.
    buildFontList();
    // 3. Data root, settings row, folders, databases and tables, program settings.
    Path();
    Options();
    CreateDir();
    Start();
    SetProp();
    for (const QString& db : {QStringLiteral("Public"), g0().pcBriefName})
        if (engine::Container* c = s.container(db)) c->setTrusted(false);
    // 5. Tables of another code page.
    if (!PCError.isEmpty())
        ui().message(QStringLiteral("Текущая кодировка : ") + QString::number(kCurrentCodePage) + QLatin1Char('\n') + PCError,
                     QStringLiteral("Внимание! Не совпадение кодировки"), Icon::Stop);
    // 6. The id counter.
    createIdDbf();
    // 7. Deleted rows as the workstation's settings row says.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer")); c && !c->eof())
        s.setShowDeleted(c->field(QStringLiteral("ShowDel")).toBool());
    // 8. Caption.
    Caption();
    // 9. Closed month: the folder of the month after the current one exists.
    Globals& g = globals();
    g.plSaldoMoving = QFileInfo(resolveCase(withSlash(g.pcPath) + QStringLiteral("DATE/") + g.pcBriefName + QLatin1Char('/') +
                                            NextMonth(g.pcWorkDir)))
                          .isDir();
}

void opentable::buildFontList()
{
    engine::Session& s = session();
    engine::Schema sch;
    sch.append(Field::make(QStringLiteral("Name"), FieldType::Character, 30));
    engine::Alias* c = s.createCursor(QStringLiteral("FontName"), sch);
    if (!c) return absorb(QStringLiteral("FontName"), s.lastError());
    QStringList fonts = fonts_;
    std::sort(fonts.begin(), fonts.end());
    s.begin();
    for (const QString& f : fonts) c->append({{QStringLiteral("Name"), Value::text(f.trimmed())}});
    s.commitTransaction();
    if (!s.cursors()->createTag(QStringLiteral("FontName"), QStringLiteral("Index On Name Tag Name")))
        absorb(QStringLiteral("FontName"), s.cursors()->lastError());
    c->setOrder(QStringLiteral("Name"));
    c->goTop();
}

bool opentable::Path()
{
    Globals& g = globals();
    if (!g.commandLineFolder.isEmpty()) g.pcPath = withSlash(g.commandLineFolder);
    else g.pcPath = withSlash(QDir::currentPath());
    return true;
}

bool opentable::Options()
{
    engine::Session& s = session();
    Globals& g = globals();
    const QString path = resolveCase(freeTablePath(QDir::currentPath(), QStringLiteral("Customer")));
    if (!onlyOpen()) {
        // A missing table is made with every column at once, so a workstation starting at the
        // same moment never finds it without them.
        if (!QFileInfo::exists(path)) {
            QString err;
            if (!s.createFreeTable(path, customerSchema(), &err)) absorb(QStringLiteral("Customer"), err);
        }
        // The structure check needs exclusive use only when a column is missing.
        const engine::Schema wanted = customerSchema();
        const auto missingIn = [&](const engine::Schema& have) {
            for (const Field& f : wanted.fields())
                if (have.indexOf(f.name) < 0) return true;
            return false;
        };
        // The table as the session opens it tells whether a column is missing; it is closed again
        // only when one is, for the change through a connection of its own.
        bool missing = false;
        if (engine::Alias* open = s.useFree(path, QStringLiteral("Customer"))) {
            missing = missingIn(open->schema());
            if (missing) s.close(QStringLiteral("Customer"));
        }
        QString err;
        auto ex = missing ? engine::ExclusiveUse::tryAcquire(path, 200, &err) : nullptr;
        if (ex) {
            engine::Container& c = ex->container();
            const engine::Schema have = c.schema(QStringLiteral("Customer"));
            for (const Field& f : wanted.fields())
                if (have.indexOf(f.name) < 0 && !c.addColumn(QStringLiteral("Customer"), f))
                    absorb(QStringLiteral("Customer: ") + f.name, c.lastError());
            if (!ex->commit()) absorb(QStringLiteral("Customer"), QStringLiteral("commit failed"));
        } else if (missing && QFileInfo::exists(path)) {
            absorb(QStringLiteral("Customer: exclusive use"), err);
        }
    }
    engine::Alias* a = s.alias(QStringLiteral("Customer"));
    if (!a) a = s.useFree(path, QStringLiteral("Customer"));
    if (!a) {
        absorb(QStringLiteral("Customer"), s.lastError());
        return true;
    }
    // The row is found by the user name as the column holds it: cut to the column's width.
    const engine::Field* key = a->schema().find(QStringLiteral("NetUserId"));
    const QString user = engine::cutToWidth(userName(), key ? key->width : 20);
    if (!a->setFilter(QStringLiteral("trim(\"NetUserId\") = ?"), {Value::text(user)}))
        absorb(QStringLiteral("Customer filter"), a->lastError());
    const QString programm = QStringLiteral("trim(\"Programm\") = ?");
    a->locate(programm, {Value::text(g.pcBriefName)});
    if (!a->found()) {
        // The row is added under the file's write lock after a second look, so two starts of one
        // user at the same moment add it once.
        s.begin();
        const bool locked = s.execute(QStringLiteral("UPDATE %1 SET \"ID\" = \"ID\" WHERE rowid = -1")
                                          .arg(a->container()->storageName(a->tableName())));
        a->refresh();
        a->locate(programm, {Value::text(g.pcBriefName)});
        if (!a->found() && !a->append({{QStringLiteral("Programm"), Value::text(g.pcBriefName)},
                                       {QStringLiteral("NetUserId"), Value::text(user)}}))
            absorb(QStringLiteral("Customer row"), a->lastError());
        if (!s.commitTransaction()) {
            absorb(QStringLiteral("Customer row"), s.lastError());
            s.rollback();
        }
        if (!locked) absorb(QStringLiteral("Customer row"), s.lastError());
        a->refresh();
        a->locate(programm, {Value::text(g.pcBriefName)});
    }
    if (a->eof()) return true;
    readCustomerSettings(*a, false);
    return true;
}

void readCustomerSettings(engine::Alias& a, bool trimParametr)
{
    Globals& g = globals();
    const auto num = [&](const char* f, double* out) {
        if (a.has(QString::fromLatin1(f))) *out = a.field(QString::fromLatin1(f)).toDouble();
    };
    const auto flag = [&](const char* f, bool* out) {
        if (a.has(QString::fromLatin1(f))) *out = a.field(QString::fromLatin1(f)).toBool();
    };
    const auto str = [&](const char* f, QString* out, bool trim) {
        if (a.has(QString::fromLatin1(f))) {
            const QString v = a.field(QString::fromLatin1(f)).toString();
            *out = trim ? v.trimmed() : v;
        }
    };
    num("ID", &g.pnIdCustomer);
    str("Parametr", &g.pcParametr, trimParametr);
    flag("AllParam", &g.plAllParametr);
    flag("BindingArh", &g.plBindingArh);
    num("Dostup", &g.pnDostup);
    num("Visible", &g.pnVisible);
    num("EditOldMes", &g.pnEditOldMonth);
    str("MNameFont", &g.pcFontNameMenu, true);
    num("MSizeFont", &g.pnFontSizeMenu);
    str("MStyleFont", &g.pcFontStyleMenu, false);
    flag("LinesGrid", &g.plShowLinesGrid);
}

bool opentable::SetProp()
{
    engine::Session& s = session();
    engine::Alias* p = s.alias(QStringLiteral("Prop"));
    if (!p) return true;
    Globals& g = globals();
    auto guard = s.guard();
    if (!p->locate(QStringLiteral("trim(\"PARAMETR\") = ?"), {Value::text(g.pcParametr.trimmed())}) || !p->found())
        return true;
    if (p->field(QStringLiteral("CAPTION")).toString().trimmed().isEmpty()) {
        p->setField(QStringLiteral("CAPTION"), Value::text(g.pcCaption));
        if (p->commit(true) == engine::CommitResult::Failed) absorb(QStringLiteral("Prop"), p->lastError());
    }
    g.pcCaption = p->field(QStringLiteral("CAPTION")).toString();
    g.plAutoNom = p->field(QStringLiteral("AUTONOM")).toBool();
    g.plAutoDate = p->field(QStringLiteral("AUTODATE")).toBool();
    return true;
}

void opentable::CreateDir()
{
    if (onlyOpen()) return;
    const Globals& g = globals();
    const QString cwd = withSlash(QDir::currentPath());
    const QString root = withSlash(g.pcPath);
    const QStringList folders{cwd + QStringLiteral("ARH"), cwd + QStringLiteral("ARH/") + g.pcBriefName,
                              cwd + QStringLiteral("TEMP"), root + QStringLiteral("DATE"),
                              root + QStringLiteral("DATE/") + g.pcBriefName};
    for (const QString& f : folders)
        if (!mkdirIfMissing(f)) absorb(QStringLiteral("folder"), f);
    const bool hasPublic = QFileInfo(imageFolder(QStringLiteral("Public"))).isDir();
    if (hasPublic && !mkdirIfMissing(root + QStringLiteral("DATE/Public"))) absorb(QStringLiteral("folder"), QStringLiteral("DATE/Public"));
    if (g.plSplitMonth && !g.pcWorkDir.isEmpty()) {
        QString month = root + QStringLiteral("DATE/") + g.pcBriefName + QLatin1Char('/') + g.pcWorkDir;
        if (!g.pcParametr.trimmed().isEmpty()) month += QLatin1Char('/') + g.pcParametr.trimmed();
        mkdirIfMissing(month);
        if (hasPublic) mkdirIfMissing(root + QStringLiteral("DATE/Public/") + g.pcWorkDir);
    }
}

QString opentable::imageFolder(const QString& db) const
{
    return resolveCase(withSlash(globals().pcPath) + QStringLiteral("IMAGE/") + db);
}

bool opentable::Start()
{
    engine::Session& s = session();
    const Globals& g = globals();
    const QString list = resolveCase(freeTablePath(withSlash(QDir::currentPath()) + QStringLiteral("TEMP"),
                                                   QStringLiteral("Arh") + g.pcBriefName));
    // The list is made only when missing and otherwise rebuilt in place: another workstation
    // starting meanwhile may have the file open.
    if (!onlyOpen() && !QFileInfo::exists(list)) {
        QString err;
        if (!s.createFreeTable(list, listArhSchema(), &err)) absorb(QStringLiteral("ListArh"), err);
    }
    if (!s.useFree(list, QStringLiteral("ListArh"))) absorb(QStringLiteral("ListArh"), s.lastError());
    listArhRows_.clear();
    OpenDataBase(QStringLiteral("Public"));
    OpenDataBase(g.pcBriefName);
    imageDir_.clear();
    if (engine::Alias* rows = s.alias(QStringLiteral("ListArh")); rows && !onlyOpen()) {
        // This run's rows in the list's column order, each fit for its column.
        const engine::Schema& layout = rows->schema();
        QVector<QVector<Value>> wanted;
        for (const auto& row : std::as_const(listArhRows_)) {
            QVector<Value> values(layout.size());
            for (const auto& [name, v] : row)
                if (const int i = layout.indexOf(name); i >= 0 && !layout.at(i).coerce(v, &values[i])) values[i] = Value();
            wanted.append(values);
        }
        // The list as stored; when it already holds these rows nothing is written.
        QVector<QVector<Value>> stored;
        {
            QStringList cols;
            for (const Field& f : layout.fields()) cols << engine::quoteId(f.name);
            engine::sql::Statement st(s.db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                  .arg(cols.join(QStringLiteral(", ")),
                                                       rows->container()->storageName(rows->tableName())));
            while (st.ok() && st.step() == SQLITE_ROW) {
                QVector<Value> values(layout.size());
                for (int i = 0; i < layout.size(); ++i) values[i] = st.column(i, layout.at(i));
                stored.append(values);
            }
        }
        // This run's rows replace the last run's in one transaction: a reader sees one list or
        // the other, never an empty or half-written one.
        const bool same = stored.size() == wanted.size() && std::equal(stored.begin(), stored.end(), wanted.begin(),
                                                                        [](const QVector<Value>& a, const QVector<Value>& b) {
                                                                            for (int i = 0; i < a.size(); ++i)
                                                                                if (!(a.at(i) == b.at(i)) ||
                                                                                    a.at(i).isNull() != b.at(i).isNull())
                                                                                    return false;
                                                                            return true;
                                                                        });
        if (!same) {
            s.begin();
            bool ok = s.execute(QStringLiteral("DELETE FROM %1").arg(rows->container()->storageName(rows->tableName())));
            if (ok && !rows->appendRows(wanted)) {
                absorb(QStringLiteral("ListArh"), rows->lastError());
                ok = false;
            }
            if (!ok || !s.commitTransaction()) {
                absorb(QStringLiteral("ListArh"), s.lastError());
                s.rollback();
            }
        }
        rows->refresh();
        rows->goTop();
    }
    listArhRows_.clear();
    for (const QString& other : OtherDataBase.split(QLatin1Char(','), Qt::SkipEmptyParts))
        OpenOtherDataBase(other.trimmed());
    return true;
}

bool opentable::OpenDataBase(const QString& db)
{
    const QString folder = imageFolder(db);
    if (!QFileInfo(folder).isDir()) return false;
    imageDir_ = folder;
    imageFiles_.clear();
    struct Entry {
        QString name;
    };
    QVector<Entry> images;
    // Name filters ignore letter case, so only the images themselves are looked at.
    // Times of change are read as the system gives them (seconds and nanoseconds) and only the
    // newest is turned into a local date and time.
    struct Stat {
        QString name;
        qint64 size = -1;
        qint64 changedNs = 0;
    };
    const auto statOf = [](const QString& path, Stat* out) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
        out->size = qint64(st.st_size);
        out->changedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return true;
    };
    QVector<Stat> files;
    qint64 newestSec = -1;
    for (const QString& fileName : QDir(folder).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name)) {
        if (!fileName.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) continue;
        Stat st{fileName};
        if (!statOf(folder + QLatin1Char('/') + fileName, &st)) continue;
        files.append(st);
        images.append({fileName.toUpper()});
        imageFiles_.insert(fileName.toUpper(), fileName);
        newestSec = qMax(newestSec, st.changedNs / 1000000000);
    }
    QDate newestDate;
    QString newestTime;
    if (!images.isEmpty()) {
        const QDateTime newest = QDateTime::fromSecsSinceEpoch(newestSec);
        newestDate = newest.date();
        newestTime = newest.time().toString(QStringLiteral("HH:mm:ss"));
    }
    // The image stamp: the newest image's date and time, kept beside the database's tables.
    engine::Session& s = session();
    bool upgrade = UpdateStru;
    const QString stampPath = FullNameFile(QStringLiteral("imgDate"), db, QString(), QString(), QStringLiteral(".db"));
    if (!QFileInfo::exists(stampPath) && QFileInfo(stampPath).dir().exists()) {
        engine::Schema st;
        st.append(Field::make(QStringLiteral("Date"), FieldType::Date));
        st.append(Field::make(QStringLiteral("Time"), FieldType::Character, 10));
        QString err;
        if (!s.createFreeTable(stampPath, st, &err)) absorb(QStringLiteral("imgDate"), err);
    }
    QDate stampDate;
    QString stampTime;
    bool stale = false; // the stamp stands for other images: written once their upgrade is done
    if (readStamp(stampPath, &stampDate, &stampTime)) {
        if (stampDate != newestDate || stampTime != newestTime) upgrade = stale = true;
    } else if (!onlyOpen()) {
        absorb(QStringLiteral("imgDate"), QStringLiteral("the stamp was not read"));
    }
    stopPoint("stamp");
    CreateDataBase(db, upgrade);
    refused_ = false;
    engine::Container* c = s.container(db);
    // The cache is keyed by every image file's name, size and time of change to the millisecond
    // (with its memo file), so any rewritten image is read again.
    QCryptographicHash fingerprint(QCryptographicHash::Sha1);
    for (const Stat& fi : files) {
        Stat memo;
        const bool hasMemo = statOf(folder + QLatin1Char('/') + fi.name.chopped(4) + QStringLiteral(".fpt"), &memo);
        fingerprint.addData(QStringLiteral("%1|%2|%3|%4|%5\n")
                                .arg(fi.name)
                                .arg(fi.size)
                                .arg(fi.changedNs / 1000000)
                                .arg(hasMemo ? memo.size : -1)
                                .arg(hasMemo ? memo.changedNs / 1000000 : 0)
                                .toUtf8());
    }
    const QString stamp = images.isEmpty() ? QString() : QString::fromLatin1(fingerprint.result().toHex());
    QStringList names;
    for (const Entry& e : images) names << e.name;
    // While the stamp holds and every table is in order, what the images said is taken from the
    // database's own file instead of reading every image again.
    QVector<imagecache::Entry> cached;
    QString columns;
    bool fromCache = !onlyOpen() && !upgrade && c && imagecache::load(*c, stamp, names, &cached, &columns);
    for (const imagecache::Entry& e : cached) {
        if (!fromCache) break;
        const QString table = tableOf(e.image);
        fromCache = c->hasTable(table) && c->hasTags(table) && !c->pending(table);
    }
    if (fromCache && imagecache::fillImage(s, *c, columns)) {
        for (const imagecache::Entry& e : cached) OpenCached(e, db);
    } else {
        engine::Alias* img = s.alias(QStringLiteral("Image"));
        const qint64 firstRow = img ? img->recCount() : 0;
        read_.clear();
        for (const Entry& e : images) {
            if (onlyOpen()) OnlyOpen(e.name, db);
            else OpenTable(e.name, db, upgrade);
        }
        if (!onlyOpen() && !refused_ && c && read_.size() == images.size() && !stamp.isEmpty() &&
            !imagecache::store(s, *c, stamp, read_, firstRow))
            absorb(QStringLiteral("image cache ") + db, s.lastError());
        read_.clear();
    }
    // The new stamp is written only after every table's upgrade has committed: a start that ends
    // before this point leaves the old stamp, so the next full start upgrades again. An open-only
    // start leaves the stamp alone too.
    if (!onlyOpen() && stale && !refused_) {
        if (!writeStamp(stampPath, newestDate, newestTime))
            absorb(QStringLiteral("imgDate"), QStringLiteral("the stamp was not written"));
        stopPoint("stamped");
    }
    // An upgrade that could not get exclusive use stays pending: the stamp is emptied, so the
    // next full start compares the tables again instead of losing the upgrade.
    if (refused_ && !writeStamp(stampPath, QDate(), QString()))
        absorb(QStringLiteral("imgDate"), QStringLiteral("the stamp was not emptied"));
    return true;
}

void opentable::CreateDataBase(const QString& db, bool upgradeIndex)
{
    engine::Session& s = session();
    const QString path = FullNameFile(db, db, QString(), QString(), QStringLiteral(".db"));
    const bool existed = QFileInfo::exists(path);
    if (!onlyOpen() && !existed) {
        QString err;
        if (!engine::Session::createContainerFile(path, &err)) absorb(QStringLiteral("container ") + db, err);
    }
    engine::Container* c = s.openContainer(path, db);
    if (!c) return absorb(QStringLiteral("container ") + db, s.lastError());
    c->setTrusted(true);
    if (onlyOpen() || !existed) return;
    // Entries of tables whose data is gone are removed under exclusive use of the container; a
    // container in use elsewhere is left as it is. An upgrade keeps the tags here: each table's
    // comparison builds its new tags before it drops the old ones, so an upgrade cut short or a
    // refused index command never leaves a table without them.
    Q_UNUSED(upgradeIndex);
    // Views of an older version, which other SQLite programs cannot read, are made anew in the
    // same exclusive use; a container busy elsewhere keeps them until a later start.
    bool prune = false;
    for (const QString& t : c->tables()) prune = prune || !c->hasTable(t);
    const bool oldViews = !c->oldViews().isEmpty();
    if (!prune && !oldViews) return;
    QString err;
    if (auto ex = engine::ExclusiveUse::tryAcquire(path, 200, &err)) {
        engine::Container& x = ex->container();
        if (prune) x.pruneMissing();
        if (oldViews) x.rebuildOldViews();
        if (!ex->commit()) absorb(QStringLiteral("container ") + db, QStringLiteral("commit failed"));
        c->invalidate();
    } else {
        absorb(QStringLiteral("container ") + db + QStringLiteral(": exclusive use"), err);
    }
}

bool opentable::OpenOtherDataBase(const QString& db)
{
    const QString folder = imageFolder(db);
    if (!QFileInfo(folder).isDir()) return false;
    engine::Session& s = session();
    const QString path = FullNameFile(db, db, QString(), QStringLiteral("-"), QStringLiteral(".db"));
    if (!QFileInfo::exists(path)) return true;
    engine::Container* c = s.openContainer(path, db);
    if (!c) {
        absorb(QStringLiteral("container ") + db, s.lastError());
        return true;
    }
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        if (fi.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) != 0) continue;
        const QString table = fi.completeBaseName().toUpper();
        if (!c->knows(table)) continue;
        show(QStringLiteral(" Открывается:  ") + table);
        if (engine::Alias* a = s.use(table, db + table, db)) a->setBuffering(engine::Buffering::OptimisticRow);
        else absorb(QStringLiteral("open ") + table, s.lastError());
    }
    return true;
}

// The image stamp is read and written through a connection of its own, so the session's
// attached files and prepared statements stay as they are.
bool opentable::readStamp(const QString& path, QDate* date, QString* time)
{
    sqlite3* db = engine::sql::openConnection(path, false, session().busyTimeout(), nullptr);
    if (!db) return false;
    bool ok = false;
    {
        engine::sql::Statement st(db, QStringLiteral("SELECT \"Date\", \"Time\" FROM \"_t_imgDate\" ORDER BY rowid LIMIT 1"));
        const int rc = st.ok() ? st.step() : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            *date = st.column(0, Field::make(QStringLiteral("Date"), FieldType::Date)).toDate();
            *time = st.columnText(1).trimmed();
            ok = true;
        } else if (rc == SQLITE_DONE) {
            *date = QDate();
            time->clear();
            ok = true;
        }
    }
    sqlite3_close(db);
    return ok;
}

bool opentable::writeStamp(const QString& path, const QDate& date, const QString& time)
{
    sqlite3* db = engine::sql::openConnection(path, false, session().busyTimeout(), nullptr);
    if (!db) return false;
    bool ok;
    {
        engine::sql::Statement up(db, QStringLiteral("UPDATE \"_t_imgDate\" SET \"Date\" = ?, \"Time\" = ? "
                                                     "WHERE rowid = (SELECT min(rowid) FROM \"_t_imgDate\")"));
        up.bind(1, Value::date(date));
        up.bindText(2, time);
        ok = up.exec();
        if (ok && sqlite3_changes(db) == 0) {
            engine::sql::Statement ins(db, QStringLiteral("INSERT INTO \"_t_imgDate\"(\"Date\", \"Time\") VALUES(?, ?)"));
            ins.bind(1, Value::date(date));
            ins.bindText(2, time);
            ok = ins.exec();
        }
    }
    sqlite3_close(db);
    return ok;
}

QString opentable::imagePath(const QString& db, const QString& imageName) const
{
    auto it = imageFiles_.constFind(imageName.toUpper());
    if (!imageDir_.isEmpty() && it != imageFiles_.constEnd()) return imageDir_ + QLatin1Char('/') + *it;
    return resolveCase(imageFolder(db) + QLatin1Char('/') + imageName);
}

bool opentable::openImage(const QString& path)
{
    italon_ = std::make_unique<engine::dbf::DbfTable>();
    italonPath_ = path;
    if (!italon_->open(path, ImageReadOnly)) {
        absorb(QStringLiteral("image ") + path, italon_->errorString());
        italon_.reset();
        return false;
    }
    return true;
}

namespace {

// The image rules for names: letters, digits and "_", not beginning with a digit.
bool isImageName(const QString& name, int longest)
{
    if (name.isEmpty() || name.size() > longest) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

constexpr int kLongestName = 128; // column and table names
constexpr int kLongestAlias = 20; // the alias keys the id counter

} // namespace

engine::Schema opentable::imageSchema(QStringList* problems) const
{
    // One column per image row: name, type, width, decimals and the other definition values.
    // A row that cannot make a column is left out and said why.
    engine::Schema s;
    const auto idx = [&](const char* n) { return italon_->fieldIndex(QString::fromLatin1(n)); };
    const int iName = idx("FIELD_NAME"), iType = idx("FIELD_TYPE"), iLen = idx("FIELD_LEN"), iDec = idx("FIELD_DEC"),
              iNul = idx("FIELD_NUL"), iNocp = idx("FIELD_NOCP"), iDefa = idx("FIELD_DEFA"), iRule = idx("FIELD_RULE"),
              iErr = idx("FIELD_ERR"), iCap = idx("CAPTION");
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < italon_->recordCount(); ++r) {
        bool deleted = false;
        const QString where = QStringLiteral("row %1").arg(r + 1);
        if (!italon_->read(r, row, &deleted)) {
            *problems << where + QStringLiteral(" skipped: it cannot be read (") + italon_->errorString() + QLatin1Char(')');
            continue;
        }
        const QString name = text(row, iName).trimmed();
        if (deleted) {
            *problems << where + QStringLiteral(" (") + name + QStringLiteral(") skipped: marked deleted");
            continue;
        }
        if (name.isEmpty()) {
            *problems << where + QStringLiteral(" skipped: no column name");
            continue;
        }
        FieldType t = FieldType::Character;
        const QString letter = text(row, iType).trimmed();
        if (letter.isEmpty() || !engine::fieldTypeFromLetter(letter.at(0), &t)) {
            *problems << QStringLiteral("%1: column %2 skipped: unknown type '%3'").arg(where, name, letter);
            continue;
        }
        if (s.indexOf(name) >= 0) {
            *problems << QStringLiteral("%1: column %2 skipped: the name appears twice").arg(where, name);
            continue;
        }
        if (!isImageName(name, kLongestName))
            *problems << QStringLiteral("%1: column name \"%2\" breaks the rule for names (letters, digits and _, "
                                        "not beginning with a digit, at most %3)")
                             .arg(where, name)
                             .arg(kLongestName);
        Field f = Field::make(name, t, iLen >= 0 ? row.at(iLen).toInt() : 10, iDec >= 0 ? row.at(iDec).toInt() : 0);
        f.nullable = iNul >= 0 && row.at(iNul).toBool();
        f.noCodePage = iNocp >= 0 && row.at(iNocp).toBool();
        f.defaultExpr = text(row, iDefa);
        f.rule = text(row, iRule);
        f.ruleError = text(row, iErr);
        f.caption = text(row, iCap).trimmed();
        s.append(f);
    }
    return s;
}

bool opentable::OpenTable(const QString& imageName, const QString& db, bool chk)
{
    engine::Session& s = session();
    show(QStringLiteral(" Открывается:  ") + imageName);
    const QString table = tableOf(imageName);
    engine::Container* c = s.container(db);
    if (!c) {
        absorb(QStringLiteral("open ") + table, QStringLiteral("no container ") + db);
        return true;
    }
    if (!openImage(imagePath(db, imageName))) return true;
    // A table without its index tags, or whose upgrade is still pending, is compared.
    const bool exists = c->hasTable(table);
    const bool reindex = exists && !c->hasTags(table);
    if (!exists || !c->hasTags(table) || c->pending(table)) chk = true;
    engine::dbf::DbfRow first;
    italon_->read(0, first);
    const auto firstText = [&](const char* col) { return text(first, italon_->fieldIndex(QString::fromLatin1(col))); };
    QStringList problems;
    const engine::Schema schema = imageSchema(&problems);
    for (const QString& p : std::as_const(problems)) absorb(QStringLiteral("image ") + imageName, p);
    if (!exists) {
        // A table made here is made with its captions, comment and tags in one transaction: it
        // has nothing to compare, compact or add, so it needs no exclusive use.
        s.begin();
        if (c->createTable(table, schema, firstText("TABLE_CMT"))) {
            QStringList indexErrors;
            c->replaceTags(table, firstText("INDEX"), &indexErrors);
            for (const QString& e : indexErrors) absorb(QStringLiteral("index ") + table, e);
            if (s.commitTransaction()) {
                chk = c->pending(table);
            } else {
                absorb(QStringLiteral("create ") + table, s.lastError());
                s.rollback();
            }
        } else {
            // Another workstation starting at the same moment may have made it first.
            const QString err = c->lastError();
            s.rollback();
            c->invalidate();
            if (!c->hasTable(table)) absorb(QStringLiteral("create ") + table, err);
        }
        c->invalidate();
    }
    Image(table);
    const bool saldo = italon_->fieldIndex(QStringLiteral("Saldo")) >= 0 && first.value(italon_->fieldIndex(QStringLiteral("Saldo"))).toBool();
    if (chk) {
        exclusive(true);
        QString err;
        auto ex = engine::ExclusiveUse::tryAcquire(c->path(), 200, &err);
        if (!ex) ex = engine::ExclusiveUse::tryAcquire(c->path(), 200, &err);
        if (ex) {
            engine::Container& x = ex->container();
            const engine::Schema have = x.schema(table);
            for (const Field& f : schema.fields()) {
                if (have.indexOf(f.name) < 0) {
                    Field add = Field::make(f.name.toUpper(), f.type, f.width, f.decimals);
                    add.nullable = f.nullable;
                    add.caption = f.caption;
                    if (!x.addColumn(table, add)) absorb(QStringLiteral("column ") + table + QLatin1Char('.') + f.name, x.lastError());
                }
                x.setCaption(table, f.name, f.caption);
            }
            x.setComment(table, firstText("TABLE_CMT"));
            if (!x.compact(table)) absorb(QStringLiteral("compact ") + table, x.lastError());
            // New tags are built before the old ones go; a refused command keeps its old tag.
            QStringList indexErrors;
            x.replaceTags(table, firstText("INDEX"), &indexErrors);
            for (const QString& e : indexErrors) absorb(QStringLiteral("index ") + table, e);
            if (reindex) x.reindex(table);
            x.setPending(table, false);
            stopPoint("upgrade");
            if (!ex->commit()) {
                absorb(QStringLiteral("upgrade ") + table, QStringLiteral("commit failed"));
                refused_ = true;
                c->setPending(table, true);
            }
            ex.reset();
            stopPoint("upgraded");
        } else {
            // Another workstation has the file busy: the upgrade waits for a later start.
            absorb(QStringLiteral("exclusive use ") + table, err);
            refused_ = true;
            if (!c->setPending(table, true)) absorb(QStringLiteral("pending ") + table, c->lastError());
        }
        exclusive(false);
        c->invalidate();
    }
    QString alias = firstText("TABLE_NAME").trimmed();
    if (alias.isEmpty()) {
        // The engine writes the table name into an image that names no alias.
        alias = table;
        const int col = italon_->fieldIndex(QStringLiteral("TABLE_NAME"));
        if (col >= 0 && !ImageReadOnly) {
            engine::dbf::DbfRow row = first;
            row[col] = alias;
            if (!italon_->update(0, row)) absorb(QStringLiteral("image ") + imageName, italon_->errorString());
        }
    }
    if (!isImageName(table, kLongestName))
        absorb(QStringLiteral("image ") + imageName,
               QStringLiteral("the file name breaks the rule for table names (letters, digits and _, not beginning "
                              "with a digit)"));
    if (!isImageName(alias, kLongestAlias))
        absorb(QStringLiteral("image ") + imageName,
               QStringLiteral("the alias \"%1\" breaks the rule for aliases (letters, digits and _, not beginning "
                              "with a digit, at most %2)")
                   .arg(alias)
                   .arg(kLongestAlias));
    engine::Alias* a = s.use(table, alias, db);
    if (!a) absorb(QStringLiteral("open ") + table, s.lastError());
    if (a) read_.append({imageName.toUpper(), alias, saldo, italon_->codePage()});
    opened(a, db, c->path(), table, alias, saldo, italon_->codePage());
    italon_.reset();
    return true;
}

QString opentable::tableOf(const QString& imageName)
{
    QString table = imageName;
    if (table.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive)) table.chop(4);
    return table;
}

void opentable::OpenCached(const imagecache::Entry& e, const QString& db)
{
    engine::Session& s = session();
    show(QStringLiteral(" Открывается:  ") + e.image);
    const QString table = tableOf(e.image);
    engine::Alias* a = s.use(table, e.alias, db);
    if (!a) return absorb(QStringLiteral("open ") + table, s.lastError());
    opened(a, db, a->container()->path(), table, e.alias, e.saldo, e.codePage);
}

void opentable::opened(engine::Alias* a, const QString& db, const QString& containerPath, const QString& table,
                       const QString& alias, bool saldo, int codePage)
{
    if (codePage != kCurrentCodePage) PCError += QStringLiteral("\n\"%1\": %2").arg(alias).arg(codePage);
    if (a) a->setBuffering(engine::Buffering::OptimisticRow);
    // The opened-tables list gets its row even for a table that did not open.
    if (session().alias(QStringLiteral("ListArh")))
        listArhRows_.append({{QStringLiteral("Base"), Value::text(db)},
                             {QStringLiteral("Dbf"), Value::text(QFileInfo(containerPath).path() + QLatin1Char('/') + table +
                                                                 QStringLiteral(".dbf"))},
                             {QStringLiteral("File"), Value::text(table.toUpper())},
                             {QStringLiteral("Alias"), Value::text(alias)},
                             {QStringLiteral("Saldo"), Value::logical(saldo)}});
}

bool opentable::OnlyOpen(const QString& imageName, const QString& db)
{
    engine::Session& s = session();
    show(QStringLiteral(" Открывается:  ") + imageName + QStringLiteral("..."));
    const QString table = tableOf(imageName);
    if (!openImage(imagePath(db, imageName))) return true;
    Image(table);
    engine::dbf::DbfRow first;
    italon_->read(0, first);
    const QString alias = text(first, italon_->fieldIndex(QStringLiteral("TABLE_NAME"))).trimmed();
    engine::Alias* a = alias.isEmpty() ? nullptr : s.use(table, alias, db);
    if (a) a->setBuffering(engine::Buffering::OptimisticRow);
    else absorb(QStringLiteral("open ") + table, alias.isEmpty() ? QStringLiteral("the image names no alias") : s.lastError());
    italon_.reset();
    return true;
}

void opentable::Image(const QString& table)
{
    if (!italon_) return;
    engine::Session& s = session();
    auto guard = s.guard();
    engine::Alias* img = s.alias(QStringLiteral("Image"));
    if (!img) {
        engine::Schema sch;
        sch.append(Field::make(QStringLiteral("NameTable"), FieldType::Character, 40));
        for (const auto& f : italon_->fields()) {
            Field g = fieldOf(f);
            if (g.name.compare(QStringLiteral("CAPTION"), Qt::CaseInsensitive) == 0) g.width = 100;
            g.nullable = true;
            sch.append(g);
        }
        img = s.createCursor(QStringLiteral("Image"), sch);
        if (!img) return absorb(QStringLiteral("Image"), s.lastError());
    }
    // The image's columns in the order of Image's, read straight into its rows.
    const auto& fields = italon_->fields();
    const engine::Schema& target = img->schema();
    QVector<int> from(target.size(), -1);
    for (int i = 0; i < fields.size(); ++i) {
        const int t = target.indexOf(fields.at(i).name);
        if (t > 0) from[t] = i; // a column Image lacks is dropped
    }
    engine::dbf::DbfRow row;
    QVector<QVector<Value>> rows;
    rows.reserve(int(italon_->recordCount()));
    for (qint64 r = 0; r < italon_->recordCount(); ++r) {
        bool deleted = false;
        if (!italon_->read(r, row, &deleted)) break;
        QVector<Value> values(target.size());
        values[0] = Value::text(table.toUpper());
        for (int t = 1; t < target.size(); ++t) {
            const engine::Field& f = target.at(t);
            const int i = from[t];
            if (i < 0 || i >= row.size()) continue; // stays null
            Value v = valueOf(row.at(i), f.type);
            // The codec gives each column in its own type; only a column of another type or a
            // text wider than Image's column needs fitting.
            const bool fits = fields.at(i).type == engine::letterOf(f.type) &&
                              !(v.kind() == Value::Kind::Text && f.type == FieldType::Character &&
                                v.toString().size() > f.width);
            if (!fits && !f.coerce(Value(v), &v)) v = Value();
            values[t] = v;
        }
        rows.append(std::move(values));
    }
    if (!img->appendRows(rows)) absorb(QStringLiteral("Image"), img->lastError());
}

void opentable::createIdDbf()
{
    engine::Session& s = session();
    const QString path = resolveCase(freeTablePath(globals().pcPath, QStringLiteral("IdDbf")));
    if (!QFileInfo::exists(path)) {
        QString err;
        if (!s.createFreeTable(path, idDbfSchema(), &err)) absorb(QStringLiteral("IdDbf"), err);
    }
    if (engine::Alias* a = s.useFree(path, QStringLiteral("IdDbf"))) a->setBuffering(engine::Buffering::OptimisticRow);
    else absorb(QStringLiteral("IdDbf"), s.lastError());
}

} // namespace core

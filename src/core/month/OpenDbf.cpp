/*
 * Opens the month's tables in two passes over the same lists: the first repairs containers,
 * columns, tags and deleted rows where exclusive use can be had, the second reopens everything for
 * shared work and collects the archive list. Each pass closes the session, prepares folders, free
 * tables and containers, then sends table after table through OpenNow, which reads the current
 * base, work folder and pass flag from members set just before. Tables that do not exist yet are
 * made from their image files. Failures are collected and the run goes on; the user sees them
 * together at the end.
 */
#include "core/month/OpenDbf.h"

#include "core/CodePage.h"
#include "core/Data.h"
#include "core/Dates.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/month/OldOpener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace core::month {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kAgain = QStringLiteral("Again");
constexpr int kWaitMs = 200;

// A blank path stays blank instead of becoming "/", so joining it with "DATE/" gives a relative
// path and not one at the root of the disk.
QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p.trimmed());
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString cwd()
{
    return withSlash(QDir::currentPath());
}

bool isPublic(const QString& db)
{
    return db.compare(kPublic, Qt::CaseInsensitive) == 0;
}

// An index outside the row, such as the negative one of a column the image does not have, reads as
// blank text, so callers can pass the result of fieldIndex unchecked.
QString cellText(const engine::dbf::DbfRow& row, int i)
{
    return i >= 0 && i < row.size() ? row.at(i).toString() : QString();
}

} // namespace

// The order here is the opening order. The first name is the table in the container, the second
// the alias it is opened under, so Enterpr is reached as Enterprise. A blank third name leaves the
// table without an index order.
const QVector<OpenDbfEntry>& openDbfPublicTables()
{
    static const QVector<OpenDbfEntry> list{
        {"MyOrgan", "MyOrgan", "Id"},   {"Enterpr", "Enterprise", "Id"}, {"Sch", "Sch", "Id"},
        {"VidPay", "VidPay", "Id"},     {"NaznPay", "NaznPay", "Name"},  {"ForThat", "ForThat", ""},
        {"Bank", "Bank", "Id"},         {"Street", "Street", "Id"},      {"KOU", "KOU", "Adres"},
        {"Material", "Material", "Id"}, {"Mol", "Mol", "Id"},            {"Podr", "Podr", "Id"},
        {"AM_Marka", "AM_Marka", "Id"}, {"AM_Type", "AM_Type", "Id"},    {"Person", "Person", ""}};
    return list;
}

// Text without a semicolon is one command per line. With a semicolon, line breaks become blanks
// and only pieces closed by a semicolon count: "A; B; C" gives A and B, and C goes to `ignored`,
// while "A; B;" gives both with nothing ignored. `ignored` may be null.
QStringList indexCommands(const QString& text, QString* ignored)
{
    QStringList out;
    if (ignored) ignored->clear();
    if (!text.contains(QLatin1Char(';'))) {
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty()) out << line.trimmed();
        return out;
    }
    QString flat = text;
    flat.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
    // The split yields a piece after the last semicolon even when nothing follows it, so takeLast
    // has something to take and a properly closed text leaves a blank tail.
    QStringList pieces = flat.split(QLatin1Char(';'));
    const QString tail = pieces.takeLast().trimmed();
    if (ignored) *ignored = tail;
    for (const QString& p : std::as_const(pieces))
        if (!p.trimmed().isEmpty()) out << p.trimmed();
    return out;
}

opendbf::opendbf(const QString& ltHidden)
    : Hidden(ltHidden.trimmed().compare(QStringLiteral("Hidden"), Qt::CaseInsensitive) == 0)
{
    // The image engine reads the images and leaves them as they are.
    engine_.ImageReadOnly = true;
}

opendbf::~opendbf() = default;

// Keeps the failure for the closing message without a time, and writes it to the log with one. A
// blank error text becomes "failed", so the step is never reported with nothing behind it. The log
// is written only if the TEMP folder exists; failures before CreateDir has made it are kept in
// memory alone.
void opendbf::absorb(const QString& step, const QString& error)
{
    const QString line = QStringLiteral("%1 %2: %3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), step,
                                  error.isEmpty() ? QStringLiteral("failed") : error);
    errors_ << step + QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("failed") : error);
    QFile log(resolveCase(cwd() + QStringLiteral("TEMP")) + QStringLiteral("/opener.log"));
    if (QFileInfo(log.fileName()).dir().exists() && log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&log);
        out << line << '\n';
    }
}

// The image engine keeps its own list, so both must be joined here for the closing message to show
// what went wrong while tables were made from images.
QStringList opendbf::errors() const
{
    return errors_ + engine_.errors();
}

// Repeats are recognised by the text alone; the same text under another title or icon is not shown
// again either.
void opendbf::tell(const QString& text, const QString& title, Icon icon)
{
    // Both passes meet the same missing image or table: the user is told once per run.
    if (told_.contains(text)) return;
    told_ << text;
    ui().message(text, title, icon);
}

void opendbf::show(const QString& text)
{
    txtNameDbf = text;
    if (showName) showName(text);
}

// The result ends in a slash, which the callers rely on when they append a name. With a blank
// month it is the folder of the database itself.
QString opendbf::tableFolder(const QString& db) const
{
    const QString month = globals().pcWorkDir.trimmed();
    return withSlash(globals().pcPath) + QStringLiteral("DATE/") + db + QLatin1Char('/') +
           (month.isEmpty() ? QString() : month + QLatin1Char('/'));
}

// The parameter adds a folder level for the program's own database but never for Public. With
// month M and parameter P, base B lies in DATE/B/M/P/B.db and Public in DATE/Public/M/Public.db.
// CreateDir makes its folders on the same pattern, so the two must change together.
QString opendbf::containerPath(const QString& db) const
{
    const QString param = globals().pcParametr.trimmed();
    const QString folder =
        tableFolder(db) + (param.isEmpty() || isPublic(db) ? QString() : param + QLatin1Char('/'));
    return resolveCase(folder + db + QStringLiteral(".db"));
}

QString opendbf::imagePath(const QString& db, const QString& name) const
{
    return resolveCase(withSlash(globals().pcPath) + QStringLiteral("IMAGE/") + db + QLatin1Char('/') + name +
                       QStringLiteral(".dbf"));
}

// This is only a probe: the exclusive use is given up again before the return. Another station can
// step in afterwards, which is why each maintenance step acquires it anew and leaves quietly when
// it can't.
bool opendbf::exclusiveFree(const QString& path)
{
    QString err;
    return engine::ExclusiveUse::tryAcquire(path, kWaitMs, &err) != nullptr;
}

// Runs once per object; a later call returns at once because CountZapusk is no longer 0. Public
// tables are opened before the program's own in both passes, and CurrentBase and WorkDir must be
// set before each group since OpenNow takes its container and paths from them.
void opendbf::Activate()
{
    if (CountZapusk != 0) return;
    CountZapusk = 1;
    engine::Session& s = session();
    Globals& g = globals();
    show(kOpenDbfOpening);
    listArh_.clear();
    for (int pass = 1; pass <= 2; ++pass) {
        pSetExclusive = pass == 1;
        CreateDir();
        // Cleared in each pass, so a code page mismatch found in both passes is listed once, with
        // the result of the second.
        PCError.clear();
        listArh_.clear();
        if (OpenPublicDbf) {
            CurrentBase = kPublic;
            WorkDir = tableFolder(kPublic);
            OpenDbfPublic();
        }
        CurrentBase = g.pcBriefName;
        WorkDir = tableFolder(g.pcBriefName);
        OpenDbf();
    }
    // The archive list is written after both passes because CreateDir closes the session at the
    // start of each, and only then does the ListArh alias opened by the last one stay.
    pSetExclusive = false;
    writeListArh();
    show(kOpenDbfDone);
    if (!PCError.isEmpty())
        ui().message(QStringLiteral("Текущая кодировка : ") + QString::number(kComputerCodePage) +
                         QLatin1Char('\n') + PCError,
                     kCodePageTitle, Icon::Stop);
    // IdDbf is made in CreateDir but opened here, after the last closeAll. An alias that is
    // already open is left as it is, with its buffering.
    const QString idPath = resolveCase(freeTablePath(g.pcPath, QStringLiteral("IdDbf")));
    if (!s.alias(QStringLiteral("IdDbf"))) {
        if (engine::Alias* a = s.useFree(idPath, QStringLiteral("IdDbf")))
            a->setBuffering(engine::Buffering::OptimisticRow);
        else
            absorb(QStringLiteral("IdDbf"), s.lastError());
    }
    OtherProperties();
    Caption();
    // The flag is true exactly when the folder of the month after the working month already exists
    // for this program; no table in it is looked at.
    g.plSaldoMoving = QFileInfo(resolveCase(withSlash(g.pcPath) + QStringLiteral("DATE/") + g.pcBriefName +
                                            QLatin1Char('/') + NextMonth(g.pcWorkDir)))
                          .isDir();
    const QStringList all = errors();
    if (!all.isEmpty())
        ui().message(kOpenErrors.arg(all.join(QLatin1Char('\n'))), kOpenErrorsTitle, Icon::Exclamation);
}

// Prepares what the table opening takes for granted, so it has to run first in each pass. The
// order inside matters too: folders before the files in them, closeAll before anything is opened,
// and containers before the first OpenNow.
void opendbf::CreateDir()
{
    engine::Session& s = session();
    const Globals& g = globals();
    const QString root = withSlash(g.pcPath);
    const QString brief = g.pcBriefName;
    const QString month = g.pcWorkDir.trimmed();
    const QString param = g.pcParametr.trimmed();
    QStringList folders{cwd() + QStringLiteral("ARH"),       cwd() + QStringLiteral("ARH/") + brief,
                        cwd() + QStringLiteral("TEMP"),      root + QStringLiteral("DATE"),
                        root + QStringLiteral("IMAGE"),      root + QStringLiteral("DATE/") + brief,
                        root + QStringLiteral("DATE/Public"), root + QStringLiteral("IMAGE/") + brief,
                        root + QStringLiteral("IMAGE/Public")};
    // Month folders are added only when a working month is set. The parameter folder is put under
    // the program's month but not under Public, and mkpath creates the levels between.
    if (!month.isEmpty()) {
        folders << root + QStringLiteral("DATE/") + brief + QLatin1Char('/') + month +
                       (param.isEmpty() ? QString() : QLatin1Char('/') + param)
                << root + QStringLiteral("DATE/Public/") + month;
    }
    for (const QString& f : std::as_const(folders)) {
        const QString p = resolveCase(f);
        if (!QFileInfo(p).isDir() && !QDir().mkpath(p)) absorb(QStringLiteral("folder"), p);
    }
    // Each pass starts from nothing.
    s.closeAll();
    openFreeTables();
    // The containers: made when missing, cleaned in the maintenance pass.
    QStringList dbs{brief};
    if (OpenPublicDbf) dbs << kPublic;
    for (const QString& db : std::as_const(dbs)) {
        const QString path = containerPath(db);
        // A container made just now has no tables to check, so CheckTable is for existing files in
        // the maintenance pass. It runs before openContainer, while this session does not yet have
        // the file open. A failed creation is recorded and the opening is still tried, which then
        // records its own failure.
        if (!QFileInfo::exists(path)) {
            QString err;
            if (!engine::Session::createContainerFile(path, &err)) absorb(QStringLiteral("container ") + db, err);
        } else if (pSetExclusive) {
            CheckTable(QFileInfo(path).path() + QLatin1Char('/'), path);
        }
        if (!s.openContainer(path, db)) absorb(QStringLiteral("container ") + db, s.lastError());
    }
    const QString idPath = resolveCase(freeTablePath(g.pcPath, QStringLiteral("IdDbf")));
    QString err;
    if (!QFileInfo::exists(idPath) && !s.createFreeTable(idPath, idDbfSchema(), &err))
        absorb(QStringLiteral("IdDbf"), err);
    // The list file carries the brief name, so programs started from the same folder keep separate
    // archive lists, although each opens its own under the alias ListArh.
    const QString list = resolveCase(freeTablePath(cwd() + QStringLiteral("TEMP"), QStringLiteral("Arh") + brief));
    if (!QFileInfo::exists(list) && !s.createFreeTable(list, listArhSchema(), &err))
        absorb(QStringLiteral("ListArh"), err);
    if (!s.alias(QStringLiteral("ListArh")) && !s.useFree(list, QStringLiteral("ListArh")))
        absorb(QStringLiteral("ListArh"), s.lastError());
}

// These tables lie in the current directory, not under the data root, so they belong to the place
// the program is started from. Each is created when absent and then opened; failures are recorded
// and the remaining tables are still tried.
void opendbf::openFreeTables()
{
    engine::Session& s = session();
    const Globals& g = globals();
    // The station's settings row of the program, with the columns it needs.
    const QString customer = resolveCase(freeTablePath(cwd(), QStringLiteral("Customer")));
    QString err;
    const engine::Schema columns = oldCustomerColumns();
    if (!QFileInfo::exists(customer)) {
        engine::Schema first;
        first.append(Field::make(QStringLiteral("ID"), FieldType::Integer));
        for (const Field& f : columns.fields())
            first.append(f);
        if (!s.createFreeTable(customer, first, &err)) absorb(QStringLiteral("Customer"), err);
    }
    engine::Alias* c = s.useFree(customer, QStringLiteral("Customer"));
    if (c) {
        // Only these three columns decide whether the file is extended. Once one of them is
        // lacking, every column of the full list that the file does not have is added, not just
        // the three.
        bool lacking = false;
        for (const char* n : {"Programm", "Organ", "Parametr"})
            lacking = lacking || !c->has(QString::fromLatin1(n));
        if (lacking) {
            // The alias is closed before exclusive use is asked for and reopened below whether or
            // not the columns could be added, so a busy file still leaves the settings open with
            // the columns it has.
            s.close(QStringLiteral("Customer"));
            if (auto ex = engine::ExclusiveUse::tryAcquire(customer, kWaitMs, &err)) {
                const engine::Schema have = ex->container().schema(QStringLiteral("Customer"));
                for (const Field& f : columns.fields())
                    if (have.indexOf(f.name) < 0 && !ex->container().addColumn(QStringLiteral("Customer"), f))
                        absorb(QStringLiteral("Customer: ") + f.name, ex->container().lastError());
                if (!ex->commit()) absorb(QStringLiteral("Customer"), QStringLiteral("commit failed"));
            } else {
                absorb(QStringLiteral("Customer: exclusive use"), err);
            }
            c = s.useFree(customer, QStringLiteral("Customer"));
        }
    }
    if (!c) {
        absorb(QStringLiteral("Customer"), s.lastError());
    } else if (c->has(QStringLiteral("Programm"))) {
        // The row is found by the brief name passed as a bound value. If there is none, one is
        // added with Organ 1 and the current parameter, each only where the column exists, and the
        // second locate puts the alias on it for later readers.
        const QString where = QStringLiteral("trim(\"Programm\") = ?");
        c->locate(where, {Value::text(g.pcBriefName)});
        if (!c->found()) {
            QVector<QPair<QString, Value>> row{{QStringLiteral("Programm"), Value::text(g.pcBriefName)}};
            if (c->has(QStringLiteral("Organ"))) row.append({QStringLiteral("Organ"), Value::integer(1)});
            if (c->has(QStringLiteral("Parametr")))
                row.append({QStringLiteral("Parametr"), Value::text(g.pcParametr.trimmed())});
            if (!c->append(row) || c->commit(true) == engine::CommitResult::Failed)
                absorb(QStringLiteral("Customer row"), c->lastError());
            c->locate(where, {Value::text(g.pcBriefName)});
        }
    }
    // The working months of the stations.
    const QString workDir = resolveCase(freeTablePath(cwd(), QStringLiteral("WorkDir")));
    if (!QFileInfo::exists(workDir) && !s.createFreeTable(workDir, workDirSchema(), &err))
        absorb(QStringLiteral("WorkDir"), err);
    if (!s.useFree(workDir, QStringLiteral("WorkDir"))) absorb(QStringLiteral("WorkDir"), s.lastError());
}

// Looks for tables the container still lists but no longer holds, tells the user about each, and
// only then removes the entries. A table dropped from the list this way can be made again from its
// image when OpenNow finds it absent.
void opendbf::CheckTable(const QString& lcPath, const QString& container)
{
    // Another station at work keeps the container as it is, without a word.
    QString err;
    auto ex = engine::ExclusiveUse::tryAcquire(container, kWaitMs, &err);
    if (!ex) return;
    engine::Container& x = ex->container();
    QStringList gone;
    for (const QString& t : x.tables())
        if (!x.hasTable(t)) gone << t;
    if (gone.isEmpty()) return;
    for (const QString& t : std::as_const(gone))
        tell(kOpenDbfVanished.arg(QDir::toNativeSeparators(lcPath) + t), kOpenDbfVanishedTitle, Icon::Information);
    x.pruneMissing();
    if (!ex->commit()) absorb(QStringLiteral("container ") + container, QStringLiteral("commit failed"));
}

void opendbf::OpenDbfPublic()
{
    for (const OpenDbfEntry& e : openDbfPublicTables()) {
        OpenNow(QString::fromLatin1(e.file), QString::fromLatin1(e.alias), QString::fromLatin1(e.tag));
        // The hook runs as soon as MyOrgan is open and before the other public tables, in both
        // passes, so it must stand being called twice.
        if (QLatin1String(e.file) == QLatin1String("MyOrgan") && foundMyOrgan &&
            session().alias(QStringLiteral("MyOrgan")))
            foundMyOrgan();
    }
}

// Returns false only when the table does not exist and could not be made. A closed database or a
// failed opening is recorded and still gives true, so callers must test the alias, not the result,
// to know that the table is open.
bool opendbf::OpenNow(const QString& ltcNameOpenDbfNow, const QString& ltcAlias, const QString& ltcIndex,
                      const QString& ltcAgain)
{
    engine::Session& s = session();
    Parametr.clear();
    QString name = ltcNameOpenDbfNow.trimmed();
    // A leading "^" marks a table kept under the parameter folder: "^Sch" with parameter "1" gives
    // the name "Sch" and Parametr "1/". This changes only the path shown in messages and written
    // to the archive list; the table itself comes from the container of CurrentBase.
    if (name.startsWith(QLatin1Char('^'))) {
        name = name.mid(1).trimmed();
        const QString p = globals().pcParametr.trimmed();
        if (!p.isEmpty()) Parametr = p + QLatin1Char('/');
    }
    const QString alias = ltcAlias.trimmed().isEmpty() ? name : ltcAlias.trimmed();
    const QString again = ltcAgain.trimmed();
    const bool isAgain = again.compare(kAgain, Qt::CaseInsensitive) == 0;
    // An unknown clause is reported and the table is opened all the same. It is then maintained
    // like a plain opening, but stays out of the archive list because the clause is not blank.
    if (!again.isEmpty() && !isAgain)
        absorb(QStringLiteral("open ") + name, QStringLiteral("unknown open clause \"%1\" ignored").arg(again));
    show(kOpenDbfTable + alias);
    if (s.alias(alias)) s.close(alias);

    engine::Container* c = s.container(CurrentBase);
    if (!c) {
        absorb(QStringLiteral("open ") + name, QStringLiteral("the database %1 is not open").arg(CurrentBase));
        return true;
    }
    c->invalidate();
    if (!c->hasTable(name)) CreateTable(name);
    // The table may have been made through another container object, so what `c` knows is dropped
    // before the second test.
    c->invalidate();
    if (!c->hasTable(name)) {
        tell(kOpenDbfNoTable.arg(QDir::toNativeSeparators(WorkDir + Parametr + name)), kOpenDbfErrorTitle, Icon::Stop);
        return false;
    }
    // Maintenance only where this station has the database to itself.
    if (pSetExclusive && exclusiveFree(c->path())) {
        CheckStructure(name, alias);
        if (!isAgain) {
            Pack(name);
            IndexTable(name, alias);
        }
        c->invalidate();
    }
    engine::Alias* a = s.use(name, alias, CurrentBase);
    if (!a) {
        absorb(QStringLiteral("open ") + name, s.lastError());
        return true;
    }
    // The tables open for work are listed for the archive, the carry-over and the key rules,
    // whether this start maintained them or not.
    bool saldo = false;
    // Starts as the expected code page, so a table whose image can't be opened counts as matching.
    // The Saldo flag is read from the first record of the image, not from the table, and is false
    // when the image has no such column.
    int codePage = kComputerCodePage;
    {
        engine::dbf::DbfTable image;
        if (image.open(imagePath(CurrentBase, name), true)) {
            codePage = image.codePage();
            engine::dbf::DbfRow first;
            const int i = image.fieldIndex(QStringLiteral("Saldo"));
            if (i >= 0 && image.read(0, first)) saldo = first.value(i).toBool();
        }
    }
    // Only the second pass lists tables, and only plain openings, so a table under several aliases
    // appears once for its plain one.
    if (!pSetExclusive && again.isEmpty())
        listArh_.append({{QStringLiteral("Base"), Value::text(CurrentBase)},
                         {QStringLiteral("Dbf"), Value::text(WorkDir + Parametr + name + QStringLiteral(".dbf"))},
                         {QStringLiteral("File"), Value::text(name)},
                         {QStringLiteral("Alias"), Value::text(alias)},
                         {QStringLiteral("Saldo"), Value::logical(saldo)}});
    if (!ltcIndex.trimmed().isEmpty()) {
        // A tag that does not exist leaves the natural order without a report; only a tag that
        // exists but can't be set is recorded.
        engine::IndexTag tag;
        if (c->findTag(name, ltcIndex.trimmed(), &tag) && !a->setOrder(tag.name))
            absorb(QStringLiteral("order ") + alias, a->lastError());
    }
    if (a->recCount() > 0) a->go(a->recCount());
    if (codePage != kComputerCodePage) PCError += QStringLiteral("\n\"%1\": %2").arg(name).arg(codePage);
    a->setBuffering(engine::Buffering::OptimisticRow);
    return true;
}

// Success is judged by whether the container has the table afterwards, not by what the image
// engine returns. An absent image is told to the user and ends the attempt.
bool opendbf::CreateTable(const QString& ltcNameTable)
{
    engine::Session& s = session();
    const QString name = ltcNameTable.trimmed();
    const QString image = imagePath(CurrentBase, name);
    if (!QFileInfo::exists(image)) {
        tell(kOpenDbfNoImage.arg(QDir::toNativeSeparators(QStringLiteral("IMAGE/") + CurrentBase +
                                                                   QLatin1Char('/') + name + QStringLiteral(".dbf"))),
             kOpenDbfErrorTitle, Icon::Stop);
        return false;
    }
    QString why;
    if (!stampCodePage(image, kComputerCodePage, &why)) absorb(QStringLiteral("code page ") + image, why);
    // The image engine makes the table with its captions, comment and tags; what it opened for
    // that is closed again, the table is opened under this opener's alias.
    const QStringList before = s.aliases();
    {
        engine::Session::SelectGuard guard(s);
        engine_.OpenTable(QFileInfo(image).fileName(), CurrentBase, false);
    }
    for (const QString& a : s.aliases())
        if (!before.contains(a, Qt::CaseInsensitive)) s.close(a);
    engine::Container* c = s.container(CurrentBase);
    if (c) c->invalidate();
    return c && c->hasTable(name);
}

// Brings the table up to its image by adding columns and setting captions and the comment. Columns
// the image does not name are kept, and existing ones keep their type and width even where the
// image differs. All changes are made under one exclusive use and committed together.
void opendbf::CheckStructure(const QString& ltcNameTable, const QString& ltcAlias)
{
    Q_UNUSED(ltcAlias);
    const QString name = ltcNameTable.trimmed();
    const QString image = imagePath(CurrentBase, name);
    if (!QFileInfo::exists(image)) return;
    QString why;
    if (!stampCodePage(image, kComputerCodePage, &why)) absorb(QStringLiteral("code page ") + image, why);
    engine::dbf::DbfTable italon;
    if (!italon.open(image, true)) return absorb(QStringLiteral("image ") + image, italon.errorString());
    engine::Container* c = session().container(CurrentBase);
    if (!c) return;
    QString err;
    auto ex = engine::ExclusiveUse::tryAcquire(c->path(), kWaitMs, &err);
    if (!ex) return;
    engine::Container& x = ex->container();
    const engine::Schema have = x.schema(name);
    const int iName = italon.fieldIndex(QStringLiteral("FIELD_NAME")), iType = italon.fieldIndex(QStringLiteral("FIELD_TYPE")),
              iLen = italon.fieldIndex(QStringLiteral("FIELD_LEN")), iDec = italon.fieldIndex(QStringLiteral("FIELD_DEC")),
              iCap = italon.fieldIndex(QStringLiteral("CAPTION")), iCmt = italon.fieldIndex(QStringLiteral("TABLE_CMT"));
    engine::dbf::DbfRow row;
    QString comment;
    for (qint64 r = 0; r < italon.recordCount(); ++r) {
        bool deleted = false;
        if (!italon.read(r, row, &deleted)) continue;
        // The table comment is taken from the first record before the deleted and blank tests, so
        // it counts even when that record describes no column.
        if (r == 0) comment = cellText(row, iCmt);
        const QString field = cellText(row, iName).trimmed();
        if (deleted || field.isEmpty()) continue;
        const QString caption = cellText(row, iCap).trimmed();
        if (have.indexOf(field) < 0) {
            FieldType t = FieldType::Character;
            const QString letter = cellText(row, iType).trimmed();
            if (letter.isEmpty() || !engine::fieldTypeFromLetter(letter.at(0), &t)) {
                absorb(QStringLiteral("column ") + name + QLatin1Char('.') + field,
                       QStringLiteral("unknown type '%1'").arg(letter));
                continue;
            }
            // Without a FIELD_LEN column the width is 10, and without FIELD_DEC there are no
            // decimals. The name is stored in capitals.
            const int dec = iDec >= 0 ? row.value(iDec).toInt() : 0;
            Field f = Field::make(field.toUpper(), t, iLen >= 0 ? row.value(iLen).toInt() : 10, dec);
            f.caption = caption;
            if (!x.addColumn(name, f)) absorb(QStringLiteral("column ") + name + QLatin1Char('.') + field, x.lastError());
        }
        // Blanks at the ends are ignored in the comparison, so a caption that differs only in them
        // is not written again. An image without captions blanks those the table has.
        if (caption != x.caption(name, field).trimmed() && !x.setCaption(name, field, caption))
            absorb(QStringLiteral("caption ") + name + QLatin1Char('.') + field, x.lastError());
    }
    if (!x.setComment(name, comment.trimmed())) absorb(QStringLiteral("comment ") + name, x.lastError());
    if (!ex->commit()) absorb(QStringLiteral("structure ") + name, QStringLiteral("commit failed"));
    c->invalidate();
}

// The tags are rebuilt from the INDEX text in the first record of the image. Without an image, or
// without exclusive use, the present tags stay. A blank text still reaches replaceTags, as an
// empty command list.
void opendbf::IndexTable(const QString& ltcNameTable, const QString& ltcAlias)
{
    Q_UNUSED(ltcAlias);
    const QString name = ltcNameTable.trimmed();
    const QString image = imagePath(CurrentBase, name);
    if (!QFileInfo::exists(image)) return;
    QString text;
    {
        engine::dbf::DbfTable italon;
        if (!italon.open(image, true)) return absorb(QStringLiteral("image ") + image, italon.errorString());
        engine::dbf::DbfRow first;
        if (italon.read(0, first)) text = cellText(first, italon.fieldIndex(QStringLiteral("INDEX"))).trimmed();
    }
    QString ignored;
    const QStringList commands = indexCommands(text, &ignored);
    if (!ignored.isEmpty())
        absorb(QStringLiteral("index ") + name, QStringLiteral("text after the last \";\" is no command: ") + ignored);
    engine::Container* c = session().container(CurrentBase);
    if (!c) return;
    QString err;
    auto ex = engine::ExclusiveUse::tryAcquire(c->path(), kWaitMs, &err);
    if (!ex) return;
    // Each piece is read as an index command; a piece that is none is refused, never run.
    QStringList refused;
    ex->container().replaceTags(name, commands.join(QLatin1Char('\n')), &refused);
    for (const QString& e : std::as_const(refused)) absorb(QStringLiteral("index ") + name, e);
    if (!ex->commit()) absorb(QStringLiteral("index ") + name, QStringLiteral("commit failed"));
    c->invalidate();
}

void opendbf::Pack(const QString& table)
{
    engine::Session& s = session();
    engine::Container* c = s.container(CurrentBase);
    if (!c) return;
    bool ok = false;
    // Marked rows are counted straight in storage, and the user is asked only if there are any. A
    // failed count is treated like none, so nothing is removed on a doubtful number.
    const qint64 marked =
        s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted <> 0").arg(c->storageName(table)), {}, &ok)
            .toInt();
    if (!ok || marked <= 0) return;
    // Rows marked deleted go for good only when the user says so.
    QString comment = c->comment(table).trimmed();
    if (comment.isEmpty()) comment = table;
    if (!ui().question(kOpenDbfPack.arg(marked), QLatin1Char('"') + comment + QLatin1Char('"'), Icon::Question, true))
        return;
    // Exclusive use is asked for only after the answer, so other stations are not held up while
    // the question is on screen. If it can't be had by then, the rows stay marked.
    QString err;
    auto ex = engine::ExclusiveUse::tryAcquire(c->path(), kWaitMs, &err);
    if (!ex) return;
    if (!ex->container().compact(table)) absorb(QStringLiteral("pack ") + table, ex->container().lastError());
    else if (!ex->commit()) absorb(QStringLiteral("pack ") + table, QStringLiteral("commit failed"));
    c->invalidate();
    s.bump();
}

// Does nothing when ListArh could not be opened. An empty list still clears the old rows, so the
// table never keeps entries of an earlier run after a successful write.
void opendbf::writeListArh()
{
    engine::Session& s = session();
    engine::Alias* rows = s.alias(QStringLiteral("ListArh"));
    if (!rows) return;
    // This run's rows replace the last run's in one transaction.
    const engine::Schema& layout = rows->schema();
    QVector<QVector<Value>> wanted;
    for (const auto& row : std::as_const(listArh_)) {
        // Values are put in the order of the table's columns by field name. A name the table lacks
        // is dropped, and a value that does not fit its column becomes an empty one, so one bad
        // cell does not cost the whole list.
        QVector<Value> values(layout.size());
        for (const auto& [field, v] : row)
            if (const int i = layout.indexOf(field); i >= 0 && !layout.at(i).coerce(v, &values[i])) values[i] = Value();
        wanted.append(values);
    }
    // Deleting and adding share a transaction: if either fails, or the commit does, the rollback
    // brings the previous list back. The refresh follows in both cases, so the alias shows what is
    // really stored.
    s.begin();
    bool ok = s.execute(QStringLiteral("DELETE FROM %1").arg(rows->container()->storageName(rows->tableName())));
    if (ok && !wanted.isEmpty() && !rows->appendRows(wanted)) {
        absorb(QStringLiteral("ListArh"), rows->lastError());
        ok = false;
    }
    if (!ok || !s.commitTransaction()) {
        absorb(QStringLiteral("ListArh"), s.lastError());
        s.rollback();
    }
    s.bump();
    rows->refresh();
    rows->goTop();
    listArh_.clear();
}

} // namespace core::month

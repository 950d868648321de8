/*
 * Looks after a data folder laid out as DATE/<db>/<db>.db with table images under IMAGE/<db>. The
 * database name and the data root come from the shared globals, and a blank root means the current
 * folder. ClearTable asks isWorkingFolder first, then the user, and only then takes the database
 * exclusively to delete rows. OpenTableShared works through the session, so tables opened there
 * stay available to the rest of the program by alias.
 */
#include "core/tools/Maintenance.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/tools/TableImage.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core::tools {

namespace {

// An empty folder stays empty instead of becoming "/", so a path built on it is relative to the
// current folder and not to the file system root.
QString withSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

// The folder as the file system names it, for comparisons; the cleaned path when it is missing.
QString canonical(const QString& folder)
{
    // The canonical path resolves links and "..", so two spellings of one folder compare equal. It
    // is empty for a path that does not exist, hence the fallback.
    const QFileInfo fi(QDir::fromNativeSeparators(folder.trimmed()));
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

// The same comparison key for a file path, which is taken as given, without trimming or converting
// separators.
QString sameFileKey(const QString& file)
{
    const QString c = QFileInfo(file).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(file).absoluteFilePath()) : c;
}

} // namespace

QString databaseFile(const QString& folder)
{
    const QString db = globals().pcBriefName;
    // With the folder "/data" and the database name "X" the path put together is
    // /data/DATE/X/X.db.
    return resolveCase(withSlash(folder) + QStringLiteral("DATE/") + db + QLatin1Char('/') + db + QStringLiteral(".db"));
}

// Two tests, because the folder can differ from the data root and still lead to the database in
// use, for instance when its DATE folder is a link. The second test compares database files and
// applies when the session has that container open.
bool isWorkingFolder(const QString& folder)
{
    const QString target = canonical(folder);
    const Globals& g = globals();
    const QString root = g.pcPath.trimmed().isEmpty() ? QDir::currentPath() : g.pcPath;
    if (canonical(root) == target) return true;
    if (const engine::Container* open = session().container(g.pcBriefName))
        if (sameFileKey(open->path()) == sameFileKey(databaseFile(folder))) return true;
    return false;
}

// The order matters: the working folder is refused before the user is asked anything, and a
// missing database is reported before the question.
bool ClearTable(const QString& folder)
{
    UserInterface& say = ui();
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (isWorkingFolder(folder)) {
        say.message(kClearRefused.arg(shown), kToolTitle, Icon::Stop);
        return false;
    }
    const QString path = databaseFile(folder);
    const QString db = globals().pcBriefName;
    if (!QFileInfo(path).isFile()) {
        say.message(kClearNoDatabase.arg(shown, db), kToolTitle, Icon::Exclamation);
        return false;
    }
    if (!say.question(kClearQuestion.arg(kClearedTables.join(QStringLiteral(", ")), db, shown), kToolTitle,
                      Icon::Question, true))
        return false;
    QString error;
    // Exclusive use is requested after the answer, so the database is not held while the question
    // is on the screen.
    std::unique_ptr<engine::ExclusiveUse> use = engine::ExclusiveUse::tryAcquire(path, 2000, &error);
    if (!use) {
        say.message(kClearBusy.arg(QDir::toNativeSeparators(path), error), kToolTitle, Icon::Stop);
        return false;
    }
    engine::Container& c = use->container();
    QStringList cleared, missing;
    for (const QString& table : kClearedTables) {
        // An absent table does not stop the run; its name is collected and added to the closing
        // message.
        if (!c.hasTable(table)) {
            missing << table;
            continue;
        }
        // The statement needs the name the table is stored under, which the container supplies;
        // the messages keep the listed name.
        if (!engine::sql::exec(c.db(), QStringLiteral("DELETE FROM ") + c.storageName(table), &error)) {
            say.message(kClearFailed.arg(table + QStringLiteral(": ") + error), kToolTitle, Icon::Stop);
            return false; // the transaction rolls back: no table is emptied
        }
        cleared << table;
    }
    // The deletions take effect with this commit, so success is reported after it.
    if (!use->commit()) {
        say.message(kClearFailed.arg(c.lastError()), kToolTitle, Icon::Stop);
        return false;
    }
    QString done = kClearDone.arg(cleared.join(QStringLiteral(", ")), shown);
    if (!missing.isEmpty()) done += kClearMissing.arg(missing.join(QStringLiteral(", ")));
    say.message(done, kToolTitle, Icon::Information);
    return true;
}

bool TuneHelp()
{
    Globals& g = globals();
    // With no help file name set, the database name is used: "X" gives X.chm in the data root.
    const QString name = g.pcHelpNameFile.trimmed().isEmpty() ? g.pcBriefName + QStringLiteral(".chm") : g.pcHelpNameFile;
    const QString root = g.pcPath.trimmed().isEmpty() ? withSlash(QDir::currentPath()) : withSlash(g.pcPath);
    const QString file = resolveCase(root + name);
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile()) {
        ui().message(kHelpMissing.arg(shown), kHelpTitle, Icon::Exclamation);
        return false;
    }
    QFile f(file);
    // Opening the file proves it can be read, which the isFile test above does not. A file shorter
    // than four bytes then fails the signature comparison, as the read returns fewer bytes.
    if (!f.open(QIODevice::ReadOnly)) {
        ui().message(kHelpUnreadable.arg(shown, f.errorString()), kHelpTitle, Icon::Exclamation);
        return false;
    }
    // A compiled help file begins with its signature "ITSF".
    if (f.read(4) != QByteArrayLiteral("ITSF")) {
        ui().message(kHelpUnreadable.arg(shown, QStringLiteral("это не файл справки")), kHelpTitle, Icon::Exclamation);
        return false;
    }
    ui().message(kHelpOk.arg(shown), kHelpTitle, Icon::Information);
    return true;
}

bool OpenTableShared()
{
    Globals& g = globals();
    const QString db = g.pcBriefName;
    const QString root = g.pcPath.trimmed().isEmpty() ? withSlash(QDir::currentPath()) : withSlash(g.pcPath);
    const QString path = databaseFile(root);
    const QString images = resolveCase(root + QStringLiteral("IMAGE/") + db);
    if (!QFileInfo(path).isFile() || !QFileInfo(images).isDir()) return false;
    engine::Session& s = session();
    engine::Container* c = s.container(db);
    // A container the session already has under this name is reused, not opened a second time.
    if (!c) c = s.openContainer(path, db);
    if (!c) return true;
    for (const QFileInfo& fi : QDir(images).entryInfoList(QDir::Files, QDir::Name)) {
        if (fi.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) != 0) continue;
        TableImage image;
        // An image that cannot be read is passed over, and the remaining ones are still opened.
        if (!readImage(fi.absoluteFilePath(), &image, nullptr)) continue;
        const QString table = fi.completeBaseName().toUpper();
        if (!c->knows(table)) continue;
        // The alias comes from TABLE_NAME in the first row, where an image keeps its table-wide
        // values. A blank value falls back to the upper-cased file name: adress.dbf gives ADRESS.
        QString alias = image.rows.isEmpty() ? QString() : image.value(0, QStringLiteral("TABLE_NAME")).toString().trimmed();
        if (alias.isEmpty()) alias = table;
        // An alias already in use keeps its table and its buffering mode.
        if (s.alias(alias)) continue;
        if (engine::Alias* a = s.use(table, alias, db)) a->setBuffering(engine::Buffering::OptimisticRow);
    }
    return true;
}

} // namespace core::tools

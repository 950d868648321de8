/*
 * Rewrites the code-page mark in DBF headers and brings the program's data back up afterwards.
 * setCodePageAndReopen closes the tables, has stampCodePages do the writing and then runs the
 * opener. stampCodePages walks the list from codePageFiles, stamps each file on its own and resets
 * the image stamp of the databases concerned. It finds a file's database by comparing folder paths
 * as text, so both functions must build those paths through imageFolder from the same root.
 */
#include "core/CodePage.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Shell.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace core {

namespace {

// The key under which a database keeps the stamp of the images its cached copy was read from.
const QString kImageCacheStamp = QStringLiteral("image_stamp");

QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p);
    // On Unix fromNativeSeparators leaves backslashes as they are, so they are replaced here.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty path stays empty, since a lone slash would name the root of the file system.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QStringList dbfFilesOf(const QString& folder)
{
    QStringList out;
    // Hidden files are listed too, and a missing folder simply gives an empty list.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files)
        if (fi.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) == 0) out << fi.filePath();
    return out;
}

QString imageFolder(const QString& root, const QString& db)
{
    return resolveCase(root + QStringLiteral("IMAGE/") + db);
}

// Makes the next full start read the database's images again instead of its cached copy of
// them, which still holds the old code-page marks.
void forgetImageCache(const QString& db)
{
    const QString path = FullNameFile(db, db, QString(), QString(), QStringLiteral(".db"));
    // A database without a container file has no cached copy to forget.
    if (!QFileInfo::exists(path)) return;
    engine::Session s;
    if (engine::Container* c = s.openContainer(path, db)) c->setMeta(kImageCacheStamp, QString());
}

} // namespace

QVector<int> offeredCodePages()
{
    return {1251, 866, 1252, 437};
}

bool isOfferedCodePage(int codePage)
{
    return offeredCodePages().contains(codePage);
}

QString codePageTitle(int codePage)
{
    switch (codePage) {
    case 1251:
        return QStringLiteral("1251 — Windows, кириллица");
    case 866:
        return QStringLiteral("866 — DOS, кириллица");
    case 1252:
        return QStringLiteral("1252 — Windows, западноевропейская");
    case 437:
        return QStringLiteral("437 — DOS, США");
    default:
        // A page outside the offered list is shown as its bare number, for example 850 as "850".
        return QString::number(codePage);
    }
}

QStringList codePageFiles(const QString& dataRoot)
{
    const QString root = withSlash(dataRoot);
    QStringList out = dbfFilesOf(imageFolder(root, globals().pcBriefName));
    // When the program's own database is Public, its folder is already listed, and a second pass
    // would stamp each file twice.
    if (globals().pcBriefName.compare(QStringLiteral("Public"), Qt::CaseInsensitive) != 0)
        out += dbfFilesOf(imageFolder(root, QStringLiteral("Public")));
    const QString users = resolveCase(root + QStringLiteral("ListPerson.dbf"));
    if (QFileInfo(users).isFile()) out << users;
    return out;
}

bool stampCodePage(const QString& path, int codePage, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before;
    // The times must be read before the table is opened for writing, because the new header
    // changes them.
    if (::stat(native.constData(), &before) != 0) {
        if (error) *error = QStringLiteral("файл не найден");
        return false;
    }
    bool ok = false;
    {
        engine::dbf::DbfTable t;
        // The chain stops at the first step that fails, and the reason is fetched before the table
        // is closed.
        ok = t.open(path, false) && t.setCodePage(codePage) && t.flush();
        if (!ok && error) *error = t.errorString();
        t.close();
    }
    // The header changed, the file's time of change stays what it was.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
    // The times have been put back at this point whether or not the stamping worked.
    return ok;
}

CodePageResult stampCodePages(const QString& dataRoot, int codePage, CodePageView* view)
{
    CodePageResult r;
    const QString root = withSlash(dataRoot);
    const QString ownImages = imageFolder(root, globals().pcBriefName);
    const QString publicImages = imageFolder(root, QStringLiteral("Public"));
    bool ownTouched = false, publicTouched = false;
    for (const QString& path : codePageFiles(root)) {
        if (view) view->showName(QFileInfo(path).fileName());
        QString why;
        if (stampCodePage(path, codePage, &why))
            r.stamped << path;
        else
            r.failed << path + QStringLiteral(": ") + why;
        // The folder counts as touched even when this file failed, so its cache is dropped in that
        // case as well.
        const QString folder = QFileInfo(path).path();
        ownTouched = ownTouched || folder == ownImages;
        publicTouched = publicTouched || folder == publicImages;
    }
    // Done once per database after the loop, not once per file.
    if (ownTouched) forgetImageCache(globals().pcBriefName);
    if (publicTouched) forgetImageCache(QStringLiteral("Public"));
    return r;
}

CodePageResult setCodePageAndReopen(int codePage, CodePageView* view)
{
    // Pending changes are committed as the tables close.
    session().closeAll();
    // Failed files are only reported in the result; the data are reopened regardless, so the
    // program is not left with its tables closed.
    const CodePageResult r = stampCodePages(dataRoot(), codePage, view);
    if (Shell* sh = shell()) {
        sh->runOpener(QString(), false);
    } else {
        // Without a shell the opener is run directly.
        opentable opener;
        opener.Activate();
    }
    // Needs the reopened data, so it follows the opener in both cases; the shell's own step comes
    // last.
    OtherProperties();
    if (Shell* sh = shell()) sh->otherProperties();
    return r;
}

} // namespace core

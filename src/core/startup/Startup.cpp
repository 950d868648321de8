#include "core/startup/Startup.h"

#include "core/server/ServerLogon.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Shell.h"
#include "core/startup/StopPoint.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace core {

using engine::Value;

namespace {

Shell* installedShell = nullptr;
bool finished = false;

// The development environment's tool windows that start-up hides and shut-down shows again.
// Outside that environment none is shown.
struct ToolWindow {
    const char* name;
    bool shown;
};
ToolWindow toolWindows[] = {{"Color Palette", false},   {"Database Designer", false}, {"Form Controls", false},
                            {"Form Designer", false},   {"Layout", false},            {"Print Preview", false},
                            {"Query Designer", false},  {"Report Controls", false},   {"Report Designer", false},
                            {"Standard", false},        {"View Designer", false},     {"Properties", false}};

QString withSlash(QString p)
{
    p = QDir::fromNativeSeparators(p);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

// Copies a folder's files and sub-folders into another, leaving files that exist there alone.
bool copyTree(const QString& from, const QString& to)
{
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        if (it.fileName() == QStringLiteral("README.md")) continue;
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = QDir(to).filePath(rel);
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFileInfo::exists(dst)) ok = QFile::copy(src, dst) && ok;
    }
    return ok;
}

// The older user list appended to an empty ListUser, once.
void seedUsersFromListPerson(engine::Alias* users)
{
    if (users->recCount() != 0) return;
    QString path;
    const QStringList places{QString(), QStringLiteral("DATE/"), QStringLiteral("TEMP/")};
    for (const QString& p : places) {
        const QString candidate = resolveCase(withSlash(QDir::currentPath()) + p + QStringLiteral("ListPerson.dbf"));
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) return;
    engine::dbf::DbfTable older;
    if (!older.open(path)) return;
    const bool shown = session().showDeleted();
    const QStringList cols{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Password"), QStringLiteral("PrintName")};
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < older.recordCount(); ++r) {
        bool deleted = false;
        if (!older.read(r, row, &deleted) || (deleted && !shown)) continue;
        QVector<QPair<QString, Value>> values;
        for (const QString& c : cols) {
            const int i = older.fieldIndex(c);
            const engine::Field* f = users->schema().find(c);
            if (i < 0 || !f) continue;
            const QVariant v = row.value(i);
            Value val = engine::isNumericType(f->type) ? Value::number(v.toDouble()) : Value::text(v.toString());
            Value fit;
            if (f->coerce(val, &fit)) values.append({f->name, fit});
        }
        if (users->append(values)) users->commit(true);
    }
}

} // namespace

Shell* shell() { return installedShell; }
void setShell(Shell* s) { installedShell = s; }

bool shutDown() { return finished; }

bool serverConnect() { return runServerStart(); }

void Begin()
{
    // Whatever is open is closed; the globals start from their declared defaults.
    session().closeAll();
    const QString folder = globals().commandLineFolder;
    globals().reset();
    globals().commandLineFolder = folder;
    finished = false;
}

void Set()
{
    engine::Environment& env = engine::environment();
    env.yearDigits = 4;
    env.decimalPoint = QLatin1Char(',');
    session().setShowDeleted(true);
}

void TbSave()
{
    for (ToolWindow& w : toolWindows) w.shown = false; // no development environment here
}

void TbRestore()
{
    for (ToolWindow& w : toolWindows) w.shown = false;
}

void Variable()
{
    // Month names, letter sets and the search state are declared with their defaults in Globals.
    Globals fresh;
    Globals& g = globals();
    g.Mes = fresh.Mes;
    g.Mes_R = fresh.Mes_R;
    g.LowLetter = fresh.LowLetter;
    g.HighLetter = fresh.HighLetter;
    g.AllLetter = fresh.AllLetter;
    g.plShowExit = g.plShowMenu = false;
    g.plShowClose = 0;
    g.cLocate.clear();
    g.lNextLocate = false;
    g.pcNumberReport.clear();
    g.pcToolsPrint.clear();
    g.plEditHB = true;
    g.plMyShowTipsPrn = false;
    g.pcCodeWord.clear();
    g.pcTextWord.clear();
}

void End()
{
    if (Shell* sh = shell()) sh->setupMainWindow(globals().pcCaption);
    Set();
    TbSave();
    Variable();
}

bool Caption()
{
    if (Shell* sh = shell()) sh->setCaption(QLatin1Char(' ') + globals().pcCaption + QLatin1Char(' '));
    return true;
}

QString deliveredDataFolder()
{
    const QString env = QString::fromLocal8Bit(qgetenv("QUORVEL_DATA"));
    if (!env.isEmpty() && QFileInfo(env + QStringLiteral("/images")).isDir()) return env;
    if (QCoreApplication::instance()) {
        const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel");
        if (QFileInfo(installed + QStringLiteral("/images")).isDir()) return QDir(installed).canonicalPath();
    }
#ifdef QUORVEL_BUILD_DATA_DIR
    if (QFileInfo(QStringLiteral(QUORVEL_BUILD_DATA_DIR "/images")).isDir()) return QStringLiteral(QUORVEL_BUILD_DATA_DIR);
#endif
    return QString();
}

namespace {

// Holds the data root's seeding lock (a POSIX lock on a file of its own, let go by the system
// when the holder ends in any way) while one start gives the folder its images.
class SeedLock {
public:
    explicit SeedLock(const QString& root)
    {
        QDir().mkpath(root + QStringLiteral("TEMP"));
        const QByteArray path = QFile::encodeName(root + QStringLiteral("TEMP/seed.lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // Another start seeding is waited for; one that hangs is given up after two minutes.
        for (int waited = 0; waited < 120000; waited += 20) {
            if (::fcntl(fd_, F_SETLK, &lock) == 0) return;
            if (errno != EACCES && errno != EAGAIN && errno != EINTR) return;
            ::usleep(20000);
        }
    }
    ~SeedLock()
    {
        if (fd_ >= 0) ::close(fd_); // closing the file lets the lock go
    }
    SeedLock(const SeedLock&) = delete;
    SeedLock& operator=(const SeedLock&) = delete;

private:
    int fd_ = -1;
};

const QString kStagingPrefix = QStringLiteral(".seeding-");

// Copies a delivered folder to its place through a folder beside it that is renamed into place
// once complete, so no start ever sees it half-copied. A folder that is there already gets the
// files it lacks, each copied whole before it takes its name.
bool placeTree(const QString& from, const QString& to, const char* stopAt = nullptr)
{
    if (QFileInfo(to).isDir()) return copyTree(from, to);
    const QFileInfo target(to);
    QTemporaryDir staging(target.absolutePath() + QLatin1Char('/') + kStagingPrefix + target.fileName() +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) return false;
    const QString staged = staging.filePath(target.fileName());
    if (!copyTree(from, staged)) return false;
    if (stopAt) stopPoint(stopAt);
    const QByteArray src = QFile::encodeName(staged), dst = QFile::encodeName(to);
    const bool placed = ::rename(src.constData(), dst.constData()) == 0;
    return placed || QFileInfo(to).isDir();
}

// Folders left by a start that was killed while it seeded.
void removeStaleStaging(const QString& root)
{
    for (const QFileInfo& fi : QDir(root).entryInfoList({kStagingPrefix + QLatin1Char('*')},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(fi.absoluteFilePath()).removeRecursively();
}

} // namespace

bool seedDataRoot(const QString& rootFolder)
{
    const QString root = withSlash(rootFolder);
    if (QFileInfo(resolveCase(root + QStringLiteral("IMAGE"))).isDir()) return false;
    const QString data = deliveredDataFolder();
    if (data.isEmpty()) return false;
    // One start seeds; another that comes meanwhile waits and then finds the images in place.
    SeedLock lock(root);
    if (QFileInfo(resolveCase(root + QStringLiteral("IMAGE"))).isDir()) return false;
    removeStaleStaging(root);
    bool ok = true;
    QString templates = data + QStringLiteral("/templates");
#ifdef QUORVEL_SOURCE_TEMPLATES_DIR
    if (!QFileInfo(templates).isDir()) templates = QStringLiteral(QUORVEL_SOURCE_TEMPLATES_DIR);
#endif
    // The templates first: the images' folder in place is the sign that seeding is done.
    if (QFileInfo(templates).isDir()) ok = placeTree(templates, resolveCase(root + QStringLiteral("Шаблоны"))) && ok;
    ok = placeTree(data + QStringLiteral("/images"), root + QStringLiteral("IMAGE"), "seeding") && ok;
    return ok;
}

bool EntryProgram(const QString& dataFolder)
{
    Globals& g = globals();
    // 1. The optional data folder becomes the current folder (either separator, with or
    //    without the trailing one).
    const QString folder = dataFolder.trimmed().isEmpty() ? QString() : withSlash(dataFolder.trimmed());
    g.commandLineFolder = folder;
    if (!folder.isEmpty()) QDir::setCurrent(folder);
    // 2.-4. Begin, the identity constants (declared with their values), End.
    Begin();
    End();
    // A server named by the start option makes this a server start.
    applyServerOption();
    // 6. The data: a first start on an empty folder gets the delivered images first.
    const bool serverStart = g.pcServer.compare(QStringLiteral("Local"), Qt::CaseInsensitive) != 0;
    if (serverStart) {
        g.pcPath = withSlash(QDir::currentPath());
        if (!serverConnect() || g.pnConnect == -1) {
            ExitArm(false);
            return false;
        }
    } else {
        if (folder.isEmpty()) seedDataRoot(QDir::currentPath());
        const QString type = folder.isEmpty() ? QString() : QStringLiteral("OnlyOpen");
        if (Shell* sh = shell()) {
            sh->runOpener(type, false);
        } else {
            opentable opener(type, false);
            opener.Activate();
        }
    }
    // 7.-8. The menu and the log-in; a server start has had both from the server.
    if (!serverStart) {
        // 7. The menu.
        g.pcOwner.clear();
        if (Shell* sh = shell()) sh->defineMenu();
        // 8. The log-in. It never fails open: a delivered user list that did not open stops here.
        engine::Alias* users = session().alias(QStringLiteral("ListUser"));
        if (!users) {
            const QString image = resolveCase(withSlash(g.pcPath) + QStringLiteral("IMAGE/") + g.pcBriefName +
                                              QStringLiteral("/LISTUSER.dbf"));
            if (QFileInfo::exists(image)) {
                ui().message(QStringLiteral("Не удалось открыть список пользователей (ListUser). Работа программы "
                                            "будет завершена.\nПодробности записаны в файл TEMP/opener.log."),
                             QStringLiteral("Ошибка"), Icon::Stop);
                ExitArm(false);
                return false;
            }
        } else {
            g.plPersonPassword = false;
            seedUsersFromListPerson(users);
            users->locate(QStringLiteral("_deleted = 0"));
            const bool hasUsers = users->found();
            g.plPersonPassword = shell() ? shell()->runLogin(hasUsers) : !hasUsers;
            if (!g.plPersonPassword) {
                ExitArm(false);
                return false;
            }
        }
    }
    // 9.-12. Post-open settings, caption, help file, toolbar.
    OtherProperties();
    if (Shell* sh = shell()) sh->otherProperties();
    Caption();
    if (g.pcHelpNameFile.isEmpty()) g.pcHelpNameFile = g.pcBriefName + QStringLiteral(".chm");
    const QString help = resolveCase(withSlash(g.pcPath) + g.pcHelpNameFile);
    if (QFileInfo::exists(help))
        if (Shell* sh = shell()) sh->setHelpFile(help);
    if (g.plToolBar)
        if (Shell* sh = shell()) sh->createToolbar();
    return true;
}

bool ExitArm(bool ltlQuestion)
{
    Shell* sh = shell();
    if (sh && sh->loginOpen()) {
        ui().beep();
        return true;
    }
    if (sh && sh->modalActive()) {
        ui().beep();
        return true;
    }
    if (ltlQuestion &&
        !ui().question(QStringLiteral("Вы хотите закончить работу с программой?"), QStringLiteral(" Выхoд"), Icon::Question))
        return true;
    engine::Session& s = session();
    // The end of work in the user monitor of the older opener, when that table is open.
    if (engine::Alias* monitor = s.alias(QStringLiteral("Monitor"))) {
        QString login;
        if (engine::Alias* path = s.alias(QStringLiteral("Path")); path && !path->eof())
            login = path->field(QStringLiteral("Login")).toString().trimmed();
        if (monitor->locate(QStringLiteral("_deleted = 0 AND trim(\"Programm\") = ? AND trim(\"Login\") = ? AND "
                                           "(\"Date2\" = '' OR \"Date2\" IS NULL)"),
                            {Value::text(globals().pcBriefName.trimmed()), Value::text(login)}) &&
            monitor->found()) {
            monitor->setField(QStringLiteral("Date2"), Value::dateTime(QDateTime::currentDateTime()));
            monitor->commit(true);
        }
    }
    if (sh && sh->hasToolbar()) sh->hideToolbar();
    if (sh) sh->restoreMainWindow();
    TbRestore();
    globals().commandLineFolder = globals().pcBriefName;
    if (sh) sh->quit();
    s.closeAll();
    if (globals().pnConnect != -1) serverDisconnect();
    finished = true;
    return false;
}

} // namespace core

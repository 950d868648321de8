/*
 * Logs the user on to the server and keeps what the log-on leaves behind: the connection string's
 * source, the remembered log-ons in the Connect table and the globals other code reads. open()
 * fetches the last log-on to prefill the dialog. Ok() builds the string, connects, records the
 * log-on and fills the globals; the template for the string comes from the command line, from
 * Connect.txt or from a built-in driver name. The static options and the start hook are shared by
 * the whole program, so they have to be set before they are used.
 */
#include "core/server/ServerLogon.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Login.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/OdbcServer.h"
#include "engine/Session.h"

#include <QFile>
#include <QFileInfo>

namespace core {

using engine::Alias;
using engine::Value;

namespace {

// Held inside a function so that it is built on first use, whatever the order in which other
// static objects are initialised.
QString& templateOption()
{
    static QString t;
    return t;
}
// Kept apart from the text because "--server=" with nothing after it still counts as given,
// although its template is empty and Connect.txt is then looked at.
bool optionGiven = false;

QString& serverSidValue()
{
    static QString sid;
    return sid;
}

const QString kConnectAlias = QStringLiteral("Connect");
const QString kMark = QStringLiteral("*");

// Field and commit go together; a failed commit is reverted so that the change does not stay
// pending in the table.
void writeField(Alias* a, const QString& field, const Value& v)
{
    if (a->setField(field, v) && a->commit(true) == engine::CommitResult::Failed) a->revert();
}

} // namespace

// Only the first occurrence is taken, and it is removed from the list so that later parsing does
// not meet it. A "--server" standing last, with no value, stays in the list.
bool takeServerOption(QStringList* arguments)
{
    for (int i = 0; i < arguments->size(); ++i) {
        const QString a = arguments->at(i);
        if (a == QLatin1String("--server") && i + 1 < arguments->size()) {
            templateOption() = arguments->at(i + 1);
            arguments->remove(i, 2);
            optionGiven = true;
            return true;
        }
        if (a.startsWith(QLatin1String("--server="))) {
            // 9 is the length of "--server=", so "--server=DSN=x" leaves "DSN=x".
            templateOption() = a.mid(9);
            arguments->remove(i);
            optionGiven = true;
            return true;
        }
    }
    return false;
}

// Has an effect only after takeServerOption or setServerTemplateOption has recorded an option.
bool applyServerOption()
{
    if (!optionGiven) return false;
    globals().pcServer = QStringLiteral("MySQL");
    return true;
}

QString serverTemplateOption()
{
    return templateOption();
}

void setServerTemplateOption(const QString& connectionTemplate)
{
    templateOption() = connectionTemplate;
    optionGiven = !connectionTemplate.isEmpty();
}

// Goes over the template once and never rescans what it has inserted, so a password that contains
// "[UID]" stays as typed. With user ann and password a}b, "UID=[UID];PWD={[PWD]}" becomes
// "UID={ann};PWD={a}}b}".
QString fillConnectTemplate(const QString& connectionTemplate, const QString& server, const QString& user,
                            const QString& password)
{
    // The first 200 bytes of the template, never cutting a character in two.
    QByteArray bytes = connectionTemplate.toUtf8().left(200);
    QString t = QString::fromUtf8(bytes);
    // A character cut by the byte limit decodes to replacement characters at the end, which are
    // dropped here.
    while (!t.isEmpty() && t.endsWith(QChar::ReplacementCharacter))
        t.chop(1);
    const struct
    {
        QString marker;
        QString value;
    } markers[] = {{QStringLiteral("[PWD]"), password},
                   {QStringLiteral("[DATABASE]"), server},
                   {QStringLiteral("[UID]"), user}};
    QString out;
    for (qsizetype i = 0; i < t.size();) {
        bool replaced = false;
        for (const auto& m : markers) {
            if (t.mid(i, m.marker.size()).compare(m.marker, Qt::CaseSensitive) != 0) continue;
            // When the template already has braces right around the marker, only the "}" in the
            // value is doubled; odbcBraced would add a second pair.
            const bool braced = !out.isEmpty() && out.endsWith(QLatin1Char('{')) &&
                                i + m.marker.size() < t.size() && t.at(i + m.marker.size()) == QLatin1Char('}');
            out += braced ? QString(m.value).replace(QLatin1Char('}'), QStringLiteral("}}")) : odbcBraced(m.value);
            i += m.marker.size();
            replaced = true;
            break;
        }
        // The loop has no step of its own: `i` moves past a whole marker above or by one character
        // here.
        if (!replaced) out += t.at(i++);
    }
    return out;
}

// The sources are tried in order: the option, Connect.txt, then a driver chosen by pcServer. An
// empty result means failure, with the reason in `error`.
QString logonConnectionString(const QString& server, const QString& user, const QString& password, QString* error)
{
    QString tpl = templateOption();
    if (tpl.isEmpty()) {
        QFile f(globals().pcPath + QStringLiteral("Connect.txt"));
        if (f.exists()) {
            // A file that exists but cannot be opened is an error and does not fall through to the
            // built-in drivers; a missing or blank one does.
            if (!f.open(QIODevice::ReadOnly)) {
                if (error) *error = QStringLiteral("Не удалось открыть Connect.txt");
                return QString();
            }
            tpl = QString::fromUtf8(f.read(200)).trimmed();
        }
    }
    if (!tpl.isEmpty()) return fillConnectTemplate(tpl, server, user, password);
    QString driver;
    const QString kind = globals().pcServer.trimmed();
    if (kind.compare(QLatin1String("Oracle"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("{Oracle ODBC Driver}");
    else if (kind.compare(QLatin1String("SyBase"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("{Adaptive Server Anywhere 8.0}");
    // Only Oracle and SyBase have a built-in string; any other kind, MySQL included, needs a
    // template.
    if (driver.isEmpty()) {
        if (error) *error = kNoTemplate;
        return QString();
    }
    return QStringLiteral("DRIVER=") + driver + QStringLiteral(";UID=") + odbcBraced(user) + QStringLiteral(";PWD=") +
           odbcBraced(password) + QStringLiteral(";dbq=") + odbcBraced(server);
}

// The last log-on is read even when the table turned out not to be writable, so true means that
// remember() can write, not that a log-on was found; hasLast_ tells that.
bool ServerLogon::open()
{
    hasLast_ = false;
    writable_ = openConnect();
    Alias* c = session().alias(kConnectAlias);
    if (!c) return false;
    auto guard = session().guard();
    for (c->goTop(); !c->eof(); c->skip()) {
        if (c->field(QStringLiteral("Last")).toString().trimmed() != kMark) continue;
        server_ = c->field(QStringLiteral("Server")).toString().trimmed();
        owner_ = c->field(QStringLiteral("Owner")).toString().trimmed();
        user_ = c->field(QStringLiteral("User")).toString().trimmed();
        hasLast_ = true;
        break;
    }
    return writable_;
}

void ServerLogon::remember(const QString& server, const QString& owner, const QString& user)
{
    Alias* c = session().alias(kConnectAlias);
    if (!c || !writable_) {
        ui().message(noFolderAccessMessage(), QStringLiteral("Ошибка!"), Icon::Stop);
        return;
    }
    auto guard = session().guard();
    const QString account = windowsUserName().left(30);
    // 0 stands for "no such row", which relies on record numbers starting at 1.
    qint64 target = 0;
    for (c->goTop(); !c->eof(); c->skip())
        if (c->field(QStringLiteral("Server")).toString().trimmed() == server &&
            c->field(QStringLiteral("Owner")).toString().trimmed() == owner &&
            c->field(QStringLiteral("User")).toString().trimmed() == user) {
            target = c->recNo();
            break;
        }
    // Marks the matching row and clears the others, so that one row at most carries the mark. This
    // runs without a match too, which leaves the row appended below as the only marked one. Rows
    // whose mark is already right are not written.
    for (c->goTop(); !c->eof(); c->skip()) {
        const QString want = c->recNo() == target ? kMark : QString();
        if (c->field(QStringLiteral("Last")).toString().trimmed() != want)
            writeField(c, QStringLiteral("Last"), Value::text(want));
        if (c->recNo() == target) writeField(c, QStringLiteral("NetUserId"), Value::text(account));
    }
    if (target != 0) return;
    if (c->append({{QStringLiteral("Last"), Value::text(kMark)},
                   {QStringLiteral("NetUserId"), Value::text(account)},
                   {QStringLiteral("Server"), Value::text(server)},
                   {QStringLiteral("Owner"), Value::text(owner)},
                   {QStringLiteral("User"), Value::text(user)}}) &&
        c->commit(true) == engine::CommitResult::Failed)
        c->revert();
}

// Returns TryAgain for the first two failures and Refused for the third. The counter is raised by
// successful calls as well.
ServerLogon::Result ServerLogon::Ok(const QString& server, const QString& owner, const QString& user,
                                   const QString& password)
{
    Globals& g = globals();
    const QString s = server.trimmed(), o = owner.trimmed(), u = user.trimmed();
    QString error;
    const QString cs = logonConnectionString(s, u, password, &error);
    OdbcServer& link = odbcServer();
    // A new log-on replaces the connection: it is closed whether the new one opens or not.
    const bool connected = !cs.isEmpty() && link.connect(cs);
    // Needed when no connection string could be built: connect() was then not called, and the
    // earlier connection would still be open.
    if (!connected) link.disconnect();
    g.pnConnect = connected ? link.handle() : -1;
    ok_ = connected;
    ++attempt_;
    if (connected) {
        setServerBackend(&link);
        g.pcOldPassword = password.trimmed().toUpper();
        remember(s, o, u);
        g.pcNameUser = u;
        const bool mysql = cs.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
                           serverKind() == ServerKind::MySQL;
        // The dot is stored with the owner so that it can be put straight before a table name;
        // MySQL names go without an owner.
        g.pcOwner = mysql ? QString() : o + QLatin1Char('.');
        g.plOwner = u.compare(o, Qt::CaseInsensitive) == 0;
        serverSidValue() = s;
        // The user name is bound, never put into the statement's text.
        const Value id = SQLGetField(QStringLiteral("ListUser"), QStringLiteral("Id"), Value::text(u.toUpper()),
                                     QStringLiteral("Upper(NetName)"));
        // A user with no row in ListUser gets 0, and the log-on still succeeds.
        g.pnIdListUser = id.isNull() ? 0 : id.toDouble();
        if (serverKind() == ServerKind::Oracle) {
            // Makes Oracle convert dates as DD.MM.YYYY and numbers with a decimal point. The
            // results are ignored, so a refused setting does not undo the log-on.
            link.execute(QStringLiteral("Alter Session Set NLS_DATE_FORMAT = 'DD.MM.YYYY'"), {});
            link.execute(QStringLiteral("Alter Session Set NLS_NUMERIC_CHARACTERS = \".,\""), {});
        }
        return Result::Connected;
    }
    // An empty text means the string was built and the driver refused it, so the reason is the
    // driver's.
    if (error.isEmpty()) error = link.lastError();
    // ORA-01017 and MySQL's 1045 both mean a wrong user name or password, which gets a plain
    // message without the server's text.
    if (error.contains(QLatin1String("ORA-01017")) || link.lastNativeError() == 1045)
        ui().message(kBadLogon, kErrorTitle, Icon::Stop);
    else
        ui().message(kNotConnected + QLatin1Char('\n') + sqlErrorMessage(error), kErrorTitle, Icon::Stop);
    if (attempt_ > 2) {
        Cancel();
        return Result::Refused;
    }
    return Result::TryAgain;
}

void ServerLogon::Cancel()
{
    ui().message(kNotConnected, QStringLiteral("Отмена"), Icon::Stop);
}

QString serverSID()
{
    return serverSidValue();
}

namespace {
std::function<bool()>& startHook()
{
    static std::function<bool()> f;
    return f;
}
} // namespace

void setServerStart(std::function<bool()> start)
{
    startHook() = std::move(start);
}

bool runServerStart()
{
    // An unset hook is tested first because calling an empty std::function throws. pnConnect is
    // read last, since the hook is what may change it.
    return startHook() && startHook()() && globals().pnConnect != -1;
}

// Only the handle is reset; the owner, the user and the other log-on globals keep their values
// until the next log-on.
void serverDisconnect()
{
    odbcServer().disconnect();
    globals().pnConnect = -1;
}

} // namespace core

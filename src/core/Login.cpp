/*
 * Signs a user in against the local user list and loads what the session then needs: name, rights,
 * personal variables and the archive reminder. PersonPasswordLogin::open prepares a selection
 * cursor and the Connect table, which remembers per Windows account who signed in last; Ok then
 * checks the password and fills the globals. The steps share the current row of ListUser:
 * locateUser puts the pointer there, and the password upgrade writes to that same row. Stored
 * passwords may be plain text or argon2id hashes, and a plain one is replaced after a successful
 * log-in where the column is wide enough. changePassword relies on the globals that Ok has set.
 */
#include "core/Login.h"

#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/ServerBackend.h"
#include "core/UserInterface.h"
#include "core/startup/Opener.h"
#include "engine/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <sodium.h>

namespace core {

using engine::Alias;
using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

const QString kListUser = QStringLiteral("ListUser");
const QString kConnect = QStringLiteral("Connect");
const QString kUserVariable = QStringLiteral("UserVariable");
const QString kMy = QStringLiteral("My");
const QString kSelectCursor = QStringLiteral("tmpSelectUser");
// One scratch alias serves every rowsOf call, so rows are copied out and the cursor is closed
// before the function returns.
const QString kScratch = QStringLiteral("_loginrows");
// Stored text that begins with this prefix is verified as a hash; any other text is compared as a
// plain password.
const QString kHashPrefix = QStringLiteral("$argon2id$");
const QString kMark = QStringLiteral("*");
// The account name is cut to this width both when a Connect row is written and when the filter
// value is built. A 35-character account is therefore stored as its first 30 characters and still
// finds its own row.
constexpr int kAccountWidth = 30;

// Every global the system declares, whatever its family: a user's variable never takes one of
// these names.
const QSet<QString>& declaredGlobals()
{
    // Built once, on the first call. The names are kept in upper case, so a lookup must convert
    // its argument to upper case too, as isDeclaredGlobal does.
    static const QSet<QString> names = [] {
        // The pieces are joined into one text before the split, so each needs its closing blank;
        // without it the last name of one piece and the first of the next would merge into a
        // single wrong name.
        const QString list = QStringLiteral(
            "pcServer pcCaption pcBriefName plSplitMonth ver_program plToolBar pcPath pcParametr "
            "plAllParametr pcWorkDir plSaldoMoving pnEditOldMonth plBindingArh pnDostup pcNameUser "
            "pnIdListUser pcNetName pcOldPassword pnConnect pcOwner plOwner pcTypeMenu pnDebug "
            "plOpenOffice plAutoNom plAutoDate pcHelpNameFile pnExcelStr pnIdCustomer pnVisible Mes "
            "Mes_R LowLetter HighLetter AllLetter plShowExit plShowMenu plShowClose cLocate "
            "lNextLocate pReturnForm pcNumberReport pcFontNameMenu pnFontSizeMenu pcFontStyleMenu "
            "plShowLinesGrid pnIdHB pnIdEdit pcToolsPrint plEditHB plMyShowTipsPrn pcCodeWord "
            "pcTextWord plPersonPassword pcPrintName pcJob pcUserAdmin pnSummator pcSID pcLogin "
            "pcDirYear pcFilterBudget pcSch pcSchText pdDateBegin pnCountZapuskPerson pnCurrent "
            "_CalcValue _DiaryDate CalculatorValue CalendarDate oleWord oleWordDocument oleExcel "
            "oSheet oRange oView ");
        QSet<QString> s;
        for (const QString& n : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            s.insert(n.toUpper());
        return s;
    }();
    return names;
}

// The user-variable families by the first two letters of the name.
enum class Family { None, Character, Numeric, Date, Logical };

// The letter case of the prefix does not matter: "pnRate" and "PNRATE" both give "PN" and so
// Numeric. UserVariable skips names that end up as None.
Family familyOf(const QString& name)
{
    const QString p = name.left(2).toUpper();
    if (p == QLatin1String("PC")) return Family::Character;
    if (p == QLatin1String("PN")) return Family::Numeric;
    if (p == QLatin1String("PD")) return Family::Date;
    if (p == QLatin1String("PL")) return Family::Logical;
    return Family::None;
}

// Letters, digits and the underscore, not beginning with a digit.
bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit()) return false;
    // isLetterOrNumber works on Unicode, so Cyrillic letters pass as well as Latin ones.
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
    return true;
}

bool sodiumReady()
{
    // sodium_init returns 0 on the first success, 1 when the library is already initialised and -1
    // on failure, hence the test for >= 0. The result is kept, so a failure is not retried while
    // the program runs.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Overwrites the bytes of a secret before the array goes away.
void wipe(QByteArray& bytes)
{
    // sodium_memzero is used because a plain memset on a buffer that is not read again may be
    // optimised away.
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
}

// A column of the alias for a query, or a typed stand-in when the table lacks it.
QString column(const Alias& a, const QString& name, const QString& missing = QStringLiteral("''"))
{
    return a.has(name) ? engine::quoteId(name) : missing + QStringLiteral(" AS ") + engine::quoteId(name);
}

QString storageOf(const Alias& a)
{
    return a.container()->storageName(a.tableName());
}

// The rows of a query, read through a scratch cursor that is closed again.
QVector<QVector<Value>> rowsOf(const QString& sql, const QVector<Value>& params = {})
{
    engine::Session& s = session();
    auto guard = s.guard();
    QVector<QVector<Value>> out;
    Alias* c = s.query(sql, kScratch, params);
    // A failed query gives the same empty result as a query without rows; callers cannot tell the
    // two apart.
    if (!c) return out;
    for (c->goTop(); !c->eof(); c->skip()) {
        QVector<Value> row;
        for (int i = 0; i < c->schema().size(); ++i)
            row << c->field(i);
        out << row;
    }
    s.close(kScratch);
    return out;
}

// The condition "the no-access mark is empty", or none when the table has no such column.
QString noAccessEmpty(const Alias& users)
{
    // The text begins with AND, so it can only follow an existing WHERE condition.
    return users.has(QStringLiteral("NoAccess"))
               ? QStringLiteral(" AND trim(coalesce(\"NoAccess\", '')) = ''")
               : QString();
}

// The user's row as the log-in reads it; the user list stays on that row.
struct UserRow
{
    // The texts are kept as stored, without trimming; the users of this struct trim them where
    // needed. With found false the other members keep their empty defaults.
    bool found = false;
    qint64 id = 0;
    QString name, password, printName, job, admin, noAccess;
};

UserRow locateUser(qint64 id)
{
    UserRow r;
    Alias* u = session().alias(kListUser);
    // Id 0 stands for "nobody selected" and is never searched for.
    if (!u || id == 0) return r;
    if (!u->locate(QStringLiteral("_deleted = 0 AND \"Id\" = ?"), {Value::integer(id)}) || !u->found())
        return r;
    // A column the table lacks reads as empty text, so a list without NoAccess bars nobody.
    const auto text = [u](const char* f) {
        const QString name = QString::fromLatin1(f);
        return u->has(name) ? u->field(name).toString() : QString();
    };
    r.found = true;
    r.id = id;
    r.name = text("Name");
    r.password = text("Password");
    r.printName = text("PrintName");
    r.job = text("Job");
    r.admin = text("Admin");
    r.noAccess = text("NoAccess");
    return r;
}

// True when some row of the user list carries the administrator mark.
bool anyAdministrator()
{
    Alias* u = session().alias(kListUser);
    if (!u || !u->has(QStringLiteral("Admin"))) return false;
    return session()
               .scalar(
                   QStringLiteral(
                       "SELECT count(*) FROM %1 WHERE _deleted = 0 AND trim(coalesce(\"Admin\", '')) <> ''")
                       .arg(storageOf(*u)))
               .toInt() > 0;
}

// Replaces a plain stored password by its hash on the user list's current row. This is the
// program's own upkeep of the secret, not a user's change of a record, so it is committed
// directly and also from a workstation that is read-only for records.
void upgradeToHash(const QString& typed)
{
    Alias* u = session().alias(kListUser);
    if (!u || !u->has(QStringLiteral("Password"))) return;
    // The typed text is trimmed exactly as passwordMatches trims it; hashing the untrimmed text
    // would make the next log-in fail for an entry with outer blanks.
    const QString hash = hashPassword(typed.trimmed());
    const Field* f = u->schema().find(QStringLiteral("Password"));
    // A column too narrow for the hash would cut it and lock the user out: it stays plain.
    if (hash.isEmpty() || (f->type == FieldType::Character && f->width < hash.size())) return;
    if (!u->setField(QStringLiteral("Password"), Value::text(hash))) return;
    const engine::CommitResult r = u->commit(true);
    // After a failed or conflicting commit the plain password stays in place and the log-in goes
    // on; the next successful log-in tries the upgrade again.
    if (r == engine::CommitResult::Failed || r == engine::CommitResult::Conflict) u->revert();
}

// Writes one field of the current row of a table the program keeps for itself (Connect).
void writeOwn(Alias* a, const QString& field, const Value& v)
{
    if (!a->setField(field, v)) return;
    // The failed change is dropped at once because rememberLastUser moves on to other rows, and a
    // change still pending would trigger the commit that runs before the pointer leaves a row.
    if (a->commit(true) == engine::CommitResult::Failed) a->revert();
}

// Marks the user as the last one of this account in Connect.
void rememberLastUser(const QString& name)
{
    engine::Session& s = session();
    Alias* c = s.alias(kConnect);
    if (!c) return;
    auto guard = s.guard();
    const QString key = name.trimmed().toUpper();
    // Zero means that no row was found, which relies on record numbers never being 0.
    qint64 target = 0;
    for (c->goTop(); !c->eof(); c->skip())
        if (c->field(QStringLiteral("User")).toString().trimmed().toUpper() == key) {
            target = c->recNo();
            break;
        }
    // The second pass leaves one mark at most and writes only rows whose mark differs. With rows A
    // (marked), B and C, a log-in as C clears A, skips B and marks C. If a name occurs twice, the
    // first row gets the mark. With no target, all old marks are cleared before the new row is
    // added.
    for (c->goTop(); !c->eof(); c->skip()) {
        const QString want = c->recNo() == target ? kMark : QString();
        if (c->field(QStringLiteral("Last")).toString().trimmed() != want)
            writeOwn(c, QStringLiteral("Last"), Value::text(want));
    }
    if (target != 0) return;
    // The row is committed only if the append succeeded, and it is taken back if that commit
    // fails. A log-in without users stores an empty User here, which lastUserOfAccount reads as no
    // user.
    if (c->append({{QStringLiteral("Last"), Value::text(kMark)},
                   {QStringLiteral("NetUserId"), Value::text(windowsUserName().left(kAccountWidth))},
                   {QStringLiteral("Server"), Value::text(QString())},
                   {QStringLiteral("Owner"), Value::text(QString())},
                   {QStringLiteral("User"), Value::text(name.trimmed())}}) &&
        c->commit(true) == engine::CommitResult::Failed)
        c->revert();
}

// Writes the archive reminder's fields into the row of My, unless the workstation may not
// change data (the reminder then works from the values in hand).
void writeReminder(Alias* my, const QVector<QPair<QString, Value>>& values)
{
    if (!writeRefusal().isEmpty()) return;
    // No revert is needed here: UpdateRecord itself reverts a change that it cannot commit.
    if (my->setFields(values)) UpdateRecord(*my);
}

} // namespace

// --- Passwords ---

QString hashPassword(const QString& password)
{
    // Empty text signals failure throughout; callers must check for it before storing the result.
    if (!sodiumReady()) return QString();
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output string holds the algorithm, its limits and a random salt. Hashing the same
    // password twice thus gives different texts, and a stored hash has to be checked with
    // crypto_pwhash_str_verify, not by comparing strings.
    const int rc = crypto_pwhash_str_alg(out, bytes.constData(), quint64(bytes.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                         crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    // The copy is wiped before the return code is looked at, so the failure path clears it as
    // well.
    wipe(bytes);
    if (rc != 0) return QString();
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    // Trimmed first, so that blanks around the stored value do not hide the prefix.
    return stored.trimmed().startsWith(kHashPrefix);
}

// Outer blanks never count, on either side: " abc " matches a stored "abc". Two blank values match
// too, which is what lets Ok accept an empty entry when there are no users. When the library
// cannot be initialised, a hashed password does not match anything.
bool passwordMatches(const QString& typed, const QString& stored)
{
    const QString t = typed.trimmed();
    const QString s = stored.trimmed();
    if (!isPasswordHash(s)) return t == s;
    if (!sodiumReady()) return false;
    const QByteArray hash = s.toLatin1();
    QByteArray bytes = t.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    wipe(bytes);
    return ok;
}

// --- The Windows account and Connect ---

QString windowsUserName()
{
    return opentable::userName().trimmed();
}

// Serves both to create a new Connect table and to check an existing one. A field added here makes
// openConnect reject existing tables that do not have it yet.
engine::Schema connectSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Last"), FieldType::Character, 1));
    s.append(Field::make(QStringLiteral("NetUserId"), FieldType::Character, kAccountWidth));
    s.append(Field::make(QStringLiteral("Server"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("Owner"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("User"), FieldType::Character, 30));
    return s;
}

QString connectPath()
{
    // Without a configured path the current directory is used.
    const QString root = globals().pcPath.isEmpty() ? QDir::currentPath() : globals().pcPath;
    return resolveCase(freeTablePath(root, kConnect));
}

bool openConnect()
{
    engine::Session& s = session();
    auto guard = s.guard();
    Alias* a = s.alias(kConnect);
    // An alias that is already open skips the file checks, but its columns are checked and its
    // filter is set again below.
    if (!a) {
        const QString path = connectPath();
        if (!QFileInfo::exists(path) && !s.createFreeTable(path, connectSchema())) return false;
        const QFileInfo file(path);
        // Both the file and its folder must be writable, since a log-in updates the marks in this
        // table. A refusal here leads to the no-access message and ends the log-in.
        if (!file.isFile() || !file.isWritable() || !QFileInfo(file.path()).isWritable()) return false;
        a = s.useFree(path, kConnect);
        if (!a) return false;
    }
    const engine::Schema wanted = connectSchema();
    for (const Field& f : wanted.fields())
        if (!a->has(f.name)) return false;
    // This filter ties the marks to one account: the loops of rememberLastUser and the search of
    // lastUserOfAccount do not name the account themselves. Both sides are compared in upper case,
    // so "Desk5" and "DESK5" are one account.
    const QString account = windowsUserName().left(kAccountWidth).toUpper();
    return a->setFilter(QStringLiteral("upper(trim(\"NetUserId\")) = ?"), {Value::text(account)});
}

QString noFolderAccessMessage()
{
    return QStringLiteral("Пользователь ") + windowsUserName().toUpper() + QLatin1Char('\n') +
           QStringLiteral("не имеет доступа к файлам в папке ") + QLatin1Char('\n') + globals().pcPath +
           QLatin1Char('\n') + QStringLiteral("Обратитесь к системному администратору.") + QLatin1Char('\n') +
           QStringLiteral("Дальнейшая работа не возможна.");
}

// --- Users ---

QVector<LoginUser> offeredUsers()
{
    QVector<LoginUser> out;
    Alias* u = session().alias(kListUser);
    if (!u) return out;
    // ORDER BY 3 means the third selected column, PrintName, so adding or moving a column in the
    // list changes the sorting. Equal print names keep their row order.
    const QString sql = QStringLiteral("SELECT \"Id\", %1, %2 FROM %3 WHERE _deleted = 0%4 ORDER BY 3, rowid")
                            .arg(column(*u, QStringLiteral("Name")), column(*u, QStringLiteral("PrintName")),
                                 storageOf(*u), noAccessEmpty(*u));
    for (const QVector<Value>& r : rowsOf(sql))
        out.append({r.at(0).toInt(), r.at(1).toString(), r.at(2).toString()});
    return out;
}

qint64 offeredUserByPrintName(const QString& text)
{
    const QString typed = text.trimmed();
    Alias* u = session().alias(kListUser);
    if (typed.isEmpty() || !u || !u->has(QStringLiteral("PrintName"))) return 0;
    const QString sql =
        QStringLiteral("SELECT \"Id\", \"PrintName\" FROM %1 WHERE _deleted = 0%2 ORDER BY rowid")
            .arg(storageOf(*u), noAccessEmpty(*u));
    for (const QVector<Value>& r : rowsOf(sql)) {
        QString shown = r.at(1).toString();
        // Only trailing blanks are removed from the stored name, and the comparison is
        // case-sensitive. If several users share a print name, the first row wins.
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        if (shown == typed) return r.at(0).toInt();
    }
    return 0;
}

qint64 lastUserOfAccount()
{
    engine::Session& s = session();
    Alias* c = s.alias(kConnect);
    Alias* u = s.alias(kListUser);
    if (!c || !u) return 0;
    auto guard = s.guard();
    if (!c->locate(QStringLiteral("trim(\"Last\") = ?"), {Value::text(kMark)}) || !c->found()) return 0;
    const QString last = c->field(QStringLiteral("User")).toString().trimmed().toUpper();
    if (last.isEmpty()) return 0;
    const QString sql =
        QStringLiteral("SELECT \"Id\", %1, %2 FROM %3 WHERE _deleted = 0 ORDER BY rowid")
            .arg(column(*u, QStringLiteral("Name")), column(*u, QStringLiteral("NoAccess")), storageOf(*u));
    for (const QVector<Value>& r : rowsOf(sql)) {
        if (r.at(1).toString().trimmed().toUpper() != last) continue;
        // The first row with the remembered name decides. If that user is barred the answer is 0,
        // and later rows of the same name are not tried.
        return r.at(2).toString().trimmed().isEmpty() ? r.at(0).toInt() : 0;
    }
    return 0;
}

// --- The log-in dialog's state ---

PersonPasswordLogin::PersonPasswordLogin(bool hasUsers) : hasUsers_(hasUsers) {}

PersonPasswordLogin::~PersonPasswordLogin()
{
    // Closes the cursor made by open, also when open failed at Connect after creating it.
    session().close(kSelectCursor);
}

bool PersonPasswordLogin::open()
{
    engine::Session& s = session();
    {
        auto guard = s.guard();
        engine::Schema cursor;
        cursor.append(Field::make(QStringLiteral("Id"), FieldType::Integer));
        // setSelectedId writes into the first row of this cursor, so the row must exist before the
        // remembered user is selected below.
        if (Alias* c = s.createCursor(kSelectCursor, cursor))
            c->append({{QStringLiteral("Id"), Value::integer(0)}});
    }
    if (!openConnect()) {
        ui().message(noFolderAccessMessage(), kNoFolderAccessTitle, Icon::Stop);
        return false;
    }
    // With no usable remembered user this selects 0, and Ok will not find a row until the dialog
    // selects one.
    setSelectedId(lastUserOfAccount());
    return true;
}

qint64 PersonPasswordLogin::selectedId() const
{
    return selected_;
}

void PersonPasswordLogin::setSelectedId(qint64 id)
{
    // The member is the value Ok uses; the cursor row merely mirrors it. A change written straight
    // to the cursor does not reach selected_.
    selected_ = id;
    Alias* c = session().alias(kSelectCursor);
    if (!c) return;
    auto guard = session().guard();
    c->goTop();
    if (!c->eof()) c->setField(QStringLiteral("Id"), Value::integer(id));
}

// Checks the entry and, on a match, sets up the session in a fixed order: globals, password
// upgrade, last-user mark, variables, reminder. A missing or barred user gets no message here but
// counts as a failed attempt like a wrong password.
PersonPasswordLogin::Result PersonPasswordLogin::Ok(const QString& typed)
{
    engine::Session& s = session();
    auto guard = s.guard();
    Globals& g = globals();
    UserRow user;
    bool matched = false;
    if (!hasUsers_) {
        // No user row: every user value is empty and the stored password an empty plain one.
        matched = passwordMatches(typed, QString());
    } else {
        user = locateUser(selectedId());
        if (user.found && user.noAccess.trimmed().isEmpty()) {
            matched = passwordMatches(typed, user.password);
            if (!matched) ui().message(kWrongPassword, kErrorTitle, Icon::Exclamation);
        }
    }
    if (matched) {
        g.plPersonPassword = true;
        // Both names get the same value; changePassword uses pcNetName to find the row in the user
        // list and pcNameUser for the Oracle account.
        g.pcNameUser = g.pcNetName = user.name.trimmed();
        g.pnIdListUser = double(user.id);
        g.pcPrintName = user.printName.trimmed();
        g.pcJob = user.job.trimmed();
        // While nobody in the list carries the administrator mark, or there is no list, whoever
        // signs in gets "+"; otherwise the user's own mark counts.
        g.pcUserAdmin = anyAdministrator() ? user.admin.trimmed() : QStringLiteral("+");
        // Depends on the user list still standing on the row that locateUser found, because
        // upgradeToHash writes to the current row.
        if (user.found && !isPasswordHash(user.password)) upgradeToHash(typed);
        rememberLastUser(user.name);
        UserVariable(double(user.id));
        // changePassword compares the old password with this value and not with the stored hash,
        // so it has to be trimmed in the same way.
        g.pcOldPassword = typed.trimmed();
        // The user list stays on the user's row: the record lists read his own switches there.
        ArchiveReminder(openArchive_);
        return Result::LoggedIn;
    }
    ++attempt_;
    // The failure is counted first, and refusal comes when the count exceeds kLoginAttempts, not
    // when it reaches it.
    return attempt_ > kLoginAttempts ? Result::Refused : Result::TryAgain;
}

bool loginWithoutUsers(const std::function<void()>& openArchive)
{
    PersonPasswordLogin login(false);
    // Must be set before Ok, which hands the opener to ArchiveReminder during the log-in.
    login.setArchiveOpener(openArchive);
    if (!login.open()) return false;
    return login.Ok(QString()) == PersonPasswordLogin::Result::LoggedIn;
}

// --- The user's variables ---

bool isDeclaredGlobal(const QString& name)
{
    return declaredGlobals().contains(name.trimmed().toUpper());
}

bool UserVariable(double ltnIdListUser)
{
    Alias* t = session().alias(kUserVariable);
    if (!t) return false;
    Globals& g = globals();
    // The previous user's variables are dropped before loading, so none of them carry over to a
    // new log-in.
    g.userVariables.clear();
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE _deleted = 0 AND \"IdListUser\" = ? "
                       "ORDER BY rowid")
            .arg(column(*t, QStringLiteral("Name")), column(*t, QStringLiteral("Val_C")),
                 column(*t, QStringLiteral("Val_N"), QStringLiteral("0")),
                 column(*t, QStringLiteral("Val_D")),
                 column(*t, QStringLiteral("Val_L"), QStringLiteral("0")), storageOf(*t));
    for (const QVector<Value>& r : rowsOf(sql, {Value::integer(qint64(ltnIdListUser))})) {
        const QString name = r.at(0).toString().trimmed();
        // A row whose name is not a valid identifier or belongs to the program is skipped without
        // a message; a stored "pnDostup" therefore cannot replace the access level.
        if (!isIdentifier(name) || isDeclaredGlobal(name)) continue;
        QVariant value;
        switch (familyOf(name)) {
        case Family::Character:
            value = r.at(1).toString();
            break;
        case Family::Numeric:
            value = r.at(2).toDouble();
            break;
        case Family::Date:
            value = r.at(3).toDate();
            break;
        case Family::Logical:
            value = r.at(4).toBool();
            break;
        case Family::None:
            // Continues the row loop, not just the switch, so a name outside the four families is
            // not stored.
            continue;
        }
        // Stored in upper case; readers must look the name up in that form.
        g.userVariables.insert(name.toUpper(), value);
    }
    uservariabledefault(ltnIdListUser);
    return true;
}

void uservariabledefault(double) {}

// --- The archive reminder ---

bool archiveReminderDue(const QDate& lastArchive, const QDate& today)
{
    // The limit itself is not yet due: for a limit of 30 days, day 30 gives false and day 31 true.
    // An invalid date is never due.
    return lastArchive.isValid() && lastArchive.daysTo(today) > kArchiveReminderDays;
}

void ArchiveReminder(const std::function<void()>& openArchive, const QDate& today)
{
    engine::Session& s = session();
    Alias* my = s.alias(kMy);
    if (!my || !my->has(QStringLiteral("Date_Arh")) || !my->has(QStringLiteral("Memory_Arh"))) return;
    {
        auto guard = s.guard();
        my->goTop();
        if (my->eof()) return;
    }
    QDate last = my->field(QStringLiteral("Date_Arh")).toDate();
    bool remind = my->field(QStringLiteral("Memory_Arh")).toBool();
    // With no archive date yet, counting starts today. The local values are set too, because the
    // write may be refused; zero days have then passed, so no question follows in this run.
    if (!last.isValid()) {
        last = today;
        remind = true;
        writeReminder(my, {{QStringLiteral("Date_Arh"), Value::date(today)},
                           {QStringLiteral("Memory_Arh"), Value::logical(true)}});
    }
    if (!remind || !archiveReminderDue(last, today)) return;
    if (ui().question(kArchiveQuestion, QString(), Icon::Question)) {
        if (openArchive) openArchive();
        // No date is written on this path; the reminder leaves that to whatever the opener does.
        return;
    }
    // A "no" moves the stored date instead of keeping a separate one. Were the limit 30 days and
    // the postponement 25, the date would be set 25 days back and the question would return after
    // 6 days, when 31 have passed. This overwrites the real archive date.
    writeReminder(my, {{QStringLiteral("Date_Arh"), Value::date(today.addDays(-kArchivePostponeDays))}});
}

// --- The password change ---

PasswordChange changePassword(const QString& oldPassword, const QString& newPassword, const QString& repeat)
{
    Globals& g = globals();
    const QString fresh = newPassword.trimmed();
    const bool oracle = serverKind() == ServerKind::Oracle;
    // A double quote is refused for Oracle because it would end the quoted identifier in the ALTER
    // USER statement below.
    if (fresh != repeat.trimmed() || oldPassword.trimmed() != g.pcOldPassword ||
        (oracle && fresh.contains(QLatin1Char('"')))) {
        ui().message(kWrongNewPassword, kErrorTitle, Icon::Stop);
        return PasswordChange::WrongEntry;
    }
    // On Oracle the password belongs to the server account, so this branch returns without
    // touching the local user list.
    if (oracle) {
        // Identifiers cannot be bound: the user and the password go in as quoted identifiers.
        const QString user = g.pcNameUser.trimmed().toUpper();
        ServerBackend* server = connectedServer();
        if (!server || user.contains(QLatin1Char('"'))) return PasswordChange::NotChanged;
        if (!server->execute(QStringLiteral("ALTER USER \"%1\" IDENTIFIED BY \"%2\"").arg(user, fresh), {}))
            return PasswordChange::NotChanged;
        g.pcOldPassword = fresh;
        ui().message(kPasswordChanged, kPasswordChangedTitle, Icon::Information);
        return PasswordChange::Changed;
    }
    engine::Session& s = session();
    Alias* u = s.alias(kListUser);
    if (!u || !u->has(QStringLiteral("Password"))) return PasswordChange::NotChanged;
    auto guard = s.guard();
    if (!u->locate(QStringLiteral("_deleted = 0 AND trim(\"Name\") = ?"),
                   {Value::text(g.pcNetName.trimmed())}) ||
        !u->found())
        return PasswordChange::NotChanged;
    // A change of a record: refused, with its notice, where the workstation may not change data.
    if (const QString refusal = writeRefusal(); !refusal.isEmpty()) {
        ui().notice(refusal);
        return PasswordChange::NotChanged;
    }
    const QString hash = hashPassword(fresh);
    const Field* f = u->schema().find(QStringLiteral("Password"));
    // A hash cut by a narrow column could never be verified again, so the change is given up
    // before anything is written.
    if (hash.isEmpty() || (f->type == FieldType::Character && f->width < hash.size()))
        return PasswordChange::NotChanged;
    if (!u->setField(QStringLiteral("Password"), Value::text(hash))) return PasswordChange::NotChanged;
    // UpdateRecord also returns true when it had nothing to commit, so the pending state is
    // checked as well; success is announced only when no change is left waiting. An unbuffered
    // table needs no commit.
    if (u->buffering() != engine::Buffering::None && (!UpdateRecord(*u) || u->hasPendingChange()))
        return PasswordChange::NotChanged;
    // Updated only after the new password is stored, so a further change in the same session is
    // checked against the one in force.
    g.pcOldPassword = fresh;
    ui().message(kPasswordChanged, kPasswordChangedTitle, Icon::Information);
    return PasswordChange::Changed;
}

} // namespace core

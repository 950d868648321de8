/*
 * Brings the program from a closed session to open tables: data root, settings and log-in, window
 * sizes, working month, folders, the tables themselves and their properties. `Activate` runs these
 * steps in a fixed order, because they pass their results on through the globals: `Path` sets the
 * data root that the log-in and the month folders use, and `WorkDir` settles the month before the
 * inner engine runs. Failures are gathered by `absorb` and told in one message at the end; only a
 * failed log-in stops the sequence. `ListPersonLogin` works on the DBF file of users, whose
 * passwords are kept out of the `ListPerson` cursor opened afterwards.
 */
#include "core/month/OldOpener.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Login.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/month/MonthFolders.h"
#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core::month {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// 1 while the log-in is still due, 0 once it has succeeded. It belongs to the process and not to
// the object, so a new opener made to reopen the tables does not ask for the user again.
int gCountZapuskPerson = 1;

// A blank path stays empty and does not become "/", so callers can still test for "not set".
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

// Opens a free table of the current folder (or the given folder), making it when missing.
engine::Alias* openFree(const QString& folder, const QString& name, const engine::Schema& schema,
                        QString* error, const QString& alias = QString())
{
    engine::Session& s = session();
    const QString a = alias.isEmpty() ? name : alias;
    // A table already open under this alias is returned as it is, without comparing it with
    // `schema`.
    if (engine::Alias* open = s.alias(a)) return open;
    const QString path = resolveCase(freeTablePath(folder, name));
    if (!QFileInfo::exists(path) && !s.createFreeTable(path, schema, error)) return nullptr;
    engine::Alias* t = s.useFree(path, a);
    if (!t && error) *error = s.lastError();
    return t;
}

// Hands the engine's progress texts to the opener's `showName`. It keeps a pointer to that
// function and not a copy, so it must not outlive the opener; an unset function just drops the
// text.
class ViewAdapter final : public OpenerView
{
  public:
    explicit ViewAdapter(std::function<void(const QString&)>* show) : show_(show) {}
    void showName(const QString& text) override
    {
        if (*show_) (*show_)(text);
    }
    void showExclusive(bool) override {}

  private:
    std::function<void(const QString&)>* show_;
};

// The last column is the access mark for this program, named after its brief name. DBF column
// names hold at most 10 characters, hence the cut, which `load` repeats when it looks the column
// up. `createListPerson` fills its row in this same order.
QVector<engine::dbf::DbfField> listPersonFields()
{
    return {{QStringLiteral("ID"), 'I', 4, 0},       {QStringLiteral("NAME"), 'C', 30, 0},
            {QStringLiteral("NETNAME"), 'C', 30, 0}, {QStringLiteral("PASSWORD"), 'C', kPasswordHashWidth, 0},
            {QStringLiteral("PHONE"), 'C', 15, 0},   {globals().pcBriefName.left(10).toUpper(), 'I', 4, 0}};
}

} // namespace

// The paths are memo fields, so no column width cuts a long folder name. `Path` reads `BasePath`
// and `Login` from the first row.
engine::Schema pathSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("BasePath"), FieldType::Memo));
    s.append(Field::make(QStringLiteral("ArhPath"), FieldType::Memo));
    s.append(Field::make(QStringLiteral("Login"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("Phone"), FieldType::Character, 20));
    s.append(Field::make(QStringLiteral("Dolvn"), FieldType::Character, 30));
    return s;
}

// `monitor` keeps one row for a program and login pair and rewrites its dates at each opening.
engine::Schema monitorSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Programm"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("Login"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("Date1"), FieldType::DateTime));
    s.append(Field::make(QStringLiteral("Date2"), FieldType::DateTime));
    return s;
}

engine::Schema oldSizeFormSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Programm"), FieldType::Character, 20));
    s.append(Field::make(QStringLiteral("NameForm"), FieldType::Character, 20));
    for (const char* n : {"Left", "Top", "Width", "Height"})
        s.append(Field::make(QString::fromLatin1(n), FieldType::Numeric, 5));
    s.append(Field::make(QStringLiteral("OpenForm"), FieldType::Logical));
    return s;
}

// A row is found by program and parameter together. Seven characters are just enough for a month
// such as "2024_05".
engine::Schema workDirSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("PROGRAMM"), FieldType::Character, 20));
    s.append(Field::make(QStringLiteral("PARAMETR"), FieldType::Character, 1));
    s.append(Field::make(QStringLiteral("WORKDIR"), FieldType::Character, 7));
    return s;
}

// `Options` adds whatever the Customer table lacks from this list, so a column new in
// `customerSchema` also reaches existing tables unless it is named in `later`.
engine::Schema oldCustomerColumns()
{
    // The settings table of today without its key, network user and mail folder.
    const engine::Schema now = opentable::customerSchema();
    const QStringList later{QStringLiteral("ID"), QStringLiteral("NetUserId"), QStringLiteral("PathEMail")};
    engine::Schema s;
    for (int i = 0; i < now.size(); ++i)
        if (!later.contains(now.at(i).name)) s.append(now.at(i));
    return s;
}

// --- ListPerson ---

bool createListPerson(const QString& dbfPath, const QString& name)
{
    engine::dbf::DbfTable t;
    if (!t.create(dbfPath, listPersonFields())) return false;
    // The values follow `listPersonFields`: id 1, the name for both user and network name, an
    // empty password and phone, and 1 as the access mark. With 0 there, `load` would leave the
    // only user out of the list.
    const bool ok = t.append({1, name, name, QString(), QString(), 1});
    t.close();
    return ok;
}

ListPersonLogin::ListPersonLogin(QString dbfPath) : path_(std::move(dbfPath)) {}

// Fills the list of users who may be chosen for this program; `Ok` later accepts only ids that are
// in it, so it has to run first.
bool ListPersonLogin::load()
{
    users_.clear();
    engine::dbf::DbfTable t;
    if (!t.open(path_, true)) return false;
    const int iId = t.fieldIndex(QStringLiteral("ID")), iName = t.fieldIndex(QStringLiteral("NAME")),
              iNet = t.fieldIndex(QStringLiteral("NETNAME")),
              iPass = t.fieldIndex(QStringLiteral("PASSWORD")),
              iAccess = t.fieldIndex(globals().pcBriefName.left(10));
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < t.recordCount(); ++r) {
        bool deleted = false;
        if (!t.read(r, row, &deleted) || deleted) continue;
        // The mark is tested only when the file has a column for this program; 0 or blank keeps
        // the user out of the list.
        if (iAccess >= 0 && row.value(iAccess).toInt() == 0) continue; // no access to this program
        Person p;
        p.id = row.value(iId).toLongLong();
        p.name = row.value(iName).toString().trimmed();
        p.netName = row.value(iNet).toString().trimmed();
        // Only the fact that a password exists goes into the list; `Ok` reads the stored value
        // from the file when it is needed.
        p.hasPassword = iPass >= 0 && !row.value(iPass).toString().trimmed().isEmpty();
        users_.append(p);
    }
    return true;
}

// The file is read again at each attempt, so a password changed since `load` counts at once. The
// id must be in the file, not deleted, and also in `users_`, which ties the log-in to the access
// mark checked there.
ListPersonLogin::Result ListPersonLogin::Ok(qint64 personId, const QString& typed)
{
    engine::dbf::DbfTable t;
    QString stored;
    bool known = false;
    if (t.open(path_, true)) {
        const int iId = t.fieldIndex(QStringLiteral("ID")), iPass = t.fieldIndex(QStringLiteral("PASSWORD"));
        engine::dbf::DbfRow row;
        for (qint64 r = 0; r < t.recordCount() && !known; ++r) {
            bool deleted = false;
            if (!t.read(r, row, &deleted) || deleted || row.value(iId).toLongLong() != personId) continue;
            known = std::any_of(users_.cbegin(), users_.cend(),
                                [&](const Person& p) { return p.id == personId; });
            stored = iPass >= 0 ? row.value(iPass).toString() : QString();
        }
        t.close();
    }
    if (known && passwordMatches(typed, stored)) {
        // A plain password of older data is taken once and replaced by its hash.
        if (!stored.trimmed().isEmpty() && !isPasswordHash(stored)) {
            const QString hash = hashPassword(typed);
            // The result is not needed for the log-in: if the hash could not be stored, the plain
            // password stays and the next log-in tries again.
            if (!hash.isEmpty()) storeHash(personId, hash);
        }
        logged_ = personId;
        return Result::LoggedIn;
    }
    ui().message(known ? kWrongPassword : kUnknownUser, kErrorTitle, Icon::Stop);
    // The counter goes up before the comparison, so a limit of 3 would give three answers of
    // `TryAgain` and `Refused` on the fourth failure.
    if (++attempt_ > kLoginAttempts) return Result::Refused;
    return Result::TryAgain;
}

// Writes the hash into the user's row, first widening the password column when the hash would not
// fit. True only when the row was found, updated and flushed.
bool ListPersonLogin::storeHash(qint64 personId, const QString& hash)
{
    engine::dbf::DbfTable t;
    if (!t.open(path_, false)) return false;
    const int iId = t.fieldIndex(QStringLiteral("ID"));
    int iPass = t.fieldIndex(QStringLiteral("PASSWORD"));
    if (iPass < 0) return false;
    if (t.fields().at(iPass).width < hash.size()) {
        // An older file with a narrow password column is rewritten with a column that holds the
        // hash; the rows and their deletion marks are kept.
        QVector<engine::dbf::DbfField> fields = t.fields();
        fields[iPass].width = kPasswordHashWidth;
        // The rows are taken into memory before the file is closed. A row that cannot be read ends
        // the work here, while nothing on disk has changed yet.
        QVector<QPair<engine::dbf::DbfRow, bool>> rows;
        engine::dbf::DbfRow row;
        for (qint64 r = 0; r < t.recordCount(); ++r) {
            bool deleted = false;
            if (!t.read(r, row, &deleted)) return false;
            rows.append({row, deleted});
        }
        const int codePage = t.codePage();
        t.close();
        const QString tmp = path_ + QStringLiteral(".new");
        engine::dbf::DbfTable w;
        // A file that records no code page is written as 1251, the Cyrillic one.
        if (!w.create(tmp, fields, codePage ? codePage : 1251)) return false;
        for (qint64 r = 0; r < rows.size(); ++r) {
            if (!w.append(rows.at(r).first)) return false;
            // Rows are appended in their old order, so row `r` of the new file is row `r` of the
            // old one and the deletion mark meets the right record.
            if (rows.at(r).second) w.setDeleted(r, true);
        }
        const QString memo = w.memoPath();
        w.close();
        if (!memo.isEmpty()) return false; // the layout has no memo; a file that has one is left alone
        // The old file is replaced only after the new one is complete and closed. It is removed
        // first because `rename` does not overwrite.
        if (!QFile::remove(path_) || !QFile::rename(tmp, path_)) return false;
        // The search below works through `t`, so it is opened again on the new file. `iId` and
        // `iPass` still hold, as only a width changed and not the order of the columns.
        if (!t.open(path_, false)) return false;
    }
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < t.recordCount(); ++r) {
        bool deleted = false;
        if (!t.read(r, row, &deleted) || deleted || row.value(iId).toLongLong() != personId) continue;
        row[iPass] = hash;
        return t.update(r, row) && t.flush();
    }
    return false;
}

// --- The opener ---

opentable_old::opentable_old(const QString& ltHidden, bool ltlUpdateStru)
    : UpdateStru(ltlUpdateStru),
      Hidden(ltHidden.trimmed().compare(QStringLiteral("Hidden"), Qt::CaseInsensitive) == 0),
      engine_(QString(), ltlUpdateStru)
{
    // The default way out after a failed log-in. `Options` tests the function before calling it,
    // so a caller may replace or clear it.
    shutDown = [] { ExitArm(false); };
    // The image engine leaves the images as they are.
    engine_.ImageReadOnly = true;
    imagesReadOnly_ = true;
}

int opentable_old::pnCountZapuskPerson()
{
    return gCountZapuskPerson;
}
void opentable_old::resetLogin()
{
    gCountZapuskPerson = 1;
}

// Notes a failed step and lets the opening go on. A step without a reason is listed as "failed",
// so it still appears in the final message.
void opentable_old::absorb(const QString& step, const QString& error)
{
    errors_ << step + QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("failed") : error);
}

QStringList opentable_old::errors() const
{
    return errors_ + engine_.errors();
}

// The text is kept in `txtShowNameDBF` even when no viewer is set.
void opentable_old::show(const QString& text)
{
    txtShowNameDBF = text;
    if (showName) showName(text);
}

// The counter is set before the work starts, so an object opens the tables once: a second call
// returns true and does nothing. Opening again takes a new object.
bool opentable_old::Activate()
{
    if (CountZapusk != 0) return true;
    CountZapusk = 1;
    engine::Session& s = session();
    // The steps below reuse an alias they find open, so tables from an earlier opening have to be
    // closed first or they would be taken for the new ones.
    s.closeAll();
    show(kOpeningDatabases);
    Path();
    // False means the log-in failed. The working month is then not touched and no tables of the
    // month are opened.
    if (!Options()) return false;
    SizeForm();
    WorkDir();
    CreateDir();
    Start();
    SetProp();
    Globals& g = globals();
    if (!PCError.isEmpty())
        ui().message(QStringLiteral("Текущая кодировка : 1251\n") + PCError, kCodePageTitle, Icon::Stop);
    createIdDbf();
    OtherProperties();
    // The display of deleted rows follows the setting in the Customer row; without the table, a
    // row or the column it stays as it was.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer"));
        c && !c->eof() && c->has(QStringLiteral("ShowDel")))
        s.setShowDeleted(c->field(QStringLiteral("ShowDel")).toBool());
    Caption();
    // True when the folder of the following month is already on disk: for a working month of
    // 2024_05, that is 2024_06. Without the month split `pcWorkDir` is empty, and the first
    // condition ends the test before a month is computed from it.
    g.plSaldoMoving = !g.pcWorkDir.isEmpty() &&
                      QFileInfo(resolveCase(withSlash(g.pcPath) + QStringLiteral("DATE/") + g.pcBriefName +
                                            QLatin1Char('/') + NextMonth(g.pcWorkDir)))
                          .isDir();
    // What went wrong while the tables were prepared is told, not only logged.
    const QStringList all = errors();
    if (!all.isEmpty())
        ui().message(kOpenErrors.arg(all.join(QLatin1Char('\n'))), kOpenErrorsTitle, Icon::Exclamation);
    return true;
}

// Returns true in each case: when the `Path` table cannot be opened, the current folder serves as
// data root and the opening goes on.
bool opentable_old::Path()
{
    Globals& g = globals();
    QString err;
    engine::Alias* p = openFree(cwd(), QStringLiteral("Path"), pathSchema(), &err);
    if (!p) {
        absorb(QStringLiteral("Path"), err);
        g.pcPath = cwd();
        return true;
    }
    p->goTop();
    // A newly made table has no row, and the chosen folder needs one to be stored in.
    if (p->eof()) {
        if (!p->appendBlank() || p->commit(true) == engine::CommitResult::Failed)
            absorb(QStringLiteral("Path"), p->lastError());
        p->goTop();
    }
    QString base = p->field(QStringLiteral("BasePath")).toString().trimmed();
    // The folder is asked for only when none is stored and a dialog is set. A chosen one is saved,
    // so the next start does not ask; a cancelled dialog leaves the field blank.
    if (base.isEmpty() && chooseFolder) {
        base = withSlash(chooseFolder());
        if (!base.isEmpty()) {
            p->setField(QStringLiteral("BasePath"), Value::text(base));
            if (p->commit(true) == engine::CommitResult::Failed)
                absorb(QStringLiteral("Path"), p->lastError());
        }
    }
    // A data root left blank is the current folder; the folder dialog comes again next time.
    g.pcPath = base.isEmpty() ? cwd() : withSlash(base);
    // The login stored for this station. `openPersonCursor` uses it to find the row to stand on,
    // and `monitor` uses it as part of its key.
    pcLogin = p->field(QStringLiteral("Login")).toString().trimmed();
    return true;
}

// False only after a failed log-in. Trouble with the Customer table is noted, and the log-in still
// takes place.
bool opentable_old::Options()
{
    engine::Session& s = session();
    Globals& g = globals();
    const QString path = resolveCase(freeTablePath(cwd(), QStringLiteral("Customer")));
    // A new table starts with `ID` alone and gets its other columns from the check below, so new
    // and older files go through the same code.
    if (!QFileInfo::exists(path)) {
        engine::Schema first;
        first.append(Field::make(QStringLiteral("ID"), FieldType::Integer));
        QString err;
        if (!s.createFreeTable(path, first, &err)) absorb(QStringLiteral("Customer"), err);
    }
    // The columns it lacks are added under exclusive use; refused, the check waits for a later start.
    {
        QString err;
        // `ex` lives only inside this `if`, so the exclusive hold ends before the table is opened
        // as an alias further down.
        if (auto ex = engine::ExclusiveUse::tryAcquire(path, 200, &err)) {
            engine::Container& c = ex->container();
            const engine::Schema have = c.schema(QStringLiteral("Customer"));
            bool changed = false;
            const engine::Schema wanted = oldCustomerColumns();
            for (const Field& f : wanted.fields())
                if (have.indexOf(f.name) < 0) {
                    changed = true;
                    // One column that cannot be added is noted and the rest are still tried.
                    if (!c.addColumn(QStringLiteral("Customer"), f))
                        absorb(QStringLiteral("Customer: ") + f.name, c.lastError());
                }
            if (changed && !ex->commit()) absorb(QStringLiteral("Customer"), QStringLiteral("commit failed"));
        }
    }
    engine::Alias* a = s.alias(QStringLiteral("Customer"));
    if (!a) a = s.useFree(path, QStringLiteral("Customer"));
    if (!a) {
        absorb(QStringLiteral("Customer"), s.lastError());
    } else {
        const QString programm = QStringLiteral("trim(\"Programm\") = ?");
        // The settings are one row per program, found by its brief name; the name is trimmed in
        // the comparison so that padding does not matter.
        a->locate(programm, {Value::text(g.pcBriefName)});
        if (!a->found()) {
            if (!a->append({{QStringLiteral("Programm"), Value::text(g.pcBriefName)}}) ||
                a->commit(true) == engine::CommitResult::Failed)
                absorb(QStringLiteral("Customer row"), a->lastError());
            // Located again so that the alias stands on the new row for `readCustomerSettings`.
            a->locate(programm, {Value::text(g.pcBriefName)});
        }
    }
    // The log-in, once while the program runs.
    if (gCountZapuskPerson == 1) {
        if (!runLogin()) {
            loginFailed_ = true;
            if (shutDown) shutDown();
            return false;
        }
        // Cleared only after a success, so a failed log-in leaves it due.
        gCountZapuskPerson = 0;
    }
    // Comes after the log-in because `runLogin` may just have made the user file that this cursor
    // is read from.
    openPersonCursor();
    monitor();
    // Without the table or the row the settings keep their present values, and the opening
    // continues.
    if (!a || a->eof()) return true;
    readCustomerSettings(*a, true);
    return true;
}

// Makes the user file when it is missing, lets the `login` callback ask the user and puts the
// chosen person into the globals. `plPersonPassword` is false from the start and turns true only
// at the end, so an early return leaves it false.
bool opentable_old::runLogin()
{
    Globals& g = globals();
    g.plPersonPassword = false;
    const QString file = resolveCase(withSlash(g.pcPath) + QStringLiteral("ListPerson.dbf"));
    if (!QFileInfo::exists(file)) {
        if (!createListPerson(file, DefaultPersonName)) {
            absorb(QStringLiteral("ListPerson"), file);
            return false;
        }
        // The first user has no password: the one who set up the folder is told at once.
        ui().message(kSeededUser.arg(DefaultPersonName), kEmptyPasswordTitle, Icon::Exclamation);
    }
    ListPersonLogin l(file);
    if (!l.load()) {
        absorb(QStringLiteral("ListPerson"), file);
        return false;
    }
    // An unset callback counts as a refusal. The callback's true is not enough by itself: id 0
    // stands for nobody logged in, so `Ok` must have accepted someone.
    if (!login || !login(l) || l.loggedIn() == 0) return false;
    for (const Person& p : l.users())
        if (p.id == l.loggedIn()) {
            g.pcNameUser = p.name;
            g.pcPrintName = p.name;
            g.pcNetName = p.netName;
            g.pnIdListUser = double(p.id);
            if (!p.hasPassword) ui().notice(kNoPasswordUser.arg(p.name));
        }
    g.plPersonPassword = true;
    return true;
}

void opentable_old::openPersonCursor()
{
    engine::Session& s = session();
    // A cursor that is already open is kept, with the row it stands on.
    if (s.alias(QStringLiteral("ListPerson"))) return;
    // The users without their passwords, standing on the station's user.
    engine::dbf::DbfTable t;
    const QString file = resolveCase(withSlash(globals().pcPath) + QStringLiteral("ListPerson.dbf"));
    if (!t.open(file, true)) return absorb(QStringLiteral("ListPerson"), t.errorString());
    engine::Schema sch;
    QVector<int> from;
    // `from` maps the cursor's columns to those of the file, which differ once PASSWORD is left
    // out: for ID, NAME, NETNAME, PASSWORD, PHONE and the access mark it holds 0, 1, 2, 4, 5.
    for (int i = 0; i < t.fields().size(); ++i) {
        const engine::dbf::DbfField& f = t.fields().at(i);
        if (f.name.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0) continue;
        FieldType type = FieldType::Character;
        engine::fieldTypeFromLetter(QChar(f.type), &type);
        sch.append(Field::make(f.name, type, f.width, f.decimals));
        from << i;
    }
    engine::Alias* c = s.createCursor(QStringLiteral("ListPerson"), sch);
    if (!c) return absorb(QStringLiteral("ListPerson"), s.lastError());
    QVector<QVector<Value>> rows;
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < t.recordCount(); ++r) {
        bool deleted = false;
        if (!t.read(r, row, &deleted) || deleted) continue;
        QVector<Value> values;
        for (int k = 0; k < from.size(); ++k) {
            const QVariant v = row.value(from.at(k));
            Value out;
            // Text is passed on as text and other values as numbers; `coerce` then fits them to
            // the type of the column.
            sch.at(k).coerce(v.typeId() == QMetaType::QString ? Value::text(v.toString())
                                                              : Value::number(v.toDouble()),
                             &out);
            values << out;
        }
        rows << values;
    }
    if (!c->appendRows(rows)) absorb(QStringLiteral("ListPerson"), c->lastError());
    c->goTop();
    // The search comes after the rows are in. When the station's login is blank or unknown, the
    // cursor stands on the first user.
    c->locate(QStringLiteral("trim(\"NAME\") = ?"), {Value::text(pcLogin)});
    if (!c->found()) c->goTop();
}

// Marks that this login has opened the program: `Date1` gets the present time and `Date2` is
// emptied. The row of the same program and login is reused, so repeated starts do not add rows.
void opentable_old::monitor()
{
    Globals& g = globals();
    // Has to be asked before `openFree`, which makes the missing file; afterwards a new table
    // could not be told from an old one, and only a new one gets its tag.
    const bool existed = QFileInfo::exists(resolveCase(freeTablePath(g.pcPath, QStringLiteral("Monitor"))));
    QString err;
    engine::Alias* m = openFree(g.pcPath, QStringLiteral("Monitor"), monitorSchema(), &err);
    if (!m) return absorb(QStringLiteral("Monitor"), err);
    if (!existed &&
        !m->container()->createTag(m->tableName(), QStringLiteral("Index On trim(Programm) Tag Programm")))
        absorb(QStringLiteral("Monitor tag"), m->container()->lastError());
    m->locate(QStringLiteral("_deleted = 0 AND trim(\"Programm\") = ? AND trim(\"Login\") = ?"),
              {Value::text(g.pcBriefName), Value::text(pcLogin)});
    // A new row becomes the current one, so the same `setFields` call fills a found row and an
    // added one.
    if (!m->found() && !m->appendBlank()) return absorb(QStringLiteral("Monitor"), m->lastError());
    m->setFields({{QStringLiteral("Programm"), Value::text(g.pcBriefName)},
                  {QStringLiteral("Login"), Value::text(pcLogin)},
                  {QStringLiteral("Date1"), Value::dateTime(QDateTime::currentDateTime())},
                  {QStringLiteral("Date2"), Value::dateTime(QDateTime())}});
    if (m->commit(true) == engine::CommitResult::Failed) absorb(QStringLiteral("Monitor"), m->lastError());
}

void opentable_old::SizeForm()
{
    // The window sizes of this layout are kept apart from the program's per-user `SizeForm`,
    // which the windows go on using: this table is open as `OldSizeForm`.
    const bool existed = QFileInfo::exists(resolveCase(freeTablePath(cwd(), QStringLiteral("SizeForm"))));
    QString err;
    engine::Alias* t =
        openFree(cwd(), QStringLiteral("SizeForm"), oldSizeFormSchema(), &err, QStringLiteral("OldSizeForm"));
    if (!t) return absorb(QStringLiteral("SizeForm"), err);
    if (!existed &&
        !t->container()->createTag(t->tableName(), QStringLiteral("Index On NameForm Tag NameForm")))
        absorb(QStringLiteral("SizeForm tag"), t->container()->lastError());
    // Clears the open mark of the windows in one statement for the whole table.
    if (!session().execute(QStringLiteral("UPDATE %1 SET \"OpenForm\" = 0")
                               .arg(t->container()->storageName(t->tableName()))))
        absorb(QStringLiteral("SizeForm"), session().lastError());
    // The statement went past the alias, so the session is notified and the alias refreshed to
    // show the cleared values.
    session().bump();
    t->refresh();
}

// Settles `pcWorkDir`, the working month, for the current program and parameter. It starts from
// the stored month, replaces it when it cannot be used and stores the replacement.
void opentable_old::WorkDir()
{
    Globals& g = globals();
    QString err;
    engine::Alias* w = openFree(cwd(), QStringLiteral("WorkDir"), workDirSchema(), &err);
    if (!w) {
        absorb(QStringLiteral("WorkDir"), err);
        // With the month split on, the month already in the globals stays in force when the table
        // cannot be opened.
        if (!g.plSplitMonth) g.pcWorkDir.clear();
        return;
    }
    const QString where = QStringLiteral("trim(\"PROGRAMM\") = ? AND trim(\"PARAMETR\") = ?");
    const QVector<Value> key{Value::text(g.pcBriefName), Value::text(g.pcParametr.trimmed())};
    w->locate(where, key);
    if (!w->found()) {
        // A program and parameter without a row start with today's month. In the Qt format "MM" is
        // the month, where "mm" would give minutes.
        const QDate today = QDate::currentDate();
        if (!w->append(
                {{QStringLiteral("PROGRAMM"), Value::text(g.pcBriefName)},
                 {QStringLiteral("PARAMETR"), Value::text(g.pcParametr.trimmed())},
                 {QStringLiteral("WORKDIR"), Value::text(today.toString(QStringLiteral("yyyy_MM")))}}) ||
            w->commit(true) == engine::CommitResult::Failed)
            absorb(QStringLiteral("WorkDir"), w->lastError());
        w->locate(where, key);
    }
    g.pcWorkDir = w->eof() ? QString() : w->field(QStringLiteral("WORKDIR")).toString().trimmed();
    // Without the month split the working month is empty, whatever the row holds; the later steps
    // read an empty month as none.
    if (!g.plSplitMonth) {
        g.pcWorkDir.clear();
        return;
    }
    // The month's folder is tested without the parameter, whose sub-folder may not exist yet.
    // During a carry-over the folder itself may be missing, as it is still to be made.
    const bool usable = isMonthFolder(g.pcWorkDir) &&
                        (QFileInfo(monthFolderPath(g.pcWorkDir, QString())).isDir() || carryOverRunning());
    if (usable) return;
    // A stored month that is blank, no month name, or without its folder: the last month on disk,
    // else the current month.
    QStringList malformed;
    // With "2024_13" stored and the folders 2024_04 and 2024_05 on disk, this yields "2024_05".
    QString last = lastMonthFolder(&malformed);
    reportMalformed(malformed);
    // With no month folder on disk, a stored month that is at least well formed is kept; otherwise
    // today's month is taken.
    if (last.isEmpty())
        last = isMonthFolder(g.pcWorkDir) ? g.pcWorkDir
                                          : QDate::currentDate().toString(QStringLiteral("yyyy_MM"));
    g.pcWorkDir = last;
    // Stored so that the next start finds a usable month without this search.
    if (!w->eof()) {
        w->setField(QStringLiteral("WORKDIR"), Value::text(last));
        if (w->commit(true) == engine::CommitResult::Failed)
            absorb(QStringLiteral("WorkDir"), w->lastError());
    }
}

void opentable_old::CreateDir()
{
    engine_.CreateDir();
}

// Runs the inner engine with the present settings. They are copied here and not in the
// constructor, since a caller may change them in between. It returns true in each case; the
// engine's errors come out through `errors()`.
bool opentable_old::Start()
{
    ViewAdapter view(&showName);
    engine_.setView(&view);
    engine_.OtherDataBase = OtherDataBase;
    engine_.UpdateStru = UpdateStru;
    engine_.Start();
    // `view` is a local object, so the engine must let go of it before this method ends, or it
    // would keep a dangling pointer.
    engine_.setView(nullptr);
    PCError += engine_.PCError;
    return true;
}

// `pcSchText` keeps its value when `Prop` is not open, has no row or lacks the column.
bool opentable_old::SetProp()
{
    engine_.SetProp();
    engine::Session& s = session();
    if (engine::Alias* p = s.alias(QStringLiteral("Prop"));
        p && !p->eof() && p->has(QStringLiteral("SchText")))
        pcSchText = p->field(QStringLiteral("SchText")).toString();
    return true;
}

// Opens the `IdDbf` table of the data root, making it when it is missing. A failed creation is
// noted and the opening is still tried, which then adds a second entry to the errors.
void opentable_old::createIdDbf()
{
    engine::Session& s = session();
    QString err;
    const QString path = resolveCase(freeTablePath(globals().pcPath, QStringLiteral("IdDbf")));
    if (!QFileInfo::exists(path) && !s.createFreeTable(path, idDbfSchema(), &err))
        absorb(QStringLiteral("IdDbf"), err);
    // An alias that is already open is taken over. In both cases the buffering is set here, so
    // edits to a row are held back until they are committed.
    if (engine::Alias* a = s.alias(QStringLiteral("IdDbf")) ? s.alias(QStringLiteral("IdDbf"))
                                                            : s.useFree(path, QStringLiteral("IdDbf")))
        a->setBuffering(engine::Buffering::OptimisticRow);
    else
        absorb(QStringLiteral("IdDbf"), s.lastError());
}

} // namespace core::month

/*
 * Carries the program from the current month to the next. Perenos() collects the parameters, and
 * for each one points the globals and the WorkDir and Customer rows at the new month, reopens the
 * tables and lets PerenosSaldo() copy rows from the closed month, attached beside the new one.
 * Tables that cannot be copied are gathered in `missing_` and only reported; an error goes into
 * `error_`, stops the loop and makes undo() restore the old month. The steps communicate through
 * globals().pcWorkDir and pcParametr, so the order of assignments and reopenings matters.
 */
#include "core/month/CarryOver.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/month/MonthArchive.h"
#include "core/month/MonthFolders.h"
#include "core/month/OldOpener.h"
#include "core/month/PickerTerms.h"
#include "core/month/SpareAttachments.h"
#include "engine/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core::month {

using engine::Value;

namespace {

// The prefix keeps the closed month's container apart from the new month's container of the same
// base. Attaching, detaching and AppendFrom() must all build the name here.
QString attachName(const QString& db)
{
    return QStringLiteral("tmpDbf_") + db;
}

QString cwd()
{
    QString p = QDir::fromNativeSeparators(QDir::currentPath());
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// An alias that is already open is returned as it stands, without looking at the file. Otherwise a
// missing table is created first; nullptr means it could not be created or opened.
engine::Alias* openFreeTable(const QString& name, const engine::Schema& schema)
{
    engine::Session& s = session();
    if (engine::Alias* a = s.alias(name)) return a;
    const QString path = resolveCase(freeTablePath(cwd(), name));
    if (!QFileInfo::exists(path) && !s.createFreeTable(path, schema)) return nullptr;
    return s.useFree(path, name);
}

} // namespace

QString expectedArchivePath()
{
    // With the current folder "D:/work" and the brief name "ABC" this gives "D:/work/ARH/ABC/"
    // plus the archive name. Only the folder part is matched to the letter case on disk, so
    // archiveMissing() compares the file name itself.
    return resolveCase(cwd() + QStringLiteral("ARH/") + globals().pcBriefName) + QLatin1Char('/') +
           monthArchiveName();
}

// CurrentMonth is a snapshot: Perenos() overwrites `pcWorkDir`, and undo() relies on this copy to
// go back. NextMonth is derived from it, so CurrentMonth must stay declared before NextMonth in
// the class. The function is qualified because the member of the same name hides it.
CarryOver::CarryOver() : CurrentMonth(globals().pcWorkDir.trimmed()), NextMonth(core::NextMonth(CurrentMonth))
{
    reopen = [] {
        opentable_old o(QStringLiteral("Hidden"), true);
        o.Activate();
    };
}

bool CarryOver::archiveMissing()
{
    // Without archive binding nothing is required, so nothing is missing. With it, a folder that
    // does not exist lists no files and counts as missing.
    if (!globals().plBindingArh) return false;
    // File names are matched without regard to letter case.
    const QFileInfo expected(expectedArchivePath());
    for (const QString& f : QDir(expected.path()).entryList(QDir::Files))
        if (f.compare(expected.fileName(), Qt::CaseInsensitive) == 0) return false;
    return true;
}

// True means the way is free: the next month has no folder yet. When the folder exists the user is
// told and the result is false, so a month already begun is not carried into again.
bool CarryOver::FoundNextMonth()
{
    if (QFileInfo(monthFolderPath(NextMonth, globals().pcParametr)).isDir()) {
        ui().message(kExistingMonth, kExistingMonthTitle, Icon::None);
        return false;
    }
    return true;
}

// Points the WorkDir row of this program and parameter at a month; Perenos() uses it to go forward
// and undo() to go back. No row is added when none matches: the result is then false.
bool CarryOver::setWorkDir(const QString& parametr, const QString& month)
{
    engine::Alias* w = openFreeTable(QStringLiteral("WorkDir"), workDirSchema());
    if (!w) return false;
    const QString where = QStringLiteral("trim(\"PROGRAMM\") = ? AND trim(\"PARAMETR\") = ?");
    w->locate(where, {Value::text(globals().pcBriefName), Value::text(parametr.trimmed())});
    if (!w->found()) return false;
    w->setField(QStringLiteral("WORKDIR"), Value::text(month));
    return w->commit(true) != engine::CommitResult::Failed;
}

// Records the parameter in the program's Customer row. Unlike WorkDir, the table is not created
// when it is missing; the result is then false.
bool CarryOver::setCustomerParametr(const QString& parametr)
{
    engine::Session& s = session();
    engine::Alias* c = s.alias(QStringLiteral("Customer"));
    if (!c)
        c = s.useFree(resolveCase(freeTablePath(cwd(), QStringLiteral("Customer"))),
                      QStringLiteral("Customer"));
    if (!c || !c->has(QStringLiteral("Parametr"))) return false;
    c->locate(QStringLiteral("trim(\"Programm\") = ?"), {Value::text(globals().pcBriefName)});
    if (!c->found()) return false;
    c->setField(QStringLiteral("Parametr"), Value::text(parametr.trimmed()));
    return c->commit(true) != engine::CommitResult::Failed;
}

bool CarryOver::Perenos()
{
    Globals& g = globals();
    // The results of an earlier run are cleared first, since the same object may be run again.
    added_ = 0;
    missing_.clear();
    error_.clear();
    bool result = false;
    if (!FoundNextMonth()) {
        if (reopen) reopen();
        return false;
    }
    if (progress) progress(kCreatingMonth);
    // NextMonth was checked to be free above; from here on a failure has to go through undo(),
    // which sets the old month back.
    g.pcWorkDir = NextMonth;
    const QString savedParametr = g.pcParametr;

    // The program's WorkDir rows to carry, one per parameter, kept in tmpSaldoWorkDir.
    QStringList params;
    if (engine::Alias* w = openFreeTable(QStringLiteral("WorkDir"), workDirSchema())) {
        engine::Session& s = session();
        // With `plAllParametr` every parameter of the program is carried, otherwise only the one
        // in use.
        QString where = QStringLiteral("trim(\"PROGRAMM\") = ?");
        QVector<Value> args{Value::text(g.pcBriefName.trimmed())};
        if (!g.plAllParametr) {
            where += QStringLiteral(" AND trim(\"PARAMETR\") = ?");
            args << Value::text(savedParametr.trimmed());
        }
        // Grouping by trimmed values merges rows that differ only in padding, so "A" and "A " are
        // carried once. Ordering by the lowest rowid keeps the order of the table.
        engine::Alias* c = s.query(
            QStringLiteral("SELECT \"PROGRAMM\", \"PARAMETR\", min(\"WORKDIR\") AS \"WORKDIR\" FROM %1 "
                           "WHERE _deleted = 0 AND %2 GROUP BY trim(\"PROGRAMM\"), trim(\"PARAMETR\") "
                           "ORDER BY min(rowid)")
                .arg(w->container()->storageName(w->tableName()), where),
            QStringLiteral("tmpSaldoWorkDir"), args, workDirSchema());
        for (bool ok = c && c->goTop(); c && !c->eof(); c->skip(1)) {
            (void)ok;
            params << c->field(QStringLiteral("PARAMETR")).toString().trimmed();
        }
        // The list stays in the current folder as a free table.
        const QString file = freeTablePath(cwd(), QStringLiteral("tmpSaldoWorkDir"));
        QFile::remove(file);
        if (s.createFreeTable(file, workDirSchema())) {
            // A separate alias is needed because tmpSaldoWorkDir still holds the query's result.
            // The rows record the month being closed, not the new one.
            if (engine::Alias* t = s.useFree(file, QStringLiteral("tmpSaldoWorkDirFile"))) {
                for (const QString& p : std::as_const(params))
                    t->append({{QStringLiteral("PROGRAMM"), Value::text(g.pcBriefName)},
                               {QStringLiteral("PARAMETR"), Value::text(p)},
                               {QStringLiteral("WORKDIR"), Value::text(CurrentMonth)}});
                s.close(QStringLiteral("tmpSaldoWorkDirFile"));
            }
        }
        if (c) s.close(QStringLiteral("tmpSaldoWorkDir"));
    }
    // When WorkDir cannot be opened or has no matching row, the parameter in use is still carried.
    if (params.isEmpty()) params << savedParametr.trimmed();

    // The flag covers the whole loop, which is why a failure leaves it by `break` and not by
    // `return`: the flag must be cleared on both ways out.
    setCarryOverRunning(true);
    QStringList created, done;
    bool failed = false;
    for (const QString& p : std::as_const(params)) {
        g.pcParametr = p;
        // Folders are noted before reopen() runs, while it can still be seen which ones are
        // absent. With several parameters the common folder comes up again each time, hence the
        // test for duplicates.
        for (const QString& folder :
             {monthFolderPath(NextMonth, QString()), monthFolderPath(NextMonth, p),
              QFileInfo(monthContainerPath(QStringLiteral("Public"), NextMonth, QString())).path() +
                  QLatin1Char('/')})
            if (!QFileInfo(folder).isDir() && !created.contains(folder)) created << folder;
        setWorkDir(p, NextMonth);
        setCustomerParametr(p);
        // Noted before the copy, so that undo() also resets the parameter whose copy fails.
        done << p;
        g.pcWorkDir = NextMonth;
        if (reopen) reopen();
        // Stated again after reopen(), so the copy works on this parameter whatever the reopening
        // left in the globals.
        g.pcParametr = p;
        if (!PerenosSaldo()) {
            failed = true;
            break;
        }
        if (progress) progress(kFinishing);
    }
    setCarryOverRunning(false);
    if (failed) {
        // The month is restored before the message is shown, so the user is not asked to answer
        // while the data is half carried.
        undo(created, done);
        g.pcParametr = savedParametr;
        setCustomerParametr(savedParametr);
        ui().message(kSaldoFailed.arg(CurrentMonth, error_), kSaldoCaption, Icon::Stop);
    } else {
        g.pcParametr = savedParametr;
        setCustomerParametr(savedParametr);
        // Skipped tables do not make the carry-over fail: they are listed first, then the success
        // message follows.
        if (!missing_.isEmpty())
            ui().message(kSaldoMissing.arg(missing_.join(QLatin1Char('\n'))), kSaldoMissingTitle,
                         Icon::Exclamation);
        ui().message(kSaldoDone, QString(), Icon::Information);
        result = true;
    }
    // Opens the month the globals now name: the next one after success, the old one after undo().
    if (reopen) reopen();
    return result;
}

void CarryOver::undo(const QStringList& createdFolders, const QStringList& params)
{
    Globals& g = globals();
    engine::Session& s = session();
    // Open tables would keep files in the new folders in use, so everything is closed before they
    // are deleted. setWorkDir() opens WorkDir again, hence the second closing below.
    s.closeAll();
    for (const QString& p : params)
        setWorkDir(p, CurrentMonth);
    s.closeAll();
    g.pcWorkDir = CurrentMonth;
    // Only folders this carry-over made are removed: they hold nothing but the new empty tables.
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
        QDir(*it).removeRecursively();
}

// Attaches the closed month's Public and program containers. A container file that does not exist
// is passed over, and AppendFrom() then reports its tables as missing. After a failure one
// container may already be attached, so the caller has to detach in that case too.
bool CarryOver::attachClosedMonth()
{
    engine::Session& s = session();
    const Globals& g = globals();
    for (const QString& db : {QStringLiteral("Public"), g.pcBriefName}) {
        const QString path = monthContainerPath(db, CurrentMonth, g.pcParametr);
        if (!QFileInfo::exists(path)) continue;
        if (!s.openContainer(path, attachName(db))) {
            error_ = s.lastError();
            return false;
        }
        attached_ << db;
    }
    return true;
}

void CarryOver::detachClosedMonth()
{
    for (const QString& db : std::as_const(attached_))
        session().closeContainer(attachName(db));
    attached_.clear();
}

// Copies the rows of every chosen table in one transaction, so the new month gets all tables or
// none. ListArh must already be open; it says which tables take part.
bool CarryOver::PerenosSaldo()
{
    engine::Session& s = session();
    const Globals& g = globals();
    engine::Alias* list = s.alias(QStringLiteral("ListArh"));
    if (!list) {
        error_ = QStringLiteral("ListArh");
        return false;
    }
    struct Row
    {
        QString file, alias, base;
    };
    QVector<Row> rows;
    // The list is read to its end before any copying starts. Public tables always take part; the
    // program's own only with Saldo set, and those of other bases not at all.
    for (list->goTop(); !list->eof(); list->skip(1)) {
        const QString base = list->field(QStringLiteral("Base")).toString().trimmed();
        const bool pub = base.compare(QStringLiteral("Public"), Qt::CaseInsensitive) == 0;
        const bool own = base.compare(g.pcBriefName, Qt::CaseInsensitive) == 0;
        if (pub || (own && list->field(QStringLiteral("Saldo")).toBool()))
            rows.append({list->field(QStringLiteral("File")).toString().trimmed(),
                         list->field(QStringLiteral("Alias")).toString().trimmed(), base});
    }
    // Pending edits are committed before the copy, so the transaction holds only the carry-over.
    for (const QString& name : s.aliases())
        if (engine::Alias* a = s.alias(name); a && a->hasPendingChange()) a->commit(true);
    // Two is the most that attachClosedMonth() attaches: Public and the program's own container.
    SpareAttachments room(2);
    if (!attachClosedMonth()) {
        detachClosedMonth();
        return false;
    }
    // Attaching comes before the transaction and detaching after it, because SQLite does not
    // attach or detach a database inside one.
    bool ok = s.begin();
    for (const Row& r : std::as_const(rows)) {
        if (!ok) break;
        ok = AppendFrom(r.file, r.alias, r.base);
    }
    if (ok) ok = s.commitTransaction();
    if (!ok) {
        // A message from AppendFrom() names the table and is kept. The session's error is read
        // before the rollback, which could replace it.
        if (error_.isEmpty()) error_ = s.lastError();
        s.rollback();
    }
    detachClosedMonth();
    s.bump();
    // The rows were inserted by SQL past the aliases, so these have to reread; after a rollback
    // the same reread is harmless.
    for (const Row& r : std::as_const(rows))
        if (engine::Alias* a = s.alias(r.alias)) a->refresh();
    return ok;
}

// Copies one table from the closed month into the new one. A table that is absent on either side
// or has no Id is noted in `missing_` and returns true, so the others go on; false is kept for a
// bad filter or a failed INSERT and ends the whole transaction.
bool CarryOver::AppendFrom(const QString& ltcNameSelect, const QString& ltcNameAlias, const QString& lcPath,
                           const QString& ltcFilter)
{
    engine::Session& s = session();
    if (progress) progress(ltcNameAlias);
    engine::Alias* next = s.alias(ltcNameAlias);
    engine::Container* prev = s.container(attachName(lcPath));
    const QString table = next ? next->tableName() : ltcNameSelect;
    if (!next || !prev || !prev->hasTable(table)) {
        missing_ << ltcNameAlias + QStringLiteral(" (") + lcPath + QLatin1Char('/') + CurrentMonth +
                        QLatin1Char(')');
        return true;
    }
    const engine::Schema to = next->schema();
    const engine::Schema from = prev->schema(table);
    // Only columns present in both months are copied, so a changed structure does not break the
    // INSERT. If the new table has Id, Name, Sum and the old one Id, Name, Note, the list is Id,
    // Name.
    QStringList cols;
    for (const engine::Field& f : to.fields())
        if (from.find(f.name)) cols << engine::quoteId(f.name);
    if (!from.find(QStringLiteral("Id")) || !to.find(QStringLiteral("Id"))) {
        missing_ << ltcNameAlias + QStringLiteral(" (нет поля Id)");
        return true;
    }
    SqlTerm extra;
    QString why;
    // The filter is checked against the closed month's columns, since it selects source rows; its
    // values travel as bound parameters.
    if (!parseCondition(ltcFilter, from, &extra, &why)) {
        error_ = ltcNameAlias + QStringLiteral(": ") + why;
        return false;
    }
    const QString src = prev->storageName(table);
    const QString dst = next->container()->storageName(next->tableName());
    // Copies one live row per Id and only those the new month lacks. If the closed month has Id 5
    // in rows 1 and 3 and Id 7 in row 4, and the new month already has 7, only row 1 is copied.
    // NULL Ids are kept out of the NOT IN list, because a single NULL there would make the test
    // fail for every row.
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 AS p WHERE p._deleted = 0 "
                       "AND p.\"Id\" NOT IN (SELECT \"Id\" FROM %1 WHERE \"Id\" IS NOT NULL) "
                       "AND p.rowid IN (SELECT min(rowid) FROM %3 WHERE _deleted = 0 GROUP BY \"Id\")")
            .arg(dst, cols.join(QStringLiteral(", ")), src);
    // Rows marked in Removed stay behind; NULL and blanks both count as unmarked.
    if (from.find(QStringLiteral("Removed")))
        sql += QStringLiteral(" AND trim(coalesce(p.\"Removed\", '')) = ''");
    if (!extra.sql.isEmpty()) sql += QStringLiteral(" AND (") + extra.sql + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY p.rowid");
    if (!s.execute(sql, extra.params)) {
        error_ = ltcNameAlias + QStringLiteral(": ") + s.lastError();
        return false;
    }
    // changes() tells the row count of the latest INSERT on this connection, so it must be read
    // before any other statement writes.
    added_ += s.scalar(QStringLiteral("SELECT changes()")).toDouble();
    return true;
}

} // namespace core::month

// Shared values of the fixed documents.
#include "ui/documents/ReestrCommon.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace documents {

using engine::Value;

// Returns an empty string when the alias is not open; the functions below test for that before
// building SQL.
QString storedTable(const QString& alias)
{
    const engine::Alias* a = core::session().alias(alias);
    return a ? a->container()->storageName(a->tableName()) : QString();
}

// Returns a piece of SQL, not a name: a subquery to be placed in a larger SELECT. `keyExpr` goes
// into the text unquoted, so it must be a column or another SQL expression of the outer query. A
// missing or deleted row, a null name or a closed handbook yields an empty string rather than
// NULL.
QString handbookName(const QString& handbook, const QString& keyExpr)
{
    const QString table = storedTable(handbook);
    if (table.isEmpty()) return QStringLiteral("''");
    return QStringLiteral(
               "coalesce((SELECT h.\"Name\" FROM %1 h WHERE h._deleted = 0 AND h.\"Id\" = %2 LIMIT 1), '')")
        .arg(table, keyExpr);
}

// Typed dates are taken directly, a date with time losing its time; other kinds are read as ISO
// text.
QDate dateOf(const engine::Value& v)
{
    using engine::Value;
    if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime) return v.toDate();
    return engine::dateFromIso(v.toString().trimmed());
}

QString periodText(const QDate& from, const QDate& to)
{
    if (from == to) return engine::formatDate(from);
    return QStringLiteral("период с ") + engine::formatDate(from) + QStringLiteral(" по ") +
           engine::formatDate(to);
}

QString fillDateText()
{
    return core::DateLitere(QDate::currentDate()) + QStringLiteral(" г.");
}

// Matches the current user's login regardless of outer spaces; among duplicates the earliest rowid
// wins. A closed table or failed query gives an empty string.
QString executorName()
{
    const QString users = storedTable(QStringLiteral("ListUser"));
    if (users.isEmpty()) return QString();
    bool ok = false;
    const Value v = core::session().scalar(
        QStringLiteral(
            "SELECT \"PrintName\" FROM %1 WHERE _deleted = 0 AND upper(trim(\"Name\")) = upper(trim(?)) "
            "ORDER BY rowid LIMIT 1")
            .arg(users),
        {Value::text(core::globals().pcNameUser)}, &ok);
    return ok ? v.toString().trimmed() : QString();
}

// Sorts by start date and takes the last row, so the latest composition not after `date` wins.
// With rows starting in March and June, a May date takes March. On equal dates the higher rowid
// wins. A row without a start date sorts first and fits any date. An invalid `date` drops the
// filter and gives the last row of all.
Composition compositionOn(const QDate& date)
{
    Composition c;
    const QString table = storedTable(QStringLiteral("HB_Komiss"));
    if (table.isEmpty()) return c;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString cursor = QStringLiteral("_qv_komiss");
    QString sql =
        QStringLiteral("SELECT \"Predsedatel\", \"Sekretar\", \"Chlens\", \"Prisutstvovali\" FROM %1 "
                       "WHERE _deleted = 0")
            .arg(table);
    QVector<Value> params;
    if (date.isValid()) {
        sql += QStringLiteral(" AND coalesce(\"DateBeg\", '') <= ?");
        // ISO text sorts in calendar order, so comparing strings compares dates.
        params << Value::text(engine::isoDate(date));
    }
    sql += QStringLiteral(" ORDER BY coalesce(\"DateBeg\", ''), rowid");
    engine::Alias* rows = s.query(sql, cursor, params);
    if (rows && rows->goBottom() && !rows->eof()) {
        c.found = true;
        c.predsedatel = rows->field(0).toString().trimmed();
        c.sekretar = rows->field(1).toString().trimmed();
        c.chlens = rows->field(2).toString().trimmed();
        c.prisutstvovali = rows->field(3).toString().trimmed();
    }
    // The fields have been copied into the result by now; the cursor has a fixed name and is not
    // left open.
    s.close(cursor);
    return c;
}

// Blank parts leave no stray separator, and the joined text is cut to 200 characters.
QString workAndStudy(const QString& work, const QString& study)
{
    QStringList parts;
    if (!work.trimmed().isEmpty()) parts << work.trimmed();
    if (!study.trimmed().isEmpty()) parts << study.trimmed();
    return parts.join(QStringLiteral(" / ")).left(200);
}

// Only the folder is created; the file itself is left to the caller. For the template "Act.dot"
// and the user "user 1" the name is "Act_user_1_", then the time to the millisecond and the
// process id, then ".doc" or ".odt".
QString tempCopyPath(const QString& templateName, bool openOffice)
{
    QString root = core::globals().pcPath;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDir rootDir(root.isEmpty() ? QDir::tempPath() : root);
    // QDir name filters ignore case by default, so an existing "Temp" is reused instead of making
    // a second folder where case matters.
    const QStringList found = rootDir.entryList({QStringLiteral("TEMP")}, QDir::Dirs | QDir::NoDotAndDotDot);
    const QString dir =
        found.isEmpty() ? rootDir.filePath(QStringLiteral("TEMP")) : rootDir.filePath(found.first());
    QDir().mkpath(dir);
    // The user and the moment make the name; a name already taken gets a number.
    QString user = core::globals().pcNameUser.trimmed();
    // Characters that file names can't hold, and spaces, are replaced, each run by one underscore.
    user.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|#\\s]+")), QStringLiteral("_"));
    QString base = QFileInfo(templateName).fileName();
    for (const char* ext : {".dotx", ".dot", ".ott"})
        if (base.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) base.chop(static_cast<int>(qstrlen(ext)));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    const QString ext = openOffice ? QStringLiteral(".odt") : QStringLiteral(".doc");
    QString stem = base;
    if (!user.isEmpty()) stem += QLatin1Char('_') + user;
    stem += QLatin1Char('_') + stamp + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid());
    QString path = QDir(dir).filePath(stem + ext);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(stem + QLatin1Char('_') + QString::number(n) + ext);
    return path;
}

} // namespace documents

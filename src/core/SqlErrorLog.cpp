/*
 * Writes failed data commands to the log table and drives the viewer. SQLError() blanks out
 * secrets, gets the log through logFile(), then either folds the failure into the entry on screen
 * or appends a row, and last moves the session's alias and the viewer to it. The connection, its
 * path, the last row and the viewer live in one LogState; the row number is valid only for that
 * connection's file, so both are dropped together. sqlErrorEntry() reads the remembered row back
 * for the viewer.
 */
#include "core/SqlErrorLog.h"

#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

namespace core {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("SQLError");
const QString kOracleMark = QStringLiteral("[Oracle][ODBC][Ora]");
const QString kRedacted = QStringLiteral("***");

// The log is written through a connection of its own, so that an entry outlives the rollback of
// the work that failed and can be written while the session is inside a transaction.
struct LogState
{
    QString path;
    sqlite3* db = nullptr;
    std::unique_ptr<engine::Container> file;
    qint64 ownRow = 0; // the row this workstation wrote last
    SqlErrorViewer* viewer = nullptr;
};

LogState& state()
{
    static LogState s;
    return s;
}

// The container works on the raw handle, so it goes before the handle is closed. The row number is
// cleared too, or a later failure could be folded into an unrelated row of another file. The
// viewer stays installed.
void dropConnection(LogState& s)
{
    s.file.reset();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.path.clear();
    s.ownRow = 0;
}

// Creates the log's file without ever replacing one that another workstation made meanwhile:
// the table is made under a private folder and moved into place only when the name is free.
bool createLogFile(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    // The staging folder sits beside the target so that the move stays on one volume;
    // QTemporaryDir removes it with any leftovers on return.
    QTemporaryDir staging(fi.absolutePath() + QStringLiteral("/.sqlerror-XXXXXX"));
    if (!staging.isValid()) {
        *error = QStringLiteral("Не удалось создать файл %1").arg(path);
        return false;
    }
    const QString staged = staging.filePath(fi.fileName());
    if (!session().createFreeTable(staged, sqlErrorSchema(), error)) return false;
    QFile::rename(staged, path); // refused when the file exists: that one is kept
    // Success means that a file is there, whether this call or another workstation put it there.
    return QFileInfo::exists(path);
}

engine::Container* logFile(QString* error)
{
    LogState& s = state();
    const QString path = sqlErrorPath();
    // The open connection is reused only while the path is unchanged and the file still exists. A
    // new `pcPath` or a deleted log leads to a reopening, and if needed to a new file.
    if (s.db && s.path == path && QFileInfo::exists(path)) return s.file.get();
    dropConnection(s);
    if (!QFileInfo::exists(path) && !createLogFile(path, error)) return nullptr;
    s.db = engine::sql::openConnection(path, false, session().busyTimeout(), error);
    if (!s.db) return nullptr;
    s.path = path;
    s.file = std::make_unique<engine::Container>(s.db, QStringLiteral("main"), path, true);
    // A file of the right name may lack the table; the connection is then dropped so that the next
    // call starts afresh instead of reusing it.
    if (!s.file->knows(kTable)) {
        *error = QStringLiteral("Файл %1 не содержит таблицы %2").arg(path, kTable);
        dropConnection(s);
        return nullptr;
    }
    return s.file.get();
}

QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Brings a value to the type and width of its log column. When the column cannot take it, the
// value is returned unchanged, so an entry is still attempted.
Value fitted(const QString& column, const Value& v)
{
    Value out;
    const engine::Schema schema = sqlErrorSchema();
    return schema.find(column)->coerce(v, &out) ? out : v;
}

// Returns the new row's number, or 0 when the insert fails; SQLError() treats 0 as nothing
// written.
qint64 appendRow(engine::Container& file, const QString& command, const QString& message)
{
    engine::sql::Statement ins(file.db(),
                               QStringLiteral("INSERT INTO %1(_deleted, \"datetime\", \"user\", TextSQL, "
                                              "TextError) VALUES(0, ?1, ?2, ?3, ?4)")
                                   .arg(file.storageName(kTable)));
    ins.bind(1, fitted(QStringLiteral("datetime"), Value::dateTime(QDateTime::currentDateTime())));
    ins.bind(2, fitted(QStringLiteral("user"), Value::text(globals().pcNameUser)));
    ins.bind(3, Value::text(command));
    // The column holds 100 characters, so a longer message is cut here; the command goes into a
    // memo and is kept whole.
    ins.bind(4, fitted(QStringLiteral("TextError"), Value::text(message.left(100))));
    if (!ins.ok() || !ins.exec()) return 0;
    // SQLite keeps this number per connection, so a row added meanwhile by another workstation
    // cannot be mistaken for this one.
    return sqlite3_last_insert_rowid(file.db());
}

// Gathers a further failure into the entry on screen; false when that row is gone.
bool foldInto(engine::Container& file, qint64 row, const QString& command, const QString& message)
{
    sqlite3* db = file.db();
    // The write lock is taken before the read, so no other workstation can change the row between
    // the SELECT and the UPDATE and have its text overwritten.
    if (!engine::sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"))) return false;
    bool ok = false;
    {
        engine::sql::Statement sel(
            db, QStringLiteral("SELECT \"datetime\", TextSQL, TextError FROM %1 WHERE rowid = ?1")
                    .arg(file.storageName(kTable)));
        sel.bindInt(1, row);
        if (sel.ok() && sel.step() == SQLITE_ROW) {
            const QDateTime when = engine::dateTimeFromIso(sel.columnText(0));
            QString text = sel.columnText(1);
            const QString error = sel.columnText(2);
            // The texts are already copied out, so the read is ended before the same row is
            // updated.
            sel.reset();
            // The first gathered failure turns the entry's own message into its heading.
            if (!error.trimmed().isEmpty())
                text = stamp(when) + QLatin1Char('\r') + error + QLatin1Char('\r') + text;
            // Folding message E2 and command C2 into an entry with message E1 and command C1
            // gives: time, E1, C1, a line of 50 dashes, time, E2, C2. TextError is emptied by the
            // update, so a third failure finds no heading to add and only appends its own block.
            text += QLatin1Char('\n') + QString(50, QLatin1Char('-')) + QLatin1Char('\r') +
                    stamp(QDateTime::currentDateTime()) + QLatin1Char('\r') + message + QLatin1Char('\r') +
                    command;
            engine::sql::Statement upd(
                db, QStringLiteral("UPDATE %1 SET TextSQL = ?1, TextError = '' WHERE rowid = ?2")
                        .arg(file.storageName(kTable)));
            upd.bindText(1, text);
            upd.bindInt(2, row);
            ok = upd.ok() && upd.exec();
        }
    }
    // Both statements went out of scope with the block above, so none is still open when the
    // transaction ends. A vanished row ends in a rollback, and SQLError() then appends a new one.
    engine::sql::exec(db, ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    return ok;
}

// Keeps the session's alias `SQLError` open and on the entry, for code that reads the table.
void showInSession(const QString& path, qint64 row)
{
    engine::Session& s = session();
    if (s.transactionLevel() > 0) return; // a file cannot be attached inside a transaction
    auto guard = s.guard();
    engine::Alias* a = s.alias(kTable);
    // The alias may still be open on the log of an earlier data root; absolute paths are compared
    // so that two spellings of one file do not force a reopening.
    if (a && QFileInfo(a->container()->path()).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
        s.close(kTable);
        a = nullptr;
    }
    if (!a) a = s.useFree(path, kTable);
    if (!a) return;
    // The row was written through the log's own connection, so the alias has to reread before it
    // can be placed on it.
    a->refresh();
    a->go(row);
}

// Matches anywhere in a word and in any letter case, so "UserPassword" counts, and so does
// "passport": a harmless text is blanked out sooner than a secret one kept.
const QRegularExpression& secretWord()
{
    static const QRegularExpression re(QStringLiteral("pass|pwd|парол|hash|secret|token|salt"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Quoted literals and quoted names: '...' (with '' inside), "..." and [...].
const QRegularExpression& quoted()
{
    // A doubled quote stays inside its literal, so 'it''s' is one match and not two.
    static const QRegularExpression re(QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]"));
    return re;
}

} // namespace

void setSqlErrorViewer(SqlErrorViewer* viewer)
{
    state().viewer = viewer;
}

SqlErrorViewer* sqlErrorViewer()
{
    return state().viewer;
}

engine::Schema sqlErrorSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("datetime"), FieldType::DateTime));
    s.append(Field::make(QStringLiteral("user"), FieldType::Character, 30));
    s.append(Field::make(QStringLiteral("TextSQL"), FieldType::Memo));
    s.append(Field::make(QStringLiteral("TextError"), FieldType::Character, 100));
    return s;
}

// A blank `pcPath` falls back to the current folder. The path is worked out on each call, which is
// how logFile() notices a changed root.
QString sqlErrorPath()
{
    const QString root = globals().pcPath.trimmed().isEmpty() ? QDir::currentPath() : globals().pcPath;
    return freeTablePath(root, kTable);
}

QString sqlErrorMessage(const QString& rawMessage)
{
    QString m = rawMessage;
    m.remove(kOracleMark);
    m.remove(QLatin1Char('\r'));
    m.remove(QLatin1Char('\n'));
    return m;
}

bool namesSecret(const QString& text)
{
    return secretWord().match(text).hasMatch();
}

// Works in two passes: hashes and connection passwords are replaced first, wherever they stand,
// then the result is rebuilt literal by literal. For example, "DSN=a;PWD=b;UID=c" becomes
// "DSN=a;PWD=***;UID=c". A value in braces is taken whole, so a ";" inside it does not end it
// early.
QString redactSecrets(const QString& text, bool quotedAlso)
{
    static const QRegularExpression argon(QStringLiteral("\\$argon2[^\\s'\"\\]]*"));
    // A connection string's password: the key at the start or after a ";", its value up to the next ";".
    static const QRegularExpression connection(
        QStringLiteral("(^|;)(\\s*(?:PWD|PASSWORD)\\s*=\\s*)(\\{[^}]*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(argon, kRedacted);
    out.replace(connection, QStringLiteral("\\1\\2") + kRedacted);
    // The typed password and each literal are compared trimmed and in capitals, so a copy in
    // another letter case is caught. A blank password must match nothing, or every empty literal
    // would be blanked out.
    const QString typed = globals().pcOldPassword.trimmed().toUpper();
    QString result;
    qsizetype last = 0;
    for (auto it = quoted().globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString literal = m.captured();
        const QString inner = literal.mid(1, literal.size() - 2);
        const bool isTyped = !typed.isEmpty() && inner.trimmed().toUpper() == typed;
        result += out.mid(last, m.capturedStart() - last);
        // The delimiters are kept around the mark, so the statement still reads as SQL: 'abc'
        // becomes '***'.
        result += quotedAlso || isTyped ? literal.left(1) + kRedacted + literal.right(1) : literal;
        last = m.capturedEnd();
    }
    result += out.mid(last);
    return result;
}

bool SQLError(const QString& ltcTextSQL)
{
    const ServerKind kind = serverKind();
    QString message;
    // The installed back end is asked even when `pnConnect` is negative, because the failure may
    // be the loss of the connection itself.
    if ((kind == ServerKind::Oracle || kind == ServerKind::MySQL) && serverBackend())
        message = serverBackend()->lastError();
    else
        message = session().lastError();
    return SQLError(ltcTextSQL, message);
}

bool SQLError(const QString& ltcTextSQL, const QString& ltcMessage)
{
    LogState& s = state();
    // Judged on the command alone but applied to the message as well, since a back end's message
    // can quote values from the statement.
    const bool secret = namesSecret(ltcTextSQL);
    const QString command = redactSecrets(ltcTextSQL, secret);
    const QString message = redactSecrets(sqlErrorMessage(ltcMessage), secret);
    QString error;
    engine::Container* file = logFile(&error);
    if (!file) {
        session().setError(error);
        return true; // a log that cannot be written is not reported further
    }
    const bool viewerOpen = s.viewer && s.viewer->isOpen();
    // Folding needs an open viewer and a remembered row. If the row has gone, control falls
    // through and the failure gets a row of its own.
    if (viewerOpen && s.ownRow > 0 && foldInto(*file, s.ownRow, command, message)) {
        showInSession(s.path, s.ownRow);
        s.viewer->refresh();
        return true;
    }
    const qint64 row = appendRow(*file, command, message);
    if (row <= 0) return true;
    // Must be set before the viewer is opened or refreshed, because the viewer shows
    // sqlErrorEntry(), which reads this row.
    s.ownRow = row;
    showInSession(s.path, row);
    if (s.viewer) {
        if (viewerOpen)
            s.viewer->refresh();
        else
            s.viewer->open();
    }
    return true;
}

SqlErrorEntry sqlErrorEntry()
{
    LogState& s = state();
    SqlErrorEntry e;
    // Without a connection or a remembered row, or when the row has been removed, the entry comes
    // back with `valid` false.
    if (!s.db || s.ownRow <= 0) return e;
    engine::sql::Statement sel(s.db,
                               QStringLiteral("SELECT \"datetime\", \"user\", TextSQL, TextError FROM %1 "
                                              "WHERE rowid = ?1")
                                   .arg(s.file->storageName(kTable)));
    sel.bindInt(1, s.ownRow);
    if (!sel.ok() || sel.step() != SQLITE_ROW) return e;
    e.valid = true;
    e.recno = s.ownRow;
    e.datetime = engine::dateTimeFromIso(sel.columnText(0));
    e.user = sel.columnText(1);
    e.textSql = sel.columnText(2);
    e.textError = sel.columnText(3);
    return e;
}

void closeSqlErrorLog()
{
    dropConnection(state());
}

} // namespace core

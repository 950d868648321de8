#pragma once
// The failed-command log: the free table `SQLError` in the data root, one row per failed data
// command with the back end's message, shown at once in a viewer window. While the viewer is
// open, further failures are gathered into the entry on screen instead of adding rows.
//
// Core code does not know the window: the shell installs an SqlErrorViewer; tests install a fake.
// No password, hash or bound value ever reaches the log: parameters are never logged, and the
// secrets a statement's text names are blanked out before the text is stored or shown.
#include "engine/Schema.h"

#include <QDateTime>
#include <QString>

namespace core {

// The viewer window `SQLShowError` as core sees it.
class SqlErrorViewer
{
  public:
    virtual ~SqlErrorViewer() = default;
    // True while the window `ofrmSQLError` exists.
    virtual bool isOpen() const = 0;
    // Opens the window on sqlErrorEntry().
    virtual void open() = 0;
    // The entry on screen changed: show it again.
    virtual void refresh() = 0;
};

// Installs the viewer (not owned); nullptr when none (failures are then only written).
void setSqlErrorViewer(SqlErrorViewer* viewer);
SqlErrorViewer* sqlErrorViewer();

// Logs a failed command with the last error of the back end in use (the session's, or the
// server's for the server kinds). Call it right after the failure. Always true.
bool SQLError(const QString& ltcTextSQL);
// The same with the back end's message given.
bool SQLError(const QString& ltcTextSQL, const QString& ltcMessage);

// One entry of the log.
struct SqlErrorEntry
{
    bool valid = false;
    qint64 recno = 0;
    QDateTime datetime;
    QString user;
    QString textSql;
    QString textError;
};
// The entry this workstation wrote or gathered into last: the one the viewer shows.
SqlErrorEntry sqlErrorEntry();

// The columns of `SQLError`: datetime T, user C(30), TextSQL M, TextError C(100).
engine::Schema sqlErrorSchema();
// The log's file: `SQLError` in the data root (`pcPath`, else the current folder).
QString sqlErrorPath();
// The message text of a back end's error: "[Oracle][ODBC][Ora]" and every line break removed.
QString sqlErrorMessage(const QString& rawMessage);
// True when a command's text names a password, hash or other secret.
bool namesSecret(const QString& text);
// The text with secrets blanked out as "***": argon2 hashes, connection-string passwords, the
// typed log-in password wherever it stands quoted, and, with `quotedAlso` (a text that names a
// secret), the content of every quoted literal or quoted name.
QString redactSecrets(const QString& text, bool quotedAlso);

// Drops the log's own connection and the remembered entry (shut-down, tests, before a fork).
void closeSqlErrorLog();

} // namespace core

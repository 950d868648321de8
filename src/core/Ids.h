#pragma once
// New keys and commits of the local tables: NewRecord adds a row under the next free integer
// key `Id`, taken from the counter table `IdDbf` inside one write transaction; UpdateRecord
// commits (or, when the workstation may not change data, reverts) the pending change of a
// buffered alias. UpdateRecord is also the session's commit-on-move hook.
#include "engine/Session.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace core {

// The transient notices of a refused or failed change.
inline const QString kNoAccessNotice = QStringLiteral("У вас нет доступа для изменений");
inline const QString kClosedMonthNotice = QStringLiteral("Сальдо уже перенесено");
inline const QString kChangesRevertedNotice = QStringLiteral("Изменения отменены");

// The notice that refuses a change on this workstation, or empty text when changes are allowed:
// the read-only access level (`pnDostup` 2), then a closed month that is read-only
// (`plSaldoMoving` with `pnEditOldMonth` 2).
QString writeRefusal();

// Adds a row to the open table `ltcNameDbf` under a new key and commits it; the row becomes the
// table's current row. A named parent fills the column "Id" + parent with `ltnIdParent`; the
// further columns get the literal values of `ltcOtherValue` in order. Returns the new key, or 0
// when the change is refused, a value does not read, the commit fails or the key turns out taken.
qint64 NewRecord(const QString& ltcNameDbf, const QString& ltcNameParent = QString(), qint64 ltnIdParent = 0,
                 const QString& ltcOtherField = QString(), const QString& ltcOtherValue = QString());

// Takes `count` consecutive new keys of the open table `ltcNameDbf` from its counter row at once
// (the table's own largest key counted, as NewRecord does) and returns the first; 0 when the
// counter could not be raised. For bulk inserts that write their rows themselves.
qint64 reserveKeys(const QString& ltcNameDbf, qint64 count);

// Commits the pending change of a buffered alias with force. True when the alias is not open,
// not buffered, has nothing pending or was committed; false (with its notice, the change
// reverted) when the change was refused or the commit failed.
bool UpdateRecord(const QString& ltcAlias);
bool UpdateRecord(engine::Alias& alias);

// Installs UpdateRecord as the commit run before the record pointer leaves a changed row and
// when a buffered alias closes. A refused change is reverted, so the move goes on.
void installCommitHook(engine::Session& session);

// The counter row's key of a table: `Programm` ("Public" for a table of the shared database, as
// the container it is open from tells, else the table name) and `Dbf` (the table name).
struct CounterKey
{
    QString programm;
    QString dbf;
};
CounterKey counterKey(const QString& table);

// Parses a comma list of literals: numbers, texts between single quotes, double quotes or
// square brackets, dates as ctod('dd.mm.yyyy'), .T./.F. and .NULL.; nothing in it is run.
// False with `error` when an item is none of these.
bool parseLiteralList(const QString& text, QVector<engine::Value>* out, QString* error);
// A comma list of column names, each trimmed; an empty text gives no names.
QStringList parseNameList(const QString& text);

} // namespace core

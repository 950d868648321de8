#pragma once
// The statements only a server connection takes: any statement (SQLExecMy), a save point
// (SQLSavePoint) and the views described by the metadata tables ListView and ListViewField
// (SQLCreateView). Every refused statement goes to the failed-command log.
#include "core/ServerBackend.h"

#include <QString>
#include <QVector>

namespace core {

// True for the administrator's mark: the user logged on as the schema owner.
bool serverAdmin();

// Runs a statement on the connection; with `ltcAlias` a result set becomes that cursor. Logs the
// statement and returns false when the server refuses it (or there is no connection).
bool SQLExecMy(const QString& ltcSQLCommand, const QString& ltcAlias = QString());
// The same with bound parameters ("?").
bool SQLExecMy(const QString& sql, const QVector<engine::Value>& params, const QString& alias);

// "Savepoint " and the name in upper case; a name that is not a plain identifier is refused
// (logged) without reaching the server.
bool SQLSavePoint(const QString& ltcNamePoint);

// (Re)creates the named view, or every view of ListView when the name is empty, for the
// administrator only. Each statement is built from identifiers checked against the server's own
// column list (then quoted) and from parsed conditions; a row that does not pass is logged and
// the next one follows. The number of views created.
int SQLCreateView(const QString& ltcNameView = QString());
// The statement SQLCreateView sends for one view, from its metadata, over a column list of the
// server (upper-cased table name -> upper-cased column name -> the name as the server spells it).
// False with the reason when a name or a condition does not pass.
struct ViewColumnMeta
{
    QString name;
    QString fields;
};
struct ViewMeta
{
    QString name, distinctive, froms, wheres, orders;
    QVector<ViewColumnMeta> columns;
};
using ServerCatalogue = QHash<QString, QHash<QString, QString>>;
bool buildCreateView(const ViewMeta& view, ServerKind kind, const QString& owner, const ServerCatalogue& catalogue,
                     QString* sql, QString* error);
// The server's columns, as buildCreateView takes them; false when the query failed (logged).
bool readServerCatalogue(ServerCatalogue* out);

// A result set as a read-write cursor of that name (an open one is replaced); false when it could
// not be made.
bool serverResultCursor(const ServerResult& result, const QString& name);
// A query with bound parameters into a cursor; logged and false when the server refuses it.
bool serverSelectInto(const QString& sql, const QVector<engine::Value>& params, const QString& cursor);
// A query with bound parameters into memory; logged and false when the server refuses it.
bool serverRows(const QString& sql, const QVector<engine::Value>& params, ServerResult* out);

// A plain identifier: a letter or "_" followed by letters, digits and "_" (Latin only).
bool isPlainIdentifier(const QString& name);
// A name quoted for the server kind: back-ticks for MySQL, double quotes otherwise.
QString quoteServerName(const QString& name, ServerKind kind);

} // namespace core

#pragma once
// The server schema: the script the build writes from the table images (every table as MariaDB
// DDL, with the server's own tables), split into statements and loaded into an empty database.
#include "core/ServerBackend.h"

#include <QString>
#include <QStringList>

namespace core {

// The delivered script: QUORVEL_DATA/server, the installed share folder, or the build tree.
QString serverSchemaPath();
// The statements of a script: comments dropped, split at the ";" that ends a line.
QStringList schemaStatements(const QString& script);
// Runs every statement of the script on the back end, in order; false at the first refusal,
// with the statement and the server's message in `error`.
bool loadServerSchema(ServerBackend* backend, const QString& scriptPath, QString* error);

} // namespace core

/*
 * Turns the `pcServer` setting into a server kind and holds the one installed back-end pointer,
 * which callers get either plain or only while connected.
 */
#include "core/ServerBackend.h"

#include "core/Globals.h"

namespace core {
namespace {
ServerBackend* installed = nullptr;
}

ServerKind serverKind()
{
    const QString k = globals().pcServer.trimmed();
    if (k.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0) return ServerKind::Local;
    if (k.compare(QStringLiteral("Oracle"), Qt::CaseInsensitive) == 0) return ServerKind::Oracle;
    if (k.compare(QStringLiteral("MySQL"), Qt::CaseInsensitive) == 0) return ServerKind::MySQL;
    return ServerKind::Unknown;
}

ServerBackend* serverBackend()
{
    return installed;
}

void setServerBackend(ServerBackend* backend)
{
    installed = backend;
}

ServerBackend* connectedServer()
{
    // Zero is a valid `pnConnect`; only a negative value means no connection.
    return installed && globals().pnConnect >= 0 ? installed : nullptr;
}

} // namespace core

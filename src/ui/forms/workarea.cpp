#include "ui/forms/workarea.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

#include <QObject>
#include <QPointer>

namespace ui {

QString workAreaName(const QString& table, const QObject* owner)
{
    const QString who = owner ? owner->objectName() : QString();
    return table.trimmed() + QLatin1Char('_') + (who.isEmpty() ? QStringLiteral("edit") : who);
}

QString openWorkArea(const QString& table, QObject* owner, qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* base = s.alias(table.trimmed());
    if (!base) return QString();
    const QString name = workAreaName(table, owner);
    engine::Alias* a = s.alias(name);
    if (!a) {
        a = s.use(base->tableName(), name, base->container()->schemaName());
        if (!a) return QString();
        a->setBuffering(engine::Buffering::OptimisticRow);
        if (owner) {
            QObject::connect(owner, &QObject::destroyed, [name] {
                if (core::session().alias(name)) core::session().close(name);
            });
        }
    }
    if (id != 0) a->seek(engine::Value::integer(id), QStringLiteral("Id"));
    return name;
}

} // namespace ui

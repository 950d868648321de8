/*
 * Gives an editor its own alias over a table that is already open, and uses such aliases to mark
 * dependent rows deleted. The alias name is built from table and owner, so a repeated call finds
 * the same alias again instead of opening another. `markRowsOf` first collects the ids, then moves
 * the work area to each row through `openWorkArea`.
 */
#include "ui/forms/workarea.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

#include <QObject>
#include <QPointer>

#include <limits>

namespace ui {

QString workAreaName(const QString& table, const QObject* owner)
{
    // Owners without an object name share one alias per table: "List" gives "List_edit", while an
    // owner named "Card" gives "List_Card".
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
            // Connected only when the alias is opened, so reuse adds no second handler. The name
            // is captured by value because the owner is already being destroyed when this runs.
            QObject::connect(owner, &QObject::destroyed, [name] {
                if (core::session().alias(name)) core::session().close(name);
            });
        }
    }
    // With id 0 a reused alias stays on its present row.
    if (id != 0) a->seek(engine::Value::integer(id), QStringLiteral("Id"));
    return name;
}

int markRowsOf(const QString& table, const QString& column, qint64 id, QObject* owner)
{
    engine::Session& s = core::session();
    engine::Alias* base = s.alias(table.trimmed());
    if (!base || id == 0 || !base->schema().find(column)) return 0;
    const QString stored = base->container()->storageName(base->tableName());
    QVector<qint64> ids;
    {
        engine::Session::SelectGuard guard(s);
        const QString next =
            QStringLiteral("SELECT min(\"Id\") FROM %1 WHERE _deleted = 0 AND \"%2\" = ? AND \"Id\" > ?").arg(stored, column);
        // Each pass asks for the smallest Id above the last one: rows 3, 7 and 9 come back in that
        // order, then a null ends the loop.
        for (qint64 after = std::numeric_limits<qint64>::min();;) {
            bool ok = false;
            const engine::Value v = s.scalar(next, {engine::Value::integer(id), engine::Value::integer(after)}, &ok);
            if (!ok || v.isNull()) break;
            after = v.toInt();
            ids.append(after);
        }
    }
    int marked = 0;
    for (const qint64 row : ids) {
        const QString name = openWorkArea(table, owner, row);
        engine::Alias* a = name.isEmpty() ? nullptr : s.alias(name);
        // The seek may have missed, so the Id is compared before deleting; otherwise a different
        // row could be marked.
        if (!a || a->eof() || a->field(QStringLiteral("Id")).toInt() != row) continue;
        if (a->deleteRow() && core::UpdateRecord(*a)) ++marked;
    }
    return marked;
}

} // namespace ui

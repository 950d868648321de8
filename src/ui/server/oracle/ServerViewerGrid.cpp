/*
 * Overrides the grid's column building so that the list's own condition replaces whatever the
 * caller passed, keeping only the row id to stand on.
 */
#include "ui/server/oracle/ServerViewerGrid.h"

#include "core/DataAccess.h"

namespace ui::oracle {

ServerViewerGrid::ServerViewerGrid(QWidget* parent, const QString& name) : ogrid(parent, name) {}

bool ServerViewerGrid::CreateColumn(const QString&, qint64 Id, const QVector<engine::Value>&)
{
    const QString view = NameView.trimmed();
    // Without a view name there is nothing to query, which counts as success.
    if (view.isEmpty()) return true;
    BoundCondition condition;
    if (ListCondition && !ListCondition(&condition)) return false;
    // Recorded before the query is sent, so the text is available even when the query fails.
    lastStatement_ = core::buildSelect(QStringLiteral("*"), QStringLiteral("!") + view, condition.sql,
                                       QString(), view, QString())
                         .sql;
    return ogrid::CreateColumn(condition.sql, Id, condition.params);
}

} // namespace ui::oracle

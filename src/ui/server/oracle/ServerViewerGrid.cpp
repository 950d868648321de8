#include "ui/server/oracle/ServerViewerGrid.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Ids.h"
#include "core/server/ServerCommands.h"
#include "core/startup/OtherProperties.h"
#include "engine/Alias.h"
#include "engine/Session.h"

namespace ui::oracle {

using engine::Value;

namespace {

// The condition under which the server grid builds the columns over a result without rows: the
// rows themselves come from the list's bound query.
const QString kNoRows = QStringLiteral("1 = 0");

} // namespace

ServerViewerGrid::ServerViewerGrid(QWidget* parent, const QString& name) : ogrid(parent, name) {}

bool ServerViewerGrid::CreateColumn(const QString&, qint64 Id)
{
    const QString view = NameView.trimmed();
    if (view.isEmpty()) return true;
    BoundCondition condition;
    if (ListCondition && !ListCondition(&condition)) return false;
    QString sql = QStringLiteral("SELECT * FROM ") + core::withOwner(QStringLiteral("!") + view);
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition.sql;
    lastStatement_ = sql;
    core::ServerResult rows;
    if (!core::serverRows(sql, condition.params, &rows)) return false; // logged; the grid as it was

    engine::Session& s = core::session();
    const QHash<qint64, qint64> kept = KeepMarks && sameViewName(RecordSource(), view) ? marks() : QHash<qint64, qint64>();
    if (!ogrid::CreateColumn(kNoRows, 0)) return false;
    engine::Alias* a = s.alias(view);
    if (!a) return false;

    // The rows in the cursor's column order, date-times as dates, every row unmarked.
    const engine::Schema& schema = a->schema();
    QVector<int> from(schema.size(), -1);
    QVector<bool> toDate(schema.size(), false);
    for (int i = 0; i < schema.size(); ++i) {
        for (int j = 0; j < rows.columns.size(); ++j)
            if (rows.columns.at(j).name.compare(schema.at(i).name, Qt::CaseInsensitive) == 0) {
                from[i] = j;
                break;
            }
        toDate[i] = schema.at(i).type == engine::FieldType::Date;
    }
    const int mark = schema.indexOf(core::kGridForeColor);
    QVector<QVector<Value>> values;
    values.reserve(rows.rows.size());
    for (const QVector<Value>& row : rows.rows) {
        QVector<Value> v(schema.size());
        for (int i = 0; i < schema.size(); ++i) {
            if (from[i] < 0) continue;
            const Value& x = row.at(from[i]);
            v[i] = toDate[i] && x.kind() == Value::Kind::DateTime ? Value::date(x.toDate()) : x;
        }
        if (mark >= 0 && from[mark] < 0) v[mark] = Value::integer(core::kGridForeColorWhite);
        values.append(std::move(v));
    }
    if (!values.isEmpty() && !a->appendRows(values)) return false;
    registerMissingFilterRows();
    s.bump();
    a->refresh();
    if (!kept.isEmpty()) restoreMarks(kept);
    bool found = false;
    if (Id != 0 && a->has(QStringLiteral("Id")))
        found = a->locate(QStringLiteral("Id = ?"), {Value::integer(Id)}) && a->found();
    if (!found) a->goTop();
    aliasModel()->reload();
    syncToAlias();
    return true;
}

void ServerViewerGrid::registerMissingFilterRows()
{
    engine::Session& s = core::session();
    engine::Alias* fv = s.alias(core::kFilterView);
    engine::Alias* cursor = s.alias(NameView.trimmed());
    if (!fv || !cursor) return;
    engine::Session::SelectGuard guard(s);
    const QString view = NameView.trimmed();
    for (const ViewColumn& c : viewColumns()) {
        if (fv->locate(QStringLiteral("upper(trim(\"view\")) = upper(?) AND upper(trim(\"field\")) = upper(?)"),
                       {Value::text(view), Value::text(c.name)}) &&
            fv->found())
            continue;
        QString type = QStringLiteral("C");
        if (const engine::Field* f = cursor->schema().find(c.name)) type = QString(QChar(engine::letterOf(f->type)));
        fv->append({{QStringLiteral("view"), Value::text(view)},
                    {QStringLiteral("field"), Value::text(c.name)},
                    {QStringLiteral("caption"), Value::text(c.captionNull ? QStringLiteral("*") : c.caption)},
                    {QStringLiteral("type"), Value::text(type)},
                    {QStringLiteral("orders"), Value::integer(c.orders)},
                    {QStringLiteral("visible"), Value::integer(c.visible)}});
        core::UpdateRecord(fv->name());
    }
}

} // namespace ui::oracle

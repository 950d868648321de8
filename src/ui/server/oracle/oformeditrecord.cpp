/*
 * Loads rows of one server table into a row-buffered local cursor for editing. The Init taking a
 * single value turns it into a condition with bound parameters and hands it to the other Init,
 * which builds the SELECT and has rowsIntoCursor fill the cursor named after the table. A step
 * that fails ends the chain with false. The button container made in the constructor is given that
 * same name as its alias, and it also answers the closing question.
 */
#include "ui/server/oracle/oformeditrecord.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/server/ServerCommands.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "ui/server/oracle/okcancel.h"

namespace ui::oracle {

namespace {

// The rows of a server query as a buffered cursor, as the data-access select makes them:
// date-time columns as dates, the mark column added, one row's change pending until saved.
bool rowsIntoCursor(const QString& sql, const QVector<engine::Value>& params, const QString& name)
{
    core::ServerResult r;
    if (!core::serverRows(sql, params, &r)) return false;
    engine::Session& s = core::session();
    auto guard = s.guard();
    engine::Schema schema;
    QVector<bool> toDate;
    for (int i = 0; i < r.columns.size(); ++i) {
        engine::Field f = r.columns.at(i);
        // The first row's value decides whether a column holds date-times; with no rows only the
        // declared type is left to go by.
        const bool dt = r.rows.isEmpty() ? f.type == engine::FieldType::DateTime
                                         : r.rows.first().value(i).kind() == engine::Value::Kind::DateTime;
        if (dt) f = engine::Field::make(f.name, engine::FieldType::Date);
        // Columns are opened to nulls whatever the server declared, so that a null value can be
        // stored.
        f.nullable = true;
        schema.append(f);
        toDate << dt;
    }
    const bool hasMark = schema.indexOf(core::kGridForeColor) >= 0;
    // Appended last, so its index equals the number of server columns; the fill below relies on
    // that.
    if (!hasMark) schema.append(engine::Field::make(core::kGridForeColor, engine::FieldType::Integer));
    engine::Alias* c = s.createCursor(name, schema);
    if (!c) {
        core::SQLError(sql, s.lastError());
        return false;
    }
    QVector<QVector<engine::Value>> rows;
    rows.reserve(r.rows.size());
    for (const QVector<engine::Value>& row : r.rows) {
        QVector<engine::Value> values(schema.size());
        for (int i = 0; i < r.columns.size(); ++i) {
            const engine::Value& v = row.at(i);
            values[i] = toDate.at(i) && !v.isNull() ? engine::Value::date(v.toDate()) : v;
        }
        if (!hasMark) values[r.columns.size()] = engine::Value::integer(core::kGridForeColorWhite);
        rows.append(std::move(values));
    }
    if (!rows.isEmpty() && !c->appendRows(rows)) {
        // The text is taken before the close, since `c` points to the alias being closed.
        const QString error = c->lastError();
        s.close(name);
        core::SQLError(sql, error);
        return false;
    }
    // Set after the fill, so that buffering applies to edits and not to the loaded rows.
    c->setBuffering(engine::Buffering::OptimisticRow);
    c->goTop();
    return true;
}

} // namespace

oformeditrecord::oformeditrecord(const QString& name, const QString& nameTable, QWidget* parent)
    : oform(name, parent), NameTable(nameTable)
{
    okcancel_ = new okcancel(this, nameTable, QStringLiteral("OkCancel"));
    okcancel_->Alias = NameTable.trimmed();
}

bool oformeditrecord::Init(const engine::Value& ltWhere)
{
    // Init(7) becomes "Id = ?" with 7 bound.
    if (ltWhere.isNumber()) return Init(QStringLiteral("Id = ?"), {engine::Value::integer(ltWhere.toInt())});
    const QString text = ltWhere.isNull() ? QString() : ltWhere.toString().trimmed();
    if (text.isEmpty()) return Init(QString(), {});
    // A condition text: columns, operators and literals only; its literals are bound.
    core::StoredCondition c;
    QString error;
    QString sql;
    QVector<engine::Value> params;
    // Turns a column name of the condition into SQL: "k.Name" loses its prefix and Name is quoted;
    // anything but a plain identifier gives an empty string.
    const auto name = [](const QString& n) {
        QString plain = n.trimmed();
        if (const int dot = plain.lastIndexOf(QLatin1Char('.')); dot >= 0) plain = plain.mid(dot + 1);
        return core::isPlainIdentifier(plain) ? core::quoteServerName(plain, core::serverKind()) : QString();
    };
    if (!core::parseStoredCondition(text, &c, &error) || !core::storedConditionSql(c, name, &sql, &params, &error)) {
        core::SQLError(text, error.isEmpty() ? core::kUnknownCondition + text : error);
        return false;
    }
    return Init(sql, params);
}

bool oformeditrecord::Init(const QString& condition, const QVector<engine::Value>& params)
{
    // The base opening runs first; a window not shown yet runs it when it is shown, with its
    // laid-out size.
    if (isVisible()) runOpeningSteps();
    const QString table = NameTable.trimmed();
    // With no table there is nothing to read, which counts as success.
    if (table.isEmpty()) return true;
    // A table name cannot be bound as a parameter and is pasted into the statement, so only a
    // plain identifier passes.
    if (!core::isPlainIdentifier(table)) {
        core::SQLError(table, core::kUnknownCondition + table);
        return false;
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(core::withOwner(QStringLiteral("!") + table));
    // The condition is pasted as it stands; values belong in `params`, in the order of its marks.
    if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condition.trimmed();
    return rowsIntoCursor(sql, params, table);
}

bool oformeditrecord::confirmClose() { return okcancel_->confirmCancel(); }

} // namespace ui::oracle

/*
 * Sends statements to the connected server and turns what comes back into rows in memory or into
 * session cursors. serverRows is the query path: serverSelectInto puts its rows into a cursor, and
 * SQLExecMy picks between that path and a plain execute by whether an alias was given. The view
 * builder checks the stored metadata against the server's column list and assembles the statement
 * from quoted names, checked literals and parsed conditions. Helpers that hand back a reason or a
 * bare false leave the logging to their caller; the others log through SQLError themselves.
 */
#include "core/server/ServerCommands.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"

#include <QRegularExpression>

namespace core {

using engine::Field;
using engine::Value;

namespace {

const QString kNotAdmin = QStringLiteral("Только для администратора");

// The log-on keeps pcOwner with a trailing dot, ready to stand before a table name. This gives the
// bare name: "SCOTT." becomes "SCOTT", and an empty owner (MySQL) stays empty.
QString ownerName()
{
    QString o = globals().pcOwner.trimmed();
    if (o.endsWith(QLatin1Char('.'))) o.chop(1);
    return o.trimmed();
}

} // namespace

// plOwner is set at log-on and serverDisconnect does not reset it, so the connection has to be
// tested as well.
bool serverAdmin()
{
    return globals().plOwner && connectedServer() != nullptr;
}

// An empty name fails because the first class needs one character. A dot fails too, so a qualified
// name has to be split before it is tested.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// A quote character inside the name is doubled so that it cannot end the name: a"b becomes "a""b".
// The letter case is kept, and a quoted name is case-sensitive on Oracle, so callers there must
// upper-case it first.
QString quoteServerName(const QString& name, ServerKind kind)
{
    if (kind == ServerKind::MySQL)
        return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Does not log: the caller reads the session's error when this returns false.
bool serverResultCursor(const ServerResult& result, const QString& name)
{
    engine::Session& s = session();
    engine::Schema schema;
    for (Field f : result.columns.fields()) {
        // Every column is made nullable, whatever its description says, so that a NULL in a row
        // can be stored.
        f.nullable = true;
        schema.append(f);
    }
    engine::Alias* c = s.createCursor(name, schema);
    if (!c) return false;
    // An empty result skips the append and still gives an open cursor with its columns. When the
    // append fails the new cursor is closed, so no half-filled one stays behind under that name.
    if (!result.rows.isEmpty() && !c->appendRows(result.rows)) {
        s.close(name);
        return false;
    }
    c->goTop();
    return true;
}

// Both failures, no connection and a refused query, are logged here, so callers only pass the
// false on and must not log again.
bool serverRows(const QString& sql, const QVector<Value>& params, ServerResult* out)
{
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(sql, kNoServerConnection);
        return false;
    }
    if (!b->query(sql, params, out)) {
        SQLError(sql, b->lastError());
        return false;
    }
    return true;
}

bool serverSelectInto(const QString& sql, const QVector<Value>& params, const QString& cursor)
{
    ServerResult r;
    if (!serverRows(sql, params, &r)) return false;
    auto guard = session().guard();
    // This failure arises in the session and not on the server, so the session's error text is the
    // one to log.
    if (!serverResultCursor(r, cursor)) {
        SQLError(sql, session().lastError());
        return false;
    }
    return true;
}

// An alias of blanks counts as none: the statement is then executed and no result set is fetched.
// With an alias the logging is left to serverSelectInto.
bool SQLExecMy(const QString& sql, const QVector<Value>& params, const QString& alias)
{
    ServerBackend* b = connectedServer();
    if (!b) {
        SQLError(sql, kNoServerConnection);
        return false;
    }
    if (alias.trimmed().isEmpty()) {
        if (b->execute(sql, params)) return true;
        SQLError(sql, b->lastError());
        return false;
    }
    return serverSelectInto(sql, params, alias.trimmed());
}

bool SQLExecMy(const QString& ltcSQLCommand, const QString& ltcAlias)
{
    return SQLExecMy(ltcSQLCommand, {}, ltcAlias);
}

bool SQLSavePoint(const QString& ltcNamePoint)
{
    // The statement text is put together before the check so that the log shows what was refused;
    // " sp1 " gives "Savepoint SP1". The name is part of the statement's text and not a bound
    // value, which is why it must be a plain identifier.
    const QString name = ltcNamePoint.trimmed().toUpper();
    const QString sql = QStringLiteral("Savepoint ") + name;
    if (!isPlainIdentifier(name)) {
        SQLError(sql, QStringLiteral("Недопустимое имя точки сохранения"));
        return false;
    }
    return SQLExecMy(sql);
}

// The map is cleared first, so a failed query leaves it empty. Oracle lists the columns of the
// log-on's owner, bound in upper case; the other branch asks for the connection's current database
// and binds nothing.
bool readServerCatalogue(ServerCatalogue* out)
{
    out->clear();
    ServerResult r;
    const bool oracle = serverKind() == ServerKind::Oracle;
    const QString sql = oracle ? QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = ?")
                               : QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                                "WHERE TABLE_SCHEMA = DATABASE()");
    if (!serverRows(sql, oracle ? QVector<Value>{Value::text(ownerName().toUpper())} : QVector<Value>{}, &r))
        return false;
    for (const QVector<Value>& row : r.rows) {
        const QString table = row.value(0).toString().trimmed();
        const QString column = row.value(1).toString().trimmed();
        // The entry is made by the first row of a table and filled by the following ones. Table
        // Orders with column Id ends up as ORDERS -> {"\x01": Orders, ID: Id}.
        QHash<QString, QString>& t = (*out)[table.toUpper()];
        t.insert(QStringLiteral("\x01"), table); // the table's own spelling
        t.insert(column.toUpper(), column);
    }
    return true;
}

// The FROM list is worked through first because it fills the maps that column() reads; the fields,
// the condition and the order all depend on them. *sql is written only at the very end, so a
// failure leaves it as it was. `error` may be null, `sql` may not.
bool buildCreateView(const ViewMeta& view, ServerKind kind, const QString& owner, const ServerCatalogue& catalogue,
                     QString* sql, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString viewName = view.name.trimmed();
    if (!isPlainIdentifier(viewName)) return fail(QStringLiteral("Недопустимое имя представления: ") + viewName);
    const bool oracle = kind == ServerKind::Oracle;
    if (oracle && !owner.isEmpty() && !isPlainIdentifier(owner))
        return fail(QStringLiteral("Недопустимое имя владельца: ") + owner);
    // Oracle stores unquoted names in upper case and matches quoted ones exactly, so names are
    // upper-cased there before quoting. Other kinds keep the spelling they are given.
    auto q = [&](const QString& n) { return quoteServerName(oracle ? n.toUpper() : n, kind); };
    const QString prefix = oracle && !owner.isEmpty() ? q(owner) + QLatin1Char('.') : QString();

    // FROM: a comma list of tables, each with an optional alias.
    QHash<QString, QString> tableOf; // alias or table (upper) -> table (upper)
    QStringList froms;
    // Accepts "Orders", "!Orders o" and "Orders as o"; the first capture is the table and the
    // second the alias. The leading "!" is dropped.
    static const QRegularExpression fromItem(
        QStringLiteral("^\\s*!?([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(?:[Aa][Ss]\\s+)?([A-Za-z_][A-Za-z0-9_]*))?\\s*$"));
    const QStringList items = view.froms.split(QLatin1Char(','));
    for (const QString& item : items) {
        const QRegularExpressionMatch m = fromItem.match(item);
        if (!m.hasMatch()) return fail(QStringLiteral("Недопустимое перечисление таблиц: ") + item.trimmed());
        const QString table = m.captured(1).toUpper();
        if (!catalogue.contains(table)) return fail(QStringLiteral("Нет такой таблицы: ") + m.captured(1));
        const QString spelled = catalogue.value(table).value(QStringLiteral("\x01"), m.captured(1));
        QString text = prefix + q(spelled);
        if (!m.captured(2).isEmpty()) {
            text += QLatin1Char(' ') + q(m.captured(2));
            // Once a table has an alias, SQL no longer knows it by its own name, so only the alias
            // is registered. With "Orders o" the map holds O -> ORDERS, and a reference to
            // Orders.Id is refused.
            tableOf.insert(m.captured(2).toUpper(), table);
        } else {
            tableOf.insert(table, table);
        }
        froms << text;
    }
    QHash<QString, QString> spelledAlias; // upper -> as written
    // Every item matched in the loop above, so the captures can be used without another test. The
    // spelling is kept because a quoted reference has to repeat the alias just as FROM wrote it.
    for (const QString& item : items) {
        const QRegularExpressionMatch m = fromItem.match(item);
        const QString a = m.captured(2).isEmpty() ? catalogue.value(m.captured(1).toUpper()).value("\x01")
                                                  : m.captured(2);
        spelledAlias.insert(a.toUpper(), a);
    }
    // A column reference: checked against the tables of FROM, quoted in the server's spelling.
    auto column = [&](const QString& ref) -> QString {
        const QStringList parts = ref.split(QLatin1Char('.'));
        // With "Orders o" in FROM and a server column Id, "O.ID" becomes `o`.`Id` on MySQL and
        // "O"."ID" on Oracle. An empty result means the reference did not pass.
        if (parts.size() == 2) {
            const QString a = parts.at(0).toUpper();
            if (!tableOf.contains(a)) return QString();
            const QHash<QString, QString>& cols = catalogue.value(tableOf.value(a));
            if (!cols.contains(parts.at(1).toUpper())) return QString();
            return q(spelledAlias.value(a, parts.at(0))) + QLatin1Char('.') + q(cols.value(parts.at(1).toUpper()));
        }
        if (parts.size() != 1) return QString();
        QString found;
        // The search goes on after the first hit, since a bare name must belong to exactly one
        // table of FROM. The hash has no fixed order, but a second hit refuses the name anyway, so
        // the result does not depend on it.
        for (auto it = tableOf.cbegin(); it != tableOf.cend(); ++it) {
            const QHash<QString, QString>& cols = catalogue.value(it.value());
            if (!cols.contains(ref.toUpper())) continue;
            if (!found.isEmpty()) return QString(); // ambiguous
            found = q(spelledAlias.value(it.key())) + QLatin1Char('.') + q(cols.value(ref.toUpper()));
        }
        return found;
    };

    if (view.columns.isEmpty()) return fail(QStringLiteral("У представления нет полей"));
    QStringList names, selects;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // A literal column: no quote, closing bracket or backslash inside (a backslash would escape
    // the closing quote on MariaDB).
    static const QRegularExpression bracketText(QStringLiteral("^\\[([^\\]'\\\\]*)\\]$"));
    // Each pass adds one entry to `names` and one to `selects`, or fails; the two lists must stay
    // in step because the view matches them by position.
    for (const ViewColumnMeta& c : view.columns) {
        const QString n = c.name.trimmed();
        if (!isPlainIdentifier(n)) return fail(QStringLiteral("Недопустимое имя поля: ") + n);
        names << q(n);
        const QString f = c.fields.trimmed();
        // A field is a literal in brackets, a number or a column reference, tried in that order.
        // "[abc]" becomes 'abc', "[]" an empty literal, and -2.5 goes in as it stands; ".5" is no
        // number here and fails as a column.
        QRegularExpressionMatch lit = bracketText.match(f);
        if (lit.hasMatch()) {
            selects << QLatin1Char('\'') + lit.captured(1) + QLatin1Char('\'');
        } else if (number.match(f).hasMatch()) {
            selects << f;
        } else {
            const QString col = column(f);
            if (col.isEmpty()) return fail(QStringLiteral("Неизвестное поле: ") + f);
            selects << col;
        }
    }
    const QString distinct = view.distinctive.trimmed();
    // The stored word is only compared; the statement gets its own DISTINCT further down.
    if (!distinct.isEmpty() && distinct.compare(QLatin1String("Distinct"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("Недопустимое слово перед полями: ") + distinct);

    QString where;
    if (!view.wheres.trimmed().isEmpty()) {
        StoredCondition cond;
        QString why;
        if (!parseStoredCondition(view.wheres, &cond, &why, true))
            return fail(QStringLiteral("Недопустимое условие: ") + view.wheres.trimmed() + QStringLiteral(" (") + why +
                        QLatin1Char(')'));
        // column() is handed over as the resolver, so fields in the condition can follow the same
        // rules as those of the select list.
        if (!storedConditionSql(cond, column, &where, nullptr, &why)) return fail(why);
    }
    QStringList orders;
    // An item is a name, a qualified name or a position, with an optional direction: "o.Name desc"
    // splits into "o.Name" and "desc".
    static const QRegularExpression orderItem(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?|[0-9]+)(?:\\s+(asc|desc))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!view.orders.trimmed().isEmpty()) {
        for (const QString& item : view.orders.split(QLatin1Char(','))) {
            const QRegularExpressionMatch m = orderItem.match(item);
            if (!m.hasMatch()) return fail(QStringLiteral("Недопустимый порядок: ") + item.trimmed());
            QString ref = m.captured(1);
            QString text;
            if (ref.at(0).isDigit()) {
                text = ref;
            } else {
                text = column(ref);
                if (text.isEmpty()) {
                    for (const ViewColumnMeta& c : view.columns)
                        if (c.name.trimmed().compare(ref, Qt::CaseInsensitive) == 0) text = q(c.name.trimmed());
                }
                if (text.isEmpty()) return fail(QStringLiteral("Неизвестное поле порядка: ") + ref);
            }
            if (!m.captured(2).isEmpty()) text += QLatin1Char(' ') + m.captured(2).toUpper();
            orders << text;
        }
    }
    // FORCE lets Oracle create the view even when its base tables are missing or not accessible.
    // OR REPLACE lets the command run again over an existing view.
    const QString head = oracle ? QStringLiteral("CREATE OR REPLACE FORCE VIEW ") : QStringLiteral("CREATE OR REPLACE VIEW ");
    QStringList lines;
    // The names stand in a list after the view's name because a literal in the select list has
    // none of its own. View V with field A over o.Id gives, on MySQL, CREATE OR REPLACE VIEW `V`
    // (`A`), then As Select `o`.`Id`, then From `Orders` `o`.
    lines << head + prefix + q(viewName) + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    lines << QStringLiteral("As Select ") + (distinct.isEmpty() ? QString() : QStringLiteral("DISTINCT ")) +
                 selects.join(QLatin1Char(','));
    lines << QStringLiteral("From ") + froms.join(QStringLiteral(", "));
    if (!where.isEmpty()) lines << QStringLiteral(" Where ") + where;
    if (!orders.isEmpty()) lines << QStringLiteral("Order By ") + orders.join(QStringLiteral(", "));
    *sql = lines.join(QLatin1Char('\n'));
    return true;
}

// Zero is returned for a refusal, for a failed read and for a name that is not in ListView; the
// last of these logs nothing.
int SQLCreateView(const QString& ltcNameView)
{
    const QString wanted = ltcNameView.trimmed().toUpper();
    const QString what = QStringLiteral("SQLCreateView(") + ltcNameView.trimmed() + QLatin1Char(')');
    if (!serverAdmin()) {
        SQLError(what, kNotAdmin);
        return 0;
    }
    ServerResult views, fields;
    // The field rows come sorted by Orders and are later picked out in that sequence, which fixes
    // the order of the view's columns. The second query is not sent when the first fails.
    if (!serverRows(QStringLiteral("SELECT Id, Name, Description, Distinctive, Froms, Wheres, Orders FROM ") +
                        withOwner(QStringLiteral("!ListView")),
                    {}, &views) ||
        !serverRows(QStringLiteral("SELECT Parent, Name, Fields FROM ") + withOwner(QStringLiteral("!ListViewField")) +
                        QStringLiteral(" ORDER BY Orders"),
                    {}, &fields))
        return 0;
    ServerCatalogue catalogue;
    if (!readServerCatalogue(&catalogue)) return 0;
    int made = 0;
    for (const QVector<Value>& v : views.rows) {
        ViewMeta meta;
        // The positions follow the SELECT list above: 0 is Id, 1 Name, 2 Description and so on to
        // 6, Orders. A change there has to be made here too.
        meta.name = v.value(1).toString().trimmed();
        if (!wanted.isEmpty() && meta.name.toUpper() != wanted) continue;
        if (wanted.isEmpty()) ui().notice(v.value(2).toString().trimmed());
        meta.distinctive = v.value(3).toString();
        meta.froms = v.value(4).toString();
        meta.wheres = v.value(5).toString();
        meta.orders = v.value(6).toString();
        for (const QVector<Value>& f : fields.rows)
            if (f.value(0).toInt() == v.value(0).toInt())
                meta.columns.append({f.value(1).toString(), f.value(2).toString()});
        QString sql, why;
        // A view that does not pass is logged under its name and skipped, so one bad row does not
        // stop the rest.
        if (!buildCreateView(meta, serverKind(), ownerName(), catalogue, &sql, &why)) {
            SQLError(QStringLiteral("CREATE VIEW ") + meta.name, why);
            continue;
        }
        // SQLExecMy logs its own refusals; such a view is just not counted.
        if (SQLExecMy(sql)) ++made;
    }
    return made;
}

} // namespace core

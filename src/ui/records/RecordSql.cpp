/*
 * Builds fragments of SQL text from the aliases open in the current session. A table name is
 * resolved through its alias's container, while handbook lookups and birth dates become
 * expressions the caller splices into a larger query.
 */
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

namespace ui {

QString shownTable(const QString& table)
{
    engine::Alias* a = core::session().alias(table);
    return a ? a->container()->viewName(a->tableName()) : QString();
}

QString storedTable(const QString& table)
{
    engine::Alias* a = core::session().alias(table);
    return a ? a->container()->storageName(a->tableName()) : QString();
}

QString handbookName(const QString& handbook, const QString& keyExpr)
{
    const QString hb = shownTable(handbook);
    // The literal '' stands in as the expression, so the caller's query keeps the same columns
    // without the handbook.
    if (hb.isEmpty()) return QStringLiteral("''");
    return QStringLiteral("coalesce((SELECT trim(h.\"Name\") FROM %1 h WHERE h.\"Id\" = %2 LIMIT 1), '')").arg(hb, keyExpr);
}

bool birthDayIsText()
{
    engine::Alias* p = core::session().alias(QStringLiteral("Person"));
    const engine::Field* f = p ? p->schema().find(QStringLiteral("BirthDay")) : nullptr;
    // A closed Person alias or a missing field gives false, which sends dottedBirthDay to its
    // dashed-date branch.
    return f && engine::isTextType(f->type);
}

QString dottedBirthDay(const QString& column)
{
    // "05031987" becomes 05.03.1987, and text of another trimmed length becomes empty.
    if (birthDayIsText())
        return QStringLiteral("CASE WHEN length(trim(coalesce(%1, ''))) = 8 THEN substr(%1, 1, 2) || '.' || "
                              "substr(%1, 3, 2) || '.' || substr(%1, 5, 4) ELSE '' END")
            .arg(column);
    // "1987-03-05" becomes 05.03.1987.
    return QStringLiteral("CASE WHEN coalesce(%1, '') = '' THEN '' ELSE substr(%1, 9, 2) || '.' || substr(%1, 6, 2) "
                          "|| '.' || substr(%1, 1, 4) END")
        .arg(column);
}

} // namespace ui

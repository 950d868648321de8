/*
 * Checks tax, bank and postal codes against one table of patterns. The overload taking an alias
 * walks that table and hands each column the alias has to the overload taking a field and a value,
 * which trims, skips blanks and matches. Both return a pointer into the static table, so the
 * caller never frees it.
 */
#include "core/Requisites.h"

#include "engine/Alias.h"

#include <QRegularExpression>

namespace core {

const QVector<RequisiteRule>& requisiteRules()
{
    static const QVector<RequisiteRule> rules{
        {QStringLiteral("Index"), QStringLiteral("[0-9]{6}"),
         QStringLiteral("Почтовый индекс должен состоять из 6 цифр")},
        {QStringLiteral("INN"), QStringLiteral("[0-9]{10}|[0-9]{12}"),
         QStringLiteral("ИНН должен состоять из 10 цифр (организация) или 12 цифр (физическое лицо)")},
        // The fifth and sixth characters of a KPP may be capital Latin letters.
        {QStringLiteral("KPP"), QStringLiteral("[0-9]{4}[0-9A-Z]{2}[0-9]{3}"),
         QStringLiteral("КПП должен состоять из 9 цифр")},
        {QStringLiteral("BIK"), QStringLiteral("[0-9]{9}"), QStringLiteral("БИК должен состоять из 9 цифр")},
        {QStringLiteral("RS"), QStringLiteral("[0-9]{20}"),
         QStringLiteral("Расчетный счет должен состоять из 20 цифр")},
    };
    return rules;
}

const RequisiteRule* brokenRequisite(const QString& field, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty()) return nullptr;
    for (const RequisiteRule& r : requisiteRules()) {
        if (r.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        // Anchoring covers the whole alternation: an INN of 11 digits fails, while unanchored it
        // would pass on its first 10.
        const QRegularExpression re(QRegularExpression::anchoredPattern(r.pattern));
        return re.match(v).hasMatch() ? nullptr : &r;
    }
    // A field without a rule counts as sound.
    return nullptr;
}

const RequisiteRule* brokenRequisite(engine::Alias& my)
{
    if (my.eof()) return nullptr;
    for (const RequisiteRule& r : requisiteRules()) {
        // A table lacking one of the columns is still checked on the others.
        if (!my.has(r.field)) continue;
        if (const RequisiteRule* broken = brokenRequisite(r.field, my.field(r.field).toString()))
            return broken;
    }
    return nullptr;
}

} // namespace core

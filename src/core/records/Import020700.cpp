/*
 * Fills the employment history with a single INSERT ... SELECT over the stored table of persons,
 * so the rows do not pass through program memory. The column list is built from what both tables
 * have, with each text cut to the target's width and each null turned into an empty value. The key
 * reservation and the insert share one transaction, and the session and the employment alias are
 * brought up to date only after the commit.
 */
#include "core/records/Import020700.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"

#include <QStringList>

namespace core::records {

namespace {

using engine::Alias;
using engine::Session;
using engine::Value;

QString storage(const Alias* a)
{
    return a->container()->storageName(a->tableName());
}

using Transaction = Session::Transaction;

} // namespace

bool Import020700()
{
    Session& s = session();
    auto guard = s.guard();
    Alias* employment = s.alias(QStringLiteral("Employment"));
    Alias* person = s.alias(QStringLiteral("Person"));
    if (!employment || !person) {
        s.setError(QStringLiteral("Таблица %1 не открыта")
                       .arg(employment ? QStringLiteral("Person") : QStringLiteral("Employment")));
        return false;
    }
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) {
        ui().notice(refusal);
        return false;
    }
    if (!employment->has(QStringLiteral("Id")) || !employment->has(QStringLiteral("IdPerson")) ||
        !person->has(QStringLiteral("Id"))) {
        s.setError(QStringLiteral("Нет поля Id или IdPerson"));
        return false;
    }
    // A pending edit of either table would otherwise be written over or mixed into the step.
    if (!UpdateRecord(*employment) || !UpdateRecord(*person)) return false;

    // The two lists grow in step: the n-th expression in `from` fills the n-th column in `to`.
    // With ?1 = 501 and three persons, the row numbers 1, 2 and 3 give the keys 501, 502 and 503.
    QStringList to{QStringLiteral("\"Id\""), QStringLiteral("\"IdPerson\"")};
    QStringList from{QStringLiteral("?1 - 1 + row_number() OVER (ORDER BY rowid)"),
                     QStringLiteral("coalesce(\"Id\", 0)")};
    for (const QString& name :
         {QStringLiteral("IdHB_Work"), QStringLiteral("Dolvn"), QStringLiteral("IdHB_School")}) {
        const engine::Field* target = employment->schema().find(name);
        // A column that is absent on either side stays out of both lists, so the statement still
        // fits tables that lack it.
        if (!target || !person->has(name)) continue;
        to << engine::quoteId(target->name);
        if (engine::isTextType(target->type))
            from << QStringLiteral("substr(rtrim(coalesce(%1, '')), 1, %2)")
                        .arg(engine::quoteId(name))
                        .arg(target->width);
        else
            from << QStringLiteral("coalesce(%1, 0)").arg(engine::quoteId(name));
    }

    Transaction tx(s);
    if (!tx.isOpen()) return false;
    bool ok = false;
    const qint64 persons =
        s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(storage(person)), {}, &ok).toInt();
    if (!ok) return false;
    // Without persons there is nothing to insert and no key to reserve, so the step counts as
    // done.
    if (persons == 0) return tx.commit();
    // The keys come from the counter NewRecord uses, so later rows never meet them; without the
    // counter table, the keys after the table's largest.
    qint64 first = reserveKeys(employment->name(), persons);
    if (first == 0) {
        first =
            s.scalar(QStringLiteral("SELECT coalesce(max(\"Id\"), 0) + 1 FROM %1").arg(storage(employment)),
                     {}, &ok)
                .toInt();
        if (!ok) return false;
    }
    // The final ordering by rowid matches the one inside row_number(), so the keys rise in the
    // order in which the rows are inserted.
    if (!s.execute(QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4 ORDER BY rowid")
                       .arg(storage(employment), to.join(QStringLiteral(", ")),
                            from.join(QStringLiteral(", ")), storage(person)),
                   {Value::integer(first)}))
        return false;
    if (!tx.commit()) return false;
    s.bump();
    employment->refresh();
    return true;
}

} // namespace core::records

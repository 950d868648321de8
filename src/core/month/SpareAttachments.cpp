/*
 * Frees attachment slots for the lifetime of one object. The constructor closes named free tables
 * one at a time until the needed number fits under SQLite's limit, noting alias, path and row; the
 * destructor walks those notes backwards to reopen them.
 */
#include "core/month/SpareAttachments.h"

#include "core/Data.h"
#include "engine/Session.h"

#include <sqlite3.h>

namespace core::month {

namespace {

// The files attached to the session's connection now.
int attachedCount()
{
    int n = 0;
    sqlite3* db = session().db();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (name != QLatin1String("main") && name != QLatin1String("temp")) ++n;
        }
    sqlite3_finalize(st);
    return n;
}

} // namespace

SpareAttachments::SpareAttachments(int needed)
{
    engine::Session& s = session();
    // A new value of -1 makes SQLite report the limit without changing it.
    const int limit = sqlite3_limit(s.db(), SQLITE_LIMIT_ATTACHED, -1);
    for (const char* name : {"OldSizeForm", "Monitor", "Path"}) {
        // Counted afresh on each pass: with a limit of 10, 9 attached and 2 needed, 11 is too
        // many.
        if (attachedCount() + needed <= limit) break;
        engine::Alias* a = s.alias(QString::fromLatin1(name));
        if (!a || !a->container() || !a->container()->isFree()) continue;
        closed_.append({a->name(), a->container()->path(), a->eof() ? 0 : a->recNo()});
        const QString n = a->name();
        s.close(n);
    }
}

SpareAttachments::~SpareAttachments()
{
    engine::Session& s = session();
    engine::Session::SelectGuard guard(s);
    // A recNo of 0 marks a table that stood at its end, so no row is sought.
    for (auto it = closed_.crbegin(); it != closed_.crend(); ++it)
        if (engine::Alias* a = s.useFree(it->path, it->alias); a && it->recNo > 0) a->go(it->recNo);
}

} // namespace core::month

/*
 * Reads a user's rights and the stored main menu from the server and works out which menu rows
 * that user gets. Security fills the cursor CurrentSecurity, currentRights turns it into a set of
 * upper-cased names, readMenuRows fetches the menu, and keptMenuRows matches the two without
 * touching the server. The cursor is the only link between Security and currentRights, so Security
 * has to run first.
 */
#include "core/server/ServerRights.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"

namespace core {

using engine::Value;

// Both dialects take three parameters in the same order: the kind, the user, the user again. The
// first user value matches rights given directly in NameGroup, the second finds the user's groups
// through NetName. Security binds in this order, so the two must change together.
QString securityStatement()
{
    const QString s = withOwner(QStringLiteral("!Security")), g = withOwner(QStringLiteral("!ListUserGroup")),
                  ug = withOwner(QStringLiteral("!UserGroup")), u = withOwner(QStringLiteral("!ListUser"));
    // The (+) would keep groups without members, but U.Id = UG.IdListUser drops them again, so
    // both dialects select the same rights.
    if (serverKind() == ServerKind::Oracle)
        return QStringLiteral("SELECT S.* FROM %1 S WHERE UPPER(TRIM(S.Type)) = UPPER(TRIM(?)) AND "
                              "(UPPER(TRIM(S.NameGroup)) = UPPER(TRIM(?)) OR UPPER(TRIM(S.NameGroup)) IN "
                              "(SELECT DISTINCT UPPER(TRIM(G.Name)) FROM %2 G, %3 UG, %4 U WHERE "
                              "UG.IdListUserGroup(+) = G.Id AND U.Id = UG.IdListUser AND "
                              "UPPER(TRIM(U.NetName)) = UPPER(TRIM(?))))")
            .arg(s, g, ug, u);
    return QStringLiteral("SELECT S.* FROM %1 S WHERE UPPER(TRIM(S.Type)) = UPPER(TRIM(?)) AND "
                          "(UPPER(TRIM(S.NameGroup)) = UPPER(TRIM(?)) OR UPPER(TRIM(S.NameGroup)) IN "
                          "(SELECT DISTINCT UPPER(TRIM(G.Name)) FROM %2 G JOIN %3 UG ON UG.IdListUserGroup = G.Id "
                          "JOIN %4 U ON U.Id = UG.IdListUser WHERE UPPER(TRIM(U.NetName)) = UPPER(TRIM(?))))")
        .arg(s, g, ug, u);
}

bool Security(const QString& ltcType, const QString& ltcNameUser)
{
    const QString user = ltcNameUser.trimmed().isEmpty() ? globals().pcNameUser.trimmed() : ltcNameUser.trimmed();
    return serverSelectInto(securityStatement(), {Value::text(ltcType), Value::text(user), Value::text(user)},
                            QStringLiteral("CurrentSecurity"));
}

QSet<QString> currentRights()
{
    QSet<QString> out;
    engine::Session& s = session();
    engine::Alias* c = s.alias(QStringLiteral("CurrentSecurity"));
    // A missing cursor or Name column gives an empty set, which looks the same as a user without
    // rights.
    if (!c || !c->has(QStringLiteral("Name"))) return out;
    auto guard = s.guard();
    for (c->goTop(); !c->eof(); c->skip())
        out.insert(c->field(QStringLiteral("Name")).toString().trimmed().toUpper());
    return out;
}

bool readMenuRows(QVector<MenuRow>* rows)
{
    rows->clear();
    ServerResult r;
    // SEPARATOR is a reserved word of MariaDB.
    const QString separator =
        serverKind() == ServerKind::MySQL ? QStringLiteral("`Separator`") : QStringLiteral("Separator");
    // The column order is tied to the indexes 0 to 11 read below.
    if (!serverRows(QStringLiteral("SELECT Name, Prompt, LevelName, ItemNum, KeyName, KeyLabel, Command, Popup, "
                                   "SkipFor, ResName, %1, FullAccess FROM ")
                            .arg(separator) +
                        withOwner(QStringLiteral("!TopLevelMenu")),
                    {}, &r))
        return false;
    for (const QVector<Value>& v : r.rows) {
        auto t = [&](int i) { return v.value(i).isNull() ? QString() : v.value(i).toString().trimmed(); };
        MenuRow m;
        m.name = t(0);
        m.prompt = t(1);
        m.levelName = t(2);
        m.itemNum = int(v.value(3).toInt());
        m.keyName = t(4);
        m.keyLabel = t(5);
        m.command = t(6);
        m.popup = t(7);
        m.skipFor = t(8);
        m.resName = t(9);
        m.separator = t(10);
        m.fullAccess = t(11);
        rows->append(m);
    }
    return true;
}

QVector<MenuRow> keptMenuRows(const QVector<MenuRow>& rows, const QSet<QString>& rights, bool owner, bool rightsRead)
{
    QVector<MenuRow> out;
    for (const MenuRow& m : rows) {
        const bool full = m.fullAccess == QLatin1String("1");
        // With rights {"FILE"}, a row "File" with fullAccess "0" stays and "Edit" goes, while
        // "Edit" with "1" stays even when rightsRead is false.
        if (full || owner || (rightsRead && rights.contains(m.name.toUpper()))) out.append(m);
    }
    return out;
}

} // namespace core

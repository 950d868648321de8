/*
 * Fills the font list cursor and keeps the user's row of the server table Tools. Tools runs at
 * log-on and loads the menu font into the globals, creating the row when it finds none. The form
 * and console side goes through readToolsRow first, since both writes find their row by the id it
 * returns.
 */
#include "core/server/ServerSettings.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"

#include <algorithm>

namespace core {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// Trimmed and upper-cased on both sides, so " ivan" finds a row stored as "IVAN".
const QString kUserMatch = QStringLiteral(" WHERE UPPER(TRIM(NAMEUSER)) = UPPER(TRIM(?))");

QString userName()
{
    return globals().pcNameUser.trimmed();
}

} // namespace

bool Customer(const QStringList& fonts)
{
    engine::Session& s = session();
    auto guard = s.guard();
    engine::Schema schema;
    schema.append(Field::make(QStringLiteral("Name"), FieldType::Character, 30));
    engine::Alias* c = s.createCursor(QStringLiteral("FontName"), schema);
    if (!c) return false;
    QStringList names;
    for (const QString& f : fonts)
        if (!f.trimmed().isEmpty()) names << f.trimmed().left(30);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Runs after the cut to 30 characters, so long names that share their first 30 become one
    // entry. The comparison is exact: names differing only in case both stay.
    names.removeDuplicates();
    QVector<QVector<Value>> rows;
    for (const QString& n : names)
        rows.append({Value::text(n)});
    if (!rows.isEmpty() && !c->appendRows(rows)) return false;
    c->goTop();
    return true;
}

bool Tools()
{
    Globals& g = globals();
    // Set before the query, so a failed read still leaves a usable menu font. On a first log-on
    // these values last for the session, and the size 11 stored below shows from the next start.
    g.pcFontNameMenu = QStringLiteral("Arial");
    g.pnFontSizeMenu = 10;
    g.pcFontStyleMenu = QStringLiteral("B");
    ServerResult r;
    if (!serverRows(QStringLiteral("SELECT MNameFont, MSizeFont, MStyleFont FROM ") + withOwner(QStringLiteral("!Tools")) +
                        kUserMatch,
                    {Value::text(userName())}, &r))
        return false;
    if (!r.rows.isEmpty()) {
        const QVector<Value>& row = r.rows.first();
        g.pcFontNameMenu = row.value(0).toString().trimmed();
        g.pnFontSizeMenu = row.value(1).toDouble();
        g.pcFontStyleMenu = row.value(2).toString().trimmed();
        return true;
    }
    // The first log-on: the row for the next start.
    return SQLInsert(QStringLiteral("Tools"), QStringLiteral("NAMEUSER, MNameFont, MSizeFont, MStyleFont"),
                     engine::quoteText(userName()) + QStringLiteral(", 'Arial', 11, 'B'")) > 0;
}

bool readToolsRow(ToolsRow* row)
{
    ServerResult r;
    // ORDER BY Id makes the choice steady: should a user have several rows, the one with the
    // lowest Id is read, and so written, each time. On false the caller's row is left untouched.
    if (!serverRows(QStringLiteral("SELECT Id, MNameFont, MSizeFont, MStyleFont, Programmer FROM ") +
                        withOwner(QStringLiteral("!Tools")) + kUserMatch + QStringLiteral(" ORDER BY Id"),
                    {Value::text(userName())}, &r) ||
        r.rows.isEmpty())
        return false;
    const QVector<Value>& v = r.rows.first();
    row->id = v.value(0).toInt();
    row->nameFont = v.value(1).toString().trimmed();
    row->sizeFont = v.value(2).toDouble();
    row->styleFont = v.value(3).toString().trimmed();
    // Not trimmed, unlike the font fields, so leading and trailing blanks of the text survive a
    // read and a write.
    row->programmer = v.value(4).isNull() ? QString() : v.value(4).toString();
    return true;
}

bool writeToolsFont(const ToolsRow& row)
{
    return SQLExecMy(QStringLiteral("UPDATE ") + withOwner(QStringLiteral("!Tools")) +
                         QStringLiteral(" SET MNameFont = ?, MSizeFont = ?, MStyleFont = ? WHERE Id = ?"),
                     {Value::text(row.nameFont), Value::number(row.sizeFont), Value::text(row.styleFont),
                      Value::integer(row.id)},
                     QString());
}

// Sets Programmer alone, as writeToolsFont sets only the font columns, so saving one from an older
// ToolsRow does not overwrite the other.
bool writeToolsProgrammer(const ToolsRow& row)
{
    return SQLExecMy(QStringLiteral("UPDATE ") + withOwner(QStringLiteral("!Tools")) +
                         QStringLiteral(" SET Programmer = ? WHERE Id = ?"),
                     {Value::text(row.programmer), Value::integer(row.id)}, QString());
}

} // namespace core

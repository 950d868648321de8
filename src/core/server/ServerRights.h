#pragma once
// The user's rights on the server and the rows of the stored main menu they let through.
#include <QSet>
#include <QString>
#include <QVector>

namespace core {

// Reads the rights of one kind (`ltcType`, e.g. "Menu") given to the user (`pcNameUser` when
// empty) by name or through one of the user's groups into the cursor `CurrentSecurity`; the
// user name and the kind are bound. False when the query failed (logged).
bool Security(const QString& ltcType, const QString& ltcNameUser = QString());
// The statement Security sends for the server kind in use (for the Oracle dialect as well).
QString securityStatement();
// The upper-cased, trimmed `Name` values of `CurrentSecurity`.
QSet<QString> currentRights();

// One row of `TopLevelMenu`, texts trimmed, null read as empty.
struct MenuRow
{
    QString name, prompt, levelName, keyName, keyLabel, command, popup, skipFor, resName, separator, fullAccess;
    int itemNum = 0;
    bool isPad() const { return levelName.compare(QLatin1String("_MSYSMENU"), Qt::CaseInsensitive) == 0; }
};
// Every row of `TopLevelMenu` in the server's order; false when it could not be read (logged).
bool readMenuRows(QVector<MenuRow>* rows);
// The rows the user may see: every row for the owner, else the rows whose name is a right; the
// rows of full access ('1' exactly) in any case. `rightsRead` false (the rights query failed): only
// the rows of full access.
QVector<MenuRow> keptMenuRows(const QVector<MenuRow>& rows, const QSet<QString>& rights, bool owner,
                              bool rightsRead);

} // namespace core

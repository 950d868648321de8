#pragma once
// The documents a list's users keep for it, added to the list's print menu: one bar per word
// processor template in "Шаблоны/<list code>/" and one bar per register defined for the list code.
// What a bar runs is fixed when the menu is built: the ids, the template and the cursor names are
// captured in the bar's closure.
#include <QString>
#include <QStringList>

class QMenu;

namespace ui {

// The word processor templates a list folder offers, as stored on disk (both office profiles:
// ".dot", ".ott" and the ordinary ".doc", ".docx", ".odt" documents users drop in), by name.
QStringList listTemplateFiles(const QString& folder);

// Adds the template bars and the register bars of `ltcCodeForm` to `menu` and returns the number
// of the last bar (`ltnIdBar` when none was added). A template bar runs the command `ltcCommand`
// with {ids, "<list code>\<file name>"}; a register bar opens "Reports" with {Id, true, ltcTable,
// ltcSelect}. Files whose names occur in `ltcNowDot` (letter case ignored) are not offered.
int WordListMenu(QMenu* menu, int ltnIdBar, const QString& ltcCodeForm, const QString& ltcCommand,
                 const QString& lcListId, const QString& ltcTable, const QString& ltcSelect = QString(),
                 const QString& ltcNowDot = QString());

// Registers the command "WordListMenu" {menu as QObject*, last bar, list code, command, ids, list
// cursor, query name, files not to offer (text or list of texts)} as the list windows call it.
void registerWordListMenu();

} // namespace ui

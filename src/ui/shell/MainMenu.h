#pragma once
// The static main menu of the main window: eight pads ("Документы", "Правка", "Печать",
// "Справочники", "Настройка", "Окна", "Выход", "?") with their pop-ups and keys. Every call
// throws the previous bar away and defines it anew, so the pop-ups always take the current
// menu font. A bar's guard (its window exists, its table is not open, a global) is read each
// time its pop-up is shown, never at definition.
#include <QFont>
#include <QString>
#include <QStringList>

class QMainWindow;

namespace ui {

inline const QString kMovedToJournals = QStringLiteral("Перенесено в журналы");

// Replaces the menu bar of `window` by the program's bar.
void TopLevelMenu(QMainWindow* window);

// The font of the pop-ups: `base` with the family, size and style letters ("B" bold, "I"
// italic, "U" underline, "-" strike-out) of pcFontNameMenu, pnFontSizeMenu, pcFontStyleMenu;
// an empty name or a size of 0 keeps the base's.
QFont menuFont(const QFont& base);

// The edit commands of the pad "Правка" and of the main toolbar's keyboard buttons: the focused
// control performs the command as if the user had pressed the platform's key for it, and the
// program's own edit keys do not catch it on the way.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste };
void editFocused(EditCommand command);

// True while any of the named windows exists (the single-instance guard of a bar or button).
bool anyWindowExists(const QStringList& windowNames);

} // namespace ui

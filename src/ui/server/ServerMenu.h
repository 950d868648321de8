#pragma once
// The main menu of server mode, built from the rows of the server table `TopLevelMenu` that the
// user's rights let through. A row's command and skip condition are stored texts: a command names
// a registered program or form, a condition is parsed and evaluated over registered values;
// neither is ever run as code, and an unknown name is reported.
#include <QString>

class QMainWindow;
class QMenuBar;

namespace ui {

inline const QString kServerMenuName = QStringLiteral("ServerMenu");

// Replaces the menu bar of `window` (the main window when null) by the stored menu; the two-pad
// menu ("Программирование", "Выход") when the menu table cannot be read. The bar made.
QMenuBar* MenuCreate(QMainWindow* window = nullptr);

} // namespace ui

#pragma once
// The program's one registry of windows and commands by name. Menus, toolbar buttons, buttons
// whose action is kept as text in data, and every other opener reach a window only through it:
// a name is looked up here, never run. A name with no window yet answers with a clear message.
//
// Also the few shell services every window needs: finding a live window by its name (the
// single-instance guards), refreshing the main toolbar, the main window as the frame of
// placement, and the help file.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QWidget;

namespace ui {

inline const QString kNotImplemented = QStringLiteral("Эта функция ещё не реализована");
// The name a window takes while it closes, so that name look-ups no longer find it.
inline const QString kDestroyedName = QStringLiteral("ofrmDestroyd");

using FormArgs = QVariantList;
// Creates and shows a form with the opener's arguments; modal forms return once closed. The
// result is the form's return value (a modal form's result, or nothing).
using FormFactory = std::function<QVariant(const FormArgs&)>;

// Registers a form under its name (`Calculator`, `HandBook`, `VW_Children`) with the name of the
// window it opens (`ofrmCalculator`); a later registration of the same name replaces it.
void registerForm(const QString& formName, const QString& windowName, FormFactory open);
bool isFormRegistered(const QString& formName);
// The window name a registered form opens; empty when unknown.
QString windowNameOf(const QString& formName);
// Opens a form by name (letter case ignored). An unknown name shows kNotImplemented and gives
// false in `ok`.
QVariant openForm(const QString& formName, const FormArgs& args = {}, bool* ok = nullptr);

// Commands kept as text in data (a button's action, a print command) name an entry here.
using Command = std::function<QVariant(const FormArgs&)>;
void registerCommand(const QString& name, Command run);
bool isCommandRegistered(const QString& name);
// Runs a command by name; a registered form of that name is opened instead when no command has
// it. Unknown: kNotImplemented, `ok` false.
QVariant runCommand(const QString& name, const FormArgs& args = {}, bool* ok = nullptr);

// Registers the toolkit's own forms (calculator, calendar, summator, column set-up); a second
// call registers them again, replacing whatever stood under their names.
void registerToolkitForms();

// The live window with this object name (top-level windows and MDI subwindows); nullptr when
// none. Windows being closed carry kDestroyedName and are not found.
QWidget* findWindow(const QString& windowName);
inline bool windowExists(const QString& windowName) { return findWindow(windowName) != nullptr; }

// The window a control stands on: the nearest enclosing form of the program (a widget with the
// dynamic property "oform" set, MDI subwindows included), else the control's top-level window.
QWidget* formOf(QWidget* control);
// Closes that window as its close box does (its own close handling may keep it open); true when
// it closed.
bool closeForm(QWidget* control);
// The window's help topic number (the dynamic property "HelpContextID"; 0 when none).
int helpContextOf(QWidget* form);

// The main toolbar's refresh; the toolbar installs it. Without a toolbar nothing happens.
void setToolbarRefresh(std::function<void()> refresh);
bool hasToolbar();
void refreshToolbar();

// The main window: the frame in which windows are placed and whose size bounds them.
void setMainWindow(QWidget* w);
QWidget* mainWindow();
// Moves a top-level window to the centre of the main window when it is shown, else of its screen.
void centreOnMainWindow(QWidget* w);

// Opens the program's help file at a topic number or a topic name; nothing happens when the
// program has no help file. The viewer is the desktop's.
void showHelp(int contextId);
void showHelp(const QString& topic);
void setHelpOpener(std::function<void(const QString& file, const QString& topic)> open);

} // namespace ui

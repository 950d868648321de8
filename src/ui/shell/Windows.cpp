/*
 * Keeps one process-wide registry that ties form and command names to functions, and finds,
 * closes, centres and refreshes windows for the callers. Names pass through key() both when stored
 * and when looked up, so case and outer blanks do not matter. runCommand tries the commands first
 * and falls back to openForm, which reports a name nobody has registered. Help goes to an
 * installed opener or else to the desktop.
 */
#include "ui/shell/Windows.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/Lookups.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace ui {

namespace {

struct FormEntry
{
    QString windowName;
    FormFactory open;
};

struct Registry
{
    QHash<QString, FormEntry> forms;  // by upper-cased form name
    QHash<QString, Command> commands; // by upper-cased command name
    std::function<void()> toolbarRefresh;
    QPointer<QWidget> main;
    std::function<void(const QString&, const QString&)> helpOpener;
};

// Built at the first call, so a registration made during static initialisation already finds it
// ready.
Registry& registry()
{
    static Registry r;
    return r;
}

// " Calculator " and "CALCULATOR" both become "CALCULATOR".
QString key(const QString& name) { return name.trimmed().toUpper(); }

void notImplemented()
{
    core::ui().message(kNotImplemented, QStringLiteral("Внимание"), core::Icon::Information);
}

bool named(QWidget* w, const QString& name)
{
    return w && w->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void registerForm(const QString& formName, const QString& windowName, FormFactory open)
{
    registry().forms.insert(key(formName), FormEntry{windowName, std::move(open)});
}

bool isFormRegistered(const QString& formName) { return registry().forms.contains(key(formName)); }

QString windowNameOf(const QString& formName)
{
    auto it = registry().forms.constFind(key(formName));
    return it == registry().forms.constEnd() ? QString() : it->windowName;
}

QVariant openForm(const QString& formName, const FormArgs& args, bool* ok)
{
    auto it = registry().forms.constFind(key(formName));
    // A form registered with an empty function is treated like an unknown one, since calling it
    // would throw.
    if (it == registry().forms.constEnd() || !it->open) {
        if (ok) *ok = false;
        notImplemented();
        return {};
    }
    if (ok) *ok = true;
    const FormFactory open = it->open; // the factory may register further forms
    return open(args);
}

void registerCommand(const QString& name, Command run) { registry().commands.insert(key(name), std::move(run)); }

bool isCommandRegistered(const QString& name) { return registry().commands.contains(key(name)); }

QVariant runCommand(const QString& name, const FormArgs& args, bool* ok)
{
    auto it = registry().commands.constFind(key(name));
    if (it != registry().commands.constEnd() && *it) {
        if (ok) *ok = true;
        // Copied before the call, because a command that registers another may rehash the table
        // and leave the iterator dangling.
        const Command run = *it;
        return run(args);
    }
    return openForm(name, args, ok);
}

QWidget* findWindow(const QString& windowName)
{
    // Without this test a blank name would match the first widget that has no object name.
    if (windowName.trimmed().isEmpty()) return nullptr;
    const QString name = windowName.trimmed();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (named(w, name)) return w;
    // MDI subwindows and windows kept inside another top-level window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList()) {
                if (named(sub, name)) return sub;
                // The frame is tried before its content, so when both carry the name the subwindow
                // is returned.
                if (QWidget* inner = sub->widget(); named(inner, name)) return inner;
            }
    }
    return nullptr;
}

QWidget* formOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        // Tested before isWindow(), because a form inside an MDI area is not a window of its own;
        // without the property the walk would go on up to the main window.
        if (w->property("oform").toBool()) return w;
        if (w->isWindow()) return w;
    }
    return nullptr;
}

bool closeForm(QWidget* control)
{
    QWidget* form = formOf(control);
    if (!form) return false;
    QPointer<QWidget> guard(form);
    // A form inside an MDI subwindow closes with its frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) return sub->close();
    return form->close();
}

int helpContextOf(QWidget* form) { return form ? form->property("HelpContextID").toInt() : 0; }

void setToolbarRefresh(std::function<void()> refresh) { registry().toolbarRefresh = std::move(refresh); }

bool hasToolbar() { return bool(registry().toolbarRefresh); }

void refreshToolbar()
{
    if (registry().toolbarRefresh) registry().toolbarRefresh();
}

void setMainWindow(QWidget* w) { registry().main = w; }

QWidget* mainWindow() { return registry().main; }

void centreOnMainWindow(QWidget* w)
{
    QRect area;
    if (QWidget* m = mainWindow(); m && m->isVisible())
        area = m->frameGeometry();
    else if (QScreen* s = w->screen())
        area = s->availableGeometry();
    if (!area.isValid()) return;
    QRect r = w->frameGeometry();
    // For a main window of 1000 by 800 at 0,0 the centre is 499,399, so a window of 400 by 300
    // goes to 300,250.
    r.moveCenter(area.center());
    w->move(r.topLeft());
}

void setHelpOpener(std::function<void(const QString&, const QString&)> open)
{
    registry().helpOpener = std::move(open);
}

namespace {
void openHelp(const QString& topic)
{
    const core::Globals& g = core::globals();
    if (g.pcHelpNameFile.isEmpty()) return;
    QString file = g.pcHelpNameFile;
    // pcPath is put in front by plain joining, so it has to end with a slash or be empty.
    if (QFileInfo(file).isRelative()) file = g.pcPath + file;
    file = core::resolveCase(file);
    if (!QFileInfo::exists(file)) return;
    if (registry().helpOpener) {
        registry().helpOpener(file, topic);
        return;
    }
    // The desktop gets only the file: the topic is of use just to an installed opener.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
} // namespace

// Zero and negative numbers become an empty topic, which asks for the file without a place in it.
void showHelp(int contextId) { openHelp(contextId > 0 ? QString::number(contextId) : QString()); }

void showHelp(const QString& topic) { openHelp(topic); }

} // namespace ui

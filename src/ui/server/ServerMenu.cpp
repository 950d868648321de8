/*
 * Builds the menu bar of server mode and hangs it on the main window. The rows are read and cut
 * down to those the rights allow, then walked twice: first the pads, which create the pop-ups,
 * then the bars, which look up their pop-up by upper-cased name in a map shared by both passes.
 * Commands and skip conditions stay text until an action fires or a pop-up opens, when core runs
 * or evaluates them. If the rows cannot be read, two fixed pads are made instead and the rights
 * are not consulted.
 */
#include "ui/server/ServerMenu.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/server/ServerRights.h"
#include "core/server/StoredText.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/Windows.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace ui {

namespace {

QMenu* newPopup(QMenuBar* bar, const QString& name, const QFont& font)
{
    // The bar owns the pop-up, so replacing the bar also disposes of its menus. The upper-cased
    // object name doubles as the lookup key in MenuCreate.
    auto* m = new QMenu(bar);
    m->setObjectName(name.toUpper());
    m->setFont(font);
    return m;
}

// The window pad of the static menu: "Следующее окно" activates the next window.
void addWindowsPad(QMenuBar* bar, QMainWindow* window, const QFont& font)
{
    QMenu* windows = newPopup(bar, QStringLiteral("ОКНА"), font);
    windows->setTitle(QStringLiteral("Окна"));
    QAction* next = windows->addAction(QStringLiteral("Следующее окно"));
    // The window may be null or be destroyed before the menu, so the handler checks a guarded
    // pointer instead of keeping a raw one.
    QPointer<QMainWindow> owner(window);
    QObject::connect(next, &QAction::triggered, windows, [owner] {
        if (QMdiArea* mdi = owner ? owner->findChild<QMdiArea*>() : nullptr) mdi->activateNextSubWindow();
    });
    QAction* pad = bar->addMenu(windows);
    pad->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    if (window) window->addAction(pad);
    // The shortcut triggers the pad's action without opening the menu from the bar, so the pop-up
    // is shown by hand at the mouse pointer.
    QObject::connect(pad, &QAction::triggered, windows, [windows] { windows->popup(QCursor::pos()); });
}

// These pads call their targets directly and need no stored rows, which leaves the programming
// form and the exit reachable when the table is not.
void twoPadMenu(QMenuBar* bar)
{
    QAction* prog = bar->addAction(QStringLiteral("Программирование"));
    prog->setObjectName(QStringLiteral("PROGRAMMEROracle"));
    QObject::connect(prog, &QAction::triggered, bar, [] { openForm(QStringLiteral("ProgrammerOracle")); });
    QAction* exit = bar->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("EXIT"));
    QObject::connect(exit, &QAction::triggered, bar, [] { core::ExitArm(true); });
}

void runStoredRow(const QString& command)
{
    core::runStoredCommand(command);
}

} // namespace

QMenuBar* MenuCreate(QMainWindow* window)
{
    // When there is no main window either, the bar is made without a parent and the caller has to
    // own it.
    if (!window) window = qobject_cast<QMainWindow*>(mainWindow());
    auto* bar = new QMenuBar(window);
    bar->setObjectName(kServerMenuName);
    if (window) {
        // Pad shortcuts are registered on the window as well as on the bar, so those of an earlier
        // call are taken off first; otherwise one key could belong to two actions and become
        // ambiguous. actions() returns a copy, so removing inside the loop is sound.
        for (QAction* a : window->actions())
            if (a->property("serverPadKey").toBool()) window->removeAction(a);
        window->setMenuBar(bar);
    }
    const QFont font = menuFont(QApplication::font("QMenu"));

    QVector<core::MenuRow> rows;
    if (!core::readMenuRows(&rows)) {
        twoPadMenu(bar);
        return bar;
    }
    // Security runs before currentRights() is read. A failed read does not stop the menu here: the
    // flag is handed to keptMenuRows, which decides what remains.
    const bool rightsRead = core::Security(QStringLiteral("Menu"));
    const QVector<core::MenuRow> kept =
        core::keptMenuRows(rows, core::currentRights(), core::globals().plOwner, rightsRead);

    QHash<QString, QMenu*> popups;
    for (const core::MenuRow& m : kept) {
        if (!m.isPad()) continue;
        // The window pad has no row of its own: it goes in just before the exit pad, and is absent
        // when the rights drop that row.
        if (m.name.compare(QLatin1String("EXIT"), Qt::CaseInsensitive) == 0) addWindowsPad(bar, window, font);
        QAction* pad = nullptr;
        if (!m.command.isEmpty()) {
            pad = bar->addAction(m.prompt);
            // The handler takes its own copy of the text, because the rows are local and gone by
            // the time of the click.
            const QString command = m.command;
            QObject::connect(pad, &QAction::triggered, bar, [command] { runStoredRow(command); });
        } else {
            // A pad without a command opens a pop-up. If the row gives no pop-up name, the pad's
            // own name serves, and its children must carry that name as their level.
            QMenu* p = newPopup(bar, m.popup.isEmpty() ? m.name : m.popup, font);
            p->setTitle(m.prompt);
            popups.insert(p->objectName(), p);
            pad = bar->addMenu(p);
        }
        pad->setObjectName(m.name.toUpper());
        if (!m.keyName.isEmpty()) {
            // Stored key names may be in any letter case: "ALT+F" becomes "Alt+F" before it is
            // parsed.
            QString key = m.keyName;
            key.replace(QLatin1String("ALT"), QLatin1String("Alt"), Qt::CaseInsensitive)
                .replace(QLatin1String("CTRL"), QLatin1String("Ctrl"), Qt::CaseInsensitive)
                .replace(QLatin1String("SHIFT"), QLatin1String("Shift"), Qt::CaseInsensitive);
            pad->setShortcut(QKeySequence(key));
            // This mark is what the next MenuCreate looks for when it clears the old shortcuts
            // from the window.
            pad->setProperty("serverPadKey", true);
            pad->setToolTip(m.keyLabel);
            if (window) window->addAction(pad);
        }
    }
    for (const core::MenuRow& m : kept) {
        if (m.isPad()) continue;
        // Sub-menus join the map as their rows are met, so a row that opens a pop-up must come
        // before the rows inside it. A row with popup "Reports" is stored as REPORTS, and a later
        // row with level "reports" finds it.
        QMenu* owner = popups.value(m.levelName.toUpper());
        if (!owner) continue; // a pop-up no kept row has made
        QAction* a = nullptr;
        if (!m.popup.isEmpty()) {
            QMenu* sub = newPopup(bar, m.popup, font);
            sub->setTitle(m.prompt);
            popups.insert(sub->objectName(), sub);
            a = owner->addMenu(sub);
        } else {
            a = owner->addAction(m.prompt);
            if (!m.command.isEmpty()) {
                const QString command = m.command;
                QObject::connect(a, &QAction::triggered, owner, [command] { runStoredRow(command); });
            }
        }
        a->setObjectName(m.name.toUpper());
        a->setProperty("ItemNum", m.itemNum);
        if (!m.resName.isEmpty() && QFileInfo::exists(m.resName)) a->setIcon(QIcon(m.resName));
        if (!m.skipFor.isEmpty()) {
            const QString condition = m.skipFor;
            QPointer<QAction> guarded(a);
            // A condition that cannot be evaluated keeps the bar disabled.
            QObject::connect(owner, &QMenu::aboutToShow, a, [guarded, condition] {
                if (guarded) guarded->setEnabled(!core::evalStoredCondition(condition, true));
            });
            // A true condition disables the bar. It is evaluated now for the initial state and
            // again at each opening, since the values it refers to may change in between.
            a->setEnabled(!core::evalStoredCondition(condition, true));
        }
        if (m.separator == QLatin1String("-")) {
            QAction* s = owner->addSeparator();
            // The separator follows its bar and takes a number shifted by 1000: the one after item
            // 3 carries 1003.
            s->setProperty("ItemNum", m.itemNum + 1000);
        }
    }
    if (auto* c = core::session().alias(QStringLiteral("CurrentSecurity")); c)
        core::session().close(QStringLiteral("CurrentSecurity"));
    return bar;
}

} // namespace ui

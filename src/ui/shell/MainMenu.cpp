/*
 * Builds the main window's menu bar from tables of bars and puts it in place of the previous one.
 * TopLevelMenu first strips the old bar of its keys, then has addPopup turn each table into a
 * pop-up, and hands the new bar to the window last. Guards are not evaluated while building but
 * each time a pop-up is about to show, so the bars follow the windows and tables open at that
 * moment. The edit bars are also kept in one shared list, which editFocused uses to silence their
 * shortcuts while it sends a key to the focused control.
 */
#include "ui/shell/MainMenu.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopedValueRollback>
#include <functional>

namespace ui {

namespace {

using Guard = std::function<bool()>; // true: the bar is disabled now
using Run = std::function<void()>;

// One bar of a pop-up; an empty prompt is a separator.
struct Bar
{
    QString prompt;
    Run run;
    // When unset, the bar gets no check at all and stays enabled.
    Guard disabled;
    QString picture;
    QString status;
    QKeySequence key;
};

const QString kNoticeTitle = QStringLiteral("Внимание");
// Marks the actions that carry the pads' keys on the main window, so a rebuild finds them.
const char* const kPadKeyProperty = "quorvelPadKey";

// The edit bars of the current bar, which editFocused steps over while it sends its key.
QList<QPointer<QAction>>& editActions()
{
    // The pointers are weak: actions deleted together with their bar turn null here, so users of
    // the list test each entry.
    static QList<QPointer<QAction>> actions;
    return actions;
}

// The form name and arguments are copied into the closure, which runs long after the caller's
// table row or temporary is gone.
Run open(const QString& form, const FormArgs& args = {})
{
    return [form, args] { openForm(form, args); };
}

// Gives a guard that disables a bar while at least one of the named windows exists.
Guard windows(const QStringList& names)
{
    return [names] { return anyWindowExists(names); };
}

// Shared by the pad's state and by the exit action itself, so that both follow the same two flags.
bool exitDisabled()
{
    const core::Globals& g = core::globals();
    return g.plShowExit || g.plShowMenu;
}

// Pop-up "Документы": the record lists, each guarded by its list window and its editor.
QVector<Bar> documentBars()
{
    struct Row
    {
        QString prompt, form, list, editor;
    };
    // The table is built once, on the first call, and an empty row stands for a separator. The
    // bars are made anew for each menu.
    static const Row rows[] = {
        {QStringLiteral("Несовершеннолетние"), QStringLiteral("VW_Children"),
         QStringLiteral("ofrmViewerListChildren"), QStringLiteral("ofrmListEditChildren")},
        {QStringLiteral("Взрослые"), QStringLiteral("VW_Adult"), QStringLiteral("ofrmViewerListAdult"),
         QStringLiteral("ofrmListEditAdult")},
        {QStringLiteral("Прочие"), QStringLiteral("VW_Other"), QStringLiteral("ofrmViewerListOther"),
         QStringLiteral("ofrmListEditOther")},
        {},
        {QStringLiteral("Входящий материал"), QStringLiteral("VW_Protokol"),
         QStringLiteral("ofrmViewerListProtokol"), QStringLiteral("ofrmListEditProtokol")},
    };
    QVector<Bar> bars;
    for (const Row& r : rows) {
        if (r.prompt.isEmpty()) {
            bars.append(Bar{});
            continue;
        }
        // Either window blocks the bar: with the editor of a list open, the list cannot be opened
        // from here even if its own window is closed.
        bars.append({r.prompt, open(r.form), windows({r.list, r.editor}), {}, {}, {}});
    }
    return bars;
}

// Pop-up "Правка": the platform's edit commands on the focused control.
QVector<Bar> editBars()
{
    struct Row
    {
        QString prompt;
        QKeySequence key;
        QString status;
        EditCommand command;
        QString picture;
    };
    // These keys become shortcuts of the actions, so they are caught before the focused control
    // sees them. That is why editFocused has to pass the command on.
    static const Row rows[] = {
        {QStringLiteral("&Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         QStringLiteral("  Отменить действие"), EditCommand::Undo, QStringLiteral("undo.bmp")},
        {QStringLiteral("Re&do"), QKeySequence(Qt::CTRL | Qt::Key_R),
         QStringLiteral("Repeats the last command or action"), EditCommand::Redo, QStringLiteral("redo.bmp")},
        {},
        {QStringLiteral("&Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X),
         QStringLiteral("  Вырезать выделенный фрагмент"), EditCommand::Cut, QStringLiteral("cut.bmp")},
        {QStringLiteral("&Запомнить в буфер"), QKeySequence(Qt::CTRL | Qt::Key_C),
         QStringLiteral("  Копировать выделенный фрагмент в буфер"), EditCommand::Copy,
         QStringLiteral("copy.bmp")},
        {QStringLiteral("&Вставить из буфера"), QKeySequence(Qt::CTRL | Qt::Key_V),
         QStringLiteral("  Вставить из буфера"), EditCommand::Paste, QStringLiteral("paste.bmp")},
    };
    QVector<Bar> bars;
    for (const Row& r : rows) {
        if (r.prompt.isEmpty()) {
            bars.append(Bar{});
            continue;
        }
        const EditCommand command = r.command;
        // No guard is given: the command is always offered, and without a focused control
        // editFocused simply returns.
        bars.append({r.prompt, [command] { editFocused(command); }, {}, r.picture, r.status, r.key});
    }
    return bars;
}

// Pop-up "Печать": the statistics report and the fines registers.
QVector<Bar> printBars()
{
    return {
        {QStringLiteral("Информация о рассмотренных делах"),
         open(QStringLiteral("prnInfProtokol")),
         {},
         {},
         {},
         {}},
        {QStringLiteral("Реестр оплаты штрафов"), open(QStringLiteral("prnReestrFine")), {}, {}, {}, {}},
    };
}

// Pop-up "Справочники": the handbook editor over one table, disabled while the table is not
// open or its editor's window ("ofrm" + table) exists.
QVector<Bar> handbookBars()
{
    struct Row
    {
        QString prompt, table;
    };
    static const Row rows[] = {
        {QStringLiteral("Населенные пункты"), QStringLiteral("HB_Town")},
        {QStringLiteral("Улицы"), QStringLiteral("HB_Street")},
        {},
        {QStringLiteral("Место учебы"), QStringLiteral("HB_School")},
        {QStringLiteral("Место работы"), QStringLiteral("HB_Work")},
        {},
        {QStringLiteral("Удостоверение личности"), QStringLiteral("HB_Pasport")},
        {QStringLiteral("Паспорт выдан  для подстановки"), QStringLiteral("HB_PasportWidan")},
        {QStringLiteral("Место рождения"), QStringLiteral("HB_BirthPlace")},
        {},
        {QStringLiteral("Статьи"), QStringLiteral("HB_Statya")},
        {QStringLiteral("Наименование входящего материала"), QStringLiteral("HB_ProtokolName")},
        {QStringLiteral("Откуда поступил материал"), QStringLiteral("HB_From")},
        {QStringLiteral("Члены комиссии"), QStringLiteral("HB_Komiss")},
        {QStringLiteral("Решения комиссии"), QStringLiteral("HB_Reshenie")},
        {QStringLiteral("Направить документы"), QStringLiteral("HB_MakeFor")},
        {QStringLiteral("Вид оплаты"), QStringLiteral("HB_Oplata")},
        {},
        {QStringLiteral("Дополнительные реквизиты"), QStringLiteral("HB_Rekvizit")},
        {},
        {QStringLiteral("Список пользователей"), QStringLiteral("ListUser")},
    };
    QVector<Bar> bars;
    for (const Row& r : rows) {
        if (r.prompt.isEmpty()) {
            bars.append(Bar{});
            continue;
        }
        const QString table = r.table;
        // Looked up at each showing, so the bar follows a table opened or closed after the menu
        // was built. For HB_Town the window tested is ofrmHB_Town.
        Guard disabled = [table] {
            return core::session().alias(table) == nullptr || windowExists(QStringLiteral("ofrm") + table);
        };
        // All these bars open the same form; the table name is its single argument.
        bars.append({r.prompt, open(QStringLiteral("HandBook"), {table}), disabled, {}, {}, {}});
    }
    return bars;
}

// Pop-up "Настройка".
QVector<Bar> settingsBars()
{
    // Two bars below share this notice and open no form.
    const Run moved = [] { core::ui().message(kMovedToJournals, kNoticeTitle, core::Icon::Information); };
    // The template list's window; its registration names it when it has its own name.
    const Guard patternOpen = [] {
        // Asked at each showing, so a registration made after the menu was built still counts.
        const QString registered = windowNameOf(QStringLiteral("Pattern"));
        return windowExists(registered.isEmpty() ? QStringLiteral("ofrmPattern") : registered);
    };
    return {
        {QStringLiteral("Настройка меню"),
         open(QStringLiteral("SetFontMenu")),
         {},
         QStringLiteral("menu.bmp"),
         {},
         {}},
        {QStringLiteral("Настройка отчетов"), moved, {}, {}, {}, {}},
        {QStringLiteral("Печать постановлений"), moved, {}, {}, {}, {}},
        {QStringLiteral("Печать групповых постановлений"),
         open(QStringLiteral("HB_PostanovilDot"), {QStringLiteral("GROUP")}),
         {},
         {},
         {},
         {}},
        {},
        {QStringLiteral("Шаблоны Word и Excel"), open(QStringLiteral("Pattern")), patternOpen, {}, {}, {}},
    };
}

// Pop-up "?".
QVector<Bar> helpBars()
{
    // Of these bars only the archive one has a guard: it is disabled while plShowClose is not
    // zero, read anew at each showing.
    return {
        {QStringLiteral("&Вызов справки"),
         [] { showHelp(0); },
         {},
         QStringLiteral("help.bmp"),
         QStringLiteral("  Вызов спраки по программе"),
         {}},
        {},
        {QStringLiteral("&О программе"),
         open(QStringLiteral("About")),
         {},
         QStringLiteral("badmen16.bmp"),
         {},
         {}},
        {},
        {QStringLiteral("Настройка файла помощи"),
         [] { runCommand(QStringLiteral("TuneHelp")); },
         {},
         QStringLiteral("toolsmini.bmp"),
         {},
         {}},
        {},
        {QStringLiteral("Архивация базы данных"),
         open(QStringLiteral("ZipArchive")),
         [] { return core::globals().plShowClose != 0; },
         QStringLiteral("diskmini.bmp"),
         {},
         {}},
        {},
        {QStringLiteral("Импорт улиц из КЛАДРа"), open(QStringLiteral("ImportKLADR")), {}, {}, {}, {}},
    };
}

// Keeps the pad "Выход" in step with its guard whenever the bar is drawn or used.
class ExitPadGuard : public QObject
{
  public:
    // The bar is both parent and watched object, so the filter lives exactly as long as the bar it
    // serves.
    ExitPadGuard(QMenuBar* bar, QAction* exit) : QObject(bar), exit_(exit) { bar->installEventFilter(this); }
    void update()
    {
        // This also runs from paint events, and a change of state makes the bar repaint. Setting
        // it only on a difference lets the next pass find nothing to do.
        if (exit_ && exit_->isEnabled() == exitDisabled()) exit_->setEnabled(!exitDisabled());
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A filter runs before the bar handles the event, so a click or key already meets the pad
        // in its current state.
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Shortcut:
        case QEvent::KeyPress:
            update();
            break;
        default:
            break;
        }
        // The event is only observed; returning true would keep it from the bar.
        return false;
    }

  private:
    QPointer<QAction> exit_;
};

// Separators are not added to `made`, so a caller gets only the actions that can run.
QMenu* addPopup(QMenuBar* bar, const QString& title, const QString& name, const QFont& font,
                const QVector<Bar>& bars, QList<QAction*>* made = nullptr)
{
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(name);
    menu->setFont(font);
    bar->addMenu(menu);
    QVector<QPair<QPointer<QAction>, Guard>> guards;
    for (const Bar& b : bars) {
        if (b.prompt.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(b.prompt);
        if (!b.picture.isEmpty()) a->setIcon(programPicture(b.picture));
        if (!b.status.isEmpty()) a->setStatusTip(b.status);
        if (!b.key.isEmpty()) a->setShortcut(b.key);
        // The action is also the context object, so the connection ends with it.
        QObject::connect(a, &QAction::triggered, a, b.run);
        if (b.disabled) guards.append({QPointer<QAction>(a), b.disabled});
        if (made) made->append(a);
    }
    // Until the first showing guarded bars are enabled. That has no effect, as none of them
    // carries a shortcut and they can be reached only through the pop-up. The list is copied into
    // the closure, with weak pointers to the actions.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [guards] {
        for (const auto& g : guards)
            if (g.first) g.first->setEnabled(!g.second());
    });
    return menu;
}

// The run time's window pop-up: "Следующее окно" and the open subwindows, made anew each time
// it is shown.
void fillWindowsPopup(QMenu* menu, QMainWindow* window)
{
    // The menu owns the actions it made, so clearing deletes them and their connections; repeated
    // showings do not pile up.
    menu->clear();
    QMdiArea* mdi = window ? window->findChild<QMdiArea*>() : nullptr;
    // Hidden windows are left out, and so are those named kDestroyedName, whether the subwindow or
    // the widget inside carries that name. Without an MDI area the list stays empty.
    QList<QMdiSubWindow*> subs;
    if (mdi)
        for (QMdiSubWindow* sub : mdi->subWindowList())
            if (sub->isVisible() && sub->objectName() != kDestroyedName &&
                !(sub->widget() && sub->widget()->objectName() == kDestroyedName))
                subs.append(sub);
    QAction* next = menu->addAction(QStringLiteral("Следующее окно"));
    next->setEnabled(!subs.isEmpty());
    // The area may be gone by the time a bar is chosen, hence the weak pointer.
    QPointer<QMdiArea> area(mdi);
    QObject::connect(next, &QAction::triggered, menu, [area] {
        if (area) area->activateNextSubWindow();
    });
    if (subs.isEmpty()) return;
    menu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        QString title = sub->windowTitle();
        if (title.isEmpty() && sub->widget()) title = sub->widget()->windowTitle();
        // "[*]" is Qt's placeholder for the modified mark in a window title; a menu would show it
        // literally.
        title.remove(QStringLiteral("[*]"));
        title = title.trimmed();
        ++n;
        // The first nine carry their number as the access letter.
        const QString prompt =
            n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : QStringLiteral("%1 %2").arg(n).arg(title);
        QAction* a = menu->addAction(prompt);
        a->setCheckable(true);
        // Choosing a bar toggles its check, but the next showing rebuilds the list and marks the
        // active window again.
        a->setChecked(mdi->activeSubWindow() == sub);
        QPointer<QMdiSubWindow> target(sub);
        QObject::connect(a, &QAction::triggered, menu, [area, target] {
            if (area && target) area->setActiveSubWindow(target);
        });
    }
}

// A pad's key, held by the main window so that it works wherever the user is in it.
void addPadKey(QMainWindow* window, QMenuBar* bar, const QKeySequence& key, Run run)
{
    // The bar is the parent though the window carries the action, so the key goes when its bar is
    // deleted. The property lets retirePreviousBar recognise it among the window's other actions.
    auto* a = new QAction(bar);
    a->setProperty(kPadKeyProperty, true);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, bar, std::move(run));
    window->addAction(a);
}

void openPad(QMenuBar* bar, QMenu* menu)
{
    QPointer<QMenuBar> b(bar);
    QPointer<QMenu> m(menu);
    // Making the pad active opens its pop-up, as a click would; with the bar hidden the key does
    // nothing.
    if (b && m && b->isVisible()) b->setActiveAction(m->menuAction());
}

// Takes the previous bar's keys off the main window at once; the bar itself goes with
// setMenuBar, later, as it may be the one whose bar is running now.
void retirePreviousBar(QMainWindow* window)
{
    // actions() returns a copy of the list, so removing from the window inside the loop is
    // allowed.
    for (QAction* a : window->actions()) {
        if (!a->property(kPadKeyProperty).toBool()) continue;
        window->removeAction(a);
        // The action itself lives until the old bar is deleted, so it is also disarmed, not just
        // removed.
        a->setShortcut(QKeySequence());
        a->setEnabled(false);
    }
    // menuWidget is asked because menuBar would create an empty bar where there is none. The old
    // bars' shortcuts are cleared since Qt triggers neither of two enabled actions that share a
    // key in one window.
    if (auto* old = qobject_cast<QMenuBar*>(window->menuWidget()))
        for (QAction* a : old->findChildren<QAction*>())
            a->setShortcut(QKeySequence());
    // This has to happen before the new edit bars are added, or they would be dropped from the
    // list too.
    editActions().clear();
}

} // namespace

// Stops at the first window found; an empty list gives false.
bool anyWindowExists(const QStringList& windowNames)
{
    for (const QString& name : windowNames)
        if (windowExists(name)) return true;
    return false;
}

// An empty family or a size not above zero keeps that part of the base font. The style is always
// replaced: "BI" gives bold italic, and an empty style clears all four attributes even if the base
// has them.
QFont menuFont(const QFont& base)
{
    const core::Globals& g = core::globals();
    QFont f(base);
    const QString family = g.pcFontNameMenu.trimmed();
    if (!family.isEmpty()) f.setFamily(family);
    if (g.pnFontSizeMenu > 0) f.setPointSizeF(g.pnFontSizeMenu);
    const QString style = g.pcFontStyleMenu.trimmed().toUpper();
    f.setBold(style.contains(QLatin1Char('B')));
    f.setItalic(style.contains(QLatin1Char('I')));
    f.setUnderline(style.contains(QLatin1Char('U')));
    f.setStrikeOut(style.contains(QLatin1Char('-')));
    return f;
}

void editFocused(EditCommand command)
{
    // A key sent below that comes back here as the menu's own key does nothing more.
    static bool running = false;
    if (running) return;
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    // Resets the flag on every way out, including the early return below.
    QScopedValueRollback<bool> guard(running, true);
    QKeySequence::StandardKey standard = QKeySequence::Undo;
    switch (command) {
    case EditCommand::Undo:
        standard = QKeySequence::Undo;
        break;
    case EditCommand::Redo:
        standard = QKeySequence::Redo;
        break;
    case EditCommand::Cut:
        standard = QKeySequence::Cut;
        break;
    case EditCommand::Copy:
        standard = QKeySequence::Copy;
        break;
    case EditCommand::Paste:
        standard = QKeySequence::Paste;
        break;
    }
    // The key sent is the platform's first binding, not the menu's own. Redo, for example, stands
    // on Ctrl+R in the menu, but on Windows the control receives Ctrl+Y. A platform without a
    // binding ends the command here.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (keys.isEmpty() || keys.first().isEmpty()) return;
    const QKeyCombination combo = keys.first()[0];
    // The menu's edit keys step aside, so the key reaches the control as a plain key.
    QList<QPointer<QAction>> suspended;
    // Only actions enabled now are noted, so one that was disabled before is not switched on at
    // the end.
    for (const QPointer<QAction>& a : editActions())
        if (a && a->isEnabled()) {
            a->setEnabled(false);
            suspended.append(a);
        }
    // Handling the press may delete the control, so the release is sent only if it still exists.
    QPointer<QWidget> to(target);
    QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
    // sendEvent returns after the control has handled the key, which is why the event can live on
    // the stack and the shortcuts can be restored right after.
    QApplication::sendEvent(target, &press);
    if (to) {
        QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers());
        QApplication::sendEvent(to, &release);
    }
    for (const QPointer<QAction>& a : suspended)
        if (a) a->setEnabled(true);
}

// May be called again, for instance to apply a new menu font. The previous bar is disarmed first,
// and the window gets the new one only when it is complete. A null window is ignored.
void TopLevelMenu(QMainWindow* window)
{
    if (!window) return;
    retirePreviousBar(window);
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("TopLevelMenu"));
    const QFont font = menuFont(QApplication::font("QMenu"));

    QMenu* documents =
        addPopup(bar, QStringLiteral("Документы"), QStringLiteral("ДОКУМЕНТЫ"), font, documentBars());
    QList<QAction*> edits;
    QMenu* edit = addPopup(bar, QStringLiteral("Правка"), QStringLiteral("ПРАВКА"), font, editBars(), &edits);
    edit->menuAction()->setStatusTip(QStringLiteral("  Выполнение сервисных функций"));
    // editActions was emptied by retirePreviousBar, so after this it holds the bars of the new
    // menu alone.
    for (QAction* a : edits)
        editActions().append(a);
    QMenu* print = addPopup(bar, QStringLiteral("Печать"), QStringLiteral("ПЕЧАТЬ"), font, printBars());
    QMenu* handbooks =
        addPopup(bar, QStringLiteral("Справочники"), QStringLiteral("СПРАВОЧНИКИ"), font, handbookBars());
    QMenu* settings =
        addPopup(bar, QStringLiteral("Настройка"), QStringLiteral("НАСТРОЙКА"), font, settingsBars());

    // Made without addPopup, since its content is no fixed table but the windows open at the time.
    auto* windowsMenu = new QMenu(QStringLiteral("Окна"), bar);
    windowsMenu->setObjectName(QStringLiteral("ОКНА"));
    windowsMenu->setFont(font);
    bar->addMenu(windowsMenu);
    QPointer<QMainWindow> owner(window);
    QObject::connect(windowsMenu, &QMenu::aboutToShow, windowsMenu,
                     [windowsMenu, owner] { fillWindowsPopup(windowsMenu, owner); });
    // Filled once now, so that the pop-up is not empty before its first showing.
    fillWindowsPopup(windowsMenu, window);

    QAction* exit = bar->addAction(QStringLiteral("&Выход"));
    exit->setObjectName(QStringLiteral("ВЫХОД"));
    exit->setStatusTip(QStringLiteral("  Завершение работы с программой"));
    exit->setEnabled(!exitDisabled());
    // The flags are tested again here because Alt+X runs this through an action of its own, which
    // ExitPadGuard does not disable.
    const Run runExit = [] {
        if (exitDisabled()) return;
        core::ExitArm(true);
    };
    QObject::connect(exit, &QAction::triggered, bar, runExit);
    // Needs no deletion here, being a child of the bar.
    auto* exitGuard = new ExitPadGuard(bar, exit);

    QMenu* help = addPopup(bar, QStringLiteral("?"), QStringLiteral("СПРАВКА"), font, helpBars());
    help->menuAction()->setStatusTip(QStringLiteral("  Справочные сведения"));

    // Every pop-up shown is also a moment the pad "Выход" is shown.
    for (QMenu* m : {documents, edit, print, handbooks, settings, windowsMenu, help})
        QObject::connect(m, &QMenu::aboutToShow, exitGuard, [exitGuard] { exitGuard->update(); });

    struct PadKey
    {
        QKeySequence key;
        QMenu* menu;
    };
    // The keys are held by the window and not by the pads, so they do not depend on the access
    // letters in the titles.
    const PadKey keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_L), documents},   {QKeySequence(Qt::CTRL | Qt::Key_H), edit},
        {QKeySequence(Qt::ALT | Qt::Key_P), print},       {QKeySequence(Qt::ALT | Qt::Key_C), handbooks},
        {QKeySequence(Qt::ALT | Qt::Key_Y), settings},    {QKeySequence(Qt::CTRL | Qt::Key_O), windowsMenu},
        {QKeySequence(Qt::ALT | Qt::Key_Question), help},
    };
    for (const PadKey& k : keys) {
        // The pointer is copied out because k refers to a local array that is gone when the key is
        // pressed. The menu is a child of the bar, whose deletion also ends the connection.
        QMenu* menu = k.menu;
        addPadKey(window, bar, k.key, [bar, menu] { openPad(bar, menu); });
    }
    addPadKey(window, bar, QKeySequence(Qt::ALT | Qt::Key_X), runExit);

    // The window takes ownership here and deletes the previous bar later, not at once, so this is
    // possible even from a command of that bar.
    window->setMenuBar(bar);
    bar->show();
}

} // namespace ui

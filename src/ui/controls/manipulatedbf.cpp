/*
 * Lays out the handbook window's button row and turns a press, by mouse or by key, into one call
 * of the matching ...Click method. Keys reach the group through an event filter on its window:
 * eventFilter asks KeyPress, which clicks the routed button, so both ways run the same handler.
 * The handlers then run the callables the host has assigned, or the search, help and closing
 * helpers used by the larger group too. The window being filtered is held in watched_, looked up
 * at construction and again at each show.
 */
#include "ui/controls/manipulatedbf.h"
#include "ui/controls/manipulatedbffull.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Shell.h"
#include "ui/forms/KeyCodes.h"
#include "ui/shell/Windows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>

namespace ui {

manipulatedbf::manipulatedbf(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    cmbAdd = new GroupButton(this, QStringLiteral("cmbAdd"), QStringLiteral("list-add"),
                             QStyle::SP_FileDialogNewFolder, kTipAdd);
    cmbDel = new GroupButton(this, QStringLiteral("cmbDel"), QStringLiteral("list-remove"),
                             QStyle::SP_TrashIcon, kTipDel);
    cmbPreview = new GroupButton(this, QStringLiteral("cmbPreview"), QStringLiteral("document-print-preview"),
                                 QStyle::SP_ComputerIcon, QString());
    cmbOk = new GroupButton(this, QStringLiteral("cmbOk"), QStringLiteral("dialog-ok"),
                            QStyle::SP_DialogOkButton, QString());
    cmbExit = new GroupButton(this, QStringLiteral("cmbExit"), QStringLiteral("window-close"),
                              QStyle::SP_DialogCloseButton, QString());
    cmbHelp = new GroupButton(this, QStringLiteral("cmbHelp"), QStringLiteral("help-contents"),
                              QStyle::SP_MessageBoxQuestion, QString());
    cmbLocate = new GroupButton(this, QStringLiteral("cmbLocate"), QStringLiteral("edit-find"),
                                QStyle::SP_FileDialogContentsView, kTipLocate);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (GroupButton* b : {cmbAdd, cmbDel, cmbPreview, cmbOk, cmbExit, cmbHelp, cmbLocate})
        row->addWidget(b);

    connect(cmbAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(cmbDel, &QPushButton::clicked, this, [this] { DelClick(); });
    connect(cmbPreview, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(cmbOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmbExit, &QPushButton::clicked, this, [this] { ExitClick(); });
    connect(cmbHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
    connect(cmbLocate, &QPushButton::clicked, this, [this] { LocateClick(); });
    watchWindow();
}

manipulatedbf::~manipulatedbf()
{
    // watched_ is a QPointer and reads null when the window was destroyed first, so the filter is
    // taken off only a living window.
    if (watched_) watched_->removeEventFilter(this);
}

void manipulatedbf::Resize()
{
    QWidget* host = parentWidget();
    if (!host) return;
    // The size must be settled before the move, which is worked out from it. In a 400 by 300 host
    // a group of 200 by 28 goes to x = 400 - 200 - 15 = 185 and y = 300 - 28 - 15 = 257.
    adjustSize();
    move(host->width() - width() - kCornerGap, host->height() - height() - kCornerGap);
}

void manipulatedbf::Print(const QString& ltcWidPrint)
{
    if (!PrintStep) {
        core::ui().beep();
        return;
    }
    // The local copy keeps the callable alive while it runs, even if the listing closes the window
    // and PrintStep goes with it.
    const auto step = PrintStep;
    step(ltcWidPrint);
}

namespace {

void runOrBeep(const std::function<void()>& step)
{
    if (!step) {
        core::ui().beep();
        return;
    }
    const auto copy = step; // the step may replace itself or close the window
    copy();
}

} // namespace

void manipulatedbf::AddClick()
{
    runOrBeep(Add);
}
void manipulatedbf::DelClick()
{
    runOrBeep(Del);
}
void manipulatedbf::OkClick()
{
    runOrBeep(Ok);
}

// The host's Help step wins; without it a non-blank HelpTopic is shown, and failing that the help
// context of the window.
void manipulatedbf::HelpClick()
{
    if (Help) {
        const auto step = Help;
        step();
        return;
    }
    if (!HelpTopic.trimmed().isEmpty())
        showHelp(HelpTopic.trimmed());
    else
        showHelp(helpContextOf(formOf(this)));
}

void manipulatedbf::PreviewClick()
{
    // The flag lives in the program-wide globals, so it can still be reset after Print when the
    // group is gone. Nothing below Print may touch a member.
    core::Globals& g = core::globals();
    g.plShowExit = true;
    Print(QStringLiteral("Preview")); // may close the window and the group with it
    g.plShowExit = false;
    if (core::Shell* shell = core::shell()) shell->defineMenu();
}

void manipulatedbf::ExitClick()
{
    // A button that cannot take the focus keeps the window open.
    if (!cmbExit->takeFocus()) return;
    closeForm(this);
}

void manipulatedbf::LocateClick()
{
    runSearchLoop(cmbLocate, {tSearch1, tSearch2, tSearch3, tSearch4}, tObjectShow);
}

// A route matches only when both the key code and the shift state agree. False hands the key back
// to the window; true means it was used up, even if only by a beep.
bool manipulatedbf::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    struct Route
    {
        int code, shift;
        GroupButton* button;
    };
    const Route routes[] = {{F6, ShiftNone, cmbAdd},
                            {F8, ShiftNone, cmbDel},
                            {F7, ShiftNone, cmbLocate},
                            {CtrlEnter, ShiftCtrl, cmbOk}};
    for (const Route& r : routes) {
        if (r.code != nKeyCode || r.shift != nShiftAltCtrl) continue;
        // isVisibleTo asks whether the button is hidden within the group, whatever the state of
        // the window. The key of a hidden button is left to others, while that of a disabled one
        // is taken with a beep.
        if (!r.button->isVisibleTo(this)) return false;
        if (!r.button->isEnabled()) {
            core::ui().beep();
            return true;
        }
        r.button->click();
        return true;
    }
    return false;
}

void manipulatedbf::watchWindow()
{
    watchGroupWindow(this, watched_);
}

void manipulatedbf::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The group may have been given another window since it was built, so the lookup is repeated
    // here.
    watchWindow();
}

bool manipulatedbf::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == watched_ && e->type() == QEvent::KeyPress && isVisible() && isEnabled()) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        if (k.code != 0 && KeyPress(k.code, k.shift)) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ui

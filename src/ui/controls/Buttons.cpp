/*
 * Turns button clicks into window actions. The constructors connect clicked() to the virtual
 * Click(). The close and help buttons first pull the focus to themselves, so an edit in progress
 * is checked, and stop when the focus went back. The data-driven button runs a named command and
 * then refreshes its container, while the grid button saves the columns, opens a dialog and builds
 * them again. Commands and dialogs can destroy the widgets involved, so pointers used afterwards
 * are guarded.
 */
#include "ui/controls/Buttons.h"

#include "core/UserInterface.h"
#include "ui/controls/GridColumns.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QIcon>
#include <QMetaMethod>
#include <QPointer>
#include <QStyle>

namespace ui {

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent)
{
    // Enter in a dialog must not press a close or print button that merely has the focus.
    setAutoDefault(false);
    setDefault(false);
    // The lambda calls the virtual at click time, so an override in a derived class runs although
    // the connection is made here.
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void PictureButton::setPicture(const QString& themeIcon, int standardPixmap)
{
    const QIcon fallback =
        style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap), nullptr, this);
    setIcon(QIcon::fromTheme(themeIcon, fallback));
}

bool PictureButton::takeFocus()
{
    QWidget* top = window();
    // Guarded because the focus-loss handlers run inside setFocus and may delete the control; it
    // then reads as null and the click goes on.
    QPointer<QWidget> before = top ? top->focusWidget() : nullptr;
    setFocus(Qt::OtherFocusReason);
    if (!top || before == this || !before) return true;
    // The previous control's handler may have taken the focus back to refuse its value.
    return top->focusWidget() != before;
}

cmdexit::cmdexit(QWidget* parent) : PictureButton(parent)
{
    setPicture(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton);
    setToolTip(kTipExit);
}

void cmdexit::Click()
{
    if (!takeFocus()) return;
    closeForm(this);
}

cmdhelp::cmdhelp(QWidget* parent) : PictureButton(parent)
{
    setPicture(QStringLiteral("help-contents"), QStyle::SP_MessageBoxQuestion);
    setToolTip(kTipHelp);
}

void cmdhelp::Click()
{
    if (!takeFocus()) return;
    // A topic of spaces counts as empty and falls through to the window's context id.
    if (!m_helpTopic.trimmed().isEmpty()) {
        showHelp(m_helpTopic.trimmed());
        return;
    }
    showHelp(helpContextOf(formOf(this)));
}

cmdprint::cmdprint(QWidget* parent) : PictureButton(parent)
{
    setPicture(QStringLiteral("document-print"), QStyle::SP_FileDialogDetailedView);
    setToolTip(kTipPrint);
}

addbutton::addbutton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void addbutton::Click()
{
    const QString command = m_action.trimmed();
    if (command.isEmpty()) return;
    // After the command, only this local is touched, not the button, since the command may have
    // destroyed both.
    QPointer<QWidget> container = parentWidget();
    runCommand(command);
    if (container) refreshContainer(container);
}

cmdtablewizard::cmdtablewizard(QWidget* parent) : PictureButton(parent)
{
    setPicture(QStringLiteral("view-form-table"), QStyle::SP_FileDialogListView);
}

void cmdtablewizard::Click()
{
    QObject* target = objectByPath(this, m_nameGrid);
    auto* grid = dynamic_cast<GridColumns*>(target);
    // A path that finds nothing and an object without the GridColumns interface both end here.
    if (!grid) {
        core::ui().beep();
        return;
    }
    QPointer<QObject> guard(target);
    grid->SaveColumns();
    openForm(QStringLiteral("TableWizard"), {grid->CodeGrid().trimmed()});
    if (!guard) return; // the window went away while the dialog was open
    grid->CreateColumn();
    grid->HeaderProp();
    if (QWidget* w = grid->gridWidget()) w->setFocus(Qt::OtherFocusReason);
}

void refreshContainer(QWidget* container)
{
    if (!container) return;
    const QMetaObject* mo = container->metaObject();
    // Only methods known to the meta-object are found, so a container's Refresh() has to be a slot
    // or invokable and take no arguments.
    const int index = mo->indexOfMethod("Refresh()");
    if (index >= 0) {
        mo->method(index).invoke(container, Qt::DirectConnection);
        return;
    }
    container->update();
}

} // namespace ui

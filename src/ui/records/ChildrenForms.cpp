/*
 * Registers two factories with the window registry. The list is opened and handed back as a
 * QObject*; the editor runs modally inside its factory, which hands back the modal result, or an
 * empty value when an editor is already open or Init fails.
 */
#include "ui/records/ChildrenForms.h"

#include "core/UserInterface.h"
#include "ui/records/ChildrenEdit.h"
#include "ui/records/ChildrenList.h"
#include "ui/shell/Windows.h"

#include <QPointer>

namespace ui {

void registerChildrenForms()
{
    registerForm(QStringLiteral("VW_Children"), VW_Children::kName, [](const FormArgs& args) -> QVariant {
        viewer* w = viewer::openWindow(new VW_Children(mainWindow()), args);
        return QVariant::fromValue<QObject*>(w);
    });
    registerForm(QStringLiteral("ListEditChildren"), ListEditChildren::kName, [](const FormArgs& args) -> QVariant {
        if (findWindow(ListEditChildren::kName)) {
            core::ui().beep(); // one minor's editor at a time
            return {};
        }
        QPointer<oform> listWindow = qobject_cast<oform*>(args.value(1).value<QObject*>());
        QPointer<ListEditChildren> w = new ListEditChildren(mainWindow());
        if (!w->Init(args.value(0).toLongLong(), listWindow)) {
            delete w.data();
            return {};
        }
        const int result = w->ShowModal();
        // The pointer is null if the window died during ShowModal, and delete then does nothing.
        delete w.data();
        return result;
    });
}

} // namespace ui

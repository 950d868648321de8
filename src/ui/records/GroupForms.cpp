/*
 * Enters five windows in the form registry, each with a callback that unpacks its arguments by
 * position and opens the window. The list and the photo callbacks return the window as a QObject
 * pointer, the group's editor runs modally and returns its result, and the two cards share
 * openCard, told apart by a flag.
 */
#include "ui/records/GroupForms.h"

#include "core/UserInterface.h"
#include "ui/records/Card.h"
#include "ui/records/Foto.h"
#include "ui/records/GroupsEdit.h"
#include "ui/records/GroupsList.h"
#include "ui/shell/Windows.h"

#include <QPointer>

namespace ui {

void registerGroupForms()
{
    registerForm(QStringLiteral("VW_Groups"), VW_Groups::kName, [](const FormArgs& args) -> QVariant {
        viewer* w = viewer::openWindow(new VW_Groups(mainWindow()), args);
        return QVariant::fromValue<QObject*>(w);
    });
    registerForm(QStringLiteral("ListEditGroups"), ListEditGroups::kName,
                 [](const FormArgs& args) -> QVariant {
                     if (findWindow(ListEditGroups::kName)) {
                         core::ui().beep(); // one group's editor at a time
                         return {};
                     }
                     // An absent argument or an object of another class becomes null here, which
                     // means no list window.
                     QPointer<oform> listWindow = qobject_cast<oform*>(args.value(1).value<QObject*>());
                     QPointer<ListEditGroups> w = new ListEditGroups(mainWindow());
                     // The group is looked up before anything is shown; an empty result tells the
                     // caller that no editor ran.
                     if (!w->Init(args.value(0).toLongLong(), listWindow)) {
                         delete w.data();
                         return {};
                     }
                     const int result = w->ShowModal();
                     // The QPointer is null if the window was destroyed during the modal loop, and
                     // deleting null does nothing.
                     delete w.data();
                     return result;
                 });
    registerForm(QStringLiteral("ListEditDop"), ListEditDop::kName,
                 [](const FormArgs& args) -> QVariant { return openCard(args, false); });
    registerForm(QStringLiteral("ListEditDop2"), ListEditDop2::kName,
                 [](const FormArgs& args) -> QVariant { return openCard(args, true); });
    // The window name depends on the field: "ofrmFoto_Face" or "ofrmFoto_Profile".
    registerForm(
        QStringLiteral("Foto"), QStringLiteral("ofrmFoto_Face"),
        [](const FormArgs& args) -> QVariant { return QVariant::fromValue<QObject*>(openFoto(args)); });
}

} // namespace ui

/*
 * Enters the two lists, the two editors and two commands in the registry, so that other windows
 * reach them by name and pass arguments by position. A list is handed back as an object, while an
 * editor runs to its end and gives back its modal result.
 */
#include "ui/records/AdultForms.h"

#include "core/UserInterface.h"
#include "ui/records/AdultEdit.h"
#include "ui/records/AdultList.h"
#include "ui/records/Children2Adult.h"
#include "ui/shell/Windows.h"

#include <QPointer>

namespace ui {

namespace {

// The editor of one kind, modal; one editor of a kind at a time.
QVariant openEditor(int kind, const FormArgs& args)
{
    const QString name = kind == 2 ? ListEditAdult::kAdultName : ListEditAdult::kOtherName;
    // The names differ by kind, so an adult's editor does not block an other offender's. A refused
    // second opening returns an empty value, not a result number.
    if (findWindow(name)) {
        core::ui().beep();
        return {};
    }
    // A missing argument or an object that is not an oform gives a null list window, which Init
    // accepts.
    QPointer<oform> listWindow = qobject_cast<oform*>(args.value(1).value<QObject*>());
    QPointer<ListEditAdult> w = new ListEditAdult(kind, mainWindow());
    if (!w->Init(args.value(0).toLongLong(), listWindow)) {
        delete w.data();
        return {};
    }
    const int result = w->ShowModal();
    // ShowModal runs an event loop in which the window may be destroyed; the QPointer is then null
    // and the delete does nothing.
    delete w.data();
    return result;
}

} // namespace

void registerAdultForms()
{
    registerForm(QStringLiteral("VW_Adult"), VW_Adult::kName, [](const FormArgs& args) -> QVariant {
        viewer* w = viewer::openWindow(new VW_Adult(mainWindow()), args);
        return QVariant::fromValue<QObject*>(w);
    });
    registerForm(QStringLiteral("VW_Other"), VW_Other::kName, [](const FormArgs& args) -> QVariant {
        viewer* w = viewer::openWindow(new VW_Other(mainWindow()), args);
        return QVariant::fromValue<QObject*>(w);
    });
    registerForm(QStringLiteral("ListEditAdult"), ListEditAdult::kAdultName,
                 [](const FormArgs& args) -> QVariant { return openEditor(2, args); });
    registerForm(QStringLiteral("ListEditOther"), ListEditAdult::kOtherName,
                 [](const FormArgs& args) -> QVariant { return openEditor(3, args); });
    registerCommand(QStringLiteral("Children2Adult"), [](const FormArgs& args) -> QVariant {
        return Children2Adult(args.value(0).toLongLong(), args.value(1).toString());
    });
    registerCommand(QStringLiteral("CopyFromDbf"), [](const FormArgs& args) -> QVariant {
        return CopyFromDbf(args.value(0).toString(), args.value(1).toString());
    });
}

} // namespace ui

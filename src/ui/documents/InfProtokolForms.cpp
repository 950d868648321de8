// The registry entries of the return of heard materials, the flat material cursor and the print bars.
#include "ui/documents/InfProtokol.h"
#include "ui/documents/ReportsMenu.h"
#include "ui/documents/Statistics.h"
#include "ui/shell/Windows.h"

#include <QWidget>

namespace ui {

void registerStatisticsForms()
{
    // One window serves the return: while it is open, another call raises it and hands back the
    // same object, so a period already set there stays.
    registerForm(QStringLiteral("prnInfProtokol"), prnInfProtokol::kWindowName, [](const FormArgs&) {
        if (QWidget* open = findWindow(prnInfProtokol::kWindowName)) {
            open->raise();
            open->activateWindow();
            return QVariant::fromValue<QObject*>(open);
        }
        auto* w = new prnInfProtokol;
        // The window is made without a parent, so closing it is what frees it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Show();
        return QVariant::fromValue<QObject*>(w);
    });
    registerCommand(QStringLiteral("reports"), [](const FormArgs& args) {
        // An argument left out arrives as an invalid QVariant, so shorter calls work too.
        return QVariant(documents::reports(args.value(0).toString(), args.value(1), args.value(2)));
    });
    registerCommand(QStringLiteral("ReportsMenu"), [](const FormArgs&) { return QVariant(ReportsMenu()); });
}

} // namespace ui

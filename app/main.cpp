// The program: the start-up chain over the main window, then the event loop.
#include "core/UserInterface.h"
#include "core/server/ServerLogon.h"
#include "core/startup/Startup.h"
#include "ui/shell/MainWindow.h"
#include "ui/forms/SQLShowError.h"
#include "ui/records/LegacyImport.h"
#include "ui/shell/MessageUi.h"
#include "ui/shell/Windows.h"
#include "ui/tools/ToolForms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // The maintainers' tools named on the command line run instead of the program.
    if (const int rc = ui::runToolOption(QCoreApplication::arguments()); rc >= 0) return rc;
    ui::MainWindow window;
    ui::MessageUi messages(&window);
    core::setUserInterface(&messages);
    core::setShell(&window);
    ui::installSqlErrorViewer();
    ui::setMainWindow(&window);
    ui::registerToolkitForms();
    // The options of the maintainers' one-off jobs are taken out; what is left names the folder.
    QStringList arguments = QCoreApplication::arguments();
    core::takeServerOption(&arguments);
    const QStringList rest = ui::withoutLegacyImportOptions(arguments);
    const QString folder = rest.size() > 1 ? rest.at(1) : QString();
    if (!core::EntryProgram(folder)) return 0;
    // A legacy import given on the command line runs instead of the working session.
    if (const int imported = ui::runLegacyImportOption(arguments); imported >= 0) {
        core::ExitArm(false);
        core::setShell(nullptr);
        core::setUserInterface(nullptr);
        return imported;
    }
    window.show();
    const int rc = core::shutDown() ? 0 : app.exec();
    core::setShell(nullptr);
    core::setUserInterface(nullptr);
    return rc;
}

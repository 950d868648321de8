// The program: the start-up chain over the main window, then the event loop.
#include "core/UserInterface.h"
#include "core/startup/Startup.h"
#include "ui/shell/MainWindow.h"
#include "ui/forms/SQLShowError.h"
#include "ui/shell/MessageUi.h"
#include "ui/shell/Windows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    ui::MainWindow window;
    ui::MessageUi messages(&window);
    core::setUserInterface(&messages);
    core::setShell(&window);
    ui::installSqlErrorViewer();
    ui::setMainWindow(&window);
    ui::registerToolkitForms();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!core::EntryProgram(folder)) return 0;
    window.show();
    const int rc = core::shutDown() ? 0 : app.exec();
    core::setShell(nullptr);
    core::setUserInterface(nullptr);
    return rc;
}

// The program on an empty folder under the offscreen platform: the start-up chain builds the
// database from the delivered images and the main window shows the caption.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Startup.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MessageUi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QApplication* app()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? nullptr : new QApplication(argc, argv);
    return a ? a : static_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace

TEST(MainWindow, StartsOnAnEmptyFolderAndClosesWithoutAsking)
{
    app();
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    core::resetSession();
    core::globals().reset();
    {
        ui::MainWindow window;
        ui::MessageUi messages(&window);
        core::setUserInterface(&messages);
        core::setShell(&window);
        ASSERT_TRUE(core::EntryProgram(QString()));
        window.show();
        EXPECT_EQ(window.windowTitle(), " Веларис ");
        EXPECT_EQ(window.objectName(), "Screen");
        EXPECT_EQ(window.mdi()->background().color(), QColor(128, 128, 128));
        EXPECT_TRUE(QFileInfo(dir.filePath("DATE/Quorvel/Quorvel.db")).exists());
        EXPECT_NE(core::session().alias("Person"), nullptr);
        // The close box ends the program at once.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        QTimer::singleShot(5000, qApp, [] { QApplication::exit(1); }); // a guard, never reached
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(core::shutDown());
        EXPECT_TRUE(core::session().aliases().isEmpty());
        core::setShell(nullptr);
        core::setUserInterface(nullptr);
    }
    QDir::setCurrent(old);
}

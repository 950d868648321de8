/*
 * Gives the core's start-up and shut-down steps a window to drive. The menu, toolbar, opener and
 * log-in are reached through their own functions and classes, while the object itself keeps the
 * MDI area and a quitting flag. A plain close is refused and turned into a call of core::ExitArm;
 * quit() raises the flag first, so that closeEvent then lets the same window go.
 */
#include "ui/shell/MainWindow.h"

#include "core/startup/Startup.h"
#include "ui/forms/PersonPassword.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/OpenTableForm.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMdiArea>

namespace ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("Screen"));
    setCentralWidget(mdi_);
}

void MainWindow::setupMainWindow(const QString& caption)
{
    setWindowTitle(caption);
    mdi_->setBackground(QColor(128, 128, 128));
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::defineMenu() { TopLevelMenu(this); }
void MainWindow::createToolbar() { createMainToolbar(this); }
void MainWindow::hideToolbar() { hideMainToolbar(); }
bool MainWindow::hasToolbar() const { return otlb() != nullptr; }

void MainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

void MainWindow::restoreMainWindow()
{
    setWindowTitle(QString());
    mdi_->setBackground(QColor(255, 255, 255));
    if (QWidget* m = menuWidget()) m->hide();
}

void MainWindow::runOpener(const QString& type, bool updateStru)
{
    // Until the main window is visible the opener's dialog has no parent. exec() returns only when
    // the dialog has run its sequence and accepted itself.
    OpenTableForm form(type, updateStru, fontFamilies(), isVisible() ? this : nullptr);
    form.exec();
}

QStringList MainWindow::fontFamilies() { return QFontDatabase::families(); }

bool MainWindow::runLogin(bool hasUsers)
{
    if (!hasUsers) return runPersonPassword(false);
    bool opened = false;
    const QVariant result = openForm(QStringLiteral("PersonPassword"), {true}, &opened);
    // Both tests are needed: a form that is not registered leaves `opened` false, which counts as
    // a failed log-in.
    return opened && result.toBool();
}

bool MainWindow::loginOpen() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("ofrmPersonPassword") && w->isVisible()) return true;
    return false;
}

bool MainWindow::modalActive() const { return QApplication::activeModalWidget() != nullptr; }

void MainWindow::quit()
{
    // Set before close(), because closeEvent would otherwise ignore the event and arm the exit
    // once more.
    quitting_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this) w->close();
    close();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (quitting_) {
        e->accept();
        return;
    }
    // The close box ends the program without asking, unless a modal form or the log-in is open.
    e->ignore();
    core::ExitArm(false);
}

} // namespace ui

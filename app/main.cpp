// Entry point of the program: an empty main window until the start-up chain is in place.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(" Веларис "));
    window.setStyleSheet(QStringLiteral("QMainWindow { background: rgb(128,128,128); }"));
    window.showMaximized();
    return app.exec();
}

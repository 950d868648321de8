#pragma once
// What the start-up chain and shut-down need of the program's windows: the main window, the
// opener's window, the menu, the log-in, the toolbar and the event loop. The shell implements
// it; tests install a fake. Steps that later parts of the program fill (the menu, the log-in
// form, the toolbar, the post-open settings) have defaults that do what an empty program does.
#include <QString>
#include <QStringList>

namespace core {

class Shell {
public:
    virtual ~Shell() = default;

    // Main window: caption, grey background, close box, maximised.
    virtual void setupMainWindow(const QString& caption) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Back to the toolkit's own caption, white background, no picture.
    virtual void restoreMainWindow() = 0;

    // Runs the opener's modal window (" Идет подготовка к работе") over the sequence.
    virtual void runOpener(const QString& type, bool updateStru) = 0;
    // The installed font families (the font list FontName).
    virtual QStringList fontFamilies() { return {}; }

    // The static main menu; the log-in (true when it went through); the toolbar; the
    // post-open settings. The defaults stand in until those windows exist.
    virtual void defineMenu() {}
    virtual bool runLogin(bool hasUsers) { return true; }
    virtual void createToolbar() {}
    virtual void hideToolbar() {}
    virtual bool hasToolbar() const { return false; }
    virtual void otherProperties() {}
    virtual void setHelpFile(const QString& path) {}

    // Shut-down's refusals: the log-in window exists, or a modal form is active.
    virtual bool loginOpen() const { return false; }
    virtual bool modalActive() const { return false; }
    // Ends the event loop and releases the windows.
    virtual void quit() = 0;
};

// The installed shell (nullptr until the program installs one).
Shell* shell();
void setShell(Shell* s);

} // namespace core

#pragma once
// What core code needs of the user: messages, questions, transient notices and the beep.
// The shell implements it with message boxes; tests install a fake that records the calls.
#include <QString>

namespace core {

enum class Icon { None, Stop, Question, Exclamation, Information };

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // A message box with one OK button.
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    // The same message, closing by itself after `closeAfterMs` when nobody answers it first.
    virtual void timedMessage(const QString& text, const QString& title, Icon icon, int closeAfterMs)
    {
        (void)closeAfterMs;
        message(text, title, icon);
    }
    // A Yes/No question; true for Yes. defaultNo makes No the default button.
    virtual bool question(const QString& text, const QString& title, Icon icon, bool defaultNo = false) = 0;
    // A transient note that does not wait for an answer ("Изменения отменены").
    virtual void notice(const QString& text) = 0;
    virtual void beep() = 0;
};

// The installed interface; a silent one that answers No until the shell installs its own.
UserInterface& ui();
// Installs an interface (not owned); nullptr puts the silent one back.
void setUserInterface(UserInterface* ui);

} // namespace core

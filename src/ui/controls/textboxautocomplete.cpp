#include "ui/controls/textboxautocomplete.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

textboxautocomplete::textboxautocomplete(QWidget* parent, const QString& name) : read_textbox(parent, name)
{
    // textEdited: only what the user typed or pasted, never a text the program set.
    connect(this, &QLineEdit::textEdited, this, [this] { InteractiveChange(); });
}

void textboxautocomplete::setBoxText(const QString& text)
{
    setText(text);
    setModified(true);
}

void textboxautocomplete::focusInEvent(QFocusEvent* e)
{
    autoCompleteFocusIn(e, true, false);
    read_textbox::focusInEvent(e);
}

void textboxautocomplete::focusOutEvent(QFocusEvent* e)
{
    autoCompleteFocusOut(e);
    read_textbox::focusOutEvent(e);
}

void textboxautocomplete::keyPressEvent(QKeyEvent* e)
{
    if (autoCompleteKey(e) == KeyOutcome::Handled) {
        e->accept();
        return;
    }
    // Ordinary keys, and Enter after it took the list's entry: Enter hands the value over and
    // moves on.
    read_textbox::keyPressEvent(e);
}

void textboxautocomplete::showEvent(QShowEvent* e)
{
    read_textbox::showEvent(e);
    Init();
}

} // namespace ui

/*
 * Joins the edit box to the type-ahead list. Focus and key events go to the list part first, and
 * what it does not take reaches the ordinary edit box. A change of text is reported through
 * InteractiveChange.
 */
#include "ui/controls/editboxautocomplete.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace ui {

editboxautocomplete::editboxautocomplete(QWidget* parent, const QString& name) : read_editbox(parent, name) {}

bool editboxautocomplete::Select()
{
    if (SelectHook) return SelectHook(boxText());
    // Without a table and a column there is nothing to query.
    if (NameTable.trimmed().isEmpty() || NameField.trimmed().isEmpty()) return false;
    return fillAutoComplete(NameTable, NameField, boxText(), QString(), {}, false);
}

void editboxautocomplete::setBoxText(const QString& text)
{
    // setPlainText marks the box changed, so the text reaches the field when it is handed over.
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void editboxautocomplete::focusInEvent(QFocusEvent* e)
{
    autoCompleteFocusIn(e, true, true);
    read_editbox::focusInEvent(e);
}

void editboxautocomplete::focusOutEvent(QFocusEvent* e)
{
    autoCompleteFocusOut(e);
    read_editbox::focusOutEvent(e);
}

void editboxautocomplete::keyPressEvent(QKeyEvent* e)
{
    switch (autoCompleteKey(e)) {
    case KeyOutcome::Handled:
        e->accept();
        return;
    case KeyOutcome::EnterTook:
        e->accept();
        moveCursor(QTextCursor::End);
        return;
    case KeyOutcome::Ordinary:
        break;
    }
    const QString before = toPlainText();
    {
        // Pasting by keyboard reaches insertFromMimeData from inside this call. The raised counter
        // keeps that method silent, so the change is reported once, below.
        QScopedValueRollback<int> inKey(editing_, editing_ + 1);
        read_editbox::keyPressEvent(e);
    }
    if (toPlainText() != before) InteractiveChange();
}

void editboxautocomplete::insertFromMimeData(const QMimeData* source)
{
    const QString before = toPlainText();
    read_editbox::insertFromMimeData(source);
    // Text inserted outside a key press, as by dropping, is reported here.
    if (editing_ == 0 && toPlainText() != before) InteractiveChange();
}

void editboxautocomplete::showEvent(QShowEvent* e)
{
    read_editbox::showEvent(e);
    Init();
}

} // namespace ui

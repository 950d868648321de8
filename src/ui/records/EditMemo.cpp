/*
 * Edits one text in a modal window and passes it to the receiver, not through the return value.
 * Save hands the text over and releases the window; Cancel and closing go through confirmLeave,
 * which asks only if the text differs from the starting one.
 */
#include "ui/records/EditMemo.h"

#include "core/UserInterface.h"
#include "ui/controls/read_editbox.h"
#include "ui/forms/okcancel.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

EditMemo::EditMemo(const QString& text, QObject* receiver, QWidget* parent)
    : oform(kName, parent), receiver_(receiver), start_(text)
{
    setWindowTitle(kCaption);
    setModal(true);
    box_ = new read_editbox(this, QStringLiteral("edtText"));
    box_->setValue(text);
    box_->setTabChangesFocus(true);
    // No table behind it: the pair of buttons acts on the text itself.
    OkCancel = new okcancel(this, QString(), QStringLiteral("OkCancel"));
    OkCancel->cmdOk()->setEnabled(true);
    OkCancel->cmdCancel()->setEnabled(true);
    OkCancel->SaveAction = [this] { Save(); };
    OkCancel->CancelAction = [this] {
        if (confirmLeave()) Release();
        return true;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(box_, 1);
    column->addWidget(OkCancel);
    setFixedSize(560, 380);
}

void EditMemo::Save()
{
    const QString text = box_->toPlainText();
    // A read_editbox takes the text through setValue, any other object through its "Value"
    // property. If the receiver has been destroyed meanwhile, the QPointer is null and the text
    // goes nowhere.
    if (auto* target = qobject_cast<read_editbox*>(receiver_.data()))
        target->setValue(text);
    else if (receiver_)
        receiver_->setProperty("Value", text);
    Exit = QStringLiteral("Save");
    Release();
}

bool EditMemo::confirmLeave()
{
    // Set before the question, so it stays "NoSave" if the user remains, until Save replaces it.
    Exit = QStringLiteral("NoSave");
    if (box_->toPlainText() == start_) return true;
    return core::ui().question(okcancel::kLeaveQuestion, okcancel::kLeaveTitle, core::Icon::Question, false);
}

void EditMemo::closeEvent(QCloseEvent* e)
{
    // A window already being released was saved or confirmed, so it must not ask again.
    if (!isReleasing() && !confirmLeave()) {
        e->ignore();
        return;
    }
    oform::closeEvent(e);
}

QVariant openEditMemo(const FormArgs& args)
{
    EditMemo w(args.value(0).toString(), args.value(1).value<QObject*>(), mainWindow());
    return w.ShowModal();
}

} // namespace ui

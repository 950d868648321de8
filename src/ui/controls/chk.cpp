/*
 * Ties a tick box to a bound field in both directions. A user's tick goes through the toggled
 * signal to writeBack(), while Refresh() brings the stored value to the box with the signal's
 * effect switched off.
 */
#include "ui/controls/chk.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

#include <QKeyEvent>

namespace ui {

chk::chk(QWidget* parent, const QString& name, const QString& caption) : QCheckBox(caption, parent), Dostup(core::globals().pnDostup)
{
    if (!name.isEmpty()) setObjectName(name);
    // A tick made by the user is a pending change of the bound row at once.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!refreshing_) writeBack();
    });
}

void chk::setControlSource(const QString& source)
{
    binding_ = Binding::parse(source, this);
    Refresh();
}

// setChecked emits toggled before it returns, so the flag has to be up around it; otherwise merely
// showing a value would write it back.
void chk::setValue(bool on)
{
    refreshing_ = true;
    setChecked(on);
    refreshing_ = false;
}

bool chk::writeBack()
{
    if (!binding_.isBound()) return true;
    const engine::FieldType t = binding_.type();
    const engine::Value v = engine::isNumericType(t) ? engine::Value::number(isChecked() ? 1 : 0)
                                                     : engine::Value::logical(isChecked());
    // An unchanged value is not written, so it creates no pending change.
    if (binding_.read() == v) return true;
    QString error;
    if (!binding_.write(v, &error)) {
        if (!error.isEmpty()) core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
        // After a refused write the box is read again, so it shows what is stored.
        Refresh();
        return false;
    }
    return true;
}

// In a numeric field anything but 0 counts as ticked: 5 shows a tick, unticking stores 0, and
// ticking again stores 1.
void chk::Refresh()
{
    if (!binding_.isBound()) return;
    const engine::Value v = binding_.read();
    setValue(v.isNumber() ? v.toDouble() != 0 : v.toBool());
}

void chk::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    OldValue = engine::Value::logical(isChecked());
}

void chk::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Enter never ticks the box; it moves on only to a named sibling.
        e->accept();
        if (!NameNextObject.trimmed().isEmpty() && parentWidget())
            if (auto* next = parentWidget()->findChild<QWidget*>(NameNextObject.trimmed(), Qt::FindDirectChildrenOnly))
                next->setFocus(Qt::TabFocusReason);
        return;
    }
    QCheckBox::keyPressEvent(e);
}

} // namespace ui

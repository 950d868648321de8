/*
 * Carries filter values between a dialog's child widgets and a one-row cursor, matching widget
 * object names to cursor columns without regard to case. Load creates the store, lets the derived
 * dialog register its controls, opens the cursor and fills the widgets. Closing runs the reverse
 * path once: widgets into the cursor, then the store writes back and closes. The two value methods
 * must treat each widget type alike, or a value would change merely by opening and closing the
 * dialog.
 */
#include "ui/server/filterform.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

namespace ui {

using engine::Value;

filterform::filterform(const QString& formName, QWidget* parent) : oform(formName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    AutoCenter = true;
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setToolTip(QStringLiteral("Выход"));
}

filterform::~filterform() = default;

bool filterform::Load()
{
    // The names are collected when Load runs, so a derived dialog must have created and named its
    // controls by then.
    QStringList controls;
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty()) controls << w->objectName();
    // The store has to exist before LoadControlList, because LoadControl refuses every
    // registration without it.
    store_ = std::make_unique<core::FilterStore>(objectName(), controls);
    LoadControlList();
    if (!CreateTmpTable()) return false;
    showValues();
    return true;
}

bool filterform::LoadControl(const QString& name, const QString& type)
{
    if (!store_ || !store_->LoadControl(name, type)) return false;
    registered_ << name.trimmed().toUpper();
    return true;
}

bool filterform::CreateTmpTable()
{
    return store_ && store_->CreateTmpTable();
}

void filterform::showValues()
{
    engine::Alias* c = core::session().alias(core::kFilterFormCursor);
    if (!c) return;
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString column = w->objectName().toUpper();
        if (column.isEmpty() || !c->has(column)) continue;
        const Value v = c->field(column);
        // Spin boxes and date editors contain a line edit of their own. It is passed over here so
        // that only the outer control handles the value.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            e->setText(v.toString().trimmed());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(v.toBool());
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setDate(v.toDate().isValid() ? v.toDate() : d->minimumDate());
        else if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
            n->setValue(v.toDouble());
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            s->setValue(int(v.toInt()));
    }
}

void filterform::takeValues()
{
    engine::Alias* c = core::session().alias(core::kFilterFormCursor);
    if (!c) return;
    c->goTop();
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString column = w->objectName().toUpper();
        if (column.isEmpty() || !c->has(column)) continue;
        Value v;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            v = Value::text(e->text());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            v = Value::logical(b->isChecked());
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            v = Value::date(d->date() == d->minimumDate() ? QDate() : d->date());
        else if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
            v = Value::number(n->value());
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            v = Value::number(s->value());
        else
            continue;
        // Only widgets of the handled types get this far; a column matched by another kind of
        // widget keeps the value it was loaded with.
        c->setField(column, v);
    }
}

bool filterform::Destroy()
{
    // Does nothing before Load or on a second call, so a dialog may call it itself and closeEvent
    // will not write the values twice.
    if (destroyed_ || !store_) return false;
    destroyed_ = true;
    takeValues();
    return store_->Destroy();
}

void filterform::closeEvent(QCloseEvent* e)
{
    // The values are taken before the base class handles the close, while the controls still hold
    // them.
    Destroy();
    oform::closeEvent(e);
}

} // namespace ui

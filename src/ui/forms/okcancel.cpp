/*
 * Saves or abandons the pending change of one table's current row from a pair of buttons. A click
 * moves the focus to its button, then runs the action assigned to the container or the built-in
 * Save or Cancel. Save commits the focused box, then the row, and closes the window unless one of
 * them is refused. Cancel shares confirmCancel with the window's own close handler, so both ask
 * before a change is reverted.
 */
#include "ui/forms/okcancel.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Proc.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/forms/oform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace ui {

namespace {

// What was typed into the current row, kept so that a refused commit can put it back.
struct Typed
{
    bool isNew = false;
    QVector<QPair<QString, engine::Value>> values;
};

Typed typedInto(engine::Alias& a)
{
    Typed t;
    for (const engine::Field& f : a.schema().fields()) {
        const engine::FieldState st = a.fieldState(f.name);
        // One field in a New state marks the whole row as new, so an untouched new row gives isNew
        // with no values.
        if (st == engine::FieldState::NewUnchanged || st == engine::FieldState::NewChanged) t.isNew = true;
        if (st == engine::FieldState::Changed || st == engine::FieldState::NewChanged)
            t.values.append({f.name, a.field(f.name)});
    }
    return t;
}

void putBack(engine::Alias& a, const Typed& t)
{
    if (a.hasPendingChange()) return; // the commit left the change in place
    // A new row that is gone after the refusal is added again first; if that fails nothing is
    // written, so the values cannot land in another row.
    if (t.isNew && !a.appendBlank()) return;
    a.setFields(t.values);
}

} // namespace

okcancel::okcancel(QWidget* parent, const QString& alias, const QString& name) : QWidget(parent), Alias(alias)
{
    setObjectName(name);
    makeSaveCancelButtons(
        this, alias, &ok_, &cancel_,
        [this] {
            // Tested at each click, so an action assigned after construction still takes effect.
            if (SaveAction) SaveAction();
            else Save();
        },
        [this] {
            if (CancelAction) CancelAction();
            else Cancel();
        });
    cancel_->setToolTip(kCancelTip);
}

void makeSaveCancelButtons(QWidget* host, const QString& alias, QPushButton** ok, QPushButton** cancel,
                           std::function<void()> onSave, std::function<void()> onCancel)
{
    auto* save = new QPushButton(okcancel::kSaveCaption, host);
    save->setObjectName(QStringLiteral("cmdOk"));
    save->setAutoDefault(false);
    save->setIcon(host->style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* drop = new QPushButton(okcancel::kCancelCaption, host);
    drop->setObjectName(QStringLiteral("cmdCancel"));
    drop->setAutoDefault(false);
    drop->setIcon(host->style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(drop);
    // A window whose design names no table cannot save or cancel a row.
    const bool enabled = !alias.trimmed().isEmpty();
    // Decided once, from the alias passed in; a later change of the container's Alias does not
    // reach the buttons.
    save->setEnabled(enabled);
    drop->setEnabled(enabled);
    QObject::connect(save, &QPushButton::clicked, host, [save, step = std::move(onSave)] {
        save->setFocus(); // the box being edited hands its value over first
        step();
    });
    QObject::connect(drop, &QPushButton::clicked, host, [drop, step = std::move(onCancel)] {
        drop->setFocus();
        step();
    });
    *ok = save;
    *cancel = drop;
}

oform* okcancel::form() const { return oformOf(const_cast<okcancel*>(this)); }

void okcancel::release()
{
    // Release marks the window as releasing, so its closeEvent does not ask the Cancel question
    // again.
    if (oform* f = form()) f->Release();
    else if (QWidget* w = window()) w->close();
}

bool okcancel::hasChanges() const { return !Alias.trimmed().isEmpty() && core::ChangeToRecord(Alias.trimmed()); }

bool okcancel::Save()
{
    if (!commitFocusedEdit(window())) return false; // the box said why; the window stays
    if (AliasUpdate.trimmed().isEmpty()) AliasUpdate = Alias;
    oform* f = form();
    // finishClose turns "Save" into an Accepted dialog result, which is why a refusal below sets
    // "NoSave" again.
    if (f) f->Exit = QStringLiteral("Save");
    const QString alias = Alias.trimmed();
    // With FormEdit at "Edit" the commit runs even when nothing is pending.
    if (hasChanges() || (f && f->FormEdit == QStringLiteral("Edit"))) {
        engine::Alias* a = core::session().alias(alias);
        // Copied before the commit, since the pending change may be gone after a refusal.
        const Typed typed = a ? typedInto(*a) : Typed();
        bool ok = core::UpdateRecord(alias);
        if (ok && core::globals().pcServer.compare(QStringLiteral("Local"), Qt::CaseInsensitive) != 0)
            ok = core::SQLUpdate(alias, AliasUpdate.trimmed());
        if (!ok) {
            // The refusal's notice has been shown; the window stays with what was typed.
            if (a) putBack(*a, typed);
            if (f) f->Exit = QStringLiteral("NoSave");
            refreshBound(window());
            return false;
        }
        // Reached only after a successful commit: closing with nothing to save neither runs Click
        // nor marks the list window.
        if (Click) Click();
        if (f && f->RefFormParent) f->RefFormParent->ChildrenFormEdit = QStringLiteral("Edit");
    }
    release();
    return true;
}

// True means the window may close. Exit becomes "NoSave" before the question, so it stays so even
// when the user chooses to stay.
bool okcancel::confirmCancel()
{
    // A text that did not read into its field still counts as typed.
    const bool unread = !commitFocusedEdit(window());
    if (oform* f = form()) f->Exit = QStringLiteral("NoSave");
    if (!hasChanges() && !unread) return true;
    if (!core::ui().question(kLeaveQuestion, kLeaveTitle, core::Icon::Question, false)) return false;
    // The revert comes before the refresh, so the controls show the restored row instead of the
    // abandoned text.
    if (engine::Alias* a = core::session().alias(Alias.trimmed())) a->revert();
    refreshBound(window());
    return true;
}

bool okcancel::Cancel()
{
    if (!confirmCancel()) return false;
    release();
    return true;
}

} // namespace ui

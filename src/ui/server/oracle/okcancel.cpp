#include "ui/server/oracle/okcancel.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Proc.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/forms/okcancel.h"
#include "ui/server/oracle/oform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace ui::oracle {

namespace {

oform* formOfWidget(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* f = qobject_cast<oform*>(w)) return f;
    return nullptr;
}

// Hands what was typed into every bound box of the window to its source: the focused box first,
// then every other one holding an edit, whichever window is active. At a box whose text does not
// read the focus goes into it (its message shown) and false is returned.
bool takeTypedValues(QWidget* window)
{
    if (!window) return true;
    if (!commitFocusedEdit(window)) return false;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* bc = dynamic_cast<BoundControl*>(w);
        if (!bc) continue;
        // A line box hands over only what was typed into it; a lookup's box would otherwise run
        // its lookup. The other controls hand over only a value that differs from the source.
        if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->isModified()) continue;
        if (qobject_cast<QComboBox*>(w)) continue; // a combo takes its value when it is chosen
        if (!bc->writeBack()) {
            w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

} // namespace

okcancel::okcancel(QWidget* parent, const QString& alias, const QString& name) : QWidget(parent), Alias(alias)
{
    setObjectName(name);
    ui::makeSaveCancelButtons(
        this, alias, &ok_, &cancel_,
        [this] {
            if (SaveAction) SaveAction();
            else Save();
        },
        [this] {
            if (CancelAction) CancelAction();
            else Cancel();
        });
}

bool okcancel::hasChanges() const { return !Alias.trimmed().isEmpty() && core::ChangeToRecord(Alias.trimmed()); }

void okcancel::finish()
{
    QWidget* w = window();
    oform* f = formOfWidget(this);
    if (FormRelease) {
        if (f) f->Release();
        else if (w) w->close();
        return;
    }
    // Only hidden: the window object stays for the code that opened it.
    if (f) {
        f->setResult(f->Exit == QStringLiteral("Save") ? QDialog::Accepted : QDialog::Rejected);
        if (f->frame() != f) f->frame()->hide();
        f->hide();
    } else if (w) {
        w->hide();
    }
}

bool okcancel::Save()
{
    if (!takeTypedValues(window())) return false; // the box said why; the window stays
    if (AliasUpdate.trimmed().isEmpty()) AliasUpdate = Alias;
    oform* f = formOfWidget(this);
    if (f) f->Exit = QStringLiteral("Save");
    lastError_.clear();
    if (hasChanges()) {
        const QString alias = Alias.trimmed();
        // The server first: the cursor takes the row only once the server did, so a refused row
        // stays pending with what was typed and can be corrected and saved again.
        if (!core::SQLUpdate(alias, AliasUpdate.trimmed())) {
            core::ServerBackend* b = core::connectedServer();
            lastError_ = b && !b->lastError().isEmpty() ? b->lastError() : core::sqlErrorEntry().textError;
            if (lastError_.isEmpty()) lastError_ = core::kNoServerConnection;
            if (f) f->Exit = QStringLiteral("NoSave");
            core::ui().message(kSaveFailed + QLatin1Char('\n') + core::sqlErrorMessage(lastError_), kLeaveTitle,
                               core::Icon::Stop);
            return false;
        }
        if (engine::Alias* a = core::session().alias(alias)) a->commit(true);
        if (Click) Click();
    }
    finish();
    return true;
}

bool okcancel::confirmCancel()
{
    // A text that did not read into its field still counts as typed.
    const bool unread = !takeTypedValues(window());
    if (oform* f = formOfWidget(this)) f->Exit = QStringLiteral("NoSave");
    if (!hasChanges() && !unread) return true;
    if (!core::ui().question(kLeaveQuestion, kLeaveTitle, core::Icon::Question, false)) return false;
    if (engine::Alias* a = core::session().alias(Alias.trimmed())) a->revert();
    refreshBound(window());
    return true;
}

bool okcancel::Cancel()
{
    if (!confirmCancel()) return false;
    finish();
    return true;
}

} // namespace ui::oracle

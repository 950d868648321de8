#include "ui/server/oracle/savepoint.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Proc.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerTransaction.h"
#include "engine/Session.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/slavebase.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace ui::oracle {

namespace {

QString serverMessage()
{
    const core::SqlErrorEntry e = core::sqlErrorEntry();
    if (e.valid && !e.textError.trimmed().isEmpty()) return e.textError.trimmed();
    if (core::ServerBackend* b = core::connectedServer()) return b->lastError();
    return {};
}

} // namespace

savepoint::savepoint(QWidget* parent, const QString& namePoint, const QString& name)
    : QWidget(parent), NamePoint(namePoint)
{
    setObjectName(name);
    ok_ = new QPushButton(kSaveCaption, this);
    ok_->setObjectName(QStringLiteral("cmdOk"));
    ok_->setAutoDefault(false);
    ok_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cancel_ = new QPushButton(kCancelCaption, this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setAutoDefault(false);
    cancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        ok_->setFocus(); // the box being edited hands its value over first
        Save();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancel_->setFocus();
        Cancel();
    });
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    if (!NamePoint.trimmed().isEmpty()) Init();
}

savepoint::~savepoint()
{
    // A window gone without Save or Cancel keeps nothing of what it sent.
    if (open_) undoAll();
}

bool savepoint::transactionOpen()
{
    return core::serverInTransaction();
}

oform* savepoint::form() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<oform*>(w)) return f;
    return nullptr;
}

bool savepoint::Init()
{
    if (open_) return true;
    const bool named = !NamePoint.trimmed().isEmpty();
    ok_->setEnabled(named);
    cancel_->setEnabled(named);
    if (!named) return false;
    if (oform* f = form()) f->installEventFilter(this);
    // The connection commits every statement by itself; a level of the connection's nesting
    // transaction holds everything from here until the commit or the rollback (inside a
    // transaction already open it is a save point of that one).
    depth_ = core::serverTransactionDepth();
    // A save point the server refused (or a name that is not an identifier, logged) leaves the
    // group without a transaction: its buttons are disabled as without a name.
    auto refused = [this] {
        ok_->setEnabled(false);
        cancel_->setEnabled(false);
        return false;
    };
    if (!core::serverBegin()) return refused();
    if (!core::SQLSavePoint(NamePoint)) {
        core::serverRollbackTo(depth_);
        return refused();
    }
    open_ = true;
    return true;
}

bool savepoint::writeAll()
{
    oform* f = form();
    QWidget* host = f ? static_cast<QWidget*>(f) : window();
    // The edited row.
    const QString alias = Alias.trimmed();
    if (!alias.isEmpty()) {
        engine::Session& s = core::session();
        if (engine::Alias* a = s.alias(alias)) {
            if (core::ChangeToRecord(alias) && a->commit(true) == engine::CommitResult::Failed) {
                lastError_ = a->lastError();
                return false;
            }
            const QString target = AliasUpdate.trimmed().isEmpty() ? alias : AliasUpdate.trimmed();
            if (!core::SQLUpdate(alias, target)) {
                lastError_ = serverMessage();
                return false;
            }
        }
    }
    // The child-row containers' unsent rows (each shows its own message when refused).
    if (host && !SaveChildRows(host)) return false;
    if (BeforeCommit && !BeforeCommit()) return false;
    // The editing grids write their rows now, inside the transaction, instead of after the commit;
    // last, since a grid that wrote its rows closes its cursor.
    if (host) {
        for (gridforedit* g : host->findChildren<gridforedit*>())
            if (!g->Destroy()) return false;
    }
    return true;
}

bool savepoint::Save()
{
    if (!open_) return false;
    lastError_.clear();
    oform* f = form();
    if (f) f->Exit = kSave;
    // One Save's writes under a level of their own: a failure undoes them alone and the window
    // keeps what was sent before (the rows its containers inserted) for a next try or a Cancel.
    if (!core::serverBegin()) {
        lastError_ = serverMessage();
    } else if (!writeAll()) {
        core::serverRollbackTo(depth_ + 1);
    } else if (!core::serverCommit()) {
        // The refused level has undone this Save's writes; the transaction goes on.
        lastError_ = serverMessage();
    } else {
        open_ = false;
        // The group's own level: the whole transaction, or its save point inside an outer one.
        // A connection lost on the way has ended every level.
        const bool held = core::serverTransactionDepth() == depth_ + 1;
        if (held && core::serverCommit()) {
            finish();
            return true;
        }
        // A refused commit has undone everything on the server: a new transaction takes the
        // user's next try.
        lastError_ = serverMessage();
        if (lastError_.isEmpty()) lastError_ = core::kNoServerConnection;
        Init();
    }
    if (f) f->Exit = kNoSave;
    if (!lastError_.isEmpty())
        core::ui().message(kSaveFailed + QLatin1Char('\n') + lastError_, kErrorTitle, core::Icon::Stop);
    return false;
}

void savepoint::undoAll()
{
    if (!open_) return;
    open_ = false;
    // The whole transaction, or back to this group's save point inside another one.
    core::serverRollbackTo(depth_);
}

void savepoint::Cancel()
{
    if (oform* f = form()) f->Exit = kNoSave;
    undoAll();
    finish();
}

void savepoint::finish()
{
    closing_ = true;
    if (oform* f = form())
        f->Release();
    else if (QWidget* w = window())
        w->close();
    closing_ = false;
}

bool savepoint::eventFilter(QObject* watched, QEvent* event)
{
    // The close box and Esc leave as "Отменить" does: nothing sent is kept. Taken when the window
    // has gone (a close it refused keeps everything).
    if (event->type() == QEvent::Hide && watched == form() && !closing_ && open_) {
        if (oform* f = form()) f->Exit = kNoSave;
        undoAll();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui::oracle

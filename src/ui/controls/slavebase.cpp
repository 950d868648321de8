/*
 * Edits the detail rows of one master row in a grid and keeps their sum in a field of that master
 * row. Rows are added, deleted and recalled through two buttons or F6 and F8; a deletion or recall
 * then runs recalculate, which commits the detail, sums the stored rows, writes the total and
 * commits the master. Both aliases are looked up by name on each use, not kept between calls. The
 * names must be set before Init, which binds the grid and the total box to them.
 */
#include "ui/controls/slavebase.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <cmath>

namespace ui {

namespace {

constexpr int kRowHeight = 21;

} // namespace

slavebase::slavebase(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    txtCaption = new inscription(this, QStringLiteral("txtCaption"), kCaption);
    cmdAdd = new GroupButton(this, QStringLiteral("cmdAdd"), QStringLiteral("list-add"),
                             QStyle::SP_FileDialogNewFolder, kTipAdd);
    cmdDel = new GroupButton(this, QStringLiteral("cmdDel"), QStringLiteral("list-remove"),
                             QStyle::SP_TrashIcon, kTipDel);
    // Unlike the record groups' buttons, these take the focus by Tab: they take keys themselves.
    cmdAdd->setFocusPolicy(Qt::StrongFocus);
    cmdDel->setFocusPolicy(Qt::StrongFocus);
    ogGrid = new ogrid(this, QStringLiteral("ogGrid"));
    ogGrid->NameCommandButton.clear();
    ogGrid->RowHeight = kRowHeight;
    ogGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    txtItog = new inscription(this, QStringLiteral("txtItog"), kItog);
    txtShowItog = new read_textbox(this, QStringLiteral("txtShowItog"));
    txtShowItog->setEnabled(false);
    txtShowItog->setAlignment(Qt::AlignRight);
    txtShowItog->setMinimumWidth(110);
    txtShowItog->setMaximumWidth(160);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    layout->addWidget(txtCaption, 0, 0);
    layout->addWidget(cmdAdd, 0, 1);
    layout->addWidget(cmdDel, 0, 2);
    layout->addWidget(ogGrid, 1, 0, 1, 3);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(txtItog);
    total->addWidget(txtShowItog);
    layout->addLayout(total, 2, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);
    setTabOrder(ogGrid, cmdAdd);
    setTabOrder(cmdAdd, cmdDel);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DelClick(); });
    cmdAdd->installEventFilter(this);
    cmdDel->installEventFilter(this);
    // Rows are deleted only through the delete button; after every move the window commits
    // the detail alias.
    ogGrid->AfterRowCol = [this](int) {
        engine::Alias* d = detail();
        if (d && d->buffering() != engine::Buffering::None) commitThroughWindow(this, d->name());
    };
}

// An explicit ParentNameBase wins over the window's own NameBase; with neither, the name is empty
// and master() returns null.
QString slavebase::masterAlias() const
{
    if (!ParentNameBase.trimmed().isEmpty()) return ParentNameBase.trimmed();
    if (oform* f = oformOf(const_cast<slavebase*>(this))) return f->NameBase.trimmed();
    return {};
}

engine::Alias* slavebase::master() const
{
    const QString name = masterAlias();
    return name.isEmpty() ? nullptr : core::session().alias(name);
}

engine::Alias* slavebase::detail() const
{
    const QString name = NameBase.trimmed();
    return name.isEmpty() ? nullptr : core::session().alias(name);
}

// ParentNameBase is settled first, because the total box's source is built from it. A CheckError
// already set by the window is kept; the default fills only an empty one.
void slavebase::Init()
{
    if (ParentNameBase.trimmed().isEmpty()) ParentNameBase = masterAlias();
    if (!CheckError) CheckError = [this] { return defaultCheck(); };
    txtShowItog->setControlSource(masterAlias() + QLatin1Char('.') + totalField());
    ogGrid->setRecordSource(NameBase.trimmed());
    ogGrid->HeaderProp();
    Refresh();
}

// Passes when there is nothing to compare: no master row, or one of the two fields missing. The
// tolerance absorbs rounding: 100.00 against 100.004 passes, 100.00 against 100.01 fails.
bool slavebase::defaultCheck() const
{
    engine::Alias* m = master();
    if (!m || m->eof()) return true;
    const QString total = totalField();
    if (!m->has(QStringLiteral("Summa")) || !m->has(total)) return true;
    return std::abs(m->field(QStringLiteral("Summa")).toDouble() - m->field(total).toDouble()) < 0.005;
}

// An empty detail does not forbid changes, since a first row must be addable; DelClick therefore
// tests eof itself.
bool slavebase::canChange() const
{
    const core::Globals& g = core::globals();
    if (g.plSaldoMoving && g.pnEditOldMonth == 2) return false;
    engine::Alias* m = master();
    return m && !m->eof() && !m->isDeleted() && detail();
}

// Does nothing without a pending detail change; DelClick calls recalculate directly and so skips
// this test.
void slavebase::Calculate()
{
    engine::Alias* d = detail();
    if (!d || !d->hasPendingChange()) return;
    recalculate();
}

void slavebase::recalculate()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* d = detail();
    engine::Alias* m = master();
    if (!d || !m) return;
    // The sum below is read from the stored table, so edits still in the buffer must be committed
    // first or they would be missing from it.
    commitThroughWindow(this, d->name());
    if (!m->eof()) {
        // Rows marked deleted do not count, and coalesce turns the null sum of no rows into 0.
        // Amounts 10.50 and 4.50 plus a deleted 3.00 give 15.00.
        const QString sql =
            QStringLiteral("SELECT coalesce(sum(%1), 0) FROM %2 WHERE _deleted = 0 AND %3 = ?")
                .arg(engine::quoteId(kAmountField), d->container()->storageName(d->tableName()),
                     engine::quoteId(linkField()));
        bool ok = false;
        const engine::Value sum =
            s.scalar(sql, {engine::Value::integer(m->field(QStringLiteral("Id")).toInt())}, &ok);
        if (!ok) {
            core::ui().message(s.lastError(), kErrorTitle, core::Icon::Stop);
            return;
        }
        const engine::Value total = engine::Value::number(sum.toDouble());
        // An equal total is not written, which spares the master row a needless change. On a
        // refusal the method ends here, before FoundError and the master's commit.
        if (m->field(totalField()) != total && !m->setField(totalField(), total)) {
            core::ui().message(m->lastError(), kErrorTitle, core::Icon::Stop);
            return;
        }
    }
    // Runs after the new total is set and before the master is committed, so what it changes in
    // the master row goes into the same commit. It also runs when the master is at eof.
    if (FoundError) FoundError();
    commitThroughWindow(this, m->name());
    refreshTotal();
}

void slavebase::refreshTotal()
{
    txtShowItog->Refresh();
    const bool passed = !CheckError || CheckError();
    QPalette p = txtShowItog->palette();
    // The constructor disables the box, so the colour must go into the Disabled group to be seen.
    p.setColor(QPalette::Disabled, QPalette::Text, passed ? kCheckPassed : kCheckFailed);
    txtShowItog->setPalette(p);
}

void slavebase::Refresh()
{
    const bool on = canChange();
    cmdAdd->setEnabled(on);
    cmdDel->setEnabled(on);
    ogGrid->Refresh();
    refreshTotal();
}

void slavebase::AddClick()
{
    if (!canChange()) {
        core::ui().beep();
        return;
    }
    // Through the grid and back, so that a cell being edited is handed over first.
    ogGrid->setFocus(Qt::OtherFocusReason);
    cmdAdd->setFocus(Qt::OtherFocusReason);
    // Fetched again because moving the focus can run commits and window code that change the
    // master.
    engine::Alias* m = master();
    if (!m || m->isDeleted()) return;
    const qint64 id = addRecordWith(NameBase, {}, masterAlias(), m->field(QStringLiteral("Id")).toInt());
    if (id != 0) commitThroughWindow(this, NameBase);
    refreshWindowOf(this);
    Refresh();
    core::session().select(masterAlias());
    const int row = ogGrid->currentIndex().row();
    if (row >= 0) ogGrid->setCurrentIndex(ogGrid->model()->index(row, 0));
    ogGrid->setFocus(Qt::OtherFocusReason);
}

// Toggles the deletion mark of the current detail row: a marked row is recalled without a
// question, a live one is deleted after a yes. Returns the action done, or an empty string when
// none took effect.
QString slavebase::DelClick()
{
    engine::Alias* d = detail();
    if (!canChange() || !d || d->eof()) {
        core::ui().beep();
        return {};
    }
    engine::Session& s = core::session();
    const bool showed = s.showDeleted();
    // Deleted rows stay visible until the result is checked, so that the row just marked can still
    // be read by isDeleted below. No path returns before the old setting is restored.
    s.setShowDeleted(true);
    QString result;
    bool changed = false;
    if (d->isDeleted()) {
        changed = d->recall();
        result = manipulatedbffull::kRecAll;
    } else if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, true)) {
        changed = d->deleteRow();
        result = manipulatedbffull::kDelete;
        if (!changed)
            core::ui().message(kDeleteFailed + QStringLiteral(": ") + d->lastError(), kErrorTitle,
                               core::Icon::Stop);
    }
    if (changed) {
        recalculate();
        // A refused commit reverted the mark with its own notice.
        if (d->hasPendingChange() || (d->isDeleted() != (result == manipulatedbffull::kDelete)))
            result.clear();
    } else {
        // A failed recall or deletion has already set result, so it must be emptied here.
        result.clear();
    }
    s.setShowDeleted(showed);
    Refresh();
    ogGrid->setFocus(Qt::OtherFocusReason);
    return result;
}

// True means the key is used up, even when the button is disabled and only a beep follows.
bool slavebase::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    if (nShiftAltCtrl != keys::ShiftNone) return false;
    if (nKeyCode == keys::F6) {
        if (cmdAdd->isEnabled())
            cmdAdd->click();
        else
            core::ui().beep();
        return true;
    }
    if (nKeyCode == keys::F8) {
        if (cmdDel->isEnabled())
            cmdDel->click();
        else
            core::ui().beep();
        return true;
    }
    return false;
}

void slavebase::keyPressEvent(QKeyEvent* e)
{
    // A key that the grid or a button left.
    const KeyCode k = keyCodeOf(e);
    if (k.code != 0 && KeyPress(k.code, k.shift)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool slavebase::eventFilter(QObject* watched, QEvent* e)
{
    auto* button = qobject_cast<GroupButton*>(watched);
    if (button && (button == cmdAdd || button == cmdDel)) {
        if (e->type() == QEvent::KeyPress) {
            // A focused button takes its own key whatever the shift keys.
            const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
            if ((button == cmdAdd && k.code == keys::F6) || (button == cmdDel && k.code == keys::F8)) {
                button == cmdAdd ? AddClick() : static_cast<void>(DelClick());
                return true;
            }
        }
        // A disabled button emits no click, so the press is caught here to give the same beep as a
        // refused key.
        if (e->type() == QEvent::MouseButtonPress && !button->isEnabled()) {
            core::ui().beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ui

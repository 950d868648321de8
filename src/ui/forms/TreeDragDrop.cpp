/*
 * Asks where a dragged tree row should go relative to the row it was dropped on, then writes the
 * new Parent and Order values to the table in one transaction. Init has to run first: it stores
 * the two rows and the table alias and captions the options. The OK button and Ctrl+Enter both
 * lead to Apply, which passes the stored values to the static Move and closes the dialog. Move
 * reads the rows into memory, works out the changes there and then writes them, so it can also be
 * called without a dialog.
 */
#include "ui/forms/TreeDragDrop.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/forms/okcancel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text.trimmed() + QLatin1Char('"');
}

// Compares ids and parents that may be held as numbers on one side and text on the other. Two
// numbers compare by value; with one number, the text side is parsed, so "12 " equals 12 while
// "12a" equals no number. Two non-numbers compare as trimmed text.
bool sameValue(const Value& a, const Value& b)
{
    const bool na = a.kind() == Value::Kind::Integer || a.kind() == Value::Kind::Number;
    const bool nb = b.kind() == Value::Kind::Integer || b.kind() == Value::Kind::Number;
    if (na && nb) return a.toDouble() == b.toDouble();
    if (na != nb) {
        bool ok = false;
        const double d = (na ? b : a).toString().trimmed().toDouble(&ok);
        return ok && d == (na ? a : b).toDouble();
    }
    return a.toString().trimmed() == b.toString().trimmed();
}

Value valueOfArg(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A QVariant holding 7.5 converts to a whole number by rounding and still reports success.
    // Comparing with the double catches this: 8 differs from 7.5, so the value goes on to be
    // stored as a number. The text "7" passes and becomes the integer 7.
    if (ok && v.toDouble() == double(n)) return Value::integer(n);
    const double d = v.toDouble(&ok);
    if (ok) return Value::number(d);
    return Value::text(v.toString());
}

struct TreeRow
{
    Value id;
    Value parent;
    double order = 0;
};

} // namespace

treedragdrop::treedragdrop(QWidget* parent) : oform(kName, parent), group_(new QButtonGroup(this))
{
    setModal(true);
    AutoCenter = true;
    MemorySize = false;
    setWindowTitle(kCaption);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("opgDragDrop"));
    auto* choices = new QVBoxLayout(box);
    const QString names[] = {QStringLiteral("optIntoFolder"), QStringLiteral("optBefore"), QStringLiteral("optAfter")};
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(box);
        options_[i]->setObjectName(names[i]);
        // The button ids are 1, 2 and 3, matching IntoFolder, Before and After, so option() can
        // hand the checked id straight to Move. The order of the names above has to follow the
        // enum.
        group_->addButton(options_[i], i + 1);
        choices->addWidget(options_[i]);
    }
    options_[0]->setChecked(true);

    OkCancel_ = new okcancel(this, QString(), QStringLiteral("OkCancel"));
    OkCancel_->cmdOk()->setText(kApply);
    OkCancel_->cmdOk()->setToolTip(kApply);
    OkCancel_->cmdOk()->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    OkCancel_->cmdCancel()->setText(kCancel);
    OkCancel_->cmdOk()->setEnabled(true);
    OkCancel_->cmdCancel()->setEnabled(true);
    OkCancel_->SaveAction = [this] { Apply(); };
    OkCancel_->CancelAction = [this] {
        Release();
        return true;
    };
    help_ = new PictureButton(this);
    help_->setObjectName(QStringLiteral("cmdHelp"));
    help_->setPicture(QStringLiteral("help-contents"), QStyle::SP_MessageBoxQuestion);
    help_->setToolTip(kHelpTip);
    connect(help_, &QPushButton::clicked, this, [this] { showHelp(HelpContextID); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch(1);
    buttons->addWidget(OkCancel_);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->addWidget(box);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize); // the width follows the options

    setTabOrder(options_[0], options_[1]);
    setTabOrder(options_[1], options_[2]);
    setTabOrder(options_[2], OkCancel_->cmdOk());
    setTabOrder(OkCancel_->cmdOk(), OkCancel_->cmdCancel());
    setTabOrder(OkCancel_->cmdCancel(), help_);
}

void treedragdrop::Init(const FormArgs& args)
{
    Id1 = valueOfArg(args.value(0));
    Text1 = args.value(1).toString();
    Id2 = valueOfArg(args.value(2));
    Text2 = args.value(3).toString();
    Alias = args.value(4).toString().trimmed();
    OkCancel_->Alias = Alias;
    setWindowTitle(kCaption + QLatin1Char(' ') + quoted(Text1));
    const QString target = QLatin1Char(' ') + quoted(Text2);
    options_[0]->setText(kIntoFolder + target);
    options_[1]->setText(kBefore + target);
    options_[2]->setText(kAfter + target);
    options_[0]->setChecked(true);
    options_[0]->setFocus(Qt::OtherFocusReason);
}

// Gives -1 when no button is checked, which Move refuses as out of range.
int treedragdrop::option() const
{
    return group_->checkedId();
}

void treedragdrop::setOption(int option)
{
    // An id outside the group finds no button and leaves the current choice as it is.
    if (QAbstractButton* b = group_->button(option)) b->setChecked(true);
}

// The dialog closes whether or not the move succeeded; applied() tells the two apart afterwards.
void treedragdrop::Apply()
{
    applied_ = Move(Alias, Id1, Id2, option());
    Release();
}

void treedragdrop::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
        Apply();
        return;
    }
    oform::keyPressEvent(e);
}

bool treedragdrop::Move(const QString& aliasName, const Value& dragged, const Value& target, int option)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(aliasName.trimmed());
    if (!a || dragged.isNull() || target.isNull() || option < IntoFolder || option > After) return false;
    const QString refusal = core::writeRefusal();
    if (!refusal.isEmpty()) {
        core::ui().notice(refusal);
        return false;
    }
    const engine::Schema& schema = a->schema();
    const int idCol = schema.indexOf(QStringLiteral("Id"));
    const int parentCol = schema.indexOf(QStringLiteral("Parent"));
    const int orderCol = schema.indexOf(QStringLiteral("Order"));
    if (idCol < 0 || parentCol < 0 || orderCol < 0) return false;
    // Saving pending edits first also matters for the failure path below, whose revert would
    // otherwise discard them. If they cannot be saved, nothing is moved.
    if (!core::UpdateRecord(*a)) return false; // nothing of another edit is carried along

    // The rows as stored, read without moving the table.
    QVector<TreeRow> rows;
    constexpr int kBlock = 500;
    // A block shorter than 500 marks the end. With exactly 1000 rows a third read at offset 1000
    // comes back empty and ends the loop.
    for (qint64 offset = 0;; offset += kBlock) {
        QVector<engine::Alias::RowView> block;
        if (!a->readOrdered(offset, kBlock, &block)) return false;
        for (const auto& rv : std::as_const(block))
            rows.append({rv.values.value(idCol), rv.values.value(parentCol), rv.values.value(orderCol).toDouble()});
        if (block.size() < kBlock) break;
    }
    const auto find = [&](const Value& id) -> const TreeRow* {
        for (const TreeRow& r : rows)
            if (sameValue(r.id, id)) return &r;
        return nullptr;
    };
    // Points into rows, so rows must not be changed from here on. Both ids have to exist in the
    // table, and a row cannot be placed relative to itself.
    const TreeRow* t = find(target);
    if (!t || !find(dragged) || sameValue(dragged, target)) return false;

    // The new Parent and Order of each row that changes.
    struct Change
    {
        Value id;
        Value parent;
        double order;
    };
    QVector<Change> changes;
    if (option == IntoFolder) {
        // The row goes after the last child of the folder: children with orders 1, 2 and 5 give 6,
        // an empty folder gives 1. The flag lets the first child set the maximum, so a single
        // child at -3 gives -2 and not 1. The dragged row is left out in case it is already in
        // this folder.
        double top = 0;
        bool any = false;
        for (const TreeRow& r : rows)
            if (sameValue(r.parent, t->id) && !sameValue(r.id, dragged)) {
                top = any ? qMax(top, r.order) : r.order;
                any = true;
            }
        changes.append({dragged, t->id, any ? top + 1 : 1});
    } else {
        const Value parent = t->parent;
        // With siblings A, B, C at 1, 2, 3 and B as target, Before gives the dragged row 2 and
        // moves B and C to 3 and 4. After gives it 3 and moves only C, to 4.
        const double at = t->order;
        changes.append({dragged, parent, option == Before ? at : at + 1});
        for (const TreeRow& r : rows) {
            if (sameValue(r.id, dragged) || !sameValue(r.parent, parent)) continue;
            // Siblings sharing the target's order move along with it for Before and stay put for
            // After. The dragged row was skipped above because its own change is already in the
            // list.
            if (option == Before ? r.order >= at : r.order > at) changes.append({r.id, r.parent, r.order + 1});
        }
    }

    const qint64 back = a->recNo();
    // Kept apart from ok so that the failure path rolls back only a transaction that was started
    // here.
    const bool began = s.begin();
    bool ok = began;
    for (const Change& c : std::as_const(changes)) {
        if (!ok) break;
        ok = a->locate(QStringLiteral("\"Id\" = ?"), {c.id}) && a->found();
        if (!ok) break;
        // A null parent is written as 0, also for siblings whose order alone changes.
        const Value parent = c.parent.isNull() ? Value::integer(0) : c.parent;
        ok = a->setFields({{QStringLiteral("Parent"), parent}, {QStringLiteral("Order"), Value::number(c.order)}});
        // Saved row by row, before the next locate moves the table to another record.
        if (ok) ok = core::UpdateRecord(*a);
    }
    if (ok) ok = s.commitTransaction();
    if (!ok) {
        // The unsaved edit is dropped first, then the saved rows are rolled back, and then the
        // table is refreshed to show the stored values. The level is checked because a failed
        // commit may already have ended the transaction.
        a->revert();
        if (began && s.transactionLevel() > 0) s.rollback();
        a->refresh();
    }
    // The locate calls moved the current record, so the earlier position is restored after success
    // and failure alike.
    if (back > 0) a->go(back);
    return ok;
}

void registerTreeDragDropForm()
{
    registerForm(QStringLiteral("TreeDragDrop"), treedragdrop::kName, [](const FormArgs& args) {
        treedragdrop form(mainWindow());
        form.Init(args);
        form.ShowModal();
        return QVariant();
    });
}

} // namespace ui

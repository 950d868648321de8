/*
 * Lets the user choose which columns of a server view are listed and in what order, working on a
 * local cursor until Save. Init reads the view's columns, merges the stored design into `loaded_`
 * and copies the result into the cursor that the grid and the order control both name. A click or
 * a mark-all button changes only cursor rows; columns() later carries flags and places back into a
 * copy of `loaded_`. Save writes that copy when it differs from the stored design, and Save,
 * Cancel and closing all drop the cursor through Destroy. Init has to succeed before the window is
 * shown.
 */
#include "ui/server/oracle/tablewizardoracle.h"

#include "core/Data.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/order.h"
#include "ui/server/oracle/filterview.h"
#include "ui/server/oracle/okcancel.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::oracle {

namespace {

using engine::Value;

// Used both in the `Index On` text and in setOrder, so the tag made current is the one just
// created.
const QString kOrderTag = QStringLiteral("Order");

// The order of the fields is a contract with Init, which fills the rows by position: a field added
// or moved here needs the same change in the value list there.
engine::Schema cursorSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Id"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Name"), FieldType::Character, 128));
    s.append(Field::make(QStringLiteral("Caption"), FieldType::Character, 254));
    s.append(Field::make(QStringLiteral("Visible"), FieldType::Integer));
    s.append(Field::make(order::kOrderField, FieldType::Integer));
    s.append(Field::make(QStringLiteral("Width"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("RecNo"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Plus"), FieldType::Character, 1));
    return s;
}

// Only exactly 1 counts as shown; every other value gives a blank. Init and setShown both take the
// mark from here, so `Plus` follows `Visible` by one rule.
QString plus(int visible) { return visible == 1 ? tablewizardoracle::kShown : QStringLiteral(" "); }

} // namespace

tablewizardoracle::tablewizardoracle(QWidget* parent) : oformeditrecord(kWindowName, QString(), parent)
{
    setWindowTitle(kCaption);
    setWindowIcon(programPicture(QStringLiteral("tablewiz.ico")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    MemorySize = true; // resizable: the caption column follows the window's width

    grid_ = new ogrid(this, QStringLiteral("oGrid"));
    grid_->NameCommandButton.clear();
    grid_->RowHeight = 21;
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->verticalHeader()->setVisible(false);
    // The viewport can change size while the window does not, for instance when a scroll bar
    // appears, so resizeEvent alone would leave the caption column too wide.
    grid_->viewport()->installEventFilter(this);
    // ToggleVisible is given no row: it flips the cursor's current record, which must by now be
    // the clicked one. A click on the caption column flips nothing.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() == 0) ToggleVisible();
    });

    order_ = new order(this, QStringLiteral("Order1"));
    // Cursor and grid are handed over by name, so the text below must match the object name given
    // to the grid above.
    order_->setNameTable(kCursor);
    order_->setNameGrid(QStringLiteral("oGrid"));
    order_->AfterValid = [this] { redraw(); };

    selectAll_ = new PictureButton(this);
    selectAll_->setObjectName(QStringLiteral("SelectAll"));
    selectAll_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    selectAll_->setToolTip(kTipSelectAll);
    connect(selectAll_, &QPushButton::clicked, this, [this] { MarkAll(true); });
    noselectAll_ = new PictureButton(this);
    noselectAll_->setObjectName(QStringLiteral("NoselectAll"));
    noselectAll_->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    noselectAll_->setToolTip(kTipNoselectAll);
    connect(noselectAll_, &QPushButton::clicked, this, [this] { MarkAll(false); });

    okcancel* oc = OkCancel();
    // Picture buttons: the captions go to the tool tips.
    oc->cmdOk()->setText(QString());
    oc->cmdOk()->setToolTip(okcancel::kSaveCaption);
    oc->cmdCancel()->setText(QString());
    oc->cmdCancel()->setToolTip(okcancel::kCancelCaption);
    oc->cmdOk()->setEnabled(true);
    oc->cmdCancel()->setEnabled(true);
    // Save's result is not passed on here; open() picks it up from `wrote_` after the window has
    // closed.
    oc->SaveAction = [this] { Save(); };
    oc->CancelAction = [this] {
        Cancel();
        return true;
    };

    auto* side = new QVBoxLayout;
    side->addWidget(order_);
    side->addSpacing(8);
    side->addWidget(selectAll_);
    side->addWidget(noselectAll_);
    side->addStretch(1);
    side->addWidget(oc);
    auto* body = new QHBoxLayout(this);
    body->addWidget(grid_, 1);
    body->addLayout(side);
    resize(460, 420);
    // Each pair begins with the widget that ended the pair before; Qt needs a tab chain to be
    // built in this sequence.
    setTabOrder(grid_, order_->cmdUp());
    setTabOrder(order_->cmdUp(), order_->cmdDown());
    setTabOrder(order_->cmdDown(), selectAll_);
    setTabOrder(selectAll_, noselectAll_);
    setTabOrder(noselectAll_, oc->cmdOk());
    setTabOrder(oc->cmdOk(), oc->cmdCancel());
}

tablewizardoracle::~tablewizardoracle()
{
    // Called while the object is still a tablewizardoracle: from a base destructor a virtual step
    // would no longer reach this class's override.
    runClosingSteps();
    Destroy();
}

bool tablewizardoracle::Init(const QString& view)
{
    NameView = view.trimmed();
    loaded_.clear();
    if (!readViewColumns(NameView, &loaded_)) return false;
    // A view without metadata rows leaves the user's stored layout alone: merging it with no
    // columns would rewrite it as empty lists.
    if (!loaded_.isEmpty()) {
        ViewDesignRow row;
        if (!readViewDesign(NameView, &row)) return false;
        if (mergeViewDesign(row, &loaded_)) writeViewDesign(row.id, loaded_, row.namesKept);
    }
    engine::Session& s = core::session();
    engine::Alias* a;
    {
        engine::Session::SelectGuard guard(s);
        a = s.createCursor(kCursor, cursorSchema());
        if (!a) return false;
        QVector<QVector<Value>> rows;
        for (const ViewColumn& c : loaded_)
            rows.append({Value::integer(c.id), Value::text(c.name), Value::text(c.caption), Value::integer(c.visible),
                         Value::integer(c.orders), Value::integer(c.width), Value::integer(c.recNo),
                         Value::text(plus(c.visible))});
        // A view without columns still gets its empty cursor and the window opens. A failed append
        // closes the cursor, so no half-filled one is left for a later alias lookup.
        if (!rows.isEmpty() && !a->appendRows(rows)) {
            s.close(kCursor);
            return false;
        }
        // `Order` is a reserved word in SQL and therefore quoted. The tag sorts what the grid
        // shows, while `RecNo` in each row keeps the place in the metadata.
        a->container()->createTag(a->tableName(), QStringLiteral("Index On \"Order\" Tag ") + kOrderTag);
        a->setOrder(kOrderTag);
        a->goTop();
    }
    grid_->clearDesignedColumns();
    grid_->addColumn(kCursor + QStringLiteral(".Plus"), kShown, 50, 2); // centred
    grid_->addColumn(kCursor + QStringLiteral(".Caption"), kColumnHeader, 10);
    grid_->setRecordSource(kCursor);
    grid_->HeaderProp();
    grid_->syncToAlias();
    fitColumns();
    return true;
}

void tablewizardoracle::openWindowSteps()
{
    // No stored place: the window opens centred on the main window.
    centreOnMainWindow(this);
    refreshToolbar();
    grid_->setFocus(Qt::OtherFocusReason);
}

void tablewizardoracle::closeWindowSteps()
{
    // The window keeps no place of its own: the cursor goes, the name and the toolbar follow.
    Destroy();
    setObjectName(kDestroyedName);
    refreshToolbar();
}

void tablewizardoracle::fitColumns()
{
    // The event filter can bring a resize here before Init has added the two columns; there is
    // nothing to fit then.
    if (!grid_ || grid_->model()->columnCount() < 2) return;
    // The caption column takes the rest of the grid's width.
    grid_->setColumnWidth(0, 50);
    // A viewport 300 wide gives the caption 250; one only 40 wide would give -10, so the lower
    // limit of 10 applies.
    grid_->setColumnWidth(1, qMax(10, grid_->viewport()->width() - grid_->columnWidth(0)));
}

void tablewizardoracle::resizeEvent(QResizeEvent* e)
{
    oformeditrecord::resizeEvent(e);
    fitColumns();
}

bool tablewizardoracle::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize && grid_ && watched == grid_->viewport()) fitColumns();
    return oformeditrecord::eventFilter(watched, e);
}

void tablewizardoracle::redraw()
{
    grid_->Refresh();
    grid_->viewport()->update();
}

// Both fields change in one call, so the mark the user sees cannot part from the flag columns()
// reads.
bool tablewizardoracle::setShown(engine::Alias& a, bool shown)
{
    return a.setFields({{QStringLiteral("Visible"), Value::integer(shown ? 1 : 0)},
                        {QStringLiteral("Plus"), Value::text(plus(shown ? 1 : 0))}});
}

void tablewizardoracle::ToggleVisible()
{
    engine::Alias* a = core::session().alias(kCursor);
    if (!a || a->eof()) return;
    setShown(*a, a->field(QStringLiteral("Visible")).toInt() != 1);
    redraw();
}

void tablewizardoracle::MarkAll(bool shown)
{
    engine::Alias* a = core::session().alias(kCursor);
    if (!a) return;
    // The record number is kept, not the place in the display order; 0 means there is no row to
    // return to. The walk leaves the `Order` field alone, so the index it follows does not shift
    // under it.
    const qint64 at = a->eof() ? 0 : a->recNo();
    for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1))
        setShown(*a, shown);
    if (at > 0) a->go(at);
    redraw();
    grid_->setFocus(Qt::OtherFocusReason);
}

// Only the shown flag and the place are taken from the cursor; names, captions and widths stay as
// loaded. Once the cursor is closed the result is simply `loaded_`.
QVector<ViewColumn> tablewizardoracle::columns() const
{
    QVector<ViewColumn> out = loaded_;
    engine::Alias* a = core::session().alias(kCursor);
    if (!a) return out;
    // The record order is the order of the metadata: the display order is dropped for the walk.
    const QString shownOrder = a->order();
    const qint64 at = a->eof() ? 0 : a->recNo();
    a->setOrder(QString());
    for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1)) {
        // `RecNo` counts from 1: the row with 3 updates out[2]. A number outside the list is
        // passed over instead of writing past its end.
        const int n = int(a->field(QStringLiteral("RecNo")).toInt()) - 1;
        if (n < 0 || n >= out.size()) continue;
        out[n].visible = a->field(QStringLiteral("Visible")).toInt() == 1 ? 1 : 0;
        out[n].orders = int(a->field(order::kOrderField).toInt());
    }
    a->setOrder(shownOrder);
    if (at > 0) a->go(at);
    return out;
}

bool tablewizardoracle::Save()
{
    wrote_ = false;
    // Has to be taken before Destroy closes the cursor, otherwise the user's changes would be
    // missing from it.
    const QVector<ViewColumn> now = columns();
    // No columns (no metadata found) is no layout: nothing is written over the stored one.
    if (!now.isEmpty()) {
        ViewDesignRow row;
        // The design is read afresh, so the comparison is with what is stored now and not with
        // what Init saw. When the read fails, no row exists or both lists match, `wrote_` stays
        // false.
        if (readViewDesign(NameView, &row, false) && row.id > 0 &&
            (joinVisible(now) != row.visible.trimmed() || joinOrders(now) != row.orders.trimmed()))
            wrote_ = writeViewDesign(row.id, now, row.namesKept);
    }
    Exit = QStringLiteral("Save");
    Destroy();
    Release();
    return wrote_;
}

void tablewizardoracle::Cancel()
{
    Exit = QStringLiteral("NoSave");
    Destroy();
    Release();
}

// Can be called repeatedly: Save, Cancel, the closing steps and the destructor all come through
// here, and every call after the first finds no cursor and returns.
void tablewizardoracle::Destroy()
{
    engine::Session& s = core::session();
    if (!s.alias(kCursor)) return;
    // The grid lets go of the cursor first, so it is not left bound to one that is closed.
    if (grid_) grid_->setRecordSource(QString());
    s.close(kCursor);
}

// The window lives on the stack, so ShowModal must not return before it is closed; `wrote_` is
// read after that. A failed Init gives the same false as a set-up left unchanged.
bool tablewizardoracle::open(const QString& view)
{
    tablewizardoracle w(mainWindow());
    if (!w.Init(view)) return false;
    w.ShowModal();
    return w.wrote_;
}

void registerOracleFormForms()
{
    registerForm(QStringLiteral("filterview"), filterview::kWindowName, [](const FormArgs& args) {
        return QVariant(filterview::open(args.value(0).toString(), args.value(1).toString()));
    });
    registerForm(QStringLiteral("tablewizardoracle"), tablewizardoracle::kWindowName, [](const FormArgs& args) {
        return QVariant(tablewizardoracle::open(args.value(0).toString()));
    });
}

} // namespace ui::oracle

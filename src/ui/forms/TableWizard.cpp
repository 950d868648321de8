/*
 * Edits the stored column layout of one grid through a snapshot of its table rows. The constructor
 * opens the table, restricts it by a filter and loads the rows into the model; mouse, keyboard and
 * buttons then change them through the model's write, which commits and reads the row back. The
 * grid's current row and the table's record pointer are kept together: currentRowChanged moves the
 * table after the grid, RefreshGrid moves the grid after the table, and `syncing_` keeps the
 * second from setting off the first. An accepted close or the destructor puts the shared table
 * back for its other users.
 */
#include "ui/forms/TableWizard.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/order.h"
#include "ui/forms/KeyCodes.h"
#include "ui/shell/Windows.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kCodeGrid = QStringLiteral("CodeGrid");
const QString kUser = QStringLiteral("User");
const QString kCaptionField = QStringLiteral("Caption");
const QString kShow = QStringLiteral("Show");
const QString kAlignment = QStringLiteral("Alignment");

// The texts of the alignments 0, 1 and 2.
const QString kAlignmentTexts[] = {QStringLiteral(" <-- "), QStringLiteral(" --> "), QStringLiteral("-><-")};
const QString kHeaders[] = {QStringLiteral("+"), QStringLiteral("Заголовок"), QStringLiteral("Выравнивание")};

// Gives the table whether or not the dialog has restricted it, null when it is not open;
// TableWizard::table() adds the check for the restriction.
engine::Alias* showColumn()
{
    return core::session().alias(TableWizard::kTable);
}

} // namespace

QString alignmentText(int alignment)
{
    // The range test guards the array index; a stored value outside 0 to 2 shows as an empty cell,
    // and the next step takes it to 0.
    return alignment >= 0 && alignment <= 2 ? kAlignmentTexts[alignment] : QString();
}

int nextAlignment(int alignment)
{
    return alignment == 0 ? 1 : alignment == 1 ? 2 : 0;
}

// The dialog's rows of `ShowColumn` as last read, in the table's current order and filter.
// Every change is written to the row and committed at once; the row is then read back, so the
// grid shows what the table holds also when a change was refused.
class TableWizardModel final : public QAbstractTableModel
{
  public:
    // A copy of one table row; `recno` leads back to the record when a change is written.
    struct Row
    {
        qint64 recno = 0;
        QString caption;
        bool show = false;
        int alignment = 0;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the rows of `a` (none without it); its pointer comes back to the row it was on.
    void reload(engine::Alias* a)
    {
        beginResetModel();
        rows_.clear();
        if (a) {
            // 0 marks a table standing past its end, in which case there is no record to return to
            // and the pointer stays where the loop left it.
            const qint64 current = a->eof() ? 0 : a->recNo();
            for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1))
                rows_.append(read(*a));
            if (current > 0) a->go(current);
        }
        endResetModel();
    }

    qint64 recnoAt(int row) const { return row >= 0 && row < rows_.size() ? rows_.at(row).recno : 0; }
    // Gives -1 when the record is not among the rows loaded, which RefreshGrid answers by taking
    // the first row.
    int rowOf(qint64 recno) const
    {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_.at(i).recno == recno) return i;
        return -1;
    }
    const Row* row(int r) const { return r >= 0 && r < rows_.size() ? &rows_.at(r) : nullptr; }

    // Writes the values into the row and commits them; false when refused.
    bool write(int r, const QVector<QPair<QString, engine::Value>>& values)
    {
        engine::Alias* a = showColumn();
        if (!a || !row(r)) return false;
        const qint64 recno = rows_.at(r).recno;
        // The pointer is moved only when it stands elsewhere. If the record can't be reached,
        // nothing is written and the snapshot stays as it was.
        if ((a->eof() || a->recNo() != recno) && !a->go(recno)) return false;
        bool ok = a->setFields(values);
        if (!ok) a->revert();
        // UpdateRecord stands before `&& ok` so that it runs even when setFields was refused and
        // reverted; the result is true only if both succeeded.
        ok = core::UpdateRecord(*a) && ok;
        // Read back after a refusal too, so the snapshot takes the table's values and not those
        // that were asked for.
        rows_[r] = read(*a);
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        return ok;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && section >= 0 && section < 3) {
            if (role == Qt::DisplayRole) return kHeaders[section];
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        }
        return QAbstractTableModel::headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // Only the caption is typed in place. The mark and the alignment change through ToggleShow
        // and StepAlignment, so no editor opens on them.
        if (i.isValid() && i.column() == TableWizard::ColCaption) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& i, int role) const override
    {
        const Row* r = i.isValid() ? row(i.row()) : nullptr;
        if (!r) return {};
        if (role == Qt::TextAlignmentRole)
            return int(i.column() == TableWizard::ColCaption ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignCenter);
        // Display and edit share one value, so the caption's editor opens with the present text.
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        switch (i.column()) {
        case TableWizard::ColShow:
            return r->show ? TableWizard::kMark : QString();
        case TableWizard::ColCaption:
            return r->caption;
        case TableWizard::ColAlignment:
            return alignmentText(r->alignment);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        // Takes the text from the in-place editor and from SetCaption alike. An invalid index or
        // another column is refused before the table is touched.
        if (!i.isValid() || role != Qt::EditRole || i.column() != TableWizard::ColCaption) return false;
        return write(i.row(), {{kCaptionField, engine::Value::text(v.toString())}});
    }

  private:
    static Row read(engine::Alias& a)
    {
        Row r;
        r.recno = a.recNo();
        r.caption = a.field(kCaptionField).toString();
        r.show = a.field(kShow).toBool();
        r.alignment = int(a.field(kAlignment).toInt());
        return r;
    }

    QVector<Row> rows_;
};

namespace {

// The caption's in-place editor takes no more than the column holds.
class CaptionDelegate final : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            engine::Alias* a = showColumn();
            // The limit comes from the table's own column width. When the table is closed or the
            // field has no width, the editor keeps its default limit.
            const engine::Field* f = a ? a->schema().find(kCaptionField) : nullptr;
            if (f && f->width > 0) line->setMaxLength(f->width);
        }
        return editor;
    }
};

// The dialog's grid; it hands a caption still being typed to the row before the dialog closes.
class WizardGrid final : public QTableView
{
  public:
    using QTableView::QTableView;
    // state() is protected in Qt's item views, so the dialog's key filter needs this way to ask.
    bool editing() const { return state() == EditingState; }
    void commitOpenEdit()
    {
        // The open editor is found as the widget with the focus, which must lie inside the grid;
        // otherwise nothing is done. commitData passes the text through the delegate to setData
        // and so to the table, and NoHint closes the editor without moving to another cell.
        if (state() != EditingState) return;
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == this || !isAncestorOf(editor)) return;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

} // namespace

TableWizard::TableWizard(const QString& codeGrid, QWidget* parent) : oform(kName, parent), codeGrid_(codeGrid)
{
    setWindowTitle(kCaption);
    NameBase = kTable;

    model_ = new TableWizardModel(this);
    auto* grid = new WizardGrid(this);
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("oGrid"));
    grid_->setModel(model_);
    grid_->setItemDelegateForColumn(ColCaption, new CaptionDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the buttons.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionResizeMode(ColShow, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColCaption, QHeaderView::Stretch);
    header->setMinimumSectionSize(header->fontMetrics().horizontalAdvance(kMark) + 24);
    // The alignment column a little wider than its header, so the header never touches the edge.
    header->setSectionResizeMode(ColAlignment, QHeaderView::Fixed);
    header->resizeSection(ColAlignment, header->fontMetrics().horizontalAdvance(kHeaders[ColAlignment]) + 32);
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::clicked, this, &TableWizard::cellClicked);
    // setModel gives the view a new selection model, so this connection has to come after it;
    // connected earlier, it would listen to an object no longer in use.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });

    order_ = new order(this);
    order_->setNameTable(kTable);
    // The grid is passed by its object name, so the name must have been set before this line.
    order_->setNameGrid(grid_->objectName());
    // Moving rows changes the table's order behind the model, so the snapshot has to be read again
    // once `order` reports back.
    order_->AfterValid = [this] { RefreshGrid(); };

    markAll_ = new PictureButton(this);
    markAll_->setObjectName(QStringLiteral("cmdMarkAll"));
    markAll_->setPicture(QStringLiteral("edit-select-all"), QStyle::SP_DialogApplyButton);
    markAll_->setToolTip(kTipMarkAll);
    unmarkAll_ = new PictureButton(this);
    unmarkAll_->setObjectName(QStringLiteral("cmdUnmarkAll"));
    unmarkAll_->setPicture(QStringLiteral("edit-clear"), QStyle::SP_DialogResetButton);
    unmarkAll_->setToolTip(kTipUnmarkAll);
    connect(markAll_, &QPushButton::clicked, this, [this] { MarkAll(true); });
    connect(unmarkAll_, &QPushButton::clicked, this, [this] { MarkAll(false); });
    exit_ = new cmdexit(this);
    exit_->setObjectName(QStringLiteral("cmdExit"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(order_);
    buttons->addSpacing(12);
    buttons->addWidget(markAll_);
    buttons->addWidget(unmarkAll_);
    buttons->addStretch(1);
    buttons->addWidget(exit_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    setTabOrder(grid_, order_->cmdUp());
    setTabOrder(order_->cmdUp(), order_->cmdDown());
    setTabOrder(order_->cmdDown(), markAll_);
    setTabOrder(markAll_, unmarkAll_);
    setTabOrder(unmarkAll_, exit_);

    resize(520, 360);
    // The rows must be opened before the refresh, because table() gives null until the filter
    // stands; if opening fails, the grid stays empty.
    openRows();
    RefreshGrid();
    grid_->setFocus(Qt::OtherFocusReason);
}

TableWizard::~TableWizard()
{
    // Covers a dialog destroyed without an accepted close. After closeEvent has lifted the
    // restriction this does nothing, since table() is then null.
    liftRestriction();
}

engine::Alias* TableWizard::table() const
{
    // Null unless the dialog's own filter is on, so RefreshGrid can't load the layout rows of
    // other grids or users.
    return restricted_ ? showColumn() : nullptr;
}

void TableWizard::openRows()
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(kTable);
    if (!a) {
        // The table may already be open for the calling window. Only when it is opened here does
        // `openedTable_` make liftRestriction close it again.
        a = s.use(kTable);
        if (!a) return;
        a->setBuffering(engine::Buffering::OptimisticRow);
        openedTable_ = true;
    }
    // A change left pending by the caller is committed before the rows are restricted.
    core::UpdateRecord(*a);
    // Kept before the dialog sets its own order, so that the caller gets its order back
    // afterwards.
    previousOrder_ = a->order();
    a->setOrder(kOrderTag);
    // Both sides are trimmed, so a key stored as "ABC  " with trailing blanks still matches "ABC".
    const QString condition = QStringLiteral("trim(%1) = ? AND trim(%2) = ?")
                                  .arg(engine::quoteId(kCodeGrid), engine::quoteId(kUser));
    if (!a->setFilter(condition, {engine::Value::text(codeGrid_.trimmed()),
                                  engine::Value::text(core::globals().pcNetName.trimmed())}))
        return;
    // Set only once the filter is accepted; table(), RefreshGrid and liftRestriction all depend on
    // this flag.
    restricted_ = true;
    a->goTop();
}

void TableWizard::liftRestriction()
{
    // Fetched before the flag is cleared, because table() answers null as soon as `restricted_` is
    // false. Clearing it at once also makes a second call harmless.
    engine::Alias* a = table();
    restricted_ = false;
    if (!a) return;
    // A pending change is committed while the table is still open and on the dialog's rows.
    core::UpdateRecord(*a);
    a->setFilter(QString());
    a->setOrder(previousOrder_);
    if (openedTable_) core::session().close(kTable);
    openedTable_ = false;
}

void TableWizard::RefreshGrid()
{
    engine::Alias* a = table();
    if (a) core::UpdateRecord(*a);
    // The column is noted before the reload, whose reset drops the grid's current index, so the
    // user stays in the same column.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : ColShow;
    // Choosing the row below signals currentRowChanged, which would move the table in the middle
    // of the refresh; the flag holds it back.
    syncing_ = true;
    model_->reload(a);
    int row = a && !a->eof() ? model_->rowOf(a->recNo()) : -1;
    if (row < 0 && model_->rowCount() > 0) row = 0;
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, column));
    syncing_ = false;
    // Called directly, since the signal was held back: when the grid fell back to row 0, this
    // brings the table to that record too.
    if (row >= 0) currentRowChanged(row);
}

void TableWizard::currentRowChanged(int row)
{
    if (syncing_) return;
    engine::Alias* a = table();
    const qint64 recno = model_->recnoAt(row);
    if (!a || recno <= 0) return;
    // Skips the move when the table already stands on the record.
    if (a->eof() || a->recNo() != recno) a->go(recno);
}

void TableWizard::ToggleShow(int row)
{
    // The new mark is the opposite of the one in the snapshot, and a row out of range does
    // nothing.
    if (const TableWizardModel::Row* r = model_->row(row))
        model_->write(row, {{kShow, engine::Value::logical(!r->show)}});
}

void TableWizard::StepAlignment(int row)
{
    // Steps from the value in the snapshot: repeated calls on a row at 0 store 1, 2 and then 0
    // again.
    if (const TableWizardModel::Row* r = model_->row(row))
        model_->write(row, {{kAlignment, engine::Value::number(nextAlignment(r->alignment))}});
}

bool TableWizard::SetCaption(int row, const QString& caption)
{
    return model_->setData(model_->index(row, ColCaption), caption, Qt::EditRole);
}

void TableWizard::MarkAll(bool show)
{
    // A caption still being typed is stored first, before the loop moves the table from row to
    // row.
    static_cast<WizardGrid*>(grid_)->commitOpenEdit();
    // Rows already in the wanted state are passed over, which spares a commit for each: with 3 of
    // 5 rows marked, marking all writes 2.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->row(r)->show != show) model_->write(r, {{kShow, engine::Value::logical(show)}});
    // The table goes back to the row the grid stands on.
    if (engine::Alias* a = table(); a && grid_->currentIndex().isValid())
        a->go(model_->recnoAt(grid_->currentIndex().row()));
}

void TableWizard::cellClicked(const QModelIndex& index)
{
    if (!index.isValid()) return;
    // A click on the caption column does nothing here; the grid's edit triggers handle it.
    if (index.column() == ColShow) ToggleShow(index.row());
    if (index.column() == ColAlignment) StepAlignment(index.row());
}

void TableWizard::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // Ctrl+Up and Ctrl+Down move the current row as the buttons do.
    if (nShiftAltCtrl == keys::ShiftCtrl && (nKeyCode == keys::CtrlUp || nKeyCode == keys::CtrlDown)) {
        // The caption being typed is committed before the move, because the refresh that follows
        // resets the model, and with it goes any open editor.
        static_cast<WizardGrid*>(grid_)->commitOpenEdit();
        if (nKeyCode == keys::CtrlUp)
            order_->UpClick();
        else
            order_->DownClick();
        return;
    }
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool TableWizard::eventFilter(QObject* watched, QEvent* e)
{
    // While a caption is being edited the keys pass on, so Space and Enter keep their meaning in
    // the editor.
    if (watched == grid_ && e->type() == QEvent::KeyPress && !static_cast<WizardGrid*>(grid_)->editing()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex current = grid_->currentIndex();
        if (k->modifiers() == Qt::NoModifier && current.isValid()) {
            switch (k->key()) {
            case Qt::Key_Space:
                // Space switches the mark from any column. Returning true also keeps it from
                // opening the caption editor, which any other typed key may do.
                ToggleShow(current.row());
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter acts on the cell: the mark and the alignment step, the caption opens for typing.
                if (current.column() == ColCaption)
                    grid_->edit(current);
                else
                    cellClicked(current);
                return true;
            default:
                break;
            }
        }
    }
    return oform::eventFilter(watched, e);
}

void TableWizard::closeEvent(QCloseEvent* e)
{
    // The open caption has to be written while the table is still open and restricted. The
    // restriction is lifted only after the base form accepts the close, since a dialog that stays
    // open goes on using its rows.
    static_cast<WizardGrid*>(grid_)->commitOpenEdit();
    oform::closeEvent(e);
    if (e->isAccepted()) liftRestriction();
}

void registerTableWizardForm()
{
    registerForm(QStringLiteral("TableWizard"), TableWizard::kName, [](const FormArgs& args) -> QVariant {
        // The guarded pointer turns null if the dialog is destroyed while it is shown, for
        // instance along with its parent, and deleting null does nothing.
        QPointer<TableWizard> w = new TableWizard(args.value(0).toString(), mainWindow());
        w->ShowModal();
        delete w.data();
        return {};
    });
}

} // namespace ui

/*
 * Gathers amounts clicked in other windows' grids into one shared cursor and shows them in a small
 * editable window with their total. A click passes through oform::Summator to summatorPick, which
 * appends to the cursor, recomputes the total and then opens or refreshes the window. The model
 * holds record numbers and reads each amount from the cursor when asked, so it has to be reloaded
 * after rows are added or marked deleted; refreshList does that. The total travels through the
 * global pnSummator, which summatorTotal must set before the total box is refreshed. Closing the
 * window closes the cursor as well.
 */
#include "ui/forms/Summator.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/shell/Windows.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <cmath>

namespace ui {

namespace {

const QString kSumma = QStringLiteral("Summa");

// Looked up by name at each use and not kept, because the cursor disappears when the window
// closes; null means there is no list at the moment.
engine::Alias* listCursor() { return core::session().alias(SummatorForm::kCursor); }

// The list cursor, made empty when missing: 12 wide when a pick makes it, 15 when the window does.
engine::Alias* ensureList(int width)
{
    // A list that exists comes back with the width it was made with, so `width` counts only at
    // creation.
    if (engine::Alias* a = listCursor()) return a;
    engine::Schema s;
    s.append(engine::Field::make(kSumma, engine::FieldType::Numeric, width, 2));
    core::globals().pnSummator = 0;
    return core::session().createCursor(SummatorForm::kCursor, s);
}

// The amount a cell gives: a number as it is, a text by the number it reads as; nothing for
// zero texts, dates, logicals and texts that are no number.
bool amountOf(const engine::Value& v, double* out)
{
    // A numeric zero passes and adds a row of 0, while a text reading as zero is refused below.
    // `out` is written only when the result is true.
    if (v.isNumber()) {
        *out = v.toDouble();
        return true;
    }
    if (v.kind() == engine::Value::Kind::Text) {
        double n = 0;
        if (!engine::parseNumber(v.toString().trimmed(), &n) || n == 0) return false;
        *out = n;
        return true;
    }
    return false;
}

// A text in a run counts by its number, 0 when it reads as none.
double runAmountOf(const engine::Value& v)
{
    // Unlike amountOf this refuses nothing: each row walked in a run gives one entry, so the list
    // shows as many new rows as the run had.
    double n = 0;
    if (v.isNumber()) return v.toDouble();
    if (v.kind() == engine::Value::Kind::Text && engine::parseNumber(v.toString().trimmed(), &n)) return n;
    return 0;
}

// The largest amount the column holds: its width less the sign, the comma and the decimals.
bool fits(const engine::Alias& list, double amount)
{
    const engine::Field* f = list.schema().find(kSumma);
    if (!f) return false;
    // Width 12 with 2 decimals leaves 12 - 1 - 3 = 8 digits, so amounts under 100000000 in size
    // fit; width 15 leaves 11 digits.
    const int digits = f->width - 1 - (f->decimals > 0 ? f->decimals + 1 : 0);
    return std::abs(amount) < std::pow(10.0, digits);
}

bool appendAmount(engine::Alias& list, double amount)
{
    // An amount too large and an append that fails end in the same message; the false result lets
    // a run stop there.
    if (fits(list, amount) && list.append({{kSumma, engine::Value::number(amount)}})) return true;
    core::ui().message(SummatorForm::kTooLarge, QStringLiteral("Внимание"), core::Icon::Exclamation);
    return false;
}

void showWindow(oform& from)
{
    // The pick has made the cursor by now, so the constructor of a new window finds it and adds no
    // starting row of 0.
    SummatorForm* w = openSummatorWindow();
    if (!w) {
        w = new SummatorForm;
        w->Show();
    }
    w->refreshList();
    QWidget* f = w->frame();
    f->raise();
    // The window where the user clicked keeps the keyboard.
    if (from.isVisible()) from.activateWindow();
}

} // namespace

double summatorTotal()
{
    double total = 0;
    engine::Session& s = core::session();
    if (listCursor()) {
        bool ok = false;
        // total() gives 0 when no row is left, where sum() would give null. A failed query or a
        // missing cursor also leaves the total at 0.
        const engine::Value v = s.scalar(
            QStringLiteral("SELECT total(Summa) FROM %1 WHERE _deleted = 0").arg(s.cursors()->storageName(SummatorForm::kCursor)),
            {}, &ok);
        if (ok) total = v.toDouble();
    }
    core::globals().pnSummator = total;
    return total;
}

void summatorPick(oform& form, int nButton, int nShift, const SummatorCell& cell)
{
    // Button 1 with shift value 2 is the single pick, with 3 the run. Other clicks leave before
    // the cursor or the form's SummatorRow is touched.
    if (nButton != 1 || (nShift != 2 && nShift != 3)) return;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    if (nShift == 2) {
        // The start of a later run is noted before the amount is tested, so a click on a cell
        // without an amount still sets it. It belongs to the clicked form, while the list is
        // shared by all forms.
        form.SummatorRow = cell.row;
        double amount = 0;
        if (!amountOf(cell.value, &amount)) return;
        engine::Alias* list = ensureList(12);
        if (!list) return;
        appendAmount(*list, amount);
        summatorTotal();
        showWindow(form);
        return;
    }
    double probe = 0;
    // The clicked cell must give an amount itself or the whole run is dropped. Cells further up
    // are not held to this and count as 0.
    if (!amountOf(cell.value, &probe)) return;
    engine::Alias* list = ensureList(12);
    engine::Alias* table = s.alias(cell.alias);
    if (!list) return;
    QVector<double> amounts;
    if (table && !table->eof()) {
        // The walk moves the record pointer of the table behind the grid, so its record is noted
        // here and restored after the loop.
        const qint64 back = table->recNo();
        qint64 row = cell.row;
        bool more = true;
        // Goes upwards from the table's current record, which has to be the clicked row. With
        // SummatorRow 2 and a click on row 5 it reads rows 5, 4 and 3 and stops at 2; prepending
        // puts them in the list as 3, 4, 5. A click on or above the noted row gathers nothing.
        while (more && row > form.SummatorRow && !table->bof()) {
            amounts.prepend(runAmountOf(table->field(cell.field)));
            more = table->skip(-1);
            --row;
        }
        table->go(back);
    }
    // Stops at the first amount refused, so a long run shows one message; the amounts appended
    // before it stay in the list.
    for (double a : amounts)
        if (!appendAmount(*list, a)) break;
    // With the start back at 0, another run without a single pick before it reaches up to the
    // table's first rows.
    form.SummatorRow = 0;
    summatorTotal();
    showWindow(form);
}

void oform::Summator(int nButton, int nShift, const SummatorCell& cell) { summatorPick(*this, nButton, nShift, cell); }

// The list's rows not marked deleted, one editable column "Сумма".
class SummatorModel final : public QAbstractTableModel
{
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the record numbers in order of entry through a temporary cursor, closed again at once.
    // The rowid serves as the record number that go() takes later. Without a list the model ends
    // up empty.
    void reload()
    {
        beginResetModel();
        rows_.clear();
        engine::Session& s = core::session();
        if (listCursor()) {
            const QString sql = QStringLiteral("SELECT rowid AS rec FROM %1 WHERE _deleted = 0 ORDER BY rowid")
                                    .arg(s.cursors()->storageName(SummatorForm::kCursor));
            engine::Schema hints;
            hints.append(engine::Field::make(QStringLiteral("rec"), engine::FieldType::Integer));
            engine::Alias* ids = s.query(sql, QStringLiteral("_summrows"), {}, hints);
            if (ids) {
                for (bool ok = ids->goTop(); ok && !ids->eof(); ok = ids->skip(1)) rows_.append(ids->field(0).toInt());
                s.close(QStringLiteral("_summrows"));
            }
        }
        endResetModel();
    }
    // 0 stands for no such row, also for the -1 of an invalid index; Delete relies on that.
    qint64 recnoAt(int row) const { return row >= 0 && row < rows_.size() ? rows_.at(row) : 0; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("Сумма");
        if (o == Qt::Horizontal && role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid()) return {};
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        // Showing a cell moves the list's record pointer. Code that changes a row must therefore
        // go to its record first, as setData, Delete and DeleteAll do.
        engine::Alias* a = listCursor();
        if (!a || !a->go(recnoAt(i.row()))) return {};
        return engine::formatNumber(a->field(kSumma).toDouble(), 2);
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (!i.isValid() || role != Qt::EditRole) return false;
        engine::Alias* a = listCursor();
        double n = 0;
        if (!a || !a->go(recnoAt(i.row()))) return false;
        if (!engine::parseNumber(v.toString().trimmed(), &n)) {
            core::ui().message(QStringLiteral("Неверное число"), QStringLiteral("Ошибка"), core::Icon::Stop);
            return false;
        }
        // Refused input leaves the cursor as it was, and the grid shows the old amount again
        // because data() reads it from there. Zero and negative numbers are accepted.
        if (!fits(*a, n) || !a->setField(kSumma, engine::Value::number(n))) {
            core::ui().message(SummatorForm::kTooLarge, QStringLiteral("Внимание"), core::Icon::Exclamation);
            return false;
        }
        emit dataChanged(i, i);
        return true;
    }

  private:
    // Record numbers in the order shown, as of the last reload; the amounts themselves are not
    // held.
    QVector<qint64> rows_;
};

SummatorForm* openSummatorWindow() { return qobject_cast<SummatorForm*>(findWindow(SummatorForm::kName)); }

SummatorForm::SummatorForm(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    MemorySize = true;
    // Opened without a pick, the window starts with one row of 0 ready for typing; opened by a
    // pick, it finds the list already there.
    if (!listCursor()) {
        if (engine::Alias* a = ensureList(15)) a->append({{kSumma, engine::Value::number(0)}});
    }
    summatorTotal();

    model_ = new SummatorModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdSummator"));
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    grid_->installEventFilter(this);
    // Fires after an edited cell. A model reset does not emit dataChanged, which is why
    // refreshList brings the total up to date itself.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        summatorTotal();
        total_->Refresh();
    });

    auto* label = new QLabel(QStringLiteral("Итого"), this);
    total_ = new read_textbox(this, QStringLiteral("txtSumma"));
    // The box takes its value from the global at each Refresh. The setter accepts and drops what
    // it is given, as the box is read-only.
    total_->setBinding(Binding::custom([] { return engine::Value::number(core::globals().pnSummator); },
                                       [](const engine::Value&) { return true; }, engine::FieldType::Numeric, 18, 2));
    total_->setReadOnly(true);
    label->setBuddy(total_);

    auto* add = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString(), this);
    add->setObjectName(QStringLiteral("cmdAdd"));
    add->setToolTip(QStringLiteral("Добавить"));
    auto* del = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), this);
    del->setObjectName(QStringLiteral("cmdDel"));
    del->setToolTip(QStringLiteral("Удалить (правая кнопка мыши: удалить все)"));
    del->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* exit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setToolTip(QStringLiteral("Выход"));
    // In a dialog an auto-default button may take Enter, which here is meant to add a row.
    for (QPushButton* b : {add, del, exit}) b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &SummatorForm::Add);
    connect(del, &QPushButton::clicked, this, &SummatorForm::Delete);
    connect(del, &QWidget::customContextMenuRequested, this, &SummatorForm::DeleteAll);
    // Taking the focus from an open cell editor makes its delegate commit the text, so the last
    // amount typed is in the list before closing begins.
    connect(exit, &QPushButton::clicked, this, [this, exit] {
        exit->setFocus();
        closeForm(this);
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(grid_, 0, 0, 1, 5);
    layout->addWidget(label, 1, 0);
    layout->addWidget(total_, 1, 1);
    layout->addWidget(add, 1, 2);
    layout->addWidget(del, 1, 3);
    layout->addWidget(exit, 1, 4);
    layout->setColumnStretch(1, 1);
    resize(260, 320);
    refreshList();
}

SummatorForm::~SummatorForm() = default;

void SummatorForm::refreshList()
{
    // Noted before the reload, because the reset clears the grid's current index.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    model_->reload();
    summatorTotal();
    total_->Refresh();
    const int rows = model_->rowCount();
    // Keeps the row where it was, or takes the last one if it is gone: after deleting row 4 of
    // rows 0 to 4, four rows remain and row 3 becomes current.
    if (rows > 0) grid_->setCurrentIndex(model_->index(row < 0 || row >= rows ? rows - 1 : row, 0));
}

void SummatorForm::Add()
{
    engine::Alias* a = ensureList(15);
    if (!a || !a->append({{kSumma, engine::Value::number(0)}})) return;
    refreshList();
    // refreshList has put the grid back on the earlier row, so the new row at the end is chosen
    // explicitly.
    grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
    grid_->setFocus();
}

void SummatorForm::Delete()
{
    engine::Alias* a = listCursor();
    const qint64 recno = model_->recnoAt(grid_->currentIndex().row());
    if (!a || recno <= 0 || !a->go(recno)) return;
    // The row is only marked deleted; the reload and the total pass over it through `_deleted =
    // 0`.
    a->deleteRow();
    refreshList();
}

void SummatorForm::DeleteAll()
{
    engine::Alias* a = listCursor();
    if (!a) return;
    // The model is reloaded after the loop, not within it, so the row numbers hold still while the
    // rows are marked. The cursor itself stays open.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (a->go(model_->recnoAt(r))) a->deleteRow();
    refreshList();
}

bool SummatorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        if ((k.code == keys::Enter || k.code == keys::F6) && k.shift == 0) {
            Add();
            return true;
        }
        if (k.code == keys::F8 && k.shift == 0) {
            Delete();
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

void SummatorForm::closeEvent(QCloseEvent* e)
{
    // The base form decides first. If it refuses the close, the window stays and still needs its
    // list and total.
    oform::closeEvent(e);
    if (!e->isAccepted()) return;
    // The list goes with the window: the next pick starts a new one.
    core::session().close(kCursor);
    core::globals().pnSummator = 0;
}

void registerSummatorForm()
{
    registerForm(QStringLiteral("Summator"), SummatorForm::kName, [](const FormArgs&) -> QVariant {
        // One window is enough for the shared list, so a second call raises the open one.
        if (SummatorForm* w = openSummatorWindow()) {
            w->frame()->raise();
            return {};
        }
        auto* w = new SummatorForm;
        w->Show();
        return {};
    });
}

} // namespace ui

// The field picker of a register.
#include "ui/documents/ReportsList_Field.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/shell/Windows.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

// Lets the user choose and number the fields of a register in a three-column grid. runOnCursor
// copies the picker cursor into rows, shows the window and writes the numbers back. In between,
// rows_ is the shared state: an action changes numbers there, reorder sorts it and fill redraws
// the grid, so grid row r stands for rows_[r]. The names' incoming order is saved before the first
// sort, because rows_ itself is sorted in place.
ReportsList_Field::ReportsList_Field(const QVector<RegisterField>& fields, QWidget* parent)
    : oform(kWindowName, parent), rows_(fields)
{
    setWindowTitle(kCaption);
    HelpContextID = 15;
    for (const RegisterField& f : fields)
        catalogue_ << f.name;
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grdShowImageReports"));
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("Имя поля"), QStringLiteral("Наименование"), QStringLiteral("№ п/п")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grid->verticalHeader()->hide();
    // The filter sees key presses before the grid does, which lets eventFilter claim Insert and
    // Ctrl+V.
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Toggle(); });

    cmdNeed = new QPushButton(QStringLiteral("надо"), this);
    cmdNeed->setObjectName(QStringLiteral("cmdNeed"));
    cmdNoNeed = new QPushButton(QStringLiteral("не надо"), this);
    cmdNoNeed->setObjectName(QStringLiteral("cmdNoNeed"));
    cmdUp = new QPushButton(QStringLiteral("Выше"), this);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdDown = new QPushButton(QStringLiteral("Ниже"), this);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdExit = new cmdexit(this);
    cmdHelp = new cmdhelp(this);
    connect(cmdNeed, &QPushButton::clicked, this, [this] { Toggle(); });
    connect(cmdNoNeed, &QPushButton::clicked, this, [this] { Drop(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { MoveDown(); });

    auto* buttons = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{cmdNeed, cmdNoNeed, cmdUp, cmdDown})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    reorder(QString());
    fill(0);
    setTabOrder(grid, cmdNeed);
    setTabOrder(cmdNeed, cmdNoNeed);
    setTabOrder(cmdNoNeed, cmdUp);
    setTabOrder(cmdUp, cmdDown);
    setTabOrder(cmdDown, cmdHelp);
    setTabOrder(cmdHelp, cmdExit);
}

void ReportsList_Field::runOnCursor()
{
    engine::Alias* c = core::session().alias(kPickerCursor);
    if (!c) return;
    QVector<RegisterField> fields;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1))
        fields << RegisterField{c->field(0).toString().trimmed(), c->field(1).toString().trimmed(),
                                static_cast<int>(c->field(2).toInt())};
    // The picker works on its own list, so the cursor keeps its old numbers until the window has
    // closed. ShowModal's result is not looked at: the numbers are written back however the window
    // was left.
    ReportsList_Field picker(fields, mainWindow());
    picker.ShowModal();
    // Only the numbers change: each row gets its field's new number.
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        const QString name = c->field(0).toString().trimmed();
        // The picker's rows have been sorted, so they no longer run parallel to the cursor and are
        // matched by trimmed name.
        for (const RegisterField& f : picker.rows())
            if (f.name == name) {
                c->setField(QStringLiteral("Order"), engine::Value::number(f.order));
                c->commit(true);
                break;
            }
    }
}

// Qt gives -1 when no cell is current; that becomes row 0. With an empty list 0 is no valid index
// either, so callers check rows_ before indexing.
int ReportsList_Field::currentRow() const
{
    return std::max(0, grid->currentRow());
}

// The shown order: numbered rows by number, then the others in catalogue order.
void ReportsList_Field::reorder(const QString&)
{
    std::stable_sort(rows_.begin(), rows_.end(), [this](const RegisterField& a, const RegisterField& b) {
        // Number 0 means not chosen and is given a large key to sort last. Orders 0, 2, 1 thus
        // come out as 1, 2, 0; equal keys fall back to the catalogue position.
        const int ka = a.order > 0 ? a.order : 999999;
        const int kb = b.order > 0 ? b.order : 999999;
        if (ka != kb) return ka < kb;
        return catalogue_.indexOf(a.name) < catalogue_.indexOf(b.name);
    });
}

void ReportsList_Field::fill(int current)
{
    grid->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(rows_[r].name));
        grid->setItem(r, 1, new QTableWidgetItem(rows_[r].caption));
        grid->setItem(r, 2, new QTableWidgetItem(rows_[r].order > 0 ? QString::number(rows_[r].order) : QString()));
    }
    grid->resizeColumnToContents(0);
    grid->resizeColumnToContents(2);
    // The empty check must come first: std::clamp needs its lower bound not above the upper one,
    // and no rows would give 0 and -1.
    if (!rows_.isEmpty()) grid->setCurrentCell(std::clamp(current, 0, static_cast<int>(rows_.size()) - 1), 0);
    grid->setFocus();
}

// A name that is not found gives row 0, which fill can still take.
static int rowOf(const QVector<RegisterField>& rows, const QString& name)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return i;
    return 0;
}

// A chosen field loses its number; any other gets the highest number plus one. With 1, 2, 3,
// toggling the second leaves 1 and 3, and toggling it again gives it 4. The name is kept because
// the sort moves the row.
void ReportsList_Field::Toggle()
{
    if (rows_.isEmpty()) return;
    const int r = currentRow();
    const QString name = rows_[r].name;
    if (rows_[r].order > 0) {
        rows_[r].order = 0; // the others keep their gaps
    } else {
        int top = 0;
        for (const RegisterField& f : rows_)
            top = std::max(top, f.order);
        rows_[r].order = top + 1;
    }
    reorder(name);
    fill(rowOf(rows_, name));
}

void ReportsList_Field::Drop()
{
    if (rows_.isEmpty()) return;
    const int r = currentRow();
    const int former = rows_[r].order;
    rows_[r].order = 0;
    reorder(QString());
    // The sort has put the chosen rows first by number, so counting along them closes the gaps,
    // including those Toggle left.
    int n = 0;
    for (RegisterField& f : rows_)
        if (f.order > 0) f.order = ++n;
    // The cursor goes to the row that now holds the dropped number. Dropping 2 of 1, 2, 3 selects
    // the former third; dropping 3 finds no such row and selects the last chosen one.
    int target = -1;
    for (int i = 0; i < rows_.size() && target < 0; ++i)
        if (rows_[i].order == former) target = i;
    if (target < 0 && n > 0) target = n - 1;
    fill(std::max(target, 0));
}

void ReportsList_Field::MoveUp()
{
    const int r = currentRow();
    if (rows_.isEmpty() || r == 0) return;
    const QString name = rows_[r].name;
    // Only the numbers are swapped, and the sort then moves the rows. Moving up the first unchosen
    // row gives it the number of the row above, which becomes unchosen. Two unchosen rows swap 0
    // with 0 and stay in place.
    std::swap(rows_[r].order, rows_[r - 1].order);
    reorder(name);
    fill(rowOf(rows_, name));
}

void ReportsList_Field::MoveDown()
{
    const int r = currentRow();
    if (rows_.isEmpty() || r + 1 >= rows_.size()) return;
    const QString name = rows_[r].name;
    // The last chosen row hands its number to the first unchosen one here and returns to its
    // catalogue place among the unchosen, so it may land further down than one row.
    std::swap(rows_[r].order, rows_[r + 1].order);
    reorder(name);
    fill(rowOf(rows_, name));
}

bool ReportsList_Field::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_V && (k->modifiers() & Qt::ControlModifier))) {
            Toggle();
            // True ends the event here, so the grid does not handle the key as well.
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

} // namespace ui

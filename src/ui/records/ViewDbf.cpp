/*
 * Shows a DBF file in a grid and lets the user change it through a buffer in memory. The
 * constructor reads the undeleted records into rows_, draws them and sets the read-only mode.
 * While editing, each accepted cell goes through parse into a copy of its row in changed_, leaving
 * rows_ as it was read. Save writes those copies to their record numbers and reads the file again,
 * whereas Cancel just drops them and redraws. The filling_ flag marks the grid changes made by the
 * code itself, so that cellChanged does not take them for the user's.
 */
#include "ui/records/ViewDbf.h"

#include "core/UserInterface.h"
#include "ui/controls/Buttons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

using engine::dbf::DbfField;
using engine::dbf::DbfRow;
using engine::dbf::DbfTable;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// The integer type 'I' is left out because it is formatted and parsed without a fraction; callers
// that treat both alike test for it separately.
bool isNumber(char t)
{
    return t == 'N' || t == 'F' || t == 'B' || t == 'Y';
}

} // namespace

View_Dbf::View_Dbf(const QString& path, const QString& caption, QWidget* parent)
    : oform(kName, parent), path_(path)
{
    setWindowTitle(caption);
    setModal(true);
    MemorySize = true;

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdViewFile"));
    grid_->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: rgb(255,255,0); font-family: Arial; font-size: 10pt; "
        "font-weight: bold; font-style: normal; border: 1px solid #a0a0a0; padding: 1px; }"));
    grid_->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(212,208,200); selection-color: black; }"));
    grid_->verticalHeader()->setDefaultSectionSize(23);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves the focus out of the grid to the buttons instead of from cell to cell.
    grid_->setTabKeyNavigation(false);
    // itemChanged fires for changes made by code as well as by the user, so code that alters items
    // after this connection has to hold filling_.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) { cellChanged(i); });

    edit_ = new QPushButton(kEditCaption, this);
    edit_->setObjectName(QStringLiteral("cmdEdit"));
    edit_->setToolTip(kEditTip);
    save_ = new QPushButton(kSaveCaption, this);
    save_->setObjectName(QStringLiteral("cmdSave"));
    cancel_ = new QPushButton(kCancelCaption, this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* exit = new cmdexit(this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setToolTip(kTipExit);
    connect(edit_, &QPushButton::clicked, this, [this] { BeginEdit(); });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit_);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(grid_, 1);
    column->addLayout(buttons);
    resize(720, 480);

    // The order matters: fill draws what load has read, and applyMode then adjusts the items fill
    // created and uses loaded_ to enable the edit button.
    loaded_ = load();
    fill();
    applyMode();
}

View_Dbf::~View_Dbf()
{
    // An editor still open would hand its text back while the window's members are gone.
    grid_->disconnect(this);
}

bool View_Dbf::editable(const DbfField& f)
{
    // Text fields flagged binary stay read-only, and so does a field type not listed here. A
    // logical field counts as editable, but fill gives it a check box instead of a text editor.
    switch (f.type) {
    case 'C':
    case 'M':
    case 'V':
        return !f.binary;
    case 'N':
    case 'F':
    case 'B':
    case 'Y':
    case 'I':
    case 'D':
    case 'T':
    case 'L':
        return true;
    default:
        return false;
    }
}

QString View_Dbf::display(const DbfField& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    // Raw bytes are shown as a fixed placeholder, whatever the field type.
    if (v.typeId() == QMetaType::QByteArray) return kBinary;
    switch (f.type) {
    case 'N':
    case 'F':
    case 'B':
    case 'Y': {
        // Type 'Y' is shown with four decimals regardless of the field's own setting, so 12.5
        // appears as 12,5000.
        const int decimals = f.type == 'Y' ? 4 : f.decimals;
        return QString::number(v.toDouble(), 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case 'I':
        return QString::number(v.toLongLong());
    case 'D':
        return v.toDate().isValid() ? v.toDate().toString(kDateFormat) : QString();
    case 'T':
        return v.toDateTime().isValid() ? v.toDateTime().toString(kDateTimeFormat) : QString();
    case 'L':
        // The value of a logical field is carried by the cell's check box, so its text stays
        // empty.
        return QString();
    default:
        return v.toString();
    }
}

bool View_Dbf::parse(const DbfField& f, const QString& text, QVariant* out)
{
    const QString t = text.trimmed();
    if (isNumber(f.type) || f.type == 'I') {
        // An emptied number cell means null where the field allows it, and zero otherwise.
        if (t.isEmpty()) {
            *out = f.nullable ? QVariant() : (f.type == 'I' ? QVariant(0) : QVariant(0.0));
            return true;
        }
        QString n = t;
        // The comma that display writes is turned back into a point and plain spaces are dropped,
        // so "1 234,5" is read as 1234.5.
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        n.remove(QLatin1Char(' '));
        bool ok = false;
        if (f.type == 'I') {
            const int i = n.toInt(&ok);
            if (ok) *out = i;
            return ok;
        }
        const double d = n.toDouble(&ok);
        if (!ok) return false;
        // A number that does not fit its width is refused rather than stored as asterisks.
        if (f.type == 'N' || f.type == 'F') {
            // The width covers the sign and the decimal point too. With width 5 and two decimals,
            // 12.34 fits exactly, while 123.45 needs six characters and is refused.
            const QString written = QString::number(d, 'f', f.decimals);
            if (written.size() > f.width) return false;
        }
        *out = d;
        return true;
    }
    switch (f.type) {
    case 'D': {
        if (t.isEmpty()) {
            *out = QDate();
            return true;
        }
        const QDate d = QDate::fromString(t, kDateFormat);
        if (!d.isValid()) return false;
        *out = d;
        return true;
    }
    case 'T': {
        if (t.isEmpty()) {
            *out = QDateTime();
            return true;
        }
        QDateTime d = QDateTime::fromString(t, kDateTimeFormat);
        // A date typed without a time is accepted as midnight of that day.
        if (!d.isValid()) d = QDateTime(QDate::fromString(t, kDateFormat), QTime(0, 0));
        if (!d.isValid()) return false;
        *out = d;
        return true;
    }
    case 'C':
        // The untrimmed text is measured and stored, so leading and trailing spaces count towards
        // the width and are kept. The other text types fall to the default branch, which sets no
        // length limit.
        if (text.size() > f.width) return false;
        *out = text;
        return true;
    default:
        *out = text;
        return true;
    }
}

bool View_Dbf::load()
{
    fields_.clear();
    rows_.clear();
    records_.clear();
    DbfTable t;
    if (!t.open(path_, true)) return false;
    fields_ = t.fields();
    for (qint64 i = 0; i < t.recordCount(); ++i) {
        DbfRow row;
        bool deleted = false;
        if (!t.read(i, row, &deleted)) return false;
        // Skipping deleted records makes grid rows and record numbers differ, which is why
        // records_ grows in step with rows_. If record 1 of 0, 1, 2 is deleted, records_ holds 0
        // and 2, and grid row 1 stands for record 2.
        if (deleted) continue;
        rows_.append(row);
        records_.append(i);
    }
    // The file is not held while the window is open.
    t.close();
    return true;
}

void View_Dbf::fill()
{
    // Setting check states and items below would otherwise reach cellChanged as if the user had
    // edited them.
    filling_ = true;
    grid_->clear();
    grid_->setColumnCount(int(fields_.size()));
    QStringList headers;
    for (const DbfField& f : fields_)
        headers << f.name;
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const DbfRow& row = changed_.contains(r) ? changed_.value(r) : rows_.at(r);
        for (int c = 0; c < fields_.size(); ++c) {
            const DbfField& f = fields_.at(c);
            const QVariant v = row.value(c);
            auto* item = new QTableWidgetItem(display(f, v));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (f.type == 'L') {
                item->setCheckState(v.toBool() ? Qt::Checked : Qt::Unchecked);
                flags |= Qt::ItemIsUserCheckable;
            } else if (editable(f)) {
                flags |= Qt::ItemIsEditable;
            }
            if (isNumber(f.type) || f.type == 'I') item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(flags);
            grid_->setItem(r, c, item);
        }
    }
    grid_->resizeColumnsToContents();
    // Column widths are held between 60 and 300 pixels, so a long text cannot push the other
    // columns out of view and a narrow one stays readable.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, qBound(60, grid_->columnWidth(c), 300));
    filling_ = false;
}

void View_Dbf::applyMode()
{
    grid_->setEditTriggers(editing_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    // A check box of a logical field answers only while editing.
    filling_ = true;
    // setFlags also emits itemChanged, so filling_ has to be set around this loop.
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (QTableWidgetItem* i = grid_->item(r, c); i && fields_.value(c).type == 'L') {
                Qt::ItemFlags flags = i->flags();
                flags.setFlag(Qt::ItemIsUserCheckable, editing_);
                i->setFlags(flags);
            }
    filling_ = false;
    edit_->setEnabled(loaded_ && !editing_);
    save_->setEnabled(editing_);
    cancel_->setEnabled(editing_);
}

void View_Dbf::BeginEdit()
{
    if (!loaded_) return;
    editing_ = true;
    applyMode();
}

// Takes one finished cell edit into changed_, or puts the cell back when the edit is not allowed
// or does not parse. The file is not touched here.
void View_Dbf::cellChanged(QTableWidgetItem* item)
{
    if (filling_ || !item) return;
    const int r = item->row();
    const int c = item->column();
    if (r < 0 || r >= rows_.size() || c < 0 || c >= fields_.size()) return;
    const DbfField& f = fields_.at(c);
    // Starting from the copy already waiting keeps earlier edits of the same row; starting from
    // rows_ each time would lose the first of two edited cells.
    DbfRow row = changed_.contains(r) ? changed_.value(r) : rows_.at(r);
    if (!editing_) {
        // Nothing changes outside the edit mode: the cell shows the value again.
        filling_ = true;
        if (f.type == 'L')
            item->setCheckState(row.value(c).toBool() ? Qt::Checked : Qt::Unchecked);
        else
            item->setText(display(f, row.value(c)));
        filling_ = false;
        return;
    }
    QVariant value;
    bool ok = true;
    if (f.type == 'L')
        value = item->checkState() == Qt::Checked;
    else
        ok = parse(f, item->text(), &value);
    filling_ = true;
    if (!ok) {
        core::ui().message(kBadValue + f.name, kErrorTitle, core::Icon::Exclamation);
        // The cell returns to its last accepted value, which may be an edit still waiting rather
        // than the value in the file.
        item->setText(display(f, row.value(c)));
        filling_ = false;
        return;
    }
    // A row may hold fewer values than there are fields, so it is padded with nulls up to this
    // column: two values and column 4 give five values.
    while (row.size() <= c)
        row.append(QVariant());
    row[c] = value;
    changed_.insert(r, row);
    // The accepted value is written back in the grid's own format, so "7" in a field with two
    // decimals turns into 7,00.
    if (f.type != 'L') item->setText(display(f, value));
    grid_->resizeColumnToContents(c);
    grid_->setColumnWidth(c, qBound(60, grid_->columnWidth(c), 300));
    filling_ = false;
}

bool View_Dbf::Save()
{
    if (!editing_) return true;
    if (!changed_.isEmpty()) {
        DbfTable t;
        bool ok = t.open(path_, false);
        // The first failed update ends the loop, and the shown row is translated to its record
        // number in the file.
        for (auto it = changed_.cbegin(); ok && it != changed_.cend(); ++it)
            ok = t.update(records_.at(it.key()), it.value());
        if (ok) ok = t.flush();
        // The error text is taken before the table is closed, and the close happens on success and
        // failure alike.
        const QString error = t.errorString();
        t.close();
        if (!ok) {
            core::ui().message(kSaveFailed + path_ + QStringLiteral("\n") + error, kErrorTitle,
                               core::Icon::Stop);
            return false;
        }
        // The keys of changed_ are positions in the old rows_, so they are dropped before load
        // rebuilds it; otherwise fill would lay old edits over the new rows.
        changed_.clear();
        loaded_ = load();
    }
    editing_ = false;
    fill();
    applyMode();
    return true;
}

// No reading of the file is needed, because edits never alter rows_ and fill can redraw the values
// from there.
void View_Dbf::Cancel()
{
    changed_.clear();
    editing_ = false;
    fill();
    applyMode();
}

void View_Dbf::closeEvent(QCloseEvent* e)
{
    // The question is skipped when the window is being released or nothing is waiting. Refusing to
    // leave keeps the window open with its edits intact.
    if (!isReleasing() && hasChanges()) {
        if (!core::ui().question(kLeaveQuestion, kLeaveTitle, core::Icon::Question, true)) {
            e->ignore();
            return;
        }
        // With the edits dropped, a further close event does not ask again.
        changed_.clear();
    }
    oform::closeEvent(e);
}

// Returns an empty value without showing a window when the path is empty or the file cannot be
// read. The window is a local object, so it lasts only until ShowModal returns.
QVariant openViewDbf(const FormArgs& args)
{
    const QString path = args.value(0).toString();
    if (path.isEmpty()) return {};
    View_Dbf w(path, args.value(1).toString(), mainWindow());
    if (!w.isLoaded()) return {};
    return w.ShowModal();
}

} // namespace ui

/*
 * Fills a list of month folders from disk, lets the user stand on one and hands the chosen folder
 * name back through a global. Init sets that global to the default, has ReadDir build the cursor,
 * locates the default row and calls Refresh to copy the rows into the list widget. From then on a
 * change of list row moves the cursor, and Ok reads the name from the cursor row while Cancel
 * leaves the global alone. Both close the cursor before they signal the host and close the window,
 * so a handler of either signal no longer finds the cursor open.
 */
#include "ui/controls/month.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/forms/MonthForm.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Halved where it is used: the list's minimum height is 10 / 2 = 5 text lines.
constexpr int kVisibleRows = 10;

// One row on its way to the cursor: the text shown and the folder name returned, such as " 2010
// сентябрь" with "2010_09".
struct MonthRow
{
    QString litere;
    QString id;
};

// Expects m from 1 to 12. The index is unsigned, so 0 would wrap to a huge one; the month check in
// monthFolders keeps such folder names out.
QString monthName(int m)
{
    return core::globals().Mes.at(std::size_t(m - 1));
}

engine::Schema monthSchema()
{
    engine::Schema s;
    s.append(
        engine::Field::make(QStringLiteral("Litere"), engine::FieldType::Character, month::kLitereWidth));
    s.append(engine::Field::make(QStringLiteral("ID"), engine::FieldType::Character, month::kIdWidth));
    return s;
}

// The month folders of one pattern group, in name order. A folder that matches the pattern but
// names no month (its last two characters not 01 to 12, or no year) is not a month to offer.
QStringList monthFolders(const QStringList& entries, const QRegularExpression& pattern)
{
    static const QRegularExpression kMonth(QStringLiteral("^\\d{4}_(0[1-9]|1[0-2])$"));
    QStringList out;
    for (const QString& e : entries)
        if (pattern.match(e).hasMatch() && kMonth.match(e).hasMatch()) out << e;
    // Plain text order is also date order, because the year has four digits and the month is
    // zero-padded: "2009_12" sorts before "2010_01".
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

month::month(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(kCaption);
    // A call without an argument reads as false here, which lists the months of all years.
    ReadDir = new custom_in_visible(this, QStringLiteral("ReadDir"), [this](const QVariantList& args) {
        defaultReadDir(args.value(0).toBool());
        return QVariant();
    });

    lstAllMonth = new QListWidget(this);
    lstAllMonth->setObjectName(QStringLiteral("lstAllMonth"));
    lstAllMonth->setStatusTip(kCaption);
    lstAllMonth->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAllMonth->installEventFilter(this);
    // Wide enough for the longest row (" 2010 сентябрь") and tall enough for several months.
    const QFontMetrics fm(lstAllMonth->font());
    lstAllMonth->setMinimumWidth(fm.horizontalAdvance(QStringLiteral(" 0000 сентябрь  ")) + 40);
    lstAllMonth->setMinimumHeight(fm.height() * kVisibleRows / 2);

    cmdOk = new QPushButton(kOk, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Without auto-default, Enter inside a dialog does not press a button by itself; Enter in the
    // list is handled by eventFilter.
    cmdOk->setAutoDefault(false);
    cmdCancel = new QPushButton(kCancel, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstAllMonth, 1);
    layout->addLayout(buttons);

    connect(lstAllMonth, &QListWidget::currentRowChanged, this, [this](int row) { standOnCurrentRow(row); });
    connect(lstAllMonth, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

// The list is still alive here, since child widgets are destroyed later by the QWidget base, so
// closeCursor may clear it. A repeated call finds cursor_ null and closes nothing.
month::~month()
{
    closeCursor();
}

void month::Init(const QString& ltcDefault, bool ltlThisYear)
{
    core::Globals& g = core::globals();
    default_ = ltcDefault.trimmed().isEmpty() ? g.pcWorkDir.trimmed() : ltcDefault.trimmed();
    // Set before anything can be chosen, so that Cancel, or a window closed some other way, leaves
    // the default as the result.
    g.pReturnForm = default_;

    // Goes through the replaceable object instead of calling defaultReadDir, so a host's own list
    // filler takes effect.
    ReadDir->Actions({ltlThisYear});

    if (engine::Alias* a = core::session().alias(kCursor)) {
        // The ID is trimmed to compare with the trimmed default. When the default has no row, the
        // first one becomes current.
        if (!a->locate(QStringLiteral("trim(\"ID\") = ?"), {engine::Value::text(default_)})) a->goTop();
    }
    Refresh();
    lstAllMonth->setFocus(Qt::OtherFocusReason);
}

void month::defaultReadDir(bool ltlThisYear)
{
    const core::Globals& g = core::globals();
    const QDir folder(core::resolveCase(g.pcPath + QStringLiteral("DATE/") + g.pcBriefName));
    const QStringList entries =
        folder.exists() ? folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot) : QStringList();
    static const QRegularExpression kNineties(QStringLiteral("^199._..$"));
    static const QRegularExpression kTwoThousands(QStringLiteral("^20.._..$"));
    const QStringList folders = monthFolders(entries, kNineties) + monthFolders(entries, kTwoThousands);

    QVector<MonthRow> rows;
    for (const QString& f : folders)
        rows.append({QLatin1Char(' ') + f.left(4) + QLatin1Char(' ') + monthName(f.right(2).toInt()), f});
    // Offers the current month when no folder qualifies; in May 2024 the ID is "2024_05".
    if (rows.isEmpty()) {
        const QDate today = QDate::currentDate();
        const QString year = QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0'));
        rows.append(
            {year + QLatin1Char('_') + monthName(today.month()),
             year + QLatin1Char('_') + QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'))});
    }

    // Runs after the fallback row was added and filters that too. With the working month "2010_03"
    // only IDs starting with "2010" stay; if none do, the cursor is created empty and Refresh
    // disables the list and the OK button.
    if (ltlThisYear) {
        // The working year; while the month split is off there is no working month, and the
        // year of today stands for it.
        QString year = g.pcWorkDir.trimmed().left(4);
        if (year.isEmpty()) year = QString::number(QDate::currentDate().year());
        QVector<MonthRow> kept;
        for (const MonthRow& r : rows)
            if (r.id.startsWith(year)) kept.append(r);
        rows = kept;
    }

    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* a = s.createCursor(kCursor, monthSchema());
    if (!a) return;
    QVector<QVector<engine::Value>> values;
    for (const MonthRow& r : rows)
        values.append({engine::Value::text(r.litere), engine::Value::text(r.id)});
    if (!values.isEmpty()) a->appendRows(values);
    a->goTop();
}

void month::Refresh()
{
    // setCurrentRow emits currentRowChanged, which would move the cursor while the list is being
    // rebuilt. The flag holds that back, and the explicit standOnCurrentRow at the end does the
    // move once.
    refreshing_ = true;
    lstAllMonth->clear();
    engine::Alias* a = core::session().alias(kCursor);
    // Remembered so that closeCursor can tell this cursor from a later one of the same name.
    cursor_ = a;
    int current = -1;
    if (a) {
        QVector<engine::Alias::RowView> rows;
        a->readOrdered(0, std::numeric_limits<int>::max(), &rows);
        const int litere = a->schema().indexOf(QStringLiteral("Litere"));
        // At end of file no record number matches -1, so the first list row is taken instead.
        const qint64 at = a->eof() ? -1 : a->recNo();
        for (const engine::Alias::RowView& r : rows) {
            auto* item =
                new QListWidgetItem(litere >= 0 ? r.values.at(litere).toString() : QString(), lstAllMonth);
            // The record number travels with the item, so standOnCurrentRow does not depend on
            // list position matching record order.
            item->setData(Qt::UserRole, r.recno);
            if (r.recno == at) current = lstAllMonth->count() - 1;
        }
    }
    const bool any = lstAllMonth->count() > 0;
    if (any && current < 0) current = 0;
    lstAllMonth->setCurrentRow(current);
    lstAllMonth->setEnabled(any);
    cmdOk->setEnabled(any);
    refreshing_ = false;
    standOnCurrentRow(current);
    if (current >= 0) lstAllMonth->scrollToItem(lstAllMonth->item(current));
}

void month::standOnCurrentRow(int row)
{
    if (refreshing_ || row < 0) return;
    engine::Alias* a = core::session().alias(kCursor);
    QListWidgetItem* item = lstAllMonth->item(row);
    if (a && item) a->go(item->data(Qt::UserRole).toLongLong());
}

void month::Ok()
{
    cmdOk->setFocus(Qt::OtherFocusReason);
    // Enter and a double click arrive here without the button, so its disabled state has to be
    // checked for an empty list.
    if (!cmdOk->isEnabled()) return;
    engine::Alias* a = core::session().alias(kCursor);
    if (a && lstAllMonth->currentRow() >= 0) {
        // Moves the cursor to the highlighted row again before the ID is read, in case something
        // else moved it meanwhile.
        standOnCurrentRow(lstAllMonth->currentRow());
        if (!a->eof()) core::globals().pReturnForm = a->field(QStringLiteral("ID")).toString().trimmed();
    }
    // Copied before the cursor closes and the signal goes out. Without a current row this is still
    // the default set by Init.
    const QString folder = core::globals().pReturnForm;
    closeCursor();
    emit chosen(folder);
    closeWindow(true);
}

void month::Cancel()
{
    closeCursor();
    emit cancelled();
    closeWindow(false);
}

void month::closeCursor()
{
    // Only the cursor this picker shows: another picker may have made one of the same name since.
    engine::Session& s = core::session();
    if (engine::Alias* a = s.alias(kCursor); a && a == cursor_ && a->isCursor()) s.close(kCursor);
    cursor_ = nullptr;
    // standOnCurrentRow finds the cursor by name, so a row change raised while clearing could
    // otherwise move another picker's cursor.
    refreshing_ = true;
    lstAllMonth->clear();
    refreshing_ = false;
}

void month::closeWindow(bool accepted)
{
    if (!ClosesWindow) return;
    QWidget* w = formOf(this);
    if (!w) return;
    if (auto* f = qobject_cast<oform*>(w)) {
        // Exit is set before Release, so the form already holds the outcome when it is released.
        f->Exit = accepted ? QStringLiteral("Save") : QStringLiteral("NoSave");
        f->Release();
    } else if (auto* d = qobject_cast<QDialog*>(w)) {
        d->done(accepted ? QDialog::Accepted : QDialog::Rejected);
    } else {
        w->close();
    }
}

void month::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // The window closed some other way (its own Esc): the picker's cursor goes with it.
    if (QWidget* w = window(); w && !w->isVisible()) closeCursor();
}

bool month::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAllMonth && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so it is accepted too; combinations
        // such as Ctrl+Enter pass on. Returning true keeps a handled key from the list and the
        // window behind it.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                Ok();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                Cancel();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void showMonthPicker(const QString& ltcDefault, bool ltlThisYear)
{
    oform form(kMonthWindowName, mainWindow());
    form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowStaysOnTopHint);
    form.setWindowTitle(month::kCaption);
    form.AutoCenter = true;
    auto* layout = new QVBoxLayout(&form);
    auto* picker = new month(&form);
    layout->addWidget(picker);
    // Init fills the list before the form is shown. The caller gets no return value and reads
    // pReturnForm after ShowModal returns.
    picker->Init(ltcDefault, ltlThisYear);
    form.ShowModal();
}

void installMonthPicker()
{
    setMonthPicker(showMonthPicker);
}

} // namespace ui

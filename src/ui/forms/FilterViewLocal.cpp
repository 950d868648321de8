/*
 * Shows the column conditions of a list grid as two columns, caption and condition, and opens the
 * editor that suits the current line's type. The constructor makes the working copy before the
 * grid is bound to it, since grid, editors and clearing go through that one alias. Keys and
 * double-clicks end in `DoFormEditValue`, which opens an editor by its registered name and then
 * redraws. `Apply` copies the result back before it releases the window; `Cancel` releases it
 * without that step.
 */
#include "ui/forms/FilterViewLocal.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/FilterViewEditors.h"
#include "ui/forms/FilterWindowCore.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/okcancel.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>

namespace ui {

namespace {

// Form arguments travel as QVariant, so a date may come as a date, a date with time, whose time
// part is dropped, or a text. Anything else, or a text `parseDate` refuses, gives an invalid
// QDate.
QDate dateArgument(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    QDate d;
    if (v.metaType().id() == QMetaType::QString && engine::parseDate(v.toString(), &d)) return d;
    return QDate();
}

} // namespace

FilterView_Local::FilterView_Local(const QString& view, const QString& cursorName, QWidget* parent)
    : oformseditrecord(kWindowName, filter::kWorkingCopy, parent), view_(view.trimmed()),
      cursor_(cursorName.trimmed())
{
    setWindowTitle(kCaption);
    setWindowIcon(programPicture(QStringLiteral("filter.ico")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A failed working copy does not stop the constructor: the window is still built, with no
    // record source. So `open` has to ask `isReady` before showing it.
    ready_ = filter::makeWorkingCopy(view_) != nullptr;

    grid_ = new ogrid(this, QStringLiteral("grdFilter"));
    grid_->NameCommandButton.clear();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    QFont bold = grid_->font();
    bold.setBold(true);
    grid_->setFont(bold);
    grid_->addColumn(filter::kWorkingCopy + QStringLiteral(".Caption"), kCaptionColumn);
    grid_->addColumn(filter::kWorkingCopy + QStringLiteral(".TermShow"), kValueColumn);
    if (ready_) grid_->setRecordSource(filter::kWorkingCopy);
    grid_->HeaderProp();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->resizeColumnToContents(0);
    // Twelve pixels of air over the contents, but at least 200: contents of 150 give 162 and so
    // 200, contents of 230 give 242.
    grid_->setColumnWidth(0, qMax(grid_->columnWidth(0) + 12, 200));
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DoFormEditValue();
    });
    // The cursor stands in the value column only.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The move is queued because setting the current index inside `currentChanged`
                // would nest one change in another. With `this` as context the call is dropped if
                // the window has gone by then.
                if (current.isValid() && current.column() == 0)
                    QMetaObject::invokeMethod(
                        this, [this] { keepValueColumn(); }, Qt::QueuedConnection);
            });
    if (engine::Alias* copy = grid_->alias()) copy->goTop();
    grid_->syncToAlias();
    keepValueColumn();

    okcancel* oc = Okcancel();
    filter::setUpButtons(oc, kApply, kCancel, [this] { Apply(); }, [this] { Cancel(); });
    cmdClear_ = new QPushButton(kClear, this);
    cmdClear_->setObjectName(QStringLiteral("cmdClear"));
    // An auto-default button in a dialog would take Enter, which here opens the editor of the
    // current line.
    cmdClear_->setAutoDefault(false);
    connect(cmdClear_, &QPushButton::clicked, this, &FilterView_Local::ClearAll);
    filter::layOutWindow(this, grid_, cmdClear_, oc, oc->cmdOk(), oc->cmdCancel());
}

void FilterView_Local::keepValueColumn()
{
    filter::keepValueColumn(grid_);
}

void FilterView_Local::redraw()
{
    filter::redraw(grid_);
}

bool FilterView_Local::eventFilter(QObject* watched, QEvent* e)
{
    const filter::WindowKeys keys{[this] { Apply(); }, [this] { ClearLine(); },
                                  [this](const QString& typed) { DoFormEditValue(typed); }};
    if (filter::takeKey(watched, e, grid_, keys)) return true;
    return oformseditrecord::eventFilter(watched, e);
}

void FilterView_Local::DoFormEditValue(const QString& typed)
{
    engine::Session& s = core::session();
    engine::Alias* copy = s.alias(filter::kWorkingCopy);
    if (!copy || copy->eof()) return;
    const QString type = copy->field(QStringLiteral("type")).toString().trimmed().toUpper();
    const QString column = filter::columnName(copy->field(QStringLiteral("field")).toString());
    // With no list cursor, `f` and the start value stay empty: the text editor gets an empty text
    // and the number editor the default size.
    engine::Alias* list = cursor_.isEmpty() ? nullptr : s.alias(cursor_);
    const engine::Field* f = list ? list->schema().find(column) : nullptr;
    engine::Value start;
    // A typed character wins over the list's value: "5" typed on a number line reaches the editor
    // as the text "5", not as the number from the list's row.
    if (!typed.isEmpty())
        start = engine::Value::text(typed);
    else if (list && f && !list->eof())
        start = list->field(column);
    {
        engine::Session::SelectGuard guard(s);
        if (type == QLatin1String("C")) {
            openForm(QStringLiteral("FilterView_C"), {filter::textStart(start), cursor_});
        } else if (type == QLatin1String("D") || type == QLatin1String("T")) {
            // A typed character is of kind Text, so it gives an invalid date here; only a date
            // taken from the list passes.
            const QDate d =
                start.kind() == engine::Value::Kind::Date || start.kind() == engine::Value::Kind::DateTime
                    ? start.toDate()
                    : QDate();
            openForm(QStringLiteral("FilterView_D"), {QVariant::fromValue(d)});
        } else if (type == QLatin1String("N")) {
            int width = 12, decimals = 0;
            filter::numberSize(f, &width, &decimals);
            openForm(QStringLiteral("FilterView_N"), {filter::numberStart(start), width, decimals});
        }
    }
    redraw();
}

void FilterView_Local::ClearLine()
{
    filter::clearWorking(false);
    redraw();
}

void FilterView_Local::ClearAll()
{
    filter::clearWorking(true);
    redraw();
    grid_->setFocus(Qt::OtherFocusReason);
}

bool FilterView_Local::Apply()
{
    // When the copy back fails the window stays open and `Exit` keeps its value, so the conditions
    // entered are not lost.
    if (!filter::copyBack()) return false;
    Exit = QStringLiteral("Save");
    Release();
    return true;
}

void FilterView_Local::Cancel()
{
    Exit = QStringLiteral("NoSave");
    Release();
}

void FilterView_Local::showEvent(QShowEvent* e)
{
    oformseditrecord::showEvent(e);
    // A show event can come more than once; centring again would undo the user's own placing of
    // the window.
    if (centred_) return;
    centred_ = true;
    centreOnMainWindow(this);
    grid_->setFocus(Qt::OtherFocusReason);
}

void FilterView_Local::closeEvent(QCloseEvent* e)
{
    oformseditrecord::closeEvent(e);
    // The base may refuse the close; the window then has to keep its name, as it is still there.
    if (!e->isAccepted()) return;
    // The window keeps no place of its own, so the base's closing steps do not run; its name and
    // the toolbar are seen to here.
    setObjectName(kDestroyedName);
    refreshToolbar();
}

bool FilterView_Local::open(const QString& view, const QString& cursorName)
{
    FilterView_Local w(view, cursorName, mainWindow());
    if (!w.isReady()) return false;
    return w.ShowModal() == QDialog::Accepted;
}

// The arguments are positional, so their order must match the lists `DoFormEditValue` passes to
// `openForm`. A missing width or decimals becomes 12 or 0.
void registerFilterForms()
{
    registerForm(QStringLiteral("FilterView_Local"), FilterView_Local::kWindowName, [](const FormArgs& args) {
        return QVariant(FilterView_Local::open(args.value(0).toString(), args.value(1).toString()));
    });
    registerForm(QStringLiteral("FilterView_C"), FilterView_C::kWindowName, [](const FormArgs& args) {
        // The parent is the modal window active at the moment, normally the filter window, so the
        // editor stands above it.
        FilterView_C e(args.value(0).toString(), args.value(1).toString(), QApplication::activeModalWidget());
        return QVariant(filter::runEditor(e));
    });
    registerForm(QStringLiteral("FilterView_D"), FilterView_D::kWindowName, [](const FormArgs& args) {
        FilterView_D e(dateArgument(args.value(0)), QApplication::activeModalWidget());
        return QVariant(filter::runEditor(e));
    });
    registerForm(QStringLiteral("FilterView_N"), FilterView_N::kWindowName, [](const FormArgs& args) {
        const QVariant width = args.value(1), decimals = args.value(2);
        FilterView_N e(args.value(0), width.isValid() ? width.toInt() : 12,
                       decimals.isValid() ? decimals.toInt() : 0, QApplication::activeModalWidget());
        return QVariant(filter::runEditor(e));
    });
}

} // namespace ui

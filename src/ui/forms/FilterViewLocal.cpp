#include "ui/forms/FilterViewLocal.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/FilterViewEditors.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/okcancel.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

namespace {

bool isCtrlEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The width and decimals a number editor gets for a column of the list cursor.
void numberSize(const engine::Field* f, int* width, int* decimals)
{
    *width = 12;
    *decimals = 0;
    if (!f) return;
    switch (f->type) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
        if (f->width > 0) {
            *width = f->width;
            *decimals = qMax(0, f->decimals);
        }
        break;
    case engine::FieldType::Integer:
        *width = 10;
        break;
    case engine::FieldType::Currency:
        *width = 15;
        *decimals = 4;
        break;
    case engine::FieldType::Double:
        *width = 15;
        *decimals = qMax(0, f->decimals);
        break;
    default:
        break;
    }
}

template <class Editor> QVariant runEditor(Editor& e)
{
    if (!e.hasRow()) return false;
    e.exec();
    return e.applied();
}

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
    grid_->setColumnWidth(0, qMax(grid_->columnWidth(0) + 12, 200));
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DoFormEditValue();
    });
    // The cursor stands in the value column only.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.column() == 0)
                    QMetaObject::invokeMethod(
                        this, [this] { keepValueColumn(); }, Qt::QueuedConnection);
            });
    if (engine::Alias* copy = grid_->alias()) copy->goTop();
    grid_->syncToAlias();
    keepValueColumn();

    okcancel* oc = Okcancel();
    oc->cmdOk()->setText(kApply);
    oc->cmdCancel()->setText(kCancel);
    oc->SaveAction = [this] { Apply(); };
    oc->CancelAction = [this] {
        Cancel();
        return true;
    };
    cmdClear_ = new QPushButton(kClear, this);
    cmdClear_->setObjectName(QStringLiteral("cmdClear"));
    cmdClear_->setAutoDefault(false);
    connect(cmdClear_, &QPushButton::clicked, this, &FilterView_Local::ClearAll);

    auto* column = new QVBoxLayout(this);
    column->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear_);
    buttons->addStretch(1);
    buttons->addWidget(oc);
    column->addLayout(buttons);
    resize(620, 420);
    setTabOrder(grid_, cmdClear_);
    setTabOrder(cmdClear_, oc->cmdOk());
    setTabOrder(oc->cmdOk(), oc->cmdCancel());

    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void FilterView_Local::keepValueColumn()
{
    const QModelIndex i = grid_->currentIndex();
    const int row = i.isValid() ? i.row() : (grid_->model()->rowCount() > 0 ? 0 : -1);
    if (row < 0 || (i.isValid() && i.column() == 1)) return;
    grid_->setCurrentIndex(grid_->model()->index(row, 1));
}

void FilterView_Local::redraw()
{
    grid_->Refresh();
    keepValueColumn();
    grid_->viewport()->update();
}

bool FilterView_Local::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isCtrlEnter(k)) {
            Apply();
            return true;
        }
        if (watched == grid_) {
            const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
            if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
                ClearLine();
                return true;
            }
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                DoFormEditValue();
                return true;
            }
            const QString t = k->text();
            if (t.size() == 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
                core::globals().AllLetter.contains(t.at(0))) {
                DoFormEditValue(t);
                return true;
            }
        }
    }
    return oformseditrecord::eventFilter(watched, e);
}

void FilterView_Local::DoFormEditValue(const QString& typed)
{
    engine::Session& s = core::session();
    engine::Alias* copy = s.alias(filter::kWorkingCopy);
    if (!copy || copy->eof()) return;
    const QString type = copy->field(QStringLiteral("type")).toString().trimmed().toUpper();
    const QString column = filter::columnName(copy->field(QStringLiteral("field")).toString());
    engine::Alias* list = cursor_.isEmpty() ? nullptr : s.alias(cursor_);
    const engine::Field* f = list ? list->schema().find(column) : nullptr;
    engine::Value start;
    if (!typed.isEmpty())
        start = engine::Value::text(typed);
    else if (list && f && !list->eof())
        start = list->field(column);
    {
        engine::Session::SelectGuard guard(s);
        if (type == QLatin1String("C")) {
            const QString text = start.isNull()                              ? QString()
                                 : start.kind() == engine::Value::Kind::Text ? start.toString()
                                                                             : start.toDisplay();
            openForm(QStringLiteral("FilterView_C"), {text, cursor_});
        } else if (type == QLatin1String("D") || type == QLatin1String("T")) {
            const QDate d =
                start.kind() == engine::Value::Kind::Date || start.kind() == engine::Value::Kind::DateTime
                    ? start.toDate()
                    : QDate();
            openForm(QStringLiteral("FilterView_D"), {QVariant::fromValue(d)});
        } else if (type == QLatin1String("N")) {
            int width = 12, decimals = 0;
            numberSize(f, &width, &decimals);
            QVariant value; // a null leaves the box empty: no number
            if (start.kind() == engine::Value::Kind::Text)
                value = start.toString();
            else if (start.isNumber())
                value = start.toDouble();
            openForm(QStringLiteral("FilterView_N"), {value, width, decimals});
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
    if (centred_) return;
    centred_ = true;
    centreOnMainWindow(this);
    grid_->setFocus(Qt::OtherFocusReason);
}

void FilterView_Local::closeEvent(QCloseEvent* e)
{
    oformseditrecord::closeEvent(e);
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

void registerFilterForms()
{
    registerForm(QStringLiteral("FilterView_Local"), FilterView_Local::kWindowName, [](const FormArgs& args) {
        return QVariant(FilterView_Local::open(args.value(0).toString(), args.value(1).toString()));
    });
    registerForm(QStringLiteral("FilterView_C"), FilterView_C::kWindowName, [](const FormArgs& args) {
        FilterView_C e(args.value(0).toString(), args.value(1).toString(), QApplication::activeModalWidget());
        return runEditor(e);
    });
    registerForm(QStringLiteral("FilterView_D"), FilterView_D::kWindowName, [](const FormArgs& args) {
        FilterView_D e(dateArgument(args.value(0)), QApplication::activeModalWidget());
        return runEditor(e);
    });
    registerForm(QStringLiteral("FilterView_N"), FilterView_N::kWindowName, [](const FormArgs& args) {
        const QVariant width = args.value(1), decimals = args.value(2);
        FilterView_N e(args.value(0), width.isValid() ? width.toInt() : 12,
                       decimals.isValid() ? decimals.toInt() : 0, QApplication::activeModalWidget());
        return runEditor(e);
    });
}

} // namespace ui

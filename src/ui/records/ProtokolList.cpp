/*
 * Lists incoming materials in a grid whose leading columns stay put while the rest scroll
 * sideways, with a panel above that narrows the rows. The panel's boxes are bound to fields of the
 * current ListUser row, so that shared cursor has to stand on the signed-in user before its
 * switches are read. A change in the panel commits that row and refreshes the list, and SelectSQL
 * turns the switches into SQL conditions with matching parameters for core::SelectProtokol. Adding
 * a material first asks for its kind through a popup menu. The registration function at the end
 * connects these windows and the kind menu to names used for opening them.
 */
#include "ui/records/ProtokolList.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"
#include "ui/records/EditMemo.h"
#include "ui/records/ProtokolBoxes.h"
#include "ui/records/ProtokolDop.h"
#include "ui/records/ProtokolEdit.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

namespace {

// Alias that holds the panel's switches; it is also the prefix of each panel control's source, as
// in "ListUser.DopFilterChk21".
const QString kUsers = QStringLiteral("ListUser");
// No end date: every hearing date up to the far future passes.
const QDate kNoEnd = QDate(3020, 12, 31);

// One entry of the kind menu, with the two windows whose presence disables it.
struct KindBar
{
    int kind;
    const QString* caption;
    const char* listWindow;
    const char* editWindow;
};

} // namespace

// Shows the kinds in a popup at the mouse pointer and waits for a choice. The result is 1, 2 or 3,
// or 0 when the menu is dismissed, so callers must treat 0 as a cancel.
int TypePerson(QWidget* parent)
{
    const KindBar bars[] = {
        {1, &kTypeMinor, "ofrmViewerListChildren", "ofrmListEditChildren"},
        {2, &kTypeAdult, "ofrmViewerListAdult", "ofrmListEditAdult"},
        {3, &kTypeOther, "ofrmViewerListOther", "ofrmListEditOther"},
    };
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("mnuTypePerson"));
    QHash<QAction*, int> kinds;
    for (const KindBar& b : bars) {
        if (b.kind > 1) menu.addSeparator();
        QAction* a = menu.addAction(*b.caption);
        // A kind can be picked only while neither its list window nor its edit window exists.
        a->setEnabled(!windowExists(QString::fromLatin1(b.listWindow)) &&
                      !windowExists(QString::fromLatin1(b.editWindow)));
        kinds.insert(a, b.kind);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? kinds.value(chosen, 0) : 0;
}

// --- Frozen columns ---

FrozenColumns::FrozenColumns(QTableView* grid, int count)
    : QObject(grid), grid_(grid), frozen_(new QTableView(grid)), count_(count)
{
    frozen_->setObjectName(QStringLiteral("grdFrozen"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(grid->verticalScrollMode());
    frozen_->setSelectionBehavior(grid->selectionBehavior());
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The grid's viewport goes below the overlay, otherwise the scrolling cells would cover the
    // frozen ones.
    grid->viewport()->stackUnder(frozen_);
    // The vertical scroll bars drive each other. This does not loop, because a scroll bar emits
    // valueChanged only when its value really changes.
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { sync(); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { sync(); });
    // Individual row heights are passed on as they change, so the frozen half of a row stays level
    // with the rest.
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    // Clicks on the frozen part reach the grid as the list's own clicks.
    frozen_->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    sync();
}

// Returns logical column numbers in the order seen on screen, skipping hidden columns until count_
// are found. With a count of 2, a visual order of 3, 0, 1 and column 0 hidden, the result is 3, 1.
// Fewer come back when the grid has fewer visible columns.
QList<int> FrozenColumns::frozenColumns() const
{
    QList<int> out;
    QHeaderView* h = grid_->horizontalHeader();
    for (int visual = 0; visual < h->count() && out.size() < count_; ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) out << logical;
    }
    return out;
}

// Brings the overlay back in line with the grid: model, selection, columns, fonts and scroll
// position. The grid must already have a model, because the column loop reads it. Runs again on
// column resizes and moves, on model resets and layout changes, and when the grid is shown.
void FrozenColumns::sync()
{
    if (frozen_->model() != grid_->model()) {
        frozen_->setModel(grid_->model());
        // Unique connections keep a model that is set a second time from triggering several syncs
        // per signal.
        connect(grid_->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::sync,
                Qt::UniqueConnection);
        connect(grid_->model(), &QAbstractItemModel::layoutChanged, this, &FrozenColumns::sync,
                Qt::UniqueConnection);
        connect(grid_->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::sync,
                Qt::UniqueConnection);
        connect(grid_->model(), &QAbstractItemModel::columnsRemoved, this, &FrozenColumns::sync,
                Qt::UniqueConnection);
    }
    // This has to follow setModel, which gives the view a fresh selection model of its own.
    // Sharing the grid's one makes a row selected in either view appear selected in both.
    if (frozen_->selectionModel() != grid_->selectionModel() && grid_->selectionModel())
        frozen_->setSelectionModel(grid_->selectionModel());
    const QList<int> keep = frozenColumns();
    QHeaderView* gh = grid_->horizontalHeader();
    QHeaderView* fh = frozen_->horizontalHeader();
    for (int c = 0; c < grid_->model()->columnCount(); ++c) {
        frozen_->setColumnHidden(c, !keep.contains(c));
        if (keep.contains(c)) frozen_->setColumnWidth(c, grid_->columnWidth(c));
    }
    // Works from left to right, so a column already placed is not shifted by later moves. For 3, 1
    // over the order 0, 1, 2, 3, the first move gives 3, 0, 1, 2 and the second 3, 1, 0, 2.
    for (int i = 0; i < keep.size(); ++i)
        if (fh->visualIndex(keep.at(i)) != i) fh->moveSection(fh->visualIndex(keep.at(i)), i);
    fh->setFixedHeight(gh->height());
    fh->setStyleSheet(gh->styleSheet());
    fh->setFont(gh->font());
    frozen_->setFont(grid_->font());
    frozen_->setStyleSheet(grid_->styleSheet() + QStringLiteral(" QTableView { border: none; }"));
    // The list's rows are all of the grid's row height.
    frozen_->verticalHeader()->setMinimumSectionSize(grid_->verticalHeader()->minimumSectionSize());
    frozen_->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    // The linked scroll bars carry over only later changes, so the present position is copied
    // here.
    frozen_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    frozen_->setVisible(!keep.isEmpty());
    place();
}

// Lays the overlay over the grid's header and the left part of its viewport. With a frame of 1, no
// row header and columns of 60 and 100, it starts at 1, 1 and is 160 wide.
void FrozenColumns::place()
{
    int width = 0;
    for (int c : frozenColumns())
        width += grid_->columnWidth(c);
    const int left =
        grid_->frameWidth() + (grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0);
    frozen_->setGeometry(left, grid_->frameWidth(), width,
                         grid_->viewport()->height() + grid_->horizontalHeader()->height());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* e)
{
    // A resize changes only the geometry, while a show may follow changes to fonts or columns and
    // takes the full sync. Returning false lets the grid handle the event too.
    if (watched == grid_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
        if (e->type() == QEvent::Show)
            sync();
        else
            place();
        return false;
    }
    if (watched == frozen_->viewport()) {
        // The grid's own mouse handling (row change, double click to edit) acts on frozen cells.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint at = grid_->viewport()->mapFromGlobal(me->globalPosition().toPoint());
            const QModelIndex cell = frozen_->indexAt(me->position().toPoint());
            // The grid may be scrolled sideways, so the point under the mouse can belong to a
            // different column there. The click is therefore aimed at the centre of the same cell
            // in the grid; outside the cells the plain mapped point is used.
            QPoint target = at;
            if (cell.isValid())
                target = grid_->visualRect(grid_->model()->index(cell.row(), cell.column())).center();
            QMouseEvent copy(me->type(), QPointF(target), me->globalPosition(), me->button(), me->buttons(),
                             me->modifiers());
            QCoreApplication::sendEvent(grid_->viewport(), &copy);
            // The overlay takes no focus itself, so the grid is focused explicitly to keep the
            // keyboard working after a click. Returning true stops the overlay from handling the
            // click a second time.
            grid_->setFocus(Qt::MouseFocusReason);
            return true;
        }
        case QEvent::Wheel:
            // The grid scrolls and the linked scroll bar then moves the overlay.
            QCoreApplication::sendEvent(grid_->viewport(), e);
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, e);
}

// --- The list window ---

VW_Protokol::VW_Protokol(QWidget* parent) : viewer(kName, kCursor, parent)
{
    setWindowTitle(kCaption);
    NameTableSource = QStringLiteral("Protokol");
    MainTable = QStringLiteral("Protokol");
    FormEdit = kEditor;
    CodeForm = kCaption;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    // A starting value for the kind; AddProtokol replaces it with the chosen one before each add.
    setAddOtherField(QStringLiteral("'Children','1'"));

    // The add asks for the kind first.
    QObject::disconnect(bar()->cmbAdd, &QPushButton::clicked, bar(), nullptr);
    connect(bar()->cmbAdd, &QPushButton::clicked, this, [this] { AddProtokol(); });

    // The panel over the grid, bound to the user's own switches.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("cntFilter"));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);
    const auto box = [this](const QString& field, const QString& caption) {
        auto* c = new chk(panel_, QStringLiteral("chk") + field, caption);
        c->setControlSource(kUsers + QLatin1Char('.') + field);
        // clicked comes only from the user's action, not from setting the box in code, so showing
        // a stored value does not cause a refresh.
        connect(c, &QCheckBox::clicked, this, [this] { panelChanged(); });
        return c;
    };
    const auto date = [this](const QString& field) {
        auto* d = new LeaveBox(panel_, QStringLiteral("txt") + field);
        d->setControlSource(kUsers + QLatin1Char('.') + field);
        d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
        // Leaving the box without changing the date does not refresh the list.
        d->AfterLeave = [this, d](const engine::Value& before) {
            if (d->Value() != before) panelChanged();
        };
        return d;
    };
    row->addWidget(box(QStringLiteral("DopFilterChk21"), QStringLiteral("Рассмотренные")));
    row->addWidget(new inscription(panel_, QStringLiteral("lblFrom"), QStringLiteral("с")));
    dateFrom_ = date(QStringLiteral("DopFilterDate21"));
    row->addWidget(dateFrom_);
    row->addWidget(new inscription(panel_, QStringLiteral("lblTo"), QStringLiteral("по")));
    dateTo_ = date(QStringLiteral("DopFilterDate22"));
    row->addWidget(dateTo_);
    row->addWidget(box(QStringLiteral("DopFilterChk22"), QStringLiteral("Не рассмотренные")));
    row->addSpacing(16);
    row->addWidget(box(QStringLiteral("DopFilterChk23"), QStringLiteral("Несовершеннолетние")));
    row->addWidget(box(QStringLiteral("DopFilterChk24"), QStringLiteral("Взрослые")));
    row->addWidget(box(QStringLiteral("DopFilterChk25"), QStringLiteral("Прочие")));
    row->addStretch(1);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) column->insertWidget(0, panel_);
    resize(980, 520);

    // Called for its side effect: it moves ListUser to the user's row, which the panel controls
    // are bound to.
    userRow();
    // The grid is the parent and owner of this object.
    frozen_ = new FrozenColumns(grid(), kFrozen);
}

// Puts the shared ListUser cursor on the signed-in user's undeleted row and tells whether that
// worked. Although const, it may move the cursor; when the row is already current it is left
// alone. False means the alias is not open, no user id is set or no such row was found.
bool VW_Protokol::userRow() const
{
    engine::Alias* users = core::session().alias(kUsers);
    const qint64 id = qint64(core::globals().pnIdListUser);
    if (!users || id == 0) return false;
    if (!users->eof() && users->field(QStringLiteral("Id")).toInt() == id && !users->isDeleted()) return true;
    return users->locate(QStringLiteral("_deleted = 0 AND \"Id\" = ?"), {engine::Value::integer(id)}) &&
           users->found();
}

void VW_Protokol::commitUser()
{
    if (core::session().alias(kUsers)) core::UpdateRecord(kUsers);
}

// Appends the panel's conditions to sql and their values to params, leaving what is already there.
// On false neither is touched. True means only that the panel is in force: with no box ticked
// nothing is appended.
bool VW_Protokol::panelConditions(QString* sql, QVector<engine::Value>* params) const
{
    engine::Alias* users = core::session().alias(kUsers);
    if (!users || !userRow() || users->eof()) return false;
    const auto flag = [users](const char* f) {
        const QString name = QString::fromLatin1(f);
        return users->has(name) && users->field(name).toBool();
    };
    const auto day = [users](const char* f) {
        const QString name = QString::fromLatin1(f);
        return users->has(name) ? users->field(name).toDate() : QDate();
    };
    // A panel switched off narrows nothing: what cannot be seen does not filter.
    if (!flag("DopFilterForm2")) return false;
    const bool considered = flag("DopFilterChk21");
    const bool pending = flag("DopFilterChk22");
    const QDate from = day("DopFilterDate21");
    // An empty end date becomes the far-future one, so the period can keep its upper bound in
    // every case.
    const QDate to = day("DopFilterDate22").isValid() ? day("DopFilterDate22") : kNoEnd;
    const QString noDate = QStringLiteral("coalesce(p.\"KomissDate\", '') = ''");
    QString period = QStringLiteral("p.\"KomissDate\" <= ?");
    QVector<engine::Value> periodParams{engine::Value::text(engine::isoDate(to))};
    if (from.isValid()) {
        period = QStringLiteral("p.\"KomissDate\" >= ? AND ") + period;
        // Prepended because the lower bound's placeholder now stands before the upper one's.
        periodParams.prepend(engine::Value::text(engine::isoDate(from)));
    }
    // An empty string sorts before any date text and would pass the upper bound, so undated
    // materials are excluded explicitly.
    period = QStringLiteral("(coalesce(p.\"KomissDate\", '') <> '' AND %1)").arg(period);
    // Both boxes give the dated materials of the period plus the undated ones; the brackets keep
    // the OR from loosening the other conditions. With neither box ticked the dates are ignored.
    // The period's values are added only where its text is, to keep placeholders and values equal
    // in number.
    if (considered && pending) {
        *sql += QStringLiteral(" And (%1 OR %2)").arg(period, noDate);
        *params += periodParams;
    } else if (considered) {
        *sql += QStringLiteral(" And ") + period;
        *params += periodParams;
    } else if (pending) {
        *sql += QStringLiteral(" And ") + noDate;
    }
    // Ticking the first and third box gives IN (1, 3). No tick means no limit on the kind, while
    // any tick drops materials without a kind, which count as 0.
    QStringList kinds;
    if (flag("DopFilterChk23")) kinds << QStringLiteral("1");
    if (flag("DopFilterChk24")) kinds << QStringLiteral("2");
    if (flag("DopFilterChk25")) kinds << QStringLiteral("3");
    if (!kinds.isEmpty())
        *sql +=
            QStringLiteral(" And coalesce(p.\"Children\", 0) IN (%1)").arg(kinds.join(QStringLiteral(", ")));
    return true;
}

// Checks the text as well as the result, since a visible panel with no box ticked succeeds without
// adding a condition.
bool VW_Protokol::panelFilters() const
{
    QString sql;
    QVector<engine::Value> params;
    return panelConditions(&sql, &params) && !sql.isEmpty();
}

// Runs the list query with the panel's conditions placed after the caller's. The order matters:
// the caller's values come first in the list, just as their placeholders do in the text.
bool VW_Protokol::SelectSQL(const QString& cursorName, const QString& extra,
                            const QVector<engine::Value>& params)
{
    QString condition = extra;
    QVector<engine::Value> values = params;
    const bool on = panelConditions(&condition, &values);
    // The panel shows exactly while it is in force, and the caption says when it narrows.
    engine::Alias* users = core::session().alias(kUsers);
    const bool shown = users && userRow() && users->has(QStringLiteral("DopFilterForm2")) &&
                       users->field(QStringLiteral("DopFilterForm2")).toBool();
    panel_->setVisible(shown);
    // Only the list's own cursor changes the caption; a query into another cursor leaves it. A
    // condition longer than the caller's shows that the panel added something.
    if (cursorName.compare(listCursor(), Qt::CaseInsensitive) == 0)
        setWindowTitle(on && condition.size() > extra.size() ? kCaptionFiltered : kCaption);
    return core::SelectProtokol(cursorName, condition, values);
}

void VW_Protokol::panelChanged()
{
    commitUser();
    RefreshClick();
}

// A dismissed menu ends here before anything changes. Otherwise the kind is stored before
// AddRecord starts, so choosing 2 gives 'Children','2'.
void VW_Protokol::AddProtokol()
{
    const int kind = TypePerson(this);
    if (kind == 0) return;
    setAddOtherField(QStringLiteral("'Children','%1'").arg(kind));
    AddRecord();
}

// Adds the print commands to the menu. Ids and person are copied into the actions, so a later move
// of the list cursor does not change what is printed. With the cursor at the end of an empty list
// the person stays 0.
void VW_Protokol::PrintMenuCreate(QMenu* menu)
{
    // The ids are taken once, as the menu opens.
    const QString ids = ListSelectedRecord();
    qint64 person = 0;
    if (engine::Alias* a = core::session().alias(listCursor());
        a && !a->eof() && a->has(QStringLiteral("IdPerson")))
        person = a->field(QStringLiteral("IdPerson")).toInt();
    menu->addSeparator();
    QAction* inquiry = menu->addAction(kInquiry);
    connect(inquiry, &QAction::triggered, this,
            [person] { openForm(QStringLiteral("prnZaprosPerson"), {person}); });
    QAction* f199 = menu->addAction(kF199);
    connect(f199, &QAction::triggered, this, [ids] { runCommand(QStringLiteral("prnF199"), {ids}); });

    // One group resolution per resolution template with a type.
    engine::Session& s = core::session();
    if (engine::Alias* dots = s.alias(QStringLiteral("HB_PostanovilDot"))) {
        engine::Session::SelectGuard guard(s);
        const QString scratch = QStringLiteral("_qv_groupdots");
        engine::Alias* rows =
            s.query(QStringLiteral(
                        "SELECT \"Id\", \"Name\" FROM %1 WHERE _deleted = 0 AND trim(coalesce(\"Type\", '')) "
                        "<> '' ORDER BY \"Name\"")
                        .arg(dots->container()->storageName(dots->tableName())),
                    scratch);
        if (rows) {
            bool first = true;
            for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1)) {
                // The separator is added with the first template, so an empty result leaves no
                // stray line.
                if (first) menu->addSeparator();
                first = false;
                const double id = double(rows->field(0).toInt());
                QAction* bar = menu->addAction(rows->field(1).toString().trimmed());
                // The id is captured by value because the scratch cursor is closed before any
                // entry can be chosen.
                connect(bar, &QAction::triggered, this, [ids, id] {
                    runCommand(QStringLiteral("prnPostanovil"), {ids, id, QStringLiteral("GROUP")});
                });
            }
            s.close(scratch);
        }
    }
    // The current number of actions is passed as the position, which is the end of the menu built
    // so far.
    WordListMenu(menu, menu->actions().size(), QStringLiteral("prnPostanovil"), kCursor);
}

// --- Registry ---

namespace {

// Keeps to one list window: if it is already open it is brought to the front, args are ignored and
// an empty value is returned.
QVariant openProtokolList(const FormArgs& args)
{
    if (QWidget* open = findWindow(VW_Protokol::kName)) {
        open->raise();
        open->activateWindow();
        return {};
    }
    return QVariant::fromValue<QObject*>(viewer::openWindow(new VW_Protokol(mainWindow()), args));
}

} // namespace

// Must run before these windows are opened by name. The TypePerson command returns the chosen
// kind, or 0 on dismissal, to its caller.
void registerProtokolForms()
{
    registerForm(QStringLiteral("VW_Protokol"), VW_Protokol::kName, openProtokolList);
    registerForm(QStringLiteral("ListEditProtokol"), ListEditProtokol::kName, openListEditProtokol);
    registerForm(QStringLiteral("ListEditProtokolDop"), ListEditProtokolDop::kName, openListEditProtokolDop);
    registerForm(QStringLiteral("EditMemo"), EditMemo::kName, openEditMemo);
    registerCommand(QStringLiteral("TypePerson"),
                    [](const FormArgs&) { return QVariant(TypePerson(mainWindow())); });
}

} // namespace ui

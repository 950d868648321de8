/*
 * Runs a list window: a query over the source table fills a named cursor, the grid shows it, and
 * the buttons, keys, header and mouse act on its current row. Open claims a cursor name and calls
 * Select, which queries, filters, binds the columns and rebuilds the sort; refreshing, filtering
 * and deleting lead back to it. Editing and adding open another form and then read
 * ChildrenFormEdit to learn whether it stored the record. The grid, the button bar and the marks
 * share the one cursor, so code that moves or refills it must bring the grid up to date as well.
 */
#include "ui/forms/viewer.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kId = QStringLiteral("Id");
const QString kMark = QStringLiteral("GridForeColor");
const QString kSortTag = QStringLiteral("cIndex");
const QString kCatalogue = QStringLiteral("ImageReports");
const QString kEdited = QStringLiteral("Edit");

// Which window fills which list cursor, so that two windows of one list never share one.
QHash<QString, QPointer<viewer>>& holders()
{
    static QHash<QString, QPointer<viewer>> h;
    return h;
}

bool held(const QString& cursor)
{
    // Keys are upper-cased so that names match whatever their case. The entry of a destroyed
    // window reads as null and counts as free.
    const auto it = holders().constFind(cursor.toUpper());
    return it != holders().constEnd() && !it.value().isNull();
}

QString storageOf(const engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// The rowid of the record with this Id in a table, marked deleted or not; 0 when none.
qint64 rowOfId(const engine::Alias* a, qint64 id)
{
    // A closed alias or a table without "Id" gives 0 as well, so callers need only test for a
    // positive row.
    if (!a || !a->has(kId)) return 0;
    // The storage is asked directly, so neither a filter nor the order of the alias can hide the
    // record, and its position does not move.
    return core::session()
        .scalar(QStringLiteral("SELECT rowid FROM %1 WHERE \"Id\" = ? LIMIT 1").arg(storageOf(a)),
                {engine::Value::integer(id)})
        .toInt();
}

// The value of an object that opened a picker: a box's value, else its property "Value".
engine::Value valueOfObject(QObject* o)
{
    if (auto* box = qobject_cast<read_textbox*>(o)) return box->Value();
    if (!o) return {};
    const QVariant v = o->property("Value");
    if (!v.isValid()) return {};
    bool ok = false;
    // A property holding the text "15" becomes the integer 15; "abc" stays text.
    const qint64 n = v.toLongLong(&ok);
    return ok ? engine::Value::integer(n) : engine::Value::text(v.toString());
}

} // namespace

// --- The grid and its header ---

class viewerGrid : public ogrid
{
  public:
    viewerGrid(viewer* owner, const QString& name) : ogrid(owner, name), owner_(owner) {}
    using ogrid::ListColumns;

    // The catalogue columns of the list code: `<list cursor>.<Field_Name>` captioned `Caption`,
    // shown when `Visible` is set. Without a list code or a catalogue, the designed columns.
    bool ListColumns() override
    {
        engine::Session& s = core::session();
        engine::Alias* cat = s.alias(kCatalogue);
        const QString code = owner_->CodeForm.trimmed();
        // Without a catalogue or a list code there is nothing to look up, and the grid falls back
        // to the columns it was designed with.
        if (!cat || code.isEmpty()) return ogrid::ListColumns();
        struct Offer
        {
            QString field, caption;
            bool shown;
            int width;
        };
        // The rows are copied out first, so that the scratch cursor is closed and the guard has
        // ended before the first column is added.
        QVector<Offer> offers;
        {
            engine::Session::SelectGuard guard(s);
            const QString scratch = QStringLiteral("_qv_catalogue");
            engine::Alias* rows = s.query(
                QStringLiteral("SELECT \"Field_Name\", \"Caption\", \"Visible\", \"Width\" FROM %1 WHERE _deleted = 0 "
                               "AND upper(trim(\"Type\")) = upper(trim(?)) ORDER BY rowid")
                    .arg(storageOf(cat)),
                scratch, {engine::Value::text(code)});
            if (!rows) return ogrid::ListColumns();
            // Visible is tested as text: anything but blanks shows the column.
            for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1))
                offers.append({rows->field(0).toString().trimmed(), rows->field(1).toString().trimmed(),
                               !rows->field(2).toString().trimmed().isEmpty(), int(rows->field(3).toInt())});
            s.close(scratch);
        }
        const QString cursor = owner_->listCursor();
        // A catalogue row without a field name is passed over, since no control source could be
        // made from it.
        for (const Offer& o : offers)
            if (!o.field.isEmpty())
                ListColumns(cursor + QLatin1Char('.') + o.field, o.caption, o.shown, o.width, 0);
        // A list code with no catalogue rows also ends here, so it gets no designed columns.
        return true;
    }

  private:
    viewer* owner_;
};

viewerHeader::viewerHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A header made by hand is not clickable by default, and without this sectionClicked would
    // never be emitted.
    setSectionsClickable(true);
    setHighlightSections(false);
    // This policy makes Qt emit customContextMenuRequested, on which the viewer opens its sort and
    // filter menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void viewerHeader::setSectionColor(int logicalIndex, const QColor& c)
{
    colors_.insert(logicalIndex, c);
    viewport()->update();
}

void viewerHeader::clearSectionColors()
{
    colors_.clear();
    viewport()->update();
}

// A section without a colour of its own is drawn in black, which is also the state after
// clearSectionColors.
QColor viewerHeader::sectionColor(int logicalIndex) const
{
    return colors_.value(logicalIndex, QColor(Qt::black));
}

void viewerHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const QColor c = sectionColor(logicalIndex);
    // Styles differ in the palette role they draw header text with, so the colour goes into all
    // three.
    option->palette.setColor(QPalette::ButtonText, c);
    option->palette.setColor(QPalette::WindowText, c);
    option->palette.setColor(QPalette::Text, c);
}

// --- The window ---

viewer::viewer(const QString& name, const QString& listCursor, QWidget* parent)
    : oform(name, parent), base_(listCursor.trimmed()), cursor_(listCursor.trimmed())
{
    FormEdit = QStringLiteral("ListEdit");
    MemorySize = true;
    grid_ = new viewerGrid(this, QStringLiteral("oGrid"));
    grid_->SaveColumn = true;
    auto* header = new viewerHeader(grid_);
    grid_->setHorizontalHeader(header);
    header->setFixedHeight(grid_->HeaderHeight);
    // Editing is shut off twice: the view starts no editor, and the model below refuses changes.
    // Rows are changed through the edit form.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->aliasModel()->setEditable(false);
    // Key presses arrive at the grid itself but mouse events at its viewport, so the filter is
    // installed on both; the viewport's follows below.
    grid_->installEventFilter(this);

    bar_ = new viewerbar(this);
    txtShowSearch_ = new QLineEdit(this);
    txtShowSearch_->setObjectName(NametxtShowSearch);
    // The box only displays the search text. Disabled and without a focus policy, it cannot take
    // the keys away from the grid.
    txtShowSearch_->setEnabled(false);
    txtShowSearch_->setMinimumWidth(160);
    txtShowSearch_->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(bar_, 1);
    row->addWidget(txtShowSearch_);
    column->addLayout(row);
    resize(760, 480);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerRefresh"));
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { timerFired(); });

    grid_->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
        const int column = header->logicalIndexAt(at);
        // A right click beyond the last column gives index -1 and opens no menu.
        if (column >= 0) HeaderRightClick(column, header->mapToGlobal(at));
    });
}

viewer::~viewer()
{
    // holdsCursor_ lets the release run once, so destroying a window after it closed does nothing
    // more here.
    releaseCursor();
}

ogrid* viewer::grid() const
{
    return grid_;
}

engine::Alias* viewer::list() const
{
    // The alias is looked up by name on each call, because a full query may replace it. Do not
    // keep the pointer across Select; null means the cursor is not open.
    return core::session().alias(cursor_);
}

bool viewer::setAddOtherField(const QString& callText)
{
    return bar_->setAddOtherField(callText);
}

// Checks the source, reads the first argument as a picker's object or a plain Id, claims a cursor
// name and runs the first query. False is returned only before a name is claimed.
bool viewer::Open(const QVariant& first, const QString& expression)
{
    engine::Session& s = core::session();
    if (NameTableSource.trimmed().isEmpty()) {
        core::ui().message(kNoSource, kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (!s.alias(NameTableSource.trimmed())) {
        core::ui().message(kSourceMissing + NameTableSource.trimmed(), kErrorTitle, core::Icon::Stop);
        return false;
    }
    qint64 id = 0;
    QObject* object = first.metaType() == QMetaType::fromType<QObject*>() ? first.value<QObject*>() : nullptr;
    // A QVariant made from a QWidget pointer has another metatype than one made from a QObject
    // pointer, so both are tried.
    if (!object && first.metaType() == QMetaType::fromType<QWidget*>()) object = first.value<QWidget*>();
    if (object) {
        picker_ = true;
        Ref = qobject_cast<QWidget*>(object);
        // The opener's present value becomes the start row, so the picker opens on what was chosen
        // before.
        id = valueOfObject(object).toInt();
        setModal(true);
        bar_->setAccept([this] { Accept(); });
        bar_->cmbExit->setToolTip(kTipCancel);
    } else if (first.isValid()) {
        id = first.toLongLong();
    }
    if (!expression.trimmed().isEmpty()) lReturn = expression.trimmed();

    // A picker, or a second window of the list, fills a cursor of its own; its grid then keeps a
    // layout of its own too, since the columns name that cursor.
    cursor_ = base_;
    if (picker_ || held(base_)) {
        // Numbers start at 2: with base name Orders in use, the next window gets Orders_2 and the
        // one after it Orders_3. A picker takes a numbered name even when the base is free.
        for (int n = 2;; ++n) {
            const QString name = base_ + QStringLiteral("_%1").arg(n);
            if (!held(name)) {
                cursor_ = name;
                grid_->setObjectName(QStringLiteral("oGrid_%1").arg(n));
                break;
            }
        }
    }
    // The name is claimed before Select fills the cursor. releaseCursor later acts only when
    // holdsCursor_ is set.
    holders().insert(cursor_.toUpper(), this);
    holdsCursor_ = true;
    bar_->NameDbf = cursor_;

    Select(id);
    grid_->LoadGridDesign();
    return true;
}

// Takes over the window it is given: it is deleted when Open fails or when the modal run ends, and
// null is returned. Only a non-modal window comes back alive, so a caller must not touch its own
// pointer after a null.
viewer* viewer::openWindow(viewer* w, const FormArgs& args)
{
    if (!w) return nullptr;
    if (!w->Open(args.value(0), args.value(1).toString())) {
        delete w;
        return nullptr;
    }
    if (w->isPicker()) {
        // The window may already be gone when the modal loop ends; the guard is then null, and
        // deleting null does nothing.
        QPointer<viewer> guard(w);
        w->ShowModal();
        delete guard.data();
        return nullptr;
    }
    w->Show();
    return w;
}

void viewer::releaseCursor()
{
    if (!holdsCursor_) return;
    holdsCursor_ = false;
    const QString key = cursor_.toUpper();
    // Only this window's own entry or a dead one is removed, so a window that has since taken the
    // name keeps its claim.
    if (holders().value(key) == this || holders().value(key).isNull()) holders().remove(key);
    if (cursor_.compare(base_, Qt::CaseInsensitive) != 0) {
        // A private cursor goes with its window; the list's own cursor stays for the documents.
        engine::Session& s = core::session();
        // The grid lets go of the cursor before it is closed, so that it never shows a closed one.
        if (grid_) grid_->setRecordSource(QString());
        if (s.alias(cursor_)) s.close(cursor_);
        // This second cursor is the one refreshOne fills for a single row.
        if (s.alias(kRefreshPrefix + cursor_)) s.close(kRefreshPrefix + cursor_);
    }
}

void viewer::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    if (e->isAccepted()) {
        // A refresh still waiting in the timer would otherwise query into a cursor that has just
        // been released.
        timer_->stop();
        releaseCursor();
    }
}

// --- The query ---

bool viewer::SelectSQL(const QString& cursorName, const QString& extra, const QVector<engine::Value>& params)
{
    engine::Session& s = core::session();
    engine::Alias* src = s.alias(NameTableSource.trimmed());
    if (!src) {
        // The error is only recorded here; Select shows it, while refreshOne gives up quietly.
        s.setError(kSourceMissing + NameTableSource.trimmed());
        return false;
    }
    QStringList columns;
    // A mark column stored in the source is left out because the query supplies its own; two of
    // that name would clash.
    for (const engine::Field& f : src->schema().fields())
        if (f.name.compare(kMark, Qt::CaseInsensitive) != 0) columns << QStringLiteral("p.") + engine::quoteId(f.name);
    engine::Schema hints;
    // The colour is a constant in the SELECT, so the hint tells the engine its type.
    hints.append(engine::Field::make(kMark, engine::FieldType::Integer));
    // The extra text is appended straight after the _deleted test, so it must begin with " And "
    // and name columns through p. Each row arrives with the white, unmarked colour, so a full
    // query clears the marks.
    const QString sql = QStringLiteral("SELECT %1, %2 AS \"GridForeColor\" FROM %3 AS p WHERE p._deleted = 0%4")
                            .arg(columns.join(QStringLiteral(", ")))
                            .arg(kWhite)
                            .arg(storageOf(src), extra);
    return s.query(sql, cursorName, params, hints) != nullptr;
}

// Hook for derived windows: AddRecord calls it once the new row stands in the list, before the
// editor opens.
void viewer::AfterAdd(const QString&, qint64) {}

// Called after a cancelled add while the new record still exists, so dependent rows can still be
// found by its Id.
void viewer::AfterCancelAdd(qint64) {}

// Called after the standard items are in the menu and before it is shown. PrintMenu acts only on
// its own two items, so added ones need their own handlers.
void viewer::PrintMenuCreate(QMenu*) {}

void viewer::Filter()
{
    if (!filter::applyConditions(grid_->CodeGrid(), cursor_))
        core::ui().message(core::session().lastError(), kErrorTitle, core::Icon::Stop);
    // Runs after a failure too, since the picture reflects the saved conditions and not whether
    // they could be applied.
    updateFilterPicture();
}

void viewer::updateFilterPicture()
{
    bar_->setFilterRed(filter::hasCondition(grid_->CodeGrid()));
}

// The order matters: the columns are built over the bound cursor, and the saved design is then
// laid over the finished columns. Without a designed height the header gets 23 pixels.
void viewer::bindGrid()
{
    grid_->setRecordSource(cursor_);
    grid_->CreateColumn();
    grid_->HeaderProp();
    grid_->LoadGridDesign();
    // The header keeps the height the design gives it.
    grid_->horizontalHeader()->setFixedHeight(grid_->HeaderHeight > 0 ? grid_->HeaderHeight : 23);
}

// True only when the cursor stands on the wanted record. An Id of 0 or one not in the list puts it
// on the first row and returns false.
bool viewer::positionOn(qint64 id)
{
    engine::Alias* a = list();
    if (!a) return false;
    if (id != 0 && a->has(kId) && a->locate(QStringLiteral("\"Id\" = ?"), {engine::Value::integer(id)}) &&
        a->found())
        return true;
    a->goTop();
    return false;
}

void viewer::Select(qint64 id, const QString& mode)
{
    // The text of mode is not examined: anything but an empty string means that only the one row
    // is read again.
    if (!mode.isEmpty()) {
        refreshOne(id);
        return;
    }
    engine::Session& s = core::session();
    if (!SelectSQL(cursor_, QString(), {})) {
        // The list keeps what it showed (or stays empty) and says why.
        core::ui().message(s.lastError(), kErrorTitle, core::Icon::Stop);
        if (!list()) return;
    }
    // Nothing in this window commits the list cursor, so its marks and refreshed fields must be
    // written without buffering.
    if (engine::Alias* a = list()) a->setBuffering(engine::Buffering::None);
    Filter();
    bindGrid();
    positionOn(id);
    // The index belongs to the cursor that was just refilled, so it has to be built again from the
    // text in cIndex.
    if (!cIndex.isEmpty()) rebuildSort();
    grid_->Refresh();
    bar_->RefreshGo();
}

// Runs the list's query for one Id into a cursor of its own and copies the result over the
// matching row, so the other rows keep their marks and are not read again.
void viewer::refreshOne(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString name = kRefreshPrefix + cursor_;
    if (!SelectSQL(name, QStringLiteral(" And p.Id = ?"), {engine::Value::integer(id)})) return;
    engine::Alias* r = s.alias(name);
    engine::Alias* a = list();
    // A record that the query no longer returns, for instance one marked deleted, leaves the list
    // as it was.
    if (!r || !a || !r->goTop() || r->eof()) return;
    const qint64 back = a->eof() ? 0 : a->recNo();
    // The current row is tested first, which spares the search in the usual case after an edit.
    bool onRow = !a->eof() && a->field(kId).toInt() == id;
    if (!onRow) onRow = a->locate(QStringLiteral("\"Id\" = ?"), {engine::Value::integer(id)}) && a->found();
    if (onRow) {
        QVector<QPair<QString, engine::Value>> values;
        const engine::Schema& schema = r->schema();
        for (int i = 0; i < schema.size(); ++i) {
            const QString& field = schema.at(i).name;
            // The mark column is among the copied fields, so the refreshed row turns white again.
            if (a->has(field)) values.append({field, r->field(i)});
        }
        a->setFields(values);
    }
    // The search may have moved the cursor, so it goes back to the row the user was on.
    if (back > 0 && a->recNo() != back) a->go(back);
    grid_->aliasModel()->invalidateRows();
    // In a sorted list a changed value can move the row, so the grid has to find its place again.
    if (!cIndex.isEmpty()) grid_->syncToAlias();
    grid_->viewport()->update();
    paintCurrentRow();
}

// --- The sort ---

bool viewer::buildSort(const QString& field, bool descending)
{
    engine::Alias* a = list();
    if (!a) return false;
    const engine::Field* f = a->schema().find(field);
    // A column whose name is not a field of the cursor cannot be sorted; the present order stays
    // untouched.
    if (!f) return false;
    const QString column = engine::quoteId(f->name);
    // Text is indexed by its first 150 characters, so values that differ only after these count as
    // equal in the order.
    const QString key = engine::isTextType(f->type) ? QStringLiteral("substr(%1, 1, 150)").arg(column) : column;
    engine::Container* c = a->container();
    // The cursor carries one sort at a time, and dropping the old tag frees the fixed name for the
    // new one.
    c->dropTags(a->tableName());
    if (!c->createTag(a->tableName(), QStringLiteral("Index On %1 Tag %2").arg(key, kSortTag))) return false;
    // The tag itself has no direction; descending order only reads it the other way round.
    if (!a->setOrder(kSortTag, descending)) return false;
    a->goTop();
    // Written only after success, in the form "Name DESC" or "Name ASC" that rebuildSort splits at
    // the space.
    cIndex = f->name + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return true;
}

void viewer::rebuildSort()
{
    const QStringList parts = cIndex.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return;
    const bool descending = parts.size() > 1 && parts.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    // A sort that cannot be rebuilt is forgotten, so later queries do not try it again.
    if (!buildSort(parts.at(0), descending)) cIndex.clear();
}

void viewer::HeaderClick(int column)
{
    const auto& columns = grid_->aliasModel()->columns();
    if (column < 0 || column >= columns.size()) return;
    // The cast holds because the constructor installed a viewerHeader and this file puts no other
    // header on the grid.
    auto* header = static_cast<viewerHeader*>(grid_->horizontalHeader());
    header->clearSectionColors();
    header->setSectionColor(column, kSortedHeader);
    // A left click sorts in ascending order each time; descending order is reached through the
    // header's menu.
    if (buildSort(columns.at(column).fieldName(), false)) grid_->Refresh();
    bar_->RefreshGo();
}

void viewer::HeaderRightClick(int column, const QPoint& globalPos)
{
    const auto& columns = grid_->aliasModel()->columns();
    engine::Alias* a = list();
    if (column < 0 || column >= columns.size() || !a) return;
    // The column is copied because the menu runs its own event loop, during which the column list
    // may be rebuilt.
    const GridColumn c = columns.at(column);
    const QString caption = c.caption.trimmed();
    // At the end of the list, or for a column bound to no field, the value is null and its text
    // decides below whether "=" is offered.
    const engine::Value value = a->eof() || c.fieldIndex < 0 ? engine::Value() : a->field(c.fieldIndex);
    const QString text = filter::valueText(value);
    const QString code = grid_->CodeGrid();
    const qint64 row = filter::findRow(code, c.source);
    engine::Session& s = core::session();
    QString type;
    bool hasTerm = false;
    if (row > 0) {
        // The type stored with the saved filter row comes first; the cursor's own field type is
        // used only when that is empty.
        type = s.scalar(QStringLiteral("SELECT \"type\" FROM \"FilterView\" WHERE \"id\" = ?"),
                        {engine::Value::integer(row)})
                   .toString()
                   .trimmed()
                   .toUpper();
        // A null or blank term counts as no condition, so the menu then offers "=" and not the
        // clearing item.
        hasTerm = !s.scalar(QStringLiteral("SELECT trim(coalesce(\"term\", '')) FROM \"FilterView\" WHERE \"id\" = ?"),
                            {engine::Value::integer(row)})
                       .toString()
                       .isEmpty();
    }
    if (type.isEmpty() && c.fieldIndex >= 0) type = QString(QChar(engine::letterOf(a->schema().at(c.fieldIndex).type)));
    // A long text is matched as a text; a date column offers the match of an empty date too.
    if (type == QLatin1String("M") || type == QLatin1String("V")) type = QStringLiteral("C");
    const bool dateColumn = type == QLatin1String("D") || type == QLatin1String("T");

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuHeader"));
    QAction* title = menu.addAction(caption);
    title->setEnabled(false);
    menu.addSeparator();
    QAction* az = menu.addAction(kSortAZ);
    QAction* za = menu.addAction(kSortZA);
    menu.addSeparator();
    QAction* clear = nullptr;
    QAction* equal = nullptr;
    // One of the two items is offered at most: a column that already has a condition can only be
    // cleared, and one without can be set to the current value.
    if (hasTerm)
        clear = menu.addAction(kClearFilter + caption);
    else if (!text.isEmpty() || (dateColumn && (value.isNull() || value.isEmpty())))
        equal = menu.addAction(caption + QStringLiteral(" = ") + text);
    // A dismissed menu returns null, hence the null test in each branch. It also keeps a null
    // choice from matching an item that was never added.
    QAction* chosen = menu.exec(globalPos);

    if (chosen && (chosen == az || chosen == za)) {
        if (buildSort(c.fieldName(), chosen == za)) grid_->Refresh();
    } else if (chosen && chosen == clear) {
        filter::clearCondition(row);
    } else if (chosen && chosen == equal && row > 0) {
        filter::setEquality(row, type, text);
    }
    // Every use of the menu, a dismissed one included, ends in one full query after this handler.
    tmpTimer = 1;
    // The delay lets the menu and this handler finish first, since the query rebuilds the grid's
    // columns.
    timer_->start(1);
}

void viewer::timerFired()
{
    timer_->setInterval(0);
    timer_->stop();
    // The flag tells a requested refresh from a stray shot. It is cleared before RefreshClick, so
    // a new request made during the query is not lost.
    if (tmpTimer != 1) return;
    tmpTimer = 0;
    RefreshClick();
}

// --- Marks ---

int viewer::markedCount() const
{
    engine::Alias* a = list();
    return a ? core::markedRowCount(*a) : 0;
}

// 0 clears the marks, 1 sets them, and any other number inverts them: white or null turns blue,
// and every other colour turns white.
void viewer::setMarks(int how)
{
    engine::Alias* a = list();
    if (!a || !a->has(kMark)) return;
    const qint64 back = a->eof() ? 0 : a->recNo();
    // The cell is remembered for its column: syncToAlias sets the row, and the column is put back
    // below.
    const QModelIndex cell = grid_->currentIndex();
    QString value;
    if (how == 0) value = QString::number(kWhite);
    else if (how == 1) value = QString::number(kBlue);
    else
        value = QStringLiteral("CASE WHEN coalesce(\"GridForeColor\", %1) = %1 THEN %2 ELSE %1 END").arg(kWhite).arg(kBlue);
    // The statement has no condition, so it reaches every row stored in the cursor, whatever the
    // alias filters out.
    core::session().execute(QStringLiteral("UPDATE %1 SET \"GridForeColor\" = %2").arg(storageOf(a), value));
    // The SQL went past the alias, which therefore has to read its rows again before it is moved.
    a->refresh();
    if (back > 0) a->go(back);
    grid_->aliasModel()->invalidateRows();
    grid_->syncToAlias();
    if (cell.isValid()) grid_->setCurrentIndex(grid_->model()->index(grid_->currentIndex().row(), cell.column()));
    grid_->viewport()->update();
    paintCurrentRow();
}

bool viewer::Insert(int nKeyCode, int nShiftAltCtrl)
{
    // With Shift held, '*' and '+' are not marks and go on to the search; the keys of the number
    // pad send them without Shift.
    if (nShiftAltCtrl != keys::ShiftNone) return false;
    engine::Alias* a = list();
    if (!a) return false;
    switch (nKeyCode) {
    case keys::Ins: {
        // The key counts as handled even when there is no row to mark, so it never reaches the
        // search.
        if (a->eof() || !a->has(kMark)) return true;
        const qint64 mark = a->field(kMark).toInt();
        // Only white turns blue; a row in any other colour goes back to white.
        a->setField(kMark, engine::Value::integer(mark == kWhite ? kBlue : kWhite));
        grid_->aliasModel()->invalidateRows();
        // Moving on lets repeated Ins presses mark one row after another.
        bar_->GoNextClick();
        return true;
    }
    case '*': setMarks(2); return true;
    case '+': setMarks(1); return true;
    case '-': setMarks(0); return true;
    default: return false;
    }
}

void viewer::paintCurrentRow()
{
    engine::Alias* a = list();
    QColor c = kCurrentGrey;
    if (a && !a->eof() && a->has(kMark)) {
        const qint64 mark = a->field(kMark).toInt();
        // A mark of 0 is treated like white: the row has no colour of its own, and the selection
        // stays grey.
        if (mark != kWhite && mark != 0) c = AliasModel::fromRgbNumber(mark);
    }
    // Setting a style sheet makes Qt restyle the grid, so it is skipped while the colour is
    // unchanged. The last colour is kept in a property of the window.
    if (property("currentRowColor").value<QColor>() == c && !grid_->styleSheet().isEmpty()) return;
    setProperty("currentRowColor", c);
    grid_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(%1,%2,%3); selection-color: black; }")
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue()));
}

QString viewer::ListSelectedRecord() const
{
    engine::Alias* a = list();
    const QStringList ids = a ? core::markedRowIds(*a) : QStringList();
    // Marked rows 3 and 17 give '3,17'. With no marks the current Id is used, right-aligned in ten
    // places, and at the end of the list that Id is 0.
    const QString inside = ids.isEmpty() ? QStringLiteral("%1").arg(currentId(), 10) : ids.join(QLatin1Char(','));
    return QLatin1Char('\'') + inside + QLatin1Char('\'');
}

int viewer::WordListMenu(QMenu* menu, int lastBar, const QString& command, const QString& selectionCursor,
                         const QStringList& skip)
{
    bool ok = false;
    const QVariant used = runCommand(QStringLiteral("WordListMenu"),
                                     {QVariant::fromValue<QObject*>(menu), lastBar, CodeForm.trimmed(), command,
                                      ListSelectedRecord(), cursor_,
                                      selectionCursor.trimmed().isEmpty() ? cursor_ : selectionCursor.trimmed(), skip},
                                     &ok);
    // If the command is missing or returns nothing, the number passed in comes back, so the caller
    // can go on numbering from there.
    return ok && used.isValid() ? used.toInt() : lastBar;
}

qint64 viewer::currentId() const
{
    engine::Alias* a = list();
    // 0 stands for no current record: the list is closed, at its end or without an Id column.
    // Callers that act on a record must test for it.
    if (!a || a->eof() || !a->has(kId)) return 0;
    return a->field(kId).toInt();
}

// --- Edit, add, delete, accept ---

bool viewer::moveMainTo(qint64 id)
{
    engine::Alias* m = core::session().alias(MainTable.trimmed());
    if (!m) return false;
    // The main table is left alone when it already stands on the record, which saves a query and a
    // move.
    if (!m->eof() && m->field(kId).toInt() == id) return true;
    const qint64 row = rowOfId(m, id);
    return row > 0 && m->go(row);
}

void viewer::EditRecord()
{
    const qint64 id = currentId();
    if (id == 0) return;
    moveMainTo(id);
    // An answer left by an earlier editor would otherwise be taken for this one's.
    ChildrenFormEdit.clear();
    // The window may be closed and destroyed while the editor is open, so no member is touched
    // until this pointer has been checked.
    QPointer<viewer> self(this);
    openForm(FormEdit, {id, QVariant::fromValue<QObject*>(this)});
    if (!self) return;
    // The editor was given this window and reports a stored record by setting ChildrenFormEdit;
    // then only that one row is read again.
    if (ChildrenFormEdit == kEdited)
        Select(id, QStringLiteral("Refresh"));
    else
        grid_->setFocus(Qt::OtherFocusReason);
}

void viewer::dropListRow(qint64 id)
{
    engine::Alias* a = list();
    if (!a) return;
    const qint64 row = rowOfId(a, id);
    if (row <= 0) return;
    // The row is removed outright and not just marked as deleted. The alias does not see this by
    // itself, hence the refresh.
    core::session().execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(storageOf(a)),
                            {engine::Value::integer(row)});
    a->refresh();
}

void viewer::AddRecord()
{
    engine::Session& s = core::session();
    if (!s.alias(MainTable.trimmed()) || !list()) return;
    // Kept so that a cancelled add can return to the row the user came from.
    const qint64 before = currentId();
    const qint64 id = addRecordWith(MainTable.trimmed(), bar_->AddOtherField);
    // An Id of 0 means no record was created, and the list stays as it was.
    if (id == 0) return;
    engine::Alias* a = list();
    if (!a) return;
    // The list row starts with only its Id and a white mark; the other fields arrive with the
    // refresh after a save.
    a->append({{kId, engine::Value::integer(id)}, {kMark, engine::Value::integer(kWhite)}});
    grid_->Refresh();
    grid_->setFocus(Qt::OtherFocusReason);
    AfterAdd(cursor_, id);
    moveMainTo(id);
    ChildrenFormEdit.clear();
    QPointer<viewer> self(this);
    // The editor is told about the list too, so that its Save can say it stored the record.
    openForm(FormEdit, {id, QVariant::fromValue<QObject*>(this)});
    if (!self) return;
    if (ChildrenFormEdit == kEdited) {
        Select(id, QStringLiteral("Refresh"));
        return;
    }
    // Cancelled: the new record goes again, from the main table and from the list, and with it
    // whatever its editor hung on it.
    AfterCancelAdd(id);
    if (engine::Alias* m = s.alias(MainTable.trimmed()); m && moveMainTo(id)) {
        // UpdateRecord follows only a successful deletion, as elsewhere in this window where the
        // main table is changed.
        if (m->deleteRow()) UpdateRecord(m->name());
    }
    dropListRow(id);
    // The new row is gone by now, so the cursor returns to the earlier record, or to the first row
    // if there was none.
    positionOn(before);
    grid_->Refresh();
    bar_->RefreshGo();
}

void viewer::DeleteRecord()
{
    engine::Session& s = core::session();
    engine::Alias* m = s.alias(MainTable.trimmed());
    engine::Alias* a = list();
    const qint64 id = currentId();
    if (!m || !a || id == 0) return;
    const qint64 row = rowOfId(m, id);
    // The main table must stand on the record before isDeleted, recall and deleteRow, which act on
    // its current row.
    if (row <= 0 || !m->go(row)) return;
    if (m->isDeleted()) {
        // Marked by another workstation since the query: restored at once.
        if (m->recall()) UpdateRecord(m->name());
        grid_->viewport()->update();
        return;
    }
    if (!core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) return;
    if (m->deleteRow()) UpdateRecord(m->name());
    // The full query stands on the next row (after the last row: the first).
    qint64 next = 0;
    a = list();
    // The list still holds the deleted row here, so one step forward gives the neighbour. At the
    // last row next stays 0, and positionOn then chooses the first row.
    if (a && a->skip(1) && !a->eof()) next = a->field(kId).toInt();
    Select(next);
}

void viewer::Accept()
{
    if (!picker_) return;
    engine::Alias* a = list();
    if (!a || a->eof()) return;
    const QString expr = lReturn.trimmed().isEmpty() ? kId : lReturn.trimmed();
    engine::Value v;
    // lReturn may name a column, whose value is taken directly, or be an SQL expression, which is
    // computed over this one row.
    if (a->has(expr)) {
        v = a->field(expr);
    } else {
        v = core::session().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(expr, storageOf(a)),
                                   {engine::Value::integer(a->recNo())});
    }
    // A text box receives the value through its own setter, any other widget through its property
    // "Value". With a null Ref nothing is written and the window still closes.
    if (auto* box = qobject_cast<read_textbox*>(Ref.data()))
        box->setValue(v);
    else if (Ref)
        Ref->setProperty("Value", toVariant(v));
    closeForm(this);
}

// --- Filter, refresh, menus ---

void viewer::FilterClick()
{
    setUpdatesEnabled(false);
    // Taken before the filter form opens, so the full query afterwards can look for the same
    // record.
    const qint64 id = currentId();
    QPointer<viewer> self(this);
    openForm(kFilterForm, {grid_->CodeGrid(), cursor_});
    if (!self) return;
    Select(id);
    setUpdatesEnabled(true);
    update();
}

void viewer::RefreshClick()
{
    // Painting is held back while the cursor and the columns are rebuilt, so no half-built grid is
    // seen.
    setUpdatesEnabled(false);
    Select(currentId());
    // A full refresh also ends the incremental search, both the typed text and the box that
    // displays it.
    cSearch.clear();
    txtShowSearch_->clear();
    setUpdatesEnabled(true);
    update();
}

void viewer::PrintMenu()
{
    const int marked = markedCount();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuPrint"));
    QAction* all = menu.addAction(kPrintAll);
    QAction* some = nullptr;
    // The item for marked rows exists only when there are some, which is why its pointer is tested
    // again after the choice.
    if (marked > 0) {
        menu.addSeparator();
        some = menu.addAction(kPrintMarked);
    }
    PrintMenuCreate(&menu);
    QPointer<viewer> self(this);
    QAction* chosen = menu.exec(QCursor::pos());
    if (!self || !chosen) return;
    if (chosen == all) grid_->Print(false);
    else if (some && chosen == some) grid_->Print(true);
}

QString viewer::templatesDir() const
{
    QString root = core::globals().pcPath;
    if (root.isEmpty()) root = QDir::currentPath();
    // Either kind of slash is accepted at the end: "data" becomes "data/", while "data/" stays as
    // it is.
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    return root + kTemplatesFolder + QLatin1Char('/') + CodeForm.trimmed();
}

void viewer::SetUpMenu()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuSetUp"));
    QAction* columns = menu.addAction(kSetUpColumns);
    const QString folder = templatesDir();
    QHash<QAction*, QString> templates;
    // Without a list code the path would be the folder shared by all lists, so no templates are
    // looked up.
    if (!CodeForm.trimmed().isEmpty()) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.dot"), QStringLiteral("*.dotx"), QStringLiteral("*.ott"),
                                        QStringLiteral("*.doc"), QStringLiteral("*.docx"), QStringLiteral("*.odt")},
                                       QDir::Files, QDir::Name | QDir::IgnoreCase);
        if (!files.isEmpty()) menu.addSeparator();
        for (const QFileInfo& f : files) {
            // A file named only ".dot" has an empty base name and would give an item without text.
            if (f.completeBaseName().isEmpty()) continue;
            // The menu shows the name without its extension, so the full path is kept by action;
            // two files that differ only in extension stay apart.
            templates.insert(menu.addAction(f.completeBaseName()), f.absoluteFilePath());
        }
    }
    menu.addSeparator();
    QAction* create = menu.addAction(kNewTemplate);
    menu.addSeparator();
    QAction* registers = menu.addAction(kSetUpRegisters);
    QPointer<viewer> self(this);
    QAction* chosen = menu.exec(QCursor::pos());
    if (!self || !chosen) return;
    if (chosen == columns) ToolsGrid();
    else if (chosen == create) runCommand(QStringLiteral("PatternCreate"), {folder, QStringLiteral("dot")});
    else if (chosen == registers) openForm(QStringLiteral("ReportsList"), {CodeForm.trimmed()});
    else if (templates.contains(chosen)) runCommand(QStringLiteral("PatternEdit"), {templates.value(chosen)});
}

void viewer::ToolsGrid()
{
    // The present layout is saved before the wizard opens, because the columns are rebuilt
    // afterwards and unsaved changes would be lost.
    grid_->SaveColumns();
    QPointer<viewer> self(this);
    openForm(QStringLiteral("TableWizard"), {grid_->CodeGrid()});
    if (!self) return;
    // The same steps as in bindGrid, without binding the cursor again: the rows have not changed,
    // only their columns.
    grid_->CreateColumn();
    grid_->HeaderProp();
    grid_->LoadGridDesign();
    grid_->horizontalHeader()->setFixedHeight(grid_->HeaderHeight > 0 ? grid_->HeaderHeight : 23);
    grid_->setFocus(Qt::OtherFocusReason);
}

// --- Keys ---

bool viewer::handleKey(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    struct Route
    {
        int code, shift;
        GroupButton* button;
    };
    // Both the key code and the modifier state must match, so a plain key and its Ctrl form can
    // lead to different buttons.
    const Route routes[] = {
        {F1, ShiftNone, bar_->cmbHelp},         {F3, ShiftNone, bar_->cmbLocate},
        {F6, ShiftNone, bar_->cmbAdd},          {F8, ShiftNone, bar_->cmbDel},
        {F10, ShiftNone, bar_->cmbExit},        {CtrlF, ShiftCtrl, bar_->cmbPreview},
        {CtrlG, ShiftCtrl, bar_->cmdTableWizard}, {CtrlP, ShiftCtrl, bar_->cmbPrint},
        {CtrlHome, ShiftCtrl, bar_->cmbGoTop},  {CtrlEnd, ShiftCtrl, bar_->cmbGoEnd},
    };
    for (const Route& r : routes) {
        if (r.code != nKeyCode || r.shift != nShiftAltCtrl) continue;
        if (r.button->isEnabled()) r.button->click();
        // The key is used up even when its button is disabled, so it does not fall through to the
        // search.
        return true;
    }
    if (nKeyCode == CtrlEnter && nShiftAltCtrl == ShiftCtrl) {
        if (picker_) Accept();
        // Outside a picker the key does nothing, but it still counts as handled.
        return true;
    }
    // The marks come before the search, so an unshifted '*', '+' or '-' is never taken as search
    // text.
    if (Insert(nKeyCode, nShiftAltCtrl)) return true;
    // Any other key: the incremental search in the current column. A key with Ctrl or Alt is
    // no character of it (Ctrl+F2's code is that of "_").
    if (nShiftAltCtrl & (ShiftCtrl | ShiftAlt)) return false;
    const auto& columns = grid_->aliasModel()->columns();
    // With no current cell the search runs in the first column.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    if (column < 0 || column >= columns.size()) return false;
    if (ChangeTxtSearch(nKeyCode, nShiftAltCtrl, cursor_, columns.at(column).fieldName())) {
        // The search moves the cursor, not the grid, so the grid and the buttons have to follow
        // it.
        grid_->syncToAlias();
        bar_->RefreshGo();
        return true;
    }
    return false;
}

void viewer::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // The keys the base form routes (F1, F10, Ctrl+Home, Ctrl+End and the other routed ones)
    // arrive here whatever holds the focus; the list's own act while the grid holds it.
    using namespace keys;
    const bool routedOwn = (nShiftAltCtrl == ShiftNone && (nKeyCode == F1 || nKeyCode == F10)) ||
                           (nShiftAltCtrl == ShiftCtrl && (nKeyCode == CtrlHome || nKeyCode == CtrlEnd));
    if (routedOwn || grid_->hasFocus()) {
        // The answer is not used: the base form does not get the key even when the list had no use
        // for it.
        handleKey(nKeyCode, nShiftAltCtrl);
        return;
    }
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool viewer::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid_ && e->type() == QEvent::KeyPress && grid_->isEnabled()) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        // A key without a code is left to the grid.
        if (k.code == 0) return false;
        if (handleKey(k.code, k.shift)) {
            e->accept();
            return true;
        }
        // Unhandled keys go on to the grid, which keeps its own navigation.
        return false;
    }
    if (watched == grid_->viewport() && e->type() == QEvent::MouseButtonDblClick && grid_->isEnabled()) {
        // A double click on a cell edits its row (in a picker too: only accept chooses).
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex at = grid_->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && at.isValid()) {
            // EditRecord works on the cursor's current row, so the clicked cell has to become
            // current first.
            if (at != grid_->currentIndex()) grid_->setCurrentIndex(at);
            EditRecord();
            // The double click ends here and is not passed on to the grid.
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

} // namespace ui

/*
 * Builds a grid's columns and rows from view metadata on the server and keeps each user's column
 * layout, font and heights there. A build reads the metadata, selects the view into a cursor, lays
 * the user's stored lists over the metadata and then creates the columns; a resize or Destroy
 * writes the widths back through the same merge. viewColumns_ stays in metadata order, and
 * columnRecNo_ maps a shown column to its 1-based place there, so the two must come from the same
 * build. Marks and the current row are carried across a rebuild by Id.
 */
#include "ui/server/oracle/ogrid.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Percent.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerTransaction.h"
#include "core/startup/OtherProperties.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/forms/oform.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace ui::oracle {

using engine::Value;

namespace {

const QString kListView = QStringLiteral("!ListView");
const QString kListViewField = QStringLiteral("!ListViewField");
const QString kNamesColumn = QStringLiteral("Names");
// A resize is stored once the user has let go of the header, not at every step of the drag.
constexpr int kResizeSaveDelayMs = 300;

// The key for the column design rows, whose user name is compared upper-cased. The font and height
// rows are looked up with the name's own case instead.
QString userKey()
{
    return core::globals().pcNameUser.trimmed().toUpper();
}

// An SQL text literal with inner quotes doubled: O'Neil becomes 'O''Neil'. Needed where SQLInsert
// takes its values as one piece of text.
QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// An empty text gives an empty list, not a list of one empty item. Empty items inside are kept, so
// "1,,3" has three items and positions do not shift; numbers() then rejects the list.
QStringList splitList(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QStringList items = t.split(QLatin1Char(','));
    for (QString& i : items)
        i = i.trimmed();
    return items;
}

// The whole numbers of a stored list; false when an item is not one.
bool numbers(const QStringList& items, QVector<int>* out)
{
    out->clear();
    for (const QString& i : items) {
        bool ok = false;
        // Read as a double, so an item stored as "120.0" still gives 120; a fraction is cut off.
        const double d = i.toDouble(&ok);
        if (!ok) return false;
        out->append(int(d));
    }
    return true;
}

int column(const core::ServerResult& r, const QString& name)
{
    return r.columns.indexOf(name);
}

// A column the result lacks gives an empty value, which lets callers read an optional column such
// as Names. The row itself must exist.
Value cell(const core::ServerResult& r, int row, const QString& name)
{
    const int c = column(r, name);
    return c < 0 ? Value() : r.rows.at(row).value(c);
}

// The member pointer picks which number is listed: widths 120, 80 and 60 give "120,80,60". The
// items follow the vector's order.
QString joinInts(const QVector<ViewColumn>& columns, int ViewColumn::*member)
{
    QStringList out;
    for (const ViewColumn& c : columns)
        out << QString::number(c.*member);
    return out.join(QLatin1Char(','));
}

// The metadata rows of a view, into the cursor `cursor` and the vector; false when the query failed.
bool readMetadata(const QString& view, const QString& cursor, QVector<ViewColumn>* out)
{
    // On success the cursor stays open and the caller has to close it.
    out->clear();
    const QString sql =
        QStringLiteral("SELECT f.Id, f.Name, f.Caption, f.Visible, f.Width, f.Orders FROM %1 f, %2 v "
                       "WHERE f.Parent = v.Id AND UPPER(TRIM(v.Name)) = ? ORDER BY f.Orders, f.Id")
            .arg(core::withOwner(kListViewField), core::withOwner(kListView));
    if (!core::serverSelectInto(sql, {Value::text(viewKey(view))}, cursor)) return false;
    engine::Alias* a = core::session().alias(cursor);
    if (!a) return false;
    int n = 0;
    for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1)) {
        ViewColumn c;
        c.id = a->field(QStringLiteral("Id")).toInt();
        c.name = a->field(QStringLiteral("Name")).toString().trimmed();
        const Value caption = a->field(QStringLiteral("Caption"));
        // Kept apart from the text, because a missing caption and an empty one are registered
        // differently in the filter view.
        c.captionNull = caption.isNull();
        c.caption = caption.toString().trimmed();
        c.visible = int(a->field(QStringLiteral("Visible")).toInt());
        c.width = int(a->field(QStringLiteral("Width")).toInt());
        c.orders = int(a->field(QStringLiteral("Orders")).toInt());
        // The 1-based place in reading order, which is also the row's record number in this
        // cursor; later code uses it for both.
        c.recNo = ++n;
        out->append(c);
    }
    a->goTop();
    return true;
}

// The view's rows into the view cursor as SQLSelect makes it (date-time columns as dates, the mark
// column, row buffering), the condition's "?" marks bound to `params`. False, logged, when the
// server refused the query (the cursor then stays as it was) or the cursor could not be filled.
bool selectView(const QString& view, const QString& where, const QVector<Value>& params)
{
    const QString table = QStringLiteral("!") + view;
    // Without parameters the common select does the work; a condition with marks takes the path
    // below, which can bind them.
    if (params.isEmpty()) return core::SQLSelect(QStringLiteral("*"), table, where, QString(), view);
    const core::SelectStatement st =
        core::buildSelect(QStringLiteral("*"), table, where, QString(), view, QString());
    core::ServerResult r;
    if (!core::serverRows(st.sql, params, &r)) return false;
    engine::Session& s = core::session();
    engine::Schema schema;
    QVector<bool> toDate;
    for (int i = 0; i < r.columns.size(); ++i) {
        engine::Field f = r.columns.at(i);
        // With rows present, the first row's value tells a date-time column from others; an empty
        // result falls back on the declared type.
        const bool dt = r.rows.isEmpty() ? f.type == engine::FieldType::DateTime
                                         : r.rows.first().value(i).kind() == Value::Kind::DateTime;
        if (dt) f = engine::Field::make(f.name, engine::FieldType::Date);
        f.nullable = true;
        schema.append(f);
        toDate << dt;
    }
    const bool hasMark = schema.indexOf(core::kGridForeColor) >= 0;
    // The mark column goes after the server's columns, so its index is their count; the fill below
    // writes white there.
    if (!hasMark) schema.append(engine::Field::make(core::kGridForeColor, engine::FieldType::Integer));
    QVector<QVector<Value>> rows;
    rows.reserve(r.rows.size());
    for (const QVector<Value>& row : r.rows) {
        QVector<Value> values(schema.size());
        for (int i = 0; i < r.columns.size(); ++i) {
            const Value& v = row.value(i);
            // Converted value by value to fit the date column made above; nulls stay null.
            values[i] = toDate.at(i) && !v.isNull() ? Value::date(v.toDate()) : v;
        }
        if (!hasMark) values[r.columns.size()] = Value::integer(core::kGridForeColorWhite);
        rows.append(std::move(values));
    }
    engine::Alias* c = s.createCursor(st.cursor, schema);
    if (!c || (!rows.isEmpty() && !c->appendRows(rows))) {
        // The error is read before the cursor is closed, and a partly filled cursor is not left
        // behind.
        const QString error = c ? c->lastError() : s.lastError();
        if (c) s.close(st.cursor);
        core::SQLError(st.sql, error);
        return false;
    }
    c->setBuffering(engine::Buffering::OptimisticRow);
    c->goTop();
    return true;
}

// Places 1..n in the order the columns stand (by place number, equal numbers in metadata order).
void renumberOrders(QVector<ViewColumn>* columns)
{
    // Indexes are sorted and not the columns, because their positions must stay those of the
    // metadata. Orders 5, 2, 5 become 2, 1, 3: the second column comes first, and the equal ones
    // keep their sequence.
    QVector<int> idx(columns->size());
    for (int i = 0; i < idx.size(); ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return columns->at(a).orders < columns->at(b).orders; });
    for (int place = 0; place < idx.size(); ++place)
        (*columns)[idx[place]].orders = place + 1;
}

} // namespace

// --- names and the users' design rows ---

bool sameViewName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The form in which a view's name is compared with UPPER(TRIM(...)) on the server.
QString viewKey(const QString& name)
{
    return name.trimmed().toUpper();
}

bool readViewColumns(const QString& view, QVector<ViewColumn>* out)
{
    const bool ok = readMetadata(view, kCreateColumnCursor, out);
    // The cursor served only to fill the vector and is closed whether or not the read succeeded.
    core::session().close(kCreateColumnCursor);
    return ok;
}

bool readViewDesign(const QString& view, ViewDesignRow* out, bool insert)
{
    *out = ViewDesignRow();
    const QString table = core::withOwner(QStringLiteral("!") + kViewFieldDesign);
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE UPPER(TRIM(NameUser)) = ? AND UPPER(TRIM(NameView)) = ? "
                       "ORDER BY Id")
            .arg(table);
    const QVector<Value> params{Value::text(userKey()), Value::text(viewKey(view))};
    core::ServerResult r;
    // The data access has logged a refused read; the caller then writes nothing.
    if (!core::serverRows(sql, params, &r)) return false;
    // The Names column is optional in the table. SELECT * reads the row either way, and this flag
    // tells the writers whether they may name the column.
    out->namesKept = column(r, kNamesColumn) >= 0;
    if (r.rows.isEmpty()) {
        // Without a row and without `insert` the answer is still true, with `out` at its defaults;
        // a caller has to look at the id.
        if (!insert) return true;
        // The new row carries only its two keys. Its lists are read as empty, so mergeViewDesign
        // asks for a write and the metadata's own values fill them.
        const qint64 id = core::SQLInsert(kViewFieldDesign, QStringLiteral("NameUser,NameView"),
                                          quoted(userKey()) + QLatin1Char(',') + quoted(viewKey(view)));
        if (id <= 0) return false;
        out->id = id;
        return true;
    }
    // Should the user have several rows for the view, the one with the lowest Id counts.
    out->id = cell(r, 0, QStringLiteral("Id")).toInt();
    out->visible = cell(r, 0, QStringLiteral("Visible")).toString().trimmed();
    out->width = cell(r, 0, QStringLiteral("Width")).toString().trimmed();
    out->orders = cell(r, 0, QStringLiteral("Orders")).toString().trimmed();
    out->names = cell(r, 0, kNamesColumn).toString().trimmed();
    return true;
}

// Lays the stored lists over the metadata columns. The answer tells whether the row should be
// written again, not whether something failed.
bool mergeViewDesign(const ViewDesignRow& row, QVector<ViewColumn>* columns)
{
    const QStringList visibleItems = splitList(row.visible);
    const QStringList widthItems = splitList(row.width);
    const QStringList orderItems = splitList(row.orders);
    QVector<int> visible, width, orders;
    const bool readable =
        numbers(visibleItems, &visible) && numbers(widthItems, &width) && numbers(orderItems, &orders);
    const int stored = int(visible.size());
    // The three lists are parallel, so one unreadable number or a different length makes them all
    // useless.
    if (!readable || stored == 0 || width.size() != stored || orders.size() != stored)
        return true; // nothing usable: the metadata's own values stand
    const QStringList names = splitList(row.names);
    if (row.namesKept && names.size() == stored) {
        // Each item follows its column by name; a new column keeps its metadata values and goes
        // after the stored ones, a dropped column's items go with it.
        QHash<QString, int> at;
        // Matched without regard to case; of two equal names the later item wins.
        for (int i = 0; i < stored; ++i)
            at.insert(names.at(i).toUpper(), i);
        // A different count means that a column came or went, so the row is rewritten even if the
        // remaining ones match.
        bool changed = stored != columns->size();
        int last = 0;
        for (int o : orders)
            last = qMax(last, o);
        for (int n = 0; n < columns->size(); ++n) {
            ViewColumn& c = (*columns)[n];
            const auto it = at.constFind(c.name.toUpper());
            if (it == at.constEnd()) {
                // Stored A, B, C with places 1, 2, 3 against metadata A, D, C: D gets 4, B's items
                // are dropped, and the places 1, 4, 3 are then renumbered to 1, 3, 2.
                c.orders = ++last;
                changed = true;
                continue;
            }
            // The same columns in another metadata order also need a rewrite, since the lists are
            // written in metadata order.
            if (it.value() != n) changed = true;
            c.visible = visible.at(it.value());
            c.width = width.at(it.value());
            c.orders = orders.at(it.value());
        }
        // Closes the gaps dropped columns leave and keeps the places 1..n.
        if (changed) renumberOrders(columns);
        return changed;
    }
    // Without names an item belongs to a column by position alone, which means nothing once the
    // counts differ; the metadata then stands and the row is rewritten.
    if (stored != columns->size()) return true; // lists of another metadata, no names to match by
    for (int n = 0; n < stored; ++n) {
        ViewColumn& c = (*columns)[n];
        c.visible = visible.at(n);
        c.width = width.at(n);
        c.orders = orders.at(n);
    }
    // Lists written without names get their names now, so the next metadata change is matched.
    return row.namesKept;
}

QString joinVisible(const QVector<ViewColumn>& columns)
{
    return joinInts(columns, &ViewColumn::visible);
}
QString joinWidth(const QVector<ViewColumn>& columns)
{
    return joinInts(columns, &ViewColumn::width);
}
QString joinOrders(const QVector<ViewColumn>& columns)
{
    return joinInts(columns, &ViewColumn::orders);
}

// Same order as the three number lists, so that item i of each list speaks of the same column.
QString joinNames(const QVector<ViewColumn>& columns)
{
    QStringList out;
    for (const ViewColumn& c : columns)
        out << c.name;
    return out.join(QLatin1Char(','));
}

bool writeViewDesign(qint64 id, const QVector<ViewColumn>& columns, bool namesKept)
{
    if (id < 1) return false; // no row read: nothing is addressed
    const QString table = core::withOwner(QStringLiteral("!") + kViewFieldDesign);
    QVector<Value> params{Value::text(joinVisible(columns)), Value::text(joinWidth(columns)),
                          Value::text(joinOrders(columns))};
    QString sets = QStringLiteral("Visible = ?, Width = ?, Orders = ?");
    // An UPDATE that names a column the table does not have would be refused, so Names is set only
    // where it exists.
    if (namesKept) {
        sets += QStringLiteral(", Names = ?");
        params << Value::text(joinNames(columns));
    }
    // Last, because the WHERE mark follows the SET marks.
    params << Value::integer(id);
    return core::SQLExecMy(QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?").arg(table, sets), params,
                           QString());
}

bool loadViewDesign(const QString& view, QVector<ViewColumn>* columns, qint64* designId)
{
    // Stays -1 unless the user's row was read, so the caller can tell that there is nothing to
    // write to.
    if (designId) *designId = -1;
    if (!readViewColumns(view, columns)) return false;
    ViewDesignRow row;
    if (!readViewDesign(view, &row)) return false;
    if (designId) *designId = row.id;
    // The answer does not depend on this write: the columns already hold the merged values.
    if (mergeViewDesign(row, columns)) writeViewDesign(row.id, *columns, row.namesKept);
    return true;
}

bool saveViewDesign(const QString& view, const QVector<ViewColumn>& columns)
{
    ViewDesignRow row;
    // Read for the row's id and for whether it has the Names column; the stored lists themselves
    // are replaced.
    if (!readViewDesign(view, &row)) return false;
    return writeViewDesign(row.id, columns, row.namesKept);
}

// --- the nesting server transaction: the connection's one service ---

bool serverBegin() { return core::serverBegin(); }
bool serverCommit() { return core::serverCommit(); }
bool serverRollback() { return core::serverRollback(); }
int serverTransactionLevel() { return core::serverTransactionDepth(); }

// --- the grid ---

ogrid::ogrid(QWidget* parent, const QString& name) : ui::ogrid(parent, name)
{
    SaveColumn = false;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each resize step restarts the single-shot timer, so a drag ends in one save 300 ms after its
    // last step.
    auto* resizeSave = new QTimer(this);
    resizeSave->setSingleShot(true);
    resizeSave->setInterval(kResizeSaveDelayMs);
    connect(resizeSave, &QTimer::timeout, this, [this] { ViewFieldDesignSave(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this, resizeSave](int, int, int) {
        // Widths set by a build are no user's resize, and before the first build there are no view
        // columns to save.
        if (!building_ && !columnRecNo_.isEmpty()) resizeSave->start();
    });
    CodeGrid(); // fixed now when the grid already stands on its form
}

ogrid::~ogrid()
{
    // Destroy may have been called before; otherwise the layout is saved here, while the grid's
    // own members still exist.
    if (!destroyed_) Destroy();
}

// The grid's address: object names from the form down to the grid, upper-cased, such as
// ORDERS.PAGE1.GRID1. It is the key of the user's font row. Once a form is found above the grid
// the code is kept, because a closing server form is renamed and the save would then look for
// another row.
QString ogrid::CodeGrid() const
{
    if (!codeFixed_.isEmpty()) return codeFixed_;
    QStringList parts;
    bool atForm = false;
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        // The inner window that wraps a form is not part of the code.
        if (qobject_cast<const QMdiSubWindow*>(w)) break;
        parts.prepend(w->objectName());
        bool form = false;
        if (w != this) {
            // The base classes are searched too: a class such as hbedit has no "form" in its name,
            // but its base oform has.
            for (const QMetaObject* m = w->metaObject(); m && !form; m = m->superClass())
                form =
                    QString::fromLatin1(m->className()).contains(QLatin1String("form"), Qt::CaseInsensitive);
        }
        if (form) {
            atForm = true;
            break;
        }
        if (w->isWindow()) break;
    }
    // Unnamed widgets add nothing, so no empty parts or doubled dots appear.
    parts.removeAll(QString());
    const QString code = parts.join(QLatin1Char('.')).toUpper();
    // Until the grid stands on a form the code is worked out anew at each call, since the parents
    // may still change.
    if (atForm) codeFixed_ = code;
    return code;
}

void ogrid::Init()
{
    // Called at each showing; the work is done once.
    if (inited_) return;
    inited_ = true;
    CodeGrid();
    if (core::connectedServer()) LoadGridDesign();
    if (SaveColumn) {
        if (GridNavigatorSink* n = gridNavigator()) {
            n->setCodeGrid(CodeGrid());
            n->Refresh();
        }
        HeaderProp(false);
    }
}

void ogrid::Destroy()
{
    if (destroyed_) return;
    // Set before the work, so the destructor or a second call does not save again.
    destroyed_ = true;
    if (core::connectedServer()) {
        ViewFieldDesignSave();
        SaveGridDesign();
    }
    if (GridNavigatorSink* n = gridNavigator()) n->Refresh();
}

void ogrid::showEvent(QShowEvent* e)
{
    ui::ogrid::showEvent(e);
    Init();
}

// --- fonts and heights ---

bool ogrid::readGridDesign(qint64* id, QHash<QString, Value>* row, bool* found) const
{
    *found = false;
    *id = -1;
    // A refused query answers false; a user without a row gets true with `found` false. With
    // several rows the lowest ID is used.
    const QString sql =
        QStringLiteral("SELECT ID, FontName, FontSize, FontBold, FontItalic, HeaderHeight, RowHeight "
                       "FROM %1 WHERE TRIM(NAMEUSER) = ? AND UPPER(TRIM(CODEGRID)) = ? ORDER BY ID")
            .arg(core::withOwner(QStringLiteral("!") + kServerGridDesign));
    core::ServerResult r;
    if (!core::serverRows(sql, {Value::text(core::globals().pcNameUser.trimmed()), Value::text(CodeGrid())},
                          &r))
        return false;
    if (r.rows.isEmpty()) return true;
    *found = true;
    // Keys are upper-cased because servers differ in the case of the column names they return.
    for (int c = 0; c < r.columns.size(); ++c)
        row->insert(r.columns.at(c).name.toUpper(), r.rows.first().at(c));
    *id = row->value(QStringLiteral("ID")).toInt();
    return true;
}

// Applies the user's stored font and heights, or stores the present ones as the row when there is
// none yet. False means that the read was refused and the grid is unchanged.
bool ogrid::LoadGridDesign()
{
    qint64 id = -1;
    QHash<QString, Value> row;
    bool found = false;
    if (!readGridDesign(&id, &row, &found)) return false;
    if (found) {
        QFont f = font();
        const QString name = row.value(QStringLiteral("FONTNAME")).toString().trimmed();
        if (!name.isEmpty()) f.setFamily(name);
        const double size = row.value(QStringLiteral("FONTSIZE")).toDouble();
        // A size below 4 points, including a zero from an unfilled column, leaves the present
        // size.
        if (size >= 4) f.setPointSizeF(size);
        f.setBold(row.value(QStringLiteral("FONTBOLD")).toInt() == 1);
        f.setItalic(row.value(QStringLiteral("FONTITALIC")).toInt() == 1);
        setFont(f);
        const int header = int(row.value(QStringLiteral("HEADERHEIGHT")).toInt());
        const int rowHeight = int(row.value(QStringLiteral("ROWHEIGHT")).toInt());
        // Heights that are not positive count as unset.
        if (header > 0) {
            HeaderHeight = header;
            horizontalHeader()->setFixedHeight(header);
        }
        if (rowHeight > 0) {
            RowHeight = rowHeight;
            verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        return true;
    }
    const QFont f = font();
    // The values stand in the order of the column list below. Qt gives a point size of -1 for a
    // font set in pixels, and 9 is stored then.
    const QStringList values{quoted(core::globals().pcNameUser.trimmed()),
                             quoted(CodeGrid()),
                             quoted(f.family()),
                             QString::number(qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 9)),
                             QString::number(f.bold() ? 1 : 0),
                             QString::number(f.italic() ? 1 : 0),
                             QString::number(HeaderHeight),
                             QString::number(RowHeight)};
    core::SQLInsert(
        kServerGridDesign,
        QStringLiteral("NAMEUSER,CODEGRID,FontName,FontSize,FontBold,FontItalic,HeaderHeight,RowHeight"),
        values.join(QLatin1Char(',')));
    return true;
}

bool ogrid::SaveGridDesign()
{
    qint64 id = -1;
    QHash<QString, Value> row;
    bool found = false;
    // With no row to address there is nothing to save, which counts as success.
    if (!readGridDesign(&id, &row, &found) || !found || id < 1) return true;
    // setFixedHeight also sets the minimum height, so a positive minimum is the height really in
    // force; otherwise the property is taken.
    const int header =
        horizontalHeader()->minimumHeight() > 0 ? horizontalHeader()->minimumHeight() : HeaderHeight;
    const int rowHeight = verticalHeader()->defaultSectionSize();
    // Heights equal to the stored ones end the save without an UPDATE.
    if (row.value(QStringLiteral("HEADERHEIGHT")).toInt() == header &&
        row.value(QStringLiteral("ROWHEIGHT")).toInt() == rowHeight)
        return true;
    const QFont f = font();
    const QString sql =
        QStringLiteral("UPDATE %1 SET FontName = ?, FontSize = ?, FontBold = ?, FontItalic = ?, "
                       "HeaderHeight = ?, RowHeight = ? WHERE ID = ?")
            .arg(core::withOwner(QStringLiteral("!") + kServerGridDesign));
    return core::SQLExecMy(sql,
                           {Value::text(f.family()),
                            Value::integer(qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 9)),
                            Value::integer(f.bold() ? 1 : 0), Value::integer(f.italic() ? 1 : 0),
                            Value::integer(header), Value::integer(rowHeight), Value::integer(id)},
                           QString());
}

// --- columns from the view ---

qint64 ogrid::currentId() const
{
    engine::Alias* a = alias();
    // 0 stands for no current row, and CreateColumn treats an Id of 0 as no row to look for.
    if (!a || a->eof() || a->bof() || !a->has(QStringLiteral("Id"))) return 0;
    return a->field(QStringLiteral("Id")).toInt();
}

// The colours of the rows that are not white, by Id. They are read by a query of their own into a
// separate cursor, so the grid's cursor does not move.
QHash<qint64, qint64> ogrid::marks() const
{
    QHash<qint64, qint64> out;
    engine::Alias* a = alias();
    if (!a || !a->has(QStringLiteral("Id")) || !a->has(core::kGridForeColor)) return out;
    engine::Session& s = core::session();
    const QString cursor = QStringLiteral("_qvGridMarks");
    const QString sql =
        QStringLiteral("SELECT Id, GridForeColor FROM %1 WHERE _deleted = 0 AND GridForeColor <> ?")
            .arg(a->container()->storageName(a->tableName()));
    engine::Alias* m = s.query(sql, cursor, {Value::integer(core::kGridForeColorWhite)});
    if (!m) return out;
    for (bool ok = m->goTop(); ok && !m->eof(); ok = m->skip(1))
        out.insert(m->field(0).toInt(), m->field(1).toInt());
    s.close(cursor);
    return out;
}

void ogrid::restoreMarks(const QHash<qint64, qint64>& marks)
{
    engine::Alias* a = alias();
    if (marks.isEmpty() || !a || !a->has(QStringLiteral("Id")) || !a->has(core::kGridForeColor)) return;
    engine::Session& s = core::session();
    // One statement per colour and block of keys, so marking every row of a long list stays quick.
    QHash<qint64, QVector<qint64>> byColour;
    // Turned round from row to colour into colour to rows, because one UPDATE sets one colour.
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it)
        byColour[it.value()].append(it.key());
    constexpr int kBlock = 500;
    // Only the table's name is filled in here; the key list takes the remaining place for each
    // block.
    const QString sql = QStringLiteral("UPDATE %1 SET GridForeColor = ? WHERE Id IN (%2)")
                            .arg(a->container()->storageName(a->tableName()));
    for (auto it = byColour.constBegin(); it != byColour.constEnd(); ++it) {
        const QVector<qint64>& ids = it.value();
        // 1200 rows of one colour take three statements, for 500, 500 and 200 keys.
        for (int from = 0; from < ids.size(); from += kBlock) {
            QStringList keys;
            for (int i = from; i < qMin<int>(int(ids.size()), from + kBlock); ++i)
                keys << QString::number(ids.at(i));
            s.execute(sql.arg(keys.join(QLatin1Char(','))), {Value::integer(it.key())});
        }
    }
    // The statements went past the alias, so the alias and the rows held by the model have to be
    // read again before the repaint.
    s.bump();
    a->refresh();
    aliasModel()->invalidateRows();
    viewport()->update();
}

// Rebuilds the grid for `where`, then stands on the row with `Id`, or on the first row if it is 0
// or no longer there. When the metadata or the view cannot be read it returns false before the
// grid's columns are touched.
bool ogrid::CreateColumn(const QString& where, qint64 Id, const QVector<Value>& params)
{
    const QString view = NameView.trimmed();
    if (view.isEmpty()) return true;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Held locally until the view has been read, so that a failure leaves viewColumns_ in step
    // with the columns still shown.
    QVector<ViewColumn> meta;
    if (!readMetadata(view, kCreateColumnCursor, &meta)) return false;
    // The marks of the rows shown so far, to be put back on the rows that are still there.
    QHash<qint64, qint64> kept;
    // Has to happen before selectView, which replaces the cursor holding the marks. Marks of
    // another view are not carried over, since its Ids mean other rows.
    if (KeepMarks && sameViewName(RecordSource(), view)) kept = marks();
    if (!selectView(view, where, params)) {
        s.close(kCreateColumnCursor);
        return false;
    }
    // Remembered after the select succeeded, so Requery repeats the last condition that worked.
    lastWhere_ = where;
    lastParams_ = params;
    engine::Alias* a = s.alias(view);
    if (!a) {
        s.close(kCreateColumnCursor);
        return false;
    }
    if (!kept.isEmpty()) {
        // restoreMarks works through the grid's alias, so the model must point at the new cursor
        // first.
        aliasModel()->setAlias(view);
        restoreMarks(kept);
    }
    bool found = false;
    if (Id != 0 && a->has(QStringLiteral("Id")))
        found = a->locate(QStringLiteral("Id = ?"), {Value::integer(Id)}) && a->found();
    if (!found) a->goTop();

    // From here to the end of the build, width changes must not start the delayed save.
    building_ = true;
    aliasModel()->setAlias(view);
    // Must precede the next call, which merges the user's lists into viewColumns_.
    viewColumns_ = meta;
    ViewFieldDesignLoad();
    LoadGridDesign();
    HeaderProp(false);

    // Indexes are collected and sorted, so viewColumns_ keeps its metadata order. With places 3,
    // 1, 2 and the second column hidden, the third is shown first, then the first, and
    // columnRecNo_ becomes 3, 1.
    QVector<int> shown;
    for (int i = 0; i < viewColumns_.size(); ++i)
        if (viewColumns_.at(i).visible == 1) shown.append(i);
    std::stable_sort(shown.begin(), shown.end(),
                     [&](int x, int y) { return viewColumns_.at(x).orders < viewColumns_.at(y).orders; });
    QVector<GridColumn> cols;
    columnRecNo_.clear();
    for (int i : shown) {
        const ViewColumn& c = viewColumns_.at(i);
        GridColumn g;
        g.source = view + QLatin1Char('.') + c.name;
        g.caption = c.caption;
        g.alignment = 0;
        // A stored width of 0 would make a visible column vanish.
        g.width = qMax(1, c.width);
        cols.append(g);
        columnRecNo_.append(c.recNo);
    }
    aliasModel()->setColumns(cols);
    aliasModel()->reload();
    QHeaderView* h = horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < cols.size(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::Interactive);
        setColumnWidth(i, cols.at(i).width);
    }
    syncToAlias();
    building_ = false;
    // Closed this late because ViewFieldDesignLoad writes the merged values into it.
    s.close(kCreateColumnCursor);
    return true;
}

bool ogrid::Requery(qint64 Id)
{
    // Same condition and parameters as the last successful build, with the row chosen by the
    // caller.
    return CreateColumn(lastWhere_, Id, lastParams_);
}

void ogrid::CreateColumn()
{
    // A grid without a view takes its columns the way of the local base class.
    if (NameView.trimmed().isEmpty()) {
        ui::ogrid::CreateColumn();
        return;
    }
    // Passing the current Id keeps the user on the same row through the rebuild.
    CreateColumn(lastWhere_, currentId(), lastParams_);
}

bool ogrid::ViewFieldDesignLoad()
{
    const QString view = NameView.trimmed();
    if (view.isEmpty()) return false;
    ViewDesignRow row;
    // A failed read leaves the metadata's own values and addresses no row.
    const bool read = readViewDesign(view, &row);
    // Written back when the merge asks for it: a new row, unusable lists, or columns that changed
    // in the metadata.
    if (read && mergeViewDesign(row, &viewColumns_)) writeViewDesign(row.id, viewColumns_, row.namesKept);
    // Done after the merge, so the filter view gets the user's visibility and places; after a
    // failed read it gets the metadata's.
    registerFilterView(viewColumns_);
    // The metadata cursor carries the merged values.
    if (engine::Alias* m = core::session().alias(kCreateColumnCursor)) {
        // Works when that cursor is open, as it is during CreateColumn; the record number finds
        // each column's row.
        for (const ViewColumn& c : viewColumns_) {
            if (!m->go(c.recNo)) continue;
            m->setFields({{QStringLiteral("Visible"), Value::integer(c.visible)},
                          {QStringLiteral("Width"), Value::integer(c.width)},
                          {QStringLiteral("Orders"), Value::integer(c.orders)}});
        }
        core::UpdateRecord(m->name());
    }
    return true;
}

void ogrid::registerFilterView(const QVector<ViewColumn>& columns)
{
    engine::Session& s = core::session();
    engine::Alias* fv = s.alias(core::kFilterView);
    // Without an open filter cursor there is nowhere to register the columns.
    if (!fv) return;
    engine::Session::SelectGuard guard(s);
    const QString view = NameView.trimmed();
    engine::Alias* cursor = s.alias(view);
    for (const ViewColumn& c : columns) {
        const bool there =
            fv->locate(
                QStringLiteral("upper(trim(\"view\")) = upper(?) AND upper(trim(\"field\")) = upper(?)"),
                {Value::text(view), Value::text(c.name)}) &&
            fv->found();
        if (there) {
            // A known column gets its visibility and place; its caption and type stay as they were
            // registered.
            fv->setFields({{QStringLiteral("visible"), Value::integer(c.visible)},
                           {QStringLiteral("orders"), Value::integer(c.orders)}});
            core::UpdateRecord(fv->name());
            continue;
        }
        // The default when the view's cursor is not open or lacks the column.
        QString type = QStringLiteral("C");
        if (cursor) {
            if (const engine::Field* f = cursor->schema().find(c.name))
                type = QString(QChar(engine::letterOf(f->type)));
        }
        // A caption that is null in the metadata is registered as "*", while an empty one stays
        // empty.
        fv->append({{QStringLiteral("view"), Value::text(view)},
                    {QStringLiteral("field"), Value::text(c.name)},
                    {QStringLiteral("caption"), Value::text(c.captionNull ? QStringLiteral("*") : c.caption)},
                    {QStringLiteral("type"), Value::text(type)},
                    {QStringLiteral("orders"), Value::integer(c.orders)},
                    {QStringLiteral("visible"), Value::integer(c.visible)}});
        core::UpdateRecord(fv->name());
    }
}

// Stores the shown columns' present widths in the user's row. The lists are read again first, so
// hidden columns keep what the server holds.
ogrid::SaveResult ogrid::ViewFieldDesignSave()
{
    const QString view = NameView.trimmed();
    if (view.isEmpty()) return SaveResult::NoView;
    if (viewColumns_.isEmpty()) return SaveResult::NothingSaved; // no columns built from the view
    ViewDesignRow row;
    if (!readViewDesign(view, &row) || row.id < 1) return SaveResult::NothingSaved;
    // Empty lists mean a row that no load has filled yet; it is left for the load to fill.
    if (splitList(row.visible).isEmpty() || splitList(row.width).isEmpty()) return SaveResult::NothingSaved;
    // The stored lists laid over the columns the grid was built from, matched as the load matches.
    QVector<ViewColumn> columns = viewColumns_;
    // The merge's answer is not needed: the comparison below decides whether to write.
    mergeViewDesign(row, &columns);
    for (int i = 0; i < columnRecNo_.size() && i < aliasModel()->columnCount(); ++i) {
        const int n = columnRecNo_.at(i);
        // The number is 1-based: 3 addresses columns[2]. One outside the list is passed over.
        if (n < 1 || n > columns.size()) continue;
        columns[n - 1].visible = 1;
        columns[n - 1].width = columnWidth(i);
    }
    const bool names = row.namesKept && joinNames(columns) != row.names;
    // Compared as the texts that would be written, so an unchanged layout costs one read and no
    // write.
    if (joinVisible(columns) == row.visible && joinWidth(columns) == row.width && !names &&
        joinOrders(columns) == row.orders)
        return SaveResult::Saved;
    // Orders as the lists stood (or as the merge placed a column the metadata gained).
    if (!writeViewDesign(row.id, columns, row.namesKept)) return SaveResult::NothingSaved;
    // The grid's own list follows after the server has taken the write, so a failed save leaves it
    // as it was.
    for (int i = 0; i < viewColumns_.size() && i < columns.size(); ++i) {
        viewColumns_[i].visible = columns.at(i).visible;
        viewColumns_[i].width = columns.at(i).width;
    }
    return SaveResult::Saved;
}

int ogrid::RecNoView(int column) const
{
    // 0 for a column the build did not make, since real numbers start at 1.
    return columnRecNo_.value(column, 0);
}

// --- row changes ---

void ogrid::BeforeRowColChange(int column)
{
    ui::ogrid::beforeRowColChange(column);
}

bool ogrid::AfterRowColChange(int column)
{
    // The row left was committed by the move: the rows shown are read again.
    aliasModel()->invalidateRows();
    ui::ogrid::afterRowColChange(column);
    if (GridNavigatorSink* n = gridNavigator()) {
        if (engine::Alias* a = alias()) {
            // At the end of the cursor the navigator shows 0, as in "0 / 12".
            const qint64 recno = a->eof() ? 0 : a->recNo();
            n->setRecNoText(QStringLiteral("%1 / %2").arg(recno).arg(a->recCount()));
        }
    }
    return true;
}

// --- export ---

bool ogrid::Print(bool marked)
{
    engine::Alias* a = alias();
    if (!a || !office::ExcelCreate()) return false;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    s.select(a->name());
    // The exporting leaves the cursor on this row again; 0 means that it stood at its end.
    const qint64 back = a->eof() ? 0 : a->recNo();
    AliasModel* model = aliasModel();
    const int columns = model->columnCount();
    const bool markable = a->has(core::kGridForeColor);
    // The rows are collected first because the progress needs their total before the first one is
    // written.
    QVector<int> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (marked) {
            // Marked rows are wanted but the cursor has no mark column: nothing qualifies and only
            // the headings go out.
            if (!markable) continue;
            const qint64 mark = model->fieldValue(r, core::kGridForeColor).toInt();
            if (mark == core::kGridForeColorWhite) continue;
        }
        rows.append(r);
    }
    const int total = int(rows.size());
    for (int n = 1; n <= total; ++n) {
        const int r = rows.at(n - 1);
        // When the progress display does not take the step, the count is shown as a notice
        // instead.
        if (!core::Percent(n, total)) core::ui().notice(QStringLiteral("%1 / %2").arg(n).arg(total));
        for (int c = 0; c < columns; ++c) {
            const Value v = model->value(r, c);
            // Texts go in as texts (leading zeros kept); other values as they are.
            const QVariant out =
                v.kind() == Value::Kind::Text ? QVariant(v.toString().trimmed()) : ui::ogrid::exportValue(v);
            // Sheet row 1 holds the title and row 3 the headings, so data row n goes to row 3 + n:
            // the first one to row 4.
            office::ExcelValue(3 + n, c + 1, out, 10, 1);
        }
    }
    core::Percent(QStringLiteral("Clear"));
    if (columns > 0) {
        // The lower bound keeps one framed row when there is no data; five rows give the range 4
        // to 8.
        office::ExcelSelect(4, 1, qMax(4, 3 + total), columns);
        office::ExcelBorders(QStringLiteral("210"));
        office::ExcelSelect(3, 1, 3, columns);
        office::ExcelBorders(QStringLiteral("210"));
    }
    // Written before the columns are fitted, so that the headings count in the widths; the spaces
    // give them some air.
    for (int c = 0; c < columns; ++c)
        office::ExcelValue(
            3, c + 1, QStringLiteral("  ") + model->columns().at(c).caption.trimmed() + QStringLiteral("  "),
            10, 1);
    if (columns > 0) {
        office::ExcelFitColumns(1, columns);
        office::ExcelPrintTitleRows(3, 3);
    }
    QString caption;
    if (oform* f = oformOf(this))
        caption = f->windowTitle();
    else
        caption = window()->windowTitle();
    office::ExcelValue(1, 1, caption.trimmed(), 12, 1, 1);
    // Without a print mode the default printing is used; otherwise the mode and file name are
    // passed on.
    const bool ok = PrintMode.trimmed().isEmpty() ? office::ExcelPrint()
                                                  : office::ExcelPrint(QVariant(), 1, PrintMode, PrintFile);
    // Returned to after the export, provided the row number still exists; the grid then follows
    // the cursor.
    if (back > 0 && back <= a->recCount()) a->go(back);
    syncToAlias();
    return ok;
}

void registerOracleGridForms() {}

} // namespace ui::oracle

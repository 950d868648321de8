/*
 * A table view that keeps its current cell and the alias's record pointer together in both
 * directions. A cell change by the user commits the row being left, moves the alias and then tells
 * partner, hooks and navigator; a move made in code comes back through syncToAlias, with syncing_
 * set so that it does not loop. CreateColumn lets ListColumns add the user's layout rows, then
 * builds the model's columns and the filter rows from them. Destruction stores widths and heights.
 * CodeGrid is the key under which these settings are filed, and Print exports the rows to a
 * spreadsheet.
 */
#include "ui/grid/ogrid.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/forms/oform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>

namespace ui {

namespace {

const QString kShowColumn = QStringLiteral("ShowColumn");
const QString kGridDesign = QStringLiteral("GridDesign");
const QString kFilterView = QStringLiteral("FilterView");

// Returns the slot itself, so that setter and getter share one pointer for the whole program. It
// is null until set, and callers test for that.
GridNavigatorSink*& navigatorSlot()
{
    static GridNavigatorSink* sink = nullptr;
    return sink;
}

QString user() { return core::globals().pcNetName.trimmed(); }

// The stored rows of a table, marked rows left out whatever the deleted-rows setting says.
QString liveRows(engine::Alias& a)
{
    // Ends in a WHERE clause, so a caller adds further conditions with AND.
    return QStringLiteral("%1 WHERE _deleted = 0").arg(a.container()->storageName(a.tableName()));
}

// One ShowColumn row, copied out. The recno is its rowid, by which CreateColumn goes back to the
// row to delete it.
struct LayoutRow
{
    qint64 recno = 0;
    QString field, caption;
    bool show = false;
    int width = 0, alignment = 0, order = 0;
};

// The user's rows of a grid in ShowColumn, in their order.
QVector<LayoutRow> layoutRows(const QString& code, bool shownOnly)
{
    QVector<LayoutRow> out;
    engine::Session& s = core::session();
    engine::Alias* sc = s.alias(kShowColumn);
    if (!sc) return out;
    // The stored code and user are trimmed in the query, so the code passed in must be trimmed too
    // or nothing matches.
    QString sql = QStringLiteral("SELECT rowid, NameField, Caption, Show, Width, Alignment, \"Order\" FROM %1 "
                                 "AND trim(CodeGrid) = ? AND trim(\"User\") = ?")
                      .arg(liveRows(*sc));
    if (shownOnly) sql += QStringLiteral(" AND Show = 1");
    // The rowid settles equal orders, so the columns come in the same sequence each time.
    sql += QStringLiteral(" ORDER BY \"Order\", rowid");
    engine::Schema hints;
    hints.append(engine::Field::make(QStringLiteral("rowid"), engine::FieldType::Integer));
    const QString cursor = QStringLiteral("_qv_layout");
    engine::Alias* rows = s.query(sql, cursor, {engine::Value::text(code), engine::Value::text(user())}, hints);
    if (!rows) return out;
    for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1)) {
        LayoutRow r;
        r.recno = rows->field(0).toInt();
        r.field = rows->field(1).toString().trimmed();
        r.caption = rows->field(2).toString().trimmed();
        r.show = rows->field(3).toBool();
        r.width = int(rows->field(4).toInt());
        r.alignment = int(rows->field(5).toInt());
        r.order = int(rows->field(6).toInt());
        out.append(r);
    }
    // The rows are copied by now, so the cursor can go before the caller writes to ShowColumn.
    s.close(cursor);
    return out;
}

// Finds the user's row of a grid and column through the tag Code.
bool seekLayout(engine::Alias& sc, const QString& code, const QString& field)
{
    // The key is code, field and user joined with no separator. The code is used as given, so the
    // caller trims it.
    return sc.seek(engine::Value::text(code + field.trimmed() + user()), QStringLiteral("Code")) && sc.found();
}

bool seekDesign(engine::Alias& gd, const QString& code)
{
    // User "op1" and code "Main.Grid1" give the key "OP1!MAIN.GRID1". The design goes by
    // pcNameUser, while the column layout goes by pcNetName.
    const QString key =
        core::globals().pcNameUser.trimmed().toUpper() + QLatin1Char('!') + code.trimmed().toUpper();
    return gd.seek(engine::Value::text(key), QStringLiteral("UserCode")) && gd.found();
}

// A new row of a buffered table under a new key, filled and committed; false when refused.
bool addRow(const QString& table, const QVector<QPair<QString, engine::Value>>& values)
{
    if (core::NewRecord(table) == 0) return false;
    engine::Alias* a = core::session().alias(table);
    if (!a || !a->setFields(values)) return false;
    return core::UpdateRecord(*a);
}

// Wants exactly three parts, as in "212,208,200"; another count gives the fallback. A part that is
// not a number reads as 0.
QColor parseRgb(const QString& text, const QColor& fallback)
{
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != 3) return fallback;
    return QColor(p[0].trimmed().toInt(), p[1].trimmed().toInt(), p[2].trimmed().toInt());
}

// Esc pressed while an export runs.
class EscWatch final : public QObject
{
  public:
    // Filters the whole application, so Esc counts whichever widget has the focus, and the key
    // goes no further. The flag can only change while events are processed, so the loop that reads
    // it must call processEvents.
    EscWatch() { qApp->installEventFilter(this); }
    ~EscWatch() override { qApp->removeEventFilter(this); }
    bool pressed = false;

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            pressed = true;
            return true;
        }
        return false;
    }
};

} // namespace

void setGridNavigator(GridNavigatorSink* sink) { navigatorSlot() = sink; }

GridNavigatorSink* gridNavigator() { return navigatorSlot(); }

ogrid::ogrid(QWidget* parent, const QString& name) : QTableView(parent), model_(new AliasModel(this))
{
    setObjectName(name);
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setFixedHeight(HeaderHeight);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

ogrid::~ogrid()
{
    // Has to run here, while the model and header it reads are still whole; the base destructors
    // that follow take them down.
    SaveColumns();
    if (GridNavigatorSink* n = gridNavigator()) n->Refresh();
}

oform* ogrid::form() const { return oformOf(const_cast<ogrid*>(this)); }

QString ogrid::CodeGrid() const
{
    // Joins the object names from the outermost down, as in "Main.Page1.Grid1", passing over
    // widgets without a name and stopping at the form, at a window or below an MDI frame. Until
    // the grid stands on a form the path is worked out anew on each call. Layout, design and
    // filter rows hang on this code, so renaming a widget on the path makes the grid start with
    // new settings.
    if (!code_.isEmpty()) return code_;
    QStringList parts;
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(w)) break;
        if (!w->objectName().isEmpty()) parts.prepend(w->objectName());
        if (qobject_cast<const oform*>(w) || w->isWindow()) break;
    }
    // The code is fixed once the grid stands on its window, so it survives the window's rename
    // at closing.
    if (oformOf(const_cast<ogrid*>(this))) code_ = parts.join(QLatin1Char('.'));
    return parts.join(QLatin1Char('.'));
}

GridPartner* ogrid::partner() const
{
    if (NameCommandButton.trimmed().isEmpty()) return nullptr;
    QObject* host = form() ? static_cast<QObject*>(form()) : static_cast<QObject*>(window());
    // The name is tried as a path from the form first and then as a member name. An object that is
    // no GridPartner gives null, just as no object does.
    QObject* o = objectByPath(host, QStringLiteral("Thisform.") + NameCommandButton.trimmed());
    if (!o) o = memberNamed(host, NameCommandButton.trimmed());
    return dynamic_cast<GridPartner*>(o);
}

QColor ogrid::rowColor() const { return parseRgb(RowColor, QColor(212, 208, 200)); }

void ogrid::setRecordSource(const QString& alias)
{
    model_->setAlias(alias);
    syncToAlias();
}

void ogrid::addColumn(const QString& source, const QString& caption, int width, int alignment, bool shown)
{
    designed_.append(Designed{source, caption, width, alignment, shown});
    // With a kept layout the columns wait for an explicit CreateColumn. The creating_ flag stops a
    // column added while CreateColumn runs from starting it again.
    if (!SaveColumn && !creating_) CreateColumn();
}

bool ogrid::ListColumns()
{
    for (const Designed& d : designed_) ListColumns(d.source, d.caption, d.shown, d.width, d.alignment);
    return true;
}

bool ogrid::ListColumns(const QString& ltcNameField, const QString& ltcCaption, bool ltlShow, int ltnWidth,
                        int ltnAlignment, int ltnOrder, const QString& ltcAlias)
{
    QString field = ltcNameField.trimmed();
    if (field.isEmpty()) return true;
    // The ampersand stands for the alias: "&FIO" with VW_Children becomes "VW_Children.FIO". Each
    // one in an expression is replaced.
    if (!ltcAlias.trimmed().isEmpty() && field.contains(QLatin1Char('&')))
        field.replace(QLatin1Char('&'), ltcAlias.trimmed() + QLatin1Char('.'));
    // Noted ahead of the early returns below, as CreateColumn deletes the row of a shown column
    // that is not in offered_.
    offered_.append(field);
    engine::Session& s = core::session();
    engine::Alias* sc = s.alias(kShowColumn);
    if (!sc || !SaveColumn) return true;
    engine::Session::SelectGuard guard(s);
    const QString code = CodeGrid().trimmed();
    // A row already there holds the user's own settings and is left alone, hidden or not.
    if (seekLayout(*sc, code, field)) return true;
    int order = ltnOrder;
    if (order < 0) {
        // After the largest order of the user's rows of this grid, 1 for the first.
        int largest = 0;
        // Hidden rows count too, so a new column does not take the number of one that is switched
        // off. Orders 1, 2 and 5 give 6.
        for (const LayoutRow& r : layoutRows(code, false)) largest = qMax(largest, r.order);
        order = largest + 1;
    }
    // A column offered for the first time is at least as wide as its caption in the bold header
    // font, so no header starts cut off; the user's later widths are kept as they are.
    int width = ltnWidth;
    // A width of 0 stays 0, which later means fitting to the content. Otherwise a caption 90
    // pixels wide lifts a width of 60 to 90 + 16 = 106.
    if (width > 0) {
        QFont bold = horizontalHeader()->font();
        bold.setBold(true);
        width = qMax(width, QFontMetrics(bold).horizontalAdvance(ltcCaption.trimmed()) + 16);
    }
    addRow(kShowColumn, {{QStringLiteral("CodeGrid"), engine::Value::text(code)},
                         {QStringLiteral("NameField"), engine::Value::text(field)},
                         {QStringLiteral("Caption"), engine::Value::text(ltcCaption.trimmed())},
                         {QStringLiteral("Show"), engine::Value::logical(ltlShow)},
                         {QStringLiteral("Width"), engine::Value::number(width)},
                         {QStringLiteral("Alignment"), engine::Value::number(ltnAlignment)},
                         {QStringLiteral("User"), engine::Value::text(user())},
                         {QStringLiteral("Order"), engine::Value::number(order)}});
    return true;
}

void ogrid::CreateColumn()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    creating_ = true;
    // Must start empty, or a field offered in an earlier run would still count as offered and keep
    // its row.
    offered_.clear();
    engine::Alias* sc = s.alias(kShowColumn);
    if (!SaveColumn || !sc) {
        // Without a kept layout the grid shows what it was designed with (or what its host offers).
        ListColumns();
        QVector<GridColumn> cols;
        if (SaveColumn) {
            // No layout table: every offered column, as offered.
            for (const QString& f : offered_) cols.append(GridColumn{f, f});
        } else {
            for (const Designed& d : designed_)
                if (d.shown) cols.append(GridColumn{d.source, d.caption, -1, false, d.alignment, d.width});
        }
        creating_ = false;
        applyColumns(cols);
        return;
    }
    const QString code = CodeGrid().trimmed();
    // The shown rows before the offer; those the grid no longer offers lose their row.
    QVector<LayoutRow> before = layoutRows(code, true);
    ListColumns();
    // Only rows that were shown are weighed here, so a hidden column that is no longer offered
    // keeps its row.
    for (const LayoutRow& r : before) {
        bool offered = false;
        for (const QString& f : offered_)
            if (f.compare(r.field, Qt::CaseInsensitive) == 0) offered = true;
        if (offered) continue;
        if (sc->go(r.recno) && sc->deleteRow()) core::UpdateRecord(*sc);
    }
    QVector<GridColumn> cols;
    QVector<int> orders;
    // Read again, since ListColumns may have added rows and the loop above may have removed some.
    // The orders run parallel to cols.
    for (const LayoutRow& r : layoutRows(code, true)) {
        cols.append(GridColumn{r.field, r.caption, -1, false, r.alignment, r.width});
        orders.append(r.order);
    }
    creating_ = false;
    applyColumns(cols);
    // Takes the model's columns and not cols, as only those carry the field index worked out in
    // setColumns.
    updateFilterView(model_->columns(), orders);
}

void ogrid::applyColumns(const QVector<GridColumn>& columns)
{
    model_->setColumns(columns);
    // The reset in reload drops the current cell, which is why syncToAlias ends this method.
    model_->reload();
    QHeaderView* h = horizontalHeader();
    for (int i = 0; i < model_->columns().size(); ++i) {
        const GridColumn& c = model_->columns().at(i);
        if (c.width > 0) {
            h->setSectionResizeMode(i, QHeaderView::Interactive);
            setColumnWidth(i, c.width);
        } else {
            resizeColumnToContents(i);
        }
    }
    syncToAlias();
}

void ogrid::updateFilterView(const QVector<GridColumn>& columns, const QVector<int>& orders)
{
    engine::Session& s = core::session();
    engine::Alias* fv = s.alias(kFilterView);
    engine::Alias* a = alias();
    if (!fv || !a) return;
    const QString code = CodeGrid().trimmed();
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns.at(i);
        const QString field = c.source.trimmed();
        const int order = orders.value(i, i + 1);
        fv->seek(engine::Value::text(code + QLatin1Char('|') + field), QStringLiteral("idx"));
        if (fv->found()) {
            // An existing filter row is only made visible and given the new order; its caption and
            // type stay as stored.
            fv->setFields({{QStringLiteral("Visible"), engine::Value::number(1)},
                           {QStringLiteral("Orders"), engine::Value::number(order)}});
            continue;
        }
        if (c.fieldIndex < 0) continue; // a column that cannot be read gets no filter row
        const engine::Field& f = a->schema().at(c.fieldIndex);
        // One more than the largest Id, so 1 in an empty table.
        const qint64 id = s.scalar(QStringLiteral("SELECT coalesce(max(Id), 0) + 1 FROM FilterView")).toInt();
        fv->append({{QStringLiteral("Id"), engine::Value::integer(id)},
                    {QStringLiteral("View"), engine::Value::text(code)},
                    {QStringLiteral("Field"), engine::Value::text(field)},
                    {QStringLiteral("Caption"), engine::Value::text(c.caption)},
                    {QStringLiteral("Type"), engine::Value::text(QString(QChar(engine::letterOf(f.type))))},
                    {QStringLiteral("Orders"), engine::Value::number(order)},
                    {QStringLiteral("Visible"), engine::Value::number(1)}});
    }
}

void ogrid::SaveColumns()
{
    if (!SaveColumn) return;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString code = CodeGrid().trimmed();
    if (engine::Alias* sc = s.alias(kShowColumn)) {
        for (int i = 0; i < model_->columns().size(); ++i) {
            const GridColumn& c = model_->columns().at(i);
            // A column without a layout row is passed over; none is added here.
            if (!seekLayout(*sc, code, c.source)) continue;
            const int width = columnWidth(i);
            const int shownAt = horizontalHeader()->visualIndex(i) + 1;
            if (sc->field(QStringLiteral("Width")).toInt() == width && sc->field(QStringLiteral("Order")).toInt() == shownAt)
                continue;
            if (sc->field(QStringLiteral("Width")).toInt() == width) continue;
            sc->setField(QStringLiteral("Width"), engine::Value::number(width));
            core::UpdateRecord(*sc);
        }
    }
    if (engine::Alias* gd = s.alias(kGridDesign)) {
        // Heights go only into an existing design row; LoadGridDesign is what creates one.
        if (seekDesign(*gd, code)) {
            gd->setFields({{QStringLiteral("HeaderHeight"), engine::Value::number(horizontalHeader()->height())},
                           {QStringLiteral("RowHeight"), engine::Value::number(verticalHeader()->defaultSectionSize())}});
            core::UpdateRecord(*gd);
        }
    }
}

void ogrid::LoadGridDesign()
{
    engine::Session& s = core::session();
    engine::Alias* gd = s.alias(kGridDesign);
    if (!gd) return;
    engine::Session::SelectGuard guard(s);
    const QString code = CodeGrid().trimmed();
    if (seekDesign(*gd, code)) {
        HeaderHeight = int(gd->field(QStringLiteral("HeaderHeight")).toInt());
        RowHeight = int(gd->field(QStringLiteral("RowHeight")).toInt());
        QFont f = font();
        const QString name = gd->field(QStringLiteral("FontName")).toString().trimmed();
        if (!name.isEmpty()) f.setFamily(name);
        const double size = gd->field(QStringLiteral("FontSize")).toDouble();
        // Below 5 points, an unset size of 0 included, the grid keeps its present size.
        if (size >= 5) f.setPointSizeF(size);
        f.setBold(gd->field(QStringLiteral("FontBold")).toInt() == 1);
        f.setItalic(gd->field(QStringLiteral("FontItalic")).toInt() == 1);
        setFont(f);
        if (HeaderHeight > 0) horizontalHeader()->setFixedHeight(HeaderHeight);
        if (RowHeight > 0) verticalHeader()->setDefaultSectionSize(RowHeight);
        HeaderProp(false); // the headers keep their own font
        return;
    }
    // With no design stored for this user, the present look of the grid becomes the design. Qt
    // gives a point size of -1 for a font sized in pixels, hence the 9 put in its place.
    const QFont f = font();
    addRow(kGridDesign, {{QStringLiteral("CodeGrid"), engine::Value::text(code)},
                         {QStringLiteral("NameUser"), engine::Value::text(core::globals().pcNameUser.trimmed())},
                         {QStringLiteral("FontName"), engine::Value::text(f.family())},
                         {QStringLiteral("FontSize"), engine::Value::number(f.pointSizeF() > 0 ? f.pointSizeF() : 9)},
                         {QStringLiteral("FontBold"), engine::Value::number(f.bold() ? 1 : 0)},
                         {QStringLiteral("FontItalic"), engine::Value::number(f.italic() ? 1 : 0)},
                         {QStringLiteral("HeaderHeight"), engine::Value::number(horizontalHeader()->height())},
                         {QStringLiteral("RowHeight"), engine::Value::number(verticalHeader()->defaultSectionSize())}});
}

void ogrid::HeaderProp(bool ltlAllHeader)
{
    // Headers: bold on yellow, centred, in the program's header font; the grid's font is the cells'.
    horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: rgb(255,255,0); font-family: Arial; font-size: 10pt; "
        "font-weight: bold; font-style: normal; border: 1px solid #a0a0a0; padding: 1px; }"));
    const QColor rc = rowColor();
    setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(%1,%2,%3); selection-color: black; }")
                      .arg(rc.red())
                      .arg(rc.green())
                      .arg(rc.blue()));
    // Captions come from the description of the table named in RealName, matched by field name.
    // Without ltlAllHeader only empty or default captions are replaced, so those the user has set
    // stay.
    if (!RealName.trimmed().isEmpty()) {
        engine::Session& s = core::session();
        engine::Alias* real = s.alias(RealName.trimmed());
        QVector<GridColumn> cols = model_->columns();
        bool changed = false;
        for (GridColumn& c : cols) {
            if (!ltlAllHeader && c.caption != kHeaderDefault && !c.caption.isEmpty()) continue;
            if (!real) continue;
            const QString caption = real->container()->caption(real->tableName(), c.fieldName()).trimmed();
            if (!caption.isEmpty()) {
                c.caption = caption;
                changed = true;
            }
        }
        if (changed) {
            // Replacing the columns resets the model, so the widths and the current cell are put
            // back after it.
            model_->setColumns(cols);
            model_->reload();
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].width > 0) setColumnWidth(i, cols[i].width);
            syncToAlias();
        }
    }
    // Asked once here, while mousePressEvent only tests the result; a later change on the form
    // takes effect at the next HeaderProp.
    summator_ = form() && form()->summatorOnCells();
}

void ogrid::Refresh()
{
    model_->reload();
    syncToAlias();
}

void ogrid::syncToAlias()
{
    // A move made by code may have committed the row left: the rows shown are read again.
    model_->refreshIfChanged();
    engine::Alias* a = alias();
    const bool shading = core::globals().plShowLinesGrid;
    model_->setRowShading(shading, rowColor());
    if (!a) return;
    // At the end of the file there is no current record: 0 stands for that, no row is looked up
    // and the current cell is cleared.
    const qint64 recno = a->eof() ? 0 : a->recNo();
    const int row = recno > 0 ? model_->rowOf(recno) : -1;
    // Setting the current index calls currentChanged, which would otherwise commit and move the
    // alias in answer to the alias's own move.
    syncing_ = true;
    if (row >= 0) {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        // Keeps the column the user was in, held within the columns there are.
        setCurrentIndex(model_->index(row, qMax(0, qMin(col, model_->columnCount() - 1))));
        scrollTo(currentIndex());
    } else {
        setCurrentIndex(QModelIndex());
    }
    syncing_ = false;
    RecNo = recno;
    model_->setCurrentRecno(recno);
}

void ogrid::beforeRowColChange(int column)
{
    if (GridPartner* p = partner()) p->SelectDbf();
    engine::Alias* a = alias();
    if (!a) return;
    // The row being left is committed while the alias still stands on it, through the form where
    // there is one. An alias without buffering holds nothing back, so there is nothing to commit.
    if (a->buffering() != engine::Buffering::None) {
        if (oform* f = form()) f->UpdateRecord(a->name());
        else core::UpdateRecord(*a);
        // Not reload: a model reset would lose the current cell in the middle of its change.
        model_->invalidateRows();
    }
    if (BeforeRowCol) BeforeRowCol(column);
    if (GridNavigatorSink* n = gridNavigator()) n->setRecNoText(QString());
}

void ogrid::afterRowColChange(int column)
{
    if (GridPartner* p = partner()) p->RefreshGo();
    if (AfterRowCol) AfterRowCol(column);
    // Fetched after the partner and the hook have run, so that whatever they did to the alias is
    // taken in.
    engine::Alias* a = alias();
    if (a && core::globals().plShowLinesGrid) {
        RecNo = a->eof() ? 0 : a->recNo();
        model_->setCurrentRecno(RecNo);
    }
    if (GridNavigatorSink* n = gridNavigator()) {
        n->setCodeGrid(CodeGrid());
        n->Refresh();
        // The rows the grid shows: a filtered list counts what passes its filter.
        if (a) n->setRecNoText(QStringLiteral("%1 / %2").arg(currentIndex().row() + 1).arg(model_->rowCount()));
    }
    model_->refreshIfChanged();
    viewport()->update();
}

void ogrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The syncing_ flag marks a change the grid made itself to follow the alias, and an invalid
    // index means the current cell was cleared. Neither may move the alias.
    if (syncing_ || !current.isValid()) return;
    const bool rowChanged = !previous.isValid() || previous.row() != current.row();
    const bool colChanged = !previous.isValid() || previous.column() != current.column();
    if (!rowChanged && !colChanged) return;
    engine::Alias* a = alias();
    if (rowChanged) {
        beforeRowColChange(current.column());
        if (a) {
            // Looked up after the commit, which may have changed the order, so the alias goes to
            // the record that now stands at this row.
            const qint64 recno = model_->recnoAt(current.row());
            if (recno > 0 && a->recNo() != recno) a->go(recno);
        }
    } else if (BeforeRowCol) {
        // Moving along a row runs the hook alone: nothing is committed and the alias stays where
        // it is.
        BeforeRowCol(current.column());
    }
    afterRowColChange(current.column());
}

void ogrid::mousePressEvent(QMouseEvent* e)
{
    // The cell is found before the base class handles the press, which moves the current cell and
    // may scroll the view, so the position still means what was clicked.
    const QModelIndex at = indexAt(e->position().toPoint());
    QTableView::mousePressEvent(e);
    if (!summator_ || !at.isValid() || e->button() != Qt::LeftButton) return;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (!(m & Qt::ControlModifier)) return;
    oform* f = form();
    if (!f) return;
    const int shift = (m & Qt::ShiftModifier) ? 3 : 2;
    const GridColumn& c = model_->columns().at(at.column());
    f->Summator(1, shift, SummatorCell{RecordSource(), c.fieldName(), at.row() + 1, model_->value(at.row(), at.column())});
}

void ogrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    if (SaveColumn) {
        if (GridNavigatorSink* n = gridNavigator()) {
            n->setCodeGrid(CodeGrid());
            n->Refresh();
        }
    }
}

// A date goes out as formatted text but a date-time as a real date-time value, and both number
// kinds become double. Null gives an empty variant.
QVariant ogrid::exportValue(const engine::Value& v)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null: return {};
    case K::Text: return v.toString().trimmed();
    case K::Date: return engine::formatDate(v.toDate());
    case K::DateTime: return v.toDateTime();
    case K::Logical: return v.toBool();
    case K::Number:
    case K::Integer: return v.toDouble();
    default: return v.toDisplay();
    }
}

// The sheet has the window title in row 1, the captions in row 3 and the data from row 4 on, so
// entry n goes to row 3 + n. Values come through the model, so pending edits are exported as
// shown.
bool ogrid::Print(bool ltlMark)
{
    engine::Alias* a = alias();
    if (!a || !office::ExcelCreate()) return false;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    s.select(a->name());
    const qint64 back = a->eof() ? 0 : a->recNo();
    const int markCol = a->schema().indexOf(core::kGridForeColor);
    const int columns = int(model_->columns().size());
    const bool microsoft = !core::globals().plOpenOffice;
    // Under the Microsoft formats the header row is repeated on every printed page.
    if (microsoft) office::ExcelPrintTitleRows(3, 3);
    // The rows to export, counted first, in the alias's order and filter.
    QVector<int> rows;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (ltlMark) {
            // Without a colour column no row can be marked, so a marked-only export comes out with
            // headers alone.
            if (markCol < 0) continue;
            const qint64 mark = model_->fieldValue(r, core::kGridForeColor).toInt();
            if (mark == core::kGridForeColorWhite) continue;
        }
        rows.append(r);
    }
    EscWatch esc;
    const int total = int(rows.size());
    for (int n = 1; n <= total; ++n) {
        const int r = rows.at(n - 1);
        if (!core::Percent(n, total)) core::ui().notice(QStringLiteral("%1 / %2").arg(n).arg(total));
        for (int c = 0; c < columns; ++c)
            office::ExcelValue(3 + n, c + 1, exportValue(model_->value(r, c)));
        // Events are let in at each tenth row, which is when Esc can be noticed. Pressed during
        // row 23, it takes effect at n = 30: rows is cut to 30, and the borders below then cover
        // sheet rows 4 to 33.
        if (n % 10 == 0) {
            QCoreApplication::processEvents();
            if (esc.pressed) {
                rows.resize(n);
                break;
            }
        }
    }
    core::Percent(QStringLiteral("Clear"));
    const int written = int(rows.size());
    if (written > 0 && columns > 0) {
        office::ExcelSelect(4, 1, 3 + written, columns);
        office::ExcelBorders(QStringLiteral("210"));
    }
    if (columns > 0) {
        office::ExcelSelect(3, 1, 3, columns);
        office::ExcelBorders(QStringLiteral("210"));
    }
    for (int c = 0; c < columns; ++c) office::ExcelValue(3, c + 1, model_->columns().at(c).caption.trimmed());
    // Fitted once captions and data are in, but before the title is written, so a long title does
    // not widen the first column.
    if (microsoft && columns > 0) office::ExcelFitColumns(1, columns);
    QString caption;
    if (oform* f = form()) caption = f->windowTitle();
    else caption = window()->windowTitle();
    office::ExcelValue(1, 1, caption);
    const bool ok = office::ExcelPrint();
    // Goes back to the record that was current at the start, provided its number still lies within
    // the table.
    if (back > 0 && back <= a->recCount()) a->go(back);
    return ok;
}

} // namespace ui

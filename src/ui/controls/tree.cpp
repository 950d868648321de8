/*
 * Builds a tree from a cursor whose rows are linked by Id and Parent, and lets the user drag one
 * node onto another. CreateTree has Select provide the cursor, loadRows copies it into memory
 * grouped by parent, and CreateBranch and placeLeftovers turn the rows into model items. Outside
 * the model a node is known by its key, a prefix plus the Id as text; keys stay usable after a
 * rebuild, item pointers do not. The view hands mouse and drag events to its owner, and an
 * accepted drop opens a form and then rebuilds the tree through RefreshTree.
 */
#include "ui/controls/tree.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

namespace {

// Model role that holds a node's key, apart from the visible text, which may repeat between nodes.
constexpr int kKeyRole = Qt::UserRole + 1;

// Adds up one bit per modifier: Shift 1, Ctrl 2, Alt 4, so Ctrl with Alt gives 6.
int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) + (m & Qt::AltModifier ? 4 : 0);
}

int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TreeView::TreeView(tree* owner) : QTreeView(owner), owner_(owner)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging and dropping of nodes on; the drop itself never moves model rows, the table does.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt removes the dragged rows from the source after a move action; a copy action leaves the
    // model as it is.
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    setAutoScroll(false); // the tree scrolls itself in the edge bands
}

void TreeView::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The owner selects the node under the pointer before Qt handles the press, so a drag that
    // starts here finds it as the selected node.
    owner_->MouseDown(buttonOf(e->button()), shiftOf(e->modifiers()), p.x(), p.y());
    QTreeView::mousePressEvent(e);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && owner_->DblClick) owner_->DblClick();
}

void TreeView::dragEnterEvent(QDragEnterEvent* e)
{
    // Drags from other widgets are refused, because the drop takes its source from this view's own
    // selection.
    if (e->source() != this) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void TreeView::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->source() != this) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    // The base handler is not called; scrolling and highlighting during the drag are done by the
    // owner.
    owner_->OLEDragOver(p.x(), p.y());
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* e)
{
    owner_->setDropHighlight(QString());
    QTreeView::dragLeaveEvent(e);
}

void TreeView::dropEvent(QDropEvent* e)
{
    if (e->source() != this) {
        e->ignore();
        return;
    }
    // Both keys are taken now and copied into the delayed call, since the selection and the
    // highlight may change before it runs. The base handler is skipped so that the model does not
    // process the drop.
    const QString source = owner_->selectedKey();
    const QString target = owner_->keyAt(e->position().toPoint());
    owner_->setDropHighlight(QString());
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The drop dialog is modal: it opens once the drag has ended.
    QPointer<tree> t(owner_);
    QTimer::singleShot(0, owner_, [t, source, target] {
        if (t) t->dropNode(source, target);
    });
}

// ---------------------------------------------------------------------------------------------

tree::tree(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tree"));
    oleTree = new TreeView(this);
    oleTree->setObjectName(QStringLiteral("oleTree"));
    model_ = new QStandardItemModel(this);
    oleTree->setModel(model_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(oleTree);
    setFocusProxy(oleTree);

    // Twips per pixel of the screen the tree is made on.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots per inch is assumed.
    nTwipX = twipsPerPixel(screen ? qRound(screen->logicalDotsPerInchX()) : 96);
    nTwipY = twipsPerPixel(screen ? qRound(screen->logicalDotsPerInchY()) : 96);

    // The names are the values looked for in the cursor's Picture column; addNode finds the icon
    // by them.
    oleImages.insert(QStringLiteral("Home"), style()->standardIcon(QStyle::SP_DirHomeIcon));
    oleImages.insert(QStringLiteral("User"), style()->standardIcon(QStyle::SP_FileIcon));

    connect(oleTree, &QTreeView::clicked, this, [this](const QModelIndex& ix) {
        // NodeKey is updated before the Click callback, so the callback can already read the
        // clicked node from it.
        NodeClick(ix.data(kKeyRole).toString());
        if (Click) Click();
    });
    // Connected after setModel, because that call gives the view a new selection model.
    connect(oleTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                // The selected node is the current one, whether clicked or reached by the keyboard.
                const QString key = cur.data(kKeyRole).toString().trimmed();
                // When no node is current the key is empty: NodeKey keeps its last value, but the
                // signal still goes out with the empty key.
                if (!key.isEmpty()) NodeKey = key;
                emit nodeSelected(key);
            });
}

tree::~tree() = default;

bool tree::Select()
{
    // A hook replaces the example entirely, and its answer decides whether CreateTree goes on to
    // read rows.
    if (SelectHook) return SelectHook();
    // The example: seven rows in four levels.
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Character, 10));
    s.append(Field::make("Parent", FieldType::Character, 10));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Picture", FieldType::Character, 20));
    engine::Session& session = core::session();
    engine::Alias* a = session.createCursor(kExampleCursor, s);
    if (!a) return false;
    // Entry i - 1 is the parent of row i: rows 2, 3 and 5 hang under 1, row 4 under 2, rows 6 and
    // 7 under 4.
    static const char* const parents[] = {"", "1", "1", "2", "1", "4", "4"};
    QVector<QVector<Value>> rows;
    for (int i = 1; i <= 7; ++i)
        rows.append({Value::text(QString::number(i)), Value::text(QString::fromLatin1(parents[i - 1])),
                     Value::text(QString(9, QChar(u'0' + (i - 1)))),
                     Value::text(i == 3 ? QStringLiteral("User") : QStringLiteral("Home"))});
    if (!a->appendRows(rows)) return false;
    a->goTop();
    Alias = kExampleCursor;
    return true;
}

QString tree::valueText(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Integer:
        return QString::number(v.toInt());
    case Value::Kind::Number: {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return v.toString().trimmed();
    }
}

// Decides whether a row belongs to the top level: null, a numeric 0 or blank text. The character
// "0" is not empty here and names a parent.
bool tree::isEmptyParent(const Value& v) const
{
    if (v.isNull()) return true;
    if (v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Number) return v.toDouble() == 0;
    return v.toString().trimmed().isEmpty();
}

QString tree::keyOf(const Value& id) const
{
    return kKeyPrefix + valueText(id);
}

// Reverses keyOf, judging the type by the text and not by TypeId: after the prefix, 12 gives an
// integer, 2.5 a number, and other text stays text. The integer is tried first because a whole
// number would also parse as a double. A key without the prefix gives a default Value.
Value tree::idOfKey(const QString& key)
{
    const QString k = key.trimmed();
    if (!k.startsWith(kKeyPrefix)) return {};
    const QString rest = k.mid(kKeyPrefix.size());
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    if (ok) return Value::integer(n);
    const double d = rest.toDouble(&ok);
    if (ok) return Value::number(d);
    return Value::text(rest);
}

// Copies the cursor into rows_ and groups row numbers by parent text in children_, keeping cursor
// order within each group. Id and Parent are required; a cursor without Name or Picture is
// accepted and leaves those texts empty.
bool tree::loadRows()
{
    rows_.clear();
    children_.clear();
    ids_.clear();
    engine::Alias* a = core::session().alias(Alias.trimmed());
    if (!a) return false;
    const engine::Schema& s = a->schema();
    const int id = s.indexOf(QStringLiteral("Id"));
    const int parent = s.indexOf(QStringLiteral("Parent"));
    const int name = s.indexOf(QStringLiteral("Name"));
    const int picture = s.indexOf(QStringLiteral("Picture"));
    if (id < 0 || parent < 0) return false;
    const engine::FieldType t = s.at(id).type;
    TypeId = (t == engine::FieldType::Character || t == engine::FieldType::Varchar || t == engine::FieldType::Memo)
                 ? QStringLiteral("C")
                 : QStringLiteral("N");
    constexpr int kBlock = 500;
    // Reads until a block comes back short: 1200 rows arrive as 500, 500 and 200, while exactly
    // 1000 need a third, empty read.
    for (qint64 offset = 0;; offset += kBlock) {
        QVector<engine::Alias::RowView> block;
        if (!a->readOrdered(offset, kBlock, &block)) return false;
        for (const auto& rv : std::as_const(block)) {
            Row r;
            r.id = rv.values.value(id);
            r.parent = rv.values.value(parent);
            r.idText = valueText(r.id);
            r.parentText = isEmptyParent(r.parent) ? QString() : valueText(r.parent);
            r.name = name >= 0 ? rv.values.value(name).toString().trimmed() : QString();
            r.picture = picture >= 0 ? rv.values.value(picture).toString().trimmed() : QString();
            // The size before the append is the number this row is about to get, so this line must
            // stay ahead of the append.
            children_[r.parentText].append(int(rows_.size()));
            ids_.insert(r.idText);
            rows_.append(r);
        }
        if (block.size() < kBlock) break;
    }
    placed_ = QVector<bool>(rows_.size(), false);
    return true;
}

// Rebuilds the model from the cursor. The result is true even when Select or loadRows fails; the
// tree is then left empty.
bool tree::CreateTree(const Value& start)
{
    // Must come before the model is cleared: removing the highlight writes to an item that clear()
    // deletes. nodes_ is emptied along with the model because it holds pointers to those items.
    setDropHighlight(QString());
    model_->clear();
    nodes_.clear();
    rows_.clear();
    children_.clear();
    if (!Select()) return true;
    if (!loadRows()) return true;
    // With a start value its children become the top level and its own row is not drawn first: in
    // the example, start 2 puts node 4 at the top with 6 and 7 below. Rows outside that branch are
    // left out.
    if (!isEmptyParent(start)) {
        CreateBranch(start);
        return true;
    }
    CreateBranch(TypeId == QStringLiteral("C") ? Value::text(QString()) : Value::integer(0));
    placeLeftovers();
    return true;
}

// Adds the rows of one parent with their subtrees. A parent that has no node yet puts them at the
// top level, and rows already placed are skipped.
void tree::CreateBranch(const Value& parent)
{
    const QString p = isEmptyParent(parent) ? QString() : valueText(parent);
    QStandardItem* under = p.isEmpty() ? nullptr : nodes_.value(kKeyPrefix + p);
    for (int r : children_.value(p))
        if (!placed_.value(r)) addSubtree(r, under);
}

void tree::addNode(int r, QStandardItem* under)
{
    // Marked before the duplicate test, so that a skipped duplicate also counts as done;
    // placeLeftovers repeats a row until it is marked.
    placed_[r] = true;
    const Row& row = rows_.at(r);
    const QString key = kKeyPrefix + row.idText;
    if (nodes_.contains(key)) return; // a second row of the same Id
    // A row without a name gets a space for its text.
    auto* it = new QStandardItem(row.name.isEmpty() ? QStringLiteral(" ") : row.name);
    it->setData(key, kKeyRole);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QFont f = oleTree->font();
    f.setBold(true);
    it->setFont(f);
    if (PictureShow && !row.picture.isEmpty()) it->setIcon(oleImages.value(row.picture));
    if (under)
        under->appendRow(it);
    else
        model_->appendRow(it);
    // The model owns the item from here on; nodes_ keeps a plain pointer for lookup by key.
    nodes_.insert(key, it);
}

void tree::addSubtree(int r, QStandardItem* under)
{
    // Depth first without recursion: a deep or circular chain cannot overflow the stack.
    struct Step
    {
        int row;
        QStandardItem* under;
    };
    QVector<Step> stack{{r, under}};
    while (!stack.isEmpty()) {
        const Step s = stack.takeLast();
        // A row can be stacked twice when two rows share an Id, since both bring the same
        // children.
        if (placed_.value(s.row)) continue;
        addNode(s.row, s.under);
        // Looked up by key because addNode creates nothing for a duplicate Id; its children then
        // go under the node of the first such row.
        QStandardItem* node = nodes_.value(kKeyPrefix + rows_.at(s.row).idText);
        if (!node) continue;
        const QVector<int> kids = children_.value(rows_.at(s.row).idText);
        // Pushed in reverse, so that they are taken in cursor order: children 2, 3, 5 go in as 5,
        // 3, 2, and 2 is finished with its whole subtree before 3 starts.
        for (auto k = kids.crbegin(); k != kids.crend(); ++k)
            if (!placed_.value(*k)) stack.append({*k, node});
    }
}

void tree::placeLeftovers()
{
    // Rows whose parent does not exist go to the top level with their subtrees.
    for (int r = 0; r < rows_.size(); ++r)
        if (!placed_.at(r) && !ids_.contains(rows_.at(r).parentText)) addSubtree(r, nullptr);
    // What is left hangs on a circle of parents: the circle's first row in cursor order goes to
    // the top level, and the rest of the circle below it.
    QHash<QString, int> rowOfId;
    // Runs backwards so that the earliest row of a repeated Id is inserted last and wins.
    for (int r = int(rows_.size()) - 1; r >= 0; --r)
        rowOfId.insert(rows_.at(r).idText, r);
    for (int r = 0; r < rows_.size(); ++r) {
        if (placed_.at(r)) continue;
        // Climbs from the row through its parents until one repeats, which proves a circle, or
        // until there is no unplaced parent left. Take rows in the order 7 (parent 6), 5 (parent
        // 6), 6 (parent 5): the climb from 7 visits 6 and 5 and meets 6 again. Of the circle's
        // rows 5 comes first, so 5 goes to the top, 6 below it and 7 below 6.
        QSet<int> seen;
        int cur = r;
        bool circle = false;
        for (;;) {
            seen.insert(cur);
            const int up = rowOfId.value(rows_.at(cur).parentText, -1);
            if (up < 0 || placed_.at(up)) break;
            if (seen.contains(up)) {
                circle = true;
                cur = up;
                break;
            }
            cur = up;
        }
        int first = cur;
        if (circle) {
            // `cur` lies on the circle; take the circle's earliest row.
            int c = rowOfId.value(rows_.at(cur).parentText, -1);
            // Walks once round the circle back to `cur`; the guard limits the steps to the number
            // of rows.
            for (int guard = 0; c >= 0 && c != cur && guard < rows_.size(); ++guard) {
                first = qMin(first, c);
                c = rowOfId.value(rows_.at(c).parentText, -1);
            }
        }
        // `first` is not yet placed at this point, so each pass places at least one row and the
        // repeat below comes to an end.
        addSubtree(first, nullptr);
        if (!placed_.at(r)) --r; // the row hangs below another circle: look at it again
    }
}

// Remembers by key which nodes are open, so that the state outlives the items. A later save
// replaces an earlier one.
void tree::TreeExpandedSave()
{
    expandedTree_.clear();
    expandedOrder_.clear();
    for (const QString& key : nodeKeys()) {
        expandedTree_.insert(key, isExpanded(key));
        expandedOrder_.append(key);
    }
    // Tells a saved empty tree from nothing saved.
    expandedSaved_ = true;
}

// Applies the saved state once and then forgets it; a second call without a new save gives false.
bool tree::TreeExpandedLoad()
{
    if (!expandedSaved_) return false;
    QWidget* w = window();
    // The previous setting is put back at the end instead of plain true, so that a caller such as
    // RefreshTree, which has drawing switched off, keeps it off.
    const bool drawing = w->updatesEnabled();
    w->setUpdatesEnabled(false);
    // isHidden is true only for a view hidden explicitly, so one whose window is not on screen yet
    // is still shown again afterwards.
    const bool hidden = oleTree->isHidden();
    oleTree->hide();
    for (auto it = expandedTree_.constBegin(); it != expandedTree_.constEnd(); ++it)
        if (hasNode(it.key())) setExpanded(it.key(), it.value());
    if (!hidden) oleTree->show();
    w->setUpdatesEnabled(drawing);
    expandedTree_.clear();
    expandedOrder_.clear();
    expandedSaved_ = false;
    return true;
}

void tree::RefreshTree(const QString& key)
{
    QWidget* w = window();
    const bool drawing = w->updatesEnabled();
    w->setUpdatesEnabled(false);
    // The order matters: the open state is read before CreateTree deletes the items and applied
    // once the new ones exist. The 0 counts as an empty parent, so the whole table is drawn,
    // leftovers included.
    TreeExpandedSave();
    CreateTree(Value::integer(0));
    TreeExpandedLoad();
    // A node that is gone leaves the first node selected.
    if (!selectNode(key) && !nodes_.isEmpty()) selectNode(nodeKeys().constFirst());
    w->setUpdatesEnabled(drawing);
    // Hiding the view while the state is loaded can take the keyboard focus from it, so it is
    // given back here.
    oleTree->setFocus(Qt::OtherFocusReason);
}

void tree::NodeClick(const QString& key)
{
    NodeKey = key.trimmed();
}

void tree::MouseDown(int button, int shift, int x, int y)
{
    Q_UNUSED(shift);
    // Recorded for each button, though just the left one selects. A left press on empty space
    // leaves the selection alone.
    CodeMouseDown = button;
    if (button != 1) return;
    const QString key = keyAt(QPoint(x, y));
    if (!key.isEmpty()) selectNode(key);
}

void tree::OLEDragOver(int x, int y)
{
    QScrollBar* bar = oleTree->verticalScrollBar();
    const int height = oleTree->viewport()->height();
    // Scrolls one step while the pointer is within DeltaScroll pixels of an edge: with a band of
    // 20 and a height of 300, y from 0 to 20 goes up and from 280 to 300 down. Where the bands
    // overlap in a low view, up wins.
    if (y >= 0 && y <= DeltaScroll)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (height - y >= 0 && height - y <= DeltaScroll)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Looked up after the scroll, so the highlight falls on the node now under the pointer.
    setDropHighlight(keyAt(QPoint(x, y)));
}

void tree::OLEDragDrop()
{
    const QString source = selectedKey();
    // The target is the node last highlighted by OLEDragOver, and must be read before the
    // highlight is cleared.
    const QString target = highlight_;
    setDropHighlight(QString());
    dropNode(source, target);
}

// Checks the pair of nodes, opens the drop form and redraws the tree. False means the form was not
// opened; true says nothing about what the user did in it. Dropping a node on itself ends without
// a message.
bool tree::dropNode(const QString& sourceKey, const QString& targetKey)
{
    const QString source = sourceKey.trimmed();
    const QString target = targetKey.trimmed();
    core::UserInterface& u = core::ui();
    if (source.isEmpty() || !hasNode(source)) {
        u.message(kNoSource, kDropTitle, core::Icon::Exclamation);
        return false;
    }
    if (target.isEmpty() || !hasNode(target)) {
        u.message(kNoTarget, kDropTitle, core::Icon::Exclamation);
        return false;
    }
    if (source == target) return false;
    // Climbs from the target to the top level; meeting the source means it would end up inside its
    // own subtree. In the example, 2 onto 6 is refused because the climb goes 6, 4, 2.
    for (QString up = parentKey(target); !up.isEmpty(); up = parentKey(up)) {
        if (up == source) {
            u.message(kIntoItself, kDropTitle, core::Icon::Exclamation);
            return false;
        }
    }
    const auto idArg = [](const QString& key) {
        const Value id = idOfKey(key);
        if (id.kind() == Value::Kind::Integer) return QVariant(qlonglong(id.toInt()));
        if (id.kind() == Value::Kind::Number) return QVariant(id.toDouble());
        return QVariant(id.toString());
    };
    // The form receives its arguments by position: source Id and text, target Id and text, then
    // the table name. The tree is rebuilt after the call with the source selected again.
    openForm(kDropForm, {idArg(source), nodeText(source), idArg(target), nodeText(target), NameTableSource});
    RefreshTree(source);
    return true;
}

bool tree::hasNode(const QString& key) const
{
    return nodes_.contains(key.trimmed());
}

QString tree::nodeText(const QString& key) const
{
    QStandardItem* it = item(key.trimmed());
    return it ? it->text() : QString();
}

QString tree::parentKey(const QString& key) const
{
    QStandardItem* it = item(key.trimmed());
    // A top-level item has no parent item, so the result is empty, which ends the climb in
    // dropNode.
    QStandardItem* p = it ? it->parent() : nullptr;
    return p ? p->data(kKeyRole).toString() : QString();
}

QStringList tree::childKeys(const QString& key) const
{
    QStringList out;
    // An empty key stands for the top level; an unknown one gives an empty list.
    QStandardItem* it = key.trimmed().isEmpty() ? model_->invisibleRootItem() : item(key.trimmed());
    if (!it) return out;
    for (int i = 0; i < it->rowCount(); ++i)
        out << it->child(i)->data(kKeyRole).toString();
    return out;
}

// Lists the keys from top to bottom as in a fully opened tree, each parent before its children: 1,
// 2, 4, 6, 7, 3, 5 for the example. RefreshTree relies on the first entry being the top node.
QStringList tree::nodeKeys() const
{
    QStringList out;
    QVector<QStandardItem*> stack{model_->invisibleRootItem()};
    while (!stack.isEmpty()) {
        QStandardItem* it = stack.takeLast();
        if (it != model_->invisibleRootItem()) out << it->data(kKeyRole).toString();
        for (int i = it->rowCount() - 1; i >= 0; --i)
            stack.append(it->child(i));
    }
    return out;
}

bool tree::isBold(const QString& key) const
{
    QStandardItem* it = item(key.trimmed());
    return it && it->font().bold();
}

bool tree::isExpanded(const QString& key) const
{
    QStandardItem* it = item(key.trimmed());
    return it && oleTree->isExpanded(it->index());
}

void tree::setExpanded(const QString& key, bool open)
{
    if (QStandardItem* it = item(key.trimmed())) oleTree->setExpanded(it->index(), open);
}

void tree::expandAll(bool open)
{
    if (open)
        oleTree->expandAll();
    else
        oleTree->collapseAll();
}

QString tree::selectedKey() const
{
    const QModelIndex ix = oleTree->currentIndex();
    // The current index may exist without being selected, and such a node does not count.
    if (!ix.isValid() || !oleTree->selectionModel()->isSelected(ix)) return QString();
    return ix.data(kKeyRole).toString();
}

bool tree::selectNode(const QString& key)
{
    QStandardItem* it = item(key.trimmed());
    if (!it) return false;
    oleTree->setCurrentIndex(it->index());
    oleTree->scrollTo(it->index());
    // Set here as well because currentChanged is not sent when the node was already the current
    // one.
    NodeKey = key.trimmed();
    return true;
}

void tree::setDropHighlight(const QString& key)
{
    // Called on each drag movement, so an unchanged key returns before any item is touched.
    if (key == highlight_) return;
    // An empty value removes the node's own background and brings back the default.
    if (QStandardItem* old = item(highlight_)) old->setData(QVariant(), Qt::BackgroundRole);
    // A key without a node leaves nothing highlighted, which is how the empty key clears the mark.
    highlight_ = hasNode(key) ? key.trimmed() : QString();
    if (QStandardItem* now = item(highlight_))
        now->setData(oleTree->palette().color(QPalette::Highlight).lighter(160), Qt::BackgroundRole);
}

// The point is in viewport coordinates, as mouse and drag events deliver it; empty space gives an
// empty key.
QString tree::keyAt(const QPoint& p) const
{
    const QModelIndex ix = oleTree->indexAt(p);
    return ix.isValid() ? ix.data(kKeyRole).toString() : QString();
}

QRect tree::nodeRect(const QString& key) const
{
    QStandardItem* it = item(key.trimmed());
    // An unknown key gives an empty rectangle, and so does a node inside a collapsed branch.
    return it ? oleTree->visualRect(it->index()) : QRect();
}

} // namespace ui

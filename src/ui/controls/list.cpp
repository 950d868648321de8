/*
 * A keyed item list built on one model that an icon view and a detail view share, so rows, checks
 * and selection survive a change of view. Outside callers count items, headers and pictures from
 * 1, while the model counts from 0; the shift by one is made at the edge of `ListView`. Its
 * setters apply to the widgets at once, and those that touch sorting reorder the rows, so an
 * item's index may change while its key does not. `list` adds the four view buttons and the arrow
 * pictures, and turns header clicks into sort settings. Its `Init` binds the pictures before it
 * sets the view and the headers, which read them.
 */
#include "ui/controls/list.h"

#include "core/UserInterface.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui {

namespace {

// Both picture indexes stay on the item in column 0, so a change of view can swap pictures without
// adding the items again. Header items use the key role too.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kLargeRole = Qt::UserRole + 2;
constexpr int kSmallRole = Qt::UserRole + 3;
constexpr int kShownCheckRole = Qt::UserRole + 4; // the check state last reported

// Codes other than 1 and 2 fall back to left, so an unknown value still gives a usable header.
Qt::Alignment alignmentOf(int a)
{
    switch (a) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The sort arrows of the header pictures.
QIcon arrow(bool up)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    // Pixmap y grows downwards: the up arrow has its base at y = 11 and its tip at y = 5, the down
    // arrow the reverse.
    const QPolygonF tri = up ? QPolygonF({QPointF(3, 11), QPointF(13, 11), QPointF(8, 5)})
                             : QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)});
    p.drawPolygon(tri);
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------------------------------------

int ImageList::add(const QString& key, const QIcon& icon)
{
    images_.append({key, icon});
    // The size after the append is the 1-based index of the new picture. Index 0 stays free to
    // mean "no picture".
    return int(images_.size());
}

// Case is ignored, and with a repeated key the first picture added wins.
int ImageList::indexOf(const QString& key) const
{
    for (int i = 0; i < images_.size(); ++i)
        if (images_.at(i).first.compare(key, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

QIcon ImageList::picture(int index) const
{
    return index >= 1 && index <= images_.size() ? images_.at(index - 1).second : QIcon();
}

QString ImageList::key(int index) const
{
    return index >= 1 && index <= images_.size() ? images_.at(index - 1).first : QString();
}

// ---------------------------------------------------------------------------------------------

ListView::ListView(QWidget* parent)
    : QWidget(parent), model_(new QStandardItemModel(this)), stack_(new QStackedWidget(this)),
      icons_(new QListView(stack_)), details_(new QTreeView(stack_))
{
    icons_->setObjectName(QStringLiteral("lvwIcons"));
    details_->setObjectName(QStringLiteral("lvwDetails"));
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(details_)}) {
        v->setModel(model_);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Setting the model gave each view a selection model of its own. Here the detail view
        // takes over that of the icon view, which comes first in the loop and so already has it;
        // what is selected in one view is then selected in the other.
        v->setSelectionModel(icons_->selectionModel());
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& ix) { emit itemClicked(ix.row() + 1); });
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& ix) { emit itemDoubleClicked(ix.row() + 1); });
    }
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    // The header emits `sectionClicked` for clickable sections, and sorting by header depends on
    // that signal. Qt's own sort indicator stays off because the direction is shown by a picture
    // from `ColumnHeaderIcons`.
    details_->header()->setSectionsClickable(true);
    details_->header()->setSortIndicatorShown(false);
    details_->header()->setStretchLastSection(false);
    connect(details_->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit columnClicked(section + 1); });
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        // Only a change of the check mark is reported, not one of the text or picture.
        if (!checkboxes_ || it->column() != 0) return;
        const int state = int(it->checkState());
        // A new item has no reported state, which reads as 0, the same as unchecked; so its first
        // report comes when it is ticked.
        if (it->data(kShownCheckRole).toInt() == state) return;
        // Storing the state raises `itemChanged` again from inside this handler. The nested call
        // finds the stored state equal and returns, so one tick gives one `itemChecked`.
        it->setData(state, kShownCheckRole);
        emit itemChecked(it->row() + 1);
    });
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    stack_->addWidget(icons_);
    stack_->addWidget(details_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(stack_);
    setFocusProxy(icons_);
    setView(0);
}

QWidget* ListView::currentView() const
{
    return stack_->currentWidget();
}

// Out-of-range values are clamped, so 7 gives the detail view. Views 0 to 2 are three layouts of
// the same icon widget; 3 switches the stack to the tree. Call it again after binding other image
// lists, since it reads their sizes and refreshes the item pictures.
void ListView::setView(int view)
{
    view_ = qBound(0, view, 3);
    switch (view_) {
    case 0:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setIconSize(Icons ? Icons->ImageSize : QSize(32, 32));
        // A fixed cell lines the large icons up; the empty size in the next two cases turns the
        // grid off, so items take their own size.
        icons_->setGridSize(QSize(96, 72));
        break;
    case 1:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setIconSize(SmallIcons ? SmallIcons->ImageSize : QSize(16, 16));
        icons_->setGridSize(QSize());
        break;
    case 2:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setIconSize(SmallIcons ? SmallIcons->ImageSize : QSize(16, 16));
        icons_->setGridSize(QSize());
        break;
    default:
        details_->setIconSize(SmallIcons ? SmallIcons->ImageSize : QSize(16, 16));
        break;
    }
    icons_->setWrapping(view_ != 3);
    icons_->setWordWrap(labelWrap_);
    stack_->setCurrentWidget(view_ == 3 ? static_cast<QWidget*>(details_) : icons_);
    // Focus given to the whole control must land in the view on show, not in the hidden one.
    setFocusProxy(currentView());
    applyPictures();
}

void ListView::setCheckboxes(bool on)
{
    checkboxes_ = on;
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStandardItem* it = model_->item(r, 0);
        it->setCheckable(on);
        // Ticks already present are kept; an item without a check state gets one, as the views
        // draw a box when that role holds a value.
        if (on && !it->data(Qt::CheckStateRole).isValid()) it->setCheckState(Qt::Unchecked);
    }
}

void ListView::setFullRowSelect(bool on)
{
    fullRow_ = on;
    details_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void ListView::setHideColumnHeaders(bool on)
{
    hideHeaders_ = on;
    details_->setHeaderHidden(on);
}

void ListView::setLabelWrap(bool on)
{
    labelWrap_ = on;
    icons_->setWordWrap(on);
}

// The mode goes to both views because they share one selection, which must follow the same rule
// whichever view is on show.
void ListView::setMultiSelect(bool on)
{
    multi_ = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    icons_->setSelectionMode(mode);
    details_->setSelectionMode(mode);
}

// Turning sorting off leaves the rows as they stand; the order in which they were added is not
// restored.
void ListView::setSorted(bool on)
{
    sorted_ = on;
    sortItems();
}

void ListView::setSortOrder(int order)
{
    sortOrder_ = order == 1 ? 1 : 0;
    sortItems();
}

void ListView::setSortKey(int key)
{
    // Only the lower bound is checked here, because columns can still come and go; `sortItems`
    // applies the upper bound when it sorts.
    sortKey_ = qMax(0, key);
    sortItems();
}

// Does nothing while sorting is off or the list is empty. A key past the last column uses the last
// one: key 3 with two columns sorts by column 1. Cells are compared as text, so "10" comes before
// "9" in ascending order.
void ListView::sortItems()
{
    if (!sorted_ || model_->rowCount() == 0) return;
    model_->sort(qMin(sortKey_, qMax(0, model_->columnCount() - 1)),
                 sortOrder_ == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int ListView::addColumnHeader(const QString& key, const QString& text, int width, int alignment, int icon)
{
    ColumnHeader h;
    h.Key = key;
    h.Text = text;
    h.Width = width;
    h.Alignment = alignment;
    h.Icon = icon;
    // Taken before the append, so it is the 0-based model column of this header: the third header
    // gets 2 and the method returns 3.
    h.SubItemIndex = int(headers_.size());
    headers_.append(h);
    // The column count is only ever raised here, since items with more sub-items than there are
    // headers may have widened the model already.
    if (model_->columnCount() < headers_.size()) model_->setColumnCount(int(headers_.size()));
    applyHeaders();
    return int(headers_.size());
}

void ListView::clearColumnHeaders()
{
    headers_.clear();
    // Column 0 holds the item texts and keys, so it stays while there are rows; the sub-item
    // columns go with their headers.
    model_->setColumnCount(model_->rowCount() > 0 ? 1 : 0);
    applyHeaders();
}

ColumnHeader ListView::columnHeader(int index) const
{
    return index >= 1 && index <= headers_.size() ? headers_.at(index - 1) : ColumnHeader();
}

void ListView::setColumnHeaderIcon(int index, int icon)
{
    if (index < 1 || index > headers_.size()) return;
    headers_[index - 1].Icon = icon;
    applyHeaders();
}

int ListView::columnWidth(int index) const
{
    // Reads the width now on screen, which can differ from the `Width` stored in the header once
    // the user drags a section.
    return details_->columnWidth(index - 1);
}

// Rebuilds every header item from `headers_`, the master copy. The model owns the new items and
// deletes those they replace.
void ListView::applyHeaders()
{
    for (int i = 0; i < headers_.size(); ++i) {
        const ColumnHeader& h = headers_.at(i);
        auto* it = new QStandardItem(h.Text);
        it->setData(h.Key, kKeyRole);
        it->setTextAlignment(alignmentOf(h.Alignment));
        if (ColumnHeaderIcons && h.Icon > 0) it->setIcon(ColumnHeaderIcons->picture(h.Icon));
        model_->setHorizontalHeaderItem(i, it);
        details_->setColumnWidth(i, h.Width);
    }
}

int ListView::addItem(const QString& key, const QString& text, int icon, int smallIcon, const QStringList& subItems)
{
    QList<QStandardItem*> row;
    auto* it = new QStandardItem(text);
    // The data is set before the item joins the model, so none of it raises `itemChanged`.
    it->setData(key, kKeyRole);
    it->setData(icon, kLargeRole);
    it->setData(smallIcon, kSmallRole);
    it->setEditable(false);
    if (checkboxes_) {
        it->setCheckable(true);
        it->setCheckState(Qt::Unchecked);
    }
    row << it;
    for (const QString& s : subItems) {
        auto* sub = new QStandardItem(s);
        sub->setEditable(false);
        row << sub;
    }
    if (model_->columnCount() < row.size()) model_->setColumnCount(int(row.size()));
    model_->appendRow(row);
    applyPictures();
    sortItems();
    // Sorting may have moved the new row, so its index is looked up by key: adding "a" to a sorted
    // list holding "b" returns 1, not 2. If the key is already in use, the first row with it is
    // returned.
    return indexOfKey(key);
}

void ListView::clearItems()
{
    model_->removeRows(0, model_->rowCount());
}

int ListView::itemCount() const
{
    return model_->rowCount();
}

QString ListView::itemKey(int index) const
{
    // An index of 0 or past the end yields a null item, hence the empty result; the text and check
    // lookups below work the same way.
    QStandardItem* it = model_->item(index - 1, 0);
    return it ? it->data(kKeyRole).toString() : QString();
}

QString ListView::itemText(int index) const
{
    QStandardItem* it = model_->item(index - 1, 0);
    return it ? it->text() : QString();
}

// `addItem` gives each row an item in column 0 and `clearColumnHeaders` keeps that column while
// rows exist, so the item is used without a null test. The search is linear and case-sensitive,
// unlike that of `ImageList`.
int ListView::indexOfKey(const QString& key) const
{
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->item(r, 0)->data(kKeyRole).toString() == key) return r + 1;
    return 0;
}

bool ListView::isChecked(int index) const
{
    QStandardItem* it = model_->item(index - 1, 0);
    return it && it->checkState() == Qt::Checked;
}

QVector<int> ListView::selectedItems() const
{
    QVector<int> out;
    for (const QModelIndex& ix : icons_->selectionModel()->selectedRows())
        out.append(ix.row() + 1);
    // The selection model reports rows in the order of its ranges, not from top to bottom.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList ListView::shownTexts() const
{
    QStringList out;
    for (int r = 0; r < model_->rowCount(); ++r)
        out << model_->item(r, 0)->text();
    return out;
}

void ListView::Refresh()
{
    sortItems();
    currentView()->update();
}

// Gives each item the picture for the current view: the large index in view 0, the small one
// otherwise. Without a bound image list, or with index 0, the item loses its picture.
void ListView::applyPictures()
{
    const bool large = view_ == 0;
    const ImageList* images = large ? Icons : SmallIcons;
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStandardItem* it = model_->item(r, 0);
        const int index = it->data(large ? kLargeRole : kSmallRole).toInt();
        it->setIcon(images ? images->picture(index) : QIcon());
    }
}

// ---------------------------------------------------------------------------------------------

list::list(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("List"));
    oleListView = new ListView(this);
    oleListView->setObjectName(QStringLiteral("oleListView"));
    opgView = new QWidget(this);
    opgView->setObjectName(QStringLiteral("opgView"));
    viewGroup_ = new QButtonGroup(opgView);
    viewGroup_->setExclusive(true);
    auto* buttons = new QHBoxLayout(opgView);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    const struct
    {
        QString tip;
        QStyle::StandardPixmap picture;
    } views[] = {{kTipIcons, QStyle::SP_FileDialogContentsView},
                 {kTipSmallIcons, QStyle::SP_FileDialogInfoView},
                 {kTipList, QStyle::SP_FileDialogListView},
                 {kTipDetails, QStyle::SP_FileDialogDetailedView}};
    int n = 1;
    for (const auto& v : views) {
        auto* b = new QToolButton(opgView);
        b->setObjectName(QStringLiteral("Option%1").arg(n));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(v.picture));
        b->setToolTip(v.tip);
        // The group id equals the switch value 1..4, which `setOpgViewValue` turns into view 0..3;
        // the order of `views` must therefore follow the view numbers.
        viewGroup_->addButton(b, n);
        buttons->addWidget(b);
        ++n;
    }
    buttons->addStretch(1);
    viewGroup_->button(1)->setChecked(true);
    // `idClicked` comes from a click and not from `setChecked`, so `setOpgViewValue` can check the
    // button without calling itself again.
    connect(viewGroup_, &QButtonGroup::idClicked, this, [this](int id) { setOpgViewValue(id); });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(opgView);
    box->addWidget(oleListView, 1);

    connect(oleListView, &ListView::itemClicked, this, [this](int i) {
        ItemClick(i);
        if (Click) Click();
    });
    connect(oleListView, &ListView::itemDoubleClicked, this, [this](int) {
        if (DblClick) DblClick();
    });
    connect(oleListView, &ListView::columnClicked, this, [this](int i) { ColumnClick(i); });
    connect(oleListView, &ListView::itemChecked, this, [this](int i) {
        if (ItemCheck) ItemCheck(i);
    });
    // Runs while the object is still being built: an override in a derived class is not reached,
    // and the hooks are still empty. A window that sets `CreateListFileHook` afterwards has to
    // start the fill itself, through `Init` or `CreateListFile`.
    Init();
}

// The lists are emptied first so that a second `Init` gives the pictures the same indexes again.
void list::fillPictures()
{
    // A generic document picture under "other" in both sizes, and the two sort arrows.
    oleImageList1.clear();
    oleImageList2.clear();
    oleImageList3.clear();
    const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
    oleImageList1.add(QStringLiteral("other"), file);
    oleImageList2.add(QStringLiteral("other"), file);
    // The order matters: the arrows must land on indexes 1 and 2, the values of `kIconAscending`
    // and `kIconDescending`.
    oleImageList3.add(QStringLiteral("ascending"), arrow(true));
    oleImageList3.add(QStringLiteral("descending"), arrow(false));
}

void list::Init()
{
    // The hook replaces the whole set-up, including the binding of the image lists and the call of
    // `CreateListFile`.
    if (InitHook) {
        InitHook();
        return;
    }
    fillPictures();
    ListView* v = oleListView;
    v->Icons = &oleImageList1;
    v->SmallIcons = &oleImageList2;
    v->ColumnHeaderIcons = &oleImageList3;
    v->setCheckboxes(false);
    v->setView(0);
    v->setFullRowSelect(true);
    v->setGridlines(true);
    v->setHideColumnHeaders(false);
    v->setLabelWrap(true);
    v->setLabelEdit(0);
    v->setMultiSelect(true);
    v->setSorted(true);
    v->setSortOrder(0);
    v->setSortKey(0);
    // Headers are cleared so that a repeated `Init` does not add a second "Name". Items are not
    // removed here.
    v->clearColumnHeaders();
    // The column leaves 20 pixels of the list's width free, so 300 gives 280; a list narrower than
    // 20 gives 0 rather than a negative width.
    v->addColumnHeader(kNameHeader, kNameHeader, qMax(0, v->width() - 20), 0, kIconAscending);
    v->setSortKey(0);
    // The sort column shows the picture of its direction: ascending at the start.
    v->setColumnHeaderIcon(v->SortKey() + 1, kIconAscending);
    // The view was set directly on `oleListView`, so the switch's value and button are brought
    // into line by hand.
    viewValue_ = 1;
    if (viewGroup_->button(1)) viewGroup_->button(1)->setChecked(true);
    CreateListFile();
}

void list::CreateListFile()
{
    if (CreateListFileHook) CreateListFileHook();
}

void list::setOpgViewValue(int value)
{
    // Other values are ignored and the current view stays, whereas `ListView::setView` would clamp
    // them.
    if (value < 1 || value > 4) return;
    viewValue_ = value;
    if (QAbstractButton* b = viewGroup_->button(value)) b->setChecked(true);
    oleListView->setView(value - 1);
}

QToolButton* list::viewButton(int value) const
{
    return qobject_cast<QToolButton*>(viewGroup_->button(value));
}

void list::ItemClick(int index)
{
    if (ShowTips && index >= 1) core::ui().notice(oleListView->itemText(index));
}

// A click on the sort column turns the direction round; a click on another starts ascending there
// and moves the arrow.
void list::ColumnClick(int headerIndex)
{
    ListView* v = oleListView;
    if (headerIndex < 1 || headerIndex > v->columnHeaderCount()) return;
    if (headerIndex == v->SortKey() + 1) {
        v->setSortOrder(v->SortOrder() == 0 ? 1 : 0);
        v->setColumnHeaderIcon(headerIndex, v->SortOrder() == 0 ? kIconAscending : kIconDescending);
    } else {
        v->setSortOrder(0);
        // `SortKey` still names the old column here, so its arrow must go before `setSortKey`
        // runs. With key 0 and a click on header 3, header 1 loses its picture, header 3 gets the
        // ascending arrow and the key becomes 2.
        v->setColumnHeaderIcon(v->SortKey() + 1, 0);
        v->setColumnHeaderIcon(headerIndex, kIconAscending);
        v->setSortKey(v->columnHeader(headerIndex).SubItemIndex);
    }
    v->Refresh();
}

} // namespace ui

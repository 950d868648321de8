#pragma once
// The list of keyed items in four views (large icons, small icons, list, detail with column
// headers) chosen by a four-button switch, sorted by a column that a header click picks or
// turns round. The window that places it fills the items in the hook `CreateListFile`.
#include <QIcon>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace ui {

// Pictures by 1-based index and by key, all of one size.
class ImageList
{
  public:
    explicit ImageList(QSize size = QSize(16, 16)) : ImageSize(size) {}
    QSize ImageSize;
    int add(const QString& key, const QIcon& icon); // the new picture's index
    int indexOf(const QString& key) const;          // 0 when none
    QIcon picture(int index) const;                 // empty for 0 or out of range
    QString key(int index) const;
    int count() const { return int(images_.size()); }
    void clear() { images_.clear(); }

  private:
    QVector<QPair<QString, QIcon>> images_;
};

// One column header of the detail view.
struct ColumnHeader
{
    QString Key;
    QString Text;
    int Width = 100;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    int Icon = 0;      // index into the header pictures; 0 none
    int SubItemIndex = 0;
};

// The list control: items with a key, a text and a large and a small picture, shown in one of
// four views over one model.
class ListView : public QWidget
{
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr);

    // Image-list bindings (not owned).
    ImageList* Icons = nullptr;
    ImageList* SmallIcons = nullptr;
    ImageList* ColumnHeaderIcons = nullptr;

    // Settings; each setter applies at once.
    int View() const { return view_; }
    void setView(int view); // 0 icons, 1 small icons, 2 list, 3 detail
    bool Checkboxes() const { return checkboxes_; }
    void setCheckboxes(bool on);
    bool FullRowSelect() const { return fullRow_; }
    void setFullRowSelect(bool on);
    bool Gridlines() const { return gridlines_; }
    void setGridlines(bool on) { gridlines_ = on; }
    bool HideColumnHeaders() const { return hideHeaders_; }
    void setHideColumnHeaders(bool on);
    bool LabelWrap() const { return labelWrap_; }
    void setLabelWrap(bool on);
    int LabelEdit() const { return labelEdit_; }
    void setLabelEdit(int mode) { labelEdit_ = mode; }
    bool MultiSelect() const { return multi_; }
    void setMultiSelect(bool on);
    bool Sorted() const { return sorted_; }
    void setSorted(bool on);
    int SortOrder() const { return sortOrder_; } // 0 ascending, 1 descending
    void setSortOrder(int order);
    int SortKey() const { return sortKey_; } // 0-based column
    void setSortKey(int key);

    // Column headers, 1-based.
    int addColumnHeader(const QString& key, const QString& text, int width, int alignment = 0, int icon = 0);
    void clearColumnHeaders();
    int columnHeaderCount() const { return int(headers_.size()); }
    ColumnHeader columnHeader(int index) const;
    void setColumnHeaderIcon(int index, int icon);
    int columnWidth(int index) const;

    // Items, 1-based; `subItems` fill the further columns of the detail view.
    int addItem(const QString& key, const QString& text, int icon = 0, int smallIcon = 0,
                const QStringList& subItems = {});
    void clearItems();
    int itemCount() const;
    QString itemKey(int index) const;
    QString itemText(int index) const;
    int indexOfKey(const QString& key) const;
    bool isChecked(int index) const;
    // The 1-based indexes of the selected items, in the shown order.
    QVector<int> selectedItems() const;
    // Items in the order the current view shows them.
    QStringList shownTexts() const;
    void Refresh();

    QListView* iconView() const { return icons_; }
    QTreeView* detailView() const { return details_; }
    QWidget* currentView() const;

  signals:
    void itemClicked(int index);
    void itemDoubleClicked(int index);
    void columnClicked(int index);
    void itemChecked(int index);

  private:
    void applyPictures();
    void applyHeaders();
    void sortItems();

    QStandardItemModel* model_;
    QStackedWidget* stack_;
    QListView* icons_;
    QTreeView* details_;
    QVector<ColumnHeader> headers_;
    int view_ = 0;
    bool checkboxes_ = false;
    bool fullRow_ = true;
    bool gridlines_ = false;
    bool hideHeaders_ = false;
    bool labelWrap_ = true;
    int labelEdit_ = 0;
    bool multi_ = false;
    bool sorted_ = false;
    int sortOrder_ = 0;
    int sortKey_ = 0;
};

class list : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kTipIcons = QStringLiteral("Sets the View of the ListView to Icon.");
    static inline const QString kTipSmallIcons = QStringLiteral("Sets the View of the ListView to Small Icons.");
    static inline const QString kTipList = QStringLiteral("Sets the View of the ListView to List.");
    static inline const QString kTipDetails = QStringLiteral("Sets the View of the ListView to Detail/Report.");
    static inline const QString kNameHeader = QStringLiteral("Name");
    // The header pictures: 1 ascending, 2 descending.
    static constexpr int kIconAscending = 1;
    static constexpr int kIconDescending = 2;

    explicit list(QWidget* parent = nullptr);

    ListView* oleListView = nullptr;
    ImageList oleImageList1{QSize(32, 32)};
    ImageList oleImageList2{QSize(16, 16)};
    ImageList oleImageList3{QSize(16, 16)};
    QWidget* opgView = nullptr;

    // Whether a click on an item shows its text as a transient note.
    bool ShowTips = true;

    // Hooks the window fills: the items, a replacement set-up, and the clicks.
    std::function<void()> CreateListFileHook;
    std::function<void()> InitHook;
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(int)> ItemCheck;

    // The set-up: pictures, settings, the one header "Name", then the fill.
    virtual void Init();
    // Adds the items; the window's hook, else none (the list stays empty).
    virtual void CreateListFile();

    // The view switch's value 1..4; the list's view becomes the value minus 1.
    int opgViewValue() const { return viewValue_; }
    void setOpgViewValue(int value);
    QToolButton* viewButton(int value) const;

    void ItemClick(int index);
    void ColumnClick(int headerIndex);

  private:
    void fillPictures();

    QButtonGroup* viewGroup_ = nullptr;
    int viewValue_ = 1;
};

} // namespace ui

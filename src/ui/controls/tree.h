#pragma once
// The tree of a parent-child table: the rows that the hook `Select` leaves in a cursor become
// keyed nodes ("U" + Id), rebuilt whole by `CreateTree` and kept open or closed by key across a
// rebuild. A node dragged onto another is checked and handed to the form `TreeDragDrop`, which
// moves the row in the table; the tree is then rebuilt from the table.
//
// The build never loops: a row is placed once, rows whose parent chain runs in a circle are
// placed at the top level (the circle broken at its first row in cursor order), and rows whose
// parent does not exist are placed at the top level instead of vanishing.
#include "engine/Value.h"

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QVector>
#include <QWidget>
#include <functional>

class QStandardItem;
class QStandardItemModel;

namespace ui {

class tree;

// The tree control itself: a QTreeView whose mouse presses and drag events go to its `tree`.
class TreeView : public QTreeView
{
    Q_OBJECT
  public:
    explicit TreeView(tree* owner);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    tree* owner_;
};

class tree : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kKeyPrefix = QStringLiteral("U");
    static inline const QString kDropTitle = QStringLiteral("Перемещение");
    static inline const QString kNoSource = QStringLiteral("Вы не выбрали узел, который хотите переместить");
    static inline const QString kNoTarget = QStringLiteral("Вы не указали узел, куда хотите переместить");
    static inline const QString kIntoItself = QStringLiteral("Недопустимо перемещать элемент внутрь самого себя!");
    static inline const QString kDropForm = QStringLiteral("TreeDragDrop");
    static inline const QString kExampleCursor = QStringLiteral("Example");

    explicit tree(QWidget* parent = nullptr);
    ~tree() override;

    // Members: the tree control and the node pictures by name.
    TreeView* oleTree = nullptr;
    QMap<QString, QIcon> oleImages;

    // Properties.
    int CodeMouseDown = 0;
    QString NodeKey;
    QString Alias;
    QString NameTableSource;
    QString TypeId;
    bool PictureShow = true;
    int nTwipX = 15;
    int nTwipY = 15;
    int DeltaScroll = 10;
    QString Example;
    QString NameTable;

    // Hooks the window fills: the rows (false builds no nodes), and the clicks.
    std::function<bool()> SelectHook;
    std::function<void()> DblClick;
    std::function<void()> Click;

    // Fills the tree cursor and sets `Alias`; without a hook, the example cursor of seven rows.
    virtual bool Select();
    // Rebuilds every node from the cursor; `start` empty (or 0) builds the whole tree.
    bool CreateTree(const engine::Value& start = engine::Value::integer(0));
    // Adds the nodes of the rows under `parent`, each followed by its own subtree.
    void CreateBranch(const engine::Value& parent);
    // The open state of every node by key, and its restoring after a rebuild.
    void TreeExpandedSave();
    bool TreeExpandedLoad();
    bool hasSavedExpansion() const { return expandedSaved_; }
    // Rebuilds keeping the open branches, selects the node and focuses the tree.
    void RefreshTree(const QString& key);

    // Events of the tree control; x and y in pixels from the top-left corner of its viewport.
    void NodeClick(const QString& key);
    void MouseDown(int button, int shift, int x, int y);
    void OLEDragOver(int x, int y);
    void OLEDragDrop();
    // The drop between two nodes as the control reports it: checks, the drop dialog, the rebuild.
    // An empty key stands for no node. False when the drop was refused or ended.
    bool dropNode(const QString& sourceKey, const QString& targetKey);

    // Nodes by key.
    QString keyOf(const engine::Value& id) const;
    static engine::Value idOfKey(const QString& key);
    bool hasNode(const QString& key) const;
    QString nodeText(const QString& key) const;
    QString parentKey(const QString& key) const;   // empty for a top-level node
    QStringList childKeys(const QString& key) const; // empty key: the top-level nodes
    QStringList nodeKeys() const;                  // every node, in the tree's order
    int nodeCount() const { return nodes_.size(); }
    bool isBold(const QString& key) const;
    bool isExpanded(const QString& key) const;
    void setExpanded(const QString& key, bool open);
    void expandAll(bool open);
    // The selected node's key; empty when none.
    QString selectedKey() const;
    bool selectNode(const QString& key);
    QString dropHighlight() const { return highlight_; }
    void setDropHighlight(const QString& key);
    // The key of the node at a point of the viewport; empty when none.
    QString keyAt(const QPoint& p) const;
    QRect nodeRect(const QString& key) const;
    QStandardItem* item(const QString& key) const { return nodes_.value(key); }

    // Twips per pixel at a resolution in pixels per inch.
    static int twipsPerPixel(int dotsPerInch) { return dotsPerInch > 0 ? 1440 / dotsPerInch : 15; }

  signals:
    void nodeSelected(const QString& key);

  private:
    struct Row
    {
        engine::Value id;
        engine::Value parent;
        QString idText;
        QString parentText;
        QString name;
        QString picture;
    };
    bool loadRows();
    bool isEmptyParent(const engine::Value& v) const;
    static QString valueText(const engine::Value& v);
    void addNode(int row, QStandardItem* under);
    void addSubtree(int row, QStandardItem* under);
    void placeLeftovers();

    QStandardItemModel* model_ = nullptr;
    QHash<QString, QStandardItem*> nodes_;
    QVector<Row> rows_;
    QHash<QString, QVector<int>> children_; // parent text -> rows in cursor order
    QSet<QString> ids_;
    QVector<bool> placed_;
    QHash<QString, bool> expandedTree_;
    QStringList expandedOrder_;
    bool expandedSaved_ = false;
    QString highlight_;
};

} // namespace ui

// The tree wrapper as a window meets it: the nodes built from a parent-child cursor (the example
// rows, empty names, rows whose parents are missing or run in a circle), the open branches kept
// across a rebuild, the mouse press that selects, the scrolling and highlighting while dragging,
// and the drop's checks before the drop dialog is opened.
#include "UiTestSupport.h"

#include "ui/controls/tree.h"
#include "ui/forms/HandBookTree.h"

#include <QScrollBar>
#include <QStandardItem>
#include <QTreeView>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

struct Node
{
    qint64 id;
    qint64 parent;
    // UTF-8 bytes of a string literal, decoded in makeTree; the struct does not own them.
    const char* name;
};

class TreeTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Done after the base SetUp, which registers the program's own forms. The handler captures
        // this fixture, so TearDown must replace it before the fixture is gone.
        ui::registerForm(QStringLiteral("TreeDragDrop"), QStringLiteral("ofrmTreeDragDrop"),
                         [this](const ui::FormArgs& args) {
                             dropArgs.append(args);
                             // The arguments are recorded first, and onDrop is called only if a
                             // test has set it, since calling an empty std::function throws.
                             if (onDrop) onDrop(args);
                             return QVariant();
                         });
    }
    void TearDown() override
    {
        ui::registerTreeForms(); // the real dialog again in place of the stand-in
        UiTest::TearDown();
    }

    // A tree whose Select fills the cursor "Nodes" from `rows`.
    std::unique_ptr<ui::tree> makeTree()
    {
        auto t = std::make_unique<ui::tree>();
        // The hook keeps the plain pointer because the unique_ptr is moved out to the caller; the
        // tree's address stays the same. `rows` is read at the time of the call, not copied here.
        t->SelectHook = [this, tp = t.get()] {
            engine::Schema s;
            s.append(Field::make("Id", FieldType::Integer));
            s.append(Field::make("Parent", FieldType::Integer));
            s.append(Field::make("Name", FieldType::Character, 30));
            engine::Alias* a = core::session().createCursor(QStringLiteral("Nodes"), s);
            if (!a) return false;
            QVector<QVector<Value>> data;
            for (const Node& n : std::as_const(rows))
                data.append({Value::integer(n.id), Value::integer(n.parent), Value::text(QString::fromUtf8(n.name))});
            // With no rows the append is skipped and the hook still succeeds, leaving an empty
            // cursor.
            if (!data.isEmpty() && !a->appendRows(data)) return false;
            tp->Alias = QStringLiteral("Nodes");
            // This name comes back as the fifth argument of the drop dialog.
            tp->NameTableSource = QStringLiteral("HB_Test");
            return true;
        };
        return t;
    }

    // The tree as "key<parent" in the tree's order.
    static QStringList shape(const ui::tree& t)
    {
        QStringList out;
        // A top node has an empty parent key and gives "U1<"; a child gives "U2<U1".
        for (const QString& k : t.nodeKeys())
            out << k + QLatin1Char('<') + t.parentKey(k);
        return out;
    }

    QVector<Node> rows;
    QVector<ui::FormArgs> dropArgs;
    std::function<void(const ui::FormArgs&)> onDrop;
};

TEST_F(TreeTest, ExampleCursorGivesFourLevels)
{
    // No SelectHook is set here, so the tree falls back on its own example rows.
    ui::tree t;
    ASSERT_TRUE(t.CreateTree());
    EXPECT_EQ(t.Alias, QStringLiteral("Example"));
    EXPECT_EQ(t.TypeId, QStringLiteral("C"));
    // The empty key stands for the level above the top nodes.
    EXPECT_EQ(t.childKeys(QString()), QStringList({"U1"}));
    EXPECT_EQ(t.childKeys("U1"), QStringList({"U2", "U3", "U5"}));
    EXPECT_EQ(t.childKeys("U2"), QStringList({"U4"}));
    EXPECT_EQ(t.childKeys("U4"), QStringList({"U6", "U7"}));
    EXPECT_EQ(t.nodeText("U1"), QStringLiteral("000000000"));
    EXPECT_EQ(t.nodeText("U7"), QStringLiteral("666666666"));
    for (const QString& k : t.nodeKeys())
        EXPECT_TRUE(t.isBold(k)) << k.toStdString();
    // Pictures are shown by their keys; the row under "User" has another picture than "Home".
    EXPECT_FALSE(t.item("U3")->icon().isNull());
    // Equal cache keys show that the icon is a copy of that very entry in oleImages, not just a
    // similar picture.
    EXPECT_EQ(t.item("U3")->icon().cacheKey(), t.oleImages.value("User").cacheKey());
    EXPECT_EQ(t.item("U1")->icon().cacheKey(), t.oleImages.value("Home").cacheKey());
}

TEST_F(TreeTest, NodesOfEveryShapeOfRows)
{
    struct Case
    {
        const char* what;
        QVector<Node> rows;
        QStringList shape;
    };
    // In the circle of three, 5 hangs on 7, 7 on 6 and 6 on 5, so no row leads to the top; row 5
    // comes first in the cursor and is put there, and the others follow below it. In the next case
    // row 9 is first in the cursor but only hangs on the circle, so row 3, the first one inside
    // it, goes to the top, then 4, then 9 under 4.
    const QVector<Case> cases = {
        {"siblings follow the cursor, each subtree before the next sibling",
         {{1, 0, "a"}, {2, 1, "b"}, {3, 0, "c"}, {4, 2, "d"}, {5, 1, "e"}},
         {"U1<", "U2<U1", "U4<U2", "U5<U1", "U3<"}},
        {"a row whose parent is missing stands at the top with its subtree",
         {{1, 0, "a"}, {2, 99, "lost"}, {3, 2, "under lost"}},
         {"U1<", "U2<", "U3<U2"}},
        {"a row that is its own parent stands at the top, once",
         {{1, 0, "a"}, {2, 2, "self"}, {3, 2, "child of self"}},
         {"U1<", "U2<", "U3<U2"}},
        {"a circle of three is broken at its first row",
         {{5, 7, "x"}, {6, 5, "y"}, {7, 6, "z"}, {8, 6, "below"}},
         {"U5<", "U6<U5", "U7<U6", "U8<U6"}},
        {"a row hanging below a circle comes after the circle",
         {{9, 4, "tail"}, {3, 4, "p"}, {4, 3, "q"}},
         {"U3<", "U4<U3", "U9<U4"}},
        {"a second row of the same Id is not drawn twice",
         {{1, 0, "a"}, {1, 0, "again"}, {2, 1, "b"}},
         {"U1<", "U2<U1"}},
    };
    for (const Case& c : cases) {
        rows = c.rows;
        // A new tree for each case, so no nodes or open branches carry over; `rows` must be set
        // before CreateTree runs the hook.
        auto t = makeTree();
        ASSERT_TRUE(t->CreateTree());
        EXPECT_EQ(shape(*t), c.shape) << c.what;
        EXPECT_EQ(t->TypeId, QStringLiteral("N")) << c.what;
    }
}

TEST_F(TreeTest, EmptyNameShowsASingleBlank)
{
    rows = {{1, 0, ""}, {2, 1, "Имя"}};
    auto t = makeTree();
    t->CreateTree();
    EXPECT_EQ(t->nodeText("U1"), QStringLiteral(" "));
    EXPECT_EQ(t->nodeText("U2"), QStringLiteral("Имя"));
}

TEST_F(TreeTest, LongChainBuildsWithoutRunningOutOfStack)
{
    // Row 1 has parent 0 and each later row hangs on the one before, which makes 10000 levels. A
    // build that called itself for each level would need as many stack frames.
    for (qint64 i = 1; i <= 10000; ++i)
        rows.append({i, i - 1, "n"});
    auto t = makeTree();
    ASSERT_TRUE(t->CreateTree());
    EXPECT_EQ(t->nodeCount(), 10000);
    EXPECT_EQ(t->parentKey("U10000"), QStringLiteral("U9999"));
}

TEST_F(TreeTest, RebuildKeepsOpenBranchesAndNewNodesStartClosed)
{
    rows = {{1, 0, "a"}, {2, 1, "b"}, {3, 2, "c"}, {4, 0, "d"}, {5, 4, "e"}};
    auto t = makeTree();
    t->show();
    t->CreateTree();
    t->setExpanded("U1", true);
    t->setExpanded("U2", false);
    t->setExpanded("U4", true);
    EXPECT_FALSE(t->TreeExpandedLoad()) << "nothing saved yet";

    rows.append({6, 3, "new"});    // U3 becomes a folder: new, so closed
    // rows[4] is the row with Id 5. It was the only child of U4, so U4 ends up without children.
    rows[4].parent = 1;            // e moves under a
    // The argument is the key to select after the rebuild.
    t->RefreshTree("U5");
    EXPECT_TRUE(t->isExpanded("U1"));
    EXPECT_FALSE(t->isExpanded("U2"));
    // A node without children has nothing to show open, so either state is accepted for U4.
    EXPECT_TRUE(t->isExpanded("U4") || t->childKeys("U4").isEmpty());
    EXPECT_FALSE(t->isExpanded("U3"));
    EXPECT_EQ(t->selectedKey(), QStringLiteral("U5"));
    EXPECT_EQ(t->NodeKey, QStringLiteral("U5"));
    // The refresh saves the open branches and uses them up itself, leaving nothing for a later
    // load.
    EXPECT_FALSE(t->hasSavedExpansion());
    // A widget has focus only in an active window, and the platform may not activate this one.
    EXPECT_TRUE(t->oleTree->hasFocus() || !t->isActiveWindow());

    t->RefreshTree("U99"); // a key that is gone leaves the first node selected
    EXPECT_EQ(t->selectedKey(), QStringLiteral("U1"));
}

TEST_F(TreeTest, LeftPressSelectsTheNodeAtOnceOtherButtonsDoNot)
{
    rows = {{1, 0, "первый"}, {2, 0, "второй"}};
    auto t = makeTree();
    t->resize(300, 200);
    t->show();
    t->CreateTree();
    t->selectNode("U1");
    // A point in viewport coordinates, so it serves both the direct MouseDown call and the mouse
    // events sent to the viewport.
    const QPoint second = t->nodeRect("U2").center();

    // A button other than 1 is recorded in CodeMouseDown but leaves the selection alone.
    t->MouseDown(2, 0, second.x(), second.y());
    EXPECT_EQ(t->CodeMouseDown, 2);
    EXPECT_EQ(t->selectedKey(), QStringLiteral("U1"));

    // Press and release are sent apart to show that the node is already selected while the button
    // is down.
    QTest::mousePress(t->oleTree->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(t->CodeMouseDown, 1);
    EXPECT_EQ(t->selectedKey(), QStringLiteral("U2"));
    QTest::mouseRelease(t->oleTree->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(t->NodeKey, QStringLiteral("U2"));

    // The keyboard moves the current node too.
    QTest::keyClick(t->oleTree, Qt::Key_Up);
    EXPECT_EQ(t->NodeKey, QStringLiteral("U1"));
}

TEST_F(TreeTest, DraggingNearTheEdgesScrollsOneLineAndHighlightsTheNode)
{
    // Far more rows than a window 160 pixels high can show, so the scroll bar has a range to move
    // in.
    for (qint64 i = 1; i <= 60; ++i)
        rows.append({i, 0, "строка"});
    auto t = makeTree();
    t->resize(240, 160);
    t->show();
    t->CreateTree();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.get()));
    QCoreApplication::processEvents();
    QScrollBar* bar = t->oleTree->verticalScrollBar();
    // The bar starts at 3 and must have room below that, or the step down would be cut off at the
    // end.
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(3);
    const int h = t->oleTree->viewport()->height();

    t->OLEDragOver(20, h - 4);
    EXPECT_EQ(bar->value(), 3 + bar->singleStep());
    // Near the upper edge the bar goes back by the same step, so 3 plus one step minus one step is
    // 3 again.
    t->OLEDragOver(20, 2);
    EXPECT_EQ(bar->value(), 3);
    const int mid = h / 2;
    t->OLEDragOver(20, mid);
    EXPECT_EQ(bar->value(), 3) << "no scrolling outside the bands";
    EXPECT_EQ(t->dropHighlight(), t->keyAt(QPoint(20, mid)));
    EXPECT_FALSE(t->dropHighlight().isEmpty());
    uitest::screenshot(t.get(), QStringLiteral("tree-drag-highlight"));
}

TEST_F(TreeTest, DropChecksBeforeTheDialog)
{
    rows = {{1, 0, "Корень"}, {2, 1, "Папка"}, {3, 2, "Внук"}, {4, 0, "Другой"}};
    struct Case
    {
        const char* what;
        QString source, target;
        QString message; // empty: none
        bool opens;
    };
    // Dropping a node onto itself is refused silently, while a target anywhere below the source
    // gives kIntoItself: U3 lies under U2, which lies under U1. The other direction, U3 onto U1,
    // is allowed because U1 is not below U3.
    const QVector<Case> cases = {
        {"no dragged node", QString(), "U4", ui::tree::kNoSource, false},
        {"no target", "U2", QString(), ui::tree::kNoTarget, false},
        {"onto itself", "U2", "U2", QString(), false},
        {"onto its own grandchild", "U1", "U3", ui::tree::kIntoItself, false},
        {"onto its own child", "U2", "U3", ui::tree::kIntoItself, false},
        {"onto a node elsewhere", "U2", "U4", QString(), true},
        {"a child onto its ancestor", "U3", "U1", QString(), true},
    };
    auto t = makeTree();
    t->CreateTree();
    for (const Case& c : cases) {
        // The recorder and dropArgs only grow, so each case starts by emptying them.
        ui.messages.clear();
        ui.titles.clear();
        dropArgs.clear();
        EXPECT_EQ(t->dropNode(c.source, c.target), c.opens) << c.what;
        EXPECT_EQ(ui.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.titles.value(0), ui::tree::kDropTitle) << c.what;
        }
        ASSERT_EQ(dropArgs.size(), c.opens ? 1 : 0) << c.what;
        if (c.opens) {
            const ui::FormArgs& a = dropArgs.first();
            // The arguments are the Id and text of the source, the Id and text of the target, then
            // the table name. For "U2" the Id is 2.
            EXPECT_EQ(a.value(0).toLongLong(), ui::tree::idOfKey(c.source).toInt()) << c.what;
            EXPECT_EQ(a.value(1).toString(), t->nodeText(c.source)) << c.what;
            EXPECT_EQ(a.value(2).toLongLong(), ui::tree::idOfKey(c.target).toInt()) << c.what;
            EXPECT_EQ(a.value(3).toString(), t->nodeText(c.target)) << c.what;
            EXPECT_EQ(a.value(4).toString(), QStringLiteral("HB_Test")) << c.what;
        }
    }
}

TEST_F(TreeTest, DropOfTheSelectedOntoTheHighlightedRebuildsAndSelectsTheMovedNode)
{
    rows = {{1, 0, "a"}, {2, 1, "b"}, {3, 0, "c"}};
    auto t = makeTree();
    t->resize(240, 200);
    t->show();
    t->CreateTree();
    t->expandAll(true);
    // The dialog moves b under c, as the table would after "Перенести в папку".
    onDrop = [this](const ui::FormArgs&) { rows[1].parent = 3; };
    t->selectNode("U2");
    // Taken after expandAll, because opening U1 shows U2 and pushes U3 one line down.
    const QPoint onC = t->nodeRect("U3").center();
    t->OLEDragOver(onC.x(), onC.y());
    EXPECT_EQ(t->dropHighlight(), QStringLiteral("U3"));
    // Takes no arguments: the source is the selected node and the target is the highlight left by
    // the last OLEDragOver, so both must be set first.
    t->OLEDragDrop();
    EXPECT_TRUE(t->dropHighlight().isEmpty());
    ASSERT_EQ(dropArgs.size(), 1);
    EXPECT_EQ(t->parentKey("U2"), QStringLiteral("U3"));
    EXPECT_EQ(t->selectedKey(), QStringLiteral("U2"));
    // U1 has lost its only child, so it may count as closed.
    EXPECT_TRUE(t->isExpanded("U1") || t->childKeys("U1").isEmpty());

    // Dropping on the empty area below the last node names no target.
    ui.messages.clear();
    // A source has to be selected, otherwise the drop would stop at kNoSource before it looked at
    // the target.
    t->selectNode("U1");
    t->OLEDragOver(20, t->oleTree->viewport()->height() - 30);
    EXPECT_TRUE(t->dropHighlight().isEmpty());
    t->OLEDragDrop();
    EXPECT_EQ(ui.messages, QStringList{ui::tree::kNoTarget});
}

TEST_F(TreeTest, TwipsPerPixelFollowTheScreenResolution)
{
    // An inch has 1440 twips, so 1440 / 96 = 15 and 1440 / 120 = 12.
    EXPECT_EQ(ui::tree::twipsPerPixel(96), 15);
    EXPECT_EQ(ui::tree::twipsPerPixel(120), 12);
    ui::tree t;
    // The screen gives its resolution as a floating-point number, so it is rounded to whole dots
    // before the comparison.
    EXPECT_EQ(t.nTwipX, ui::tree::twipsPerPixel(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX())));
    EXPECT_EQ(t.DeltaScroll, 10);
    EXPECT_TRUE(t.PictureShow);
}

} // namespace

// The tree handbook and its drop dialog as users meet them: the refusals of the opening, the
// tree in the image's order (expanded or collapsed, the given row selected), add, edit and
// delete with their refusals, the picker that takes items and beeps at folders, the drop
// dialog's three moves with the gaps of `Order` kept, and the drop refused onto a descendant.
#include "UiTestSupport.h"

#include "engine/dbf/Dbf.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/tree.h"
#include "ui/forms/HandBookTree.h"
#include "ui/forms/TreeDragDrop.h"
#include "ui/forms/okcancel.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

// One HB_Tree row as a literal. A parent of 0 puts the row at the top level, and the name is UTF-8
// text that addRows converts.
struct TreeRow
{
    qint64 id;
    qint64 parent;
    double order;
    const char* name;
};

// Gives each test a fresh HB_Tree table behind the alias of that name, a Links table for the
// delete check, and an edit form that records ids instead of showing a window. The helpers fill
// the tables, open the handbook and read rows back.
class HandBookTreeTest : public UiTest
{
  protected:
    // The base set-up runs first, because everything after it works in the session and the Quorvel
    // container.
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerTreeForms();
        core::session().setShowDeleted(false); // as the start-up sets it
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        engine::Schema t;
        t.append(Field::make("Id", FieldType::Integer));
        t.append(Field::make("Parent", FieldType::Integer));
        // One decimal place is kept, but the tests work with whole Order values.
        t.append(Field::make("Order", FieldType::Numeric, 6, 1));
        t.append(Field::make("Name", FieldType::Character, 40));
        ASSERT_TRUE(db->createTable("HB_Tree", t, "Виды учреждений"));
        ASSERT_TRUE(db->createTag("HB_Tree", "Index On Id Tag Id"));
        engine::Schema link;
        link.append(Field::make("Id", FieldType::Integer));
        // This column holds the HB_Tree id. DeleteRefusesFoldersAndReferencedRowsAndAsksOtherwise
        // fills it so that row 3 counts as referenced.
        link.append(Field::make("IdHB_Tree", FieldType::Integer));
        ASSERT_TRUE(db->createTable("Links", link));
        engine::Alias* a = s.use("HB_Tree");
        ASSERT_NE(a, nullptr);
        // With row buffering an edit stays pending in the alias until it is written, so code here
        // that appends or sets fields through an alias follows up with core::UpdateRecord.
        a->setBuffering(engine::Buffering::OptimisticRow);
        // The form is opened with the row id as its first argument. The id is noted before onEdit
        // runs, so a test can check it even when onEdit changes the row.
        ui::registerForm(QStringLiteral("HB_Tree_Edit"), QString(), [this](const ui::FormArgs& args) {
            edited.append(args.value(0).toLongLong());
            if (onEdit) onEdit(args.value(0).toLongLong());
            return QVariant();
        });
    }
    void TearDown() override
    {
        // A test's help opener may capture that test's local variables, so it must not outlive the
        // test.
        ui::setHelpOpener(nullptr);
        ui::registerForm(QStringLiteral("HB_Tree_Edit"), QString(), nullptr); // the stand-in holds this fixture
        UiTest::TearDown();
    }

    // Appends the rows in the order given, which is also the physical order the tree shows when
    // the image names no order. An ASSERT failing in here leaves this helper and not the calling
    // test.
    void addRows(const QVector<TreeRow>& rows, bool counter = true)
    {
        engine::Alias* a = core::session().alias("HB_Tree");
        QVector<QVector<Value>> data;
        for (const TreeRow& r : rows)
            data.append({Value::integer(r.id), Value::integer(r.parent), Value::number(r.order),
                         Value::text(QString::fromUtf8(r.name))});
        // An empty list skips the append but still writes the counter, as the test of the empty
        // table needs.
        if (!data.isEmpty()) {
            ASSERT_TRUE(a->appendRows(data)) << a->lastError().toStdString();
        }
        // Pass false when filling the table again within one test, otherwise a second counter
        // record for HB_Tree would be appended.
        if (!counter) return;
        // The counter of new keys goes on after the rows given.
        qint64 top = 0;
        // The largest id is stored, not the next one: kSchools gives 4, so the first added row
        // gets 5. With no rows the counter starts at 0.
        for (const TreeRow& r : rows)
            top = qMax(top, r.id);
        engine::Alias* c = core::session().alias("IdDbf");
        ASSERT_TRUE(c->append({{"Programm", Value::text("HB_Tree")},
                               {"Dbf", Value::text("HB_Tree")},
                               {"Id", Value::integer(top)}}));
        ASSERT_TRUE(core::UpdateRecord(*c));
    }

    // Writes the one-record image table that describes HB_Tree: the field to order by, the help
    // number or topic, and the table to check before a delete. Call it before opening the form; an
    // empty string leaves that setting blank.
    void writeImage(const QString& order, const QString& help, const QString& chk)
    {
        const QString folder = dir.filePath(QStringLiteral("IMAGE/Quorvel"));
        QDir().mkpath(folder);
        engine::dbf::DbfTable image;
        QVector<engine::dbf::DbfField> fields;
        for (const char* name : {"HB_ORDER", "HB_HELP", "CHKTABLE"}) {
            engine::dbf::DbfField f;
            f.name = QString::fromLatin1(name);
            f.type = 'C';
            f.width = 60;
            fields.append(f);
        }
        ASSERT_TRUE(image.create(folder + QStringLiteral("/HB_Tree.dbf"), fields));
        ASSERT_TRUE(image.append({order, help, chk}));
        // Closed here so that the form finds a finished file when it opens the image.
        image.close();
    }

    // The Parent and Order of a row as stored.
    QPair<qint64, double> placeOf(qint64 id)
    {
        engine::Alias* a = core::session().alias("HB_Tree");
        // Rows may have been changed past this alias, by the form or by SQL, so the alias is
        // refreshed before the search.
        a->refresh();
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The
        // search also moves the current row of the shared alias.
        EXPECT_TRUE(a->locate("\"Id\" = ?", {Value::integer(id)})) << id;
        return {a->field("Parent").toInt(), a->field("Order").toDouble()};
    }

    // Opens the tree handbook and runs `step` on it while it is open; the window is closed after.
    QVariant withTree(const ui::FormArgs& args, std::function<void(ui::handbooktree*)> step)
    {
        // Tells a window that opened from a refused opening: without it a step that never ran
        // would let the test pass with none of its checks made.
        bool ran = false;
        // The callback must be set before openForm, which does not return until the modal window
        // is closed.
        whenModal([&](QWidget* m) {
            auto* w = qobject_cast<ui::handbooktree*>(m);
            ASSERT_NE(w, nullptr);
            ran = true;
            step(w);
            // A step may have closed the window itself, as the picker tests do by accepting an
            // item. Release is called just when the window is still visible and is the active
            // modal one.
            if (w->isVisible() && QApplication::activeModalWidget() == w) w->Release();
        });
        const QVariant result = ui::openForm("HandBookTree", args);
        EXPECT_TRUE(ran);
        return result;
    }

    // The name of the table in the underlying storage, for tests that send SQL straight to the
    // session instead of going through the alias.
    static QString stored() { return core::session().container("Quorvel")->storageName("HB_Tree"); }

    // The two leading arguments of the form: the row to select and the table. Without an id the
    // first stays an invalid QVariant, meaning that no row is given.
    static ui::FormArgs plain(const QVariant& id = QVariant()) { return {id, QStringLiteral("HB_Tree")}; }

    QVector<qint64> edited;
    std::function<void(qint64)> onEdit;
};

// Four rows: a folder "Школы" (1) with items 2 and 3, and a top-level item 4.
const QVector<TreeRow> kSchools = {
    {1, 0, 1, "Школы"}, {2, 1, 1, "Школа № 1"}, {3, 1, 2, "Лицей"}, {4, 0, 2, "Колледж"}};

TEST_F(HandBookTreeTest, RefusedOpeningsSayWhyAndOpenNothing)
{
    // The second argument decides each case: a number or a missing argument is a bad parameter,
    // blanks count as no parameter, and a name that matches no table has its own message.
    const struct
    {
        ui::FormArgs args;
        QString message;
    } cases[] = {
        {{QVariant(), 15}, ui::handbooktree::kBadParameter},
        {{QVariant()}, ui::handbooktree::kBadParameter},
        {{QVariant(), QString("  ")}, ui::handbooktree::kNoParameter},
        {{QVariant(), QString("HB_Nothing")}, ui::handbooktree::kNoTable},
    };
    for (const auto& c : cases) {
        // The lists are compared whole below, so what the previous case left must go first.
        ui.messages.clear();
        ui.titles.clear();
        ui::openForm("HandBookTree", c.args);
        EXPECT_EQ(ui.messages, QStringList{c.message});
        EXPECT_EQ(ui.titles, QStringList{ui::handbooktree::kErrorTitle});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(HandBookTreeTest, OpensExpandedInTheImageOrderOnTheGivenRow)
{
    addRows(kSchools);
    // Ordering by Name reverses both levels of kSchools, so the checks can tell it from the
    // physical order: "Колледж" (4) comes before "Школы" (1), and "Лицей" (3) before "Школа № 1"
    // (2).
    writeImage("Name", "12", "");
    withTree(plain(3), [&](ui::handbooktree* w) {
        uitest::screenshot(w, "handbooktree");
        EXPECT_EQ(w->objectName(), QStringLiteral("ofrmHB_Tree"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Виды учреждений"));
        EXPECT_TRUE(w->isModal());
        // A node key is "U" followed by the row id, and the empty key stands for the invisible
        // root.
        EXPECT_EQ(w->Tree->childKeys(QString()), QStringList({"U4", "U1"})) << "ordered by Name";
        EXPECT_EQ(w->Tree->childKeys("U1"), QStringList({"U3", "U2"}));
        EXPECT_TRUE(w->Tree->isExpanded("U1"));
        EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U3"));
        EXPECT_EQ(w->HelpContextID, 12);
        // No receiver was passed, so the window is for upkeep and not for picking: OK is disabled
        // and its tip speaks of moving.
        EXPECT_FALSE(w->cmdOk->isEnabled());
        EXPECT_EQ(w->cmdOk->toolTip(), ui::handbooktree::kTipMove);
        EXPECT_EQ(w->cmdHelp->toolTip(), QStringLiteral("Помощь"));
        EXPECT_EQ(w->cmbExit->toolTip(), QStringLiteral("Выход"));
        EXPECT_TRUE(w->cursorName().startsWith("tree_"));
        // The prefix takes five characters, which leaves ten that make up the rest of the name.
        EXPECT_EQ(w->cursorName().size(), 15);
        // The window works through an alias of its own, separate from the HB_Tree alias the
        // fixture holds.
        EXPECT_NE(core::session().alias(w->cursorName()), nullptr);
        EXPECT_FALSE(w->Tree->PictureShow);
    });
}

TEST_F(HandBookTreeTest, CollapsedFlagShowsOnlyTopLevelNodesAndTheFirstIsSelected)
{
    addRows(kSchools);
    // The seventh argument is the collapsed flag; the invalid values before it leave the receiver,
    // return field, follow-up program and filter unset.
    withTree({QVariant(), "HB_Tree", QVariant(), QVariant(), QVariant(), QVariant(), true},
             [&](ui::handbooktree* w) {
                 EXPECT_FALSE(w->Tree->isExpanded("U1"));
                 EXPECT_EQ(w->Tree->childKeys(QString()), QStringList({"U1", "U4"})) << "physical order";
                 EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U1"));
                 uitest::screenshot(w, "handbooktree-collapsed");
             });
}

TEST_F(HandBookTreeTest, HelpIsTheImageContextNumberElseItsTopicElseHandbooks)
{
    // An empty file is enough, since the replaced opener below just records the topic and starts
    // no help viewer.
    QFile file(dir.filePath("Quorvel.chm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    core::globals().pcHelpNameFile = "Quorvel.chm";
    QStringList opened;
    ui::setHelpOpener([&](const QString&, const QString& topic) { opened << topic; });
    const struct
    {
        QString help;
        int context;
        // Only "12" counts as a context number. A leading zero ("012") or a letter ("12a") makes
        // the text a topic and leaves the context at 0, and an empty text falls back to
        // "Справочники".
        QString topic;
    } cases[] = {{"12", 12, "12"}, {"012", 0, "012"}, {"12a", 0, "12a"}, {"", 0, "Справочники"}};
    for (const auto& c : cases) {
        // The image is written anew before each opening, so each window starts with the help text
        // of its own case.
        writeImage("", c.help, "");
        opened.clear();
        withTree(plain(), [&](ui::handbooktree* w) {
            EXPECT_EQ(w->HelpContextID, c.context) << c.help.toStdString();
            QTest::mouseClick(w->cmdHelp, Qt::LeftButton);
        });
        EXPECT_EQ(opened, QStringList{c.topic}) << c.help.toStdString();
    }
}

TEST_F(HandBookTreeTest, AddOnAnEmptyTableMakesATopLevelRowWithOrderOne)
{
    // Writes no rows, just the key counter at 0.
    addRows({});
    withTree(plain(), [&](ui::handbooktree* w) {
        EXPECT_EQ(w->Tree->nodeCount(), 0);
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // The click returns after the edit form has been called, so the new id is already recorded
        // here.
        ASSERT_EQ(edited.size(), 1);
        // With nothing selected the parent is 0, and with no siblings the Order starts at 1.
        EXPECT_EQ(placeOf(edited.first()), qMakePair(qint64(0), 1.0));
        EXPECT_EQ(w->Tree->selectedKey(), w->Tree->keyOf(Value::integer(edited.first())));
    });
}

TEST_F(HandBookTreeTest, AddUnderAnItemMakesItAFolderAndTheEditFormNamesTheNewRow)
{
    addRows(kSchools);
    // Plays the user typing a name while the edit form is open. It finds the row by id, which
    // works because the new row is stored before the form is called.
    onEdit = [](qint64 id) {
        engine::Alias* a = core::session().alias("HB_Tree");
        a->locate("\"Id\" = ?", {Value::integer(id)});
        a->setField("Name", Value::text("Гимназия"));
        core::UpdateRecord(*a);
    };
    withTree(plain(4), [&](ui::handbooktree* w) {
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ASSERT_EQ(edited.size(), 1);
        const qint64 id = edited.first();
        EXPECT_EQ(id, 5);
        // The selected row 4 becomes the parent. It had no children, so the first one gets Order
        // 1.
        EXPECT_EQ(placeOf(id), qMakePair(qint64(4), 1.0));
        EXPECT_EQ(w->Tree->parentKey("U5"), QStringLiteral("U4"));
        // The name was written inside the edit form, so the tree must read the row again after the
        // form returns.
        EXPECT_EQ(w->Tree->nodeText("U5"), QStringLiteral("Гимназия"));
        EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U5"));
        // A second child of the folder goes after the largest Order there.
        w->Tree->selectNode("U1");
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // Folder 1 holds Orders 1 and 2, so the new row gets 3.
        EXPECT_EQ(placeOf(edited.last()), qMakePair(qint64(1), 3.0));
        // Edit opens the form on the current row and comes back to it.
        w->Tree->selectNode("U2");
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        EXPECT_EQ(edited.last(), 2);
        EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U2"));
    });
}

TEST_F(HandBookTreeTest, WithoutTheRightAddEditAndDeleteAreRefused)
{
    addRows(kSchools);
    // The right is taken away before the window opens. The buttons still respond to clicks, and
    // the refusal comes as a message.
    core::globals().plEditHB = false;
    withTree(plain(2), [&](ui::handbooktree* w) {
        for (QPushButton* b : {w->cmdAdd, w->cmdEdit, w->cmdDel}) {
            ui.messages.clear();
            ui.titles.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(ui.messages, QStringList{ui::handbooktree::kNoRights}) << b->objectName().toStdString();
            EXPECT_EQ(ui.titles, QStringList{ui::handbooktree::kRightsTitle});
        }
        // The refusal comes before any work: the edit form was not called and no node was added or
        // removed.
        EXPECT_TRUE(edited.isEmpty());
        EXPECT_EQ(w->Tree->nodeCount(), 4);
    });
}

TEST_F(HandBookTreeTest, DeleteRefusesFoldersAndReferencedRowsAndAsksOtherwise)
{
    addRows(kSchools);
    // Names Links as the table to search for references before a row is deleted.
    writeImage("", "", "Links");
    {
        engine::Alias* links = core::session().use("Links");
        // Refers to item 3 and leaves item 2 free, so one tree serves both the refused and the
        // permitted delete.
        ASSERT_TRUE(links->append({{"Id", Value::integer(1)}, {"IdHB_Tree", Value::integer(3)}}));
        ASSERT_TRUE(core::UpdateRecord(*links));
        core::session().close("Links"); // the check opens it itself
    }
    withTree(plain(1), [&](ui::handbooktree* w) {
        // Row 1 has children, so it is refused before the user is asked anything.
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        EXPECT_EQ(ui.messages, QStringList{ui::handbooktree::kHasChildren});
        EXPECT_TRUE(ui.questions.isEmpty());

        ui.messages.clear();
        w->Tree->selectNode("U3");
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        EXPECT_EQ(ui.messages, QStringList{ui::handbooktree::kLinked + QStringLiteral(" (таблица Links)")});
        EXPECT_EQ(ui.titles.last(), ui::handbooktree::kLinkedTitle);
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(core::session().alias("Links"), nullptr) << "closed again after the check";

        ui.messages.clear();
        w->Tree->selectNode("U2");
        // A "no" leaves the row in place. The next click on the same node answers "yes" and
        // removes it.
        ui.answers = {false};
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        EXPECT_EQ(ui.questions, QStringList{ui::handbooktree::kDeleteQuestion});
        EXPECT_TRUE(w->Tree->hasNode("U2"));

        ui.answers = {true};
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        EXPECT_FALSE(w->Tree->hasNode("U2"));
        EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U3")) << "the next sibling";
        EXPECT_TRUE(ui.messages.isEmpty());
    });
    engine::Session& s = core::session();
    // Deleting marks the row and does not remove it, so the count goes by SQL to the stored table,
    // where the marked row 2 can still be found.
    EXPECT_EQ(s.scalar("SELECT count(*) FROM " + stored() + " WHERE Id = 2 AND _deleted <> 0").toInt(), 1);
}

TEST_F(HandBookTreeTest, PickerBeepsAtAFolderAndHandsOverAnItem)
{
    addRows(kSchools);
    QObject receiver;
    // The variant carries a bare pointer, so the receiver must live until the window has closed.
    const QVariant r = QVariant::fromValue<QObject*>(&receiver);
    // Passing a receiver turns the window into a picker, and the fourth argument names the field
    // whose value is handed over.
    const QVariant result = withTree({1, "HB_Tree", r, "Name"}, [&](ui::handbooktree* w) {
        EXPECT_TRUE(w->cmdOk->isEnabled());
        EXPECT_EQ(w->cmdOk->toolTip(), ui::handbooktree::kTipAccept);
        EXPECT_EQ(w->Tree->selectedKey(), QStringLiteral("U1"));
        QTest::mouseClick(w->cmdOk, Qt::LeftButton);
        // Row 1 is a folder: OK beeps once, and the window stays open for another choice.
        EXPECT_EQ(ui.beeps, 1);
        EXPECT_TRUE(w->isVisible());
        // A double-click on an item accepts it.
        QTreeView* view = w->Tree->oleTree;
        const QPoint p = w->Tree->nodeRect("U3").center();
        // Item views take mouse events on their viewport, so the double-click is sent there at the
        // centre of the node.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_TRUE(w->accepted());
    });
    // Trimmed because Name is a character field 40 wide, and the padding does not matter here.
    EXPECT_EQ(result.toString().trimmed(), QStringLiteral("Лицей"));
    // The value goes out twice, as the result of openForm and as the receiver's "Value" property.
    // A plain QObject will do, as it takes this as a dynamic property.
    EXPECT_EQ(receiver.property("Value").toString().trimmed(), QStringLiteral("Лицей"));
}

TEST_F(HandBookTreeTest, PickerReturnsTheIdByDefault)
{
    addRows(kSchools);
    QObject receiver;
    const QVariant result =
        withTree({4, "HB_Tree", QVariant::fromValue<QObject*>(&receiver)}, [&](ui::handbooktree* w) {
            // No fourth argument was passed, so the return field falls back to Id.
            EXPECT_EQ(w->lReturn, QStringLiteral("Id"));
            QTest::mouseClick(w->cmdOk, Qt::LeftButton);
        });
    EXPECT_EQ(result.toLongLong(), 4);
    EXPECT_EQ(ui.beeps, 0);
}

TEST_F(HandBookTreeTest, RowsInACircleAndOrphansShowAtTheTopLevel)
{
    // Row 2 is its own parent, rows 3 and 4 are each other's, and row 5 points to 77, which does
    // not exist. Row 6 hangs under the orphan to show that its branch stays whole.
    addRows({{1, 0, 1, "Корень"}, {2, 2, 1, "Сам себе родитель"}, {3, 4, 1, "Круг А"}, {4, 3, 1, "Круг Б"},
             {5, 77, 1, "Сирота"}, {6, 5, 1, "Под сиротой"}});
    withTree(plain(), [&](ui::handbooktree* w) {
        // Six rows give six nodes: none is lost, and none appears twice by going round a circle.
        EXPECT_EQ(w->Tree->nodeCount(), 6);
        // The true root and the orphan come first, then the rows caught in circles. The circle of
        // 3 and 4 is cut at 3, so 4 remains below it.
        EXPECT_EQ(w->Tree->childKeys(QString()), QStringList({"U1", "U5", "U2", "U3"}));
        EXPECT_EQ(w->Tree->childKeys("U3"), QStringList({"U4"}));
        EXPECT_EQ(w->Tree->childKeys("U5"), QStringList({"U6"}));
        uitest::screenshot(w, "handbooktree-circle");
    });
}

TEST_F(HandBookTreeTest, AfterRunsTheNamedProgramWithItsArgumentsOnceTheWindowIsGone)
{
    addRows(kSchools);
    QVector<ui::FormArgs> runs;
    bool windowGone = false;
    ui::registerCommand("AfterTree", [&](const ui::FormArgs& a) {
        runs.append(a);
        // Looked up while the command runs, because after openForm returns the window would be
        // gone whatever the order had been.
        windowGone = ui::findWindow("ofrmHB_Tree") == nullptr;
        return QVariant();
    });
    // The fifth argument holds the program name, the word With and a comma-separated argument
    // list. The number arrives as 7 and the quoted text without its quotes.
    withTree({QVariant(), "HB_Tree", QVariant(), QVariant(), "AfterTree With 7, 'да'"}, [](ui::handbooktree*) {});
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(windowGone);
    EXPECT_EQ(runs.first().value(0).toInt(), 7);
    EXPECT_EQ(runs.first().value(1).toString(), QStringLiteral("да"));

    // An unknown program name leads to a message once the window has closed, not to a refused
    // opening.
    withTree({QVariant(), "HB_Tree", QVariant(), QVariant(), "NoSuchProgram"}, [](ui::handbooktree*) {});
    EXPECT_EQ(ui.messages.last(), ui::kNotImplemented);
}

TEST_F(HandBookTreeTest, FilterRestrictsTheRows)
{
    addRows(kSchools);
    // The sixth argument is a condition on the rows. It leaves out item 3, while its folder 1 and
    // sibling 2 stay.
    withTree({QVariant(), "HB_Tree", QVariant(), QVariant(), QVariant(), "\"Id\" <> 3"}, [](ui::handbooktree* w) {
        EXPECT_EQ(w->Tree->nodeKeys(), QStringList({"U1", "U2", "U4"}));
    });
}

// --- the drop dialog ---------------------------------------------------------------------------

// A and its sibling under folder 10; B and siblings with Order 3, 5, 7 under folder 20.
const QVector<TreeRow> kSiblings = {{10, 0, 1, "Папка 1"}, {20, 0, 2, "Папка 2"}, {1, 10, 4, "A"},
                                    {2, 20, 3, "Три"},     {3, 20, 5, "B"},       {4, 20, 7, "Семь"},
                                    {5, 10, 9, "После A"}, {6, 0, 3, "Пусто"}};

TEST_F(HandBookTreeTest, DropDialogMovesIntoBeforeOrAfterKeepingGaps)
{
    struct Case
    {
        const char* what;
        qint64 target;
        // An option value of the dialog, counted from 1; it also picks the radio button from the
        // names below.
        int option;
        QVector<QPair<qint64, QPair<qint64, double>>> expect; // id -> (Parent, Order)
    };
    // Before B, A takes B's Order 5, and the rows from 5 upwards move by one: 5 to 6 and 7 to 8.
    // After B, A gets 6 and 7 still becomes 8, although 6 was free. Into a folder, A gets the
    // largest Order plus one: 8 after 7, or 1 when there are no children. Row 5 keeps its 9 in the
    // folder A has left.
    const QVector<Case> cases = {
        {"before B (5 among 3, 5, 7)", 3, ui::treedragdrop::Before,
         {{1, {20, 5}}, {3, {20, 6}}, {4, {20, 8}}, {2, {20, 3}}, {5, {10, 9}}}},
        {"after B", 3, ui::treedragdrop::After, {{1, {20, 6}}, {3, {20, 5}}, {4, {20, 8}}, {2, {20, 3}}, {5, {10, 9}}}},
        {"into an item without children", 6, ui::treedragdrop::IntoFolder, {{1, {6, 1}}, {5, {10, 9}}}},
        {"into a folder with children", 20, ui::treedragdrop::IntoFolder, {{1, {20, 8}}, {4, {20, 7}}}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same rows. They are deleted by SQL, so the alias has to be
        // refreshed before it is filled again.
        ASSERT_TRUE(core::session().execute("DELETE FROM " + stored()));
        core::session().alias("HB_Tree")->refresh();
        addRows(kSiblings, false);
        whenModal([&](QWidget* m) {
            auto* d = qobject_cast<ui::treedragdrop*>(m);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), ui::treedragdrop::kName);
            const QString names[] = {"optIntoFolder", "optBefore", "optAfter"};
            // Options count from 1 and the array from 0, hence the minus one.
            auto* opt = d->findChild<QRadioButton*>(names[c.option - 1]);
            ASSERT_NE(opt, nullptr);
            EXPECT_TRUE(d->findChild<QRadioButton*>("optIntoFolder")->isChecked()) << "first option at opening";
            QTest::mouseClick(opt, Qt::LeftButton);
            QTest::mouseClick(d->findChild<ui::okcancel*>("OkCancel")->cmdOk(), Qt::LeftButton);
        });
        // The arguments are the moved row and its text, the target row and its text, then the
        // table. The texts are for display: target 6 is also called "B" here.
        ui::openForm("TreeDragDrop", {1, "A", c.target, "B", "HB_Tree"});
        for (const auto& [id, place] : c.expect)
            EXPECT_EQ(placeOf(id), place) << c.what << " row " << id;
    }
}

TEST_F(HandBookTreeTest, DropDialogShowsTheTextsAndCancelChangesNothing)
{
    addRows(kSiblings);
    whenModal([&](QWidget* m) {
        auto* d = qobject_cast<ui::treedragdrop*>(m);
        ASSERT_NE(d, nullptr);
        uitest::screenshot(d, "treedragdrop");
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Перенос \"A\""));
        EXPECT_EQ(d->findChild<QRadioButton*>("optIntoFolder")->text(), QStringLiteral("Перенести в папку \"B\""));
        EXPECT_EQ(d->findChild<QRadioButton*>("optBefore")->text(), QStringLiteral("Поставить перед \"B\""));
        EXPECT_EQ(d->findChild<QRadioButton*>("optAfter")->text(), QStringLiteral("Поставить после \"B\""));
        auto* box = d->findChild<ui::okcancel*>("OkCancel");
        EXPECT_EQ(box->cmdOk()->text(), QStringLiteral("Применить"));
        EXPECT_EQ(box->cmdCancel()->text(), QStringLiteral("Отмена"));
        EXPECT_GE(d->width(), d->findChild<QRadioButton*>("optIntoFolder")->sizeHint().width());
        // Another option is chosen before cancelling, to show that the choice alone writes
        // nothing.
        QTest::mouseClick(d->findChild<QRadioButton*>("optAfter"), Qt::LeftButton);
        QTest::mouseClick(box->cmdCancel(), Qt::LeftButton);
    });
    // The blanks around both texts are deliberate: the title and options checked above show them
    // trimmed.
    ui::openForm("TreeDragDrop", {1, "A ", 3, " B", "HB_Tree"});
    EXPECT_EQ(placeOf(1), qMakePair(qint64(10), 4.0));
    // Row 4 would have moved from 7 to 8 if the chosen "after" had been applied.
    EXPECT_EQ(placeOf(4), qMakePair(qint64(20), 7.0));

    // Ctrl+Enter applies the chosen option.
    whenModal([&](QWidget* m) {
        auto* d = qobject_cast<ui::treedragdrop*>(m);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->findChild<QRadioButton*>("optBefore"), Qt::LeftButton);
        // The key goes to the dialog itself and not to a button, so the shortcut must work for the
        // whole window.
        QTest::keyClick(d, Qt::Key_Return, Qt::ControlModifier);
    });
    ui::openForm("TreeDragDrop", {1, "A", 3, "B", "HB_Tree"});
    EXPECT_EQ(placeOf(1), qMakePair(qint64(20), 5.0));
}

TEST_F(HandBookTreeTest, DropInTheWindowMovesTheRowAndRefusesADescendant)
{
    addRows(kSiblings);
    // The tree follows Order here, so the sequence of nodes after the drop shows the new values.
    writeImage("Order", "", "");
    withTree(plain(), [&](ui::handbooktree* w) {
        ui::tree* t = w->Tree;
        // Folder 10 is collapsed beforehand so that the end of the test can show that the move
        // leaves the state of the folders alone.
        t->setExpanded("U10", false);
        ui.messages.clear();
        // Row 3 lies under folder 20, so the drop would put the folder inside itself. It is
        // refused by a message, before the drop dialog is shown.
        EXPECT_FALSE(t->dropNode("U20", "U3"));
        EXPECT_EQ(ui.messages, QStringList{ui::tree::kIntoItself});

        // Set before dropNode, which shows the dialog and waits for it. This callback runs inside
        // the one that withTree set for the handbook window.
        whenModal([&](QWidget* m) {
            auto* d = qobject_cast<ui::treedragdrop*>(m);
            ASSERT_NE(d, nullptr);
            QTest::mouseClick(d->findChild<QRadioButton*>("optAfter"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<ui::okcancel*>("OkCancel")->cmdOk(), Qt::LeftButton);
        });
        EXPECT_TRUE(t->dropNode("U1", "U3"));
        EXPECT_EQ(t->parentKey("U1"), QStringLiteral("U20"));
        // The stored Orders are now 3, 5, 6 and 8 for rows 2, 3, 1 and 4.
        EXPECT_EQ(t->childKeys("U20"), QStringList({"U2", "U3", "U1", "U4"})) << "in the order of Order";
        EXPECT_EQ(t->selectedKey(), QStringLiteral("U1"));
        EXPECT_TRUE(t->isExpanded("U20"));
        EXPECT_FALSE(t->isExpanded("U10"));
    });
    // Read after the window has closed, to show that the move reached the table and not just the
    // tree.
    EXPECT_EQ(placeOf(1), qMakePair(qint64(20), 6.0));
    EXPECT_EQ(placeOf(4), qMakePair(qint64(20), 8.0));
}

TEST_F(HandBookTreeTest, ReadOnlyWorkstationMovesNothing)
{
    addRows(kSiblings);
    // The value that makes the workstation read-only. Move is called directly, so the refusal is
    // shown to lie in Move itself and not in the dialog.
    core::globals().pnDostup = 2;
    EXPECT_FALSE(ui::treedragdrop::Move("HB_Tree", Value::integer(1), Value::integer(3), ui::treedragdrop::Before));
    EXPECT_FALSE(ui.notices.isEmpty());
    EXPECT_EQ(placeOf(1), qMakePair(qint64(10), 4.0));
    // The target is checked too: making room for A would have pushed row 3 from 5 to 6.
    EXPECT_EQ(placeOf(3), qMakePair(qint64(20), 5.0));
}

} // namespace

// The default record editor: the row of `List` it is opened on, its pages from `PageVisible`
// (the default rows added once, hidden rows and other page sets left out, short captions), page
// content made by registered classes and plain pages for unknown ones, and Save telling the list
// window that opened it.
#include "UiTestSupport.h"

#include "ui/controls/PageContainers.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/ListEdit.h"
#include "ui/forms/okcancel.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
using uitest::whenModal;

// Runs the record editor as a modal window over real `List` and `PageVisible` tables. SetUp
// registers the forms and one page class whose text box is bound to List.FIO, creates both tables
// with row buffering and adds three persons. Tests then describe pages with addPage and act inside
// openEditor, which schedules their steps before the modal window blocks. Because edits stay in
// the row buffer until they are saved, the tests can tell a pending value from a committed one.
const QString kFioPage = QStringLiteral("TestListFioPage");
// The largest content size decides the page size, so the size test compares the pages with this
// value.
const QSize kFioPageSize(520, 240);

class ListEditTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerRecordForms();
        // A page with the person's name, as a content class of the program would make it.
        ui::registerPageClass(kFioPage, [](QWidget* page) -> QWidget* {
            auto* w = new QWidget(page);
            auto* column = new QVBoxLayout(w);
            auto* box = new ui::read_textbox(w, QStringLiteral("txtFIO"));
            // The box is bound to the current row of `List`, so what is typed changes that row's
            // buffer and not a copy held by the window.
            box->setControlSource("List.FIO");
            column->addWidget(box);
            column->addStretch(1);
            // Set explicitly, as the pages take their minimum size from the size of the content.
            w->resize(kFioPageSize);
            return w;
        });
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        engine::Schema list;
        list.append(Field::make("Id", FieldType::Integer));
        list.append(Field::make("FIO", FieldType::Character, 100));
        engine::Schema pages;
        pages.append(Field::make("Id", FieldType::Integer));
        pages.append(Field::make("TBP", FieldType::Character, 20));
        pages.append(Field::make("Order", FieldType::Numeric, 3));
        pages.append(Field::make("Name", FieldType::Character, 50));
        pages.append(Field::make("BriefName", FieldType::Character, 30));
        pages.append(Field::make("Class", FieldType::Character, 50));
        pages.append(Field::make("Visible", FieldType::Character, 1));
        for (const auto& [name, schema] :
             {std::pair{QStringLiteral("List"), list}, std::pair{QStringLiteral("PageVisible"), pages}}) {
            ASSERT_TRUE(db->createTable(name, schema, name));
            ASSERT_TRUE(db->createTag(name, "Index On Id Tag Id"));
            engine::Alias* a = s.use(name);
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            // With row buffering a change stays pending until it is committed or reverted; the
            // checks of hasPendingChange below depend on this.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // The second name has spaces on both sides to show that the window title trims it.
        ASSERT_TRUE(listTable()->appendRows({{Value::integer(1), Value::text("Иванов Иван")},
                                             {Value::integer(2), Value::text("  Петров Пётр  ")},
                                             {Value::integer(3), Value::text("Сидорова Анна Сергеевна")}}));
        // Puts the pointer on a known row, so that each test starts from the same place whatever
        // the appends left behind.
        listTable()->goTop();
        core::globals().pcBriefName = QStringLiteral("Quorvel");
    }

    // Looked up by name at each use, so no pointer is kept across tests.
    static engine::Alias* listTable() { return core::session().alias("List"); }
    static engine::Alias* pageTable() { return core::session().alias("PageVisible"); }

    static void addPage(qint64 id, const char* tbp, double order, const char* name, const char* brief,
                        const QString& cls, const char* visible)
    {
        // The values are matched by position and must follow the field order of the `PageVisible`
        // schema: Id, TBP, Order, Name, BriefName, Class, Visible.
        ASSERT_TRUE(pageTable()->appendRows(
            {{Value::integer(id), Value::text(tbp), Value::number(order), Value::text(name),
              Value::text(brief), Value::text(cls), Value::text(visible)}}));
    }

    // Opens the editor through the registry; `inside` runs on the open window, which is then
    // cancelled if still open.
    static void openEditor(const ui::FormArgs& args, std::function<void(ui::ListEdit&)> inside)
    {
        // Stays false if no modal window comes up or if it is of another type, so a test whose
        // steps never ran can't pass unnoticed.
        bool opened = false;
        // Scheduled before openForm, which returns only after the modal window has closed. For the
        // same reason the lambda may refer to local variables here.
        whenModal([&](QWidget* m) {
            auto* w = qobject_cast<ui::ListEdit*>(m);
            ASSERT_NE(w, nullptr);
            opened = true;
            // Typed text reaches the row when the box loses the focus, which needs an active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            inside(*w);
            // A window that the steps left open is closed here; otherwise openForm would not
            // return.
            if (w->isVisible()) w->Release();
        });
        ui::openForm("ListEdit", args);
        EXPECT_TRUE(opened);
    }

    static QStringList captions(const ui::ListEdit& w)
    {
        QStringList out;
        for (int i = 0; i < w.PageFrame->count(); ++i)
            out << w.PageFrame->tabText(i);
        return out;
    }
};

TEST_F(ListEditTest, FirstOpeningAddsTheTwoDefaultPagesOnce)
{
    // The first round adds the default rows and the second must find them: the count stays at 2
    // and doesn't grow to 4.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        openEditor({2}, [&](ui::ListEdit& w) {
            if (opening == 1) uitest::screenshot(&w, "listedit-default-pages");
            EXPECT_EQ(w.objectName(), "ofrmListEdit");
            // The title is a space followed by the trimmed name.
            EXPECT_EQ(w.windowTitle(), " Петров Пётр");
            EXPECT_EQ(captions(w), (QStringList{"Протокол", "Решение"}));
            // The classes the default rows name do not exist: plain empty pages.
            EXPECT_EQ(w.content(0), nullptr);
            EXPECT_EQ(w.content(1), nullptr);
            // The page has no content object at all, not merely one that content() fails to
            // report.
            EXPECT_EQ(w.PageFrame->widget(0)->findChild<QWidget*>(ui::kObjectsOnPage), nullptr);
            EXPECT_TRUE(w.PageFrame->tabBar()->font().bold());
            EXPECT_EQ(w.cmdExit->objectName(), "cmdExit");
            EXPECT_EQ(w.cmdExit->Alias, "List");
            EXPECT_EQ(listTable()->field("Id").toInt(), 2);
        });
        EXPECT_EQ(pageTable()->count(), 2);
    }
    // Ordering by Id makes goTop land on the first default row, whose values are checked next.
    pageTable()->setOrder("Id");
    pageTable()->goTop();
    EXPECT_EQ(pageTable()->field("TBP").toString().trimmed(), "CHILDREN");
    EXPECT_EQ(pageTable()->field("Class").toString().trimmed(), "ListPage1");
    EXPECT_EQ(pageTable()->field("Visible").toString().trimmed(), "+");
    // The default rows were committed, not left waiting in the buffer.
    EXPECT_FALSE(pageTable()->hasPendingChange());
}

TEST_F(ListEditTest, WithoutTheRightToChangeTheDefaultPagesShowUnstored)
{
    // At this access level the user may not change data, so the pages have to be shown without
    // being written.
    core::globals().pnDostup = 2;
    openEditor({1}, [](ui::ListEdit& w) { EXPECT_EQ(captions(w), (QStringList{"Протокол", "Решение"})); });
    // recCount includes rows marked deleted, as the page order test shows, so 0 means that no row
    // was added even for a moment.
    EXPECT_EQ(pageTable()->recCount(), 0);
    EXPECT_FALSE(pageTable()->hasPendingChange());
    // Closing keeps the window memory as it was, without a refusal notice.
    EXPECT_TRUE(ui.notices.isEmpty()) << ui.notices.join(" | ").toStdString();
}

TEST_F(ListEditTest, PagesComeFromTheShownRowsOfTheSetInOrder)
{
    // Rows 1 and 2 are there (hidden), so no default row is added.
    addPage(1, "CHILDREN", 1, "Протокол", "", "ListPage1", "");
    // A blank Visible hides the page just as an empty one does.
    addPage(2, "CHILDREN", 1, "Решение", "", "ListPage2", " ");
    // The set name matches despite its spaces and lower case, and the brief name is used as the
    // caption.
    addPage(3, " children ", 5, "Сведения о родителях", "Родители", "", "+");
    // It belongs to another set and is left out although it is marked visible.
    addPage(4, "ADULTS", 1, "Чужой набор", "", "", "+");
    addPage(5, "CHILDREN", 2, "Учёба и работа", "", "", "+");
    // It shares order 5 with row 3 and comes after it. Its brief name is only blanks, so the full
    // name becomes the caption.
    addPage(6, "CHILDREN", 5, "Характеристика", "  ", "", "+");
    // Order 0 brings it to the front although it was added late.
    addPage(7, "CHILDREN", 0, "Основные данные", "Основное", kFioPage, "+");
    addPage(8, "CHILDREN", 3, "Удалённая страница", "", "", "+");
    ASSERT_TRUE(pageTable()->go(8));
    ASSERT_TRUE(pageTable()->deleteRow());
    // The deletion is pending until this call commits it, which must happen before the editor
    // reads the rows.
    ASSERT_TRUE(core::UpdateRecord("PageVisible"));
    openEditor({1}, [](ui::ListEdit& w) {
        // By order the shown rows are 7 (0), 5 (2), 3 (5) and 6 (5); rows 1 and 2 are hidden, 4 is
        // of another set and 8 is deleted.
        EXPECT_EQ(captions(w), (QStringList{"Основное", "Учёба и работа", "Родители", "Характеристика"}));
    });
    // Still the eight rows added above, the deleted one included: hidden default pages count as
    // present.
    EXPECT_EQ(pageTable()->recCount(), 8);
}

TEST_F(ListEditTest, ContentObjectsSizeTheWindowAndAreRefreshedWhenTheirPageIsActivated)
{
    // The class isn't registered, so the page is shown without content but still gets the common
    // size.
    addPage(1, "CHILDREN", 1, "Протокол", "", "NoSuchPageClass", "+");
    addPage(2, "CHILDREN", 2, "Основные данные", "", kFioPage, "+");
    openEditor({3}, [](ui::ListEdit& w) {
        uitest::screenshot(&w, "listedit-content-page");
        EXPECT_EQ(w.windowTitle(), " Сидорова Анна Сергеевна");
        EXPECT_EQ(w.content(0), nullptr);
        QWidget* c = w.content(1);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->objectName(), ui::kObjectsOnPage);
        // The content is a direct child of its page, so it is shown and hidden with the tab.
        EXPECT_EQ(c->parentWidget(), w.PageFrame->widget(1));
        // Every page is as large as the largest content; the window holds it with its margins.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(w.PageFrame->widget(i)->minimumSize(), kFioPageSize);
        EXPECT_GE(w.width(), kFioPageSize.width() + 24);
        EXPECT_GE(w.height(), kFioPageSize.height() + w.cmdExit->height());

        // The name changes behind the window; clicking the page's tab shows it.
        ASSERT_TRUE(listTable()->setField("FIO", Value::text("Сидорова-Ким Анна")));
        QTabBar* bar = w.PageFrame->tabBar();
        // A real click on the tab is used, as the refresh is tied to the activation of the page.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        EXPECT_EQ(w.PageFrame->currentIndex(), 1);
        auto* box = c->findChild<ui::read_textbox*>("txtFIO");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().trimmed(), "Сидорова-Ким Анна");
        uitest::screenshot(&w, "listedit-content-page-active");
        // Drops the pending name so that the window closes on an unchanged row and nothing of this
        // test is stored.
        listTable()->revert();
    });
}

TEST_F(ListEditTest, SaveCommitsTheRowAndTellsTheListWindow)
{
    addPage(1, "CHILDREN", 1, "Основные данные", "", kFioPage, "+");
    addPage(2, "CHILDREN", 2, "Решение", "", "", "+");
    struct Case
    {
        const char* name;
        QString typed; // empty: nothing typed
        QString listState;
        QString stored;
    };
    // The order matters: the second case types nothing and expects the name that the first one
    // stored.
    const Case cases[] = {
        {"a change", QStringLiteral("Петрова Мария"), QStringLiteral("Edit"),
         QStringLiteral("Петрова Мария")},
        {"no change", QString(), QString(), QStringLiteral("Петрова Мария")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list window for each case, so the "Edit" left by the first can't be mistaken for a
        // result of the second. It outlives the editor, which refers to it.
        ui::oform list(QStringLiteral("ofrmViewerList"));
        openEditor({2, QVariant::fromValue<QObject*>(&list)}, [&](ui::ListEdit& w) {
            EXPECT_EQ(w.RefFormParent.data(), &list);
            auto* box = w.content(0)->findChild<ui::read_textbox*>("txtFIO");
            ASSERT_NE(box, nullptr);
            if (!c.typed.isEmpty()) {
                box->setFocus(Qt::OtherFocusReason);
                // Selects the old name, so that the typed one replaces it instead of being added
                // to it.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                uitest::typeText(box, c.typed);
            }
            // No Tab is sent before the click: the typed name is still in the box being edited,
            // and saving must bring it into the row first.
            QTest::mouseClick(w.cmdExit->cmdOk(), Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
        });
        // The list window is marked "Edit" only when something was changed; a save without changes
        // leaves its state empty.
        EXPECT_EQ(list.ChildrenFormEdit, c.listState);
        EXPECT_FALSE(listTable()->hasPendingChange());
        EXPECT_EQ(listTable()->curValue("FIO").toString().trimmed(), c.stored);
    }
}

TEST_F(ListEditTest, CancelAsksBeforeDroppingAChange)
{
    addPage(1, "CHILDREN", 1, "Основные данные", "", kFioPage, "+");
    addPage(2, "CHILDREN", 2, "Решение", "", "", "+");
    // The answers are used up in order, one for each press of Cancel.
    ui.answers = {false, true}; // stay, then leave
    openEditor({1}, [&](ui::ListEdit& w) {
        auto* box = w.content(0)->findChild<ui::read_textbox*>("txtFIO");
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        uitest::typeText(box, QStringLiteral("Опечатка"));
        QTest::mouseClick(w.cmdExit->cmdCancel(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // Refusing to leave keeps the window and the typed name, which is still pending in the
        // row.
        EXPECT_EQ(listTable()->field("FIO").toString().trimmed(), "Опечатка");
        QTest::mouseClick(w.cmdExit->cmdCancel(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    // Exactly two questions: each Cancel asks anew, and closing adds none of its own.
    EXPECT_EQ(ui.questions, (QStringList{ui::okcancel::kLeaveQuestion, ui::okcancel::kLeaveQuestion}));
    // Leaving reverts the buffer, so the row shows the stored name again.
    EXPECT_EQ(listTable()->field("FIO").toString().trimmed(), "Иванов Иван");
    EXPECT_FALSE(listTable()->hasPendingChange());
}

TEST_F(ListEditTest, ASecondEditorIsNotOpenedWhileOneIsOpen)
{
    openEditor({1}, [&](ui::ListEdit&) {
        // Called while the first editor is still open. The refusal comes back at once as an
        // invalid value; a second modal window would block here.
        const QVariant second = ui::openForm("ListEdit", {3});
        EXPECT_FALSE(second.isValid());
        EXPECT_EQ(ui.beeps, 1);
        // The refused call asked for row 3, yet the pointer stays on row 1, so the open editor
        // keeps working on its own person.
        EXPECT_EQ(listTable()->field("Id").toInt(), 1);
    });
}

} // namespace

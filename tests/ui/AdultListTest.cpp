// The adults' and the other offenders' lists: their settings and catalogue columns with the first
// frozen, only the persons of their kind, the keyboard walk through add, edit, delete and Esc, a
// new person given up leaving nothing behind, deleting leaving the person's rows elsewhere, and
// the print menu.
#include "AdultTestSupport.h"

#include "ui/controls/select.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"
#include "ui/records/AdultList.h"
#include "ui/records/ProtokolList.h"

#include <QMenu>
#include <QTableView>
#include <algorithm>

using namespace adulttest;
using engine::Value;

namespace {

// Runs the lists of adults and of other offenders as a user would, by keys and clicks, and checks
// both the windows and the stored rows. A table of two entries holds what differs between the
// lists, so one test body can loop over both; three tests take its first entry alone. The fixture
// stores five persons before each test and opens a list on request. An editor or a menu holds up
// the call that opens it, so its steps are queued with whenActive or whenPopup before the key or
// click. Answers to questions are likewise put in ui.answers before the action that asks.
struct Kind
{
    // form and editor are the names the windows are opened under, window and editorWindow the
    // object names they are found by. caption and code are the same text for the adults but not
    // for the others, so neither can replace the other.
    QString form, window, editorWindow, caption, editor, code, cursor;
    // The value of Person.Children that puts a person in this list. The fixture's minor has 1 and
    // so belongs to neither.
    int kind;
};
// Tests that need the adults alone take entry 0, so the order matters.
const Kind kKinds[] = {
    {"VW_Adult", "ofrmViewerListAdult", "ofrmListEditAdult", "Список взрослых", "ListEditAdult",
     "Список взрослых", "VW_Adult", 2},
    {"VW_Other", "ofrmViewerListOther", "ofrmListEditOther", "Список прочих правонарушителей",
     "ListEditOther", "Список прочих", "VW_Other", 3},
};

class AdultListTest : public AdultTest
{
  protected:
    void SetUp() override
    {
        AdultTest::SetUp();
        // Must show up in neither list; also the child whom the link tests attach to an adult.
        person(1, 1, "Минорный");
        // Stored before Антонов although he follows him by name, as Прочий is before Иной, so a
        // list in order of id would fail the check of the first row.
        person(2, 2, "Бобров Борис", {{"Sex", Value::text("М")}, {"OnAccount", Value::logical(true)}});
        person(3, 2, "Антонов Антон");
        person(4, 3, "Прочий Пётр");
        person(5, 3, "Иной Иван");
    }
    ui::OffenderList* open(const Kind& k)
    {
        // A window that is missing or of another type is recorded as a failure together with the
        // messages collected so far, and null is returned, so callers assert on the result before
        // using it.
        ui::openForm(k.form);
        auto* w = qobject_cast<ui::OffenderList*>(ui::findWindow(k.window));
        EXPECT_NE(w, nullptr) << ui.messages.join("|").toStdString();
        if (w) {
            // Keys and focus need an active window, and the activation has to be processed before
            // the test goes on.
            QApplication::setActiveWindow(w);
            w->activateWindow();
            QCoreApplication::processEvents();
        }
        return w;
    }
    static QStringList listed(const Kind& k)
    {
        // Read from the list's cursor, not from the grid, and sorted, so the comparisons do not
        // depend on row order; the order on screen is checked separately through the grid's model.
        QStringList out = column(k.cursor, "FIO");
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AdultListTest, OpensWithItsSettingsTheCatalogueColumnsAndTheFirstFrozen)
{
    for (const Kind& k : kKinds) {
        ui::OffenderList* w = open(k);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), k.caption);
        EXPECT_EQ(w->FormEdit, k.editor);
        EXPECT_EQ(w->CodeForm, k.code);
        EXPECT_EQ(w->MainTable, "Person");
        EXPECT_EQ(w->NameTableSource, "Person");
        EXPECT_EQ(w->HelpContextID, 3);
        EXPECT_EQ(w->listCursor(), k.cursor);
        ui::ogrid* g = w->grid();
        QStringList captions;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            captions << g->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"ФИО", "Пол", "Дата рождения", "Адрес", "Телефон", "Место учебы",
                                         "Место работы", "Должность", "уч.", "пост.на уч.", "снят с уч."}))
            << k.form.toStdString();
        // The lists are compared whole, so the minor or a person of the other kind slipping in
        // would fail as well as one missing.
        EXPECT_EQ(listed(k), k.kind == 2 ? (QStringList{"Антонов Антон", "Бобров Борис"})
                                         : (QStringList{"Иной Иван", "Прочий Пётр"}));
        // In order of name.
        EXPECT_EQ(g->model()->data(g->model()->index(0, 0)).toString().trimmed(),
                  k.kind == 2 ? "Антонов Антон" : "Иной Иван");
        // By name Бобров is the second row, index 1, and column 8 is "уч."; his OnAccount shows
        // there as a plus. Nobody of the other kind has the flag set.
        if (k.kind == 2) {
            EXPECT_EQ(g->model()->data(g->model()->index(1, 8)).toString().trimmed(), "+");
        }
        ASSERT_NE(w->frozen(), nullptr);
        EXPECT_EQ(w->frozen()->frozenColumns(), QList<int>{0});
        // A wider frozen view would cover part of the next column, a narrower one would cut the
        // names.
        EXPECT_EQ(w->frozen()->view()->width(), g->columnWidth(0));
        uitest::screenshot(w, k.form.toLower());
        w->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(AdultListTest, TheKeyboardWalksThroughAddEditDeleteAndEsc)
{
    for (const Kind& k : kKinds) {
        // The first pass leaves its delete question here, and the checks below must see only the
        // questions of their own pass.
        ui.questions.clear();
        ui::OffenderList* w = open(k);
        ASSERT_NE(w, nullptr);
        w->grid()->setFocus(Qt::OtherFocusReason);
        // With the fixture's two persons of each kind this is 2, so 3 are expected after the first
        // F6 and still 3 after the second one is given up.
        const qint64 before = count("Person", "\"Children\" = ?", {Value::number(k.kind)});

        // F6: the editor on a new person of the list's kind; a name typed and saved stays.
        QString seen;
        childrentest::whenActive([&](QWidget* m) {
            seen = m->objectName();
            auto* e = qobject_cast<ui::ListEditAdult*>(m);
            // A failed ASSERT leaves only this lambda, not the test.
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->kind(), k.kind);
            retype(e->txtFIO, "Васильев Василий");
            click(e->OkCancel->cmdOk());
        });
        QTest::keyClick(w->grid(), Qt::Key_F6);
        EXPECT_EQ(seen, k.editorWindow);
        EXPECT_EQ(count("Person", "\"Children\" = ?", {Value::number(k.kind)}), before + 1);
        EXPECT_TRUE(listed(k).contains("Васильев Василий"));
        // The list has to stand on the person just saved; the F3 and F8 steps rely on this id.
        const qint64 added = w->currentId();
        EXPECT_EQ(stored("Person", added, "FIO").toString().trimmed(), "Васильев Василий");

        // F6 and Esc at once: the new person goes again, no nameless row stays.
        childrentest::whenActive([&](QWidget* m) {
            ASSERT_EQ(m->objectName(), k.editorWindow);
            // Goes to the focused control as a real key would, or to the window when nothing in it
            // has the focus.
            QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
        });
        QTest::keyClick(w->grid(), Qt::Key_F6);
        EXPECT_EQ(count("Person", "\"Children\" = ?", {Value::number(k.kind)}), before + 1);
        // Looks through the whole table, not just this kind. A null name becomes an empty text and
        // blanks are trimmed, so null, empty and blank names are all caught.
        EXPECT_EQ(count("Person", "trim(coalesce(\"FIO\", '')) = ''"), 0);
        EXPECT_FALSE(listed(k).contains(""));

        // F3 on the added person, left by Esc without a change: no question.
        ASSERT_EQ(w->currentId(), added);
        qint64 editing = 0;
        childrentest::whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditAdult*>(m);
            ASSERT_NE(e, nullptr);
            // Compared after the editor has closed: the same id means that F3 opened the current
            // person and did not make a new one.
            editing = e->Id;
            QTest::keyClick(e->txtFIO, Qt::Key_Escape);
        });
        QTest::keyClick(w->grid(), Qt::Key_F3);
        EXPECT_EQ(editing, added);
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(ui::findWindow(k.editorWindow), nullptr);

        // F8: asked, and on Yes the person is marked deleted and leaves the list.
        ui.answers = {true};
        QTest::keyClick(w->grid(), Qt::Key_F8);
        // value(0) gives an empty text when nothing was asked, so a missing question fails here
        // without reading past the end.
        EXPECT_EQ(ui.questions.value(0), "Вы действительно хотите удалить запись?");
        EXPECT_EQ(count("Person", "\"Id\" = ?", {Value::integer(added)}), 0);
        EXPECT_FALSE(listed(k).contains("Васильев Василий"));

        // Esc closes the list.
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui::findWindow(k.window), nullptr) << k.form.toStdString();
    }
}

TEST_F(AdultListTest, ANewAdultGivenUpTakesTheLinkAndHistoryHisEditorAddedAlong)
{
    // Replaces the minors' list for this test: the picker answers at once with minor 1. TearDown
    // registers the real form again.
    standInPicker();
    pickAnswer = 1;
    const Kind& k = kKinds[0];
    ui::OffenderList* w = open(k);
    ASSERT_NE(w, nullptr);
    qint64 made = 0;
    childrentest::whenActive([&](QWidget* m) {
        auto* e = qobject_cast<ui::ListEditAdult*>(m);
        ASSERT_NE(e, nullptr);
        // The new person already has an id while the editor is open, which is what lets the link
        // refer to him.
        made = e->Id;
        retype(e->txtFIO, "Брошенный");
        click(in<QToolButton>(e, "cmdAddChildren"));
        // Checked before cancelling, since a count of 0 afterwards proves nothing unless the link
        // was there.
        EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = ?", {Value::integer(made)}), 1);
        // Set only now, just ahead of the Cancel that asks about the changed name, so that no
        // earlier step can use the answer up.
        ui.answers = {true};
        click(e->OkCancel->cmdCancel());
    });
    click(w->bar()->cmbAdd);
    // With made still 0 the zero counts below would pass without the editor having run.
    ASSERT_GT(made, 0);
    EXPECT_EQ(count("Person", "\"Id\" = ?", {Value::integer(made)}), 0);
    EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = ?", {Value::integer(made)}), 0);
    EXPECT_EQ(listed(k), (QStringList{"Антонов Антон", "Бобров Борис"}));
    w->close();
}

TEST_F(AdultListTest, DeletingAPersonLeavesHisMaterialsLinksAndAddresses)
{
    // Three rows tied to person 3, with ids of their own so that each can be counted without going
    // through him.
    material(11, 3);
    link(21, 3, 1);
    add("Adress",
        {{"Id", Value::integer(41)}, {"IdPerson", Value::integer(3)}, {"Town", Value::text("Город")}});
    ui::OffenderList* w = open(kKinds[0]);
    ASSERT_NE(w, nullptr);
    // The list opens on the first name, Антонов, who is person 3. The button deletes the current
    // row, so this makes sure it hits the person who has the rows above.
    ASSERT_EQ(w->currentId(), 3);
    ui.answers = {true};
    click(w->bar()->cmbDel);
    EXPECT_EQ(count("Person", "\"Id\" = 3"), 0);
    EXPECT_EQ(count("Protokol", "\"Id\" = 11"), 1);
    EXPECT_EQ(count("AdultChildren", "\"Id\" = 21"), 1);
    EXPECT_EQ(count("Adress", "\"Id\" = 41"), 1);
    EXPECT_EQ(listed(kKinds[0]), QStringList{"Бобров Борис"});
    w->close();
}

TEST_F(AdultListTest, ThePrintMenuOffersTheInquiryForTheCurrentRowAndHandsTheRestToTheDocuments)
{
    for (const Kind& k : kKinds) {
        ui::OffenderList* w = open(k);
        ASSERT_NE(w, nullptr);
        QVariantList service;
        // Stands in for the command that extends the menu: it keeps its arguments and adds a
        // separator and one entry to the menu it is handed. It writes to a local of this pass, so
        // each pass registers its own.
        ui::registerCommand("WordListMenu", [&service](const ui::FormArgs& args) -> QVariant {
            service = args;
            auto* m = qobject_cast<QMenu*>(args.value(0).value<QObject*>());
            if (m) {
                m->addSeparator();
                m->addAction("Карточка");
            }
            return 5;
        });
        QVariantList inquiry;
        ui::registerForm("prnZaprosPerson", "ofrmZapros", [&inquiry](const ui::FormArgs& args) -> QVariant {
            inquiry = args;
            return {};
        });
        // The first row marked, the second current: the inquiry takes the current one.
        w->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->grid(), Qt::Key_Insert);
        // Recorded without ending the test, so the menu is still checked.
        if (w->currentId() == 0 || w->markedCount() != 1) ADD_FAILURE() << "marking";
        const qint64 current = w->currentId();
        QStringList bars;
        childrentest::whenPopup([&bars](QMenu* m) {
            // Read before choosing, because choosing closes the menu.
            bars = childrentest::barTexts(m);
            childrentest::chooseBar(m, "Запрос по нарушителю");
        });
        w->PrintMenu();
        EXPECT_EQ(bars, (QStringList{"Печатать все записи", "-", "Печатать помеченные записи", "-",
                                     "Запрос по нарушителю", "-", "Карточка"}))
            << k.form.toStdString();
        EXPECT_EQ(inquiry.value(0).toLongLong(), current);
        // Index 5 is the highest read below, hence at least six arguments.
        ASSERT_GE(service.size(), 6);
        EXPECT_EQ(service.value(1).toInt(), 4);
        EXPECT_EQ(service.value(2).toString(), k.code);
        EXPECT_EQ(service.value(3).toString(), "prnPersonCard");
        EXPECT_EQ(service.value(5).toString(), k.cursor);
        w->close();
        QCoreApplication::processEvents();
    }
}

// The main road with the real material editor: the list, the type-ahead search, F3, a new name
// saved and shown in the list, "Добавить материал" with its kind typed and saved, and the material
// of the adult's kind in his grid and in the incoming-material list.
TEST_F(AdultListTest, TheMainRoadFromTheAdultsListToANewMaterial)
{
    ui::registerProtokolForms();
    // The kind typed into the material editor is found in this handbook entry, and its id 1 is
    // what the material must store.
    handbook("HB_ProtokolName", 1, "Протокол об административном правонарушении");
    ui::OffenderList* w = open(kKinds[0]);
    ASSERT_NE(w, nullptr);
    w->grid()->setFocus(Qt::OtherFocusReason);
    // Typing in the grid searches by name: "Бо" moves from Антонов, the first row, to Бобров,
    // person 2.
    uitest::typeText(w->grid(), "Бо");
    ASSERT_EQ(w->currentId(), 2);
    qint64 made = 0;
    childrentest::whenActive([&](QWidget* m) {
        auto* e = qobject_cast<ui::ListEditAdult*>(m);
        ASSERT_NE(e, nullptr);
        retype(e->txtFIO, "Бобров Борис Борисович");
        // The material editor opens over the person's editor, so its steps are queued from inside,
        // right before the click that opens it.
        childrentest::whenActive([](QWidget* p) {
            ASSERT_EQ(p->objectName(), "ofrmListEditProtokol");
            auto* kind = p->findChild<ui::select*>("selProtokolName");
            ASSERT_NE(kind, nullptr);
            kind->txtShow->setFocus(Qt::OtherFocusReason);
            uitest::typeText(kind->txtShow, "Протокол об административном правонарушении");
            QTest::mouseClick(p->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        });
        click(in<QToolButton>(e, "cmdAddProtokol"));
        // The click returns once the material editor has closed, so the current material is the
        // one just saved.
        made = e->currentMaterial();
        EXPECT_EQ(column("ShowProtokolAdult", "Id"), QStringList{QString::number(made)});
        click(e->OkCancel->cmdOk());
    });
    QTest::keyClick(w->grid(), Qt::Key_F3);
    ASSERT_GT(made, 0);
    // The name is read twice: from the table, to show it was saved, and from the list's cursor, to
    // show the open list has it without being reopened.
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Бобров Борис Борисович");
    EXPECT_EQ(alias("VW_Adult")->field("FIO").toString().trimmed(), "Бобров Борис Борисович");
    EXPECT_EQ(stored("Protokol", made, "IdPerson").toInt(), 2);
    // The material takes over the adult's kind, 2, which nobody typed in.
    EXPECT_EQ(stored("Protokol", made, "Children").toInt(), 2);
    EXPECT_EQ(stored("Protokol", made, "IdHB_ProtokolName").toInt(), 1);
    ui::openForm("VW_Protokol");
    EXPECT_TRUE(column("VW_Protokol", "Id").contains(QString::number(made)));
    if (QWidget* p = ui::findWindow("ofrmViewerListProtokol")) p->close();
    w->close();
    QCoreApplication::processEvents();
}

} // namespace

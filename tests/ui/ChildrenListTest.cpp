// The minors' list: its catalogue columns and the two frozen ones, the panel's register boxes and
// their truth table, the officer and district boxes, the panel switched off, the caption while the
// panel narrows the list, the add and the edit through the minor's editor, and the print menu.
#include "ChildrenTestSupport.h"

#include "ui/controls/cbo.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"
#include "ui/records/ChildrenEdit.h"
#include "ui/records/ChildrenList.h"
#include "ui/records/ProtokolList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

using namespace childrentest;
using engine::Value;

namespace {

// Drives the list of minors with real clicks and keystrokes and compares what the user sees with
// what the tables hold. A test first adds its persons and handbook rows, then calls open(), then
// checks the names from listed(), the window caption and the stored values. Where an action opens
// a modal editor or a menu, the step that works inside it is armed beforehand, because the
// triggering call returns only after that window has closed. Answers to questions are likewise put
// into the shared recording `ui` before the action that asks them.
class ChildrenListTest : public ChildrenTest
{
  protected:
    // Opens the list by its form name and then looks the window up, so a form that failed to open
    // gives a null pointer. That failure is non-fatal and carries the recorded messages, which is
    // why each caller asserts the pointer before using it. The window is made active so that later
    // keystrokes and focus changes act on it.
    ui::VW_Children* open()
    {
        ui::openForm("VW_Children");
        auto* w = qobject_cast<ui::VW_Children*>(ui::findWindow(ui::VW_Children::kName));
        EXPECT_NE(w, nullptr) << ui.messages.join("|").toStdString();
        if (w) {
            QApplication::setActiveWindow(w);
            w->activateWindow();
            QCoreApplication::processEvents();
        }
        return w;
    }
    // Takes the names from the list's own cursor and sorts them by character code. A comparison
    // therefore tells which minors are kept and nothing about their order on screen, and expected
    // lists have to be written in that sorted order, as in "Второй", "Первый", "Третий".
    static QStringList listed()
    {
        QStringList out = column("VW_Children", "FIO");
        std::sort(out.begin(), out.end());
        return out;
    }
    // Four minors by register state, and an adult who is never listed.
    void minors()
    {
        // The second argument goes into the Children column, where 1 is a minor and 2 an adult.
        // The four minors differ in the flag and the two dates: the first has the flag and
        // DateAccount1, the second both dates without the flag, the third nothing, and the fourth
        // DateAccount1 alone.
        person(1, 1, "А на учете", {{"OnAccount", Value::logical(true)}, {"DateAccount1", Value::date(QDate(2010, 1, 1))}});
        person(2, 1, "Б снят",
               {{"DateAccount1", Value::date(QDate(2010, 1, 1))}, {"DateAccount2", Value::date(QDate(2011, 1, 1))}});
        person(3, 1, "В не состоял");
        person(4, 1, "Г состоял", {{"DateAccount1", Value::date(QDate(2012, 1, 1))}});
        person(5, 2, "Взрослый");
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
    // Empties the box by selecting its text and pressing Delete, so the typed text replaces the
    // old one even when it is shorter. The focus comes first because the box is edited as a user
    // would do it.
    static void retype(ui::read_textbox* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        uitest::typeText(box, text);
    }
};

TEST_F(ChildrenListTest, OpensWithTheCatalogueColumnsTheFirstTwoFrozen)
{
    // The person below refers to these rows by id, 1 for the officer and 2 for the school; the
    // grid has to show the names, not the ids.
    handbook("HB_Men", 1, "Иванов И.И.");
    handbook("HB_School", 2, "Школа № 5");
    person(1, 1, "Петров Пётр Петрович",
           {{"Sex", Value::text("М")},
            {"BirthDay", Value::date(QDate(2009, 5, 1))},
            {"IdHB_Men2", Value::integer(1)},
            {"IdHB_School", Value::integer(2)},
            {"OnAccount", Value::logical(true)},
            {"Uchastok", Value::text("7")}});
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Список несовершеннолетних");
    EXPECT_EQ(w->FormEdit, "ListEditChildren");
    EXPECT_EQ(w->MainTable, "Person");
    EXPECT_EQ(w->NameTableSource, "Person");
    EXPECT_EQ(w->CodeForm, "Список НС");
    EXPECT_EQ(w->HelpContextID, 2);
    ui::ogrid* g = w->grid();
    // Nineteen columns offered, the district hidden at first.
    QStringList captions;
    for (int c = 0; c < g->model()->columnCount(); ++c) captions << g->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"ФИО", "Пол", "Дата рождения", "Возраст", "Место учебы", "Место работы", "Должность",
                                     "Адрес", "Телефон", "уч.", "пост.на уч.", "снят с уч.", "№ УПК", "Инспектор ПДН",
                                     "Участковый инспектор", "Оперуполн.уг.роз.", "Карточку составил", "Комментарий"}));
    // The column numbers are positions in the caption list above, counted from 0: 4 is the place
    // of study, 9 the register mark, shown as "+" when OnAccount is set, and 13 the inspector.
    EXPECT_EQ(g->model()->data(g->model()->index(0, 0)).toString().trimmed(), "Петров Пётр Петрович");
    EXPECT_EQ(g->model()->data(g->model()->index(0, 4)).toString().trimmed(), "Школа № 5");
    EXPECT_EQ(g->model()->data(g->model()->index(0, 9)).toString().trimmed(), "+");
    EXPECT_EQ(g->model()->data(g->model()->index(0, 13)).toString().trimmed(), "Иванов И.И.");
    EXPECT_EQ(w->frozen()->frozenColumns(), (QList<int>{0, 1}));
    EXPECT_TRUE(w->frozen()->view()->isVisible());
    // The frozen view lies over the first two columns, so its width has to be the sum of theirs; a
    // difference would leave a gap or cover part of the third column.
    EXPECT_EQ(w->frozen()->view()->width(), g->columnWidth(0) + g->columnWidth(1));
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    // Proves that the grid really scrolled. If its columns fitted the window, the next check would
    // hold without showing that the frozen columns stay in place.
    EXPECT_GT(g->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(w->frozen()->view()->horizontalHeader()->sectionViewportPosition(0), 0);
    g->horizontalScrollBar()->setValue(0);
    EXPECT_TRUE(w->panel()->isVisible());
    uitest::screenshot(w, "children-list");
}

TEST_F(ChildrenListTest, TheRegisterBoxesFollowTheTableAndAreStoredForTheUser)
{
    minors();
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    const QStringList all{"А на учете", "Б снят", "В не состоял", "Г состоял"};
    // One row of the truth table: the three boxes and the names they must leave, in sorted order.
    // The boxes do not simply add up. The first two together also keep "Г состоял", whom neither
    // keeps alone, while the first and third give just the sum of their own lists. With none or
    // with all three ticked the list is whole.
    struct Case
    {
        bool u, r, n;
        QStringList kept;
    } cases[] = {
        {false, false, false, all},
        {true, false, false, {"А на учете"}},
        {false, true, false, {"Б снят"}},
        {false, false, true, {"В не состоял"}},
        {true, true, false, {"А на учете", "Б снят", "Г состоял"}}, // ever registered
        {true, false, true, {"А на учете", "В не состоял"}},
        {false, true, true, {"Б снят", "В не состоял"}},
        {true, true, true, all},
    };
    auto* u = w->findChild<ui::chk*>("chkDopFilterChk11");
    auto* r = w->findChild<ui::chk*>("chkDopFilterChk12");
    auto* n = w->findChild<ui::chk*>("chkDopFilterChk13");
    ASSERT_TRUE(u && r && n);
    EXPECT_EQ(u->text(), "На учете");
    EXPECT_EQ(r->text(), "Снят с учета");
    EXPECT_EQ(n->text(), "Не состоял на учете");
    // The cases run in one window, so the boxes still stand as the previous case left them and a
    // box is clicked only when it differs. From the second case to the third, for example, the
    // first box is clicked off and the second one on. Reordering the table changes the clicks but
    // not the expected lists.
    for (const Case& c : cases) {
        // Each box is set by a click, as the user sets it.
        if (u->isChecked() != c.u) click(u);
        if (r->isChecked() != c.r) click(r);
        if (n->isChecked() != c.n) click(n);
        const QString label = QStringLiteral("%1%2%3").arg(c.u).arg(c.r).arg(c.n);
        EXPECT_EQ(listed(), c.kept) << label.toStdString();
        // Read from the stored table rather than from the box, so a click that changed the screen
        // without being committed for the user fails here.
        EXPECT_EQ(userFlag("DopFilterChk11"), c.u) << label.toStdString();
        EXPECT_EQ(userFlag("DopFilterChk12"), c.r) << label.toStdString();
        EXPECT_EQ(userFlag("DopFilterChk13"), c.n) << label.toStdString();
        // The caption follows the effect and not the boxes: with all three ticked nothing is left
        // out, so the plain caption is expected although every box is on.
        const bool narrows = c.kept != all;
        EXPECT_EQ(w->windowTitle(), narrows ? QString("Список несовершеннолетних (отбор по панели)")
                                            : QString("Список несовершеннолетних"))
            << label.toStdString();
    }
    // The next window opens with the user's last choice.
    click(r);
    // The last case left all three boxes ticked, so after these two clicks the first one alone
    // stays on. That is the state the next window has to read back from the user's row.
    click(n);
    w->close();
    QCoreApplication::processEvents();
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->findChild<ui::chk*>("chkDopFilterChk11")->isChecked());
    EXPECT_FALSE(w->findChild<ui::chk*>("chkDopFilterChk12")->isChecked());
    EXPECT_EQ(listed(), QStringList{"А на учете"});
}

TEST_F(ChildrenListTest, APanelSwitchedOffIsHiddenAndNarrowsNothing)
{
    minors();
    // Set before the list is opened, since the window reads the user's row as it opens. The first
    // box is stored as ticked on purpose: with the panel hidden it must have no effect.
    userSet({{"DopFilterForm1", Value::logical(false)}, {"DopFilterChk11", Value::logical(true)}});
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->panel()->isVisible());
    // Nothing the user cannot see narrows the list.
    EXPECT_EQ(listed(), (QStringList{"А на учете", "Б снят", "В не состоял", "Г состоял"}));
    EXPECT_EQ(w->windowTitle(), "Список несовершеннолетних");
    uitest::screenshot(w, "children-list-no-panel");
    // Switched on, the stored box is in force and the caption says so.
    userSet({{"DopFilterForm1", Value::logical(true)}});
    // The user's row was changed behind the open window, so it takes a refresh for the panel, the
    // list and the caption to follow.
    w->RefreshClick();
    EXPECT_TRUE(w->panel()->isVisible());
    EXPECT_EQ(listed(), QStringList{"А на учете"});
    EXPECT_EQ(w->windowTitle(), "Список несовершеннолетних (отбор по панели)");
}

TEST_F(ChildrenListTest, TheOfficerBoxesNarrowByTheChosenOfficerAndRefuseAnUnknownName)
{
    handbook("HB_Men", 1, "Иванов");
    handbook("HB_Men", 2, "Петров");
    handbook("HB_Men", 3, "Уволенный");
    // goBottom() reaches the third officer because he was added last. The deletion has to be
    // committed before the list is opened, so that the boxes are filled without him.
    alias("HB_Men")->goBottom();
    ASSERT_TRUE(alias("HB_Men")->deleteRow());
    ASSERT_NE(alias("HB_Men")->commit(true), engine::CommitResult::Failed);
    person(1, 1, "Первый", {{"IdHB_Men2", Value::integer(1)}, {"IdHB_Men3", Value::integer(2)}});
    person(2, 1, "Второй", {{"IdHB_Men2", Value::integer(2)}, {"IdHB_Men4", Value::integer(1)}});
    person(3, 1, "Третий");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    auto* men2 = w->findChild<ui::cbo*>("cboMen2");
    auto* men4 = w->findChild<ui::cbo*>("cboMen4");
    auto* district = w->findChild<QLineEdit*>("txtUchastok");
    ASSERT_TRUE(men2 && men4 && district);
    // The not-deleted officers by name.
    QStringList offered;
    for (int i = 0; i < men2->count(); ++i) offered << men2->itemText(i).trimmed();
    offered.removeAll(QString());
    EXPECT_EQ(offered, (QStringList{"Иванов", "Петров"}));

    // Types a name into an officer box and leaves it by moving the focus to the district box.
    // Leaving is what makes the name take effect, so without that step the list would be compared
    // too early.
    const auto type = [&](ui::cbo* box, const QString& text) {
        box->setFocus(Qt::OtherFocusReason);
        box->lineEdit()->selectAll();
        uitest::typeText(box->lineEdit(), text);
        district->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    };
    type(men2, "Петров");
    EXPECT_EQ(w->IdHB_Men2, 2);
    EXPECT_EQ(listed(), QStringList{"Второй"});
    EXPECT_EQ(w->windowTitle(), "Список несовершеннолетних (отбор по панели)");
    type(men4, "Иванов");
    EXPECT_EQ(listed(), QStringList{"Второй"});
    // The two boxes must hold together. The first person has officer 1 in IdHB_Men2 but none in
    // IdHB_Men4, the second has officer 1 in IdHB_Men4 but officer 2 in IdHB_Men2, so nobody meets
    // both conditions and the list is empty.
    type(men2, "Иванов");
    EXPECT_EQ(listed(), QStringList{});

    // A name that is no officer: the message, and the list stays as it was.
    ui.messages.clear();
    men4->setFocus(Qt::OtherFocusReason);
    men4->lineEdit()->selectAll();
    uitest::typeText(men4->lineEdit(), "Сидоров");
    // The check is called directly instead of leaving the box. It has to return false, give
    // exactly one message and keep the officer chosen earlier, id 1, although the box now shows
    // another name.
    EXPECT_FALSE(men4->Valid());
    EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
    EXPECT_EQ(w->IdHB_Men4, 1);

    // The erase images clear their officers and query again.
    auto* erase2 = w->findChild<QToolButton*>("imgEraseMen2");
    auto* erase4 = w->findChild<QToolButton*>("imgEraseMen4");
    ASSERT_TRUE(erase2 && erase4);
    click(erase2);
    click(erase4);
    // Zero means that no officer is chosen, and such a box sets no condition; with both at zero
    // the three minors are back and the caption is plain again.
    EXPECT_EQ(w->IdHB_Men2, 0);
    EXPECT_EQ(w->IdHB_Men4, 0);
    EXPECT_TRUE(men2->currentText().trimmed().isEmpty());
    EXPECT_EQ(listed(), (QStringList{"Второй", "Первый", "Третий"}));
    EXPECT_EQ(w->windowTitle(), "Список несовершеннолетних");
    uitest::screenshot(w, "children-list-officers");
    // The officers are the window's own: a new window starts without them.
    w->close();
    QCoreApplication::processEvents();
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IdHB_Men2, 0);
}

TEST_F(ChildrenListTest, TheDistrictKeepsTheRowsEqualToTheTypedTextOnceBlanksAreRemoved)
{
    struct Row
    {
        const char* fio;
        const char* district;
    } rows[] = {{"Один", "12"}, {"Два", " 12 "}, {"Три", "123"}, {"Четыре", "Ab"}, {"Пять", "ab"}, {"Шесть", "O'Hara"}};
    qint64 id = 1;
    for (const Row& r : rows) person(id++, 1, QString::fromUtf8(r.fio), {{"Uchastok", Value::text(QString::fromUtf8(r.district))}});
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    auto* district = w->findChild<QLineEdit*>("txtUchastok");
    ASSERT_NE(district, nullptr);
    // The typed text and the names it must keep. "12" finds both "12" and " 12 " but not "123",
    // and "1" finds nothing, so the whole value counts and not its beginning. Case matters, as
    // "Ab" and "ab" show. The apostrophe in "O'Hara" must pass through the query as plain data,
    // and an empty box sets no condition.
    struct Case
    {
        QString typed;
        QStringList kept;
    } cases[] = {
        {"12", {"Два", "Один"}},
        {"  12", {"Два", "Один"}},
        {"Ab", {"Четыре"}},
        {"ab", {"Пять"}},
        {"O'Hara", {"Шесть"}},
        {"1", {}},
        {"", {"Два", "Один", "Пять", "Три", "Четыре", "Шесть"}},
    };
    for (const Case& c : cases) {
        // The focus returns to the box in each round because the previous round ended in the grid.
        // Delete clears the old text, which matters most for the last case, where nothing is typed
        // afterwards.
        district->setFocus(Qt::OtherFocusReason);
        district->selectAll();
        QTest::keyClick(district, Qt::Key_Delete);
        uitest::typeText(district, c.typed);
        // Leaving the box queries again.
        w->grid()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(listed(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(ChildrenListTest, AnAddLeftWithoutSavingLeavesNoNamelessMinorAndASavedOneStays)
{
    person(1, 1, "Петров");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    // Cancelled: nothing typed, the editor closed by "Отмена".
    whenActive([](QWidget* m) {
        ASSERT_EQ(m->objectName(), "ofrmListEditChildren");
        QTest::mouseClick(m->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    // The editor is modal, so this call comes back after the step above has closed it; the checks
    // below then see the final state.
    click(w->bar()->cmbAdd);
    // Counts undeleted minors in the table itself: 1 is "Петров" alone, so a blank row left over
    // from the cancelled add would make it 2.
    EXPECT_EQ(count("Person", "\"Children\" = 1"), 1);
    EXPECT_EQ(listed(), QStringList{"Петров"});

    // Saved: the new minor is a minor with the name typed, and the list shows him.
    whenActive([](QWidget* m) {
        auto* fio = m->findChild<ui::read_textbox*>("txtFIO");
        ASSERT_NE(fio, nullptr);
        fio->setFocus(Qt::OtherFocusReason);
        uitest::typeText(fio, "Сидоров Иван");
        QTest::mouseClick(m->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    click(w->bar()->cmbAdd);
    // The condition on Children shows that a person added from this list is stored as a minor,
    // without the user having entered that anywhere.
    EXPECT_EQ(count("Person", "\"Children\" = 1 AND trim(\"FIO\") = 'Сидоров Иван'"), 1);
    EXPECT_EQ(column("VW_Children", "FIO").contains("Сидоров Иван"), true);
}

TEST_F(ChildrenListTest, AnEditSavedInTheEditorShowsInItsRow)
{
    person(1, 1, "Петров Пётр");
    person(2, 1, "Яковлев Яков");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    // The type-ahead search finds the minor, the edit button opens him.
    w->grid()->setFocus(Qt::OtherFocusReason);
    uitest::typeText(w->grid(), "Як");
    EXPECT_EQ(w->currentId(), 2);
    // Carries the name shown by the editor out of the step. It stays empty if the editor never
    // opened, so the comparison after F3 also proves that the step has run.
    QString seen;
    whenActive([&seen](QWidget* m) {
        auto* fio = m->findChild<ui::read_textbox*>("txtFIO");
        ASSERT_NE(fio, nullptr);
        seen = fio->text();
        fio->setFocus(Qt::OtherFocusReason);
        fio->selectAll();
        uitest::typeText(fio, "Яковлева Яна");
        QTest::mouseClick(m->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    QTest::keyClick(w->grid(), Qt::Key_F3);
    EXPECT_EQ(seen, "Яковлев Яков");
    // The new name is checked twice, here in the stored table and below in the list's current row,
    // since a save that reached the table but not the open list would go unnoticed by the user.
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Яковлева Яна");
    EXPECT_EQ(w->currentId(), 2);
    EXPECT_EQ(alias("VW_Children")->field("FIO").toString().trimmed(), "Яковлева Яна");

    // Left by "Отмена": the row and the list stay as they were.
    whenActive([](QWidget* m) {
        auto* fio = m->findChild<ui::read_textbox*>("txtFIO");
        fio->setFocus(Qt::OtherFocusReason);
        fio->selectAll();
        uitest::typeText(fio, "Другое");
        QTest::mouseClick(m->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    // The edited name makes "Отмена" ask whether to leave without saving; the answer has to be
    // waiting before the editor is opened, because the question comes up inside the next call.
    ui.answers = {true};
    // In this list the toolbar's cmbLocate button opens the editor for the current row, the same
    // way as F3 did above.
    click(w->bar()->cmbLocate);
    // value(0) gives an empty text if nothing was asked, so a missing question shows up as a
    // failed comparison rather than an access outside the list.
    EXPECT_EQ(ui.questions.value(0), "Вы хотите выйти без сохранения изменений?");
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Яковлева Яна");
    EXPECT_EQ(alias("VW_Children")->field("FIO").toString().trimmed(), "Яковлева Яна");
}

TEST_F(ChildrenListTest, ThePrintMenuOffersTheInquiryAndHandsTheCardTemplatesToTheDocuments)
{
    person(1, 1, "Петров");
    person(2, 1, "Сидоров");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    QVariantList service;
    // Stands in for the command that adds the templates to the menu. It keeps its arguments for
    // the checks below and adds a bar of its own to the menu passed as the first one. It refers to
    // a local of this test, so it must not run after the test body has ended.
    ui::registerCommand("WordListMenu", [&service](const ui::FormArgs& args) -> QVariant {
        service = args;
        auto* m = qobject_cast<QMenu*>(args.value(0).value<QObject*>());
        if (m) m->addAction("Карточка");
        return 5;
    });
    QVariantList inquiry;
    // Stands in for the inquiry form and keeps the arguments it is opened with, so the choice in
    // the menu can be checked without the real window.
    ui::registerForm("prnZaprosPerson", "ofrmZapros", [&inquiry](const ui::FormArgs& args) -> QVariant {
        inquiry = args;
        return {};
    });
    QStringList bars;
    // Has to be armed before PrintMenu(), which shows the menu and waits for a choice. The step
    // notes the bars first and then picks the inquiry by its text.
    whenPopup([&bars](QMenu* m) {
        bars = barTexts(m);
        chooseBar(m, "Запрос по нарушителю");
    });
    w->PrintMenu();
    EXPECT_EQ(bars, (QStringList{"Печатать все записи", "-", "Запрос по нарушителю", "Карточка"}));
    EXPECT_EQ(inquiry.value(0).toLongLong(), w->currentId());
    ASSERT_GE(service.size(), 7);
    EXPECT_EQ(service.value(1).toInt(), 4);
    EXPECT_EQ(service.value(2).toString(), "Список НС");
    EXPECT_EQ(service.value(3).toString(), "prnPersonCard");
    EXPECT_EQ(service.value(5).toString(), "VW_Children");
}

TEST_F(ChildrenListTest, AsAPickerItReturnsTheChosenMinor)
{
    person(1, 1, "Петров");
    person(2, 1, "Сидоров");
    QWidget receiver;
    // The value already held by the receiver decides where the picker opens: with 2 it has to
    // stand on "Сидоров", and one step up then leads to id 1.
    receiver.setProperty("Value", 2);
    whenActive([](QWidget* m) {
        auto* list = qobject_cast<ui::VW_Children*>(m);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentId(), 2);
        list->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list->grid(), Qt::Key_Up);
        EXPECT_EQ(list->currentId(), 1);
        list->Accept();
    });
    // Given a receiver and a column name, the list runs as a modal picker. After Accept() the Id
    // of the current row is in the receiver's Value property, here 1 in place of 2.
    ui::openForm("VW_Children", {QVariant::fromValue<QObject*>(&receiver), "Id"});
    EXPECT_EQ(receiver.property("Value").toLongLong(), 1);
}

} // namespace

namespace {

// The main road with the real material editor: the list, the type-ahead search, F3, a new surname
// saved and shown, "Добавить материал" with its kind picked, saved, and the material in the
// minor's grid and in the incoming-material list; then the same left by "Отмена" at each step.
TEST_F(ChildrenListTest, TheMainRoadFromTheListToANewMaterialAndBackByCancel)
{
    // SetUp() registers the toolkit's and the minors' windows; the material editor and the
    // material list come from this further registration and are needed for the whole road.
    ui::registerProtokolForms();
    handbook("HB_ProtokolName", 1, "Протокол об административном правонарушении");
    person(1, 1, "Антонов Антон");
    person(2, 1, "Яковлев Яков");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    w->grid()->setFocus(Qt::OtherFocusReason);
    uitest::typeText(w->grid(), "Як");
    ASSERT_EQ(w->currentId(), 2);

    qint64 made = 0;
    // Goes down the road once, with `save` choosing OK or "Отмена" in both editors. The modals
    // nest: F3 at the end opens the minor's editor, whose step arms a second step and clicks the
    // add button, which opens the material editor. When that one closes, the outer step goes on
    // and closes its own window.
    const auto road = [&](bool save) {
        whenActive([&, save](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditChildren*>(m);
            ASSERT_NE(e, nullptr);
            retype(e->txtFIO, save ? "Яковлева Яна" : "Брошенный");
            whenActive([save](QWidget* p) {
                ASSERT_EQ(p->objectName(), "ofrmListEditProtokol");
                auto* kind = p->findChild<ui::select*>("selProtokolName");
                ASSERT_NE(kind, nullptr);
                kind->txtShow->setFocus(Qt::OtherFocusReason);
                uitest::typeText(kind->txtShow, "Протокол об административном правонарушении");
                QTest::mouseClick(p->findChild<QPushButton*>(save ? "cmdOk" : "cmdCancel"), Qt::LeftButton);
            });
            // This answers the question of the material editor; the minor's editor asks one of its
            // own, so the answer is queued again further down.
            if (!save) ui.answers = {true};
            auto* add = e->findChild<QToolButton*>("cmdAddProtokol");
            QTest::mouseClick(add, Qt::LeftButton);
            // Saved, the material stands in the minor's grid; left, only the first one is there.
            if (save) made = e->currentMaterial();
            EXPECT_EQ(column("ShowProtokolChildren", "Id"), QStringList{QString::number(made)});
            if (save) {
                QTest::mouseClick(e->OkCancel->cmdOk(), Qt::LeftButton);
            } else {
                ui.answers = {true};
                QTest::mouseClick(e->OkCancel->cmdCancel(), Qt::LeftButton);
            }
        });
        QTest::keyClick(w->grid(), Qt::Key_F3);
    };
    road(true);
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Яковлева Яна");
    EXPECT_EQ(alias("VW_Children")->field("FIO").toString().trimmed(), "Яковлева Яна");
    // The ids used below depend on this: 0 would mean that the road ended before a material was
    // made.
    ASSERT_GT(made, 0);
    EXPECT_EQ(stored("Protokol", made, "IdPerson").toInt(), 2);
    EXPECT_EQ(stored("Protokol", made, "IdHB_ProtokolName").toInt(), 1);
    // The incoming-material list is opened so that its cursor exists and can be read, and it is
    // closed again before the second run goes back to the minors' list.
    ui::openForm("VW_Protokol");
    EXPECT_TRUE(column("VW_Protokol", "Id").contains(QString::number(made)));
    if (QWidget* p = ui::findWindow("ofrmViewerListProtokol")) p->close();
    QCoreApplication::processEvents();

    // Left by "Отмена" in the material editor and in the minor's editor: nothing stays behind.
    const qint64 materials = count("Protokol");
    road(false);
    // The count was taken after the saved run, so it includes the first material; a higher number
    // would mean that the abandoned one had been stored.
    EXPECT_EQ(count("Protokol"), materials);
    EXPECT_EQ(stored("Person", 2, "FIO").toString().trimmed(), "Яковлева Яна");
    EXPECT_EQ(count("Person", "\"Children\" = 1"), 2);
}

// A new minor given up after a material was saved for him: the material goes with him.
TEST_F(ChildrenListTest, ANewMinorGivenUpTakesTheMaterialSavedForHimAlong)
{
    ui::registerProtokolForms();
    handbook("HB_ProtokolName", 1, "Протокол об административном правонарушении");
    person(1, 1, "Антонов Антон");
    ui::VW_Children* w = open();
    ASSERT_NE(w, nullptr);
    // Taken before the add and compared afterwards, so the test does not depend on how many
    // materials the table holds at the start.
    const qint64 materials = count("Protokol");
    qint64 made = 0;
    whenActive([&](QWidget* m) {
        auto* e = qobject_cast<ui::ListEditChildren*>(m);
        ASSERT_NE(e, nullptr);
        retype(e->txtFIO, "Новиков Нил");
        whenActive([](QWidget* p) {
            auto* kind = p->findChild<ui::select*>("selProtokolName");
            ASSERT_NE(kind, nullptr);
            kind->txtShow->setFocus(Qt::OtherFocusReason);
            uitest::typeText(kind->txtShow, "Протокол об административном правонарушении");
            QTest::mouseClick(p->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        });
        QTest::mouseClick(e->findChild<QToolButton*>("cmdAddProtokol"), Qt::LeftButton);
        // Read while the minor's editor is still open, after the material has been saved but
        // before the minor is given up; later there would be no row to ask.
        made = e->currentMaterial();
        ui.answers = {true};
        QTest::mouseClick(e->OkCancel->cmdCancel(), Qt::LeftButton);
    });
    click(w->bar()->cmbAdd);
    // Without this the equal counts below would prove nothing: they have to mean that a material
    // was made and then removed, not that none was ever made.
    ASSERT_GT(made, 0);
    EXPECT_EQ(count("Protokol"), materials);
    EXPECT_EQ(count("Person", "\"Children\" = 1"), 1);
    EXPECT_EQ(listed(), QStringList{"Антонов Антон"});
}

} // namespace

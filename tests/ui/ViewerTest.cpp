// The list form over a small list of its own: the full query (catalogue columns, column
// conditions, position), the one-row refresh after an edit, add (kept or cancelled), delete and
// restore, the picker, marks and the id list, the sort by a header, the header, print and set-up
// menus, the deferred re-query, the command bar, and two windows of one list.
#include "OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "core/startup/OtherProperties.h"
#include "engine/Container.h"
#include "office/Office.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/viewer.h"
#include "ui/forms/viewerbar.h"
#include "ui/grid/ogrid.h"

#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
using uitest::screenshot;

// The code of the list. The catalogue rows, the window's CodeForm and the template folder all have
// to carry this same text, and the document services receive it as an argument.
const QString kCode = QStringLiteral("Тестовый список");
// The cursor name the list asks for. It is also the first half of a column's key, as in
// "VW_People.NAME", under which column settings and conditions are found.
const QString kCursor = QStringLiteral("VW_People");

using uitest::whenPopup;

// The texts of a menu's bars, separators as "-".
QStringList barsOf(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Chooses the bar with this text as the keyboard does; an empty text dismisses the menu.
void choose(QMenu* m, const QString& text)
{
    if (!text.isEmpty())
        for (QAction* a : m->actions())
            if (a->text() == text) {
                // The bar is made current first, since Return acts on the current bar. A text that
                // no bar has falls through to Escape, so a missing bar closes the menu and the
                // test fails on its later checks instead of waiting.
                m->setActiveAction(a);
                QTest::keyClick(m, Qt::Key_Return);
                return;
            }
    QTest::keyClick(m, Qt::Key_Escape);
}

// A list window whose own panel admits the rows whose name contains a typed text: the text goes
// into the extra condition as a bound value.
class PanelViewer : public ui::viewer
{
  public:
    using ui::viewer::viewer;
    // Read at every query, so after setting it a test has to query again. Empty means no condition
    // of the panel.
    QString panelText;
    QStringList extras; // the extra conditions the hook was given
    // Notes the condition as it was passed in, before the panel's own is added, so extras shows
    // what the viewer itself asked for.
    bool SelectSQL(const QString& cursorName, const QString& extra, const QVector<Value>& params) override
    {
        extras << extra;
        if (panelText.isEmpty()) return viewer::SelectSQL(cursorName, extra, params);
        // The question marks are filled in order. The panel's condition is put at the end of the
        // text, so its value has to be the last one too.
        QVector<Value> all = params;
        all << Value::text(panelText);
        // instr looks for the letters as they stand: capitals count, and "%" is an ordinary
        // character. "Иванов" is found in "Иванова" but not in "ИВАНОВ".
        return viewer::SelectSQL(cursorName, extra + QStringLiteral(" And instr(p.\"Name\", ?) > 0"), all);
    }
};

// Gives each test a list window over the table People, with its column catalogue, its saved column
// settings and a test form in the place of the edit form. A test fills the table, opens the window
// and works it with keys, clicks and menu choices. It then reads the rows, marks and current id
// through the helpers below, or looks into the tables through the session.
class ViewerTest : public uitest::UiTest
{
  protected:
    // A row of People without its Id, which addRows gives out. The texts are UTF-8.
    struct Person
    {
        const char* name;
        QDate born;
        double summa;
        bool minor;
        const char* code;
    };

    // The order matters: the tables are created, then opened, then the catalogue is filled, and
    // createFilterView comes after them all.
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container(QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("ShowColumn", uitest::showColumnSchema(), "Колонки"));
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On trim(CodeGrid) || trim(NameField) || trim(User) Tag Code"));
        ASSERT_TRUE(db->createTable("GridDesign", uitest::gridDesignSchema(), "Вид таблиц"));
        ASSERT_TRUE(db->createTag("GridDesign", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("GridDesign", "Index On upper(trim(NameUser) || '!' || trim(CodeGrid)) Tag UserCode"));
        // The catalogue rows further down are plain lists of values, so their order has to follow
        // the order of these fields.
        engine::Schema cat;
        cat.append(Field::make("Id", FieldType::Integer));
        cat.append(Field::make("Type", FieldType::Character, 50));
        cat.append(Field::make("Field_Name", FieldType::Character, 30));
        cat.append(Field::make("Field_Type", FieldType::Character, 1));
        cat.append(Field::make("Caption", FieldType::Character, 100));
        cat.append(Field::make("Visible", FieldType::Character, 1));
        cat.append(Field::make("Width", FieldType::Numeric, 5));
        ASSERT_TRUE(db->createTable("ImageReports", cat, "Колонки списков"));
        // Opening puts the tables into the session under their names; without this the alias asked
        // for below would be null.
        for (const char* t : {"ShowColumn", "GridDesign", "ImageReports"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // The catalogue of the list. NOTE has no "+", so the list should show five columns, not
        // six.
        struct Column
        {
            const char* field;
            const char* type;
            const char* caption;
            const char* visible;
            int width;
        } columns[] = {{"NAME", "C", "ФИО", "+", 160},   {"BORN", "D", "Дата рождения", "+", 110},
                       {"SUMMA", "N", "Сумма", "+", 80}, {"MINOR", "L", "НС", "+", 40},
                       {"NOTE", "M", "Примечание", "", 100}, {"CODE", "C", "Код", "+", 70}};
        QVector<QVector<Value>> rows;
        // Counts on through both parts: the six columns get 1 to 6, the row of the other list 7.
        qint64 id = 1;
        for (const Column& c : columns)
            rows.append({Value::integer(id++), Value::text(kCode), Value::text(c.field), Value::text(c.type),
                         Value::text(QString::fromUtf8(c.caption)), Value::text(c.visible), Value::number(c.width)});
        // A row of another list is not offered.
        rows.append({Value::integer(id++), Value::text("Другой список"), Value::text("ID"), Value::text("N"),
                     Value::text("Ключ"), Value::text("+"), Value::number(40)});
        ASSERT_TRUE(s.alias("ImageReports")->appendRows(rows));
        ASSERT_TRUE(core::createFilterView()) << s.lastError().toStdString();

        // The test form behind FormEdit. It receives the id and the list window, notes the id and
        // runs the test's editStep. A step that saves says so by setting ChildrenFormEdit to
        // "Edit" on the list; without that the viewer treats the edit as not saved.
        ui::registerForm("TestEdit", "ofrmTestEdit", [this](const ui::FormArgs& args) -> QVariant {
            const qint64 id = args.value(0).toLongLong();
            auto* list = qobject_cast<ui::viewer*>(args.value(1).value<QObject*>());
            edited << id;
            // With no step set the form opens and closes again without doing anything.
            if (editStep) editStep(id, list);
            return {};
        });
    }

    // The windows go before the base class cleans up, as they work on the session's cursors. A
    // window already destroyed has left a null pointer here, and deleting that does nothing.
    void TearDown() override
    {
        for (auto& w : windows) delete w.data();
        windows.clear();
        UiTest::TearDown();
    }

    // The ids run from 1 in the order given, so tests can name rows by their place in the list.
    // The values follow the field order of People; the one before the code is left empty.
    void addRows(const QVector<Person>& people)
    {
        engine::Alias* a = core::session().alias("People");
        QVector<QVector<Value>> rows;
        qint64 id = 1;
        for (const Person& p : people)
            rows.append({Value::integer(id++), Value::text(QString::fromUtf8(p.name)), Value::date(p.born),
                         Value::number(p.summa), Value::logical(p.minor), Value::text(QString()),
                         Value::text(QString::fromUtf8(p.code))});
        ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
        // The table stands on its first record again before a window is opened on it.
        a->goTop();
    }

    // The rows differ just enough to tell the rules apart. Names 1, 3 and 5 are equal once outer
    // spaces and capitals are ignored, while 4 merely contains the name. Rows 1 and 5 share a sum,
    // rows 1 and 4 a birth date, and row 2 has no date.
    void addFive()
    {
        addRows({{"Иванов", QDate(2008, 3, 1), 12.5, true, "A"},
                 {"Петров", QDate(), 7, false, "B"},
                 {"  Иванов ", QDate(2010, 1, 2), 0, true, "C"},
                 {"Иванова", QDate(2008, 3, 1), 100, false, "D"},
                 {"ИВАНОВ", QDate(1990, 5, 5), 12.5, false, "E"}});
    }

    // Opens a list window set up for People, of a derived class if asked. The properties are set
    // before Open, which reads them. Returns null when Open refuses.
    template <class W = ui::viewer> W* open(const QVariant& first = {}, const QString& name = "ofrmVwPeople")
    {
        auto* w = new W(name, kCursor);
        w->NameTableSource = "People";
        w->MainTable = "People";
        w->FormEdit = "TestEdit";
        w->CodeForm = kCode;
        w->setWindowTitle("Список людей");
        // The fixed value a new record starts with: field Code, text NEW. The test of adding
        // relies on it.
        EXPECT_TRUE(w->setAddOtherField("'Code',\"'NEW'\""));
        // A refused window is not in the list of windows yet, so it has to be deleted here.
        if (!w->Open(first)) {
            delete w;
            return nullptr;
        }
        windows.emplace_back(w);
        // A picker is not shown from here.
        if (!w->isPicker()) {
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            // The tests send their keys to the grid, and one of them checks that the focus comes
            // back to it.
            w->grid()->setFocus();
        }
        return w;
    }

    // Asks the window for its cursor name, since a second window of the same list has a name of
    // its own.
    static engine::Alias* list(ui::viewer* w) { return core::session().alias(w->listCursor()); }
    static qint64 current(ui::viewer* w) { return w->currentId(); }
    // The ids of the list in its shown order.
    static QVector<qint64> shown(ui::viewer* w)
    {
        // Read through the grid's model, not the table, so both the order and the rows are those
        // on screen.
        QVector<qint64> ids;
        ui::AliasModel* m = w->grid()->aliasModel();
        for (int r = 0; r < m->rowCount(); ++r) ids << m->fieldValue(r, "Id").toInt();
        return ids;
    }
    // A mark is kept as the row's text colour: any colour but white counts as marked. The ids come
    // in the shown order, not in the order of marking.
    static QVector<qint64> marked(ui::viewer* w)
    {
        QVector<qint64> ids;
        ui::AliasModel* m = w->grid()->aliasModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->fieldValue(r, "GridForeColor").toInt() != ui::viewer::kWhite) ids << m->fieldValue(r, "Id").toInt();
        return ids;
    }
    // Case is ignored because the catalogue writes NAME where the tests write Name. Returns -1 for
    // a column that is not shown, which the tests of hidden columns expect.
    static int columnOf(ui::viewer* w, const QString& field)
    {
        const auto& cols = w->grid()->aliasModel()->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName().compare(field, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Keeps the current column, or takes the first when no cell is current yet.
    static void goRow(ui::viewer* w, int row)
    {
        ui::ogrid* g = w->grid();
        g->setCurrentIndex(g->model()->index(row, g->currentIndex().isValid() ? g->currentIndex().column() : 0));
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, static_cast<Qt::Key>(k), m);
    }
    // The header menu of a column, with the bar chosen from its texts (empty: dismissed).
    QStringList headerMenu(ui::viewer* w, const QString& field, std::function<QString(const QStringList&)> pick)
    {
        QStringList bars;
        // Set up before the event is sent: the menu opens, is answered and closes while sendEvent
        // is running, and bars is filled when it returns.
        whenPopup([&](QMenu* m) {
            bars = barsOf(m);
            screenshot(m, "viewer-header-menu-" + field.toLower());
            choose(m, pick(bars));
        });
        QHeaderView* h = w->grid()->horizontalHeader();
        const int col = columnOf(w, field);
        // A point 5 pixels inside the column's left edge, so the menu belongs to this column even
        // when it is narrow.
        const QPoint at(h->sectionViewportPosition(col) + 5, h->height() / 2);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &e);
        return bars;
    }
    // Waits for the deferred re-query.
    static void settle(ui::viewer* w)
    {
        // Waits at most 50 times 5 ms, until neither the flag nor the timer is set. Running out of
        // time is not reported here; callers notice it by the rows they compare afterwards.
        for (int i = 0; i < 50 && (w->tmpTimer != 0 || w->TimerRefresh()->isActive()); ++i) QTest::qWait(5);
    }
    // The stored condition of one column of this window's grid. The row is found by the grid's
    // code together with the field, and a null term is returned as an empty text.
    QString filterTerm(ui::viewer* w, const QString& field)
    {
        const qint64 row = ui::filter::findRow(w->grid()->CodeGrid(), kCursor + "." + field);
        return core::session()
            .scalar("SELECT trim(coalesce(term, '')) FROM FilterView WHERE id = ?", {Value::integer(row)})
            .toString();
    }

    // Guarded pointers: a window that was closed and destroyed during the test becomes null
    // instead of dangling.
    std::vector<QPointer<ui::viewer>> windows;
    // The ids the edit form was opened with, oldest first; a new record is found as the last of
    // them.
    QVector<qint64> edited;
    // What the user does in the edit form. Tests replace it between edits.
    std::function<void(qint64, ui::viewer*)> editStep;
};

TEST_F(ViewerTest, RefusesToOpenWithoutItsSourceTable)
{
    struct Case
    {
        QString source, message;
    } cases[] = {{"", "Не задан источник данных"}, {"Nowhere", "Не найден источник данных Nowhere"}};
    // The messages are emptied for each case so that the first message and title are those of this
    // window.
    for (const Case& c : cases) {
        ui.messages.clear();
        ui::viewer w("ofrmVwNone", kCursor);
        w.NameTableSource = c.source;
        EXPECT_FALSE(w.Open());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0], c.message);
        EXPECT_EQ(ui.titles[0], "Ошибка");
        // A refused window must not leave a cursor behind, or its name would stay taken.
        EXPECT_EQ(core::session().alias(kCursor), nullptr);
    }
}

TEST_F(ViewerTest, FullQueryShowsTheCatalogueColumnsWhiteRowsAndStandsOnTheGivenId)
{
    addFive();
    // Deleted before the window opens, so the first query already has to pass over it.
    core::session().alias("People")->go(2);
    core::session().alias("People")->deleteRow();
    core::UpdateRecord("People");
    // The id asked for is 4, which stands on the third row now that 2 is gone; the position is
    // found by id and not by row number.
    ui::viewer* w = open(QVariant(qint64(4)));
    ASSERT_NE(w, nullptr);
    QStringList captions;
    for (const auto& c : w->grid()->aliasModel()->columns()) captions << c.caption;
    EXPECT_EQ(captions, QStringList({"ФИО", "Дата рождения", "Сумма", "НС", "Код"})); // the hidden one left out
    // The key is made of the cursor name and the field as the catalogue spells it; column settings
    // and conditions are looked up by it.
    EXPECT_EQ(w->grid()->aliasModel()->columns().at(0).source, "VW_People.NAME");
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4, 5})); // the deleted row is not listed
    EXPECT_TRUE(marked(w).isEmpty());
    EXPECT_EQ(current(w), 4);
    // Window name and grid name together. The conditions of one grid are kept apart from another's
    // by this code.
    EXPECT_EQ(w->grid()->CodeGrid(), "ofrmVwPeople.oGrid");
    EXPECT_EQ(w->searchBox()->objectName(), "txtShowSearch");
    EXPECT_FALSE(w->searchBox()->isEnabled());
    screenshot(w, "viewer-list");
    // An id that is not in the list stands on the first row.
    w->Select(2);
    // Id 2 was deleted above, so it cannot be found in the list.
    EXPECT_EQ(current(w), 1);
}

TEST_F(ViewerTest, CommandBarHasSeventeenButtonsInOrderWithTheirTips)
{
    addFive();
    ui::viewer* w = open();
    QStringList names, tips;
    // Names and tips are gathered together, so the two lists below describe the same buttons in
    // the same order. The spacers are among them, with empty tips.
    for (ui::GroupButton* b : w->bar()->buttons()) {
        names << b->objectName();
        tips << b->toolTip();
    }
    EXPECT_EQ(names, QStringList({"cmbGoTop", "cmbGoPred", "cmbGoNext", "cmbGoEnd", "cmbLocate", "cmbPreview",
                                  "cmbPrint", "cmbAdd", "cmbDel", "cmbExit", "cmbHelp", "cmbSpace1", "cmbSpace2",
                                  "cmbOk", "cmdTableWizard", "cmbSpace3", "cmdRefresh"}));
    EXPECT_EQ(tips, QStringList({"Переход в начало таблицы", "Переход к предыдущей записи",
                                 "Переход к следующей записи", "Переход в конец таблицы", "Редактирование", "Фильтр",
                                 "Вывод на принтер", "Добавление записи", "Удаление записи", "Выход", "Помощь", "",
                                 "", "", "Настройка", "", "Обновить данные"}));
    // "Принять" belongs to a picker; this window was opened as a main list.
    EXPECT_FALSE(w->bar()->cmbOk->isVisible());
    EXPECT_FALSE(w->bar()->filterRed());
    EXPECT_EQ(w->bar()->cmbPreview->property("picture").toString(), "filter.bmp");
}

TEST_F(ViewerTest, MarkingKeysMarkInvertAndClearAndInsMovesDown)
{
    addFive();
    ui::viewer* w = open();
    QWidget* g = w->grid();
    // The steps build on each other. Two Ins mark 1 and 2 and reach row 3; the keypad asterisk
    // turns the marks round to 3, 4, 5; the keypad plus marks everything and minus clears it. The
    // keys with Shift change neither marks nor position.
    struct Step
    {
        int key;
        Qt::KeyboardModifiers mods;
        QVector<qint64> marked;
        qint64 current;
    } steps[] = {
        {Qt::Key_Insert, Qt::NoModifier, {1}, 2},
        {Qt::Key_Insert, Qt::NoModifier, {1, 2}, 3},
        {Qt::Key_Asterisk, Qt::KeypadModifier, {3, 4, 5}, 3},
        {Qt::Key_Asterisk, Qt::ShiftModifier, {3, 4, 5}, 3}, // with Shift it is a search key
        {Qt::Key_Plus, Qt::ShiftModifier, {3, 4, 5}, 3},
        {Qt::Key_Plus, Qt::KeypadModifier, {1, 2, 3, 4, 5}, 3},
        {Qt::Key_Minus, Qt::NoModifier, {}, 3},
        {Qt::Key_Insert, Qt::ShiftModifier, {}, 3},
    };
    for (const Step& s : steps) {
        // Names the key code in a failure message, since the checks are the same for all steps.
        SCOPED_TRACE(s.key);
        key(g, s.key, s.mods);
        EXPECT_EQ(marked(w), s.marked);
        EXPECT_EQ(current(w), s.current);
    }
    // Ctrl+F2 (code 95, the code of "_") is no search key.
    const QString typed = w->cSearch;
    key(g, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(w->cSearch, typed);
    // Ins on the last row marks it and stays there; the current marked row is painted blue.
    key(g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(w), 5);
    key(g, Qt::Key_Insert);
    EXPECT_EQ(marked(w), QVector<qint64>({5}));
    EXPECT_EQ(current(w), 5);
    // The colour of a current row that is marked; the check below on row 1 gives the colour of one
    // that is not.
    EXPECT_EQ(w->property("currentRowColor").value<QColor>(), QColor(0, 140, 255));
    key(g, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(w), 1);
    EXPECT_EQ(w->property("currentRowColor").value<QColor>(), QColor(212, 208, 200));
    // Row 1 is current here but unmarked: as long as a mark exists, the list of ids is made from
    // the marks alone.
    EXPECT_EQ(w->ListSelectedRecord(), "'5'");
    key(g, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->ListSelectedRecord(), "'1,2,3,4,5'");
    screenshot(w, "viewer-marked");
    // The refresh button's full query clears every mark.
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_TRUE(marked(w).isEmpty());
    EXPECT_EQ(current(w), 1);
    // With no mark left the current id is given instead, padded to ten characters.
    EXPECT_EQ(w->ListSelectedRecord(), "'         1'");
}

TEST_F(ViewerTest, AnEmptyListEditsNothingAndListsTheIdZero)
{
    ui::viewer* w = open();
    ASSERT_NE(w, nullptr);
    key(w->grid(), Qt::Key_F3);
    EXPECT_TRUE(edited.isEmpty());
    // No row is current, so the id is 0, padded in the same way as a real one.
    EXPECT_EQ(w->ListSelectedRecord(), "'         0'");
    EXPECT_EQ(w->markedCount(), 0);
}

TEST_F(ViewerTest, EditRefreshesOnlyItsRowAfterASaveAndItComesBackUnmarked)
{
    addFive();
    ui::viewer* w = open();
    QWidget* g = w->grid();
    key(g, Qt::Key_Plus, Qt::KeypadModifier); // every row marked
    // The second row, id 2. Its mark is the one expected to disappear.
    goRow(w, 1);
    bool sawList = false;
    editStep = [&](qint64 id, ui::viewer* list) {
        sawList = list == w;
        engine::Alias* p = core::session().alias("People");
        EXPECT_EQ(p->field("Id").toInt(), id); // the main table stands on the record
        p->setField("Name", Value::text("Петров-Водкин"));
        // Changed along with the name so that the refresh has a second field to bring in.
        p->setField("Summa", Value::number(5000)); // the list's own conditions are not asked again
        ASSERT_TRUE(core::UpdateRecord(*p));
        // Tells the list that the form saved; the viewer reads the row again because of it.
        list->ChildrenFormEdit = "Edit";
    };
    key(g, Qt::Key_F3);
    EXPECT_EQ(edited, QVector<qint64>({2}));
    EXPECT_TRUE(sawList);
    EXPECT_EQ(list(w)->field("Name").toString().trimmed(), "Петров-Водкин");
    // The refreshed row comes new from the table and so without its mark, while the four others
    // keep theirs.
    EXPECT_EQ(marked(w), QVector<qint64>({1, 3, 4, 5}));
    EXPECT_EQ(current(w), 2);
    EXPECT_EQ(shown(w).size(), 5);

    // Without a save the row keeps what it showed, and a double click edits as F3 does.
    editStep = [](qint64, ui::viewer*) {
        // The table really is changed, but ChildrenFormEdit is not set. The list therefore shows
        // the old name although the new one is stored.
        engine::Alias* p = core::session().alias("People");
        p->setField("Name", Value::text("Не сохранено"));
        ASSERT_TRUE(core::UpdateRecord(*p));
    };
    const QRect cell = w->grid()->visualRect(w->grid()->model()->index(0, 0));
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    // The list of edits grows: 2 from F3 before, 1 from the double click.
    EXPECT_EQ(edited, QVector<qint64>({2, 1}));
    EXPECT_EQ(list(w)->field("Name").toString().trimmed(), "Иванов");
}

TEST_F(ViewerTest, ARefreshKeepsARowTheColumnConditionsNoLongerAdmitUntilTheNextFullQuery)
{
    addFive();
    ui::viewer* w = open();
    // The number of this column's row among the stored conditions; above 0 means it was found.
    const qint64 row = ui::filter::findRow(w->grid()->CodeGrid(), "VW_People.CODE");
    ASSERT_GT(row, 0);
    ASSERT_TRUE(ui::filter::setEquality(row, "C", "B"));
    // Setting a condition does not change the rows by itself; the full query applies it.
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(w), QVector<qint64>({2}));
    EXPECT_TRUE(w->bar()->filterRed());
    editStep = [](qint64, ui::viewer* list) {
        engine::Alias* p = core::session().alias("People");
        p->setField("Code", Value::text("Z"));
        ASSERT_TRUE(core::UpdateRecord(*p));
        list->ChildrenFormEdit = "Edit";
    };
    key(w->grid(), Qt::Key_F3);
    // Code is now "Z" while the condition asks for "B". The refresh of one row leaves the row in
    // the list, and the next full query drops it.
    EXPECT_EQ(shown(w), QVector<qint64>({2}));
    EXPECT_EQ(list(w)->field("Code").toString().trimmed(), "Z");
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_TRUE(shown(w).isEmpty());
}

TEST_F(ViewerTest, AddKeepsASavedRecordAndACancelledOneLeavesNoRowBehind)
{
    addFive();
    ui::viewer* w = open();
    goRow(w, 2);
    engine::Alias* p = core::session().alias("People");
    // Both cases end with six rows for different reasons: five and a saved one are six; six and a
    // cancelled one are seven for a moment, then six again.
    struct Case
    {
        bool save;
        int rows;
    } cases[] = {{true, 6}, {false, 6}};
    qint64 savedId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        // These checks run while the form is open: the record already exists, with its fixed
        // fields, and its row is in the list before anything is saved.
        editStep = [&](qint64 id, ui::viewer* list) {
            EXPECT_EQ(p->field("Id").toInt(), id);
            EXPECT_EQ(p->field("Code").toString().trimmed(), "NEW"); // the fixed fields are there
            EXPECT_TRUE(shown(w).contains(id));                     // and the row is in the list
            if (!c.save) return;
            p->setField("Name", Value::text("Сидоров"));
            ASSERT_TRUE(core::UpdateRecord(*p));
            list->ChildrenFormEdit = "Edit";
        };
        // In the second case this is the record saved in the first, as the list stands on it after
        // the save.
        const qint64 before = current(w);
        key(w->grid(), Qt::Key_F6);
        // Checked before last() is called, which needs a list that is not empty.
        ASSERT_FALSE(edited.isEmpty());
        const qint64 id = edited.last();
        EXPECT_EQ(shown(w).size(), c.rows);
        if (c.save) {
            savedId = id;
            EXPECT_EQ(current(w), id);
            EXPECT_EQ(list(w)->field("Name").toString().trimmed(), "Сидоров");
            EXPECT_EQ(list(w)->field("Code").toString().trimmed(), "NEW");
        } else {
            EXPECT_FALSE(shown(w).contains(id));
            EXPECT_EQ(current(w), before);
            // A cancelled record is not removed from the table but marked deleted, so the stored
            // flag is read by SQL.
            const Value deleted = core::session().scalar(
                QStringLiteral("SELECT _deleted FROM %1 WHERE Id = ?").arg(p->container()->storageName("People")),
                {Value::integer(id)});
            EXPECT_EQ(deleted.toInt(), 1);
        }
    }
    EXPECT_TRUE(shown(w).contains(savedId));
    // A full query shows the saved record and not the cancelled one.
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    // The count was already six; what is new is that it now comes from a fresh query and not from
    // rows changed one at a time.
    EXPECT_EQ(shown(w).size(), 6);
}

TEST_F(ViewerTest, ANewRecordTheListsOwnConditionsDoNotAdmitStaysWithItsIdOnlyUntilTheNextFullQuery)
{
    addFive();
    auto* w = open<PanelViewer>();
    w->panelText = "Иванов";
    // The panel's text was set after the window had opened, so the list has to be queried once
    // more to take notice.
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    ASSERT_EQ(shown(w), QVector<qint64>({1, 3, 4}));
    editStep = [](qint64, ui::viewer* list) {
        engine::Alias* p = core::session().alias("People");
        p->setField("Name", Value::text("Сидоров"));
        ASSERT_TRUE(core::UpdateRecord(*p));
        list->ChildrenFormEdit = "Edit";
    };
    key(w->grid(), Qt::Key_F6);
    const qint64 id = edited.last();
    // The refresh of the new row also carries the panel's condition, and "Сидоров" does not
    // contain "Иванов". The query brings nothing, so the row keeps its id and an empty name at the
    // end of the list.
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4, id}));
    EXPECT_EQ(current(w), id);
    EXPECT_EQ(list(w)->field("Name").toString().trimmed(), "");
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4}));
}

TEST_F(ViewerTest, DeleteAsksMarksAndStandsOnTheNextRowOrRestoresAtOnce)
{
    addFive();
    ui::viewer* w = open();
    engine::Alias* p = core::session().alias("People");
    // No: nothing changes.
    goRow(w, 1);
    ui.answers = {false};
    key(w->grid(), Qt::Key_F8);
    EXPECT_EQ(ui.questions, QStringList({"Вы действительно хотите удалить запись?"}));
    EXPECT_EQ(shown(w).size(), 5);
    // Yes: marked deleted, the list queried again on the next row.
    ui.answers = {true};
    key(w->grid(), Qt::Key_F8);
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4, 5}));
    // Id 3 followed the deleted row in the old order and becomes current in the new one.
    EXPECT_EQ(current(w), 3);
    // The last row: the first row becomes current.
    key(w->grid(), Qt::Key_End, Qt::ControlModifier);
    ui.answers = {true};
    key(w->grid(), Qt::Key_F8);
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4}));
    EXPECT_EQ(current(w), 1);
    // A row another workstation deleted after the query is restored without a question.
    ASSERT_TRUE(p->go(3));
    // Deleted in the table directly and not through the window, so the list goes on showing the
    // row until it is queried again.
    ASSERT_TRUE(p->deleteRow());
    ASSERT_TRUE(core::UpdateRecord(*p));
    goRow(w, 1);
    ASSERT_EQ(current(w), 3);
    ui.questions.clear();
    // The same key, but the record is already deleted. F8 brings it back, and because nothing is
    // lost no question is asked.
    key(w->grid(), Qt::Key_F8);
    EXPECT_TRUE(ui.questions.isEmpty());
    // The table is placed on the record again before its deleted mark is read, as the key may have
    // moved it.
    ASSERT_TRUE(p->go(3));
    EXPECT_FALSE(p->isDeleted());
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 4}));
}

TEST_F(ViewerTest, PickerAcceptsByCtrlEnterOnlyAndExitWritesNothing)
{
    addFive();
    struct Case
    {
        bool accept;
        QString expected;
    } cases[] = {{true, "Петров"}, {false, "прежнее"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        ui::read_textbox box;
        // The old value tells "nothing written" from "written": it must survive the exit.
        box.setValue(Value::text("прежнее"));
        ui::viewer* w = nullptr;
        edited.clear();
        // Set up beforehand, because openWindow returns only after the picker has closed.
        uitest::whenModal([&](QWidget* m) {
            w = qobject_cast<ui::viewer*>(m);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->bar()->cmbOk->isVisible());
            EXPECT_EQ(w->bar()->cmbOk->toolTip(), "Принять");
            EXPECT_EQ(w->bar()->cmbExit->toolTip(), "Отмена");
            EXPECT_EQ(current(w), 1); // value 0: the first row
            screenshot(w, "viewer-picker");
            w->grid()->setFocus();
            // The second row, "Петров", which is the name the box should receive when the choice
            // is accepted.
            goRow(w, 1);
            // A double click still edits; it does not accept.
            const QRect cell = w->grid()->visualRect(w->grid()->model()->index(1, 0));
            QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
            // One edit and a window still open show that the double click did not choose the row.
            EXPECT_EQ(edited.size(), 1);
            EXPECT_TRUE(w->isVisible());
            if (c.accept)
                key(w->grid(), Qt::Key_Return, Qt::ControlModifier);
            else
                QTest::mouseClick(w->bar()->cmbExit, Qt::LeftButton);
        });
        auto* opened = new ui::viewer("ofrmVwPeople", kCursor);
        opened->NameTableSource = "People";
        opened->MainTable = "People";
        opened->FormEdit = "TestEdit";
        opened->CodeForm = kCode;
        // The box to be filled and the field whose value it gets. The current row of the picker
        // supplies the value.
        ui::viewer::openWindow(opened, {QVariant::fromValue<QObject*>(&box), "Name"});
        EXPECT_EQ(box.Value().toString().trimmed(), c.expected);
    }
}

TEST_F(ViewerTest, TwoWindowsOfOneListAndAPickerKeepCursorsOfTheirOwn)
{
    addFive();
    ui::viewer* first = open();
    // The marks are kept in the rows of the cursor, so a second window sharing that cursor would
    // disturb them.
    key(first->grid(), Qt::Key_Plus, Qt::KeypadModifier);
    // The same form name on purpose: grid code and cursor have to differ although the name does
    // not.
    auto* second = open<PanelViewer>(QVariant(), "ofrmVwPeople");
    ASSERT_NE(second, nullptr);
    // The first window keeps the plain name; later windows of the list get others.
    EXPECT_EQ(first->listCursor(), "VW_People");
    EXPECT_NE(second->listCursor(), first->listCursor());
    EXPECT_NE(second->grid()->CodeGrid(), first->grid()->CodeGrid());
    second->panelText = "Иванов";
    QTest::mouseClick(second->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(second), QVector<qint64>({1, 3, 4}));
    // The first window's rows and marks are untouched by the second's query and marks.
    EXPECT_EQ(shown(first), QVector<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(marked(first).size(), 5);
    // A mark set in one window must not reach the other: one row here, still five there.
    key(second->grid(), Qt::Key_Insert);
    EXPECT_EQ(marked(second), QVector<qint64>({1}));
    EXPECT_EQ(marked(first).size(), 5);
    // A picker over the same list while both are open fills a third cursor; the first stays.
    QString pickerCursor;
    ui::read_textbox box;
    uitest::whenModal([&](QWidget* m) {
        auto* w = qobject_cast<ui::viewer*>(m);
        ASSERT_NE(w, nullptr);
        pickerCursor = w->listCursor();
        EXPECT_EQ(shown(w).size(), 5);
        // Closed without a choice; only its cursor name and its rows matter here.
        w->close();
    });
    auto* picker = new ui::viewer("ofrmVwPeople", kCursor);
    picker->NameTableSource = "People";
    ui::viewer::openWindow(picker, {QVariant::fromValue<QObject*>(&box), "Id"});
    EXPECT_NE(pickerCursor, first->listCursor());
    EXPECT_NE(pickerCursor, second->listCursor());
    EXPECT_EQ(core::session().alias(pickerCursor), nullptr); // a private cursor goes with its window
    EXPECT_EQ(marked(first).size(), 5);
    // The picker's cursor is gone, but that of the first window, still open, must remain.
    EXPECT_NE(core::session().alias("VW_People"), nullptr);
    // Once the first window is closed, a new main window takes the list's own name again.
    first->close();
    // The second window is still open at this point, so the name is free because the first one
    // closed, not because the list has no other window.
    ui::viewer* again = open();
    EXPECT_EQ(again->listCursor(), "VW_People");
}

TEST_F(ViewerTest, TheExtraConditionTakesBoundValues)
{
    // Names with a quote and with a piece of SQL: put into the query's text instead of being
    // bound, they would break it or change its meaning.
    addRows({{"О'Нил", QDate(), 1, false, "A"}, {"Ким", QDate(), 2, false, "B"}, {"') OR (1=1", QDate(), 3, false, "C"}});
    auto* w = open<PanelViewer>();
    // The quote and the SQL piece find the row that contains them. "%" finds nothing, as it is no
    // wildcard here, and an empty text adds no condition, so all three rows come.
    struct Case
    {
        QString text;
        QVector<qint64> ids;
    } cases[] = {{"О'Н", {1}}, {"') OR (1=1", {3}}, {"%", {}}, {"", {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        w->panelText = c.text;
        QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(shown(w), c.ids);
    }
    // The refresh of one row passes its id as a bound value too.
    w->extras.clear();
    w->Select(2, "Refresh");
    // The condition holds a question mark, not the number 2. It is the viewer's own part, noted
    // before the panel could add to it.
    EXPECT_EQ(w->extras, QStringList({" And p.Id = ?"}));
    // A query that failed would have left a message.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ViewerTest, HeaderClickSortsGreenAndEveryFullQueryKeepsTheSortOnItsFirstRow)
{
    addFive();
    ui::viewer* w = open();
    // Away from the first row, so that standing on it after the sort cannot be chance.
    goRow(w, 3);
    QHeaderView* h = w->grid()->horizontalHeader();
    const int col = columnOf(w, "Summa");
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    EXPECT_EQ(w->cIndex, "Summa ASC");
    // The sums in order are 0, 7, 12.5, 12.5 and 100. Rows 1 and 5 have the same sum and keep the
    // order of their ids.
    EXPECT_EQ(shown(w), QVector<qint64>({3, 2, 1, 5, 4}));
    EXPECT_EQ(current(w), 3);
    auto* vh = static_cast<ui::viewerHeader*>(h);
    EXPECT_EQ(vh->sectionColor(col), QColor(0, 128, 0));
    EXPECT_EQ(vh->sectionColor(columnOf(w, "Name")), QColor(Qt::black));
    screenshot(w, "viewer-sorted");
    // Moved away again, so the refresh has to bring the list back to its first row by itself.
    goRow(w, 3);
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(w), QVector<qint64>({3, 2, 1, 5, 4}));
    EXPECT_EQ(current(w), 3);
    // A refreshed row keeps being ordered by its new value.
    editStep = [](qint64, ui::viewer* list) {
        engine::Alias* p = core::session().alias("People");
        p->setField("Summa", Value::number(1000));
        ASSERT_TRUE(core::UpdateRecord(*p));
        list->ChildrenFormEdit = "Edit";
    };
    key(w->grid(), Qt::Key_F3);
    // The first row, id 3, went from 0 to 1000 and moves to the end; no full query was asked for.
    EXPECT_EQ(shown(w), QVector<qint64>({2, 1, 5, 4, 3}));
}

TEST_F(ViewerTest, HeaderMenuSortsSetsAndClearsConditionsAndAlwaysRequeriesOnce)
{
    addFive();
    ui::viewer* w = open();
    // The cases run on one window and depend on their order: a condition set in one is taken off
    // by a later one. The row tells where the offered value comes from. On Born, row 1 has no date
    // and offers an empty one, which finds id 2; row 0 offers 01.03.2008, which finds 1 and 4. The
    // logical column offers no condition. An empty list of bars means they are not compared.
    struct Case
    {
        const char* field;
        int row;           // the current row when the menu opens
        const char* bar;   // chosen bar ("" dismisses)
        QStringList bars;  // the menu's bars
        QVector<qint64> shown;
    } cases[] = {
        {"Name", 0, "ФИО = Иванов", {"ФИО", "-", "Сортировка от А до Я", "Сортировка от Я до А", "-", "ФИО = Иванов"},
         {1, 3, 5}},
        {"Name", 0, "Снять фильтр с ФИО",
         {"ФИО", "-", "Сортировка от А до Я", "Сортировка от Я до А", "-", "Снять фильтр с ФИО"}, {1, 2, 3, 4, 5}},
        {"Summa", 0, "Сумма = 12,5", {"Сумма", "-", "Сортировка от А до Я", "Сортировка от Я до А", "-", "Сумма = 12,5"},
         {1, 5}},
        {"Summa", 0, "Снять фильтр с Сумма", {}, {1, 2, 3, 4, 5}},
        {"Born", 1, "Дата рождения = ",
         {"Дата рождения", "-", "Сортировка от А до Я", "Сортировка от Я до А", "-", "Дата рождения = "}, {2}},
        {"Born", 0, "Снять фильтр с Дата рождения", {}, {1, 2, 3, 4, 5}},
        {"Born", 0, "Дата рождения = 01.03.2008", {}, {1, 4}},
        {"Born", 0, "Снять фильтр с Дата рождения", {}, {1, 2, 3, 4, 5}},
        {"Minor", 0, "", {"НС", "-", "Сортировка от А до Я", "Сортировка от Я до А", "-"}, {1, 2, 3, 4, 5}},
        {"Code", 0, "Сортировка от Я до А", {}, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        // The search text typed before goes with the re-query.
        goRow(w, c.row);
        // Put there so that the re-query has something to clear.
        w->cSearch = "x";
        w->searchBox()->setText("x");
        const QStringList bars = headerMenu(w, c.field, [&](const QStringList&) { return QString::fromUtf8(c.bar); });
        if (!c.bars.isEmpty()) {
            EXPECT_EQ(bars, c.bars);
        }
        // The menu has closed but the query has not run yet: it waits for the timer. This holds
        // for the dismissed menu as well.
        EXPECT_EQ(w->tmpTimer, 1);
        EXPECT_EQ(w->TimerRefresh()->interval(), 1);
        settle(w);
        EXPECT_EQ(w->tmpTimer, 0);
        EXPECT_EQ(w->TimerRefresh()->interval(), 0);
        // Compared after the wait; before it the list would still show the rows of the previous
        // case.
        EXPECT_EQ(shown(w), c.shown);
        EXPECT_EQ(w->cSearch, "");
        EXPECT_EQ(w->searchBox()->text(), "");
    }
    // The sort chosen in the last case stays in force; code E, id 5, is then the first row.
    EXPECT_EQ(w->cIndex, "Code DESC");
    EXPECT_EQ(current(w), 5);
}

TEST_F(ViewerTest, HeaderMenuFindsTheConditionOfThisGridNotAnotherWithTheSameField)
{
    addFive();
    // Another grid's row for the same field, with a condition, comes first in the cursor.
    engine::Alias* fv = core::session().alias("FilterView");
    // Its condition, 1 = 0, admits no row at all. Were it taken for this grid's, the list would
    // come out empty. It also differs in its text, so the menu would offer to remove it instead of
    // offering "ФИО = Иванов".
    ASSERT_TRUE(fv->append({{"view", Value::text("ofrmOther.oGrid")}, {"field", Value::text("VW_People.NAME")},
                            {"visible", Value::integer(1)}, {"type", Value::text("C")},
                            {"termshow", Value::text("=X")}, {"term", Value::text("1 = 0")}}));
    ui::viewer* w = open();
    const QStringList bars = headerMenu(w, "Name", [](const QStringList&) { return QStringLiteral("ФИО = Иванов"); });
    EXPECT_TRUE(bars.contains("ФИО = Иванов"));
    settle(w);
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 5}));
    // The new condition landed in the row of this grid, and the check below shows that the other
    // row was not overwritten.
    EXPECT_FALSE(filterTerm(w, "NAME").isEmpty());
    EXPECT_EQ(core::session().scalar("SELECT term FROM FilterView WHERE view = 'ofrmOther.oGrid'").toString(), "1 = 0");
}

TEST_F(ViewerTest, AConditionOnAColumnHiddenAfterwardsStillRestrictsAndKeepsTheFilterRed)
{
    addFive();
    ui::viewer* w = open();
    const qint64 row = ui::filter::findRow(w->grid()->CodeGrid(), "VW_People.CODE");
    // Code D belongs to id 4 alone.
    ASSERT_TRUE(ui::filter::setEquality(row, "C", "D"));
    // The user hides the column in the set-up dialog.
    ASSERT_TRUE(core::session().execute("UPDATE ShowColumn SET Show = 0 WHERE NameField = 'VW_People.CODE'"));
    // The change was made by SQL, past the open table, which has to be read again to know of it.
    core::session().alias("ShowColumn")->refresh();
    QTest::mouseClick(w->bar()->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(columnOf(w, "Code"), -1);
    // The column is gone from the grid, yet its condition still leaves a single row. The red
    // button is then the sign that rows are being held back.
    EXPECT_EQ(shown(w), QVector<qint64>({4}));
    EXPECT_TRUE(w->bar()->filterRed());
    EXPECT_EQ(w->bar()->cmbPreview->property("picture").toString(), "filterRed.bmp");
}

TEST_F(ViewerTest, FilterButtonOpensTheFilterWindowWithTheGridAndCursorThenRequeries)
{
    addFive();
    ui::viewer* w = open();
    goRow(w, 3);
    ui::FormArgs got;
    // A test form in the place of the filter window. It keeps its arguments and sets a condition,
    // as a user would before closing it.
    ui::registerForm("FilterView_Local", "ofrmFilterView", [&](const ui::FormArgs& args) -> QVariant {
        got = args;
        const qint64 row = ui::filter::findRow(args.value(0).toString(), "VW_People.NAME");
        // Written in small letters: the equality ignores case and outer spaces, so rows 1, 3 and 5
        // match.
        ui::filter::setEquality(row, "C", "иванов");
        return {};
    });
    key(w->grid(), Qt::Key_F, Qt::ControlModifier);
    // Checked before the elements are read by index.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].toString(), w->grid()->CodeGrid());
    EXPECT_EQ(got[1].toString(), "VW_People");
    EXPECT_EQ(shown(w), QVector<qint64>({1, 3, 5}));
    EXPECT_EQ(current(w), 1); // the noted row (4) is filtered out: the first row
    EXPECT_TRUE(w->bar()->filterRed());
    screenshot(w, "viewer-filtered");
}

TEST_F(ViewerTest, PrintMenuOffersTheMarkedRowsOnlyWhileSomeAreMarked)
{
    addFive();
    // A list window with a bar of its own; runs counts how often that bar is chosen.
    struct ListWindow : ui::viewer
    {
        using ui::viewer::viewer;
        int runs = 0;
        void PrintMenuCreate(QMenu* menu) override
        {
            // The viewer has put in its own bars by the time this hook is called, so what is added
            // here comes last.
            menu->addSeparator();
            menu->addAction("Справка по списку", [this] { ++runs; });
        }
    };
    auto* w = open<ListWindow>();
    QStringList bars;
    whenPopup([&](QMenu* m) {
        bars = barsOf(m);
        choose(m, "");
    });
    key(w->grid(), Qt::Key_P, Qt::ControlModifier);
    // Nothing is marked, so the bar for the marked rows and its separator are missing. After Ins
    // below they are there.
    EXPECT_EQ(bars, QStringList({"Печатать все записи", "-", "Справка по списку"}));
    key(w->grid(), Qt::Key_Insert);
    whenPopup([&](QMenu* m) {
        bars = barsOf(m);
        screenshot(m, "viewer-print-menu");
        choose(m, "Справка по списку");
    });
    QTest::mouseClick(w->bar()->cmbPrint, Qt::LeftButton);
    EXPECT_EQ(bars, QStringList({"Печатать все записи", "-", "Печатать помеченные записи", "-", "Справка по списку"}));
    // The first menu was dismissed, so the one run comes from the second.
    EXPECT_EQ(w->runs, 1);
}

TEST_F(ViewerTest, ListWindowsAddTheDocumentBarsThroughTheRegistry)
{
    addFive();
    struct ListWindow : ui::viewer
    {
        using ui::viewer::viewer;
        int last = 0;
        // The number returned is kept, so the test can see that it passes from the command back to
        // the list.
        void PrintMenuCreate(QMenu* menu) override { last = WordListMenu(menu, 4, "prnPersonCard"); }
    };
    auto* w = open<ListWindow>();
    // The document service is reached through the registry: a stand-in records what it is given.
    ui::FormArgs got;
    // Registered before the menu is opened, as the command is looked up by name at that moment.
    ui::registerCommand("WordListMenu", [&](const ui::FormArgs& a) {
        got = a;
        // The menu travels as a plain QObject and is turned back here; a bar added to it appears
        // in the menu on screen.
        auto* menu = qobject_cast<QMenu*>(a.value(0).value<QObject*>());
        if (menu) menu->addAction("Карточка");
        return QVariant(6);
    });
    key(w->grid(), Qt::Key_Insert);
    QStringList bars;
    whenPopup([&](QMenu* m) {
        bars = barsOf(m);
        choose(m, "");
    });
    key(w->grid(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(bars, QStringList({"Печатать все записи", "-", "Печатать помеченные записи", "Карточка"}));
    // The command answered 6, which is neither the 4 passed in nor the 0 last started with.
    EXPECT_EQ(w->last, 6);
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(got[1].toInt(), 4);
    EXPECT_EQ(got[2].toString(), kCode);
    EXPECT_EQ(got[3].toString(), "prnPersonCard");
    // Row 1 was marked above, so the id list is that of the marks, quoted and without padding.
    EXPECT_EQ(got[4].toString(), "'1'");
    EXPECT_EQ(got[5].toString(), "VW_People");
    EXPECT_EQ(got[6].toString(), "VW_People");
}

TEST_F(ViewerTest, SetUpMenuListsTheTemplatesAndReachesTheDocumentServicesThroughTheRegistry)
{
    addFive();
    ui::viewer* w = open();
    QStringList bars;
    whenPopup([&](QMenu* m) {
        bars = barsOf(m);
        choose(m, "");
    });
    key(w->grid(), Qt::Key_G, Qt::ControlModifier);
    // The folder of the list does not exist yet, so no templates and no separator for them appear.
    EXPECT_EQ(bars, QStringList({"Настройка колонок", "-", "Новый шаблон", "-", "Настройка реестров"}));

    const QString folder = dir.filePath("Шаблоны/" + kCode);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Created in reverse order and with a text file among them: the menu below sorts the names,
    // drops ".dot" and leaves the text file out.
    for (const char* f : {"Справка.dot", "Акт проверки.dot", "заметки.txt"}) {
        QFile file(folder + "/" + QString::fromUtf8(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The templates of the list's folder stand between the columns and the new template.
    whenPopup([&](QMenu* m) {
        bars = barsOf(m);
        screenshot(m, "viewer-setup-menu");
        choose(m, "");
    });
    QTest::mouseClick(w->bar()->cmdTableWizard, Qt::LeftButton);
    EXPECT_EQ(bars, QStringList({"Настройка колонок", "-", "Акт проверки", "Справка", "-", "Новый шаблон", "-",
                                 "Настройка реестров"}));

    // One list of arguments for each service, so a call that reached the wrong one would show by
    // its size.
    QVariantList edit, create, registers;
    ui::registerCommand("PatternEdit", [&](const ui::FormArgs& a) { edit = a; return QVariant(); });
    ui::registerCommand("PatternCreate", [&](const ui::FormArgs& a) { create = a; return QVariant(true); });
    ui::registerForm("ReportsList", "ofrmReportsList", [&](const ui::FormArgs& a) { registers = a; return QVariant(); });
    // The menu closes after a choice, so it is opened anew for each bar, with the answer set up
    // first.
    for (const char* bar : {"Справка", "Новый шаблон", "Настройка реестров"}) {
        whenPopup([&](QMenu* m) { choose(m, QString::fromUtf8(bar)); });
        key(w->grid(), Qt::Key_G, Qt::ControlModifier);
    }
    ASSERT_EQ(edit.size(), 1);
    // The menu shows "Справка", but the service receives the full path with the extension.
    EXPECT_EQ(edit[0].toString(), folder + "/Справка.dot");
    ASSERT_EQ(create.size(), 2);
    // A new template is given by folder and extension; no name is passed.
    EXPECT_EQ(create[0].toString(), folder);
    EXPECT_EQ(create[1].toString(), "dot");
    ASSERT_EQ(registers.size(), 1);
    EXPECT_EQ(registers[0].toString(), kCode);
}

TEST_F(ViewerTest, ColumnSetUpRebuildsTheColumnsWithoutARequery)
{
    addFive();
    ui::viewer* w = open();
    // The mark serves as a witness: a full query would clear it.
    key(w->grid(), Qt::Key_Insert);
    QString code;
    // Acts as the column set-up dialog. It hides a column the way the dialog would leave it, in
    // the stored settings.
    ui::registerForm("TableWizard", "ofrmTableWizard", [&](const ui::FormArgs& a) {
        code = a.value(0).toString();
        core::session().execute("UPDATE ShowColumn SET Show = 0 WHERE NameField = 'VW_People.BORN'");
        // The open table does not notice a change made by SQL until it is read again, and the
        // columns are rebuilt from it afterwards.
        core::session().alias("ShowColumn")->refresh();
        return QVariant();
    });
    whenPopup([&](QMenu* m) { choose(m, "Настройка колонок"); });
    QTest::mouseClick(w->bar()->cmdTableWizard, Qt::LeftButton);
    EXPECT_EQ(code, w->grid()->CodeGrid());
    EXPECT_EQ(columnOf(w, "Born"), -1);
    EXPECT_EQ(marked(w), QVector<qint64>({1})); // no re-query: the mark stays
    // After the dialog the keys work on the list again without a click.
    EXPECT_TRUE(w->grid()->hasFocus());
}

// The export of the marked rows through a headless office, read back from the saved workbook.
class ViewerPrintTest : public ViewerTest
{
  protected:
    // The list is made ready first; then the office is asked for, which these tests cannot do
    // without.
    void SetUp() override
    {
        ViewerTest::SetUp();
        officetest::requireOffice();
    }
    // The reverse of SetUp: the office is shut down before the windows and the base class's data
    // go.
    void TearDown() override
    {
        office::shutdownOffice();
        ViewerTest::TearDown();
    }
    // The first workbook lying directly in the TEMP folder, in either format. An empty text means
    // that nothing was exported.
    QString exported()
    {
        QDirIterator it(dir.filePath("TEMP"), {"*.xls", "*.ods"}, QDir::Files);
        return it.hasNext() ? it.next() : QString();
    }
};

TEST_F(ViewerPrintTest, MarkedRowsAreExportedInTheOrderOnScreen)
{
    addFive();
    ui::viewer* w = open();
    // Sorted Z to A by code, then rows B and D marked.
    headerMenu(w, "Code", [](const QStringList&) { return QStringLiteral("Сортировка от Я до А"); });
    // The sort takes effect with the deferred query, which would also clear marks set before it.
    settle(w);
    ASSERT_EQ(shown(w), QVector<qint64>({5, 4, 3, 2, 1}));
    // In this order row 1 is D. Each Ins marks a row and moves down, so three of them take D, C
    // and B.
    goRow(w, 1);
    key(w->grid(), Qt::Key_Insert); // D
    key(w->grid(), Qt::Key_Insert); // C, unmarked again below
    key(w->grid(), Qt::Key_Insert); // B
    goRow(w, 2);
    // Ins on a marked row takes the mark off, which leaves a gap between the two rows to be
    // exported.
    key(w->grid(), Qt::Key_Insert); // C unmarked again
    ASSERT_EQ(marked(w), QVector<qint64>({4, 2}));
    whenPopup([&](QMenu* m) { choose(m, "Печатать помеченные записи"); });
    key(w->grid(), Qt::Key_P, Qt::ControlModifier);
    const QString file = exported();
    ASSERT_FALSE(file.isEmpty());
    // A1 holds the title, row 3 the headings and the data start in row 4. "Код" is in column E,
    // the fifth, because the hidden NOTE takes no column.
    const auto cells = officetest::readCalc(file, {"#1!A1", "#1!A3", "#1!E3", "#1!A4", "#1!E4", "#1!A5", "#1!E5", "#1!A6"});
    EXPECT_EQ(cells.at("#1!A1").toString(), "Список людей");
    EXPECT_EQ(cells.at("#1!A3").toString(), "ФИО");
    EXPECT_EQ(cells.at("#1!E3").toString(), "Код");
    // D stands before B, as on screen; by id "Петров", 2, would come before "Иванова", 4.
    EXPECT_EQ(cells.at("#1!A4").toString(), "Иванова");
    EXPECT_EQ(cells.at("#1!E4").toString(), "D");
    EXPECT_EQ(cells.at("#1!A5").toString(), "Петров");
    EXPECT_EQ(cells.at("#1!E5").toString(), "B");
    // Two rows were marked, so the row after them must be empty.
    EXPECT_FALSE(cells.at("#1!A6").isValid());
}

} // namespace

// The modal grid picker as its callers and users meet it: the rows it offers and in what order,
// the row it starts on, the window's width from the column widths, marking rows, choosing into a
// field or a variable, cancelling, the incremental search, the empty picker; and the month
// picker's host form.
#include "UiTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/forms/MonthForm.h"
#include "ui/forms/oform.h"
#include "ui/forms/selectform.h"
#include "ui/grid/ogrid.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;

// The person editors' use: names and an eight-character birth date shown as dd.mm.yyyy (the
// apostrophe stands for a comma, so the point is char(46)).
const QString kShowPerson =
    QStringLiteral("!FIO,substr(!DateR'1'2) || char(46) || substr(!DateR'3'2) || char(46) || substr(!DateR'5'4)");

// One source row of the fixture; the members stand in the order of the Person fields, so a row
// converts straight into the value list for appendRows.
struct PersonRow
{
    int id;
    const char* fio;
    // Eight digits, day, month, year without separators: substr 1,2 gives the day, 3,2 the month
    // and 5,4 the year, which both the shown date and the colour condition rely on.
    const char* dateR;
    // Feeds the picker's filter: rows with 1 to 3 pass, a row with 0 does not.
    int children;
};

// Fixture with a Person table to choose from and a one-row Protokol table to write into. The
// static helpers read the picker's own cursor, not Person, so they report what the open picker
// offers.
class SelectFormTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerPickerForms();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        engine::Schema person;
        person.append(Field::make("Id", FieldType::Integer));
        person.append(Field::make("FIO", FieldType::Character, 40));
        person.append(Field::make("DateR", FieldType::Character, 8));
        person.append(Field::make("Children", FieldType::Numeric, 1));
        // A fatal failure here ends SetUp and the test body is then skipped, so the tests can rely
        // on both tables being there.
        ASSERT_TRUE(db->createTable("Person", person));
        engine::Schema protokol;
        protokol.append(Field::make("Id", FieldType::Integer));
        protokol.append(Field::make("IdPerson", FieldType::Integer));
        ASSERT_TRUE(db->createTable("Protokol", protokol));
        for (const char* t : {"Person", "Protokol"}) {
            engine::Alias* a = s.use(t);
            ASSERT_NE(a, nullptr);
            // With row buffering an edit stays pending until it is committed, which is why the
            // deletion below is followed by commit() and why the cancelling test can ask for
            // pending changes.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // The names are out of alphabetical order, so a sorted list proves the picker sorts. Row 3
        // fails the usual filter, row 4 carries an apostrophe for the search, and row 6 would pass
        // the filter, so its deletion alone keeps it out. Sorted by name, the usual picker shows
        // ids 2, 5, 4, 1 in grid rows 0 to 3; the tests below count on these positions.
        const QVector<PersonRow> rows{
            {1, "Яковлев Пётр", "01022005", 1}, {2, "Антонов Иван", "15032006", 2},
            {3, "Борисова Анна", "20121999", 0}, {4, "Д'Артаньян Шарль", "05052007", 3},
            {5, "Волков Олег", "30062004", 1},  {6, "Удалов Удалённый", "01012001", 1},
        };
        QVector<QVector<Value>> values;
        for (const PersonRow& r : rows)
            values.append({Value::integer(r.id), Value::text(QString::fromUtf8(r.fio)),
                           Value::text(QString::fromLatin1(r.dateR)), Value::number(r.children)});
        engine::Alias* p = s.alias("Person");
        ASSERT_TRUE(p->appendRows(values));
        // The rows went into a fresh table in id order, so record number 6 is the row with id 6.
        ASSERT_TRUE(p->go(6));
        ASSERT_TRUE(p->deleteRow());
        ASSERT_EQ(p->commit(), engine::CommitResult::Ok);
        engine::Alias* pr = s.alias("Protokol");
        // The single target row holds 5, the key of Волков. It must be the current row, because a
        // "Field" target is written into the row Protokol stands on.
        ASSERT_TRUE(pr->appendRows({{Value::integer(1), Value::integer(5)}}));
        pr->goTop();
    }
    void TearDown() override
    {
        // The month picker is global state and may hold a lambda with references to a finished
        // test's locals, so it is emptied before the next test.
        ui::setMonthPicker(nullptr);
        UiTest::TearDown();
    }

    // A picker over the offenders (Children 1 to 3) by name, as the person editors open it.
    std::unique_ptr<ui::selectform> picker(qint64 idBegin = 0, const QString& widths = "300,85",
                                           bool multiMark = false, const QString& filter = "Children IN (1, 2, 3)",
                                           const QString& color = QString())
    {
        // The caller owns the picker and has to show it; the cursor is already filled by Init, so
        // base() and names() work once this returns.
        auto f = std::make_unique<ui::selectform>();
        const bool ok = f->Init(Value::integer(idBegin), "Person", "Protokol.IdPerson", "Id", "Id, FIO, DateR",
                                kShowPerson, "Field", filter, "FIO", widths, QStringLiteral("ФИО,д.рожд"), color,
                                multiMark);
        // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
        // The collected messages are printed to tell why Init refused.
        EXPECT_TRUE(ok) << ui.messages.join("|").toStdString();
        return f;
    }
    // Null once the picker has closed, because the cursor goes with the window.
    static engine::Alias* base() { return core::session().alias(ui::selectform::kCursor); }
    // Gives 0 when the cursor is closed or past its end; no fixture row has id 0, so 0 cannot be
    // mistaken for a real row.
    static qint64 current() { return base() && !base()->eof() ? base()->field("Id").toInt() : 0; }
    // Walks the cursor itself and leaves it past the last row, so current() gives 0 afterwards
    // until something moves the cursor. The picker must be open.
    static QStringList names()
    {
        QStringList out;
        engine::Alias* a = base();
        for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1)) out << a->field("FIO").toString();
        return out;
    }
    static QString cell(ui::selectform& f, int row, int column)
    {
        // Takes the text from the model's display role, so it is the finished expression the user
        // sees. Rows and columns count from 0, unlike columnSource(), which counts from 1.
        return f.oGrid->model()->index(row, column).data().toString();
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }
    static QPoint cellCentre(ui::ogrid* g, int row, int column)
    {
        // visualRect works in viewport coordinates, so clicks at this point have to be sent to
        // grid->viewport() and not to the grid.
        return g->visualRect(g->model()->index(row, column)).center();
    }
    engine::Alias* protokol() { return core::session().alias("Protokol"); }
};

TEST_F(SelectFormTest, OffersTheFilteredUndeletedRowsInOrderAndShowsTheExpressions)
{
    auto f = picker();
    f->show();
    // The name is "Select" plus the source's name. The remembered window size is stored under it,
    // so pickers over different sources must not share it.
    EXPECT_EQ(f->objectName(), "SelectPerson");
    EXPECT_EQ(f->windowTitle(), "Выбор");
    EXPECT_EQ(f->NameSelect, "SelectBase");
    // Borisova (Children 0) is filtered out, the deleted row is never offered.
    const QStringList expected{"Антонов Иван", "Волков Олег", "Д'Артаньян Шарль", "Яковлев Пётр"};
    EXPECT_EQ(names(), expected);
    ASSERT_EQ(f->oGrid->model()->rowCount(), 4);
    EXPECT_EQ(cell(*f, 0, 0), "Антонов Иван");
    // The stored "15032006" passes through the three substr calls and comes out as "15.03.2006".
    EXPECT_EQ(cell(*f, 0, 1), "15.03.2006");
    // Init turns the shorthand into SQL: !DateR becomes SelectBase.DateR and the apostrophes
    // become commas, so substr(!DateR'1'2) ends as substr(SelectBase.DateR,1,2). Commas proper
    // separate the columns, hence the substitute inside an expression.
    EXPECT_EQ(f->columnSource(2),
              "substr(SelectBase.DateR,1,2) || char(46) || substr(SelectBase.DateR,3,2) || char(46) || "
              "substr(SelectBase.DateR,5,4)");
    EXPECT_EQ(f->oGrid->model()->headerData(0, Qt::Horizontal).toString(), "ФИО");
    EXPECT_EQ(f->oGrid->model()->headerData(1, Qt::Horizontal).toString(), "д.рожд");
    EXPECT_EQ(f->oGrid->columnWidth(0), 300);
    EXPECT_EQ(f->oGrid->columnWidth(1), 85);
    EXPECT_TRUE(f->summatorOnCells() == false);
    // The cursor's own columns come first.
    engine::Alias* b = base();
    EXPECT_EQ(b->schema().at(0).name, "IdAdd");
    EXPECT_EQ(b->schema().at(1).name, "tmpMark");
    EXPECT_EQ(b->schema().at(2).name, "SelectForeColor");
    EXPECT_EQ(b->schema().at(2).type, FieldType::Numeric);
    screenshot(f.get(), "selectform-person");
}

// The grid is 50 plus the sum of the column widths, plus 20 for the mark column, and the window is
// 20 wider than the grid. For "250,120" that is 50 + 370 = 420 and 440.
TEST_F(SelectFormTest, WindowWidthFollowsTheColumnWidths)
{
    struct Case
    {
        const char* widths;
        bool multiMark;
        int grid;
        int window;
    };
    const QVector<Case> cases{
        {"300,85", false, 435, 455}, // 50 + 300 + 85 + 20
        {"300,85", true, 455, 475},  // the mark column adds 20
        {"250,120", false, 420, 440},
        {"300", false, 350, 370}, // a missing width is 0 and its column shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths);
        auto f = picker(0, c.widths, c.multiMark);
        f->show();
        // Pending layout and resize events have to be handled before the child widgets have their
        // final geometry.
        QCoreApplication::processEvents();
        EXPECT_EQ(f->gridWidth(), c.grid);
        EXPECT_EQ(f->width(), c.window);
        EXPECT_EQ(f->oGrid->width(), c.grid);
        // The search line is kept exactly as wide as the grid, so both follow the same sum.
        EXPECT_EQ(f->txtShowSearch->width(), c.grid);
        // "Отмена" stands 10 pixels from the right edge.
        EXPECT_EQ(f->width() - (f->cmdCancel->x() + f->cmdCancel->width()), 10);
        // Wrapped in QString because comparing two const char pointers would compare addresses,
        // not text.
        if (QString(c.widths) == "300") {
            EXPECT_TRUE(f->oGrid->isColumnHidden(1));
        }
        if (c.multiMark) {
            // The mark column comes after the two shown ones: number 3 for columnSource(), index 2
            // for the grid. Its width of 20 is the amount the grid grew by.
            EXPECT_EQ(f->columnSource(3), "SelectBase.tmpMark");
            EXPECT_EQ(f->oGrid->columnWidth(2), 20);
        }
        // Closes this picker's cursor before the next case opens one under the same name.
        f->Cancel();
    }
}

// The given key is looked for among the offered rows, not in the source table, so a row that
// exists but is filtered out counts as not found.
TEST_F(SelectFormTest, StartsOnTheGivenKeyOrTheFirstRow)
{
    struct Case
    {
        qint64 idBegin;
        qint64 expected;
        int row;
    };
    // 3 is filtered out and 99 does not exist: both start on the first row.
    for (const Case& c : QVector<Case>{{5, 5, 1}, {1, 1, 3}, {0, 2, 0}, {3, 2, 0}, {99, 2, 0}}) {
        SCOPED_TRACE(c.idBegin);
        auto f = picker(c.idBegin);
        f->show();
        // The cursor and the grid each have a current row, and the two must agree: key 5 is in
        // grid row 1, key 1 in row 3.
        EXPECT_EQ(current(), c.expected);
        EXPECT_EQ(f->oGrid->currentIndex().row(), c.row);
        f->Cancel();
    }
}

TEST_F(SelectFormTest, ColourConditionPaintsExactlyItsRowsRed)
{
    // The condition is one expression and not a list, so it uses ordinary commas and quotes; only
    // the ! prefix is shared with the shown columns. It compares four-digit years as text: 2004
    // and 2005 are below '2006', while 2006 itself and 2007 are not.
    auto f = picker(0, "300,85", false, "Children IN (1, 2, 3)", "substr(!DateR, 5, 4) < '2006'");
    // The names come in grid order, so index r serves for the list and for the grid row alike.
    f->show();
    const QStringList rows = names();
    for (int r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows.at(r).toStdString());
        const bool red = rows.at(r) == "Волков Олег" || rows.at(r) == "Яковлев Пётр";
        EXPECT_EQ(f->rowTextColor(r), red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    key(f->oGrid, Qt::Key_Down); // a red row as the current one keeps its colour
    screenshot(f.get(), "selectform-red");
    f->Cancel();
}

// IdAdd numbers the marks in the order they were made, and the number runs on over unmarking; the
// steps below depend on one another through that counter.
TEST_F(SelectFormTest, InsMarksAndMovesDownAndStaysOnTheLastRow)
{
    auto f = picker(0, "300,85", true);
    f->show();
    ui::ogrid* grid = f->oGrid;
    // Returns the mark and its number as one text: "+1" is a row marked first, "3" a row that was
    // unmarked but kept its number. locate() moves the cursor, so the record number is saved and
    // restored, otherwise the next key would act on another row.
    auto mark = [](qint64 id) {
        engine::Alias* b = base();
        const qint64 back = b->recNo();
        b->locate("Id = ?", {Value::integer(id)});
        const QString m = b->field("tmpMark").toString().trimmed() + QString::number(b->field("IdAdd").toInt());
        b->go(back);
        return m;
    };
    EXPECT_EQ(current(), 2);
    key(grid, Qt::Key_Insert);
    EXPECT_EQ(mark(2), "+1");
    EXPECT_EQ(current(), 5);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(cell(*f, 0, 2), "+");
    key(grid, Qt::Key_Insert);
    EXPECT_EQ(mark(5), "+2");
    EXPECT_EQ(current(), 4);
    // On the last row Ins marks and stays; a second Ins unmarks (IdAdd kept), a third marks anew.
    key(grid, Qt::Key_End, Qt::ControlModifier);
    // Only one row is left below, so the further moves also show that Down at the end stays there;
    // past the end current() would give 0.
    key(grid, Qt::Key_Down);
    key(grid, Qt::Key_Down);
    EXPECT_EQ(current(), 1);
    key(grid, Qt::Key_Insert);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(mark(1), "+3");
    key(grid, Qt::Key_Insert);
    EXPECT_EQ(mark(1), "3");
    EXPECT_EQ(current(), 1);
    key(grid, Qt::Key_Insert);
    // Marking anew takes the next number, 4, and does not bring 3 back.
    EXPECT_EQ(mark(1), "+4");
    EXPECT_EQ(f->Nomer, 4);
    // A right click marks the clicked row without moving on.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, 2, 0));
    // The click first makes its row the current one, id 4 in row 2, and then marks it with number
    // 5.
    EXPECT_EQ(current(), 4);
    EXPECT_EQ(mark(4), "+5");
    EXPECT_EQ(grid->currentIndex().row(), 2);
    screenshot(f.get(), "selectform-marks");
    f->Cancel();
}

// Three ways of choosing must give the same outcome: the key in the target field, the key as the
// result of openForm, and the cursor closed.
TEST_F(SelectFormTest, ChoosingWritesTheKeyIntoTheTargetFieldAndCloses)
{
    struct Way
    {
        const char* name;
        std::function<void(ui::selectform&)> choose;
    };
    const QVector<Way> ways{
        {"button", [](ui::selectform& f) { QTest::mouseClick(f.cmdOk, Qt::LeftButton); }},
        {"Ctrl+Enter", [](ui::selectform& f) { key(f.oGrid, Qt::Key_Return, Qt::ControlModifier); }},
        {"double click", [](ui::selectform& f) {
             // As the mouse does it: a press and release, then the double click.
             const QPoint at = cellCentre(f.oGrid, 2, 1);
             QTest::mouseClick(f.oGrid->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(f.oGrid->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // The previous way left 4 here. Without the reset the picker would start on row 4, and the
        // check for 4 would pass even if nothing were written.
        protokol()->setField("IdPerson", Value::integer(5));
        QString window;
        bool startsOnTarget = false;
        // Must be set up before openForm, which does not return until the window has closed; what
        // the callback sees is kept in locals and checked afterwards.
        whenModal([&](QWidget* m) {
            auto* f = qobject_cast<ui::selectform*>(m);
            // A fatal check inside the lambda leaves only the lambda; the test goes on after
            // openForm.
            ASSERT_NE(f, nullptr);
            window = f->objectName();
            startsOnTarget = current() == 5;
            key(f->oGrid, Qt::Key_Down); // from Volkov to d'Artagnan
            w.choose(*f);
            // If the choice failed to close the window, this ends the modal loop, so the test
            // fails instead of hanging.
            if (f->isVisible()) f->Cancel();
        });
        // The arguments follow the order of Init; the colour condition and the marking flag at the
        // end are left out.
        const QVariant result = ui::openForm(
            "SelectForm", {5, "Person", "Protokol.IdPerson", "Id", "Id, FIO, DateR", kShowPerson, "Field",
                           "Children IN (1, 2, 3)", "FIO", "300,85", "ФИО,д.рожд"});
        EXPECT_EQ(window, "SelectPerson");
        EXPECT_TRUE(startsOnTarget);
        EXPECT_EQ(protokol()->field("IdPerson").toInt(), 4);
        EXPECT_EQ(result.toInt(), 4);
        EXPECT_EQ(core::session().alias("SelectBase"), nullptr); // closed with the window
    }
}

TEST_F(SelectFormTest, CancelAndEscWriteNothing)
{
    struct Way
    {
        const char* name;
        std::function<void(ui::selectform&)> leave;
    };
    const QVector<Way> ways{
        {"Отмена", [](ui::selectform& f) { QTest::mouseClick(f.cmdCancel, Qt::LeftButton); }},
        {"Esc", [](ui::selectform& f) { key(f.oGrid, Qt::Key_Escape); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        bool closed = false;
        whenModal([&](QWidget* m) {
            auto* f = qobject_cast<ui::selectform*>(m);
            ASSERT_NE(f, nullptr);
            // With an empty filter Борисова is offered too, and Down still goes from Волков to
            // Д'Артаньян, so a wrongly written key would be 4 and not the 5 already there.
            key(f->oGrid, Qt::Key_Down);
            w.leave(*f);
            // Noted before the rescue below, which would otherwise hide a window that did not
            // close by itself.
            closed = !f->isVisible();
            if (f->isVisible()) f->Cancel();
        });
        const QVariant result = ui::openForm("SelectForm", {5, "Person", "Protokol.IdPerson", "Id", "Id, FIO",
                                                            "!FIO", "Field", "", "FIO", "300", "ФИО"});
        EXPECT_TRUE(closed);
        // An invalid result is how the caller tells cancelling from a chosen key.
        EXPECT_FALSE(result.isValid());
        EXPECT_EQ(protokol()->field("IdPerson").toInt(), 5);
        // The field keeps its value and no edit waits in the row buffer to be saved later by
        // someone else.
        EXPECT_FALSE(protokol()->hasPendingChange());
    }
}

// With "Variable" the target text is resolved by name: a global, a control of the calling window
// through "Thisform", or a control of a window given by name.
TEST_F(SelectFormTest, VariableTargetsTakeTheKey)
{
    // A global by name.
    core::globals().pReturnForm.clear();
    {
        ui::selectform f;
        // The key column is FIO here, so a text goes into the variable and not a number. Start key
        // 0 puts the picker on the first row by name.
        ASSERT_TRUE(f.Init(Value::number(0), "Person", "pReturnForm", "FIO", "FIO", "!FIO", "Variable", "", "FIO",
                           "300", "ФИО"));
        f.show();
        EXPECT_TRUE(f.Ok());
        EXPECT_EQ(core::globals().pReturnForm, "Антонов Иван");
        EXPECT_FALSE(f.isVisible());
    }
    // A control of the window the picker was opened from, through "Thisform".
    ui::oform host(QStringLiteral("ofrmHost"));
    // The control's object name is the middle part of the target path. The host is its parent and
    // deletes it.
    auto* box = new ui::read_textbox(&host, QStringLiteral("txtPerson"));
    new QVBoxLayout(&host);
    host.layout()->addWidget(box);
    host.show();
    for (const char* target : {"Thisform.txtPerson.Value", "ofrmHost.txtPerson.Value"}) {
        SCOPED_TRACE(target);
        // "Thisform" has no name to go by, so the host must be the active window before the picker
        // is set up.
        QApplication::setActiveWindow(&host);
        box->setFocus();
        // Back to 0, so that the second target has to write the 4 itself.
        box->setValue(Value::integer(0));
        ui::selectform f;
        ASSERT_TRUE(f.Init(Value::number(4), "Person", target, "Id", "Id, FIO", "!FIO", "Variable", "", "FIO",
                           "300", "ФИО"));
        f.show();
        EXPECT_EQ(current(), 4);
        EXPECT_TRUE(f.Ok());
        EXPECT_EQ(box->Value().toInt(), 4);
    }
    // An unknown target is said so and the picker stays open.
    ui::selectform f;
    ASSERT_TRUE(f.Init(Value::number(0), "Person", "NoSuchVariable", "Id", "Id, FIO", "!FIO", "Variable", "", "FIO",
                       "300", "ФИО"));
    f.show();
    EXPECT_FALSE(f.Ok());
    EXPECT_TRUE(f.isVisible());
    // value(0) gives an empty text for an empty list, so a lost message fails the check without an
    // out-of-range access.
    EXPECT_EQ(ui.titles.value(0), "Ошибка");
    f.Cancel();
}

TEST_F(SelectFormTest, EmptySourceDisablesTheGridAndChoose)
{
    protokol()->setField("IdPerson", Value::integer(5));
    // No row has Children 9. The start key 5 exists in Person but cannot be found among the
    // offered rows.
    auto f = picker(5, "300,85", false, "Children = 9");
    f->show();
    EXPECT_FALSE(f->oGrid->isEnabled());
    EXPECT_FALSE(f->cmdOk->isEnabled());
    EXPECT_TRUE(f->cmdCancel->isEnabled());
    // Called directly, since a click on a disabled button would not reach it: choosing must refuse
    // by itself when there is no row.
    EXPECT_FALSE(f->Ok());
    key(f->oGrid, Qt::Key_Return, Qt::ControlModifier);
    key(f->oGrid, Qt::Key_Insert);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(protokol()->field("IdPerson").toInt(), 5);
    screenshot(f.get(), "selectform-empty");
    // Sent to the window because the disabled grid cannot take the key; leaving has to work
    // without the grid.
    key(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// The steps share one picker and build on each other's search text. The colour reports the search:
// black when a name begins with the text, blue when the text is found further inside, red when it
// is not found or the text is empty.
TEST_F(SelectFormTest, TypingSearchesTheActiveColumnWithTheTextBound)
{
    auto f = picker();
    f->show();
    ui::ogrid* grid = f->oGrid;
    struct Step
    {
        const char* typed; // "\b" is Backspace
        const char* search;
        qint64 id;
        // "пётр" finds "Яковлев Пётр" inside the name and regardless of case, hence blue. Adding
        // "х" finds nothing: the letter is kept, the row stays, and the colour turns red.
        QColor colour;
    };
    const QVector<Step> steps{
        {"В", "В", 5, QColor(0, 0, 0)},
        {"\b", "", 5, QColor(250, 0, 0)},
        {"Д'", "Д'", 4, QColor(0, 0, 0)}, // a quote in the text is a value, not SQL
        {"\b\bпётр", "пётр", 1, QColor(0, 0, 250)},
        {"х", "пётрх", 1, QColor(250, 0, 0)},
        {"ы", "пётрх", 1, QColor(250, 0, 0)}, // nothing is added after a failed search
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        // Typed one character at a time, so each one runs a search of its own and starts from the
        // row the previous one found.
        for (QChar c : QString::fromUtf8(s.typed)) {
            if (c == QLatin1Char('\b')) key(grid, Qt::Key_Backspace);
            else typeText(grid, QString(c));
        }
        EXPECT_EQ(f->cSearch, QString::fromUtf8(s.search));
        EXPECT_EQ(f->txtShowSearch->text(), QString::fromUtf8(s.search));
        EXPECT_EQ(current(), s.id);
        EXPECT_EQ(f->searchColor(), s.colour);
        // A found row must move the grid along with the cursor; rowOf translates the cursor's
        // record number into the grid row.
        EXPECT_EQ(grid->currentIndex().row(), grid->aliasModel()->rowOf(base()->recNo()));
    }
    EXPECT_TRUE(ui.messages.isEmpty());
    screenshot(f.get(), "selectform-search");
    // Any other key empties the search text and moves as usual.
    key(grid, Qt::Key_Up);
    EXPECT_EQ(f->cSearch, "");
    // Up leads from id 1 in row 3 to id 4 in row 2.
    EXPECT_EQ(current(), 4);
    f->Cancel();
}

// OtherReplace is looked up as the name of a registered command that Ok() runs; its text never
// reaches the database.
TEST_F(SelectFormTest, OtherReplaceNamesARegistryCommandNeverSql)
{
    QString selected;
    // Starts at -1, so a command that did not run differs from one that found no marks.
    int marked = -1;
    ui::registerCommand("TakeMarks", [&](const ui::FormArgs&) {
        // The command runs while the picker's cursor is still open and selected, so it can read
        // the marks from it.
        selected = core::session().selectedName();
        marked = int(core::session().scalar("SELECT count(*) FROM SelectBase WHERE tmpMark = '+'").toInt());
        return QVariant();
    });
    {
        auto f = picker(0, "300,85", true);
        f->OtherReplace = "TakeMarks";
        f->show();
        key(f->oGrid, Qt::Key_Insert);
        // Ins moves down after marking, so two presses mark two different rows.
        key(f->oGrid, Qt::Key_Insert);
        EXPECT_TRUE(f->Ok());
        EXPECT_EQ(selected, "SelectBase");
        EXPECT_EQ(marked, 2);
    }
    // A text that is no command is not run: the rows stay.
    const qint64 before = core::session().scalar("SELECT count(*) FROM Person").toInt();
    auto f = picker();
    f->OtherReplace = "DELETE FROM Person";
    f->show();
    // The unknown name is reported as not implemented, yet the picker accepts the choice.
    EXPECT_TRUE(f->Ok());
    EXPECT_EQ(ui.messages.value(0), ui::kNotImplemented);
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Person").toInt(), before);
}

TEST_F(SelectFormTest, PickersOverDifferentSourcesRememberTheirSizesApart)
{
    for (const char* source : {"Person", "People"}) {
        ui::selectform f;
        ASSERT_TRUE(f.Init(Value::number(0), source, "Protokol.IdPerson", "Id", "Id", "!Id", "Field", "", "",
                           "300", "Код"));
        f.show();
        // The heights differ so that a mix-up would show; the width is left alone because it comes
        // from the column widths.
        f.resize(f.width(), QString(source) == "Person" ? 333 : 277);
        f.Cancel();
    }
    engine::Session& s = core::session();
    for (auto [name, height] : {std::pair{"SelectPerson", 333}, std::pair{"SelectPeople", 277}}) {
        SCOPED_TRACE(name);
        // NameForm is compared trimmed, so padding in the stored name does not matter.
        EXPECT_EQ(s.scalar("SELECT Height FROM SizeForm WHERE trim(NameForm) = ?", {Value::text(name)}).toInt(),
                  height);
        ui::selectform f;
        // mid(6) drops "Select" and leaves the source's name, "Person" or "People".
        ASSERT_TRUE(f.Init(Value::number(0), QString(name).mid(6), "Protokol.IdPerson", "Id", "Id", "!Id", "Field",
                           "", "", "300", "Код"));
        // Init already restores the height, before the window is shown. The width is computed
        // afresh: 50 + 300 + 20 = 370.
        EXPECT_EQ(f.height(), height);
        EXPECT_EQ(f.width(), 370);
    }
}

// The host form puts the default into pReturnForm, calls the picker, and returns what pReturnForm
// then holds; a picker that writes nothing has thereby cancelled.
TEST_F(SelectFormTest, MonthHostLeavesTheDefaultUnlessAMonthIsChosen)
{
    // The trailing space is there to be trimmed: the picker must get "2024_05" when the caller
    // gives no default.
    core::globals().pcWorkDir = QStringLiteral("2024_05 ");
    struct Case
    {
        const char* name;
        QString def;
        std::function<void(const QString&, bool)> picker; // none: not there yet
        QString expected;
    };
    QString given;
    bool givenThisYear = false;
    const QVector<Case> cases{
        {"no picker", "2023_11", nullptr, "2023_11"},
        {"cancelled", "2023_11",
         [&](const QString& d, bool y) {
             given = d;
             givenThisYear = y;
         },
         "2023_11"},
        {"working month", "", [&](const QString& d, bool) { given = d; }, "2024_05"},
        {"chosen", "2023_11", [](const QString&, bool) { core::globals().pReturnForm = "2023_07"; }, "2023_07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are counted per case, so those of the case before must go.
        ui.messages.clear();
        ui::setMonthPicker(c.picker);
        const QVariant result = ui::openForm("Month", {c.def, true});
        // The choice comes back twice, in the global and as the form's result, and both must
        // agree.
        EXPECT_EQ(core::globals().pReturnForm, c.expected);
        EXPECT_EQ(result.toString(), c.expected);
        EXPECT_EQ(ui.messages.size(), c.picker ? 0 : 1);
        if (!c.picker) {
            EXPECT_EQ(ui.messages.value(0), ui::kNotImplemented);
        }
    }
    // The "working month" case was the last to write this; the flag below was written by the
    // "cancelled" case alone and shows that the second argument is passed on.
    EXPECT_EQ(given, "2024_05");
    EXPECT_TRUE(givenThisYear);
}

} // namespace

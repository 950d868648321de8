// The grid as users meet it: a layout of their own per grid (which columns, their order and
// widths), fonts and heights kept per user, a changed row committed when they move off it, rows
// read as they are shown, marked rows painted, the column-filter rows, the cell summator.
#include "UiTestSupport.h"

#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;



// A window holding a single grid. The object names of the two join into the code
// "ofrmList.grdList", under which the grid finds its layout rows. The tests spell that code out in
// their seeks, so renaming either object here means changing the keys there too.
class ListWindow : public ui::oform
{
  public:
    // The tests that pass false never call CreateColumn: they look at rows, order and colours, and
    // leave the stored layout alone.
    explicit ListWindow(bool saveColumn = true) : ui::oform(QStringLiteral("ofrmList"))
    {
        setWindowTitle(QStringLiteral("Список лиц"));
        auto* l = new QVBoxLayout(this);
        grid = new ui::ogrid(this, QStringLiteral("grdList"));
        grid->SaveColumn = saveColumn;
        grid->NameCommandButton.clear();
        l->addWidget(grid);
        resize(520, 300);
    }
    // Takes bare field names and offers each as a column with the source "People.<name>" and the
    // bare name as caption. Columns designed earlier are dropped first, so a second call replaces
    // the set instead of adding to it.
    void design(const QStringList& fields)
    {
        grid->clearDesignedColumns();
        for (const QString& f : fields) grid->addColumn("People." + f, f, 0, 0, true);
    }
    ui::ogrid* grid;
};

// Sets up the two tables in which a user's grid settings live: ShowColumn with a row per user,
// grid and column, and GridDesign with a row per user and grid. The current user is the name in
// pcNetName, "Тест" unless a test changes it.
class GridTest : public UiTest
{
  protected:
    // The base SetUp has to run first, since the session used below must already exist. Each table
    // is created before its tags, and opened as an alias after them.
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_TRUE(db->createTable("ShowColumn", showColumnSchema()));
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On Id Tag Id"));
        // The three parts are joined without a separator, so a seek needs them run together: grid
        // "ofrmList.grdList", field "People.Name" and user "Тест" give
        // "ofrmList.grdListPeople.NameТест".
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On trim(CodeGrid) || trim(NameField) || trim(User) Tag Code"));
        ASSERT_TRUE(db->createTag("ShowColumn", "Index On \"Order\" Tag Order"));
        ASSERT_TRUE(db->createTable("GridDesign", gridDesignSchema()));
        ASSERT_TRUE(db->createTag("GridDesign", "Index On Id Tag Id"));
        // Here the user comes first, a "!" parts him from the grid code, and both are in capitals:
        // "ТЕСТ!OFRMLIST.GRDLIST" is the key of Тест's row for the list grid.
        ASSERT_TRUE(db->createTag("GridDesign",
                                  "Index On upper(trim(NameUser)) || '!' || upper(trim(CodeGrid)) Tag UserCode"));
        for (const char* t : {"ShowColumn", "GridDesign"}) {
            engine::Alias* a = s.use(t);
            ASSERT_NE(a, nullptr);
            // With row buffering a change stays pending until it is committed. That is why the
            // tests can ask hasPendingChange whether the grid has committed its work, and why they
            // call UpdateRecord after their own edits.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        // The tests count on this order: Борисов is record 2, the fourth person is grid row 3, and
        // the third person has Id 3.
        addPeople({"Андреев", "Борисов", "Васильев", "Григорьев"});
    }
    engine::Alias* people() { return core::session().alias("People"); }
    // The user's layout rows of the list grid: field, shown, order.
    QStringList layout(const QString& user = QStringLiteral("Тест"))
    {
        QStringList out;
        engine::Session& s = core::session();
        // The result goes into a cursor of its own, closed again below so that the name is free
        // for the next call. Rows are chosen by user alone. "Order" and "User" are quoted because
        // they are SQL keywords.
        engine::Alias* q = s.query(
            "SELECT NameField, Show, \"Order\", Width FROM _t_ShowColumn WHERE _deleted = 0 AND trim(\"User\") = ? "
            "ORDER BY \"Order\"",
            "_layout", {Value::text(user)});
        // Each row becomes one string, "+" for shown and "-" for hidden: a hidden People.Other
        // with order 5 reads "People.Other - 5". An empty result gives an empty list.
        for (bool ok = q->goTop(); ok && !q->eof(); ok = q->skip(1))
            out << QStringLiteral("%1 %2 %3")
                       .arg(q->field(0).toString().trimmed())
                       .arg(q->field(1).toBool() ? "+" : "-")
                       .arg(q->field(2).toInt());
        s.close("_layout");
        return out;
    }
    // Puts in a layout row as if the user already had one. The caption is the full field name,
    // unlike the bare caption that design() gives, so a header of "People.Summa" shows that the
    // stored row supplied it and "Summa" that the design did.
    void addLayoutRow(const QString& field, bool show, int order, const QString& user = QStringLiteral("Тест"),
                      const QString& code = QStringLiteral("ofrmList.grdList"))
    {
        engine::Alias* sc = core::session().alias("ShowColumn");
        // The counter is static and runs on through the tests of one process, so the ids differ
        // from run to run of a single test and no test should expect a particular one.
        static int id = 100;
        ASSERT_TRUE(sc->append({{"Id", Value::integer(++id)}, {"CodeGrid", Value::text(code)},
                                {"NameField", Value::text(field)}, {"Caption", Value::text(field)},
                                {"Show", Value::logical(show)}, {"Width", Value::number(0)},
                                {"Alignment", Value::number(0)}, {"User", Value::text(user)},
                                {"Order", Value::number(order)}}));
        ASSERT_TRUE(core::UpdateRecord(*sc));
    }
    static QStringList headers(ui::ogrid* g)
    {
        QStringList out;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            out << g->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
};

// The largest order is taken over hidden rows too: with People.Other at 5 the three new columns
// get 6, 7 and 8, not 1, 2 and 3.
TEST_F(GridTest, AFirstOpeningNumbersTheUsersColumnsAfterHisLargestOrder)
{
    addLayoutRow("People.Other", false, 5); // a hidden column of an earlier program version
    ListWindow w;
    w.design({"Name", "Summa", "Born"});
    w.grid->setRecordSource("People");
    w.grid->CreateColumn();
    w.grid->HeaderProp();
    EXPECT_EQ(w.grid->CodeGrid(), "ofrmList.grdList");
    EXPECT_EQ(layout(), (QStringList{"People.Other - 5", "People.Name + 6", "People.Summa + 7", "People.Born + 8"}));
    EXPECT_EQ(headers(w.grid), (QStringList{"Name", "Summa", "Born"}));
    w.show();
    screenshot(&w, "GridTest_ListWindow");
}

// People.Code is shown but not designed, so its row goes. People.Note is not designed either, yet
// as a hidden row it stays with order 2, and the new People.Name follows it with 3.
TEST_F(GridTest, AColumnNoLongerOfferedLosesItsShownRowButAHiddenOneStays)
{
    addLayoutRow("People.Code", true, 1);
    addLayoutRow("People.Note", false, 2);
    ListWindow w;
    w.design({"Name"});
    w.grid->setRecordSource("People");
    w.grid->CreateColumn();
    EXPECT_EQ(layout(), (QStringList{"People.Note - 2", "People.Name + 3"}));
    EXPECT_EQ(headers(w.grid), QStringList{"Name"});
}

TEST_F(GridTest, TheUsersChoicesSurviveAndAHiddenEverythingGivesNoColumns)
{
    addLayoutRow("People.Summa", true, 1);
    addLayoutRow("People.Name", false, 2);
    ListWindow w;
    w.design({"Name", "Summa"});
    w.grid->setRecordSource("People");
    w.grid->CreateColumn();
    EXPECT_EQ(headers(w.grid), QStringList{"People.Summa"}); // his caption, his order, his hidden column
    engine::Alias* sc = core::session().alias("ShowColumn");
    // Each row is committed before the pointer moves on, so no hidden mark is left pending when
    // CreateColumn reads the layout again.
    for (bool ok = sc->goTop(); ok && !sc->eof(); ok = sc->skip(1)) {
        sc->setField("Show", Value::logical(false));
        core::UpdateRecord(*sc);
    }
    // Called a second time on the same grid, it builds the columns anew. Rows that are all hidden
    // count as the user's choice, so the grid does not fall back on the designed columns.
    w.grid->CreateColumn();
    EXPECT_EQ(w.grid->model()->columnCount(), 0);
}

TEST_F(GridTest, WidthsAreKeptPerUser)
{
    {
        // The inner block matters: the widths are written when the grid is destroyed, so the
        // window has to be gone before the seek below can find 177.
        ListWindow w;
        w.design({"Name", "Summa"});
        w.grid->setRecordSource("People");
        w.grid->CreateColumn();
        w.show();
        w.grid->setColumnWidth(0, 177);
    } // the grid stores its widths when it goes
    engine::Alias* sc = core::session().alias("ShowColumn");
    ASSERT_TRUE(sc->seek(Value::text("ofrmList.grdListPeople.NameТест"), "Code"));
    EXPECT_EQ(sc->field("Width").toInt(), 177);
    // Changing the user name is enough to get another layout. CreateColumn makes two new rows for
    // him, with width 0 and not the 177 of the first user.
    core::globals().pcNetName = "Другой";
    ListWindow other;
    other.design({"Name", "Summa"});
    other.grid->setRecordSource("People");
    other.grid->CreateColumn();
    EXPECT_EQ(layout("Другой").size(), 2);
    ASSERT_TRUE(sc->seek(Value::text("ofrmList.grdListPeople.NameДругой"), "Code"));
    EXPECT_EQ(sc->field("Width").toInt(), 0);
    core::globals().pcNetName = "Тест";
    // A new window for the first user takes his stored width as soon as CreateColumn has run,
    // without being shown.
    ListWindow again;
    again.design({"Name", "Summa"});
    again.grid->setRecordSource("People");
    again.grid->CreateColumn();
    EXPECT_EQ(again.grid->columnWidth(0), 177);
}

TEST_F(GridTest, FontsAndHeightsComeFromTheUsersDesignRowWhichIsMadeAndCommittedWhenMissing)
{
    ListWindow w;
    w.design({"Name"});
    w.grid->setRecordSource("People");
    w.grid->CreateColumn();
    // No design row exists yet, so this call makes one. The check after it wants the row committed
    // already, not left in the buffer.
    w.grid->LoadGridDesign();
    engine::Alias* gd = core::session().alias("GridDesign");
    EXPECT_FALSE(gd->hasPendingChange());
    ASSERT_TRUE(gd->seek(Value::text("ТЕСТ!OFRMLIST.GRDLIST"), "UserCode"));
    ASSERT_TRUE(gd->setFields({{"FontName", Value::text("DejaVu Serif")},
                               {"FontSize", Value::number(12)},
                               {"FontBold", Value::number(1)},
                               {"RowHeight", Value::number(30)}}));
    ASSERT_TRUE(core::UpdateRecord(*gd));
    ListWindow again;
    again.design({"Name"});
    again.grid->setRecordSource("People");
    again.grid->CreateColumn();
    again.grid->LoadGridDesign();
    EXPECT_EQ(again.grid->font().family(), "DejaVu Serif");
    EXPECT_TRUE(again.grid->font().bold());
    EXPECT_EQ(again.grid->verticalHeader()->defaultSectionSize(), 30);
    // The row height goes both ways: LoadGridDesign sets the header's default section size from
    // RowHeight, and SaveColumns writes the present size back, here 26 over the stored 30.
    again.grid->verticalHeader()->setDefaultSectionSize(26);
    again.grid->SaveColumns();
    EXPECT_FALSE(gd->hasPendingChange()); // heights are committed
    ASSERT_TRUE(gd->seek(Value::text("ТЕСТ!OFRMLIST.GRDLIST"), "UserCode"));
    EXPECT_EQ(gd->curValue("RowHeight").toInt(), 26);
}

TEST_F(GridTest, MovingOffAChangedRowCommitsIt)
{
    ListWindow w(false);
    w.design({"Name", "Summa"});
    w.grid->setRecordSource("People");
    w.show();
    // The alias is put on its first record and the grid is told to follow, so that the Down key
    // below starts from the row that is changed.
    people()->goTop();
    w.grid->syncToAlias();
    // The text has a decimal comma, as a user would type it. It is stored as 15.5 and shown with
    // two decimals, "15,50", while the row is still pending.
    ASSERT_TRUE(w.grid->model()->setData(w.grid->model()->index(0, 1), "15,5"));
    EXPECT_TRUE(people()->hasPendingChange());
    EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 1)).toString(), "15,50"); // shown as typed
    w.grid->setFocus();
    // The key press carries the whole chain: the grid leaves row 0, the changed record is
    // committed, and the alias moves on to the second person.
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_FALSE(people()->hasPendingChange());
    EXPECT_EQ(people()->field("Name").toString(), "Борисов"); // the pointer follows the grid
    // Back to the changed record, since the pointer now stands on the next one. Record numbers
    // start at 1 and grid rows at 0, so go(4) below is expected as row 3.
    ASSERT_TRUE(people()->go(1));
    EXPECT_DOUBLE_EQ(people()->curValue("Summa").toDouble(), 15.5);
    // A move made by code is followed by the grid.
    ASSERT_TRUE(people()->go(4));
    w.grid->syncToAlias();
    EXPECT_EQ(w.grid->currentIndex().row(), 3);
}

TEST_F(GridTest, TheGridFollowsTheOrderAndFilterOfItsAliasAndPaintsMarkedRows)
{
    engine::Schema cur;
    cur.append(Field::make("Name", FieldType::Character, 20));
    // Despite its name the value is used as the background of the row's cells, as the
    // BackgroundRole checks below show.
    cur.append(Field::make("GridForeColor", FieldType::Integer));
    engine::Alias* c = core::session().createCursor("VW_Test", cur);
    // A colour is red + green * 256 + blue * 65536, so the mark on "Б" is red 0, green 140, blue
    // 255. The other two rows hold 16777215, which is 255 in all three parts, white, and counts as
    // no mark: their background is invalid. The rows go in out of order, so only the tag can bring
    // "А" to row 0 and "Б" to row 1.
    for (auto [n, mark] : {std::pair{"В", 16777215}, {"А", 16777215}, {"Б", 0 + 140 * 256 + 255 * 65536}})
        ASSERT_TRUE(c->append({{"Name", Value::text(n)}, {"GridForeColor", Value::integer(mark)}}));
    ASSERT_TRUE(core::session().cursors()->createTag("VW_Test", "Index On Name Tag Name"));
    ASSERT_TRUE(c->setOrder("Name"));
    ListWindow w(false);
    w.grid->addColumn("VW_Test.Name", "Имя");
    w.grid->setRecordSource("VW_Test");
    auto* m = w.grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "А");
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0, 140, 255));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    // The filter takes away one of three rows. The count is read after Refresh, which makes the
    // grid look at its alias again.
    ASSERT_TRUE(c->setFilter("Name <> ?", {Value::text("А")}));
    w.grid->Refresh();
    EXPECT_EQ(m->rowCount(), 2);
}

TEST_F(GridTest, ShownColumnsGetColumnFilterRowsOnce)
{
    engine::Schema fv;
    fv.append(Field::make("Id", FieldType::Integer));
    fv.append(Field::make("View", FieldType::Character, 50));
    fv.append(Field::make("Field", FieldType::Character, 150));
    fv.append(Field::make("Visible", FieldType::Integer));
    fv.append(Field::make("Orders", FieldType::Integer));
    fv.append(Field::make("Caption", FieldType::Character, 100));
    fv.append(Field::make("Type", FieldType::Character, 5));
    // The cursor has to exist before CreateColumn runs, because that call writes the filter rows
    // into it.
    ASSERT_NE(core::session().createCursor("FilterView", fv), nullptr);
    ASSERT_TRUE(core::session().cursors()->createTag("FilterView", "Index On trim(View) || '|' || trim(Field) Tag idx"));
    ListWindow w;
    w.design({"Name", "Born"});
    // People has no such field, so this column gets no filter row.
    w.grid->addColumn("People.Missing", "Нет такого");
    w.grid->setRecordSource("People");
    w.grid->CreateColumn();
    // The second call must find the rows by view and field and add nothing: the count stays 2
    // instead of 4.
    w.grid->CreateColumn();
    engine::Alias* f = core::session().alias("FilterView");
    EXPECT_EQ(f->count(), 2); // the column without a source has none
    ASSERT_TRUE(f->seek(Value::text("ofrmList.grdList|People.Born"), "idx"));
    EXPECT_EQ(f->field("Type").toString(), "D");
    EXPECT_EQ(f->field("Orders").toInt(), 2);
}

// Text leaves trimmed but otherwise as it stands, even when it looks like a time or a formula. A
// date becomes text in day.month.year form, and a number stays a number.
TEST_F(GridTest, ExportedValues)
{
    struct Case
    {
        Value in;
        QVariant out;
    } cases[] = {
        {Value::text("12:30"), QString("12:30")},
        {Value::text(" =1+1 "), QString("=1+1")},
        {Value::text("1:300"), QString("1:300")},
        {Value::date(QDate(2024, 3, 8)), QString("08.03.2024")},
        {Value::number(2.5), 2.5},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::ogrid::exportValue(c.in), c.out) << c.in.toDisplay().toStdString();
}

// The grid hands a clicked cell to the Summator method of its window. The host overrides that
// method and notes each call, so the test sees the arguments and not a sum.
TEST_F(GridTest, CtrlClickOnACellGoesToTheWindowsSummator)
{
    struct Host : ui::oform
    {
        Host() : ui::oform("ofrmHost") {}
        void Summator(int b, int s, const ui::SummatorCell& c) override { picks << QStringLiteral("%1 %2 %3 %4").arg(b).arg(s).arg(c.row).arg(c.value.toDouble()); }
        QStringList picks;
    } host;
    auto* g = new ui::ogrid(&host, "grd");
    (new QVBoxLayout(&host))->addWidget(g);
    g->NameCommandButton.clear();
    g->addColumn("People.Id", "Код");
    g->setRecordSource("People");
    g->HeaderProp();
    host.resize(300, 200);
    host.show();
    const QRect cell = g->visualRect(g->model()->index(2, 0));
    // The second argument is 2 for Ctrl and 3 when Shift is held too. Model row 2 is reported as
    // row 3, counted from 1, and the value is 3, the Id of the third person. The plain click adds
    // no entry.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, cell.center());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(host.picks, (QStringList{"1 2 3 3", "1 3 3 3"}));
}

} // namespace

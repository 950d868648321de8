// The toolbar's grid navigator as the user works with it: the font controls open only while
// the active window holds the grid served, a change is stored in the user's GridDesign row
// (which is made when missing) and applied to the grid, the headers keep their own font, and
// the grid's row counter.
#include "UiTestSupport.h"

#include "ui/controls/gridnavigator.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Field;
using engine::FieldType;
using engine::Value;


// A window with one grid over People. The names matter: the window's name and "grdList" joined by
// a dot make the code, such as "ofrmList.grdList", under which the navigator and the GridDesign
// row know this grid.
class ListWindow : public ui::oform
{
  public:
    explicit ListWindow(const QString& name) : ui::oform(name)
    {
        setWindowTitle(QStringLiteral("Список лиц"));
        auto* l = new QVBoxLayout(this);
        grid = new ui::ogrid(this, QStringLiteral("grdList"));
        grid->NameCommandButton.clear();
        grid->addColumn(QStringLiteral("People.Name"), QStringLiteral("ФИО"), 200);
        grid->setRecordSource(QStringLiteral("People"));
        l->addWidget(grid);
        resize(420, 260);
    }
    ui::ogrid* grid;
};

// The main toolbar's strip that holds the navigator.
class Strip : public QWidget
{
  public:
    // Creating the strip creates the navigator, which then is the one ui::gridNavigator() returns.
    // The design table and the font list must be open by then, as SetUp arranges.
    Strip()
    {
        setWindowTitle(QStringLiteral("Главная панель"));
        auto* l = new QHBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Шрифт таблицы:")));
        nav = new ui::gridnavigator(this);
        l->addWidget(nav);
        l->addStretch(1);
    }
    ui::gridnavigator* nav;
};

// Fixture that prepares the two tables the navigator works from: GridDesign with the stored fonts
// per user and grid, and FontName with the fonts offered.
class GridNavigatorTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        makeDesignTable("GridDesign", true);
        engine::Schema fonts;
        fonts.append(Field::make("Name", FieldType::Character, 30));
        engine::Alias* f = core::session().createCursor("FontName", fonts);
        ASSERT_NE(f, nullptr);
        // The order is used by the tests: one step down from DejaVu Sans gives DejaVu Serif, and
        // index 2 is Liberation Mono.
        for (const char* n : {"DejaVu Sans", "DejaVu Serif", "Liberation Mono"})
            ASSERT_TRUE(f->append({{"Name", Value::text(n)}}));
    }
    // A design table of the given layout, open as GridDesign.
    void makeDesignTable(const QString& table, bool withItalic)
    {
        // The table may have another name on disk, but it is opened under the alias GridDesign, so
        // a test can swap in a different layout without the navigator noticing.
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_TRUE(db->createTable(table, uitest::gridDesignSchema(withItalic)));
        // The key joins user and grid code in upper case, for example "ТЕСТ!OFRMLIST.GRDLIST".
        // seekDesign() builds the same text, so the two must be changed together.
        ASSERT_TRUE(db->createTag(
            table, "Index On upper(trim(NameUser)) || '!' || upper(trim(CodeGrid)) Tag UserCode"));
        openDesign(table);
    }
    void openDesign(const QString& table)
    {
        engine::Alias* a = core::session().use(table, "GridDesign");
        ASSERT_NE(a, nullptr);
        // With row buffering a changed field stays pending until UpdateRecord commits it. That is
        // why tests can ask hasPendingChange() whether a save was finished.
        a->setBuffering(engine::Buffering::OptimisticRow);
    }
    // Looked up anew at each call, because some tests close the alias and open another table under
    // it.
    engine::Alias* design() { return core::session().alias("GridDesign"); }
    bool seekDesign(const QString& code)
    {
        // Moves the pointer of GridDesign to the row of user "Тест" for this grid, so field reads
        // after a successful call refer to that row.
        return design()->seek(Value::text("ТЕСТ!" + code.toUpper()), "UserCode") && design()->found();
    }
    void addDesign(const QString& code, const QString& font, int size, int bold)
    {
        ASSERT_TRUE(design()->append({{"Id", Value::integer(qHash(code) % 100000)},
                                      {"CodeGrid", Value::text(code)},
                                      {"NameUser", Value::text("Тест")},
                                      {"FontName", Value::text(font)},
                                      {"FontSize", Value::number(size)},
                                      {"FontBold", Value::number(bold)},
                                      {"FontItalic", Value::number(0)},
                                      {"HeaderHeight", Value::number(23)},
                                      {"RowHeight", Value::number(23)}}));
        // Commits the new row, so the navigator meets it as stored data and not as a pending
        // change.
        ASSERT_TRUE(core::UpdateRecord(*design()));
    }
    static void activate(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // Waits until the window system reports the window active. The navigator decides by the
        // active window, so going on too early would make the results depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static bool fontControlsEnabled(ui::gridnavigator* n)
    {
        return n->cmbFontName->isEnabled() && n->spFontSize->isEnabled() && n->chkFontBold->isEnabled() &&
               n->chkFontItalic->isEnabled();
    }
    // Not the same as the negation of the check above, which would already hold with a single
    // control disabled. Here all four must be closed.
    static bool fontControlsDisabled(ui::gridnavigator* n)
    {
        return !n->cmbFontName->isEnabled() && !n->spFontSize->isEnabled() && !n->chkFontBold->isEnabled() &&
               !n->chkFontItalic->isEnabled();
    }
};

TEST_F(GridNavigatorTest, TheFontControlsOpenOnlyWhileTheActiveWindowHoldsTheGrid)
{
    Strip strip;
    ui::gridnavigator* nav = strip.nav;
    EXPECT_EQ(ui::gridNavigator(), nav);
    // No grid has been served yet, so the controls start closed.
    EXPECT_TRUE(fontControlsDisabled(nav));
    EXPECT_EQ(nav->cmbFontName->count(), 3); // the start-up font list
    ListWindow list("ofrmList");
    QWidget other;
    other.setWindowTitle("Другое окно");
    activate(&list);
    nav->setCodeGrid("ofrmList.grdList");
    nav->Refresh();
    EXPECT_TRUE(fontControlsEnabled(nav));
    // Finds the grid for the current code and leaves the part after the dot in NameObject.
    EXPECT_TRUE(nav->DefNameObject());
    EXPECT_EQ(nav->NameObject, "grdList");
    activate(&other);
    // The code still names the grid in `list`, but another window is active, and that alone closes
    // the controls.
    nav->Refresh();
    EXPECT_TRUE(fontControlsDisabled(nav));
    activate(&list);
    nav->setCodeGrid(QString());
    nav->Refresh();
    EXPECT_TRUE(fontControlsDisabled(nav));
    nav->setCodeGrid("ofrmList.grdList");
    // Without the design table there is nowhere to store a change, so the controls close even
    // though window and code are right.
    core::session().close("GridDesign");
    nav->Refresh();
    EXPECT_TRUE(fontControlsDisabled(nav));
    // The counter field is for display: it takes no input whether or not a grid is served.
    EXPECT_TRUE(nav->txtRecNo->isReadOnly());
    EXPECT_FALSE(nav->txtRecNo->isEnabled());
}

TEST_F(GridNavigatorTest, TheControlsLoadWhenTheServedGridChanges)
{
    // Stored before the navigator first meets the grid, so the controls load this row and don't
    // make a new one.
    addDesign("ofrmList.grdList", "DejaVu Serif", 12, 1);
    Strip strip;
    ui::gridnavigator* nav = strip.nav;
    ListWindow first("ofrmList");
    ListWindow second("ofrmSecond");
    activate(&first);
    nav->setCodeGrid("ofrmList.grdList");
    nav->Refresh();
    EXPECT_EQ(nav->cmbFontName->currentText(), "DejaVu Serif");
    EXPECT_EQ(nav->spFontSize->value(), 12);
    EXPECT_TRUE(nav->chkFontBold->isChecked());
    EXPECT_FALSE(nav->chkFontItalic->isChecked());
    // Pointed at the same grid again, the controls keep what they show.
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    // Changes the stored size behind the navigator's back. As the next Refresh() serves the same
    // grid, the box must go on showing 12, and 20 appears only after another grid has been served
    // in between.
    ASSERT_TRUE(design()->setField("FontSize", Value::number(20)));
    ASSERT_TRUE(core::UpdateRecord(*design()));
    nav->Refresh();
    EXPECT_EQ(nav->spFontSize->value(), 12);
    // Another window's grid without a row of the user: one is made from the grid's font.
    QFont f = second.grid->font();
    f.setFamily("Liberation Mono");
    f.setPointSize(11);
    // Set before the navigator is pointed at this grid, because the new design row takes its font
    // and size from the grid at that moment.
    second.grid->setFont(f);
    activate(&second);
    nav->setCodeGrid("ofrmSecond.grdList");
    nav->Refresh();
    EXPECT_EQ(nav->cmbFontName->currentText(), "Liberation Mono");
    EXPECT_EQ(nav->spFontSize->value(), 11);
    ASSERT_TRUE(seekDesign("ofrmSecond.grdList"));
    EXPECT_EQ(design()->field("FontName").toString(), "Liberation Mono");
    EXPECT_EQ(design()->field("FontSize").toInt(), 11);
    EXPECT_EQ(design()->field("NameUser").toString(), "Тест");
    // The row made by Refresh() is already committed and not left in the buffer.
    EXPECT_FALSE(design()->hasPendingChange());
    // Back in the first window, its stored font shows again.
    activate(&first);
    nav->setCodeGrid("ofrmList.grdList");
    nav->Refresh();
    // The 20 written earlier in this test: a change of the served grid reads the row again.
    EXPECT_EQ(nav->spFontSize->value(), 20);
}

TEST_F(GridNavigatorTest, AChangeIsStoredAndAppliedAndTheHeadersKeepTheirFont)
{
    addDesign("ofrmList.grdList", "DejaVu Sans", 10, 0);
    addPeople({"Андреев", "Борисов", "Васильев"});
    Strip strip;
    ui::gridnavigator* nav = strip.nav;
    ListWindow list("ofrmList");
    activate(&list);
    nav->setCodeGrid("ofrmList.grdList");
    nav->Refresh();

    // The font list: one step down chooses the next font.
    QTest::keyClick(nav->cmbFontName, Qt::Key_Down);
    EXPECT_EQ(nav->cmbFontName->currentText(), "DejaVu Serif");
    // Seeks again before reading, so that the check doesn't depend on where the navigator left the
    // pointer.
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    EXPECT_EQ(design()->curValue("FontName").toString(), "DejaVu Serif");
    EXPECT_EQ(list.grid->font().family(), "DejaVu Serif");

    // A size below 5 is stored and applied as 5.
    nav->spFontSize->selectAll();
    // Typed over the selected text, so the box holds 3 and not a 3 added to the old size. Return
    // then ends the entry.
    QTest::keyClicks(nav->spFontSize, "3");
    QTest::keyClick(nav->spFontSize, Qt::Key_Return);
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    EXPECT_EQ(design()->curValue("FontSize").toInt(), 5);
    EXPECT_EQ(list.grid->font().pointSize(), 5);
    // The corrected size also returns to the box, so table, grid and control agree on 5.
    EXPECT_EQ(nav->spFontSize->value(), 5);

    QTest::mouseClick(nav->chkFontBold, Qt::LeftButton);
    QTest::mouseClick(nav->chkFontItalic, Qt::LeftButton);
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    // The check boxes are stored as the numbers 1 and 0, not as logical values.
    EXPECT_EQ(design()->curValue("FontBold").toInt(), 1);
    EXPECT_EQ(design()->curValue("FontItalic").toInt(), 1);
    EXPECT_FALSE(design()->hasPendingChange());
    EXPECT_TRUE(list.grid->font().bold());
    EXPECT_TRUE(list.grid->font().italic());
    // The grid is now DejaVu Serif, 5 points, bold and italic. The header keeps Arial 10 bold
    // upright, so the family, the size and the missing italic show that it doesn't inherit the
    // grid's font.
    const QFont header = list.grid->horizontalHeader()->font();
    EXPECT_EQ(header.family(), "Arial");
    EXPECT_EQ(header.pointSize(), 10);
    EXPECT_TRUE(header.bold());
    EXPECT_FALSE(header.italic());
    EXPECT_TRUE(ui.messages.isEmpty());
    strip.show();
    screenshot(&strip, "GridNavigatorTest_Strip");
    screenshot(&list, "GridNavigatorTest_ListWindow");
}

TEST_F(GridNavigatorTest, SaveMakesTheUsersRowWhenItIsMissing)
{
    Strip strip;
    ui::gridnavigator* nav = strip.nav;
    ListWindow list("ofrmList");
    activate(&list);
    nav->setCodeGrid("ofrmList.grdList");
    // A change in a font control saves by itself, so the user's row may already exist after these
    // two lines. The block below removes it again.
    nav->cmbFontName->setCurrentIndex(2);
    nav->spFontSize->setValue(14);
    // The user's row is gone (another workstation took it back).
    if (seekDesign("ofrmList.grdList")) {
        ASSERT_TRUE(design()->deleteRow());
        ASSERT_TRUE(core::UpdateRecord(*design()));
    }
    // Hides rows marked deleted. Otherwise the seek below could still find the row just removed,
    // and count() would include it.
    core::session().setShowDeleted(false);
    ASSERT_FALSE(seekDesign("ofrmList.grdList"));
    nav->Save();
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    EXPECT_EQ(design()->curValue("FontName").toString(), "Liberation Mono");
    EXPECT_EQ(design()->curValue("FontSize").toInt(), 14);
    EXPECT_EQ(design()->curValue("CodeGrid").toString(), "ofrmList.grdList");
    // One visible row: Save() made a single new one, with the values still shown in the controls.
    EXPECT_EQ(design()->count(), 1);
    EXPECT_EQ(list.grid->font().family(), "Liberation Mono");
    EXPECT_TRUE(ui.messages.isEmpty());
    // Without the grid in the active window nothing is written.
    QWidget other;
    activate(&other);
    // The box takes the new value, but the grid served is not in the active window, so neither
    // this change nor the Save() below may reach the table. The stored size stays 14.
    nav->spFontSize->setValue(16);
    nav->Save();
    ASSERT_TRUE(seekDesign("ofrmList.grdList"));
    EXPECT_EQ(design()->curValue("FontSize").toInt(), 14);
}

TEST_F(GridNavigatorTest, AFailedWriteIsReportedAndTheGridStillTakesTheFont)
{
    Strip strip;
    ui::gridnavigator* nav = strip.nav;
    ListWindow list("ofrmList");
    activate(&list);
    // A design table of an older layout, without the italic column.
    core::session().close("GridDesign");
    // Opened under the alias GridDesign in place of the table from SetUp, so the navigator's write
    // meets a missing FontItalic column.
    makeDesignTable("GridDesignOld", false);
    nav->setCodeGrid("ofrmList.grdList");
    nav->spFontSize->setValue(13); // a change in a font control saves
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(ui.messages.first().startsWith(ui::gridnavigator::kSaveFailed));
    // Applying the font doesn't depend on storing it: the user sees the size chosen even though
    // the write failed.
    EXPECT_EQ(list.grid->font().pointSize(), 13);
    EXPECT_EQ(design()->count(), 0); // no half-made row is left
    // A read-only workstation: the refusal is told, nothing is written.
    core::session().close("GridDesign");
    // Back to the complete table from SetUp, so a refusal from here on can't be blamed on the
    // missing column.
    openDesign("GridDesign");
    ui.messages.clear();
    core::globals().pnDostup = 2;
    nav->Save();
    // The refusal comes as a notice, not as a message box, which is why the two lists are checked
    // separately.
    EXPECT_TRUE(ui.notices.contains(core::kNoAccessNotice));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(seekDesign("ofrmList.grdList"));
}

TEST_F(GridNavigatorTest, TheGridWritesItsRowCounter)
{
    QStringList names;
    for (int i = 1; i <= 120; ++i)
        names << QStringLiteral("Лицо %1").arg(i);
    addPeople(names);
    Strip strip;
    ListWindow list("ofrmList");
    activate(&list);
    list.grid->setFocus();
    // Moving the alias alone doesn't move the grid, so syncToAlias() follows. Both then stand on
    // row 1, and two steps down lead to row 3.
    core::session().alias("People")->goTop();
    list.grid->syncToAlias();
    QTest::keyClick(list.grid, Qt::Key_Down);
    QTest::keyClick(list.grid, Qt::Key_Down);
    // Current row and total number of rows, written by the grid while the user moves in it.
    EXPECT_EQ(strip.nav->txtRecNo->text(), "3 / 120");
    // The test doesn't call setCodeGrid() or Refresh(): the grid itself reports its code to the
    // navigator, and the font controls open as a result.
    EXPECT_EQ(strip.nav->CodeGrid, "ofrmList.grdList");
    EXPECT_TRUE(fontControlsEnabled(strip.nav));
}

} // namespace

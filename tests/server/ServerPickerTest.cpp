// The server picker over a cursor read from the private MariaDB: the start row, type-ahead in the
// grid, red rows, marks in a subclass with MultiMark, the chosen column written into the caller's
// field (Cancel leaving it), and settings that are not column names or conditions refused.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/selectform.h"

#include <QPushButton>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::selectform;

namespace {

// A picker whose subclass switches the mark column on.
class MarkingPicker : public selectform
{
  public:
    // Set in the constructor, so the mark column is already on when Init() lays out the grid.
    MarkingPicker() { MultiMark = true; }
};

// The picker reads its rows from the cursor Streets and writes the chosen key into Card.IdStreet.
// Both belong to the session, so a test can look at the result after the window has closed.
class ServerPicker : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE Street (Id INT PRIMARY KEY, Name VARCHAR(40), Closed INT)"));
        // Most checks rest on the order by name, Latin before Cyrillic: O'Hara (4), Берёзовая (5),
        // Лесная (2), Луговая (3), Садовая (1). Only Лесная is closed. O'Hara also brings a quote
        // into the data for the filter test.
        ASSERT_TRUE(
            db.exec("INSERT INTO Street VALUES (1, 'Садовая', 0), (2, 'Лесная', 1), (3, 'Луговая', 0), "
                    "(4, 'O''Hara', 0), (5, 'Берёзовая', 0)"));
        clerk = db.createUser("clerk", "pw");
        logOn(clerk, "pw", "");
        ASSERT_TRUE(core::SQLSelect("Id, Name, Closed", "!Street", QString(), "Id", "Streets"));
        // The caller's row that takes the choice.
        engine::Schema s;
        s.append(engine::Field::make("Id", engine::FieldType::Integer));
        s.append(engine::Field::make("IdStreet", engine::FieldType::Integer));
        engine::Alias* t = core::session().createCursor("Card", s);
        ASSERT_NE(t, nullptr);
        // The single row starts with street 0, a key no street has, so an untouched field can be
        // told from a written one.
        ASSERT_TRUE(t->appendRows({{Value::integer(1), Value::integer(0)}}));
        t->goTop();
    }
    qint64 chosenStreet() { return core::session().alias("Card")->field("IdStreet").toInt(); }
    QString currentName(selectform& f)
    {
        return core::session().alias(selectform::kCursor)->field("Name").toString().trimmed();
    }
    // The usual settings, with only the start key, the filter and the colour rule left to the
    // test. Closed is selected but not shown, so that conditions can use it without a column in
    // the grid.
    bool init(selectform& f, const Value& start = Value::number(0), const QString& filter = QString(),
              const QString& color = QString())
    {
        return f.Init(start, "Streets", "Card.IdStreet", "Id", "Id,Name,Closed", "!Name,Id", "Field", filter,
                      "Name", "200,60", "Улица,Код", color);
    }
    QString clerk;
};

} // namespace

TEST_F(ServerPicker, TypingFindsTheRowAndChooseWritesTheKeyIntoTheCallersField)
{
    selectform f;
    ASSERT_TRUE(init(f, Value::number(3), QString(), "Closed = 1"));
    f.show();
    uitest::screenshot(&f, "ServerPicker");
    EXPECT_EQ(f.windowTitle(), selectform::kCaption);
    EXPECT_EQ(f.objectName(), "SelectStreets");
    EXPECT_EQ(f.gridWidth(), 50 + 200 + 60);
    // The start row is the one whose key was passed; the order is by name.
    EXPECT_EQ(currentName(f), "Луговая");
    // The red-row rule marks the closed street only.
    engine::Alias* c = core::session().alias(selectform::kCursor);
    // Goes by the grid's zero-based rows and counts the red ones. The rule "Closed = 1" fits
    // Лесная alone, hence one.
    int red = 0;
    for (int row = 0; row < int(c->count()); ++row)
        if (f.rowTextColor(row) == QColor(255, 0, 0)) ++red;
    EXPECT_EQ(red, 1);

    // The search ignores case: "сад" moves from Луговая to Садовая. The typed text is compared in
    // upper case for the same reason.
    uitest::typeText(f.oGrid, "сад");
    EXPECT_EQ(f.cSearch.toUpper(), QString("САД"));
    EXPECT_EQ(currentName(f), "Садовая");
    EXPECT_EQ(f.txtShowSearch->text().toUpper(), QString("САД"));
    // Ctrl+Enter in the grid chooses the current row, so key 1 goes into Card.IdStreet.
    QTest::keyClick(f.oGrid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.chosen());
    EXPECT_EQ(chosenStreet(), 1);
    EXPECT_EQ(core::session().alias(selectform::kCursor), nullptr); // closed with the window
}

TEST_F(ServerPicker, CancelLeavesTheCallersFieldAndAnUnknownStartStandsOnTheFirstRow)
{
    core::session().alias("Card")->setField("IdStreet", Value::integer(4));
    selectform f;
    // The keys run from 1 to 5, so 99 finds nothing; Init() still succeeds.
    ASSERT_TRUE(init(f, Value::number(99)));
    f.show();
    EXPECT_EQ(currentName(f), "O'Hara"); // first by name
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(f.chosen());
    EXPECT_EQ(chosenStreet(), 4);
}

TEST_F(ServerPicker, WithoutReleaseFormThePickerStaysOpenForAnotherChoice)
{
    selectform f;
    // With this off a choice is written at once but the window stays, so the same picker can write
    // again: first 4, then, one row down, 5 for Берёзовая.
    f.ReleaseForm = false;
    ASSERT_TRUE(init(f));
    f.show();
    f.oGrid->setFocus();
    QTest::keyClick(f.oGrid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(chosenStreet(), 4); // O'Hara, the first by name
    QTest::keyClick(f.oGrid, Qt::Key_Down);
    QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    EXPECT_EQ(chosenStreet(), 5);
    EXPECT_TRUE(f.isVisible());
    // Printing without a report name says so.
    f.GoPrint();
    EXPECT_TRUE(ui.messages.contains(selectform::kNoReport)) << ui.messages.join("|").toStdString();
}

TEST_F(ServerPicker, AFilterIsAParsedConditionWithItsTextBound)
{
    selectform f;
    // The filter takes out O'Hara by name and Лесная as closed, leaving three of the five rows.
    // The doubled quote stands for one quote inside the text.
    ASSERT_TRUE(init(f, Value::number(0), "Name <> 'O''Hara' And Closed = 0"));
    engine::Alias* c = core::session().alias(selectform::kCursor);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 3);
    c->goTop();
    while (!c->eof()) {
        EXPECT_NE(c->field("Name").toString().trimmed(), "O'Hara");
        c->skip(1);
    }
}

TEST_F(ServerPicker, SettingsThatAreNotColumnsOrConditionsAreRefused)
{
    struct Case
    {
        const char* what;
        QString select, show, filter, index;
    } cases[] = {
        {"an expression as a shown column", "Id,Name", "!Name || 'x'", "", "Name"},
        {"a statement in the filter", "Id,Name", "!Name", "1 = 1; DELETE FROM Streets", "Name"},
        {"a sub-query in the order", "Id,Name", "!Name", "", "(SELECT 1)"},
        {"an unknown column in the select list", "Id,Nme", "!Name", "", "Name"},
        {"a column of another table", "Id,Name", "Other.Name", "", "Name"},
    };
    // Each case spoils one setting and keeps the others valid, so a refusal can only come from
    // that one.
    for (const Case& k : cases) {
        // The messages pile up across rounds; cleared here, the count of 1 belongs to this case
        // alone.
        ui.messages.clear();
        selectform f;
        EXPECT_FALSE(f.Init(Value::number(0), "Streets", "Card.IdStreet", "Id", k.select, k.show, "Field",
                            k.filter, k.index, "100", "Улица"))
            << k.what;
        EXPECT_EQ(ui.messages.size(), 1) << k.what;
    }
    // All five rows are still there, so the DELETE in the second case was not carried out.
    EXPECT_EQ(core::session().alias("Streets")->count(), 5);
}

TEST_F(ServerPicker, AnEmptySourceDisablesTheGridAndChoose)
{
    selectform f;
    // No key is above 100. An empty result is not an error for Init(): the window opens, but there
    // is nothing to choose and Ok() returns false.
    ASSERT_TRUE(init(f, Value::number(0), "Id > 100"));
    f.show();
    EXPECT_FALSE(f.oGrid->isEnabled());
    EXPECT_FALSE(f.cmdOk->isEnabled());
    EXPECT_FALSE(f.Ok());
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(chosenStreet(), 0);
}

TEST_F(ServerPicker, MarksCountInTheOrderTheyWereSetAndTheMarkColumnShows)
{
    MarkingPicker f;
    ASSERT_TRUE(init(f));
    f.show();
    uitest::screenshot(&f, "ServerPickerMarks");
    EXPECT_EQ(f.gridWidth(), 50 + 20 + 200 + 60);
    // The same column asked for twice: columnField() counts from one, columnWidth() from zero.
    EXPECT_EQ(f.columnField(3), selectform::kTmpMark);
    EXPECT_EQ(f.oGrid->columnWidth(2), selectform::kMarkWidth);
    engine::Alias* c = core::session().alias(selectform::kCursor);
    f.oGrid->setFocus();
    // Ins marks and moves down: rows 1, 2 and 3 by name.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.oGrid, Qt::Key_Insert);
    EXPECT_EQ(c->recNo(), 4);
    c->go(2);
    f.oGrid->syncToAlias();
    f.Insert(false); // the second unmarked
    // Moves the cursor to the record it reads, so a test that then acts on a row has to go to that
    // row first.
    auto idAdd = [c](qint64 rec) {
        c->go(rec);
        return std::make_pair(c->field("tmpMark").toString().trimmed(), c->field("IdAdd").toInt());
    };
    EXPECT_EQ(idAdd(1), std::make_pair(QString("+"), qint64(1)));
    EXPECT_EQ(idAdd(2).first, QString());
    // Unmarking the second row does not renumber the third. Nomer only goes on counting: 1, 2, 3,
    // then 4 when the second row is marked again, and 5 for the next.
    EXPECT_EQ(idAdd(3), std::make_pair(QString("+"), qint64(3)));
    // Marked again, it takes the next number.
    c->go(2);
    f.Insert(false);
    EXPECT_EQ(idAdd(2), std::make_pair(QString("+"), qint64(4)));
    EXPECT_EQ(f.Nomer, 4);
    // A right click on a row flips that row.
    const QRect cell = f.oGrid->visualRect(f.oGrid->model()->index(4, 0));
    QTest::mouseClick(f.oGrid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(idAdd(5), std::make_pair(QString("+"), qint64(5)));
}

TEST_F(ServerPicker, TheFormOpensByNameAsAModalPicker)
{
    ui::oracle::registerOraclePickerForms();
    // Prepared before openForm(), which blocks until the modal picker closes. The callback types
    // "лес" to reach Лесная and chooses it, so both the return value and the caller's field become
    // 2.
    uitest::whenModal([](QWidget* m) {
        auto* grid = m->findChild<ui::oracle::ogrid*>("oGrid");
        ASSERT_NE(grid, nullptr);
        uitest::typeText(grid, "лес");
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    });
    bool ok = false;
    // The arguments stand in the same order as in Init(), from the start key to the colour rule.
    const QVariant v = ui::openForm(
        "SelectFormOracle",
        {0, "Streets", "Card.IdStreet", "Id", "Id,Name", "!Name", "Field", "", "Name", "200", "Улица", ""},
        &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v.toInt(), 2);
    EXPECT_EQ(chosenStreet(), 2);
}

TEST_F(ServerPicker, TheTargetIsACheckedFieldAndTheFurtherCommandARegistryName)
{
    // A target that is not a field of an open cursor takes nothing and keeps the window open.
    {
        // The inner block destroys this picker before the next one opens, as both use the same
        // cursor name.
        selectform f;
        // Init() accepts this target; it is Ok() that refuses it, with one message and nothing
        // written.
        ASSERT_TRUE(f.Init(Value::number(0), "Streets", "Card.IdStreet = 1", "Id", "Id,Name", "!Name",
                           "Field", "", "Name", "200", "Улица"));
        f.show();
        EXPECT_FALSE(f.Ok());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(chosenStreet(), 0);
    }
    // The command after the choice is looked up by name and runs with the picker's rows selected.
    QString selected;
    ui::registerCommand("AfterStreetChosen", [&selected](const ui::FormArgs&) {
        selected = core::session().selectedName();
        return QVariant(true);
    });
    selectform f;
    f.OtherReplace = "AfterStreetChosen";
    ASSERT_TRUE(init(f));
    f.show();
    // No start key was found, so the current row is the first by name, O'Hara, and 4 is written.
    // The command notes which cursor is selected while it runs.
    EXPECT_TRUE(f.Ok());
    EXPECT_EQ(selected.toUpper(), selectform::kCursor.toUpper());
    EXPECT_EQ(chosenStreet(), 4);
}

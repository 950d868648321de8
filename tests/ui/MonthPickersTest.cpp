/*
 * Drives the month forms' pickers as a user would: settings are assigned to public fields, Init or
 * Load opens a cursor, keys and clicks move through it, and accepting writes the row's key to a
 * global or a table field. Settings must be in place before Init or Load, because the tests look
 * for refusals and for the opened cursor right after those calls. The tests share the session, the
 * globals and the recorded messages, so each one checks the picker's widgets and also what it left
 * in that shared state. A second fixture adds organisations and a host row for the pickers that
 * handle references.
 */
#include "UiTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/grid/ogrid.h"
#include "ui/month/EnterprisePickers.h"
#include "ui/month/ListPickers.h"
#include "ui/month/MonthForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using engine::Value;
using ListPicker = ui::forms::select;

namespace {

class MonthPickersTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerMonthForms();
        // The rows get their Id in this order: Петров 1, Иванов 2, Сидоров 3, Петрова 4. By name
        // the order is 2, 1, 4, 3, so the expectations below can tell a key from a row position.
        addPeople({"Петров", "Иванов", "Сидоров", "Петрова"});
    }
    // A list picker over People: key Id, shown Id and name, ordered by name.
    void preset(ListPicker& p)
    {
        p.Dbf_Out = "People";
        p.Field_Select = "Id,Name";
        p.Field_Show = "!Id,trim(!Name)";
        p.Field_Out = "Id";
        p.Index = "Name";
    }
    // Looks the cursor up by the name the picker gave it, so it yields null once the picker has
    // closed it.
    engine::Alias* cursor(const ListPicker& p) { return core::session().alias(p.NameSelect); }
};

} // namespace

TEST_F(MonthPickersTest, ListPickerMarksRowsInTheirOrderAndRunsItsOtherReplaceEntry)
{
    QString copied;
    QString selectedThen;
    // The entry gets the name of the picker's cursor as its first argument and reads the chosen
    // row through it. It also notes which alias is selected at that moment, since an entry may
    // work on the selected alias. The captures are references to locals, so the command is of use
    // only inside this test.
    ui::registerCommand("CopyPickedName", [&](const ui::FormArgs& args) {
        engine::Alias* c = core::session().selected();
        selectedThen = c ? c->name() : QString();
        copied = core::session().alias(args.value(0).toString())->field("Name").toString().trimmed();
        return QVariant();
    });
    ListPicker p;
    preset(p);
    p.MultiMark = true;
    p.OtherReplace = "CopyPickedName";
    // With "Variable" the second argument is the name of a global, not a table field. Key 3 is
    // Сидоров, the last of four names, hence current row 3 below.
    ASSERT_TRUE(p.Init(Value::integer(3), "pnIdHB", "Variable"));
    EXPECT_TRUE(p.NameSelect.startsWith("sel_"));
    // Four characters of "sel_" and eight more that tell this picker's cursor from others.
    EXPECT_EQ(p.NameSelect.size(), 12);
    p.show();
    uitest::screenshot(&p, "month_select_list");
    // Ordered by name, the mark column last, standing on the first key's row.
    EXPECT_EQ(p.items(), QStringList({"2  Иванов   ", "1  Петров   ", "4  Петрова   ", "3  Сидоров   "}));
    EXPECT_EQ(p.lstSelect->currentRow(), 3);

    // Marks: Ins on Сидоров, a right click on Иванов, Ins again on Сидоров, and once more.
    QTest::keyClick(p.lstSelect, Qt::Key_Insert);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list. The right click must also make the clicked row current, or the mark would land on
    // Сидоров again.
    const QRect first = p.lstSelect->visualItemRect(p.lstSelect->item(0));
    QTest::mouseClick(p.lstSelect->viewport(), Qt::RightButton, Qt::NoModifier, first.center());
    EXPECT_EQ(p.lstSelect->currentRow(), 0);
    engine::Alias* c = cursor(p);
    ASSERT_NE(c, nullptr);
    // Reads the mark and its number from the cursor, not from the list text. It moves the cursor
    // by locate, so the list row is set again before the next key.
    const auto markOf = [&](qint64 id) {
        c->locate("\"Id\" = ?", {Value::integer(id)});
        return std::make_pair(c->field("tmpMark").toString().trimmed(), int(c->field("IdAdd").toDouble()));
    };
    EXPECT_EQ(markOf(3), std::make_pair(QString("+"), 1));
    EXPECT_EQ(markOf(2), std::make_pair(QString("+"), 2));
    EXPECT_TRUE(p.items().at(0).endsWith("+"));
    p.lstSelect->setCurrentRow(3);
    QTest::keyClick(p.lstSelect, Qt::Key_Insert);
    EXPECT_EQ(markOf(3), std::make_pair(QString(), 1)); // unmarking keeps the number
    p.lstSelect->setCurrentRow(3);
    QTest::keyClick(p.lstSelect, Qt::Key_Insert);
    EXPECT_EQ(markOf(3), std::make_pair(QString("+"), 3));
    // The counter counts marks ever set, not rows marked now: Сидоров took 1, Иванов 2, and
    // Сидоров marked anew took 3, though only two rows are marked at the end.
    EXPECT_EQ(p.Nomer, 3);

    // Enter stores the key in the declared global and runs the entry over the picker cursor.
    p.lstSelect->setCurrentRow(2);
    // Row 2 by name is Петрова, key 4. The row is not marked, which shows that Enter takes the
    // current row whatever the marks say.
    QTest::keyClick(p.lstSelect, Qt::Key_Return);
    EXPECT_TRUE(p.chosen());
    EXPECT_EQ(core::globals().pnIdHB, 4);
    EXPECT_EQ(copied, "Петрова");
    EXPECT_TRUE(selectedThen.startsWith("sel_"));
    // Pending events are let through first, so that closing work left in the queue is done before
    // the cursor is looked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(core::session().alias(p.NameSelect), nullptr); // closed with the picker
}

// A target of the form alias.field is written in the row where that alias stands, so the test
// places People on its first row before Init and reads the same alias afterwards. The picker's own
// moves must not shift People.
TEST_F(MonthPickersTest, ListPickerWritesTheKeyIntoAFieldOfTheTargetsRow)
{
    ListPicker p;
    preset(p);
    p.Filter = "Name LIKE 'Петр%'";
    engine::Alias* people = core::session().alias("People");
    people->goTop();
    ASSERT_TRUE(p.Init(Value::null(), "People.Summa"));
    // The filter keeps Петров (1) and Петрова (4), in that order, so row 1 below carries key 4.
    EXPECT_EQ(p.items().size(), 2);
    EXPECT_EQ(p.lstSelect->currentRow(), 0); // no first key: the first row
    p.show();
    p.lstSelect->setCurrentRow(1);
    // The signal is emitted directly, which tests the picker's reaction without depending on mouse
    // timing or item geometry.
    emit p.lstSelect->itemDoubleClicked(p.lstSelect->item(1));
    EXPECT_TRUE(p.chosen()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(people->field("Summa").toDouble(), 4); // Петрова, not committed by the picker
    EXPECT_TRUE(people->hasPendingChange());
}

// Settings are texts that end up in a query, so each case spoils exactly one of them and leaves
// the others valid. Init must then fail with a single message, which ties the refusal to that one
// setting.
TEST_F(MonthPickersTest, SettingsThatAreNotColumnsOrConditionsAreRefused)
{
    struct Case
    {
        const char* filter;
        const char* index;
        const char* group;
        const char* select;
    };
    // In turn: a second statement after the filter, an expression where an order column belongs, a
    // grouping column that People lacks, a subquery among the selected fields, and a subquery
    // inside the condition.
    for (const Case& c :
         {Case{"Id = 1; DROP TABLE People", "", "", "Id,Name"}, Case{"", "upper(Name)", "", "Id,Name"},
          Case{"", "", "Nope", "Id,Name"}, Case{"", "", "", "Id, (SELECT 1)"},
          Case{"Name = (SELECT Name FROM People)", "", "", "Id,Name"}}) {
        // Cleared for each case, so that the size of one below counts this refusal alone.
        ui.messages.clear();
        ListPicker p;
        preset(p);
        p.Filter = c.filter;
        p.Index = c.index;
        p.Field_Group = c.group;
        p.Field_Select = c.select;
        EXPECT_FALSE(p.Init(Value::null())) << c.filter << c.index << c.group << c.select;
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().startsWith("Неверная настройка выбора"))
            << ui.messages.first().toStdString();
    }
    // All four rows are still there, so the DROP in the first filter was never carried out.
    EXPECT_EQ(core::session().alias("People")->count(), 4);
    // A variable target that the program does not declare takes nothing.
    ListPicker p;
    preset(p);
    // This picker accepts the unknown name at Init and refuses it only when Ok tries to store the
    // key. The grid picker tested further down refuses it already at Init.
    ASSERT_TRUE(p.Init(Value::null(), "pcPath", "Variable"));
    const QString before = core::globals().pcPath;
    EXPECT_FALSE(p.Ok());
    EXPECT_EQ(core::globals().pcPath, before);
    EXPECT_EQ(ui.messages.last(), ui::forms::kNoTarget.arg("pcPath"));
    // An entry that the registry does not know is named, not run.
    ListPicker q;
    preset(q);
    q.OtherReplace = "Replace Name With 'x'";
    ASSERT_TRUE(q.Init(Value::null(), "pnIdEdit", "Variable"));
    // Ok still succeeds: the key has a valid target, and the unknown entry only adds a message.
    // The name check below shows that the text was not run as a replace command.
    EXPECT_TRUE(q.Ok());
    EXPECT_EQ(ui.messages.last(), ui::kNotImplemented);
    EXPECT_EQ(core::session().alias("People")->field("Name").toString().trimmed(), "Петров");
}

// With no row to take a key from, Ok does not fail but stores the empty value of the key's type, 0
// for an integer. A caller therefore sees "nothing chosen" instead of a stale key.
TEST_F(MonthPickersTest, EmptySourceStoresTheKeysEmptyValue)
{
    ListPicker p;
    preset(p);
    p.Filter = "Id > 100";
    ASSERT_TRUE(p.Init(Value::integer(1), "pnIdHB", "Variable"));
    // Set after Init, so the 0 found at the end can come only from Ok.
    core::globals().pnIdHB = 7;
    EXPECT_TRUE(p.items().isEmpty());
    EXPECT_TRUE(p.Ok());
    EXPECT_EQ(core::globals().pnIdHB, 0);
}

TEST_F(MonthPickersTest, GridPickerTakesParsedSettingsAndMarksWithInsAnywhere)
{
    ui::forms::selectedit p;
    p.Dbf_Out = "People";
    p.Field_Select = "Id,Name";
    p.Field_Show = "!Name";
    p.Field_Out = "Id";
    p.Index = "Name DESC";
    p.MultiMark = true;
    p.Column_Length = "200";
    p.Header_Caption = "ФИО";
    // The fourth argument is the filter. The doubled quote inside the literal must be read as one
    // quote and not as its end, or the rest of the condition would be misread. Id < 4 leaves three
    // people; descending they are Сидоров, Петров, Иванов, and key 2 puts the cursor on the last.
    ASSERT_TRUE(p.Init(Value::integer(2), "pnIdHB", "Variable", "Name <> 'O''Brien' AND Id < 4"));
    p.show();
    uitest::screenshot(&p, "month_selectedit");
    engine::Alias* c = core::session().alias("SelectBase");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->field("Id").toDouble(), 2);
    EXPECT_EQ(p.columnSource(2), "SelectBase.tmpMark");
    // The key goes to the window and not to the grid, so marking must work wherever the focus is.
    QTest::keyClick(&p, Qt::Key_Insert);
    EXPECT_EQ(p.Nomer, 1);
    QTest::keyClick(p.oGrid, Qt::Key_Return);
    // Descending by name Иванов is the last row: marked, it stays current, and Enter takes it.
    EXPECT_EQ(core::globals().pnIdHB, 2);
    ui::forms::selectedit bad;
    bad.Dbf_Out = "People";
    bad.Field_Out = "Id";
    bad.Index = "Name; DROP TABLE People";
    EXPECT_FALSE(bad.Init(Value::null(), "pnIdHB", "Variable"));
    // A variable target is a declared global, and opening the picker leaves it as it was.
    ui::forms::selectedit undeclared;
    undeclared.Dbf_Out = "People";
    undeclared.Field_Out = "Id";
    // Here the target is checked before anything opens, so the failure shows at Init and not at
    // Ok.
    EXPECT_FALSE(undeclared.Init(Value::null(), "pcPath", "Variable"));
    core::globals().pnIdEdit = 9;
    ui::forms::selectedit declared;
    declared.Dbf_Out = "People";
    declared.Field_Out = "Id";
    declared.Field_Show = "!Name";
    ASSERT_TRUE(declared.Init(Value::null(), "pnIdEdit", "Variable"));
    // Init got a null first key, yet the global keeps 9: only accepting a row may write to the
    // target.
    EXPECT_EQ(core::globals().pnIdEdit, 9);
}

TEST_F(MonthPickersTest, FullHeightListSearchesByTypeAhead)
{
    ui::forms::ofrmselect f;
    f.SelectDbf = "People";
    f.SelectFields = "Id,Name";
    f.SelectOrder = "Name";
    f.MultiSelect = true;
    // Load opens the cursor from the settings above. MultiSelect is what adds the Marker column
    // checked below.
    ASSERT_TRUE(f.Load());
    EXPECT_TRUE(f.NameCursorDbf.startsWith("_"));
    engine::Alias* c = core::session().alias(f.NameCursorDbf);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->has("Marker"));
    f.show();
    uitest::screenshot(&f, "month_ofrmselect");
    EXPECT_EQ(f.grdList->model()->headerData(0, Qt::Horizontal).toString(), "ФИО");
    // Letters are matched regardless of case, but the search text keeps them as typed, so the text
    // stays "пЕт" while the row found is Петров.
    uitest::typeText(f.grdList, "пЕт");
    EXPECT_EQ(f.PoiskText, "пЕт");
    EXPECT_EQ(f.lblPoisk->text(), " пЕт");
    EXPECT_EQ(c->field("Name").toString().trimmed(), "Петров");
    // Each letter narrows the search: "пЕтров" still fits Петров, and only the final "а" moves the
    // row on to Петрова.
    uitest::typeText(f.grdList, "рова");
    EXPECT_EQ(c->field("Name").toString().trimmed(), "Петрова");
    // No name starts with "пЕтроваж". The letter is dropped with one beep, and both the search
    // text and the row stay as they were.
    uitest::typeText(f.grdList, "ж");
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(f.PoiskText, "пЕтрова");
    EXPECT_EQ(c->field("Name").toString().trimmed(), "Петрова");
    // Backspace takes off one letter, Delete empties the text, and Backspace on an empty text does
    // nothing. The row is still Петрова afterwards, as Enter shows below.
    QTest::keyClick(f.grdList, Qt::Key_Backspace);
    EXPECT_EQ(f.PoiskText, "пЕтров");
    QTest::keyClick(f.grdList, Qt::Key_Delete);
    EXPECT_EQ(f.PoiskText, "");
    QTest::keyClick(f.grdList, Qt::Key_Backspace);
    EXPECT_EQ(f.PoiskText, "");
    // "Открыть" of the class shows the row's value.
    QTest::keyClick(f.grdList, Qt::Key_Return);
    EXPECT_EQ(ui.messages.last(), "Петрова");
}

TEST_F(MonthPickersTest, VolumePickerOffersTheMountedVolumesTheCurrentOneAndAFolder)
{
    ui::forms::selectdisk d;
    QStringList chosen;
    // Every way of choosing ends in this one callback, and SelectDisk is already set when it runs.
    // Collecting the values keeps the order of the clicks.
    d.Action = [&](ui::forms::selectdisk* self) { chosen << self->SelectDisk; };
    // Replaces the folder dialog, which would otherwise wait for a user.
    d.chooseFolder = [this] { return dir.path(); };
    d.show();
    uitest::screenshot(&d, "month_selectdisk");
    EXPECT_GT(d.lstVolumes->count(), 0);
    EXPECT_EQ(d.lblCurrent->text(), d.currentRoot());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    QTest::mouseClick(d.cmdCurrent, Qt::LeftButton);
    QTest::mouseClick(d.lblCurrent, Qt::LeftButton);
    QTest::mouseClick(d.cmdFolder, Qt::LeftButton);
    d.lstVolumes->setCurrentRow(0);
    QTest::mouseClick(d.cmdVolume, Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 4);
    EXPECT_EQ(chosen.at(0), d.currentRoot());
    EXPECT_EQ(chosen.at(1), d.currentRoot());
    // A chosen folder gets a trailing slash.
    EXPECT_EQ(chosen.at(2), dir.path() + "/");
    // The volume's path is kept in the item's user data, apart from the text shown in the list.
    EXPECT_EQ(chosen.at(3), d.lstVolumes->item(0)->data(Qt::UserRole).toString());
}

namespace {

// Adds an Enterprise table, in which two organisations share a short name, and a Host table with
// one row that refers to organisation 2. It builds on the People fixture, so the month forms are
// registered here too.
class EnterpriseTest : public MonthPickersTest
{
  protected:
    void SetUp() override
    {
        MonthPickersTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        engine::Schema e;
        e.append(engine::Field::make("Id", engine::FieldType::Integer));
        e.append(engine::Field::make("BriefName", engine::FieldType::Character, 40));
        e.append(engine::Field::make("INN", engine::FieldType::Character, 12));
        e.append(engine::Field::make("Comm", engine::FieldType::Character, 40));
        ASSERT_TRUE(db->createTable("Enterprise", e));
        ASSERT_TRUE(db->createTag("Enterprise", "Index On Id Tag Id"));
        engine::Schema h;
        h.append(engine::Field::make("Id", engine::FieldType::Integer));
        h.append(engine::Field::make("Enterprise", engine::FieldType::Integer));
        ASSERT_TRUE(db->createTable("Host", h));
        engine::Alias* ent = s.use("Enterprise");
        ASSERT_TRUE(ent->appendRows(
            {{Value::integer(1), Value::text("Ромашка"), Value::text("111"), Value::text("Москва")},
             {Value::integer(2), Value::text("Ромашка"), Value::text("222"), Value::text("Казань  ")},
             {Value::integer(3), Value::text("Азот"), Value::text("333"), Value::text("")}}));
        engine::Alias* host = s.use("Host");
        // Row buffering lets a picker change Host.Enterprise in the current row without committing
        // it at once.
        host->setBuffering(engine::Buffering::OptimisticRow);
        ASSERT_TRUE(host->appendRows({{Value::integer(1), Value::integer(2)}}));
        // The target and the panel work on the row where Host stands, so it must stand on its only
        // row before a test starts.
        host->goTop();
    }
};

} // namespace

TEST_F(EnterpriseTest, OrganisationsSharingAShortNameAreOfferedApart)
{
    ui::forms::selectenterprise p;
    ASSERT_TRUE(p.Init(Value::integer(2), "Host.Enterprise", "Field"));
    p.show();
    uitest::screenshot(&p, "month_selectenterprise");
    EXPECT_EQ(p.windowTitle(), "Выбор организации");
    engine::Alias* c = core::session().alias("SelectBase");
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->field("Id").toDouble(), 2);
    EXPECT_EQ(p.oGrid->model()->headerData(0, Qt::Horizontal).toString(), "Организация");
    EXPECT_EQ(p.oGrid->model()->headerData(1, Qt::Horizontal).toString(), "ИНН");
    EXPECT_EQ(p.oGrid->model()->headerData(2, Qt::Horizontal).toString(), "Комментарий");
    // The other Ромашка, by its taxpayer number.
    c->locate("\"INN\" = '111'");
    // Locating moves the cursor only. The grid has to follow it before Enter, or the key would act
    // on the grid's old row, organisation 2.
    p.oGrid->syncToAlias();
    QTest::keyClick(p.oGrid, Qt::Key_Return);
    EXPECT_EQ(core::session().alias("Host")->field("Enterprise").toDouble(), 1);
}

TEST_F(EnterpriseTest, PanelShowsClearsAndPicksTheReference)
{
    QWidget host;
    auto* panel = new ui::forms::cboselectenterprise(&host);
    panel->NameBase = "Host";
    auto* layout = new QHBoxLayout(&host);
    layout->addWidget(panel);
    // Assigning NameBase loads nothing by itself; Refresh reads Host's reference, 2, and shows the
    // short name found for it.
    panel->Refresh();
    host.show();
    uitest::screenshot(&host, "month_cboselectenterprise");
    EXPECT_EQ(panel->txtShowEnterprise->text().trimmed(), "Ромашка");
    QTest::mouseClick(panel->imgEnterpriseErase, Qt::LeftButton);
    EXPECT_EQ(core::session().alias("Host")->field("Enterprise").toDouble(), 0);
    EXPECT_EQ(panel->txtShowEnterprise->text().trimmed(), "");
    // A second Refresh reads the stored 0 again, so the box is empty because of the data and not
    // merely because its text was wiped.
    panel->Refresh();
    EXPECT_EQ(panel->txtShowEnterprise->text().trimmed(), "");
    // F2 in the box opens the picker; the chosen organisation shows at once.
    uitest::whenModal([](QWidget* m) {
        auto* p = qobject_cast<ui::forms::selectenterprise*>(m);
        ASSERT_NE(p, nullptr);
        core::session().alias("SelectBase")->locate("\"Id\" = 3");
        p->oGrid->syncToAlias();
        QTest::mouseClick(p->cmdOk, Qt::LeftButton);
    });
    // The steps for the modal window are registered before this key, because the call does not
    // return until the picker has closed.
    QTest::keyClick(panel->txtShowEnterprise, Qt::Key_F2);
    EXPECT_EQ(core::session().alias("Host")->field("Enterprise").toDouble(), 3);
    EXPECT_EQ(panel->txtShowEnterprise->text().trimmed(), "Азот");
    // A reference to no organisation shows nothing.
    core::session().alias("Host")->setField("Enterprise", Value::integer(99));
    // The field was set past the panel, so only Refresh can notice it. The organisations are 1 to
    // 3, and for 99 the old name must go and not linger.
    panel->Refresh();
    EXPECT_EQ(panel->txtShowEnterprise->text().trimmed(), "");
}

/*
 * Drives the dialog that walks a range of months and runs a step against each month's database,
 * using simulated clicks and keys on database files in a temporary directory. The fixture lays out
 * the month folders and swaps the form's three steps for recorders, which fill shared lists that
 * the tests compare with the expected visits, messages and print destinations. The recorders go in
 * before Init, and a period is set only after Init, because the form starts with a default period
 * of its own. The last test runs a different window, the one that prepares the tables for work.
 */
#include "UiTestSupport.h"

#include "core/month/OpenDbf.h"
#include "ui/controls/Frames.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/month/OldestForms.h"
#include "ui/month/ScanDir.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using engine::Value;
using ScanForm = ui::forms::scandir;

namespace {

engine::Schema journalSchema()
{
    engine::Schema s;
    s.append(engine::Field::make("Id", engine::FieldType::Integer));
    s.append(engine::Field::make("Text", engine::FieldType::Character, 20));
    return s;
}

// The row count is what later tells one database from another: a visit that finds 3 rows read the
// open one, a visit that finds 2 read January's file. The table is addressed through viewName, so
// the same code fills whichever container it is given, and the first failing statement ends it
// with false.
bool fillJournal(engine::Container* c, int rows)
{
    if (!c->createTable("Journal", journalSchema())) return false;
    for (int i = 1; i <= rows; ++i)
        if (!core::session().execute(QStringLiteral("INSERT INTO %1(Id, Text) VALUES(?, 'x')").arg(c->viewName("Journal")),
                                     {Value::integer(i)}))
            return false;
    return true;
}

// One visit of the per-month step: the month and the rows of Journal in the database it reached.
struct Visit
{
    int year;
    int month;
    QString base;
    qint64 rows;
    // Memberwise equality is what lets a test compare a whole QVector of visits in one
    // expectation.
    bool operator==(const Visit&) const = default;
};

class ScanDirFormTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the temporary directory, the session and the globals
        // used below are reached through it.
        uitest::UiTest::SetUp();
        ui::registerOldestForms();
        core::Globals& g = core::globals();
        g.plSplitMonth = true;
        g.pcWorkDir = "2024_03";
        // The current month's data are the open database; January has its own with two rows.
        ASSERT_TRUE(fillJournal(core::session().container("Quorvel"), 3));
        month("2024_01", 2);
        // March is the working month, so it gets a folder but no database file: its rows are
        // expected from the container that is already open.
        ASSERT_TRUE(QDir().mkpath(root() + "DATE/Quorvel/2024_03"));
    }
    QString root() const { return dir.path() + "/"; }
    // A negative row count leaves the folder without a database file. Otherwise the file is filled
    // under the passing name Fill and closed again, so the form has to open it for itself. An
    // ASSERT that fails here leaves only this helper, not the calling test.
    void month(const QString& name, int rows)
    {
        const QString folder = root() + "DATE/Quorvel/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        if (rows < 0) return; // the folder without its database
        const QString path = folder + "/Quorvel.db";
        ASSERT_TRUE(engine::Session::createContainerFile(path));
        engine::Container* c = core::session().openContainer(path, "Fill");
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(fillJournal(c, rows));
        core::session().closeContainer("Fill");
    }
    // The form with recording steps.
    void prepare(ScanForm& f)
    {
        // The counters and lists belong to the fixture, not to the form, so they add up over
        // repeated scans and over several forms in one test.
        f.BeforeFor->setActions([this](const QVariantList&) {
            ++before;
            return QVariant();
        });
        f.BodyFor->setActions([this, &f](const QVariantList& args) {
            // The count has to be taken inside the step, while the month's container is attached;
            // the form detaches it again afterwards. MonthBase gives the name under which the
            // current month can be reached.
            engine::Container* c = core::session().container(f.MonthBase);
            const Value n = c ? core::session().scalar("SELECT count(*) FROM " + c->viewName("Journal")) : Value();
            visits.append({args.value(0).toInt(), args.value(1).toInt(), f.MonthBase, n.toInt()});
            // The bar and its label are sampled here because the progress panel is hidden again
            // once the scan is over.
            bars << f.shpLineProcent->width();
            texts << f.lblProcent->text();
            if (!shoot.isEmpty()) uitest::screenshot(&f, shoot);
            return QVariant();
        });
        f.AfterFor->setActions([this, &f](const QVariantList&) {
            ++after;
            destinations << f.WidPrint;
            return QVariant();
        });
    }
    void period(ScanForm& f, int y1, int m1, int y2, int m2)
    {
        f.txtBeginYear->setValue(Value::number(y1));
        // Months are numbered from 1 and combo box entries from 0, so March is index 2.
        f.cboBeginMonth->setCurrentIndex(m1 - 1);
        f.txtEndYear->setValue(Value::number(y2));
        f.cboEndMonth->setCurrentIndex(m2 - 1);
    }
    int before = 0, after = 0;
    QVector<Visit> visits;
    QVector<int> bars;
    QStringList texts, destinations;
    QString shoot; // a screenshot while the step runs
};

} // namespace

TEST_F(ScanDirFormTest, ThreeMonthsWithOneMissingVisitTheOthersAndNameTheMissingOne)
{
    ScanForm f;
    prepare(f);
    ASSERT_TRUE(f.Init());
    f.show();
    uitest::screenshot(&f, "scandir_form");
    EXPECT_EQ(f.windowTitle(), "Выборка");
    EXPECT_TRUE(core::globals().plShowExit);
    EXPECT_FALSE(f.cmdOk->isVisible());
    EXPECT_FALSE(f.PitProcent->isVisible());
    EXPECT_EQ(f.lblProcent->text(), "%");
    // The period starts at the working month's year, from January to the working month.
    EXPECT_EQ(f.txtBeginYear->Value().toDouble(), 2024);
    EXPECT_EQ(f.txtEndYear->Value().toDouble(), 2024);
    EXPECT_EQ(f.cboBeginMonth->currentIndex(), 0);
    EXPECT_EQ(f.cboEndMonth->currentIndex(), 2);
    EXPECT_EQ(f.cboEndMonth->count(), 12);

    // The whole scan runs inside the click, so its results can be read on the following lines
    // without waiting.
    QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
    // February has no folder; January's own database is reached, then detached; March is the open one.
    EXPECT_EQ(visits, QVector<Visit>({{2024, 1, "ScanMonth", 2}, {2024, 3, "Quorvel", 3}}));
    EXPECT_EQ(f.Visited, QStringList({"2024_01", "2024_03"}));
    EXPECT_EQ(f.MissingFolders, QStringList({"2024_02"}));
    EXPECT_EQ(core::session().container("ScanMonth"), nullptr);
    EXPECT_NE(core::session().container("Quorvel"), nullptr);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith("Нет папки месяца: ")) << ui.messages.first().toStdString();
    EXPECT_TRUE(ui.messages.first().contains("2024")) << ui.messages.first().toStdString();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(destinations, QStringList({"Preview"}));
    // Progress per month, the period shown again afterwards.
    EXPECT_EQ(texts, QStringList({"январь 2024", "март 2024"}));
    EXPECT_FALSE(f.PitProcent->isVisible());
    EXPECT_TRUE(f.lblPeriod->isVisible());

    f.close();
    EXPECT_FALSE(core::globals().plShowExit);
    EXPECT_FALSE(core::globals().plShowMenu);
}

TEST_F(ScanDirFormTest, AMonthFolderWithoutItsDatabaseIsSkippedAndNamed)
{
    month("2023_12", -1);
    ScanForm f;
    prepare(f);
    ASSERT_TRUE(f.Init());
    f.show();
    // The range crosses a year end: December 2023, index 11, has to be followed by January 2024,
    // index 0. December has its folder but no file, so it is named in MissingBases and not among
    // the missing folders.
    period(f, 2023, 12, 2024, 1);
    QTest::mouseClick(f.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(visits, QVector<Visit>({{2024, 1, "ScanMonth", 2}}));
    EXPECT_EQ(f.MissingBases, QStringList({"2023_12"}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith("Нет базы данных месяца: ")) << ui.messages.first().toStdString();
    EXPECT_EQ(destinations, QStringList({"To Print"}));
    // A right click on Print asks for the printer.
    QTest::mouseClick(f.cmdPrint, Qt::RightButton);
    // The right click runs a second full scan, and its destination is added after the first one.
    EXPECT_EQ(destinations, QStringList({"To Print", "To Print Prompt"}));
}

TEST_F(ScanDirFormTest, APeriodThatEndsBeforeItStartsScansAndPrintsNothing)
{
    struct Case
    {
        int y1, m1, y2, m2;
    };
    // The second pair is reversed only by its year: comparing the months alone, 1 against 12,
    // would take it for a valid period.
    for (const Case& c : {Case{2024, 3, 2024, 1}, Case{2025, 1, 2024, 12}}) {
        ScanForm f;
        prepare(f);
        ASSERT_TRUE(f.Init());
        f.show();
        period(f, c.y1, c.m1, c.y2, c.m2);
        // The message list is shared by both passes, so it is emptied to let the comparison see
        // just this click.
        ui.messages.clear();
        QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
        EXPECT_EQ(ui.messages, QStringList({ScanForm::kReversed}));
        f.close();
    }
    // Not even the first step may run for a reversed period; these totals cover both cases.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(visits.isEmpty());
}

TEST_F(ScanDirFormTest, OneMonthDrawsTheWholeBarAndTheDefaultReportNeedsRows)
{
    ScanForm f;
    prepare(f);
    ASSERT_TRUE(f.Init());
    f.resize(420, 360);
    f.show();
    // The resize and the layout have to be settled before the click, because the bar's width is
    // compared with the panel's.
    QCoreApplication::processEvents();
    period(f, 2024, 1, 2024, 1);
    shoot = "scandir_form_progress";
    QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
    ASSERT_EQ(bars.size(), 1);
    // One month out of one is full progress, so the bar fills the panel except for 4 pixels.
    EXPECT_EQ(bars.first(), f.PitProcent->width() - 4);
    // The class's own last step prints the current work area, which here has no rows.
    f.AfterFor->setActions([&f](const QVariantList&) {
        f.GoPrint();
        return QVariant();
    });
    core::session().createCursor("tmpEmpty", journalSchema());
    core::session().select("tmpEmpty");
    ui.messages.clear();
    // Selecting the empty cursor within the step makes it the current work area by the time the
    // last step calls GoPrint, which then reports that there is nothing to print.
    f.BodyFor->setActions([](const QVariantList&) {
        core::session().select("tmpEmpty");
        return QVariant();
    });
    QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
    EXPECT_EQ(ui.messages, QStringList({"Нет данных для печати"}));
}

TEST_F(ScanDirFormTest, WithTheMonthSplitOffThePeriodStartsEmptyAndMustBeChosen)
{
    core::globals().pcWorkDir.clear();
    ScanForm f;
    prepare(f);
    ASSERT_TRUE(f.Init());
    f.show();
    // With no working month there is nothing to derive a period from: the year reads 0 and no
    // month is chosen, index -1. Preview then stops with a message before the first step.
    EXPECT_EQ(f.txtBeginYear->Value().toDouble(), 0);
    EXPECT_EQ(f.cboEndMonth->currentIndex(), -1);
    QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
    EXPECT_EQ(ui.messages, QStringList({ScanForm::kNoPeriod}));
    EXPECT_EQ(before, 0);
    // Every month of a chosen period is opened from its folder, the working one too.
    core::globals().pcWorkDir.clear();
    period(f, 2024, 1, 2024, 1);
    QTest::mouseClick(f.cmdPreview, Qt::LeftButton);
    EXPECT_EQ(visits, QVector<Visit>({{2024, 1, "ScanMonth", 2}}));
}

TEST_F(ScanDirFormTest, AnInstanceListGivesTheChosenKeyBeforeTheScan)
{
    addPeople({"Петров", "Иванов", "Сидоров"});
    ScanForm f;
    // These properties describe the list and are set before Init, which builds it from them.
    f.Dbf_Out = "People";
    f.Field_Select = "Id,Name";
    f.Field_Show = "trim(!Name)";
    f.Field_Out = "Id";
    f.Index = "Name";
    prepare(f);
    ASSERT_TRUE(f.Init());
    f.show();
    uitest::screenshot(&f, "scandir_form_list");
    EXPECT_TRUE(f.lstSelect->isVisible());
    EXPECT_EQ(f.items(), QStringList({"Иванов", "Петров", "Сидоров"}));
    f.lstSelect->setCurrentRow(2);
    f.lstSelect->setFocus();
    QTest::keyClick(f.lstSelect, Qt::Key_Return);
    // The list is sorted by name but the key is the Id: row 2 is Сидоров, the third person added,
    // hence 3.
    EXPECT_EQ(f.SelectItem.toDouble(), 3);
    EXPECT_TRUE(f.isVisible()); // choosing does not close the dialog
    // Return also started the scan over the default period, January to March 2024; February has no
    // folder, which leaves two visits.
    EXPECT_EQ(visits.size(), 2);
}

TEST_F(ScanDirFormTest, TheOldestOpenerWindowRunsThePassesAndReleasesItself)
{
    core::globals().pcPath = root();
    const QString oldCwd = QDir::currentPath();
    // The current directory belongs to the whole process, so it is pointed at the temporary one
    // for this test and put back at the end.
    QDir::setCurrent(dir.path());
    auto opener = std::make_unique<core::month::opendbf>();
    opener->OpenPublicDbf = false;
    // Ownership moves into the window below, so this plain pointer is kept for reading the counter
    // and is valid only as long as w lives.
    core::month::opendbf* o = opener.get();
    ui::forms::OpenDbfForm w(QString(), std::move(opener));
    EXPECT_EQ(w.windowTitle(), " Идет подготовка к работе ...");
    // exec blocks until the window ends, so the screenshot has to be arranged beforehand. Nothing
    // here closes the window: exec returns because the window finishes by itself.
    uitest::whenModal([](QWidget* m) { uitest::screenshot(m, "opendbf_window"); });
    w.exec();
    EXPECT_EQ(o->CountZapusk, 1);
    EXPECT_EQ(w.txtNameDbf->text(), "Подготовка завершена");
    EXPECT_NE(core::session().alias("ListArh"), nullptr);
    QDir::setCurrent(oldCwd);
}

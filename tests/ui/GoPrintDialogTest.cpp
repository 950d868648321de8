/*
 * Exercises the dialog that sends a report to the preview, the printer or an Excel command, and
 * the progress window that runs a piece of work over the rows of a work area. The fixture swaps
 * the shared printer function for one that records its arguments, so most tests read what would
 * have been printed from a list. One test puts the real function back to see its messages. The
 * progress tests do not print: they give the window its work or call it row by row, and check the
 * percentages and waits.
 */
#include "UiTestSupport.h"

#include "ui/month/GoPrintDialog.h"
#include "ui/month/Procent.h"
#include "ui/month/SettingsForms.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using engine::Value;
using ui::forms::goprint;
using ui::forms::procent;

namespace {

class GoPrintDialogTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerSettingsForms();
        saved = goprint::printer();
        // Shared by all dialogs, and it captures this fixture, so TearDown has to put the saved
        // function back before the fixture is gone.
        goprint::printer() = [this](const QString& r, const QString& a, const QString& w) {
            printed << r + "|" + a + "|" + w;
        };
    }
    void TearDown() override
    {
        goprint::printer() = saved;
        uitest::UiTest::TearDown();
    }
    std::function<void(const QString&, const QString&, const QString&)> saved;
    QStringList printed;
};

TEST_F(GoPrintDialogTest, EachButtonSendsTheReportToItsDestinationAndTheDialogStaysOpen)
{
    addPeople({"Иванов", "Петров"});
    // The area selected when Init runs is the one the dialog remembers and selects again on
    // closing.
    core::session().select("SizeForm");
    goprint d;
    // The extension is cut off, so the report is known as "Журнал" from here on.
    d.Init("Журнал.frx", "People");
    d.show();
    uitest::screenshot(&d, "goprint");
    EXPECT_EQ(d.windowTitle(), "Выбор назначения отчета");
    EXPECT_EQ(d.NameReport, "Журнал");
    EXPECT_EQ(d.Alias, "SizeForm");
    EXPECT_TRUE(core::globals().plShowExit);
    EXPECT_TRUE(core::globals().plShowMenu);
    EXPECT_FALSE(d.cmdExcel->isEnabled());
    QTest::mouseClick(d.cmdPreview, Qt::LeftButton);
    QTest::mouseClick(d.cmdPrint, Qt::LeftButton);
    // The right button on the same control asks for the printer first, which shows as a different
    // destination.
    QTest::mouseClick(d.cmdPrint, Qt::RightButton);
    EXPECT_EQ(printed, QStringList({"Журнал|People|Preview", "Журнал|People|To Print",
                                    "Журнал|People|To Print Prompt"}));
    EXPECT_TRUE(d.isVisible());
    // Only "Отмена" (or Esc) closes it; the work area of the caller comes back.
    core::session().select("People");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(core::session().selectedName(), "SizeForm");
    EXPECT_FALSE(core::globals().plShowExit);
    EXPECT_FALSE(core::globals().plShowMenu);
}

TEST_F(GoPrintDialogTest, TheRealPrintingTellsWhatIsMissingAndTheDialogStaysOpen)
{
    // The recorder would accept anything, so the real function is needed to get its messages.
    goprint::printer() = saved;
    struct Case
    {
        QString report;
        QString message;
    };
    // People has no rows in this test. The missing name is reported before the missing data, so
    // each case gives exactly one message.
    const QVector<Case> cases{{"", "Не указано имя отчета"}, {"Журнал", "Нет данных для печати"}};
    for (const Case& c : cases) {
        ui.messages.clear();
        goprint d;
        d.Init(c.report, "People", "Список людей");
        d.show();
        EXPECT_EQ(d.windowTitle(), "Список людей");
        QTest::mouseClick(d.cmdPreview, Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first(), c.message);
        EXPECT_EQ(ui.titles.first(), "Внимание");
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.cmdExit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(GoPrintDialogTest, ExcelRunsARegistryCommandWithItsArgumentsNeverCode)
{
    QVariantList got;
    ui::registerCommand("ExcelJournal", [&](const ui::FormArgs& a) {
        got = a;
        return QVariant();
    });
    goprint d;
    // Outer spaces are trimmed, then the first word names the command and the rest become its
    // arguments: "2024_03" and "full".
    d.Init("Журнал", "People", QString(), "  ExcelJournal 2024_03 full ");
    EXPECT_EQ(d.prgExcel, "ExcelJournal 2024_03 full");
    EXPECT_TRUE(d.cmdExcel->isEnabled());
    d.show();
    QTest::mouseClick(d.cmdExcel, Qt::LeftButton);
    EXPECT_EQ(got, QVariantList({"2024_03", "full"}));
    EXPECT_TRUE(d.isVisible());
    // A text that names nothing in the registry runs nothing and says so.
    d.prgExcel = "DO c:\\prg\\excel.prg";
    EXPECT_FALSE(d.Excel());
    EXPECT_TRUE(ui.messages.contains(ui::kNotImplemented));
}

TEST_F(GoPrintDialogTest, OpenedByNameItIsModalAndCloses)
{
    // Armed before openForm, which does not return until the modal dialog is closed.
    uitest::whenModal([](QWidget* w) {
        auto* d = qobject_cast<goprint*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->NameReport, "Отчет");
        QTest::mouseClick(d->cmdExit, Qt::LeftButton);
    });
    bool ok = false;
    ui::openForm("GoPrint", {"Отчет", "People"}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(ui::windowExists(goprint::kName));
}

TEST_F(GoPrintDialogTest, ProcentRunsItsWorkOnceAndShowsTheWalkThroughTheRows)
{
    struct Case
    {
        QStringList names;
        QStringList shown;
    };
    // The percentage is the row's place among all rows, rounded: of three rows the first gives 33,
    // the second 66.7 and so 67, the last 100.
    const QVector<Case> cases{{{"Один"}, {"100 %"}},
                              {{"Один", "Два", "Три"}, {"33 %", "67 %", "100 %"}}};
    for (const Case& c : cases) {
        core::session().alias("People")->setOrder(QString());
        engine::Session& s = core::session();
        // The rows are deleted by SQL behind the alias's back, so bump and refresh are needed
        // before it sees the empty table.
        s.execute("DELETE FROM " + s.alias("People")->container()->storageName("People"));
        s.bump();
        s.alias("People")->refresh();
        addPeople(c.names);
        s.select("People");
        int runs = 0;
        QStringList shown;
        procent p;
        p.work = [&](procent& w) {
            ++runs;
            engine::Alias* a = core::session().selected();
            for (a->goTop(); !a->eof(); a->skip(1)) {
                w.ShowProcent();
                shown << w.lblProcent->text();
            }
            w.close();
        };
        EXPECT_EQ(p.windowTitle(), "Идет процесс ...");
        EXPECT_EQ(p.lblProcent->text(), "%");
        p.show();
        uitest::screenshot(&p, "procent");
        // The work starts from the event loop after the window is shown, so the test has to wait
        // for it.
        QTRY_VERIFY(p.Begin);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(p.isVisible());
        // A later activation does nothing.
        p.Activate();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(p.shpLineProcent->width(), p.PitProcent->width() - 4);
    }
}

TEST_F(GoPrintDialogTest, ProcentWaitsAfterEveryCallWhenAskedTo)
{
    addPeople({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    core::session().select("People");
    // The count reaches 12 at the eleventh call and stays there at the last one.
    struct Case
    {
        int every;
        int waits;
    };
    // The count runs 2, 3 and so on up to 12, then 12 again. Waiting at multiples of 4 gives 4, 8,
    // 12 and 12, hence four waits; with 1 each of the twelve calls waits.
    for (const Case& c : QVector<Case>{{1, 12}, {0, 1}, {4, 4}}) {
        procent p;
        engine::Alias* a = core::session().selected();
        for (a->goTop(); !a->eof(); a->skip(1))
            p.ShowProcent(c.every);
        EXPECT_EQ(p.waits(), c.waits) << c.every;
    }
}

} // namespace

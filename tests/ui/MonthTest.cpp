// The month picker over the month folders of DATE/Quorvel (the list, the this-year switch, the
// default row, choosing and cancelling with the buttons and the keys) and the period control
// that opens it through the form `Month`.
#include "UiTestSupport.h"

#include "core/Dates.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/month.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/selectperiod.h"
#include "ui/forms/MonthForm.h"
#include "ui/forms/oform.h"
#include "ui/forms/selectform.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using uitest::UiTest;

// Deliberately out of order, so that the sorted list seen in the tests is the picker's own work.
// Sorted, the rows are 0: 1998_03, 1999_12, 2010_11, 2011_01 and 4: 2011_02.
const QStringList kFolders{"2011_02", "1998_03", "2010_11", "1999_12", "2011_01"};

// Builds the folder name of the current month with a four-digit year and a two-digit month, so
// March 2011 gives 2011_03.
QString todayFolder()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1_%2")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'));
}

// Runs the picker in a plain dialog over folders made in the test's temporary directory. Each call
// of open replaces the dialog, so a test can try many settings in a loop, but a picker pointer
// from an earlier call is dead after the next one.
class MonthTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Gives the tests a known working month. The picker takes it as its default when none is
        // passed and takes the year of the this-year list from it.
        core::globals().pcWorkDir = QStringLiteral("2011_01");
    }
    void TearDown() override
    {
        // The picker is a child of the dialog and goes with it, before the base fixture is taken
        // down. Deleting null is harmless when no dialog was opened.
        delete host;
        ui::registerPickerForms(); // the real form `Month` again for later tests
        // Undoes the picker installed by the test that runs the real form, so later tests start
        // without one.
        ui::setMonthPicker(nullptr);
        UiTest::TearDown();
    }

    // Missing parents are created along with each folder. A failed assertion leaves only this
    // helper, and the calling test goes on.
    void makeFolders(const QStringList& names)
    {
        for (const QString& n : names)
            ASSERT_TRUE(QDir().mkpath(dir.filePath("DATE/Quorvel/" + n)));
    }

    // The picker in a modeless host dialog, initialised and shown with the list focused.
    ui::month* open(const QString& def, bool thisYear)
    {
        delete host;
        host = new QDialog;
        host->setWindowTitle(ui::month::kCaption);
        auto* layout = new QVBoxLayout(host);
        auto* picker = new ui::month(host);
        layout->addWidget(picker);
        // Init fills the cursor and the list and writes the default into the shared result, so the
        // globals it reads must be set before open is called.
        picker->Init(def, thisYear);
        host->show();
        QApplication::setActiveWindow(host);
        // Key events and focus need an active window. EXPECT is used because an ASSERT cannot
        // leave a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(host));
        picker->lstAllMonth->setFocus();
        return picker;
    }

    static QStringList shown(ui::month* m)
    {
        QStringList out;
        for (int i = 0; i < m->lstAllMonth->count(); ++i)
            out << m->lstAllMonth->item(i)->text();
        return out;
    }
    // The rows of `selMonth` as "Litere|ID".
    static QStringList cursorRows()
    {
        QStringList out;
        engine::Alias* a = core::session().alias(ui::month::kCursor);
        // A closed cursor is reported differently from an open one without rows, which gives an
        // empty list.
        if (!a) return {"<closed>"};
        // The walk moves the cursor away from the row the picker stood on, so position checks must
        // not come after it.
        for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip())
            out << a->field("Litere").toString() + "|" + a->field("ID").toString();
        return out;
    }

    // Has no parent; open and TearDown delete it.
    QDialog* host = nullptr;
};

TEST_F(MonthTest, ListsTheMonthFoldersNinetiesFirstAndThisYearOnlyWhenAsked)
{
    makeFolders(kFolders);
    // Names that match the patterns but name no month, and other entries, are not offered.
    makeFolders({"2010_13", "2010_00", "20ab_05", "Public", "2009_1"});
    // A plain file with a valid month name. It would turn up as January 2012 if the picker did not
    // insist on folders.
    QFile file(dir.filePath("DATE/Quorvel/2012_01"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        bool thisYear;
        QString workDir;
        QStringList rows;
    };
    // Text shown, then folder name. The words begin with a blank, which belongs to the expected
    // text.
    const QStringList all{" 1998 март|1998_03", " 1999 декабрь|1999_12", " 2010 ноябрь|2010_11",
                          " 2011 январь|2011_01", " 2011 февраль|2011_02"};
    // The year comes from the working month, not from today's date: with 1999_05 only 1999_12 is
    // offered, even though no folder 1999_05 exists.
    const QVector<Case> cases{
        {false, "2011_01", all},
        {true, "2011_01", {" 2011 январь|2011_01", " 2011 февраль|2011_02"}},
        {true, "1999_05", {" 1999 декабрь|1999_12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.workDir + (c.thisYear ? " this year" : " all")).toStdString());
        core::globals().pcWorkDir = c.workDir;
        ui::month* m = open(QString(), c.thisYear);
        EXPECT_EQ(cursorRows(), c.rows);
        QStringList texts;
        // The part before the bar is what the list must show, so the cursor and the list are
        // checked against the same expected rows.
        for (const QString& r : c.rows)
            texts << r.section('|', 0, 0);
        EXPECT_EQ(shown(m), texts);
        EXPECT_TRUE(m->lstAllMonth->isEnabled());
        EXPECT_TRUE(m->cmdOk->isEnabled());
        EXPECT_EQ(m->lstAllMonth->statusTip(), " Выбор месяца");
        if (!c.thisYear) uitest::screenshot(host, "month-picker");
    }
}

TEST_F(MonthTest, WithoutMonthFoldersOffersTodaysMonthAndReturnsItsFolder)
{
    const QDate d = QDate::currentDate();
    const QString today = todayFolder();
    const QString litere = today.left(4) + "_" + core::globals().Mes.at(std::size_t(d.month() - 1));
    // First DATE/Quorvel does not exist at all, then it exists with a folder that is no month.
    // Both must lead to the same single row.
    for (bool dateFolder : {false, true}) {
        SCOPED_TRACE(dateFolder);
        if (dateFolder) makeFolders({"Public"}); // DATE/Quorvel exists, but holds no month
        // With neither a working month nor a default the result starts empty, so today's folder
        // found after Enter can only come from the choice.
        core::globals().pcWorkDir.clear();
        ui::month* m = open(QString(), false);
        EXPECT_EQ(cursorRows(), QStringList({litere + "|" + today}));
        EXPECT_EQ(shown(m), QStringList({litere}));
        EXPECT_EQ(m->lstAllMonth->currentRow(), 0);
        QTest::keyClick(m->lstAllMonth, Qt::Key_Return);
        EXPECT_EQ(core::globals().pReturnForm, today);
        EXPECT_EQ(host->result(), QDialog::Accepted);
    }
}

TEST_F(MonthTest, StandsOnTheDefaultMonthAndPutsItIntoTheResult)
{
    makeFolders(kFolders);
    struct Case
    {
        QString def, workDir;
        int row;
        QString result;
    };
    // Rows count from 0 in sorted order, so 2010_11 is row 2. A default that is not in the list
    // still goes into the result unchanged: 2005_05 shows the first row but returns 2005_05 if
    // nothing is chosen.
    const QVector<Case> cases{
        {"2010_11", "2011_01", 2, "2010_11"},
        {" 2011_02 ", "2011_01", 4, "2011_02"},
        {"", " 2011_01 ", 3, "2011_01"},      // the working month, trimmed
        {"2005_05", "2011_01", 0, "2005_05"}, // not offered: the first row
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.def + "/" + c.workDir).toStdString());
        core::globals().pcWorkDir = c.workDir;
        // A leftover value, so the last case proves that Init writes even an empty default.
        core::globals().pReturnForm = "something else";
        ui::month* m = open(c.def, false);
        EXPECT_EQ(m->lstAllMonth->currentRow(), c.row);
        EXPECT_TRUE(m->lstAllMonth->currentItem()->isSelected());
        EXPECT_EQ(core::globals().pReturnForm, c.result);
        EXPECT_EQ(m->Default(), c.result);
        // The cursor stands on the row shown.
        EXPECT_EQ(core::session().alias(ui::month::kCursor)->recNo(), c.row + 1);
    }
}

// Four ways to choose must end alike: the result is set, the signal is sent once, the dialog is
// accepted and the cursor is closed.
TEST_F(MonthTest, ChoosingSetsTheResultClosesTheCursorAndTheWindow)
{
    makeFolders(kFolders);
    enum How { Button, Return, Enter, DoubleClick };
    for (How how : {Button, Return, Enter, DoubleClick}) {
        SCOPED_TRACE(int(how));
        ui::month* m = open("2010_11", false);
        QStringList signalled;
        QObject::connect(m, &ui::month::chosen, [&](const QString& f) { signalled << f; });
        // From 2010_11 in row 2 to row 3. The chosen month thus differs from the default, which is
        // already in the result.
        QTest::keyClick(m->lstAllMonth, Qt::Key_Down); // onto January 2011
        switch (how) {
        case Button:
            QTest::mouseClick(m->cmdOk, Qt::LeftButton);
            break;
        case Return:
            QTest::keyClick(m->lstAllMonth, Qt::Key_Return);
            break;
        case Enter:
            // Key_Enter is the key of the numeric keypad, distinct from Key_Return, so both need
            // handling.
            QTest::keyClick(m->lstAllMonth, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case DoubleClick: {
            // A double click on another row chooses that row.
            const QRect r = m->lstAllMonth->visualItemRect(m->lstAllMonth->item(4));
            // The mouse's sequence: a click, then the second press that the system makes a double click.
            QTest::mouseClick(m->lstAllMonth->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(m->lstAllMonth->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        }
        const QString expected = how == DoubleClick ? "2011_02" : "2011_01";
        EXPECT_EQ(core::globals().pReturnForm, expected);
        // Exactly one entry: the clicks and the double click together must not choose twice.
        EXPECT_EQ(signalled, QStringList({expected}));
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(host->result(), QDialog::Accepted);
        // The dialog is only hidden at this point and the picker still exists, so the cursor was
        // closed by the choice and not by destruction.
        EXPECT_EQ(core::session().alias(ui::month::kCursor), nullptr);
    }
}

TEST_F(MonthTest, CancellingLeavesTheDefault)
{
    makeFolders(kFolders);
    enum How { Button, Escape };
    for (How how : {Button, Escape}) {
        SCOPED_TRACE(int(how));
        ui::month* m = open("2010_11", false);
        int cancelled = 0;
        QObject::connect(m, &ui::month::cancelled, [&] { ++cancelled; });
        // Moves to 2011_01 before cancelling. The result must stay 2010_11, so moving through the
        // list may not write to it.
        QTest::keyClick(m->lstAllMonth, Qt::Key_Down);
        if (how == Button)
            QTest::mouseClick(m->cmdCancel, Qt::LeftButton);
        else
            QTest::keyClick(m->lstAllMonth, Qt::Key_Escape);
        EXPECT_EQ(core::globals().pReturnForm, "2010_11");
        EXPECT_EQ(cancelled, 1);
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(host->result(), QDialog::Rejected);
        EXPECT_EQ(core::session().alias(ui::month::kCursor), nullptr);
    }
}

// Folders exist, but none in 2005. Unlike the case with no month folders at all, today's month is
// not offered in their place: the list stays empty and disabled, and only cancelling remains.
TEST_F(MonthTest, NoMonthOfTheWorkingYearLeavesNothingToChoose)
{
    makeFolders(kFolders);
    core::globals().pcWorkDir = "2005_01";
    ui::month* m = open("", true);
    EXPECT_EQ(m->lstAllMonth->count(), 0);
    EXPECT_FALSE(m->lstAllMonth->isEnabled());
    EXPECT_FALSE(m->cmdOk->isEnabled());
    // The working month is still the default result, although no row stands for it.
    EXPECT_EQ(core::globals().pReturnForm, "2005_01");
    uitest::screenshot(host, "month-picker-empty");
    QTest::mouseClick(m->cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(core::globals().pReturnForm, "2005_01");
}

// On a window of the program the picker has to end that window's modal run and release it, not
// just close a dialog. The return value of ShowModal tells choice from cancel.
TEST_F(MonthTest, ReleasesAProgramWindowItStandsOn)
{
    makeFolders(kFolders);
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        ui::oform form("ofrmMonth");
        form.setWindowTitle(ui::month::kCaption);
        auto* layout = new QVBoxLayout(&form);
        auto* m = new ui::month(&form);
        layout->addWidget(m);
        m->Init("2011_01", true);
        // Registered before ShowModal, which blocks until the window ends. The values are captured
        // by copy, since the steps run later, inside that call.
        uitest::whenModal([m, choose](QWidget*) {
            // The list holds 2011_01 and 2011_02 and stands on the first, so Down goes to
            // February; on Escape January remains the result.
            QTest::keyClick(m->lstAllMonth, Qt::Key_Down);
            QTest::keyClick(m->lstAllMonth, choose ? Qt::Key_Return : Qt::Key_Escape);
        });
        const int result = form.ShowModal();
        EXPECT_EQ(result, choose ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(core::globals().pReturnForm, choose ? "2011_02" : "2011_01");
        // The form lives on the stack, so its name can still be read after the run. The changed
        // name is the sign that it was released.
        EXPECT_EQ(form.objectName(), ui::kDestroyedName);
    }
}

// The period control in a host window, with a stand-in form `Month` that records its arguments
// and answers as the picker does: the default first, then the scripted choice when there is one.
class SelectPeriodTest : public MonthTest
{
  protected:
    void SetUp() override
    {
        MonthTest::SetUp();
        // Takes the place of the real form and captures the fixture, so it must not outlive the
        // test; the base TearDown registers the real form again.
        ui::registerForm("Month", "ofrmMonth", [this](const ui::FormArgs& args) {
            opened.append(args);
            core::globals().pReturnForm = args.value(0).toString().trimmed();
            // An empty answer plays a cancelled picker: the result stays the default passed in,
            // just as the real picker leaves it.
            if (!answer.isEmpty()) core::globals().pReturnForm = answer;
            return QVariant(core::globals().pReturnForm);
        });
    }
    void TearDown() override
    {
        // The control goes before the base fixture restores the real form.
        delete window;
        MonthTest::TearDown();
    }
    // Does not delete an earlier window, so a caller that shows the control repeatedly must do
    // that first.
    ui::selectperiod* show(const QString& begin, const QString& end)
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        auto* p = new ui::selectperiod(window);
        layout->addWidget(p);
        p->DateBegin = begin;
        p->DateEnd = end;
        // The two dates are plain fields; without Refresh the boxes would go on showing the
        // working month from creation.
        p->Refresh();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return p;
    }

    // One entry for each time the form was opened, so tests can check both the number of openings
    // and the arguments.
    QVector<ui::FormArgs> opened;
    QString answer;
    QWidget* window = nullptr;
};

TEST_F(SelectPeriodTest, ShowsTheWorkingMonthAtCreationInWords)
{
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    // Nothing is assigned here: both ends take the working month, 2011_01, in the constructor.
    auto* p = new ui::selectperiod(window);
    layout->addWidget(p);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(p->DateBegin, "2011_01");
    EXPECT_EQ(p->DateEnd, "2011_01");
    auto* begin = child<ui::read_textbox>(p, "txtDateBegin");
    auto* end = child<ui::read_textbox>(p, "txtDateEnd");
    EXPECT_EQ(begin->text(), "январь 2011 г.");
    EXPECT_EQ(end->text(), "январь 2011 г.");
    // The boxes only display the month; it is changed through the buttons beside them.
    EXPECT_FALSE(begin->isEnabled());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_EQ(child<ui::inscription>(p, "Inscription1")->text(), "За период:");
    EXPECT_EQ(child<QLabel>(p, "Label2")->text(), "-");
    for (const char* name : {"imgDateBegin", "imgDateEnd"})
        EXPECT_EQ(child<QPushButton>(p, name)->toolTip(), "Выбор месяца");
    p->DateBegin = "2003_03";
    p->DateEnd = "2003_09";
    p->Refresh();
    EXPECT_EQ(begin->text(), "март 2003 г.");
    EXPECT_EQ(end->text(), "сентябрь 2003 г.");
    uitest::screenshot(window, "select-period");
}

TEST_F(SelectPeriodTest, TakesAChosenMonthAndRefusesAFirstMonthAfterTheLast)
{
    struct Case
    {
        bool first;     // the button of the first month
        QString answer; // empty: the picker was cancelled
        QString begin, end;
        bool refused;
    };
    // Each case starts from January to March 2011. April as the first month lies after March and
    // is refused, as is December 2010 as the last month; equal ends are accepted. A refusal leaves
    // both ends as they were.
    const QVector<Case> cases{
        {true, "2010_12", "2010_12", "2011_03", false},
        {true, "2011_03", "2011_03", "2011_03", false}, // one month is a period
        {true, "2011_04", "2011_01", "2011_03", true},
        {true, "", "2011_01", "2011_03", false},
        {false, "2011_05", "2011_01", "2011_05", false},
        {false, "2010_12", "2011_01", "2011_03", true},
        {false, "", "2011_01", "2011_03", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(((c.first ? "first " : "last ") + c.answer).toStdString());
        ui.messages.clear();
        opened.clear();
        answer = c.answer;
        delete window;
        ui::selectperiod* p = show("2011_01", "2011_03");
        int changed = 0;
        QObject::connect(p, &ui::selectperiod::periodChanged, [&] { ++changed; });
        QTest::mouseClick(c.first ? p->imgDateBegin : p->imgDateEnd, Qt::LeftButton);

        ASSERT_EQ(opened.size(), 1);
        // Each button passes its own end of the period as the default, so the picker opens on the
        // month being changed.
        EXPECT_EQ(opened[0].value(0).toString(), c.first ? "2011_01" : "2011_03");
        EXPECT_TRUE(opened[0].value(1).toBool()); // this year's months only
        EXPECT_EQ(p->DateBegin, c.begin);
        EXPECT_EQ(p->DateEnd, c.end);
        EXPECT_EQ(p->txtDateBegin->text(), core::DateLitere(c.begin) + " г.");
        EXPECT_EQ(p->txtDateEnd->text(), core::DateLitere(c.end) + " г.");
        EXPECT_EQ(ui.messages, c.refused ? QStringList({ui::selectperiod::kOrderRefused}) : QStringList());
        // A cancelled picker returns the default it was given, so to the control it looks like
        // choosing the same month again. Neither that nor a refused month may announce a change.
        const bool expectChange =
            !c.refused && !c.answer.isEmpty() && c.answer != (c.first ? "2011_01" : "2011_03");
        EXPECT_EQ(changed, expectChange ? 1 : 0);
    }
}

TEST_F(SelectPeriodTest, ThePickerItOpensReturnsTheChosenFolder)
{
    makeFolders(kFolders);
    // The real form `Month` with the picker's own window.
    ui::registerPickerForms();
    ui::installMonthPicker();
    ui::selectperiod* p = show("2011_01", "2011_01");
    uitest::whenModal([](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), ui::kMonthWindowName);
        EXPECT_EQ(modal->windowTitle(), " Выбор месяца");
        EXPECT_TRUE(modal->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(modal->windowFlags() & Qt::WindowCloseButtonHint);
        auto* list = modal->findChild<QListWidget*>("lstAllMonth");
        // On failure this leaves only the lambda, not the test around it.
        ASSERT_NE(list, nullptr);
        // This year's months only: January and February 2011, standing on January.
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(modal->focusWidget(), list);
        uitest::screenshot(modal, "select-period-picker");
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    // Blocks until the steps registered above have chosen a month and the modal window has closed.
    QTest::mouseClick(p->imgDateEnd, Qt::LeftButton);
    // Down and Return took February 2011, and only the end whose button was clicked may change.
    EXPECT_EQ(p->DateEnd, "2011_02");
    EXPECT_EQ(p->txtDateEnd->text(), "февраль 2011 г.");
    EXPECT_EQ(p->DateBegin, "2011_01");
    EXPECT_EQ(core::session().alias(ui::month::kCursor), nullptr);

    // Cancelling the picker, by its button or by Esc in its list, leaves the month as it was.
    for (bool button : {true, false}) {
        SCOPED_TRACE(button);
        // Registered anew on each pass, since each click opens another modal window.
        uitest::whenModal([button](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>("lstAllMonth");
            ASSERT_NE(list, nullptr);
            QTest::keyClick(list, Qt::Key_Down);
            if (button)
                QTest::mouseClick(modal->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            else
                QTest::keyClick(list, Qt::Key_Escape);
        });
        QTest::mouseClick(p->imgDateBegin, Qt::LeftButton);
        // Down had moved to 2011_02, which would be a valid first month for a period ending in
        // February. That the date stays 2011_01 is therefore due to the cancel and not to the
        // order check, and no refusal message appears.
        EXPECT_EQ(p->DateBegin, "2011_01");
        EXPECT_EQ(p->DateEnd, "2011_02");
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace

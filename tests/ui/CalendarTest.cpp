// The calendar: the month sheet's rules, the window's sheet, colours and day cursor, its
// navigation by list, spinners and keys, the choice into CalendarDate, and both ways of opening.
#include "ui/forms/Calendar.h"
#include "UiTestSupport.h"
#include "ui/forms/CalendarDays.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace {

using ui::Calendar;
using namespace ui::calendar;

// The tests compare these exactly: blue for a listed holiday, black for a working day, red for a
// Saturday or Sunday that is no holiday. A changed shade in the calendar has to be changed here
// too.
const QColor kBlue(20, 10, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 10, 20);

// Names the Active palette group outright, so the answer doesn't depend on whether the window is
// active. The holiday tests rely on this, as they read colours from a calendar that is not shown.
QColor textColour(QToolButton* b)
{
    return b->palette().color(QPalette::Active, QPalette::ButtonText);
}

// A button is enabled just when its day belongs to the shown month, so the count equals the
// month's length. Buttons are numbered from 1, not 0.
int enabledDays(Calendar& cal)
{
    int n = 0;
    for (int i = 1; i <= kDayButtons; ++i)
        n += cal.dayButton(i)->isEnabled() ? 1 : 0;
    return n;
}

// The button that shows the given day of the month on the sheet.
QToolButton* buttonOf(Calendar& cal, int day)
{
    // The enabled check is what makes the match unique: a sheet can show the same number twice, as
    // February 2027 does with 1 to 14, the second time for March. A day the month lacks gives
    // nullptr.
    for (int i = 1; i <= kDayButtons; ++i) {
        QToolButton* b = cal.dayButton(i);
        if (b->isEnabled() && b->text() == QString::number(day)) return b;
    }
    return nullptr;
}

// Tests that ask QApplication::focusWidget() need this first, because Qt reports no focus widget
// for the application until one of its windows is active.
void showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// ---- The sheet's rules -------------------------------------------------------------------

TEST(CalendarDays, MonthLengthsFollowTheLeapYearRule)
{
    // Lengths are February's, so 29 doubles as the expected leap flag. 1900 and 2100 divide by 100
    // but not by 400 and stay at 28, while 2000 and 2400 divide by 400 and get 29.
    struct Case
    {
        int year, days;
    } cases[] = {{2000, 29}, {2024, 29}, {2100, 28}, {2023, 28},
                 {1900, 28}, {2400, 29}, {1920, 29}, {2999, 28}};
    for (const Case& c : cases) {
        EXPECT_EQ(isLeapYear(c.year), c.days == 29) << c.year;
        EXPECT_EQ(monthLength(c.year, 2), c.days) << c.year;
    }
    // Every month of the spinner's years agrees with the calendar arithmetic.
    for (int y = kFirstYear; y <= kLastYear; ++y)
        for (int m = 1; m <= 12; ++m)
            ASSERT_EQ(monthLength(y, m), QDate(y, m, 1).daysInMonth()) << y << "-" << m;
}

TEST(CalendarDays, HolidaysAreTheLabourCodesList)
{
    // Month and day pairs: eight days in January and six later ones, which makes the 14 counted
    // below.
    const QList<QPair<int, int>> holidays{{1, 1}, {1, 2},  {1, 3}, {1, 4}, {1, 5}, {1, 6},  {1, 7},
                                          {1, 8}, {2, 23}, {3, 8}, {5, 1}, {5, 9}, {6, 12}, {11, 4}};
    int count = 0;
    // Walks a leap year so that 29 February is tried as well. Each day is checked both ways:
    // listed ones must be holidays and unlisted ones must not.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= monthLength(2024, m); ++d) {
            const bool listed = holidays.contains({m, d});
            EXPECT_EQ(isHoliday(m, d), listed) << m << "-" << d;
            count += isHoliday(m, d) ? 1 : 0;
        }
    EXPECT_EQ(count, 14);
    // Days that are easily taken for holidays, among them 9 January and 2 May, which directly
    // follow listed ones.
    for (auto [m, d] : QList<QPair<int, int>>{{11, 7}, {4, 22}, {5, 2}, {1, 9}, {12, 31}})
        EXPECT_FALSE(isHoliday(m, d));
}

TEST(CalendarDays, DayKindsAndColours)
{
    // statusDay is the weekday, from 1 for Monday to 7 for Sunday. workDay is 1 for a working day
    // and 2 for a day off, whether a weekend or a holiday makes it so.
    struct Case
    {
        QDate date;
        int statusDay, workDay;
        bool holiday;
        QColor colour;
    } cases[] = {
        {QDate(2025, 1, 6), 1, 2, true, kBlue},    // a Monday among the new-year holidays
        {QDate(2025, 1, 9), 4, 1, false, kBlack},  // an ordinary Thursday
        {QDate(2025, 1, 11), 6, 2, false, kRed},   // Saturday
        {QDate(2025, 1, 12), 7, 2, false, kRed},   // Sunday
        {QDate(2024, 6, 12), 3, 2, true, kBlue},   // Russia Day on a Wednesday
        {QDate(2023, 11, 4), 6, 2, true, kBlue},   // a holiday on a Saturday stays blue
        {QDate(2025, 11, 7), 5, 1, false, kBlack}, // no longer a holiday
        {QDate(2025, 4, 22), 2, 1, false, kBlack}, // never one
    };
    for (const Case& c : cases) {
        const DayInfo d = dayInfo(c.date.year(), c.date.month(), c.date.day());
        EXPECT_EQ(d.statusDay, c.statusDay) << c.date.toString().toStdString();
        EXPECT_EQ(d.workDay, c.workDay) << c.date.toString().toStdString();
        EXPECT_EQ(d.holiday, c.holiday) << c.date.toString().toStdString();
        // The colour needs both values, since workDay 2 alone doesn't tell a weekend from a
        // holiday. 4 November 2023 and 11 January 2025 are both Saturdays with workDay 2, yet the
        // first is blue and the second red.
        EXPECT_EQ(dayColour(d.workDay, d.holiday), c.colour) << c.date.toString().toStdString();
    }
}

TEST(CalendarDays, PlacementStaysInsideTheMainWindow)
{
    // With this size the lower right limit in an 800 by 600 frame is x = 800 - 300 = 500 and y =
    // 600 - 250 - 30 = 320. In the 200 by 150 frame both limits fall below zero and are held at 0.
    const QSize cal(300, 250);
    struct Case
    {
        QPoint pointer;
        QSize frame;
        QPoint expected;
    } cases[] = {
        {{100, 80}, {800, 600}, {100, 80}},   // room enough: at the pointer
        {{790, 590}, {800, 600}, {500, 320}}, // lower right: moved up and left
        {{790, 50}, {800, 600}, {500, 50}},   // right edge only
        {{20, 400}, {800, 600}, {20, 320}},   // bottom edge only (30 above it)
        {{100, 100}, {200, 150}, {0, 0}},     // a main window smaller than the calendar
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::calendarPlacement(c.pointer, c.frame, cal), c.expected);
}

// ---- The window --------------------------------------------------------------------------

class CalendarWindow : public uitest::UiTest
{
  protected:
    // The base fixture is set up first and taken down last. Starting with no main window keeps
    // each test from inheriting one; tests about placement set their own.
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerToolkitForms();
        ui::setMainWindow(nullptr);
        // Notes at the moment of each refresh whether the calendar is still known by its name.
        // This lets a test check the order: registered before the refresh on opening, gone by name
        // before the refresh on closing.
        ui::setToolbarRefresh([this] {
            ++refreshes;
            calendarSeenAtRefresh = ui::windowExists(Calendar::kWindowName);
        });
    }
    void TearDown() override
    {
        // The callback holds a pointer to this fixture, which googletest destroys after each test,
        // so it must be dropped here or a later refresh would call into a dead object.
        ui::setToolbarRefresh(nullptr);
        ui::setMainWindow(nullptr);
        uitest::UiTest::TearDown();
    }
    // Counts the rows the shared day cursor holds for one month: its length if the month was added
    // once, more if days were added twice, 0 if it was never shown. A calendar must be open,
    // because the cursor goes with the last one.
    static qint64 cursorRows(int year, int month)
    {
        return core::session()
            .scalar("SELECT count(*) FROM Calendar WHERE Year = ? AND Month = ?",
                    {engine::Value::integer(year), engine::Value::integer(month)})
            .toInt();
    }
    int refreshes = 0;
    bool calendarSeenAtRefresh = false;
};

TEST_F(CalendarWindow, TheSheetOfAMonthWithItsNeighbours)
{
    struct Case
    {
        // The sheet has six rows of seven buttons, and the 1st sits on the button numbered as its
        // weekday. firstOwn and lastOwn are inclusive button numbers: for August 2027, 6 July
        // days, then 31 on 7 to 37, then 5 September days fill the 42.
        QDate date;
        QString texts; // the 42 buttons' days
        int firstOwn, lastOwn;
        const char* shot;
    } cases[] = {
        // 28 days from a Monday: the first row starts with the 1st, rows 5 and 6 are 1..14 March.
        {QDate(2027, 2, 10),
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 "
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14",
         1, 28, "calendar-feb-2027"},
        // The 1st on a Sunday: 26..31 July, the month on 7..37, 1..5 September.
        {QDate(2027, 8, 15),
         "26 27 28 29 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
         "31 "
         "1 2 3 4 5",
         7, 37, "calendar-aug-2027"},
    };
    for (const Case& c : cases) {
        // Guards the table itself. Adding 1 - day steps back to the 1st (10 February plus -9 days
        // is 1 February), whose weekday must be Monday for firstOwn 1 and Sunday for firstOwn 7.
        ASSERT_EQ(c.date.addDays(1 - c.date.day()).dayOfWeek(), c.firstOwn == 1 ? 1 : 7);
        Calendar cal(c.date);
        showActive(&cal);
        QStringList texts;
        for (int i = 1; i <= kDayButtons; ++i) {
            texts << cal.dayButton(i)->text();
            EXPECT_EQ(cal.dayButton(i)->isEnabled(), i >= c.firstOwn && i <= c.lastOwn) << i;
        }
        EXPECT_EQ(texts.join(' '), c.texts);
        // The calendar's own idea of the current day and the real keyboard focus are checked
        // apart, since either could move without the other. Both must start on the date passed in,
        // not on the 1st.
        EXPECT_EQ(cal.currentDay(), buttonOf(cal, c.date.day()));
        EXPECT_EQ(QApplication::focusWidget(), buttonOf(cal, c.date.day()));
        uitest::screenshot(&cal, c.shot);
        cal.reject();
    }
}

TEST_F(CalendarWindow, TheWindowAndItsControls)
{
    Calendar cal(QDate(2025, 5, 14));
    showActive(&cal);
    // This is the name under which later tests look the window up with ui::findWindow.
    EXPECT_EQ(cal.objectName(), "ofrmCalendar");
    EXPECT_EQ(cal.windowTitle(), "Календарь");
    EXPECT_TRUE(cal.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(cal.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(cal.windowFlags() & Qt::WindowMinimizeButtonHint);
    auto* list = child<QComboBox>(&cal, "cboMonth");
    auto* month = child<QSpinBox>(&cal, "spnMonth");
    auto* year = child<QSpinBox>(&cal, "spnYear");
    ASSERT_TRUE(list && month && year);
    EXPECT_FALSE(list->isEditable());
    QStringList months;
    for (int i = 0; i < list->count(); ++i)
        months << list->itemText(i);
    EXPECT_EQ(months.join(','),
              "Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь");
    // The list counts months from 0 and the spinner from 1, so May is 4 in one and 5 in the other.
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(month->value(), 5);
    EXPECT_EQ(month->minimum(), 1);
    EXPECT_EQ(month->maximum(), 12);
    EXPECT_EQ(year->value(), 2025);
    EXPECT_EQ(year->minimum(), 1920);
    EXPECT_EQ(year->maximum(), 2999);
    QStringList heads;
    for (int c = 1; c <= 7; ++c)
        heads << child<QLabel>(&cal, QString("lblDay%1").arg(c))->text();
    EXPECT_EQ(heads.join(','), "Пн,Вт,Ср,Чт,Пт,Сб,Вс");
    // The weekday heads stand over their columns.
    for (int c = 1; c <= 7; ++c)
        EXPECT_NEAR(child<QLabel>(&cal, QString("lblDay%1").arg(c))->geometry().center().x(),
                    cal.dayButton(c)->geometry().center().x(), 2);
    uitest::screenshot(&cal, "calendar-may-2025");
}

TEST_F(CalendarWindow, FebruaryLengthOnTheSheet)
{
    // The calendars are never shown: constructing one is enough to fill both the sheet and the day
    // cursor. Each is destroyed at the end of its turn, before the next is built.
    for (auto [year, days] : QList<QPair<int, int>>{{2000, 29}, {2024, 29}, {2100, 28}, {2023, 28}}) {
        Calendar cal(QDate(year, 2, 1));
        EXPECT_EQ(enabledDays(cal), days) << year;
        EXPECT_EQ(cursorRows(year, 2), days) << year;
    }
}

TEST_F(CalendarWindow, HolidayColoursOnTheSheet)
{
    // Includes pairs that differ only in the weekday: 7 November is black on a Friday in 2025 and
    // red on a Saturday in 2026. 23 February and 8 March 2025 fall on a weekend and must still be
    // blue.
    struct Case
    {
        QDate date;
        QColor colour;
    } cases[] = {
        {QDate(2025, 1, 8), kBlue},   {QDate(2025, 1, 9), kBlack}, {QDate(2025, 2, 23), kBlue},
        {QDate(2025, 3, 8), kBlue},   {QDate(2025, 5, 1), kBlue},  {QDate(2025, 5, 2), kBlack},
        {QDate(2025, 5, 9), kBlue},   {QDate(2025, 6, 12), kBlue}, {QDate(2025, 11, 4), kBlue},
        {QDate(2025, 11, 7), kBlack}, {QDate(2026, 11, 7), kRed},  {QDate(2025, 4, 22), kBlack},
        {QDate(2025, 4, 26), kRed},   {QDate(2025, 4, 27), kRed},  {QDate(2025, 4, 28), kBlack},
    };
    Calendar cal(QDate(2025, 1, 1));
    for (const Case& c : cases) {
        cal.showMonth(c.date.year(), c.date.month(), 1, false);
        QToolButton* b = buttonOf(cal, c.date.day());
        // Stops the test here if the day isn't on the sheet, because textColour dereferences the
        // button.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(textColour(b), c.colour) << c.date.toString(Qt::ISODate).toStdString();
    }
    // The listed days are blue in every year, whatever weekday they fall on.
    const QList<QPair<int, int>> holidays{{1, 1}, {1, 2},  {1, 3}, {1, 4}, {1, 5}, {1, 6},  {1, 7},
                                          {1, 8}, {2, 23}, {3, 8}, {5, 1}, {5, 9}, {6, 12}, {11, 4}};
    // Eleven years are enough for each listed date to meet every weekday. 1 January, for instance,
    // runs Wednesday, Friday, Saturday, Sunday, Monday, Wednesday, Thursday, Friday, Saturday,
    // Monday, Tuesday.
    for (int year = 2020; year <= 2030; ++year)
        for (auto [m, d] : holidays) {
            cal.showMonth(year, m, 1, false);
            EXPECT_EQ(textColour(buttonOf(cal, d)), kBlue) << year << "-" << m << "-" << d;
        }
    Calendar jan(QDate(2026, 1, 1));
    showActive(&jan);
    uitest::screenshot(&jan, "calendar-jan-2026");
}

TEST_F(CalendarWindow, TheDayCursorHoldsEveryMonthShown)
{
    auto* cal = new Calendar(QDate(2024, 3, 5));
    cal->setAttribute(Qt::WA_DeleteOnClose);
    showActive(cal);
    // Kept so that it can be compared later with the alias seen after a second calendar opens,
    // which shows that the cursor is shared and not opened anew.
    engine::Alias* cursor = core::session().alias("Calendar");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursorRows(2024, 3), 31);
    // A row per day: its weekday, kind and holiday mark, found by the IMD tag.
    ASSERT_TRUE(cursor->seek(engine::Value::text("20240308"), "IMD"));
    ASSERT_TRUE(cursor->found());
    // 8 March 2024 is a Friday, hence weekday 5, but its holiday mark makes it a day off with kind
    // 2. The 9th has the same kind merely for being a Saturday, so its mark is false.
    EXPECT_EQ(cursor->field("StatusDay").toInt(), 5);
    EXPECT_EQ(cursor->field("WorkDay").toInt(), 2);
    EXPECT_TRUE(cursor->field("Holiday").toBool());
    ASSERT_TRUE(cursor->seek(engine::Value::text("20240309"), "IMD"));
    ASSERT_TRUE(cursor->found());
    EXPECT_EQ(cursor->field("StatusDay").toInt(), 6);
    EXPECT_EQ(cursor->field("WorkDay").toInt(), 2);
    EXPECT_FALSE(cursor->field("Holiday").toBool());

    // Showing another month adds its days once; showing one again adds nothing.
    cal->showMonth(2024, 4, 1, false);
    // March is already in the cursor from the constructor, so this must add nothing: 31 days of
    // March and 30 of April make the 61 below.
    cal->showMonth(2024, 3, 1, false);
    EXPECT_EQ(cursorRows(2024, 4), 30);
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Calendar").toInt(), 61);

    // A second calendar shares the cursor; it goes with the last of them.
    auto* second = new Calendar(QDate(2024, 5, 1));
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->show();
    EXPECT_EQ(core::session().alias("Calendar"), cursor);
    // The second calendar's constructor adds the 31 days of May to the same cursor: 61 + 31 = 92.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Calendar").toInt(), 92);
    second->close();
    EXPECT_NE(core::session().alias("Calendar"), nullptr);
    // The first calendar must still be able to add months after the other one has closed.
    cal->showMonth(2024, 6, 1, false);
    EXPECT_EQ(cursorRows(2024, 6), 30);
    cal->close();
    // Checked straight after close(), with no events delivered in between. WA_DeleteOnClose only
    // schedules the deletion, so the cursor has to be released by the closing itself, not left to
    // the destructor.
    EXPECT_EQ(core::session().alias("Calendar"), nullptr);
}

TEST_F(CalendarWindow, NavigationShowsTheChosenMonthFromItsFirstDay)
{
    Calendar cal(QDate(2025, 5, 14));
    showActive(&cal);
    auto* list = child<QComboBox>(&cal, "cboMonth");
    auto* month = child<QSpinBox>(&cal, "spnMonth");
    auto* year = child<QSpinBox>(&cal, "spnYear");
    ASSERT_TRUE(list && month && year);

    // The month list: Down on the closed list browses, Enter goes to the 1st.
    list->setFocus();
    // Browsing leaves the focus in the list so that further arrow keys keep working there, yet the
    // sheet already changes and its current day becomes the 1st instead of the 14th.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 6, 1));
    EXPECT_EQ(month->value(), 6);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(cal.currentDay(), buttonOf(cal, 1));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(cal, 1));

    // A choice in the drop-down list is made: the 1st takes the focus.
    list->setFocus();
    list->showPopup();
    // Index 8 is September. Emitting the signal by hand doesn't move the list's own index, so the
    // calendar has to take the month from the signal's argument.
    emit list->activated(8);
    list->hidePopup();
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 9, 1));
    EXPECT_EQ(month->value(), 9);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(cal, 1));

    // The month spinner stops at 12 and never touches the year.
    month->setFocus();
    // From September the five presses give 10, 11, 12, 12, 12. The thirteen presses down further
    // on likewise reach 1 after eleven and stay there, and neither end carries into the year.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(month, Qt::Key_Up);
    EXPECT_EQ(month->value(), 12);
    EXPECT_EQ(list->currentIndex(), 11);
    EXPECT_EQ(year->value(), 2025);
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 12, 1));
    EXPECT_EQ(QApplication::focusWidget(), month);
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(month, Qt::Key_Down);
    EXPECT_EQ(month->value(), 1);
    EXPECT_EQ(year->value(), 2025);
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 1, 1));

    // A month typed in and left is shown when the spinner is left.
    month->selectAll();
    // Typing alone must not change the sheet: it still shows January until the focus moves on. The
    // old text is selected first so that the 7 replaces the 1 instead of joining it.
    QTest::keyClicks(month, "7");
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 1, 1));
    year->setFocus();
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 7, 1));
    EXPECT_EQ(list->currentIndex(), 6);

    // The year spinner shows the list's month in its year; Enter goes to the 1st.
    QTest::keyClick(year, Qt::Key_Up);
    EXPECT_EQ(cal.shownMonth(), QDate(2026, 7, 1));
    EXPECT_EQ(list->currentIndex(), 6);
    year->selectAll();
    QTest::keyClicks(year, "2027");
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(cal.shownMonth(), QDate(2027, 7, 1));
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(cal, 1));
    EXPECT_EQ(cal.dayButton(1)->text(), "28"); // 1 July 2027 is a Thursday
    // 28, 29 and 30 June take buttons 1 to 3, which puts the 1st on button 4.
    EXPECT_EQ(buttonOf(cal, 1), cal.dayButton(4));
}

TEST_F(CalendarWindow, MouseOnTheSpinnerArrowsMovesToTheFirstDay)
{
    Calendar cal(QDate(2025, 5, 14));
    showActive(&cal);
    auto* month = child<QSpinBox>(&cal, "spnMonth");
    ASSERT_NE(month, nullptr);
    // The up arrow sits at the right end of the spinner's upper half.
    const QPoint up(month->width() - 4, 4);
    // A mouse step differs from a key step: it hands the focus to the 1st at once, while the arrow
    // keys in the navigation test leave it in the spinner.
    QTest::mouseClick(month, Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(month->value(), 6);
    EXPECT_EQ(cal.shownMonth(), QDate(2025, 6, 1));
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(cal, 1));
}

TEST_F(CalendarWindow, KeysWalkTheSheetAndChoose)
{
    // May 2025: the 1st is a Thursday (button 4), the 31st a Saturday (button 34).
    core::globals().CalendarDate = QDate(2000, 1, 1);
    auto* cal = new Calendar(QDate(2025, 5, 14));
    cal->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Calendar> guard(cal);
    showActive(cal);
    // Left and Right move by one day, Up and Down by seven, Home and End to the month's ends. A
    // move that would leave the month is ignored, not shortened: Down from 31 stays on 31, and Up
    // from 7 doesn't go to 1.
    struct Step
    {
        Qt::Key key;
        int day; // focused afterwards
    } steps[] = {
        {Qt::Key_Right, 15}, {Qt::Key_Down, 22}, {Qt::Key_Left, 21}, {Qt::Key_Up, 14},
        {Qt::Key_Up, 7},     {Qt::Key_Up, 7}, // the row above holds April: the focus stays
        {Qt::Key_Home, 1},   {Qt::Key_Left, 1},  {Qt::Key_End, 31},  {Qt::Key_Right, 31},
        {Qt::Key_Down, 31},  {Qt::Key_Left, 30}, {Qt::Key_Up, 23},
    };
    for (const Step& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        // Fatal because each step starts from the day the one before it reached; after one miss
        // the rest would mean nothing.
        ASSERT_EQ(QApplication::focusWidget(), buttonOf(*cal, s.day)) << "after key " << s.key;
    }
    uitest::screenshot(cal, "calendar-keys");
    // Enter chooses the focused day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Closing only posts the deletion, and no event loop is running here to carry it out.
    // Delivering the deferred deletes by hand is what clears the guard.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(core::globals().CalendarDate, QDate(2025, 5, 23));

    // So does Space.
    cal = new Calendar(QDate(2025, 5, 14));
    cal->setAttribute(Qt::WA_DeleteOnClose);
    showActive(cal);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(core::globals().CalendarDate, QDate(2025, 5, 13));
    // The calendar can still be asked after it has closed, because its deferred deletion has not
    // been delivered yet.
    EXPECT_FALSE(cal->isVisible());

    // Tab order: the list, the spinners, then the month's days from its 1st.
    cal = new Calendar(QDate(2025, 5, 14));
    cal->setAttribute(Qt::WA_DeleteOnClose);
    showActive(cal);
    child<QComboBox>(cal, "cboMonth")->setFocus();
    QStringList order;
    // The buttons are named by their place on the sheet, not by the day: Day4 is 1 May. Day1 to
    // Day3 show April, are disabled and so are skipped by Tab.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order.join(','), "spnMonth,spnYear,Day4,Day5");
    cal->close();
}

TEST_F(CalendarWindow, ModalFromADate)
{
    const QDate before(2001, 2, 3);
    struct Case
    {
        // The last case passes a QDate that is null but still typed as a date. It opens a modal
        // calendar on today, unlike a missing argument or an invalid QVariant, which open the
        // modeless one.
        QVariant argument;
        QDate shown;    // the month on the sheet
        int focusedDay; // the day focused at opening
        bool chooseDay; // click on the 20th, else Esc
    } cases[] = {
        {QDate(2025, 5, 14), QDate(2025, 5, 1), 14, false},
        {QDate(2025, 5, 14), QDate(2025, 5, 1), 14, true},
        {QDate(), QDate::currentDate().addDays(1 - QDate::currentDate().day()), QDate::currentDate().day(),
         false},
    };
    for (const Case& c : cases) {
        core::globals().CalendarDate = before;
        bool checked = false;
        // Has to be arranged before openForm, which returns only once the modal window has closed.
        // The fatal assertion inside leaves just this callback, so checked is what tells the test
        // that the callback ran past it.
        uitest::whenModal([&](QWidget* m) {
            auto* cal = dynamic_cast<Calendar*>(m);
            ASSERT_NE(cal, nullptr);
            checked = true;
            EXPECT_EQ(ui::findWindow("ofrmCalendar"), cal);
            EXPECT_TRUE(cal->isModal());
            EXPECT_EQ(cal->shownMonth(), c.shown);
            // The window's own focus: the platform may not have activated it yet.
            EXPECT_EQ(cal->focusWidget(), buttonOf(*cal, c.focusedDay));
            uitest::screenshot(cal, "calendar-modal");
            if (c.chooseDay)
                QTest::mouseClick(buttonOf(*cal, 20), Qt::LeftButton);
            else
                QTest::keyClick(cal->focusWidget() ? cal->focusWidget() : static_cast<QWidget*>(cal), Qt::Key_Escape);
        });
        bool ok = false;
        const QVariant result = ui::openForm("Calendar", {c.argument}, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(checked);
        // A choice is reported twice, in CalendarDate and as the form's result. Esc must leave the
        // earlier date in place and return an invalid value.
        if (c.chooseDay) {
            EXPECT_EQ(core::globals().CalendarDate, QDate(2025, 5, 20));
            EXPECT_EQ(result.toDate(), QDate(2025, 5, 20));
        } else {
            EXPECT_EQ(core::globals().CalendarDate, before);
            EXPECT_FALSE(result.isValid());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui::findWindow("ofrmCalendar"), nullptr);
        EXPECT_EQ(core::session().alias("Calendar"), nullptr);
    }
}

TEST_F(CalendarWindow, ADayOfANeighbouringMonthBeepsAndStays)
{
    core::globals().CalendarDate = QDate();
    bool checked = false;
    uitest::whenModal([&](QWidget* m) {
        auto* cal = dynamic_cast<Calendar*>(m);
        ASSERT_NE(cal, nullptr);
        // August 2027: button 1 shows 26 July, button 42 shows 5 September.
        for (int n : {1, 42}) {
            // First makes sure that the button is disabled, as the point is that a click on it is
            // still noticed and answered with a beep, one for each of the two clicks.
            ASSERT_FALSE(cal->dayButton(n)->isEnabled());
            QTest::mouseClick(cal->dayButton(n), Qt::LeftButton);
        }
        checked = true;
        // Here ui is an object, while ui:: elsewhere names the namespace. Both work side by side
        // because C++ ignores objects when it looks up a name before ::.
        EXPECT_EQ(ui.beeps, 2);
        EXPECT_TRUE(cal->isVisible());
        EXPECT_FALSE(core::globals().CalendarDate.isValid());
        cal->close(); // the close box
    });
    const QVariant result = ui::openForm("Calendar", {QDate(2027, 8, 9)});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(result.isValid());
    EXPECT_FALSE(core::globals().CalendarDate.isValid());
}

TEST_F(CalendarWindow, ModelessFromTheToolbar)
{
    QWidget main;
    main.resize(900, 700);
    main.show();
    ui::setMainWindow(&main);
    // No argument at all and a single invalid one must behave alike.
    for (const QVariantList& args : {QVariantList{}, QVariantList{QVariant()}}) {
        // The loop runs twice within one fixture, so the count has to start afresh for each
        // opening.
        refreshes = 0;
        bool ok = false;
        // A modeless opening returns at once while the window stays up, so there is no date to
        // return yet; ok is what reports success.
        EXPECT_FALSE(ui::openForm("Calendar", args, &ok).isValid());
        EXPECT_TRUE(ok);
        QWidget* w = ui::findWindow("ofrmCalendar");
        auto* cal = dynamic_cast<Calendar*>(w);
        ASSERT_NE(cal, nullptr);
        QPointer<Calendar> guard(cal);
        EXPECT_TRUE(cal->isVisible());
        EXPECT_FALSE(cal->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(cal->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(refreshes, 1);
        EXPECT_TRUE(calendarSeenAtRefresh);
        EXPECT_EQ(cal->shownMonth(), QDate::currentDate().addDays(1 - QDate::currentDate().day()));
        // Centred on the main window.
        EXPECT_LE((cal->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
        uitest::screenshot(cal, "calendar-modeless");

        // A chosen day lands in CalendarDate and the window goes, renamed, with its cursor.
        core::globals().CalendarDate = QDate();
        QTest::mouseClick(buttonOf(*cal, 1), Qt::LeftButton);
        // Reading cal after the click is possible only because its deletion is deferred.
        // shownMonth is the first of the month, the very day that was clicked.
        EXPECT_EQ(core::globals().CalendarDate, cal->shownMonth());
        EXPECT_EQ(refreshes, 2);
        EXPECT_FALSE(calendarSeenAtRefresh);
        EXPECT_EQ(ui::findWindow("ofrmCalendar"), nullptr);
        EXPECT_EQ(core::session().alias("Calendar"), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

TEST_F(CalendarWindow, ModalAtThePointerInsideTheMainWindow)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    ui::setMainWindow(&main);
    struct Case
    {
        QPoint pointer; // in the main window
        bool lowerRight;
    } cases[] = {{{40, 60}, false}, {{790, 590}, true}};
    for (const Case& c : cases) {
        QCursor::setPos(main.mapToGlobal(c.pointer));
        // Some platforms refuse to move the pointer, and then the position can't be tested, so the
        // whole test is skipped instead of failing.
        if (QCursor::pos() != main.mapToGlobal(c.pointer))
            GTEST_SKIP() << "the platform cannot move the pointer";
        QPoint at;
        QSize size;
        uitest::whenModal([&](QWidget* m) {
            // Position and size are taken while the window is open, since it is gone when openForm
            // returns. The position is turned into the main window's coordinates to match the
            // pointer cases.
            at = main.mapFromGlobal(m->pos());
            size = m->size();
            if (c.lowerRight) uitest::screenshot(m, "calendar-lower-right");
            m->close();
        });
        ui::openForm("Calendar", {QDate(2025, 5, 14)});
        // A default QSize is invalid, so this also proves that the callback ran.
        ASSERT_TRUE(size.isValid());
        // The window's real size depends on platform and fonts, so the expected corner is worked
        // out from it: flush with the right edge and 30 above the bottom, as in the placement
        // test.
        if (c.lowerRight)
            EXPECT_EQ(at, QPoint(800 - size.width(), 600 - size.height() - 30));
        else
            EXPECT_EQ(at, c.pointer);
    }
}

} // namespace

/*
 * Answers calendar questions by plain arithmetic on a fixed holiday table and on QDate, keeping no
 * state between calls. dayInfo combines the weekday with isHoliday into a day kind, dayColour
 * turns such a kind into a colour, and monthSheet lays out the dates around a month independently
 * of both.
 */
#include "ui/forms/CalendarDays.h"

#include <algorithm>
#include <array>

namespace ui::calendar {

namespace {

struct DayOfYear
{
    int month, day;
};

// Non-working public holidays (Labour Code, art. 112).
// clang-format off
constexpr std::array<DayOfYear, 14> kHolidays{{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8},
                                               {2, 23}, {3, 8}, {5, 1}, {5, 9}, {6, 12}, {11, 4}}};
// clang-format on

constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const QColor kHolidayColour(20, 10, 255);
const QColor kWorkingColour(0, 0, 0);
const QColor kWeekendColour(255, 10, 20);
const QColor kOtherColour(255, 255, 0);

} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int monthLength(int year, int month)
{
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
}

bool isHoliday(int month, int day)
{
    return std::any_of(kHolidays.begin(), kHolidays.end(),
                       [&](const DayOfYear& h) { return h.month == month && h.day == day; });
}

DayInfo dayInfo(int year, int month, int day)
{
    DayInfo d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.statusDay = QDate(year, month, day).dayOfWeek();
    d.workDay = d.statusDay <= 5 ? 1 : 2;
    d.holiday = isHoliday(month, day);
    // Comes after the weekday rule, so that a holiday from Monday to Friday still ends up as a day
    // off.
    if (d.holiday) d.workDay = 2;
    return d;
}

QColor dayColour(int workDay, bool holiday)
{
    if (holiday) return workDay == 2 ? kHolidayColour : kOtherColour;
    return workDay == 1 ? kWorkingColour : kWeekendColour;
}

QVector<SheetCell> monthSheet(int year, int month)
{
    QVector<SheetCell> cells;
    cells.reserve(kDayButtons);
    const QDate first(year, month, 1);
    // An impossible month, such as 13, gives an empty list instead of 42 cells.
    if (!first.isValid()) return cells;
    // Monday of the first row: the 1st itself when it is a Monday.
    QDate d = first.addDays(1 - first.dayOfWeek());
    // At most 6 leading days and 31 own days make 37, so 42 cells hold any month.
    for (int i = 0; i < kDayButtons; ++i, d = d.addDays(1))
        cells.append({d, d.year() == year && d.month() == month});
    return cells;
}

} // namespace ui::calendar

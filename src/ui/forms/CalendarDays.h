#pragma once
// The month sheet of the calendar as plain rules: month lengths, the public holidays, the day
// kinds and colours, and which date each of the 42 day buttons shows for a month.
#include <QColor>
#include <QDate>
#include <QVector>

namespace ui::calendar {

constexpr int kDayButtons = 42; // 6 rows of 7, the week starting on Monday
constexpr int kFirstYear = 1920;
constexpr int kLastYear = 2999;

bool isLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int monthLength(int year, int month);
// The public holidays of the Labour Code: the same day and month every year.
bool isHoliday(int month, int day);

// One day as the day cursor keeps it.
struct DayInfo
{
    int year = 0, month = 0, day = 0;
    int statusDay = 0; // weekday, 1 Monday .. 7 Sunday
    int workDay = 0;   // 1 working day, 2 day off
    bool holiday = false;
};
DayInfo dayInfo(int year, int month, int day);

// The text colour of a day: holidays blue, working days black, other days off red.
QColor dayColour(int workDay, bool holiday);

// What one day button shows: its date and whether it belongs to the month on the sheet.
struct SheetCell
{
    QDate date;
    bool ownMonth = false;
};
// The 42 buttons for a month: the end of the previous month up to the Monday before the 1st,
// the month's own days, then the start of the next month.
QVector<SheetCell> monthSheet(int year, int month);

} // namespace ui::calendar

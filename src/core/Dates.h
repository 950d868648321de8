#pragma once
// Date and month functions: dates and months in words, first and last days of months and
// years, month-folder arithmetic (names "yyyy_mm"), the month folders on disk, dates from
// their parts and ages in full years.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "engine/Value.h"

namespace core {

// Result of the first- and last-day functions. The type argument "C" asks for the text,
// any other type for the date; both are filled, `isText` tells which one was asked for.
// A month or year that cannot be read gives the empty text and the null (empty) date.
struct DayValue
{
    bool isText = true;
    QString text; // " 01 марта 2003 г."
    QDate date;
};

// Result of CountMonth: a month-folder name, or for "Count" the number of month folders.
struct MonthValue
{
    bool isNumber = false;
    QString text;
    int number = 0;
};

// A date in words, "05 марта 2003"; the empty text for a null date.
QString DateLitere(const QDate& tDate);
QString DateLitere(const QDateTime& tDate);
// A month-folder name in words, "март 2003" for "2003_03". The empty text for an empty name
// and for a name whose last two characters are not a month number 01 to 12.
QString DateLitere(const QString& tDate);

// First and last days of the month or year named by a month-folder name or given by a date;
// an empty name or a null date stands for `pcWorkDir`. The text form is a blank, the two-digit
// day, a blank, the genitive month name, a blank, the year and " г.": " 31 декабря 2003 г.".
// The year functions need only the name's first four characters to be a year.
DayValue FirstDayMonth(const QString& ltWorkDir = QString(), const QString& ltcType = QStringLiteral("C"));
DayValue FirstDayMonth(const QDate& ltWorkDir, const QString& ltcType = QStringLiteral("C"));
DayValue LastDayMonth(const QString& ltWorkDir = QString(), const QString& ltcType = QStringLiteral("C"));
DayValue LastDayMonth(const QDate& ltWorkDir, const QString& ltcType = QStringLiteral("C"));
DayValue FirstDayYear(const QString& ltWorkDir = QString(), const QString& ltcType = QStringLiteral("C"));
DayValue FirstDayYear(const QDate& ltWorkDir, const QString& ltcType = QStringLiteral("C"));
DayValue LastDayYear(const QString& ltWorkDir = QString(), const QString& ltcType = QStringLiteral("C"));
DayValue LastDayYear(const QDate& ltWorkDir, const QString& ltcType = QStringLiteral("C"));

// The month-folder name of the next and of the previous month, zero-padded ("2001_01").
// The year is read from the first four characters, the month from the last two; what is not a
// number reads as 0. So the empty text gives "0000_01" from NextMonth, a name of no folder.
// A month above 12 counts as after December, a month 0 as before January; the year never goes
// below 0000.
QString NextMonth(const QString& ltcWorkDir);
QString PredMonth(const QString& ltcWorkDir);

// The month folders "199?_??" and "20??_??" in DATE/<brief name>/ under the data root
// (folder names matched regardless of letter case). "First" and "Last" give the first and
// the last name, the 20?? names taking precedence; "Count" the number of them. Any other type,
// or no folders for "First" and "Last", gives `pcWorkDir`.
MonthValue CountMonth(const QString& ltcType);

// A date from day, month and year; the day may be the text "FIRST" or "LAST" (any letter case),
// the month a date that gives month and year (the year argument is then not used). A zero part,
// any other day text or parts that make no date (31 April) give the null (empty) date.
QDate ToDate(double ltnDay, double ltnMonth, double ltnYear);
QDate ToDate(const QString& ltnDay, double ltnMonth, double ltnYear);
QDate ToDate(double ltnDay, const QDate& ltnMonth, double ltnYear = 0);
QDate ToDate(const QString& ltnDay, const QDate& ltnMonth, double ltnYear = 0);

// The age in full years on `today` of a person born on the given date: 0 for a null date and
// never below 0. Born on 29 February, a person is a year older on 1 March of a common year.
int GetYear(const QDate& ltdBirthday, const QDate& today = QDate::currentDate());

// The value of `ltcField` in the row of the open table `ltcAlias` valid on a date: among the rows
// whose date column is on or before it (rows marked deleted only while the deleted-rows setting
// shows them), the last by date, and of one date the one stored last. No such row gives the
// empty value of the column's type; an unknown alias or column gives null.
engine::Value DateSearch(const QDate& ltdDate, const QString& ltcNameFieldDate, const QString& ltcAlias,
                         const QString& ltcField);

} // namespace core

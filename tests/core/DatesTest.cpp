/*
 * Checks the date functions, which accept a QDate or a month-folder name such as 2003_03: Russian
 * wording, first and last days, stepping to the next or previous month, counting month folders,
 * building dates from parts, and ages in years. Most tests loop over a table of cases and print
 * the failing one. Some functions fall back on pcWorkDir, and CountMonth also looks under pcPath,
 * so DatesTest resets the globals around each test and CountMonthTest adds a temporary folder tree
 * on top.
 */
#include "core/Dates.h"
#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Resets on both sides, so a working month set by one test can reach neither the next test here
// nor other tests in the same program.
class DatesTest : public ::testing::Test
{
  protected:
    void SetUp() override { globals().reset(); }
    void TearDown() override { globals().reset(); }
};

// Streams of std::ostream don't take a QString, so failure messages go through std::string.
std::string show(const QString& s)
{
    return s.toStdString();
}

} // namespace

// A full date puts the month in the genitive, марта, where a folder name alone gives the
// nominative, март. The day has two digits and the year four, so 987 becomes 0987. A time of day
// is ignored, and a null date gives empty text.
TEST_F(DatesTest, DateLitereOfDates)
{
    EXPECT_EQ(DateLitere(QDate(2003, 3, 5)), QStringLiteral("05 марта 2003"));
    EXPECT_EQ(DateLitere(QDate(2024, 12, 31)), QStringLiteral("31 декабря 2024"));
    EXPECT_EQ(DateLitere(QDate(987, 1, 1)), QStringLiteral("01 января 0987"));
    EXPECT_EQ(DateLitere(QDateTime(QDate(2003, 5, 9), QTime(23, 59))), QStringLiteral("09 мая 2003"));
    EXPECT_EQ(DateLitere(QDate()), QString());
    EXPECT_EQ(DateLitere(QDateTime()), QString());
}

// A name needs a four-digit year, an underscore and a two-digit month from 01 to 12. A trailing
// blank is tolerated, but 2003_3 is too short, and all names that don't fit give empty text
// instead of an error.
TEST_F(DatesTest, DateLitereOfMonthFolderNames)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"2003_03", "март 2003"},
        {"1999_12", "декабрь 1999"},
        {"2003_01 ", "январь 2003"},
        {"", ""},
        {"2003_00", ""},
        {"2003_13", ""},
        {"2003_3", ""},
        {"abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateLitere(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

namespace {

using ByName = DayValue (*)(const QString&, const QString&);
using ByDate = DayValue (*)(const QDate&, const QString&);

// Each function is listed twice in a row because it is overloaded: the pointer types ByName and
// ByDate pick the QString and the QDate version. A row calls just one of them, by name if name is
// set and by date otherwise.
struct EdgeCase
{
    const char* what;
    ByName byName;
    ByDate byDate;
    const char* name; // month-folder name, or nullptr to pass the date
    QDate date;
    const char* text;
    QDate expected;
};

// The expected text starts with a blank and ends with the year mark. February covers the century
// rule: 2000 is divisible by 400 and has 29 days, 1900 is not and has 28. The year functions read
// only the year, so LastDayYear accepts 2003_13 while FirstDayMonth gives nothing for it. The year
// is written without leading zeros, 0987 as 987, unlike in DateLitere.
const EdgeCase kEdgeCases[] = {
    {"last of Feb 2000", LastDayMonth, LastDayMonth, nullptr, QDate(2000, 2, 10), " 29 февраля 2000 г.",
     QDate(2000, 2, 29)},
    {"last of Feb 2003", LastDayMonth, LastDayMonth, nullptr, QDate(2003, 2, 1), " 28 февраля 2003 г.",
     QDate(2003, 2, 28)},
    {"last of Feb 1900",
     LastDayMonth,
     LastDayMonth,
     "1900_02",
     {},
     " 28 февраля 1900 г.",
     QDate(1900, 2, 28)},
    {"last of 2003_12",
     LastDayMonth,
     LastDayMonth,
     "2003_12",
     {},
     " 31 декабря 2003 г.",
     QDate(2003, 12, 31)},
    {"last of April", LastDayMonth, LastDayMonth, "2004_04", {}, " 30 апреля 2004 г.", QDate(2004, 4, 30)},
    {"first of 2003_03", FirstDayMonth, FirstDayMonth, "2003_03", {}, " 01 марта 2003 г.", QDate(2003, 3, 1)},
    {"first of a date", FirstDayMonth, FirstDayMonth, nullptr, QDate(2010, 7, 19), " 01 июля 2010 г.",
     QDate(2010, 7, 1)},
    {"first of year", FirstDayYear, FirstDayYear, "2003_05", {}, " 01 января 2003 г.", QDate(2003, 1, 1)},
    {"last of year", LastDayYear, LastDayYear, nullptr, QDate(2003, 5, 6), " 31 декабря 2003 г.",
     QDate(2003, 12, 31)},
    {"year of a name without month",
     LastDayYear,
     LastDayYear,
     "2003_13",
     {},
     " 31 декабря 2003 г.",
     QDate(2003, 12, 31)},
    {"year without leading zeros",
     FirstDayMonth,
     FirstDayMonth,
     "0987_06",
     {},
     " 01 июня 987 г.",
     QDate(987, 6, 1)},
    {"month 13", FirstDayMonth, FirstDayMonth, "2003_13", {}, "", QDate()},
    {"month 00", LastDayMonth, LastDayMonth, "2003_00", {}, "", QDate()},
    {"year 0000", FirstDayYear, FirstDayYear, "0000_01", {}, "", QDate()},
    {"not a name", LastDayMonth, LastDayMonth, "март", {}, "", QDate()},
};

} // namespace

// Each case runs with both types and expects the same text and date each time: DayValue carries
// both, and the type only decides isText. A caller can therefore read either member, whichever
// type it asked for.
TEST_F(DatesTest, FirstAndLastDaysAsTextAndDate)
{
    for (const auto& c : kEdgeCases) {
        for (const char* type : {"C", "D"}) {
            const QString t = QString::fromLatin1(type);
            const DayValue v = c.name ? c.byName(QString::fromUtf8(c.name), t) : c.byDate(c.date, t);
            EXPECT_EQ(v.isText, t == QLatin1String("C")) << c.what;
            EXPECT_EQ(v.text, QString::fromUtf8(c.text)) << c.what << " " << show(v.text);
            EXPECT_EQ(v.date, c.expected) << c.what;
        }
    }
}

// A blank after the C is ignored, but letter case and further letters count, so "c" and "CC" both
// give the date form.
TEST_F(DatesTest, TheTypeIsComparedExactly)
{
    EXPECT_TRUE(FirstDayMonth(QStringLiteral("2003_03")).isText); // "C" is the default
    EXPECT_TRUE(FirstDayMonth(QStringLiteral("2003_03"), QStringLiteral("C ")).isText);
    EXPECT_FALSE(FirstDayMonth(QStringLiteral("2003_03"), QStringLiteral("c")).isText);
    EXPECT_FALSE(FirstDayMonth(QStringLiteral("2003_03"), QStringLiteral("CC")).isText);
    EXPECT_TRUE(FirstDayMonth(QStringLiteral("2003_03")).text.startsWith(QStringLiteral(" 01 ")));
}

// A null date and a null string both fall back on pcWorkDir, here a leap-year February so that the
// 29 shows where the month came from. An argument that names a month wins over it.
TEST_F(DatesTest, EmptyArgumentTakesTheWorkingMonth)
{
    globals().pcWorkDir = QStringLiteral("2000_02");
    EXPECT_EQ(LastDayMonth().text, QStringLiteral(" 29 февраля 2000 г."));
    EXPECT_EQ(LastDayMonth(QDate(), QStringLiteral("D")).date, QDate(2000, 2, 29));
    EXPECT_EQ(FirstDayYear(QString(), QStringLiteral("D")).date, QDate(2000, 1, 1));
    EXPECT_EQ(LastDayMonth(QStringLiteral("2003_04"), QStringLiteral("D")).date, QDate(2003, 4, 30));
}

// With nothing to fall back on, both members stay empty for either type.
TEST_F(DatesTest, EmptyArgumentWithoutWorkingMonthGivesEmptyResults)
{
    globals().pcWorkDir.clear();
    using Fn = DayValue (*)(const QString&, const QString&);
    // The casts are needed because the functions are overloaded; they choose the version that
    // takes a name.
    for (Fn fn : {Fn(FirstDayMonth), Fn(LastDayMonth), Fn(FirstDayYear), Fn(LastDayYear)}) {
        for (const char* type : {"C", "D"}) {
            const DayValue v = fn(QString(), QString::fromLatin1(type));
            EXPECT_TRUE(v.text.isEmpty());
            EXPECT_TRUE(v.date.isNull());
        }
    }
    EXPECT_TRUE(FirstDayMonth(QDate(), QStringLiteral("D")).date.isNull());
}

// The names outside the calendar pin down the stepping rule. Month 13 steps forward to January of
// the next year and back to 12; month 00 steps forward to 01 and back to December of the year
// before. An empty name behaves as year 0, month 0: forward gives 0000_01, and back gives 0000_12,
// as the year can't drop further.
TEST_F(DatesTest, NextAndPredMonth)
{
    struct Case
    {
        const char* name;
        const char* next;
        const char* pred;
    };
    const Case cases[] = {
        {"2000_12", "2001_01", "2000_11"},  {"2001_01", "2001_02", "2000_12"},
        {"2003_06", "2003_07", "2003_05"},  {"0999_12", "1000_01", "0999_11"},
        {"2003_06 ", "2003_07", "2003_05"}, // padded with blanks
        {"", "0000_01", "0000_12"},         // names no folder
        {"2003_13", "2004_01", "2003_12"},  {"2003_00", "2003_01", "2002_12"},
        {"0000_01", "0000_02", "0000_12"}, // the year never goes below 0000
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextMonth(QString::fromLatin1(c.name)), QString::fromLatin1(c.next)) << c.name;
        EXPECT_EQ(PredMonth(QString::fromLatin1(c.name)), QString::fromLatin1(c.pred)) << c.name;
    }
}

// Holds for valid months only: 2003_13 goes forward to 2004_01 and back to 2003_12, not to itself.
// Months 1 and 12 take the round trip across a year boundary.
TEST_F(DatesTest, NextAndPredMonthAreInverseOverValidMonths)
{
    for (int year : {1999, 2000, 2024}) {
        for (int month = 1; month <= 12; ++month) {
            const QString name = QStringLiteral("%1_%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(PredMonth(NextMonth(name)), name);
            EXPECT_EQ(NextMonth(PredMonth(name)), name);
        }
    }
}

namespace {

// No test creates a folder 2005_05, so when that month comes back it must be the fallback to
// pcWorkDir and not a folder found on disk.
class CountMonthTest : public DatesTest
{
  protected:
    QTemporaryDir root;

    // Makes DATE/<brief> folders (names as given) with the given month folders inside.
    void makeFolders(const QString& dateName, const QString& briefName, const QStringList& months)
    {
        QDir dir(root.path());
        // Made even when months is empty, which gives NoFolders an existing but empty folder, as
        // opposed to no DATE folder at all.
        ASSERT_TRUE(dir.mkpath(dateName + QLatin1Char('/') + briefName));
        for (const QString& m : months)
            ASSERT_TRUE(dir.mkpath(dateName + QLatin1Char('/') + briefName + QLatin1Char('/') + m));
    }

    void SetUp() override
    {
        // Must come first: it resets the globals and would wipe the path and working month set
        // below.
        DatesTest::SetUp();
        ASSERT_TRUE(root.isValid());
        globals().pcPath = root.path() + QLatin1Char('/');
        globals().pcWorkDir = QStringLiteral("2005_05");
    }
};

} // namespace

// First and Last look at the 20xx folders alone as soon as there is one, so 1999_12 is not the
// first month here. Count still includes both.
TEST_F(CountMonthTest, TwentiesTakePrecedence)
{
    makeFolders(QStringLiteral("DATE"), QStringLiteral("Quorvel"),
                {QStringLiteral("1999_12"), QStringLiteral("2000_01")});
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("2000_01"));
    EXPECT_EQ(CountMonth(QStringLiteral("Last")).text, QStringLiteral("2000_01"));
    const MonthValue count = CountMonth(QStringLiteral("Count"));
    EXPECT_TRUE(count.isNumber);
    EXPECT_EQ(count.number, 2);
}

TEST_F(CountMonthTest, NoFolders)
{
    makeFolders(QStringLiteral("DATE"), QStringLiteral("Quorvel"), {});
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("2005_05"));
    EXPECT_EQ(CountMonth(QStringLiteral("Last")).text, QStringLiteral("2005_05"));
    EXPECT_EQ(CountMonth(QStringLiteral("Count")).number, 0);
}

// A missing folder is treated like an empty one: the working month and 0.
TEST_F(CountMonthTest, NoDataFolderAtAll)
{
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("2005_05"));
    EXPECT_EQ(CountMonth(QStringLiteral("Count")).number, 0);
}

// The folders are created out of order, so the result has to come from comparing names: 1998_05 is
// lowest and 1999_12 highest.
TEST_F(CountMonthTest, NinetiesOnlyWhenNoTwenties)
{
    makeFolders(QStringLiteral("DATE"), QStringLiteral("Quorvel"),
                {QStringLiteral("1999_12"), QStringLiteral("1998_05"), QStringLiteral("1999_01")});
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("1998_05"));
    EXPECT_EQ(CountMonth(QStringLiteral("Last")).text, QStringLiteral("1999_12"));
    EXPECT_EQ(CountMonth(QStringLiteral("Count")).number, 3);
}

// Just 2003_02 and 2010_11 qualify. The rest fail by an extra digit, a year outside 199x and 20xx,
// a hyphen in place of the underscore, or not being a month at all.
TEST_F(CountMonthTest, OnlyMatchingFoldersCount)
{
    makeFolders(QStringLiteral("DATE"), QStringLiteral("Quorvel"),
                {QStringLiteral("2003_02"), QStringLiteral("2010_11"), QStringLiteral("2003_011"),
                 QStringLiteral("1989_01"), QStringLiteral("2103_01"), QStringLiteral("2003-01"),
                 QStringLiteral("Public")});
    // By its name this would be the earliest month, so First would give 2001_01 if files were
    // counted too.
    QFile file(root.path() + QStringLiteral("/DATE/Quorvel/2001_01"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file, not a month folder
    file.close();
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("2003_02"));
    EXPECT_EQ(CountMonth(QStringLiteral("Last")).text, QStringLiteral("2010_11"));
    EXPECT_EQ(CountMonth(QStringLiteral("Count")).number, 2);
}

// The lookup has to match date and QUORVEL without regard to case, also where the file system
// itself tells cases apart, and accept a backslash at the end of pcPath.
TEST_F(CountMonthTest, FolderNamesMatchRegardlessOfCaseAndRootSeparator)
{
    makeFolders(QStringLiteral("date"), QStringLiteral("QUORVEL"),
                {QStringLiteral("2004_03"), QStringLiteral("2004_01")});
    globals().pcPath = root.path() + QLatin1Char('\\');
    EXPECT_EQ(CountMonth(QStringLiteral("First")).text, QStringLiteral("2004_01"));
    EXPECT_EQ(CountMonth(QStringLiteral("Last")).text, QStringLiteral("2004_03"));
}

// The type is case-sensitive: "first" is not First. Unknown types give the working month as text,
// even "count", and even though a folder 2004_01 exists.
TEST_F(CountMonthTest, OtherTypesGiveTheWorkingMonth)
{
    makeFolders(QStringLiteral("DATE"), QStringLiteral("Quorvel"), {QStringLiteral("2004_01")});
    for (const char* type : {"first", "LAST", "count", "", "Next"}) {
        const MonthValue v = CountMonth(QString::fromLatin1(type));
        EXPECT_FALSE(v.isNumber) << type;
        EXPECT_EQ(v.text, QStringLiteral("2005_05")) << type;
    }
}

// A part out of range gives a null date and is never carried over, so 31 April does not turn into
// 1 May. A zero in any place has the same result, and so does a year of five digits.
TEST_F(DatesTest, ToDateFromNumbers)
{
    struct Case
    {
        double day, month, year;
        QDate expected;
    };
    const Case cases[] = {
        {31, 12, 2003, QDate(2003, 12, 31)},
        {29, 2, 2000, QDate(2000, 2, 29)},
        {1, 1, 987, QDate(987, 1, 1)}, // a year below 1000 is a year of the first millennium
        {0, 12, 2003, QDate()},
        {31, 0, 2003, QDate()},
        {31, 12, 0, QDate()},
        {31, 4, 2003, QDate()}, // no such day
        {29, 2, 2003, QDate()},
        {1, 13, 2003, QDate()},
        {-1, 1, 2003, QDate()},
        {1, 1, 10000, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToDate(c.day, c.month, c.year), c.expected) << c.day << "." << c.month << "." << c.year;
}

// FIRST and LAST are accepted in any letter case and with blanks around them, with the month taken
// from a date or from two numbers. Other text gives a null date, even "15", which could be read as
// a day.
TEST_F(DatesTest, ToDateFirstAndLast)
{
    EXPECT_EQ(ToDate(QStringLiteral("LAST"), QDate(2000, 2, 10)), QDate(2000, 2, 29));
    EXPECT_EQ(ToDate(QStringLiteral(" last "), QDate(2003, 2, 10)), QDate(2003, 2, 28));
    EXPECT_EQ(ToDate(QStringLiteral("First"), QDate(2003, 2, 10)), QDate(2003, 2, 1));
    EXPECT_EQ(ToDate(QStringLiteral("LAST"), 4, 2004), QDate(2004, 4, 30));
    EXPECT_EQ(ToDate(QStringLiteral("FIRST"), 12, 2004), QDate(2004, 12, 1));
    EXPECT_EQ(ToDate(QStringLiteral("LAST"), 0, 2004), QDate());
    EXPECT_EQ(ToDate(QStringLiteral("middle"), 4, 2004), QDate());
    EXPECT_EQ(ToDate(QStringLiteral("15"), 4, 2004), QDate());
    EXPECT_EQ(ToDate(QStringLiteral("LAST"), QDate()), QDate());
}

// The date supplies month and year, and its own day is ignored, as is the year passed after it:
// day 15 with 30 June 2003 and 1990 gives 15 June 2003.
TEST_F(DatesTest, ToDateWithADateTakesItsMonthAndYear)
{
    EXPECT_EQ(ToDate(15, QDate(2003, 6, 30), 1990), QDate(2003, 6, 15));
    EXPECT_EQ(ToDate(31, QDate(2003, 6, 1)), QDate()); // 31 June
    EXPECT_EQ(ToDate(0, QDate(2003, 6, 1)), QDate());
}

// The age goes up on the birthday itself, so someone born on 16 June 2010 is still 13 on 15 June
// 2024. A birthday on 29 February counts from 1 March in other years: 14 on 28 February 2023 and
// 15 the day after. A null or future birthday gives 0, never a negative age.
TEST_F(DatesTest, GetYear)
{
    const QDate today(2024, 6, 15);
    struct Case
    {
        QDate birthday;
        QDate today;
        int expected;
    };
    const Case cases[] = {
        {QDate(2010, 6, 16), today, 13}, // birthday later this year
        {QDate(2010, 6, 15), today, 14}, // birthday today
        {QDate(2010, 6, 14), today, 14},
        {QDate(2010, 12, 31), today, 13},
        {QDate(2024, 6, 16), today, 0}, // in the future
        {QDate(2030, 1, 1), today, 0},
        {QDate(), today, 0},
        {QDate(2008, 2, 29), QDate(2023, 2, 28), 14},
        {QDate(2008, 2, 29), QDate(2023, 3, 1), 15},
        {QDate(2008, 2, 29), QDate(2024, 2, 29), 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetYear(c.birthday, c.today), c.expected)
            << show(c.birthday.toString(Qt::ISODate)) << " on " << show(c.today.toString(Qt::ISODate));
}

TEST_F(DatesTest, GetYearDefaultsToToday)
{
    // Also holds on 29 February: addYears(-10) then gives 28 February, a birthday already past, so
    // the age is still 10.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(GetYear(today.addYears(-10)), 10);
}

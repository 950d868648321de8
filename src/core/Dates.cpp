/*
 * Turns month-folder names and dates into first and last days, neighbouring month names, dates
 * built from parts, ages and Russian wording. The first/last-day functions reduce their argument
 * to a YearMonth, let edgeDay pick the day and let dayValue fill both result forms. The month
 * arithmetic reads names through its own, laxer reader, and the ToDate overloads meet in makeDate.
 * Input that cannot be read travels as 0 or a null date and ends as an empty result rather than an
 * error. Month names and the defaults for folder and data root come from globals(), so those must
 * be set first.
 */
#include "core/Dates.h"

#include "core/Globals.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace core {
namespace {

// Text equality of the program's environment: exact, trailing blanks aside.
bool sameText(const QString& a, const QString& b)
{
    // The views point into the caller's strings, so nothing is copied. "C  " equals "C", while "
    // C" and "c" do not.
    auto cut = [](const QString& s) {
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        return QStringView(s).left(n);
    };
    return cut(a) == cut(b);
}

// The number at the start of a text, leading blanks skipped; 0 when it holds no digits.
int leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    int value = 0;
    // The bound on `value` stops the loop at six significant digits, 999999 at most, so a long run
    // of digits cannot overflow int.
    for (; i < text.size() && text.at(i).isDigit() && value < 100000; ++i)
        value = value * 10 + text.at(i).digitValue();
    return value;
}

// The month number 1 to 12 in the last two characters of a month-folder name, or 0.
int folderMonth(const QString& name)
{
    // Both characters must be digits and the number in range: "2003_03" gives 3, "2003_13" and
    // "2003_3" give 0.
    if (name.size() < 2) return 0;
    const QStringView tail = QStringView(name).right(2);
    if (!tail.at(0).isDigit() || !tail.at(1).isDigit()) return 0;
    const int month = tail.at(0).digitValue() * 10 + tail.at(1).digitValue();
    return month >= 1 && month <= 12 ? month : 0;
}

int folderYear(const QString& name)
{
    return leadingNumber(QStringView(name).left(4));
}

QString monthFolderName(int year, int month)
{
    // The zero padding keeps names at a fixed width, which lets CountMonth sort them as text: 2003
    // and 3 give "2003_03".
    return QStringLiteral("%1_%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Year and month of a first/last-day argument; a month of 0 marks a name without a month.
struct YearMonth
{
    int year = 0;
    int month = 0;
};

YearMonth fromFolder(const QString& ltWorkDir)
{
    QString name = ltWorkDir.trimmed();
    // A blank name falls back to the current month folder. If that is empty as well, year and
    // month stay 0 and edgeDay returns the null date.
    if (name.isEmpty()) name = globals().pcWorkDir.trimmed();
    return {folderYear(name), folderMonth(name)};
}

YearMonth fromDate(const QDate& date)
{
    // A null date takes the same path as an empty name and so also ends at `pcWorkDir`.
    if (!date.isValid()) return fromFolder(QString());
    return {date.year(), date.month()};
}

DayValue dayValue(const QString& ltcType, const QDate& day)
{
    DayValue result;
    // Set before the validity test, so the caller learns which form was asked for even when both
    // come back empty.
    result.isText = sameText(ltcType, QStringLiteral("C"));
    if (!day.isValid()) return result;
    result.date = day;
    result.text = QStringLiteral(" %1 %2 %3 г.")
                      .arg(day.day(), 2, 10, QLatin1Char('0'))
                      .arg(globals().Mes_R.at(day.month() - 1))
                      .arg(day.year());
    return result;
}

enum class Edge { FirstOfMonth, LastOfMonth, FirstOfYear, LastOfYear };

DayValue edgeDay(YearMonth ym, Edge edge, const QString& ltcType)
{
    QDate day;
    // Year 0 is what an unreadable name yields, so it leaves `day` null for every edge.
    if (ym.year >= 1) {
        switch (edge) {
        case Edge::FirstOfMonth:
            if (ym.month) day = QDate(ym.year, ym.month, 1);
            break;
        case Edge::LastOfMonth:
            if (ym.month) {
                const QDate first(ym.year, ym.month, 1);
                // The length is taken from the first of the month, so leap years come out right:
                // "2004_02" gives 29 February.
                day = QDate(ym.year, ym.month, first.daysInMonth());
            }
            break;
        // The year edges do not look at the month, so a name with an unreadable tail still works:
        // "2003_xx" gives 1 January 2003.
        case Edge::FirstOfYear:
            day = QDate(ym.year, 1, 1);
            break;
        case Edge::LastOfYear:
            day = QDate(ym.year, 12, 31);
            break;
        }
    }
    return dayValue(ltcType, day);
}

// Year and month read as numbers from a month-folder name, for the month arithmetic.
YearMonth readForArithmetic(const QString& ltcWorkDir)
{
    const QString name = ltcWorkDir.trimmed();
    return {folderYear(name), name.size() >= 2 ? leadingNumber(QStringView(name).right(2)) : 0};
}

// The sub-folder of `dir` with the given name, matched regardless of letter case.
bool enterFolder(QDir& dir, const QString& name)
{
    // A failed cd leaves `dir` where it was, so the scan below still lists the parent folder. The
    // scan matters on file systems that tell letter case apart.
    if (dir.cd(name)) return true;
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.cd(entry);
    }
    return false;
}

// The data root as a folder; the root may end in either separator, an empty root is the
// current folder.
QDir dataRoot()
{
    QString root = globals().pcPath;
    // QDir works with forward slashes on every platform, so a root written with backslashes is
    // converted first.
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return root.isEmpty() ? QDir::current() : QDir(root);
}

QDate makeDate(int day, int month, int year, bool lastDay)
{
    // Also catches the -1 that textDay returns for an unknown word.
    if (day <= 0 || month <= 0 || year <= 0) return {};
    if (month > 12 || year > 9999) return {};
    const QDate first(year, month, 1);
    // The `day` value is not used here, but it must still be positive to get past the first test;
    // textDay returns 1 for "LAST" for that reason.
    if (lastDay) return QDate(year, month, first.daysInMonth());
    return QDate(year, month, day); // null when the parts make no date (31 April)
}

// Whole part of a numeric argument, clamped into int; 0 for values that are not numbers.
int wholePart(double value)
{
    // Converting NaN, an infinity or a value beyond int to int is undefined in C++, so these are
    // dealt with before the cast. Fractions are cut towards zero: 2.9 gives 2.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1.0e9, 1.0e9));
}

// Day argument given as text: "FIRST" or "LAST"; -1 for any other text.
int textDay(const QString& ltnDay, bool& lastDay)
{
    const QString day = ltnDay.trimmed();
    lastDay = day.compare(QLatin1String("LAST"), Qt::CaseInsensitive) == 0;
    if (lastDay || day.compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0) return 1;
    return -1;
}

} // namespace

QString DateLitere(const QDate& tDate)
{
    if (!tDate.isValid()) return {};
    return QStringLiteral("%1 %2 %3")
        .arg(tDate.day(), 2, 10, QLatin1Char('0'))
        .arg(globals().Mes_R.at(tDate.month() - 1))
        .arg(tDate.year(), 4, 10, QLatin1Char('0'));
}

QString DateLitere(const QDateTime& tDate)
{
    return tDate.isValid() ? DateLitere(tDate.date()) : QString();
}

QString DateLitere(const QString& tDate)
{
    const QString name = tDate.trimmed();
    const int month = folderMonth(name);
    if (month == 0) return {};
    // Takes the nominative month name, since no day precedes it. The year is copied as text and is
    // not checked to be a number.
    return globals().Mes.at(month - 1) + QLatin1Char(' ') + name.left(4);
}

// This and the seven functions after it differ only in the reader, fromFolder or fromDate, and in
// the edge they pass; rules for all of them belong in edgeDay or dayValue.
DayValue FirstDayMonth(const QString& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromFolder(ltWorkDir), Edge::FirstOfMonth, ltcType);
}
DayValue FirstDayMonth(const QDate& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromDate(ltWorkDir), Edge::FirstOfMonth, ltcType);
}
DayValue LastDayMonth(const QString& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromFolder(ltWorkDir), Edge::LastOfMonth, ltcType);
}
DayValue LastDayMonth(const QDate& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromDate(ltWorkDir), Edge::LastOfMonth, ltcType);
}
DayValue FirstDayYear(const QString& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromFolder(ltWorkDir), Edge::FirstOfYear, ltcType);
}
DayValue FirstDayYear(const QDate& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromDate(ltWorkDir), Edge::FirstOfYear, ltcType);
}
DayValue LastDayYear(const QString& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromFolder(ltWorkDir), Edge::LastOfYear, ltcType);
}
DayValue LastDayYear(const QDate& ltWorkDir, const QString& ltcType)
{
    return edgeDay(fromDate(ltWorkDir), Edge::LastOfYear, ltcType);
}

QString NextMonth(const QString& ltcWorkDir)
{
    const YearMonth ym = readForArithmetic(ltcWorkDir);
    // Covers 12 and everything above it: "2003_12" and "2003_15" both give "2004_01".
    if (ym.month >= 12) return monthFolderName(ym.year + 1, 1);
    return monthFolderName(ym.year, ym.month + 1);
}

QString PredMonth(const QString& ltcWorkDir)
{
    const YearMonth ym = readForArithmetic(ltcWorkDir);
    // Tested before the ordinary step back, so "2003_15" gives "2003_12" in the same year.
    if (ym.month > 12) return monthFolderName(ym.year, 12);
    // Month 0 and month 1 both lead to December of the year before, with the year held at 0:
    // "0000_01" gives "0000_12".
    if (ym.month <= 1) return monthFolderName(std::max(ym.year - 1, 0), 12);
    return monthFolderName(ym.year, ym.month - 1);
}

MonthValue CountMonth(const QString& ltcType)
{
    const auto& g = globals();
    MonthValue result;
    // Preset as the fallback, so an unknown type or a search without folders returns it unchanged.
    result.text = g.pcWorkDir;

    const bool wantCount = sameText(ltcType, QStringLiteral("Count"));
    const bool wantFirst = sameText(ltcType, QStringLiteral("First"));
    const bool wantLast = sameText(ltcType, QStringLiteral("Last"));
    if (!wantCount && !wantFirst && !wantLast) return result;

    QStringList old;    // 199?_??
    QStringList recent; // 20??_??
    QDir dir = dataRoot();
    // Each step moves `dir` one level down. If either folder is missing, both lists stay empty and
    // "Count" gives 0.
    if (enterFolder(dir, QStringLiteral("DATE")) && enterFolder(dir, g.pcBriefName)) {
        // The dots stand for any character, so the month part need not be digits; the anchors fix
        // the length at seven.
        static const QRegularExpression kOld(QStringLiteral("^199._..$"));
        static const QRegularExpression kNew(QStringLiteral("^20.._..$"));
        const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : entries) {
            if (kOld.match(entry).hasMatch())
                old << entry;
            else if (kNew.match(entry).hasMatch())
                recent << entry;
        }
        // With fixed-width names text order is also date order: "2003_09" comes before "2003_10".
        std::sort(old.begin(), old.end());
        std::sort(recent.begin(), recent.end());
    }

    if (wantCount) {
        result.isNumber = true;
        result.number = static_cast<int>(old.size() + recent.size());
        result.text.clear();
        return result;
    }
    const QStringList& names = recent.isEmpty() ? old : recent;
    if (!names.isEmpty()) result.text = wantFirst ? names.first() : names.last();
    return result;
}

QDate ToDate(double ltnDay, double ltnMonth, double ltnYear)
{
    return makeDate(wholePart(ltnDay), wholePart(ltnMonth), wholePart(ltnYear), false);
}

QDate ToDate(const QString& ltnDay, double ltnMonth, double ltnYear)
{
    bool lastDay = false;
    const int day = textDay(ltnDay, lastDay);
    return makeDate(day, wholePart(ltnMonth), wholePart(ltnYear), lastDay);
}

// The third argument is unnamed because the year comes from the date. Day 31 with a date in April
// gives the null date.
QDate ToDate(double ltnDay, const QDate& ltnMonth, double)
{
    if (!ltnMonth.isValid()) return {};
    return makeDate(wholePart(ltnDay), ltnMonth.month(), ltnMonth.year(), false);
}

QDate ToDate(const QString& ltnDay, const QDate& ltnMonth, double)
{
    if (!ltnMonth.isValid()) return {};
    bool lastDay = false;
    const int day = textDay(ltnDay, lastDay);
    // With "LAST" and any date in April 2003 this gives 30 April 2003.
    return makeDate(day, ltnMonth.month(), ltnMonth.year(), lastDay);
}

int GetYear(const QDate& ltdBirthday, const QDate& today)
{
    if (!ltdBirthday.isValid() || !today.isValid()) return 0;
    int age = today.year() - ltdBirthday.year();
    // Month and day are joined into one number to compare them together. Born 15 May 1980, on 14
    // May 2003: 515 > 514, so 23 drops to 22.
    if (ltdBirthday.month() * 100 + ltdBirthday.day() > today.month() * 100 + today.day()) --age;
    // A birthday later than `today` would give a negative age.
    return std::max(age, 0);
}

} // namespace core

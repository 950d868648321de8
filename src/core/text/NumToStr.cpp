/*
 * Spells an amount of money in Russian words. NumToStr drops the sign, rounds to kopecks and
 * splits the total; wholeInWords then builds the rouble text from the lowest three digits upwards,
 * with groupWords spelling each group. formFor picks the ending of every counted word, scale words
 * included. The word tables are indexed directly by digits, so the helpers need non-negative
 * numbers, and groupWords a group below 1000.
 */
#include "core/text/NumToStr.h"

#include "core/Proc.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace core {
namespace {

// Word lists: index = value.
const std::array<QString, 20> kUnits = {
    QString(),
    QStringLiteral("один"),
    QStringLiteral("два"),
    QStringLiteral("три"),
    QStringLiteral("четыре"),
    QStringLiteral("пять"),
    QStringLiteral("шесть"),
    QStringLiteral("семь"),
    QStringLiteral("восемь"),
    QStringLiteral("девять"),
    QStringLiteral("десять"),
    QStringLiteral("одиннадцать"),
    QStringLiteral("двенадцать"),
    QStringLiteral("тринадцать"),
    QStringLiteral("четырнадцать"),
    QStringLiteral("пятнадцать"),
    QStringLiteral("шестнадцать"),
    QStringLiteral("семнадцать"),
    QStringLiteral("восемнадцать"),
    QStringLiteral("девятнадцать"),
};
const std::array<QString, 3> kUnitsFeminine = {QString(), QStringLiteral("одна"), QStringLiteral("две")};
// Indexes 0 and 1 stay empty because numbers below twenty come whole from kUnits.
const std::array<QString, 10> kTens = {
    QString(),
    QString(),
    QStringLiteral("двадцать"),
    QStringLiteral("тридцать"),
    QStringLiteral("сорок"),
    QStringLiteral("пятьдесят"),
    QStringLiteral("шестьдесят"),
    QStringLiteral("семьдесят"),
    QStringLiteral("восемьдесят"),
    QStringLiteral("девяносто"),
};
const std::array<QString, 10> kHundreds = {
    QString(),
    QStringLiteral("сто"),
    QStringLiteral("двести"),
    QStringLiteral("триста"),
    QStringLiteral("четыреста"),
    QStringLiteral("пятьсот"),
    QStringLiteral("шестьсот"),
    QStringLiteral("семьсот"),
    QStringLiteral("восемьсот"),
    QStringLiteral("девятьсот"),
};

// The one, few and many forms of a counted word.
using Forms = std::array<QString, 3>;
const Forms kRouble = {QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей")};
const Forms kThousand = {QStringLiteral("тысяча"), QStringLiteral("тысячи"), QStringLiteral("тысяч")};
const Forms kMillion = {QStringLiteral("миллион"), QStringLiteral("миллиона"), QStringLiteral("миллионов")};
const Forms kBillion = {QStringLiteral("миллиард"), QStringLiteral("миллиарда"),
                        QStringLiteral("миллиардов")};
const Forms kKopeck = {QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")};

// The form of a word counted by a number, from its last two digits.
const QString& formFor(const Forms& forms, long long number)
{
    // Two digits are needed because 11 to 14 take the "many" form despite their last digit: 112
    // leaves 12, "рублей", while 121 leaves 21 and then 1, "рубль". Zero also takes "many".
    const long long n = number % 100;
    if (n >= 5 && n <= 20) return forms[2];
    switch (n % 10) {
    case 1:
        return forms[0];
    case 2:
    case 3:
    case 4:
        return forms[1];
    default:
        return forms[2];
    }
}

// A group of three digits in words; the thousands take the feminine "одна", "две".
QString groupWords(int group, bool feminine)
{
    QStringList words;
    if (group >= 100) words << kHundreds[group / 100];
    const int rest = group % 100;
    // Only one and two differ by gender, so larger units come from kUnits even for thousands.
    auto unit = [&](int u) { return feminine && u <= 2 ? kUnitsFeminine[u] : kUnits[u]; };
    if (rest >= 1 && rest < 20) {
        words << unit(rest);
    } else if (rest >= 20) {
        words << kTens[rest / 10];
        if (rest % 10 != 0) words << unit(rest % 10);
    }
    return words.join(QChar(u' '));
}

QString wholeInWords(long long whole)
{
    // Zero needs its own word, since groupWords gives an empty text for it.
    if (whole == 0) return QStringLiteral("Ноль");
    const int units = static_cast<int>(whole % 1000);
    QString text = groupWords(units, false);
    struct Scale
    {
        long long divisor;
        const Forms* forms;
        bool feminine;
    };
    const Scale scales[] = {
        {1000LL, &kThousand, true}, {1000000LL, &kMillion, false}, {1000000000LL, &kBillion, false}};
    for (const Scale& scale : scales) {
        const int group = static_cast<int>(whole / scale.divisor % 1000);
        // An empty group must not leave its scale word behind: 1 000 005 has no "тысяч".
        if (group == 0) continue;
        // This blank and the one after the scale word make the double blank between groups. For
        // exactly 1000 nothing follows, but the single trailing blank stays and NumToStr adds
        // another before "рублей".
        if (!text.isEmpty()) text.prepend(QChar(u' '));
        text.prepend(groupWords(group, scale.feminine) + QChar(u' ') + formFor(*scale.forms, group) +
                     QChar(u' '));
    }
    return MaxSymbol(text.left(1)) + text.mid(1);
}

} // namespace

QString NumToStr(double num, bool tlKopeek, bool tlNoRubl)
{
    if (!std::isfinite(num)) return QString();
    constexpr long long kWholeLimit = 1000000000000LL; // digits above the billions are dropped
    const double amount = std::fabs(num);
    long long whole = 0;
    long long kopecks = 0;
    // Below this bound the amount times 100 stays under 1e15, which fits long long: 1234.56 gives
    // 123456, then 1234 and 56. Larger amounts skip the kopecks.
    if (amount < 1e13) {
        const long long total = std::llround(amount * 100.0);
        whole = total / 100;
        kopecks = total % 100;
    } else {
        // The reduction is done in double, before the cast, because a huge amount would overflow
        // long long.
        whole = static_cast<long long>(std::fmod(std::floor(amount), static_cast<double>(kWholeLimit)));
    }
    whole %= kWholeLimit;

    QString result;
    // Checked after rounding, so -0.001 gives no minus before "Ноль".
    if (num < 0 && (whole != 0 || kopecks != 0)) result += QChar(u'-');
    result += wholeInWords(whole);
    // The closing blank separates the kopecks; when they are left out it remains at the end of the
    // result.
    if (!tlNoRubl) result += QChar(u' ') + formFor(kRouble, whole) + QChar(u' ');
    if (!tlKopeek) {
        if (tlNoRubl) result += QChar(u' ');
        result += QStringLiteral("%1 ").arg(kopecks, 2, 10, QChar(u'0')) + formFor(kKopeck, kopecks);
    }
    return result;
}

} // namespace core

/*
 * Checks how an amount is spelled out in Russian words as roubles and kopecks: the forms of the
 * currency words, the rounding, the sign and the flags that drop parts of the text. Expected
 * strings are compared exactly, down to the double space after a thousand, million or milliard
 * word. One test works out the kopeck word by its own rule instead of a table, and the last one
 * passes values that are not finite.
 */
#include "core/text/NumToStr.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace core;

TEST(NumToStr, AmountsInWords)
{
    struct Amount
    {
        double num;
        const char* expected;
    };
    // The rouble word follows the last two digits: 111 ends in 11 and takes "рублей", 21 takes
    // "рубль". Thousands are feminine, hence "Одна тысяча" and "Две тысячи" beside "Один миллион".
    const Amount amounts[] = {
        {0, "Ноль рублей 00 копеек"},
        {1, "Один рубль 00 копеек"},
        {2, "Два рубля 00 копеек"},
        {11, "Одиннадцать рублей 00 копеек"},
        {14, "Четырнадцать рублей 00 копеек"},
        {21, "Двадцать один рубль 00 копеек"},
        {111, "Сто одиннадцать рублей 00 копеек"},
        {1000, "Одна тысяча  рублей 00 копеек"},
        {2000, "Две тысячи  рублей 00 копеек"},
        {5000, "Пять тысяч  рублей 00 копеек"},
        {21000, "Двадцать одна тысяча  рублей 00 копеек"},
        {1234.56, "Одна тысяча  двести тридцать четыре рубля 56 копеек"},
        {1000001, "Один миллион  один рубль 00 копеек"},
        {2500000000.5, "Два миллиарда  пятьсот миллионов  рублей 50 копеек"},
        {0.01, "Ноль рублей 01 копейка"},
        {1234.52, "Одна тысяча  двести тридцать четыре рубля 52 копейки"},
        {-5, "-Пять рублей 00 копеек"},
        // Further shapes
        {20, "Двадцать рублей 00 копеек"},
        {112, "Сто двенадцать рублей 00 копеек"},
        {222, "Двести двадцать два рубля 00 копеек"},
        {1000000, "Один миллион  рублей 00 копеек"},
        {2002002, "Два миллиона  две тысячи  два рубля 00 копеек"},
        {11011, "Одиннадцать тысяч  одиннадцать рублей 00 копеек"},
        {999999999999.99,
         "Девятьсот девяносто девять миллиардов  девятьсот девяносто девять миллионов  девятьсот девяносто "
         "девять тысяч  девятьсот девяносто девять рублей 99 копеек"},
        {1000000000005, "Пять рублей 00 копеек"}, // digits above the billions are dropped
        {0.21, "Ноль рублей 21 копейка"},
        {0.12, "Ноль рублей 12 копеек"},
        {0.03, "Ноль рублей 03 копейки"},
        {1.15, "Один рубль 15 копеек"},
        {19.99, "Девятнадцать рублей 99 копеек"},
        {1.999, "Два рубля 00 копеек"},    // rounds to whole kopecks, 100 carried over
        {-0.001, "Ноль рублей 00 копеек"}, // nothing left to be negative
        {-1234.56, "-Одна тысяча  двести тридцать четыре рубля 56 копеек"},
    };
    for (const Amount& a : amounts)
        EXPECT_EQ(NumToStr(a.num), u8(a.expected)) << a.num;
}

TEST(NumToStr, Flags)
{
    // The first flag drops the kopecks but leaves the space after the rouble word; the second
    // drops the rouble word with its space.
    EXPECT_EQ(NumToStr(1234.56, true), u8("Одна тысяча  двести тридцать четыре рубля "));
    EXPECT_EQ(NumToStr(1234.56, true, true), u8("Одна тысяча  двести тридцать четыре"));
    EXPECT_EQ(NumToStr(1234.56, false, true), u8("Одна тысяча  двести тридцать четыре 56 копеек"));
    // The thousand word brings its own trailing space, which stays even when nothing follows it.
    EXPECT_EQ(NumToStr(5000, true, true), u8("Пять тысяч "));
    EXPECT_EQ(NumToStr(0, true, true), u8("Ноль"));
    EXPECT_EQ(NumToStr(21, true), u8("Двадцать один рубль "));
}

TEST(NumToStr, KopeckWordAgreesWithTheDigitsShown)
{
    // Every kopeck count from 0 to 99, through the binary fraction of the amount.
    for (int k = 0; k < 100; ++k) {
        // Most of these fractions have no exact binary form, so cutting instead of rounding could
        // show one kopeck too few.
        const QString text = NumToStr(7 + k / 100.0);
        const QString digits = QStringLiteral("%1").arg(k, 2, 10, QChar(u'0'));
        const int n = k % 100;
        // The range 11 to 19 is tested first, or 11 would match the branch for a last digit of 1:
        // 11 gives "копеек", 21 "копейка", 22 "копейки".
        const char* word = (n >= 11 && n <= 19)           ? "копеек"
                           : n % 10 == 1                  ? "копейка"
                           : (n % 10 >= 2 && n % 10 <= 4) ? "копейки"
                                                          : "копеек";
        EXPECT_EQ(text, u8("Семь рублей ") + digits + u8(" ") + u8(word)) << k;
    }
}

TEST(NumToStr, NotANumberGivesTheEmptyText)
{
    // QString() compares equal to an empty string, so this does not tell a null result from an
    // empty one.
    EXPECT_EQ(NumToStr(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(NumToStr(std::numeric_limits<double>::infinity()), QString());
}

#include "core/Proc.h"
#include "core/Globals.h"

#include <QSet>
#include <gtest/gtest.h>
#include <iconv.h>
#include <limits>

using namespace core;

namespace {

class ProcTest : public ::testing::Test
{
  protected:
    void SetUp() override { globals().reset(); }
    void TearDown() override { globals().reset(); }
};

struct CaseCase
{
    const char* input;
    const char* upper;
};

const CaseCase kCaseCases[] = {
    {"abcxyz", "ABCXYZ"},
    {"абвгдежзийклмнопрстуфхцчшщьыъэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ"},
    {"ёлка", "ёЛКА"}, // ё is not in the letter sets
    {"Иванов-Петров 2003, №5!", "ИВАНОВ-ПЕТРОВ 2003, №5!"},
    {"", ""},
};

} // namespace

TEST_F(ProcTest, MaxSymbolRaisesOnlyTheLetterSets)
{
    for (const auto& c : kCaseCases)
        EXPECT_EQ(MaxSymbol(QString::fromUtf8(c.input)), QString::fromUtf8(c.upper)) << c.input;
}

TEST_F(ProcTest, MinSymbolIsTheReverse)
{
    EXPECT_EQ(MinSymbol(QStringLiteral("ABCXYZ АБВЯ Ё 1.")), QStringLiteral("abcxyz абвя Ё 1."));
    for (const auto& c : kCaseCases) {
        const QString lower = QString::fromUtf8(c.input);
        if (!lower.contains(QChar(u'ё')) && lower == lower.toLower()) {
            EXPECT_EQ(MinSymbol(MaxSymbol(lower)), lower) << c.input;
        }
    }
}

TEST_F(ProcTest, MaxSymbolFollowsTheCurrentLetterSets)
{
    globals().LowLetter = QStringLiteral("ab");
    globals().HighLetter = QStringLiteral("XY");
    EXPECT_EQ(MaxSymbol(QStringLiteral("abc")), QStringLiteral("XYc"));
}

TEST_F(ProcTest, PlusOne)
{
    EXPECT_EQ(PlusOne(0), 1);
    EXPECT_EQ(PlusOne(41), 42);
    EXPECT_EQ(PlusOne(-1.5), -0.5);
}

TEST_F(ProcTest, SetYearDateChangesOnlyForKnownValues)
{
    struct Step
    {
        double arg;
        int after;
    };
    // Applied in order: each step starts from the previous step's setting.
    const Step steps[] = {{2, 2}, {3, 2}, {4, 4}, {2, 2}, {0, 4}, {-1, 4}, {2.5, 4}, {2, 2}, {100, 2}};
    for (const auto& s : steps) {
        SetYearDate(s.arg);
        EXPECT_EQ(globals().yearDigits, s.after) << s.arg;
    }
}

TEST_F(ProcTest, InSetMatchesWholeElementsOnly)
{
    struct Case
    {
        const char* item;
        const char* list;
        bool expected;
    };
    const Case cases[] = {
        {"5", "3,5,18,24", true},  {"18", "3,5,18,24", true},
        {"1", "3,5,18,24", false}, {"3", "3,5,18,24", true},
        {"24", "3,5,18,24", true}, {"  18 ", " 3,5,18,24 ", true}, // item and whole list are trimmed
        {"5", "3, 5,18", false},                                   // the element behind the blank is " 5"
        {"abc", "x,ABC,y", true},                                  // letter case ignored
        {"дом", "Дом,сад", true},  {"3,5", "3,5,18", false}, // an item holding a comma is no single element
        {"", "3,5", false},        {"", "", true},           // the empty list has one empty element
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InSet(QString::fromUtf8(c.item), QString::fromUtf8(c.list)), c.expected)
            << '"' << c.item << "\" in \"" << c.list << '"';
}

TEST_F(ProcTest, InSetWithNumbers)
{
    const QString list = QStringLiteral("3,5,18,24,-2");
    EXPECT_TRUE(InSet(18, list));
    EXPECT_FALSE(InSet(1, list));
    EXPECT_TRUE(InSet(17.6, list)); // whole-number digits, rounded
    EXPECT_TRUE(InSet(4.5, list));  // half away from zero gives 5
    EXPECT_TRUE(InSet(-2, list));
    EXPECT_FALSE(InSet(std::numeric_limits<double>::quiet_NaN(), list));
}

TEST_F(ProcTest, CasualNamesAreFreshNineCharacterNames)
{
    QSet<QString> seen;
    for (int i = 0; i < 10000; ++i) {
        const QString name = CasualName();
        ASSERT_EQ(name.size(), 9) << name.toStdString();
        ASSERT_EQ(name.at(0), QLatin1Char('_'));
        for (int k = 1; k < 9; ++k)
            ASSERT_TRUE(name.at(k).isDigit() ||
                        (name.at(k) >= QLatin1Char('A') && name.at(k) <= QLatin1Char('Z')))
                << name.toStdString();
        ASSERT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
    }
}

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

} // namespace

TEST_F(ProcTest, DOS2WinAgreesWithTheCodePages)
{
    struct Case
    {
        QByteArray dos;
        QByteArray win;
    };
    const Case cases[] = {
        {bytes({0x80, 0x9F}), bytes({0xC0, 0xDF})},               // А, Я
        {bytes({0xA0, 0xAF}), bytes({0xE0, 0xEF})},               // а, п
        {bytes({0xE0, 0xEF}), bytes({0xF0, 0xFF})},               // р, я
        {bytes({0xFC}), bytes({0xB9})},                           // №
        {bytes({0xF0, 0xF1}), bytes({0xF0, 0xF1})},               // Ё, ё of 866 pass unchanged
        {QByteArray("Ivanov 12.03"), QByteArray("Ivanov 12.03")}, // ASCII passes
        {QByteArray(), QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DOS2Win(c.dos), c.win) << c.dos.toHex().toStdString();
}

TEST_F(ProcTest, DOS2WinMatchesAFullCodePageConversionOnItsLetters)
{
    // "Петров Ёж №1" in code page 866, and the letters other than Ё in Windows-1251.
    const QByteArray dos = bytes({0x8F, 0xA5, 0xE2, 0xE0, 0xAE, 0xA2, 0x20, 0xF0, 0xA6, 0x20, 0xFC, 0x31});
    const QByteArray win = bytes({0xCF, 0xE5, 0xF2, 0xF0, 0xEE, 0xE2, 0x20, 0xF0, 0xE6, 0x20, 0xB9, 0x31});
    EXPECT_EQ(DOS2Win(dos), win);
}

namespace {

// One byte converted by the C library's code-page converter; -1 when it has no counterpart.
int iconvByte(const char* to, const char* from, unsigned char byte)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || outPtr - out != 1) return -1;
    return static_cast<unsigned char>(out[0]);
}

} // namespace

TEST_F(ProcTest, EveryConvertedByteAgreesWithTheSystemConverter)
{
    if (iconvByte("CP1251", "CP866", 0x80) == -2) GTEST_SKIP() << "no CP866 converter on this machine";
    int converted = 0;
    for (int b = 0x80; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const int win = static_cast<unsigned char>(DOS2Win(one).at(0));
        if (win != b) {
            ++converted;
            EXPECT_EQ(win, iconvByte("CP1251", "CP866", static_cast<unsigned char>(b))) << std::hex << b;
        }
        const int dos = static_cast<unsigned char>(Win2DOS(one).at(0));
        if (dos != b) {
            EXPECT_EQ(dos, iconvByte("CP866", "CP1251", static_cast<unsigned char>(b))) << std::hex << b;
        }
    }
    EXPECT_EQ(converted, 65);
}

TEST_F(ProcTest, Win2DOSIsTheReverse)
{
    EXPECT_EQ(Win2DOS(bytes({0xC0, 0xDF, 0xE0, 0xEF, 0xF0, 0xFF, 0xB9})),
              bytes({0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xFC}));
    EXPECT_EQ(Win2DOS(bytes({0xA8, 0xB8, 0x41})), bytes({0xA8, 0xB8, 0x41})); // Ё, ё of 1251 pass
}

TEST_F(ProcTest, DOS2WinOfWindowsTextShiftsItsSmallLetters)
{
    // Windows-1251 "Ааоп ь Я" run through DOS2Win a second time by mistake.
    const QByteArray win = bytes({0xC0, 0xE0, 0xEE, 0xEF, 0x20, 0xFC, 0x20, 0xDF});
    const QByteArray expected = bytes({0xC0, 0xF0, 0xFE, 0xFF, 0x20, 0xB9, 0x20, 0xDF});
    EXPECT_EQ(DOS2Win(win), expected);
}

TEST_F(ProcTest, RoundTripKeepsTableAndOutsideBytes)
{
    // Every byte that is a left-hand byte of the table or on neither side of it.
    QByteArray dos;
    for (int b = 0; b < 256; ++b) {
        const bool left = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF) || b == 0xFC;
        const bool right = b >= 0xC0 || b == 0xB9;
        if (left || !right) dos.append(static_cast<char>(b));
    }
    EXPECT_EQ(Win2DOS(DOS2Win(dos)), dos);
    // A box-drawing byte of 866 that is also a Windows letter does not survive: nothing to map.
    EXPECT_NE(Win2DOS(DOS2Win(bytes({0xC0}))), bytes({0xC0}));
}

/*
 * Checks how Russian full names and job titles are put into a grammatical case, and how the sex is
 * read from a name. CaseFIO is called with the name as one text or three parts, then the sex, the
 * case and a format; empty arguments leave the choice to the function. CaseProff does the same for
 * a title, and getFIOtoSex returns a letter or an empty text. Tables of inputs and expected texts
 * cover the case codes and formats.
 */
#include "core/text/CaseFIO.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

const QString kIvanov = QStringLiteral("Иванов Иван Иванович");

} // namespace

TEST(CaseFIO, NoNameGivesTheEmptyText)
{
    EXPECT_EQ(CaseFIO(QString()), QString());
    // Blanks count as no name, even when a sex and a case are given.
    EXPECT_EQ(CaseFIO(u8("   "), u8(" "), QString(), u8("М"), u8("Р")), QString());
}

TEST(CaseFIO, CaseAsLetterOrNumber)
{
    struct CaseArg
    {
        // A variant, because the case may come as a letter in either letter case, a whole number,
        // a floating-point number or nothing.
        QVariant arg;
        const char* expected;
    };
    // Letter and number name the same case: "Р", "р", 2 and 2.0 all give the genitive. Values that
    // name no case, such as 0, false, 7 or "Х", return the name unchanged instead of failing.
    const CaseArg cases[] = {
        {QVariant(), "Иванов Иван Иванович"},
        {QVariant(false), "Иванов Иван Иванович"},
        {QVariant(0), "Иванов Иван Иванович"},
        {QVariant(u8("Р")), "Иванова Ивана Ивановича"},
        {QVariant(u8("р")), "Иванова Ивана Ивановича"},
        {QVariant(2), "Иванова Ивана Ивановича"},
        {QVariant(2.0), "Иванова Ивана Ивановича"},
        {QVariant(u8("Д")), "Иванову Ивану Ивановичу"},
        {QVariant(u8("в")), "Иванова Ивана Ивановича"},
        {QVariant(5), "Ивановым Иваном Ивановичем"},
        {QVariant(u8("П")), "Иванове Иване Ивановиче"},
        {QVariant(u8("Х")), "Иванов Иван Иванович"}, // not a case letter
        {QVariant(7), "Иванов Иван Иванович"},
    };
    for (const CaseArg& c : cases)
        EXPECT_EQ(CaseFIO(kIvanov, {}, {}, {}, c.arg), u8(c.expected)) << c.arg.toString().toStdString();
}

TEST(CaseFIO, SexArgumentChoosesTheForm)
{
    // This surname declines for a man but not for a woman, and the first name fits both, so the
    // sex argument alone decides between "Ковальчука" and "Ковальчук".
    EXPECT_EQ(CaseFIO(u8("Ковальчук Саша"), {}, {}, u8("М"), u8("Р")), u8("Ковальчука Саши"));
    EXPECT_EQ(CaseFIO(u8("Ковальчук Саша"), {}, {}, "М", "Р"), u8("Ковальчука Саши")); // plain literals
    EXPECT_EQ(CaseFIO(u8("Ковальчук Саша"), {}, {}, u8("м"), u8("Р")), u8("Ковальчука Саши"));
    EXPECT_EQ(CaseFIO(u8("Ковальчук Саша"), {}, {}, u8("Ж"), u8("Р")), u8("Ковальчук Саши"));
    EXPECT_EQ(CaseFIO(u8("Ковальчук Саша"), {}, {}, u8("x"), u8("Р")),
              u8("Ковальчук Саши")); // not "м": female
    // Left out, the name tells.
    EXPECT_EQ(CaseFIO(u8("Ковальчук Олег Петрович"), {}, {}, {}, u8("Т")),
              u8("Ковальчуком Олегом Петровичем"));
    EXPECT_EQ(CaseFIO(u8("Ковальчук Ирина Петровна"), {}, {}, {}, u8("Т")), u8("Ковальчук Ириной Петровной"));
}

TEST(CaseFIO, SeparatePartsOrOneText)
{
    // Three separate parts must give the same result as the same name in one text.
    EXPECT_EQ(CaseFIO(u8("Иванов"), u8("Иван"), u8("Иванович"), {}, 3), CaseFIO(kIvanov, {}, {}, {}, 3));
    EXPECT_EQ(CaseFIO(u8(" Иванов "), u8("Иван"), u8("Иванович"), {}, 3), u8("Иванову Ивану Ивановичу"));
    // Not all three given: only the words of the first argument count.
    EXPECT_EQ(CaseFIO(u8("Иванов"), u8("Иван"), QString(), {}, 2), u8("Иванова"));
    // The first argument is empty and not all three are given, so there are no words to decline
    // and the other two parts are ignored.
    EXPECT_EQ(CaseFIO(QString(), u8("Иван"), u8("Иванович"), {}, 2), QString());
    EXPECT_EQ(CaseFIO(u8("Иванов  Иван   Иванович"), {}, {}, {}, 2), u8("Иванова Ивана Ивановича"));
}

TEST(CaseFIO, Formats)
{
    struct FormatCase
    {
        const char* name;
        const char* format;
        const char* expected;
    };
    // The letters of the format pick the parts and their order, and a dot after the first name or
    // patronymic cuts it to an initial. Parts are joined by a space even where the format has
    // none: "И.О.Ф" gives "И. И. Иванова". A missing patronymic leaves no stray dot, so "Петрова
    // Анна" with "ФИ.О." becomes "Петровой А.".
    const FormatCase cases[] = {
        {"Иванов Иван Иванович", "", "Иванова Ивана Ивановича"},
        {"Иванов Иван Иванович", "ФИО", "Иванова Ивана Ивановича"},
        {"Иванов Иван Иванович", "ФИ.О.", "Иванова И. И."},
        {"Иванов Иван Иванович", "фи.о.", "Иванова И. И."},
        {"Иванов Иван Иванович", "ФИ", "Иванова Ивана"},
        {"Иванов Иван Иванович", "ИО", "Ивана Ивановича"},
        {"Иванов Иван Иванович", "И.О.Ф", "И. И. Иванова"},
        {"Иванов Иван Иванович", "ИОФ", "Ивана Ивановича Иванова"},
        {"Иванов Иван Иванович", "Ф.", "Иванова"}, // the surname is never shortened
        {"Петрова Анна", "ФИО", "Петровой Анны"},  // two words: two parts
        {"Петрова Анна", "ФИ.О.", "Петровой А."},
        {"Петрова Анна", "ИО", "Анны"},
        {"Пушкин Лев Сергеевич", "ФИ.О.", "Пушкина Л. С."},
        {"Иванов Иван Иванович Младший", "ФИО", "Иванова Ивана Ивановича"}, // a fourth word is lost
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(CaseFIO(u8(c.name), {}, {}, {}, u8("Р"), u8(c.format)), u8(c.expected)) << c.format;
}

TEST(CaseFIO, EachPartAtMostAHundredCharacters)
{
    // Case 1 leaves the words as they are, so the cut is the one visible change: 150 letters
    // become 100. The first name survives whole, which shows that the limit applies to each part
    // and not to the full text.
    const QString longSurname = QString(150, QChar(u'ж'));
    const QString result = CaseFIO(longSurname + u8(" Иван"), {}, {}, u8("Ж"), 1);
    EXPECT_EQ(result, QString(100, QChar(u'ж')) + u8(" Иван"));
}

TEST(CaseProff, DeclinesTheTitle)
{
    // The leading noun changes, while the words that depend on it keep their form. In the next
    // check adjective and noun change together.
    EXPECT_EQ(CaseProff(u8("начальник отдела по делам несовершеннолетних"), u8("Р")),
              u8("начальника отдела по делам несовершеннолетних"));
    EXPECT_EQ(CaseProff(u8("главный специалист"), 5), u8("главным специалистом"));
    EXPECT_EQ(CaseProff(u8("главный специалист")), u8("главный специалист"));
    EXPECT_EQ(CaseProff(QString(), u8("Д")), QString());
}

TEST(GetFIOtoSex, LettersOfTheSex)
{
    EXPECT_EQ(getFIOtoSex(kIvanov), u8("М"));
    EXPECT_EQ(getFIOtoSex(u8("Иванова Мария Ивановна")), u8("Ж"));
    // This surname fits both sexes and there is no first name or patronymic to settle it, so the
    // answer is empty rather than a guess.
    EXPECT_EQ(getFIOtoSex(u8("Ковальчук")), QString());
    EXPECT_EQ(getFIOtoSex(u8("Дюма")), QString());
    EXPECT_EQ(getFIOtoSex(QString()), QString());
}

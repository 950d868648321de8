// Double surnames, Turkic patronymics, patronymics in -ыч and the sex of names that do not
// tell it by a Russian ending.
#include "core/text/CaseFIO.h"
#include "core/text/Padeg.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <span>

using namespace core::padeg;

namespace {

// One row of a surname table: the nominative form, the sex passed in and the form expected in one
// case.
struct SurnameCase
{
    const char* surname;
    Sex sex;
    // Number of the Russian case: 2 genitive, 3 dative, 4 accusative, 5 instrumental, 6
    // prepositional.
    int padeg;
    const char* expected;
};

// Takes a span so that tables of different lengths can share the loop. The message names the
// surname and the case, because a failure in any row reports the same source line.
void expectSurnames(std::span<const SurnameCase> cases)
{
    for (const SurnameCase& c : cases)
        EXPECT_EQ(declineSurname(u8(c.surname), c.sex, c.padeg), u8(c.expected))
            << c.surname << ", case " << c.padeg;
}

} // namespace

TEST(PadegCompoundNames, FixedFirstPartOfADoubleSurnameStays)
{
    // Only the last part may move in the first group. A woman's surname in a consonant stays whole
    // (Тер-Оганесян), while Кара-Мурза declines for both sexes. The row in capitals checks that
    // the fixed part is still recognised and that the added ending is in capitals too.
    const SurnameCase cases[] = {
        {"Бонч-Осмоловский", Sex::Male, 3, "Бонч-Осмоловскому"},
        {"Бонч-Осмоловский", Sex::Male, 5, "Бонч-Осмоловским"},
        {"Бонч-Бруевич", Sex::Male, 2, "Бонч-Бруевича"},
        {"Бонч-Бруевич", Sex::Female, 2, "Бонч-Бруевич"},
        {"Тер-Оганесян", Sex::Male, 5, "Тер-Оганесяном"},
        {"Тер-Оганесян", Sex::Female, 5, "Тер-Оганесян"},
        {"Мусин-Пушкин", Sex::Male, 2, "Мусин-Пушкина"},
        {"Мусин-Пушкин", Sex::Male, 6, "Мусин-Пушкине"},
        {"Кара-Мурза", Sex::Male, 2, "Кара-Мурзы"},
        {"Кара-Мурза", Sex::Female, 5, "Кара-Мурзой"},
        {"Грум-Гржимайло", Sex::Male, 3, "Грум-Гржимайло"},
        {"Сен-Жюст", Sex::Male, 3, "Сен-Жюсту"},
        {"Мелик-Пашаев", Sex::Male, 5, "Мелик-Пашаевым"},
        {"ТЕР-ОГАНЕСЯН", Sex::Male, 2, "ТЕР-ОГАНЕСЯНА"},
        // A double surname of two surnames declines both parts.
        {"Римский-Корсаков", Sex::Male, 3, "Римскому-Корсакову"},
        {"Салтыков-Щедрин", Sex::Male, 5, "Салтыковым-Щедриным"},
        {"Немирович-Данченко", Sex::Male, 2, "Немировича-Данченко"},
        {"Мусина-Пушкина", Sex::Female, 3, "Мусиной-Пушкиной"}, // the fixed part is the man's form only
        // Alone, the same words are surnames and decline.
        {"Бонч", Sex::Male, 2, "Бонча"},
        {"Кара", Sex::Male, 3, "Каре"},
    };
    expectSurnames(cases);
}

TEST(PadegCompoundNames, NounsInOjDeclineAsNounsAdjectivesAsAdjectives)
{
    // The ending -ой does not settle the declension: Водопой is a noun and gives Водопоя, Луговой
    // is an adjective and gives Лугового. Рябой and Разбой differ in the same way, so a rule by
    // ending alone would break one of the two groups.
    const SurnameCase cases[] = {
        {"Петров-Водопой", Sex::Male, 2, "Петрова-Водопоя"},
        {"Петров-Водопой", Sex::Male, 3, "Петрову-Водопою"},
        {"Петров-Водопой", Sex::Male, 5, "Петровым-Водопоем"},
        {"Петров-Водопой", Sex::Male, 6, "Петрове-Водопое"},
        {"Петров-Водопой", Sex::Unknown, 2, "Петрова-Водопоя"}, // the first part tells a man
        {"Семёнов-Разбой", Sex::Male, 5, "Семёновым-Разбоем"},
        {"Орлов-Покой", Sex::Male, 2, "Орлова-Покоя"},
        {"Козлов-Строй", Sex::Male, 3, "Козлову-Строю"},
        {"Прибой", Sex::Male, 2, "Прибоя"},
        {"Петров-Водолей", Sex::Male, 2, "Петрова-Водолея"},
        // Adjectives stay adjectives, the ones of a noun's ending among them.
        {"Иванов-Луговой", Sex::Male, 2, "Иванова-Лугового"},
        {"Сидоров-Рябой", Sex::Male, 5, "Сидоровым-Рябым"},
        {"Толстой", Sex::Male, 3, "Толстому"},
        {"Трубецкой", Sex::Male, 6, "Трубецком"},
        {"Петрова-Водопой", Sex::Female, 2, "Петровой-Водопой"}, // a woman's noun part stays
    };
    expectSurnames(cases);
}

TEST(PadegCompoundNames, PatronymicsInYchDeclineLikeIch)
{
    struct Case
    {
        const char* patronymic;
        int padeg;
        const char* expected;
    };
    // The call passes no sex, so the form of the patronymic has to choose the endings: Силыч gives
    // Силыча, the woman's Ильинишна gives Ильинишны.
    const Case cases[] = {
        {"Силыч", 2, "Силыча"},  {"Силыч", 3, "Силычу"},        {"Силыч", 4, "Силыча"},
        {"Силыч", 5, "Силычем"}, {"Силыч", 6, "Силыче"},        {"Иваныч", 5, "Иванычем"},
        {"Палыч", 3, "Палычу"},  {"Ильинишна", 2, "Ильинишны"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declinePatronymic(u8(c.patronymic), c.padeg), u8(c.expected)) << c.patronymic;
    // The full name below depends on this answer. A man's Ковальчук becomes Ковальчука, while with
    // the sex unknown it would stay as it is.
    EXPECT_EQ(sexOfPatronymic(u8("Силыч")), Sex::Male);
    // The patronymic tells the sex of a name that does not: Саша is either.
    EXPECT_EQ(declineFIO(u8("Ковальчук"), u8("Саша"), u8("Силыч"), Sex::Unknown, 2),
              u8("Ковальчука Саши Силыча"));
}

TEST(PadegCompoundNames, TurkicPatronymicKeepsItsParticle)
{
    struct Case
    {
        const char* surname;
        const char* name;
        const char* patronymic;
        int padeg;
        const char* expected;
    };
    // The particle may stand apart, follow a hyphen or be joined to the father's name, and in
    // these spellings the patronymic stays as written. The sex is passed as unknown, so it has to
    // come from the name itself: "оглы" and "улы" go with a man, "кызы" with a woman.
    const Case cases[] = {
        {"Алиев", "Эльдар", "Юсиф оглы", 3, "Алиеву Эльдару Юсиф оглы"},
        {"Алиев", "Эльдар", "Юсиф оглы", 5, "Алиевым Эльдаром Юсиф оглы"},
        {"Алиева", "Лейла", "Юсиф кызы", 5, "Алиевой Лейлой Юсиф кызы"},
        {"Мамедов", "Рашид", "Гусейн-оглы", 2, "Мамедова Рашида Гусейн-оглы"},
        {"Мамедов", "Рашид", "Гусейноглы", 2, "Мамедова Рашида Гусейноглы"},
        // "кызы" tells a woman where the first name and the surname cannot: her Ахмедли stays.
        {"Ахмедли", "Гюнай", "Юсиф кызы", 3, "Ахмедли Гюнай Юсиф кызы"},
        {"Ахмедли", "Айдын", "Юсиф оглы", 3, "Ахмедли Айдыну Юсиф оглы"},
        {"Нурланов", "Ерлан", "Нурлан улы", 2, "Нурланова Ерлана Нурлан улы"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declineFIO(u8(c.surname), u8(c.name), u8(c.patronymic), Sex::Unknown, c.padeg),
                  u8(c.expected))
            << c.surname << " " << c.name << ", case " << c.padeg;
}

TEST(PadegCompoundNames, FullNameSplitKeepsTheParticle)
{
    struct Case
    {
        const char* fio;
        const char* parts[3];
    };
    // A fourth word joins the patronymic only when it is a particle: "Юсиф   КЫЗЫ" comes back with
    // one space and its capitals kept, while "Младший" is dropped. A particle in third place fills
    // the patronymic by itself.
    const Case cases[] = {
        {"Алиев Эльдар Юсиф оглы", {"Алиев", "Эльдар", "Юсиф оглы"}},
        {"  Алиева  Лейла Юсиф   КЫЗЫ ", {"Алиева", "Лейла", "Юсиф КЫЗЫ"}},
        {"Алиева Лейла кызы", {"Алиева", "Лейла", "кызы"}},
        {"Иванов Иван Иванович Младший", {"Иванов", "Иван", "Иванович"}},
        {"Петрова Анна", {"Петрова", "Анна", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        // The parts come in the order surname, first name, patronymic. Missing ones are empty, so
        // the three can be compared whatever the number of words.
        const auto parts = splitFIO(u8(c.fio));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(parts[k], u8(c.parts[k])) << c.fio << ", part " << k;
    }
}

TEST(PadegCompoundNames, SexOfUnisexAndArmenianNames)
{
    struct Case
    {
        const char* fio;
        // Answer of GetSex: 1 for a man, 0 for a woman, -1 when the name does not tell.
        int sex;
    };
    // One telling part is enough: Петров makes Шура a man, and Петровна makes Валя a woman even
    // beside Ковальчук. The ending -е decides nothing alone, since Карине must come out as a woman
    // and Рене as a man.
    const Case cases[] = {
        // A short name of either sex with a surname that does not tell.
        {"Ковальчук Валя", -1},
        {"Шевченко Шура", -1},
        {"Черных Саша", -1},
        {"Гайдай Саня", -1},
        {"Бойко Стася", -1},
        {"Ковальчук Женечка", -1},
        // ... told by the surname or the patronymic.
        {"Иванова Валя", 0},
        {"Петров Шура", 1},
        {"Ковальчук Валя Петровна", 0},
        {"Ковальчук Саша Силыч", 1},
        // Armenian women's names in -е, -э; men's foreign names in -е stay men's.
        {"Петросян Гаянэ", 0},
        {"Аванесян Мариэтте", 0},
        {"Саакян Нунэ", 0},
        {"Петросян Карине", 0},
        {"Ламбер Рене", 1},
        {"Верди Джузеппе", 1},
        {"Иглесиас Энрике", 1},
        // The particle tells over a first name's guess.
        {"Ахмедли Гюнай Юсиф кызы", 0},
        {"Ахмедли Айдын Юсиф оглы", 1},
        {"Ахмедли Гюнай Юсифкызы", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSex(u8(c.fio)), c.sex) << c.fio;
    // The text form of the same answer: a letter when the sex is found, and an empty text where
    // GetSex gives -1.
    EXPECT_EQ(core::getFIOtoSex(u8("Ахмедли Гюнай Юсиф кызы")), u8("Ж"));
    EXPECT_EQ(core::getFIOtoSex(u8("Ковальчук Валя")), QString());
}

// With the sex unknown, a part is declined only if the form is the same for a man and a woman.
TEST(PadegCompoundNames, UnisexNameWithAnUntellingSurname)
{
    // Both sexes decline Валя alike; Ковальчук differs by sex and stays.
    EXPECT_EQ(declineFIO(u8("Ковальчук"), u8("Валя"), {}, Sex::Unknown, 2), u8("Ковальчук Вали"));
    // Шурой serves both sexes. The surname stays, because a man's would be Ковальчуком and a
    // woman's Ковальчук.
    EXPECT_EQ(declineFIO(u8("Ковальчук"), u8("Шура"), {}, Sex::Unknown, 5), u8("Ковальчук Шурой"));
    // This sex is not in doubt: Гаянэ tells a woman, and a woman's Петросян does not decline.
    // Taken for a man, the surname would become Петросяну.
    EXPECT_EQ(declineFIO(u8("Петросян"), u8("Гаянэ"), {}, Sex::Unknown, 3), u8("Петросян Гаянэ"));
}

TEST(CaseFIO, TurkicPatronymicInOneText)
{
    struct Case
    {
        const char* name;
        // The letters Ф, И and О choose the parts and their order, and a dot after И or О turns
        // that part into an initial. An empty format gives the full name in the usual order.
        const char* format;
        // The case is a letter in this interface, not a number: Р genitive, Д dative, Т
        // instrumental.
        const char* padeg;
        const char* expected;
    };
    // A patronymic with a particle gives one initial, "Ю.", and none for "оглы". Written in full
    // it keeps the particle wherever the format puts it, as in "Юсиф оглы Алиева".
    const Case cases[] = {
        {"Алиев Эльдар Юсиф оглы", "ФИО", "Д", "Алиеву Эльдару Юсиф оглы"},
        {"Алиев Эльдар Юсиф оглы", "ФИ.О.", "Д", "Алиеву Э. Ю."},
        {"Алиев Эльдар Юсиф оглы", "ИО", "Т", "Эльдаром Юсиф оглы"},
        {"Алиев Эльдар Юсиф оглы", "ОФ", "Р", "Юсиф оглы Алиева"},
        {"Алиева Лейла Юсиф кызы", "", "Т", "Алиевой Лейлой Юсиф кызы"},
        {"Ахмедли Гюнай Юсиф кызы", "", "Р", "Ахмедли Гюнай Юсиф кызы"},
    };
    // The whole name goes in the first argument. The empty second and third leave it to be split,
    // and the empty fourth leaves the sex to be found from the name.
    for (const Case& c : cases)
        EXPECT_EQ(core::CaseFIO(u8(c.name), {}, {}, {}, u8(c.padeg), u8(c.format)), u8(c.expected))
            << c.name << " " << c.format;
    // The same name in three parts.
    EXPECT_EQ(core::CaseFIO(u8("Алиев"), u8("Эльдар"), u8("Юсиф оглы"), {}, u8("Д")),
              u8("Алиеву Эльдару Юсиф оглы"));
    // The sex is given as "М" this time. Initials taken from separate parts must match those taken
    // from one text.
    EXPECT_EQ(core::CaseFIO(u8("Алиев"), u8("Эльдар"), u8("Юсиф оглы"), u8("М"), u8("Т"), u8("ФИ.О.")),
              u8("Алиевым Э. Ю."));
}

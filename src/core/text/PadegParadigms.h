#pragma once
// The case endings of Russian nouns, names and adjectives, as the declension tables use them.
// Each line: letters cut from the word, then the genitive, dative, accusative, instrumental and
// prepositional endings. Persons are animate: a masculine accusative equals the genitive.
#include "core/text/PadegRules.h"

namespace core::padeg::detail {

using G = Gender;

// Nouns and first names of the second declension.
inline constexpr Paradigm kHard{0, {u"а", u"у", u"а", u"ом", u"е"}, G::Masculine};    // Иван, врач
inline constexpr Paradigm kHushing{0, {u"а", u"у", u"а", u"ем", u"е"}, G::Masculine}; // Бабич, сторож
inline constexpr Paradigm kSoftJ{1, {u"я", u"ю", u"я", u"ем", u"е"}, G::Masculine}; // Андрей, Игорь
inline constexpr Paradigm kSoftStressed{1, {u"я", u"ю", u"я", u"ём", u"е"}, G::Masculine}; // секретарь
inline constexpr Paradigm kIj{1, {u"я", u"ю", u"я", u"ем", u"и"}, G::Masculine};           // Юрий
inline constexpr Paradigm kNeuterO{1, {u"а", u"у", u"о", u"ом", u"е"}, G::Neuter};         // лицо

// Nouns and names of the first declension (both sexes: Анна, Никита).
inline constexpr Paradigm kA{1, {u"ы", u"е", u"у", u"ой", u"е"}, G::Feminine};        // Анна
inline constexpr Paradigm kAVelar{1, {u"и", u"е", u"у", u"ой", u"е"}, G::Feminine};   // Ольга, Лука
inline constexpr Paradigm kAHushing{1, {u"и", u"е", u"у", u"ей", u"е"}, G::Feminine}; // Наташа, Миша
inline constexpr Paradigm kATse{1, {u"ы", u"е", u"у", u"ей", u"е"}, G::Feminine}; // учительница
inline constexpr Paradigm kYa{1, {u"и", u"е", u"ю", u"ей", u"е"}, G::Feminine};   // Таня, Софья
inline constexpr Paradigm kYaStressed{1, {u"и", u"е", u"ю", u"ёй", u"е"}, G::Feminine}; // Илья, судья
inline constexpr Paradigm kIya{1, {u"и", u"и", u"ю", u"ей", u"и"}, G::Feminine}; // Мария, Берия

// Feminine nouns of the third declension.
inline constexpr Paradigm kSoftFeminine{1, {u"и", u"и", u"ь", u"ью", u"и"}, G::Feminine}; // Любовь

// "мать", "дочь": the stem "мат", "доч" is given by their rows.
inline constexpr Paradigm kMotherDaughter{0, {u"ери", u"ери", u"ь", u"ерью", u"ери"}, G::Feminine};

// Possessive surnames.
inline constexpr Paradigm kPossessiveM{0, {u"а", u"у", u"а", u"ым", u"е"}, G::Masculine};   // Иванов
inline constexpr Paradigm kPossessiveF{1, {u"ой", u"ой", u"у", u"ой", u"ой"}, G::Feminine}; // Иванова

// Adjectives, adjectival surnames and nouns made of adjectives (дежурный, Толстой).
inline constexpr Paradigm kAdjMHard{2, {u"ого", u"ому", u"ого", u"ым", u"ом"}, G::Masculine}; // главный
inline constexpr Paradigm kAdjMVelar{2, {u"ого", u"ому", u"ого", u"им", u"ом"}, G::Masculine}; // детский
inline constexpr Paradigm kAdjMSoft{2, {u"его", u"ему", u"его", u"им", u"ем"}, G::Masculine}; // старший
inline constexpr Paradigm kAdjFHard{2, {u"ой", u"ой", u"ую", u"ой", u"ой"}, G::Feminine};    // главная
inline constexpr Paradigm kAdjFHushing{2, {u"ей", u"ей", u"ую", u"ей", u"ей"}, G::Feminine}; // старшая
inline constexpr Paradigm kAdjFSoft{2, {u"ей", u"ей", u"юю", u"ей", u"ей"}, G::Feminine};    // синяя
inline constexpr Paradigm kAdjNHard{2, {u"ого", u"ому", u"ое", u"ым", u"ом"}, G::Neuter}; // доверенное
inline constexpr Paradigm kAdjNVelar{2, {u"ого", u"ому", u"ое", u"им", u"ом"}, G::Neuter}; // высокое
inline constexpr Paradigm kAdjNSoft{2, {u"его", u"ему", u"ее", u"им", u"ем"}, G::Neuter}; // последнее
// Reflexive participles: учащийся, учащаяся.
inline constexpr Paradigm kAdjMReflexive{4, {u"егося", u"емуся", u"егося", u"имся", u"емся"}, G::Masculine};
inline constexpr Paradigm kAdjFReflexive{4, {u"ейся", u"ейся", u"уюся", u"ейся", u"ейся"}, G::Feminine};
// Ordinal "третий": stem "треть" is given by its rows.
inline constexpr Paradigm kOrdinalM{0, {u"его", u"ему", u"его", u"им", u"ем"}, G::Masculine};
inline constexpr Paradigm kOrdinalF{0, {u"ей", u"ей", u"ю", u"ей", u"ей"}, G::Feminine};

// --- Rows that several tables share, searched as part of them.

// Vowel endings no Russian noun has: foreign words and names that never decline (Отто, Анри,
// Нелли, атташе, Моруа).
inline constexpr Rule kForeignVowels[] = {
    {u"о", nullptr},  {u"е", nullptr},  {u"ё", nullptr},  {u"и", nullptr},  {u"у", nullptr},
    {u"ю", nullptr},  {u"э", nullptr},  {u"ы", nullptr},  {u"уа", nullptr}, {u"иа", nullptr},
    {u"оа", nullptr}, {u"еа", nullptr}, {u"аа", nullptr}, {u"юа", nullptr},
};

// Nouns and names in -а, -я, alike for men and women (Анна, Никита, Глинка).
inline constexpr Rule kFirstDeclension[] = {
    {u"ия", &kIya},                                            // Мария, Берия
    {u"ка", &kAVelar},                                         // Лука, Глинка
    {u"га", &kAVelar},                                         // Ольга
    {u"ха", &kAVelar},   {u"жа", &kAHushing},                  // Серёжа
    {u"ша", &kAHushing},                                       // Наташа, Миша
    {u"ча", &kAHushing}, {u"ща", &kAHushing}, {u"ца", &kATse}, // учительница
    {u"а", &kA},                                               // Анна, Никита, Окуджава
    {u"я", &kYa},                                              // Таня, Софья, Зоя
};

// Masculine nouns of the second declension: a consonant, -й, -ий, -ь.
inline constexpr Rule kSecondDeclension[] = {
    {u"ий", &kIj},                        // Юрий: о Юрии
    {u"й", &kSoftJ},                      // Андрей, Гайдай
    {u"ь", &kSoftJ},                      // Игорь, учитель
    {u"ач", &kHard},                      // врач, Ткач: stressed ending, -ом
    {u"ж", &kHushing},                    // сторож
    {u"ш", &kHushing}, {u"ч", &kHushing}, // Бабич
    {u"щ", &kHushing},                    // товарищ
    {u"ц", &kHushing},                    // Франц
    {u"#", &kHard},                       // Иван, Ковальчук
};

// The last row of a table: any other word is kept.
inline constexpr Rule kKeepTheRest[] = {{u"", nullptr}};

} // namespace core::padeg::detail

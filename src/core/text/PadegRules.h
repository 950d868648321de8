#pragma once
// The machinery under the declension tables: a paradigm is a set of case endings put on a stem,
// a rule ties a word ending (or a whole word) to a paradigm, and a table of rules is searched in
// order, first match wins. Words are matched and built in lower case; the letter case of the
// written word is put back afterwards.
#include <QString>
#include <array>
#include <span>

namespace core::padeg::detail {

// Grammatical gender of a paradigm, used to agree adjectives with their noun.
enum class Gender { None, Masculine, Feminine, Neuter };

// The endings of the genitive, dative, accusative, instrumental and prepositional, put on the
// word with its last `cut` letters removed. The nominative is the word itself.
struct Paradigm
{
    int cut;
    std::array<const char16_t*, 5> endings;
    Gender gender = Gender::None;
};

// One row of a declension table.
// `pattern`: a word ending, matched at the end of the word; '#' stands for any consonant.
//            A pattern beginning with '^' is a whole word.
// `paradigm`: the endings; null means the word is kept in every case.
// `stem`: when given, the stem the endings are put on, in place of the word less `cut` letters
//         (fleeting vowels, stress shifts: "павел" -> "павл"). For an ending pattern the stem
//         replaces the matched ending: "лец" with stem "льц" makes "владелец" -> "владельц".
struct Rule
{
    const char16_t* pattern;
    const Paradigm* paradigm;
    const char16_t* stem = nullptr;
};

using RuleTable = std::span<const Rule>;
// Several tables searched one after another, as one.
using RuleTables = std::span<const RuleTable>;

// Does the pattern (an ending with '#' for a consonant, or '^' and a whole word) match?
bool patternMatches(QStringView pattern, const QString& lowerWord);

// The first rule of the tables that matches the lower-case word, or null.
const Rule* findRule(RuleTables tables, const QString& lowerWord);

// The lower-case word in the case 1 to 6 by the rule; the word itself for the nominative, for
// a keeping rule or for no rule.
QString applyRule(const Rule* rule, const QString& lowerWord, int padeg);

// The word in the case by the first matching rule of the tables; the letter case of `word`
// kept. A word that is not made of Cyrillic letters only, or holds a hyphen, is returned
// unchanged.
QString declineByTable(RuleTables tables, const QString& word, int padeg);

// Puts the letter case of `original` onto `lowerForm`, a declined form of it: a word written
// all in capitals gives all capitals, otherwise each capital letter of the original makes the
// letter at the same place a capital.
QString applyLetterCase(const QString& original, const QString& lowerForm);

bool isCyrillicLetter(QChar ch);
bool isConsonant(QChar ch);
bool isVowel(QChar ch);
// True when the text is one or more Cyrillic letters, with single hyphens between parts.
bool isCyrillicWord(const QString& text);
// True when every letter of the text is a capital and there are at least two letters.
bool isAllCapitals(const QString& text);

} // namespace core::padeg::detail

#include "core/text/PadegRules.h"

namespace core::padeg::detail {
namespace {

const QString kConsonants = QStringLiteral("бвгджзклмнпрстфхцчшщ"); // й apart: it ends soft stems
const QString kVowels = QStringLiteral("аеёиоуыэюя");

// Does the ending pattern (without '^') match the end of the word?
bool endingMatches(QStringView pattern, const QString& word)
{
    if (pattern.size() > word.size()) return false;
    const qsizetype offset = word.size() - pattern.size();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar p = pattern.at(i);
        const QChar w = word.at(offset + i);
        if (p == u'#') {
            if (!isConsonant(w)) return false;
        } else if (p != w) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isCyrillicLetter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

bool isConsonant(QChar ch)
{
    return kConsonants.contains(ch.toLower());
}

bool isVowel(QChar ch)
{
    return kVowels.contains(ch.toLower());
}

bool isCyrillicWord(const QString& text)
{
    if (text.isEmpty() || text.startsWith(u'-') || text.endsWith(u'-') || text.contains(QStringLiteral("--")))
        return false;
    for (QChar ch : text) {
        if (ch != u'-' && !isCyrillicLetter(ch)) return false;
    }
    return true;
}

bool isAllCapitals(const QString& text)
{
    int letters = 0;
    for (QChar ch : text) {
        if (!ch.isLetter()) continue;
        if (!ch.isUpper()) return false;
        ++letters;
    }
    return letters >= 2;
}

QString applyLetterCase(const QString& original, const QString& lowerForm)
{
    if (isAllCapitals(original)) return lowerForm.toUpper();
    QString result = lowerForm;
    const qsizetype n = std::min(original.size(), result.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (original.at(i).isUpper()) result[i] = result.at(i).toUpper();
    }
    return result;
}

bool patternMatches(QStringView pattern, const QString& lowerWord)
{
    if (pattern.startsWith(u'^')) return pattern.mid(1) == lowerWord;
    return endingMatches(pattern, lowerWord);
}

const Rule* findRule(RuleTables tables, const QString& lowerWord)
{
    for (const RuleTable& table : tables) {
        for (const Rule& rule : table) {
            if (patternMatches(QStringView(rule.pattern), lowerWord)) return &rule;
        }
    }
    return nullptr;
}

QString applyRule(const Rule* rule, const QString& lowerWord, int padeg)
{
    if (padeg < 2 || padeg > 6 || rule == nullptr || rule->paradigm == nullptr) return lowerWord;
    QString stem;
    if (rule->stem != nullptr) {
        const QStringView pattern(rule->pattern);
        const qsizetype matched = pattern.startsWith(u'^') ? lowerWord.size() : pattern.size();
        stem = lowerWord.left(lowerWord.size() - matched) + QString::fromUtf16(rule->stem);
    } else {
        const int cut = std::min<int>(rule->paradigm->cut, lowerWord.size());
        stem = lowerWord.left(lowerWord.size() - cut);
    }
    return stem + QString::fromUtf16(rule->paradigm->endings[padeg - 2]);
}

QString declineByTable(RuleTables tables, const QString& word, int padeg)
{
    if (padeg == 1 || !isCyrillicWord(word) || word.contains(u'-')) return word;
    const QString lower = word.toLower();
    return applyLetterCase(word, applyRule(findRule(tables, lower), lower, padeg));
}

} // namespace core::padeg::detail

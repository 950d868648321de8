// Declension of job titles. A title is a head noun with the adjectives that agree with it
// ("старший инспектор", "врач-педиатр участковый") and a tail of words that depend on it
// ("отдела по делам несовершеннолетних"); only the head and its adjectives change.
#include "core/text/Padeg.h"
#include "core/text/PadegParadigms.h"

#include <QStringList>
#include <vector>

namespace core::padeg {
namespace {

using namespace detail;

// Nouns that name a post or a person.
const Rule kTitleNounRules[] = {
    {u"^лицо", &kNeuterO}, // должностное лицо
    {u"^судья", &kYaStressed},
    {u"^кузнец", &kHard}, // -ец without a fleeting vowel
    {u"^чтец", &kHard},
    {u"^спец", &kHard},
    {u"^жнец", &kHard},
    {u"^мудрец", &kHard},
    {u"^жрец", &kHard},
    {u"^жилец", &kHard, u"жильц"},
    {u"^стрелец", &kHard, u"стрельц"},
    {u"^стрелок", &kHard, u"стрелк"},
    {u"^секретарь", &kSoftStressed}, // stressed ending: секретарём
    {u"^вратарь", &kSoftStressed},
    {u"^звонарь", &kSoftStressed},
    {u"^пономарь", &kSoftStressed},
    {u"^главарь", &kSoftStressed},
    {u"^царь", &kSoftStressed},
    {u"^герой", &kSoftJ},
    {u"^мать", &kMotherDaughter, u"мат"},
    {u"^дочь", &kMotherDaughter, u"доч"},
};
// Fleeting е of common nouns in -ец (surnames keep it).
const Rule kFleetingE[] = {
    {u"оец", &kHard, u"ойц"},    // боец
    {u"лец", &kHushing, u"льц"}, // владелец: владельцем
    {u"ец", &kHard, u"ц"},       // продавец, купец: stressed ending
};
const RuleTable kTitleNoun[] = {kTitleNounRules, kForeignVowels,    kFirstDeclension,
                                kFleetingE,      kSecondDeclension, kKeepTheRest};

// Adjectives and participles in the nominative; a row without endings is "not an adjective".
const Rule kTitleAdjectiveRules[] = {
    {u"^третий", &kOrdinalM, u"треть"},
    {u"^третья", &kOrdinalF, u"треть"},
    {u"^герой", nullptr},
    {u"ийся", &kAdjMReflexive}, // учащийся
    {u"аяся", &kAdjFReflexive},
    {u"ский", &kAdjMVelar},
    {u"цкий", &kAdjMVelar},
    {u"кий", &kAdjMVelar},
    {u"гий", &kAdjMVelar},
    {u"хий", &kAdjMVelar},
    {u"жий", &kAdjMSoft},
    {u"ший", &kAdjMSoft}, // старший
    {u"чий", &kAdjMSoft}, // рабочий
    {u"щий", &kAdjMSoft}, // ведущий, заведующий
    {u"ний", &kAdjMSoft}, // последний
    {u"ый", &kAdjMHard},
    {u"кой", &kAdjMVelar},
    {u"гой", &kAdjMVelar},
    {u"хой", &kAdjMVelar},
    {u"жой", &kAdjMVelar},
    {u"шой", &kAdjMVelar},
    {u"#ой", &kAdjMHard}, // второй, постовой
    {u"^большая", &kAdjFHard},
    {u"жая", &kAdjFHushing},
    {u"шая", &kAdjFHushing}, // старшая
    {u"чая", &kAdjFHushing},
    {u"щая", &kAdjFHushing}, // заведующая
    {u"ая", &kAdjFHard},
    {u"яя", &kAdjFSoft},
    {u"кое", &kAdjNVelar},
    {u"гое", &kAdjNVelar},
    {u"хое", &kAdjNVelar},
    {u"жее", &kAdjNSoft},
    {u"шее", &kAdjNSoft},
    {u"чее", &kAdjNSoft},
    {u"щее", &kAdjNSoft},
    {u"нее", &kAdjNSoft},
    {u"#ое", &kAdjNHard}, // должностное
    {u"", nullptr},
};
const RuleTable kTitleAdjective[] = {kTitleAdjectiveRules};

// Participles that are the head themselves and govern the next word: "заведующий отделом",
// "исполняющий обязанности начальника".
const QStringList kGoverningHeads = {
    QStringLiteral("заведующий"),  QStringLiteral("заведующая"),  QStringLiteral("управляющий"),
    QStringLiteral("управляющая"), QStringLiteral("исполняющий"), QStringLiteral("исполняющая"),
    QStringLiteral("командующий"), QStringLiteral("замещающий"),  QStringLiteral("замещающая"),
};

// Words before the head that stay: "временно исполняющий обязанности".
const QStringList kLeadingAdverbs = {QStringLiteral("временно")};

// Words that are never the head noun.
const QStringList kFunctionWords = {
    QStringLiteral("по"),    QStringLiteral("при"), QStringLiteral("в"),   QStringLiteral("во"),
    QStringLiteral("на"),    QStringLiteral("за"),  QStringLiteral("для"), QStringLiteral("с"),
    QStringLiteral("со"),    QStringLiteral("от"),  QStringLiteral("из"),  QStringLiteral("к"),
    QStringLiteral("ко"),    QStringLiteral("у"),   QStringLiteral("о"),   QStringLiteral("об"),
    QStringLiteral("до"),    QStringLiteral("без"), QStringLiteral("над"), QStringLiteral("под"),
    QStringLiteral("и"),     QStringLiteral("или"), QStringLiteral("а"),   QStringLiteral("перед"),
    QStringLiteral("между"),
};

// Masculine nouns in -а, -я that a masculine adjective may precede: "мировой судья".
const QStringList kMasculineNounsInA = {QStringLiteral("судья"), QStringLiteral("глава"),
                                        QStringLiteral("староста"), QStringLiteral("воевода")};

// First parts of compound nouns that stay: "генерал-майора", "вице-президента".
const QStringList kCompoundParticles = {
    QStringLiteral("вице"),    QStringLiteral("экс"),   QStringLiteral("обер"),  QStringLiteral("унтер"),
    QStringLiteral("штаб"),    QStringLiteral("лейб"),  QStringLiteral("контр"), QStringLiteral("генерал"),
    QStringLiteral("премьер"), QStringLiteral("пресс"), QStringLiteral("шеф"),   QStringLiteral("зам"),
};

// Abbreviations that a title written all in capitals may hold next to its head.
const QStringList kCapitalAbbreviations = {
    QStringLiteral("ОВД"),    QStringLiteral("РОВД"), QStringLiteral("ЛОВД"),  QStringLiteral("ОМВД"),
    QStringLiteral("УМВД"),   QStringLiteral("ОДН"),  QStringLiteral("ОПДН"),  QStringLiteral("ОУУП"),
    QStringLiteral("ОП"),     QStringLiteral("ОУР"),  QStringLiteral("УФСИН"), QStringLiteral("ФСИН"),
    QStringLiteral("ГИБДД"),  QStringLiteral("СОШ"),  QStringLiteral("МБОУ"),  QStringLiteral("МОУ"),
    QStringLiteral("МКОУ"),   QStringLiteral("ГБОУ"), QStringLiteral("ГБУЗ"),  QStringLiteral("УИИ"),
    QStringLiteral("КДНИЗП"),
};

// One word of the title with what surrounds it; `core` is what may decline.
struct Token
{
    QString lead; // opening quotes and brackets
    QString core;
    QString trail; // closing punctuation
    QString space; // the blanks after the word
};

bool isLeadPunctuation(QChar ch)
{
    return QStringLiteral("\"'«(„[").contains(ch);
}
bool isTrailPunctuation(QChar ch)
{
    return QStringLiteral("\"'»),;:!?]“").contains(ch);
}

std::vector<Token> tokenize(const QString& text, QString& leadingSpace)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        leadingSpace += text.at(i++);
    while (i < text.size()) {
        Token t;
        QString word;
        while (i < text.size() && !text.at(i).isSpace())
            word += text.at(i++);
        while (i < text.size() && text.at(i).isSpace())
            t.space += text.at(i++);
        qsizetype from = 0;
        qsizetype to = word.size();
        while (from < to && isLeadPunctuation(word.at(from)))
            ++from;
        while (to > from && isTrailPunctuation(word.at(to - 1)))
            --to;
        t.lead = word.left(from);
        t.core = word.mid(from, to - from);
        t.trail = word.mid(to);
        tokens.push_back(t);
    }
    return tokens;
}

// An abbreviation, a number or anything else that is not a plain Russian word stays as written.
bool isAbbreviation(const QString& word, bool titleInCapitals)
{
    if (!isCyrillicWord(word)) return true; // dots (и.о., зам.), digits, Latin letters, №
    if (titleInCapitals) {
        bool hasVowel = false;
        for (QChar ch : word)
            hasVowel = hasVowel || isVowel(ch);
        return !hasVowel || kCapitalAbbreviations.contains(word.toUpper());
    }
    for (const QString& part : word.split(u'-')) {
        for (qsizetype i = 1; i < part.size(); ++i) {
            if (part.at(i).isUpper()) return true; // ОВД, КДНиЗП
        }
        if (part.size() == 1 && part.at(0).isUpper()) return true;
    }
    return false;
}

const Rule* adjectiveRule(const QString& lowerWord)
{
    const QString last = lowerWord.section(u'-', -1);
    if (last.size() < 4) return nullptr;
    const Rule* rule = findRule(kTitleAdjective, last);
    return rule != nullptr && rule->paradigm != nullptr ? rule : nullptr;
}

// Can the word be the nominative noun that adjectives of this gender agree with?
bool isHeadNoun(const QString& lowerWord, Gender agreeWith)
{
    if (lowerWord.size() < 2 || kFunctionWords.contains(lowerWord)) return false;
    const QString first = lowerWord.section(u'-', 0, 0);
    const QChar last = first.back();
    switch (agreeWith) {
    case Gender::None:
        return true;
    case Gender::Masculine:
        return isConsonant(last) || last == u'й' || last == u'ь' || kMasculineNounsInA.contains(first);
    case Gender::Feminine:
        return last == u'а' || last == u'я' || last == u'ь';
    case Gender::Neuter:
        return last == u'о' || last == u'е';
    }
    return false;
}

// An adjective after its noun, as official lists write "врач-педиатр участковый".
bool isPostposedAdjective(const QString& lowerWord, Gender noun)
{
    if (lowerWord.size() < 4) return false;
    if (noun == Gender::Masculine)
        return lowerWord.endsWith(QStringLiteral("ый")) || lowerWord.endsWith(QStringLiteral("ский")) ||
               lowerWord.endsWith(QStringLiteral("цкий"));
    if (noun == Gender::Feminine)
        return lowerWord.endsWith(QStringLiteral("ая")) || lowerWord.endsWith(QStringLiteral("яя"));
    return false;
}

// A compound adjective declines in its last part only: "военно-морского".
QString declineAdjective(const QString& word, int padeg)
{
    QStringList parts = word.split(u'-');
    parts.last() = declineByTable(kTitleAdjective, parts.last(), padeg);
    return parts.join(u'-');
}

// Each part of a compound noun declines ("врача-нарколога"), save the fixed first parts.
QString declineNoun(const QString& word, int padeg)
{
    QStringList parts = word.split(u'-');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size() && kCompoundParticles.contains(parts[i].toLower())) continue;
        parts[i] = declineByTable(kTitleNoun, parts[i], padeg);
    }
    return parts.join(u'-');
}

Gender nounGender(const QString& lowerWord)
{
    const Rule* rule = findRule(kTitleNoun, lowerWord.section(u'-', 0, 0));
    if (rule == nullptr || rule->paradigm == nullptr) return Gender::None;
    if (kMasculineNounsInA.contains(lowerWord.section(u'-', 0, 0))) return Gender::Masculine;
    return rule->paradigm->gender;
}

} // namespace

QString declineAppointment(const QString& title, int padeg)
{
    if (padeg < 2 || padeg > 6) return title;
    QString leadingSpace;
    std::vector<Token> tokens = tokenize(title, leadingSpace);
    const bool inCapitals = isAllCapitals(title);
    const auto n = tokens.size();
    auto lower = [&](size_t i) { return tokens[i].core.toLower(); };
    auto plain = [&](size_t i) { return i < n && !isAbbreviation(tokens[i].core, inCapitals); };

    size_t i = 0;
    while (i < n && plain(i) && kLeadingAdverbs.contains(lower(i)))
        ++i;

    // The adjectives in front of the head; a governing participle is itself the head.
    std::vector<size_t> adjectives;
    Gender agreement = Gender::None;
    bool headIsParticiple = false;
    while (plain(i)) {
        const QString word = lower(i);
        const Rule* rule = adjectiveRule(word);
        if (rule == nullptr) break;
        adjectives.push_back(i);
        agreement = rule->paradigm->gender;
        ++i;
        if (kGoverningHeads.contains(word.section(u'-', -1))) {
            headIsParticiple = true;
            break;
        }
    }

    for (size_t a : adjectives)
        tokens[a].core = declineAdjective(tokens[a].core, padeg);

    if (!headIsParticiple && plain(i) && isHeadNoun(lower(i), agreement)) {
        const Gender gender = nounGender(lower(i));
        tokens[i].core = declineNoun(tokens[i].core, padeg);
        // A dependent word already starts after a comma or a bracket.
        for (size_t j = i + 1; j < n && tokens[j - 1].trail.isEmpty() && tokens[j].lead.isEmpty() &&
                               plain(j) && isPostposedAdjective(lower(j), gender);
             ++j)
            tokens[j].core = declineAdjective(tokens[j].core, padeg);
    }
    // Otherwise the last adjective is the head noun itself ("участковый уполномоченный
    // полиции"), or the title starts with an abbreviation and nothing declines.

    QString result = leadingSpace;
    for (const Token& t : tokens)
        result += t.lead + t.core + t.trail + t.space;
    return result;
}

} // namespace core::padeg

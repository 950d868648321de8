// Declension of job titles. A title is a head noun with the adjectives that agree with it
// ("старший инспектор", "врач-педиатр участковый") and a tail of words that depend on it
// ("отдела по делам несовершеннолетних"); only the head and its adjectives change. Heads joined
// by "и" ("председатель и член правления") or put side by side with a dash ("заместитель главы —
// начальник отдела") each change.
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
    QStringLiteral("между"), QStringLiteral("их"),  QStringLiteral("его"), QStringLiteral("её"),
    QStringLiteral("ее"),
};

// Abbreviations of adjectives, written with a dot before their noun: "гл. специалист",
// "вед. инженер", "ст. медицинская сестра". The noun after them is the head. Abbreviations of
// nouns ("зам.", "нач.", "зав.", "и.о.") are the head themselves, and what follows depends on them.
const QStringList kAdjectiveAbbreviations = {
    QStringLiteral("гл"),   QStringLiteral("глав"),   QStringLiteral("вед"),      QStringLiteral("ведущ"),
    QStringLiteral("ст"),   QStringLiteral("стар"),   QStringLiteral("старш"),    QStringLiteral("мл"),
    QStringLiteral("млад"), QStringLiteral("младш"),  QStringLiteral("отв"),      QStringLiteral("ответ"),
    QStringLiteral("ген"),  QStringLiteral("соц"),    QStringLiteral("мед"),      QStringLiteral("гос"),
    QStringLiteral("тех"),  QStringLiteral("техн"),   QStringLiteral("пед"),      QStringLiteral("опер"),
    QStringLiteral("исп"),  QStringLiteral("участк"), QStringLiteral("ответств"),
};

// Plural genitives of a consonant ending that a tail may join by "и" ("по защите свобод и прав"):
// they look like a masculine head but are not one.
const QStringList kGenitivePlurals = {
    QStringLiteral("дел"),    QStringLiteral("лиц"),   QStringLiteral("прав"),    QStringLiteral("мер"),
    QStringLiteral("сил"),    QStringLiteral("служб"), QStringLiteral("школ"),    QStringLiteral("работ"),
    QStringLiteral("услуг"),  QStringLiteral("мест"),  QStringLiteral("граждан"), QStringLiteral("войск"),
    QStringLiteral("свобод"), QStringLiteral("семей"), QStringLiteral("детей"),   QStringLiteral("средств"),
};
// Endings of plural genitives and adjectives that no masculine head noun has.
const QStringList kGenitivePluralEndings = {
    QStringLiteral("ов"), QStringLiteral("ев"), QStringLiteral("ёв"), QStringLiteral("ей"),
    QStringLiteral("ий"), QStringLiteral("ых"), QStringLiteral("их"), QStringLiteral("ств"),
};

// Endings of a feminine noun in the genitive, dative, instrumental or prepositional: after one of
// them an adjective in -ой belongs to that noun ("дежурный отдельной роты").
const QStringList kFeminineObliqueEndings = {
    QStringLiteral("ы"),  QStringLiteral("и"),  QStringLiteral("е"),
    QStringLiteral("ой"), QStringLiteral("ей"), QStringLiteral("ью"),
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

// A long dash is a word of its own even when written without blanks: "района—начальник".
bool isLongDash(QChar ch)
{
    return ch == u'—' || ch == u'–';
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
        if (isLongDash(text.at(i))) {
            while (i < text.size() && isLongDash(text.at(i)))
                word += text.at(i++);
        } else {
            while (i < text.size() && !text.at(i).isSpace() && !isLongDash(text.at(i)))
                word += text.at(i++);
        }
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
        // "гл.специалист", "и.о.начальника": the abbreviation and the word are taken apart.
        const qsizetype dot = t.core.lastIndexOf(u'.');
        if (dot > 0 && dot + 1 < t.core.size() && isCyrillicWord(t.core.mid(dot + 1)) &&
            isCyrillicWord(QString(t.core.left(dot)).remove(u'.'))) {
            Token abbreviation;
            abbreviation.lead = t.lead;
            abbreviation.core = t.core.left(dot + 1);
            tokens.push_back(abbreviation);
            t.lead.clear();
            t.core = t.core.mid(dot + 1);
        }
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

bool isAdjectiveAbbreviation(const QString& word)
{
    if (word.size() < 2 || !word.endsWith(u'.')) return false;
    const QString stem = word.left(word.size() - 1);
    return isCyrillicWord(stem) && !stem.contains(u'-') && kAdjectiveAbbreviations.contains(stem.toLower());
}

// A dash standing apart ("—", "–", " - ") puts a second title beside the first.
bool isDash(const QString& word)
{
    if (word.isEmpty()) return false;
    for (QChar ch : word) {
        if (!QStringLiteral("-‒–—―").contains(ch)) return false;
    }
    return true;
}

bool endsWithAny(const QString& word, const QStringList& endings)
{
    for (const QString& ending : endings) {
        if (word.endsWith(ending)) return true;
    }
    return false;
}

// A noun without adjectives after "и" in a tail is a second head only when it cannot be a
// genitive: a masculine nominative on a consonant, -ь or -й ("и член правления").
bool isPlainMasculineHead(const QString& lowerWord)
{
    const QString first = lowerWord.section(u'-', 0, 0);
    if (first.size() < 3 || kFunctionWords.contains(first) || kGenitivePlurals.contains(first)) return false;
    const QChar last = first.back();
    if (!isConsonant(last) && last != u'ь' && last != u'й') return false;
    return !endsWithAny(first, kGenitivePluralEndings);
}

// How a group of head and adjectives is looked for.
enum class GroupPlace {
    Start,     // at the start of the title or after a dash
    AfterHead, // after "и" that follows a head: "председатель и член"
    AfterTail, // after "и" inside the dependent words: only a group that cannot be a genitive
};

class TitleDecliner
{
  public:
    TitleDecliner(std::vector<Token>& tokens, bool inCapitals, int padeg)
        : tokens_(tokens), inCapitals_(inCapitals), padeg_(padeg)
    {
    }

    void declineAll()
    {
        size_t from = 0;
        for (size_t i = 0; i <= tokens_.size(); ++i) {
            if (i == tokens_.size() || (isDash(tokens_[i].core) && tokens_[i].lead.isEmpty())) {
                declineSegment(from, i);
                from = i + 1;
            }
        }
    }

  private:
    QString lower(size_t i) const { return tokens_[i].core.toLower(); }
    bool plain(size_t i, size_t to) const { return i < to && !isAbbreviation(tokens_[i].core, inCapitals_); }

    // One title between dashes: its first head, and the heads that "и" joins to it.
    void declineSegment(size_t from, size_t to)
    {
        bool found = false;
        size_t groupEnd = declineGroup(from, to, GroupPlace::Start, found);
        for (size_t j = groupEnd; j < to; ++j) {
            if (lower(j) != QStringLiteral("и") || !tokens_[j].lead.isEmpty()) continue;
            const GroupPlace place = found && j == groupEnd ? GroupPlace::AfterHead : GroupPlace::AfterTail;
            bool joined = false;
            const size_t end = declineGroup(j + 1, to, place, joined);
            if (joined) {
                found = true;
                groupEnd = end;
                j = end - 1;
            }
        }
    }

    // Declines the head and its adjectives that start at `from`; returns the index after them.
    // `found` tells whether there was a head; when there was none, nothing changes.
    size_t declineGroup(size_t from, size_t to, GroupPlace place, bool& found)
    {
        found = false;
        size_t i = from;
        while (i < to && (isAdjectiveAbbreviation(tokens_[i].core) ||
                          (plain(i, to) && kLeadingAdverbs.contains(lower(i)))))
            ++i;

        // The adjectives in front of the head; a governing participle is itself the head.
        std::vector<size_t> adjectives;
        Gender agreement = Gender::None;
        bool headIsParticiple = false;
        while (plain(i, to)) {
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

        std::vector<size_t> nouns; // the head noun and the adjectives after it
        Gender nounGenderOfHead = Gender::None;
        if (!headIsParticiple && plain(i, to) && isHeadNoun(lower(i), agreement)) {
            nounGenderOfHead = nounGender(lower(i));
            nouns.push_back(i++);
            // A dependent word already starts after a comma or a bracket.
            while (i < to && tokens_[i - 1].trail.isEmpty() && tokens_[i].lead.isEmpty() && plain(i, to) &&
                   isPostposedAdjective(lower(i), nounGenderOfHead))
                nouns.push_back(i++);
        } else if (!headIsParticiple) {
            // No noun: the last adjective is the head itself ("оперативный дежурный"). Adjectives
            // in -ой before a feminine noun in another case belong to that noun: "отдельной роты".
            if (plain(i, to) && !kFunctionWords.contains(lower(i)) &&
                endsWithAny(lower(i), kFeminineObliqueEndings)) {
                while (adjectives.size() > 1 && lower(adjectives.back()).endsWith(QStringLiteral("ой")))
                    adjectives.pop_back();
            }
            if (!adjectives.empty()) i = adjectives.back() + 1;
        }
        if (adjectives.empty() && nouns.empty()) return from;

        if (place == GroupPlace::AfterTail) {
            // Only what cannot be a genitive: "и главный бухгалтер", "и член правления"; an
            // adjective in -ой may be a feminine genitive ("и социальной защиты").
            if (!adjectives.empty() && lower(adjectives.front()).endsWith(QStringLiteral("ой"))) return from;
            if (adjectives.empty() && !isPlainMasculineHead(lower(nouns.front()))) return from;
        }

        for (size_t a : adjectives)
            tokens_[a].core = declineAdjective(tokens_[a].core, padeg_);
        if (!nouns.empty()) {
            tokens_[nouns.front()].core = declineNoun(tokens_[nouns.front()].core, padeg_);
            for (size_t k = 1; k < nouns.size(); ++k)
                tokens_[nouns[k]].core = declineAdjective(tokens_[nouns[k]].core, padeg_);
        }
        found = true;
        return i;
    }

    std::vector<Token>& tokens_;
    bool inCapitals_;
    int padeg_;
};

} // namespace

QString declineAppointment(const QString& title, int padeg)
{
    if (padeg < 2 || padeg > 6) return title;
    QString leadingSpace;
    std::vector<Token> tokens = tokenize(title, leadingSpace);
    TitleDecliner(tokens, isAllCapitals(title), padeg).declineAll();

    QString result = leadingSpace;
    for (const Token& t : tokens)
        result += t.lead + t.core + t.trail + t.space;
    return result;
}

} // namespace core::padeg

// Declension of surnames, first names and patronymics, and the sex told by them.
#include "core/text/Padeg.h"
#include "core/text/PadegParadigms.h"

#include <QStringList>

namespace core::padeg {
namespace {

using namespace detail;

// --- Surnames. A surname of a man and the same surname of a woman decline differently:
// --- a man's Ковальчук declines, a woman's stays; adjectival and possessive forms carry their sex.

// Surnames that never decline, for either sex.
const Rule kSurnameKept[] = {
    {u"^дюма", nullptr}, // French, stressed final -а
    {u"^тома", nullptr},   {u"^золя", nullptr}, {u"^дега", nullptr},
    {u"^петипа", nullptr}, {u"ых", nullptr},                       // Черных, Седых
    {u"их", nullptr},                                              // Долгих
    {u"енко", nullptr},    {u"ко", nullptr},    {u"аго", nullptr}, // Живаго
    {u"яго", nullptr},                                             // Дубяго
    {u"ово", nullptr},                                             // Хитрово
    {u"швили", nullptr},   {u"дзе", nullptr},
};

// Feminine adjectival forms, whatever sex is given; then the -а, -я rows shared by both sexes.
const Rule kSurnameAdjectiveF[] = {
    {u"^большая", &kAdjFHard}, {u"жая", &kAdjFHushing}, {u"шая", &kAdjFHushing},
    {u"чая", &kAdjFHushing},   {u"щая", &kAdjFHushing}, {u"ая", &kAdjFHard}, // Толстая, Вяземская
    {u"яя", &kAdjFSoft},
};

// Nouns in -ой are declined as nouns, not as the adjectives Толстой or Луговой: Водопой,
// Прибой, Строй give Водопоя, Прибоем, Строю. The adjectives of the same endings come first.
const Rule kSurnameNounsInOj[] = {
    {u"^слепой", &kAdjMHard}, {u"^тупой", &kAdjMHard},  {u"^скупой", &kAdjMHard}, {u"^рябой", &kAdjMHard},
    {u"^сырой", &kAdjMHard},  {u"^второй", &kAdjMHard}, {u"пой", &kSoftJ},        {u"бой", &kSoftJ},
    {u"рой", &kSoftJ},        {u"слой", &kSoftJ},       {u"покой", &kSoftJ},      {u"конвой", &kSoftJ},
    {u"изгой", &kSoftJ},      {u"постой", &kSoftJ},     {u"настой", &kSoftJ},     {u"застой", &kSoftJ},
    {u"отстой", &kSoftJ},     {u"^удой", &kSoftJ},      {u"надой", &kSoftJ},      {u"^гной", &kSoftJ},
    {u"^зной", &kSoftJ},
};

const Rule kSurnameMaleOnly[] = {
    // Foreign surnames in -ин take -ом, not the Russian -ым.
    {u"^дарвин", &kHard},   {u"^чаплин", &kHard},   {u"^франклин", &kHard}, {u"^грин", &kHard},
    {u"^кальвин", &kHard},  {u"^лев", &kHard}, // a noun, not the possessive -ев: Лева, Левом
    {u"^цой", &kSoftJ},                        // Korean: a noun ending, not the adjectival -ой
    {u"^хой", &kSoftJ},     {u"ский", &kAdjMVelar}, {u"цкий", &kAdjMVelar}, {u"кий", &kAdjMVelar},
    {u"гий", &kAdjMVelar},  {u"хий", &kAdjMVelar},  {u"жий", &kAdjMSoft},   {u"ший", &kAdjMSoft},
    {u"чий", &kAdjMSoft},   {u"щий", &kAdjMSoft},   {u"ний", &kAdjMSoft},   {u"ый", &kAdjMHard},
    {u"кой", &kAdjMVelar},  {u"гой", &kAdjMVelar},  {u"хой", &kAdjMVelar},  {u"жой", &kAdjMVelar},
    {u"шой", &kAdjMVelar},  {u"#ой", &kAdjMHard}, // Толстой
    {u"ов", &kPossessiveM}, {u"ев", &kPossessiveM}, {u"ёв", &kPossessiveM}, {u"ин", &kPossessiveM},
    {u"ын", &kPossessiveM},
};

const Rule kSurnameFemaleOnly[] = {
    {u"ова", &kPossessiveF}, {u"ева", &kPossessiveF}, {u"ёва", &kPossessiveF},
    {u"ина", &kPossessiveF}, {u"ына", &kPossessiveF},
};

// A man's surname on a consonant, -ь or -й declines as a noun (Ковальчук, Гоголь, Гайдай);
// a woman's stays.
const RuleTable kSurnameMale[] = {kSurnameKept,      kForeignVowels,   kSurnameAdjectiveF, kFirstDeclension,
                                  kSurnameNounsInOj, kSurnameMaleOnly, kSecondDeclension,  kKeepTheRest};
const RuleTable kSurnameFemale[] = {kSurnameKept,       kForeignVowels,   kSurnameFemaleOnly,
                                    kSurnameAdjectiveF, kFirstDeclension, kKeepTheRest};

// First parts of double surnames that are not surnames of their own and stay as they are:
// particles (Сен-Симон, Ван-Гог) and fixed first parts (Бонч-Бруевича, Тер-Оганесяном,
// Кара-Мурзы, Мусин-Пушкина). A double surname of two surnames declines both (Римскому-Корсакову).
const QStringList kSurnameParticles = {
    QStringLiteral("ван"),   QStringLiteral("фон"),   QStringLiteral("де"),    QStringLiteral("дю"),
    QStringLiteral("ле"),    QStringLiteral("ла"),    QStringLiteral("сен"),   QStringLiteral("сент"),
    QStringLiteral("аль"),   QStringLiteral("эль"),   QStringLiteral("ибн"),   QStringLiteral("бен"),
    QStringLiteral("мак"),   QStringLiteral("дель"),  QStringLiteral("да"),    QStringLiteral("ди"),
    QStringLiteral("бонч"),  QStringLiteral("тер"),   QStringLiteral("грум"),  QStringLiteral("кара"),
    QStringLiteral("мусин"), QStringLiteral("мелик"), QStringLiteral("хаджи"), QStringLiteral("гаджи"),
    QStringLiteral("абу"),   QStringLiteral("хан"),   QStringLiteral("шах"),   QStringLiteral("мир"),
};

// --- First names.

const Rule kFirstNameMaleRules[] = {
    {u"^павел", &kHard, u"павл"}, // fleeting vowels
    {u"^лев", &kHard, u"льв"},
    {u"^пётр", &kHard, u"петр"}, // ё only under stress: Петра
    {u"^илья", &kYaStressed},    // Ильёй
};
const RuleTable kFirstNameMale[] = {kFirstNameMaleRules, kForeignVowels, kFirstDeclension, kSecondDeclension,
                                    kKeepTheRest};

const Rule kFirstNameFemaleRules[] = {
    {u"^ия", &kYa}, // Ии, Ие: the и is the stem
};
const Rule kFeminineSoftSign[] = {
    {u"ь", &kSoftFeminine}, // Любовь, Нинель
};
// A woman's name on a consonant stays (Кэтрин, Элизабет).
const RuleTable kFirstNameFemale[] = {kFirstNameFemaleRules, kForeignVowels, kFirstDeclension,
                                      kFeminineSoftSign, kKeepTheRest};

// --- Patronymics.

const Rule kPatronymicMaleRules[] = {
    {u"^ильич", &kHard}, // stressed ending: Ильичом
    {u"^кузьмич", &kHard}, {u"^фомич", &kHard},
    {u"^лукич", &kHard},   {u"ич", &kHushing}, // Ивановичем, Никитичем
    {u"ыч", &kHushing},                        // Силыч, Иваныч: Силычем
    {u"", nullptr},                            // оглы and other forms stay
};
const RuleTable kPatronymicMale[] = {kPatronymicMaleRules};

const Rule kPatronymicFemaleRules[] = {
    {u"на", &kA}, // Ивановна, Ильинична
    {u"", nullptr},
};
const RuleTable kPatronymicFemale[] = {kPatronymicFemaleRules};

// --- The sex told by a word.

struct SexRule
{
    const char16_t* pattern;
    Sex sex;
    bool guess = false; // a weak sign: a surname that tells overrides it
};

// The words of Turkic patronymics that say son or daughter, written apart or joined.
const SexRule kPatronymicParticles[] = {
    {u"оглы", Sex::Male},   {u"оглу", Sex::Male},   {u"улы", Sex::Male},
    {u"уулу", Sex::Male},   {u"угли", Sex::Male},   {u"кызы", Sex::Female},
    {u"гызы", Sex::Female}, {u"кизи", Sex::Female}, {u"кзы", Sex::Female},
};

const SexRule kSexByPatronymic[] = {
    {u"ич", Sex::Male},
    {u"ыч", Sex::Male},
    {u"на", Sex::Female},
    {u"", Sex::Unknown},
};

const SexRule kSexByFirstName[] = {
    // Names of either sex.
    {u"^саша", Sex::Unknown},
    {u"^женя", Sex::Unknown},
    {u"^валя", Sex::Unknown},
    {u"^шура", Sex::Unknown},
    {u"^мотя", Sex::Unknown},
    {u"^ким", Sex::Unknown},
    {u"^мишель", Sex::Unknown},
    {u"^сима", Sex::Unknown},
    {u"^саня", Sex::Unknown},
    {u"^стася", Sex::Unknown},
    {u"^тося", Sex::Unknown},
    {u"^тоша", Sex::Unknown},
    {u"^слава", Sex::Unknown}, // Вячеслав and Ярослава alike
    {u"^жека", Sex::Unknown},
    {u"^сашка", Sex::Unknown},
    {u"^санька", Sex::Unknown},
    {u"^женька", Sex::Unknown},
    {u"^валька", Sex::Unknown},
    {u"^шурка", Sex::Unknown},
    {u"^сашенька", Sex::Unknown},
    {u"^женечка", Sex::Unknown},
    {u"^валечка", Sex::Unknown},
    // Men's names in -а, -я and vowels.
    {u"^илья", Sex::Male},
    {u"^никита", Sex::Male},
    {u"^фома", Sex::Male},
    {u"^кузьма", Sex::Male},
    {u"^лука", Sex::Male},
    {u"^савва", Sex::Male},
    {u"^данила", Sex::Male},
    {u"^гаврила", Sex::Male},
    {u"^иона", Sex::Male},
    {u"^фока", Sex::Male},
    {u"^ерёма", Sex::Male},
    {u"^миша", Sex::Male},
    {u"^гриша", Sex::Male},
    {u"^паша", Sex::Male},
    {u"^дима", Sex::Male},
    {u"^лёша", Sex::Male},
    {u"^алёша", Sex::Male},
    {u"^вова", Sex::Male},
    {u"^вася", Sex::Male},
    {u"^петя", Sex::Male},
    {u"^коля", Sex::Male},
    {u"^толя", Sex::Male},
    {u"^ваня", Sex::Male},
    {u"^серёжа", Sex::Male},
    {u"^федя", Sex::Male},
    {u"^костя", Sex::Male},
    {u"^гоша", Sex::Male},
    {u"^митя", Sex::Male},
    {u"^юра", Sex::Male},
    {u"^витя", Sex::Male},
    {u"^боря", Sex::Male},
    {u"^рома", Sex::Male},
    {u"^стёпа", Sex::Male},
    {u"^тёма", Sex::Male},
    {u"^лёва", Sex::Male},
    {u"^гена", Sex::Male},
    {u"^кеша", Sex::Male},
    {u"^яша", Sex::Male},
    {u"^жора", Sex::Male},
    {u"^сеня", Sex::Male},
    {u"^лёня", Sex::Male},
    {u"^муса", Sex::Male},
    {u"^иса", Sex::Male},
    {u"^мустафа", Sex::Male},
    {u"^хамза", Sex::Male},
    {u"^шота", Sex::Male},
    {u"^шалва", Sex::Male},
    {u"^заза", Sex::Male},
    {u"^гия", Sex::Male},
    {u"^гоги", Sex::Male},
    {u"^сосо", Sex::Male},
    {u"^нико", Sex::Male},
    {u"^илия", Sex::Male},
    {u"^луи", Sex::Male},
    {u"^отто", Sex::Male},
    {u"^бруно", Sex::Male},
    {u"^марио", Sex::Male},
    {u"^хулио", Sex::Male},
    {u"^педро", Sex::Male},
    {u"^пабло", Sex::Male},
    {u"^марко", Sex::Male},
    {u"^паоло", Sex::Male},
    {u"^анри", Sex::Male},
    {u"^луиджи", Sex::Male},
    {u"^джованни", Sex::Male},
    {u"^джузеппе", Sex::Male},
    {u"^рене", Sex::Male},
    {u"^андре", Sex::Male},
    {u"^хосе", Sex::Male},
    {u"^жозе", Sex::Male},
    {u"^энрике", Sex::Male},
    {u"^фелипе", Sex::Male},
    {u"^даниэле", Sex::Male},
    {u"^габриэле", Sex::Male},
    {u"^микеле", Sex::Male},
    {u"^эмануэле", Sex::Male},
    {u"^данте", Sex::Male},
    {u"^хорхе", Sex::Male},
    {u"^висенте", Sex::Male},
    // Women's names in -ь, consonants and vowels.
    {u"^любовь", Sex::Female},
    {u"^нинель", Sex::Female},
    {u"^рахиль", Sex::Female},
    {u"^эсфирь", Sex::Female},
    {u"^ассоль", Sex::Female},
    {u"^адель", Sex::Female},
    {u"^айгуль", Sex::Female},
    {u"^гуль", Sex::Female},
    {u"^жизель", Sex::Female},
    {u"^изабель", Sex::Female},
    {u"^руфь", Sex::Female},
    {u"^юдифь", Sex::Female},
    {u"^эстер", Sex::Female},
    {u"^рут", Sex::Female},
    {u"^ирэн", Sex::Female},
    {u"^кэтрин", Sex::Female},
    {u"^элизабет", Sex::Female},
    {u"^маргарет", Sex::Female},
    {u"^кармен", Sex::Female},
    {u"^долорес", Sex::Female},
    {u"^мерседес", Sex::Female},
    {u"^ширин", Sex::Female},
    {u"^гульнур", Sex::Female},
    {u"^гульназ", Sex::Female},
    {u"^дженнифер", Sex::Female},
    {u"^джейн", Sex::Female},
    {u"^энн", Sex::Female},
    {u"^жаклин", Sex::Female},
    {u"^эвелин", Sex::Female},
    {u"^каролин", Sex::Female},
    {u"^мадлен", Sex::Female},
    {u"^элис", Sex::Female},
    {u"^кейт", Sex::Female},
    {u"^зейнаб", Sex::Female},
    {u"^гульшат", Sex::Female},
    {u"^айнур", Sex::Female},
    {u"^асель", Sex::Female},
    {u"^гузель", Sex::Female},
    {u"^айсель", Sex::Female},
    {u"^нигяр", Sex::Female},
    {u"^гульсум", Sex::Female},
    {u"^нелли", Sex::Female},
    {u"^натали", Sex::Female},
    {u"^мэри", Sex::Female},
    {u"^мари", Sex::Female},
    {u"^эмили", Sex::Female},
    {u"^салли", Sex::Female},
    {u"^молли", Sex::Female},
    {u"^люси", Sex::Female},
    {u"^софи", Sex::Female},
    {u"^жюли", Sex::Female},
    {u"^ани", Sex::Female},
    {u"^марго", Sex::Female},
    {u"^нино", Sex::Female},
    // Otherwise the ending tells; -е, -э are Armenian women's names (Гаянэ, Карине, Нунэ).
    {u"а", Sex::Female},
    {u"я", Sex::Female},
    {u"е", Sex::Female},
    {u"э", Sex::Female},
    // Women's names on a consonant or -ь outside the list are many (Зейнаб, Гульшат), so these
    // endings are only a guess.
    {u"ь", Sex::Male, true},
    {u"й", Sex::Male, true},
    {u"#", Sex::Male, true},
    {u"", Sex::Unknown},
};

const SexRule kSexBySurname[] = {
    {u"^лев", Sex::Unknown}, {u"^цой", Sex::Unknown}, {u"^хой", Sex::Unknown}, {u"ова", Sex::Female},
    {u"ева", Sex::Female},   {u"ёва", Sex::Female},   {u"ина", Sex::Female},   {u"ына", Sex::Female},
    {u"ая", Sex::Female},    {u"яя", Sex::Female},    {u"ов", Sex::Male},      {u"ев", Sex::Male},
    {u"ёв", Sex::Male},      {u"ин", Sex::Male},      {u"ын", Sex::Male},      {u"ский", Sex::Male},
    {u"цкий", Sex::Male},    {u"кий", Sex::Male},     {u"гий", Sex::Male},     {u"хий", Sex::Male},
    {u"жий", Sex::Male},     {u"ший", Sex::Male},     {u"чий", Sex::Male},     {u"щий", Sex::Male},
    {u"ний", Sex::Male},     {u"ый", Sex::Male},      {u"#ой", Sex::Male},     {u"", Sex::Unknown},
};

// --- Working on words.

struct SexSign
{
    Sex sex = Sex::Unknown;
    bool guess = false;
};

SexSign sexByTable(std::span<const SexRule> table, const QString& word)
{
    // A double name tells by its first part that tells anything.
    for (const QString& part : word.toLower().split(u'-', Qt::SkipEmptyParts)) {
        if (!isCyrillicWord(part)) continue;
        for (const SexRule& rule : table) {
            if (patternMatches(QStringView(rule.pattern), part)) {
                if (rule.sex != Sex::Unknown) return {rule.sex, rule.guess};
                break;
            }
        }
    }
    return {};
}

// Declines each hyphen-separated part by the table; particles stay.
QString declineParts(RuleTables tables, const QString& word, int padeg, const QStringList& particles = {})
{
    if (padeg == 1 || !isCyrillicWord(word)) return word;
    QStringList parts = word.split(u'-');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size() && particles.contains(parts[i].toLower())) continue;
        parts[i] = declineByTable(tables, parts[i], padeg);
    }
    return parts.join(u'-');
}

// With the sex unknown, a word takes the form both sexes give it, or stays.
QString declineEitherSex(RuleTables male, RuleTables female, const QString& word, int padeg,
                         const QStringList& particles = {})
{
    const QString asMale = declineParts(male, word, padeg, particles);
    const QString asFemale = declineParts(female, word, padeg, particles);
    return asMale == asFemale ? asMale : word;
}

} // namespace

QString declineSurname(const QString& surname, Sex sex, int padeg)
{
    if (sex == Sex::Unknown) sex = sexOfSurname(surname);
    switch (sex) {
    case Sex::Male:
        return declineParts(kSurnameMale, surname, padeg, kSurnameParticles);
    case Sex::Female:
        return declineParts(kSurnameFemale, surname, padeg, kSurnameParticles);
    case Sex::Unknown:
        break;
    }
    return declineEitherSex(kSurnameMale, kSurnameFemale, surname, padeg, kSurnameParticles);
}

QString declineFirstName(const QString& name, Sex sex, int padeg)
{
    if (sex == Sex::Unknown) sex = sexOfFirstName(name);
    switch (sex) {
    case Sex::Male:
        return declineParts(kFirstNameMale, name, padeg);
    case Sex::Female:
        return declineParts(kFirstNameFemale, name, padeg);
    case Sex::Unknown:
        break;
    }
    return declineEitherSex(kFirstNameMale, kFirstNameFemale, name, padeg);
}

QString declinePatronymic(const QString& patronymic, int padeg)
{
    // "Юсиф оглы": the father's name by the rules of a patronymic, the particle as written.
    if (patronymic.contains(u' ')) {
        QStringList words = patronymic.split(u' ');
        for (QString& word : words) {
            if (!word.isEmpty() && !isPatronymicParticle(word)) word = declinePatronymic(word, padeg);
        }
        return words.join(u' ');
    }
    switch (sexOfPatronymic(patronymic)) {
    case Sex::Male:
        return declineParts(kPatronymicMale, patronymic, padeg);
    case Sex::Female:
        return declineParts(kPatronymicFemale, patronymic, padeg);
    case Sex::Unknown:
        break;
    }
    return patronymic;
}

bool isPatronymicParticle(const QString& word)
{
    const QString lower = word.toLower();
    for (const SexRule& rule : kPatronymicParticles) {
        if (lower == QStringView(rule.pattern)) return true;
    }
    return false;
}

std::array<QString, 3> splitFIO(const QString& fio)
{
    const QStringList words = fio.simplified().split(QChar(u' '), Qt::SkipEmptyParts);
    std::array<QString, 3> parts;
    for (qsizetype i = 0; i < 3 && i < words.size(); ++i)
        parts[static_cast<size_t>(i)] = words.at(i);
    if (words.size() > 3 && isPatronymicParticle(words.at(3))) parts[2] += QChar(u' ') + words.at(3);
    return parts;
}

Sex sexOfPatronymic(const QString& patronymic)
{
    // The last word tells: "Юсиф кызы"; a particle also tells when joined: "Юсифоглы", "Юсиф-оглы".
    const QString last = patronymic.simplified().section(u' ', -1).toLower();
    for (const SexRule& rule : kPatronymicParticles) {
        if (last.endsWith(QStringView(rule.pattern))) return rule.sex;
    }
    return sexByTable(kSexByPatronymic, last).sex;
}

Sex sexOfFirstName(const QString& name)
{
    return sexByTable(kSexByFirstName, name).sex;
}

Sex sexOfSurname(const QString& surname)
{
    return sexByTable(kSexBySurname, surname).sex;
}

Sex sexOf(const QString& surname, const QString& name, const QString& patronymic)
{
    const Sex byPatronymic = sexOfPatronymic(patronymic);
    if (byPatronymic != Sex::Unknown) return byPatronymic;
    const SexSign byName = sexByTable(kSexByFirstName, name);
    if (byName.sex != Sex::Unknown && !byName.guess) return byName.sex;
    const Sex bySurname = sexOfSurname(surname);
    return bySurname != Sex::Unknown ? bySurname : byName.sex;
}

QString declineFIO(const QString& surname, const QString& name, const QString& patronymic, Sex sex, int padeg)
{
    if (sex == Sex::Unknown) sex = sexOf(surname, name, patronymic);
    QStringList parts;
    if (!surname.isEmpty()) parts << declineSurname(surname, sex, padeg);
    if (!name.isEmpty()) parts << declineFirstName(name, sex, padeg);
    if (!patronymic.isEmpty()) parts << declinePatronymic(patronymic, padeg);
    return parts.join(u' ');
}

} // namespace core::padeg

#pragma once
// Russian declension of people's names and job titles, and a person's sex told from the name.
// Cases are numbered 1 to 6: nominative, genitive, dative, accusative, instrumental,
// prepositional. The rules are tables of endings (PadegNames.cpp, PadegTitles.cpp); a wrong
// form is mended there, one row at a time.
#include <QString>
#include <array>

namespace core::padeg {

enum class Sex { Female = 0, Male = 1, Unknown = -1 };

// --- Plain calls

// One surname, first name or patronymic in the case. With the sex unknown the word itself tells
// it where it can (Петров, Анна); otherwise the word is declined only where both sexes decline
// it alike ("Саша", "Берия") and kept where they differ ("Ковальчук").
QString declineSurname(const QString& surname, Sex sex, int padeg);
QString declineFirstName(const QString& name, Sex sex, int padeg);
// The patronymic's own ending tells its sex (-ич, -на); a patronymic of another shape is kept.
QString declinePatronymic(const QString& patronymic, int padeg);

// The sex told by each part alone, and by the three together: the patronymic first, then the
// first name, then the surname. A first name known only by a consonant or -ь ending is a guess
// that a surname of a telling form (-ова, -ский) overrides: Ахмедова Зейнаб is a woman.
Sex sexOfPatronymic(const QString& patronymic);
Sex sexOfFirstName(const QString& name);
Sex sexOfSurname(const QString& surname);
Sex sexOf(const QString& surname, const QString& name, const QString& patronymic);

// A Turkic patronymic is the father's name and a word that says son or daughter: "Юсиф оглы",
// "Юсиф кызы". The word stays as written and tells the sex.
bool isPatronymicParticle(const QString& word);

// The surname, first name and patronymic of a full name written in one text: its first three
// words, a patronymic's "оглы" or "кызы" kept with it ("Алиев Эльдар Юсиф оглы"); any further
// word is dropped. Missing parts are empty.
std::array<QString, 3> splitFIO(const QString& fio);

// The three parts in the case, the sex given or (Unknown) told from the name, joined by single
// blanks; empty parts are left out.
QString declineFIO(const QString& surname, const QString& name, const QString& patronymic, Sex sex,
                   int padeg);

// A job title in the case: its head noun with the adjectives that agree with it; the words that
// depend on the head ("отдела по делам несовершеннолетних") and abbreviations stay as written.
// Heads joined by "и" or by a dash each change ("председателя и члена правления").
QString declineAppointment(const QString& title, int padeg);

// --- The library's calls. The result is written over the start of `buffer` and its length put
// --- into `length`; the buffer grows when the result is longer. The return value is 0, or -1
// --- for a case outside 1 to 6 (then `length` is 0).

// `sex`: 1 male, 0 female; any other number lets the name tell.
int GetFIOPadeg(const QString& surname, const QString& name, const QString& patronymic, int sex, int padeg,
                QString& buffer, int& length);
int GetFIOPadegAS(const QString& surname, const QString& name, const QString& patronymic, int padeg,
                  QString& buffer, int& length);
int GetAppointmentPadeg(const QString& appointment, int padeg, QString& buffer, int& length);
// The sex of a full name written surname, first name, patronymic: 1 male, 0 female, -1 unknown.
int GetSex(const QString& fio);

} // namespace core::padeg

#pragma once
// A person's full name or a job title in one of the six Russian cases, and the sex letter of a
// full name, for the documents that name people and officials.
#include <QString>
#include <QVariant>

namespace core {

// The case number 1 to 6 of a case given as the number or as one of the letters "И", "Р", "Д",
// "В", "Т", "П" (either letter case). Omitted, false, 0 and any other value give 1.
int PadegNumber(const QVariant& ltCase);

// The full name in the case, laid out by the format.
// `ltcFamil`: the surname, or the whole name "Фамилия Имя Отчество" in one text; `ltcImya` and
// `ltcOtches` are used only when all three parts are given. `ltcSex`: "м"/"М" male, any other
// text female, empty = told from the name. `ltcFormat`: the letters "Ф", "И", "О" in the order
// the parts are shown, a dot after "И" or "О" for an initial ("ФИ.О."); empty = "ФИО".
// The empty text when no name is given.
QString CaseFIO(const QString& ltcFamil, const QString& ltcImya = QString(),
                const QString& ltcOtches = QString(), const QString& ltcSex = QString(),
                const QVariant& ltCase = QVariant(), const QString& ltcFormat = QString());

// The job title in the case; the title is taken as given (callers trim it).
QString CaseProff(const QString& ltcName, const QVariant& ltCase = QVariant());

// "М", "Ж" or "" (cannot tell) for a full name written surname, first name, patronymic.
QString getFIOtoSex(const QString& ltcFamil);

} // namespace core

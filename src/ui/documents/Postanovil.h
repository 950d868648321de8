#pragma once
// Resolutions and other documents about incoming materials, from word-processor templates with
// placeholders: one copy of the template per material in one document (single mode), or one group
// resolution with a line per material (group mode).
#include "office/Placeholders.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace documents {

// Prints the materials `ltcListId` (ids separated by commas, or one number) with the template
// `ltnDot`: a path under "Шаблоны" (text) or the Id of a HB_PostanovilDot row (number), whose
// `Word` is the template and whose `Str` the line of a group resolution. An empty `ltcGroup` gives
// one copy of the template per material, each filled with its own material and the commission
// composition of its own hearing date; any other text one group resolution, its marker
// "[Строка для подстановки]" made one line per material. The document is left in preview. False when
// nothing was shown: no template, no such materials, or the office failed (it has said why).
bool prnPostanovil(const QVariant& ltcListId, const QVariant& ltnDot, const QString& ltcGroup = QString());

// The commission composition valid on a date: the undeleted HB_Komiss row with the latest
// `DateBeg` not after it; none for an empty date.
struct Komiss {
    bool found = false;
    QString predsedatel, sekretar, chlens, prisutstvovali;
};
Komiss komissOn(const QDate& date);

// The four composition placeholders for a hearing date.
void komissValues(office::PendingReplacements& values, const QDate& date);
// Fills the four composition placeholders for the hearing date of the current row of `prnList`
// through WordReplace; false without such a row.
bool prnKomiss();

// Builds `prnList` for the materials, in the order given: every field of the offender's Person row
// and of the Protokol row, `IdProtokol`, the offender's kind `Childr`, the representative's
// `ParentFIO` and `ParentBirthDay`. False when the query fails.
bool buildMaterialList(const QList<qint64>& ids, const QString& cursor = QStringLiteral("prnList"));

// Every placeholder of the material on the current row of `prnList`, in the order they go in: the
// substitution line (already filled with the material's values), the composition of its hearing
// date, the fixed placeholders, the field family of `imgList`, the extra attributes. `row` numbers
// the material from 1. Says once when the offender has no address on the hearing date.
void materialValues(office::PendingReplacements& values, int row, const QString& line);

} // namespace documents

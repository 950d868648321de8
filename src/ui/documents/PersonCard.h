#pragma once
// Person cards (the preventive-registration card among them) from the word-processor templates a
// list keeps in "Шаблоны\<list code>\": one copy of the template per person in one document, each
// filled with its own person, photos as pictures kept inside the document.
#include "office/Placeholders.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace documents {

// Prints the cards of the persons `ltcListId` (ids separated by commas, or one number; empty = no
// person) with the template `ltcDot` (a path under "Шаблоны"); the document is left in preview.
// An empty list shows the template with only "[Дата заполнения]" filled. False when nothing was
// shown: no template, or the office failed (it has said why).
bool prnPersonCard(const QVariant& ltcListId, const QString& ltcDot);

// Builds `prnList`: the Person rows of the ids, in the order given, all fields.
bool buildPersonList(const QList<qint64>& ids, const QString& cursor = QStringLiteral("prnList"));

// Every text placeholder of the person on the current row of `prnList`, in the order they go in:
// name in six cases, employment and address of today, mother and father, then every field by its
// caption. Says once when the person has no address today.
void personValues(office::PendingReplacements& values);

// The photo placeholders and the files of the person on the current row of `prnList`.
struct CardPhoto {
    QString placeholder;
    QString file;
};
QList<CardPhoto> personPhotos();

// Fills the current copy with the person on the current row of `prnList`: the texts in one pass,
// then the photos; false when the office failed.
bool prnOnePerson(const office::PendingReplacements& extra = office::PendingReplacements());

} // namespace documents

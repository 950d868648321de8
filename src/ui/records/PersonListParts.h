#pragma once
// What the lists of minors and of adults share: the tail of their print menu and what is given up
// with a person whose first save was cancelled.
#include <QString>

class QMenu;
class QObject;

namespace ui {

class viewer;

// After a separator: "Запрос по нарушителю" about the list's current person (whatever is marked),
// then the card templates numbered on after it.
void addPersonPrintItems(viewer* list, QMenu* menu);

// Marks deleted the protocols, addresses and employment rows of the person `id` and its family
// links, found by `linkColumn` of `AdultChildren` ("IdChildren" or "IdAdult").
void markPersonRows(qint64 id, const QString& linkColumn, QObject* owner);

} // namespace ui

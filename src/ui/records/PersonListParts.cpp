/*
 * Adds print items to a person list's menu and marks the rows that hang on a person.
 */
#include "ui/records/PersonListParts.h"

#include "ui/forms/viewer.h"
#include "ui/forms/workarea.h"
#include "ui/shell/Windows.h"

#include <QMenu>

namespace ui {

void addPersonPrintItems(viewer* list, QMenu* menu)
{
    menu->addSeparator();
    QAction* inquiry = menu->addAction(QStringLiteral("Запрос по нарушителю"));
    inquiry->setObjectName(QStringLiteral("barInquiry"));
    QObject::connect(inquiry, &QAction::triggered, list, [list] {
        // Read when the item is clicked, not when the menu is built; 0 means no current person,
        // and nothing opens.
        const qint64 id = list->currentId();
        if (id != 0) openForm(QStringLiteral("prnZaprosPerson"), {id});
    });
    list->WordListMenu(menu, 4, QStringLiteral("prnPersonCard"));
}

void markPersonRows(qint64 id, const QString& linkColumn, QObject* owner)
{
    markRowsOf(QStringLiteral("Protokol"), QStringLiteral("IdPerson"), id, owner);
    // A person can stand at either end of a family link, so the caller names the column here.
    markRowsOf(QStringLiteral("AdultChildren"), linkColumn, id, owner);
    markRowsOf(QStringLiteral("Adress"), QStringLiteral("IdPerson"), id, owner);
    markRowsOf(QStringLiteral("Employment"), QStringLiteral("IdPerson"), id, owner);
}

} // namespace ui

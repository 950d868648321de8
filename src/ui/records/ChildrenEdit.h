#pragma once
// The minor's editor "Редактирование реквизитов несовершеннолетнего": his details in his `Person`
// row, edited in a work area of the window's own, and around them his materials, the parents
// linked to him, his address and employment histories, the card windows, his photos and his copy
// into the adults' list.
#include "ui/records/PersonEditBase.h"

#include <QString>

namespace ui {

class ListEditChildren : public PersonEditBase
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditChildren");
    static inline const QString kCaption = QStringLiteral("Редактирование реквизитов несовершеннолетнего");
    static inline const QString kMaterials = QStringLiteral("ShowProtokolChildren");
    static inline const QString kParents = QStringLiteral("ShowAdult");
    static inline const QString kAdultEditor = QStringLiteral("ListEditAdult");
    static inline const QString kAdultWindow = QStringLiteral("ofrmListEditAdult");
    static inline const QString kCopyDone = QStringLiteral("Копирование завершено");
    static inline const QString kCopyTitle = QStringLiteral("Все");
    static inline const QString kAlreadyLinked = QStringLiteral("Этот взрослый уже указан среди родителей");
    static constexpr int kHelpContext = 5;

    explicit ListEditChildren(QWidget* parent = nullptr);

    // The opening: the list window (or nothing) and the minor's Id; false when his row is not found.
    bool Init(qint64 id, oform* listWindow);

    // The grids read again, standing on the row with this Id (0 or not found: the first row).
    void ShowProtokol(qint64 id = 0) override;
    void ShowAdult(qint64 id = 0);
    // The editor of the current link's adult.
    void EditAdult() { editLinked(); }
    // The buttons of the parents' grid.
    void AddAdult();
    void SelectAdult() { selectLinked(); }
    void EditAdultClick() { editLinkedClick(); }
    void DeleteAdult() { deleteLinked(); }
    // The address and employment boxes read again.
    void ShowAdress() override;
    void ShowEmp() override;
    // The minor's copy into the adults' list.
    void CopyToAdults();

    // The adult of the current link; 0 when the grid is empty.
    qint64 currentLinkAdult() const { return linkedPerson(); }

    ogrid* grdAdult = nullptr;

  protected:
    void showLinks(qint64 id) override { ShowAdult(id); }
    // The adult chosen in the picker over the adults, standing on `current`; 0 when cancelled.
    qint64 pickLinked(qint64 current) override;
};

} // namespace ui

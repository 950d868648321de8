#pragma once
// The editor of an adult ("Редактирование реквизитов взрослого") and of an other offender
// ("Редактирование реквизитов правонарушителя"): one class, the offender kind deciding. The
// person's details are edited in a work area of the window's own; around them his materials, for
// an adult the minors linked to him as his children, his address and employment histories, the
// card and his photos.
#include "ui/records/PersonEditBase.h"

#include <QString>

namespace ui {

class ListEditAdult : public PersonEditBase
{
    Q_OBJECT
  public:
    static inline const QString kAdultName = QStringLiteral("ofrmListEditAdult");
    static inline const QString kOtherName = QStringLiteral("ofrmListEditOther");
    static inline const QString kAdultCaption = QStringLiteral("Редактирование реквизитов взрослого");
    static inline const QString kOtherCaption = QStringLiteral("Редактирование реквизитов правонарушителя");
    static inline const QString kAdultMaterials = QStringLiteral("ShowProtokolAdult");
    static inline const QString kOtherMaterials = QStringLiteral("ShowProtokolOther");
    static inline const QString kChildren = QStringLiteral("ShowChildren");
    static inline const QString kMinorEditor = QStringLiteral("ListEditChildren");
    static inline const QString kMinorWindow = QStringLiteral("ofrmListEditChildren");
    static inline const QString kMinorPicker = QStringLiteral("VW_Children");
    static inline const QString kAlreadyLinked =
        QStringLiteral("Этот несовершеннолетний уже указан среди детей");
    static constexpr int kHelpContext = 6;

    // `kind` 2: the adult's editor (with the children); 3: the other offender's editor.
    explicit ListEditAdult(int kind = 2, QWidget* parent = nullptr);

    // The opening: the person's Id and the list window (or nothing); false when his row is not found.
    bool Init(qint64 id, oform* listWindow);

    int kind() const { return setup_.kind; }
    bool isAdult() const { return setup_.kind == 2; }

    // The grids read again, standing on the row with this Id (0 or not found: the first row).
    void ShowProtokol(qint64 id = 0) override;
    void ShowChildren(qint64 id = 0);
    // The editor of the current link's minor.
    void EditChildren() { editLinked(); }
    // The buttons of the children's grid.
    void AddChildren();
    void SelectChildren() { selectLinked(); }
    void EditChildrenClick() { editLinkedClick(); }
    void DeleteChildren() { deleteLinked(); }
    // The address and employment boxes read again; the address copy goes into the person's row.
    void ShowAdress() override;
    void ShowEmp() override;
    // The card: the adult's "УПК", the other offender's "Доп.".
    void OpenCard();

    // The minor of the current link; 0 when the grid is empty.
    qint64 currentLinkMinor() const { return linkedPerson(); }

    ogrid* grdChildren = nullptr; // nullptr in the other offender's editor

  protected:
    void showLinks(qint64 id) override { ShowChildren(id); }
    // The minor chosen in the minors' list as a picker, standing on `current`; 0 when cancelled
    // or when the same minor was chosen again.
    qint64 pickLinked(qint64 current) override;
};

} // namespace ui

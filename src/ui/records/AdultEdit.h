#pragma once
// The editor of an adult ("Редактирование реквизитов взрослого") and of an other offender
// ("Редактирование реквизитов правонарушителя"): one class, the offender kind deciding. The
// person's details are edited in a work area of the window's own; around them his materials, for
// an adult the minors linked to him as his children, his address and employment histories, the
// card and his photos. Materials and links are committed at once by their buttons; "Сохранить"
// and "Отмена" cover what was typed into the person's own row.
#include "ui/forms/oform.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {

class chk;
class okcancel;
class ogrid;
class read_editbox;
class read_textbox;
class textboxautocomplete;

class ListEditAdult : public oform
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
    static inline const QString kMaterialEditor = QStringLiteral("ListEditProtokol");
    static inline const QString kMaterialWindow = QStringLiteral("ofrmListEditProtokol");
    static inline const QString kMinorEditor = QStringLiteral("ListEditChildren");
    static inline const QString kMinorWindow = QStringLiteral("ofrmListEditChildren");
    static inline const QString kMinorPicker = QStringLiteral("VW_Children");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kQuestionTitle = QStringLiteral("Вопрос");
    static inline const QString kAlreadyLinked =
        QStringLiteral("Этот несовершеннолетний уже указан среди детей");
    static inline const QString kAttention = QStringLiteral("Внимание");
    static inline const QString kFotoFaceCaption = QStringLiteral("Фотография правонарушителя (фас)");
    static inline const QString kFotoProfileCaption = QStringLiteral("Фотография правонарушителя (профиль)");
    static inline const QString kMaterialTemplates = QStringLiteral("Входящий материал");
    static constexpr int kHelpContext = 6;
    static constexpr int kGridFontSize = 10;

    // `kind` 2: the adult's editor (with the children); 3: the other offender's editor.
    explicit ListEditAdult(int kind = 2, QWidget* parent = nullptr);

    // The opening: the person's Id and the list window (or nothing); false when his row is not found.
    bool Init(qint64 id, oform* listWindow);

    int kind() const { return kind_; }
    bool isAdult() const { return kind_ == 2; }
    // The adult's record in the minors' list (0: none), read again whenever the editor returns to
    // him; always 0 in the other offender's editor.
    qint64 IdLinkPerson = 0;
    // The work area over `Person` in which the person's row is edited.
    QString workArea() const { return workArea_; }
    // The cursor of the materials grid.
    QString materialsCursor() const;

    // Back on the person's row (and, for an adult, his link read again).
    void SeekId();
    // The grids read again, standing on the row with this Id (0 or not found: the first row).
    void ShowProtokol(qint64 id = 0);
    void ShowChildren(qint64 id = 0);
    // The editors of the current material and of the current link's minor.
    void EditProtokol(bool added = false);
    void EditChildren();
    // The buttons of the grids.
    void AddProtokol();
    void EditProtokolClick();
    void DeleteProtokol();
    void PrintProtokol();
    void AddChildren();
    void SelectChildren();
    void EditChildrenClick();
    void DeleteChildren();
    // The address and employment boxes read again; the address copy goes into the person's row.
    void ShowAdress();
    void ShowEmp();
    // The other buttons.
    void OpenAdress();
    void OpenEmp();
    void OpenFoto(bool face);
    void OpenCard();

    // The Id of the current material and link, and the link's minor; 0 when the grid is empty.
    qint64 currentMaterial() const;
    qint64 currentLink() const;
    qint64 currentLinkMinor() const;

    okcancel* OkCancel = nullptr;
    read_textbox* txtFIO = nullptr;
    QComboBox* cboSex = nullptr;
    read_textbox* txtBirthDay = nullptr;
    textboxautocomplete* txtBirthPlace = nullptr;
    read_textbox* txtPhone = nullptr;
    read_editbox* edtComm = nullptr;
    read_textbox* txtDateAccount1 = nullptr;
    read_textbox* txtDateAccount2 = nullptr;
    chk* chkOnAccount = nullptr;
    QLineEdit* txtAdress = nullptr;
    QLineEdit* txtSchool = nullptr;
    QLineEdit* txtWork = nullptr;
    QLineEdit* txtDolvn = nullptr;
    ogrid* grdProtokol = nullptr;
    ogrid* grdChildren = nullptr; // nullptr in the other offender's editor

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The minor chosen in the minors' list as a picker, standing on `current`; 0 when cancelled
    // or when the same minor was chosen again.
    qint64 pickMinor(qint64 current);
    // Whether the minor is linked to the adult already, on a link other than `exceptLink`.
    bool minorLinked(qint64 minor, qint64 exceptLink) const;
    // Marks a row of a child table deleted in a work area of this window, and commits it.
    bool markDeleted(const QString& table, qint64 id);

    int kind_;
    QString workArea_;
};

} // namespace ui

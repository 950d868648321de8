#pragma once
// The minor's editor "Редактирование реквизитов несовершеннолетнего": his details in his `Person`
// row, edited in a work area of the window's own, and around them his materials, the parents
// linked to him, his address and employment histories, the card windows, his photos and his copy
// into the adults' list. Materials and parent links are committed at once by their buttons;
// "Сохранить" and "Отмена" cover what was typed into the minor's own row.
#include "ui/forms/oform.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QComboBox;

namespace ui {

class chk;
class okcancel;
class ogrid;
class read_editbox;
class read_textbox;
class textboxautocomplete;

class ListEditChildren : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditChildren");
    static inline const QString kCaption = QStringLiteral("Редактирование реквизитов несовершеннолетнего");
    static inline const QString kMaterials = QStringLiteral("ShowProtokolChildren");
    static inline const QString kParents = QStringLiteral("ShowAdult");
    static inline const QString kMaterialEditor = QStringLiteral("ListEditProtokol");
    static inline const QString kMaterialWindow = QStringLiteral("ofrmListEditProtokol");
    static inline const QString kAdultEditor = QStringLiteral("ListEditAdult");
    static inline const QString kAdultWindow = QStringLiteral("ofrmListEditAdult");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kQuestionTitle = QStringLiteral("Вопрос");
    static inline const QString kCopyDone = QStringLiteral("Копирование завершено");
    static inline const QString kCopyTitle = QStringLiteral("Все");
    static inline const QString kAlreadyLinked = QStringLiteral("Этот взрослый уже указан среди родителей");
    static inline const QString kAttention = QStringLiteral("Внимание");
    static inline const QString kFotoFaceCaption = QStringLiteral("Фотография правонарушителя (фас)");
    static inline const QString kFotoProfileCaption = QStringLiteral("Фотография правонарушителя (профиль)");
    static inline const QString kMaterialTemplates = QStringLiteral("Входящий материал");
    static constexpr int kHelpContext = 5;
    static constexpr int kGridFontSize = 10;

    explicit ListEditChildren(QWidget* parent = nullptr);

    // The opening: the list window (or nothing) and the minor's Id; false when his row is not found.
    bool Init(qint64 id, oform* listWindow);

    // The minor's copy in the adults' list (0: none), read again whenever the editor returns to him.
    qint64 IdLinkPerson = 0;
    // The work area over `Person` in which the minor's row is edited.
    QString workArea() const { return workArea_; }

    // Back on the minor's row; his link to the adult copy read again.
    void SeekId();
    // The grids read again, standing on the row with this Id (0 or not found: the first row).
    void ShowProtokol(qint64 id = 0);
    void ShowAdult(qint64 id = 0);
    // The editors of the current material and of the current link's adult.
    void EditProtokol(bool added = false);
    void EditAdult();
    // The buttons of the grids.
    void AddProtokol();
    void EditProtokolClick();
    void DeleteProtokol();
    void PrintProtokol();
    void AddAdult();
    void SelectAdult();
    void EditAdultClick();
    void DeleteAdult();
    // The address and employment boxes read again.
    void ShowAdress();
    void ShowEmp();
    // The other buttons.
    void OpenAdress();
    void OpenEmp();
    void OpenFoto(bool face);
    void OpenCard(const QString& form);
    void CopyToAdults();

    // The Id of the current material and of the current link; 0 when the grid is empty.
    qint64 currentMaterial() const;
    qint64 currentLink() const;
    qint64 currentLinkAdult() const;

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
    ogrid* grdAdult = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The adult chosen in the picker over the adults, standing on `current`; 0 when cancelled.
    qint64 pickAdult(qint64 current);
    // Whether the adult is linked to the minor already, on a link other than `exceptLink`.
    bool adultLinked(qint64 adult, qint64 exceptLink) const;
    // Marks a row of a child table deleted in a work area of this window, and commits it.
    bool markDeleted(const QString& table, qint64 id);
    QString personStorage() const;

    QString workArea_;
};

} // namespace ui

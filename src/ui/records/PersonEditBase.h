#pragma once
// What the minor's, the adult's and the other offender's editors have in common: the person's row
// edited in a work area of the window's own, the controls of his details, the grid of his
// materials with its buttons, the grid of the persons linked to him through `AdultChildren`, and
// the windows of his address, employment, photos and card. Materials and links are committed at
// once by their buttons; "Сохранить" and "Отмена" cover what was typed into the person's own row.
#include "ui/forms/oform.h"

#include <QString>
#include <QVector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace engine {
class Schema;
}

namespace ui {

class chk;
class inscription;
class okcancel;
class ogrid;
class read_editbox;
class read_textbox;
class textboxautocomplete;

class PersonEditBase : public oform
{
    Q_OBJECT
  public:
    static inline const QString kMaterialEditor = QStringLiteral("ListEditProtokol");
    static inline const QString kMaterialWindow = QStringLiteral("ofrmListEditProtokol");
    static inline const QString kFotoFaceCaption = QStringLiteral("Фотография правонарушителя (фас)");
    static inline const QString kFotoProfileCaption = QStringLiteral("Фотография правонарушителя (профиль)");
    static inline const QString kMaterialTemplates = QStringLiteral("Входящий материал");
    static constexpr int kGridFontSize = 10;

    // The person's record on the other side (an adult's minor record, a minor's adult copy; 0:
    // none), read again whenever the editor returns to him.
    qint64 IdLinkPerson = 0;
    // The work area over `Person` in which the person's row is edited.
    QString workArea() const { return workArea_; }
    // The cursor of the materials grid.
    QString materialsCursor() const { return setup_.materials; }

    // Back on the person's row, and his link to the other side's record read again as stored.
    void SeekId();
    // The grids and boxes read again; a grid stands on the row with this Id (0 or not found: the
    // first row).
    virtual void ShowProtokol(qint64 id = 0) = 0;
    virtual void ShowAdress() = 0;
    virtual void ShowEmp() = 0;
    // The editor of the current material; a material `added` here and not saved there goes again.
    void EditProtokol(bool added = false);
    // The buttons of the materials grid.
    void AddProtokol();
    void EditProtokolClick();
    void DeleteProtokol();
    void PrintProtokol();
    // The histories, the photos and the card windows, each over this window's work area.
    void OpenAdress();
    void OpenEmp();
    void OpenFoto(bool face);
    void OpenCard(const QString& form);

    // The Id of the current material and of the current link; 0 when the grid is empty.
    qint64 currentMaterial() const;
    qint64 currentLink() const;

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

  protected:
    // The other side of the person's links in `AdultChildren`: the cursor of its grid, the
    // person's own column and the other side's, the message for a person linked twice, and the
    // editor (form and window) of the other side's person.
    struct LinkSide
    {
        QString cursor;
        QString ownField;
        QString otherField;
        QString alreadyLinked;
        QString editor;
        QString window;
    };
    // What sets the editors apart beyond their own controls.
    struct Setup
    {
        QString name; // the window's name
        int kind = 1; // `Children` of the person's materials: 1 minor, 2 adult, 3 other offender
        int helpContext = 0;
        QString materials; // the cursor of the materials grid
        LinkSide link;
        bool tabSkipsButtons = false;    // the buttons are left out of Tab, the grids let Tab go on
        bool deleteDefaultsToNo = false; // the delete questions have No as their default button
        bool printMenuSeparator = false; // the print menu opens with a separator
    };

    PersonEditBase(const Setup& setup, QWidget* parent);

    // The controls of the person's details, bound to the work area (created in this order).
    void createPersonControls();
    // A "..." button opening a history window.
    QPushButton* historyButton(const QString& name, const QString& tip);
    // A caption of a control.
    inscription* caption(const QString& name, const QString& text);
    // The details laid out row by row; `empButtons` stand beside the school, work and post rows
    // (nullptr: none on that row).
    QGridLayout* personDetails(const QString& phoneCaption, QPushButton* cmdAdress,
                               QPushButton* const (&empButtons)[3]);
    // A button of the column beside the details, added to it.
    QPushButton* sideButton(QVBoxLayout* side, const QString& name, const QString& text, const QString& tip);
    // The help button, added to the column beside the details.
    void addHelpButton(QVBoxLayout* side);
    // The details with their button column on the right.
    QHBoxLayout* topRow(QGridLayout* details, QVBoxLayout* side);
    // A read-only grid of the window, in the grids' bold font, opening its row on a double click.
    ogrid* personGrid(const QString& name);
    // The buttons of the materials grid, one under another, ending in a stretch.
    QVBoxLayout* materialButtons();

    // The materials grid read again by the query, standing on the material with this Id; the
    // query names its columns of the material's kind, the commission's decision and the text.
    void showMaterialRows(const QString& sql, const QVector<engine::Value>& params,
                          const engine::Schema& hints, qint64 id, const QString& kindName,
                          const QString& decisionName, const QString& textName);

    // The first steps of the opening: the person's row in the work area, the opening steps, the
    // address and employment boxes; false when his row is not found.
    bool openPerson(qint64 id, oform* listWindow);

    // The link side's grid (nullptr when the editor has none), its rows read again, and the picker
    // of its persons standing on `current` (0: cancelled or nothing new chosen).
    ogrid* linkGrid_ = nullptr;
    virtual void showLinks(qint64 id) = 0;
    virtual qint64 pickLinked(qint64 current) = 0;
    // The link grid read again, standing on the link with this Id: the other side's name, birth
    // date (as the column `birthDay`) and employment (the handbook row `employment` names), the
    // links in the order `order`.
    void showLinkRows(qint64 id, const QString& birthDay, const QString& employment, const QString& order);
    // The person of the current link; 0 when the grid is empty.
    qint64 linkedPerson() const;
    // Whether the other side's person is linked already, on a link other than `exceptLink`.
    bool personLinked(qint64 other, qint64 exceptLink) const;
    // A new link to the other side's person; its Id, 0 when it was not made.
    qint64 newLink(qint64 other);
    // The message for a person linked twice.
    void refuseLinked();
    // The buttons of the link grid: another person on the current link, the editor of its person
    // (the window then read again), the link deleted.
    void selectLinked();
    void editLinked();
    void editLinkedClick();
    void deleteLinked();

    // Marks a row of a child table deleted in a work area of this window, and commits it.
    bool markDeleted(const QString& table, qint64 id);

    bool eventFilter(QObject* watched, QEvent* e) override;

    const Setup setup_;
    QString workArea_;
};

} // namespace ui

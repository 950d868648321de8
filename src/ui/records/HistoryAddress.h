#pragma once
// The address history of a person: the list `ListAdress` ("Место жительства", window `ofrmAdress`)
// and the one-row editor `ListAdressEdit` ("Изменить", window `ofrmListEditAdress`) with the
// type-ahead of towns, streets and postal indexes and the handbook pickers. Both keep the person's
// address text (`Adress` of `Person`) in step with the stored rows; see History.h for the
// arguments.
#include "ui/controls/textboxautocomplete.h"
#include "ui/records/History.h"
#include "ui/shell/Windows.h"

#include <QToolButton>

class QPushButton;

namespace ui {

class okcancel;
class read_editbox;
class read_textbox;

// A type-ahead box that takes a handbook picker's choice as its text and hands it to its field.
class historybox : public textboxautocomplete
{
    Q_OBJECT
  public:
    explicit historybox(QWidget* parent = nullptr, const QString& name = QString());
    // The picker's chosen value (see select.h for the hand-over); true when the field took it.
    Q_INVOKABLE bool takePick(const QVariant& value, qint64 recNo);
    // Set by takePick; the opener clears it before it opens a picker.
    bool picked = false;
};

// The caption of the copy buttons of the list and the editor.
inline const QString kCopyPreviousCaption = QStringLiteral("Копировать адрес предыдущего человека");

// The stored address rows of a person, as the copy reads them: every field of one row.
struct AddressRow
{
    engine::Value date;
    QString index, town, street, house, flat, comm; // trimmed
};
// The address that holds now for the person edited before `personId` (his latest row); false when
// there is no such person or he has no address row.
bool previousPersonAddress(qint64 personId, AddressRow* out);

class ListAdress : public HistoryList
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmAdress");
    static inline const QString kCaption = QStringLiteral("Место жительства");

    explicit ListAdress(QWidget* parent = nullptr);

    // "Копировать адрес предыдущего человека": a new row of this person with the address of the
    // person edited before him; the grid stands on it, the editor is not opened. The new Id, 0
    // when nothing was copied.
    qint64 CopyPrevious();

    QPushButton* cmdCopy = nullptr;

  protected:
    bool fillCursor(const QString& cursor) override;
    void defineColumns(const QString& cursor) override;
    // A row deleted or copied, or the editor closed: the person's address text follows.
};

class ListAdressEdit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditAdress");
    static inline const QString kCaption = QStringLiteral("Изменить");
    static inline const QString kTownPickerTip = QStringLiteral("справочник населенных пунктов");
    static inline const QString kStreetPickerTip = QStringLiteral("Справочник улиц");

    explicit ListAdressEdit(QWidget* parent = nullptr);

    // Stands the window's work area on the address row and takes the person's copies' row; false
    // when the row is not found.
    bool Init(qint64 adressId, const QVariant& person);

    // The town look-up: "Town" fills the index from the one town of the typed name, "Index" the
    // town from the one town of the typed index; none or several change nothing.
    void SearchTown(const QString& by);
    // "Копировать адрес предыдущего человека": the fields of the row take the address of the
    // person edited before this one, pending until "Сохранить".
    void CopyPrevious();
    // The pickers of the town (returning its name or its index) and of the street of the row's town.
    void PickTown();
    void PickIndex();
    void PickStreet();

    QString workArea() const { return work_; }
    const PersonRow& personRow() const { return person_; }

    read_textbox* txtDate = nullptr;
    historybox* txtIndex = nullptr;
    historybox* txtTown = nullptr;
    historybox* txtStreet = nullptr;
    read_textbox* txtHouse = nullptr;
    read_textbox* txtFlat = nullptr;
    read_editbox* edtComm = nullptr;
    QToolButton* selIndex = nullptr;
    QToolButton* selTown = nullptr;
    QToolButton* selStreet = nullptr;
    QPushButton* cmdCopy = nullptr;
    okcancel* OkCancel = nullptr;

  private:
    QString rowTown();
    bool fillTowns(const QString& typed);
    bool fillStreets(const QString& typed);
    bool fillIndexes(const QString& typed);
    void pick(historybox* box, const FormArgs& args, const QString& lookUp);

    QString work_;
    PersonRow person_;
};

} // namespace ui

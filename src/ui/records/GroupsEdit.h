#pragma once
// The offender group's editor: the group's name and comment, edited in a work area of the
// window's own, and its members, minors picked from the minors' list opened as a picker. A member
// added, picked or removed is committed at once; "Сохранить" and "Отмена" cover the name and the
// comment. A member row is made only once a minor has been picked, and no minor is a member of
// one group twice.
#include "ui/forms/oform.h"

#include <QString>

namespace ui {

class okcancel;
class ogrid;
class read_editbox;
class read_textbox;

class ListEditGroups : public oform
{
    Q_OBJECT
    // The person handed to the minors' list as the one to stand on, and taken back from it.
    Q_PROPERTY(qint64 Value READ value WRITE setValue)
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditGroups");
    static inline const QString kCaption = QStringLiteral("Группа правонарушителей");
    static inline const QString kMembers = QStringLiteral("ShowPersonGroups");
    static inline const QString kMinors = QStringLiteral("VW_Children");
    static inline const QString kMinorEditor = QStringLiteral("ListEditChildren");
    static inline const QString kMinorWindow = QStringLiteral("ofrmListEditChildren");
    static inline const QString kMembersCaption =
        QStringLiteral("Список правонарушителей, входящих в группу:");
    static inline const QString kAlreadyMember =
        QStringLiteral("Этот несовершеннолетний уже входит в группу");
    static constexpr int kHelpContext = 6;

    explicit ListEditGroups(QWidget* parent = nullptr);

    // The opening: the list window (or nothing) and the group's Id; false when its row is not found.
    bool Init(qint64 id, oform* listWindow);

    qint64 value() const { return Value_; }
    void setValue(qint64 v) { Value_ = v; }

    // The work area over `Groups` in which the group's row is edited.
    QString workArea() const { return workArea_; }

    // The member grid read again, standing on the member row with this Id (0 or absent: the first).
    void ShowPerson(qint64 id = 0);
    // The buttons beside the grid.
    void AddPerson();
    void SelectPerson();
    void EditPerson();
    void DeletePerson();

    // The current member row and its person; 0 when the grid is empty.
    qint64 currentMember() const;
    qint64 currentPerson() const;

    okcancel* OkCancel = nullptr;
    read_textbox* txtName = nullptr;
    read_editbox* edtComm = nullptr;
    ogrid* grdPerson = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The minor chosen in the minors' list opened as a picker standing on `current`; 0 when the
    // pick was given up.
    qint64 pickMinor(qint64 current);
    // The member row of the group that holds the person, other than `exceptRow`; 0 when none.
    qint64 memberRowOf(qint64 person, qint64 exceptRow) const;
    // Refuses a minor who is a member already: the message, and the grid on his row.
    void refuseDuplicate(qint64 row);
    // The members changed: the list that opened the editor re-reads the group after its Save.
    void membersChanged();

    qint64 Value_ = 0;
    QString workArea_;
};

} // namespace ui

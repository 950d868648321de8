#pragma once
// A person's address and employment histories: the lists `ListAdress` ("Место жительства") and
// `ListEmp` ("Занятость") and their one-row editors `ListAdressEdit` and `ListEmpEdit`, and what
// they share: the person's row that receives his copies (`Adress`, `IdHB_School`, `IdHB_Work`,
// `Dolvn` of `Person`), the list window's grid and buttons, and the session's record of the persons
// edited, which "Копировать адрес предыдущего человека" reads.
//
// How a person editor opens a history (through the registry):
//     openForm("ListAdress", {personId, person})      openForm("ListEmp", {personId, person})
// `person` says where the rebuilt copies go, as a pending change that the person editor's own
// "Сохранить" stores and its "Отмена" drops:
//   - a QString: the name of an open alias over `Person` standing on that person (the editor's
//     work area, `ui::workAreaName("Person", editor)`), or
//   - a QObject*: the person editor's window; its work area over `Person` is used (or, when it
//     has none of that name, the alias of its Save/Cancel container, when that stands on him).
// Without it (or when the alias named is not open or stands on another row) the windows write the
// copies into a work area of their own on the person and commit them at once, so the copies never
// go into another person's row. The editors take the same pair: {rowId, person}; the lists hand
// theirs on.
//
// Person editors call `notePersonEdited` with the person's id when they open on him, so that the
// copy of the previous person's address takes the person edited before, whichever window that was.
#include "ui/forms/oform.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class QHBoxLayout;
class QPushButton;

namespace ui {

class cmdexit;
class cmdhelp;
class ogrid;

// Registers "ListAdress", "ListAdressEdit", "ListEmp" and "ListEmpEdit".
void registerHistoryForms();

// --- Persons edited in this session ---

// Notes that the person is being edited now; the person noted before him becomes the previous one.
void notePersonEdited(qint64 personId);
// The person edited before `personId`: the latest noted person other than him; 0 when none.
qint64 personEditedBefore(qint64 personId);
// Forgets the persons noted (a new session of data).
void clearEditedPersons();

// --- The person's row that receives the copies ---

struct PersonRow
{
    QString alias;    // the alias standing on the person's row; empty when there is none
    bool own = false; // a work area of the history window's own: written copies are committed
    qint64 id = 0;    // the person
};

// Where the copies of `personId` go, from the opener's argument (see above); `owner` owns the
// work area opened when the argument names none.
PersonRow resolvePersonRow(const QVariant& person, qint64 personId, QObject* owner);
// Rebuilds the person's copies from his stored histories into the row (`core::writePersonCopies`);
// a row of the window's own is committed. False when the row is gone or stands elsewhere.
bool rebuildPersonCopies(const PersonRow& row);
// The argument a history window hands on to its editor: the alias when it is the opener's, nothing
// when it is the window's own (the editor then opens one of its own).
QVariant personArgument(const PersonRow& row);

// --- The list window of both histories ---

class HistoryList : public oform
{
    Q_OBJECT
  public:
    static inline const QString kAddCaption = QStringLiteral("Добавить");
    static inline const QString kEditCaption = QStringLiteral("Редактировать");
    static inline const QString kDeleteCaption = QStringLiteral("Удалить");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kQuestionTitle = QStringLiteral("Вопрос");
    static constexpr int kHelpTopic = 13;
    static constexpr int kGridFontSize = 10;

    // `table` is the history table (Adress, Employment); `editor` the form name of its editor.
    HistoryList(const QString& name, const QString& table, const QString& editor, QWidget* parent = nullptr);

    // Takes the person and his copies' row, fills the grid; false when the table is not open.
    bool Init(qint64 personId, const QVariant& person);

    qint64 personId() const { return person_.id; }
    const PersonRow& personRow() const { return person_; }
    // The Id of the grid's current row; 0 when the grid is empty.
    qint64 currentId() const;
    // Reads the grid again and stands on the row with this Id, else on the first row.
    void Requery(qint64 id);

    // "Добавить": a new row of the person, then its editor. The new Id, 0 when none was made.
    qint64 Add();
    // "Редактировать" and a double-click: the editor on the current row.
    void Edit();
    // "Удалить": asks, marks the current row deleted and commits it.
    void Delete();

    ogrid* grdList = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    cmdhelp* cmdHelp = nullptr;
    cmdexit* cmdExit = nullptr;

  protected:
    // Fills the list cursor with the person's rows, in the order shown.
    virtual bool fillCursor(const QString& cursor) = 0;
    // Declares the grid's columns over the cursor.
    virtual void defineColumns(const QString& cursor) = 0;
    // After a row was added, edited or deleted: the person's copies are rebuilt from the history.
    void afterChange() { rebuildPersonCopies(person_); }
    // The row that the buttons row may extend (the address list adds its copy button).
    QHBoxLayout* buttonRow() const { return buttons_; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // When the window has closed, by any way: the person's copies are rebuilt once more.
    void afterClose() { rebuildPersonCopies(person_); }

    QString table_;
    QString editor_;
    QString cursor_;
    PersonRow person_;

  private:
    void openEditor(qint64 id);

    QHBoxLayout* buttons_ = nullptr;
    bool addOnOpen_ = false;
    bool closedOnce_ = false;
};

} // namespace ui

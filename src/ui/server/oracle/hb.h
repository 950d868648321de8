#pragma once
// The server handbook: one server table (or a read-only view) shown as a list described by the
// metadata tables `ListTable`/`ListField` (`ListView`/`ListViewField` for a view). The user
// searches it by typing, adds, edits and deletes rows of a table, exports it to the spreadsheet
// and, opened as a picker, chooses a row for its caller.
//
// Opening: openForm("HB", {table, key, filter, insertFields, insertValues, showFields,
// showWidths, showOrder, help, receivingControl, returnColumn}), every argument after the first
// optional. A numeric key (or a receiving control) makes the window a modal picker: when it
// returns, `core::globals().pnIdHB` holds the chosen row's Id, or the key passed in when the
// user cancelled; the caller stores it only when it differs from the old key. Opened with a
// text or no key the window is modeless, and "Выход" leaves the current row's Id in `pnIdHB`.
//
// The receiving control (argument 10) is a QObject* / QWidget* in the QVariant: on acceptance
// the value of the return column (argument 11, a column of the table) goes into its property
// "Value" (a QLineEdit takes it as its text).
//
// The column widths the user sets are kept per user on the server (rows of `ViewFieldDesign`
// under the design name `HB.<TABLE>`), `ListField.HB_Width` being the default of a user who has
// none yet. Conditions passed in or built from the saved filter are parsed conditions over the
// table's own columns; their values are bound, never pasted. The saved filter is the user's own
// (`FilterForm` rows of `pcNameUser`). A row is deleted only after the reference check found no
// referring row (a check that cannot be made refuses the delete); an add left in the editor
// without saving removes the row it inserted.
//
// "HB1" opens the older class `hb1` (nine arguments, a numeric key alone makes it a picker).
#include "engine/Value.h"
#include "ui/controls/Buttons.h"
#include "ui/server/oracle/oform.h"
#include "ui/shell/Windows.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QLineEdit;

namespace engine {
class Alias;
}

namespace ui {
class custom_in_visible;
}

namespace ui::oracle {

class ogrid;

// The argument positions of the form "HB".
enum HbArg {
    kHbTable = 0,
    kHbKey,
    kHbFilter,
    kHbInsertField,
    kHbInsertValue,
    kHbShowField,
    kHbShowWidth,
    kHbShowOrder,
    kHbHelp,
    kHbRef,
    kHbReturn,
};

// A server table's (or view's) own spelling and its columns (upper-cased name -> the server's
// spelling), read from the server's catalogue; false when the query failed or no such table.
bool serverTableColumns(const QString& table, QString* spelled, QHash<QString, QString>* columns);
// A column list of an ORDER BY clause ("Name, Born Desc") checked against the columns and quoted;
// false with the offending item in `error`.
bool checkedOrder(const QString& list, const QHash<QString, QString>& columns, QString* sql, QString* error);

// The design name under which a user's handbook column widths are stored in `ViewFieldDesign`.
QString handbookDesignName(const QString& table);
// The user's widths of a table's handbook columns (upper-cased column name -> width), falling
// back to `ListField.HB_Width` for the columns he has not set. Empty when nothing could be read.
QHash<QString, int> handbookWidths(const QString& table);
// Stores the user's widths (upper-cased column name -> width) of a table's handbook columns.
bool saveHandbookWidths(const QString& table, const QVector<QPair<QString, int>>& widths);

class hb : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowPrefix = QStringLiteral("hb");
    static inline const QString kCaption = QStringLiteral("Справочник");
    static inline const QString kChoiceCaption = QStringLiteral("Выбор");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kBadParameter = QStringLiteral("Ошибка типа параметра");
    static inline const QString kAlreadyOpen = QStringLiteral("Форма уже открыта");
    static inline const QString kNoParameter = QStringLiteral("Не указан параметр");
    static inline const QString kNotFound = QStringLiteral("Справочник не найден");
    static inline const QString kNoColumns = QStringLiteral("-------");
    static inline const QString kLinkedTitle = QStringLiteral("Внимание !");
    static inline const QString kLinked = QStringLiteral("Удаление не возможно, имеются связанные данные:");
    static inline const QString kCheckFailed =
        QStringLiteral("Удаление не возможно: не удалось проверить связанные данные.");
    static inline const QString kQuestionTitle = QStringLiteral("Внимание");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kBadCondition = QStringLiteral("Условие отбора не принято: ");
    static inline const QString kTipEdit = QStringLiteral("Редактировать");
    static inline const QString kTipAdd = QStringLiteral("Добавить");
    static inline const QString kTipDel = QStringLiteral("Удалить");
    static inline const QString kTipPreview = QStringLiteral("Отправить в MS Excel");
    static inline const QString kTipPrint = QStringLiteral("Печать справочника");
    static inline const QString kTipHelp = QStringLiteral("Помощь");
    static inline const QString kTipExit = QStringLiteral("Выход");
    static inline const QString kTipAccept = QStringLiteral("Принять");
    static inline const QString kTipCancel = QStringLiteral("Отмена");

    explicit hb(QWidget* parent = nullptr);
    ~hb() override;

    // The opening with up to eleven arguments (see HbArg); false after the refusal's message:
    // the window must not be shown.
    virtual bool Init(const FormArgs& args);

    QString NameTable;   // upper-cased; also the working cursor's name
    QString Filter;      // the list's condition as the caller or the saved filter gave it
    QString Orders;      // " Order By " and the checked column list, or empty
    QString InsertField; // comma list of the columns preset in a new row
    QString InsertValue; // comma list of their literal values
    QString lReturn;     // the column handed to the receiving control
    QString HelpTopic;   // argument 9: the help topic

    ogrid* oGrid = nullptr;
    QLineEdit* txtShowSearch = nullptr;
    ui::PictureButton* cmdEdit = nullptr;
    ui::PictureButton* cmdAdd = nullptr;
    ui::PictureButton* cmdDel = nullptr;
    ui::PictureButton* cmdPreview = nullptr;
    ui::PictureButton* cmdPrint = nullptr;
    ui::PictureButton* cmdHelp = nullptr;
    ui::PictureButton* cmdOk = nullptr;
    ui::PictureButton* cmdCancel = nullptr;
    ui::custom_in_visible* Prn = nullptr;

    // Reads the list (the filter, the order) and lays out its columns, standing on `key`.
    bool DefColumn(const engine::Value& key);
    // Runs the saved-filter dialog and builds Filter/InsertField/InsertValue from the user's
    // stored values.
    bool FilterProp(const QString& dialogName);
    // Stores the user's column widths (tables only).
    void SaveWidthColumn();
    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;

    // The buttons' actions.
    qint64 Add();    // the new row's Id; 0 when nothing was added (or the add was cancelled)
    bool Edit();     // opens "HBEdit" on the current row; true when it was saved
    bool Delete();   // true when a row was deleted
    void Accept();   // cmdOk, Ctrl+Enter, a double click
    void Cancel();   // cmdCancel
    // The spreadsheet export: "Preview" or "Print" (a third mode "Save" with a file name writes
    // the workbook there). False when no workbook was made.
    bool PrnActions(const QString& mode, const QString& fileName = QString());

    bool pickerMode() const { return picker_; }
    bool isView() const { return view_; }
    bool accepted() const { return accepted_; }
    // The key the window was opened with (typed as given).
    const engine::Value& startKey() const { return key_; }
    // The column names of the shown columns, in grid order.
    QStringList shownFields() const { return shownFields_; }
    // The text of the last delete refusal; empty when the last delete was not refused.
    QString lastRefusal() const { return refusal_; }
    // The condition the list is read with (column names checked, literals as "?") and its values.
    QString whereSql() const { return whereSql_; }
    QVector<engine::Value> whereParams() const { return whereParams_; }

    bool summatorOnCells() const override { return false; }
    QSize sizeHint() const override;

  protected:
    void closeWindowSteps() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The older class's differences.
    virtual bool olderClass() const { return false; }

    bool picker_ = false;
    bool view_ = false;
    bool accepted_ = false;
    engine::Value key_;

  private:
    struct ChoiceColumn
    {
        QString field, caption;
        int width = 1;
    };
    bool buildCondition(const QString& text, QString* error);
    bool buildInsertLists(const QString& fields, const QString& values, QString* error);
    bool referenceCheck(qint64 id, QString* refusal);
    QString returnField() const;
    engine::Alias* cursor() const;
    qint64 currentId() const;
    void focusFirstColumn();
    void makeGrid();

    QString spelled_;                        // the table as the server spells it
    QHash<QString, QString> columnSpelling_; // upper-cased column -> the server's spelling
    QPointer<QObject> receiver_;
    bool choice_ = false;
    QVector<ChoiceColumn> choiceColumns_;
    QString orderSql_;
    QStringList shownFields_;
    QString refusal_;
    QString whereSql_;
    QVector<engine::Value> whereParams_;
    QVector<engine::Value> insertParams_;
    QStringList insertColumns_;
    bool closing_ = false;
};

// Registers "HB" (the handbook) and "HBEdit" (its generated edit form) in the form registry.
void registerOracleHandbookForms();

} // namespace ui::oracle

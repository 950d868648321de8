#pragma once
// The working of the modal grid picker that the local and the server picker share: the window
// (search box, grid, "Выбрать" and "Отмена"), the settings, the column layout, the marks, the
// keys and clicks of the grid, and the writing of the chosen value into a field, a global or a
// property of a window. Each picker derives from its own base form and from this class, builds
// the cursor `SelectBase` its own way and says how it reads the names its callers give.
#include "engine/Value.h"
#include "ui/shell/Windows.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QEvent;
class QPushButton;
class QWidget;

namespace engine {
class Alias;
}

namespace ui {

class oform;
class ogrid;
class read_textbox;

class PickerCore
{
  public:
    static inline const QString kCaption = QStringLiteral("Выбор");
    static inline const QString kCursor = QStringLiteral("SelectBase");
    static inline const QString kWindowPrefix = QStringLiteral("Select");
    static inline const QString kOk = QStringLiteral("Выбрать");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kMark = QStringLiteral("+");
    static inline const QString kIdAdd = QStringLiteral("IdAdd");
    static inline const QString kTmpMark = QStringLiteral("tmpMark");
    static inline const QString kForeColor = QStringLiteral("SelectForeColor");
    static constexpr qint64 kRed = 255; // RGB(255,0,0) as the run time's colour number
    static constexpr int kGridBase = 50;
    static constexpr int kMarkWidth = 20;
    static constexpr int kDefaultWidth = 50;

    // Where the two pickers part ways.
    struct Style
    {
        QString blankMark;         // what an unmarked row's mark holds
        QString fontFamily;        // the grid's font family; empty keeps the grid's own
        bool keysNeedRows = false; // the grid's keys reach the marks and search only with rows
        bool dateTimeStart = true; // a date-time start key stays one (else it is taken as text)
        bool markArgument = true;  // the form's argument after the colour condition sets MultiMark
        QStringList globals;       // the globals a "Variable" result may name; empty: every one
    };
    virtual ~PickerCore();

    // Settings: the arguments of Init replace them when not empty; a subclass may set them first.
    QString Dbf_Out;
    QString Field_In;
    QString Field_Out;
    QString Field_Select;
    QString Field_Show;
    QString Store_Type = QStringLiteral("Field");
    QString Filter;
    QString Index;
    QString Field_Group;
    engine::Value IdBegin = engine::Value::number(0);
    QString NameSelect;
    QString Column_Length = QStringLiteral("50,");
    QString Header_Caption = QStringLiteral(",");
    bool MultiMark = false;
    int Nomer = 0;
    // A command of the registry run with `SelectBase` selected after the result is written.
    QString OtherReplace;
    bool ReleaseForm = true;
    QString NameReport;
    QString WidPrint = QStringLiteral("Preview");

    // Takes a "Variable" result instead of the target named by `Field_In` when set (a caller in
    // code rather than a named variable).
    std::function<void(const engine::Value&)> StoreVariable;

    read_textbox* txtShowSearch = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Lays out grid column n (1-based) over the shown item; false when the picker cannot show it.
    bool Column(int n, const QString& field, int width, const QString& caption);
    // Flips the mark of the current row; with ltlDnArrow the cursor moves one row down (staying
    // on the last row).
    void Insert(bool ltlDnArrow = false);
    // Prints the report `NameReport` to `WidPrint` from the selected alias.
    void GoPrint();
    // Run at the end of Init; subclasses fill it.
    virtual void AfterInit() {}

    // "Выбрать": writes the current row's `Field_Out` into the target, runs `OtherReplace` and
    // closes with `ReleaseForm`; false when nothing was written (the window stays open).
    bool Ok();
    // "Отмена": closes without writing.
    void Cancel();

    // The width the columns give the grid; the window is 20 pixels wider.
    int gridWidth() const { return gridWidth_; }
    // The cursor's column grid column n (1-based) shows.
    QString columnField(int n) const;
    // The text colour of a grid row (its `SelectForeColor`).
    QColor rowTextColor(int row) const;
    // The form's arguments as Init takes them; the form shown modal; the chosen value or nothing.
    QVariant runForm(const FormArgs& args);

    // Whether "Выбрать" wrote a result, and the result written.
    bool chosen() const { return chosen_; }
    const engine::Value& result() const { return result_; }

  protected:
    // The message of a column name that does not pass.
    static inline const QString kBadColumn = QStringLiteral("Недопустимое имя столбца: %1");

    struct ShownColumn
    {
        QString source; // the item as the picker reads it
        QString field;  // the cursor's column the grid reads
        QString caption;
        int width = 0;
        bool mark = false;
    };

    PickerCore(oform* form, const Style& style);

    // Builds the window around the grid `makeGrid` creates (between the search box and the buttons).
    void buildWindow(const std::function<ogrid*()>& makeGrid);
    // The steps of Init: settings, window name and memory, cursor, start row, columns, size.
    bool initPicker(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
                    const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
                    const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
                    const QString& ltcColumn_Length, const QString& ltcHeader_Caption,
                    const QString& ltcColor);
    // Builds `SelectBase` from `sql` (its first three columns the id of the marks, the mark and
    // the colour) with its literals bound; nullptr after the message when it failed.
    engine::Alias* openCursor(const QString& sql, const QVector<engine::Value>& params);
    // Colours red the rows of the cursor that `where` (with its bound values) selects.
    void paintRed(engine::Alias* c, const QString& where, const QVector<engine::Value>& params);
    // The picker's keys and clicks in the grid: the answer of the form's event filter, or none
    // when the event is the base form's.
    std::optional<bool> gridEvent(QObject* watched, QEvent* event);
    void closeCursor();
    // The message of a cursor that could not be built.
    void refuse(const QString& why) const;

    // Builds `SelectBase` from the settings (shown_ already holds the shown items).
    virtual bool buildCursor(const QString& ltcColor) = 0;
    // Fills the column's source, field and mark for a shown item; false when it is not shown.
    virtual bool resolveColumn(const QString& item, ShownColumn* col) = 0;
    // The cursor's column `Field_Out` names; empty when none.
    virtual QString resultField(const engine::Alias* c) const = 0;
    // The field of a target table a "Field" result names; empty when none.
    virtual QString targetField(const engine::Alias* t, const QString& name) const = 0;

    QVector<ShownColumn> columns_;
    QStringList shown_;        // the shown items of Field_Show (and the mark column)
    QPointer<QWidget> opener_; // the window active when the picker opened ("Thisform" of a target)
    int gridWidth_ = kGridBase;
    bool chosen_ = false;
    engine::Value result_;
    bool cursorOpen_ = false;

  private:
    void position();
    void applyColumns();
    bool storeResult(const engine::Value& v);
    bool assignVariable(const QString& target, const engine::Value& v);

    oform* form_;
    ogrid* grid_ = nullptr;
    Style style_;
};

} // namespace ui

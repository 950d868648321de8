#pragma once
// The modal grid picker of the server windows: the wanted rows of an open table or cursor (in
// server mode a cursor already read from the server) copied into the cursor `SelectBase`, shown
// in the server grid with incremental search, rows coloured red by a condition and, in a subclass
// that sets `MultiMark`, marked by Ins or a right click. "Выбрать" writes one column of the chosen
// row into a field or a variable of the caller; "Отмена" closes without writing.
//
// Nothing the callers hand over is run as SQL text: shown columns, the select list, the order and
// the grouping are column names checked against the source, the filter and the colour rule are
// parsed conditions whose literals are bound, and the command after the choice is a registry name.
#include "engine/Value.h"
#include "ui/server/oracle/oform.h"
#include "ui/shell/Windows.h"

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>

class QPushButton;

namespace ui {
class read_textbox;
}

namespace ui::oracle {

class ogrid;

class selectform : public oform
{
    Q_OBJECT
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
    static inline const QString kNoReport = QStringLiteral("Не указано имя отчета");
    static inline const QString kNoData = QStringLiteral("Нет данных для печати");
    static inline const QString kWarningTitle = QStringLiteral("Внимание");
    static constexpr qint64 kRed = 255; // RGB(255,0,0) as the run time's colour number
    static constexpr int kGridBase = 50;
    static constexpr int kMarkWidth = 20;
    static constexpr int kDefaultWidth = 50;

    explicit selectform(QWidget* parent = nullptr);
    ~selectform() override;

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
    QString Column_Length = QStringLiteral("50,");
    QString Header_Caption = QStringLiteral(",");
    QString OtherReplace;
    bool ReleaseForm = true;
    bool MultiMark = false;
    int Nomer = 0;
    QString NameSelect;
    QString NameReport;
    QString WidPrint = QStringLiteral("Preview");

    // Takes a "Variable" result instead of the target named by `Field_In` when set (a caller
    // in code rather than a named variable).
    std::function<void(const engine::Value&)> StoreVariable;

    ogrid* oGrid = nullptr;
    ui::read_textbox* txtShowSearch = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Builds `SelectBase`, the columns and the window; `ltcColor` is the red-row condition. False
    // (with a message) when a setting does not pass its check or the rows could not be read.
    bool Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
              const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
              const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
              const QString& ltcColumn_Length, const QString& ltcHeader_Caption,
              const QString& ltcColor = QString());

    // Lays out grid column n (1-based) over the shown item `field` ("!" = "SelectBase."); false
    // when the item is not a column of `SelectBase`.
    bool Column(int n, const QString& field, int width, const QString& caption);
    // Flips the mark of the current row; with ltlDnArrow the cursor moves one row down.
    void Insert(bool ltlDnArrow = false);
    // Prints the selected cursor with the report `NameReport` as `WidPrint` says.
    void GoPrint();
    // Run at the end of Init; subclasses fill it.
    virtual void AfterInit() {}

    // "Выбрать": writes the current row's `Field_Out` into the target, runs `OtherReplace` and
    // closes with `ReleaseForm`; false when nothing was written (the window stays open).
    bool Ok();
    // "Отмена": closes without writing.
    void Cancel();

    bool summatorOnCells() const override { return false; }

    int gridWidth() const { return gridWidth_; }
    // The `SelectBase` column grid column n (1-based) shows.
    QString columnField(int n) const;
    QColor rowTextColor(int row) const;
    bool chosen() const { return chosen_; }
    const engine::Value& result() const { return result_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    struct ShownColumn
    {
        QString field;
        QString caption;
        int width = 0;
        bool mark = false;
    };
    bool buildCursor(const QString& ltcColor);
    void position();
    void applyColumns();
    bool storeResult(const engine::Value& v);
    bool assignVariable(const QString& target, const engine::Value& v);
    void closeCursor();
    void refuse(const QString& why);

    QVector<ShownColumn> columns_;
    QPointer<QWidget> opener_;
    int gridWidth_ = kGridBase;
    bool chosen_ = false;
    engine::Value result_;
    bool cursorOpen_ = false;
};

// A column name the picker accepts from a caller: "Name", "!Name", "SelectBase.Name" or
// "<table>.Name", the name a plain identifier; the bare name, or empty when it does not pass.
QString pickerColumnName(const QString& item, const QString& table = QString());

// The form "SelectFormOracle": the arguments of selectform::Init; modal; the chosen value (or
// nothing after "Отмена").
QVariant openOracleSelectForm(const FormArgs& args);

// Registers the server picker form "SelectFormOracle".
void registerOraclePickerForms();

} // namespace ui::oracle

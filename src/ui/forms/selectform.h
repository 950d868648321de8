#pragma once
// The modal grid picker: the wanted rows of a table or cursor copied into the cursor
// `SelectBase`, shown in a grid with incremental search, rows coloured red by a condition and
// marked by Ins or a right click; "Выбрать" writes the chosen row's key into a field or a
// variable of the caller and closes, "Отмена" closes without writing. The form `SelectForm`
// is one object of this class, opened with the arguments of `Init`.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>

class QPushButton;

namespace ui {

class ogrid;
class read_textbox;

class selectform : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выбор");
    static inline const QString kCursor = QStringLiteral("SelectBase");
    static inline const QString kWindowPrefix = QStringLiteral("Select");
    static inline const QString kOk = QStringLiteral("Выбрать");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kMarkSource = QStringLiteral("SelectBase.tmpMark");
    static inline const QString kMark = QStringLiteral("+");
    static constexpr qint64 kRed = 255; // RGB(255,0,0) as the run time's colour number
    static constexpr int kGridBase = 50;
    static constexpr int kMarkWidth = 20;
    static constexpr int kDefaultWidth = 50;

    explicit selectform(QWidget* parent = nullptr);
    ~selectform() override;

    // Settings, from the arguments of Init or set by a subclass before it.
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
    QString Field_General_Show;

    // Where a "Variable" result goes when the caller is code rather than a named target; when
    // set it takes the result instead of `Field_In`.
    std::function<void(const engine::Value&)> StoreVariable;

    ogrid* oGrid = nullptr;
    read_textbox* txtShowSearch = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Builds the cursor, the columns and the window. Filter, order, shown expressions and the
    // colour condition are SQL written by the program's code over the source's (the colour
    // condition: the cursor's) columns; "!" in a shown item stands for "SelectBase." and an
    // apostrophe for a comma (so a shown item writes a text constant as char(...)). False (with
    // a message) when the cursor could not be built.
    bool Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
              const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
              const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
              const QString& ltcColumn_Length, const QString& ltcHeader_Caption, const QString& ltcColor = QString(),
              bool ltlMultiMark = false);

    // Sets up grid column n (1-based) showing the expression; true.
    bool Column(int ltnNumberColumn, const QString& ltnNameField, int ltnWidth, const QString& ltcHeaderCaption);
    // Toggles the mark of the current row; with ltlDnArrow the cursor moves one row down
    // (staying on the last row).
    void Insert(bool ltlDnArrow = false);
    // Prints the report `NameReport` to `WidPrint` from the selected alias.
    void GoPrint();
    // Run at the end of Init; subclasses fill it.
    virtual void AfterInit() {}

    // "Выбрать": writes the current row's `Field_Out` into the target and closes (with
    // `ReleaseForm`); false when the target could not take it (the window stays open).
    bool Ok();
    // "Отмена": closes without writing.
    void Cancel();

    bool summatorOnCells() const override { return false; }

    // The width the columns give the grid; the window is 20 pixels wider.
    int gridWidth() const { return gridWidth_; }
    // The control source of grid column n (1-based) as Column made it; the field the grid reads.
    QString columnSource(int n) const;
    QString columnField(int n) const;
    // The text colour of a grid row (its `SelectForeColor`).
    QColor rowTextColor(int row) const;
    // Whether "Выбрать" wrote a result, and the result written.
    bool chosen() const { return chosen_; }
    const engine::Value& result() const { return result_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    struct ShownColumn
    {
        QString source;  // the expression with "!" and apostrophes replaced
        QString field;   // the cursor's column the grid reads
        QString caption;
        int width = 0;
    };
    bool buildCursor(const QString& ltcColor);
    QString sourceTable(QString* error);
    bool addComputed(const QStringList& sources);
    void applyColumns();
    void position();
    bool storeResult(const engine::Value& v);
    bool assignVariable(const QString& target, const engine::Value& v);
    void closeCursor();
    // A shown item or condition as SQL: "!" before a name becomes "SelectBase."; in a shown item
    // an apostrophe becomes a comma.
    static QString expand(const QString& item, bool apostrophes = true);

    QVector<ShownColumn> columns_;
    QStringList shown_;  // the shown items of Field_Show (and the mark column)
    QHash<QString, QString> computed_; // upper-cased expression -> the cursor's column computing it
    QPointer<QWidget> opener_; // the window active when the picker opened ("Thisform" of a target)
    int gridWidth_ = kGridBase;
    bool chosen_ = false;
    engine::Value result_;
    bool cursorOpen_ = false;
};

// The form `SelectForm`: arguments as selectform::Init; opened modal; the result written (or
// nothing after "Отмена").
QVariant openSelectForm(const FormArgs& args);

// Registers the picker forms "SelectForm", "Locate" and "Month".
void registerPickerForms();

} // namespace ui

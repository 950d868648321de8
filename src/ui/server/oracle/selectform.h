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
#include "ui/forms/PickerCore.h"
#include "ui/server/oracle/oform.h"
#include "ui/shell/Windows.h"

namespace ui::oracle {

class ogrid;

class selectform : public oform, public ui::PickerCore
{
    Q_OBJECT
  public:
    static inline const QString kNoReport = QStringLiteral("Не указано имя отчета");
    static inline const QString kNoData = QStringLiteral("Нет данных для печати");
    static inline const QString kWarningTitle = QStringLiteral("Внимание");

    explicit selectform(QWidget* parent = nullptr);
    ~selectform() override;

    // The chosen value, not the dialog's result code.
    using PickerCore::result;

    ogrid* oGrid = nullptr;

    // Builds `SelectBase`, the columns and the window; `ltcColor` is the red-row condition. False
    // (with a message) when a setting does not pass its check or the rows could not be read.
    bool Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
              const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
              const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
              const QString& ltcColumn_Length, const QString& ltcHeader_Caption,
              const QString& ltcColor = QString());

    bool summatorOnCells() const override { return false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

    // Shown items, the select list, grouping and order are checked column names of the source.
    bool buildCursor(const QString& ltcColor) override;
    bool resolveColumn(const QString& item, ShownColumn* col) override;
    QString resultField(const engine::Alias* c) const override;
    QString targetField(const engine::Alias* t, const QString& name) const override;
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

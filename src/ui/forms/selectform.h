#pragma once
// The modal grid picker: the wanted rows of a table or cursor copied into the cursor
// `SelectBase`, shown in a grid with incremental search, rows coloured red by a condition and
// marked by Ins or a right click; "Выбрать" writes the chosen row's key into a field or a
// variable of the caller and closes, "Отмена" closes without writing. The form `SelectForm`
// is one object of this class, opened with the arguments of `Init`.
#include "engine/Value.h"
#include "ui/forms/PickerCore.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QHash>

namespace ui {

class ogrid;
class read_textbox;

class selectform : public oform, public PickerCore
{
    Q_OBJECT
  public:
    static inline const QString kMarkSource = QStringLiteral("SelectBase.tmpMark");

    explicit selectform(QWidget* parent = nullptr);
    ~selectform() override;

    // The chosen value, not the dialog's result code.
    using PickerCore::result;

    QString Field_General_Show;

    ogrid* oGrid = nullptr;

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

    bool summatorOnCells() const override { return false; }

    // The control source of grid column n (1-based) as Column made it.
    QString columnSource(int n) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

    // A shown item that is no column of the source becomes a column of the cursor, computed once.
    bool buildCursor(const QString& ltcColor) override;
    bool resolveColumn(const QString& item, ShownColumn* col) override;
    QString resultField(const engine::Alias* c) const override;
    QString targetField(const engine::Alias* t, const QString& name) const override;

  private:
    QString sourceTable(QString* error);
    bool addComputed(const QStringList& sources);
    // A shown item or condition as SQL: "!" before a name becomes "SelectBase."; in a shown item
    // an apostrophe becomes a comma.
    static QString expand(const QString& item, bool apostrophes = true);

    QHash<QString, QString> computed_; // upper-cased expression -> the cursor's column computing it
};

// The form `SelectForm`: arguments as selectform::Init; opened modal; the result written (or
// nothing after "Отмена").
QVariant openSelectForm(const FormArgs& args);

// Registers the picker forms "SelectForm", "Locate" and "Month".
void registerPickerForms();

} // namespace ui

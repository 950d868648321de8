#pragma once
// The generated edit form of a server handbook row (form "HBEdit"): built at run time from the
// table's `ListTable` row and its `ListField` rows marked "+" for the handbook. One label and one
// box per field in a form layout, bound to the current row of the handbook's working cursor
// (the alias is the table's upper-cased name), the extra buttons the metadata names (each a
// registered stored command, never code), the window sized to fit, the row saved to the server
// through the Save/Cancel container.
//
// Opening: openForm("HBEdit", {table}) shows it modal and returns "Save" when the row was saved,
// "NoSave" otherwise. A NUMERIC(p,s) column (the metadata's `ListField.Type`, else the server's
// own column) takes p−s whole digits and s decimals. A box is at least a few characters wide.
#include "engine/Value.h"
#include "ui/server/oracle/oform.h"

#include <QString>
#include <QVector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::oracle {

class okcancel;

// One field of the edit form as the metadata describes it.
struct HbEditField
{
    QString name;    // the column's name as the server spells it
    QString caption; // trimmed
    int width = 1;   // at least 1
    QString type;    // as stored, e.g. NUMERIC(12,2); empty when the metadata has none
    int precision = 0; // NUMERIC(p,s): p; 0 when not numeric
    int scale = 0;     // NUMERIC(p,s): s
};

// A NUMERIC(p,s) type text: its precision and scale; false for any other type.
bool parseNumericType(const QString& type, int* precision, int* scale);

class hbedit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmHBEdit");
    static inline const QString kCaption = QStringLiteral("Редактирование");
    static inline const QString kBadButton = QStringLiteral("Кнопка не принята: ");
    static constexpr int kMaxLabelWidth = 400;

    explicit hbedit(QWidget* parent = nullptr);
    ~hbedit() override;

    // Builds the form for the table (any case). False when the metadata could not be read or the
    // table has no shown field: the form then stays empty with its buttons disabled.
    bool Init(const QString& table);

    QString NameTable;     // upper-cased: the working cursor's alias
    QString AddButton;     // the button list as read from the metadata

    okcancel* OkCancel = nullptr;
    QVector<QLabel*> labels;          // Label1..LabelN
    QVector<QLineEdit*> boxes;        // TextBox1..TextBoxN
    QVector<QPushButton*> addButtons; // AddButton1..AddButtonM
    const QVector<HbEditField>& fields() const { return fields_; }

    // Shows the working cursor's current row in the boxes.
    void showValues();

  protected:
    bool confirmClose() override;

  private:
    void addExtraButtons(QWidget* host);
    QFormLayout* form_ = nullptr;
    QVector<HbEditField> fields_;
    QVector<QString> actions_;
};

} // namespace ui::oracle

#pragma once
// The field picker of a register: the catalogue fields of the list code, the chosen ones first in
// their register order ("№ п/п"), the others after them in catalogue order. Only the numbers change.
#include "ui/forms/oform.h"

#include <QString>
#include <QVector>

class QPushButton;
class QTableWidget;

namespace ui {

class cmdexit;
class cmdhelp;

// The cursor the picker works on: Field_Name, Caption, Order.
inline const QString kPickerCursor = QStringLiteral("ShowImageReports");

struct RegisterField
{
    QString name;
    QString caption;
    int order = 0; // 0 not chosen, 1..n position in the register
};

class ReportsList_Field : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmShowImageReports");
    static inline const QString kCaption = QStringLiteral("Список полей для реестра");

    explicit ReportsList_Field(const QVector<RegisterField>& fields, QWidget* parent = nullptr);
    // Runs the picker over the open cursor ShowImageReports and writes the numbers back into it;
    // nothing happens when the cursor is not open.
    static void runOnCursor();

    // The rows in shown order (chosen by number, then the others in catalogue order).
    const QVector<RegisterField>& rows() const { return rows_; }
    int currentRow() const;

    void Toggle();   // "надо"
    void Drop();     // "не надо"
    void MoveUp();
    void MoveDown();

    QTableWidget* grid = nullptr;
    QPushButton* cmdNeed = nullptr;
    QPushButton* cmdNoNeed = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void reorder(const QString& keepName);
    void fill(int current);
    QVector<RegisterField> rows_;
    QVector<QString> catalogue_; // catalogue order of the names
};

} // namespace ui

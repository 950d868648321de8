#pragma once
// The employment history of a person: the list `ListEmp` ("Занятость", window `ofrmEmp`) and the
// one-row editor `ListEmpEdit` ("Изменить", window `ofrmListEditEmp`). Both keep the person's
// study place, work place and position (`IdHB_School`, `IdHB_Work`, `Dolvn` of `Person`) in step
// with the stored rows; see History.h for the arguments.
#include "ui/records/History.h"

namespace ui {

class okcancel;
class read_editbox;
class read_textbox;
class select;

class ListEmp : public HistoryList
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmEmp");
    static inline const QString kCaption = QStringLiteral("Занятость");

    explicit ListEmp(QWidget* parent = nullptr);

  protected:
    bool fillCursor(const QString& cursor) override;
    void defineColumns(const QString& cursor) override;
};

class ListEmpEdit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditEmp");
    static inline const QString kCaption = QStringLiteral("Изменить");

    explicit ListEmpEdit(QWidget* parent = nullptr);

    // Stands the window's work area on the employment row and takes the person's copies' row;
    // false when the row is not found.
    bool Init(qint64 employmentId, const QVariant& person);

    QString workArea() const { return work_; }
    const PersonRow& personRow() const { return person_; }

    read_textbox* txtDate = nullptr;
    select* selSchool = nullptr;
    select* selWork = nullptr;
    read_textbox* txtDolvn = nullptr;
    read_editbox* edtComm = nullptr;
    okcancel* OkCancel = nullptr;

  private:
    QString work_;
    PersonRow person_;
};

} // namespace ui

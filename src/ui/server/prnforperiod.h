#pragma once
// The period report dialog of server mode: two date boxes that start at the first and the last
// day of the current month, each with its calendar, and the spreadsheet button whose print step
// lists the rows of the server view VW_Prikaz3 whose Begin falls in the period (the dates bound).
#include <QDialog>

class QLabel;
class QToolButton;

namespace ui {

class cmdexcel;
class cmdexit;
class read_textbox;

class prnforperiod : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool OpenMyOrgan MEMBER OpenMyOrgan)
  public:
    static inline const QString kName = QStringLiteral("ofrmPrnForPeriod");
    static inline const QString kCaption = QStringLiteral("Печать отчета за период");
    static inline const QString kRowsCursor = QStringLiteral("prnVarlenNow");
    static inline const QString kQueryFailed = QStringLiteral("Не удалось получить данные отчета:\n");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");

    explicit prnforperiod(QWidget* parent = nullptr);
    ~prnforperiod() override;

    bool OpenMyOrgan = false;
    QLabel* Inscription1 = nullptr;
    QLabel* Inscription2 = nullptr;
    QLabel* Inscription3 = nullptr;
    read_textbox* txtDate1 = nullptr;
    read_textbox* txtDate2 = nullptr;
    QToolButton* Image5 = nullptr;
    QToolButton* Image1 = nullptr;
    cmdexcel* cmdExcel = nullptr;
    cmdexit* cmdExit = nullptr;

    // The rows of the period into `prnVarlenNow`; false (logged) when the server refuses.
    bool readRows();
    // The class's print step over the rows read: the heading cells, one row a person from row 8,
    // the borders; the rows' cursor is closed at the end.
    void PrintStep();
    // The spreadsheet button: the rows are read first, so that a refused query is shown to the
    // user and no workbook is made; then the workbook is filled and shown (or saved). True when
    // the workbook was made.
    bool PrintReport();

  private:
    void pickDate(read_textbox* box);
};

} // namespace ui

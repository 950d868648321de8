#pragma once
// The journal-order of one bank account, "Журнал - ордер": one line per bank statement of the
// account (opening balance, the debit turnover spread over the corresponding accounts with a debit
// total, the credit turnover likewise, the closing balance), optionally grouped by organisation
// with subtotals, a journal total, and the footer with the two closing dates kept in `Prop`. The
// sheet is laid out first as cells, merges, borders and fonts, then written to the workbook made
// from the template "Ж-О" and left open in preview.
#include "ui/forms/oform.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace ui {
class read_textbox;
class cmdprint;
class cmdexit;
class cmdhelp;
} // namespace ui

namespace ui::forms {

// The account whose statements are printed and a further condition on the three selections
// (a condition over the columns, optionally beginning with AND; empty by default).
struct JournalSettings
{
    double pnCurrent = 0;
    QString pcFilterBudget;
};
JournalSettings& journalSettings();

inline const QString kGurnalOrderTitle = QStringLiteral("Внимание");
inline const QString kBadFilterBudget = QStringLiteral("Условие отбора не разобрано: %1");

// One statement line.
struct GurnalStatement
{
    qint64 id = 0;
    qint64 enterprise = 0;
    QString txtEnterprise;
    QString nomer;
    QDate date;
    QString comm;
    double salN = 0, debet = 0, kredit = 0, salK = 0;
};
// One statement's amount on one corresponding account.
struct GurnalLine
{
    qint64 statement = 0;
    QString sch;
    double sum = 0;
};
// One account column of a block; the last one of each block is "Итого".
struct GurnalAccount
{
    QString sch;
    int nomer = 0;
    double sum = 0;
    double sumEnterprise = 0;
};

// The sheet as it is to be written.
struct GurnalSheet
{
    struct Range
    {
        int row1, col1, row2, col2;
    };
    struct Font
    {
        Range range;
        int size = 0; // 0: as it was
        bool bold = false;
        bool italic = false;
    };
    struct Border
    {
        Range range;
        QString type; // as ExcelBorders takes it
    };
    QMap<QPair<int, int>, QVariant> cells; // (row, column) from 1
    QVector<Range> merges;
    QVector<Font> fonts;
    QVector<Border> borders;
    int debitColumns = 0, creditColumns = 0; // nD, nK
    int lastColumn = 0;                      // L
    int lastRow = 0;
    QString journal, month;                  // the named cells
    QVariant at(int row, int col) const { return cells.value({row, col}); }
};

class prngurnalorder : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmPrnGurnalOrder");
    static inline const QString kCaption = QStringLiteral("Журнал - ордер");
    static inline const QString kTotal = QStringLiteral("Итого");

    explicit prngurnalorder(QWidget* parent = nullptr);

    QString NameExcel = QStringLiteral("Ж-О");
    // The statement's comment keeps column D of its own: the balances start after it.
    int F_SalN = 5;
    int F_Debet = 6;
    int F_Kredit = 7;
    bool Enterprise = false;
    QString CaptionExcel;
    bool SaldoDay = false;
    double SalN = 0, SalK = 0;
    QString Ispolnitel;
    double SalNEnterprise = 0, SalKEnterprise = 0;
    // When set, the workbook is saved to this file instead of being shown.
    QString SaveFile;

    read_textbox* txtDate1 = nullptr;
    read_textbox* txtDate2 = nullptr;
    cmdprint* cmdPrint = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

    QVector<GurnalStatement> prnGurnalOrder;
    QVector<GurnalLine> prnDebet, prnKredit;
    QVector<GurnalAccount> prnListSchDebet, prnListSchKredit;

    // Reads the closing dates of `Prop`; false with a message when `Prop` is not open.
    bool Load();
    // Fills the statements, the debit and credit lines, the month balances and the keeper; false
    // after a message when `pcFilterBudget` does not parse.
    virtual bool Select();
    // Lays the sheet out from what Select filled.
    GurnalSheet Layout();
    // Select, the layout, the workbook; true when the workbook was shown.
    bool Print();
    // What the footer states, "dd month yyyy" of the closing dates.
    QDate go1() const;
    QDate go2() const;

    // Writes the laid-out sheet to the workbook (replaceable for the tests); false when the
    // workbook could not be made.
    static std::function<bool(const prngurnalorder&, const GurnalSheet&)>& writer();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    bool prnSch(GurnalSheet& s, int row, const GurnalStatement& st);
    bool prnItogEnterprise(GurnalSheet& s, int row);
    void storeDates();
    static QVector<GurnalAccount> accounts(const QVector<GurnalLine>& lines);
};

// Builds an account-code text of a sum: two decimals, the program's decimal separator.
QString gurnalMoney(double v);

QVariant openGurnalOrder(const QVariantList& args);

} // namespace ui::forms

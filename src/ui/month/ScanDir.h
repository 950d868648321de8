#pragma once
// The month-folder scanner form `scandir` ("Выборка"): a list picker that asks for a period from a
// month and year to a month and year (and, when its instance gives a list source, for one item of
// it), then visits every month of the period in calendar order through the scanner control,
// makes that month's database reachable (the current month's open tables as they are, another
// month's container attached for the step only), runs the instance's per-month step under a
// progress bar and prints the report at the end.
//
// A month whose folder or database is missing is skipped and named in one message; a period
// whose end lies before its start scans and prints nothing.
#include "engine/Value.h"
#include "ui/month/ListPickers.h"

#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;

namespace ui {
class custom_in_visible;
class pit;
class read_textbox;
class scandir;
} // namespace ui

namespace ui::forms {

class scandir : public select
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выборка");
    static inline const QString kName = QStringLiteral("ofrmScanDir");
    static inline const QString kPeriod = QStringLiteral("За период:");
    static inline const QString kYear = QStringLiteral("год");
    static inline const QString kFrom = QStringLiteral("с");
    static inline const QString kTo = QStringLiteral("по");
    static inline const QString kPreview = QStringLiteral("Просмотр");
    static inline const QString kPrint = QStringLiteral("Печать");
    static inline const QString kPercent = QStringLiteral("%");
    static inline const QString kMonths =
        QStringLiteral("Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь");
    static inline const QString kReportName = QStringLiteral("ScanDir");
    static inline const QString kPeriodTitle = QStringLiteral("Внимание");
    static inline const QString kReversed = QStringLiteral("Конец периода раньше его начала");
    static inline const QString kNoPeriod = QStringLiteral("Не указан период");
    static inline const QString kMissingTitle = QStringLiteral("Внимание");
    static inline const QString kNoFolder = QStringLiteral("Нет папки месяца: %1");
    static inline const QString kNoDatabase = QStringLiteral("Нет базы данных месяца: %1");
    // The name the month database of a month other than the current one is attached under.
    static inline const QString kMonthBase = QStringLiteral("ScanMonth");

    explicit scandir(QWidget* parent = nullptr);
    ~scandir() override;

    // Key of the list row chosen when a scan starts.
    engine::Value SelectItem = engine::Value::number(0);

    QLabel* lblPeriod = nullptr;
    read_textbox* txtBeginYear = nullptr;
    read_textbox* txtEndYear = nullptr;
    QComboBox* cboBeginMonth = nullptr;
    QComboBox* cboEndMonth = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPrint = nullptr;
    pit* PitProcent = nullptr;
    QFrame* shpLineProcent = nullptr;
    QLabel* lblProcent = nullptr;
    // The three steps: BeforeFor(), BodyFor(year, month), AfterFor() (prints the report).
    custom_in_visible* BeforeFor = nullptr;
    custom_in_visible* BodyFor = nullptr;
    custom_in_visible* AfterFor = nullptr;
    // The month loop and the progress calls.
    ui::scandir* Scanner = nullptr;

    // The base picker's Init with the first key 0 when the instance gives a list source, then the
    // main menu's exit is held off; the period starts at the working month.
    bool Init();
    // The scan (the hidden choose button's Click); false when the period is no period.
    bool Scan();
    Q_INVOKABLE void ShowProcent(int current, int total, int year, int month);

    // The database the per-month step works on: the program's own for the current month, the
    // attached month database for another month.
    QString MonthBase;
    // What the last scan visited and what it skipped ("yyyy_mm").
    QStringList Visited;
    QStringList MissingFolders;
    QStringList MissingBases;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void monthStep(const QString& folder);
    void reportMissing();
    void leave();
    bool hasList_ = false;
    bool left_ = false;
};

} // namespace ui::forms

#pragma once
// The month-folder scanner: for a range of month folders ("yyyy_mm") it gathers the rows of
// each listed table from every month's copy into one summary cursor per table, "Svod" followed
// by the table's alias, with the month folder each row came from in `FromDir` C(7).
//
// An invisible member of a window. Its three steps are action objects a window may replace:
// `BeforeFor` (makes the summary cursors), `BodyFor` (gathers one month, argument the folder
// name) and `AfterFor` (the window's final step, empty here). The defaults stay reachable as
// defaultBeforeFor / defaultBodyFor for a replacement that wants to run them too.
//
// Months (or a month's table) that are not there are collected in MissingMonths/MissingTables
// and, while ReportMissing is on, told to the user in one message at the end of Start.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace ui {

class custom_in_visible;

class scandir : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kCursorPrefix = QStringLiteral("Svod");
    static inline const QString kFromDir = QStringLiteral("FromDir");
    static constexpr int kFromDirWidth = 7;
    static inline const QString kMissingTitle = QStringLiteral("Внимание");
    static inline const QString kMissingMonths = QStringLiteral("Нет данных за месяцы: %1");
    static inline const QString kMissingTable = QStringLiteral("Нет таблицы %1 за %2");

    explicit scandir(QWidget* parent = nullptr, const QString& name = QStringLiteral("ScanDir"));
    // Closes the summary cursors.
    ~scandir() override;

    // Comma-separated table names; their aliases (empty: the table names); their databases
    // (empty: the program's database for every table).
    QString ListTable;
    QString ListAlias;
    QString ListDataBase;
    // True: `procent` is emitted, and the window's ShowProcent(int, int, int, int) invoked when
    // it has one, for every month with its number in the range, the count, the year and month.
    bool ShowProcent = false;
    // True: months and tables that were not found are reported at the end of Start.
    bool ReportMissing = true;

    custom_in_visible* BeforeFor = nullptr;
    custom_in_visible* BodyFor = nullptr;
    custom_in_visible* AfterFor = nullptr;

    // The whole range of month folders on disk (CountMonth "First" to "Last"); from one folder
    // name to another; or from a year and month to a year and month. A first month after the
    // last runs no month. Always true.
    bool Start();
    bool Start(const QString& first, const QString& last);
    bool Start(int firstYear, int firstMonth, int lastYear, int lastMonth);

    // The default steps.
    void defaultBeforeFor();
    void defaultBodyFor(const QString& month);

    // The summary cursor's name for the i-th table (0-based).
    QString cursorName(int i) const;
    QStringList tables() const { return tables_; }
    QStringList aliasNames() const { return aliases_; }
    QStringList databases() const { return databases_; }

    // What the last Start did not find: month folders without the program's database, and
    // "table (month)" pairs of months whose database lacks a table.
    QStringList MissingMonths() const { return missingMonths_; }
    QStringList MissingTables() const;

    // Closes the summary cursors (done by the destructor as well).
    void Destroy();

  signals:
    void procent(int counter, int total, int year, int month);

  private:
    void prepareLists();
    void reportMissing();
    bool gatherTable(int i, const QString& month, bool currentMonth);

    QStringList tables_, aliases_, databases_;
    QStringList missingMonths_;
    QVector<QPair<QString, QString>> missingTables_; // table, month
};

} // namespace ui

#pragma once
// The balance carry-over of the month split: the next month's folder is made with every table
// from its image (by the opener), and the rows of the carried tables that the next month still
// lacks are copied into it, for the current data parameter or for all parameters of the program.
// Carried: every table of Public, and the tables of the program's database whose image has the
// flag Saldo; a row marked deleted, removed (non-empty `Removed`) or whose `Id` the next month
// holds already stays behind.
//
// Each parameter's month is carried inside one transaction, with the closed month's containers
// attached: a carry-over that fails is rolled back whole, the next month's new folders removed
// and the working month set back, so a half-carried month never looks done.
#include <QString>
#include <QStringList>
#include <functional>

namespace core::month {

inline const QString kSaldoCaption = QStringLiteral("Перенос сальдо");
inline const QString kExistingMonth = QStringLiteral("Вы переносите данные на существующий месяц");
inline const QString kExistingMonthTitle = QStringLiteral("Внимание!");
inline const QString kCreatingMonth = QStringLiteral("Создается новый месяц");
inline const QString kFinishing = QStringLiteral("Завершение переноса");
inline const QString kSaldoDone = QStringLiteral("Перенос сальдо завершен");
inline const QString kSaldoCancelled = QStringLiteral("Перенос сальдо отменен");
inline const QString kSaldoFailed =
    QStringLiteral("Перенос сальдо не выполнен, месяц %1 оставлен без изменений:\n%2");
inline const QString kSaldoMissingTitle = QStringLiteral("Внимание");
inline const QString kSaldoMissing =
    QStringLiteral("Не найдены таблицы закрываемого месяца, они не перенесены:\n%1");

// The archive the carry-over expects while archiving is compulsory: ARH/<brief name>/ in the
// current folder, the archive's name of the month and parameter.
QString expectedArchivePath();

class CarryOver
{
  public:
    CarryOver(); // the current month `pcWorkDir` and the one after it

    QString CurrentMonth;
    QString NextMonth;

    // Runs the opener hidden with the forced structure check (the default runs opentable_old).
    std::function<void()> reopen;
    // The progress box.
    std::function<void(const QString&)> progress;

    // True when archiving is compulsory and the month's archive is not there.
    static bool archiveMissing();

    // False, after its message, when the next month's folder exists already.
    bool FoundNextMonth();
    // "Перенести": the whole carry-over; true after it, false when refused or failed.
    bool Perenos();
    // Carries every carried table of ListArh into the open next month; false on an error.
    bool PerenosSaldo();
    // Appends the closed month's missing rows of one table; a further condition (parsed, see
    // PickerTerms.h) may narrow them. False on an error; a table whose alias is not open or
    // whose closed-month table is missing is noted in missing() and skipped.
    bool AppendFrom(const QString& ltcNameSelect, const QString& ltcNameAlias, const QString& lcPath,
                    const QString& ltcFilter = QString());

    qint64 added() const { return added_; }
    const QStringList& missing() const { return missing_; }
    QString error() const { return error_; }

  private:
    bool attachClosedMonth();
    void detachClosedMonth();
    bool setWorkDir(const QString& parametr, const QString& month);
    bool setCustomerParametr(const QString& parametr);
    void undo(const QStringList& createdFolders, const QStringList& params);

    qint64 added_ = 0;
    QStringList missing_;
    QString error_;
    QStringList attached_; // the databases of the closed month attached for the copy
};

} // namespace core::month

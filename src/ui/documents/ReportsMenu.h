#pragma once
// The flat material cursor `tmpReports` (every material with its offender, payer and the names of
// its handbook references in one row, optionally limited by a range of one date column) and the
// two bars of the main menu's pop-up "Печать" that open the return and the fines registers.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace documents {

inline const QString kReportsCursor = QStringLiteral("tmpReports");
inline const QString kReportsBusy = QStringLiteral("Идет формирование данных");
inline const QString kReportsBadField =
    QStringLiteral("Отбор по полю «%1» невозможен: выберите поле даты материала");

// The date columns of a material a range may be taken on.
const QStringList& reportsRangeFields();

// Builds `tmpReports`: every material not marked deleted (whatever the deleted-rows setting), or,
// with a field name, those whose date in that column lies between the two values, both included.
// A field outside reportsRangeFields() is refused with a message. True when the cursor exists.
bool reports(const QString& field = QString(), const QVariant& from = QVariant(),
             const QVariant& to = QVariant());

} // namespace documents

namespace ui {

// Defines bar 1 "Информация о рассмотренных делах" (form `prnInfProtokol`) and bar 2 "Реестр оплаты
// штрафов" (form `prnReestrFine`) of the main window's pop-up "ПЕЧАТЬ"; false when there is no such
// pop-up.
bool ReportsMenu();

} // namespace ui

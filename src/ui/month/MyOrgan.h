#pragma once
// The own organisations of the accounting wing (table `MyOrgan` of Public): the workstation's own
// one made current, its details written into the "Пр_" names of a workbook, the bank link of the
// details page and the uniqueness of the code, and the printout of the details form.
#include "office/NamedRanges.h"

#include <QString>

namespace ui::forms {

inline const QString kMyOrganCaption = QStringLiteral("Справочник собственных реквизитов");
inline const QString kMyOrganTemplate = QStringLiteral("Реквизиты");
inline const QString kCodeTaken = QStringLiteral("Такой код уже есть");
inline const QString kCodeTakenTitle = QStringLiteral(" Ошибка");

// Positions `MyOrgan` on the row that `Customer.MyOrgan` names, else on its first row.
bool FoundMyOrgan();

// The named values of the current `MyOrgan` row, in the order they are written; the bank's five
// names only when its `IdBank` names a `Bank` row.
office::NamedValues myOrganValues();

// Makes the row with that `ID` current (else the first row) and writes it into the workbook
// being filled. Names the template lacks are skipped.
bool ExcelMyOrgan(double id);

// The bank link of the details page: a key naming no bank takes the first bank's `Id`. An empty
// `Bank` table is left empty (showing the page creates no row); the key then stays as it is.
// True when `IdBank` was changed.
bool MyOrganBankGuard();

// True when a row of `MyOrgan` other than the current one has this code.
bool MyOrganCodeTaken(double id);
// The code box's check when it is left: writes the code and refuses a duplicate with the message.
bool MyOrganCodeValid(double id);

// Prints the own details from "Реквизиты" (in the office the program is set to use), sheet "Форма";
// with the mode "Save" the workbook is saved to `file`.
bool PrnMyOrgan(const QString& mode, const QString& file = QString());

} // namespace ui::forms

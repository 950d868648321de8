#pragma once
// The windows of the monthly wing in the form registry: "OpenTableOld" (the older opener),
// "SelectMonth" (the working month), "Saldo" (the carry-over), "Arhive" (the month archive),
// "SelectEnterprise" (the organisation picker) and "SelectDisk" (the volume picker).
namespace ui {

void registerMonthForms();

} // namespace ui

#pragma once
// Registers the return of heard materials and its companions under the names the menus and
// commands open them by: the form `prnInfProtokol`, and the commands `reports` (field, first and
// second value) and `ReportsMenu`.
namespace ui {

void registerStatisticsForms();

} // namespace ui

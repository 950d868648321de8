#pragma once
// The register constructor and the register print.
namespace ui {

// Registers `ReportsList` (the constructor), `ReportsEdit`, `ReportsList_Field` and `Reports`.
void registerRegisterForms();

} // namespace ui

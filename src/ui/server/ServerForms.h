#pragma once
// The windows of server mode in the form registry ("Connect", "ProgrammerOracle",
// "SetFontMenuOracle", "prnforperiod", and the server class library's list, handbook, editors and
// pickers), the stored programs and values the server menu may name, the opener of
// stored "Do Form" commands, and the server start-up steps after the log-on.
namespace ui {

void registerServerForms();

// The server branch of the start-up: the log-on form (three tries); then `Customer`, `Tools` and
// the stored menu. False when no connection was made: the program is to end.
bool serverStart();

} // namespace ui

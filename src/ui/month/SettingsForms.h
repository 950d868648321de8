#pragma once
// The settings forms and small dialogs of the accounting wing in the form registry:
// "Properties" and "TexProperties" (the program settings), "GoPrint" (the print destination of
// a report), "AboutOld" (the older About box; "About" stays the program's own) and
// "PrnGurnalOrder" (the journal-order of a bank account).
namespace ui {

void registerSettingsForms();

} // namespace ui

#pragma once
// The edit page contents of the paged handbooks of the accounting wing.

namespace ui {

// Registers the page contents `EnterprisePage2` and `BankPage2` by name, so that a paged
// handbook's content-creating label can make them; a second call registers them again.
void registerPageForms();

} // namespace ui

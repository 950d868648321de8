#pragma once
// The users' own templates: the resolution templates handbook "HB_PostanovilDot" with its edit
// dialogs, the print-menu service "WordListMenu", the template list "Pattern", the programs
// "PatternCreate" and "PatternEdit" and the dialogs "CreateDot" and "CreateXlt".
namespace ui {

// Registers every name above in the form and command registry; a second call replaces them.
void registerTemplateForms();

} // namespace ui

#pragma once
// Registers the inquiry letter, the F199 notices and the two fixed registers under the names the
// lists' print menus and the main menu open them by: the forms `prnZaprosPerson` (a person's id),
// `prnReestrProtokol` and `prnReestrFine`, and the commands `prnF199` (the materials' ids) and
// `prnZapros`.
namespace ui {

void registerLetterForms();

} // namespace ui

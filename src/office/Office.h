#pragma once
// Word-processor and spreadsheet output through LibreOffice: a document or workbook made from a
// template of the data root's "Шаблоны" folder, filled, then printed, shown or saved.
// Every function returns its success value; the text of the last failure is kept for the log.
// Values are QVariants: text, numbers, dates, date-times, logicals, or null (an invalid QVariant).
#include <QString>
#include <QVariant>

namespace office {

// Opens a new document from the named template (relative to "Шаблоны", with or without extension),
// or an empty one when the name is not text or blank. False after a message.
bool WordCreate(const QVariant& ltcShablon = {});
// Replaces the placeholder everywhere in the document: in the body, in tables, headers, footers and
// frames. The replacements asked go in together, in one pass before anything else is done to the
// document, and the text put in is never searched again.
bool WordReplace(const QString& ltcFind, const QVariant& ltcReplace);
// Finishes the document: "Print" prints lnCountCopy copies, "Preview" shows it (the default),
// "Save" saves it to lcNameFile; anything else discards it.
bool WordPrint(const QVariant& lnCountCopy = {}, const QVariant& ltcWidPrint = {}, const QVariant& lcNameFile = {});

// Opens a new workbook from the named template, or a blank one. False after a message.
bool ExcelCreate(const QVariant& ltcShablon = {});
// Writes one value. The target is the step form (ltnDef a number, ltcRange a column: pnExcelStr grows
// by ltnDef), the cell form (row and column numbers) or the address form (ltnDef omitted, ltcRange an
// address, a block or a defined name, optionally behind "Лист!"); "->" spreads a text over cells.
bool ExcelValue(const QVariant& ltnDef = {}, const QVariant& ltcRange = {}, const QVariant& lteValue = {},
                const QVariant& ltnFontSize = {}, const QVariant& ltnFontBold = {},
                const QVariant& ltnFontItalic = {}, const QVariant& ltlShowEmpty = {},
                const QVariant& ltcFormat = {});
// Chooses a block: two addresses, or first row, first column, last row, last column (from 1).
bool ExcelSelect(const QVariant& ltCells1, const QVariant& ltCells2);
bool ExcelSelect(const QVariant& ltCells1, const QVariant& ltCells2, const QVariant& ltCells3,
                 const QVariant& ltCells4);
// Draws the frame and the inner lines of the chosen block: a digit each for the outer edges, the inner
// vertical and the inner horizontal lines ("0" none, "1" thin, "2" double).
bool ExcelBorders(const QString& lcType);
// Replaces every occurrence of a text on the current sheet, also inside longer cell texts; like the
// cell writes, the replacements wait and go in together, one pass a sheet.
bool ExcelReplace(const QString& ltcWhat, const QString& ltcReplacement);
// Finishes the workbook, lcSheets naming the sheet to show or print; modes as for WordPrint.
bool ExcelPrint(const QVariant& lcSheets = {}, const QVariant& lnCountCopy = {}, const QVariant& ltcWidPrint = {},
                const QVariant& lcNameFile = {});

// Repeats the rows `firstRow` to `lastRow` (from 1) of the current sheet on every printed page.
bool ExcelPrintTitleRows(int firstRow, int lastRow);
// Fits the widths of the columns `firstColumn` to `lastColumn` (from 1) of the current sheet to
// their contents.
bool ExcelFitColumns(int firstColumn, int lastColumn);
// Inserts `count` empty columns before column `before` (from 1) of the current sheet, pushing the
// columns from there to the right.
bool ExcelInsertColumns(int before, int count);
// Merges the cells of the block chosen by ExcelSelect into one.
bool ExcelMerge();

// The text of the last failure of the office layer.
QString lastError();

// Closes every document and ends the office; it starts again on the next use.
void shutdownOffice();

} // namespace office

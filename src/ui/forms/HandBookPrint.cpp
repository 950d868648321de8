/*
 * Copies a table's undeleted rows page by page into a new workbook, under a title in row 1 and
 * captions in row 3, then hands it to the spreadsheet output in the given mode. The result is
 * false when no workbook could be created, otherwise whatever the output step reports.
 */
#include "ui/forms/HandBookPrint.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/Binding.h"
#include "ui/grid/AliasModel.h"

namespace ui {

bool printHandbookRows(engine::Alias* a, const QVector<GridColumn>& cols, const QString& title,
                       const QString& mode, const QString& fileName)
{
    using engine::Value;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Zero stands for "at end of file" and makes the restore at the bottom skip the move.
    const qint64 back = a->eof() ? 0 : a->recNo();
    if (!office::ExcelCreate()) return false;
    office::ExcelPrintTitleRows(3, 3);
    const int columns = int(cols.size());
    // The undeleted rows in the grid's order and type filter, read without moving the pointer.
    int written = 0;
    const int page = 256;
    for (qint64 offset = 0;; offset += page) {
        QVector<engine::Alias::RowView> rows;
        if (!a->readOrdered(offset, page, &rows) || rows.isEmpty()) break;
        for (const engine::Alias::RowView& r : rows) {
            if (r.deleted) continue;
            ++written;
            for (int c = 0; c < columns; ++c) {
                // A column whose field index falls outside the row gets a null value instead of an
                // out-of-range read.
                const int index = cols.at(c).fieldIndex;
                const Value v = index >= 0 && index < r.values.size() ? r.values.at(index) : Value();
                // Texts stay texts in the workbook (digits with leading zeros included).
                const QVariant cell =
                    v.kind() == Value::Kind::Text ? QVariant(v.toString().trimmed()) : toVariant(v);
                // `written` is already counted, so the first kept row lands in row 4, right below
                // the captions.
                if (cell.isValid()) office::ExcelValue(3 + written, c + 1, cell, 10, 1);
            }
        }
        // Deleted rows count towards the page size: 600 records read as 256, 256 and 88, and the
        // short page ends the loop.
        if (rows.size() < page) break;
    }
    if (columns > 0) {
        if (written > 0) {
            office::ExcelSelect(4, 1, 3 + written, columns);
            office::ExcelBorders(QStringLiteral("210"));
        }
        office::ExcelSelect(3, 1, 3, columns);
        office::ExcelBorders(QStringLiteral("210"));
        for (int c = 0; c < columns; ++c)
            office::ExcelValue(
                3, c + 1, QStringLiteral("  ") + cols.at(c).caption.trimmed() + QStringLiteral("  "), 10, 1);
        office::ExcelFitColumns(1, columns);
    }
    office::ExcelValue(1, 1, title, 12, 1, 1);
    const bool ok = office::ExcelPrint(QVariant(), QVariant(), mode,
                                       fileName.isEmpty() ? QVariant() : QVariant(fileName));
    if (back > 0 && back <= a->recCount()) a->go(back);
    return ok;
}

} // namespace ui

// Text tables, typed runs, document copies and sheet operations on the open document, each one
// office call through office::call, so that the waiting replacements and cell writes go first.
#include "office/Tables.h"

#include "office/Office.h"
#include "office/OfficeState.h"
#include "office/OutputRules.h"
#include "office/Uno.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace office {

namespace css = com::sun::star;
using namespace css;
using css::uno::Reference;

namespace {

// Ends the running job by exception, so the code after a failed check can count on what was
// checked. The text becomes the error of the whole call.
[[noreturn]] void fail(const QString& why)
{
    throw uno::RuntimeException(ou(why));
}

// Gives the open text document or fails, so callers can query it without a null check of their
// own.
Reference<lang::XComponent> textDocument(const OfficeState& o)
{
    if (!o.oleWord.is()) fail(QStringLiteral("Документ не открыт"));
    return o.oleWord;
}

Reference<sheet::XSpreadsheets> sheetsOf(const OfficeState& o)
{
    // A plain query gives an empty reference both when no document is held and when the one held
    // is no spreadsheet, so both cases end in the same message below.
    Reference<sheet::XSpreadsheetDocument> book(o.oleExcel, uno::UNO_QUERY);
    if (!book.is()) fail(QStringLiteral("Книга не открыта"));
    return book->getSheets();
}

// The sheet of that name; an empty name stands for the current sheet (the first when none is set).
Reference<sheet::XSpreadsheet> sheetNamed(const OfficeState& o, const QString& name)
{
    Reference<sheet::XSpreadsheets> sheets = sheetsOf(o);
    if (name.isEmpty()) {
        // SheetActivate sets this sheet, so later calls with an empty name follow it.
        if (o.oSheet.is()) return o.oSheet;
        // The sheets container is reached by name; taking the first sheet by position needs its
        // index interface.
        Reference<container::XIndexAccess> all(sheets, uno::UNO_QUERY_THROW);
        return Reference<sheet::XSpreadsheet>(all->getByIndex(0), uno::UNO_QUERY_THROW);
    }
    // Checked first so that the error names the sheet instead of being the container's own
    // exception.
    if (!sheets->hasByName(ou(name))) fail(QStringLiteral("В книге нет листа ") + name);
    return Reference<sheet::XSpreadsheet>(sheets->getByName(ou(name)), uno::UNO_QUERY_THROW);
}

// Builds the search that the marker functions share. The descriptor has to come from the same
// searchable it is later passed to. With regular expressions off, a marker such as "[a.b]" is
// matched letter by letter, and upper and lower case count as different.
Reference<util::XSearchDescriptor> plainSearch(const Reference<util::XSearchable>& searchable,
                                               const QString& what)
{
    Reference<util::XSearchDescriptor> desc = searchable->createSearchDescriptor();
    Reference<beans::XPropertySet> settings(desc, uno::UNO_QUERY_THROW);
    settings->setPropertyValue(ou(QStringLiteral("SearchRegularExpression")), uno::Any(false));
    settings->setPropertyValue(ou(QStringLiteral("SearchCaseSensitive")), uno::Any(true));
    desc->setSearchString(ou(what));
    return desc;
}

// The text table and cell a range stands in; false when it is outside every table. The range's
// own properties tell them, else those of a cursor on it.
bool tableOf(const Reference<text::XTextRange>& range, Reference<text::XTextTable>* table,
             Reference<table::XCell>* cell)
{
    // Fills both outputs from one property set. They may be partly written when it gives false, so
    // they mean something only after a true result.
    auto read = [&](const Reference<beans::XPropertySet>& props) {
        if (!props.is()) return false;
        try {
            props->getPropertyValue(ou(QStringLiteral("TextTable"))) >>= *table;
            props->getPropertyValue(ou(QStringLiteral("Cell"))) >>= *cell;
        } catch (const uno::Exception&) {
            // An object that lacks these properties is no error here; false lets the second
            // attempt, through a cursor, go ahead.
            return false;
        }
        return table->is() && cell->is();
    };
    if (read(Reference<beans::XPropertySet>(range, uno::UNO_QUERY))) return true;
    Reference<text::XText> text = range->getText();
    return text.is() &&
           read(Reference<beans::XPropertySet>(text->createTextCursorByRange(range), uno::UNO_QUERY));
}

// Column and row (from 0) of a cell named "B3"; false for the names of split cells ("A1.1.1").
bool cellPosition(const Reference<table::XCell>& cell, int* col, int* row)
{
    Reference<beans::XPropertySet> props(cell, uno::UNO_QUERY_THROW);
    rtl::OUString name;
    props->getPropertyValue(ou(QStringLiteral("CellName"))) >>= name;
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)([0-9]+)$"));
    const QRegularExpressionMatch m = re.match(qs(name));
    // The outputs stay untouched in this case, so the caller must stop or supply its own values.
    if (!m.hasMatch()) return false;
    // Table columns run A..Z, then a..z, then AA...
    const QString letters = m.captured(1);
    // Base 52 counted from 1, so that "A" and "AA" differ; the 1 is taken off at the end. "B3"
    // gives c = 2, column 1, row 2. "a1" has digit 26, so c = 27 and column 26. "AA1" gives 1,
    // then 1 * 52 + 0 + 1 = 53, column 52.
    int c = 0;
    for (const QChar ch : letters) {
        const int digit = ch.isUpper() ? ch.unicode() - 'A' : ch.unicode() - 'a' + 26;
        c = c * 52 + digit + 1;
    }
    *col = c - 1;
    *row = m.captured(2).toInt() - 1;
    return true;
}

// Replaces the whole content of the cell. Column and row count from 0 and must lie inside the
// table, otherwise getCellByPosition throws; the callers insert rows and check the column limit
// beforehand.
void setCellText(const Reference<text::XTextTable>& table, int col, int row, const QString& value)
{
    Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
    Reference<text::XText> cellText(cells->getCellByPosition(col, row), uno::UNO_QUERY_THROW);
    cellText->setString(ou(value));
}

int columnCount(const Reference<text::XTextTable>& table)
{
    return table->getColumns()->getCount();
}

// Writes the rows from (startCol, startRow): the first into that row, the others into rows
// inserted below it at once; a value past the row's last cell is left out. `firstCell` is the
// range of the starting cell to put the first value in (the marker), or empty for the whole cell.
int fillRows(const Reference<text::XTextTable>& table, int startCol, int startRow,
             const QVector<QStringList>& rows, const Reference<text::XTextRange>& firstCell, bool insertBelow)
{
    if (rows.isEmpty()) return 0;
    // The first row of values uses the existing starting row, so one row fewer is inserted. With
    // startRow 2 and three rows, two are inserted at index 3 and the values go to rows 2, 3 and 4.
    // Inserting has to come before writing, or the values would land in the rows that already
    // stood below.
    if (insertBelow && rows.size() > 1)
        table->getRows()->insertByIndex(startRow + 1, static_cast<sal_Int32>(rows.size() - 1));
    const int cols = columnCount(table);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Only the first row starts at the marker's column; the others begin at the left edge.
        // With startCol 2 in a table of 4 columns, the first row has room for two values and the
        // next for four.
        const int from = r == 0 ? startCol : 0;
        const QStringList& values = rows[r];
        for (qsizetype i = 0; i < values.size() && from + i < cols; ++i) {
            // Setting the marker's own range keeps the other text of the starting cell, while
            // setCellText would wipe it. A first row without values leaves the marker in place.
            if (r == 0 && i == 0 && firstCell.is())
                firstCell->setString(ou(values[i]));
            else
                setCellText(table, from + static_cast<int>(i), startRow + static_cast<int>(r), values[i]);
        }
    }
    // Counts the rows given, including empty ones and those whose surplus values were left out.
    return static_cast<int>(rows.size());
}

// Gives an empty reference when the document has no model or its controller offers no text cursor.
// Callers must test for that: the table fill then reports nothing found, and the typing falls back
// to the start of the text.
Reference<text::XTextViewCursor> viewCursor(const Reference<lang::XComponent>& doc)
{
    Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    if (!model.is()) return {};
    Reference<text::XTextViewCursorSupplier> supplier(model->getCurrentController(), uno::UNO_QUERY);
    return supplier.is() ? supplier->getViewCursor() : Reference<text::XTextViewCursor>();
}

// Chooses the export filter by the file ending, whatever its case, so "A.DOCX" is written as docx.
// Any other ending, or none, gets the binary Word 97 format.
QString copyFilter(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".odt"))) return QStringLiteral("writer8");
    if (lower.endsWith(QLatin1String(".docx"))) return QStringLiteral("MS Word 2007 XML");
    if (lower.endsWith(QLatin1String(".pdf"))) return QStringLiteral("writer_pdf_Export");
    return QStringLiteral("MS Word 97");
}

// A single black line: with no inner line and no distance, only the outer width of 0.53 mm counts.
table::BorderLine mediumLine()
{
    table::BorderLine line;
    line.Color = 0;
    line.InnerLineWidth = 0;
    line.OuterLineWidth = 53; // hundredths of a millimetre: between the thin and the thick line
    line.LineDistance = 0;
    return line;
}

} // namespace

// Finds the starting cell by the marker, or by the view cursor when the marker is empty, and hands
// the rows to fillRows. A marker that is missing or stands outside tables ends the job without an
// error and leaves found unset, so callers must look at both the return value and the result.
bool WordFillTableAtMarker(const QString& marker, const QVector<QStringList>& rows, TableFillResult* result)
{
    TableFillResult out;
    const bool ok = call([&](OfficeState& o) {
        const Reference<lang::XComponent> doc = textDocument(o);
        Reference<text::XTextTable> table;
        Reference<table::XCell> cell;
        Reference<text::XTextRange> at;
        if (marker.isEmpty()) {
            Reference<text::XTextViewCursor> cursor = viewCursor(doc);
            // The range `at` stays empty on this path, so the first value replaces the whole
            // content of the cursor's cell.
            if (!cursor.is() || !tableOf(Reference<text::XTextRange>(cursor.get()), &table, &cell)) return;
        } else {
            Reference<util::XSearchable> searchable(doc, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> all = searchable->findAll(plainSearch(searchable, marker));
            // All hits are needed because the marker may also stand in plain text; the loop passes
            // over those and stops at the first one inside a table.
            for (sal_Int32 i = 0, n = all.is() ? all->getCount() : 0; i < n && !at.is(); ++i) {
                Reference<text::XTextRange> range(all->getByIndex(i), uno::UNO_QUERY);
                if (range.is() && tableOf(range, &table, &cell)) at = range;
            }
            if (!at.is()) return;
        }
        int col = 0, row = 0;
        // Tested before any row is inserted, so a refused table stays as it was.
        if (!cellPosition(cell, &col, &row))
            fail(QStringLiteral("Таблица документа с объединенными ячейками не заполняется"));
        // Set before the writing, so an error inside fillRows can be told from a marker that was
        // not found.
        out.found = true;
        out.rowsWritten = fillRows(table, col, row, rows, at, true);
    });
    if (result) *result = out;
    return ok;
}

// Adds the rows directly under the table's first row, which is kept as the heading, and pushes the
// old ones down. Three rows go to indexes 1 to 3, and the former row 1 becomes row 4. Values start
// at the first column, and those past the last column are dropped.
bool WordFillTableByName(const QString& tableName, const QVector<QStringList>& rows, TableFillResult* result)
{
    TableFillResult out;
    const bool ok = call([&](OfficeState& o) {
        Reference<text::XTextTablesSupplier> supplier(textDocument(o), uno::UNO_QUERY_THROW);
        Reference<container::XNameAccess> tables = supplier->getTextTables();
        if (!tables->hasByName(ou(tableName))) return;
        Reference<text::XTextTable> table(tables->getByName(ou(tableName)), uno::UNO_QUERY_THROW);
        out.found = true;
        // A table that exists counts as found even when there is nothing to write.
        if (rows.isEmpty()) return;
        table->getRows()->insertByIndex(1, static_cast<sal_Int32>(rows.size()));
        const int cols = columnCount(table);
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype i = 0; i < rows[r].size() && i < cols; ++i)
                setCellText(table, static_cast<int>(i), static_cast<int>(r) + 1, rows[r][i]);
        out.rowsWritten = static_cast<int>(rows.size());
    });
    if (result) *result = out;
    return ok;
}

// Replaces the first hit of the marker with the runs. Without a hit they are typed at the view
// cursor, or at the start of the document when there is none, and found tells the caller which of
// the two happened.
bool WordTypeAtMarker(const QString& marker, const QList<TextRun>& runs, bool* found)
{
    bool hit = false;
    const bool ok = call([&](OfficeState& o) {
        const Reference<lang::XComponent> doc = textDocument(o);
        Reference<text::XTextRange> at;
        if (!marker.isEmpty()) {
            Reference<util::XSearchable> searchable(doc, uno::UNO_QUERY_THROW);
            at.set(searchable->findFirst(plainSearch(searchable, marker)), uno::UNO_QUERY);
        }
        // Must be taken before the fallback below fills `at`, or a missing marker would be
        // reported as found.
        hit = at.is();
        if (!at.is()) {
            Reference<text::XTextViewCursor> cursor = viewCursor(doc);
            if (cursor.is())
                at = cursor->getStart();
            else
                at = Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText()->getStart();
        }
        // The text that holds the range may be a table cell rather than the document body; a
        // cursor can be created only by the text its range belongs to.
        Reference<text::XText> text = at->getText();
        Reference<text::XTextCursor> cursor = text->createTextCursorByRange(at);
        Reference<beans::XPropertySet> chars(cursor, uno::UNO_QUERY_THROW);
        float weight = awt::FontWeight::NORMAL;
        // Read while the marker still stands, so the runs take over its weight. A switched run
        // gets the opposite: normal (100) turns to bold (150), and semibold (110) or heavier turns
        // to normal. If the property yields no value, normal is assumed.
        chars->getPropertyValue(ou(QStringLiteral("CharWeight"))) >>= weight;
        const float switched =
            weight >= awt::FontWeight::SEMIBOLD ? awt::FontWeight::NORMAL : awt::FontWeight::BOLD;
        cursor->setString(rtl::OUString());
        // The same object as the cursor, seen as a range, so it moves along with it.
        const Reference<text::XTextRange> range(cursor.get());
        for (const TextRun& run : runs) {
            if (!run.text.isEmpty()) {
                // With true the inserted text replaces the range, which is empty at this point,
                // and the cursor then spans exactly the new text. That is what confines the weight
                // set next to this run.
                text->insertString(range, ou(run.text), true);
                // Set on unswitched runs too, because text typed after a bold run would otherwise
                // continue in bold.
                chars->setPropertyValue(ou(QStringLiteral("CharWeight")),
                                        uno::Any(run.switchBold ? switched : weight));
                // Without this the next insertion would replace the run just typed.
                cursor->collapseToEnd();
            }
            if (run.paragraphBreak) {
                text->insertControlCharacter(range, text::ControlCharacter::PARAGRAPH_BREAK, false);
                cursor->collapseToEnd();
            }
        }
    });
    if (found) *found = hit;
    return ok;
}

// Looks for the text literally and with exact case, as the marker functions do. A failed call also
// leaves contains false, so the return value has to be checked first.
bool WordContains(const QString& what, bool* contains)
{
    bool hit = false;
    const bool ok = call([&](OfficeState& o) {
        Reference<util::XSearchable> searchable(textDocument(o), uno::UNO_QUERY_THROW);
        hit = searchable->findFirst(plainSearch(searchable, what)).is();
    });
    if (contains) *contains = hit;
    return ok;
}

// Stores to another place without making that file the open document: it keeps its own location,
// unlike after a "save as".
bool WordSaveCopy(const QString& path)
{
    return call([&](OfficeState& o) {
        Reference<frame::XStorable> storable(textDocument(o), uno::UNO_QUERY_THROW);
        // The office is a separate process and needs a complete file URL, so a relative path is
        // resolved here against this program's folder. Encoding turns a space into %20.
        const QString url =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
        storable->storeToURL(ou(url), props({prop("FilterName", uno::Any(ou(copyFilter(path)))),
                                             prop("Overwrite", uno::Any(true))}));
    });
}

bool SheetNames(QStringList* names)
{
    QStringList out;
    const bool ok = call([&](OfficeState& o) {
        const uno::Sequence<rtl::OUString> all = sheetsOf(o)->getElementNames();
        for (const rtl::OUString& n : all)
            out << qs(n);
    });
    // The caller's list is replaced, not extended, and becomes empty when the call failed.
    if (names) *names = out;
    return ok;
}

// The position counts from 0 and is narrowed to 16 bits, so it must not exceed 32767. An empty
// name does not stand for the current sheet here, because the name is looked up directly.
bool SheetCopy(const QString& name, const QString& newName, int position)
{
    return call([&](OfficeState& o) {
        Reference<sheet::XSpreadsheets> sheets = sheetsOf(o);
        if (!sheets->hasByName(ou(name))) fail(QStringLiteral("В книге нет листа ") + name);
        sheets->copyByName(ou(name), ou(newName), static_cast<sal_Int16>(position));
    });
}

bool SheetRename(const QString& name, const QString& newName)
{
    // Nothing is to be renamed, but the lookup still runs so that a missing sheet is reported as
    // an error.
    if (name == newName) return call([&](OfficeState& o) { sheetNamed(o, name); });
    return call([&](OfficeState& o) {
        Reference<container::XNamed> named(sheetNamed(o, name), uno::UNO_QUERY_THROW);
        named->setName(ou(newName));
    });
}

// Follows the rules of SheetCopy for the name and the position.
bool SheetMove(const QString& name, int position)
{
    return call([&](OfficeState& o) {
        Reference<sheet::XSpreadsheets> sheets = sheetsOf(o);
        if (!sheets->hasByName(ou(name))) fail(QStringLiteral("В книге нет листа ") + name);
        sheets->moveByName(ou(name), static_cast<sal_Int16>(position));
    });
}

// Switches both the sheet that empty names refer to and the one shown on the screen. An empty name
// keeps the current sheet, or takes the first when none is set.
bool SheetActivate(const QString& name)
{
    return call([&](OfficeState& o) {
        o.oSheet = sheetNamed(o, name);
        // A range kept from the former sheet must not outlive the switch.
        o.oRange.clear();
        Reference<sheet::XSpreadsheetView> view(o.oView, uno::UNO_QUERY);
        // Without a spreadsheet view the switch still holds for later calls; just the display is
        // left alone.
        if (view.is()) view->setActiveSheet(o.oSheet);
    });
}

bool SheetHideRows(const QString& name, int firstRow, int lastRow)
{
    // Rows count from 1 and both ends are included. A wrong span is refused before the office is
    // called at all.
    if (firstRow < 1 || lastRow < firstRow) return false;
    return call([&](OfficeState& o) {
        Reference<table::XCellRange> cells(sheetNamed(o, name), uno::UNO_QUERY_THROW);
        // One column is enough, since getRows stands for the entire rows. Rows 3 to 5 become
        // indexes 2 to 4.
        Reference<table::XColumnRowRange> range(
            cells->getCellRangeByPosition(0, firstRow - 1, 0, lastRow - 1), uno::UNO_QUERY_THROW);
        Reference<beans::XPropertySet> rows(range->getRows(), uno::UNO_QUERY_THROW);
        rows->setPropertyValue(ou(QStringLiteral("IsVisible")), uno::Any(false));
    });
}

// Draws the medium line on the edges named by letters for each cell of the list; edges not named
// keep their look. Entries with a row or column below 1, or with no letters, are passed over
// without an error.
bool SheetDrawEdges(const QString& name, const QList<CellEdges>& list)
{
    return call([&](OfficeState& o) {
        Reference<table::XCellRange> cells(sheetNamed(o, name), uno::UNO_QUERY_THROW);
        const table::BorderLine line = mediumLine();
        for (const CellEdges& e : list) {
            if (e.row < 1 || e.col < 1 || e.edges.isEmpty()) continue;
            // The office takes the column first and counts from 0: row 7, column 3 is asked for as
            // (2, 6).
            Reference<beans::XPropertySet> cell(cells->getCellByPosition(e.col - 1, e.row - 1),
                                                uno::UNO_QUERY_THROW);
            for (const QChar edge : e.edges) {
                const char* property = nullptr;
                // Small letters work like capitals. An unknown letter leaves property null and is
                // skipped, while the cell's other letters still apply.
                switch (edge.toUpper().unicode()) {
                case 'L':
                    property = "LeftBorder";
                    break;
                case 'T':
                    property = "TopBorder";
                    break;
                case 'R':
                    property = "RightBorder";
                    break;
                case 'B':
                    property = "BottomBorder";
                    break;
                case 'D':
                    // The diagonal runs from the bottom left corner to the top right one.
                    property = "DiagonalBLTR";
                    break;
                default:
                    break;
                }
                if (property)
                    cell->setPropertyValue(rtl::OUString::createFromAscii(property), uno::Any(line));
            }
        }
    });
}

} // namespace office

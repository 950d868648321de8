// The spreadsheet output functions. Values and cell settings wait in a buffer and go to the
// workbook in blocks when anything else is asked of it, so a fill costs a few calls, not one a cell.
#include "office/CellBuffer.h"
#include "office/Office.h"
#include "office/Output.h"
#include "office/Placeholders.h"
#include "office/Uno.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/TableBorder.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>

namespace office {

using namespace detail;
using namespace css;
using css::uno::Reference;

namespace {

// Rows and columns count from 0 and both ends of the rectangle belong to it, so {0, 0, 0, 0} is
// the cell A1.
struct Selection {
    int sheet = 0;
    CellRect rect;
};

// The state of the workbook in work, on top of what DocInfo keeps. ExcelCreate replaces it whole,
// so that looked-up names, reported messages and the number format key do not pass from one
// workbook to the next.
struct ExcelDoc : DocInfo {
    QStringList sheetNames;         // by position
    int sheet = -1;                 // the sheet written on (oSheet); -1 while never set
    std::optional<Selection> selection; // the chosen block (oRange)
    // Sent by flush(). Operations that depend on cell contents, such as printing or fitting
    // columns, flush first, or they would act on cells that do not hold their values yet.
    CellBuffer pending;
    // Replacements waiting for a pass over their sheet, by sheet; they come after the waiting writes.
    std::map<int, PendingReplacements> replacements;
    QHash<QString, Selection> names; // defined names already looked up
    QSet<QString> reported;          // bad sheets and addresses already reported
    // Key of the logical number format in this workbook, -1 until a logical setting first needs
    // it.
    sal_Int32 logicalFormat = -1;
};

ExcelDoc g_excel;

// The exact name is tried first, then a comparison that ignores case. The result is a position
// counted from 0, the same index that Selection and the sheet container use, or -1 for an unknown
// name.
int sheetIndex(const QString& name)
{
    qsizetype i = g_excel.sheetNames.indexOf(name);
    if (i < 0) {
        for (qsizetype k = 0; k < g_excel.sheetNames.size(); ++k)
            if (g_excel.sheetNames[k].compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(k);
    }
    return static_cast<int>(i);
}

// A bad sheet name or address is the template's or the caller's mistake: said once per workbook.
bool reportBad(const QString& prefix, const QString& what)
{
    const QString message = prefix + QStringLiteral("«") + what + QStringLiteral("»");
    // The last error is set at each call, even when the message box has already been shown for the
    // same text. The false result lets a caller report and return in one statement.
    setLastError(message);
    if (!g_excel.reported.contains(message)) {
        g_excel.reported.insert(message);
        core::ui().message(message, msg::kError, core::Icon::Stop);
    }
    return false;
}

// The sheet that the Calc-side calls take when the caller has set none: the first.
int sheetOrFirst()
{
    // The choice is stored, so later calls go on with the first sheet as if the caller had set it.
    if (g_excel.sheet < 0)
        g_excel.sheet = 0;
    return g_excel.sheet;
}

Reference<container::XIndexAccess> sheetsOf(const Reference<lang::XComponent>& doc)
{
    Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
    return Reference<container::XIndexAccess>(book->getSheets(), uno::UNO_QUERY_THROW);
}

Reference<sheet::XSpreadsheet> sheetAt(const Reference<lang::XComponent>& doc, int index)
{
    return Reference<sheet::XSpreadsheet>(sheetsOf(doc)->getByIndex(index), uno::UNO_QUERY_THROW);
}

// The API takes the column before the row, the reverse of CellRect, so the arguments are reordered
// here.
Reference<table::XCellRange> rangeAt(const Reference<lang::XComponent>& doc, const Selection& s)
{
    Reference<table::XCellRange> sheet(sheetAt(doc, s.sheet), uno::UNO_QUERY_THROW);
    return sheet->getCellRangeByPosition(s.rect.col0, s.rect.row0, s.rect.col1, s.rect.row1);
}

// The list keeps the order of the sheets, which makes a name's place in the list its sheet index.
QStringList readSheetNames(const Reference<lang::XComponent>& doc)
{
    Reference<container::XIndexAccess> sheets = sheetsOf(doc);
    QStringList names;
    for (sal_Int32 i = 0, n = sheets->getCount(); i < n; ++i) {
        Reference<container::XNamed> named(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
        names << qs(named->getName());
    }
    return names;
}

// The component is taken from objects() before the job is handed over, and runForDocument gets
// g_excel as the state that belongs to the document.
bool runOnWorkbook(const std::function<void(const Reference<lang::XComponent>&)>& job, int timeoutMs = 0)
{
    const Reference<lang::XComponent> doc = objects().oleExcel;
    return runForDocument(
        g_excel, [&](const OfficeConnection&) { job(doc); }, timeoutMs);
}

// A cell stores a logical value as a number; writeBlock() adds the number format that makes 1 and
// 0 show as truth values. Text goes as a string, which setDataArray keeps as text, so «007» does
// not turn into 7.
uno::Any anyOf(const CellValue& v)
{
    switch (v.type) {
    case CellValue::Type::Number:
        return uno::Any(v.number);
    case CellValue::Type::Logical:
        return uno::Any(v.logical ? 1.0 : 0.0);
    case CellValue::Type::Text:
        break;
    }
    return uno::Any(ou(v.text));
}

// Settings without a value in the format are skipped, so the cells keep what they had. The target
// may be a container of many ranges, in which case one call here formats them all.
void applyFormat(const Reference<beans::XPropertySet>& target, const CellFormat& f, sal_Int32 logicalFormat)
{
    // CharHeight is a float property, so the double is narrowed before it goes into the Any.
    if (f.size)
        target->setPropertyValue(ou(QStringLiteral("CharHeight")), uno::Any(static_cast<float>(*f.size)));
    if (f.bold)
        target->setPropertyValue(ou(QStringLiteral("CharWeight")),
                                 uno::Any(*f.bold ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
    if (f.italic)
        target->setPropertyValue(ou(QStringLiteral("CharPosture")),
                                 uno::Any(*f.italic ? awt::FontSlant_ITALIC : awt::FontSlant_NONE));
    if (f.horizontal)
        target->setPropertyValue(ou(QStringLiteral("HoriJustify")),
                                 uno::Any(static_cast<table::CellHoriJustify>(*f.horizontal)));
    if (f.shrink)
        target->setPropertyValue(ou(QStringLiteral("ShrinkToFit")), uno::Any(*f.shrink));
    // Without a known key there is no number format to set; flush() looks the key up before it
    // calls here.
    if (f.logical && logicalFormat >= 0)
        target->setPropertyValue(ou(QStringLiteral("NumberFormat")), uno::Any(logicalFormat));
}

// The replacements of a sheet in one pass: one search finds every cell that holds any of the
// placeholders, their texts and formulas are read in one call, replaced here, and the changed texts
// written back in blocks. Text stays text and formulas stay formulas, so that a replaced text is never
// read again as a number or a date.
void replaceOnSheet(const Reference<sheet::XSpreadsheet>& target, int sheet, const QList<Replacement>& list)
{
    QStringList placeholders;
    for (const Replacement& r : list)
        placeholders << r.placeholder;
    Reference<util::XSearchable> searchable(target, uno::UNO_QUERY_THROW);
    Reference<util::XSearchDescriptor> desc = searchable->createSearchDescriptor();
    Reference<beans::XPropertySet> settings(desc, uno::UNO_QUERY_THROW);
    // searchPattern() makes one expression of the whole list, so the search has to read it as a
    // regular expression; taken literally it would not find the separate placeholders.
    settings->setPropertyValue(ou(QStringLiteral("SearchRegularExpression")), uno::Any(true));
    settings->setPropertyValue(ou(QStringLiteral("SearchCaseSensitive")), uno::Any(true));
    desc->setSearchString(ou(searchPattern(placeholders)));
    // The result may be an empty reference when nothing matches, hence the query that does not
    // throw and the early return.
    Reference<sheet::XSheetCellRanges> found(searchable->findAll(desc), uno::UNO_QUERY);
    if (!found.is())
        return;
    const uno::Sequence<table::CellRangeAddress> addresses = found->getRangeAddresses();
    if (addresses.getLength() == 0)
        return;
    // The box around all the matches lets their values be read in one call: matches in B2 and D10
    // give B2:D10. Cells of the box that did not match are read too, but the loop below does not
    // visit them.
    CellRect box{addresses[0].StartRow, addresses[0].StartColumn, addresses[0].EndRow, addresses[0].EndColumn};
    for (const table::CellRangeAddress& a : addresses) {
        box.row0 = std::min<int>(box.row0, a.StartRow);
        box.col0 = std::min<int>(box.col0, a.StartColumn);
        box.row1 = std::max<int>(box.row1, a.EndRow);
        box.col1 = std::max<int>(box.col1, a.EndColumn);
    }
    Reference<table::XCellRange> cells(target, uno::UNO_QUERY_THROW);
    Reference<table::XCellRange> range = cells->getCellRangeByPosition(box.col0, box.row0, box.col1, box.row1);
    const uno::Sequence<uno::Sequence<uno::Any>> data =
        Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->getDataArray();
    // Row and column are packed into one key, the column in the low 16 bits: row 2, column 3 gives
    // 2 * 65536 + 3 = 131075. The query and the search both report positions on the sheet, so
    // their keys agree.
    QSet<qint64> formulaCells;
    Reference<sheet::XSheetCellRanges> formulas(
        Reference<sheet::XCellRangesQuery>(range, uno::UNO_QUERY_THROW)->queryContentCells(sheet::CellFlags::FORMULA),
        uno::UNO_QUERY);
    if (formulas.is()) {
        for (const table::CellRangeAddress& a : formulas->getRangeAddresses())
            for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r)
                for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c)
                    formulaCells.insert(qint64(r) << 16 | c);
    }
    uno::Sequence<uno::Sequence<rtl::OUString>> formulaTexts;
    // The formula texts are fetched at the first need and kept, so a sheet whose matches are all
    // plain text costs no second read. Row and column arrive as sheet positions and are turned
    // into places within the box.
    auto formulaText = [&](int r, int c) {
        if (!formulaTexts.hasElements())
            formulaTexts = Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->getFormulaArray();
        return qs(formulaTexts[r - box.row0][c - box.col0]);
    };
    // A second buffer, apart from the waiting one, serves here to join the changed texts into
    // rectangles.
    CellBuffer texts;
    for (const table::CellRangeAddress& a : addresses) {
        for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r) {
            for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c) {
                // Formulas are set cell by cell through setFormula, so that the result is parsed
                // as a formula; setDataArray would store it as plain text. The cell is addressed
                // within the box, column first.
                if (formulaCells.contains(qint64(r) << 16 | c)) {
                    const QString before = formulaText(r, c);
                    const QString after = replaceAllOnce(before, list);
                    if (after != before)
                        range->getCellByPosition(c - box.col0, r - box.row0)->setFormula(ou(after));
                    continue;
                }
                // A matching cell that holds a number yields no string from the Any, so its
                // formula text is taken instead. If a replacement changes it, the cell becomes
                // text.
                rtl::OUString value;
                const QString before = (data[r - box.row0][c - box.col0] >>= value) ? qs(value) : formulaText(r, c);
                const QString after = replaceAllOnce(before, list);
                if (after != before)
                    texts.write(sheet, r, c, CellValue{CellValue::Type::Text, after});
            }
        }
    }
    for (const CellBuffer::Block& b : texts.blocks()) {
        // setDataArray wants an array of exactly the range's size. The block's values lie row by
        // row, so one running index fills it.
        uno::Sequence<uno::Sequence<uno::Any>> rows(b.rect.rows());
        size_t k = 0;
        for (int r = 0; r < b.rect.rows(); ++r) {
            uno::Sequence<uno::Any> row(b.rect.cols());
            for (int c = 0; c < b.rect.cols(); ++c)
                row.getArray()[c] = uno::Any(ou(b.values[k++].text));
            rows.getArray()[r] = row;
        }
        Reference<sheet::XCellRangeData>(cells->getCellRangeByPosition(b.rect.col0, b.rect.row0, b.rect.col1, b.rect.row1),
                                         uno::UNO_QUERY_THROW)
            ->setDataArray(rows);
    }
}

// Sends the waiting writes and settings, one call per block of values and one per set of settings,
// then makes the waiting replacements, one pass a sheet.
bool flush()
{
    // With nothing waiting no call is made, and the answer comes from the document's failed flag.
    if (g_excel.pending.empty() && g_excel.replacements.empty())
        return !g_excel.failed;
    const std::vector<CellBuffer::Block> blocks = g_excel.pending.blocks();
    const std::vector<CellBuffer::FormatGroup> groups = g_excel.pending.formatGroups();
    // The waiting work is taken out before it is sent. A run that fails therefore drops it, and
    // the next flush does not send it a second time.
    g_excel.pending.clear();
    std::map<int, PendingReplacements> replacements;
    replacements.swap(g_excel.replacements);
    sal_Int32 logicalFormat = g_excel.logicalFormat;
    const bool ok = runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<container::XIndexAccess> sheets = sheetsOf(doc);
        std::map<int, Reference<table::XCellRange>> sheetRanges;
        // Keeps the sheets already fetched, so that many blocks on one sheet cost one lookup.
        auto sheetRange = [&](int index) {
            auto it = sheetRanges.find(index);
            if (it == sheetRanges.end())
                it = sheetRanges.emplace(index, Reference<table::XCellRange>(sheets->getByIndex(index), uno::UNO_QUERY_THROW))
                         .first;
            return it->second;
        };
        // Values go first, because a replacement must also see placeholders that earlier writes
        // put into cells. Replacements follow, and the settings come last.
        for (const CellBuffer::Block& b : blocks) {
            uno::Sequence<uno::Sequence<uno::Any>> rows(b.rect.rows());
            size_t k = 0;
            for (int r = 0; r < b.rect.rows(); ++r) {
                uno::Sequence<uno::Any> row(b.rect.cols());
                for (int c = 0; c < b.rect.cols(); ++c)
                    row.getArray()[c] = anyOf(b.values[k++]);
                rows.getArray()[r] = row;
            }
            Reference<sheet::XCellRangeData> data(
                sheetRange(b.sheet)->getCellRangeByPosition(b.rect.col0, b.rect.row0, b.rect.col1, b.rect.row1),
                uno::UNO_QUERY_THROW);
            data->setDataArray(rows);
        }
        for (const auto& [index, pending] : replacements)
            replaceOnSheet(Reference<sheet::XSpreadsheet>(sheets->getByIndex(index), uno::UNO_QUERY_THROW), index,
                           pending.list());
        for (const CellBuffer::FormatGroup& g : groups) {
            // The key is asked for when a logical setting first appears and stored after the run,
            // so later flushes reuse it.
            if (g.format.logical && logicalFormat < 0) {
                Reference<util::XNumberFormatsSupplier> supplier(doc, uno::UNO_QUERY_THROW);
                Reference<util::XNumberFormatTypes> types(supplier->getNumberFormats(), uno::UNO_QUERY_THROW);
                logicalFormat = types->getStandardFormat(util::NumberFormat::LOGICAL,
                                                         lang::Locale(ou(QStringLiteral("ru")), ou(QStringLiteral("RU")), rtl::OUString()));
            }
            // The document makes a container that can hold many separate rectangles. Setting a
            // property on it reaches all of them at once, which is what makes one call per set of
            // settings possible.
            Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
            Reference<sheet::XSheetCellRangeContainer> ranges(
                factory->createInstance(ou(QStringLiteral("com.sun.star.sheet.SheetCellRanges"))), uno::UNO_QUERY_THROW);
            uno::Sequence<table::CellRangeAddress> addresses(static_cast<sal_Int32>(g.rects.size()));
            for (size_t i = 0; i < g.rects.size(); ++i) {
                const CellRect& r = g.rects[i];
                addresses.getArray()[i] = table::CellRangeAddress(static_cast<sal_Int16>(g.sheet), r.col0, r.row0,
                                                                  r.col1, r.row1);
            }
            // The rectangles of a group do not overlap, as each cell has one entry in the buffer,
            // so they are added as they stand, without merging.
            ranges->addRangeAddresses(addresses, false);
            applyFormat(Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW), g.format, logicalFormat);
        }
    });
    g_excel.logicalFormat = logicalFormat;
    return ok;
}

// An address, a block or a defined name on the given sheet.
bool resolve(int sheet, const QString& address, Selection* out)
{
    // Plain addresses are settled without a call to the office. A defined name that also reads as
    // an address is therefore taken as the address.
    if (const std::optional<CellRect> rect = parseAddress(address)) {
        *out = {sheet, *rect};
        return true;
    }
    const QString name = address.trimmed();
    if (name.isEmpty())
        return reportBad(msg::kNoCell, address);
    // The sheet number is part of the key because a name absent from the defined names is looked
    // up on the given sheet, and could mean other cells on another one.
    const QString key = QString::number(sheet) + QLatin1Char('!') + name;
    if (auto it = g_excel.names.constFind(key); it != g_excel.names.constEnd()) {
        *out = *it;
        return true;
    }
    bool found = false;
    Selection s;
    const bool ok = runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<beans::XPropertySet> book(doc, uno::UNO_QUERY_THROW);
        Reference<sheet::XNamedRanges> named(book->getPropertyValue(ou(QStringLiteral("NamedRanges"))),
                                             uno::UNO_QUERY_THROW);
        Reference<sheet::XCellRangeAddressable> addressable;
        // Defined names come before the sheet's own lookup. Their cells may lie on a different
        // sheet from the one given, so the sheet in the result is read from the range's address.
        if (named->hasByName(ou(name))) {
            Reference<sheet::XCellRangeReferrer> referrer(named->getByName(ou(name)), uno::UNO_QUERY_THROW);
            addressable.set(referrer->getReferredCells(), uno::UNO_QUERY);
        } else {
            // An unknown name can make getCellRangeByName throw. Caught here, it ends as a name
            // not found rather than as a failed run.
            try {
                Reference<table::XCellRange> cells(sheetAt(doc, sheet), uno::UNO_QUERY_THROW);
                addressable.set(cells->getCellRangeByName(ou(name)), uno::UNO_QUERY);
            } catch (const uno::RuntimeException&) {
            }
        }
        if (!addressable.is())
            return;
        const table::CellRangeAddress a = addressable->getRangeAddress();
        s = {a.Sheet, {a.StartRow, a.StartColumn, a.EndRow, a.EndColumn}};
        found = true;
    });
    // A failed run is told apart from a missing name: only the second is reported as a bad
    // address. A name that was not found is not cached, so the next use asks the workbook again.
    if (!ok)
        return false;
    if (!found)
        return reportBad(msg::kNoCell, name);
    g_excel.names.insert(key, s);
    *out = s;
    return true;
}

void writeBlock(const Selection& s, const CellValue& v)
{
    for (int r = s.rect.row0; r <= s.rect.row1; ++r)
        for (int c = s.rect.col0; c <= s.rect.col1; ++c)
            g_excel.pending.write(s.sheet, r, c, v);
    // Logical values reach the cells as 1 or 0, so the block also gets the logical number format;
    // otherwise the bare numbers would show.
    if (v.type == CellValue::Type::Logical) {
        CellFormat f;
        f.logical = true;
        g_excel.pending.format(s.sheet, s.rect, f);
    }
}

// The alignment codes of a value's cell, compared exactly.
CellFormat alignment(const QVariant& code)
{
    // An unknown code leaves the format empty, and CellBuffer::format() then ignores it. «<->»
    // turns shrinking on and «<-x->» turns it off, both without touching the horizontal alignment.
    CellFormat f;
    if (!isText(code))
        return f;
    const QString c = code.toString();
    if (c == QLatin1String("<") || c == QLatin1String("L"))
        f.horizontal = static_cast<int>(table::CellHoriJustify_LEFT);
    else if (c == QLatin1String("><") || c == QLatin1String("C"))
        f.horizontal = static_cast<int>(table::CellHoriJustify_CENTER);
    else if (c == QLatin1String(">") || c == QLatin1String("R"))
        f.horizontal = static_cast<int>(table::CellHoriJustify_RIGHT);
    else if (c == QLatin1String("<->"))
        f.shrink = true;
    else if (c == QLatin1String("<-x->"))
        f.shrink = false;
    return f;
}

bool workbookReady()
{
    if (!g_excel.open) {
        setLastError(QStringLiteral("Книга не открыта"));
        return false;
    }
    return documentUsable(g_excel);
}

// A whole number argument (a row or a column counted from 1) as a position counted from 0.
int position(const QVariant& v)
{
    // A fraction is cut off, so 3.7 gives 2, and a value that does not convert to a number gives
    // -1. The upper bound is the number of rows in a sheet; callers check the narrower column
    // limit themselves.
    const double d = v.toDouble();
    return std::isfinite(d) && d >= 1 && d <= 1048576 ? static_cast<int>(d) - 1 : -1;
}

void closeUnfinished()
{
    if (!g_excel.open)
        return;
    // Cleared ahead of the checks, so that the workbook counts as closed whatever happens next.
    // Writes still waiting are not sent.
    g_excel.open = false;
    const Reference<lang::XComponent> doc = objects().oleExcel;
    objects().oleExcel.clear();
    Session& session = Session::instance();
    // The document is closed only through the session generation that loaded it; a reference kept
    // from an earlier generation is just dropped.
    if (!doc.is() || !session.alive() || session.generation() != g_excel.generation)
        return;
    QString ignored;
    // The job holds its own copy of the reference, since the shared one is already cleared. An
    // error while closing is not reported.
    session.run([doc](const OfficeConnection&) { closeDocument(doc); }, session.options().callTimeoutMs, &ignored);
}

} // namespace

// The previous workbook is closed and the shared references cleared first, so a missing template
// or a failed load leaves no workbook open. Then the template is found, the office checked, and
// the document loaded and its sheet names read in one run; g_excel is replaced after that.
bool ExcelCreate(const QVariant& ltcShablon)
{
    core::Globals& g = core::globals();
    const bool openOffice = g.plOpenOffice;
    closeUnfinished();
    OfficeState& o = objects();
    o.oleExcel.clear();
    o.oSheet.clear();
    o.oRange.clear();
    o.oView.clear();

    QString path = templatePath(ltcShablon, DocKind::Excel, openOffice);
    // Tells a template the caller chose from the stock one that Calc falls back on. Only a chosen
    // template sets pcToolsPrint and, further down, the base name.
    const bool named = !path.isEmpty();
    if (named)
        g.pcToolsPrint = QDir::toNativeSeparators(path);
    else if (openOffice)
        path = templatePath(QStringLiteral("Пустой.xlt"), DocKind::Excel, openOffice);
    QString file;
    if (!path.isEmpty()) {
        if (!findTemplate(path, &file)) return false;
    }

    Session& session = Session::instance();
    if (!officeInstalled(DocKind::Excel, openOffice)) return false;
    if (openOffice)
        core::ui().notice(msg::kCalcStarting);

    struct Loaded {
        Reference<lang::XComponent> doc;
        Reference<frame::XController> view;
        QStringList names;
        int active = 0;
    };
    // The job captures this pointer by value, so the results stay valid for as long as the job
    // holds them, independently of this function's frame.
    auto loaded = std::make_shared<Loaded>();
    QString error;
    RunFailure failure = RunFailure::None;
    const bool ok = session.run(
        [loaded, file](const OfficeConnection& conn) {
            loaded->doc = loadDocument(conn, file, DocKind::Excel);
            Reference<frame::XModel> model(loaded->doc, uno::UNO_QUERY);
            // Thrown so that the run fails as a whole; the code after it can then count on a
            // loaded document.
            if (!model.is())
                throw uno::RuntimeException(ou(QStringLiteral("LibreOffice не открыл книгу")));
            loaded->view = model->getCurrentController();
            loaded->names = readSheetNames(loaded->doc);
            Reference<sheet::XSpreadsheetView> view(loaded->view, uno::UNO_QUERY);
            if (view.is()) {
                Reference<container::XNamed> active(view->getActiveSheet(), uno::UNO_QUERY);
                // indexOf gives -1 for a name that is not in the list, and max turns that into the
                // first sheet.
                if (active.is())
                    loaded->active = std::max<int>(0, static_cast<int>(loaded->names.indexOf(qs(active->getName()))));
            }
        },
        session.options().loadTimeoutMs, &error, &failure, true);
    if (!ok) {
        setLastError(error);
        reportCreateFailure(DocKind::Excel, openOffice, failure, file);
        return false;
    }

    // Reached after a good load only. The fresh ExcelDoc drops the old selection, waiting work and
    // cached names in one step, and the new sequence number lets call() tell which document was
    // opened last.
    g_excel = ExcelDoc{};
    g_excel.open = true;
    g_excel.openOffice = openOffice;
    g_excel.generation = session.generation();
    g_excel.baseName = named ? QFileInfo(file).completeBaseName() : QString();
    g_excel.sequence = nextSequence();
    g_excel.sheetNames = loaded->names;
    // Excel writes on the active sheet from the start; the Calc-side calls take the first sheet.
    g_excel.sheet = openOffice ? -1 : loaded->active;
    o.oleExcel = loaded->doc;
    o.oView = loaded->view;
    if (!openOffice)
        core::ui().notice(msg::kMaking);
    return true;
}

// The types of the first two arguments choose the target cells. Number and text mean a step of the
// running row and a column; two numbers mean row and column; text without a number means an
// address or a name. Any other pair sets no target: Excel then uses the chosen block, and Calc
// writes nothing. Value and settings are queued here, not sent.
bool ExcelValue(const QVariant& ltnDef, const QVariant& ltcRange, const QVariant& lteValue,
                const QVariant& ltnFontSize, const QVariant& ltnFontBold, const QVariant& ltnFontItalic,
                const QVariant& ltlShowEmpty, const QVariant& ltcFormat)
{
    if (!workbookReady())
        return false;
    // A write after a replacement waits until the replacement is made: the order of the calls holds.
    if (!g_excel.replacements.empty() && !flush())
        return false;
    core::Globals& g = core::globals();
    const bool calc = g_excel.openOffice;
    // Calc starts from the first sheet at each call, Excel from the sheet in use. A sheet prefix
    // in the address overrides both, and the outcome is stored in g_excel.sheet before the target
    // is worked out.
    int sheet = calc ? 0 : std::max(0, g_excel.sheet);
    QString range;
    bool spread = false;
    if (isText(ltcRange)) {
        range = ltcRange.toString();
        // The marker is cut out in both modes, so that the rest can be read as an address: «B2->»
        // becomes «B2».
        if (range.contains(QLatin1String("->"))) {
            spread = !calc; // Calc does not spread
            range.remove(QLatin1String("->"));
        }
        const auto [sheetName, rest] = splitSheet(range);
        if (range.contains(QLatin1Char('!'))) {
            const int index = sheetIndex(sheetName);
            if (index < 0)
                return reportBad(msg::kNoSheet, sheetName);
            sheet = index;
            range = rest;
        }
    }
    g_excel.sheet = sheet;

    std::optional<Selection> target;
    if (isNumber(ltnDef) && isText(ltcRange)) {
        // ltnDef is a step added to a running row that outlives the call: with pnExcelStr at 12, a
        // step of 1 and the column «B» give «B13», and a following step of 0 stays on row 13. The
        // step counts even when the address turns out to be bad.
        g.pnExcelStr += ltnDef.toDouble();
        const QString address = range.trimmed() + QString::number(static_cast<qint64>(std::floor(g.pnExcelStr)));
        const std::optional<CellRect> rect = parseAddress(address);
        if (!rect)
            return reportBad(msg::kNoCell, address);
        target = Selection{sheet, *rect};
    } else if (isNumber(ltnDef) && isNumber(ltcRange)) {
        const int row = position(ltnDef), col = position(ltcRange);
        // position() allows values up to the number of rows, so the column needs its own bound:
        // 16384 columns, the last at index 16383.
        if (row < 0 || col < 0 || col >= 16384)
            return reportBad(msg::kNoCell, QStringLiteral("%1, %2").arg(ltnDef.toString(), ltcRange.toString()));
        target = Selection{sheet, {row, col, row, col}};
    } else if (!isNumber(ltnDef) && isText(ltcRange)) {
        Selection s;
        if (!resolve(sheet, range, &s))
            return false;
        target = s;
    }

    const bool showEmpty = ltlShowEmpty.typeId() == QMetaType::Bool && ltlShowEmpty.toBool();
    // An empty value is written only when ltlShowEmpty is a logical true; a number such as 1 does
    // not count. In Excel a skipped write still lets the call move the selection and apply the
    // settings.
    const bool write = !isEmptyValue(lteValue) || showEmpty;

    if (calc) {
        // Calc writes the value, or empties the cell when there is nothing to show; no spreading,
        // fonts or alignment.
        if (target)
            writeBlock(*target, write ? cellValue(lteValue) : CellValue{});
        return true;
    }

    // A target becomes the chosen block for the calls that follow. With neither a target nor an
    // earlier block, A1 of the sheet is taken.
    if (target)
        g_excel.selection = target;
    else if (!g_excel.selection)
        g_excel.selection = Selection{sheet, {0, 0, 0, 0}};
    Selection& sel = *g_excel.selection;
    if (write) {
        const CellValue value = cellValue(lteValue);
        // Spreading puts one character in each cell: «ABC» from B2 fills B2, C2 and D2, stopping
        // at the last column of the sheet. sel is a reference, so the chosen block then becomes
        // D2, and the settings queued below go to that cell.
        if (value.type == CellValue::Type::Text && spread && !value.text.isEmpty()) {
            const int row = sel.rect.row0, col = sel.rect.col0;
            int last = col;
            for (qsizetype i = 0; i < value.text.size() && col + i < 16384; ++i) {
                last = col + static_cast<int>(i);
                g_excel.pending.write(sel.sheet, row, last, CellValue{CellValue::Type::Text, value.text.mid(i, 1)});
            }
            sel.rect = {row, last, row, last};
        } else {
            writeBlock(sel, value);
        }
    }
    CellFormat f = alignment(ltcFormat);
    // These settings react to numbers alone. A size must be above 0; bold and italic are on for 1
    // and off for any other number. Other types leave the cell's setting as it is.
    if (isNumber(ltnFontSize) && ltnFontSize.toDouble() > 0)
        f.size = ltnFontSize.toDouble();
    if (isNumber(ltnFontBold))
        f.bold = ltnFontBold.toDouble() == 1;
    if (isNumber(ltnFontItalic))
        f.italic = ltnFontItalic.toDouble() == 1;
    g_excel.pending.format(sel.sheet, sel.rect, f);
    return true;
}

bool ExcelSelect(const QVariant& ltCells1, const QVariant& ltCells2)
{
    if (!workbookReady())
        return false;
    if (!isText(ltCells1) || !isText(ltCells2)) {
        setLastError(QStringLiteral("Адреса блока должны быть текстом"));
        return false;
    }
    int sheet = g_excel.openOffice ? sheetOrFirst() : std::max(0, g_excel.sheet);
    // The two corners become one address, so that resolve() can read them as a block: «A1» and
    // «C5» give «A1:C5». A sheet prefix on the first corner ends up at the front and is split off
    // below.
    QString address = ltCells1.toString() + QLatin1Char(':') + ltCells2.toString();
    if (address.contains(QLatin1Char('!'))) {
        const auto [sheetName, rest] = splitSheet(address);
        const int index = sheetIndex(sheetName);
        if (index < 0)
            return reportBad(msg::kNoSheet, sheetName);
        sheet = index;
        address = rest;
    }
    Selection s;
    // The old selection stays in place when the address cannot be resolved.
    if (!resolve(sheet, address, &s))
        return false;
    g_excel.selection = s;
    return true;
}

bool ExcelSelect(const QVariant& ltCells1, const QVariant& ltCells2, const QVariant& ltCells3,
                 const QVariant& ltCells4)
{
    if (!workbookReady())
        return false;
    const int sheet = g_excel.openOffice ? sheetOrFirst() : std::max(0, g_excel.sheet);
    const int row0 = position(ltCells1), col0 = position(ltCells2), row1 = position(ltCells3),
              col1 = position(ltCells4);
    // Text made of digits would pass position(), which converts it, so the argument types are
    // checked as well.
    if (!isNumber(ltCells1) || !isNumber(ltCells2) || !isNumber(ltCells3) || !isNumber(ltCells4) || row0 < 0 ||
        col0 < 0 || row1 < 0 || col1 < 0 || col0 >= 16384 || col1 >= 16384) {
        setLastError(QStringLiteral("Неверные границы блока"));
        return false;
    }
    // The corners may come in any order: 5, 3, 2, 1 gives rows 1 to 4 and columns 0 to 2, that is
    // A2:C5.
    g_excel.selection = Selection{sheet, {std::min(row0, row1), std::min(col0, col1), std::max(row0, row1),
                                          std::max(col0, col1)}};
    return true;
}

namespace {

// Anything but 1 and 2 gives a line of style NONE. The caller marks it as valid, so it removes an
// existing border rather than leaving it alone.
table::BorderLine2 borderLine(QChar digit)
{
    table::BorderLine2 line;
    line.Color = 0;
    if (digit == QLatin1Char('1')) {
        line.LineStyle = table::BorderLineStyle::SOLID;
        line.LineWidth = 26; // hundredths of a millimetre: a thin line
        line.OuterLineWidth = 26;
    } else if (digit == QLatin1Char('2')) {
        line.LineStyle = table::BorderLineStyle::DOUBLE;
        // The full width covers both lines and the gap between them: 26 + 27 + 26 = 79.
        line.LineWidth = 79;
        line.InnerLineWidth = 26;
        line.OuterLineWidth = 26;
        line.LineDistance = 27;
    } else {
        line.LineStyle = table::BorderLineStyle::NONE;
    }
    return line;
}

} // namespace

bool ExcelBorders(const QString& lcType)
{
    // Waiting work goes out first, so that the workbook gets the calls in the order they were
    // made.
    if (!workbookReady() || !flush())
        return false;
    const bool calc = g_excel.openOffice;
    if (calc)
        sheetOrFirst();
    if (!g_excel.selection) {
        setLastError(QStringLiteral("Блок не выбран"));
        return false;
    }
    const Selection sel = *g_excel.selection;
    // The code is read by place: the outer frame, the lines between columns, the lines between
    // rows. Missing places count as 0, so «21» gives a double frame, thin lines between columns
    // and none between rows.
    auto digit = [&](int i) { return i < lcType.size() ? lcType[i] : QLatin1Char('0'); };
    return runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<beans::XPropertySet> range(rangeAt(doc, sel), uno::UNO_QUERY_THROW);
        if (calc) {
            // Calc draws a plain frame whatever the code: no inner lines.
            table::BorderLine line;
            line.Color = 0;
            line.InnerLineWidth = 0;
            line.OuterLineWidth = 20;
            line.LineDistance = 0;
            table::TableBorder border;
            border.TopLine = border.BottomLine = border.LeftLine = border.RightLine = line;
            border.IsTopLineValid = border.IsBottomLineValid = border.IsLeftLineValid = border.IsRightLineValid = true;
            range->setPropertyValue(ou(QStringLiteral("TableBorder")), uno::Any(border));
            return;
        }
        table::TableBorder2 border;
        border.LeftLine = border.RightLine = border.TopLine = border.BottomLine = borderLine(digit(0));
        border.IsLeftLineValid = border.IsRightLineValid = border.IsTopLineValid = border.IsBottomLineValid = true;
        // A single column has no line between columns, so that part is not marked as valid and is
        // left out of the change. The same goes for a single row below.
        if (sel.rect.cols() > 1) {
            border.VerticalLine = borderLine(digit(1));
            border.IsVerticalLineValid = true;
        }
        if (sel.rect.rows() > 1) {
            border.HorizontalLine = borderLine(digit(2));
            border.IsHorizontalLineValid = true;
        }
        range->setPropertyValue(ou(QStringLiteral("TableBorder2")), uno::Any(border));
    });
}

bool ExcelReplace(const QString& ltcWhat, const QString& ltcReplacement)
{
    if (!workbookReady())
        return false;
    // There is nothing to search for, and this counts as success.
    if (ltcWhat.isEmpty())
        return true;
    // The replacement waits for the sheet's pass, with the others asked before anything else is done.
    const int sheet = g_excel.openOffice ? sheetOrFirst() : std::max(0, g_excel.sheet);
    // Kept by sheet, so that flush() can make all the replacements of a sheet in one pass. The
    // next ExcelValue sends them before it queues its own value, which keeps that value out of the
    // search.
    g_excel.replacements[sheet].add(ltcWhat, ltcReplacement);
    return true;
}

bool ExcelPrint(const QVariant& lcSheets, const QVariant& lnCountCopy, const QVariant& ltcWidPrint,
                const QVariant& lcNameFile)
{
    const int copies = copyCount(lnCountCopy);
    const OutputMode mode = outputMode(ltcWidPrint);
    if (!g_excel.open) {
        setLastError(QStringLiteral("Книга не открыта"));
        return false;
    }
    // If the waiting work cannot be sent, the output is given up: the workbook counts as closed,
    // and nothing is shown or printed.
    if (!flush()) {
        g_excel.open = false;
        objects().oleExcel.clear();
        return false;
    }
    // The sheet to show or print: the one named, else Excel's active sheet, else the one Calc shows.
    int active = g_excel.openOffice ? -1 : std::max(0, g_excel.sheet);
    if (isText(lcSheets) && !lcSheets.toString().trimmed().isEmpty()) {
        const int index = sheetIndex(lcSheets.toString().trimmed());
        // An unknown sheet is reported but does not stop the output, which goes on with the
        // default sheet.
        if (index < 0)
            reportBad(msg::kNoSheet, lcSheets.toString().trimmed());
        else
            active = index;
        if (!g_excel.openOffice && index >= 0)
            g_excel.sheet = index;
    }
    const Reference<lang::XComponent> doc = objects().oleExcel;
    const bool ok = finishDocument(g_excel, doc, DocKind::Excel, mode, copies, lcNameFile,
                                   [active](const Reference<lang::XComponent>& d) {
                                       Reference<frame::XModel> model(d, uno::UNO_QUERY_THROW);
                                       Reference<sheet::XSpreadsheetView> view(model->getCurrentController(),
                                                                               uno::UNO_QUERY);
                                       // A document without a spreadsheet view is left as it
                                       // stands. Otherwise the sheet is made the active one and
                                       // the selection is put on its A1.
                                       if (!view.is())
                                           return;
                                       Reference<sheet::XSpreadsheet> sheet =
                                           active >= 0 ? sheetAt(d, active) : view->getActiveSheet();
                                       view->setActiveSheet(sheet);
                                       Reference<view::XSelectionSupplier> select(view, uno::UNO_QUERY);
                                       Reference<table::XCellRange> cells(sheet, uno::UNO_QUERY);
                                       if (select.is() && cells.is())
                                           select->select(uno::Any(cells->getCellRangeByPosition(0, 0, 0, 0)));
                                   });
    // Dropped whether or not finishing succeeded, so later calls do not reach the finished
    // workbook through it.
    objects().oleExcel.clear();
    return ok;
}

// Runs the caller's job on the office objects. Waiting work of the chosen document is sent first,
// so the job sees its cells and texts up to date. With no document open the job simply runs in the
// session, under the default time limit when none is given.
bool call(const std::function<void(OfficeState&)>& job, int timeoutMs)
{
    DocInfo* doc = nullptr;
    // The calls go to the document opened last, when a workbook and a text are both unfinished.
    if (g_excel.open && (!wordDocument().open || g_excel.sequence > wordDocument().sequence)) {
        if (!flush())
            return false;
        doc = &g_excel;
    } else if (wordDocument().open) {
        if (!flushWordReplacements())
            return false;
        doc = &wordDocument();
    }
    Session& session = Session::instance();
    if (!doc) {
        QString error;
        const bool ok = session.run([&](const OfficeConnection&) { job(objects()); },
                                    timeoutMs > 0 ? timeoutMs : session.options().callTimeoutMs, &error);
        if (!ok)
            setLastError(error);
        return ok;
    }
    const bool excel = doc == &g_excel;
    // The state is copied before the run and the results are gathered in locals, so that g_excel
    // changes only when the run succeeds.
    const int sheet = g_excel.sheet;
    const std::optional<Selection> selection = g_excel.selection;
    QStringList names;
    int newSheet = sheet;
    std::optional<Selection> newSelection = selection;
    const bool ok = runForDocument(
        *doc,
        [&](const OfficeConnection&) {
            OfficeState& o = objects();
            if (excel) {
                // The objects are set anew from the stored state at each call. A sheet of -1 or a
                // missing block gives an empty reference, so the job does not pick up one left
                // from before.
                o.oSheet = sheet >= 0 ? sheetAt(o.oleExcel, sheet) : Reference<sheet::XSpreadsheet>();
                o.oRange = selection ? rangeAt(o.oleExcel, *selection) : Reference<table::XCellRange>();
            }
            job(o);
            if (!excel)
                return;
            // The caller may have added, renamed or chosen sheets and blocks: take them back.
            names = readSheetNames(o.oleExcel);
            // If the job emptied oSheet, the index stays as it was; a sheet that is no longer in
            // the list gives -1. The block is taken back in the same way, with its sheet read from
            // the range itself.
            if (Reference<container::XNamed> named{o.oSheet, uno::UNO_QUERY}; named.is())
                newSheet = static_cast<int>(names.indexOf(qs(named->getName())));
            if (Reference<sheet::XCellRangeAddressable> a{o.oRange, uno::UNO_QUERY}; a.is()) {
                const table::CellRangeAddress r = a->getRangeAddress();
                newSelection = Selection{r.Sheet, {r.StartRow, r.StartColumn, r.EndRow, r.EndColumn}};
            }
        },
        timeoutMs);
    if (ok && excel) {
        g_excel.sheetNames = names;
        g_excel.sheet = newSheet;
        g_excel.selection = newSelection;
        // Cached names hold sheet positions and cells that the job may have moved or redefined, so
        // they have to be looked up again.
        g_excel.names.clear();
    }
    return ok;
}

bool ExcelPrintTitleRows(int firstRow, int lastRow)
{
    // Rows count from 1 and both ends are included: rows 1 to 3 become 0 to 2 for the API.
    if (firstRow < 1 || lastRow < firstRow)
        return false;
    if (!flush())
        return false;
    const int index = sheetOrFirst();
    return runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<sheet::XPrintAreas> areas(sheetAt(doc, index), uno::UNO_QUERY_THROW);
        table::CellRangeAddress rows;
        rows.Sheet = static_cast<sal_Int16>(index);
        rows.StartColumn = 0;
        rows.EndColumn = 0;
        rows.StartRow = firstRow - 1;
        rows.EndRow = lastRow - 1;
        areas->setTitleRows(rows);
        // Setting the rows does not by itself promise that they repeat on each page, so the
        // repetition is switched on too.
        areas->setPrintTitleRows(true);
    });
}

bool ExcelFitColumns(int firstColumn, int lastColumn)
{
    if (firstColumn < 1 || lastColumn < firstColumn)
        return false;
    // The widths follow the cell contents, so the waiting values have to be in place before the
    // columns are fitted.
    if (!flush())
        return false;
    const int index = sheetOrFirst();
    return runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<table::XColumnRowRange> range(sheetAt(doc, index), uno::UNO_QUERY_THROW);
        Reference<container::XIndexAccess> columns(range->getColumns(), uno::UNO_QUERY_THROW);
        // Columns 2 to 4 become indexes 1, 2 and 3. A last column beyond the sheet ends the loop
        // early instead of making getByIndex throw.
        for (int c = firstColumn - 1; c < lastColumn && c < columns->getCount(); ++c) {
            Reference<beans::XPropertySet> column(columns->getByIndex(c), uno::UNO_QUERY_THROW);
            column->setPropertyValue(ou(QStringLiteral("OptimalWidth")), uno::Any(true));
        }
    });
}

bool ExcelInsertColumns(int before, int count)
{
    if (before < 1 || count < 0) return false;
    // Adding no columns succeeds even when no workbook is open, since the check for one comes
    // after.
    if (count == 0) return true;
    if (!workbookReady() || !flush()) return false;
    const int index = sheetOrFirst();
    return runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<table::XColumnRowRange> range(sheetAt(doc, index), uno::UNO_QUERY_THROW);
        Reference<table::XTableColumns> columns(range->getColumns(), uno::UNO_QUERY_THROW);
        // The new columns go in front of the given one: before 3, count 2 adds C and D, and the
        // old C moves to E.
        columns->insertByIndex(before - 1, count);
    });
}

bool ExcelMerge()
{
    if (!workbookReady() || !flush()) return false;
    if (g_excel.openOffice) sheetOrFirst();
    // Merging needs a block chosen earlier; there is no fall back to A1 as in ExcelValue.
    if (!g_excel.selection) {
        setLastError(QStringLiteral("Блок не выбран"));
        return false;
    }
    const Selection sel = *g_excel.selection;
    return runOnWorkbook([&](const Reference<lang::XComponent>& doc) {
        Reference<util::XMergeable> range(rangeAt(doc, sel), uno::UNO_QUERY_THROW);
        // The argument sets the state: true joins the cells of the block, while false would split
        // them.
        range->merge(true);
    });
}

} // namespace office

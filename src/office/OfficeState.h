#pragma once
// The automation objects of the document in progress, for code that makes its own calls on it
// (tables, page breaks, merged cells, column widths) between the Create and Print functions.
// Touch them only inside office::call, which runs on the office thread under a deadline.
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <functional>

namespace office {

struct OfficeState {
    // The document being filled (a text document), from WordCreate to WordPrint.
    com::sun::star::uno::Reference<com::sun::star::lang::XComponent> oleWord;
    // The same document under the Microsoft suite's rules; kept after WordPrint.
    com::sun::star::uno::Reference<com::sun::star::lang::XComponent> oleWordDocument;
    // The workbook being written, from ExcelCreate to ExcelPrint.
    com::sun::star::uno::Reference<com::sun::star::lang::XComponent> oleExcel;
    // The sheet written on, the chosen block and the workbook's controller; kept after ExcelPrint.
    com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet> oSheet;
    com::sun::star::uno::Reference<com::sun::star::table::XCellRange> oRange;
    com::sun::star::uno::Reference<com::sun::star::frame::XController> oView;
};

// Runs job on the office thread with the automation objects up to date (pending cell writes flushed,
// oSheet and oRange set); what the job leaves in oSheet and oRange is taken back. An exception or an
// overrun of the deadline (0 = the usual one) gives false, with the text in lastError().
bool call(const std::function<void(OfficeState&)>& job, int timeoutMs = 0);

} // namespace office

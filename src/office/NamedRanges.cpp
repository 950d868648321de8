/*
 * Writes texts into the cells behind a workbook's defined names and lists those names. Both public
 * functions do their office work as one job under office::call, and each job fetches the name
 * collection anew from oleExcel, so nothing is kept between calls. A job without a workbook gets
 * an empty collection: writing then reports the names as absent, listing gives an empty list.
 */
#include "office/NamedRanges.h"

#include "office/OfficeState.h"
#include "office/Uno.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

namespace office {

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace {

Reference<sheet::XNamedRanges> workbookNames(const OfficeState& o)
{
    Reference<beans::XPropertySet> props(o.oleExcel, uno::UNO_QUERY);
    if (!props.is())
        return {};
    Reference<sheet::XNamedRanges> names(props->getPropertyValue(ou(QStringLiteral("NamedRanges"))), uno::UNO_QUERY);
    return names;
}

} // namespace

bool setNamedRanges(const NamedValues& values, QStringList* missing)
{
    QStringList absent;
    const bool ok = call([&](OfficeState& o) {
        const Reference<sheet::XNamedRanges> names = workbookNames(o);
        for (const auto& [name, value] : values) {
            // getByName throws for an unknown name, which would end the job with the later values
            // unwritten; hence the test first.
            if (!names.is() || !names->hasByName(ou(name))) {
                absent << name;
                continue;
            }
            Reference<sheet::XCellRangeReferrer> referrer(names->getByName(ou(name)), uno::UNO_QUERY);
            Reference<table::XCellRange> cells = referrer.is() ? referrer->getReferredCells() : nullptr;
            if (!cells.is()) {
                // A name that stands for a formula or a constant has no cell to write into.
                absent << name;
                continue;
            }
            // Position 0, 0 counts from the range's own corner: a name for B2:D5 gets its text in
            // B2. setString stores text, so "12" does not become a number.
            Reference<text::XText> text(cells->getCellByPosition(0, 0), uno::UNO_QUERY_THROW);
            text->setString(ou(value));
        }
    });
    if (missing)
        *missing = absent;
    return ok;
}

QStringList namedRanges()
{
    QStringList out;
    call([&](OfficeState& o) {
        const Reference<sheet::XNamedRanges> names = workbookNames(o);
        if (!names.is())
            return;
        for (const rtl::OUString& n : names->getElementNames())
            out << qs(n);
    });
    return out;
}

} // namespace office

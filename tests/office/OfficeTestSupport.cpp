/*
 * Drives a live LibreOffice over UNO to build the template fixtures and to read saved files back
 * as plain Qt values. Work on documents is wrapped in a job that runOrFail() hands to the shared
 * office::Session, and a job that does not succeed becomes a gtest failure. Builders open an empty
 * hidden document, fill it, store it under the given filter and close it; readers open the saved
 * file, copy its text out and close it. requireOffice() belongs at the start of a test, before the
 * first job, because it puts the session into headless mode.
 */
#include "OfficeTestSupport.h"

#include "office/Session.h"
#include "office/Uno.h"

#include "core/Globals.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace officetest {

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using office::ou;
using office::prop;
using office::props;
using office::qs;

// The reset comes before pcPath is set, so that it cannot undo the new root. pcPath ends with a
// slash, while path() without an argument returns the same folder without one.
DataRoot::DataRoot()
{
    core::globals().reset();
    core::globals().pcPath = dir_.path() + QLatin1Char('/');
    QDir(dir_.path()).mkpath(QStringLiteral("Шаблоны"));
}

QString DataRoot::path(const QString& relative) const
{
    // QDir::filePath() returns an absolute argument unchanged, so only relative names land under
    // the temporary root.
    return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
}

void requireOffice()
{
    // The options belong to the one shared session, so headless mode stays set for the tests that
    // follow in the same process.
    office::SessionOptions& o = office::Session::instance().options();
    o.display = office::SessionOptions::Display::Headless;
    // The path is joined by the compiler, so QUORVEL_LO_PROGRAM_DIR has to expand to a string
    // literal. A failed ASSERT leaves only this function; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(QFileInfo(QStringLiteral(QUORVEL_LO_PROGRAM_DIR "/soffice")).isExecutable())
        << "LibreOffice is not installed (" QUORVEL_LO_PROGRAM_DIR "/soffice is missing): run scripts/install-deps.sh";
}

namespace {

// LibreOffice takes file URLs, not paths. A relative name is resolved against the current
// directory, and full encoding turns a space into %20 and "Ш" into %D0%A8.
QString url(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// Returns void because ASSERT_TRUE needs that. A failure ends this helper but not its caller, so
// readers still return whatever they had gathered by then.
void runOrFail(const std::function<void(const office::OfficeConnection&)>& job)
{
    QString error;
    const bool ok = office::Session::instance().run(job, 60000, &error);
    ASSERT_TRUE(ok) << error.toStdString();
}

// The argument is passed on as it is, so it must already be a URL: a factory one such as
// "private:factory/swriter" for a new document, or the result of url() for a file. "_blank" asks
// for a new frame, which leaves documents already open alone.
Reference<lang::XComponent> open(const office::OfficeConnection& c, const QString& what)
{
    Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
    Reference<lang::XComponent> doc =
        loader->loadComponentFromURL(ou(what), ou(QStringLiteral("_blank")), 0, props({prop("Hidden", uno::Any(true))}));
    // The loader can answer with an empty reference instead of an exception; throwing here names
    // the document, where a later query would only report a missing interface.
    if (!doc.is())
        throw uno::RuntimeException(ou(QStringLiteral("cannot open ") + what));
    return doc;
}

// The filter name decides the format, not the file's extension. Overwrite lets a fixture replace
// an existing file, and close(true) passes the duty to close on to whoever objects to closing.
void storeAndClose(const Reference<lang::XComponent>& doc, const QString& file, const QString& filter)
{
    Reference<frame::XStorable> storable(doc, uno::UNO_QUERY_THROW);
    storable->storeToURL(ou(url(file)), props({prop("FilterName", uno::Any(ou(filter))), prop("Overwrite", uno::Any(true))}));
    Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
}

// Used by the readers, which change nothing and so store nothing. A hidden document left open
// would be counted by openDocumentCount().
void close(const Reference<lang::XComponent>& doc)
{
    Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
}

} // namespace

void makeWriterTemplate(const QString& file, const QString& filter)
{
    runOrFail([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = open(c, QStringLiteral("private:factory/swriter"));
        Reference<text::XTextDocument> td(doc, uno::UNO_QUERY_THROW);
        Reference<text::XText> body = td->getText();
        // One cursor is held through several interfaces: as a text range it marks where to insert,
        // as a property set it carries the character format for what is inserted next.
        Reference<text::XTextCursor> cursorObject = body->createTextCursor();
        Reference<text::XTextRange> cursor(cursorObject.get());
        Reference<beans::XPropertySet> chars(cursorObject, uno::UNO_QUERY_THROW);
        // Passing false inserts without replacing the cursor's range, and the cursor ends up
        // behind the new text, so successive calls append in order.
        auto line = [&](const QString& s) {
            body->insertString(cursor, ou(s), false);
            body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
        };
        // This paragraph is built by hand to break the placeholder into two runs: bold "[ФИО" and
        // plain ".РП]" together spell kSplit. The pieces are written out here, so a change to
        // kSplit must be repeated in them.
        body->insertString(cursor, ou(QStringLiteral("Постановление в отношении ")), false);
        chars->setPropertyValue(ou(QStringLiteral("CharWeight")), uno::Any(awt::FontWeight::BOLD));
        body->insertString(cursor, ou(QStringLiteral("[ФИО")), false);
        chars->setPropertyValue(ou(QStringLiteral("CharWeight")), uno::Any(awt::FontWeight::NORMAL));
        body->insertString(cursor, ou(QStringLiteral(".РП] вынесено")), false);
        body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
        line(QStringLiteral("Описание: ") + kLong);
        line(QStringLiteral("Адрес: ") + kLines);
        line(QStringLiteral("Сумма: ") + kNumber + QStringLiteral(" руб."));
        line(QStringLiteral("Примечание: ") + kEmpty + QStringLiteral("."));

        Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
        Reference<text::XTextTable> table(factory->createInstance(ou(QStringLiteral("com.sun.star.text.TextTable"))),
                                          uno::UNO_QUERY_THROW);
        // A text table gets its size before it is inserted into the text. Only A1 and B1 are
        // filled, so A2 and B2 come back from readWriter() as empty strings.
        table->initialize(2, 2);
        body->insertTextContent(cursor, Reference<text::XTextContent>(table.get()), false);
        Reference<text::XText>(table->getCellByName(ou(QStringLiteral("A1"))), uno::UNO_QUERY_THROW)
            ->setString(ou(QStringLiteral("Дата")));
        Reference<text::XText>(table->getCellByName(ou(QStringLiteral("B1"))), uno::UNO_QUERY_THROW)
            ->setString(ou(kInCell));

        Reference<style::XStyleFamiliesSupplier> styles(doc, uno::UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(styles->getStyleFamilies()->getByName(ou(QStringLiteral("PageStyles"))),
                                                uno::UNO_QUERY_THROW);
        Reference<beans::XPropertySet> page(pages->getByName(ou(QStringLiteral("Standard"))), uno::UNO_QUERY_THROW);
        // The header has to be switched on first: until then the page style has no header text to
        // return, and the query below would throw.
        page->setPropertyValue(ou(QStringLiteral("HeaderIsOn")), uno::Any(true));
        Reference<text::XText> header(page->getPropertyValue(ou(QStringLiteral("HeaderText"))), uno::UNO_QUERY_THROW);
        header->setString(ou(QStringLiteral("Дело № ") + kInHeader));
        storeAndClose(doc, file, filter);
    });
}

void makeCalcTemplate(const QString& file, const QString& filter)
{
    runOrFail([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = open(c, QStringLiteral("private:factory/scalc"));
        Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
        Reference<sheet::XSpreadsheets> sheets = book->getSheets();
        Reference<container::XIndexAccess> byIndex(sheets, uno::UNO_QUERY_THROW);
        // The first sheet's default name depends on the office's language, so it is renamed before
        // the defined name below refers to 'Форма'.
        Reference<container::XNamed>(byIndex->getByIndex(0), uno::UNO_QUERY_THROW)->setName(ou(QStringLiteral("Форма")));
        sheets->insertNewByName(ou(QStringLiteral("Итоги")), 1);
        Reference<table::XCellRange> form(byIndex->getByIndex(0), uno::UNO_QUERY_THROW);
        // A cell is reached as the top left corner of a one-cell range. Writing through XText
        // stores the string as text, without reading it as a number or formula.
        auto text = [&](const char* cell, const QString& s) {
            Reference<text::XText>(form->getCellRangeByName(ou(QString::fromLatin1(cell)))->getCellByPosition(0, 0),
                                   uno::UNO_QUERY_THROW)
                ->setString(ou(s));
        };
        text("A1", QStringLiteral("Отчет за [период]"));
        text("B2", QStringLiteral("[период]"));
        // Begins like "[период]" but goes on before the bracket, so a search for the whole
        // placeholder must leave this cell alone.
        text("B3", QStringLiteral("[периодический]"));
        text("B7", QStringLiteral("отчет"));
        form->getCellRangeByName(ou(QStringLiteral("C4")))->getCellByPosition(0, 0)->setValue(5);
        form->getCellRangeByName(ou(QStringLiteral("C5")))->getCellByPosition(0, 0)->setValue(6);
        Reference<beans::XPropertySet> bookProps(doc, uno::UNO_QUERY_THROW);
        Reference<sheet::XNamedRanges> names(bookProps->getPropertyValue(ou(QStringLiteral("NamedRanges"))),
                                             uno::UNO_QUERY_THROW);
        // CellAddress counts sheet, column and row from zero, so (0, 3, 0) is D1 on the first
        // sheet. It is the base for relative references; the content here is absolute and does not
        // depend on it.
        names->addNewByName(ou(QStringLiteral("Заголовок")), ou(QStringLiteral("$'Форма'.$D$1")),
                            table::CellAddress(0, 3, 0), 0);
        storeAndClose(doc, file, filter);
    });
}

int openDocumentCount()
{
    // Checked first so that counting runs no job when no office is alive.
    if (!office::Session::instance().alive())
        return 0;
    int count = 0;
    runOrFail([&](const office::OfficeConnection& c) {
        Reference<container::XEnumeration> docs = c.desktop->getComponents()->createEnumeration();
        while (docs->hasMoreElements()) {
            docs->nextElement();
            ++count;
        }
    });
    return count;
}

WriterText readWriter(const QString& file)
{
    WriterText out;
    runOrFail([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = open(c, url(file));
        Reference<text::XTextDocument> td(doc, uno::UNO_QUERY_THROW);
        Reference<container::XEnumerationAccess> access(td->getText(), uno::UNO_QUERY_THROW);
        Reference<container::XEnumeration> items = access->createEnumeration();
        while (items->hasMoreElements()) {
            Reference<uno::XInterface> item(items->nextElement(), uno::UNO_QUERY);
            // The body enumeration yields paragraphs and tables alike. A plain UNO_QUERY gives an
            // empty reference for the wrong kind instead of throwing, and a table adds one entry
            // per cell.
            Reference<text::XTextTable> table(item, uno::UNO_QUERY);
            if (table.is()) {
                for (const rtl::OUString& name : table->getCellNames())
                    out.paragraphs << qs(Reference<text::XText>(table->getCellByName(name), uno::UNO_QUERY_THROW)->getString());
                continue;
            }
            Reference<text::XTextRange> paragraph(item, uno::UNO_QUERY);
            if (paragraph.is())
                out.paragraphs << qs(paragraph->getString());
        }
        Reference<style::XStyleFamiliesSupplier> styles(doc, uno::UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(styles->getStyleFamilies()->getByName(ou(QStringLiteral("PageStyles"))),
                                                uno::UNO_QUERY_THROW);
        // Every page style is looked at, so the header is found whichever style carries it after a
        // format conversion. Texts of several styles are joined without a separator: "A" and "B"
        // give "AB".
        for (const rtl::OUString& name : pages->getElementNames()) {
            Reference<beans::XPropertySet> page(pages->getByName(name), uno::UNO_QUERY_THROW);
            bool on = false;
            page->getPropertyValue(ou(QStringLiteral("HeaderIsOn"))) >>= on;
            if (!on)
                continue;
            Reference<text::XText> header(page->getPropertyValue(ou(QStringLiteral("HeaderText"))), uno::UNO_QUERY);
            if (header.is())
                out.header += qs(header->getString());
        }
        close(doc);
    });
    return out;
}

// Results are keyed by the cell name exactly as passed, sheet part included. An empty cell has a
// key with a null value, while a cell not reached because the job failed has no key.
std::map<QString, QVariant> readCalc(const QString& file, const QStringList& cells)
{
    std::map<QString, QVariant> out;
    runOrFail([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = open(c, url(file));
        Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
        Reference<container::XNameAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
        for (const QString& name : cells) {
            // "Форма!A1" splits into "Форма" and "A1". The sheet part is required: without "!" the
            // whole name is taken as the sheet and the address is empty.
            const QString sheetName = name.section(QLatin1Char('!'), 0, 0);
            const QString address = name.section(QLatin1Char('!'), 1);
            // "#1" names the first sheet, whatever the office calls it.
            Reference<table::XCellRange> sheet;
            // "#1" becomes index 0. "#0" or a non-number after the sign gives -1, which
            // getByIndex() rejects with an exception.
            if (sheetName.startsWith(QLatin1Char('#')))
                sheet.set(Reference<container::XIndexAccess>(sheets, uno::UNO_QUERY_THROW)->getByIndex(sheetName.mid(1).toInt() - 1),
                          uno::UNO_QUERY_THROW);
            else
                sheet.set(sheets->getByName(ou(sheetName)), uno::UNO_QUERY_THROW);
            Reference<table::XCell> cell = sheet->getCellRangeByName(ou(address))->getCellByPosition(0, 0);
            // Formula cells fall into the default branch with text cells, so even a numeric result
            // is returned as the displayed string, not as a double.
            switch (cell->getType()) {
            case table::CellContentType_EMPTY:
                out[name] = QVariant();
                break;
            case table::CellContentType_VALUE:
                out[name] = cell->getValue();
                break;
            default:
                out[name] = qs(Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
                break;
            }
        }
        close(doc);
    });
    return out;
}

} // namespace officetest

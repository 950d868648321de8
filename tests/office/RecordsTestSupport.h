/*
 * Creates Writer documents and reads saved ones back inside the running office, so that tests can
 * compare contents as plain Qt strings and counts. Both directions hand a lambda to runInOffice,
 * which passes it to the shared Session and gives back a flag and an error text. Reading walks the
 * body in order: detail::readText starts a Copy at the first item and at later ones with a page
 * break before them, descends into table cells, and adds up pictures from the text portions.
 * Headers and embedded graphics are then gathered from the whole document into the same ReadBack.
 */
#pragma once
// Templates of record documents made by LibreOffice itself, and a reader of a saved document that
// tells its copies apart (each copy after the first begins on a new page) and counts the pictures
// each copy holds. Header only: the office and the user-interface tests both use it.
#include "office/Session.h"
#include "office/Uno.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace recordstest {

namespace css = com::sun::star;
using css::uno::Reference;

// The office wants URLs, not paths. The path is made absolute first, since a relative one would be
// lost in a file URL, and full encoding turns spaces and Cyrillic letters into percent escapes,
// for example a space into %20.
inline QString fileUrl(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// The one way into the office for this header. The callers pass lambdas that capture their locals
// by reference, and take the returned flag together with the text in *error for their assertion.
inline bool runInOffice(const std::function<void(const office::OfficeConnection&)>& job, QString* error)
{
    return office::Session::instance().run(job, 60000, error);
}

// What a template holds: body paragraphs, then an optional 2-column table of label and value
// cells, and an optional page header.
struct TemplateSpec {
    QStringList paragraphs;
    // The first string goes to column A and the second to column B, so the pair at index 0 fills
    // A1 and B1. An empty list means that no table is inserted.
    QList<QPair<QString, QString>> table; // rows of two cells
    QString header;
};

// Writes the template through LibreOffice in the filter's format ("MS Word 97 Vorlage",
// "writer8_template").
inline void makeTemplate(const QString& file, const TemplateSpec& spec, const QString& filter)
{
    // The steps follow the document from top to bottom: paragraphs, table, header, then the export
    // and the close. The document is made from nothing, so no fixture file is needed.
    QString error;
    const bool ok = runInOffice(
        [&](const office::OfficeConnection& c) {
            // UNO_QUERY_THROW raises an exception when the interface is absent, where UNO_QUERY
            // would leave an empty reference. It is used here because a missing interface leaves
            // nothing to build on.
            Reference<css::frame::XComponentLoader> loader(c.desktop, css::uno::UNO_QUERY_THROW);
            // The factory URL gives a new, empty Writer document; Hidden keeps it from opening a
            // window.
            Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
                office::ou(QStringLiteral("private:factory/swriter")), office::ou(QStringLiteral("_blank")), 0,
                office::props({office::prop("Hidden", css::uno::Any(true))}));
            Reference<css::text::XText> body = Reference<css::text::XTextDocument>(doc, css::uno::UNO_QUERY_THROW)->getText();
            Reference<css::text::XTextCursor> cursorObject = body->createTextCursor();
            // The insert calls below take a text range. A cursor is one, and with the last
            // argument false it is not stretched over the inserted text but stands behind it, so
            // successive inserts follow one another.
            Reference<css::text::XTextRange> cursor(cursorObject.get());
            for (qsizetype i = 0; i < spec.paragraphs.size(); ++i) {
                // A new document already has one paragraph, so breaks go only between texts: three
                // paragraphs take two breaks, and no empty one is left at the end.
                if (i > 0)
                    body->insertControlCharacter(cursor, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
                body->insertString(cursor, office::ou(spec.paragraphs[i]), false);
            }
            if (!spec.table.isEmpty()) {
                Reference<css::text::XTextTable> table(
                    Reference<css::lang::XMultiServiceFactory>(doc, css::uno::UNO_QUERY_THROW)
                        ->createInstance(office::ou(QStringLiteral("com.sun.star.text.TextTable"))),
                    css::uno::UNO_QUERY_THROW);
                // Rows come first, then columns. The size must be set before the table is inserted
                // into the text, as Writer does not accept it afterwards.
                table->initialize(static_cast<sal_Int32>(spec.table.size()), 2);
                // Starts a fresh paragraph for the table, so that it does not attach to the last
                // text paragraph.
                body->insertControlCharacter(cursor, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
                body->insertTextContent(cursor, Reference<css::text::XTextContent>(table.get()), false);
                for (qsizetype r = 0; r < spec.table.size(); ++r) {
                    // Cell names count from 1 while the list counts from 0: r = 0 gives "A1" and
                    // "B1".
                    const QString row = QString::number(r + 1);
                    Reference<css::text::XText>(table->getCellByName(office::ou(QStringLiteral("A") + row)),
                                                css::uno::UNO_QUERY_THROW)
                        ->setString(office::ou(spec.table[r].first));
                    Reference<css::text::XText>(table->getCellByName(office::ou(QStringLiteral("B") + row)),
                                                css::uno::UNO_QUERY_THROW)
                        ->setString(office::ou(spec.table[r].second));
                }
            }
            if (!spec.header.isEmpty()) {
                Reference<css::style::XStyleFamiliesSupplier> styles(doc, css::uno::UNO_QUERY_THROW);
                Reference<css::container::XNameAccess> pages(
                    styles->getStyleFamilies()->getByName(office::ou(QStringLiteral("PageStyles"))),
                    css::uno::UNO_QUERY_THROW);
                Reference<css::beans::XPropertySet> page(pages->getByName(office::ou(QStringLiteral("Standard"))),
                                                         css::uno::UNO_QUERY_THROW);
                // The header has to be switched on before its text is asked for: without it
                // HeaderText holds no text object, and the query below would throw.
                page->setPropertyValue(office::ou(QStringLiteral("HeaderIsOn")), css::uno::Any(true));
                Reference<css::text::XText>(page->getPropertyValue(office::ou(QStringLiteral("HeaderText"))),
                                            css::uno::UNO_QUERY_THROW)
                    ->setString(office::ou(spec.header));
            }
            // storeToURL writes an export in the named format and leaves the open document as it
            // is. Overwrite lets it replace a file already at that path.
            Reference<css::frame::XStorable>(doc, css::uno::UNO_QUERY_THROW)
                ->storeToURL(office::ou(fileUrl(file)),
                             office::props({office::prop("FilterName", css::uno::Any(office::ou(filter))),
                                            office::prop("Overwrite", css::uno::Any(true))}));
            // The argument true hands over ownership: if something in the office objects to the
            // close, it becomes responsible for closing the document later.
            Reference<css::util::XCloseable>(doc, css::uno::UNO_QUERY_THROW)->close(true);
        },
        &error);
    // ASSERT_TRUE works only in a function returning void. It leaves this function, not the
    // calling test, which goes on with a failure recorded.
    ASSERT_TRUE(ok) << error.toStdString();
}

// One copy of a saved document: its lines (paragraphs, then table cells, in body order) and the
// pictures standing in them.
struct Copy {
    QStringList lines;
    // Starts at 0 and grows paragraph by paragraph, those in table cells included.
    int pictures = 0;
    QString text() const { return lines.join(QLatin1Char('\n')); }
};
struct ReadBack {
    QList<Copy> copies;
    QString header;
    int embeddedPictures = 0; // graphic objects whose picture is kept inside the document
    // Joins the copies in order and puts the header last. Tests use it both as failure output and
    // to search the whole document for a leftover placeholder.
    QString all() const
    {
        QString s;
        for (const Copy& c : copies)
            s += c.text() + QLatin1Char('\n');
        return s + header;
    }
};

namespace detail {

// Walks the portions of one paragraph. Writer reports an object anchored as a character as a
// portion of type "Frame", so this counts what stands in the line itself; ordinary text portions
// are passed over.
inline int picturesIn(const Reference<css::container::XEnumerationAccess>& paragraph)
{
    int count = 0;
    Reference<css::container::XEnumeration> portions = paragraph->createEnumeration();
    while (portions->hasMoreElements()) {
        Reference<css::beans::XPropertySet> portion(portions->nextElement(), css::uno::UNO_QUERY);
        if (!portion.is())
            continue;
        // If the value is no string, the extraction leaves this empty, and the portion is not
        // counted.
        rtl::OUString type;
        portion->getPropertyValue(office::ou(QStringLiteral("TextPortionType"))) >>= type;
        if (type == "Frame")
            ++count;
    }
    return count;
}

// Works for paragraphs and tables alike, as both can carry a BreakType. An object without the
// property throws and is taken as having no break, as NONE was set beforehand. A break after an
// item does not count, since a copy is recognised by its first item.
inline bool pageBreakBefore(const Reference<css::beans::XPropertySet>& props)
{
    css::style::BreakType type = css::style::BreakType_NONE;
    try {
        props->getPropertyValue(office::ou(QStringLiteral("BreakType"))) >>= type;
    } catch (const css::uno::Exception&) {
    }
    return type == css::style::BreakType_PAGE_BEFORE || type == css::style::BreakType_PAGE_BOTH;
}

// Reads the items of one text in order and calls itself for table cells. The body flag is true for
// the document's main text alone; inside cells it is false, so a break there cannot start a copy.
inline void readText(const Reference<css::text::XText>& text, ReadBack* out, bool body)
{
    Reference<css::container::XEnumerationAccess> access(text, css::uno::UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> items = access->createEnumeration();
    while (items->hasMoreElements()) {
        const css::uno::Any item = items->nextElement();
        Reference<css::lang::XServiceInfo> info(item, css::uno::UNO_QUERY);
        Reference<css::beans::XPropertySet> props(item, css::uno::UNO_QUERY);
        // The first body item opens the first copy whether or not it has a break, which also
        // guarantees that last() below has something to return. With breaks before items 4 and 7,
        // for instance, the result is three copies.
        if (body && props.is() && (out->copies.isEmpty() || pageBreakBefore(props)))
            out->copies.append(Copy{});
        // Appending to the list could invalidate this reference, but within one pass nothing is
        // appended after it is taken: the recursive calls pass body as false.
        Copy& copy = out->copies.last();
        // Tables come up among the paragraphs in the same enumeration and are told apart by their
        // service name.
        if (info.is() && info->supportsService(office::ou(QStringLiteral("com.sun.star.text.TextTable")))) {
            Reference<css::text::XTextTable> table(item, css::uno::UNO_QUERY_THROW);
            // The cells are added to the current copy in the order of their names, so a one-row
            // table gives A1, then B1.
            for (const rtl::OUString& name : table->getCellNames())
                readText(Reference<css::text::XText>(table->getCellByName(name), css::uno::UNO_QUERY_THROW), out, false);
            continue;
        }
        // An item that is neither a table nor a text range has no line to give and is skipped.
        Reference<css::text::XTextRange> paragraph(item, css::uno::UNO_QUERY);
        if (!paragraph.is())
            continue;
        copy.lines << office::qs(paragraph->getString());
        Reference<css::container::XEnumerationAccess> portions(item, css::uno::UNO_QUERY);
        if (portions.is())
            copy.pictures += picturesIn(portions);
    }
}

} // namespace detail

// Opens a saved document and reads it copy by copy.
inline ReadBack readCopies(const QString& file)
{
    // Filled by reference from inside the lambda, so after a failure partway it still holds what
    // was read up to then.
    ReadBack out;
    QString error;
    const bool ok = runInOffice(
        [&](const office::OfficeConnection& c) {
            Reference<css::frame::XComponentLoader> loader(c.desktop, css::uno::UNO_QUERY_THROW);
            Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
                office::ou(fileUrl(file)), office::ou(QStringLiteral("_blank")), 0,
                office::props({office::prop("Hidden", css::uno::Any(true))}));
            // A file that cannot be loaded may come back as an empty reference without an
            // exception; throwing here gives that failure a message with the file name.
            if (!doc.is())
                throw css::uno::RuntimeException(office::ou(QStringLiteral("cannot open ") + file));
            detail::readText(Reference<css::text::XTextDocument>(doc, css::uno::UNO_QUERY_THROW)->getText(), &out, true);
            Reference<css::style::XStyleFamiliesSupplier> styles(doc, css::uno::UNO_QUERY_THROW);
            Reference<css::container::XNameAccess> pages(
                styles->getStyleFamilies()->getByName(office::ou(QStringLiteral("PageStyles"))), css::uno::UNO_QUERY_THROW);
            // Goes through the page styles by name rather than asking for "Standard", because
            // after a trip through a file format the header may sit on another style. The texts
            // are joined without a separator.
            for (const rtl::OUString& name : pages->getElementNames()) {
                Reference<css::beans::XPropertySet> page(pages->getByName(name), css::uno::UNO_QUERY_THROW);
                bool on = false;
                page->getPropertyValue(office::ou(QStringLiteral("HeaderIsOn"))) >>= on;
                Reference<css::text::XText> header;
                // The order matters: HeaderText is asked for only when the header is on, and the
                // text is used only if the extraction gave a real object.
                if (on && (page->getPropertyValue(office::ou(QStringLiteral("HeaderText"))) >>= header) && header.is())
                    out.header += office::qs(header->getString());
            }
            Reference<css::text::XTextGraphicObjectsSupplier> graphics(doc, css::uno::UNO_QUERY_THROW);
            // This list covers the whole document, however a picture is anchored, unlike the count
            // per copy, which sees only those standing in a line.
            Reference<css::container::XIndexAccess> objects(graphics->getGraphicObjects(), css::uno::UNO_QUERY_THROW);
            for (sal_Int32 i = 0; i < objects->getCount(); ++i) {
                Reference<css::beans::XPropertySet> object(objects->getByIndex(i), css::uno::UNO_QUERY_THROW);
                Reference<css::graphic::XGraphic> graphic;
                object->getPropertyValue(office::ou(QStringLiteral("Graphic"))) >>= graphic;
                if (graphic.is())
                    ++out.embeddedPictures;
            }
            Reference<css::util::XCloseable>(doc, css::uno::UNO_QUERY_THROW)->close(true);
        },
        &error);
    // EXPECT is used because this function returns a value, which ASSERT does not allow. The
    // caller therefore gets a result even after a failure and should check copies.size() before
    // indexing.
    EXPECT_TRUE(ok) << error.toStdString();
    return out;
}

// A small picture file (a PNG of 4 by 6 pixels).
inline void writePicture(const QString& file)
{
    static const char* const kPng =
        "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAGCAIAAABrW6giAAAAEElEQVR4nGM4IScHRwyUcgDHCxhhZS03gwAAAABJRU5ErkJggg==";
    QFile f(file);
    // The folder has to exist already. On failure only this function is left, so the calling test
    // runs on with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromBase64(kPng));
}

} // namespace recordstest

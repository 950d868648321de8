/*
 * Opens files through the shared office session, either to leave them with the user or to read a
 * sheet and close them. Both functions go the same way: checks that need no office job, each with
 * its own message, then one job for session.run that loads the path as a file URL. Inside the job
 * a failure is thrown as an exception; run turns it into false and a text, which the caller gets
 * through `error`. The texts read are gathered in a local list and handed over once the job has
 * succeeded.
 */
#include "office/OpenDocument.h"

#include "office/Session.h"
#include "office/Uno.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QFileInfo>
#include <QUrl>

namespace office {

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace {

QString urlOf(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

} // namespace

bool openVisibleDocument(const QString& path, QString* error)
{
    Session& session = Session::instance();
    if (!session.installed()) {
        setError(error, QStringLiteral("LibreOffice не установлен"));
        return false;
    }
    if (!session.visible()) {
        setError(error, QStringLiteral("LibreOffice не может показать окно: нет экрана"));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("Нет файла ") + path);
        return false;
    }
    const QString url = urlOf(path);
    QString failure;
    // The job ends without closing the document; dropping the reference leaves the window open for
    // the user.
    const bool ok = session.run(
        [&](const OfficeConnection& conn) {
            Reference<frame::XComponentLoader> loader(conn.desktop, uno::UNO_QUERY_THROW);
            // The file itself, not a new document made from it, in a window of its own.
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(url), ou(QStringLiteral("_blank")), 0,
                props({prop("AsTemplate", uno::Any(false)), prop("Hidden", uno::Any(false)),
                       prop("ReadOnly", uno::Any(false))}));
            // A load can also fail by returning an empty reference without an exception, so that
            // case is turned into one.
            if (!doc.is()) throw uno::RuntimeException(ou(QStringLiteral("Файл не открылся: ") + path));
        },
        session.options().loadTimeoutMs, &failure, nullptr, true);
    if (!ok) setError(error, failure);
    return ok;
}

bool readSheetTexts(const QString& path, const QString& sheet, QVector<QStringList>* rows, QString* error)
{
    Session& session = Session::instance();
    if (!session.installed()) {
        setError(error, QStringLiteral("LibreOffice не установлен"));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("Нет файла ") + path);
        return false;
    }
    const QString url = urlOf(path);
    QVector<QStringList> out;
    QString failure;
    const bool ok = session.run(
        [&](const OfficeConnection& conn) {
            Reference<frame::XComponentLoader> loader(conn.desktop, uno::UNO_QUERY_THROW);
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(url), ou(QStringLiteral("_blank")), 0,
                props({prop("Hidden", uno::Any(true)), prop("ReadOnly", uno::Any(true))}));
            if (!doc.is()) throw uno::RuntimeException(ou(QStringLiteral("Файл не открылся: ") + path));
            // The document is closed whatever the reading does.
            struct Closer
            {
                Reference<lang::XComponent> doc;
                ~Closer()
                {
                    // Runs on the way out of the throws below as well. An exception leaving a
                    // destructor would end the program, so a refused close is swallowed.
                    try {
                        Reference<util::XCloseable> c(doc, uno::UNO_QUERY);
                        if (c.is())
                            c->close(true);
                        else
                            doc->dispose();
                    } catch (...) {
                    }
                }
            } closer{doc};
            // A plain query gives an empty reference for a text document, say, so that the message
            // can name the file.
            Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY);
            if (!book.is())
                throw uno::RuntimeException(ou(QStringLiteral("Файл не является книгой: ") + path));
            Reference<container::XNameAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
            if (!sheets->hasByName(ou(sheet)))
                throw uno::RuntimeException(ou(QStringLiteral("В книге нет листа ") + sheet));
            Reference<sheet::XSpreadsheet> s(sheets->getByName(ou(sheet)), uno::UNO_QUERY_THROW);
            // One cursor seen through three interfaces: `used` moves it and `area` reads where it
            // ended up.
            Reference<sheet::XSheetCellCursor> cursor = s->createCursor();
            Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
            // False moves the cursor to the first used cell alone; true in the next call stretches
            // it from there to the last, so the range covers the whole used area.
            used->gotoStartOfUsedArea(false);
            used->gotoEndOfUsedArea(true);
            Reference<sheet::XCellRangeAddressable> area(cursor, uno::UNO_QUERY_THROW);
            // Zero-based and inclusive: a used area of B3:D5 gives EndRow 4 and EndColumn 3, so
            // five lines of four texts come out, the first two lines and each first text empty.
            const table::CellRangeAddress a = area->getRangeAddress();
            // From the first row and column, so that column letters keep their places.
            for (sal_Int32 r = 0; r <= a.EndRow; ++r) {
                QStringList line;
                for (sal_Int32 c = 0; c <= a.EndColumn; ++c) {
                    Reference<text::XText> cell(s->getCellByPosition(c, r), uno::UNO_QUERY);
                    line << (cell.is() ? qs(cell->getString()) : QString());
                }
                out.append(line);
            }
        },
        session.options().loadTimeoutMs, &failure, nullptr, true);
    if (!ok) {
        setError(error, failure);
        return false;
    }
    // Replaces what the list held, and only after a complete read; on failure it keeps its old
    // contents.
    if (rows) *rows = out;
    return true;
}

} // namespace office

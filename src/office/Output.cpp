/*
 * Carries a document from finding its template to its end, where it is printed, shown, saved or
 * dropped. Work on an open document goes through runForDocument, which first asks documentUsable
 * whether the office that holds the document is still the running one; once that office is gone,
 * the document is marked failed and refused from then on. finishDocument settles the target file
 * before its job, lets the job note store and print errors in locals, and tells the user after the
 * job is over. The last error text and the OfficeState are shared by the whole program.
 */
#include "office/Output.h"

#include "office/Office.h"
#include "office/Uno.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace office {

namespace {
// Holds the latest failure text; a later success does not clear it here, so it tells something
// only after a call that failed.
QString g_lastError;
} // namespace

QString lastError()
{
    return g_lastError;
}

void shutdownOffice()
{
    Session::instance().shutdown();
}

namespace detail {

using namespace css;
using css::uno::Reference;

OfficeState& objects()
{
    // Never destroyed: releasing office objects at exit, after the bridge is gone, would crash.
    static OfficeState* state = new OfficeState;
    return *state;
}

void setLastError(const QString& error)
{
    g_lastError = error;
}

int nextSequence()
{
    static int sequence = 0;
    return ++sequence;
}

namespace {

// With `failed` set, documentUsable turns the document away before it gets here again, so the user
// sees the loss message once for a document.
void markFailed(DocInfo& doc, const QString& error)
{
    doc.failed = true;
    setLastError(error);
    core::ui().message(msg::kLost, msg::kError, core::Icon::Stop);
}

} // namespace

bool documentUsable(DocInfo& doc)
{
    if (!doc.open) {
        setLastError(QStringLiteral("Документ не открыт"));
        return false;
    }
    if (doc.failed)
        return false;
    const Session& session = Session::instance();
    // A running office is not enough: after a restart it no longer holds the document. A document
    // made in generation 1 is lost when the session stands at 2, though alive() is true.
    if (session.alive() && session.generation() == doc.generation)
        return true;
    markFailed(doc, QStringLiteral("LibreOffice, в котором открыт документ, завершился"));
    return false;
}

bool runForDocument(DocInfo& doc, const std::function<void(const OfficeConnection&)>& job, int timeoutMs)
{
    if (!documentUsable(doc))
        return false;
    Session& session = Session::instance();
    QString error;
    const bool ok = session.run(job, timeoutMs > 0 ? timeoutMs : session.options().callTimeoutMs, &error);
    if (ok)
        return true;
    // A job that fails while the office runs on is the caller's error (a bad address, a bad call);
    // the document stays usable.
    if (session.alive() && session.generation() == doc.generation) {
        setLastError(error);
        return false;
    }
    markFailed(doc, error);
    return false;
}

bool findTemplate(const QString& path, QString* file)
{
    *file = findFileIgnoringCase(path);
    if (!file->isEmpty()) return true;
    const QString message = msg::kTemplateMissing1 + QDir::toNativeSeparators(path) + msg::kTemplateMissing2;
    setLastError(message);
    core::ui().message(message, msg::kError, core::Icon::Stop);
    return false;
}

bool officeInstalled(DocKind kind, bool openOffice)
{
    if (Session::instance().installed()) return true;
    setLastError(QStringLiteral("LibreOffice не установлен"));
    reportCreateFailure(kind, openOffice, RunFailure::NotInstalled, QString());
    return false;
}

// Picks one message, the most telling cause first: an office that stopped, then a template that
// made the job fail, then the general one for the kind and suite. A job that failed on a blank
// document has no path and so ends at the general message.
void reportCreateFailure(DocKind kind, bool openOffice, RunFailure failure, const QString& templatePath)
{
    if (failure == RunFailure::Lost || failure == RunFailure::Timeout) {
        core::ui().message(msg::kOfficeStopped, msg::kError, core::Icon::Stop);
        return;
    }
    if (failure == RunFailure::Job && !templatePath.isEmpty()) {
        core::ui().message(msg::kTemplateUnreadable + QDir::toNativeSeparators(templatePath), msg::kError,
                           core::Icon::Stop);
        return;
    }
    if (kind == DocKind::Word) {
        if (openOffice)
            core::ui().message(msg::kWriterMissing, msg::kAttention, core::Icon::Exclamation);
        else
            core::ui().message(msg::kWordNotCreated, msg::kError, core::Icon::Stop);
    } else {
        if (openOffice)
            core::ui().message(msg::kCalcMissing, msg::kCalcMissingTitle, core::Icon::Exclamation);
        else
            core::ui().message(msg::kExcelNotCreated, msg::kError, core::Icon::Stop);
    }
}

namespace {

// A user who closed a shown document leaves the Start Center in its frame; such frames are closed.
void closeEmptyFrames(const OfficeConnection& conn)
{
    Reference<frame::XFramesSupplier> supplier(conn.desktop, uno::UNO_QUERY);
    if (!supplier.is())
        return;
    Reference<container::XIndexAccess> frames(supplier->getFrames(), uno::UNO_QUERY);
    if (!frames.is())
        return;
    // Backwards, because a closed frame leaves the collection and moves the later ones down: going
    // up from 0 to 2, closing frame 1 would put the old frame 2 at 1, already passed.
    for (sal_Int32 i = frames->getCount() - 1; i >= 0; --i) {
        Reference<frame::XFrame> frame(frames->getByIndex(i), uno::UNO_QUERY);
        if (!frame.is())
            continue;
        // The Start Center has a controller without a model; a frame whose controller has a model
        // holds a document and is kept.
        Reference<frame::XController> controller = frame->getController();
        if (controller.is() && controller->getModel().is())
            continue;
        Reference<util::XCloseable> closeable(frame, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
    }
}

struct SaveFormat {
    const char* extension;
    const char* filter;
};

const SaveFormat kWordFormats[] = {{".doc", "MS Word 97"},          {".docx", "MS Word 2007 XML"},
                                   {".odt", "writer8"},             {".rtf", "Rich Text Format"},
                                   {".pdf", "writer_pdf_Export"}};
const SaveFormat kExcelFormats[] = {{".xls", "MS Excel 97"},
                                    {".xlsx", "Calc MS Excel 2007 XML"},
                                    {".ods", "calc8"},
                                    {".pdf", "calc_pdf_Export"}};

// The suite's own document format, unless the file name asks for another known one.
QString filterFor(DocKind kind, bool openOffice, const QString& file)
{
    // Lower case lets "Act.DOCX" match ".docx"; ".doc" does not match it, since the whole ending
    // is compared, so the order of the tables is free. An unknown ending such as ".txt" gets the
    // suite's own format under the name as given.
    const QString lower = file.toLower();
    if (kind == DocKind::Word) {
        for (const SaveFormat& f : kWordFormats)
            if (lower.endsWith(QLatin1String(f.extension)))
                return QString::fromLatin1(f.filter);
        return QString::fromLatin1(openOffice ? "writer8" : "MS Word 97");
    }
    for (const SaveFormat& f : kExcelFormats)
        if (lower.endsWith(QLatin1String(f.extension)))
            return QString::fromLatin1(f.filter);
    return QString::fromLatin1(openOffice ? "calc8" : "MS Excel 97");
}

// Has to agree with filterFor: viewingFile ends its name with this extension, and filterFor reads
// the format back from it, ".ods" giving "calc8".
QString ownExtension(DocKind kind, bool openOffice)
{
    if (kind == DocKind::Word)
        return QString::fromLatin1(openOffice ? ".odt" : ".doc");
    return QString::fromLatin1(openOffice ? ".ods" : ".xls");
}

// The data root's TEMP folder, made when missing; the system's temporary folder without a data root.
QString viewingFile(const DocInfo& doc, DocKind kind)
{
    QString root = core::globals().pcPath;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString dir;
    if (!root.isEmpty()) {
        const QString temp = QDir(root).filePath(QStringLiteral("TEMP"));
        QDir rootDir(root);
        // QDir matches name filters without regard to case unless told otherwise, so an existing
        // "Temp" is used instead of a second folder beside it on a case-sensitive disk.
        const QStringList found = rootDir.entryList({QStringLiteral("TEMP")}, QDir::Dirs | QDir::NoDotAndDotDot);
        dir = found.isEmpty() ? temp : rootDir.filePath(found.first());
        if (!QDir().mkpath(dir))
            dir.clear();
    }
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString base = doc.baseName.isEmpty()
                             ? (kind == DocKind::Word ? QStringLiteral("Документ") : QStringLiteral("Книга"))
                             : doc.baseName;
    // The milliseconds keep two viewings in the same second from sharing a file, which store would
    // overwrite.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    return QDir(dir).filePath(base + QLatin1Char('_') + stamp + ownExtension(kind, doc.openOffice));
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void showWindow(const Reference<lang::XComponent>& component)
{
    Reference<frame::XModel> model(component, uno::UNO_QUERY_THROW);
    Reference<frame::XController> controller = model->getCurrentController();
    if (!controller.is())
        return;
    Reference<awt::XWindow> window = controller->getFrame()->getContainerWindow();
    // The window exists but is hidden, as loadDocument asks for; it is shown first, then maximized
    // and raised where it offers those interfaces.
    window->setVisible(true);
    Reference<awt::XTopWindow2> top2(window, uno::UNO_QUERY);
    if (top2.is())
        top2->setIsMaximized(true);
    Reference<awt::XTopWindow> top(window, uno::UNO_QUERY);
    if (top.is())
        top->toFront();
}

void store(const Reference<lang::XComponent>& component, const QString& path, const QString& filter)
{
    Reference<frame::XStorable> storable(component, uno::UNO_QUERY_THROW);
    // storeToURL writes a copy and leaves the document's own location alone, and unlike storeAsURL
    // it also takes export-only filters such as PDF. Overwrite replaces an existing file without a
    // question.
    storable->storeToURL(ou(fileUrl(path)), props({prop("FilterName", uno::Any(ou(filter))),
                                                   prop("Overwrite", uno::Any(true))}));
}

// The import filters of the templates of each kind; any other filter (plain text, web pages, pictures)
// means that the file is not such a template, whatever its name.
const char* const kWordFilters[] = {"MS Word 97", "MS Word 95", "MS WinWord", "MS Word 2007 XML", "MS Word 2003 XML",
                                    "Office Open XML Text", "writer8", "StarOffice XML (Writer)",
                                    "writer_StarOffice_XML_Writer_Template", "Rich Text Format", "OpenDocument Text Flat XML"};
const char* const kExcelFilters[] = {"MS Excel 97", "MS Excel 95", "MS Excel 5.0", "MS Excel 4.0", "Calc MS Excel 2007",
                                     "Calc Office Open XML", "MS Excel 2003 XML", "calc8", "StarOffice XML (Calc)",
                                     "calc_StarOffice_XML_Calc_Template", "OpenDocument Spreadsheet Flat XML"};

// Two tests, because a plain text file also loads as a text document: the service tells the kind,
// the import filter tells what the file really was. Without a filter name the answer is false,
// since no table entry matches an empty text.
bool isDocumentOfKind(const Reference<lang::XComponent>& doc, DocKind kind)
{
    Reference<lang::XServiceInfo> info(doc, uno::UNO_QUERY);
    const QString service = kind == DocKind::Word ? QStringLiteral("com.sun.star.text.TextDocument")
                                                  : QStringLiteral("com.sun.star.sheet.SpreadsheetDocument");
    if (!info.is() || !info->supportsService(ou(service)))
        return false;
    Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    if (!model.is())
        return false;
    QString filter;
    for (const beans::PropertyValue& p : model->getArgs()) {
        rtl::OUString name;
        if (p.Name == "FilterName" && (p.Value >>= name))
            filter = qs(name);
    }
    // The entries are beginnings of filter names, so "writer8" also covers "writer8_template" and
    // "Calc MS Excel 2007" covers "Calc MS Excel 2007 XML".
    if (kind == DocKind::Word) {
        for (const char* f : kWordFilters)
            if (filter.startsWith(QLatin1String(f)))
                return true;
    } else {
        for (const char* f : kExcelFilters)
            if (filter.startsWith(QLatin1String(f)))
                return true;
    }
    return false;
}

} // namespace

Reference<lang::XComponent> loadDocument(const OfficeConnection& conn, const QString& file, DocKind kind)
{
    if (Session::instance().visible())
        closeEmptyFrames(conn);
    Reference<frame::XComponentLoader> loader(conn.desktop, uno::UNO_QUERY_THROW);
    if (file.isEmpty()) {
        const QString factory = kind == DocKind::Word ? QStringLiteral("private:factory/swriter")
                                                      : QStringLiteral("private:factory/scalc");
        return loader->loadComponentFromURL(ou(factory), ou(QStringLiteral("_blank")), 0,
                                            props({prop("Hidden", uno::Any(true)), prop("ReadOnly", uno::Any(false))}));
    }
    // The office makes a new document of the extension's kind from an empty file.
    if (QFileInfo(file).size() == 0)
        throw uno::RuntimeException(ou(QStringLiteral("Пустой файл шаблона: ") + file));
    // AsTemplate gives an untitled document with the file's contents, not tied to the template's
    // location. It stays hidden while it is filled.
    Reference<lang::XComponent> doc = loader->loadComponentFromURL(
        ou(fileUrl(file)), ou(QStringLiteral("_blank")), 0,
        props({prop("AsTemplate", uno::Any(true)), prop("Hidden", uno::Any(true))}));
    // An empty reference is passed on for the caller to judge. A document of the wrong kind is
    // closed before the throw, or it would stay open in the office, hidden, with no reference left
    // to it.
    if (doc.is() && !isDocumentOfKind(doc, kind)) {
        closeDocument(doc);
        throw uno::RuntimeException(ou(QStringLiteral("Файл не является шаблоном документа: ") + file));
    }
    return doc;
}

void closeDocument(const Reference<lang::XComponent>& doc)
{
    if (!doc.is())
        return;
    Reference<util::XModifiable> modifiable(doc, uno::UNO_QUERY);
    if (modifiable.is())
        modifiable->setModified(false);
    // close(true) hands ownership to whoever objects to the close, who then has to close the
    // document later. dispose is for components without that interface.
    Reference<util::XCloseable> closeable(doc, uno::UNO_QUERY);
    if (closeable.is())
        closeable->close(true);
    else
        doc->dispose();
}

// Ends the document in one job. `mode` may change first: saving without a file name becomes
// Discard. Problems with storing and printing are noted in storeError and printFailed instead of
// thrown, so the document still gets closed and the messages come after the job, outside the
// office thread.
bool finishDocument(DocInfo& doc, const Reference<lang::XComponent>& component, DocKind kind, OutputMode mode,
                    int copies, const QVariant& fileName,
                    const std::function<void(const Reference<lang::XComponent>&)>& prepareView)
{
    Session& session = Session::instance();
    QString target;
    if (mode == OutputMode::Save && isText(fileName) && !fileName.toString().trimmed().isEmpty()) {
        // Surrounding blanks go and backslashes turn into slashes, so " out\a.doc " is read as
        // "out/a.doc" below the working folder.
        target = fileName.toString().trimmed();
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        target = QFileInfo(target).absoluteFilePath();
    } else if (mode == OutputMode::Save) {
        mode = OutputMode::Discard; // no file to save to: the document is dropped
    }
    // A preview with no window to show becomes a file for viewing: `show` is false, the target
    // gets a name from viewingFile, and the job falls through to the store.
    const bool show = mode == OutputMode::Preview && session.visible();
    if (mode == OutputMode::Preview && !show)
        target = viewingFile(doc, kind);

    QString storeError;
    bool printFailed = false;
    const QString printFile = session.options().printToFile;
    const bool ok = runForDocument(
        doc,
        [&](const OfficeConnection&) {
            Reference<util::XModifiable> modifiable(component, uno::UNO_QUERY);
            switch (mode) {
            case OutputMode::Print: {
                if (prepareView)
                    prepareView(component);
                Reference<view::XPrintable> printable(component, uno::UNO_QUERY_THROW);
                // Fewer than one copy counts as one. Wait makes print return only when the job is
                // done, which matters because the document is closed right after.
                auto args = props({prop("CopyCount", uno::Any(static_cast<sal_Int16>(copies < 1 ? 1 : copies))),
                                   prop("Wait", uno::Any(true))});
                if (kind == DocKind::Excel) {
                    // Only the active sheet, as the spreadsheet's own print of one sheet does.
                    args.realloc(args.getLength() + 1);
                    // getLength already counts the new slot: two arguments grow to three and this
                    // one goes to index 2.
                    args.getArray()[args.getLength() - 1] = prop("PrintContent", uno::Any(sal_Int32(1)));
                }
                if (!printFile.isEmpty()) {
                    args.realloc(args.getLength() + 1);
                    args.getArray()[args.getLength() - 1] = prop("FileName", uno::Any(ou(fileUrl(printFile))));
                }
                try {
                    printable->print(args);
                } catch (const lang::IllegalArgumentException&) {
                    printFailed = true;
                }
                closeDocument(component);
                break;
            }
            case OutputMode::Preview:
                if (prepareView)
                    prepareView(component);
                // After prepareView, whose changes would set the mark again. A user who closes the
                // shown document untouched is then not asked to save it.
                if (modifiable.is())
                    modifiable->setModified(false);
                if (show) {
                    // The one way out that leaves the document open: from here on it belongs to
                    // the user.
                    showWindow(component);
                    break;
                }
                [[fallthrough]];
            case OutputMode::Save:
                try {
                    store(component, target, filterFor(kind, doc.openOffice, target));
                } catch (const io::IOException& e) {
                    storeError = qs(e.Message);
                    // After the job an empty storeError means success, so a failure without a
                    // message needs a text.
                    if (storeError.isEmpty())
                        storeError = QStringLiteral("ошибка записи");
                }
                closeDocument(component);
                break;
            case OutputMode::Discard:
                closeDocument(component);
                break;
            }
        },
        session.options().loadTimeoutMs);
    // Cleared whatever the outcome: a second finish is refused by documentUsable as not open.
    doc.open = false;
    if (!ok)
        return false;
    if (!storeError.isEmpty()) {
        setLastError(msg::kSaveFailed + QDir::toNativeSeparators(target) + QStringLiteral(": ") + storeError);
        core::ui().message(msg::kSaveFailed + QDir::toNativeSeparators(target), msg::kError, core::Icon::Stop);
        return false;
    }
    if (printFailed) {
        setLastError(msg::kPrintFailed);
        core::ui().message(msg::kPrintFailed, msg::kError, core::Icon::Stop);
        return false;
    }
    if (mode == OutputMode::Preview && !show)
        core::ui().message(msg::kSavedForViewing + QDir::toNativeSeparators(target), msg::kAttention,
                           core::Icon::Information);
    return true;
}

} // namespace detail
} // namespace office

// The word-processor output functions: a document from a template, placeholders replaced, finished.
#include "office/Office.h"
#include "office/Output.h"
#include "office/Uno.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XReplaceable.hpp>

#include <QDir>
#include <QFileInfo>

namespace office {

using namespace detail;
using namespace css;
using css::uno::Reference;

namespace {

DocInfo g_word;
// The document's plain-text replace descriptor, made on its first replacement; office thread only.
// Never destroyed, like the other office objects.
Reference<util::XReplaceDescriptor>& g_descriptor = *new Reference<util::XReplaceDescriptor>;

Reference<util::XReplaceDescriptor> plainDescriptor(const Reference<util::XReplaceable>& replaceable,
                                                    const QString& find)
{
    Reference<util::XReplaceDescriptor> desc = replaceable->createReplaceDescriptor();
    Reference<beans::XPropertySet> settings(desc, uno::UNO_QUERY_THROW);
    // Placeholders hold "[" and ".", so the search is plain text; letter case tells placeholders apart.
    settings->setPropertyValue(ou(QStringLiteral("SearchRegularExpression")), uno::Any(false));
    settings->setPropertyValue(ou(QStringLiteral("SearchCaseSensitive")), uno::Any(true));
    desc->setSearchString(ou(find));
    return desc;
}

// A replacement with line ends: each found placeholder is overwritten piece by piece, a carriage
// return becoming a paragraph break and a lone line feed a line break, in the found place's formatting.
void replaceWithBreaks(const Reference<util::XReplaceable>& replaceable,
                       const Reference<util::XReplaceDescriptor>& desc, const QString& value)
{
    QStringList parts;
    QList<sal_Int16> breaks;
    QString current;
    for (const QChar ch : value) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            parts << current;
            current.clear();
            breaks << (ch == QLatin1Char('\r') ? text::ControlCharacter::PARAGRAPH_BREAK
                                               : text::ControlCharacter::LINE_BREAK);
        } else {
            current += ch;
        }
    }
    parts << current;
    Reference<container::XIndexAccess> found = replaceable->findAll(Reference<util::XSearchDescriptor>(desc.get()));
    if (!found.is())
        return;
    for (sal_Int32 i = 0, n = found->getCount(); i < n; ++i) {
        Reference<text::XTextRange> range(found->getByIndex(i), uno::UNO_QUERY);
        if (!range.is())
            continue;
        Reference<text::XText> textObject = range->getText();
        Reference<text::XTextCursor> cursor = textObject->createTextCursorByRange(range);
        const Reference<text::XTextRange> at(cursor.get());
        textObject->insertString(at, ou(parts[0]), true);
        cursor->collapseToEnd();
        for (qsizetype p = 1; p < parts.size(); ++p) {
            textObject->insertControlCharacter(at, breaks[p - 1], false);
            if (!parts[p].isEmpty())
                textObject->insertString(at, ou(parts[p]), false);
            cursor->collapseToEnd();
        }
    }
}

void replaceInDocument(const Reference<lang::XComponent>& doc, const QString& find, const QStringList& pieces)
{
    Reference<util::XReplaceable> replaceable(doc, uno::UNO_QUERY_THROW);
    if (!g_descriptor.is())
        g_descriptor = plainDescriptor(replaceable, find);
    else
        g_descriptor->setSearchString(ou(find));
    const Reference<util::XReplaceDescriptor> desc = g_descriptor;
    for (const QString& piece : pieces) {
        if (piece.contains(QLatin1Char('\r')) || piece.contains(QLatin1Char('\n'))) {
            replaceWithBreaks(replaceable, desc, piece);
        } else {
            desc->setReplaceString(ou(piece));
            replaceable->replaceAll(Reference<util::XSearchDescriptor>(desc.get()));
        }
    }
}

void cursorToStart(const Reference<lang::XComponent>& doc)
{
    Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    if (!model.is())
        return;
    Reference<text::XTextViewCursorSupplier> supplier(model->getCurrentController(), uno::UNO_QUERY);
    if (supplier.is())
        supplier->getViewCursor()->gotoStart(false);
}

// A document left behind by a caller that never finished it is closed before the next one opens.
void closeUnfinished()
{
    if (!g_word.open)
        return;
    g_word.open = false;
    Reference<lang::XComponent> doc = objects().oleWord;
    objects().oleWord.clear();
    Session& session = Session::instance();
    if (!doc.is() || !session.alive() || session.generation() != g_word.generation)
        return;
    QString ignored;
    session.run([doc](const OfficeConnection&) { closeDocument(doc); }, session.options().callTimeoutMs, &ignored);
}

} // namespace

DocInfo& detail::wordDocument()
{
    return g_word;
}

bool WordCreate(const QVariant& ltcShablon)
{
    core::Globals& g = core::globals();
    g.pcCodeWord.clear();
    g.pcTextWord.clear();
    const bool openOffice = g.plOpenOffice;
    closeUnfinished();

    const QString path = templatePath(ltcShablon, DocKind::Word, openOffice);
    QString file;
    if (!path.isEmpty()) {
        g.pcToolsPrint = QDir::toNativeSeparators(path);
        if (!findTemplate(path, &file)) return false;
    }

    Session& session = Session::instance();
    if (!officeInstalled(DocKind::Word, openOffice)) return false;
    if (openOffice)
        core::ui().notice(msg::kWriterStarting);

    auto doc = std::make_shared<Reference<lang::XComponent>>();
    QString error;
    const bool ok = session.run(
        [doc, file](const OfficeConnection& conn) {
            g_descriptor.clear();
            *doc = loadDocument(conn, file, DocKind::Word);
            if (!doc->is())
                throw uno::RuntimeException(ou(QStringLiteral("LibreOffice не открыл документ")));
        },
        session.options().loadTimeoutMs, &error);
    if (!ok) {
        setLastError(error);
        reportCreateFailure(DocKind::Word, openOffice, session.alive(), file);
        return false;
    }

    g_word = DocInfo{};
    g_word.open = true;
    g_word.openOffice = openOffice;
    g_word.generation = session.generation();
    g_word.baseName = file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
    objects().oleWord = *doc;
    if (!openOffice) {
        objects().oleWordDocument = *doc;
        core::ui().notice(msg::kMaking);
    }
    return true;
}

bool WordReplace(const QString& ltcFind, const QVariant& ltcReplace)
{
    core::Globals& g = core::globals();
    g.pcCodeWord += QLatin1Char('\r') + ltcFind;
    if (!g.pcTextWord.isEmpty() && !g.pcTextWord.contains(ltcFind, Qt::CaseInsensitive))
        return true;
    if (!g_word.open) {
        setLastError(QStringLiteral("Документ не открыт"));
        return false;
    }
    if (ltcFind.isEmpty())
        return true;
    const QString value = wordValueText(ltcReplace);
    const bool inPieces = isNull(ltcReplace) || isText(ltcReplace) || isDate(ltcReplace);
    const QStringList pieces = inPieces ? wordPieces(value, ltcFind) : QStringList{value};
    const Reference<lang::XComponent> doc = objects().oleWord;
    return runForDocument(g_word, [doc, ltcFind, pieces](const OfficeConnection&) {
        replaceInDocument(doc, ltcFind, pieces);
    });
}

bool WordPrint(const QVariant& lnCountCopy, const QVariant& ltcWidPrint, const QVariant& lcNameFile)
{
    const int copies = copyCount(lnCountCopy);
    const OutputMode mode = outputMode(ltcWidPrint);
    if (!g_word.open) {
        setLastError(QStringLiteral("Документ не открыт"));
        return false;
    }
    const Reference<lang::XComponent> doc = objects().oleWord;
    const bool ok = finishDocument(g_word, doc, DocKind::Word, mode, copies, lcNameFile, cursorToStart);
    objects().oleWord.clear();
    return ok;
}

} // namespace office

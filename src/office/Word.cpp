// The word-processor output functions: a document from a template, placeholders replaced, finished.
#include "office/Office.h"
#include "office/Output.h"
#include "office/Placeholders.h"
#include "office/Uno.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace office {

using namespace detail;
using namespace css;
using css::uno::Reference;

namespace {

DocInfo g_word;
// The replacements asked since the last pass; they go in together, before anything else is done to
// the document.
PendingReplacements g_pending;

// One found place of a placeholder: its range and the replacement it takes.
struct Place {
    Reference<text::XTextRange> range;
    int replacement = 0;
};

// Puts a value in place of a found range: a carriage return becomes a paragraph break and a lone line
// feed a line break, all in the found place's formatting.
void put(const Reference<text::XTextRange>& range, const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))) {
        range->setString(ou(value));
        return;
    }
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

// Whether two found ranges share characters; ranges of different texts never do.
bool overlap(const Reference<text::XTextRange>& a, const Reference<text::XTextRange>& b)
{
    try {
        Reference<text::XTextRangeCompare> compare(a->getText(), uno::UNO_QUERY);
        if (!compare.is())
            return false;
        // a starts before b ends and b starts before a ends
        return compare->compareRegionStarts(a, b->getEnd()) > 0 && compare->compareRegionStarts(b, a->getEnd()) > 0;
    } catch (const lang::IllegalArgumentException&) {
        return false;
    }
}

// The waiting replacements in one pass: every placeholder found by one search (one per run of
// placeholders that may overlap, the earlier run keeping the places it found), then each found
// range replaced once, last first, so that no text put in is searched and no range moves.
void replaceAllInDocument(const Reference<lang::XComponent>& doc, const QList<Replacement>& list)
{
    Reference<util::XSearchable> searchable(doc, uno::UNO_QUERY_THROW);
    QStringList placeholders;
    QHash<QString, int> index;
    for (qsizetype i = 0; i < list.size(); ++i) {
        placeholders << list[i].placeholder;
        index.insert(list[i].placeholder, static_cast<int>(i));
    }
    const QList<QStringList> runs = searchRuns(placeholders);
    Reference<util::XSearchDescriptor> desc = searchable->createSearchDescriptor();
    Reference<beans::XPropertySet> settings(desc, uno::UNO_QUERY_THROW);
    // Placeholders are plain text, quoted in the pattern; letter case tells placeholders apart.
    settings->setPropertyValue(ou(QStringLiteral("SearchRegularExpression")), uno::Any(true));
    settings->setPropertyValue(ou(QStringLiteral("SearchCaseSensitive")), uno::Any(true));

    QList<QList<Place>> found;
    for (const QStringList& run : runs) {
        desc->setSearchString(ou(searchPattern(run)));
        Reference<container::XIndexAccess> all = searchable->findAll(desc);
        QList<Place> places;
        for (sal_Int32 i = 0, n = all.is() ? all->getCount() : 0; i < n; ++i) {
            Place place;
            const uno::Any item = all->getByIndex(i);
            if (!(item >>= place.range))
                place.range.set(item, uno::UNO_QUERY);
            if (!place.range.is())
                continue;
            const auto it = run.size() == 1 ? index.constFind(run.first()) : index.constFind(qs(place.range->getString()));
            if (it == index.constEnd())
                continue;
            place.replacement = *it;
            bool taken = false;
            for (qsizetype r = 0; r < found.size() && !taken; ++r)
                for (const Place& earlier : found[r])
                    if ((taken = overlap(place.range, earlier.range)))
                        break;
            if (!taken)
                places << place;
        }
        found << places;
    }

    // The view and the undo list stay out of it: each change would otherwise update them.
    Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    Reference<document::XUndoManagerSupplier> undoSupplier(doc, uno::UNO_QUERY);
    Reference<document::XUndoManager> undo = undoSupplier.is() ? undoSupplier->getUndoManager() : nullptr;
    if (model.is())
        model->lockControllers();
    if (undo.is())
        undo->lock();
    struct Unlock {
        Reference<frame::XModel> model;
        Reference<document::XUndoManager> undo;
        ~Unlock()
        {
            try {
                if (undo.is())
                    undo->unlock();
                if (model.is())
                    model->unlockControllers();
            } catch (const uno::Exception&) {
            }
        }
    } unlock{model, undo};
    for (qsizetype r = found.size() - 1; r >= 0; --r)
        for (qsizetype i = found[r].size() - 1; i >= 0; --i)
            put(found[r][i].range, list[found[r][i].replacement].value);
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
    g_pending.clear();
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

bool detail::flushWordReplacements()
{
    if (g_pending.empty())
        return !g_word.failed;
    const QList<Replacement> list = g_pending.list();
    g_pending.clear();
    const Reference<lang::XComponent> doc = objects().oleWord;
    // A pass over the whole document, with values of any length: the long deadline.
    return runForDocument(
        g_word, [doc, list](const OfficeConnection&) { replaceAllInDocument(doc, list); },
        Session::instance().options().loadTimeoutMs);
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
    RunFailure failure = RunFailure::None;
    const bool ok = session.run(
        [doc, file](const OfficeConnection& conn) {
            *doc = loadDocument(conn, file, DocKind::Word);
            if (!doc->is())
                throw uno::RuntimeException(ou(QStringLiteral("LibreOffice не открыл документ")));
        },
        session.options().loadTimeoutMs, &error, &failure, true);
    if (!ok) {
        setLastError(error);
        reportCreateFailure(DocKind::Word, openOffice, failure, file);
        return false;
    }

    g_word = DocInfo{};
    g_word.open = true;
    g_word.openOffice = openOffice;
    g_word.generation = session.generation();
    g_word.baseName = file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
    g_word.sequence = nextSequence();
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
    // A document whose office is gone says so now; the others wait for the pass. A long text goes in
    // whole, in one piece: nothing is searched twice.
    if (!documentUsable(g_word))
        return false;
    g_pending.add(ltcFind, wordValueText(ltcReplace));
    return true;
}

bool WordPrint(const QVariant& lnCountCopy, const QVariant& ltcWidPrint, const QVariant& lcNameFile)
{
    const int copies = copyCount(lnCountCopy);
    const OutputMode mode = outputMode(ltcWidPrint);
    if (!g_word.open) {
        setLastError(QStringLiteral("Документ не открыт"));
        return false;
    }
    if (!flushWordReplacements()) {
        // The document is not finished half filled: it is dropped, and the failure said.
        if (!g_word.failed) {
            core::ui().message(msg::kFillFailed, msg::kError, core::Icon::Stop);
            closeUnfinished();
        }
        g_word.open = false;
        objects().oleWord.clear();
        return false;
    }
    const Reference<lang::XComponent> doc = objects().oleWord;
    const bool ok = finishDocument(g_word, doc, DocKind::Word, mode, copies, lcNameFile, cursorToStart);
    objects().oleWord.clear();
    return ok;
}

} // namespace office

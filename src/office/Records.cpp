// A template copy per record in one document, each filled inside its own range, and pictures.
#include "office/Records.h"

#include "office/Output.h"
#include "office/Uno.h"

#include "core/Globals.h"
#include "core/Lookups.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string_view>

namespace office {

using namespace detail;
using namespace css;
using css::uno::Reference;

namespace {

// The copy appended last: the end of the body before it, which no later change moves (the copy is
// put in after a paragraph break behind it). No marker: the copy is the whole document.
struct CopyState {
    int sequence = 0; // the document it belongs to
    Reference<text::XTextRange> marker;
    // The bracketed texts the template holds, read before its first fill: every copy is the same
    // template, so a placeholder it lacks is never searched for.
    int templateSequence = 0;
    QSet<QString> inTemplate;
    // What the last copy's searches found, by run: the copies are the same template, so a search
    // of the next copy that finds as many places finds the same placeholders in the same order,
    // and their texts need not be asked again.
    struct Found {
        sal_Int32 count = 0;
        QStringList texts;
    };
    int foundSequence = 0;
    QHash<QString, Found> found;
};

CopyState& copyState()
{
    // Never destroyed: releasing an office object at exit, after the bridge is gone, would crash.
    static CopyState* state = new CopyState;
    return *state;
}

// The marker of the document being filled; none when it belongs to an earlier document.
Reference<text::XTextRange> currentMarker()
{
    CopyState& state = copyState();
    if (state.sequence != wordDocument().sequence)
        state.marker.clear();
    return state.marker;
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// The place in the body where a range stands: the range itself in the body, else the anchor of the
// table, frame or footnote that holds it, followed outwards; none for headers and footers. `inFlow`
// turns false when the holder is a frame or a note, whose text is kept apart from the body's order.
Reference<text::XTextRange> outwards(const Reference<text::XTextRange>& range, bool* inFlow)
{
    Reference<beans::XPropertySet> props(range, uno::UNO_QUERY);
    if (!props.is())
        return {};
    for (const char* holder : {"TextTable", "TextFrame", "Footnote", "Endnote"}) {
        try {
            Reference<text::XTextContent> content(props->getPropertyValue(rtl::OUString::createFromAscii(holder)),
                                                  uno::UNO_QUERY);
            if (content.is()) {
                if (std::string_view(holder) != "TextTable")
                    *inFlow = false;
                return content->getAnchor();
            }
        } catch (const uno::Exception&) {
        }
    }
    return {};
}

// Whether a found range lies in the current copy: behind the marker in the body. `inFlow` tells
// whether the range is body text (tables included), which a search finds in the body's order.
bool inCopy(const Reference<text::XTextRangeCompare>& body, const Reference<text::XTextRange>& marker,
            Reference<text::XTextRange> range, bool* inFlow)
{
    *inFlow = true;
    for (int depth = 0; depth < 8 && range.is(); ++depth) {
        try {
            return body->compareRegionStarts(marker, range) > 0;
        } catch (const lang::IllegalArgumentException&) {
            range = outwards(range, inFlow); // not in the body itself: where its holder stands
        }
    }
    *inFlow = false;
    return false;
}

// Puts a value in place of a found range: a carriage return becomes a paragraph break and a lone line
// feed a line break, all in the found place's formatting.
void put(const Reference<text::XTextRange>& range, const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))) {
        range->setString(ou(value));
        return;
    }
    Reference<text::XText> textObject = range->getText();
    Reference<text::XTextCursor> cursor = textObject->createTextCursorByRange(range);
    const Reference<text::XTextRange> at(cursor.get());
    QString piece;
    bool first = true;
    const auto flush = [&](bool absorb) {
        textObject->insertString(at, ou(piece), absorb);
        cursor->collapseToEnd();
        piece.clear();
    };
    for (const QChar ch : value) {
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n')) {
            piece += ch;
            continue;
        }
        flush(first);
        first = false;
        textObject->insertControlCharacter(at,
                                           ch == QLatin1Char('\r') ? text::ControlCharacter::PARAGRAPH_BREAK
                                                                   : text::ControlCharacter::LINE_BREAK,
                                           false);
        cursor->collapseToEnd();
    }
    if (!piece.isEmpty() || first)
        flush(first);
}

// Whether two found ranges share characters; ranges of different texts never do.
bool overlap(const Reference<text::XTextRange>& a, const Reference<text::XTextRange>& b)
{
    try {
        Reference<text::XTextRangeCompare> compare(a->getText(), uno::UNO_QUERY);
        if (!compare.is())
            return false;
        return compare->compareRegionStarts(a, b->getEnd()) > 0 && compare->compareRegionStarts(b, a->getEnd()) > 0;
    } catch (const lang::IllegalArgumentException&) {
        return false;
    }
}

// Keeps the view and the undo list out of a run of changes: each change would otherwise update them.
class Quiet {
public:
    explicit Quiet(const Reference<lang::XComponent>& doc)
        : model_(doc, uno::UNO_QUERY)
    {
        Reference<document::XUndoManagerSupplier> supplier(doc, uno::UNO_QUERY);
        undo_ = supplier.is() ? supplier->getUndoManager() : nullptr;
        if (model_.is())
            model_->lockControllers();
        if (undo_.is())
            undo_->lock();
    }
    ~Quiet()
    {
        try {
            if (undo_.is())
                undo_->unlock();
            if (model_.is())
                model_->unlockControllers();
        } catch (const uno::Exception&) {
        }
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    Reference<frame::XModel> model_;
    Reference<document::XUndoManager> undo_;
};

Reference<text::XTextRangeCompare> bodyCompare(const Reference<lang::XComponent>& doc)
{
    Reference<text::XTextDocument> textDoc(doc, uno::UNO_QUERY_THROW);
    return Reference<text::XTextRangeCompare>(textDoc->getText(), uno::UNO_QUERY_THROW);
}

struct Place {
    Reference<text::XTextRange> range;
    int replacement = 0;
};

// Every place of the placeholders in the copy, one search per run of placeholders that cannot
// overlap; a later run loses the places an earlier one has taken.
Reference<util::XSearchDescriptor> searchDescriptor(const Reference<util::XSearchable>& searchable)
{
    Reference<util::XSearchDescriptor> desc = searchable->createSearchDescriptor();
    Reference<beans::XPropertySet> settings(desc, uno::UNO_QUERY_THROW);
    // Placeholders are plain text, quoted in the pattern; letter case tells placeholders apart.
    settings->setPropertyValue(ou(QStringLiteral("SearchRegularExpression")), uno::Any(true));
    settings->setPropertyValue(ou(QStringLiteral("SearchCaseSensitive")), uno::Any(true));
    return desc;
}

// Every bracketed text of the document, wherever it stands.
QSet<QString> bracketedTexts(const Reference<lang::XComponent>& doc)
{
    Reference<util::XSearchable> searchable(doc, uno::UNO_QUERY_THROW);
    Reference<util::XSearchDescriptor> desc = searchDescriptor(searchable);
    desc->setSearchString(ou(QStringLiteral("\\[[^\\[\\]]{0,250}\\]")));
    Reference<container::XIndexAccess> all = searchable->findAll(desc);
    QSet<QString> out;
    for (sal_Int32 i = 0, n = all.is() ? all->getCount() : 0; i < n; ++i) {
        Reference<text::XTextRange> range(all->getByIndex(i), uno::UNO_QUERY);
        if (range.is())
            out.insert(qs(range->getString()));
    }
    return out;
}

QList<QList<Place>> findInCopy(const Reference<lang::XComponent>& doc, const Reference<text::XTextRange>& marker,
                               const QList<Replacement>& list, QHash<QString, CopyState::Found>* memo)
{
    Reference<util::XSearchable> searchable(doc, uno::UNO_QUERY_THROW);
    const Reference<text::XTextRangeCompare> body = bodyCompare(doc);
    QStringList placeholders;
    QHash<QString, int> index;
    for (qsizetype i = 0; i < list.size(); ++i) {
        placeholders << list[i].placeholder;
        index.insert(list[i].placeholder, static_cast<int>(i));
    }
    Reference<util::XSearchDescriptor> desc = searchDescriptor(searchable);

    QList<QList<Place>> found;
    for (const QStringList& run : searchRuns(placeholders)) {
        desc->setSearchString(ou(searchPattern(run)));
        Reference<container::XIndexAccess> all = searchable->findAll(desc);
        QList<Place> places;
        // The search gives the body's places in the body's order, after those of frames, notes and
        // headers: once one body place lies in the copy, so do all after it.
        bool inside = !marker.is();
        const sal_Int32 n = all.is() ? all->getCount() : 0;
        const QString key = run.join(QLatin1Char('\n'));
        const bool remember = memo && marker.is() && run.size() > 1;
        const CopyState::Found* known = nullptr;
        if (remember) {
            const auto it = memo->constFind(key);
            if (it != memo->constEnd() && it->count == n)
                known = &*it;
        }
        QStringList texts;
        bool clean = true;
        for (sal_Int32 i = 0; i < n; ++i) {
            Place place;
            const uno::Any item = all->getByIndex(i);
            if (!(item >>= place.range))
                place.range.set(item, uno::UNO_QUERY);
            if (!place.range.is())
                continue;
            if (!inside) {
                bool inFlow = false;
                if (!inCopy(body, marker, place.range, &inFlow)) {
                    clean = false;
                    continue;
                }
                inside = inFlow;
            }
            const QString text = run.size() == 1 ? run.first()
                                 : known         ? known->texts.value(i)
                                                 : qs(place.range->getString());
            texts << text;
            const auto it = index.constFind(text);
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
        if (remember) {
            if (clean && texts.size() == n)
                memo->insert(key, CopyState::Found{n, texts});
            else
                memo->remove(key);
        }
        found << places;
    }
    return found;
}

void fillCopy(const Reference<lang::XComponent>& doc, const Reference<text::XTextRange>& marker,
              const QList<Replacement>& list, QHash<QString, CopyState::Found>* memo = nullptr)
{
    const QList<QList<Place>> found = findInCopy(doc, marker, list, memo);
    Quiet quiet(doc);
    // Last first, so that no range found moves before it is replaced.
    for (qsizetype r = found.size() - 1; r >= 0; --r)
        for (qsizetype i = found[r].size() - 1; i >= 0; --i)
            put(found[r][i].range, list[found[r][i].replacement].value);
}

// Sets a paragraph to begin on a new page; a place that is no paragraph (a table's first cell) is
// left as it is.
void breakBefore(const Reference<text::XTextRange>& at)
{
    try {
        Reference<beans::XPropertySet> props(at, uno::UNO_QUERY_THROW);
        props->setPropertyValue(ou(QStringLiteral("BreakType")), uno::Any(style::BreakType_PAGE_BEFORE));
    } catch (const uno::Exception&) {
    }
}

// A picture's size in 1/100 mm: its own, from its resolution (96 dots per inch when it has none),
// made smaller to fit a page's text area.
awt::Size pictureSize(const Reference<graphic::XGraphicProvider>& provider, const QString& url)
{
    awt::Size size(0, 0);
    Reference<beans::XPropertySet> info =
        provider->queryGraphicDescriptor(props({prop("URL", uno::Any(ou(url)))}));
    if (info.is()) {
        try {
            info->getPropertyValue(ou(QStringLiteral("Size100thMM"))) >>= size;
        } catch (const uno::Exception&) {
        }
        if (size.Width <= 0 || size.Height <= 0) {
            awt::Size pixels(0, 0);
            try {
                info->getPropertyValue(ou(QStringLiteral("SizePixel"))) >>= pixels;
            } catch (const uno::Exception&) {
            }
            size = awt::Size(pixels.Width * 2540 / 96, pixels.Height * 2540 / 96);
        }
    }
    if (size.Width <= 0 || size.Height <= 0)
        size = awt::Size(3000, 4000);
    constexpr double kMaxWidth = 17000, kMaxHeight = 24000;
    const double scale = std::min({1.0, kMaxWidth / size.Width, kMaxHeight / size.Height});
    return awt::Size(static_cast<sal_Int32>(size.Width * scale), static_cast<sal_Int32>(size.Height * scale));
}

// The template's bracketed texts for the document being filled, read now when they are not yet
// known (before the first fill changes anything); call on the office thread.
const QSet<QString>& templateTexts(const Reference<lang::XComponent>& doc, int sequence, QSet<QString>* fresh,
                                   bool* read)
{
    CopyState& state = copyState();
    if (state.templateSequence == sequence) {
        *read = false;
        return state.inTemplate;
    }
    *fresh = bracketedTexts(doc);
    *read = true;
    return *fresh;
}

void keepTemplateTexts(int sequence, bool read, QSet<QString>* fresh)
{
    if (!read)
        return;
    copyState().templateSequence = sequence;
    copyState().inTemplate = std::move(*fresh);
}

// The replacements whose placeholder the template holds.
QList<Replacement> presentIn(const QList<Replacement>& list, const QSet<QString>& texts)
{
    QList<Replacement> out;
    for (const Replacement& r : list)
        if (texts.contains(r.placeholder))
            out << r;
    return out;
}

bool wordOpen()
{
    if (wordDocument().open)
        return true;
    setLastError(QStringLiteral("Документ не открыт"));
    return false;
}

} // namespace

bool WordFillCopy(const PendingReplacements& values)
{
    if (!wordOpen() || !flushWordReplacements())
        return false;
    if (values.empty())
        return true;
    const Reference<lang::XComponent> doc = objects().oleWord;
    const Reference<text::XTextRange> marker = currentMarker();
    const QList<Replacement> list = values.list();
    const int sequence = wordDocument().sequence;
    QSet<QString> fresh;
    bool read = false;
    CopyState& state = copyState();
    if (state.foundSequence != sequence) {
        state.found.clear();
        state.foundSequence = sequence;
    }
    const bool ok = runForDocument(
        wordDocument(),
        [&](const OfficeConnection&) {
            const QList<Replacement> present = presentIn(list, templateTexts(doc, sequence, &fresh, &read));
            if (!present.isEmpty())
                fillCopy(doc, marker, present, &state.found);
        },
        Session::instance().options().loadTimeoutMs);
    if (ok)
        keepTemplateTexts(sequence, read, &fresh);
    return ok;
}

bool WordAppendCopy(const QString& templateFile)
{
    if (!wordOpen() || !flushWordReplacements())
        return false;
    QString file = templateFile;
    if (file.isEmpty())
        file = findFileIgnoringCase(QDir::fromNativeSeparators(core::globals().pcToolsPrint));
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        setLastError(QStringLiteral("Нет файла шаблона для новой копии: ") + QDir::toNativeSeparators(file));
        return false;
    }
    const Reference<lang::XComponent> doc = objects().oleWord;
    const QString url = fileUrl(file);
    Reference<text::XTextRange> marker;
    const int sequence = wordDocument().sequence;
    QSet<QString> fresh;
    bool read = false;
    const bool ok = runForDocument(
        wordDocument(),
        [&](const OfficeConnection&) {
            templateTexts(doc, sequence, &fresh, &read);
            Reference<text::XTextDocument> textDoc(doc, uno::UNO_QUERY_THROW);
            Reference<text::XText> body = textDoc->getText();
            Quiet quiet(doc);
            Reference<text::XTextCursor> end = body->createTextCursor();
            end->gotoEnd(false);
            body->insertControlCharacter(Reference<text::XTextRange>(end.get()),
                                         text::ControlCharacter::PARAGRAPH_BREAK, false);
            // The marker stands at the end of what came before, one step left of the new paragraph,
            // where nothing put into the new paragraph can move it.
            Reference<text::XTextCursor> before = body->createTextCursor();
            before->gotoEnd(false);
            before->goLeft(1, false);
            Reference<text::XTextCursor> at = body->createTextCursor();
            at->gotoEnd(false);
            breakBefore(Reference<text::XTextRange>(at.get()));
            Reference<document::XDocumentInsertable> insertable(at, uno::UNO_QUERY_THROW);
            insertable->insertDocumentFromURL(ou(url), {});
            // The copy's first paragraph may bring its own break setting: the new page holds.
            Reference<text::XTextCursor> first = body->createTextCursorByRange(Reference<text::XTextRange>(before.get()));
            if (first->goRight(1, false))
                breakBefore(Reference<text::XTextRange>(first.get()));
            marker.set(before.get());
        },
        Session::instance().options().loadTimeoutMs);
    if (!ok)
        return false;
    keepTemplateTexts(sequence, read, &fresh);
    copyState().sequence = wordDocument().sequence;
    copyState().marker = marker;
    return true;
}

bool WordPicture(const QString& placeholder, const QString& pictureFile)
{
    if (!wordOpen() || !flushWordReplacements())
        return false;
    if (placeholder.isEmpty())
        return true;
    QString file;
    if (!pictureFile.trimmed().isEmpty()) {
        const QString resolved = core::resolveCase(pictureFile.trimmed());
        if (QFileInfo(resolved).isFile())
            file = QFileInfo(resolved).absoluteFilePath();
    }
    const Reference<lang::XComponent> doc = objects().oleWord;
    const Reference<text::XTextRange> marker = currentMarker();
    const QList<Replacement> asked{{placeholder, QString()}};
    const int sequence = wordDocument().sequence;
    QSet<QString> fresh;
    bool read = false;
    const bool ok = runForDocument(
        wordDocument(),
        [&](const OfficeConnection& conn) {
            const QList<Replacement> list = presentIn(asked, templateTexts(doc, sequence, &fresh, &read));
            if (list.isEmpty())
                return;
            Reference<graphic::XGraphic> picture;
            awt::Size size;
            if (!file.isEmpty()) {
                Reference<graphic::XGraphicProvider> provider = graphic::GraphicProvider::create(conn.context);
                const QString url = fileUrl(file);
                try {
                    picture = provider->queryGraphic(props({prop("URL", uno::Any(ou(url)))}));
                    if (picture.is())
                        size = pictureSize(provider, url);
                } catch (const uno::Exception&) {
                    picture.clear(); // not a picture the office reads: the placeholder goes
                }
            }
            if (!picture.is()) {
                fillCopy(doc, marker, list);
                return;
            }
            const QList<QList<Place>> found = findInCopy(doc, marker, list, nullptr);
            Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
            Quiet quiet(doc);
            for (const QList<Place>& run : found)
                for (qsizetype i = run.size() - 1; i >= 0; --i) {
                    Reference<text::XTextContent> shape(
                        factory->createInstance(ou(QStringLiteral("com.sun.star.text.TextGraphicObject"))),
                        uno::UNO_QUERY_THROW);
                    Reference<beans::XPropertySet> shapeProps(shape, uno::UNO_QUERY_THROW);
                    shapeProps->setPropertyValue(ou(QStringLiteral("AnchorType")),
                                                 uno::Any(text::TextContentAnchorType_AS_CHARACTER));
                    shapeProps->setPropertyValue(ou(QStringLiteral("Graphic")), uno::Any(picture));
                    shapeProps->setPropertyValue(ou(QStringLiteral("Width")), uno::Any(size.Width));
                    shapeProps->setPropertyValue(ou(QStringLiteral("Height")), uno::Any(size.Height));
                    const Reference<text::XTextRange>& range = run[i].range;
                    range->getText()->insertTextContent(range, shape, true);
                }
        },
        Session::instance().options().loadTimeoutMs);
    if (ok)
        keepTemplateTexts(sequence, read, &fresh);
    return ok;
}

} // namespace office

// The replacements of a document go in together: each placeholder's places are found once and
// replaced once, and the text put in is never searched again, whatever it holds.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/OfficeState.h"
#include "office/Placeholders.h"
#include "office/Session.h"
#include "office/Uno.h"

#include "core/Globals.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

using namespace officetest;
using namespace com::sun::star;
using com::sun::star::uno::Reference;
using office::ou;
using office::prop;
using office::props;
using office::qs;

namespace {

// The path is made absolute first, since a relative one would give a URL the office can't resolve
// to the same file. Full encoding turns the Cyrillic letters of the test file names into percent
// escapes, so the URL holds ASCII only.
QString url(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// A text of the given length made of numbered pieces, with the placeholders put in at some of them,
// so that a piece lost, doubled or moved shows.
QString longValue(int length, const QStringList& inside)
{
    // The numbers make each piece unique, so a mismatch shows which part was lost or repeated. A
    // placeholder follows pieces 5, 102, 199 and so on, chosen by the piece number modulo the list
    // size: with three entries, piece 5 takes entry 2, piece 102 entry 0 and piece 199 entry 1.
    // The list must not be empty, or the modulo divides by zero.
    QString s;
    for (int i = 0; s.size() < length; ++i) {
        s += QStringLiteral("<%1>").arg(i);
        if (i % 97 == 5) s += inside[i % inside.size()];
    }
    // The loop runs past the wanted length by part of a piece, so the cut gives exactly that
    // length and may leave the last piece broken off.
    return s.left(length);
}

// A word-processor template with placeholders in every kind of place: paragraphs, split over two
// formats, a table cell, the page header and footer, and a text frame.
void makeTemplate(const QString& file, const QString& filter)
{
    QString error;
    // A failed ASSERT returns from this helper only. The calling test carries on and stops at its
    // own ASSERT when it tries to create a document from the template.
    ASSERT_TRUE(office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            // A new empty Writer document is opened hidden, so the template is built without a
            // window and needs no ready-made file in the test data.
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(QStringLiteral("private:factory/swriter")), ou(QStringLiteral("_blank")), 0,
                props({prop("Hidden", uno::Any(true))}));
            Reference<text::XText> body =
                Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
            Reference<text::XTextCursor> cursorObject = body->createTextCursor();
            // The cursor object is used through two interfaces: as a range it says where text goes
            // in, and as a property set it carries the character format for what is inserted next.
            // Both refer to the same cursor, so a weight set through one applies to text inserted
            // through the other.
            Reference<text::XTextRange> cursor(cursorObject.get());
            Reference<beans::XPropertySet> chars(cursorObject, uno::UNO_QUERY_THROW);
            // The last argument, false, means that the range is not replaced by what is inserted.
            // The cursor moves on behind each insertion, so successive calls append paragraphs in
            // the order they are written here.
            auto line = [&](const QString& s) {
                body->insertString(cursor, ou(s), false);
                body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
            };
            line(QStringLiteral("Сам: [А]"));
            // Two placeholders with nothing between them: replacing the first must not disturb the
            // place found for the second.
            line(QStringLiteral("Рядом: [А][Б]!"));
            // The lower-case twin has to survive, which shows that the search heeds case.
            line(QStringLiteral("Регистр: [а] [А]"));
            body->insertString(cursor, ou(QStringLiteral("Разбит: ")), false);
            // The weight changes between the letter and the closing bracket, so the placeholder
            // lies across two text portions. A search that looked at one portion at a time would
            // not find it.
            chars->setPropertyValue(ou(QStringLiteral("CharWeight")), uno::Any(awt::FontWeight::BOLD));
            body->insertString(cursor, ou(QStringLiteral("[В")), false);
            chars->setPropertyValue(ou(QStringLiteral("CharWeight")), uno::Any(awt::FontWeight::NORMAL));
            body->insertString(cursor, ou(QStringLiteral("] конец")), false);
            body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
            line(QStringLiteral("Строки: [Г]"));
            // One placeholder is the beginning of the other here, so the result depends on which
            // of them is replaced first. The Word test fills this line in both orders.
            line(QStringLiteral("Дата рождения и Дата"));

            Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
            Reference<text::XTextTable> table(
                factory->createInstance(ou(QStringLiteral("com.sun.star.text.TextTable"))),
                uno::UNO_QUERY_THROW);
            // The size is given before the table goes into the text, and the cells are filled
            // after that, when they can be reached by name.
            table->initialize(1, 2);
            body->insertTextContent(cursor, Reference<text::XTextContent>(table.get()), false);
            Reference<text::XText>(table->getCellByName(ou(QStringLiteral("A1"))), uno::UNO_QUERY_THROW)
                ->setString(ou(QStringLiteral("Ячейка")));
            Reference<text::XText>(table->getCellByName(ou(QStringLiteral("B1"))), uno::UNO_QUERY_THROW)
                ->setString(ou(QStringLiteral("[Б]")));

            Reference<text::XTextFrame> frame(
                factory->createInstance(ou(QStringLiteral("com.sun.star.text.TextFrame"))),
                uno::UNO_QUERY_THROW);
            // The frame is anchored at the end of the body, not at the cursor, and gets its text
            // once it belongs to the document.
            body->insertTextContent(body->getEnd(), Reference<text::XTextContent>(frame.get()), false);
            frame->getText()->setString(ou(QStringLiteral("Рамка [А]")));

            Reference<style::XStyleFamiliesSupplier> styles(doc, uno::UNO_QUERY_THROW);
            Reference<container::XNameAccess> pages(
                styles->getStyleFamilies()->getByName(ou(QStringLiteral("PageStyles"))),
                uno::UNO_QUERY_THROW);
            Reference<beans::XPropertySet> page(pages->getByName(ou(QStringLiteral("Standard"))),
                                                uno::UNO_QUERY_THROW);
            // Header and footer are switched on before their texts are asked for. While one is
            // off, its text property yields no text object and the throwing query below would
            // fail.
            page->setPropertyValue(ou(QStringLiteral("HeaderIsOn")), uno::Any(true));
            page->setPropertyValue(ou(QStringLiteral("FooterIsOn")), uno::Any(true));
            Reference<text::XText>(page->getPropertyValue(ou(QStringLiteral("HeaderText"))),
                                   uno::UNO_QUERY_THROW)
                ->setString(ou(QStringLiteral("Дело [А]")));
            Reference<text::XText>(page->getPropertyValue(ou(QStringLiteral("FooterText"))),
                                   uno::UNO_QUERY_THROW)
                ->setString(ou(QStringLiteral("Подвал [Б]")));
            // storeToURL writes a copy through the given filter and leaves the open document as it
            // was, so the same steps serve the binary, the Office Open XML and the OpenDocument
            // template.
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(ou(url(file)), props({prop("FilterName", uno::Any(ou(filter)))}));
            // With true, a party that objects to the closing takes over the duty to close the
            // document later.
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        60000, &error))
        << error.toStdString();
}

// The shapes of a text document. Writer has only the one draw page, whose interface is deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Reference<container::XIndexAccess> shapesOf(const Reference<lang::XComponent>& doc)
{
    return Reference<container::XIndexAccess>(
        Reference<drawing::XDrawPageSupplier>(doc, uno::UNO_QUERY_THROW)->getDrawPage(),
        uno::UNO_QUERY_THROW);
}
#pragma GCC diagnostic pop

// What the Word test compares. The header and footer strings join the texts of all page styles
// that have them switched on, so an unexpected second header would lengthen the string and fail
// the exact comparison.
struct LiveText
{
    QStringList paragraphs; // body paragraphs and table cells
    QString header, footer;
    QStringList frames; // text frames and text boxes
};

// The texts of the document being filled, read after its replacements have gone in.
LiveText liveText()
{
    LiveText out;
    // An ASSERT can't be used in a function that returns a value, so a failure here is only
    // recorded and the caller gets whatever had been collected by then. The comparisons that
    // follow may then fail as well.
    EXPECT_TRUE(office::call([&](office::OfficeState& o) {
        Reference<text::XTextDocument> td(o.oleWord, uno::UNO_QUERY_THROW);
        // Enumerating the body gives its paragraphs and tables in document order. A table has no
        // single string of its own, so it is taken apart cell by cell, and its cells join the same
        // list as the paragraphs.
        Reference<container::XEnumeration> items =
            Reference<container::XEnumerationAccess>(td->getText(), uno::UNO_QUERY_THROW)
                ->createEnumeration();
        while (items->hasMoreElements()) {
            Reference<uno::XInterface> item(items->nextElement(), uno::UNO_QUERY);
            if (Reference<text::XTextTable> table(item, uno::UNO_QUERY); table.is()) {
                for (const rtl::OUString& name : table->getCellNames())
                    out.paragraphs << qs(
                        Reference<text::XText>(table->getCellByName(name), uno::UNO_QUERY_THROW)
                            ->getString());
            } else if (Reference<text::XTextRange> paragraph(item, uno::UNO_QUERY); paragraph.is()) {
                out.paragraphs << qs(paragraph->getString());
            }
        }
        Reference<style::XStyleFamiliesSupplier> styles(o.oleWord, uno::UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(
            styles->getStyleFamilies()->getByName(ou(QStringLiteral("PageStyles"))), uno::UNO_QUERY_THROW);
        for (const rtl::OUString& name : pages->getElementNames()) {
            Reference<beans::XPropertySet> page(pages->getByName(name), uno::UNO_QUERY_THROW);
            // Each tuple pairs the switch and the text property with the member that receives the
            // text, so one loop body serves both header and footer.
            for (const auto& [on, text, into] : {std::tuple{"HeaderIsOn", "HeaderText", &out.header},
                                                 std::tuple{"FooterIsOn", "FooterText", &out.footer}}) {
                bool isOn = false;
                page->getPropertyValue(ou(QString::fromLatin1(on))) >>= isOn;
                // The plain query is meant here, unlike the throwing ones around it: a page style
                // whose header is off has no text to give, and that is an ordinary case to pass
                // over.
                Reference<text::XText> t(page->getPropertyValue(ou(QString::fromLatin1(text))),
                                         uno::UNO_QUERY);
                if (isOn && t.is()) *into += qs(t->getString());
            }
        }
        // A frame comes back as a text box shape from the Office Open XML formats: the shapes of the
        // page are read, which take in the frames as well.
        const Reference<container::XIndexAccess> shapes = shapesOf(o.oleWord);
        // Shapes without a text interface, such as pictures, are passed over. The list may
        // therefore hold more than the template's one frame, and the test asks only whether the
        // expected text is among them.
        for (sal_Int32 i = 0; i < shapes->getCount(); ++i)
            if (Reference<text::XText> t(shapes->getByIndex(i), uno::UNO_QUERY); t.is())
                out.frames << qs(t->getString());
    })) << office::lastError().toStdString();
    return out;
}

} // namespace

// Checks the text rules without an office: which placeholders can compete for the same characters,
// how they are split into runs, how a run becomes one search pattern, and what a single pass makes
// of a plain string.
TEST(Placeholders, OverlapRunsPatternAndReplacementInOrder)
{
    using office::Replacement;
    // Two placeholders overlap when one contains the other or when the end of one is the start of
    // the other: "ab" and "bc" share the b of "abc". "[Номер]" and "[Номер дела]" begin alike but
    // part at the bracket, so no place in a text can match both.
    const struct
    {
        const char* a;
        const char* b;
        bool overlap;
    } pairs[] = {{"[А]", "[Б]", false}, {"[А]", "[А]]", true}, {"Дата", "Дата рождения", true},
                 {"ab", "bc", true},    {"[x", "x]", true},    {"[Номер]", "[Номер дела]", false}};
    // Each pair is asked both ways round, since overlapping must not depend on the order of the
    // arguments.
    for (const auto& p : pairs) {
        EXPECT_EQ(office::placeholdersOverlap(QString::fromUtf8(p.a), QString::fromUtf8(p.b)), p.overlap)
            << p.a << " " << p.b;
        EXPECT_EQ(office::placeholdersOverlap(QString::fromUtf8(p.b), QString::fromUtf8(p.a)), p.overlap)
            << p.b << " " << p.a;
    }
    // Placeholders that don't overlap can be searched for together. "Дата рождения" contains
    // "Дата" from the first run, so it opens a second one. "[В]" then joins that second run
    // although it would fit the first, because the order of the replacements is kept.
    const QList<QStringList> runs =
        office::searchRuns({QStringLiteral("[А]"), QStringLiteral("Дата"), QStringLiteral("[Б]"),
                            QStringLiteral("Дата рождения"), QStringLiteral("[В]")});
    EXPECT_EQ(runs,
              (QList<QStringList>{{QStringLiteral("[А]"), QStringLiteral("Дата"), QStringLiteral("[Б]")},
                                  {QStringLiteral("Дата рождения"), QStringLiteral("[В]")}}));
    // The alternatives are joined by a bar and every special character is escaped. Without that,
    // "[ФИО.РП]" would be read as a set of single letters and the bar inside the second
    // placeholder would split it in two.
    EXPECT_EQ(office::searchPattern({QStringLiteral("[ФИО.РП]"), QStringLiteral("$(a|b)*+?{1}^\\")}),
              QStringLiteral("\\[ФИО\\.РП\\]|\\$\\(a\\|b\\)\\*\\+\\?\\{1\\}\\^\\\\"));

    // In "[А][Б] [А]" the "[Б]" put in for "[А]" stays, while the one that stood there from the
    // start becomes "б"; replacing in turn would give "бб б". The two date cases differ only in
    // order: with "Дата" first, nothing is left for "Дата рождения" to match.
    const struct
    {
        const char* text;
        QList<Replacement> list;
        const char* expected;
    } texts[] = {
        {"Отчет за [период]",
         {{QStringLiteral("[период]"), QStringLiteral("[период] и [период]")}},
         "Отчет за [период] и [период]"},
        {"[А][Б] [А]",
         {{QStringLiteral("[А]"), QStringLiteral("[Б]")}, {QStringLiteral("[Б]"), QStringLiteral("б")}},
         "[Б]б [Б]"},
        {"Дата рождения и Дата",
         {{QStringLiteral("Дата"), QStringLiteral("X")},
          {QStringLiteral("Дата рождения"), QStringLiteral("Y")}},
         "X рождения и X"},
        {"Дата рождения и Дата",
         {{QStringLiteral("Дата рождения"), QStringLiteral("Y")},
          {QStringLiteral("Дата"), QStringLiteral("X")}},
         "Y и X"},
        {"[а] [А]", {{QStringLiteral("[А]"), QStringLiteral("1")}}, "[а] 1"},
        {"без меток", {{QStringLiteral("[А]"), QStringLiteral("1")}}, "без меток"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(office::replaceAllOnce(QString::fromUtf8(t.text), t.list), QString::fromUtf8(t.expected))
            << t.text;

    // The first value given for a placeholder is the one that counts, and an empty placeholder is
    // not taken in at all, so four calls leave two entries in the order of their first adding.
    office::PendingReplacements pending;
    pending.add(QStringLiteral("[А]"), QStringLiteral("первое"));
    pending.add(QStringLiteral("[Б]"), QStringLiteral("б"));
    pending.add(QStringLiteral("[А]"), QStringLiteral("второе"));
    pending.add(QString(), QStringLiteral("пусто"));
    EXPECT_EQ(pending.list(), (QList<Replacement>{{QStringLiteral("[А]"), QStringLiteral("первое")},
                                                  {QStringLiteral("[Б]"), QStringLiteral("б")}}));
}

// Fills the same template in three file formats and in two orders of the overlapping date
// placeholders, compares the open document with the expected texts, then saves it and reads the
// file back.
TEST(OnePassReplace, WordValuesHoldingPlaceholdersLandOnceAndInOrder)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    // The flag goes into plOpenOffice before each document is created, so the two Microsoft
    // formats run with it off and the OpenDocument one with it on.
    const struct
    {
        const char* file;
        const char* filter;
        bool openOffice;
    } formats[] = {{"Метки.dot", "MS Word 97 Vorlage", false},
                   {"Метки.dotx", "MS Word 2007 XML Template", false},
                   {"Метки.ott", "writer8_template", true}};
    // The value holds its own placeholder, so a second search over the finished text would show at
    // once as "до до [А] после после".
    const QString shortValue = QStringLiteral("до [А] после");
    // Long enough to hold all three placeholders several times over, including its own.
    const QString longB =
        longValue(4000, {QStringLiteral("[Б]"), QStringLiteral("[А]"), QStringLiteral("[В]")});
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        makeTemplate(root.templates(QString::fromUtf8(f.file)), QString::fromUtf8(f.filter));
        g.plOpenOffice = f.openOffice;
        // The template is written once for each format, and both passes start a fresh document
        // from it, so the second pass finds all the placeholders in place again.
        for (const bool earlyDateFirst : {true, false}) {
            ASSERT_TRUE(office::WordCreate(QString::fromUtf8(f.file)));
            // Started after the document has been created, so the limit below covers the
            // replacements and the reading back, but not the loading.
            QElapsedTimer timer;
            timer.start();
            EXPECT_TRUE(office::WordReplace(QStringLiteral("[А]"), shortValue));
            EXPECT_TRUE(office::WordReplace(QStringLiteral("[Б]"), longB));
            // The value wraps its own placeholder in another pair of brackets; a repeated search
            // would nest the brackets deeper each time.
            EXPECT_TRUE(office::WordReplace(QStringLiteral("[В]"), QStringLiteral("[[В]] [Б]")));
            // The line break splits the paragraph: "Строки: один [Г]" and "два [А]" are expected
            // below as two separate paragraphs.
            EXPECT_TRUE(office::WordReplace(QStringLiteral("[Г]"), QStringLiteral("один [Г]\r\nдва [А]")));
            EXPECT_TRUE(
                office::WordReplace(QStringLiteral("[А]"), QStringLiteral("второй раз"))); // already done
            if (earlyDateFirst) {
                EXPECT_TRUE(office::WordReplace(QStringLiteral("Дата"), QStringLiteral("X")));
                EXPECT_TRUE(office::WordReplace(QStringLiteral("Дата рождения"), QStringLiteral("Y")));
            } else {
                EXPECT_TRUE(office::WordReplace(QStringLiteral("Дата рождения"), QStringLiteral("Y")));
                EXPECT_TRUE(office::WordReplace(QStringLiteral("Дата"), QStringLiteral("X")));
            }
            // Reading is part of the timed stretch, because it waits for the replacements to be in
            // the document.
            const LiveText live = liveText();
            EXPECT_LT(timer.elapsed(), 15000);
            // Each entry has to equal a whole paragraph or cell, so text that is doubled or cut
            // short is not accepted as a partial match. The place of a paragraph among the others
            // is not compared.
            const QStringList expected{QStringLiteral("Сам: до [А] после"),
                                       QStringLiteral("Рядом: до [А] после") + longB + QStringLiteral("!"),
                                       QStringLiteral("Регистр: [а] до [А] после"),
                                       QStringLiteral("Разбит: [[В]] [Б] конец"),
                                       QStringLiteral("Строки: один [Г]"),
                                       QStringLiteral("два [А]"),
                                       earlyDateFirst ? QStringLiteral("X рождения и X")
                                                      : QStringLiteral("Y и X"),
                                       QStringLiteral("Ячейка"),
                                       longB};
            for (const QString& p : expected)
                EXPECT_TRUE(live.paragraphs.contains(p))
                    << p.left(80).toStdString() << " in\n"
                    << live.paragraphs.join(QLatin1Char('\n')).left(3000).toStdString();
            EXPECT_EQ(live.header, QStringLiteral("Дело до [А] после"));
            EXPECT_EQ(live.footer, QStringLiteral("Подвал ") + longB);
            EXPECT_TRUE(live.frames.contains(QStringLiteral("Рамка до [А] после")))
                << live.frames.join(QLatin1Char('|')).toStdString();

            // The result is saved as an OpenDocument text whatever the template's format was, so
            // one reader serves all three. The paragraph with two adjoining placeholders and the
            // long value is the one checked again in the file.
            const QString out = root.path(QStringLiteral("метки.odt"));
            ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out))
                << office::lastError().toStdString();
            const WriterText saved = readWriter(out);
            EXPECT_TRUE(saved.paragraphs.contains(QStringLiteral("Рядом: до [А] после") + longB +
                                                  QStringLiteral("!")));
        }
    }
    // Looked at after all formats and both orders, so a message raised to the user in any of the
    // passes fails the test.
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
}

// Fills a workbook under both settings of the suite flag and checks the shown text and the content
// type of each cell, so that a replacement can't quietly turn text into a number or a formula into
// text.
TEST(OnePassReplace, SpreadsheetValuesHoldingPlaceholdersKeepTheirCellsKinds)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.xlt")),
                     QStringLiteral("MS Excel 97 Vorlage/Template"));
    // With two entries, piece 5 is followed by "[отчет]", the value's own placeholder, and piece
    // 102 by "[период]".
    const QString longValueText = longValue(4000, {QStringLiteral("[период]"), QStringLiteral("[отчет]")});
    for (const bool openOffice : {false, true}) {
        SCOPED_TRACE(openOffice ? "Calc" : "Excel");
        g.plOpenOffice = openOffice;
        ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр.xlt")));
        // Cells written before the replacements are replaced too; a formula stays a formula.
        ASSERT_TRUE(office::call([](office::OfficeState& o) {
            Reference<container::XIndexAccess> sheets(
                Reference<sheet::XSpreadsheetDocument>(o.oleExcel, uno::UNO_QUERY_THROW)->getSheets(),
                uno::UNO_QUERY_THROW);
            Reference<table::XCellRange> form(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
            // The placeholder stands inside a string literal of the formula. After the replacement
            // the formula is still there and its result reads "[период] и [период]!".
            form->getCellRangeByName(ou(QStringLiteral("C6")))
                ->getCellByPosition(0, 0)
                ->setFormula(ou(QStringLiteral("=\"[период]\"&\"!\"")));
            Reference<table::XCellRange> totals(sheets->getByIndex(1), uno::UNO_QUERY_THROW);
            // The second sheet gets the same placeholder and is expected to keep it, which limits
            // the replacement to the first sheet.
            Reference<text::XText>(totals->getCellByPosition(0, 0), uno::UNO_QUERY_THROW)
                ->setString(ou(QStringLiteral("[период]")));
        }));
        // ExcelValue takes the row before the column, both counted from 1, so (7, 4) is D7 in the
        // expected list.
        ASSERT_TRUE(office::ExcelValue(7, 4, QStringLiteral("[дата]")));
        // Two placeholders in one cell: the cell is put together from both values in one go and
        // ends as "123 " followed by the long text.
        ASSERT_TRUE(office::ExcelValue(8, 4, QStringLiteral("[число] [отчет]")));
        ASSERT_TRUE(office::ExcelValue(9, 4, QStringLiteral("[отчет]")));
        EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[период]"), QStringLiteral("[период] и [период]")));
        // The value looks like a date, yet D7 is expected to stay a text with exactly these
        // characters.
        EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[дата]"), QStringLiteral("01.02.2024")));
        EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[число]"), QStringLiteral("123")));
        EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[отчет]"), longValueText));
        // The call succeeds but changes nothing, since the placeholder already has its value.
        EXPECT_TRUE(office::ExcelReplace(QStringLiteral("[период]"), QStringLiteral("не второй раз")));
        // A cell written after the replacements keeps its placeholder.
        ASSERT_TRUE(office::ExcelValue(10, 4, QStringLiteral("[период]")));

        // B3 begins like "[период]" but has no bracket at that point, so it must stay untouched.
        // C4 is a number from the template and has to remain one.
        const struct
        {
            int sheet;
            const char* cell;
            QString text;
            table::CellContentType type;
        } expected[] = {
            {0, "A1", QStringLiteral("Отчет за [период] и [период]"), table::CellContentType_TEXT},
            {0, "B2", QStringLiteral("[период] и [период]"), table::CellContentType_TEXT},
            {0, "B3", QStringLiteral("[периодический]"), table::CellContentType_TEXT},
            {0, "C6", QStringLiteral("[период] и [период]!"), table::CellContentType_FORMULA},
            {0, "D7", QStringLiteral("01.02.2024"), table::CellContentType_TEXT},
            {0, "D8", QStringLiteral("123 ") + longValueText, table::CellContentType_TEXT},
            {0, "D9", longValueText, table::CellContentType_TEXT},
            {0, "D10", QStringLiteral("[период]"), table::CellContentType_TEXT},
            {0, "C4", QStringLiteral("5"), table::CellContentType_VALUE},
            {1, "A1", QStringLiteral("[период]"), table::CellContentType_TEXT}, // another sheet
        };
        ASSERT_TRUE(office::call([&](office::OfficeState& o) {
            Reference<container::XIndexAccess> sheets(
                Reference<sheet::XSpreadsheetDocument>(o.oleExcel, uno::UNO_QUERY_THROW)->getSheets(),
                uno::UNO_QUERY_THROW);
            for (const auto& e : expected) {
                Reference<table::XCellRange> sheet(sheets->getByIndex(e.sheet), uno::UNO_QUERY_THROW);
                Reference<table::XCell> cell =
                    sheet->getCellRangeByName(ou(QString::fromLatin1(e.cell)))->getCellByPosition(0, 0);
                // The text interface gives what the cell displays: the result for the formula in
                // C6 and "5" for the number in C4. The type is compared separately, as the text
                // alone can't tell a number from its written form.
                EXPECT_EQ(qs(Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString()), e.text)
                    << e.cell;
                EXPECT_EQ(cell->getType(), e.type) << e.cell;
            }
        }));
        // The extension follows the suite flag, so the workbook is saved and read back in both
        // formats.
        const QString out =
            root.path(openOffice ? QStringLiteral("реестр.ods") : QStringLiteral("реестр.xls"));
        ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out))
            << office::lastError().toStdString();
        EXPECT_EQ(readCalc(out, {QStringLiteral("Форма!A1")})[QStringLiteral("Форма!A1")],
                  QVariant(QStringLiteral("Отчет за [период] и [период]")));
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
}

/*
 * Builds office files for tests and reads saved ones back, and gives those tests a fixture with a
 * prepared data folder. The makers and readers hand a lambda to runOffice, which passes it to the
 * shared office session; inside it a document is loaded hidden, worked on through UNO and closed.
 * Readers copy what they find into plain Qt structures, so a test holds no office object
 * afterwards. LetterTest fills the tables and records the program's messages; shown() takes the
 * paths of saved documents from those messages, and a test passes such a path to readText or
 * readBook.
 */
#pragma once
// The letters', notices' and registers' tests: a data folder from the delivered table images with
// a logged-in user, the windows registered, helpers to add the record rows; templates written by
// LibreOffice itself (paragraphs and tables; a notice workbook) and readers of the saved results
// (table cells, the bold of text portions, sheet cells, hidden rows and cell edges).
#include "../core/startup/DeliveredFolder.h"
#include "OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "core/Globals.h"
#include "office/Office.h"
#include "office/OutputRules.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/documents/Letters.h"
#include "ui/shell/Windows.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QUrl>

namespace lettertest {

using engine::Value;
namespace uno = com::sun::star::uno;
namespace css = com::sun::star;
using css::uno::Reference;

// --- templates and readers ---

// A block of a word-processor template: a paragraph (bold when asked), or a table of cell texts.
struct Block
{
    QString text;
    bool bold = false;
    QVector<QStringList> table; // a table when not empty
    // Left empty, the table keeps whatever name the office gives it, since makeWriter sets a name
    // for a non-empty string only.
    QString tableName;
};

// Leaves the table empty, which is how makeWriter tells a paragraph from a table; an empty text
// still makes a paragraph.
inline Block para(const QString& text, bool bold = false)
{
    Block b;
    b.text = text;
    b.bold = bold;
    return b;
}
// The first row fixes the number of columns, so it must be the widest: shorter rows are filled
// with empty cells and surplus texts of longer ones are dropped. Without rows the block counts as
// an empty paragraph.
inline Block table(const QVector<QStringList>& rows, const QString& name = QString())
{
    Block b;
    b.table = rows;
    b.tableName = name;
    return b;
}

// The path is made absolute first because a file URL has no current folder to start from, and it
// is fully encoded so that Cyrillic names and spaces reach the office as percent escapes.
inline QString fileUrl(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// The assertion returns from this helper alone. The calling test goes on after a failed job, and a
// reader then returns whatever it had collected, possibly nothing, so tests check sizes before
// they index a result.
inline void runOffice(const std::function<void(const office::OfficeConnection&)>& job)
{
    QString error;
    const bool ok = office::Session::instance().run(job, 60000, &error);
    ASSERT_TRUE(ok) << error.toStdString();
}

// Takes a URL, not a path: either fileUrl() of a saved file or a "private:factory/..." address,
// which creates a new empty document. The caller has to close the document it gets.
inline Reference<css::lang::XComponent> load(const office::OfficeConnection& c, const QString& what)
{
    Reference<css::frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
    // "_blank" asks for a new frame, so no document already open is replaced, and Hidden keeps the
    // window off the screen during the tests.
    Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
        office::ou(what), office::ou("_blank"), 0, office::props({office::prop("Hidden", uno::Any(true))}));
    // The loader may answer a failed load with an empty reference instead of an exception; this
    // turns that case into an exception naming the URL.
    if (!doc.is()) throw uno::RuntimeException(office::ou("cannot open " + what));
    return doc;
}

inline void storeClose(const Reference<css::lang::XComponent>& doc, const QString& file,
                       const QString& filter)
{
    // The office does not create missing folders when it stores, so the parent folder is made
    // here; nothing happens if it exists already.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // storeToURL writes a copy in the format of the filter and leaves the document's own location
    // as it was. Overwrite lets a test write the same template several times.
    Reference<css::frame::XStorable>(doc, uno::UNO_QUERY_THROW)
        ->storeToURL(office::ou(fileUrl(file)),
                     office::props({office::prop("FilterName", uno::Any(office::ou(filter))),
                                    office::prop("Overwrite", uno::Any(true))}));
    // With true, ownership passes to whoever objects to the closing, and that party must then
    // close the document later. The reference is not to be used after this call.
    Reference<css::util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
}

// A word-processor template of the blocks, in the format of the filter ("MS Word 97 Vorlage",
// "writer8_template").
inline void makeWriter(const QString& file, const QList<Block>& blocks,
                       const QString& filter = "MS Word 97 Vorlage")
{
    using namespace css;
    runOffice([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = load(c, "private:factory/swriter");
        Reference<text::XTextDocument> td(doc, uno::UNO_QUERY_THROW);
        Reference<text::XText> body = td->getText();
        // This one cursor moves through the whole build: each insertion passes false, so the new
        // content is not selected and the cursor stays behind it, ready for the next block.
        Reference<text::XTextCursor> cursorObject = body->createTextCursor();
        // insertString and its companions want a text range; a cursor is one by inheritance, so
        // the plain pointer is enough and no interface query is needed.
        Reference<text::XTextRange> cursor(cursorObject.get());
        // The same cursor seen as a property set, so a weight set here applies to the text
        // inserted next at its position.
        Reference<beans::XPropertySet> chars(cursorObject, uno::UNO_QUERY_THROW);
        Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
        for (const Block& b : blocks) {
            if (b.table.isEmpty()) {
                // The weight is set for plain paragraphs too; otherwise a bold paragraph would
                // pass its weight on to the one after it.
                chars->setPropertyValue(office::ou("CharWeight"),
                                        uno::Any(b.bold ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
                body->insertString(cursor, office::ou(b.text), false);
                // The break comes after the text, so the document ends with one empty paragraph
                // more than the blocks ask for: three para() blocks give four paragraphs.
                body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                continue;
            }
            // Text tables are made by the document's own factory and stay outside the text until
            // they are inserted.
            Reference<text::XTextTable> table(
                factory->createInstance(office::ou("com.sun.star.text.TextTable")), uno::UNO_QUERY_THROW);
            const int cols = static_cast<int>(b.table.first().size());
            // Rows come first, then columns. The size has to be set before the table is inserted
            // into the text.
            table->initialize(static_cast<sal_Int32>(b.table.size()), cols);
            body->insertTextContent(cursor, Reference<text::XTextContent>(table, uno::UNO_QUERY_THROW),
                                    false);
            if (!b.tableName.isEmpty())
                Reference<container::XNamed>(table, uno::UNO_QUERY_THROW)->setName(office::ou(b.tableName));
            // Before :: the compiler looks up namespaces and types only, so table:: still means
            // the office namespace, although a local variable and a helper function have the same
            // name.
            Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
            for (int r = 0; r < b.table.size(); ++r)
                for (int k = 0; k < cols; ++k)
                    Reference<text::XText>(cells->getCellByPosition(k, r), uno::UNO_QUERY_THROW)
                        ->setString(office::ou(b.table[r].value(k)));
            // A table block ends with a break just as a paragraph does, so the next block starts
            // in a paragraph of its own.
            body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
        }
        storeClose(doc, file, filter);
    });
}

// What a saved text document holds: the body's paragraphs outside tables, each as its portions
// (text and bold), and its tables as rows of cell texts.
struct Portion
{
    QString text;
    bool bold = false;
};
// The office starts a new portion where the formatting changes, so "date - kind" with a bold date
// arrives as two portions, and as one if both have the same weight.
struct Paragraph
{
    QList<Portion> portions;
    QString text() const
    {
        QString t;
        for (const Portion& p : portions)
            t += p.text;
        return t;
    }
};
// Paragraphs and tables are kept apart, so an index into paragraphs does not count the tables in
// between, and the place of a table among the paragraphs is not kept.
struct TextDocument
{
    QList<Paragraph> paragraphs;
    QList<QVector<QStringList>> tables;
    QStringList texts() const
    {
        QStringList out;
        for (const Paragraph& p : paragraphs)
            out << p.text();
        return out;
    }
};

// Walks the body in document order. Each item is tried as a table first and then as a paragraph,
// which the office offers as an enumeration of its portions; an item that is neither is skipped.
inline TextDocument readText(const QString& file)
{
    using namespace css;
    TextDocument out;
    runOffice([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = load(c, fileUrl(file));
        Reference<text::XTextDocument> td(doc, uno::UNO_QUERY_THROW);
        Reference<container::XEnumerationAccess> access(td->getText(), uno::UNO_QUERY_THROW);
        Reference<container::XEnumeration> items = access->createEnumeration();
        while (items->hasMoreElements()) {
            Reference<uno::XInterface> item(items->nextElement(), uno::UNO_QUERY);
            if (Reference<text::XTextTable> table(item, uno::UNO_QUERY); table.is()) {
                QVector<QStringList> rows;
                Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
                // The size is asked of the table itself, and the loops then read every position,
                // so the table must be a plain grid without merged or split cells.
                const int nRows = table->getRows()->getCount(), nCols = table->getColumns()->getCount();
                for (int r = 0; r < nRows; ++r) {
                    QStringList row;
                    for (int k = 0; k < nCols; ++k)
                        row << office::qs(
                            Reference<text::XText>(cells->getCellByPosition(k, r), uno::UNO_QUERY_THROW)
                                ->getString());
                    rows << row;
                }
                out.tables << rows;
                continue;
            }
            Reference<container::XEnumerationAccess> portions(item, uno::UNO_QUERY);
            if (!portions.is()) continue;
            Paragraph p;
            Reference<container::XEnumeration> runs = portions->createEnumeration();
            while (runs->hasMoreElements()) {
                Reference<text::XTextRange> run(runs->nextElement(), uno::UNO_QUERY);
                if (!run.is()) continue;
                // The extraction in the next statement leaves the variable untouched if the
                // property holds no float, so such a portion counts as plain.
                float weight = awt::FontWeight::NORMAL;
                Reference<beans::XPropertySet>(run, uno::UNO_QUERY_THROW)
                    ->getPropertyValue(office::ou("CharWeight")) >>= weight;
                const QString t = office::qs(run->getString());
                // Portions without text, such as bookmarks, are dropped, so tests can count the
                // visible ones. The office's scale has 100 for normal, 110 for semibold and 150
                // for bold, so bold passes the test and normal does not.
                if (!t.isEmpty()) p.portions << Portion{t, weight >= awt::FontWeight::SEMIBOLD};
            }
            // A paragraph is added even when it has no portions, so empty paragraphs keep their
            // index and show up in texts() as "".
            out.paragraphs << p;
        }
        Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
    });
    return out;
}

// The notice workbook: the sheet "Лицо" first, then "Лист" with three notices 72 rows apart, each
// with its placeholders in column A from its first row on.
inline void makeNoticeBook(const QString& file)
{
    using namespace css;
    runOffice([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = load(c, "private:factory/scalc");
        Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
        Reference<sheet::XSpreadsheets> sheets = book->getSheets();
        Reference<container::XIndexAccess> all(sheets, uno::UNO_QUERY_THROW);
        // The first sheet is renamed rather than replaced because a workbook must keep at least
        // one sheet.
        Reference<container::XNamed>(all->getByIndex(0), uno::UNO_QUERY_THROW)->setName(office::ou("Лист"));
        // A new workbook may have several sheets, depending on the office's settings. Index 1 is
        // removed again and again, as the later sheets move up after each removal.
        while (all->getCount() > 1)
            sheets->removeByName(
                Reference<container::XNamed>(all->getByIndex(1), uno::UNO_QUERY_THROW)->getName());
        // Position 0 puts this sheet in front and moves "Лист" to the second place.
        sheets->insertNewByName(office::ou("Лицо"), 0);
        Reference<table::XCellRange> face(sheets->getByName(office::ou("Лицо")), uno::UNO_QUERY_THROW);
        // A string that does not begin with "=" is stored by setFormula as the cell's content,
        // just as if it were typed in.
        face->getCellByPosition(0, 0)->setFormula(office::ou("Лицевая сторона"));
        Reference<table::XCellRange> notice(sheets->getByName(office::ou("Лист")), uno::UNO_QUERY_THROW);
        for (int k = 1; k <= 3; ++k) {
            // The office counts rows from 0, so the bases 0, 72 and 144 are the sheet rows 1, 73
            // and 145. With five lines each, the second notice fills A73 to A77.
            const int base = 72 * (k - 1);
            const QString n = QString::number(k);
            // The notice's number stands inside the brackets, so the three notices have different
            // placeholders: [Адрес1], [Адрес2], [Адрес3]. The last line puts four of them into one
            // cell, separated by bars.
            const QStringList lines{
                "Кому: [ФИО.ИП" + n + "]", "[ФамилияИО.ИП" + n + "] / [ФамилияИО.ДП" + n + "]",
                "[Адрес" + n + "]", "[Индекс" + n + "]",
                "[Нас.пункт" + n + "]|[Улица" + n + "]|[Дом" + n + "]|[Квартира" + n + "]"};
            for (int i = 0; i < lines.size(); ++i)
                notice->getCellByPosition(0, base + i)->setFormula(office::ou(lines[i]));
        }
        storeClose(doc, file, "MS Excel 97 Vorlage/Template");
    });
}

// What a saved workbook holds: the sheet names by position, and per sheet the texts of the cells
// asked for, which of them are text cells, the hidden rows among 1..220 and the edges of cells.
struct Workbook
{
    // Names in tab order; they are also the keys of the maps below.
    QStringList sheets;
    // Keyed by sheet name and then by the address exactly as the test spelled it: "A1" and "$A$1"
    // would be two keys.
    QMap<QString, QMap<QString, QString>> cells;
    QMap<QString, QMap<QString, bool>> isText;
    // Row numbers count from 1 as on the sheet, so they compare directly with rowsFrom(). A sheet
    // without hidden rows has no entry here.
    QMap<QString, QSet<int>> hidden;
    // Edges drawn ("LTRBD" order) of the cells asked for.
    QMap<QString, QMap<QString, QString>> edges;
};

// Each address is read on every sheet, so it must be valid on all of them. Reading changes nothing
// in the file.
inline Workbook readBook(const QString& file, const QStringList& addresses)
{
    using namespace css;
    Workbook out;
    runOffice([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = load(c, fileUrl(file));
        Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
        Reference<container::XIndexAccess> all(book->getSheets(), uno::UNO_QUERY_THROW);
        for (sal_Int32 i = 0; i < all->getCount(); ++i) {
            Reference<container::XNamed> named(all->getByIndex(i), uno::UNO_QUERY_THROW);
            const QString name = office::qs(named->getName());
            out.sheets << name;
            Reference<table::XCellRange> cells(named, uno::UNO_QUERY_THROW);
            for (const QString& a : addresses) {
                // The address is resolved as a range and its top left cell taken, so "B2:D4" would
                // give the values of B2.
                Reference<table::XCell> cell =
                    cells->getCellRangeByName(office::ou(a))->getCellByPosition(0, 0);
                Reference<text::XText> t(cell, uno::UNO_QUERY_THROW);
                out.cells[name][a] = office::qs(t->getString());
                // Tells digits stored as text from a real number, which look alike in the cell's
                // text. A formula cell has a type of its own and gives false, even if its result
                // is text.
                out.isText[name][a] = cell->getType() == table::CellContentType_TEXT;
                Reference<beans::XPropertySet> props(cell, uno::UNO_QUERY_THROW);
                QString e;
                // The order of this list is the order of the letters in the result: a cell with a
                // left and a bottom line gives "LB", one without lines gives an empty string.
                const std::pair<const char*, char> sides[] = {{"LeftBorder", 'L'},
                                                              {"TopBorder", 'T'},
                                                              {"RightBorder", 'R'},
                                                              {"BottomBorder", 'B'},
                                                              {"DiagonalBLTR", 'D'}};
                for (const auto& [property, letter] : sides) {
                    table::BorderLine line;
                    props->getPropertyValue(rtl::OUString::createFromAscii(property)) >>= line;
                    // An edge counts as drawn when either of the line's two strokes has a width; a
                    // missing border has zero for both.
                    if (line.OuterLineWidth > 0 || line.InnerLineWidth > 0) e += QLatin1Char(letter);
                }
                out.edges[name][a] = e;
            }
            Reference<table::XColumnRowRange> range(cells, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> rows(range->getRows(), uno::UNO_QUERY_THROW);
            // 220 rows cover the three notices of 72 rows, 216 in all, with a few rows to spare.
            for (int r = 0; r < 220; ++r) {
                // Starts as visible, so a row is reported as hidden only if the office says so.
                bool visible = true;
                Reference<beans::XPropertySet>(rows->getByIndex(r), uno::UNO_QUERY_THROW)
                    ->getPropertyValue(office::ou("IsVisible")) >>= visible;
                // From the office's count from 0 to the sheet's row number: index 71 is row 72.
                if (!visible) out.hidden[name].insert(r + 1);
            }
        }
        Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
    });
    return out;
}

// Both ends are included: rowsFrom(3, 5) gives 3, 4 and 5. If first is greater than last, the set
// is empty.
inline QSet<int> rowsFrom(int first, int last)
{
    QSet<int> s;
    for (int r = first; r <= last; ++r)
        s.insert(r);
    return s;
}

// --- the data folder ---

class LetterTest : public openertest::DeliveredFolderTest
{
  protected:
    // The order matters: the application must exist before any widget, and the base class prepares
    // the folder and tables before rows are added. The recorder is set before the forms are
    // registered, so that messages from then on land in it.
    void SetUp() override
    {
        uitest::app();
        DeliveredFolderTest::SetUp();
        core::setUserInterface(&ui);
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().plOpenOffice = false;
        ui::registerToolkitForms();
        ui::registerLetterForms();
        // Name repeats pcNameUser and Id the value given to pnIdListUser below, so the row and the
        // global state describe the same user. PrintName is what the inquiry letter shows as its
        // executor.
        add("ListUser", {{"Id", Value::integer(7)},
                         {"Name", Value::text("Тест")},
                         {"PrintName", Value::text("Петрова А. А.")}});
        core::globals().pnIdListUser = 7;
        officetest::requireOffice();
        QDir(root).mkpath("Шаблоны/Входящий материал");
    }
    // The office goes first, then the windows, and the base class last, so windows still being
    // closed and deleted have their data at hand.
    void TearDown() override
    {
        office::shutdownOffice();
        // topLevelWidgets returns a list of its own, so closing windows inside the loop does not
        // disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // Deletions asked for with deleteLater normally wait for an event loop to take control
        // again; between tests none does, so they are delivered explicitly here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        core::globals().plOpenOffice = false;
        OpenerTest::TearDown();
        // The names go back to the registry as the program leaves them, for the tests that follow.
        for (const char* form : {"prnZaprosPerson", "prnReestrProtokol", "prnReestrFine"})
            ui::registerForm(QString::fromLatin1(form), QString(), {});
        for (const char* command : {"prnF199", "prnZapros"})
            ui::registerCommand(QString::fromLatin1(command), {});
        ui::registerToolkitForms();
    }

    // The kind goes into Children: the tests use 1 for the minors' list and 2 for the adults'.
    // Further columns such as BirthDay or IdHB_School are passed in more and follow the fixed
    // ones.
    void person(qint64 id, int kind, const QString& fio, const QString& sex = "М",
                const QVector<QPair<QString, Value>>& more = {})
    {
        QVector<QPair<QString, Value>> v{{"Id", Value::integer(id)},
                                         {"Children", Value::number(kind)},
                                         {"FIO", Value::text(fio)},
                                         {"Sex", Value::text(sex)}};
        v += more;
        add("Person", v);
    }
    // The kind has the same values as in person(). A default QDate makes a material without a
    // hearing date, and the person's id may point to nobody, as nothing is checked here.
    void material(qint64 id, int kind, qint64 person, const QDate& hearing,
                  const QVector<QPair<QString, Value>>& more = {})
    {
        QVector<QPair<QString, Value>> v{{"Id", Value::integer(id)},
                                         {"Children", Value::number(kind)},
                                         {"IdPerson", Value::integer(person)},
                                         {"KomissDate", Value::date(hearing)}};
        v += more;
        add("Protokol", v);
    }
    void address(qint64 id, qint64 person, const QDate& date, const QString& index, const QString& town,
                 const QString& street, const QString& house, const QString& flat)
    {
        add("Adress", {{"Id", Value::integer(id)},
                       {"IdPerson", Value::integer(person)},
                       {"Date", Value::date(date)},
                       {"Index", Value::text(index)},
                       {"Town", Value::text(town)},
                       {"Street", Value::text(street)},
                       {"House", Value::text(house)},
                       {"Flat", Value::text(flat)}});
    }
    // Fits any lookup table whose rows need no more than Id and Name; the other rows refer to it
    // by the id given here.
    void handbook(const QString& table, qint64 id, const QString& name)
    {
        add(table, {{"Id", Value::integer(id)}, {"Name", Value::text(name)}});
    }
    // The name is appended to root as it stands, so root has to end with a slash; name may contain
    // subfolders.
    QString templates(const QString& name) const { return root + "Шаблоны/" + name; }

    // The documents the run left for viewing (the office said where), in the order said.
    QStringList shown() const
    {
        // The path is whatever follows this text in the message, so the constant must match the
        // program's wording exactly, including the space at its end.
        const QString prefix = QStringLiteral("Документ сохранен в файл ");
        QStringList out;
        for (const QString& m : ui.messages)
            if (m.startsWith(prefix)) out << m.mid(prefix.size());
        return out;
    }
    // The register copies in TEMP other than the viewing files.
    QStringList copies(const QString& stem) const
    {
        QStringList out;
        const QStringList viewing = shown();
        // Takes plain files whose names begin with the stem, sorted by name. Without a TEMP folder
        // the list is empty.
        for (const QFileInfo& f : QDir(root + "TEMP").entryInfoList({stem + "*"}, QDir::Files, QDir::Name)) {
            bool isViewing = false;
            for (const QString& v : viewing)
                isViewing = isViewing || QFileInfo(QDir::fromNativeSeparators(v)).fileName() == f.fileName();
            if (!isViewing) out << f.absoluteFilePath();
        }
        return out;
    }
    // The counterpart of shown(): every other message, whether it reports an error or not. Both
    // read the same list, so clearing ui.messages resets both.
    QStringList errors() const
    {
        QStringList out;
        for (const QString& m : ui.messages)
            if (!m.startsWith(QStringLiteral("Документ сохранен в файл "))) out << m;
        return out;
    }

    uitest::RecordingUi ui;
};

} // namespace lettertest

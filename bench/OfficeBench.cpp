// The office fills beside LibreOffice's own load and save of the same template: a resolution of
// about 40 placeholders with a 10-row table, a workbook of 2 000 cells, and the resolution of 40
// placeholders alone in a template of each format (.dot, .dotx, .ott, .xlt). Each fill reports its
// time as a multiple of the plain load and save ("vs_load_save").
#include "office/Office.h"
#include "office/OfficeState.h"
#include "office/Session.h"
#include "office/Uno.h"

#include "core/Globals.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using office::ou;
using office::prop;
using office::props;

namespace {

// Drives an office process through UNO to make templates, then times two things on them: a bare
// load and save, and a fill through the program's own output functions. Fixture makes the first
// two templates and formatTemplate() the ones for each format, on demand and outside the timed
// loops. The plain benchmarks store their average seconds in globals and the fills divide by them,
// so a plain benchmark has to run before its fill in the same process; with no baseline the ratio
// is left out. Where a template can't be made, the benchmarks that need it skip.
constexpr int kPlaceholders = 40;
constexpr int kTableRows = 10;
constexpr int kSheetRows = 200, kSheetCols = 10;

QString url(const QString& file)
{
    // Absolute and fully percent-encoded, because UNO takes file URLs, not paths, and the template
    // folder has a Cyrillic name.
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString placeholder(int i)
{
    // The closing bracket ends the number, so [Поле1] isn't found inside [Поле12].
    return QStringLiteral("[Поле%1]").arg(i);
}

// The data root with the two templates, made once by LibreOffice itself.
struct Fixture {
    QTemporaryDir dir;
    QString writerTemplate, calcTemplate;
    bool ok = false;

    Fixture()
    {
        // Set ahead of the run() below, the first use of the session here, so that headless mode
        // holds from the start.
        office::SessionOptions& o = office::Session::instance().options();
        o.display = office::SessionOptions::Display::Headless;
        // Later calls ask for a template by its name alone, so the program's folder is pointed at
        // the one the templates are saved in.
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("Шаблоны"));
        writerTemplate = dir.filePath(QStringLiteral("Шаблоны/Постановление.dot"));
        calcTemplate = dir.filePath(QStringLiteral("Шаблоны/Реестр.xlt"));
        QString error;
        ok = office::Session::instance().run(
            [this](const office::OfficeConnection& c) {
                // UNO_QUERY_THROW raises an exception when an interface is missing, so the
                // references need no null checks.
                Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
                auto hidden = props({prop("Hidden", uno::Any(true))});
                Reference<lang::XComponent> doc =
                    loader->loadComponentFromURL(ou(QStringLiteral("private:factory/swriter")), ou(QStringLiteral("_blank")), 0, hidden);
                Reference<text::XText> body = Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
                Reference<text::XTextCursor> cursorObject = body->createTextCursor();
                Reference<text::XTextRange> cursor(cursorObject.get());
                // Inserts go to the cursor, which moves along behind them; false adds the text
                // instead of replacing the cursor's range.
                for (int i = 0; i < kPlaceholders; ++i) {
                    body->insertString(cursor, ou(QStringLiteral("Сведения %1: ").arg(i) + placeholder(i) +
                                                  QStringLiteral(" и далее текст постановления.")),
                                       false);
                    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                }
                Reference<text::XTextTable> table(Reference<lang::XMultiServiceFactory>(doc, uno::UNO_QUERY_THROW)
                                                      ->createInstance(ou(QStringLiteral("com.sun.star.text.TextTable"))),
                                                  uno::UNO_QUERY_THROW);
                // The size has to be set before the table is put into the text. Two rows: the
                // header and one body row, which BM_WordFill extends.
                table->initialize(2, 3);
                body->insertTextContent(cursor, Reference<text::XTextContent>(table.get()), false);
                // The filter name sets the written format, not the extension of the file.
                Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                    ->storeToURL(ou(url(writerTemplate)), props({prop("FilterName", uno::Any(ou(QStringLiteral("MS Word 97 Vorlage"))))}));
                // true hands ownership to whoever vetoes the close, who must then close the
                // document.
                Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);

                // The workbook is saved empty; BM_ExcelFill writes all of its cells.
                doc = loader->loadComponentFromURL(ou(QStringLiteral("private:factory/scalc")), ou(QStringLiteral("_blank")), 0, hidden);
                Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                    ->storeToURL(ou(url(calcTemplate)),
                                 props({prop("FilterName", uno::Any(ou(QStringLiteral("MS Excel 97 Vorlage/Template"))))}));
                Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
            },
            60000, &error);
        if (!ok)
            std::fprintf(stderr, "office set-up failed: %s\n", error.toLocal8Bit().constData());
    }
};

// Created on the first call; a failed set-up is remembered in ok and not tried again.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

double g_wordBaseline = 0, g_excelBaseline = 0; // seconds per load and save

// LibreOffice alone: the template opened as a new document and saved in the suite's format.
double loadAndSave(const QString& templ, const QString& out, const char* filter)
{
    // The time runs from here, so handing the work over to the office session counts too.
    const auto start = std::chrono::steady_clock::now();
    QString error;
    office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            // AsTemplate opens a new untitled document based on the file, so the template itself
            // isn't touched.
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(url(templ)), ou(QStringLiteral("_blank")), 0,
                props({prop("AsTemplate", uno::Any(true)), prop("Hidden", uno::Any(true))}));
            // Iterations write to the same file name, hence Overwrite.
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(ou(url(out)), props({prop("FilterName", uno::Any(ou(QString::fromLatin1(filter)))),
                                                  prop("Overwrite", uno::Any(true))}));
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        60000, &error);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WordLoadSave(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no office");
        return;
    }
    double total = 0;
    for (auto _ : state)
        total += loadAndSave(f.writerTemplate, f.dir.filePath(QStringLiteral("plain.doc")), "MS Word 97");
    // Kept in a global, as a benchmark can't read the library's timing of another one.
    g_wordBaseline = total / double(state.iterations());
}

void BM_WordFill(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no office");
        return;
    }
    // A global that BM_FormatResolve also changes, so each fill sets it for itself.
    core::globals().plOpenOffice = false;
    const QString out = f.dir.filePath(QStringLiteral("filled.doc"));
    double total = 0, replacing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!office::WordCreate(QStringLiteral("Постановление"))) {
            state.SkipWithError("WordCreate failed");
            return;
        }
        const auto created = std::chrono::steady_clock::now();
        // Every third one gets a date: 14 dates for i = 0, 3 up to 39, and 26 texts. The day 1 + i
        // % 28 stays within 1 to 28: i = 27 gives 28 January and i = 30 gives 3 January.
        for (int i = 0; i < kPlaceholders; ++i)
            office::WordReplace(placeholder(i), i % 3 == 0 ? QVariant(QDate(2024, 1, 1 + i % 28))
                                                          : QVariant(QStringLiteral("Значение поля номер %1").arg(i)));
        // Counts the WordReplace calls by themselves; the table fill and the save go into total
        // alone.
        replacing += std::chrono::duration<double>(std::chrono::steady_clock::now() - created).count();
        // The caller's own table fill: rows added under the header, then every cell written.
        office::call([](office::OfficeState& o) {
            Reference<text::XTextTablesSupplier> tables(o.oleWord, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> all(tables->getTextTables(), uno::UNO_QUERY_THROW);
            Reference<text::XTextTable> table(all->getByIndex(0), uno::UNO_QUERY_THROW);
            // Rows count from 0 and the template has 2, so 9 rows put in at index 2 make 11: the
            // header and rows 1 to 10 that the loop below writes.
            table->getRows()->insertByIndex(2, kTableRows - 1);
            Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
            // getCellByPosition takes the column first and the row second, both from 0; row 0
            // stays the header.
            for (int r = 1; r <= kTableRows; ++r)
                for (int c = 0; c < 3; ++c)
                    Reference<text::XText>(cells->getCellByPosition(c, r), uno::UNO_QUERY_THROW)
                        ->setString(ou(QStringLiteral("Строка %1, графа %2").arg(r).arg(c + 1)));
        });
        office::WordPrint(0, QStringLiteral("Save"), out);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A fill of 1.5 s on average over a baseline of 0.5 s is reported as 3.
    if (g_wordBaseline > 0)
        state.counters["vs_load_save"] = total / double(state.iterations()) / g_wordBaseline;
    state.counters["replace_ms"] = replacing * 1000 / double(state.iterations());
}

void BM_ExcelLoadSave(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no office");
        return;
    }
    double total = 0;
    for (auto _ : state)
        total += loadAndSave(f.calcTemplate, f.dir.filePath(QStringLiteral("plain.xls")), "MS Excel 97");
    g_excelBaseline = total / double(state.iterations());
}

void BM_ExcelFill(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no office");
        return;
    }
    core::Globals& g = core::globals();
    g.plOpenOffice = false;
    const QString out = f.dir.filePath(QStringLiteral("filled.xls"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!office::ExcelCreate(QStringLiteral("Реестр"))) {
            state.SkipWithError("ExcelCreate failed");
            return;
        }
        office::ExcelValue(QVariant(), QStringLiteral("A1"), QStringLiteral("Реестр материалов"), 14, 1);
        // The row counter starts at 3. The first cell of each row passes 1 and the others 0,
        // moving on one row at a time, so the data takes up rows 4 to 203, the range selected
        // after the loop.
        g.pnExcelStr = 3;
        for (int r = 0; r < kSheetRows; ++r) {
            for (int c = 0; c < kSheetCols; ++c) {
                // c = 0 is A and c = 9 is J; one letter is enough for up to 26 columns.
                const QString column = QString(QChar(u'A' + c));
                // Odd columns get numbers, such as 2 * 10.5 + 3 = 24 for r = 2 and c = 3; even
                // ones get text, so half the cells are of each kind.
                const QVariant value = c % 2 ? QVariant(r * 10.5 + c) : QVariant(QStringLiteral("Запись %1").arg(r));
                office::ExcelValue(c == 0 ? 1 : 0, column, value);
            }
        }
        office::ExcelSelect(4, 1, 3 + kSheetRows, kSheetCols);
        office::ExcelBorders(QStringLiteral("210"));
        office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_excelBaseline > 0)
        state.counters["vs_load_save"] = total / double(state.iterations()) / g_excelBaseline;
}

// Templates of every format with the same 40 placeholders, each in a paragraph (Writer) or a cell
// (Calc) of its own, a few of them twice.
struct FormatCase {
    const char* name;      // the template's file name in "Шаблоны"
    const char* makeWith;  // the filter that writes the template
    const char* saveAs;    // the output file; its extension picks the filter
    const char* filter;    // the same filter for the plain load and save
    // Chooses Calc or Writer, both when the template is made and when it is filled.
    bool calc;
    // Copied into plOpenOffice before the fill; set for the case whose template and output are in
    // OpenDocument formats.
    bool openOffice;
};

// The names are UTF-8 and are read back with fromUtf8. The position in the table is the benchmark
// argument and also the index of the baseline and the cached path.
const FormatCase kFormats[] = {
    {"Решение.dot", "MS Word 97 Vorlage", "resolved.doc", "MS Word 97", false, false},
    {"Решение.dotx", "MS Word 2007 XML Template", "resolved.doc", "MS Word 97", false, false},
    {"Решение.ott", "writer8_template", "resolved.odt", "writer8", false, true},
    {"Сводка.xlt", "MS Excel 97 Vorlage/Template", "resolved.xls", "MS Excel 97", true, false},
};
// Sizes the arrays and the registered range, so a new format needs just a new row above.
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));

double g_formatBaseline[kFormatCount] = {};

const QString& formatTemplate(int index)
{
    // Caches the paths: an empty entry means not made yet, so a failure is tried again on the next
    // call. The returned reference stays valid because the array is static.
    static QString files[kFormatCount];
    Fixture& f = fixture();
    QString& file = files[index];
    if (!file.isEmpty() || !f.ok)
        return file;
    const FormatCase& c = kFormats[index];
    const QString path = f.dir.filePath(QStringLiteral("Шаблоны/") + QString::fromUtf8(c.name));
    QString error;
    const bool made = office::Session::instance().run(
        [&](const office::OfficeConnection& conn) {
            Reference<frame::XComponentLoader> loader(conn.desktop, uno::UNO_QUERY_THROW);
            auto hidden = props({prop("Hidden", uno::Any(true))});
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(c.calc ? QStringLiteral("private:factory/scalc") : QStringLiteral("private:factory/swriter")),
                ou(QStringLiteral("_blank")), 0, hidden);
            if (c.calc) {
                Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
                Reference<table::XCellRange> sheet(
                    Reference<container::XIndexAccess>(book->getSheets(), uno::UNO_QUERY_THROW)->getByIndex(0),
                    uno::UNO_QUERY_THROW);
                // Column A has the placeholder inside longer text, B a number, and C a second copy
                // for i = 0, 8, 16, 24 and 32, which makes 45 occurrences of 40 placeholders.
                for (int i = 0; i < kPlaceholders; ++i) {
                    Reference<text::XText>(sheet->getCellByPosition(0, i), uno::UNO_QUERY_THROW)
                        ->setString(ou(QStringLiteral("Сведения %1: ").arg(i) + placeholder(i)));
                    sheet->getCellByPosition(1, i)->setValue(i);
                    if (i % 8 == 0)
                        Reference<text::XText>(sheet->getCellByPosition(2, i), uno::UNO_QUERY_THROW)
                            ->setString(ou(placeholder(i)));
                }
            } else {
                Reference<text::XText> body = Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
                Reference<text::XTextCursor> cursorObject = body->createTextCursor();
                Reference<text::XTextRange> cursor(cursorObject.get());
                for (int i = 0; i < kPlaceholders; ++i) {
                    QString line = QStringLiteral("Сведения %1: ").arg(i) + placeholder(i) +
                                   QStringLiteral(" и далее текст решения комиссии.");
                    // Repeats the same five placeholders as the Calc branch, here within one
                    // paragraph.
                    if (i % 8 == 0)
                        line += QStringLiteral(" Повтор: ") + placeholder(i);
                    body->insertString(cursor, ou(line), false);
                    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                }
            }
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(ou(url(path)), props({prop("FilterName", uno::Any(ou(QString::fromLatin1(c.makeWith))))}));
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        60000, &error);
    // The path is stored only after a complete run, so a half-made template isn't picked up later.
    if (made)
        file = path;
    else
        std::fprintf(stderr, "template %s failed: %s\n", c.name, error.toLocal8Bit().constData());
    return file;
}

void BM_FormatLoadSave(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const FormatCase& c = kFormats[index];
    state.SetLabel(c.name);
    const QString templ = formatTemplate(index);
    if (templ.isEmpty()) {
        state.SkipWithError("no template");
        return;
    }
    double total = 0;
    // The prefix plain- keeps this output apart from the file BM_FormatResolve saves.
    for (auto _ : state)
        total += loadAndSave(templ, fixture().dir.filePath(QStringLiteral("plain-") + QString::fromUtf8(c.saveAs)),
                             c.filter);
    g_formatBaseline[index] = total / double(state.iterations());
}

// The output functions on the same template: create, 40 replacements, save.
void BM_FormatResolve(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const FormatCase& c = kFormats[index];
    state.SetLabel(c.name);
    const QString templ = formatTemplate(index);
    if (templ.isEmpty()) {
        state.SkipWithError("no template");
        return;
    }
    core::globals().plOpenOffice = c.openOffice;
    // The full file name with its extension: three of the templates are called Решение and differ
    // in nothing else.
    const QString name = QFileInfo(templ).fileName();
    const QString out = fixture().dir.filePath(QString::fromUtf8(c.saveAs));
    double total = 0, creating = 0, finishing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // ok carries the first failure through: the replacement loop stops, and && then leaves out
        // the save.
        bool ok = c.calc ? office::ExcelCreate(name) : office::WordCreate(name);
        const auto created = std::chrono::steady_clock::now();
        for (int i = 0; ok && i < kPlaceholders; ++i) {
            if (c.calc)
                ok = office::ExcelReplace(placeholder(i), QStringLiteral("Значение поля номер %1").arg(i));
            else
                ok = office::WordReplace(placeholder(i), i % 3 == 0 ? QVariant(QDate(2024, 1, 1 + i % 28))
                                                                    : QVariant(QStringLiteral("Значение поля номер %1").arg(i)));
        }
        const auto asked = std::chrono::steady_clock::now();
        ok = ok && (c.calc ? office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out)
                           : office::WordPrint(0, QStringLiteral("Save"), out));
        creating += std::chrono::duration<double>(created - start).count();
        // Runs from the last replacement call to the end of the save. Time spent in the
        // replacement calls themselves goes into total, but into neither create_ms nor finish_ms.
        finishing += std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        if (!ok) {
            state.SkipWithError("the fill failed");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_formatBaseline[index] > 0)
        state.counters["vs_load_save"] = total / double(state.iterations()) / g_formatBaseline[index];
    // The load, and the replacements with the save (the replacements go in on the finish).
    state.counters["create_ms"] = creating * 1000 / double(state.iterations());
    state.counters["finish_ms"] = finishing * 1000 / double(state.iterations());
}

} // namespace

// Benchmarks run in the order they are registered, so each plain one stands ahead of the fill that
// divides by its result. If a filter leaves the plain one out, the fill still runs, but without
// vs_load_save.
BENCHMARK(BM_WordLoadSave)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WordFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExcelLoadSave)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExcelFill)->Unit(benchmark::kMillisecond)->Iterations(10);
// The range 0 to 3 makes one run per row of kFormats; all four plain runs come before the first
// BM_FormatResolve.
BENCHMARK(BM_FormatLoadSave)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FormatResolve)->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMillisecond)->Iterations(10);

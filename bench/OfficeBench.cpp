// The office fills beside LibreOffice's own load and save of the same template: a resolution of
// about 40 placeholders with a 10-row table, and a workbook of 2 000 cells. Each fill reports its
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

constexpr int kPlaceholders = 40;
constexpr int kTableRows = 10;
constexpr int kSheetRows = 200, kSheetCols = 10;

QString url(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString placeholder(int i)
{
    return QStringLiteral("[Поле%1]").arg(i);
}

// The data root with the two templates, made once by LibreOffice itself.
struct Fixture {
    QTemporaryDir dir;
    QString writerTemplate, calcTemplate;
    bool ok = false;

    Fixture()
    {
        office::SessionOptions& o = office::Session::instance().options();
        o.display = office::SessionOptions::Display::Headless;
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("Шаблоны"));
        writerTemplate = dir.filePath(QStringLiteral("Шаблоны/Постановление.dot"));
        calcTemplate = dir.filePath(QStringLiteral("Шаблоны/Реестр.xlt"));
        QString error;
        ok = office::Session::instance().run(
            [this](const office::OfficeConnection& c) {
                Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
                auto hidden = props({prop("Hidden", uno::Any(true))});
                Reference<lang::XComponent> doc =
                    loader->loadComponentFromURL(ou(QStringLiteral("private:factory/swriter")), ou(QStringLiteral("_blank")), 0, hidden);
                Reference<text::XText> body = Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
                Reference<text::XTextCursor> cursorObject = body->createTextCursor();
                Reference<text::XTextRange> cursor(cursorObject.get());
                for (int i = 0; i < kPlaceholders; ++i) {
                    body->insertString(cursor, ou(QStringLiteral("Сведения %1: ").arg(i) + placeholder(i) +
                                                  QStringLiteral(" и далее текст постановления.")),
                                       false);
                    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                }
                Reference<text::XTextTable> table(Reference<lang::XMultiServiceFactory>(doc, uno::UNO_QUERY_THROW)
                                                      ->createInstance(ou(QStringLiteral("com.sun.star.text.TextTable"))),
                                                  uno::UNO_QUERY_THROW);
                table->initialize(2, 3);
                body->insertTextContent(cursor, Reference<text::XTextContent>(table.get()), false);
                Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                    ->storeToURL(ou(url(writerTemplate)), props({prop("FilterName", uno::Any(ou(QStringLiteral("MS Word 97 Vorlage"))))}));
                Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);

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

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double g_wordBaseline = 0, g_excelBaseline = 0; // seconds per load and save

// LibreOffice alone: the template opened as a new document and saved in the suite's format.
double loadAndSave(const QString& templ, const QString& out, const char* filter)
{
    const auto start = std::chrono::steady_clock::now();
    QString error;
    office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(url(templ)), ou(QStringLiteral("_blank")), 0,
                props({prop("AsTemplate", uno::Any(true)), prop("Hidden", uno::Any(true))}));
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
    g_wordBaseline = total / double(state.iterations());
}

void BM_WordFill(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no office");
        return;
    }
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
        for (int i = 0; i < kPlaceholders; ++i)
            office::WordReplace(placeholder(i), i % 3 == 0 ? QVariant(QDate(2024, 1, 1 + i % 28))
                                                          : QVariant(QStringLiteral("Значение поля номер %1").arg(i)));
        replacing += std::chrono::duration<double>(std::chrono::steady_clock::now() - created).count();
        // The caller's own table fill: rows added under the header, then every cell written.
        office::call([](office::OfficeState& o) {
            Reference<text::XTextTablesSupplier> tables(o.oleWord, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> all(tables->getTextTables(), uno::UNO_QUERY_THROW);
            Reference<text::XTextTable> table(all->getByIndex(0), uno::UNO_QUERY_THROW);
            table->getRows()->insertByIndex(2, kTableRows - 1);
            Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
            for (int r = 1; r <= kTableRows; ++r)
                for (int c = 0; c < 3; ++c)
                    Reference<text::XText>(cells->getCellByPosition(c, r), uno::UNO_QUERY_THROW)
                        ->setString(ou(QStringLiteral("Строка %1, графа %2").arg(r).arg(c + 1)));
        });
        office::WordPrint(0, QStringLiteral("Save"), out);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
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
        g.pnExcelStr = 3;
        for (int r = 0; r < kSheetRows; ++r) {
            for (int c = 0; c < kSheetCols; ++c) {
                const QString column = QString(QChar(u'A' + c));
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

} // namespace

BENCHMARK(BM_WordLoadSave)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WordFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExcelLoadSave)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExcelFill)->Unit(benchmark::kMillisecond)->Iterations(10);

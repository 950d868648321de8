// Resolutions and person cards against a real headless LibreOffice, in a data folder opened from
// the delivered table images. BM_ResolutionTemplateLoadSave50 is LibreOffice's own load and save
// of the resolution template 50 times in one process; BM_ResolutionSingle50 prints 50 materials
// in the single mode into one document (saved once), and reports its time as a multiple of the
// plain loads and saves ("vs_load_save"). BM_PersonCards200 prints the cards of 200 persons with
// both photos into one document and reports the time per card ("ms_per_card").
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/documents/Resolutions.h"
#include "ui/shell/Windows.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using engine::Value;
using office::ou;
using office::prop;
using office::props;

namespace {

// The benches share one fixture, built the first time any of them asks for it: a temporary data
// folder with two generated Word templates, tables filled with rows, and comma-separated id lists.
// The first bench leaves its mean time in g_baseline, which the second divides by, so the order of
// registration matters. Each bench stops with an error if the fixture failed to build. This count
// sizes both the Protokol rows and the plain load loop, which keeps the two times comparable.
constexpr int kMaterials = 50;
// Person rows 1 to kCards are the children whose cards are printed; two more rows after them are
// adults. It is also the divisor of the time per card.
constexpr int kCards = 200;

// Creates the application once and hands the same one back later. QApplication keeps references to
// argc and argv, so both are static and outlive this call.
QApplication* app()
{
    static int argc = 1;
    static char name[] = "quorvel_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        // The platform plugin is chosen while QApplication is constructed, so the variable has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* a = new QApplication(argc, argv);
        return a;
    }
    return static_cast<QApplication*>(QCoreApplication::instance());
}

// Remembers where the document went and says nothing else.
class QuietUi : public core::UserInterface
{
  public:
    void message(const QString& text, const QString&, core::Icon) override { last = text; }
    // Answers no at once, so a question raised during a run cannot wait for somebody to click.
    bool question(const QString&, const QString&, core::Icon, bool) override { return false; }
    void notice(const QString&) override {}
    void beep() override {}
    QString last;
};

// Turns a local path into the file URL that the office calls take. A relative path is resolved
// against the current directory, and full encoding turns spaces and Cyrillic letters into percent
// escapes, so the space in "Список НС" becomes %20.
QString url(const QString& file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// A resolution as the commission writes one: the fixed placeholders, some fields by caption, the
// composition and a table of the fine, over about two pages.
const char* const kResolution[] = {
    "ПОСТАНОВЛЕНИЕ № [№ пост.]",
    "[Дата печати]",
    "Комиссия по делам несовершеннолетних и защите их прав в составе: председатель [Председатель], "
    "секретарь [Секретарь], члены комиссии [Члены комиссии]; присутствовали [Присутствовали].",
    "рассмотрев материал [Вид материала] № [Номер материала] от [Дата материала] в отношении [н/с-взрослый] "
    "[ФИО.РП], [д. рождения] г.р., проживающего по адресу [Адрес], учащегося [Место учебы], работающего "
    "[Место работы], [Должность],",
    "УСТАНОВИЛА: [Дата правонарушения] в [Время правонарушения] по адресу [Место] [Существо правонарушения]",
    "[ФИО.ИП] ранее [Ранее привлекался], на комиссии [Ранее обсуждался]. [Явились] [не явились] "
    "[подпись в протоколе]",
    "Законный представитель: [Представитель.ИП], [Представитель.д. рождения] г.р., [Адрес представителя], "
    "работает [Место работы представителя].",
    "Статья [Статья]: [Статья (расшифровка)].",
    "Отягчающие обстоятельства: [Отягчающие обстоятельства]. Смягчающие: [Смягчающие обстоятельства].",
    "Руководствуясь изложенным, комиссия ПОСТАНОВИЛА: [Комиссия постановила]",
    "Наложить на [ФИО.ВП] штраф в размере [Сумма штрафа] руб. ([штраф кол. мин.оплат] мин.).",
    "Постановление вступает в силу [Решение вступает в силу]. Направлено: [Направлено] [Дата направления].",
    "Копию постановления вручить [ФИО.ДП] и [Представитель.ДП].",
    "Председатель комиссии ____________ [Председатель]",
    "Секретарь ____________ [Секретарь]",
};

// Fixture for all the benches, built entirely in the constructor. Any step that fails returns
// early and leaves ok false, which the benches check before they measure.
struct Data {
    Data()
    {
        app();
        // Only the address of the member is passed, so this object has to live as long as anything
        // may still report through it; data() keeps it in a static.
        core::setUserInterface(&quiet);
        QDir::setCurrent(dir.path());
        // The trailing slash is part of root, because every path below is made by plain
        // concatenation.
        root = dir.path() + QLatin1Char('/');
        core::globals().pcPath = root;
        core::globals().pcNameUser = QStringLiteral("Тест");
        if (!core::seedDataRoot(root)) {
            std::fprintf(stderr, "the delivered images were not found\n");
            return;
        }
        // Comes before fill(), which asks the session for its aliases by table name. The opener is
        // held in a member so that it lives as long as the fixture.
        opener = std::make_unique<core::opentable>();
        opener->Activate();
        // Set before makeTemplates(), the first place here that runs anything in the office
        // session.
        office::Session::instance().options().display = office::SessionOptions::Display::Headless;
        ui::registerResolutionForms();
        QDir(root).mkpath(QStringLiteral("Шаблоны/Входящий материал"));
        QDir(root).mkpath(QStringLiteral("Шаблоны/Список НС"));
        // QFile does not create missing folders, so this one must exist before fill() writes the
        // photos into it.
        QDir(root).mkpath(QStringLiteral("Фото"));
        // The benches name these templates again by the path below "Шаблоны", with a backslash and
        // without the extension. A rename here has to be repeated there.
        resolution = root + QStringLiteral("Шаблоны/Входящий материал/Постановление.dot");
        card = root + QStringLiteral("Шаблоны/Список НС/Карточка.dot");
        // The short circuit skips filling the tables when the templates could not be made.
        if (!makeTemplates() || !fill())
            return;
        ok = true;
    }

    // Builds both templates through the office itself, so that no binary documents have to be kept
    // beside the bench. The work runs as a callback inside the office session; a false result from
    // run() is printed with its error text and passed on to the constructor.
    bool makeTemplates()
    {
        QString error;
        const bool made = office::Session::instance().run(
            [this](const office::OfficeConnection& c) {
                Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
                // Writes one template: a hidden empty Writer document gets the paragraphs, then
                // the photo table if asked for, and is stored and closed. UNO_QUERY_THROW raises
                // an exception when an interface is not there, so no empty reference is used
                // further on.
                const auto write = [&](const QStringList& paragraphs, const QString& file, bool table) {
                    Reference<lang::XComponent> doc =
                        loader->loadComponentFromURL(ou(QStringLiteral("private:factory/swriter")), ou(QStringLiteral("_blank")),
                                                     0, props({prop("Hidden", uno::Any(true))}));
                    Reference<text::XText> body = Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
                    Reference<text::XTextCursor> cursorObject = body->createTextCursor();
                    Reference<text::XTextRange> cursor(cursorObject.get());
                    for (const QString& p : paragraphs) {
                        // The false argument inserts at the cursor without replacing what it
                        // covers. The break after each paragraph, the last one included, leaves an
                        // empty paragraph at the end, and the table goes in there.
                        body->insertString(cursor, ou(p), false);
                        body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                    }
                    if (table) {
                        // Text content has to be created by the document it will be inserted into,
                        // hence the document's own factory and not the global one.
                        Reference<text::XTextTable> t(Reference<lang::XMultiServiceFactory>(doc, uno::UNO_QUERY_THROW)
                                                          ->createInstance(ou(QStringLiteral("com.sun.star.text.TextTable"))),
                                                      uno::UNO_QUERY_THROW);
                        // Two rows by two columns. The size must be set before the table is
                        // inserted, and the cells can be filled only after that. A1 and B1 are the
                        // two cells of the first row; the second row stays empty.
                        t->initialize(2, 2);
                        body->insertTextContent(cursor, Reference<text::XTextContent>(t.get()), false);
                        Reference<text::XText>(t->getCellByName(ou(QStringLiteral("A1"))), uno::UNO_QUERY_THROW)
                            ->setString(ou(QStringLiteral("[Фото (фас)]")));
                        Reference<text::XText>(t->getCellByName(ou(QStringLiteral("B1"))), uno::UNO_QUERY_THROW)
                            ->setString(ou(QStringLiteral("[Фото (профиль)]")));
                    }
                    // The filter name decides the format, not the extension in the URL: this one
                    // writes a Word 97 template, while the benches save ordinary documents with
                    // "MS Word 97".
                    Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                        ->storeToURL(ou(url(file)), props({prop("FilterName", uno::Any(ou(QStringLiteral("MS Word 97 Vorlage"))))}));
                    // With true, a listener that objects to the closing takes over the duty to
                    // close the document later.
                    Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
                };
                QStringList paragraphs;
                for (const char* p : kResolution)
                    paragraphs << QString::fromUtf8(p);
                write(paragraphs, resolution, false);
                // Only the card gets the table, since its two cells hold the photo placeholders.
                write({QStringLiteral("УЧЕТНАЯ КАРТОЧКА № [Карточка №], заполнена [Дата заполнения]"),
                       QStringLiteral("[ФИО.ИП], [д. рождения], [Адрес]; учится [Место учебы], работает [Место работы]"),
                       QStringLiteral("Мать: [мать.ФИО], [мать.телефон], [мать.место работы]"),
                       QStringLiteral("Отец: [отец.ФИО], [отец.телефон], [отец.место работы]"),
                       QStringLiteral("На учете: [Состоит на учете] с [Дата постановки на учет] ([Строка.Дата постановки на учет])"),
                       QStringLiteral("Инспектор ПДН: [Инспектор ПДН]; участковый: [Участковый инспектор]; составил [Карточку составил]"),
                       QStringLiteral("Приметы: [Особые приметы]; кличка [Кличка]; досуг [Досуг]")},
                      card, true);
            },
            120000, &error);
        if (!made)
            std::fprintf(stderr, "templates not made: %s\n", qPrintable(error));
        return made;
    }

    // Fills the tables with rows computed from the loop counters, so every run works on the same
    // data, and builds the id lists handed to the print commands. Stops at the first file or table
    // that fails.
    bool fill()
    {
        engine::Session& s = core::session();
        // Appends and commits the rows one by one. A missing alias, a refused append or a failed
        // commit ends the table at once, and the rows committed before it stay.
        const auto rows = [&s](const char* table, const QVector<QVector<QPair<QString, Value>>>& values) {
            engine::Alias* a = s.alias(QString::fromLatin1(table));
            for (const auto& v : values)
                if (!a || !a->append(v) || a->commit(true) == engine::CommitResult::Failed)
                    return false;
            return true;
        };
        static const char* const kPng =
            "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAGCAIAAABrW6giAAAAEElEQVR4nGM4IScHRwyUcgDHCxhhZS03gwAAAABJRU5ErkJggg==";
        // Both files get the same bytes; only the names differ, and they must match the face and
        // profile paths stored with the persons below.
        for (const char* name : {"фас.png", "профиль.png"}) {
            QFile f(root + QStringLiteral("Фото/") + QString::fromUtf8(name));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(QByteArray::fromBase64(kPng));
        }
        QVector<QVector<QPair<QString, Value>>> handbooks, komiss, persons, addresses, links, materials;
        // Ids 1 to 10 match the range of i % 10 + 1, which the persons use to point into both
        // handbooks.
        for (int i = 1; i <= 10; ++i) {
            handbooks.append({{"Id", Value::integer(i)}, {"Name", Value::text(QStringLiteral("Инспектор %1").arg(i))}});
        }
        if (!rows("HB_Men", handbooks))
            return false;
        // The list is reused for the schools; without clearing it the inspectors would be written
        // to HB_School as well.
        handbooks.clear();
        for (int i = 1; i <= 10; ++i)
            handbooks.append({{"Id", Value::integer(i)}, {"Name", Value::text(QStringLiteral("Школа № %1").arg(i))}});
        if (!rows("HB_School", handbooks))
            return false;
        // The starting months are 1, 4, 7 and 10 of 2024. The meeting dates of the materials run
        // from 15 January to 16 September, so they fall after the first, second or third start,
        // and the fourth begins later than all of them.
        for (int i = 0; i < 4; ++i)
            komiss.append({{"Id", Value::integer(i + 1)},
                           {"DateBeg", Value::date(QDate(2024, 1 + 3 * i, 1))},
                           {"Predsedatel", Value::text(QStringLiteral("Председатель %1").arg(i))},
                           {"Sekretar", Value::text(QStringLiteral("Секретарь %1").arg(i))},
                           {"Chlens", Value::text(QStringLiteral("Члены состава %1").arg(i))},
                           {"Prisutstvovali", Value::text(QStringLiteral("Присутствовали %1").arg(i))}});
        if (!rows("HB_Komiss", komiss))
            return false;
        const QString face = root + QStringLiteral("Фото/фас.png"), profile = root + QStringLiteral("Фото/профиль.png");
        // Ids 201 and 202 are the adults; everything up to 200 is a child.
        for (int i = 1; i <= kCards + 2; ++i) {
            const bool parent = i > kCards;
            // The handbook ids always stay within 1 to 10: person 7 gets school 8 and IdHB_Men5 (7
            // + 3) % 10 + 1 = 1, person 10 gets school 1 and IdHB_Men5 4. Even ids are on account,
            // odd ones are not.
            persons.append({{"Id", Value::integer(i)},
                            {"Children", Value::number(parent ? 2 : 1)},
                            {"FIO", Value::text(parent ? QStringLiteral("Петрова Анна Ивановна")
                                                       : QStringLiteral("Иванов%1 Петр Сергеевич").arg(i))},
                            {"Sex", Value::text(parent ? QStringLiteral("Ж") : QStringLiteral("М"))},
                            {"BirthDay", Value::date(QDate(2008, 1, 1).addDays(i))},
                            {"OnAccount", Value::logical(i % 2 == 0)},
                            {"DateAccount1", Value::date(QDate(2023, 1, 1).addDays(i))},
                            {"IdHB_School", Value::integer(i % 10 + 1)},
                            {"IdHB_Men2", Value::integer(i % 10 + 1)},
                            {"IdHB_Men5", Value::integer((i + 3) % 10 + 1)},
                            {"Primeta", Value::text(QStringLiteral("шрам на левой руке"))},
                            {"Foto_Face", Value::text(face)},
                            {"Foto_Profile", Value::text(profile)}});
            // One address for each person, adults included, with the person's id as its own id.
            addresses.append({{"Id", Value::integer(i)},
                              {"IdPerson", Value::integer(i)},
                              {"Date", Value::date(QDate(2020, 1, 1))},
                              {"Town", Value::text(QStringLiteral("Тверь"))},
                              {"Street", Value::text(QStringLiteral("Ленина"))},
                              {"House", Value::text(QString::number(i))}});
            // Every child is linked to adult 201; adult 202 gets no links.
            if (!parent)
                links.append({{"Id", Value::integer(i)}, {"IdAdult", Value::integer(kCards + 1)}, {"IdChildren", Value::integer(i)}});
        }
        if (!rows("Person", persons) || !rows("Adress", addresses) || !rows("AdultChildren", links))
            return false;
        for (int i = 1; i <= kMaterials; ++i) {
            // The integer division gives two materials in a row to each person: 1 and 2 go to
            // person 1, 3 and 4 to person 2, 49 and 50 to person 25. The parent is always 201, the
            // adult the children are linked to. Ids start at 1001, apart from the person ids.
            materials.append({{"Id", Value::integer(1000 + i)},
                              {"Children", Value::number(1)},
                              {"IdPerson", Value::integer((i + 1) / 2)},
                              {"IdParent", Value::integer(kCards + 1)},
                              {"ProtokolNomer", Value::text(QString::number(i))},
                              {"ProtokolDate", Value::date(QDate(2024, 1, 1).addDays(i))},
                              {"QuorvelDate", Value::date(QDate(2024, 1, 1).addDays(i))},
                              {"QuorvelTime", Value::text(QStringLiteral("1530"))},
                              {"QuorvelText", Value::text(QStringLiteral("распивал спиртные напитки в общественном месте"))},
                              {"KomissDate", Value::date(QDate(2024, 1, 10).addDays(i * 5))},
                              {"KomissNomer", Value::text(QString::number(i))},
                              {"KomissPostanovil", Value::text(QStringLiteral("наложить штраф"))},
                              {"Summa", Value::number(500 + i)},
                              {"Attract1", Value::logical(i % 2 == 0)}});
            // The comma is added only when something is already there, which gives "1001,1002" up
            // to 1050 with no comma at the front.
            ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(1000 + i);
        }
        if (!rows("Protokol", materials))
            return false;
        // Stops at kCards, so the two adults get no card.
        for (int i = 1; i <= kCards; ++i)
            cards += (cards.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(i);
        return true;
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the opener is gone.
    QTemporaryDir dir;
    QuietUi quiet;
    std::unique_ptr<core::opentable> opener;
    QString root, resolution, card, ids, cards;
    // Set as the last step of the constructor, so true means that the templates and all the rows
    // are in place.
    bool ok = false;
};

// Built on the first call, inside the first bench that runs but before its timed loop. A failed
// build is not repeated: later calls return the same object with ok still false.
Data& data()
{
    static Data d;
    return d;
}

// Stays 0 when the plain bench was filtered out or skipped, and the ratio is then not reported.
double g_baseline = 0; // seconds for 50 plain loads and saves

void BM_ResolutionTemplateLoadSave50(benchmark::State& state)
{
    Data& d = data();
    if (!d.ok) {
        state.SkipWithError("no data or no office");
        return;
    }
    const QString out = d.root + QStringLiteral("plain.doc");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QString error;
        office::Session::instance().run(
            [&](const office::OfficeConnection& c) {
                Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
                for (int i = 0; i < kMaterials; ++i) {
                    // AsTemplate opens a new untitled document based on the template instead of
                    // the template file itself.
                    Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                        ou(url(d.resolution)), ou(QStringLiteral("_blank")), 0,
                        props({prop("AsTemplate", uno::Any(true)), prop("Hidden", uno::Any(true))}));
                    // All the saves go to the same plain.doc, so overwriting must be allowed from
                    // the second one on.
                    Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                        ->storeToURL(ou(url(out)), props({prop("FilterName", uno::Any(ou(QStringLiteral("MS Word 97")))),
                                                          prop("Overwrite", uno::Any(true))}));
                    // Closing inside the loop keeps the documents from piling up in the office
                    // process.
                    Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
                }
            },
            600000, &error);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean seconds for one iteration, that is for all 50 documents and not for one: 6 s over 3
    // iterations gives 2.
    g_baseline = total / double(state.iterations());
}
// The library runs benches in the order of registration, so this one has to stay above the bench
// that reads g_baseline.
BENCHMARK(BM_ResolutionTemplateLoadSave50)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the print command as a whole, from the list of ids to its result. The total is kept by
// hand next to the library's own timing, because the ratio needs it in seconds.
void BM_ResolutionSingle50(benchmark::State& state)
{
    Data& d = data();
    if (!d.ok) {
        state.SkipWithError("no data or no office");
        return;
    }
    core::globals().plOpenOffice = false;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Takes the list of ids, then the template by its path below the templates folder. The
        // result is read as a bool, and false ends the bench with an error and without a ratio.
        const bool done = ui::runCommand(QStringLiteral("prnPostanovil"),
                                         {d.ids, QStringLiteral("Входящий материал\\Постановление"), QString()})
                              .toBool();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) {
            state.SkipWithError("the run failed");
            return;
        }
        // Removing the TEMP folder keeps one iteration from starting with the files of the one
        // before. The library's clock is paused for it, and total was already taken above.
        state.PauseTiming();
        QDir(d.root + QStringLiteral("TEMP")).removeRecursively();
        state.ResumeTiming();
    }
    // Both sides are means over 50 resolutions: 9 s over 3 iterations against a baseline of 2 s
    // gives 1.5.
    if (g_baseline > 0)
        state.counters["vs_load_save"] = total / double(state.iterations()) / g_baseline;
}
BENCHMARK(BM_ResolutionSingle50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PersonCards200(benchmark::State& state)
{
    Data& d = data();
    if (!d.ok) {
        state.SkipWithError("no data or no office");
        return;
    }
    core::globals().plOpenOffice = false;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Passes the ids of the children only, and the card template with the photo table.
        const bool done =
            ui::runCommand(QStringLiteral("prnPersonCard"), {d.cards, QStringLiteral("Список НС\\Карточка")}).toBool();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) {
            state.SkipWithError("the run failed");
            return;
        }
        state.PauseTiming();
        QDir(d.root + QStringLiteral("TEMP")).removeRecursively();
        state.ResumeTiming();
    }
    // Total seconds become milliseconds per iteration and then per card: 30 s in one iteration
    // gives 30000 / 200 = 150.
    state.counters["ms_per_card"] = total * 1000 / double(state.iterations()) / kCards;
}
// A fixed count of one keeps the library from repeating the 200 cards to reach its minimum time.
BENCHMARK(BM_PersonCards200)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

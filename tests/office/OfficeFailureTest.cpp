// A missing, broken, killed or hung office: the failure is reported, nothing hangs, and the next
// document works.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"
#include "office/Uno.h"

#include "core/Globals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QUrl>

#include <csignal>
#include <thread>

using namespace officetest;

namespace {

// Reported when the office goes away under a document already created; the next text is for an
// office that stops while a document is being created.
const QString kLost = QStringLiteral("Связь с LibreOffice прервана, документ не сформирован");
const QString kStopped = QStringLiteral("LibreOffice прекратил работу, документ не сформирован");

// Kills the office behind the session's back and waits until the session has noticed.
void killOffice(int signal = SIGKILL)
{
    const pid_t pid = office::Session::instance().officePid();
    // The check guards the kill below. A negative pid addresses a whole process group, so the
    // office goes down with its child processes, but a pid of 0 would signal the test's own group.
    ASSERT_GT(pid, 0);
    ::kill(-pid, signal);
    // A signal such as SIGSTOP does not end the process, so there is no lost connection to wait
    // for.
    if (signal != SIGKILL)
        return;
    // Waits at most 250 times 20 ms, five seconds. Returning only after the session has noticed
    // makes the calls that follow meet an office already known to be dead.
    for (int i = 0; i < 250 && office::Session::instance().alive(); ++i)
        QThread::msleep(20);
    ASSERT_FALSE(office::Session::instance().alive());
}

// Gone or only waiting to be reaped.
bool processGone(pid_t pid)
{
    // Linux keeps this file as long as the process has an entry in the process table, so a file
    // that cannot be opened counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may contain spaces or a ")" itself, so the last
    // one is taken. The state letter comes two characters later: in "12 (a) b) Z 1" that is Z, a
    // process that has ended but has not been reaped.
    const qsizetype paren = line.lastIndexOf(')');
    return paren >= 0 && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

// Writes a one-line shell script that stands in for the office program, and returns its path.
QString script(const DataRoot& root, const char* name, const char* body)
{
    const QString path = root.path(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\n") + body + "\n");
    f.close();
    // A newly created file is not executable, and without this permission the script could not be
    // started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A template that takes the office a while to load: many paragraphs, or many cells. The paragraphs
// are written as a flat document here, which the office turns into a template.
void makeSlowTemplate(const QString& file, bool calc)
{
    using namespace com::sun::star;
    using com::sun::star::uno::Reference;
    // The intermediate text file lies beside the template, under its full name plus ".fodt". A
    // workbook does not need one, since its cells are filled through the office itself.
    const QString flat = file + QStringLiteral(".fodt");
    if (!calc) {
        // The inner block closes the file at its end, so everything is on disk before the office
        // opens it below.
        QFile f(flat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A flat document is a single XML file without a package, so the root element has to name
        // the document type itself.
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>\n");
        for (int i = 0; i < 30000; ++i)
            f.write(QStringLiteral("<text:p>Абзац %1 длинного шаблона, который долго открывается.</text:p>\n").arg(i).toUtf8());
        f.write("</office:text></office:body></office:document>\n");
    }
    QString error;
    ASSERT_TRUE(office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            // Workbooks start from an empty factory document, texts from the flat file just
            // written. Hidden keeps the office from showing a window.
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                office::ou(calc ? QStringLiteral("private:factory/scalc") : QUrl::fromLocalFile(flat).toString(QUrl::FullyEncoded)),
                office::ou(QStringLiteral("_blank")), 0, office::props({office::prop("Hidden", uno::Any(true))}));
            if (calc) {
                // 20000 rows of 20 columns make 400000 cells. Even columns get texts and odd ones
                // numbers: row 3 holds "Ячейка 3" in column 0 and 3.0 in column 1.
                constexpr int kRows = 20000, kCols = 20;
                uno::Sequence<uno::Sequence<uno::Any>> rows(kRows);
                for (int r = 0; r < kRows; ++r) {
                    uno::Sequence<uno::Any> row(kCols);
                    for (int col = 0; col < kCols; ++col)
                        row.getArray()[col] = col % 2 ? uno::Any(double(r * col))
                                                      : uno::Any(office::ou(QStringLiteral("Ячейка %1").arg(r)));
                    rows.getArray()[r] = row;
                }
                Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
                Reference<table::XCellRange> sheet(
                    Reference<container::XIndexAccess>(book->getSheets(), uno::UNO_QUERY_THROW)->getByIndex(0), uno::UNO_QUERY_THROW);
                // Positions are given as column, row and include both ends, hence the minus 1.
                // setDataArray demands an array of exactly the range's size, and one call replaces
                // 400000 separate writes.
                Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, kCols - 1, kRows - 1), uno::UNO_QUERY_THROW)
                    ->setDataArray(rows);
            }
            // The filter, not the file name, decides the format, so it has to be a template filter
            // that matches the kind of document.
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(office::ou(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)),
                             office::props({office::prop("FilterName", uno::Any(office::ou(calc ? QStringLiteral("calc8_template")
                                                                                                 : QStringLiteral("writer8_template"))))}));
            // The document is closed so that the load measured later has to open the template from
            // its file.
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        120000, &error))
        << error.toStdString();
}

// Copies the session's options when created and puts them back when it goes out of scope, also
// when an ASSERT leaves the test early. It must be declared before the options are changed.
struct OptionsGuard {
    office::SessionOptions saved = office::Session::instance().options();
    ~OptionsGuard() { office::Session::instance().options() = saved; }
};

} // namespace

// First a text, then a workbook loses its office halfway. The calls that follow must fail with one
// message in all, and the next document must work without any preparation.
TEST(OfficeFailure, KilledInTheMiddleOfAFill)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    makeWriterTemplate(root.templates(QStringLiteral("Постановление.dot")), QStringLiteral("MS Word 97 Vorlage"));
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));

    ASSERT_TRUE(office::WordCreate(QStringLiteral("Постановление")));
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Иванова")));
    // Kept for comparison: a different pid later proves that another office process was started.
    const pid_t first = office::Session::instance().officePid();
    killOffice();
    EXPECT_FALSE(office::WordReplace(kInCell, QDate(2024, 1, 2)));
    EXPECT_FALSE(office::WordReplace(kNumber, 3));
    // Finishing the lost document fails too and leaves no file behind, so a half-filled one cannot
    // be taken for the result.
    EXPECT_FALSE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("x.doc"))));
    EXPECT_EQ(ui.texts(), QStringList{kLost}); // said once for the document
    EXPECT_FALSE(QFileInfo::exists(root.path(QStringLiteral("x.doc"))));

    // The next document starts a new office and works.
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Постановление")));
    EXPECT_NE(office::Session::instance().officePid(), first);
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Петрова")));
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("y.doc"))));
    EXPECT_TRUE(readWriter(root.path(QStringLiteral("y.doc")))
                    .paragraphs.contains(QStringLiteral("Постановление в отношении Петрова вынесено")));

    // The same for a workbook: the writes waiting in the buffer are not reported as done.
    ui.messages.clear();
    // Messages were cleared just before, so the workbook has to report its own loss, again once
    // for three failing calls.
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    g.pnExcelStr = 3;
    // This write succeeds because the office is still alive; row 3 plus step 1 puts it into A4.
    // After the kill the next write has to return false.
    ASSERT_TRUE(office::ExcelValue(1, QStringLiteral("A"), 1));
    killOffice();
    EXPECT_FALSE(office::ExcelValue(0, QStringLiteral("B"), 2));
    EXPECT_FALSE(office::ExcelBorders(QStringLiteral("111")));
    EXPECT_FALSE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("x.xls"))));
    EXPECT_EQ(ui.texts(), QStringList{kLost});
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A5"), QStringLiteral("снова")));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("y.xls"))));
    // A5 is read from the second workbook's file, which shows that nothing of the lost one hinders
    // the new one.
    EXPECT_EQ(readCalc(root.path(QStringLiteral("y.xls")), {QStringLiteral("Форма!A5")})[QStringLiteral("Форма!A5")],
              QVariant(QStringLiteral("снова")));
}

// A stopped process keeps its connection open, so no error ever arrives and the deadline alone can
// end the waiting. Both a finish and a creation are tried against such an office.
TEST(OfficeFailure, HungOfficeGivesUpAtTheDeadline)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    OptionsGuard guard;
    office::SessionOptions& options = office::Session::instance().options();
    // Short limits keep the test brief; the guard above restores the old ones afterwards.
    options.callTimeoutMs = 1500;
    options.loadTimeoutMs = 3000;

    // A call that blocks on a stopped office returns after the deadline, with the office killed. The
    // replacements wait for the pass, so the finish is the call that finds the office stopped.
    ASSERT_TRUE(office::WordCreate());
    // The pid is taken now because the session gives up this office later, and processGone still
    // has to look it up.
    const pid_t hung = office::Session::instance().officePid();
    killOffice(SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(office::WordReplace(QStringLiteral("[x]"), QStringLiteral("y")));
    EXPECT_FALSE(office::WordPrint());
    // Well above the 1.5 s call limit, to leave time for killing the office, yet low enough to
    // catch an endless wait.
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(ui.texts(), QStringList{kLost});
    // The office has to be really gone and not merely forgotten, or each hang would leave a
    // stopped process behind.
    EXPECT_TRUE(processGone(hung));

    // A workbook asked of a stopped office: the creation fails, saying that the office stopped.
    ui.messages.clear();
    ASSERT_TRUE(office::ExcelCreate());
    // Cancelling ends the document but not the office: killOffice needs a running one, and the
    // creation below must meet it stopped.
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Отмена")));
    killOffice(SIGSTOP);
    timer.restart();
    EXPECT_FALSE(office::ExcelCreate());
    EXPECT_LT(timer.elapsed(), 10000);
    // No document exists yet at this point, so the text is the one for an office that stopped, not
    // for a lost document.
    EXPECT_EQ(ui.texts(), QStringList{kStopped});

    // And the next one works on a new office.
    ASSERT_TRUE(office::ExcelCreate());
    ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A1"), 7));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("z.xls"))));
    EXPECT_EQ(readCalc(root.path(QStringLiteral("z.xls")), {QStringLiteral("#1!A1")})[QStringLiteral("#1!A1")],
              QVariant(7.0));
}

// Three programs that never become a working office are each tried in the four combinations of
// document kind and office setting, twelve creations in all.
TEST(OfficeFailure, MissingOrBrokenOfficeGivesTheSuitesMessages)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    OptionsGuard guard;
    core::Globals& g = core::globals();
    office::SessionOptions& options = office::Session::instance().options();
    // An office still running from an earlier test could serve the creations below, and the
    // program set in the options would not be started.
    office::shutdownOffice();
    // With plOpenOffice set, a workbook without a template name needs this file and otherwise
    // reports it as missing. An empty file is enough, because the office never gets as far as
    // opening it.
    QFile blank(root.templates(QStringLiteral("Пустой.xlt")));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.close();

    const struct {
        bool excel, openOffice;
        const char* text;
        const char* title;
        core::Icon icon;
    } cases[] = {
        {false, false, "Объект Word не создан", "Ошибка", core::Icon::Stop},
        {false, true, "Не найдено приложение. Установите OpenOffice.org", "Внимание", core::Icon::Exclamation},
        {true, false, "Объект Exel не создан", "Ошибка", core::Icon::Stop},
        {true, true, "Пакет OpenOffice.org не установлен на данном компьютере!", "Измените настройки программы",
         core::Icon::Exclamation},
    };
    const QString programs[] = {root.path(QStringLiteral("нет/soffice")),        // not installed
                                script(root, "exits", "exit 0"),                  // hands over and leaves
                                script(root, "sleeps", "exec sleep 600")};        // never answers
    // This bounds the program that never answers: the wait ends after 1.5 s instead of the 600 s
    // it would sleep.
    options.startTimeoutMs = 1500;
    for (const QString& program : programs) {
        options.officeProgram = program;
        for (const auto& c : cases) {
            SCOPED_TRACE(program.toStdString() + " " + c.text);
            g.plOpenOffice = c.openOffice;
            ui.messages.clear();
            QElapsedTimer timer;
            timer.start();
            EXPECT_FALSE(c.excel ? office::ExcelCreate() : office::WordCreate());
            EXPECT_LT(timer.elapsed(), 6000);
            // Exactly one message for each failed creation. ASSERT protects the access to the
            // first element in the lines below.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(ui.messages[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(ui.messages[0].icon, c.icon);
            // A pid of 0 means that the session holds no process after a failed start, not even
            // the one that was still sleeping.
            EXPECT_EQ(office::Session::instance().officePid(), 0);
            // Without a workbook a write returns false instead of crashing or trying another
            // start.
            EXPECT_FALSE(office::ExcelValue(QVariant(), QStringLiteral("A1"), 1));
        }
    }

    // The installed office works again in the same program.
    options.officeProgram.clear();
    g.plOpenOffice = false;
    ui.messages.clear();
    ASSERT_TRUE(office::WordCreate());
    EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("пустой.doc"))));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(OfficeFailure, KilledDuringALoadSaysThatTheOfficeStopped)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    // Both kinds are run because texts and workbooks are loaded by different calls. Each round
    // uses its own slow template, named with its full extension.
    for (const bool calc : {false, true}) {
        SCOPED_TRACE(calc ? "Calc" : "Writer");
        g.plOpenOffice = !calc;
        const QString name = calc ? QStringLiteral("Большой.ots") : QStringLiteral("Большой.ott");
        makeSlowTemplate(root.templates(name), calc);
        // How long a load takes here, to kill the office well inside the next one.
        QElapsedTimer timer;
        timer.start();
        // The first load succeeds and serves as the measure; it is then cancelled so that the
        // office is free for the load that gets killed.
        ASSERT_TRUE(calc ? office::ExcelCreate(name) : office::WordCreate(name));
        const qint64 loadMs = timer.elapsed();
        ASSERT_TRUE(calc ? office::ExcelPrint(QString(), 0, QStringLiteral("Отмена"))
                         : office::WordPrint(0, QStringLiteral("Отмена")));
        // The kill comes after a third of this time, at least 50 ms. With a shorter load it could
        // miss the loading phase.
        ASSERT_GT(loadMs, 150) << "the template loads too fast to kill the office during its load";

        ui.messages.clear();
        ui.notices.clear();
        const pid_t pid = office::Session::instance().officePid();
        // The creation blocks this thread, so the kill has to come from another one. It gets the
        // pid and the time by value: a load of 900 ms is interrupted after 300 ms.
        std::thread killer([pid, loadMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(loadMs / 3));
            ::kill(-pid, SIGKILL);
        });
        // No ASSERT may stand between the start of the thread and its join: it would return early,
        // and destroying a thread that is not joined ends the whole program.
        EXPECT_FALSE(calc ? office::ExcelCreate(name) : office::WordCreate(name));
        killer.join();
        EXPECT_EQ(ui.texts(), QStringList{kStopped});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(ui.messages[0].icon, core::Icon::Stop);

        // The next document starts a new office.
        ui.messages.clear();
        ASSERT_TRUE(calc ? office::ExcelCreate() : office::WordCreate());
        // The killed office is not used again: the blank document comes from another process.
        EXPECT_NE(office::Session::instance().officePid(), pid);
        const QString out = root.path(calc ? QStringLiteral("после.ods") : QStringLiteral("после.odt"));
        ASSERT_TRUE(calc ? office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out)
                         : office::WordPrint(0, QStringLiteral("Save"), out));
        EXPECT_TRUE(QFileInfo::exists(out));
        EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    }
}

// The death of an idle office must stay invisible: the creation replaces the office by itself,
// succeeds at the first try and shows no message.
TEST(OfficeFailure, KilledRightBeforeACreateStartsANewOffice)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    makeWriterTemplate(root.templates(QStringLiteral("Постановление.dot")), QStringLiteral("MS Word 97 Vorlage"));
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));
    // Text and workbook, each under both office settings. With openOffice set the template is
    // named with its extension, so the same .dot and .xlt files serve all four cases.
    const struct {
        bool calc, openOffice;
        const char* name;
        const char* out;
    } cases[] = {{false, false, "Постановление", "до.doc"}, {false, true, "Постановление.dot", "до.odt"},
                 {true, false, "Реестр", "до.xls"},         {true, true, "Реестр.xlt", "до.ods"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        g.plOpenOffice = c.openOffice;
        // An office that runs, killed behind the program's back: the next document is asked for at once,
        // before the end of the connection is noticed.
        ASSERT_TRUE(office::WordCreate());
        ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Отмена")));
        const pid_t pid = office::Session::instance().officePid();
        // As in killOffice, a pid of 0 would turn the group signal on the test itself. That helper
        // is not used here because it waits until the session has noticed the loss.
        ASSERT_GT(pid, 0);
        ui.messages.clear();
        ::kill(-pid, SIGKILL);
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(c.calc ? office::ExcelCreate(name) : office::WordCreate(name)) << office::lastError().toStdString();
        // The old connection could still look alive at this moment, so the new pid shows that the
        // creation did not settle for it.
        EXPECT_NE(office::Session::instance().officePid(), pid);
        const QString out = root.path(QString::fromUtf8(c.out));
        if (c.calc) {
            ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A5"), QStringLiteral("новый")));
            ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out));
            // The value read back from the saved file shows that the replacement office did the
            // whole job, not just the creation.
            EXPECT_EQ(readCalc(out, {QStringLiteral("Форма!A5")})[QStringLiteral("Форма!A5")], QVariant(QStringLiteral("новый")));
        } else {
            ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Петрова")));
            ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out));
            EXPECT_TRUE(readWriter(out).paragraphs.contains(QStringLiteral("Постановление в отношении Петрова вынесено")));
        }
        // Messages were cleared just before the kill, so a message left here would come from the
        // restart or from the work after it.
        EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    }
}

// Report printing: layouts read from their JSON files, the search for a named layout, the
// refusals (no name, nothing to print), the preview window's pages, printouts to a PDF file whose
// text is read back with pdftotext, copies and the printer dialog, and a picture of a page.
#include "UiTestSupport.h"

#include "ui/print/GoPrint.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using namespace uitest;

// The text of each page of a PDF file, as pdftotext reads it.
QStringList pdfPages(const QString& pdf)
{
    // The "-" argument sends the text to standard output, so no second file is left behind, and
    // -layout keeps the cells of a table row on one text line, which the pattern "59 Лицо 60"
    // further down relies on.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that can't be started, takes over 30 seconds or ends with an error gives an empty
    // list. Callers must therefore check the number of pages before they index the list.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    // pdftotext ends each page with a form feed, so a two-page file splits into three pieces.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Drops the blank piece after the last form feed. Without this the page counts compared in the
    // tests would be one too high.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Shared by most of the tests below, which compare its captions, title and summary word for word,
// so a change of wording here has to be repeated there. Its columns cover the running number "#",
// plain fields of text, number and date type, and an expression joined from Code and Id.
const char* kListLayout = R"({
  "comment": "Список лиц",
  "title": [{"text": "Список лиц комиссии", "align": "center", "bold": true, "size": 14}],
  "pageHeader": [{"text": "Отчёт от {date}", "align": "right", "italic": true}],
  "columns": [
    {"caption": "№ п/п", "value": "#", "width": 1},
    {"caption": "Фамилия, имя", "value": "Name", "width": 5},
    {"caption": "Сумма", "value": "Summa", "width": 2},
    {"caption": "Код и номер", "value": "trim(Code) || '-' || Id", "width": 2},
    {"caption": "Дата рождения", "value": "Born", "width": 2, "align": "center"}
  ],
  "summary": ["Всего: {count}, на сумму {sum:Summa}"],
  "pageFooter": [{"text": "Страница {page} из {pages}", "align": "center"}]
})";

// Fixture that gives a test its own REPORTS folder for layouts and redirects printouts to a PDF
// file. A typical test writes a layout, fills a cursor, calls GoPrint and then reads the messages
// collected in `ui` or the pages of the PDF.
class GoPrintTest : public UiTest
{
  protected:
    void SetUp() override
    {
        // The base goes first because `dir`, used for both paths below, comes from it.
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a machine without the tool
        // gets this one message instead of a row of puzzling page counts.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            << "pdftotext (poppler-utils) is needed: scripts/install-deps.sh installs it";
        reports = dir.filePath(QStringLiteral("Шаблоны/REPORTS"));
        ASSERT_TRUE(QDir().mkpath(reports));
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        // The target is state outside the fixture: it holds for the GoPrint calls that follow
        // until TearDown resets it.
        ui::setPrintToFile(pdf);
    }
    void TearDown() override
    {
        // Reset before the base is torn down, so that a later test can't print to this test's
        // path.
        ui::setPrintToFile(QString());
        UiTest::TearDown();
    }
    // Puts a layout into the REPORTS folder, replacing a file of the same name. The assertion
    // leaves just this helper, so after a failed open the calling test still runs on.
    void writeLayout(const QString& file, const char* json)
    {
        QFile f(QDir(reports).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    // A fresh cursor `name` of people 1..n, named "Лицо 1".., with amounts 10, 20, .., codes
    // "К1".. and birthdays in January 2010.
    engine::Alias* fill(const QString& name, int n)
    {
        engine::Session& s = core::session();
        // Closing an earlier cursor of the same name lets a test refill it inside a loop. Use the
        // pointer returned last, not one from an earlier call.
        s.close(name);
        engine::Alias* a = s.createCursor(name, peopleSchema());
        // EXPECT with an explicit return, because the ASSERT macros can't be used in a function
        // that returns a value. Callers check for null themselves.
        EXPECT_NE(a, nullptr) << s.lastError().toStdString();
        if (!a) return nullptr;
        QVector<QVector<engine::Value>> rows;
        // The values stand in the order of the columns of peopleSchema(), so a change of that
        // schema must be followed here. The day i % 28 + 1 stays within 1 to 28: row 3 is born on
        // 04.01.2010, row 27 on the 28th, and row 28 starts again on the 1st.
        for (int i = 1; i <= n; ++i)
            rows.append({engine::Value::integer(i), engine::Value::text(QStringLiteral("Лицо %1").arg(i)),
                         engine::Value::date(QDate(2010, 1, i % 28 + 1)), engine::Value::number(i * 10),
                         engine::Value::logical(false), engine::Value::text(QString()),
                         engine::Value::text(QStringLiteral("К%1").arg(i))});
        // With n = 0 the cursor stays empty, which is how the refusal test gets its empty table.
        if (n) {
            EXPECT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
        }
        // Leaves the pointer on the first row, so a test that wants to see it restored has to move
        // it elsewhere first.
        a->goTop();
        return a;
    }
    // Marks the given record numbers as deleted, counted from 1. The pointer ends on the last of
    // them, and an empty list changes nothing.
    static void markDeleted(engine::Alias* a, const QList<int>& rows)
    {
        for (int r : rows) {
            ASSERT_TRUE(a->go(r));
            ASSERT_TRUE(a->deleteRow());
        }
    }
    QString reports, pdf;
};

// ---- Layouts ---------------------------------------------------------------------------

TEST_F(GoPrintTest, ALayoutReadsItsBandsAndColumns)
{
    ui::ReportLayout l;
    QString error;
    ASSERT_TRUE(ui::ReportLayout::parse(kListLayout, &l, &error)) << error.toStdString();
    // The layout names neither paper nor orientation, so these two lines check the defaults: A4,
    // upright.
    EXPECT_EQ(l.paper, "A4");
    EXPECT_FALSE(l.landscape);
    ASSERT_EQ(l.title.size(), 1);
    EXPECT_EQ(l.title[0].text, "Список лиц комиссии");
    EXPECT_TRUE(l.title[0].bold);
    EXPECT_DOUBLE_EQ(l.title[0].size, 14);
    EXPECT_EQ(l.title[0].align, ui::ReportAlign::Center);
    ASSERT_EQ(l.columns.size(), 5);
    EXPECT_EQ(l.columns[1].value, "Name");
    EXPECT_DOUBLE_EQ(l.columns[1].width, 5);
    // A column without "align" keeps the value unset instead of falling back to left. That leaves
    // the choice to the reading of the rows, where Summa turns out right-aligned as a number.
    EXPECT_FALSE(l.columns[2].align.has_value());
    EXPECT_EQ(l.columns[4].align, ui::ReportAlign::Center);
    ASSERT_EQ(l.summary.size(), 1); // a plain text is a line
    // The field is picked out of the placeholder {sum:Summa} in the summary text, not out of the
    // columns.
    EXPECT_EQ(l.sumFields(), QStringList{"Summa"});
}

TEST_F(GoPrintTest, AFaultyLayoutIsRefusedWithItsReason)
{
    // Each text has one fault, and `reason` is a fragment the error must contain, mostly the
    // offending key or value itself. The first lacks its closing brace, "colums" and "wide" are
    // unknown keys, and the semicolon case shows that a column expression can't carry further
    // statements.
    struct
    {
        const char* json;
        const char* reason;
    } const cases[] = {
        {"{\"columns\": [{\"value\": \"Name\"}]", "JSON"},
        {"[1, 2]", "объектом"},
        {"{}", "колонок"},
        {"{\"columns\": [{\"caption\": \"Ф\"}]}", "value"},
        {"{\"columns\": [{\"value\": \"Name\", \"wide\": 3}]}", "wide"},
        {"{\"colums\": []}", "colums"},
        {"{\"columns\": [{\"value\": \"Name\", \"align\": \"middle\"}]}", "middle"},
        {"{\"columns\": [{\"value\": \"1); drop table People; select (1\"}]}", ";"},
        {"{\"paper\": \"B7\", \"columns\": [{\"value\": \"Name\"}]}", "B7"},
        {"{\"title\": [\"Лист {pag}\"], \"columns\": [{\"value\": \"Name\"}]}", "{pag}"},
        {"{\"title\": [\"Лист {page\"], \"columns\": [{\"value\": \"Name\"}]}", "{"},
        {"{\"summary\": [{\"bold\": true}], \"columns\": [{\"value\": \"Name\"}]}", "text"},
        {"{\"fontSize\": 0, \"columns\": [{\"value\": \"Name\"}]}", "fontSize"},
    };
    for (const auto& c : cases) {
        ui::ReportLayout l;
        QString error;
        EXPECT_FALSE(ui::ReportLayout::parse(c.json, &l, &error)) << c.json;
        // Just a fragment is compared, so the wording of a message may change as long as it still
        // names the culprit.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.json << " -> " << error.toStdString();
    }
}

TEST_F(GoPrintTest, PlaceholdersExpandAndDoubledBracesStayBraces)
{
    // Echoes what the expander passes in, as "name" or "name=argument", so the expected texts show
    // how a placeholder was taken apart.
    auto value = [](const QString& name, const QString& arg) {
        return name + (arg.isEmpty() ? "" : "=" + arg);
    };
    // {Pages} arrives as "pages": placeholder names are lowercased before the callback sees them.
    EXPECT_EQ(ui::expandReportText("Лист {page} из {Pages}", value), "Лист page из pages");
    // The argument loses its surrounding blanks but keeps its case, since it names a field: "{sum:
    // Summa }" gives "sum" and "Summa".
    EXPECT_EQ(ui::expandReportText("{sum: Summa } руб.", value), "sum=Summa руб.");
    // Doubled braces are taken before placeholders, so "{{page}}" becomes the literal "{page}" and
    // isn't looked up as a page number.
    EXPECT_EQ(ui::expandReportText("{{page}} {{", value), "{page} {");
}

TEST_F(GoPrintTest, ANamedLayoutIsFoundBesideTheTemplates)
{
    writeLayout("lstPeople.qrl", kListLayout);
    QDir(dir.path()).mkpath(QStringLiteral("Шаблоны/Реестры"));
    {
        // An empty file is enough, because the search goes by file name and doesn't read the
        // layout.
        QFile f(dir.filePath(QStringLiteral("Шаблоны/Реестры/Список.qrl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The expected path has the spelling used on disk. A name asked for in another case must still
    // come back in this form.
    const QString inReports = QDir(reports).filePath("lstPeople.qrl");
    // The names cover differences of case, both kinds of slash, a leading Reports folder, and the
    // endings .frx and .qrl or none. "Реестры\Список" is found from the Шаблоны folder, beside
    // REPORTS. chopped(4) cuts ".qrl" off to test a full path without its ending. An unknown or
    // empty name gives an empty path.
    struct
    {
        QString name;
        QString path;
    } const cases[] = {
        {"lstPeople", inReports},
        {"LSTPEOPLE", inReports},
        {"Reports\\lstPeople", inReports},
        {"reports/lstpeople.frx", inReports},
        {"lstPeople.FRX", inReports},
        {"lstPeople.qrl", inReports},
        {"Реестры\\Список", dir.filePath("Шаблоны/Реестры/Список.qrl")},
        {inReports.chopped(4), inReports},
        {"lstNobody", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::reportLayoutPath(c.name), c.path) << c.name.toStdString();
}

// ---- Refusals ----------------------------------------------------------------------------

TEST_F(GoPrintTest, NothingIsPrintedWithoutANameOrWithoutRowsToPrint)
{
    // The layout exists in all cases, so a refusal can come only from the name or from the rows.
    writeLayout("lstPeople.qrl", kListLayout);
    // Rows marked deleted count as nothing to print whether the session shows them or hides them.
    // The two settings are separate cases because with marked rows shown the table still looks
    // filled to a plain walk through it.
    struct
    {
        const char* what;
        int rows;
        QList<int> deleted;
        bool showDeleted;
        QString name;
        QString message;
    } const cases[] = {
        {"no name", 3, {}, true, "", ui::kNoReportName},
        {"blank name", 3, {}, true, "   ", ui::kNoReportName},
        {"empty table", 0, {}, true, "lstPeople", ui::kNoDataToPrint},
        {"every row marked deleted, marked rows shown", 3, {1, 2, 3}, true, "lstPeople", ui::kNoDataToPrint},
        {"every row marked deleted, marked rows hidden",
         3,
         {1, 2, 3},
         false,
         "lstPeople",
         ui::kNoDataToPrint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Alias* a = fill("Prn", c.rows);
        ASSERT_NE(a, nullptr);
        markDeleted(a, c.deleted);
        core::session().setShowDeleted(c.showDeleted);
        // The recorded messages pile up over calls, so they are emptied here to let the exact
        // comparison below see this case alone.
        ui.messages.clear();
        ui.titles.clear();
        QFile::remove(pdf);
        // GoPrint returns true for a refusal as well, so the outcome has to be read from the
        // messages and the PDF, not from the return value.
        EXPECT_TRUE(ui::GoPrint(c.name, "Prn", "To Print"));
        EXPECT_EQ(ui.messages, QStringList{c.message});
        EXPECT_EQ(ui.titles, QStringList{ui::kPrintTitle});
        EXPECT_FALSE(QFile::exists(pdf));
        // The global holds the path of the layout after a successful preview, as the preview test
        // shows. A refusal must leave it unset.
        EXPECT_TRUE(core::globals().pcToolsPrint.isEmpty());
    }
}

TEST_F(GoPrintTest, AnUnknownAliasOrLayoutIsSaidAndNothingIsPrinted)
{
    fill("Prn", 2);
    // Neither the alias nor the layout file exists yet, and the one message is about the table.
    // This fixes the order of the checks: alias first, layout second.
    EXPECT_TRUE(ui::GoPrint("lstPeople", "Nobody", "To Print"));
    EXPECT_EQ(ui.messages, QStringList{"Таблица не найдена"});
    EXPECT_TRUE(ui::GoPrint("lstPeople", "Prn", "To Print"));
    ASSERT_EQ(ui.messages.size(), 2);
    // Comparing the start and the end leaves open what the message says between "Шаблон " and the
    // file name.
    EXPECT_TRUE(ui.messages[1].startsWith("Шаблон ")) << ui.messages[1].toStdString();
    EXPECT_TRUE(ui.messages[1].endsWith("lstPeople.qrl не найден.")) << ui.messages[1].toStdString();
    // A field missing from the table can't be noticed while the JSON is parsed, since parsing
    // doesn't know the table. The error appears when the expression meets the cursor.
    writeLayout("lstBad.qrl", R"({"columns": [{"value": "Nosuchfield + 1"}]})");
    EXPECT_TRUE(ui::GoPrint("lstBad", "Prn", "To Print"));
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_TRUE(ui.messages[2].contains("Nosuchfield")) << ui.messages[2].toStdString();
    // Name is a text field and can't be summed. The message has to quote the field.
    writeLayout("lstBadSum.qrl", R"({"summary": ["{sum:Name}"], "columns": [{"value": "Name"}]})");
    EXPECT_TRUE(ui::GoPrint("lstBadSum", "Prn", "To Print"));
    ASSERT_EQ(ui.messages.size(), 4);
    EXPECT_TRUE(ui.messages[3].contains("«Name»")) << ui.messages[3].toStdString();
    // Checked once at the end for all four calls, as the PDF is not removed in between.
    EXPECT_FALSE(QFile::exists(pdf));
}

// ---- Preview ------------------------------------------------------------------------------

TEST_F(GoPrintTest, ThePreviewShowsTheRowsOnAsManyPagesAsTheyNeed)
{
    writeLayout("lstPeople.qrl", kListLayout);
    struct
    {
        int rows;
        int pages;
    } const cases[] = {{3, 1}, {60, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The cursor is rebuilt for each case, so `p` is fetched anew.
        engine::Alias* p = fill("Prn", c.rows);
        ASSERT_NE(p, nullptr);
        // Row 2 rather than the first, where fill() left the pointer. A preview that merely went
        // back to the top would otherwise pass the check of recNo() below.
        ASSERT_TRUE(p->go(2));
        // Selects another alias first, so that the check for PRN below proves GoPrint made the
        // selection itself.
        core::session().select("SizeForm");
        // Stays -1 if no preview opens, and the comparison with the expected pages then fails.
        int pages = -1;
        QString title;
        // Must be set up before GoPrint is called, because that call doesn't return while its
        // modal window is open. The handler runs inside the call, so capturing the local variables
        // by reference is sound.
        whenModal([&](QWidget* m) {
            auto* preview = m->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(preview, nullptr);
            // Lets waiting events run before the pages are counted, so that work the preview has
            // queued is done.
            QCoreApplication::processEvents();
            pages = preview->pageCount();
            title = m->windowTitle();
            screenshot(m, QStringLiteral("GoPrintTest_Preview_%1").arg(c.rows));
            // Closing the window is what lets GoPrint return to the test.
            m->close();
        });
        // Two arguments: the default destination, the preview.
        EXPECT_TRUE(ui::GoPrint("lstPeople", "Prn"));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(title, ui::kPreviewTitle);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
        // The alias printed stays selected and its pointer where it was.
        EXPECT_EQ(core::session().selectedName().toUpper(), "PRN");
        EXPECT_EQ(p->recNo(), 2);
        EXPECT_EQ(core::globals().pcToolsPrint,
                  QDir::toNativeSeparators(QDir(reports).filePath("lstPeople.qrl")));
    }
}

TEST_F(GoPrintTest, OneArgumentPreviewsTheTableSelectedNow)
{
    writeLayout("lstPeople.qrl", kListLayout);
    fill("Prn", 2);
    // With the alias left out, GoPrint takes the table selected at the moment of the call, so the
    // selection has to be made beforehand.
    core::session().select("Prn");
    bool shown = false;
    whenModal([&](QWidget* m) {
        shown = m->findChild<QPrintPreviewWidget*>() != nullptr;
        m->close();
    });
    EXPECT_TRUE(ui::GoPrint("lstPeople"));
    EXPECT_TRUE(shown);
}

// ---- Printouts ----------------------------------------------------------------------------

TEST_F(GoPrintTest, APrintoutHoldsTheTitleHeadersValuesTotalsAndPageNumbers)
{
    writeLayout("lstPeople.qrl", kListLayout);
    // 60 rows with one left out give 59 printed rows, still two pages. Row 7 is far enough from
    // the ends for the numbering after it to shift visibly.
    markDeleted(fill("Prn", 60), {7});
    EXPECT_TRUE(ui::GoPrint("lstPeople", "Prn", "To Print"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    const QString& first = pages[0];
    const QString& second = pages[1];
    EXPECT_TRUE(first.contains("Список лиц комиссии"));
    EXPECT_FALSE(second.contains("Список лиц комиссии")); // the title belongs to the first page
    // Column headers and the page header must be repeated on both pages, unlike the title.
    for (const QString& page : pages) {
        // "Дата рождения" wraps onto two lines of its header cell.
        for (const char* header : {"№ п/п", "Фамилия, имя", "Сумма", "Код и номер", "Дата", "рождения"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(header))) << header;
        EXPECT_TRUE(page.contains("Отчёт от " + QDate::currentDate().toString("dd.MM.yyyy")));
    }
    EXPECT_TRUE(first.contains("Страница 1 из 2"));
    EXPECT_TRUE(second.contains("Страница 2 из 2"));
    // Values: a field, a number with its decimals, an expression, a date.
    EXPECT_TRUE(first.contains("Лицо 1 "));
    // Summa of row 1: the amount 10 printed with two decimals and a comma.
    EXPECT_TRUE(first.contains("10,00"));
    // Row 3 through trim(Code) || '-' || Id: code "К3" and id 3.
    EXPECT_TRUE(first.contains("К3-3"));
    // The birthday of row 3: 3 % 28 + 1 = 4, so the 4th of January.
    EXPECT_TRUE(first.contains("04.01.2010"));
    EXPECT_TRUE(second.contains("Лицо 60"));
    // The row marked deleted is left out and the numbering runs on without it.
    const QString all = pages.join("\n");
    EXPECT_FALSE(all.contains("Лицо 7 ")) << "deleted row printed";
    // Record 60 is printed as number 59, so "#" counts printed rows and isn't the record number.
    EXPECT_TRUE(all.contains(QRegularExpression("\\b59\\s+Лицо 60\\b")));
    // The summary: rows printed and the total of Summa without the deleted row (18300 - 70).
    EXPECT_TRUE(second.contains("Всего: 59, на сумму 18230,00")) << second.toStdString();
}

TEST_F(GoPrintTest, CopiesFollowTheDestination)
{
    writeLayout("lstPeople.qrl", kListLayout);
    fill("Prn", 3);
    // A count of 0 still prints one copy, and the destination is recognised in lower case too.
    struct
    {
        QString destination;
        int count;
        int pages;
    } const cases[] = {{"To Print", 1, 1}, {"To Print", 3, 3}, {"To Print", 0, 1}, {"to print", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.toStdString() + " " + std::to_string(c.count));
        // Removes the previous case's PDF. Otherwise a call that printed nothing would be judged
        // by the old file.
        QFile::remove(pdf);
        EXPECT_TRUE(ui::GoPrint("lstPeople", "Prn", c.destination, c.count));
        const QStringList pages = pdfPages(pdf);
        // Three rows fit on one page and the copies follow one another in the same file, so the
        // number of pages equals the number of copies.
        ASSERT_EQ(pages.size(), c.pages);
        for (const QString& page : pages)
            EXPECT_TRUE(page.contains("Лицо 3"));
    }
}

TEST_F(GoPrintTest, ThePromptPrintsOnceAfterThePrinterDialog)
{
    writeLayout("lstPeople.qrl", kListLayout);
    fill("Prn", 3);
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // Needed for the second pass: the PDF of the accepted dialog would otherwise make the
        // cancelled one look as if it had printed.
        QFile::remove(pdf);
        bool dialog = false;
        whenModal([&](QWidget* m) {
            auto* d = qobject_cast<QPrintDialog*>(m);
            dialog = d != nullptr;
            screenshot(m, "GoPrintTest_PrintDialog");
            // A window of another kind is closed so that GoPrint can return. The test then fails
            // on `dialog` instead of waiting forever.
            if (!d) {
                m->close();
                return;
            }
            if (accept)
                d->accept();
            else
                d->reject();
        });
        // Asks for three copies on purpose. With the prompt the argument is not used, and the PDF
        // has one page. Cancelling the dialog also returns true.
        EXPECT_TRUE(ui::GoPrint("lstPeople", "Prn", "To Print Prompt", 3));
        EXPECT_TRUE(dialog);
        if (accept) {
            const QStringList pages = pdfPages(pdf);
            ASSERT_EQ(pages.size(), 1);
            EXPECT_TRUE(pages[0].contains("Лицо 2"));
        } else {
            EXPECT_FALSE(QFile::exists(pdf));
        }
    }
}

TEST_F(GoPrintTest, ATableWithAPendingChangePrintsItAndKeepsItsRow)
{
    writeLayout("lstPeople.qrl", kListLayout);
    addPeople({"Первое лицо", "Второе лицо", "Третье лицо"});
    engine::Alias* p = core::session().alias("People");
    ASSERT_TRUE(p->go(2));
    // The new name is set but not committed, so at this point it exists only in the row buffer.
    ASSERT_TRUE(p->setField("Name", engine::Value::text("Исправленное лицо")));
    // Guards the test itself: if the table were not buffered, the printout would prove nothing
    // about pending changes.
    ASSERT_TRUE(p->hasPendingChange());
    EXPECT_TRUE(ui::GoPrint("lstPeople", "People", "To Print"));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Исправленное лицо"));
    EXPECT_FALSE(pages[0].contains("Второе лицо"));
    // Reading the rows moves the pointer through the table, and it has to come back to the edited
    // row.
    EXPECT_EQ(p->recNo(), 2);
    EXPECT_FALSE(p->hasPendingChange()); // committed as any move off the row commits it
    EXPECT_EQ(p->curValue("Name").toString().trimmed(), "Исправленное лицо");
}

// ---- A picture of a page ------------------------------------------------------------------

// Nothing is drawn in the margins of the picture, `m` pixels wide.
void expectWhiteMargins(const QImage& image, int m)
{
    // Samples five columns over the full height: three in the left margin and two in the right.
    // The value m is itself sampled, so the caller must pass a width that lies wholly inside the
    // margin.
    for (int y = 0; y < image.height(); ++y)
        for (int x : {0, m / 2, m, image.width() - 1 - m, image.width() - 1})
            if (x <= m || x >= image.width() - 1 - m) {
                // A fatal check leaves the function at the first coloured pixel, which gives one
                // failure with its coordinates instead of thousands.
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
    // The same for four rows over the full width, two at the top and two at the bottom.
    for (int x = 0; x < image.width(); ++x)
        for (int y : {0, m, image.height() - 1 - m, image.height() - 1})
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(GoPrintTest, APageDrawnIntoAPictureKeepsEverythingInsideTheMargins)
{
    // Differs from the shared layout in its wide Note column, which gets the long text meant to
    // wrap.
    writeLayout("lstNotes.qrl", R"({
      "title": [{"text": "Список лиц с примечаниями", "align": "center", "bold": true, "size": 14}],
      "columns": [
        {"caption": "№", "value": "#", "width": 1},
        {"caption": "Фамилия, имя", "value": "Name", "width": 4},
        {"caption": "Примечание", "value": "Note", "width": 5},
        {"caption": "Сумма", "value": "Summa", "width": 2},
        {"caption": "Дата рождения", "value": "Born", "width": 2, "align": "center"}
      ],
      "summary": ["Всего: {count}, на сумму {sum:Summa}"],
      "pageFooter": [{"text": "Страница {page} из {pages}", "align": "right"}]
    })");
    engine::Alias* p = fill("Prn", 50);
    ASSERT_NE(p, nullptr);
    ui::ReportLayout layout;
    QString error;
    // From here the test drives the steps by hand, without GoPrint: load the layout, read the
    // rows, paginate, paint. That makes the drawn pixels reachable.
    ASSERT_TRUE(ui::ReportLayout::load(ui::reportLayoutPath("lstNotes"), &layout, &error))
        << error.toStdString();
    // A long note wraps inside its cell instead of running into the next one.
    ASSERT_TRUE(p->go(2));
    ASSERT_TRUE(p->setField("Note", engine::Value::text("Направлен на комиссию по делам несовершеннолетних "
                                                        "повторно; сведения о месте учёбы уточняются")));
    ui::ReportRows rows;
    // Turns the table into ready cells, one entry per printed row, and settles the alignment of
    // each column.
    ASSERT_TRUE(ui::readReportRows(layout, *p, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.cells.size(), 50);
    EXPECT_EQ(rows.align[0], ui::ReportAlign::Right); // "#"
    // Columns without "align" follow their type: text goes left, the number right. The date keeps
    // the centring its layout asks for.
    EXPECT_EQ(rows.align[1], ui::ReportAlign::Left);
    EXPECT_EQ(rows.align[3], ui::ReportAlign::Right);
    EXPECT_EQ(rows.align[4], ui::ReportAlign::Center);

    // A4 at 100 dots per inch, margins of 15 mm.
    const int dpi = 100;
    // 210 by 297 mm at 100 dots per inch: 210 / 25.4 * 100 = 826.8 and 297 / 25.4 * 100 = 1169.3,
    // rounded to whole pixels.
    QImage image(827, 1169, QImage::Format_RGB32);
    // Qt wants dots per metre: 100 / 0.0254 gives 3937. This must be set before pagination,
    // because font sizes in points are turned into pixels by the resolution of the image.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    // 15 * 100 / 25.4 is about 59 pixels.
    const double margin = 15 * dpi / 25.4;
    const QRectF page = QRectF(image.rect()).adjusted(margin, margin, -margin, -margin);
    ui::ReportRenderer renderer(layout, rows);
    // Has to run before paintPage: it divides the rows into pages for this device and area, and
    // the footer needs the total for {pages}.
    const int pages = renderer.paginate(&image, page);
    EXPECT_EQ(pages, 2);
    for (int n = 0; n < pages; ++n) {
        SCOPED_TRACE(n);
        // The same image serves for both pages, so the first one is wiped before the second is
        // drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.paintPage(painter, n);
        // The painter must be finished before the image is saved and its pixels are read.
        painter.end();
        // Pictures are saved only if this variable names a folder. The checks run either way.
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(QStringLiteral("GoPrintTest_Page%1.png").arg(n + 1)));
        // int(59.06) - 2 = 57, so a line drawn exactly on the edge of the printable area isn't
        // taken for ink in the margin.
        expectWhiteMargins(image, int(margin) - 2);
    }
}

} // namespace

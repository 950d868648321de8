// The users' registers printed from a list's rows: read back from the saved workbook and document
// made by a real headless LibreOffice.
#include "Word2DbfTestSupport.h"

#include "core/Dates.h"
#include "core/records/CaseQueries.h"
#include "core/startup/ColumnCatalogue.h"
#include "ui/documents/Registers.h"
#include "ui/documents/Reports.h"

namespace lettertest {
namespace {

// Used as the catalogue key, as the Type of each definition and as the name of the template
// folder, which therefore have to agree.
const QString kCode = "ВХОДЯЩИЙ МАТЕРИАЛ";

// Prepares a list cursor of 20 materials and an empty template folder. A test puts a template
// there, stores a definition, prints it through the Reports form and reads the finished file back
// to compare it with expectedNames().
class RegisterPrintTest : public LetterTest
{
  protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        ui::registerRegisterForms();
        if (documents::catalogueFields(kCode).isEmpty()) {
            ASSERT_TRUE(core::createimagereports());
        }
        // 22 materials heard on scrambled days; the list shows 20 of them.
        for (int i = 1; i <= 22; ++i) {
            // 7 and 23 share no factor, so i from 1 to 22 gives 22 different days between 2 and
            // 23. For example, i = 1 gives 8, i = 2 gives 15 and i = 4 gives 28 % 23 + 1 = 6.
            const int day = (i * 7) % 23 + 1;
            // The name carries the day with two digits, "Лицо 08" for i = 1, so a row out of order
            // shows at once.
            person(100 + i, 1, QString("Лицо %1").arg(day, 2, 10, QChar('0')));
            // Numbers such as "001" have leading zeros, which a cell treating them as numeric
            // would lose.
            material(i, 1, 100 + i, QDate(2024, 5, day),
                     {{"ProtokolNomer", Value::text(QString("00%1").arg(i))}});
        }
        // Opens the list cursor that the print receives by name; the rows are then taken out of it
        // below.
        ASSERT_TRUE(core::SelectProtokol("VW_Protokol"));
        engine::Alias* list = alias("VW_Protokol");
        ASSERT_NE(list, nullptr);
        // The list's filter left out materials 4 and 9.
        for (qint64 gone : {4, 9}) {
            // deleteRow() acts on the current row, so the cursor must have found the material
            // first.
            ASSERT_TRUE(list->locate("\"Id\" = ?", {Value::integer(gone)}));
            ASSERT_TRUE(list->deleteRow());
            list->commit(true);
        }
        // The folder has to exist before makeBook() or makeWriter() stores a template in it.
        QDir(root).mkpath("Шаблоны/Реестры/" + kCode);
    }
    void TearDown() override
    {
        // Both cursors are closed before the base class clears away what they stand on.
        core::session().close("VW_Protokol");
        core::session().close("tmpReports");
        for (const char* form : {"ReportsList", "ReportsEdit", "Reports"})
            ui::registerForm(QString::fromLatin1(form), QString(), {});
        LetterTest::TearDown();
    }
    // Stores a definition and returns its id, the first argument of the Reports form. Kind 1
    // prints through Word and 2 through Excel; npp adds a leading column of row numbers.
    qint64 definition(const QString& name, int kind, const QString& pattern, const QString& sql, bool npp,
                      int header)
    {
        // Static, so ids go on rising through the tests of one run and no two definitions share
        // one.
        static qint64 next = 1;
        const qint64 id = next++;
        add("ReportsList", {{"Id", Value::integer(id)},
                            {"Name", Value::text(name)},
                            {"Type", Value::text(kCode)},
                            {"Pattern", Value::text(pattern)},
                            {"Word_Excel", Value::number(kind)},
                            {"MaxHeader", Value::number(header)},
                            {"SQLText", Value::text(sql)},
                            {"NPP", Value::logical(npp)}});
        return id;
    }
    QString folder() const { return root + "Шаблоны/Реестры/" + kCode + "/"; }
    // A register workbook: the title, the fill date and the period placeholder above the
    // column headers on the last header row.
    void makeBook(const QString& file, int headerRows)
    {
        using namespace css;
        runOffice([&](const office::OfficeConnection& c) {
            // This address makes LibreOffice create a new, empty spreadsheet instead of loading a
            // file.
            Reference<lang::XComponent> doc = load(c, "private:factory/scalc");
            Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> all(book->getSheets(), uno::UNO_QUERY_THROW);
            Reference<table::XCellRange> sheet(all->getByIndex(0), uno::UNO_QUERY_THROW);
            // Positions are column first, then row, both from zero: (0, 0) is A1 and (1, 0) is B1.
            sheet->getCellByPosition(0, 0)->setFormula(office::ou("[Заголовок]"));
            sheet->getCellByPosition(1, 0)->setFormula(office::ou("на [Дата заполнения][период]"));
            // The headers go to row headerRows - 1 counted from zero: with 3 that is sheet row 3,
            // leaving row 4 for the first data.
            const QStringList heads{"№ п/п", "ФИО", "Материал №", "Комисс.д"};
            for (int k = 0; k < heads.size(); ++k)
                sheet->getCellByPosition(k, headerRows - 1)->setFormula(office::ou(heads[k]));
            storeClose(doc, file, "MS Excel 97 Vorlage/Template");
        });
    }
    // The ids of the list in the query's order: hearing date, then offence date.
    QStringList expectedNames() const
    {
        // The day is put first because pairs sort by their first member; no two days are equal, so
        // the id never decides.
        QList<QPair<int, int>> rows; // day, id
        for (int i = 1; i <= 22; ++i)
            if (i != 4 && i != 9) rows << qMakePair((i * 7) % 23 + 1, i);
        std::sort(rows.begin(), rows.end());
        // The parts are joined with a bar for the caller to split. The first entry is "Лицо
        // 02|0010|02.05.2024", since i = 10 gives 70 % 23 + 1 = 2.
        QStringList out;
        for (const auto& r : rows)
            out << QString("Лицо %1|00%2|%3").arg(r.first, 2, 10, QChar('0')).arg(r.second)
                       .arg(QDate(2024, 5, r.first).toString("dd.MM.yyyy"));
        return out;
    }
};

TEST_F(RegisterPrintTest, ThreeColumnsOfTwentyListRowsFillTheWorkbookInTheQueryOrder)
{
    makeBook(folder() + "Реестр.xlt", 3);
    // Three catalogue columns plus the row number fill A to D, matching the four headers of the
    // template.
    const qint64 id = definition("Реестр материалов", 2, "Реестр.xlt", "FIO,PROTOKOLNOMER,KOMISSDATE", true, 3);
    bool ok = false;
    const QVariant printed = ui::openForm("Reports", {id, true, "VW_Protokol", "VW_Protokol"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(printed.toBool()) << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    // The list cursor keeps its rows and its place.
    EXPECT_NE(core::session().alias("VW_Protokol"), nullptr);

    QStringList addresses{"A1", "B1", "A3", "A4", "A23", "A24", "B24", "D24"};
    // Row 24 is read as well: twenty data rows end at 23, and the next one must be untouched.
    for (int r = 4; r <= 24; ++r)
        for (const char* col : {"A", "B", "C", "D"})
            addresses << QString("%1%2").arg(col).arg(r);
    // The loop repeats some of the addresses listed first, such as A4 and A23.
    addresses.removeDuplicates();
    const Workbook book = readBook(shown().first(), addresses);
    ASSERT_FALSE(book.sheets.isEmpty());
    const auto& cells = book.cells[book.sheets.first()];
    const auto& text = book.isText[book.sheets.first()];
    const auto& edges = book.edges[book.sheets.first()];
    EXPECT_EQ(cells["A1"], "Реестр материалов");
    // The fill date is replaced and the period placeholder beside it becomes nothing.
    EXPECT_EQ(cells["B1"], "на " + core::DateLitere(QDate::currentDate()) + " г.");
    EXPECT_EQ(cells["A3"], "№ п/п"); // the template's header stays; data from row 4
    const QStringList expected = expectedNames();
    ASSERT_EQ(expected.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const QString r = QString::number(4 + i);
        const QStringList want = expected[i].split('|');
        // The row number is a count from 1, independent of the material's id.
        EXPECT_EQ(cells["A" + r], QString::number(i + 1)) << r.toStdString();
        EXPECT_EQ(cells["B" + r], want[0]) << r.toStdString();
        EXPECT_EQ(cells["C" + r], want[1]) << r.toStdString();
        EXPECT_TRUE(text["C" + r]) << "a number with leading zeros stays text, row " << r.toStdString();
        EXPECT_EQ(cells["D" + r], want[2]) << r.toStdString();
    }
    EXPECT_EQ(cells["A24"], "");
    // The frame is checked at its borders: top on the first data row, bottom on row 23 and right
    // on column D.
    EXPECT_TRUE(edges["A4"].contains('T'));
    EXPECT_TRUE(edges["A23"].contains('B'));
    EXPECT_TRUE(edges["D4"].contains('R'));
    EXPECT_EQ(edges["B24"], ""); // nothing framed below the last row
}

TEST_F(RegisterPrintTest, TheWordRegisterFillsItsTableAtTheMarker)
{
    // The marker stands in the first cell of the row below the headers, the place where filling
    // has to begin.
    makeWriter(folder() + "Реестр.dot",
               {para("[Заголовок]"), para("за [период]"), table({{"№", "ФИО", "Материал №"}, {"[Таблица]", "", ""}}),
                para("[Дата заполнения]")});
    // The blank after the comma and the lower-case name must still resolve to the catalogue's
    // columns.
    const qint64 id = definition("Реестр словом", 1, "Реестр.dot", "FIO, protokolnomer", true, 5);
    EXPECT_TRUE(ui::openForm("Reports", {id, true, "VW_Protokol", "VW_Protokol"}).toBool())
        << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    const TextDocument doc = readText(shown().first());
    EXPECT_EQ(doc.texts().value(0), "Реестр словом");
    // No period is expected here, so its placeholder vanishes and the text before it stays.
    EXPECT_EQ(doc.texts().value(1), "за ");
    EXPECT_TRUE(doc.texts().contains(core::DateLitere(QDate::currentDate()) + " г."));
    ASSERT_EQ(doc.tables.size(), 1);
    const QVector<QStringList>& t = doc.tables.first();
    // One header row and twenty data rows: the marker's row is used for data and not left over.
    ASSERT_EQ(t.size(), 21);
    const QStringList expected = expectedNames();
    for (int i = 0; i < 20; ++i) {
        const QStringList want = expected[i].split('|');
        EXPECT_EQ(t[i + 1], (QStringList{QString::number(i + 1), want[0], want[1]})) << i;
    }
}

// Column lists that must never reach a query: unknown names, and text that is not a name at all.
TEST_F(RegisterPrintTest, AnUnknownColumnStopsThePrintBeforeAnythingIsMadeAndIsNamed)
{
    // The template is valid and present, so a refusal can only come from the column list.
    makeBook(folder() + "Реестр.xlt", 3);
    // The list is cut at commas, and the message quotes the first part that is no catalogue field,
    // whole and unchanged. In the third case the part between two commas is empty, so the quotes
    // enclose nothing.
    const struct
    {
        QString sql, named;
    } cases[] = {
        {"FIO,NOSUCH", "NOSUCH"},
        {"FIO,\"Id\") FROM Person --", "\"Id\") FROM Person --"},
        {"FIO,,KOMISSDATE", ""},
    };
    for (const auto& c : cases) {
        // Cleared on each pass, because exactly one message is expected per definition.
        ui.messages.clear();
        const qint64 id = definition("Плохой", 2, "Реестр.xlt", c.sql, false, 3);
        EXPECT_FALSE(ui::openForm("Reports", {id, true, "VW_Protokol", "VW_Protokol"}).toBool()) << c.sql.toStdString();
        EXPECT_TRUE(shown().isEmpty()) << c.sql.toStdString();
        ASSERT_EQ(ui.messages.size(), 1) << c.sql.toStdString();
        EXPECT_EQ(ui.messages.first(), "Поле \"" + c.named + "\" не найдено в списке полей для реестра");
        EXPECT_EQ(ui.titles.last(), "Ошибка");
    }
}

TEST_F(RegisterPrintTest, AnIdOfNoDefinitionPrintsNothingAndAMissingTemplateSaysSo)
{
    // The ids given out by definition() start at 1 and come nowhere near 999, so no row matches;
    // the form then returns false without a message.
    EXPECT_FALSE(ui::openForm("Reports", {999, true, "VW_Protokol", "VW_Protokol"}).toBool());
    EXPECT_TRUE(ui.messages.isEmpty());
    // The definition is sound but names a file that was never put into the folder.
    const qint64 id = definition("Без шаблона", 2, "Нет.xlt", "FIO", false, 3);
    EXPECT_FALSE(ui::openForm("Reports", {id, true, "VW_Protokol", "VW_Protokol"}).toBool());
    EXPECT_TRUE(shown().isEmpty());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.first().contains("не найден")) << ui.messages.first().toStdString();
    // A template name that leaves the register folder is never opened.
    ui.messages.clear();
    // The file really exists one level above folder(), so what is tested is the refusal of the
    // name and not a missing file.
    makeBook(root + "Шаблоны/Реестры/Чужой.xlt", 3);
    const qint64 escape = definition("Наружу", 2, "../Чужой.xlt", "FIO", false, 3);
    EXPECT_FALSE(ui::openForm("Reports", {escape, true, "VW_Protokol", "VW_Protokol"}).toBool());
    EXPECT_TRUE(shown().isEmpty());
    // The name is the sole complaint: no second message about a template that was not found.
    EXPECT_EQ(ui.messages, (QStringList{"Недопустимое имя шаблона"}));
}

} // namespace
} // namespace lettertest

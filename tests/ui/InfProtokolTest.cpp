// The return of heard materials through its window and a real office: the sheet list from the
// template, the sheet choice kept in `My`, the month buttons and one filled sheet read back.
#include "Word2DbfTestSupport.h"

#include "core/Dates.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/InfProtokol.h"
#include "ui/documents/Statistics.h"

#include <QComboBox>
#include <QTest>

namespace lettertest {
namespace {

// The statistics workbook: two layouts of the return, each holding the same placeholders.
void makeStatBook(const QString& file)
{
    using namespace css;
    // The book is made by the office itself: a new spreadsheet is reduced to one sheet, given a
    // second, filled and stored as a template. All of it runs inside runOffice, which supplies the
    // connection that load needs.
    runOffice([&](const office::OfficeConnection& c) {
        Reference<lang::XComponent> doc = load(c, "private:factory/scalc");
        Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
        Reference<sheet::XSpreadsheets> sheets = book->getSheets();
        Reference<container::XIndexAccess> all(sheets, uno::UNO_QUERY_THROW);
        // The first sheet is renamed instead of replaced, since a spreadsheet document can't be
        // left without sheets.
        Reference<container::XNamed>(all->getByIndex(0), uno::UNO_QUERY_THROW)
            ->setName(office::ou("Краткий"));
        // How many sheets a new document starts with depends on the office settings. Index 1 is
        // removed repeatedly, because the later sheets move up after each removal, until just the
        // renamed one is left.
        while (all->getCount() > 1)
            sheets->removeByName(
                Reference<container::XNamed>(all->getByIndex(1), uno::UNO_QUERY_THROW)->getName());
        // Position 1 puts this sheet after "Краткий"; the test relies on that order when it
        // expects "Краткий" first in the box and reaches "Полный" with one Down.
        sheets->insertNewByName(office::ou("Полный"), 1);
        // The position in this list is the row of the sheet: "[период]" lands in A1 and
        // "[Неизвестный]" in A8. The last one matches no handbook code and has to survive the
        // filling.
        const QStringList cells{"Отчет за [период]", "[Исполнитель]", "[Дата заполнения]", "[Протокол]",
                                "[всего в]",         "[штраф сумма]", "[ст.20.1]",         "[Неизвестный]"};
        for (const char* name : {"Краткий", "Полный"}) {
            Reference<table::XCellRange> sheet(sheets->getByName(office::ou(name)), uno::UNO_QUERY_THROW);
            for (int i = 0; i < cells.size(); ++i)
                sheet->getCellByPosition(0, i)->setFormula(office::ou(cells[i]));
        }
        storeClose(doc, file, "MS Excel 97 Vorlage/Template");
    });
}

class InfProtokolTest : public LetterTest
{
  protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        ui::registerStatisticsForms();
        // KodeOtchet holds the placeholder with its brackets, exactly as it stands in the template
        // cell; this row is what makes "[Протокол]" fillable.
        add("HB_ProtokolName", {{"Id", Value::integer(1)},
                                {"Name", Value::text("Протокол")},
                                {"KodeOtchet", Value::text("[Протокол]")},
                                {"Statya", Value::text("+")}});
        add("HB_Statya", {{"Id", Value::integer(1)},
                          {"Name", Value::text("20.1")},
                          {"KodeOtchet", Value::text("[ст.20.1]")}});
        // The template doesn't use "[штраф]" itself but "[штраф сумма]", which is answered with
        // the money of the materials having this decision: 1500 + 1500 = 3000.
        add("HB_Reshenie", {{"Id", Value::integer(1)},
                            {"Name", Value::text("Штраф")},
                            {"KodeOtchet", Value::text("[штраф]")}});
        person(1, 2, "Петров Петр Петрович");
        // Both counted materials share these values, so a count by protocol name, by article or in
        // total gives 2.
        const QVector<QPair<QString, Value>> fined{{"IdHB_ProtokolName", Value::integer(1)},
                                                   {"IdHB_Statya", Value::integer(1)},
                                                   {"IdHB_Reshenie", Value::integer(1)},
                                                   {"Summa", Value::number(1500)}};
        material(1, 2, 1, QDate(2024, 3, 5), fined);
        material(2, 2, 1, QDate(2024, 3, 6), fined);
        // This row lies inside the tested period and carries the same protocol name and decision.
        // Were it counted, A4 and A5 would show 3 and A6 would show 3900,00. It has no article, so
        // A7 wouldn't reveal the mistake.
        add("Protokol",
            {{"Id", Value::integer(3)},
             {"Children", Value::number(2)},
             {"IdPerson", Value::integer(1)},
             {"KomissDate", Value::date(QDate(2024, 3, 7))},
             {"IdHB_ProtokolName", Value::integer(1)},
             {"IdHB_Reshenie", Value::integer(1)},
             {"Summa", Value::number(900)}},
            true); // marked deleted: counted nowhere
        // The template must be in place before a window opens, as the sheet box is filled from it.
        makeStatBook(templates(documents::kInfProtokolTemplate));
    }
    void TearDown() override
    {
        // The form name is registered again with an empty window name and an empty factory before
        // the base fixture is torn down.
        ui::registerForm("prnInfProtokol", QString(), {});
        LetterTest::TearDown();
    }
    ui::prnInfProtokol* open()
    {
        ui::openForm("prnInfProtokol");
        auto* w = qobject_cast<ui::prnInfProtokol*>(ui::findWindow(ui::prnInfProtokol::kWindowName));
        EXPECT_NE(w, nullptr);
        if (w) {
            // The tests click and type right after opening, so the window has to be on screen
            // first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    void typeDate(ui::read_textbox* box, const QDate& d)
    {
        // The old date is selected so that typing replaces it, and Tab then leaves the box as a
        // user would, ending the entry.
        box->setFocus();
        box->selectAll();
        uitest::typeText(box, d.toString("dd.MM.yyyy"));
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // The sheet choice as stored in the table's file, not as a buffer holds it.
    QString storedOtchet()
    {
        // Plain SQL goes past the row buffer of the open alias: a choice that was merely pending
        // would not show up here. The first row not marked deleted is read, and padding is trimmed
        // off.
        return core::session()
            .scalar(QStringLiteral("SELECT \"Otchet\" FROM %1 WHERE _deleted = 0 ORDER BY rowid LIMIT 1")
                        .arg(storage("My")))
            .toString()
            .trimmed();
    }
};

TEST_F(InfProtokolTest, TheChosenSheetIsFilledAndCommittedWhileTheOtherKeepsItsPlaceholders)
{
    ui::prnInfProtokol* w = open();
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "prnInfProtokol");
    EXPECT_EQ(w->windowTitle(), "Инф.о рассмотренных материалах");
    const QDate today = QDate::currentDate();
    // A freshly opened window proposes the whole current month, from its first day to its last.
    EXPECT_EQ(w->dateBegin(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->dateEnd(), QDate(today.year(), today.month(), today.daysInMonth()));
    // The month buttons step the period as a whole month.
    EXPECT_TRUE(w->cmdPred->isVisible());
    EXPECT_TRUE(w->cmdNext->isVisible()) << w->cmdNext->geometry().x() << "," << w->cmdNext->geometry().y();
    QTest::mouseClick(w->cmdPred, Qt::LeftButton);
    const QDate before = QDate(today.year(), today.month(), 1).addMonths(-1);
    EXPECT_EQ(w->dateBegin(), before);
    EXPECT_EQ(w->dateEnd(), QDate(before.year(), before.month(), before.daysInMonth()));
    // Two steps forward from the previous month end one month after the current one: -1 + 2 = +1.
    // This also shows that a step starts from the period shown and not from today.
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    const QDate after = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_EQ(w->dateBegin(), after);
    EXPECT_EQ(w->dateEnd(), QDate(after.year(), after.month(), after.daysInMonth()));
    uitest::screenshot(w, "prnInfProtokol-next");
    ASSERT_EQ(w->cboOtchet->count(), 2) << errors().join(" | ").toStdString();
    EXPECT_EQ(w->cboOtchet->itemText(0), "Краткий");
    EXPECT_EQ(w->cboOtchet->currentIndex(), 0); // empty choice: the first sheet

    // The user picks the second layout: the choice reaches the file at once.
    w->cboOtchet->setFocus();
    // The box starts at index 0, so one Down selects index 1; it needs the focus for the key to
    // arrive.
    QTest::keyClick(w->cboOtchet, Qt::Key_Down);
    EXPECT_EQ(w->cboOtchet->currentText(), "Полный");
    EXPECT_EQ(storedOtchet(), "Полный");
    // Together with the read from the file this shows that the choice was committed, not left in
    // the buffer of `My`.
    EXPECT_FALSE(core::session().alias("My")->hasPendingChange());

    // The month steps left the period in the month after the current one. Typing the earlier start
    // first keeps the start before the end while just one of the two boxes has been changed.
    typeDate(w->txtDateBegin, QDate(2024, 3, 1));
    typeDate(w->txtDateEnd, QDate(2024, 3, 31));
    QTest::mouseClick(w->cmdExcel, Qt::LeftButton);
    ASSERT_TRUE(w->lastResult) << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    // Eight cells are read back from the document that was shown, one for each placeholder written
    // by makeStatBook.
    const Workbook book = readBook(shown().first(), {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"});
    const auto& full = book.cells["Полный"];
    EXPECT_EQ(full["A1"], "Отчет за период с 01.03.2024 по 31.03.2024");
    EXPECT_EQ(full["A2"], "Петрова А. А.");
    EXPECT_EQ(full["A3"], core::DateLitere(QDate::currentDate()) + " г.");
    // A4 counts by protocol name, A5 counts all materials and A7 counts by article; the row marked
    // deleted is missing from each.
    EXPECT_EQ(full["A4"], "2");
    EXPECT_EQ(full["A5"], "2");
    EXPECT_EQ(full["A6"], "3000,00 руб.");
    EXPECT_EQ(full["A7"], "2");
    EXPECT_EQ(full["A8"], "[Неизвестный]"); // no handbook gives that code
    const auto& brief = book.cells["Краткий"];
    // The layout that wasn't chosen stays in the workbook with its placeholders untouched.
    EXPECT_EQ(brief["A1"], "Отчет за [период]");
    EXPECT_EQ(brief["A4"], "[Протокол]");
}

TEST_F(InfProtokolTest, AStoredSheetTheTemplateLacksIsReportedAndNothingIsShown)
{
    // Stored before the window opens, because the window takes its choice from `My` on opening.
    ASSERT_TRUE(documents::setMyOtchet("Старый"));
    ui::prnInfProtokol* w = open();
    ASSERT_NE(w, nullptr);
    // The stored name is shown even though the template has no such sheet; the mismatch is
    // reported when the button is pressed.
    EXPECT_EQ(w->cboOtchet->currentText(), "Старый");
    QTest::mouseClick(w->cmdExcel, Qt::LeftButton);
    EXPECT_FALSE(w->lastResult);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(errors().contains(documents::kNoSheet.arg("Старый"))) << errors().join(" | ").toStdString();
}

// No fixture is used: monthStep works on dates alone and needs no tables, window or office.
TEST(InfProtokolMonths, TheMonthButtonsStepWholeMonths)
{
    struct Case
    {
        QDate start;
        int delta;
        QDate from, to;
    };
    // The cases cover both year boundaries, February with 29 and with 28 days, and a start on the
    // last day of a month. From 30 April one step forward must end on 31 May, so the end comes
    // from the new month's length and not from the old day number.
    const Case cases[] = {
        {QDate(2024, 1, 10), -1, QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {QDate(2024, 3, 15), -1, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2023, 3, 15), -1, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2024, 12, 31), 1, QDate(2025, 1, 1), QDate(2025, 1, 31)},
        {QDate(2024, 4, 30), 1, QDate(2024, 5, 1), QDate(2024, 5, 31)},
    };
    for (const Case& c : cases) {
        QDate from, to;
        documents::monthStep(c.start, c.delta, &from, &to);
        // The start is printed on failure to tell which case broke, since all of them run in one
        // test.
        EXPECT_EQ(from, c.from) << c.start.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.start.toString().toStdString();
    }
}

} // namespace
} // namespace lettertest

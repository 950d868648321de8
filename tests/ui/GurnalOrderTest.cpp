/*
 * Checks the month's journal sheet that prngurnalorder builds, cell by cell, from rows the fixture
 * puts into six small tables. A test appends statements, bills and their debit or credit lines,
 * then clicks the form's print button, calls Select() and then Layout(), or prints a real workbook
 * through LibreOffice. By default the form's writer is replaced by one that keeps the sheet and
 * counts the calls, so the layout can be compared without an office. The writer, the journal
 * settings and the globals outlive a single test, so SetUp() sets them afresh and TearDown() puts
 * the writer and settings back.
 */
#include "../office/OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "office/Office.h"

#include "ui/controls/Buttons.h"
#include "ui/controls/read_textbox.h"
#include "ui/month/GurnalOrder.h"
#include "ui/month/SettingsForms.h"

#include <QPushButton>

using engine::Field;
using engine::FieldType;
using engine::Value;
using ui::forms::GurnalSheet;
using ui::forms::prngurnalorder;

namespace {

// Each tuple is name, type, width and decimals in that order, so {"SalN", N, 15, 2} is a numeric
// field 15 wide with 2 decimals. Names go through Latin-1, so they must stay plain ASCII.
engine::Schema schema(std::initializer_list<std::tuple<const char*, FieldType, int, int>> cols)
{
    engine::Schema s;
    for (const auto& [n, t, w, d] : cols)
        s.append(Field::make(QString::fromLatin1(n), t, w, d));
    return s;
}

// A small month of one bank account (and a statement of another account): statements, bills,
// their debit and credit lines, the journal's keeper and the settings row with the closing dates.
class GurnalOrderTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerSettingsForms();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        // The container is not created here, so it has to be in the session by now; without this
        // stop the next statement would go through a null pointer.
        ASSERT_NE(db, nullptr);
        const auto I = FieldType::Integer;
        const auto N = FieldType::Numeric;
        const auto C = FieldType::Character;
        // The tables hang together by numbers: Bill.IdExtract points to Extract.Id, and IdBill in
        // Debet and Kredit points to Bill.Id. A debit or credit line therefore reaches its
        // statement through a bill.
        ASSERT_TRUE(db->createTable("Extract",
                                    schema({{"Id", I, 0, 0}, {"Nomer", C, 10, 0}, {"Date", FieldType::Date, 0, 0},
                                            {"Comm", FieldType::Memo, 0, 0}, {"SalN", N, 15, 2},
                                            {"Debet", N, 15, 2}, {"Kredit", N, 15, 2}, {"SalK", N, 15, 2},
                                            {"IdBank", I, 0, 0}, {"Budget", I, 0, 0}}),
                                    "Выписки"));
        ASSERT_TRUE(db->createTable("Bill", schema({{"Id", I, 0, 0}, {"IdExtract", I, 0, 0}}), "Документы"));
        // Both tables get the same structure, which lets line() fill either one by name.
        for (const char* t : {"Debet", "Kredit"})
            ASSERT_TRUE(db->createTable(QString::fromLatin1(t),
                                        schema({{"IdBill", I, 0, 0}, {"Sch", C, 10, 0}, {"Sum", N, 15, 2},
                                                {"IdBank", I, 0, 0}, {"Budget", I, 0, 0}}),
                                        "Проводки"));
        ASSERT_TRUE(db->createTable("Ispolnitel", schema({{"Date", FieldType::Date, 0, 0}, {"FIO", C, 40, 0}}),
                                    "Исполнители"));
        ASSERT_TRUE(db->createTable("Prop",
                                    schema({{"PARAMETR", C, 1, 0}, {"GO_1", FieldType::Date, 0, 0},
                                            {"GO_2", FieldType::Date, 0, 0}}),
                                    "Настройки"));
        // Each alias gets its table's name, and add() looks it up by that name. The aliases are
        // row buffered, which is why add() commits after its append.
        for (const char* t : {"Extract", "Bill", "Debet", "Kredit", "Ispolnitel", "Prop"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        ui::forms::journalSettings() = {};
        // Account 7 is the one the journal is made for and also the default bank of statement()
        // and line(), so a row meant to be left out must name another account.
        ui::forms::journalSettings().pnCurrent = 7;
        // The working folder names March 2024, the month in which the tests date their statements.
        // The caption is the text expected back in the sheet's journal field.
        core::globals().pcWorkDir = "2024_03";
        core::globals().pcCaption = "Комиссия";
        // GO_1 is filled and GO_2 is a null date, so one row covers both a closing date that is
        // printed and one that leaves a gap in the sentence.
        add("Prop", {{"PARAMETR", Value::text("")},
                     {"GO_1", Value::date(QDate(2024, 4, 2))},
                     {"GO_2", Value::date(QDate())}});
        // Two keepers with different dates: the sheet has to name the one from 2023, so taking the
        // first row would show up as "Старый".
        add("Ispolnitel", {{"Date", Value::date(QDate(2020, 1, 1))}, {"FIO", Value::text("Старый")}});
        add("Ispolnitel", {{"Date", Value::date(QDate(2023, 1, 1))}, {"FIO", Value::text("Смирнова А.В.")}});
        // The real writer must be kept before it is replaced, both for TearDown() and for the
        // workbook test, which puts it back to get a file.
        savedWriter = prngurnalorder::writer();
        // The replacement captures this fixture, so it must not stay installed after the test. It
        // copies the sheet, because the form's own lists are emptied after printing, and returns
        // true to report a successful write.
        prngurnalorder::writer() = [this](const prngurnalorder&, const GurnalSheet& s) {
            sheet = s;
            ++written;
            return true;
        };
    }
    void TearDown() override
    {
        prngurnalorder::writer() = savedWriter;
        ui::forms::journalSettings() = {};
        uitest::UiTest::TearDown();
    }
    // The assertions here leave only this helper, not the calling test; a failed append is still
    // recorded as a failure, but the test goes on.
    void add(const char* table, const QVector<QPair<QString, Value>>& values)
    {
        engine::Alias* a = core::session().alias(QString::fromLatin1(table));
        ASSERT_TRUE(a->append(values)) << a->lastError().toStdString();
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed);
    }
    // The closing balance is worked out, not passed in: opening plus debit minus credit, so 1000,
    // 300 and 100 store 1200 in SalK. An amount given here creates no bill lines; those have to be
    // added separately.
    void statement(int id, const char* nomer, QDate date, const char* comm, double salN, double debet,
                   double kredit, int bank = 7, int budget = 1)
    {
        add("Extract", {{"Id", Value::integer(id)},
                        {"Nomer", Value::text(QString::fromUtf8(nomer))},
                        {"Date", Value::date(date)},
                        {"Comm", Value::text(QString::fromUtf8(comm))},
                        {"SalN", Value::number(salN)},
                        {"Debet", Value::number(debet)},
                        {"Kredit", Value::number(kredit)},
                        {"SalK", Value::number(salN + debet - kredit)},
                        {"IdBank", Value::integer(bank)},
                        {"Budget", Value::integer(budget)}});
    }
    // The second argument is the number of a bill, not of a statement; the bill must point to the
    // statement for the amount to reach its row.
    void line(const char* table, int bill, const char* sch, double sum, int bank = 7, int budget = 1)
    {
        add(table, {{"IdBill", Value::integer(bill)},
                    {"Sch", Value::text(QString::fromLatin1(sch))},
                    {"Sum", Value::number(sum)},
                    {"IdBank", Value::integer(bank)},
                    {"Budget", Value::integer(budget)}});
    }
    // Two statements of account 7 with debits on two accounts and credits on one; a statement of
    // account 8 that the journal leaves out.
    void smallMonth()
    {
        // The figures chain: statement 1 closes at 1000 + 300 - 100 = 1200, which opens statement
        // 2, and that closes at 1200 + 50 - 20 = 1230. Statement 3 is dated between them, so it
        // would land in the middle if the account were ignored.
        statement(1, "12", QDate(2024, 3, 5), "Поступления", 1000, 300, 100);
        statement(2, "13", QDate(2024, 3, 9), "Расходы", 1200, 50, 20);
        statement(3, "99", QDate(2024, 3, 7), "Чужой счет", 5, 5, 5, 8);
        add("Bill", {{"Id", Value::integer(10)}, {"IdExtract", Value::integer(1)}});
        add("Bill", {{"Id", Value::integer(11)}, {"IdExtract", Value::integer(1)}});
        add("Bill", {{"Id", Value::integer(12)}, {"IdExtract", Value::integer(2)}});
        // The lines of account 7 add up to their statements: 200 + 100 = 300 and 50 on the debit
        // side, 100 and 20 on the credit side.
        line("Debet", 10, "40101", 200);
        line("Debet", 11, "20202", 100);
        line("Debet", 12, "40101", 50);
        line("Debet", 12, "40101", 0);       // no amount: no line
        line("Debet", 12, "30303", 77, 8);   // another account: not here
        line("Kredit", 10, "50505", 100);
        line("Kredit", 12, "50505", 20);
    }

    std::function<bool(const prngurnalorder&, const GurnalSheet&)> savedWriter;
    GurnalSheet sheet;
    int written = 0;
};

// Takes the whole road from Load() through the print button to the sheet handed to the writer, and
// compares headings, statement rows, subtotal and closing texts.
TEST_F(GurnalOrderTest, SmallMonthOfTwoAccountsIsLaidOutLineByLine)
{
    smallMonth();
    prngurnalorder f;
    ASSERT_TRUE(f.Load());
    f.show();
    uitest::screenshot(&f, "gurnalorder");
    EXPECT_EQ(f.windowTitle(), "Журнал - ордер");
    EXPECT_EQ(f.go1(), QDate(2024, 4, 2));
    // The click is delivered at once, so the writer has run by the next line. That check stops the
    // test, since the sheet would otherwise still be empty.
    QTest::mouseClick(f.cmdPrint, Qt::LeftButton);
    ASSERT_EQ(written, 1);
    // Debit: 20202, 40101, "Итого" (columns 6..8); credit: 50505, a blank one, "Итого" (9..11);
    // the closing balance in column 12.
    EXPECT_EQ(sheet.debitColumns, 3);
    EXPECT_EQ(sheet.creditColumns, 3);
    EXPECT_EQ(sheet.lastColumn, 12);
    // Accounts are sorted by code: 20202 precedes 40101 although 40101 was added first. The single
    // credit account is followed by a blank column, so both blocks have two account columns and a
    // total, and the credit block starts at 6 + 3 = 9.
    const QStringList codes{"20202", "40101", "Итого", "50505", "", "Итого"};
    for (int k = 0; k < codes.size(); ++k)
        EXPECT_EQ(sheet.at(5, 6 + k).toString(), codes.at(k)) << k;
    // Statement lines from row 6 in date order, the comment beside the opening balance.
    struct Row
    {
        int row;
        QVariantList values; // columns 2..12
    };
    // Row 8 adds up rows 6 and 7 column by column, balances included: 1000 + 1200 = 2200 and 1200
    // + 1230 = 2430. An empty {} means that the cell must hold no value at all, which differs from
    // the 0.0 expected under the blank account in the subtotal.
    const QVector<Row> rows{
        {6, {"12 ", "05.03.2024", "Поступления", 1000.0, 100.0, 200.0, 300.0, 100.0, {}, 100.0, 1200.0}},
        {7, {"13 ", "09.03.2024", "Расходы", 1200.0, {}, 50.0, 50.0, 20.0, {}, 20.0, 1230.0}},
        {8, {{}, {}, {}, 2200.0, 100.0, 250.0, 350.0, 120.0, 0.0, 120.0, 2430.0}}};
    for (const Row& r : rows)
        for (int c = 0; c < r.values.size(); ++c) {
            // The list starts at column 2, so index 10 is column 12. Cells are compared by the
            // kind of the wanted value: absent, number or text.
            const QVariant want = r.values.at(c), got = sheet.at(r.row, 2 + c);
            if (!want.isValid())
                EXPECT_FALSE(got.isValid()) << r.row << "," << 2 + c;
            else if (want.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << r.row << "," << 2 + c;
            else
                EXPECT_EQ(got.toString(), want.toString()) << r.row << "," << 2 + c;
        }
    // Without grouping the two statements get one subtotal, and one organisation no journal total.
    EXPECT_EQ(sheet.at(8, 1).toString(), "Итого по организации:");
    EXPECT_FALSE(sheet.at(9, 1).isValid());
    // The month's opening balance is that of the first statement and the closing one that of the
    // last, 1230, not the 2430 summed in the subtotal.
    EXPECT_EQ(sheet.at(3, 1).toString(), "Сальдо на начало месяца 1000,00 руб.");
    // The second date is null in the settings row, so nothing stands between "отражены" and "г.".
    EXPECT_EQ(sheet.at(10, 1).toString(),
              "Журнал - ордер закончен 02 апреля 2024 г.         В Главной книге суммы оборотов отражены  г.");
    EXPECT_EQ(sheet.at(12, 1).toString(), "Сальдо на конец месяца 1230,00 руб.");
    EXPECT_EQ(sheet.at(14, 1).toString(), "Исполнитель __________________ Смирнова А.В.");
    EXPECT_EQ(sheet.lastRow, 14);
    EXPECT_EQ(sheet.journal, "Комиссия");
    EXPECT_EQ(sheet.month, "за март 2024 года.");
    // The working lists are let go after the print.
    EXPECT_TRUE(f.prnGurnalOrder.isEmpty());
    EXPECT_TRUE(f.prnListSchDebet.isEmpty());
}

// With no rows each block still gets two blank accounts and a total, hence 3 columns and "Итого"
// in column 8. Select() must succeed, as an empty month is not an error.
TEST_F(GurnalOrderTest, NoStatementsGiveTheHeadingsAndZeroBalances)
{
    prngurnalorder f;
    ASSERT_TRUE(f.Select());
    const GurnalSheet s = f.Layout();
    EXPECT_EQ(s.debitColumns, 3);
    EXPECT_EQ(s.creditColumns, 3);
    EXPECT_EQ(s.at(5, 8).toString(), "Итого");
    EXPECT_EQ(s.at(5, 6).toString(), "");
    EXPECT_FALSE(s.at(6, 2).isValid());
    EXPECT_EQ(s.at(3, 1).toString(), "Сальдо на начало месяца 0,00 руб.");
    // Goes through the rows below the headings up to the last, since a subtotal without statements
    // would be wrong wherever it stood.
    for (int r = 6; r <= s.lastRow; ++r)
        EXPECT_NE(s.at(r, 1).toString(), "Итого по организации:");
}

TEST_F(GurnalOrderTest, FilterBudgetIsAParsedConditionNeverSpliced)
{
    smallMonth();
    // A third statement of account 7, but of budget 2, so the filters give different counts: 3
    // without one, 2 for budget 1 and 1 for budget 2. Statement 3 also has budget 1 but stays out
    // because of its account.
    statement(4, "14", QDate(2024, 3, 20), "Другой бюджет", 1230, 1, 0, 7, 2);
    struct Case
    {
        QString filter;
        bool ok;
        int statements;
    };
    // A filter may begin with AND or with .and. after a blank. Text following a complete condition
    // and a column the table lacks are both refused: Select() returns false, the list stays empty
    // and a message is shown.
    const QVector<Case> cases{{"", true, 3},
                              {"AND Budget = 1", true, 2},
                              {" .and. Budget = 2", true, 1},
                              {"AND Budget = 1; DROP TABLE Extract", false, 0},
                              {"AND NoSuchColumn = 1", false, 0}};
    for (const Case& c : cases) {
        // Messages would otherwise pile up from case to case and spoil the check that an accepted
        // filter shows none.
        ui.messages.clear();
        ui::forms::journalSettings().pcFilterBudget = c.filter;
        prngurnalorder f;
        EXPECT_EQ(f.Select(), c.ok) << c.filter.toStdString();
        EXPECT_EQ(f.prnGurnalOrder.size(), c.statements) << c.filter.toStdString();
        EXPECT_EQ(ui.messages.isEmpty(), c.ok) << c.filter.toStdString();
    }
    EXPECT_NE(core::session().alias("Extract"), nullptr);
}

// Groups the statements by organisation as a subclass does.
class GroupedOrder : public prngurnalorder
{
  public:
    // The base selection must run first, as it fills the list. Statement 1 goes to organisation 1
    // and the others to 2; the sort then brings each organisation's statements together and, being
    // stable, keeps their former order, so "13" stays before "14".
    bool Select() override
    {
        if (!prngurnalorder::Select()) return false;
        for (auto& st : prnGurnalOrder) {
            st.enterprise = st.id == 1 ? 1 : 2;
            st.txtEnterprise = st.enterprise == 1 ? "Банк" : "Школа";
        }
        std::stable_sort(prnGurnalOrder.begin(), prnGurnalOrder.end(),
                         [](const auto& a, const auto& b) { return a.enterprise < b.enterprise; });
        return true;
    }
};

TEST_F(GurnalOrderTest, GroupingGivesHeadingsSubtotalsOnlyForSeveralStatementsAndAJournalTotal)
{
    smallMonth();
    // This statement has a credit of 10 but no bill, so no credit line stands behind it. That is
    // what tells the two ways of adding apart: the subtotal for "Школа" must be 20 from the
    // account columns, not 20 + 10 = 30 from the statements.
    statement(4, "14", QDate(2024, 3, 20), "Еще", 1230, 0, 10);
    GroupedOrder f;
    f.Enterprise = true;
    ASSERT_TRUE(f.Select());
    const GurnalSheet s = f.Layout();
    // Банк: heading, one statement, no subtotal; Школа: heading, two statements, subtotal; total.
    EXPECT_EQ(s.at(6, 2).toString(), "Банк");
    EXPECT_EQ(s.at(7, 2).toString(), "12 ");
    EXPECT_EQ(s.at(8, 2).toString(), "Школа");
    EXPECT_EQ(s.at(9, 2).toString(), "13 ");
    EXPECT_EQ(s.at(10, 2).toString(), "14 ");
    EXPECT_EQ(s.at(11, 1).toString(), "Итого по организации:");
    // The subtotal's block totals are the sums of its account columns.
    EXPECT_DOUBLE_EQ(s.at(11, 11).toDouble(), 20.0);
    EXPECT_EQ(s.at(12, 1).toString(), "Итого по журналу");
    EXPECT_DOUBLE_EQ(s.at(12, 8).toDouble(), 350.0);  // all debits
    EXPECT_DOUBLE_EQ(s.at(12, 7).toDouble(), 250.0);  // account 40101
    EXPECT_FALSE(s.at(12, 5).isValid());              // balances only with SaldoDay
    EXPECT_FALSE(s.at(7, 1).isValid());               // no organisation column when grouping
}

// Only the second date is changed and the form closed without printing; the first must keep the
// value from the settings row.
TEST_F(GurnalOrderTest, ClosingDatesTypedInTheFormAreKept)
{
    prngurnalorder f;
    ASSERT_TRUE(f.Load());
    f.txtDate2->setValue(Value::date(QDate(2024, 4, 5)));
    f.close();
    engine::Alias* p = core::session().alias("Prop");
    EXPECT_EQ(p->curValue("GO_2").toDate(), QDate(2024, 4, 5));
    EXPECT_EQ(p->curValue("GO_1").toDate(), QDate(2024, 4, 2));
}

TEST_F(GurnalOrderTest, WorkbookOfTheSmallMonthReadsBackFromLibreOffice)
{
    officetest::requireOffice();
    smallMonth();
    QDir().mkpath(dir.path() + "/Шаблоны");
    // The template is made at run time in the test's own folder; the last argument is
    // LibreOffice's name for its Excel 97 template filter.
    officetest::makeCalcTemplate(dir.path() + "/Шаблоны/Ж-О.xlt", "MS Excel 97 Vorlage/Template");
    // Puts the real writer back in place of the recording one, as otherwise Print() would succeed
    // without producing a file.
    prngurnalorder::writer() = savedWriter;
    prngurnalorder f;
    ASSERT_TRUE(f.Load());
    const QString out = dir.path() + "/журнал.xls";
    f.SaveFile = out;
    ASSERT_TRUE(f.Print()) << office::lastError().toStdString();
    office::shutdownOffice();
    // Cell names correspond to the sheet's row and column numbers: F is the sixth column, so F5 is
    // at(5, 6), and L7 is at(7, 12), the second statement's closing balance.
    const std::map<QString, QVariant> got =
        officetest::readCalc(out, {"#1!F5", "#1!G5", "#1!I5", "#1!B6", "#1!C6", "#1!D6", "#1!E6", "#1!F6", "#1!G6",
                                   "#1!H6", "#1!I6", "#1!L6", "#1!D7", "#1!L7", "#1!A8", "#1!A3", "#1!A14"});
    const std::map<QString, QVariant> want{{"#1!F5", "20202"},
                                           {"#1!G5", "40101"},
                                           {"#1!I5", "50505"},
                                           {"#1!B6", "12 "},
                                           {"#1!C6", "05.03.2024"},
                                           {"#1!D6", "Поступления"},
                                           {"#1!E6", 1000.0},
                                           {"#1!F6", 100.0},
                                           {"#1!G6", 200.0},
                                           {"#1!H6", 300.0},
                                           {"#1!I6", 100.0},
                                           {"#1!L6", 1200.0},
                                           {"#1!D7", "Расходы"},
                                           {"#1!L7", 1230.0},
                                           {"#1!A8", "Итого по организации:"},
                                           {"#1!A3", "Сальдо на начало месяца 1000,00 руб."},
                                           {"#1!A14", "Исполнитель __________________ Смирнова А.В."}};
    for (const auto& [cell, value] : want) {
        // Looked up first because at() throws on a missing key; this way the failure names the
        // cell.
        ASSERT_TRUE(got.count(cell)) << cell.toStdString();
        if (value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.at(cell).toDouble(), value.toDouble()) << cell.toStdString();
        else
            EXPECT_EQ(got.at(cell).toString(), value.toString()) << cell.toStdString();
    }
}

} // namespace

/*
 * Prints the statements of one bank account as a spreadsheet in three stages. Select reads the
 * statements and their debit and credit lines into plain lists, Layout turns the lists into a
 * GurnalSheet held in memory, and the writer copies that sheet into a workbook. Print runs the
 * stages in this order and then empties the lists. The account columns come from the data, so the
 * width of the sheet is settled at the start of Layout and the later column positions are computed
 * from it. The two closing dates live in the text boxes: Load fills them from `Prop`, and
 * storeDates writes them back before a print and on closing.
 */
#include "ui/month/GurnalOrder.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/month/PickerTerms.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_textbox.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace ui::forms {

using engine::Value;

// One instance for the whole program; the caller sets the account and the filter here before
// Select runs, as the form takes no arguments for them.
JournalSettings& journalSettings()
{
    static JournalSettings s;
    return s;
}

// QString::number ignores the locale and groups no digits, so replacing the one point is enough:
// 1234.5 gives "1234,50".
QString gurnalMoney(double v)
{
    // The program writes numbers with a decimal comma.
    QString t = QString::number(v, 'f', 2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

namespace {

// The further condition of a selection over one table's columns, parsed; a leading AND is the
// conjunction it is appended with. False with the reason when it does not parse.
bool budgetTerm(engine::Alias* a, core::month::SqlTerm* out, QString* error)
{
    QString text = journalSettings().pcFilterBudget.trimmed();
    // The word needs a blank after it, so a column whose name merely starts with "and" is left
    // whole; "AND x = 1" and ".and. x = 1" both become "x = 1".
    static const QRegularExpression lead(QStringLiteral("^(\\.?and\\.?)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.remove(lead);
    // Parsed against the schema of the table given, so the same filter text is parsed anew for
    // each table it is applied to. The values come back in `out->params`, in the order their
    // placeholders need.
    return core::month::parseCondition(text, a->schema(), out, error);
}

QString storage(engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

} // namespace

prngurnalorder::prngurnalorder(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    AutoCenter = true;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 10);
    txtDate1 = new read_textbox(this, QStringLiteral("txtDate1"));
    // An empty date gives the box a date value from the start, so go1 and go2 can read it even
    // when Load finds no record.
    txtDate1->setValue(Value::date(QDate()));
    txtDate2 = new read_textbox(this, QStringLiteral("txtDate2"));
    txtDate2->setValue(Value::date(QDate()));
    auto* l1 = new QLabel(QStringLiteral("Журнал - ордер закончен"), this);
    l1->setBuddy(txtDate1);
    auto* l2 = new QLabel(QStringLiteral("В главной книге обороты отражены"), this);
    l2->setBuddy(txtDate2);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(txtDate1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(txtDate2, 1, 1);
    auto* row = new QHBoxLayout;
    cmdPrint = new cmdprint(this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(kTipPrint);
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    row->addStretch(1);
    row->addWidget(cmdPrint);
    row->addWidget(cmdHelp);
    row->addWidget(cmdExit);
    grid->addLayout(row, 2, 0, 1, 2);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { Print(); });
}

bool prngurnalorder::Load()
{
    engine::Alias* p = core::session().alias(QStringLiteral("Prop"));
    if (!p) {
        core::ui().message(QStringLiteral("Таблица Prop не открыта."), kGurnalOrderTitle, core::Icon::Exclamation);
        return false;
    }
    // Leaves `Prop` on the record of the current parameter set, or on the first one when there is
    // no match. storeDates does no search of its own and writes to the record `Prop` stands on, so
    // nothing may move it while the form is open.
    p->locate(QStringLiteral("trim(\"PARAMETR\") = ?"), {Value::text(core::globals().pcParametr.trimmed())});
    if (!p->found()) p->goTop();
    if (!p->eof()) {
        if (p->has(QStringLiteral("GO_1"))) txtDate1->setValue(Value::date(p->field(QStringLiteral("GO_1")).toDate()));
        if (p->has(QStringLiteral("GO_2"))) txtDate2->setValue(Value::date(p->field(QStringLiteral("GO_2")).toDate()));
    }
    return true;
}

QDate prngurnalorder::go1() const
{
    return txtDate1->Value().toDate();
}

QDate prngurnalorder::go2() const
{
    return txtDate2->Value().toDate();
}

void prngurnalorder::storeDates()
{
    engine::Alias* p = core::session().alias(QStringLiteral("Prop"));
    if (!p || p->eof() || !p->has(QStringLiteral("GO_1")) || !p->has(QStringLiteral("GO_2"))) return;
    // Unchanged dates are not written, so closing the form after a successful print does not
    // commit a second time.
    if (p->field(QStringLiteral("GO_1")).toDate() == go1() && p->field(QStringLiteral("GO_2")).toDate() == go2())
        return;
    if (!p->setFields({{QStringLiteral("GO_1"), Value::date(go1())}, {QStringLiteral("GO_2"), Value::date(go2())}}) ||
        p->commit(true) == engine::CommitResult::Failed) {
        // The edit is dropped so that it does not linger in the table. The failure is only
        // reported: Print carries on, and the footer takes its dates from the boxes, not from
        // `Prop`.
        p->revert();
        core::ui().message(p->lastError(), kGurnalOrderTitle, core::Icon::Exclamation);
    }
}

bool prngurnalorder::Select()
{
    engine::Session& s = core::session();
    // Everything an earlier run filled is reset first, since the function can return early at
    // several points and must not leave old figures behind.
    prnGurnalOrder.clear();
    prnDebet.clear();
    prnKredit.clear();
    SalN = SalK = 0;
    Ispolnitel.clear();
    const double bank = journalSettings().pnCurrent;
    QString error;
    engine::Alias* ex = s.alias(QStringLiteral("Extract"));
    if (!ex) {
        core::ui().message(QStringLiteral("Таблица Extract не открыта."), kGurnalOrderTitle, core::Icon::Exclamation);
        return false;
    }
    core::month::SqlTerm term;
    if (!budgetTerm(ex, &term, &error)) {
        core::ui().message(kBadFilterBudget.arg(error), kGurnalOrderTitle, core::Icon::Exclamation);
        return false;
    }
    // Placeholders are bound by position: the bank stands first in the SQL text and the filter
    // comes after it, so the parameters have to be joined in that order.
    QVector<Value> params{Value::number(bank)};
    params += term.params;
    const QString cursor = QStringLiteral("tmpGurnalOrder");
    // Rows that share an `Id` are summed into one statement. The order by date matters beyond
    // looks, because the month balances are taken from the first and the last statement. The
    // brackets round the filter keep an OR inside it from lifting the conditions on the bank and
    // on deleted rows. Both texts go into one `arg` call, so a percent sign within the filter is
    // not taken for a place marker.
    engine::Alias* c = s.query(
        QStringLiteral("SELECT \"Id\", \"Nomer\", \"Date\", \"Comm\", "
                       "sum(\"SalN\") AS SalN, sum(\"Debet\") AS Debet, sum(\"Kredit\") AS Kredit, "
                       "sum(\"SalK\") AS SalK FROM %1 WHERE _deleted = 0 AND \"IdBank\" = ?%2 "
                       "GROUP BY \"Id\" ORDER BY \"Date\", \"Id\"")
            .arg(storage(ex), term.sql.isEmpty() ? QString() : QStringLiteral(" AND (") + term.sql + QLatin1Char(')')),
        cursor, params);
    if (!c) {
        core::ui().message(s.lastError(), kGurnalOrderTitle, core::Icon::Exclamation);
        return false;
    }
    for (c->goTop(); !c->eof(); c->skip(1)) {
        // `enterprise` and `txtEnterprise` keep their defaults here, so all statements fall into
        // one organisation, 0; an override of Select that wants groups has to fill them.
        GurnalStatement st;
        st.id = qint64(c->field(QStringLiteral("Id")).toDouble());
        st.nomer = c->field(QStringLiteral("Nomer")).toString();
        st.date = c->field(QStringLiteral("Date")).toDate();
        st.comm = c->field(QStringLiteral("Comm")).toString();
        st.salN = c->field(QStringLiteral("SalN")).toDouble();
        st.debet = c->field(QStringLiteral("Debet")).toDouble();
        st.kredit = c->field(QStringLiteral("Kredit")).toDouble();
        st.salK = c->field(QStringLiteral("SalK")).toDouble();
        prnGurnalOrder << st;
    }
    // The lines below are read through a cursor of the same name, so this one is closed once its
    // rows are copied.
    s.close(cursor);
    engine::Alias* bill = s.alias(QStringLiteral("Bill"));
    for (const QString& table : {QStringLiteral("Kredit"), QStringLiteral("Debet")}) {
        QVector<GurnalLine>& out = table == QStringLiteral("Debet") ? prnDebet : prnKredit;
        engine::Alias* t = s.alias(table);
        // A table that is not open is no error: its list stays empty and Layout gives the block
        // blank columns.
        if (!t) continue;
        core::month::SqlTerm lineTerm;
        if (!budgetTerm(t, &lineTerm, &error)) {
            core::ui().message(kBadFilterBudget.arg(error), kGurnalOrderTitle, core::Icon::Exclamation);
            return false;
        }
        // A line whose bill is missing belongs to statement 0.
        const QString statement =
            bill ? QStringLiteral("coalesce((SELECT b.\"IdExtract\" FROM %1 b WHERE b._deleted = 0 AND b.\"Id\" = "
                                  "l.\"IdBill\" LIMIT 1), 0)")
                       .arg(storage(bill))
                 : QStringLiteral("0");
        QVector<Value> p{Value::number(bank)};
        p += lineTerm.params;
        // Grouping by the first two result columns leaves one amount for each pair of statement
        // and account, which prnSch relies on when it assigns a cell instead of adding to it.
        engine::Alias* lc = s.query(
            QStringLiteral("SELECT %1 AS Id, trim(l.\"Sch\") AS Sch, sum(l.\"Sum\") AS Sum FROM %2 l "
                           "WHERE l._deleted = 0 AND l.\"Sum\" <> 0 AND l.\"IdBank\" = ?%3 GROUP BY 1, 2 ORDER BY 1, 2")
                .arg(statement, storage(t),
                     lineTerm.sql.isEmpty() ? QString() : QStringLiteral(" AND (") + lineTerm.sql + QLatin1Char(')')),
            cursor, p);
        if (!lc) {
            core::ui().message(s.lastError(), kGurnalOrderTitle, core::Icon::Exclamation);
            return false;
        }
        for (lc->goTop(); !lc->eof(); lc->skip(1))
            out << GurnalLine{qint64(lc->field(QStringLiteral("Id")).toDouble()),
                              lc->field(QStringLiteral("Sch")).toString(), lc->field(QStringLiteral("Sum")).toDouble()};
        s.close(cursor);
    }
    if (!prnGurnalOrder.isEmpty()) {
        // Statements running 100 to 150 and then 150 to 120 give a month opening at 100 and
        // closing at 120. Without statements both stay 0.
        SalN = prnGurnalOrder.first().salN;
        SalK = prnGurnalOrder.last().salK;
    }
    // The keeper is looked up for today's date, not for the month being printed; without the table
    // the footer has a signature line and no name.
    if (s.alias(QStringLiteral("Ispolnitel")))
        Ispolnitel = core::DateSearch(QDate::currentDate(), QStringLiteral("Date"), QStringLiteral("Ispolnitel"),
                                      QStringLiteral("FIO"))
                         .toString()
                         .trimmed();
    return true;
}

// Collects the distinct trimmed codes in text order, so "100" stands before "60". No codes give
// two blank columns and the total, one code gives itself, a blank and the total. The total is the
// last entry throughout, which is why loops over accounts stop at size minus one.
QVector<GurnalAccount> prngurnalorder::accounts(const QVector<GurnalLine>& lines)
{
    QStringList codes;
    for (const GurnalLine& l : lines)
        if (!codes.contains(l.sch.trimmed())) codes << l.sch.trimmed();
    std::sort(codes.begin(), codes.end());
    QVector<GurnalAccount> out;
    for (const QString& c : codes)
        out << GurnalAccount{c, 0, 0, 0};
    // At least two account columns before the total.
    for (int n = 1; out.size() < 2; ++n)
        out << GurnalAccount{QString(), n, 0, 0};
    out << GurnalAccount{kTotal, 0, 0, 0};
    return out;
}

// Spreads the amounts of one statement over its row and adds them to the running sums of the
// account columns. `first` is the column just before a block. With `F_SalN` 5 and three debit
// entries, the debit accounts go to columns 6 and 7, the debit total has 8, and the credit block
// starts at 9. Lines of statement 0 match no ordinary statement, so they reach neither cells nor
// sums, though their accounts still get a column.
bool prngurnalorder::prnSch(GurnalSheet& s, int row, const GurnalStatement& st)
{
    const int nD = int(prnListSchDebet.size());
    const auto put = [&](QVector<GurnalLine>& lines, QVector<GurnalAccount>& list, int first) {
        for (const GurnalLine& l : lines) {
            if (l.statement != st.id) continue;
            for (int k = 0; k < list.size() - 1; ++k)
                if (list[k].sch == l.sch.trimmed() && !l.sch.trimmed().isEmpty()) {
                    s.cells[{row, first + k + 1}] = l.sum;
                    list[k].sum += l.sum;
                    list[k].sumEnterprise += l.sum;
                }
        }
    };
    put(prnDebet, prnListSchDebet, F_SalN);
    put(prnKredit, prnListSchKredit, F_SalN + nD);
    return true;
}

bool prngurnalorder::prnItogEnterprise(GurnalSheet& s, int row)
{
    const int nD = s.debitColumns, nK = s.creditColumns, L = s.lastColumn;
    double sum = 0;
    for (int k = 0; k < nD; ++k) {
        // The loop also writes the total column, whose own sum stays 0; the assignment after the
        // loop lands on that same cell and replaces it, so the two must keep this order.
        s.cells[{row, F_SalN + k + 1}] = prnListSchDebet[k].sumEnterprise;
        if (k < nD - 1) sum += prnListSchDebet[k].sumEnterprise;
    }
    s.cells[{row, F_Debet + nD - 1}] = sum;
    sum = 0;
    for (int k = 0; k < nK; ++k) {
        s.cells[{row, F_SalN + nD + k + 1}] = prnListSchKredit[k].sumEnterprise;
        if (k < nK - 1) sum += prnListSchKredit[k].sumEnterprise;
    }
    s.cells[{row, F_Debet + nD + nK - 1}] = sum;
    // The balances are the sums of the opening and closing balances of the group's statements,
    // gathered by Layout since the last heading.
    s.cells[{row, F_SalN}] = SalNEnterprise;
    s.cells[{row, L}] = SalKEnterprise;
    s.cells[{row, 1}] = QStringLiteral("Итого по организации:");
    s.merges << GurnalSheet::Range{row, 1, row, 3};
    s.fonts << GurnalSheet::Font{{row, 1, row, L}, 8, true, false};
    s.borders << GurnalSheet::Border{{row, 2, row, L}, QStringLiteral("111")};
    return true;
}

GurnalSheet prngurnalorder::Layout()
{
    GurnalSheet s;
    // Building the lists afresh also zeroes `sum` and `sumEnterprise`, so a second print does not
    // add to the first.
    prnListSchDebet = accounts(prnDebet);
    prnListSchKredit = accounts(prnKredit);
    const int nD = int(prnListSchDebet.size()), nK = int(prnListSchKredit.size());
    // Opening balance, debit block, credit block, closing balance: with `F_Debet` 6 and three
    // columns in each block, debit takes 6 to 8, credit 9 to 11 and the closing balance 12.
    const int L = F_Debet + nD + nK;
    // prnItogEnterprise reads the widths from the sheet, so they are stored before the rows are
    // laid out.
    s.debitColumns = nD;
    s.creditColumns = nK;
    s.lastColumn = L;
    // The headings: the blocks in row 4, the account codes in row 5.
    s.cells[{4, 2}] = QStringLiteral("Номер");
    s.cells[{4, 3}] = QStringLiteral("Дата");
    s.cells[{4, 4}] = QStringLiteral("Комментарий");
    s.cells[{4, F_SalN}] = QStringLiteral("Сальдо на начало");
    s.cells[{4, F_Debet}] = QStringLiteral("Дебет");
    s.cells[{4, F_Debet + nD}] = QStringLiteral("Кредит");
    s.cells[{4, L}] = QStringLiteral("Сальдо на конец");
    s.merges << GurnalSheet::Range{4, F_Debet, 4, F_Debet + nD - 1}
             << GurnalSheet::Range{4, F_Debet + nD, 4, F_Debet + nD + nK - 1};
    s.borders << GurnalSheet::Border{{4, F_Debet, 4, F_Debet + nD + nK - 1}, QStringLiteral("100")};
    for (int k = 0; k < nD; ++k)
        s.cells[{5, F_Debet + k}] = prnListSchDebet[k].sch;
    for (int k = 0; k < nK; ++k)
        s.cells[{5, F_Debet + nD + k}] = prnListSchKredit[k].sch;

    QVector<qint64> orgs;
    QMap<qint64, int> perOrg;
    for (const GurnalStatement& st : prnGurnalOrder) {
        if (!orgs.contains(st.enterprise)) orgs << st.enterprise;
        ++perOrg[st.enterprise];
    }
    const int E = int(orgs.size());
    int C = 0;
    for (int n : perOrg)
        if (n > 1) ++C;
    // With grouping on, each organisation adds a heading and each one with several statements a
    // subtotal. Three statements of one and one of another give 4 + 2 + 1 = 7 rows, 6 to 12.
    const int N = int(prnGurnalOrder.size());
    if (N + E + C > 0) s.borders << GurnalSheet::Border{{6, 1, 5 + N + E + C, L}, QStringLiteral("110")};

    int row = 5;
    // A value no organisation is expected to have, so the first statement opens a heading even
    // when its organisation is 0.
    qint64 previous = -1;
    int count = 0;
    double sumSalN = 0, sumDebet = 0, sumKredit = 0, sumSalK = 0;
    SalNEnterprise = SalKEnterprise = 0;
    for (const GurnalStatement& st : prnGurnalOrder) {
        // A change of organisation starts a new group, so the statements must arrive with each
        // organisation's lines together; otherwise its heading is repeated.
        if (Enterprise && st.enterprise != previous) {
            // The subtotal of the group just ended has to be written before its sums are zeroed
            // below. A group of one statement gets none, as it would only repeat that line.
            if (count > 1) prnItogEnterprise(s, ++row);
            ++row;
            s.cells[{row, 2}] = st.txtEnterprise.trimmed();
            s.fonts << GurnalSheet::Font{{row, 2, row, 2}, 0, true, true};
            s.merges << GurnalSheet::Range{row, 2, row, L};
            s.borders << GurnalSheet::Border{{row, 2, row, L}, QStringLiteral("111")};
            count = 0;
            for (GurnalAccount& a : prnListSchDebet)
                a.sumEnterprise = 0;
            for (GurnalAccount& a : prnListSchKredit)
                a.sumEnterprise = 0;
            SalNEnterprise = SalKEnterprise = 0;
        }
        previous = st.enterprise;
        ++count;
        ++row;
        if (!Enterprise) s.cells[{row, 1}] = st.txtEnterprise.trimmed();
        s.cells[{row, 2}] = st.nomer.trimmed() + QLatin1Char(' ');
        s.cells[{row, 3}] = st.date.isValid() ? st.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        // The comment has a column of its own; the balances never overwrite it.
        s.cells[{row, 4}] = st.comm.trimmed();
        s.cells[{row, F_SalN}] = st.salN;
        s.cells[{row, L}] = st.salK;
        // The total columns show the turnover stored with the statement, not the sum of the
        // account cells beside it.
        s.cells[{row, F_Debet + nD - 1}] = st.debet;
        s.cells[{row, F_Debet + nD + nK - 1}] = st.kredit;
        prnSch(s, row, st);
        sumSalN += st.salN;
        sumDebet += st.debet;
        sumKredit += st.kredit;
        sumSalK += st.salK;
        SalNEnterprise += st.salN;
        SalKEnterprise += st.salK;
    }
    // The loop writes a subtotal only on meeting the next organisation, so the last group is
    // finished here.
    if (count > 1) prnItogEnterprise(s, ++row);
    if (E > 1) {
        ++row;
        // Balances are totalled only when each line stands for a day's balance; otherwise the
        // month balances appear as text above and below the table.
        if (SaldoDay) {
            s.cells[{row, F_SalN}] = sumSalN;
            s.cells[{row, L}] = sumSalK;
        }
        s.cells[{row, F_Debet + nD - 1}] = sumDebet;
        s.cells[{row, F_Debet + nD + nK - 1}] = sumKredit;
        // `sum` runs through the whole journal, while `sumEnterprise` starts again at each
        // heading.
        for (int k = 0; k < nD - 1; ++k)
            s.cells[{row, F_Debet + k}] = prnListSchDebet[k].sum;
        for (int k = 0; k < nK - 1; ++k)
            s.cells[{row, F_SalN + nD + k + 1}] = prnListSchKredit[k].sum;
        s.cells[{row, 1}] = QStringLiteral("Итого по журналу");
        s.merges << GurnalSheet::Range{row, 1, row, 3};
        s.borders << GurnalSheet::Border{{row, 2, row, L}, QStringLiteral("111")};
    }
    s.journal = CaptionExcel.trimmed().isEmpty() ? core::globals().pcCaption : CaptionExcel.trimmed();
    s.month = QStringLiteral("за ") + core::DateLitere(core::globals().pcWorkDir) + QStringLiteral(" года.");
    const auto footer = [&](int r, const QString& text) {
        s.cells[{r, 1}] = text;
        s.fonts << GurnalSheet::Font{{r, 1, r, 1}, 9, true, false};
        s.merges << GurnalSheet::Range{r, 1, r, L};
    };
    // Each footer line moves two rows down, which leaves an empty row before it.
    row += 2;
    footer(row, QStringLiteral("Журнал - ордер закончен ") + core::DateLitere(go1()) + QStringLiteral(" г.") +
                    QString(9, QLatin1Char(' ')) + QStringLiteral("В Главной книге суммы оборотов отражены ") +
                    core::DateLitere(go2()) + QStringLiteral(" г."));
    if (!SaldoDay) {
        // Row 3 lies just above the headings and does not depend on the number of statements, so
        // `row` is not moved for it.
        footer(3, QStringLiteral("Сальдо на начало месяца ") + gurnalMoney(SalN) + QStringLiteral(" руб."));
        row += 2;
        footer(row, QStringLiteral("Сальдо на конец месяца ") + gurnalMoney(SalK) + QStringLiteral(" руб."));
    }
    row += 2;
    footer(row, QStringLiteral("Исполнитель ") + QString(18, QLatin1Char('_')) + QLatin1Char(' ') + Ispolnitel.trimmed());
    s.lastRow = row;
    return s;
}

std::function<bool(const prngurnalorder&, const GurnalSheet&)>& prngurnalorder::writer()
{
    // Shared by all forms and replaceable through the reference, like a setting; Print treats an
    // empty function as "nothing shown".
    static std::function<bool(const prngurnalorder&, const GurnalSheet&)> w = [](const prngurnalorder& f,
                                                                                const GurnalSheet& s) {
        if (!office::ExcelCreate(f.NameExcel.trimmed())) return false;
        // The template's single credit and debit columns become blocks of one column per account:
        // the credit block first, so that the debit block's columns then push it right.
        if (!office::ExcelInsertColumns(f.F_Kredit, qMax(0, s.creditColumns - 1)) ||
            !office::ExcelInsertColumns(f.F_Debet, qMax(0, s.debitColumns - 1)))
            return false;
        // Fonts are indexed by cell so that each value is written together with its style. Only
        // `row1` is read, so a font range must stay within one row; where ranges overlap the later
        // one wins, and a font on a cell without a value has no effect.
        QMap<QPair<int, int>, GurnalSheet::Font> fontAt;
        for (const GurnalSheet::Font& font : s.fonts)
            for (int c = font.range.col1; c <= font.range.col2; ++c)
                fontAt[{font.range.row1, c}] = font;
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            const auto font = fontAt.value(it.key());
            const bool styled = fontAt.contains(it.key());
            // An empty QVariant stands for an attribute that is not given; size 0 in the sheet is
            // passed on that way.
            office::ExcelValue(it.key().first, it.key().second, it.value(),
                               styled && font.size > 0 ? QVariant(font.size) : QVariant(),
                               styled ? QVariant(font.bold ? 1 : 0) : QVariant(),
                               styled ? QVariant(font.italic ? 1 : 0) : QVariant());
        }
        // Merging comes after the values: Layout puts the text of every merged range into its
        // first cell, the one whose content a merge keeps.
        for (const GurnalSheet::Range& m : s.merges) {
            office::ExcelSelect(m.row1, m.col1, m.row2, m.col2);
            office::ExcelMerge();
        }
        for (const GurnalSheet::Border& b : s.borders) {
            office::ExcelSelect(b.range.row1, b.range.col1, b.range.row2, b.range.col2);
            office::ExcelBorders(b.type);
        }
        // Only the turnover columns are fitted; both balance columns lie outside the range.
        office::ExcelFitColumns(f.F_Debet, s.lastColumn - 1);
        office::ExcelValue(QVariant(), QStringLiteral("Журнал"), s.journal);
        office::ExcelValue(QVariant(), QStringLiteral("Месяц"), s.month);
        core::globals().pnExcelStr = s.lastRow;
        if (!f.SaveFile.isEmpty()) return office::ExcelPrint(QString(), 0, QStringLiteral("Save"), f.SaveFile);
        return office::ExcelPrint();
    };
    return w;
}

// The dates are stored first, so they are kept even when the selection fails.
bool prngurnalorder::Print()
{
    storeDates();
    bool shown = false;
    if (Select()) {
        const GurnalSheet s = Layout();
        shown = writer() && writer()(*this, s);
    }
    // The lists are emptied on failure too, as Select may stop after filling some of them. The
    // balances and the keeper's name stay until the next Select.
    prnGurnalOrder.clear();
    prnListSchDebet.clear();
    prnListSchKredit.clear();
    prnKredit.clear();
    prnDebet.clear();
    return shown;
}

void prngurnalorder::closeEvent(QCloseEvent* e)
{
    // Covers dates that were typed in without printing.
    storeDates();
    oform::closeEvent(e);
}

QVariant openGurnalOrder(const QVariantList&)
{
    prngurnalorder f(mainWindow());
    // Without `Prop` there is nowhere to keep the dates, so the form is not shown at all; Load has
    // already told the user why.
    if (!f.Load()) return {};
    f.ShowModal();
    return {};
}

} // namespace ui::forms

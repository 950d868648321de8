/*
 * Runs the period report from the two dates to the filled workbook. A click on the spreadsheet
 * button enters PrintReport, which reads the view's rows into one shared cursor and then lets the
 * button fill the workbook; PrintStep, installed as the button's print hook, writes the cells from
 * that cursor. The cursor links the steps by its name alone, so it has to be open before the cells
 * are written and closed after each print. The dialog may also open the organisation's cursor, and
 * then closes it when destroyed.
 */
#include "ui/server/prnforperiod.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/Calendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace ui {

using engine::Value;

namespace {

// The dialog's spreadsheet button: its click goes to the dialog, which reads the rows before a
// workbook is made.
class PeriodExcelButton : public cmdexcel
{
  public:
    // The owner is passed on as the parent and also kept with its own type, so that Click can
    // reach PrintReport.
    PeriodExcelButton(prnforperiod* owner, const QString& name) : cmdexcel(owner, name), owner_(owner) {}
    // Replaces the inherited click entirely; the button's own work starts only when PrintReport
    // calls Fill.
    void Click() override { owner_->PrintReport(); }

  private:
    prnforperiod* owner_;
};

} // namespace

prnforperiod::prnforperiod(QWidget* parent) : QDialog(parent)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    Inscription1 = new QLabel(QStringLiteral("За период"), this);
    Inscription1->setObjectName(QStringLiteral("Inscription1"));
    Inscription2 = new QLabel(QStringLiteral("с"), this);
    Inscription2->setObjectName(QStringLiteral("Inscription2"));
    Inscription3 = new QLabel(QStringLiteral("по"), this);
    Inscription3->setObjectName(QStringLiteral("Inscription3"));
    txtDate1 = new read_textbox(this, QStringLiteral("txtDate1"));
    txtDate2 = new read_textbox(this, QStringLiteral("txtDate2"));
    const QDate today = QDate::currentDate();
    txtDate1->setValue(Value::date(core::FirstDayMonth(today, QStringLiteral("D")).date));
    // The last day comes from the month's length, so February of a leap year ends the period on
    // the 29th.
    txtDate2->setValue(Value::date(QDate(today.year(), today.month(), today.daysInMonth())));
    auto picture = [this](const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        b->setToolTip(QStringLiteral("Текущая дата"));
        // Without focus the picture buttons leave the caret in the date box and stay out of the
        // tab order set below.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Image5 = picture(QStringLiteral("Image5"));
    Image1 = picture(QStringLiteral("Image1"));
    // Image5 belongs to the first date and Image1 to the second; the numbers in the names do not
    // follow the boxes.
    connect(Image5, &QToolButton::clicked, this, [this] { pickDate(txtDate1); });
    connect(Image1, &QToolButton::clicked, this, [this] { pickDate(txtDate2); });
    cmdExcel = new PeriodExcelButton(this, QStringLiteral("cmdExcel"));
    // The hook captures the dialog, which is also the button's parent.
    cmdExcel->PrintHook = [this] { PrintStep(); };
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Inscription1, 0, 0, 1, 6);
    grid->addWidget(Inscription2, 1, 0);
    grid->addWidget(txtDate1, 1, 1);
    grid->addWidget(Image5, 1, 2);
    grid->addWidget(Inscription3, 1, 3);
    grid->addWidget(txtDate2, 1, 4);
    grid->addWidget(Image1, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 2, 0, 1, 6);
    setTabOrder(txtDate1, txtDate2);
    setTabOrder(txtDate2, cmdExcel);
    setTabOrder(cmdExcel, cmdExit);

    // The own organisation's details, unless someone has them open already.
    if (!core::session().alias(QStringLiteral("MyOrgan")))
        OpenMyOrgan = core::SQLSelect(QStringLiteral("*"), QStringLiteral("!MyOrgan"), QString(), QString(),
                                      QStringLiteral("MyOrgan"));
}

prnforperiod::~prnforperiod()
{
    // OpenMyOrgan is true only if this dialog opened the cursor, so one opened elsewhere stays
    // open. The alias is checked again because it may have been closed in the meantime.
    if (OpenMyOrgan && core::session().alias(QStringLiteral("MyOrgan")))
        core::session().close(QStringLiteral("MyOrgan"));
}

void prnforperiod::pickDate(read_textbox* box)
{
    // The calendar opens modal at the box's date; a day other than the box's is taken.
    const QDate before = box->Value().toDate();
    // An empty box opens the calendar at today. A result that is not a valid date leaves the box
    // as it was, while today chosen for an empty box is taken, since it differs from the invalid
    // date before.
    const QVariant chosen = openCalendar({QVariant(before.isValid() ? before : QDate::currentDate())});
    const QDate day = chosen.toDate();
    if (day.isValid() && day != before) box->setValue(Value::date(day));
}

bool prnforperiod::readRows()
{
    // Only MySQL gets the column name quoted in its own way; for the other servers it goes into
    // the text as it stands.
    const bool mysql = core::serverKind() == core::ServerKind::MySQL;
    const auto q = [mysql](const char* n) {
        return mysql ? core::quoteServerName(QString::fromLatin1(n), core::ServerKind::MySQL) : QString::fromLatin1(n);
    };
    // %2 is used twice, so the filter and the sort take the same column. BETWEEN includes both
    // ends, and the order set here is the order of the numbers in the sheet.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 BETWEEN ? AND ? ORDER BY %2, Famil, Imya, Otches")
                            .arg(core::withOwner(QStringLiteral("!VW_Prikaz3")), q("Begin"));
    return core::serverSelectInto(sql, {Value::date(txtDate1->Value().toDate()), Value::date(txtDate2->Value().toDate())},
                                  kRowsCursor);
}

bool prnforperiod::PrintReport()
{
    // A refused query is shown with the server's message; an empty workbook would pass for a
    // period without rows.
    if (!readRows()) {
        // The failed-command log's window shows it when it is there; else a message does.
        core::SqlErrorViewer* v = core::sqlErrorViewer();
        // An open log window already shows the refusal, so the message is left out to avoid
        // reporting it twice.
        if (!v || !v->isOpen()) {
            const core::SqlErrorEntry e = core::sqlErrorEntry();
            core::ui().message(kQueryFailed + (e.valid ? e.textError.trimmed() : QString()), kErrorTitle,
                               core::Icon::Stop);
        }
        return false;
    }
    const bool made = cmdExcel->Fill();
    // PrintStep closes the cursor when it runs to its end. If it is still open here it must go,
    // because PrintStep takes an open cursor as ready and would print old rows.
    if (core::session().alias(kRowsCursor)) core::session().close(kRowsCursor);
    return made;
}

void prnforperiod::PrintStep()
{
    // Rows already read by PrintReport are used as they are; a print step run without it reads
    // them itself.
    if (!core::session().alias(kRowsCursor) && !readRows()) return;
    const QDate d1 = txtDate1->Value().toDate(), d2 = txtDate2->Value().toDate();
    office::ExcelValue(QVariant(), QStringLiteral("Заголовок"), QStringLiteral("Печать отчета"));
    office::ExcelValue(QVariant(), QStringLiteral("Период"),
                       QStringLiteral("За период с ") + core::DateLitere(d1) + QStringLiteral(" г. по ") +
                           core::DateLitere(d2) + QStringLiteral(" г."));
    core::Globals& g = core::globals();
    // The counter stands one row above the list, since each new person advances it before writing:
    // the first goes to row 8.
    g.pnExcelStr = 7;
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kRowsCursor);
    if (!c) return;
    // A null gives an empty string, and a column the view lacks is not asked for by name, so
    // neither stops the print.
    auto text = [&](const char* column) {
        const Value v = c->has(QString::fromLatin1(column)) ? c->field(QString::fromLatin1(column)) : Value();
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    // Unlike text, this keeps dates and numbers typed for the sheet. A date with time loses its
    // time, and a null becomes an empty QVariant.
    auto value = [&](const char* column) {
        const Value v = c->has(QString::fromLatin1(column)) ? c->field(QString::fromLatin1(column)) : Value();
        if (v.isNull()) return QVariant();
        if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime) return QVariant(v.toDate());
        if (v.isNumber()) return QVariant(v.toDouble());
        return QVariant(v.toString().trimmed());
    };
    int n = 0;
    for (c->goTop(); !c->eof(); c->skip()) {
        // The 1 moves to the next row before writing, and the 0 in the calls below stays on it.
        // Column A therefore has to be written first for each person.
        office::ExcelValue(1, QStringLiteral("A"), QString::number(++n));
        // simplified removes the spaces left by missing parts, so a person without a patronymic
        // gets no trailing blank.
        const QString name = QStringList{text("Famil"), text("Imya"), text("Otches")}.join(QLatin1Char(' ')).simplified();
        office::ExcelValue(0, QStringLiteral("B"), name);
        office::ExcelValue(0, QStringLiteral("C"), text("NomerPrikaz"));
        office::ExcelValue(0, QStringLiteral("D"), text("DataPrikaz"));
        office::ExcelValue(0, QStringLiteral("E"), value("Begin"));
        office::ExcelValue(0, QStringLiteral("F"), value("End"));
        office::ExcelValue(0, QStringLiteral("G"), value("Day"));
        office::ExcelValue(0, QStringLiteral("H"), value("Period_Begin"));
        office::ExcelValue(0, QStringLiteral("I"), value("Period_End"));
        office::ExcelValue(0, QStringLiteral("J"), text("WidVarlenName"));
    }
    // The counter now holds the last row written: three persons take it from 7 to 10, and rows 8
    // to 10, columns A to J, are selected for the borders.
    office::ExcelSelect(8, 1, int(g.pnExcelStr), 10);
    office::ExcelBorders(QStringLiteral("110"));
    // Closing ends the life of c as well, so nothing may use it after this. The next print then
    // reads its rows afresh.
    s.close(kRowsCursor);
}

} // namespace ui

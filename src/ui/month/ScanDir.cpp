/*
 * Scans a period of months and prints a report, using the base picker's window with period fields
 * added on top. The visible buttons, the list's double click and Enter lead to Scan(), which
 * checks the period and starts the scanner control. That control calls back into this form:
 * BeforeFor, then monthStep() for a month folder, then reportMissing() and AfterFor, which prints
 * by default. monthStep() sets MonthBase before it runs BodyFor, so the step knows which database
 * to work on. Init() must run before a scan, because it records whether there is a list to choose
 * from and fills in the period.
 */
#include "ui/month/ScanDir.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/month/MonthFolders.h"
#include "engine/Session.h"
#include "ui/controls/Frames.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/scandir.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::forms {

using engine::Value;

namespace {

// Item data holds the month number from 1, while the rest of the form works with currentIndex() +
// 1; both agree as long as the items stay in calendar order.
QComboBox* monthList(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    int n = 1;
    for (const QString& m : scandir::kMonths.split(QLatin1Char(',')))
        c->addItem(m, n++);
    return c;
}

read_textbox* yearBox(QWidget* parent, const QString& name)
{
    auto* t = new read_textbox(parent, name);
    t->setValue(Value::number(0));
    t->setMaximumWidth(70);
    return t;
}

} // namespace

scandir::scandir(QWidget* parent) : select(parent, kName)
{
    setWindowTitle(kCaption);
    Field_In = QStringLiteral("SelectItem");
    Store_Type = QStringLiteral("Variable");
    ReleaseForm = false;
    NameReport = kReportName;
    Dbf_Out.clear();
    // Receives the picker's chosen value and keeps it in SelectItem for the steps of the scan.
    StoreVariable = [this](const Value& v) { SelectItem = v; };

    // The period above the list, the progress in the period's place while a scan runs.
    auto* period = new QGridLayout;
    lblPeriod = new QLabel(kPeriod, this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    cboBeginMonth = monthList(this, QStringLiteral("cboBeginMonth"));
    cboEndMonth = monthList(this, QStringLiteral("cboEndMonth"));
    txtBeginYear = yearBox(this, QStringLiteral("txtBeginYear"));
    txtEndYear = yearBox(this, QStringLiteral("txtEndYear"));
    PitProcent = new pit(this);
    PitProcent->setObjectName(QStringLiteral("PitProcent"));
    PitProcent->setMinimumHeight(22);
    shpLineProcent = new QFrame(PitProcent);
    shpLineProcent->setObjectName(QStringLiteral("shpLineProcent"));
    shpLineProcent->setAutoFillBackground(true);
    QPalette bar = shpLineProcent->palette();
    bar.setColor(QPalette::Window, QColor(140, 185, 240));
    shpLineProcent->setPalette(bar);
    // The bar is left out of pitLayout on purpose: a layout would overrule the width that
    // ShowProcent() sets by hand.
    shpLineProcent->setGeometry(1, 1, 0, 20);
    lblProcent = new QLabel(kPercent, PitProcent);
    lblProcent->setObjectName(QStringLiteral("lblProcent"));
    lblProcent->setAlignment(Qt::AlignCenter);
    auto* pitLayout = new QHBoxLayout(PitProcent);
    pitLayout->setContentsMargins(2, 2, 2, 2);
    pitLayout->addWidget(lblProcent);
    // The caption and the progress panel occupy the same grid cells, so only one of them may be
    // visible at a time; Scan() swaps them.
    period->addWidget(lblPeriod, 0, 0, 1, 4);
    period->addWidget(PitProcent, 0, 0, 1, 4);
    int row = 1;
    for (const auto& [label, month, year] : {std::tuple{kFrom, cboBeginMonth, txtBeginYear},
                                             std::tuple{kTo, cboEndMonth, txtEndYear}}) {
        auto* l = new QLabel(label, this);
        l->setBuddy(month);
        period->addWidget(l, row, 0);
        period->addWidget(month, row, 1);
        period->addWidget(year, row, 2);
        period->addWidget(new QLabel(kYear, this), row, 3);
        ++row;
    }
    period->setColumnStretch(1, 1);
    // The base constructor must have installed a QVBoxLayout whose last item is the button row;
    // the period goes above everything in it and the two new buttons go after the row's first
    // widget.
    auto* main = qobject_cast<QVBoxLayout*>(layout());
    main->insertLayout(0, period);
    PitProcent->hide();

    cmdPreview = new QPushButton(kPreview, this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPrint = new QPushButton(kPrint, this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->installEventFilter(this);
    for (QPushButton* b : {cmdPreview, cmdPrint})
        b->setAutoDefault(false);
    if (auto* buttons = qobject_cast<QHBoxLayout*>(main->itemAt(main->count() - 1)->layout())) {
        buttons->insertWidget(1, cmdPreview);
        buttons->insertWidget(2, cmdPrint);
    }
    // The button is hidden but stays the common trigger: click() works on a hidden button, though
    // not on a disabled one, so disabling cmdOk would stop all the ways to start a scan.
    cmdOk->hide();
    // The choose button and the list's double click run the scan instead of the plain choice.
    disconnect(cmdOk, &QPushButton::clicked, this, nullptr);
    // A null slot drops every connection from this signal to the form, including those made by the
    // base. It has to come before the new connects, or they would be dropped as well.
    disconnect(lstSelect, &QListWidget::itemDoubleClicked, this, nullptr);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Scan(); });
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { Scan(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] {
        // Set before the click, because click() runs Scan() at once and the value must be in place
        // when the report is printed.
        WidPrint = QStringLiteral("Preview");
        cmdOk->click();
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        WidPrint = QStringLiteral("To Print");
        cmdOk->click();
    });
    setTabOrder(cboBeginMonth, txtBeginYear);
    setTabOrder(txtBeginYear, cboEndMonth);
    setTabOrder(cboEndMonth, txtEndYear);
    setTabOrder(txtEndYear, lstSelect);
    setTabOrder(lstSelect, cmdPreview);
    setTabOrder(cmdPreview, cmdPrint);
    setTabOrder(cmdPrint, cmdCancel);

    BeforeFor = new custom_in_visible(this, QStringLiteral("BeforeFor"));
    BodyFor = new custom_in_visible(this, QStringLiteral("BodyFor"));
    AfterFor = new custom_in_visible(this, QStringLiteral("AfterFor"), [this](const QVariantList&) {
        GoPrint();
        return QVariant();
    });
    // The scanner control runs the months and the progress; its steps lead to this form's.
    Scanner = new ui::scandir(this, QStringLiteral("Scanner"));
    Scanner->ShowProcent = true;
    // The three lambdas look up this form's own controls when called, so actions set on BeforeFor,
    // BodyFor or AfterFor later, but before a scan, still take effect.
    Scanner->BeforeFor->setActions([this](const QVariantList&) { return BeforeFor->Actions(); });
    Scanner->BodyFor->setActions([this](const QVariantList& args) {
        monthStep(args.value(0).toString());
        return QVariant();
    });
    // Skipped months are named before the report is printed, so the user knows of the gaps
    // beforehand.
    Scanner->AfterFor->setActions([this](const QVariantList&) {
        reportMissing();
        return AfterFor->Actions();
    });
    resize(380, 360);
}

// Covers a form destroyed without an accepted close event; after a normal close, left_ makes this
// call do nothing.
scandir::~scandir()
{
    leave();
}

// When the base picker fails, this returns before the menu flags are raised. Otherwise the period
// runs from January of the working year to the working month: "2024_03" gives January 2024 to
// March 2024.
bool scandir::Init()
{
    hasList_ = !Dbf_Out.trimmed().isEmpty();
    if (hasList_) {
        if (!select::Init(Value::number(0))) return false;
    } else {
        // Without a list source there is nothing to choose: the dialog holds the period alone
        // and is only as high as it (the opening steps fix the size).
        lstSelect->hide();
        layout()->activate();
        resize(width(), minimumSizeHint().height());
        runOpeningSteps();
    }
    core::Globals& g = core::globals();
    g.plShowExit = true;
    g.plShowMenu = true;
    const QString month = g.pcWorkDir.trimmed();
    const int year = month.left(4).toInt();
    txtBeginYear->setValue(Value::number(year));
    txtEndYear->setValue(Value::number(year));
    cboBeginMonth->setCurrentIndex(0);
    const int last = month.right(2).toInt();
    // A month part outside 1 to 12 leaves the box without a selection; Scan() then sees month 0
    // and refuses.
    cboEndMonth->setCurrentIndex(last >= 1 && last <= 12 ? last - 1 : -1);
    return true;
}

bool scandir::Scan()
{
    const int y1 = int(txtBeginYear->Value().toDouble()), y2 = int(txtEndYear->Value().toDouble());
    const int m1 = cboBeginMonth->currentIndex() + 1, m2 = cboEndMonth->currentIndex() + 1;
    // A period without a month, or one that ends before it starts, scans and prints nothing.
    if (m1 < 1 || m2 < 1) {
        core::ui().message(kNoPeriod, kPeriodTitle, core::Icon::Exclamation);
        return false;
    }
    // Years and months are put on one scale: November 2023 is 24287 and February 2024 is 24290, so
    // that period passes. Equal values pass too and scan a single month.
    if (y1 * 12 + m1 > y2 * 12 + m2) {
        core::ui().message(kReversed, kPeriodTitle, core::Icon::Exclamation);
        return false;
    }
    // Takes the list choice before the loop, so every step of this scan sees the same SelectItem.
    if (hasList_) select::Ok();
    // The form can scan more than once, so the results of the previous scan are dropped here.
    Visited.clear();
    MissingFolders.clear();
    MissingBases.clear();
    lblPeriod->hide();
    shpLineProcent->setGeometry(1, 1, 0, qMax(0, PitProcent->height() - 2));
    lblProcent->setText(kPercent);
    PitProcent->show();
    // The lines below put the caption back, which relies on Start() returning only when the whole
    // scan is over.
    Scanner->Start(y1, m1, y2, m2);
    lblPeriod->show();
    PitProcent->hide();
    return true;
}

// The bar grows with current / total. With a panel 202 wide, step 3 of 12 gives 3 * 200 / 12 - 2 =
// 48. Multiplying first keeps the integer division from rounding down to 0, and the negative
// result of step 0 is raised to 0.
void scandir::ShowProcent(int current, int total, int year, int month)
{
    if (total <= 0) return;
    const int width = current * (PitProcent->width() - 2) / total - 2;
    shpLineProcent->setGeometry(1, 1, qMax(0, width), qMax(0, PitProcent->height() - 2));
    const QString name = month >= 1 && month <= 12 ? core::globals().Mes.at(month - 1).trimmed() : QString();
    lblProcent->setText(name + QLatin1Char(' ') + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    lblProcent->raise();
    // repaint() draws at once; update() would wait for the event loop, which the running scan may
    // not reach.
    PitProcent->repaint();
}

// Handles one folder named "yyyy_mm": BodyFor runs and the folder is added to Visited, or it is
// added to one of the missing lists and the scan goes on.
void scandir::monthStep(const QString& folder)
{
    engine::Session& s = core::session();
    const core::Globals& g = core::globals();
    const int year = folder.left(4).toInt(), month = folder.right(2).toInt();
    if (folder == g.pcWorkDir.trimmed()) {
        // The current month's data are the program's open tables.
        MonthBase = g.pcBriefName;
        Visited << folder;
        BodyFor->Actions({year, month});
        return;
    }
    const QString dir = core::month::monthFolderPath(folder, QString());
    const QString base = core::month::monthContainerPath(g.pcBriefName, folder, g.pcParametr);
    if (!QFileInfo(dir).isDir()) {
        MissingFolders << folder;
        return;
    }
    if (!QFileInfo::exists(base)) {
        MissingBases << folder;
        return;
    }
    // A database that exists but cannot be opened counts as missing, so one bad month does not end
    // the scan.
    engine::Container* c = s.openContainer(base, kMonthBase);
    if (!c) {
        MissingBases << folder;
        return;
    }
    MonthBase = kMonthBase;
    Visited << folder;
    BodyFor->Actions({year, month});
    // What the step opened on that month's database closes with it.
    for (const QString& a : s.aliases())
        if (engine::Alias* open = s.alias(a); open && open->container() == c) s.close(a);
    // Aliases are closed first, since they still point into this container; comparing containers
    // spares the program's own tables. Releasing the fixed name lets the next month be attached
    // under it.
    s.closeContainer(kMonthBase);
    MonthBase.clear();
}

// Gathers both kinds of gap into one message, at most one line for each, and stays silent when
// nothing was skipped.
void scandir::reportMissing()
{
    QStringList lines;
    const auto names = [](const QStringList& months) {
        QStringList out;
        for (const QString& m : months)
            out << core::month::monthLitere(m).trimmed();
        return out.join(QStringLiteral(", "));
    };
    if (!MissingFolders.isEmpty()) lines << kNoFolder.arg(names(MissingFolders));
    if (!MissingBases.isEmpty()) lines << kNoDatabase.arg(names(MissingBases));
    if (!lines.isEmpty()) core::ui().message(lines.join(QLatin1Char('\n')), kMissingTitle, core::Icon::Exclamation);
}

bool scandir::eventFilter(QObject* watched, QEvent* event)
{
    // QPushButton emits clicked for the left button only, so the right button is caught here and
    // selects the other print mode.
    if (watched == cmdPrint && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        WidPrint = QStringLiteral("To Print Prompt");
        cmdOk->click();
        return true;
    }
    // Enter in the list starts a scan, as a double click does. Neither changes WidPrint, so the
    // mode set last still applies.
    if (watched == lstSelect && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOk->click();
            return true;
        }
    }
    return select::eventFilter(watched, event);
}

void scandir::closeEvent(QCloseEvent* e)
{
    select::closeEvent(e);
    // The base may refuse the close; the menu flags are lowered only once the form is really
    // closing.
    if (e->isAccepted()) leave();
}

// Reached from both closeEvent() and the destructor. left_ lets the flags and the menu be handled
// once, so a late destructor cannot disturb flags raised by another form since.
void scandir::leave()
{
    if (left_) return;
    left_ = true;
    core::Globals& g = core::globals();
    g.plShowExit = false;
    g.plShowMenu = false;
    if (auto* w = qobject_cast<QMainWindow*>(mainWindow())) TopLevelMenu(w);
}

} // namespace ui::forms

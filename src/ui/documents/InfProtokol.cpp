// The window and the run of the return of heard materials.
#include "ui/documents/InfProtokol.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/OpenDocument.h"
#include "office/Tables.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/StatFamilies.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace documents {

using engine::Value;

namespace {

// Fills one sheet of a report template with the figures of a period, and provides the window that
// chooses the period and the sheet. The chosen sheet doesn't pass from the window to the run
// directly: the list stores it in the settings row, and the fill reads it back from there. The
// button opens the workbook first, since the fill works on the workbook already open, and then
// shows it or closes it by the fill's result. The period is read from the two date boxes at the
// moment of the click.
const QString kMy = QStringLiteral("My");
// The full length of the progress bar. The fill itself uses steps 1 to 3; later ones come from the
// `step` of each value.
constexpr int kSteps = 27;
const QString kErrorTitle = QStringLiteral("Ошибка");

// The template folder's file of that name, letter case ignored as on the users' machines.
QString templateFile(const QString& name)
{
    QString root = core::globals().pcPath;
    // Qt takes a backslash as a separator only on Windows, so the stored path is brought to
    // forward slashes first.
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDir dir(root);
    const QStringList folders = dir.entryList({QStringLiteral("Шаблоны")}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.isEmpty()) return QString();
    QDir templates(dir.filePath(folders.first()));
    // entryList matches names without regard to case unless QDir::CaseSensitive is given, which is
    // what makes the lookup tolerant. Of several matches the first is taken.
    const QStringList files = templates.entryList({name}, QDir::Files);
    return files.isEmpty() ? QString() : templates.filePath(files.first());
}

// The settings row of `My`: its first undeleted row, added when there is none.
engine::Alias* myRow()
{
    // The caller gets the alias standing on the settings row and reads or writes its current
    // record, so it must not move the alias first. Null means no table, or a row that could not be
    // added.
    engine::Alias* my = core::session().alias(kMy);
    if (!my) return nullptr;
    for (bool ok = my->goTop(); ok && !my->eof(); ok = my->skip(1))
        if (!my->isDeleted()) return my;
    if (core::NewRecord(kMy) == 0) return nullptr;
    return my->eof() ? nullptr : my;
}

} // namespace

QString infProtokolTemplate()
{
    // The flag alone is not enough: the .ods name is given only when that file is found, otherwise
    // the other name is returned without a check that its file exists.
    if (core::globals().plOpenOffice && !templateFile(kInfProtokolTemplateOds).isEmpty())
        return kInfProtokolTemplateOds;
    return kInfProtokolTemplate;
}

QString infProtokolTemplatePath()
{
    // Empty when the template is not found; `tuneTemplate` relies on this.
    return templateFile(infProtokolTemplate());
}

// Empty stands both for no choice made yet and for no settings row to be had. Reading can write:
// the row is added when missing.
QString myOtchet()
{
    engine::Session::SelectGuard guard(core::session());
    engine::Alias* my = myRow();
    return my ? my->field(QStringLiteral("Otchet")).toString().trimmed() : QString();
}

bool setMyOtchet(const QString& sheet)
{
    engine::Session::SelectGuard guard(core::session());
    engine::Alias* my = myRow();
    if (!my) return false;
    // An unchanged name counts as success and causes no write, so choosing the same sheet again is
    // harmless.
    if (my->field(QStringLiteral("Otchet")).toString().trimmed() == sheet.trimmed()) return true;
    if (!my->setField(QStringLiteral("Otchet"), Value::text(sheet.trimmed()))) return false;
    // The choice is the data folder's: committed at once, not left pending in a buffer others share.
    return core::UpdateRecord(*my);
}

void monthStep(const QDate& start, int delta, QDate* from, QDate* to)
{
    const QDate base = start.isValid() ? start : QDate::currentDate();
    // Steps from the first of the month, so that a long month can't disturb the result: 31 March
    // with a delta of -1 gives the first to the last day of February. An invalid start counts as
    // today, and either output pointer may be null.
    const QDate first = QDate(base.year(), base.month(), 1).addMonths(delta);
    if (from) *from = first;
    if (to) *to = core::LastDayMonth(first, QStringLiteral("D")).date;
}

// Needs the workbook open beforehand and neither shows nor closes it; on false the caller has to
// close it.
bool infProtokolFill(const QDate& from, const QDate& to)
{
    core::Percent(1, kSteps);
    QStringList sheets;
    if (!office::SheetNames(&sheets) || sheets.isEmpty()) return false;
    const QString chosen = myOtchet();
    QString sheet = sheets.first();
    if (!chosen.isEmpty()) {
        // Cleared so that an empty name after the loop means the stored sheet is not in the
        // workbook. The first sheet is used only when nothing is stored, never in place of a lost
        // one.
        sheet.clear();
        for (const QString& s : sheets)
            if (s.compare(chosen, Qt::CaseInsensitive) == 0) sheet = s;
        if (sheet.isEmpty()) {
            core::Percent(QStringLiteral("Clear"));
            core::ui().message(kNoSheet.arg(chosen), kErrorTitle, core::Icon::Stop);
            return false;
        }
    }
    if (!office::SheetActivate(sheet)) {
        core::Percent(QStringLiteral("Clear"));
        return false;
    }
    core::Percent(2, kSteps);
    office::ExcelReplace(QStringLiteral("[период]"), periodText(from, to));
    office::ExcelReplace(QStringLiteral("[Исполнитель]"), executorName());
    office::ExcelReplace(QStringLiteral("[Дата заполнения]"), fillDateText());
    core::Percent(3, kSteps);

    const QList<StatValue> values = statFamilies(loadStatMaterials(from, to), loadStatCodes(), from, to);
    int step = 3;
    for (const StatValue& v : values) {
        // A step is reported when the first value of the next one arrives: steps 4, 4, 5 report 3
        // at the first value and 4 at the third. This expects the values grouped by step; the
        // replacements themselves don't depend on it.
        if (v.step != step) {
            core::Percent(step, kSteps);
            step = v.step;
        }
        office::ExcelReplace(v.placeholder, v.value);
    }
    core::Percent(kSteps, kSteps);
    core::Percent(QStringLiteral("Clear"));
    return true;
}

} // namespace documents

namespace ui {

namespace {

// The Excel button of the window: its fill's result goes back to the window.
class InfExcelButton : public cmdexcel
{
  public:
    InfExcelButton(prnInfProtokol* owner) : cmdexcel(owner, QStringLiteral("cmdExcel")), owner_(owner) {}
    void Click() override
    {
        if (!takeFocus()) return;
        // Set before the work starts, so every return below leaves a failure behind. A click that
        // ends at the focus check keeps the previous run's result.
        owner_->lastResult = false;
        // Chosen again at each click, because the setting or the template files may have changed
        // since the window was built.
        NameXLT = documents::infProtokolTemplate();
        engine::Session::SelectGuard keep(core::session());
        if (!office::ExcelCreate(NameXLT)) return; // the output has told the user
        // A run that could not fill its sheet shows nothing.
        if (!documents::infProtokolFill(owner_->dateBegin(), owner_->dateEnd())) {
            office::ExcelPrint(QString(), 0, QStringLiteral("Close"));
            return;
        }
        owner_->lastResult = office::ExcelPrint();
    }

  private:
    prnInfProtokol* owner_;
};

} // namespace

// Building the window already uses the office, because `fillSheets` opens the template to read its
// sheet names.
prnInfProtokol::prnInfProtokol(QWidget* parent) : oform(kWindowName, parent)
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    HelpContextID = 17;
    auto* grid = new QGridLayout(this);

    auto dateRow = [&](int row, const QString& label, const QString& boxName, const QString& pictureName,
                       read_textbox** box, PictureButton** picture) {
        auto* l = new QLabel(label, this);
        *box = new read_textbox(this, boxName);
        l->setBuddy(*box);
        *picture = new PictureButton(this);
        (*picture)->setObjectName(pictureName);
        (*picture)->setPicture(QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogDetailedView);
        (*picture)->setToolTip(kCalendarTip);
        (*picture)->setFocusPolicy(Qt::NoFocus);
        // The lambda runs long after `dateRow` has returned, so it captures this copy of the
        // pointer and not the reference parameter `box`.
        read_textbox* target = *box;
        connect(*picture, &QPushButton::clicked, this, [target] {
            target->setFocus();
            target->RightClick();
        });
        grid->addWidget(l, row, 0);
        grid->addWidget(*box, row, 1);
        grid->addWidget(*picture, row, 2);
    };
    dateRow(0, kFrom, QStringLiteral("txtDateBegin"), QStringLiteral("imgDateBegin"), &txtDateBegin,
            &imgDateBegin);
    dateRow(1, kTo, QStringLiteral("txtDateEnd"), QStringLiteral("imgDateEnd"), &txtDateEnd, &imgDateEnd);

    cmdPred = new PictureButton(this);
    cmdPred->setObjectName(QStringLiteral("cmdPred"));
    cmdPred->setPicture(QStringLiteral("go-previous"), QStyle::SP_ArrowLeft);
    cmdPred->setToolTip(kPrevTip);
    cmdNext = new PictureButton(this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setPicture(QStringLiteral("go-next"), QStyle::SP_ArrowRight);
    cmdNext->setToolTip(kNextTip);
    connect(cmdPred, &QPushButton::clicked, this, [this] { stepMonth(-1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { stepMonth(1); });
    grid->addWidget(cmdPred, 0, 3);
    grid->addWidget(cmdNext, 1, 3);

    auto* sheetLabel = new QLabel(kSheet, this);
    cboOtchet = new QComboBox(this);
    cboOtchet->setObjectName(QStringLiteral("cboOtchet"));
    cboOtchet->setMinimumContentsLength(20);
    sheetLabel->setBuddy(cboOtchet);
    grid->addWidget(sheetLabel, 2, 0);
    grid->addWidget(cboOtchet, 2, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    cmdTune = new PictureButton(this);
    cmdTune->setObjectName(QStringLiteral("cmdTune"));
    cmdTune->setPicture(QStringLiteral("preferences-system"), QStyle::SP_FileDialogInfoView);
    cmdTune->setText(kTune);
    connect(cmdTune, &QPushButton::clicked, this, [this] { tuneTemplate(); });
    cmdExcel = new InfExcelButton(this);
    cmdExcel->NameXLT = documents::infProtokolTemplate();
    cmdExcel->setToolTip(kRunTip);
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdTune);
    buttons->addStretch(1);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    // Ties the window to the layout's size hint, so the user can't resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places its second widget right after its first, so the calls must follow the chain
    // from start to end. The calendar pictures are left out, as they take no focus.
    setTabOrder(txtDateBegin, txtDateEnd);
    setTabOrder(txtDateEnd, cmdPred);
    setTabOrder(cmdPred, cmdNext);
    setTabOrder(cmdNext, cboOtchet);
    setTabOrder(cboOtchet, cmdTune);
    setTabOrder(cmdTune, cmdExcel);
    setTabOrder(cmdExcel, cmdHelp);
    setTabOrder(cmdHelp, cmdExit);

    const QDate today = QDate::currentDate();
    setPeriod(core::FirstDayMonth(today, QStringLiteral("D")).date,
              core::LastDayMonth(today, QStringLiteral("D")).date);
    fillSheets();
    // QComboBox::activated comes only from a user's choice, so the index set by `fillSheets` is
    // not written back to the settings.
    connect(cboOtchet, &QComboBox::activated, this,
            [this](int index) { documents::setMyOtchet(cboOtchet->itemText(index)); });
}

void prnInfProtokol::fillSheets()
{
    engine::Session::SelectGuard keep(core::session());
    const QString chosen = documents::myOtchet(); // also adds the settings row when missing
    cboOtchet->clear();
    // The template is opened just to list its sheets. If that fails, the list holds only the
    // stored name, or nothing.
    if (office::ExcelCreate(documents::infProtokolTemplate())) {
        QStringList sheets;
        office::SheetNames(&sheets);
        office::ExcelPrint(QString(), 0, QStringLiteral("Close")); // nothing to show: the workbook goes
        cboOtchet->addItems(sheets);
    }
    // A stored name the template lost is still shown, so the user sees what the run will ask for.
    if (!chosen.isEmpty() && cboOtchet->findText(chosen, Qt::MatchFixedString) < 0)
        cboOtchet->addItem(chosen);
    // With nothing stored the first sheet is shown, the same one `infProtokolFill` would take, and
    // -1 selects nothing in an empty list. MatchFixedString ignores case as the fill does, so a
    // stored "лист2" selects "Лист2".
    const int at = chosen.isEmpty() ? (cboOtchet->count() > 0 ? 0 : -1)
                                    : cboOtchet->findText(chosen, Qt::MatchFixedString);
    cboOtchet->setCurrentIndex(at);
}

QDate prnInfProtokol::dateBegin() const
{
    return txtDateBegin->Value().toDate();
}

QDate prnInfProtokol::dateEnd() const
{
    return txtDateEnd->Value().toDate();
}

void prnInfProtokol::setPeriod(const QDate& from, const QDate& to)
{
    txtDateBegin->setValue(engine::Value::date(from));
    txtDateEnd->setValue(engine::Value::date(to));
}

void prnInfProtokol::stepMonth(int delta)
{
    QDate from, to;
    // Only the begin date counts and the end date is dropped: from 15 March to 20 May, a step
    // forward gives the whole of April.
    documents::monthStep(dateBegin(), delta, &from, &to);
    setPeriod(from, to);
}

void prnInfProtokol::tuneTemplate()
{
    const QString path = documents::infProtokolTemplatePath();
    // A missing template ends the call without a message; only a failed opening is reported. The
    // sheet list is not refilled here.
    if (path.isEmpty()) return;
    QString error;
    if (!office::openVisibleDocument(path, &error))
        core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
}

} // namespace ui

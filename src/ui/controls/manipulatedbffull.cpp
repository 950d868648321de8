/*
 * Drives a bar of command buttons over the table named in NameDbf: moving between rows, adding,
 * deleting, searching, printing, help, closing and, in pickers, accepting. Clicks and window keys
 * end in the same ...Click methods. A move commits the current row through SelectDbf, shifts the
 * alias's row, then lets afterMove set the buttons and redraw the window. The current row belongs
 * to the session's alias, which is shared, so code that probes other rows has to put it back.
 * Handlers that may close the window use a guard or a copy before touching the group again.
 */
#include "ui/controls/manipulatedbffull.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "core/startup/Shell.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/oform.h"
#include "ui/print/GoPrint.h"
#include "ui/shell/Windows.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace ui {

namespace {

// A value as a literal of the call text NewRecord reads; false for a kind it has none for.
bool literalOf(const engine::Value& v, QString* out)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null:
        *out = QStringLiteral(".NULL.");
        return true;
    case K::Logical:
        *out = v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
        return true;
    case K::Integer:
        *out = QString::number(v.toInt());
        return true;
    case K::Number: {
        // Ten decimals are written, then the trailing zeros and a bare point are cut: 2.5 becomes
        // 2.5000000000 and ends as 2.5, and 100 ends as 100. The loop stops once the point is
        // gone, so the zeros of 100 itself stay.
        QString n = QString::number(v.toDouble(), 'f', 10);
        while (n.contains(QLatin1Char('.')) && (n.endsWith(QLatin1Char('0')) || n.endsWith(QLatin1Char('.'))))
            n.chop(1);
        *out = n;
        return true;
    }
    case K::Text: {
        QString t = v.toString();
        // A quote inside the text is doubled so that it does not end the literal: O'Neil is
        // written 'O''Neil'.
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        *out = QLatin1Char('\'') + t + QLatin1Char('\'');
        return true;
    }
    case K::Date:
        *out = QStringLiteral("ctod('%1')").arg(engine::formatDate(v.toDate()));
        return true;
    // For the remaining kinds the output is left untouched, and addRecordWith sets those fields
    // once the row exists.
    default:
        return false;
    }
}

// Finds the widget a path names, first as seen from the given widget, then as a member of its
// form. Null for a blank path, for a name not found and for an object that is not a widget.
QWidget* focusTarget(QWidget* from, const QString& path)
{
    const QString p = path.trimmed();
    if (p.isEmpty()) return nullptr;
    QObject* o = objectByPath(from, p);
    if (!o) {
        QWidget* form = formOf(from);
        o = form ? memberNamed(form, p) : nullptr;
    }
    return qobject_cast<QWidget*>(o);
}

} // namespace

// The text must hold exactly two literals: the first lists the field names, the second lists the
// values, themselves written as literals. Names and values are paired by position, so three names
// with two values fail. The output is cleared first and filled only after the counts agree, so a
// false result leaves it empty. Blank text is valid and means no extra fields.
bool parseFieldValues(const QString& callText, FieldValues* out)
{
    out->clear();
    if (callText.trimmed().isEmpty()) return true;
    QVector<engine::Value> parts;
    QString error;
    if (!core::parseLiteralList(callText, &parts, &error) || parts.size() != 2) return false;
    const QStringList names = core::parseNameList(parts.at(0).toString());
    QVector<engine::Value> values;
    if (!core::parseLiteralList(parts.at(1).toString(), &values, &error) || values.size() != names.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        out->append({names.at(i), values.at(i)});
    return true;
}

// Adds a row and returns its id, or 0 when none was added. Values with a literal form go into the
// NewRecord call itself; the others are set and committed in a second step.
qint64 addRecordWith(const QString& alias, const FieldValues& values, const QString& parent, qint64 parentId)
{
    engine::Session& s = core::session();
    const QString name = alias.trimmed();
    QStringList fields;
    QStringList literals;
    FieldValues later; // values without a literal form are set on the new row afterwards
    for (const auto& [field, value] : values) {
        QString lit;
        if (literalOf(value, &lit)) {
            // Both lists grow together, because NewRecord receives them as two comma-joined texts
            // whose entries correspond by position.
            fields << field.trimmed();
            literals << lit;
        } else {
            later.append({field.trimmed(), value});
        }
    }
    const qint64 id = core::NewRecord(name, parent, parentId, fields.join(QLatin1Char(',')),
                                      literals.join(QLatin1Char(',')));
    if (id == 0) {
        // A refusal was noticed by NewRecord itself; anything else is said here.
        if (core::writeRefusal().isEmpty())
            core::ui().message(kAddFailed + QStringLiteral(": ") + s.lastError(), kErrorTitle,
                               core::Icon::Stop);
        return 0;
    }
    if (!later.isEmpty()) {
        // setFields is given no row, so this step relies on the alias standing on the row just
        // added.
        engine::Alias* a = s.alias(name);
        if (!a || !a->setFields(later)) {
            core::ui().message(kAddFailed + QStringLiteral(": ") + (a ? a->lastError() : s.lastError()),
                               kErrorTitle, core::Icon::Stop);
            // The row already exists here, so its id is returned. A nonzero result says that the
            // row was added, not that the later values were stored.
            return id;
        }
        if (!core::UpdateRecord(*a)) return id;
    }
    return id;
}

// A control inside an oform commits through that form's own UpdateRecord; elsewhere the plain
// commit is used. A blank alias has nothing to commit and counts as success.
bool commitThroughWindow(QWidget* control, const QString& alias)
{
    if (alias.trimmed().isEmpty()) return true;
    if (oform* f = oformOf(control)) return f->UpdateRecord(alias.trimmed());
    return core::UpdateRecord(alias.trimmed());
}

// Redraws the grids, then the bound controls, then the groups of the window. RefreshGo does more
// than redraw: it selects and commits the group's table and may move the focus to its grid.
void refreshWindowOf(QWidget* control)
{
    QWidget* form = formOf(control);
    if (!form) return;
    for (ogrid* g : form->findChildren<ogrid*>())
        g->Refresh();
    refreshBound(form);
    for (manipulatedbffull* m : form->findChildren<manipulatedbffull*>())
        m->RefreshGo();
}

// Opens the Locate window again and again for as long as lNextLocate is set when it returns. The
// two globals carry the search state between rounds and are reset first, so that nothing of an
// earlier search is carried in. After each round the focus goes to the widget objectShow names or,
// if there is none, the window is redrawn.
void runSearchLoop(QWidget* button, const QVariantList& args, const QString& objectShow)
{
    core::Globals& g = core::globals();
    QPointer<QWidget> guard(button);
    button->setFocus(Qt::OtherFocusReason);
    g.lNextLocate = false;
    g.cLocate.clear();
    do {
        bool opened = false;
        openForm(QStringLiteral("Locate"), args, &opened);
        // The button may be destroyed while Locate is open, and then neither it nor its window can
        // be used.
        if (!guard) return;
        if (QWidget* target = focusTarget(button, objectShow))
            target->setFocus(Qt::OtherFocusReason);
        else
            refreshWindowOf(button);
        // The flag is cleared only before the loop, so a value left true by the previous round
        // would repeat the loop endlessly if no dialog opened.
        if (!opened) break; // no dialog, no further match
    } while (g.lNextLocate);
}

GroupButton::GroupButton(QWidget* parent, const QString& name, const QString& themeIcon, int standardPixmap,
                         const QString& tip)
    : PictureButton(parent)
{
    setObjectName(name);
    setText(QString());
    // The spacers pass no icon name and so get no picture.
    if (!themeIcon.isEmpty()) setPicture(themeIcon, standardPixmap);
    setToolTip(tip);
    setFocusPolicy(Qt::ClickFocus); // the buttons never take the focus by Tab
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    // The size is fixed for spacers and real buttons alike, which makes each spacer exactly one
    // button wide.
    setFixedSize(28, 28);
}

manipulatedbffull::manipulatedbffull(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    // Each GroupButton sets its own cursor, so this one shows only over the parts of the bar that
    // no button covers.
    setCursor(Qt::ForbiddenCursor);
    cmbGoTop = new GroupButton(this, QStringLiteral("cmbGoTop"), QStringLiteral("go-first"),
                               QStyle::SP_MediaSkipBackward, kTipGoTop);
    cmbGoPred = new GroupButton(this, QStringLiteral("cmbGoPred"), QStringLiteral("go-previous"),
                                QStyle::SP_MediaSeekBackward, kTipGoPred);
    cmbGoNext = new GroupButton(this, QStringLiteral("cmbGoNext"), QStringLiteral("go-next"),
                                QStyle::SP_MediaSeekForward, kTipGoNext);
    cmbGoEnd = new GroupButton(this, QStringLiteral("cmbGoEnd"), QStringLiteral("go-last"),
                               QStyle::SP_MediaSkipForward, kTipGoEnd);
    cmbLocate = new GroupButton(this, QStringLiteral("cmbLocate"), QStringLiteral("edit-find"),
                                QStyle::SP_FileDialogContentsView, kTipLocate);
    cmbPreview = new GroupButton(this, QStringLiteral("cmbPreview"), QStringLiteral("document-print-preview"),
                                 QStyle::SP_ComputerIcon, kTipPreview);
    cmbPrint = new GroupButton(this, QStringLiteral("cmbPrint"), QStringLiteral("document-print"),
                               QStyle::SP_FileDialogDetailedView, kTipPrint);
    cmbAdd = new GroupButton(this, QStringLiteral("cmbAdd"), QStringLiteral("list-add"),
                             QStyle::SP_FileDialogNewFolder, kTipAdd);
    cmbDel = new GroupButton(this, QStringLiteral("cmbDel"), QStringLiteral("list-remove"),
                             QStyle::SP_TrashIcon, kTipDel);
    cmbExit = new GroupButton(this, QStringLiteral("cmbExit"), QStringLiteral("window-close"),
                              QStyle::SP_DialogCloseButton, kTipExit);
    cmbHelp = new GroupButton(this, QStringLiteral("cmbHelp"), QStringLiteral("help-contents"),
                              QStyle::SP_MessageBoxQuestion, kTipHelp);
    cmbSpace1 = new GroupButton(this, QStringLiteral("cmbSpace1"), QString(), 0, QString());
    cmbSpace2 = new GroupButton(this, QStringLiteral("cmbSpace2"), QString(), 0, QString());
    cmbOk = new GroupButton(this, QStringLiteral("cmbOk"), QStringLiteral("dialog-ok"),
                            QStyle::SP_DialogOkButton, QString());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (GroupButton* b : {cmbGoTop, cmbGoPred, cmbGoNext, cmbGoEnd, cmbLocate, cmbPreview, cmbPrint, cmbAdd,
                           cmbDel, cmbExit, cmbHelp, cmbSpace1, cmbSpace2, cmbOk})
        row->addWidget(b);
    // The stretch takes the spare width, so the buttons stay packed at the left.
    row->addStretch(1);
    // The spacers keep their gap while invisible; the OK button shows only in pickers.
    for (GroupButton* b : {cmbSpace1, cmbSpace2}) {
        QSizePolicy p = b->sizePolicy();
        // A layout normally closes up over a hidden widget. With this flag the two 28-pixel
        // spacers and the 1-pixel spacings hold 1 + 28 + 1 + 28 + 1 = 59 pixels between cmbHelp
        // and cmbOk.
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
        b->hide();
    }
    cmbOk->hide();

    connect(cmbGoTop, &QPushButton::clicked, this, [this] { GoTopClick(); });
    connect(cmbGoPred, &QPushButton::clicked, this, [this] { GoPredClick(); });
    connect(cmbGoNext, &QPushButton::clicked, this, [this] { GoNextClick(); });
    connect(cmbGoEnd, &QPushButton::clicked, this, [this] { GoEndClick(); });
    connect(cmbLocate, &QPushButton::clicked, this, [this] { LocateClick(); });
    connect(cmbPreview, &QPushButton::clicked, this, [this] { PreviewClick(); });
    // An ordinary click prints without the prompt; the variant with it comes from a right-button
    // release caught in eventFilter.
    connect(cmbPrint, &QPushButton::clicked, this, [this] { PrintClick(false); });
    connect(cmbAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(cmbDel, &QPushButton::clicked, this, [this] { DelClick(); });
    connect(cmbExit, &QPushButton::clicked, this, [this] { ExitClick(); });
    connect(cmbHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
    connect(cmbOk, &QPushButton::clicked, this, [this] { OkClick(); });
    cmbPreview->installEventFilter(this);
    cmbPrint->installEventFilter(this);
    watchWindow();
}

manipulatedbffull::~manipulatedbffull()
{
    if (watched_) watched_->removeEventFilter(this);
    // The window is already gone as a window here: the plain commit.
    const QString name = NameDbf.trimmed();
    if (name.isEmpty()) return;
    engine::Session& s = core::session();
    // The alias is looked up by name again, since it may have been closed before the group is
    // destroyed; then nothing is committed.
    if (engine::Alias* a = s.alias(name)) core::UpdateRecord(*a);
}

bool manipulatedbffull::setAddOtherField(const QString& callText)
{
    FieldValues pairs;
    // Parsing goes into a local list, so a malformed text leaves the previous AddOtherField in
    // force.
    if (!parseFieldValues(callText, &pairs)) return false;
    AddOtherField = pairs;
    return true;
}

// Looks the alias up on every call instead of keeping a pointer, which would dangle once the table
// is closed. Null for a blank name, and callers test for it.
engine::Alias* manipulatedbffull::table() const
{
    const QString name = NameDbf.trimmed();
    return name.isEmpty() ? nullptr : core::session().alias(name);
}

// Makes the group's table the selected one and commits its row. Each move starts here so that
// edits are put to the commit before the row changes; without a table it does nothing.
void manipulatedbffull::SelectDbf()
{
    engine::Alias* a = table();
    if (!a) return;
    core::session().select(a->name());
    commitThroughWindow(this, a->name());
}

void manipulatedbffull::setNavigation(bool first, bool prev, bool next, bool last)
{
    cmbGoTop->setEnabled(first);
    cmbGoPred->setEnabled(prev);
    cmbGoNext->setEnabled(next);
    cmbGoEnd->setEnabled(last);
}

// Enables the four move buttons according to the rows around the current one, then puts the focus
// in the grid and rebuilds the window caption. Without a table all four are disabled and the rest
// is skipped.
void manipulatedbffull::RefreshGo()
{
    engine::Alias* a = table();
    if (!a) {
        setNavigation(false, false, false, false);
        return;
    }
    SelectDbf();
    bool forward = false;
    bool back = false;
    if (a->eof()) {
        // After the last row: only the way back, when there are rows at all.
        back = a->count() > 0;
    } else {
        // One step each way from the current row tells whether there is a row there.
        const qint64 recno = a->recNo();
        // With three rows and the first one current, the step forward finds row 2, so forward is
        // true; the step back hits the beginning, so back is false. Only next and last are then
        // enabled.
        a->skip(1);
        forward = !a->eof();
        // The second probe must start from the original row, or it would step back from the
        // neighbour and merely return to where it began.
        a->go(recno);
        a->skip(-1);
        back = !a->bof();
        // The row is restored before anything else reads the alias.
        a->go(recno);
    }
    // Top and previous share one answer, next and last the other, because each pair needs a row on
    // the same side.
    setNavigation(back, back, forward, forward);

    if (QWidget* grid = focusTarget(this, NameGrid)) grid->setFocus(Qt::OtherFocusReason);

    if (FormCaption) {
        QWidget* form = formOf(this);
        if (!form) return;
        QString caption = FormCaption();
        QString base = NameDbf.trimmed();
        // The deletion mark in the caption follows the form's own NameBase when it is set, and the
        // group's table otherwise.
        if (oform* f = oformOf(this); f && !f->NameBase.trimmed().isEmpty()) base = f->NameBase.trimmed();
        engine::Alias* main = core::session().alias(base);
        // Past the last row there is no record whose mark could be asked for, hence the eof test
        // first.
        if (main && !main->eof() && main->isDeleted()) caption += kMarkedDeleted;
        form->setWindowTitle(caption);
    }
}

void manipulatedbffull::afterMove()
{
    RefreshGo();
    refreshWindowOf(this);
}

void manipulatedbffull::GoTopClick()
{
    SelectDbf();
    if (engine::Alias* a = table()) a->goTop();
    afterMove();
}

void manipulatedbffull::GoPredClick()
{
    SelectDbf();
    if (engine::Alias* a = table()) {
        if (a->eof()) {
            // From past the end, the previous row is the last one.
            a->goBottom();
        } else {
            a->skip(-1);
            if (a->bof()) a->goTop(); // stays on the first row
        }
    }
    afterMove();
}

void manipulatedbffull::GoNextClick()
{
    SelectDbf();
    if (engine::Alias* a = table()) {
        // Past the end there is nothing further on, so the row is left as it is and only the
        // refresh runs.
        if (!a->eof()) {
            a->skip(1);
            if (a->eof()) a->goBottom(); // stays on the last row
        }
    }
    afterMove();
}

void manipulatedbffull::GoEndClick()
{
    SelectDbf();
    if (engine::Alias* a = table()) a->goBottom();
    afterMove();
}

void manipulatedbffull::LocateClick()
{
    runSearchLoop(cmbLocate, {tSearch1, tSearch2, tSearch3, tSearch4}, tObjectShow);
}

// Runs the window's action named Prn plus the report number: a pcNumberReport of 2 calls Prn2, an
// empty one calls Prn. The argument is ignored, as the print mode travels in WidPrint.
void manipulatedbffull::Print(const QString&)
{
    QWidget* form = formOf(this);
    if (!form) return;
    const QString name = QStringLiteral("Prn") + core::globals().pcNumberReport.trimmed();
    callActions(form, name);
}

bool manipulatedbffull::GoPrint(const QString& lcNameReport, const QString& lcNameDbf)
{
    // The qualifier picks the free function; the bare name would find this member.
    ui::GoPrint(lcNameReport, lcNameDbf, WidPrint);
    engine::Session& s = core::session();
    // The report's cursor is closed once printing is done, and the group's own table is selected
    // again for the code that follows. A blank name closes nothing.
    if (!lcNameDbf.trimmed().isEmpty()) s.close(lcNameDbf.trimmed());
    if (engine::Alias* a = table()) s.select(a->name());
    return true;
}

void manipulatedbffull::PrintMenuCreate(QMenu* menu)
{
    if (!menu) return;
    // The action captures nothing of the group, so the menu entry does not depend on the group's
    // lifetime.
    menu->addAction(kNewMenuBar, [] { core::ui().beep(); });
}

void manipulatedbffull::PreviewClick()
{
    core::Globals& g = core::globals();
    g.plShowExit = true;
    WidPrint = QStringLiteral("Preview");
    // The number is cleared before PrintMenu runs, so a report chosen earlier is not printed again
    // when no new choice is made.
    g.pcNumberReport.clear();
    QPointer<manipulatedbffull> guard(this);
    if (PrintMenu) PrintMenu();
    // PrintMenu may have destroyed the group, in which case there is no object left to print from.
    // The lines below use only globals and run either way.
    if (guard) Print();
    g.plShowExit = false;
    if (core::Shell* shell = core::shell()) shell->defineMenu();
}

void manipulatedbffull::PrintClick(bool prompt)
{
    WidPrint = prompt ? QStringLiteral("To Print Prompt") : QStringLiteral("To Print");
    core::globals().pcNumberReport.clear();
    QPointer<manipulatedbffull> guard(this);
    if (PrintMenu) PrintMenu();
    if (guard) Print();
}

void manipulatedbffull::AddClick()
{
    if (!table()) return;
    // Zero means that no row was added and the user has already been told, so there is nothing to
    // redraw.
    if (addRecordWith(NameDbf, AddOtherField) == 0) return;
    refreshWindowOf(this);
}

// Works as a switch: a row marked deleted is recalled, another one is marked. The result is
// kRecAll or kDelete for a committed change, and empty when nothing was changed.
QString manipulatedbffull::DelClick()
{
    engine::Alias* a = table();
    if (!a) return {};
    SelectDbf();
    if (a->eof()) {
        core::ui().beep();
        return {};
    }
    QString result;
    bool changed = false;
    if (a->isDeleted()) {
        changed = a->recall();
        result = kRecAll;
    } else {
        // Only marking a row asks first, and only with AskDelete on; recalling goes ahead without
        // a question.
        if (AskDelete && !core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question))
            return {};
        changed = a->deleteRow();
        result = kDelete;
    }
    if (!changed) {
        core::ui().message(kDeleteFailed + QStringLiteral(": ") + a->lastError(), kErrorTitle,
                           core::Icon::Stop);
        return {};
    }
    // A refused commit reverts the mark with its own notice; then nothing was changed.
    const bool committed = commitThroughWindow(this, a->name());
    // The redraw comes after a refused commit as well, so that the window shows the reverted mark.
    refreshWindowOf(this);
    return committed ? result : QString();
}

void manipulatedbffull::ExitClick()
{
    if (!cmbExit->takeFocus()) return;
    closeForm(this);
}

void manipulatedbffull::HelpClick()
{
    if (!HelpTopic.trimmed().isEmpty())
        showHelp(HelpTopic.trimmed());
    else
        showHelp(helpContextOf(formOf(this)));
}

// Turns the group into a picker: it stores the step and shows the OK button, whose visibility both
// OkClick and KeyPress test.
void manipulatedbffull::setAccept(std::function<void()> accept)
{
    accept_ = std::move(accept);
    cmbOk->setToolTip(kTipAccept);
    cmbOk->setVisible(true);
}

void manipulatedbffull::OkClick()
{
    if (!accept_ || !cmbOk->isVisible()) return;
    if (!cmbOk->takeFocus()) return;
    // The copy keeps the callable alive if accepting closes the window and destroys accept_ with
    // the group.
    const auto accept = accept_;
    accept();
}

// Finds the button for a key and its shift state and clicks it; true means the key was used up. On
// the first row RefreshGo has disabled cmbGoTop, so Ctrl+Home beeps and goes no further.
bool manipulatedbffull::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    struct Route
    {
        int code, shift;
        GroupButton* button;
    };
    const Route routes[] = {
        {F1, ShiftNone, cmbHelp},      {F3, ShiftNone, cmbLocate},      {F6, ShiftNone, cmbAdd},
        {F8, ShiftNone, cmbDel},       {F10, ShiftNone, cmbExit},       {CtrlF, ShiftCtrl, cmbPreview},
        {CtrlP, ShiftCtrl, cmbPrint},  {CtrlHome, ShiftCtrl, cmbGoTop}, {CtrlEnd, ShiftCtrl, cmbGoEnd},
        {CtrlEnter, ShiftCtrl, cmbOk},
    };
    for (const Route& r : routes) {
        if (r.code != nKeyCode || r.shift != nShiftAltCtrl) continue;
        if (r.button == cmbOk && !cmbOk->isVisibleTo(this)) return false; // not a picker
        if (!r.button->isEnabled()) {
            core::ui().beep();
            return true;
        }
        r.button->click();
        return true;
    }
    return false;
}

// Moves the group's event filter to the window it now sits in and records that window in the
// caller's pointer. An unchanged window returns early; otherwise the old one loses the filter
// first, so its keys no longer reach this group.
void watchGroupWindow(QWidget* group, QPointer<QWidget>& watched)
{
    QWidget* form = formOf(group);
    // When the lookup yields the group itself there is no surrounding window, and it must not
    // filter its own events.
    if (form == group) form = nullptr;
    if (form == watched) return;
    if (watched) watched->removeEventFilter(group);
    watched = form;
    if (form) form->installEventFilter(group);
}

void manipulatedbffull::watchWindow()
{
    watchGroupWindow(this, watched_);
}

void manipulatedbffull::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    watchWindow();
    RefreshGo(); // the buttons as the window first shows its row
}

// Serves two sources: key presses arriving at the window, and focus and mouse events of the
// preview and print buttons. Returning true ends the event here, false lets it go on to its
// receiver.
bool manipulatedbffull::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == watched_ && e->type() == QEvent::KeyPress) {
        // A key no control of the window took.
        if (!isVisible() || !isEnabled()) return false;
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        if (k.code != 0 && KeyPress(k.code, k.shift)) {
            e->accept();
            return true;
        }
        return false;
    }
    // A mouse press gives the button the focus before the release emits clicked, so the commit
    // comes ahead of the print handler.
    if ((watched == cmbPreview || watched == cmbPrint) && e->type() == QEvent::FocusIn) {
        SelectDbf(); // the print objects see the committed row
        return false;
    }
    if (watched == cmbPrint && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        // QPushButton emits clicked only for the left button, so the right one is handled here.
        // The release must fall within the button, which lets the user cancel by dragging off it.
        if (me->button() == Qt::RightButton && cmbPrint->isEnabled() &&
            cmbPrint->rect().contains(me->position().toPoint())) {
            PrintClick(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ui

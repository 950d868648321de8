/*
 * Modal editors for the condition of one column, one each for text, dates and numbers, over a
 * shared base dialog. The base constructor copies the current row of `ShowFilterView` into
 * members, the derived constructor fills its controls from them and ends by handing its layout to
 * `finish()`. The OK button and Ctrl+Enter both lead to `Apply()`, which commits the focused box,
 * looks the row up again and calls the derived `write()`. That call stores the user's choice, the
 * shown text and the ready term together, so the three stay in step. The cursor must therefore
 * stay on the same row while the dialog is open, and `FilterView` itself is not touched here.
 */
#include "ui/forms/FilterViewEditors.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/selectform.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The one column of the picker's cursor. The SQL alias, the schema hint and the picker's own
// arguments all use it, so they have to agree on this name.
const QString kValueColumn = QStringLiteral("Value");

// nullptr when the working copy is not open or stands past its last row. Callers ask again each
// time instead of keeping the pointer.
engine::Alias* workingRow()
{
    engine::Alias* a = core::session().alias(filter::kWorkingCopy);
    return a && !a->eof() ? a : nullptr;
}

// An invalid date gives an empty text, which is how a limit left blank is stored and shown.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The text of a date box without its mask's separators: empty when no date was typed.
bool noDateTyped(const QString& text)
{
    // Only separators are removed, so a half-typed "12.  .    " still leaves "12", counts as typed
    // and then has to parse as a date.
    QString digits = text;
    digits.remove(QLatin1Char('.')).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    return digits.isEmpty();
}

// Enter on the numeric keypad carries `KeypadModifier`, so that bit is masked out before the
// comparison. Another modifier held as well, as in Ctrl+Shift+Enter, makes it no match.
bool isCtrlEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

// The position in the list plus one is the `TextCode` stored in `Term1`: index 0 is `kLike` (1),
// index 8 is `kTextNotEmpty` (9). Reordering the items without the enum would change the meaning
// of rows already stored.
const QStringList& textConditionItems()
{
    static const QStringList items{
        QStringLiteral("Похоже"),
        QStringLiteral("Не похоже"),
        QStringLiteral("Равно"),
        QStringLiteral("> Больше"),
        QStringLiteral(">= Больше или равно"),
        QStringLiteral("< Меньше"),
        QStringLiteral("<= Меньше или равно"),
        QStringLiteral("Пусто"),
        QStringLiteral("Не пусто"),
    };
    return items;
}

// Index plus one is the `CompareCode`: "Равно" at 0 is `kEqual` (1), "Не пусто" at 6 is
// `kNotEmpty` (7). The order must follow the enum.
const QStringList& compareConditionItems()
{
    static const QStringList items{
        QStringLiteral("Равно"),
        QStringLiteral("> Больше"),
        QStringLiteral(">= Больше или равно"),
        QStringLiteral("< Меньше"),
        QStringLiteral("<= Меньше или равно"),
        QStringLiteral("Пусто"),
        QStringLiteral("Не пусто"),
    };
    return items;
}

// Index plus one is the `SecondCode`. The blank first item is `kSecondNone` (1), so choosing it
// means that there is no second comparison.
const QStringList& secondConditionItems()
{
    static const QStringList items{QString(), QStringLiteral("< Меньше"),
                                   QStringLiteral("<= Меньше или равно")};
    return items;
}

// --- FilterConditionEditor ---

FilterConditionEditor::FilterConditionEditor(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(programPicture(QStringLiteral("filter.ico")));
    // A snapshot for the derived constructors, which run after this one and find the members
    // filled. Without a row `hasRow_` is not set, and `Apply()` then closes the dialog as refused.
    if (engine::Alias* row = workingRow()) {
        hasRow_ = true;
        field_ = row->field(QStringLiteral("field")).toString().trimmed();
        caption_ = row->field(QStringLiteral("caption")).toString().trimmed();
        value1_ = row->field(QStringLiteral("value1")).toString();
        value2_ = row->field(QStringLiteral("value2")).toString();
        term1_ = int(row->field(QStringLiteral("term1")).toInt());
        term2_ = int(row->field(QStringLiteral("term2")).toInt());
        reg1_ = row->field(QStringLiteral("reg1")).toBool();
    }
    setWindowTitle(caption_);
    okcancel_ = new okcancel(this, filter::kWorkingCopy, QStringLiteral("OkCancel"));
    okcancel_->cmdOk()->setText(kApply);
    okcancel_->cmdCancel()->setText(kRefuse);
    // The button drops the result of `Apply()`: when writing is refused the dialog simply stays
    // open with what was typed.
    okcancel_->SaveAction = [this] { Apply(); };
    okcancel_->CancelAction = [this] {
        Refuse();
        return true;
    };
}

// Has to be called once the derived constructor has made its controls: the event filter goes on
// the children that exist now, at whatever depth, and a control added later would not pass
// Ctrl+Enter on to `Apply()`.
void FilterConditionEditor::finish(QGridLayout* body)
{
    auto* column = new QVBoxLayout(this);
    column->addLayout(body);
    column->addSpacing(6);
    column->addWidget(okcancel_);
    // Ctrl+Enter reaches the window from whichever control has the focus.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The key is consumed even when `Apply()` refuses. Otherwise the focused control would act on it
// too, or it would travel up to a parent that has the same filter and be applied twice.
bool FilterConditionEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && isCtrlEnter(static_cast<QKeyEvent*>(e))) {
        Apply();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Placing and focusing happen on the first show only, so a later show event does not move a window
// the user has dragged. `firstFocus()` is asked here and not in the base constructor, where the
// derived controls do not exist yet.
void FilterConditionEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (centred_) return;
    centred_ = true;
    centreOnMainWindow(this);
    if (QWidget* w = firstFocus()) w->setFocus(Qt::OtherFocusReason);
}

void FilterConditionEditor::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Showing a dialog gives its focus box a focus-in as if tabbed to, which selects its text; the
    // caret goes after the last character instead, so what is typed next follows it.
    if (!visible) return;
    // Example: the number editor opened by typing 5 holds "5"; with that text selected the next
    // key 7 would replace it, while with the caret at the end it makes "57". The base call has to
    // come first, since it is what moves the focus. A first control that is not a line edit is
    // left alone.
    if (auto* box = qobject_cast<QLineEdit*>(firstFocus())) {
        box->deselect();
        box->setCursorPosition(int(box->text().size()));
    }
}

// True only when the row was written and the dialog accepted. If the focused box does not commit
// or `write()` refuses, the dialog stays open and `applied_` is not set.
bool FilterConditionEditor::Apply()
{
    // What the focused box holds is read first; a box that does not read has said why.
    if (!commitFocusedEdit(this)) return false;
    // Fetched anew, because the working copy may have been closed or moved since the constructor
    // read it.
    engine::Alias* row = workingRow();
    if (!hasRow_ || !row) {
        reject();
        return false;
    }
    if (!write(*row)) return false;
    applied_ = true;
    accept();
    return true;
}

// There is nothing to undo: the controls do not touch the row before `write()`.
void FilterConditionEditor::Refuse()
{
    reject();
}

// --- FilterView_C ---

FilterView_C::FilterView_C(const QString& startValue, const QString& cursorName, QWidget* parent)
    : FilterConditionEditor(kWindowName, parent), cursor_(cursorName.trimmed())
{
    auto* body = new QGridLayout;
    auto* lblValue = new QLabel(kValueLabel, this);
    txtValue_ = new read_textbox(this, QStringLiteral("txtValue"));
    txtValue_->setRightClickEnabled(false);
    txtValue_->setContextMenuPolicy(Qt::NoContextMenu);
    // The same limit as the 200 characters to which `Pick()` cuts the column's values, so a picked
    // value fits.
    txtValue_->setMaxLength(200);
    // A value already stored in the row wins; `startValue` is used only when the stored one is
    // blank.
    txtValue_->setValue(engine::Value::text(value1_.trimmed().isEmpty() ? startValue : value1_));
    lblValue->setBuddy(txtValue_);
    cmdSelect_ = new QToolButton(this);
    cmdSelect_->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect_->setIcon(programPicture(QStringLiteral("selecthb.bmp")));
    cmdSelect_->setToolTip(kPickTip);
    cmdSelect_->setAutoRaise(true);
    cmdSelect_->setFocusPolicy(Qt::NoFocus);
    connect(cmdSelect_, &QToolButton::clicked, this, &FilterView_C::Pick);

    auto* lblTerm = new QLabel(kTermLabel, this);
    cboTerm_ = new QComboBox(this);
    cboTerm_->setObjectName(QStringLiteral("cboTerm"));
    cboTerm_->addItems(textConditionItems());
    // Codes start at 1 and list positions at 0. A stored code outside 1 to 9, such as 0, opens the
    // list on "Равно" (code 3, index 2).
    cboTerm_->setCurrentIndex(
        (term1_ >= filter::kLike && term1_ <= filter::kTextNotEmpty ? term1_ : filter::kTextEqual) - 1);
    lblTerm->setBuddy(cboTerm_);
    chkReg_ = new QCheckBox(kCaseLabel, this);
    chkReg_->setObjectName(QStringLiteral("chkReg"));
    chkReg_->setChecked(reg1_);

    body->addWidget(lblValue, 0, 0);
    body->addWidget(txtValue_, 0, 1);
    body->addWidget(cmdSelect_, 0, 2);
    body->addWidget(lblTerm, 1, 0);
    body->addWidget(cboTerm_, 1, 1);
    body->addWidget(chkReg_, 2, 1, 1, 2);
    body->setColumnStretch(1, 1);
    body->setColumnMinimumWidth(1, 280);
    finish(body);
    setTabOrder(txtValue_, cboTerm_);
    setTabOrder(cboTerm_, chkReg_);
}

// `Pick()` closes its cursor itself; this covers one that is still open when the dialog goes.
FilterView_C::~FilterView_C()
{
    if (core::session().alias(kValuesCursor)) core::session().close(kValuesCursor);
}

QWidget* FilterView_C::firstFocus() const
{
    return txtValue_;
}

// Fills a cursor with the column's distinct values, lets the user choose one in a modal
// `selectform` and puts the choice into the box. The row is not changed here; that waits for
// `write()`.
void FilterView_C::Pick()
{
    engine::Session& s = core::session();
    const QString current = txtValue_->text().trimmed();
    engine::Value picked;
    bool got = false;
    {
        engine::Session::SelectGuard guard(s);
        // The distinct values of the column among the rows now in the list, cut to 200 characters.
        engine::Alias* list = cursor_.isEmpty() ? nullptr : s.alias(cursor_);
        const QString column = filter::columnSql(field_);
        // The fallback has the same column but no rows. It lets the picker open empty when no list
        // cursor was named, it is not open, or it lacks the column.
        QString sql = QStringLiteral("SELECT '' AS %1 WHERE 0").arg(engine::quoteId(kValueColumn));
        // `coalesce` makes a null and an empty text one entry. The cut comes before DISTINCT, so
        // texts that agree in their first 200 characters also appear once. The names go in through
        // a single `arg` call, so a "%1" inside a name is not replaced in turn.
        if (list && !field_.isEmpty() && list->has(filter::columnName(field_)))
            sql = QStringLiteral("SELECT DISTINCT substr(coalesce(%1, ''), 1, 200) AS %2 FROM %3 ORDER BY 1")
                      .arg(column, engine::quoteId(kValueColumn), engine::quoteId(list->name()));
        engine::Schema hints;
        hints.append(engine::Field::make(kValueColumn, engine::FieldType::Character, 200));
        if (!s.query(sql, kValuesCursor, {}, hints)) return;
        selectform picker(this);
        // `got` tells an empty value that was picked, which empties the box, from a picker closed
        // without a choice, which leaves the box as it was. The lambda holds references to locals,
        // so it is valid only during this call.
        picker.StoreVariable = [&](const engine::Value& v) {
            picked = v;
            got = true;
        };
        const QString ordered = engine::quoteId(kValueColumn);
        if (picker.Init(current.isEmpty() ? engine::Value() : engine::Value::text(current), kValuesCursor,
                        QString(), kValueColumn, ordered, kValueColumn, QStringLiteral("Variable"), QString(),
                        ordered, QStringLiteral("400"), QString())) {
            // The header is set apart from Init, whose list of headers a comma would split.
            picker.Column(1, kValueColumn, 400, caption_);
            picker.ShowModal();
        }
        // The cursor is closed after the modal form has returned, since the form shows its rows
        // until then.
        if (s.alias(kValuesCursor)) s.close(kValuesCursor);
    }
    if (!got) return;
    const QString value = picked.toString().trimmed();
    // Picking the value already there leaves the text and its modified flag alone.
    if (value == current) return;
    txtValue_->setText(value);
    // `QLineEdit::setText` resets the modified flag, so it is set afterwards to make the picked
    // value count as an edit.
    txtValue_->setModified(true);
}

// The value is stored as typed, while the shown text and the term are built from it trimmed. The
// case option is stored along with the term, so the dialog can show again the choice the term was
// made with.
bool FilterView_C::write(engine::Alias& row)
{
    const int code = cboTerm_->currentIndex() + 1;
    const QString text = txtValue_->text();
    const bool reg = chkReg_->isChecked();
    return row.setFields(
        {{QStringLiteral("value1"), engine::Value::text(text)},
         {QStringLiteral("term1"), engine::Value::number(code)},
         {QStringLiteral("reg1"), engine::Value::logical(reg)},
         {QStringLiteral("termshow"), engine::Value::text(filter::textShow(code, text))},
         {QStringLiteral("term"), engine::Value::text(filter::textTerm(field_, code, text, reg))}});
}

// --- FilterView_D ---

FilterView_D::FilterView_D(const QDate& startValue, QWidget* parent)
    : FilterConditionEditor(kWindowName, parent)
{
    // The stored date wins over `startValue`, and a stored text that does not parse gives a blank
    // box. The end date starts equal to the first one, so with a start of 05.03.2024 and nothing
    // stored the interval opens as that single day.
    QDate first = startValue;
    if (!value1_.trimmed().isEmpty() && !engine::parseDate(value1_, &first)) first = QDate();
    QDate to = first;
    if (!value2_.trimmed().isEmpty() && !engine::parseDate(value2_, &to)) to = QDate();

    auto* body = new QGridLayout;
    auto* heading = new QLabel(kHeading, this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    body->addWidget(heading, 0, 0, 1, 6);
    options_ = new QButtonGroup(this);
    // The option value serves both as the button's id in the group and as its grid row. Row 0
    // holds the heading, so the values have to start above it.
    const struct
    {
        int option;
        const QString& caption;
        const char* name;
    } rows[] = {{Exact, kExact, "optExact"},
                {Interval, kInterval, "optInterval"},
                {Before, kBefore, "optBefore"},
                {After, kAfter, "optAfter"}};
    QVector<QRadioButton*> buttons;
    for (const auto& r : rows) {
        auto* b = new QRadioButton(r.caption, this);
        b->setObjectName(QLatin1String(r.name));
        options_->addButton(b, r.option);
        body->addWidget(b, r.option, 0);
        buttons.append(b);
    }
    txtExact_ = dateBox(QStringLiteral("txtExact"), first);
    txtFrom_ = dateBox(QStringLiteral("txtFrom"), first);
    txtTo_ = dateBox(QStringLiteral("txtTo"), to);
    txtBefore_ = dateBox(QStringLiteral("txtBefore"), first);
    txtAfter_ = dateBox(QStringLiteral("txtAfter"), first);
    auto* lblTo = new QLabel(kTo, this);
    lblTo->setBuddy(txtTo_);
    // Each box takes the given column and its calendar button the next one. In the interval row
    // that makes columns 1 and 2, the label `lblTo` in 3, then 4 and 5.
    const struct
    {
        int option;
        read_textbox* box;
        const char* button;
        int row, column;
    } boxes[] = {{Exact, txtExact_, "cmdCalendarExact", Exact, 1},
                 {Interval, txtFrom_, "cmdCalendarFrom", Interval, 1},
                 {Interval, txtTo_, "cmdCalendarTo", Interval, 4},
                 {Before, txtBefore_, "cmdCalendarBefore", Before, 1},
                 {After, txtAfter_, "cmdCalendarAfter", After, 1}};
    // `byOption_` is what `enableBoxes()` goes through. A control that belongs to an option but is
    // not listed there would stay enabled whichever option is chosen.
    for (const auto& b : boxes) {
        QToolButton* cal = calendarButton(QLatin1String(b.button), b.box);
        body->addWidget(b.box, b.row, b.column);
        body->addWidget(cal, b.row, b.column + 1);
        byOption_.append({b.option, b.box});
        byOption_.append({b.option, cal});
    }
    body->addWidget(lblTo, Interval, 3);
    byOption_.append({Interval, lblTo});
    body->setColumnStretch(6, 1);
    body->setHorizontalSpacing(6);

    // Interval is tested before After because both store `kGreaterEqual` and only `term2_` tells
    // them apart. An interval saved without an end date has `Term2` 0 and so reopens as After,
    // which is the same condition.
    int option = Exact;
    if (term1_ == filter::kEqual)
        option = Exact;
    else if (term1_ == filter::kGreaterEqual && term2_ == filter::kSecondLessEqual)
        option = Interval;
    else if (term1_ == filter::kLessEqual)
        option = Before;
    else if (term1_ == filter::kGreaterEqual)
        option = After;
    setOption(option);
    // Changing the option toggles two buttons, one off and one on; reacting only to the one turned
    // on switches the boxes once.
    connect(options_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) enableBoxes();
    });
    finish(body);
    // Tab goes from each option to its own boxes. Disabled boxes are skipped, and the calendar
    // buttons take no focus at all.
    setTabOrder(buttons[0], txtExact_);
    setTabOrder(txtExact_, buttons[1]);
    setTabOrder(buttons[1], txtFrom_);
    setTabOrder(txtFrom_, txtTo_);
    setTabOrder(txtTo_, buttons[2]);
    setTabOrder(buttons[2], txtBefore_);
    setTabOrder(txtBefore_, buttons[3]);
    setTabOrder(buttons[3], txtAfter_);
}

read_textbox* FilterView_D::dateBox(const QString& name, const QDate& d)
{
    auto* box = new read_textbox(this, name);
    box->setValue(engine::Value::date(d));
    // The sample is one digit longer than a full dd.mm.yyyy date, which leaves room for the caret
    // beside the text.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return box;
}

// With `NoFocus` a click does not move the focus to the button; the handler puts it on the box
// before opening the calendar. The box is also the connection's context, so the connection ends
// with it.
QToolButton* FilterView_D::calendarButton(const QString& name, read_textbox* box)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(programPicture(QStringLiteral("autonomer.bmp")));
    b->setToolTip(kCalendarTip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // The calendar of the box: the box's own right-click opens it on its date and takes the day.
    connect(b, &QToolButton::clicked, box, [box] {
        box->setFocus(Qt::OtherFocusReason);
        box->RightClick();
    });
    return b;
}

// `checkedId()` is -1 when nothing is checked, and that counts as Exact. The range test relies on
// the option values being consecutive from Exact to After.
int FilterView_D::option() const
{
    const int id = options_->checkedId();
    return id >= Exact && id <= After ? id : Exact;
}

// `enableBoxes()` is called directly because checking a button that is already checked emits
// nothing, and in the constructor the signal is not connected yet.
void FilterView_D::setOption(int option)
{
    if (QAbstractButton* b = options_->button(option >= Exact && option <= After ? option : Exact))
        b->setChecked(true);
    enableBoxes();
}

QRadioButton* FilterView_D::optionButton(int option) const
{
    return qobject_cast<QRadioButton*>(options_->button(option));
}

// Boxes of the other options are disabled but keep their dates, so switching back finds them
// again.
void FilterView_D::enableBoxes()
{
    const int chosen = option();
    for (const auto& [opt, w] : byOption_)
        w->setEnabled(opt == chosen);
}

// More than a matter of focus: `write()` reads the first date from the box returned here, so it
// has to be the date box of the chosen option.
QWidget* FilterView_D::firstFocus() const
{
    switch (option()) {
    case Interval:
        return txtFrom_;
    case Before:
        return txtBefore_;
    case After:
        return txtAfter_;
    default:
        return txtExact_;
    }
}

// Reads the boxes of the chosen option only; dates left in the disabled ones are ignored. A
// refusal happens before anything is stored, so the row is written whole or not at all.
bool FilterView_D::write(engine::Alias& row)
{
    const int opt = option();
    read_textbox* firstBox = qobject_cast<read_textbox*>(firstFocus());
    // A box that does not read says so, unless leaving it for the button has just said it.
    const bool told = QApplication::focusWidget() == OkCancel()->cmdOk();
    // A blank box succeeds and leaves an invalid date, which from here on means "no limit". Only a
    // typed text that is not a date refuses.
    auto read = [&](read_textbox* box, QDate* d) {
        *d = QDate();
        if (noDateTyped(box->text())) return true;
        if (engine::parseDate(box->text(), d) && d->isValid()) return true;
        if (!told) core::ui().message(kBadDate, kErrorTitle, core::Icon::Stop);
        box->setFocus(Qt::OtherFocusReason);
        return false;
    };
    QDate d1, d2;
    if (!read(firstBox, &d1)) return false;
    if (opt == Interval && !read(txtTo_, &d2)) return false;
    // Equal dates pass and mean a single day. `d2` can be valid only for an interval, so
    // `txtFrom_` is the right box to return to.
    if (d1.isValid() && d2.isValid() && d1 > d2) {
        core::ui().message(kReversed, kAttention, core::Icon::Exclamation);
        txtFrom_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int code1 = opt == Exact    ? filter::kEqual
                      : opt == Before ? filter::kLessEqual
                                      : filter::kGreaterEqual;
    // For the interval 01.03.2024 to 31.03.2024 the text is ">=01.03.2024 и <=31.03.2024"; with
    // the first box blank it is just "<=31.03.2024".
    QString show;
    if (d1.isValid()) show = filter::compareOperator(code1) + dateText(d1);
    if (d1.isValid() && d2.isValid()) show += QStringLiteral(" и ");
    if (d2.isValid()) show += filter::compareOperator(filter::kLessEqual) + dateText(d2);
    // `joinTerms` leaves out empty terms, so one date gives one comparison and two blank boxes
    // give an empty term, that is, no condition.
    const QString term =
        filter::joinTerms({d1.isValid() ? filter::dateTerm(field_, code1, d1) : QString(),
                           d2.isValid() ? filter::dateTerm(field_, filter::kLessEqual, d2) : QString()});
    // A missing date is stored as an empty value with code 0, so no operator remains without its
    // date. The dates are stored in the dd.mm.yyyy form that the constructor parses.
    return row.setFields(
        {{QStringLiteral("value1"), engine::Value::text(dateText(d1))},
         {QStringLiteral("value2"), engine::Value::text(dateText(d2))},
         {QStringLiteral("term1"), engine::Value::number(d1.isValid() ? code1 : 0)},
         {QStringLiteral("term2"), engine::Value::number(d2.isValid() ? filter::kSecondLessEqual : 0)},
         {QStringLiteral("termshow"), engine::Value::text(show)},
         {QStringLiteral("term"), engine::Value::text(term)}});
}

// --- FilterView_N ---

FilterView_N::FilterView_N(const QVariant& startValue, int width, int decimals, QWidget* parent)
    : FilterConditionEditor(kWindowName, parent), width_(width > 0 ? width : 12), decimals_(qMax(0, decimals))
{
    auto* body = new QGridLayout;
    txtValue1_ = numberBox(QStringLiteral("txtValue1"));
    txtValue2_ = numberBox(QStringLiteral("txtValue2"));
    double n = 0;
    // A stored value comes first, then the start value. A stored text that does not parse leaves
    // the box empty and does not fall back to `startValue`.
    if (!value1_.trimmed().isEmpty()) {
        if (engine::parseNumber(value1_.trimmed(), &n)) txtValue1_->setText(shown(n));
    } else if (startValue.metaType().id() == QMetaType::QString) {
        // A typed character stays as typed, so that the next keys go on after it.
        QString typed = startValue.toString();
        typed.replace(QLatin1Char('.'), QLatin1Char(','));
        int pos = 0;
        // `setText` does not refuse what the validator rejects, so the check is made here. A
        // letter leaves the box empty, and so does a decimal comma in a column without decimals.
        if (txtValue1_->validator()->validate(typed, pos) == QValidator::Acceptable)
            txtValue1_->setText(typed);
    } else if (startValue.isValid() && !startValue.isNull() && startValue.canConvert<double>()) {
        txtValue1_->setText(shown(startValue.toDouble()));
    }
    if (!value2_.trimmed().isEmpty() && engine::parseNumber(value2_.trimmed(), &n))
        txtValue2_->setText(shown(n));

    auto* lbl1 = new QLabel(kValue1Label, this);
    auto* lbl2 = new QLabel(kValue2Label, this);
    auto* lblTerm1 = new QLabel(kTermLabel, this);
    auto* lblTerm2 = new QLabel(kTermLabel, this);
    lblTerm2->setObjectName(QStringLiteral("lblTerm2"));
    lbl2->setObjectName(QStringLiteral("lblValue2"));
    cboTerm1_ = new QComboBox(this);
    cboTerm1_->setObjectName(QStringLiteral("cboTerm1"));
    cboTerm1_->addItems(compareConditionItems());
    cboTerm1_->setCurrentIndex(
        (term1_ >= filter::kEqual && term1_ <= filter::kNotEmpty ? term1_ : filter::kEqual) - 1);
    cboTerm2_ = new QComboBox(this);
    cboTerm2_->setObjectName(QStringLiteral("cboTerm2"));
    cboTerm2_->addItems(secondConditionItems());
    // Both 0 (nothing stored) and `kSecondNone` (1) select the blank item at index 0; 3 selects
    // index 2.
    cboTerm2_->setCurrentIndex(
        term2_ >= filter::kSecondNone && term2_ <= filter::kSecondLessEqual ? term2_ - 1 : 0);
    lbl1->setBuddy(txtValue1_);
    lbl2->setBuddy(txtValue2_);
    lblTerm1->setBuddy(cboTerm1_);
    lblTerm2->setBuddy(cboTerm2_);

    body->addWidget(lbl1, 0, 0);
    body->addWidget(txtValue1_, 0, 1);
    body->addWidget(lblTerm1, 0, 2);
    body->addWidget(cboTerm1_, 0, 3);
    body->addWidget(lbl2, 1, 0);
    body->addWidget(txtValue2_, 1, 1);
    body->addWidget(lblTerm2, 1, 2);
    body->addWidget(cboTerm2_, 1, 3);
    body->setColumnStretch(1, 1);
    body->setColumnStretch(3, 1);
    finish(body);
    setTabOrder(txtValue1_, cboTerm1_);
    setTabOrder(cboTerm1_, txtValue2_);
    setTabOrder(txtValue2_, cboTerm2_);

    connect(cboTerm1_, &QComboBox::currentIndexChanged, this, &FilterView_N::enableSecond);
    connect(cboTerm2_, &QComboBox::currentIndexChanged, this, &FilterView_N::enableSecond);
    // Called by hand because the lists were set before the signals were connected. It comes last,
    // as it looks at the stored first operator and may clear the second value and operator just
    // loaded.
    enableSecond();
}

read_textbox* FilterView_N::numberBox(const QString& name)
{
    // A text box that takes only the digits and sign of a number of the column's size: an empty
    // box is "no number", which a number box would turn into 0.
    auto* box = new read_textbox(this, name);
    box->setRightClickEnabled(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With width 12 and 2 decimals "-12,5" and "12.50" pass while "12,555" cannot be typed.
    // Beginnings such as "-" or "12," have to pass as well, or the number could not be typed;
    // whether the text is a number is decided in `readBox()`.
    const QString pattern =
        decimals_ > 0 ? QStringLiteral("^-?[0-9]{0,%1}([.,][0-9]{0,%2})?$").arg(width_).arg(decimals_)
                      : QStringLiteral("^-?[0-9]{0,%1}$").arg(width_);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    // A typed point becomes the decimal comma. `insert()` runs the validator, so a second comma,
    // or one in a column without decimals, is not taken.
    box->KeyPressHook = [box](int code, int shift) {
        if (code == '.' && shift == 0) {
            box->insert(QStringLiteral(","));
            return true;
        }
        return false;
    };
    // Room for the digits plus three more characters, the digits counted up to 14 so that a very
    // wide column does not stretch the window: width 12 measures 15 zeros.
    box->setMinimumWidth(
        box->fontMetrics().horizontalAdvance(QString(qMin(width_, 14) + 3, QLatin1Char('0'))) + 12);
    return box;
}

// With two decimals 12.5 appears as "12,50". Rows store the point and boxes show the comma, so
// this is used wherever a number enters a box.
QString FilterView_N::shown(double n) const
{
    QString s = filter::numberText(n, decimals_);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// An empty box succeeds with `given` false, which keeps "no number" apart from a typed 0. False is
// returned only for a text that does not parse.
bool FilterView_N::readBox(read_textbox* box, bool* given, double* n) const
{
    const QString text = box->text().trimmed();
    *given = !text.isEmpty();
    *n = 0;
    return !*given || engine::parseNumber(text, n);
}

// A second comparison sets an upper limit, so it is offered only when the first operator is ">" or
// ">=". For the others its value and operator are cleared as well as disabled, so no hidden limit
// gets into the term.
void FilterView_N::enableSecond()
{
    const int code = cboTerm1_->currentIndex() + 1;
    const bool on = code == filter::kGreater || code == filter::kGreaterEqual;
    if (!on) {
        txtValue2_->clear();
        // `currentIndexChanged` of this list is connected to this same method; without the blocker
        // the reset would call it again from within.
        QSignalBlocker block(cboTerm2_);
        cboTerm2_->setCurrentIndex(0);
    }
    txtValue2_->setEnabled(on);
    cboTerm2_->setEnabled(on);
    // The two labels are not kept as members but found by the object names given in the
    // constructor, so the names must match in both places.
    for (const char* name : {"lblValue2", "lblTerm2"})
        if (auto* l = findChild<QLabel*>(QLatin1String(name))) l->setEnabled(on);
}

QWidget* FilterView_N::firstFocus() const
{
    return txtValue1_;
}

bool FilterView_N::write(engine::Alias& row)
{
    const int code1 = cboTerm1_->currentIndex() + 1;
    // These two conditions need no number, so they are written before the boxes are read, and an
    // unreadable text in a box cannot hold them up.
    if (code1 == filter::kEmpty || code1 == filter::kNotEmpty) {
        const bool empty = code1 == filter::kEmpty;
        return row.setFields(
            {{QStringLiteral("term1"), engine::Value::number(code1)},
             {QStringLiteral("termshow"),
              engine::Value::text(empty ? QStringLiteral("Пусто ") : QStringLiteral("Не пусто "))},
             {QStringLiteral("term"), engine::Value::text(filter::numberEmptyTerm(field_, empty))}});
    }
    bool given1 = false, given2 = false;
    double n1 = 0, n2 = 0;
    if (!readBox(txtValue1_, &given1, &n1)) {
        core::ui().message(kBadNumber, kErrorTitle, core::Icon::Stop);
        txtValue1_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A disabled list counts as 0 and the blank item as 1. `secondAsCompare()` turns both into 0,
    // and the second box is then not read at all.
    const int term2 = cboTerm2_->isEnabled() ? cboTerm2_->currentIndex() + 1 : 0;
    const int code2 = filter::secondAsCompare(term2);
    if (code2 != 0 && !readBox(txtValue2_, &given2, &n2)) {
        core::ui().message(kBadNumber, kErrorTitle, core::Icon::Stop);
        txtValue2_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (code2 == 0) given2 = false;
    // The stored value and the shown text use the same rounded form, while the term receives the
    // number as it was read.
    const QString w1 = given1 ? filter::numberText(n1, decimals_) : QString();
    const QString w2 = given2 ? filter::numberText(n2, decimals_) : QString();
    // Example with two decimals: ">" 12.5 and "<=" 20 give ">12.50 и <=20.00". If only the second
    // number is given, its part stands alone without " и ".
    QString show;
    if (given1) show = filter::compareOperator(code1) + w1;
    if (given1 && given2) show += QStringLiteral(" и ");
    if (given2) show += filter::compareOperator(code2) + w2;
    const QString term =
        filter::joinTerms({given1 ? filter::numberTerm(field_, code1, n1, decimals_) : QString(),
                           given2 ? filter::numberTerm(field_, code2, n2, decimals_) : QString()});
    // `Term2` receives the list's own code (3 for "<="), not the comparison code 5 used for the
    // term, because the constructor turns it back into a list position. A number not given stores
    // code 0 and an empty value.
    return row.setFields({{QStringLiteral("value1"), engine::Value::text(w1)},
                          {QStringLiteral("value2"), engine::Value::text(w2)},
                          {QStringLiteral("term1"), engine::Value::number(given1 ? code1 : 0)},
                          {QStringLiteral("term2"), engine::Value::number(given2 ? term2 : 0)},
                          {QStringLiteral("termshow"), engine::Value::text(show)},
                          {QStringLiteral("term"), engine::Value::text(term)}});
}

} // namespace ui

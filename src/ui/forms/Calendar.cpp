/*
 * Shows one month as a sheet of day buttons and puts the chosen date into the global CalendarDate.
 * The days' work and holiday marks live in a session cursor that open calendar windows share:
 * showMonth has fillCalendarMonth add the month's missing rows, then reads them back to colour the
 * buttons. The month list and the two spinners lead to showMonth, and a click or Enter on a day
 * leads to choose, which stores the date and accepts the dialog. On closing, a window first gives
 * up its object name, then closes the cursor if no other window bears that name. openCalendar runs
 * the dialog either free or modal, and only the modal one returns a date.
 */
#include "ui/forms/Calendar.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/forms/CalendarDays.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

namespace ui {

namespace {

const QString kCaption = QStringLiteral("Календарь");
const QStringList kWeekdays{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                            QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                            QStringLiteral("Вс")};
const QStringList kMonths{QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                          QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                          QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                          QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
// Has to match the tag name at the end of kTagCommand, since look-ups and the order go by this
// name.
const QString kTag = QStringLiteral("IMD");
// The expression must build the same text as dayKey, or seeks would miss rows that exist.
const QString kTagCommand = QStringLiteral("Index On printf('%04d%02d%02d', Year, Month, Day) Tag IMD");
// The modal calendar keeps this far above the bottom of the main window.
constexpr int kBottomMargin = 30;

// The field names are repeated in calendarCursor's check and in fillCalendarMonth's append; a
// change here has to be made there as well.
engine::Schema cursorSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Year"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Month"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Day"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("StatusDay"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("WorkDay"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Holiday"), FieldType::Logical));
    return s;
}

// Zero padding gives month and day a fixed width: 5 March 2024 is "20240305", so keys also sort by
// date.
engine::Value dayKey(int year, int month, int day)
{
    return engine::Value::text(QString::asprintf("%04d%02d%02d", year, month, day));
}

// A month list that tells its owner whether a choice came from the keyboard on the closed list
// (the user is still browsing) or from the drop-down list (the choice is made).
class MonthList : public QComboBox
{
  public:
    using QComboBox::QComboBox;
    // True only while the base class handles a key or wheel turn. QComboBox emits activated inside
    // that call, so the handler connected in build can read the flag and leave the focus on the
    // list.
    bool browsing = false;
    std::function<void()> onEnter;

  protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
            if (onEnter) onEnter();
            e->accept();
            return;
        }
        browsing = true;
        QComboBox::keyPressEvent(e);
        browsing = false;
    }
    void wheelEvent(QWheelEvent* e) override
    {
        browsing = true;
        QComboBox::wheelEvent(e);
        browsing = false;
    }
};

// A spinner that hands the focus on once its arrows were clicked with the mouse (on release, so
// that holding an arrow keeps stepping) or Enter was pressed; keys and the wheel keep it.
class NavSpinner : public QSpinBox
{
  public:
    using QSpinBox::QSpinBox;
    std::function<void()> onDone;

    void stepBy(int steps) override
    {
        // Qt calls stepBy for arrows, keys and the wheel alike; mouseDown_ singles out the steps
        // made with a mouse button held.
        QSpinBox::stepBy(steps);
        if (mouseDown_) stepped_ = true;
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The base class goes first so that a typed number is committed, and its month shown,
        // before onDone moves the focus to the sheet.
        QSpinBox::keyPressEvent(e);
        if (enter && e->modifiers() == Qt::NoModifier) {
            // The base class leaves Enter ignored, which would pass it on to the dialog.
            e->accept();
            if (onDone) onDone();
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        mouseDown_ = true;
        QSpinBox::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QSpinBox::mouseReleaseEvent(e);
        mouseDown_ = false;
        // A click that changed nothing, such as one into the text, keeps the focus in the spinner.
        if (stepped_) {
            stepped_ = false;
            if (onDone) onDone();
        }
    }

  private:
    bool mouseDown_ = false;
    bool stepped_ = false;
};

// The corner for a window of `size` at `pointer` inside `frame` (both in one coordinate system).
QPoint placeInside(const QPoint& pointer, const QRect& frame, const QSize& size)
{
    // Works relative to the frame's corner: with the frame at (100, 50), a pointer at (300, 200)
    // becomes (200, 150), and the corner is added back at the end.
    return frame.topLeft() + calendarPlacement(pointer - frame.topLeft(), frame.size(), size);
}

// The pointer may lie on no screen, hence the primary one; the fixed rectangle serves only when
// there is no screen at all.
QRect screenArea(const QPoint& at)
{
    QScreen* s = QGuiApplication::screenAt(at);
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// Gives the shared day cursor, reusing an open one only if it has the expected fields and tag, and
// otherwise creating it. Returns nullptr when the cursor or its index cannot be made.
engine::Alias* calendarCursor()
{
    engine::Session& s = core::session();
    if (engine::Alias* a = s.alias(Calendar::kCursorName)) {
        engine::IndexTag tag;
        const bool fits = a->isCursor() && a->has(QStringLiteral("Year")) &&
                          a->has(QStringLiteral("Month")) && a->has(QStringLiteral("Day")) &&
                          a->has(QStringLiteral("StatusDay")) && a->has(QStringLiteral("WorkDay")) &&
                          a->has(QStringLiteral("Holiday")) &&
                          s.cursors()->findTag(Calendar::kCursorName, kTag, &tag);
        // Another calendar window has it open: the days it holds serve this one too.
        if (fits) return a;
    }
    const auto keepSelection = s.guard();
    engine::Alias* a = s.createCursor(Calendar::kCursorName, cursorSchema());
    if (!a) return nullptr;
    if (!s.cursors()->createTag(Calendar::kCursorName, kTagCommand)) {
        // A cursor without its tag is of no use to the seeks, so it does not stay open.
        s.close(Calendar::kCursorName);
        return nullptr;
    }
    a->setOrder(kTag);
    return a;
}

// Adds the rows the month lacks, all in one transaction: a failed seek or append rolls back the
// whole month, so it is never left half added by this call.
bool fillCalendarMonth(int year, int month)
{
    engine::Alias* a = calendarCursor();
    if (!a) return false;
    engine::Session& s = core::session();
    const int n = calendar::monthLength(year, month);
    if (!s.begin()) return false;
    bool ok = true;
    for (int day = 1; ok && day <= n; ++day) {
        // A false return means the seek itself failed; a day that is merely absent shows in
        // found() below.
        if (!a->seek(dayKey(year, month, day), kTag)) {
            ok = false;
            break;
        }
        // Rows already there are kept as they are, so showing a month again neither duplicates nor
        // resets them.
        if (a->found()) continue;
        const calendar::DayInfo d = calendar::dayInfo(year, month, day);
        ok = a->append({{QStringLiteral("Year"), engine::Value::integer(d.year)},
                        {QStringLiteral("Month"), engine::Value::integer(d.month)},
                        {QStringLiteral("Day"), engine::Value::integer(d.day)},
                        {QStringLiteral("StatusDay"), engine::Value::integer(d.statusDay)},
                        {QStringLiteral("WorkDay"), engine::Value::integer(d.workDay)},
                        {QStringLiteral("Holiday"), engine::Value::logical(d.holiday)}});
    }
    if (!ok) {
        s.rollback();
        return false;
    }
    return s.commitTransaction();
}

// Keeps the calendar's corner at the pointer unless it would run over the right or bottom edge.
// For an 800x600 frame, a 260x220 calendar and a pointer at (700, 500), left is min(700, 540) =
// 540 and top is min(500, 350) = 350. A frame smaller than the calendar gives 0, the frame's own
// corner.
QPoint calendarPlacement(const QPoint& pointer, const QSize& frame, const QSize& calendar)
{
    const int left = std::min(pointer.x(), frame.width() - calendar.width());
    const int top = std::min(pointer.y(), frame.height() - calendar.height() - kBottomMargin);
    return {std::max(0, left), std::max(0, top)};
}

Calendar::Calendar(const QDate& date, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    build();
    const QDate d = date.isValid() ? date : QDate::currentDate();
    // The sheet covers the years of the year spinner; a date outside keeps its month and day.
    const int year = std::clamp(d.year(), calendar::kFirstYear, calendar::kLastYear);
    // Clamping the year can shorten February: the 29th becomes the 28th in a common year.
    const int day = std::min(d.day(), calendar::monthLength(year, d.month()));
    {
        // With signals on, each setter could run its navigation handler and show a month from the
        // 1st; blocked, the sheet is filled once, below, with the right day.
        const QSignalBlocker b1(cboMonth_), b2(spnMonth_), b3(spnYear_);
        cboMonth_->setCurrentIndex(d.month() - 1);
        spnMonth_->setValue(d.month());
        spnYear_->setValue(year);
    }
    showMonth(year, d.month(), day, true);
}

Calendar::~Calendar()
{
    // Destroyed without closing (with its parent): the day cursor goes all the same.
    if (finished_) return;
    // Renamed before the check, so that this window does not count itself among those still using
    // the cursor.
    setObjectName(kDestroyedName);
    if (!windowExists(kWindowName)) core::session().close(kCursorName);
}

void Calendar::build()
{
    auto* monthList = new MonthList(this);
    monthList->setObjectName(QStringLiteral("cboMonth"));
    monthList->setEditable(false);
    monthList->addItems(kMonths);
    monthList->onEnter = [this] { focusCurrent(); };
    cboMonth_ = monthList;

    auto* monthSpinner = new NavSpinner(this);
    monthSpinner->setObjectName(QStringLiteral("spnMonth"));
    monthSpinner->setRange(1, 12);
    monthSpinner->setWrapping(false);
    // The value changes only when typing is finished, so entering 12 does not show January on the
    // way.
    monthSpinner->setKeyboardTracking(false);
    monthSpinner->onDone = [this] { focusCurrent(); };
    spnMonth_ = monthSpinner;

    auto* yearSpinner = new NavSpinner(this);
    yearSpinner->setObjectName(QStringLiteral("spnYear"));
    yearSpinner->setRange(calendar::kFirstYear, calendar::kLastYear);
    yearSpinner->setKeyboardTracking(false);
    yearSpinner->onDone = [this] { focusCurrent(); };
    spnYear_ = yearSpinner;

    auto* top = new QHBoxLayout;
    top->addWidget(cboMonth_, 1);
    top->addWidget(spnMonth_);
    top->addWidget(spnYear_);

    auto* sheet = new QGridLayout;
    sheet->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(kWeekdays.at(c), this);
        l->setObjectName(QStringLiteral("lblDay%1").arg(c + 1));
        l->setAlignment(Qt::AlignCenter);
        sheet->addWidget(l, 0, c);
    }
    // days_, dayOf_ and colours_ run in parallel: one index means the same button in all three.
    days_.reserve(calendar::kDayButtons);
    dayOf_.fill(0, calendar::kDayButtons);
    colours_.fill(QColor(), calendar::kDayButtons);
    for (int i = 0; i < calendar::kDayButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Day%1").arg(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setMinimumSize(32, 26);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The filter gets the days' keys, focus changes and presses before the buttons do; it
        // knows a day button by its place in days_.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { choose(i); });
        // Row 0 holds the weekday names, so index 8 lands in row 2, column 1, under Tuesday.
        sheet->addWidget(b, 1 + i / 7, i % 7);
        days_.append(b);
    }

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(sheet, 1);
    // The dialog keeps to the size its layout asks for and cannot be resized by hand.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Each navigation shows its month from the 1st.
    connect(cboMonth_, &QComboBox::activated, this, [this, monthList](int index) {
        {
            // Otherwise the spinner's own handler would show the same month a second time.
            const QSignalBlocker b(spnMonth_);
            spnMonth_->setValue(index + 1);
        }
        // Focus goes to the sheet only when the month was picked from the drop-down; while
        // browsing, the next key has to reach the list again.
        showMonth(spnYear_->value(), index + 1, 1, !monthList->browsing);
    });
    connect(spnMonth_, &QSpinBox::valueChanged, this, [this](int month) {
        // Setting the index from code does not emit activated, so the two month controls do not
        // call each other in a loop.
        cboMonth_->setCurrentIndex(month - 1);
        showMonth(spnYear_->value(), month, 1, false);
    });
    connect(spnYear_, &QSpinBox::valueChanged, this,
            [this](int year) { showMonth(year, cboMonth_->currentIndex() + 1, 1, false); });
}

// Takes the button's place on the sheet counted from 1, not the day of the month; any other number
// gives nullptr.
QToolButton* Calendar::dayButton(int number) const
{
    return number >= 1 && number <= days_.size() ? days_.at(number - 1) : nullptr;
}

// Fills the sheet for the month and makes the given day current. With focus false the keyboard
// stays where it is, so the spinners can go on stepping.
void Calendar::showMonth(int year, int month, int day, bool focus)
{
    year_ = year;
    month_ = month;
    // The result is not needed: a day without a row takes its colour from dayInfo.
    fillCalendarMonth(year, month);
    engine::Alias* cursor = core::session().alias(kCursorName);
    const QVector<calendar::SheetCell> cells = calendar::monthSheet(year, month);
    current_ = nullptr;
    for (int i = 0; i < days_.size() && i < cells.size(); ++i) {
        QToolButton* b = days_.at(i);
        const calendar::SheetCell& c = cells.at(i);
        dayOf_[i] = c.date.day();
        b->setText(QString::number(c.date.day()));
        // Disabling the neighbouring months' days is what keeps choose and moveFrom off them; both
        // test isEnabled.
        b->setEnabled(c.ownMonth);
        QColor colour;
        if (c.ownMonth) {
            calendar::DayInfo d = calendar::dayInfo(year, month, c.date.day());
            // The colour comes from the day cursor's row when it has one.
            if (cursor && cursor->seek(dayKey(year, month, c.date.day()), kTag) && cursor->found()) {
                d.workDay = int(cursor->field(QStringLiteral("WorkDay")).toInt());
                d.holiday = cursor->field(QStringLiteral("Holiday")).toBool();
            }
            colour = calendar::dayColour(d.workDay, d.holiday);
            if (c.date.day() == day) current_ = b;
        }
        colours_[i] = colour;
        paintDay(i);
    }
    // If the day is not in this month, the 1st becomes current. Its weekday serves as the button
    // number, which relies on the sheet starting on Monday of the week holding the 1st: a month
    // starting on Thursday gives button 4.
    if (!current_) current_ = dayButton(QDate(year, month, 1).dayOfWeek());
    if (focus) focusCurrent();
}

// The day's text colour, and a tinted face while it has the focus, so that the keyboard's place
// on the sheet shows.
void Calendar::paintDay(int index)
{
    QToolButton* b = days_.at(index);
    // Starts from the dialog's palette rather than the button's, so an earlier tint or colour does
    // not linger.
    QPalette p = palette();
    const QColor colour = colours_.at(index);
    // An invalid colour marks a neighbouring month's day, which keeps the dialog's ordinary text
    // colour.
    if (colour.isValid()) {
        p.setColor(QPalette::Active, QPalette::ButtonText, colour);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    }
    // Qt has already moved the focus when it sends FocusIn or FocusOut, so the repaint from
    // eventFilter sees the new state.
    if (b->hasFocus()) {
        const QColor face = p.color(QPalette::Active, QPalette::Highlight).lighter(175);
        p.setColor(QPalette::Active, QPalette::Button, face);
        p.setColor(QPalette::Inactive, QPalette::Button, face);
    }
    b->setPalette(p);
}

void Calendar::focusCurrent()
{
    // The constructor gets here before the window is shown; Qt then gives the button the focus
    // when the window becomes active.
    if (current_) current_->setFocus(Qt::OtherFocusReason);
}

void Calendar::choose(int buttonIndex)
{
    // value() gives a null pointer for an index out of range, where at() would assert.
    QToolButton* b = days_.value(buttonIndex);
    if (!b || !b->isEnabled()) {
        core::ui().beep();
        return;
    }
    const QDate chosen(spnYear_->value(), cboMonth_->currentIndex() + 1, dayOf_.at(buttonIndex));
    if (!chosen.isValid()) return;
    // Stored before accept(), because openCalendar reads it as soon as exec() returns. A free
    // window sets it as well.
    core::globals().CalendarDate = chosen;
    accept();
}

// Arrow keys walk the sheet: left and right by a day, up and down by a week, Home and End to the
// month's first and last day; a move off the month's own days stays where it is.
void Calendar::moveFrom(int buttonIndex, int key)
{
    int target = buttonIndex;
    switch (key) {
    case Qt::Key_Left:
        target = buttonIndex - 1;
        break;
    case Qt::Key_Right:
        target = buttonIndex + 1;
        break;
    case Qt::Key_Up:
        target = buttonIndex - 7;
        break;
    case Qt::Key_Down:
        target = buttonIndex + 7;
        break;
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The index of the 1st, with Monday as 0. In a 31-day month starting on Thursday, Home
        // goes to index 3 and End to 3 + 31 - 1 = 33.
        const int first = QDate(year_, month_, 1).dayOfWeek() - 1;
        target = key == Qt::Key_Home ? first : first + calendar::monthLength(year_, month_) - 1;
        break;
    }
    default:
        return;
    }
    // Indexes run on across rows, so Left from a Monday goes to the Sunday above it. Off the sheet
    // or onto a disabled day, nothing moves.
    if (target < 0 || target >= days_.size() || !days_.at(target)->isEnabled()) return;
    current_ = days_.at(target);
    current_->setFocus(Qt::OtherFocusReason);
}

bool Calendar::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QToolButton*>(watched);
    const int index = b ? int(days_.indexOf(b)) : -1;
    if (index < 0) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A day of a neighbouring month cannot be chosen.
        if (!b->isEnabled()) {
            // The filter runs even for a disabled button, which would not react to the press
            // itself. Only the left button beeps, but each press is swallowed.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) core::ui().beep();
            return true;
        }
        break;
    case QEvent::FocusIn:
        // However the focus arrived, by mouse, Tab or arrow, the focused day becomes the current
        // one.
        current_ = b;
        paintDay(index);
        break;
    case QEvent::FocusOut:
        paintDay(index);
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl or Alt are left to the usual handling; Shift does not stop a key
        // from working here.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(index);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            moveFrom(index, k->key());
            // Consumed here, because Qt's buttons have their own arrow-key handling, which would
            // move the focus by other rules.
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Runs its steps once; finished_ also tells the destructor that nothing is left to do. The rename
// has to come before windowExists, or this window would find itself and keep the cursor open.
void Calendar::finish()
{
    if (finished_) return;
    finished_ = true;
    setObjectName(kDestroyedName);
    // Another calendar window still uses the day cursor.
    if (!windowExists(kWindowName)) core::session().close(kCursorName);
    refreshToolbar();
}

// Accepting, cancelling and closing a visible dialog all pass through here in Qt, so the cleanup
// needs no other hook.
void Calendar::done(int result)
{
    finish();
    QDialog::done(result);
}

// Without an argument it shows a free window and returns at once with nothing. With one it blocks
// until the modal window closes, and gives the chosen date or, if cancelled, an empty value.
QVariant openCalendar(const FormArgs& args)
{
    const QVariant arg = args.value(0);
    QWidget* frame = mainWindow();
    if (!arg.isValid()) {
        auto* cal = new Calendar(QDate(), frame);
        cal->setAttribute(Qt::WA_DeleteOnClose);
        // Gives the window its real size first, which the centring below needs.
        cal->adjustSize();
        const QPoint centre = frame ? frame->frameGeometry().center() : screenArea(QCursor::pos()).center();
        cal->move(centre - cal->rect().center());
        cal->show();
        // Once shown the frame around it is known: centred again with it.
        QRect placed = cal->frameGeometry();
        placed.moveCenter(centre);
        cal->move(placed.topLeft());
        cal->raise();
        cal->activateWindow();
        refreshToolbar();
        return {};
    }

    // Stays null when the argument cannot be read as a date; the constructor then starts from
    // today.
    QDate date;
    if (arg.metaType().id() == QMetaType::QDate)
        date = arg.toDate();
    else if (arg.metaType().id() == QMetaType::QDateTime)
        date = arg.toDateTime().date();
    else if (arg.canConvert<QDate>())
        date = arg.toDate();
    // The window deletes itself on closing, so after exec() the outcome is taken from the return
    // value and the global, not from the window.
    QPointer<Calendar> cal = new Calendar(date, frame);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setModal(true);
    cal->adjustSize();
    const QPoint pointer = QCursor::pos();
    if (frame) {
        // The frame's inner area in global coordinates, the same system as the cursor position.
        const QRect inFrame(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        cal->move(placeInside(pointer, inFrame, cal->size()));
    } else {
        cal->move(placeInside(pointer, screenArea(pointer), cal->size()));
    }
    // Has to come before exec(), which does not return until the window is closed.
    refreshToolbar();
    const int result = cal->exec();
    // The global is read only after acceptance, since after a cancel it may still hold an earlier
    // choice.
    if (result == QDialog::Accepted) return core::globals().CalendarDate;
    return {};
}

void registerCalendarForm()
{
    registerForm(QStringLiteral("Calendar"), Calendar::kWindowName, openCalendar);
}

} // namespace ui

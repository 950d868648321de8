/*
 * Runs a calculator window on top of a separate engine that holds the number, the pending operator
 * and the memory. Button clicks and keys are both turned into a Press; perform hands it to the
 * engine, and showState then copies the engine's state back into the widgets. openCalculator
 * decides between a free-standing window and a modal one with a starting value. The result of Ok
 * travels through the globals, and resultTaken_ says whether there is one. Whichever way the
 * window closes, leave does its work once.
 */
#include "ui/forms/Calculator.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "ui/forms/KeyCodes.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

// The modal window keeps this far above the main window's lower edge.
constexpr int kBottomMargin = 30;

// A small drawn calculator for desktops without the theme icon.
QIcon calculatorIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("accessories-calculator"));
    if (!themed.isNull()) return themed;
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(QRectF(4.5, 1.5, 23, 29), 3, 3);
    p.setBrush(QColor(230, 245, 230));
    p.drawRect(QRectF(7.5, 4.5, 17, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 80));
    // Keys of 4 by 3 pixels with gaps of 2: columns start at 8, 14 and 20, rows at 14, 19 and 24,
    // inside the body drawn above.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(8 + col * 6, 14 + row * 5, 4, 3);
    return QIcon(pix);
}

// The frame windows are placed in, in global coordinates: the main window, else the screen.
QRect placementFrame()
{
    if (QWidget* main = mainWindow()) return QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A modal window's place: at the mouse, no lower than the frame's height less its own height
// less the margin, no further right than the frame's width less its width, never outside.
QPoint placeAtMouse(const QSize& size)
{
    // Example: a frame of 1200 by 800 at (100, 50), a window of 300 by 400 and the mouse at (1250,
    // 700). Relative to the frame that is (1150, 650), limited to (900, 370), so the window goes
    // to (1000, 420). The outer max wins for a window larger than the frame, which then starts at
    // the frame's corner.
    const QRect frame = placementFrame();
    const QPoint mouse = QCursor::pos() - frame.topLeft();
    const int top = std::max(0, std::min(mouse.y(), frame.height() - size.height() - kBottomMargin));
    const int left = std::max(0, std::min(mouse.x(), frame.width() - size.width()));
    return frame.topLeft() + QPoint(left, top);
}

// To be called once the window is shown, since the size with its title bar is not known before.
// Coordinates below 0 are raised to 0.
void centreOnFrame(QWidget* w)
{
    QRect r = w->frameGeometry();
    r.moveCenter(placementFrame().center());
    w->move(std::max(0, r.left()), std::max(0, r.top()));
}

} // namespace

Calculator::Calculator(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(kObjectName);
    setWindowTitle(kCaption);
    setWindowIcon(calculatorIcon());

    nCalcValue_ = new QLineEdit(this);
    nCalcValue_->setObjectName(QStringLiteral("nCalcValue"));
    nCalcValue_->setReadOnly(true);
    QFont big = nCalcValue_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    nCalcValue_->setFont(big);
    // Room for a full entry of 17 characters with its comma.
    nCalcValue_->setMinimumWidth(
        nCalcValue_->fontMetrics().horizontalAdvance(QStringLiteral("-99999999999999999,")) + 16);

    txtMemory_ = new QLabel(kMemoryMark, this);
    txtMemory_->setObjectName(QStringLiteral("txtMemory"));
    txtZnak_ = new QLabel(QStringLiteral(" "), this);
    txtZnak_->setObjectName(QStringLiteral("txtZnak"));
    for (QLabel* l : {txtMemory_, txtZnak_}) {
        l->setFont(big);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("WW")));
        QSizePolicy sp = l->sizePolicy();
        // The memory mark is hidden while the memory is 0; keeping its space stops the display
        // from changing width.
        sp.setRetainSizeWhenHidden(true);
        l->setSizePolicy(sp);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(txtMemory_);
    top->addWidget(nCalcValue_, 1);
    top->addWidget(txtZnak_);

    cbgCalc_ = new QWidget(this);
    cbgCalc_->setObjectName(QStringLiteral("cbgCalc"));
    auto* grid = new QGridLayout(cbgCalc_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);

    // Made row by row, so the tab order runs as the eye reads the keys.
    using A = Action;
    // The name is plain Latin and becomes the object name; the caption is UTF-8 because of the
    // Cyrillic letters and the ± sign. The press holds the action and, for a digit key, the digit.
    struct Key
    {
        const char* name;
        const char* caption;
        Press press;
        int row, col, colSpan;
    };
    // clang-format off
    const Key keysOfGrid[] = {
        {"cbCM", "СП", {A::MemoryClear}, 0, 0, 1}, {"cbIM", "ИП", {A::MemoryRecall}, 0, 1, 1},
            {"cbMPlus", "П+", {A::MemoryAdd}, 0, 2, 1}, {"cbMMinus", "П-", {A::MemorySubtract}, 0, 3, 1},
            {"cbClear", "C", {A::Clear}, 0, 4, 1},
        {"cb7", "7", {A::Digit, 7}, 1, 0, 1}, {"cb8", "8", {A::Digit, 8}, 1, 1, 1},
            {"cb9", "9", {A::Digit, 9}, 1, 2, 1}, {"CbDiv", "/", {A::Divide}, 1, 3, 1},
            {"cbDel", "Del", {A::Del}, 1, 4, 1},
        {"cb4", "4", {A::Digit, 4}, 2, 0, 1}, {"cb5", "5", {A::Digit, 5}, 2, 1, 1},
            {"cb6", "6", {A::Digit, 6}, 2, 2, 1}, {"CbUmnov", "*", {A::Times}, 2, 3, 1},
            {"cbplusminus", "±", {A::Sign}, 2, 4, 1},
        {"cb1", "1", {A::Digit, 1}, 3, 0, 1}, {"cb2", "2", {A::Digit, 2}, 3, 1, 1},
            {"cb3", "3", {A::Digit, 3}, 3, 2, 1}, {"cbMinus", "-", {A::Minus}, 3, 3, 1},
            {"cbItog", "=", {A::Equals}, 3, 4, 1},
        {"cb0", "0", {A::Digit, 0}, 4, 0, 2}, {"cbPoint", ".", {A::Comma}, 4, 2, 1},
            {"cbPlus", "+", {A::Plus}, 4, 3, 1}, {"cbOk", "Ok", {A::Ok}, 4, 4, 1},
    };
    // clang-format on
    for (const Key& k : keysOfGrid) {
        QPushButton* b = addButton(QString::fromLatin1(k.name), QString::fromUtf8(k.caption), k.press);
        grid->addWidget(b, k.row, k.col, 1, k.colSpan);
    }

    auto* layout = new QVBoxLayout(this);
    // Ties the window to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addWidget(cbgCalc_);

    // Keys reach the window from whichever of its widgets holds the focus.
    installEventFilter(this);
    // The search goes down the whole tree and so includes the buttons inside cbgCalc_. A widget
    // made after this loop would not be watched.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    engine_.startEmpty();
    showState();
    nCalcValue_->setFocus();
    // openCalculator reads the size before the window is shown, so it has to be settled here.
    adjustSize();
}

QPushButton* Calculator::addButton(const QString& name, const QString& caption, Press press)
{
    auto* b = new QPushButton(caption, cbgCalc_);
    b->setObjectName(name);
    // Enter is "=" wherever the focus is, never a click of the focused button.
    b->setAutoDefault(false);
    b->setDefault(false);
    // A click leaves the focus where it was; Tab still reaches the buttons.
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumSize(48, 34);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    b->setFont(f);
    connect(b, &QPushButton::clicked, this, [this, press] { perform(press); });
    return b;
}

void Calculator::startWith(double value)
{
    engine_.startWith(value);
    showState();
}

// Returns the action None for a key the calculator does not use. Del, ± and the memory functions
// are not mapped here; they have just their buttons.
Calculator::Press Calculator::pressOfKey(const QKeyEvent* event)
{
    const KeyCode key = keyCodeOf(event);
    // Compared before the modifier test below, because Ctrl+Enter is a key of the calculator and
    // would be dropped there with the other Ctrl combinations.
    switch (key.code) {
    case keys::Enter:
        return {Action::Equals};
    case keys::CtrlEnter:
        return {Action::Ok};
    case keys::Esc:
        return {Action::Close};
    case keys::Ins:
        return {Action::Copy};
    default:
        break;
    }
    // Keeps Ctrl+C, for one, from being taken as Clear.
    if (key.shift & (keys::ShiftCtrl | keys::ShiftAlt)) return {};
    const char16_t c = char16_t(key.code);
    if (c >= u'0' && c <= u'9') return {Action::Digit, int(c - u'0')};
    switch (c) {
    case u',':
    case u'.':
        return {Action::Comma};
    case u'C':
    case u'c':
    case u'С': // Cyrillic
    case u'с':
        return {Action::Clear};
    case u'+':
        return {Action::Plus};
    case u'-':
        return {Action::Minus};
    case u'*':
        return {Action::Times};
    case u'/':
        return {Action::Divide};
    default:
        break;
    }
    return {};
}

bool Calculator::eventFilter(QObject* watched, QEvent* event)
{
    // The display shows its number without selecting it when it takes the focus.
    if (watched == nCalcValue_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, nCalcValue_, &QLineEdit::deselect);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Press press = pressOfKey(key);
        if (press.action != Action::None) {
            // Claimed before any shortcut, then handled as the key press itself.
            event->accept();
            // One key can arrive twice, first as ShortcutOverride and then as KeyPress. Performing
            // on the second alone keeps a 7 from being entered as 77, and returning true keeps the
            // focused widget from using the key as well.
            if (event->type() == QEvent::KeyPress) perform(press);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Calculator::perform(Press press)
{
    // Turns false when the engine refuses an entry, which then beeps; actions without an answer
    // from the engine leave it true.
    bool accepted = true;
    switch (press.action) {
    case Action::None:
        return;
    case Action::Digit:
        accepted = engine_.AddCifra(press.digit);
        break;
    case Action::Comma:
        accepted = engine_.addComma();
        break;
    case Action::Del:
        engine_.del();
        break;
    case Action::Sign:
        engine_.changeSign();
        break;
    case Action::Clear:
        engine_.clear();
        break;
    case Action::Equals:
        engine_.equals();
        break;
    case Action::Plus:
        accepted = engine_.setOperator(CalculatorEngine::Op::Plus);
        break;
    case Action::Minus:
        accepted = engine_.setOperator(CalculatorEngine::Op::Minus);
        break;
    case Action::Times:
        accepted = engine_.setOperator(CalculatorEngine::Op::Times);
        break;
    case Action::Divide:
        accepted = engine_.setOperator(CalculatorEngine::Op::Divide);
        break;
    case Action::MemoryClear:
        engine_.memoryClear();
        break;
    case Action::MemoryRecall:
        engine_.memoryRecall();
        break;
    case Action::MemoryAdd:
        engine_.memoryAdd();
        break;
    case Action::MemorySubtract:
        engine_.memorySubtract();
        break;
    case Action::Copy:
        QGuiApplication::clipboard()->setText(nCalcValue_->text());
        return;
    case Action::Ok:
        // The value is stored before accept() ends exec, because openCalculator reads it from the
        // globals afterwards. resultTaken_ tells this apart from a close by Esc, which leaves the
        // earlier value in place.
        core::globals().CalculatorValue = engine_.finish();
        resultTaken_ = true;
        showState();
        accept();
        return;
    case Action::Close:
        reject();
        return;
    }
    if (!accepted) core::ui().beep();
    showState();
}

// Redraws from the engine's state alone, so it can follow any change. Colour and alignment are set
// on both branches; otherwise the red, centred look of an overflow would remain after it is
// cleared.
void Calculator::showState()
{
    const bool overflow = engine_.isOverflow();
    nCalcValue_->setText(engine_.display());
    nCalcValue_->setAlignment(overflow ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    QPalette pal = nCalcValue_->palette();
    pal.setColor(QPalette::Text, overflow ? QColor(255, 0, 0) : QColor(0, 0, 0));
    nCalcValue_->setPalette(pal);
    txtZnak_->setText(engine_.pendingText());
    txtMemory_->setVisible(engine_.memory() != 0);
}

void Calculator::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again, for example after the window was minimised; the toolbar is
    // refreshed just for the first.
    if (shown_) return;
    shown_ = true;
    refreshToolbar();
}

void Calculator::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // The base class may already have gone through done(); the second leave() then does nothing.
    if (event->isAccepted()) leave();
}

// accept() and reject() both end here, so Ok and Esc leave the same way.
void Calculator::done(int result)
{
    leave();
    QDialog::done(result);
}

void Calculator::leave()
{
    if (left_) return;
    left_ = true;
    // The object may live on for a while, so it gives up its name first: a search for kObjectName
    // no longer finds it while the toolbar is refreshed.
    setObjectName(kDestroyedName);
    refreshToolbar();
}

// The first argument chooses the mode. None, or a bool of either value, opens a modeless
// calculator and returns at once; anything else is the starting value of a modal one. That one
// returns its number after Ok and an invalid variant otherwise, so a caller can tell a result of 0
// from no result.
QVariant openCalculator(const FormArgs& args)
{
    const QVariant arg = args.isEmpty() ? QVariant() : args.first();
    if (!arg.isValid() || arg.typeId() == QMetaType::Bool) {
        auto* calc = new Calculator(mainWindow());
        // No pointer is kept here, so the window deletes itself when closed.
        calc->setAttribute(Qt::WA_DeleteOnClose);
        calc->show();
        centreOnFrame(calc);
        return {};
    }
    const double value =
        arg.typeId() == QMetaType::QString ? CalculatorEngine::valueOf(arg.toString()) : arg.toDouble();
    // With the active window as parent, the modal box stays above the form it was opened from.
    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow();
    Calculator calc(parent);
    calc.startWith(value);
    calc.move(placeAtMouse(calc.size()));
    calc.exec();
    if (calc.resultTaken()) return core::globals().CalculatorValue;
    return {};
}

void registerCalculatorForm()
{
    registerForm(QStringLiteral("Calculator"), Calculator::kObjectName, openCalculator);
}

} // namespace ui

// The calculator as the user drives it: keys and button clicks, the display after each sequence,
// the beeps, the memory and operator marks, the result handed back, and where it opens.
#include "ui/forms/Calculator.h"
#include "UiTestSupport.h"

#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace {

// Each test gets a fresh RecordingUi and refresh list, while the toolkit's globals, main window
// and refresh hook are process-wide and are set and cleared around it.
class CalculatorTest : public ::testing::Test
{
  protected:
    // The application object comes first because widgets cannot exist without it. The interface
    // must be installed before a calculator is driven, as the beeps are counted there.
    void SetUp() override
    {
        uitest::app();
        core::globals().reset();
        core::setUserInterface(&ui);
        ui::setMainWindow(nullptr);
        ui::registerToolkitForms();
        // The toolbar's refresh notes whether a calculator window is found at that moment.
        ui::setToolbarRefresh([this] { refreshes << ui::windowExists(QStringLiteral("ofrmCalculator")); });
    }
    // Windows are closed and deleted while the refresh hook and recording interface are still
    // installed, since closing a calculator calls the hook. Only then are the hooks cleared,
    // because both refer to this fixture, which is about to be destroyed.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ui::setToolbarRefresh(nullptr);
        ui::setMainWindow(nullptr);
        core::setUserInterface(nullptr);
        core::globals().reset();
    }

    static QLineEdit* display(QWidget* c) { return c->findChild<QLineEdit*>(QStringLiteral("nCalcValue")); }
    static QLabel* label(QWidget* c, const char* name)
    {
        return c->findChild<QLabel*>(QString::fromLatin1(name));
    }
    // A missing button is reported by name and returned as null, so callers have to check before
    // using it.
    static QPushButton* button(QWidget* c, const QString& name)
    {
        auto* b = c->findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }

    // A key press with its text, sent where the window's focus is (or to `to`).
    static void key(QWidget* c, int k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    QWidget* to = nullptr)
    {
        // QWidget::focusWidget() gives the child that holds the focus within its window even if
        // that window is not active, so keys arrive without waiting for activation. A window with
        // no focused child gets the key itself.
        QWidget* target = to ? to : (c->focusWidget() ? c->focusWidget() : c);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(k), text, mods);
    }

    // Plays a sequence: tokens separated by blanks; "[name]" clicks that button, "Enter",
    // "CtrlEnter", "Esc" and "Ins" press those keys, anything else is typed character by character.
    static void play(QWidget* c, const QString& sequence)
    {
        // Blanks only separate tokens and are never typed: "12345678901234567 8" types 18 digits
        // in a row. An empty sequence does nothing.
        for (const QString& token : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1Char('['))) {
                // Strips the brackets: "[cbDel]" has 7 characters, and mid(1, 5) gives "cbDel". A
                // button that is not found is skipped after its failure has been recorded.
                if (QPushButton* b = button(c, token.mid(1, token.size() - 2)))
                    QTest::mouseClick(b, Qt::LeftButton);
            } else if (token == QLatin1String("Enter")) {
                key(c, Qt::Key_Return, QStringLiteral("\r"));
            } else if (token == QLatin1String("CtrlEnter")) {
                key(c, Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
            } else if (token == QLatin1String("Esc")) {
                key(c, Qt::Key_Escape, QString(QChar(27)));
            } else if (token == QLatin1String("Ins")) {
                key(c, Qt::Key_Insert, QString());
            } else {
                for (QChar ch : token) {
                    const char16_t u = ch.unicode();
                    // Qt's codes for digits and Latin letters equal their upper-case character
                    // codes, so "c" is sent as Key_C. The Cyrillic "с" gets no such code and can
                    // be recognised only by the event's text.
                    int k = ch.toUpper().unicode();
                    if (u == u'+') k = Qt::Key_Plus;
                    if (u == u'-') k = Qt::Key_Minus;
                    if (u == u'*') k = Qt::Key_Asterisk;
                    if (u == u'/') k = Qt::Key_Slash;
                    key(c, k, QString(ch));
                }
            }
        }
    }

    // A free calculator window of its own, shown.
    std::unique_ptr<ui::Calculator> open()
    {
        // The caller owns the window and still reads it after Esc or Ok has closed it, so a closed
        // calculator opened this way has to stay alive.
        auto c = std::make_unique<ui::Calculator>();
        c->show();
        QCoreApplication::processEvents();
        return c;
    }

    uitest::RecordingUi ui;
    // One entry per toolbar refresh, in order; true means that a calculator window could be found
    // at that moment.
    QList<bool> refreshes;
};

struct Case
{
    // Sequences for play(), in UTF-8. After an operator, Enter without a second number keeps the
    // operation pending: "5+ Enter 3 Enter" gives 8. Of two operators in a row the later one
    // counts, so "2+*3 Enter" gives 6.
    const char* keys;
    // Results with a fraction fit in 16 characters, comma and minus included: 1/3 shows 14
    // decimals, -1/3 shows 13 and 1000000/3 shows 9.
    const char* shown;
    // The exact number, so the rows with 0 also prove that ordinary keys stay silent. A second
    // comma, an 18th digit and an operator after an overflow beep once each.
    int beeps;
};

TEST_F(CalculatorTest, KeySequencesShowTheirResults)
{
    // C zeroes the number held so far but keeps the pending operator: "5*C3 Enter" is 0*3 = 0,
    // while "5+C3 Enter" is 0+3 = 3. Using a memory key ends the entry, so in "5 [cbMPlus] 3" the
    // 3 starts a new number. A whole result may have 17 digits, as 9999999999999999+1 does;
    // 99999999999999999*10 needs 18 and overflows.
    const Case cases[] = {
        {"", "", 0},
        {"1/3 Enter", "0,33333333333333", 0},
        {"2/3 Enter", "0,66666666666667", 0},
        {"2++3 Enter", "5", 0},
        {"2+*3 Enter", "6", 0},
        {"5+3 Enter", "8", 0},
        {"5+3 Enter Enter", "8", 0},
        {"5+ Enter 3 Enter", "8", 0},
        {"2+3+", "5", 0},
        {"2+3+4 Enter", "9", 0},
        {"9-12 Enter", "-3", 0},
        {"1,50", "1,50", 0},
        {"1,50+", "1,5", 0},
        {"1,50 Enter", "1,5", 0},
        {"1.5+", "1,5", 0},
        {",", ",", 0},
        {",5", ",5", 0},
        {",5+2 Enter", "2,5", 0},
        {"1,,", "1,", 1},
        {"1,05 [cbDel]", "1", 0},
        {"7 [cbDel]", "0", 0},
        {"2+3 Enter [cbDel]", "0", 0},
        {"5+C3 Enter", "3", 0},
        {"5*C3 Enter", "0", 0},
        {"12c", "0", 0},
        {"12C", "0", 0},
        {"12с", "0", 0}, // Cyrillic
        {"12С", "0", 0},
        {"5 [cbplusminus]", "-5", 0},
        {"5 [cbplusminus] [cbplusminus]", "5", 0},
        {"0 [cbplusminus]", "0", 0},
        {"2+3 Enter [cbplusminus]", "-5", 0},
        {"2+3 Enter [cbplusminus] 4", "4", 0},
        {"[cbIM]", "0", 0},
        {"5 [cbMPlus] 3 [cbMPlus] [cbIM]", "8", 0},
        {"5 [cbMPlus] 3", "3", 0},
        {"5 [cbMMinus] [cbIM]", "-5", 0},
        {"5 [cbMPlus] [cbCM] [cbIM]", "0", 0},
        {"1 [cbplusminus] /3 Enter", "-0,3333333333333", 0},
        {"1000000/3 Enter", "333333,333333333", 0},
        // The accumulator goes on from the written 0,66666666666667, not from two thirds.
        {"2/3 Enter *3 Enter", "2,00000000000001", 0},
        {"12345678901234567", "12345678901234567", 0},
        {"12345678901234567 8", "12345678901234567", 1},
        {"9999999999999999+1 Enter", "10000000000000000", 0},
        {"99999999999999999*10 Enter", "Переполнение", 0},
        {"5/0 Enter", "Переполнение", 0},
        {"5/0 Enter +", "Переполнение", 1},
        {"5/0 Enter 7", "7", 0},
        {"5/0 Enter [cbDel]", "0", 0},
        {"5/0 Enter [cbplusminus]", "0", 0},
        {"5/0 Enter C", "0", 0},
        {"5/0 Enter 2+3 Enter", "5", 0},
        {"[cb1] [cb2] [cbPoint] [cb5] [cbPlus] [cb1] [cbItog]", "13,5", 0},
        {"[cb9] [CbUmnov] [cb3] [cbMinus] [cb7] [CbDiv] [cb4] [cbItog]", "5", 0},
        {"[cb0] [cb0] [cb7]", "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ui.beeps = 0;
        // A new window for every row keeps the memory, operator and overflow of one sequence out
        // of the next; the beep counter belongs to the fixture and is reset by hand.
        auto calc = open();
        play(calc.get(), QString::fromUtf8(c.keys));
        EXPECT_EQ(display(calc.get())->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(ui.beeps, c.beeps);
        // None of these sequences may close the window; in particular Enter is "=" and not Ok.
        EXPECT_TRUE(calc->isVisible());
    }
}

TEST_F(CalculatorTest, WindowHasItsNamesCaptionsAndNoMaximiseButton)
{
    auto c = open();
    EXPECT_EQ(c->objectName(), "ofrmCalculator");
    EXPECT_EQ(c->windowTitle(), "Калькулятор");
    EXPECT_FALSE(c->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(c->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(c->windowIcon().isNull());
    QWidget* group = c->findChild<QWidget*>(QStringLiteral("cbgCalc"));
    ASSERT_NE(group, nullptr);
    // The mixed case of the names matters, because findChild() compares object names exactly. The
    // point button is captioned "." although the display writes a comma.
    const QList<QPair<QString, QString>> captions = {
        {"cbCM", "СП"},       {"cbIM", "ИП"},   {"cbMPlus", "П+"}, {"cbMMinus", "П-"}, {"cbPoint", "."},
        {"cbplusminus", "±"}, {"cbDel", "Del"}, {"cbClear", "C"},  {"cbItog", "="},    {"cbOk", "Ok"},
        {"cbPlus", "+"},      {"cbMinus", "-"}, {"CbUmnov", "*"},  {"CbDiv", "/"},     {"cb0", "0"},
        {"cb5", "5"},         {"cb9", "9"}};
    for (const auto& [name, caption] : captions) {
        QPushButton* b = button(c.get(), name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), caption) << name.toStdString();
        EXPECT_EQ(b->parentWidget(), group) << name.toStdString();
        // An auto-default button in a dialog would take Enter as a press, and here Enter has to
        // remain "=".
        EXPECT_FALSE(b->autoDefault()) << name.toStdString();
    }
    QLineEdit* d = display(c.get());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isReadOnly());
    play(c.get(), "123,45+ [cbMPlus] 6");
    uitest::screenshot(c.get(), "calculator");
}

TEST_F(CalculatorTest, MarksShowTheOperatorTheMemoryAndTheOverflow)
{
    auto c = open();
    QLineEdit* d = display(c.get());
    QLabel* znak = label(c.get(), "txtZnak");
    QLabel* memory = label(c.get(), "txtMemory");
    ASSERT_TRUE(d && znak && memory);
    // Trimmed because the mark may hold a blank when no operator is pending.
    EXPECT_EQ(znak->text().trimmed(), "");
    EXPECT_FALSE(memory->isVisible());
    EXPECT_EQ(memory->text(), "П");

    struct Mark
    {
        // The rows are played one after another in the same window, so each starts from the state
        // that the previous row left.
        const char* keys;
        const char* znak;
        bool memory;
    };
    // 5*3 leaves 15 on the display. Adding it to the memory shows the mark, and subtracting the
    // same 15 brings the memory back to zero and hides it. Subtracting 4 then makes it -4, and the
    // mark returns: it stands for any value other than zero, not just a positive one.
    const Mark marks[] = {
        {"5+", "+", false},       {"*", "*", false},          {"3", "*", false},
        {"Enter", "", false},     {"-", "-", false},          {"/", "/", false},
        {"[cbMPlus]", "/", true}, {"[cbMMinus]", "/", false}, {"4 [cbMMinus]", "/", true},
        {"[cbCM]", "/", false},   {"2 Enter", "", false},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.keys);
        play(c.get(), QString::fromUtf8(m.keys));
        EXPECT_EQ(znak->text().trimmed(), QString::fromUtf8(m.znak));
        EXPECT_EQ(memory->isVisible(), m.memory);
    }

    EXPECT_EQ(d->palette().color(QPalette::Text), QColor(0, 0, 0));
    // alignment() also carries the vertical flags, so they are masked out before comparing.
    EXPECT_EQ(d->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    play(c.get(), "5/0 Enter");
    EXPECT_EQ(d->text(), "Переполнение");
    EXPECT_EQ(d->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(d->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    uitest::screenshot(c.get(), "calculator-overflow");
    // A single digit ends the overflow state and must restore both the colour and the alignment.
    play(c.get(), "7");
    EXPECT_EQ(d->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(d->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(CalculatorTest, KeysWorkWhereverTheFocusIsAndClicksDoNotMoveIt)
{
    auto c = open();
    QLineEdit* d = display(c.get());
    QPushButton* ok = button(c.get(), "cbOk");
    QPushButton* seven = button(c.get(), "cb7");
    ASSERT_TRUE(d && ok && seven);
    for (QWidget* w :
         {static_cast<QWidget*>(d), static_cast<QWidget*>(seven), static_cast<QWidget*>(c.get())})
        key(c.get(), Qt::Key_4, "4", Qt::NoModifier, w);
    // One "4" went to the display, one to a digit button and one to the window itself. Exactly
    // three digits show that no key was lost and that none was handled twice on its way up the
    // parents.
    EXPECT_EQ(d->text(), "444");

    // Enter on the focused "Ok" button is still "=".
    ok->setFocus();
    play(c.get(), "+1 Enter");
    EXPECT_EQ(d->text(), "445");
    EXPECT_TRUE(c->isVisible());
    // Still the zero left by the reset in SetUp, so the focused Ok button was not pressed by
    // Enter.
    EXPECT_EQ(core::globals().CalculatorValue, 0);

    // A click on a digit leaves the focus where it stood.
    QWidget* before = c->focusWidget();
    QTest::mouseClick(seven, Qt::LeftButton);
    EXPECT_EQ(c->focusWidget(), before);
    // The 445 was a finished result, so the digit starts a new entry instead of making 4457.
    EXPECT_EQ(d->text(), "7");

    // Ins copies the display's text.
    QGuiApplication::clipboard()->clear();
    // Continues the entry begun by the click, so the display and then the clipboard read "7,25".
    play(c.get(), ",25 Ins");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "7,25");
}

TEST_F(CalculatorTest, OkAndCtrlEnterHandTheResultBackEscDoesNot)
{
    struct Close
    {
        const char* keys;
        double value; // CalculatorValue afterwards, from 42 before
    };
    // Ok and Ctrl+Enter first complete a pending operation, so "7*6,5" hands back 45.5. An
    // overflow hands back 0. Esc discards even a result already completed with Enter.
    const Close closes[] = {
        {"2+3 CtrlEnter", 5},    {"2+3 [cbOk]", 5}, {"7*6,5 [cbOk]", 45.5}, {"1,50 [cbOk]", 1.5},
        {"5/0 Enter [cbOk]", 0}, {"2+3 Esc", 42},   {"2+3 Enter Esc", 42},
    };
    for (const Close& k : closes) {
        SCOPED_TRACE(k.keys);
        // 42 is the result of none of the sequences, so finding it afterwards means that the value
        // was not written.
        core::globals().CalculatorValue = 42;
        auto c = open();
        play(c.get(), QString::fromUtf8(k.keys));
        EXPECT_FALSE(c->isVisible());
        EXPECT_DOUBLE_EQ(core::globals().CalculatorValue, k.value);
    }
    // The close box leaves the value alone too.
    core::globals().CalculatorValue = 42;
    auto c = open();
    play(c.get(), "9");
    c->close();
    EXPECT_DOUBLE_EQ(core::globals().CalculatorValue, 42);
}

TEST_F(CalculatorTest, TwoWindowsKeepTheirOwnMemoryAndPendingOperation)
{
    auto first = open();
    auto second = open();
    // Leaves 5 in the first window's memory and 2+ pending, while the second must still start with
    // neither.
    play(first.get(), "5 [cbMPlus] 2+");
    EXPECT_EQ(label(first.get(), "txtZnak")->text(), "+");
    EXPECT_TRUE(label(first.get(), "txtMemory")->isVisible());

    EXPECT_EQ(label(second.get(), "txtZnak")->text().trimmed(), "");
    EXPECT_FALSE(label(second.get(), "txtMemory")->isVisible());
    play(second.get(), "[cbIM]");
    EXPECT_EQ(display(second.get())->text(), "0");
    play(second.get(), "3 Enter");
    EXPECT_EQ(display(second.get())->text(), "3");
    // The second window now holds 3*, alongside the first window's 2+. Finishing them gives 2+4 =
    // 6 and 3*2 = 6, which shared state would spoil.
    play(second.get(), "*");

    // A third window opening changes neither.
    auto third = open();
    play(first.get(), "4 Enter");
    EXPECT_EQ(display(first.get())->text(), "6");
    play(first.get(), "[cbIM]");
    EXPECT_EQ(display(first.get())->text(), "5");
    play(second.get(), "2 Enter");
    EXPECT_EQ(display(second.get())->text(), "6");
    EXPECT_EQ(display(third.get())->text(), "");
}

TEST_F(CalculatorTest, OpenedFromANumberIsModalAndStartsANewEntry)
{
    struct Opening
    {
        QVariant arg;
        const char* shown;
    };
    // Zero, whether int or double, opens with an empty display. A string with a decimal comma is
    // accepted as well.
    const Opening openings[] = {
        {250, "250"},
        {0, ""},
        {0.0, ""},
        {2.5, "2,5"},
        {-3.75, "-3,75"},
        {1.0 / 3, "0,33333333333333"},
        {QString("12,5"), "12,5"},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.arg.toString().toStdString());
        QString shown, afterDigit;
        bool modal = false;
        core::globals().CalculatorValue = o.arg.toDouble();
        // Has to be set up before openForm(), which does not return while the modal window is
        // open. The callback must therefore end by closing the window, here with Esc.
        uitest::whenModal([&](QWidget* m) {
            modal = m->objectName() == "ofrmCalculator" && m->isModal();
            shown = display(m)->text();
            // The number passed in counts as finished, so 250 followed by 7 shows "7", not "2507".
            play(m, "7");
            afterDigit = display(m)->text();
            play(m, "Esc");
        });
        const QVariant result = ui::openForm("Calculator", {o.arg});
        EXPECT_TRUE(modal);
        EXPECT_EQ(shown, QString::fromUtf8(o.shown));
        EXPECT_EQ(afterDigit, "7");
        EXPECT_FALSE(result.isValid());
        // Esc leaves the full value in place: for 1/3 the display was rounded to 14 decimals, but
        // the stored number was not.
        EXPECT_DOUBLE_EQ(core::globals().CalculatorValue, o.arg.toDouble());
    }

    // Ok completes the pending operation and hands the number back.
    core::globals().CalculatorValue = 250;
    uitest::whenModal([&](QWidget* m) {
        uitest::screenshot(m, "calculator-modal");
        // Unlike a digit, an operator carries on from the number passed in: 250+5 gives 255, both
        // in CalculatorValue and as the form's result.
        play(m, "+5 [cbOk]");
    });
    const QVariant result = ui::openForm("Calculator", {250});
    EXPECT_DOUBLE_EQ(core::globals().CalculatorValue, 255);
    EXPECT_DOUBLE_EQ(result.toDouble(), 255);
}

TEST_F(CalculatorTest, FreeWindowIsCentredNamedWhileOpenAndForgottenAfterClose)
{
    QWidget main;
    main.setGeometry(60, 50, 900, 700);
    main.show();
    ui::setMainWindow(&main);

    // Opening without an argument and opening with a bool both give a free window, whereas a
    // number makes it modal.
    for (const QVariant& arg : {QVariant(), QVariant(true)}) {
        SCOPED_TRACE(arg.typeName() ? arg.typeName() : "none");
        refreshes.clear();
        ui::FormArgs args;
        if (arg.isValid()) args << arg;
        ui::openForm("Calculator", args);
        QPointer<QWidget> c = ui::findWindow("ofrmCalculator");
        ASSERT_FALSE(c.isNull());
        EXPECT_FALSE(c->isModal());
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(c->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(display(c)->text(), "");
        // The centres may differ by a pixel or so in each direction, because halving odd sizes
        // rounds.
        EXPECT_LE((c->frameGeometry().center() - main.geometry().center()).manhattanLength(), 2);
        // A single refresh, made when the new window could already be found by name.
        EXPECT_EQ(refreshes, QList<bool>{true});

        // A second one opens beside it.
        ui::openForm("Calculator");
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ofrmCalculator" && w->isVisible()) ++open;
        EXPECT_EQ(open, 2);

        // Typing in the first, then closing it by Esc: the second is still found, then none.
        play(c, "3");
        EXPECT_EQ(display(c)->text(), "3");
        play(c, "Esc");
        // Delivers the deletion queued by WA_DeleteOnClose, after which the QPointer turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(c.isNull());
        QPointer<QWidget> other = ui::findWindow("ofrmCalculator");
        ASSERT_FALSE(other.isNull());
        refreshes.clear();
        other->close();
        // The refresh on closing must no longer find the window, even though the object itself is
        // deleted only by the sendPostedEvents() call further down.
        EXPECT_EQ(refreshes, QList<bool>{false});
        EXPECT_EQ(ui::findWindow("ofrmCalculator"), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(other.isNull());
    }
}

TEST_F(CalculatorTest, ModalWindowOpensAtTheMouseKeptInsideTheMainWindow)
{
    QWidget main;
    main.setGeometry(40, 30, 800, 600);
    main.show();
    ui::setMainWindow(&main);

    struct Place
    {
        QPoint mouse; // in the main window
        // Set where a window placed at the mouse would cross that edge of the 800 by 600 main
        // window.
        bool clampRight, clampBottom;
    };
    const Place places[] = {
        {{10, 20}, false, false}, {{790, 590}, true, true},   {{795, 15}, true, false},
        {{5, 598}, false, true},  {{-30, -20}, false, false}, // left of and above the main window: its corner
    };
    for (const Place& p : places) {
        SCOPED_TRACE(QString("%1,%2").arg(p.mouse.x()).arg(p.mouse.y()).toStdString());
        QCursor::setPos(main.mapToGlobal(p.mouse));
        QPoint at;
        QSize size;
        bool found = false;
        refreshes.clear();
        uitest::whenModal([&](QWidget* m) {
            // pos() of a top-level window is in screen coordinates, so it is mapped back to
            // compare with the mouse position given relative to the main window.
            at = main.mapFromGlobal(m->pos());
            size = m->size();
            found = ui::windowExists("ofrmCalculator");
            play(m, "Esc");
        });
        ui::openForm("Calculator", {5});
        EXPECT_TRUE(found);
        // A clamped window ends at the right edge, x = 800 - width. Otherwise it opens at the
        // mouse, but never left of 0, so -30 becomes 0.
        const int left = p.clampRight ? 800 - size.width() : std::max(0, p.mouse.x());
        // At the bottom a further 30 pixels are kept free: top = 600 - height - 30.
        const int top = p.clampBottom ? 600 - size.height() - 30 : std::max(0, p.mouse.y());
        EXPECT_EQ(at, QPoint(left, top));
        // One refresh on opening, with the window found, and one on closing, with it gone.
        EXPECT_EQ(refreshes, (QList<bool>{true, false}));
        EXPECT_EQ(ui::findWindow("ofrmCalculator"), nullptr);
    }
}

} // namespace

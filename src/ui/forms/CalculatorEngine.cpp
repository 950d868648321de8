/*
 * Keeps the typed number as text and reads it back through valueOf whenever arithmetic needs an
 * operand, so what is shown is what is computed with. A digit press edits display_; setOperator
 * stores the shown number in nValueY with the pending operator, and equals combines the two and
 * writes the result back as text. lFKey ties the presses together: while it is set, the next
 * digit, comma or delete starts from an empty display, and equals sees no new operand. redraw
 * tidies the text and turns a number beyond the bound into the overflow word.
 */
#include "ui/forms/CalculatorEngine.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The largest magnitude the display shows; 10^17 - 2 comes out as exactly 10^17 in double.
constexpr double kBound = 1e17 - 2;

} // namespace

void CalculatorEngine::startEmpty()
{
    display_.clear();
    pending_ = Op::None;
    nMemory = 0;
    nValueY = 0;
    lFKey = true;
    redraw();
}

// lFKey stays set from startEmpty, so the first digit replaces the value, while an operator
// pressed first takes it as the left operand.
void CalculatorEngine::startWith(double value)
{
    startEmpty();
    if (value != 0) display_ = writeResult(value);
    redraw();
}

QString CalculatorEngine::writeResult(double value)
{
    if (!std::isfinite(value)) return kOverflow;
    if (value == 0) value = 0; // no "-0"
    QString text;
    // Drops decimals until the text fits: 1/3 keeps 14 ("0.33333333333333" is 16 characters), -1/3
    // only 13 because the sign takes a place. If even 0 decimals is too long, the last text
    // stands.
    for (int decimals = kMaxDecimals; decimals >= 0; --decimals) {
        text = QString::number(value, 'f', decimals);
        if (text.size() <= kResultWidth) break;
    }
    // A value that rounds to zero is written without its sign.
    if (text.startsWith(QLatin1Char('-')) &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.remove(0, 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

double CalculatorEngine::valueOf(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    QString number;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) number += t[i++];
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !point) {
            number += QLatin1Char('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0;
}

QString CalculatorEngine::pendingText() const
{
    switch (pending_) {
    case Op::Plus:
        return QStringLiteral("+");
    case Op::Minus:
        return QStringLiteral("-");
    case Op::Times:
        return QStringLiteral("*");
    case Op::Divide:
        return QStringLiteral("/");
    case Op::None:
        break;
    }
    return QStringLiteral(" ");
}

// Must run before the display is edited. Clearing lFKey also tells equals that a second operand
// has been typed.
void CalculatorEngine::beginEntry()
{
    if (!lFKey) return;
    display_.clear();
    lFKey = false;
}

bool CalculatorEngine::AddCifra(int digit)
{
    beginEntry();
    if (display_ == QLatin1String("0") || isOverflow()) display_.clear();
    if (display_.size() >= kMaxLength) return false;
    display_ += QChar(u'0' + digit);
    // Zeros are kept here so that "1,05" can be typed; trimming "1,0" to "1" would turn the next 5
    // into "15".
    redraw(true);
    return true;
}

bool CalculatorEngine::addComma()
{
    beginEntry();
    if (isOverflow()) display_.clear();
    // The comma is not redrawn away, so "1," stays on the display while the entry goes on.
    if (display_.contains(QLatin1Char(',')) || display_.size() >= kMaxLength) return false;
    display_ += QLatin1Char(',');
    return true;
}

void CalculatorEngine::del()
{
    beginEntry();
    if (isOverflow()) display_ = QStringLiteral("0");
    display_.chop(1);
    if (display_.isEmpty()) display_ = QStringLiteral("0");
    redraw();
}

void CalculatorEngine::changeSign()
{
    if (isOverflow()) display_ = QStringLiteral("0");
    if (display_.startsWith(QLatin1Char('-')))
        display_.remove(0, 1);
    else
        display_.prepend(QLatin1Char('-'));
    if (display_ == QLatin1String("-0")) display_ = QStringLiteral("0");
    redraw();
}

void CalculatorEngine::clear()
{
    display_ = QStringLiteral("0");
    nValueY = 0;
    redraw();
}

// There is no precedence: in 2 + 3 * 4 the "*" first completes 5, and the result is 20. A second
// operator pressed straight after the first just replaces it, since equals finds lFKey set.
bool CalculatorEngine::setOperator(Op op)
{
    if (isOverflow()) return false;
    equals();
    nValueY = valueOf(display_);
    pending_ = op;
    lFKey = true;
    redraw();
    return true;
}

void CalculatorEngine::equals()
{
    if (!lFKey) {
        if (pending_ != Op::None) {
            const double y = valueOf(display_);
            double r = 0;
            switch (pending_) {
            case Op::Plus:
                r = nValueY + y;
                break;
            case Op::Minus:
                r = nValueY - y;
                break;
            case Op::Times:
                r = nValueY * y;
                break;
            case Op::Divide:
                // The infinity makes writeResult give the overflow text, for 0 / 0 too.
                r = y == 0 ? HUGE_VAL : nValueY / y;
                break;
            case Op::None:
                break;
            }
            display_ = writeResult(r);
            redraw();
            pending_ = Op::None;
        } else {
            redraw();
        }
        // Read back from the display, so the accumulator holds the rounded number shown.
        nValueY = valueOf(display_);
    }
    redraw();
    lFKey = true;
}

void CalculatorEngine::memoryClear()
{
    nMemory = 0;
    lFKey = true;
    redraw();
}

void CalculatorEngine::memoryRecall()
{
    display_ = writeResult(nMemory);
    lFKey = true;
    redraw();
}

void CalculatorEngine::memoryAdd()
{
    // The overflow text reads as 0 and leaves the memory unchanged.
    nMemory += valueOf(display_);
    lFKey = true;
    redraw();
}

void CalculatorEngine::memorySubtract()
{
    nMemory -= valueOf(display_);
    lFKey = true;
    redraw();
}

double CalculatorEngine::finish()
{
    equals();
    return valueOf(display_);
}

void CalculatorEngine::redraw(bool afterDigit)
{
    display_ = display_.trimmed();
    if (isOverflow()) return;
    // Without the comma test "100" would shrink to "1"; with it "2,500" becomes "2,5" and "3,00"
    // becomes "3".
    if (!afterDigit && display_.contains(QLatin1Char(','))) {
        while (display_.endsWith(QLatin1Char('0')))
            display_.chop(1);
        if (display_.endsWith(QLatin1Char(','))) display_.chop(1);
    }
    const double v = valueOf(display_);
    if (v < -kBound || v > kBound) display_ = kOverflow;
}

} // namespace ui

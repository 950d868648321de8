#pragma once
// The calculator's arithmetic and display, without widgets: the display text, the pending
// operator, the accumulator, the memory and the new-entry flag of one calculator window.
#include <QString>

namespace ui {

class CalculatorEngine
{
  public:
    enum class Op { None, Plus, Minus, Times, Divide };

    static inline const QString kOverflow = QStringLiteral("Переполнение");
    // The display holds at most this many characters of an entry.
    static constexpr int kMaxLength = 17;
    // A result is written in this many characters, with at most kMaxDecimals decimals.
    static constexpr int kResultWidth = 16;
    static constexpr int kMaxDecimals = 14;

    // A fresh calculator with an empty display, waiting for a new entry.
    void startEmpty();
    // A calculator that shows `value` written as a result (empty for 0), waiting for a new entry.
    void startWith(double value);

    // The presses; those returning bool give false when the press is refused (the window beeps).
    bool AddCifra(int digit);
    bool addComma();
    void del();
    void changeSign();
    void clear();
    bool setOperator(Op op);
    void equals();
    void memoryClear();
    void memoryRecall();
    void memoryAdd();
    void memorySubtract();
    // "Ok": completes the pending operation and gives the display's number.
    double finish();

    const QString& display() const { return display_; }
    bool isOverflow() const { return display_ == kOverflow; }
    Op pending() const { return pending_; }
    // The pending operator as shown: "+", "-", "*", "/", or a blank.
    QString pendingText() const;
    double memory() const { return nMemory; }
    double accumulator() const { return nValueY; }
    bool newEntry() const { return lFKey; }

    // A number written as a result: 16 characters, as many decimals (at most 14) as fit beside
    // the integer part, rounded, decimal comma; an integer part that needs more is written in
    // full, and an infinite or undefined value reads as the overflow.
    static QString writeResult(double value);
    // The number a display text reads as: an optional sign, digits and one decimal comma (or
    // point) from its start; anything else, the overflow included, reads as 0.
    static double valueOf(const QString& text);

  private:
    // Empties the display when a new entry begins.
    void beginEntry();
    // Tidies the display; trailing decimal zeros stay right after a digit was typed.
    void redraw(bool afterDigit = false);

    QString display_;
    Op pending_ = Op::None;
    double nMemory = 0;
    double nValueY = 0;
    bool lFKey = false;
};

} // namespace ui

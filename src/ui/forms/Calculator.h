#pragma once
// The calculator window: the four operations, a one-number memory and sign change, driven by
// its buttons and by the keyboard wherever the focus stands in it. Opened free from the main
// toolbar, or modal at the mouse from a number box, which takes the result from the global
// CalculatorValue after "Ok". Every window keeps its own display, memory and pending operation.
#include "ui/forms/CalculatorEngine.h"
#include "ui/shell/Windows.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

class Calculator : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kObjectName = QStringLiteral("ofrmCalculator");
    static inline const QString kCaption = QStringLiteral("Калькулятор");
    static inline const QString kMemoryMark = QStringLiteral("П");

    explicit Calculator(QWidget* parent = nullptr);

    // Starts from a number handed by the opener: shown as a result, empty for 0.
    void startWith(double value);
    const CalculatorEngine& engine() const { return engine_; }
    // True once "Ok" handed a result to CalculatorValue.
    bool resultTaken() const { return resultTaken_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    enum class Action {
        None,
        Digit,
        Comma,
        Del,
        Sign,
        Clear,
        Equals,
        Ok,
        Plus,
        Minus,
        Times,
        Divide,
        MemoryClear,
        MemoryRecall,
        MemoryAdd,
        MemorySubtract,
        Copy,
        Close
    };
    struct Press
    {
        Action action = Action::None;
        int digit = 0;
    };

    QPushButton* addButton(const QString& name, const QString& caption, Press press);
    // The action a key stands for in this window; Action::None for keys left to the widgets.
    static Press pressOfKey(const QKeyEvent* event);
    void perform(Press press);
    // Shows the engine's state: the display, its colour and alignment, the operator, the memory.
    void showState();
    // Renames the window so name look-ups miss it and refreshes the toolbar (once).
    void leave();

    CalculatorEngine engine_;
    QLineEdit* nCalcValue_ = nullptr;
    QLabel* txtZnak_ = nullptr;
    QLabel* txtMemory_ = nullptr;
    QWidget* cbgCalc_ = nullptr;
    bool shown_ = false;
    bool left_ = false;
    bool resultTaken_ = false;
};

// The form `Calculator`: without an argument (or with a logical one) a free window centred on
// the main window, else modal at the mouse starting from the argument's number. A modal
// window's "Ok" gives the number; otherwise nothing.
QVariant openCalculator(const FormArgs& args);

} // namespace ui

#pragma once
// The formset of the balance carry-over: the refusal window `ofrmNoArh` while archiving is
// compulsory and the month's archive is missing, else the window `ofrmSaldo` "Перенос сальдо"
// with the closed and the next month in words, the progress line and "Перенести", "Отмена",
// "Помощь".
#include "core/month/CarryOver.h"
#include "ui/forms/oform.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::forms {

class ofrmNoArh : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmNoArh");
    static inline const QString kCaption = QStringLiteral("Внимание");
    explicit ofrmNoArh(QWidget* parent = nullptr);
    QLabel* lblNoArh = nullptr; // the third line; a double click shows the expected archive
    QPushButton* cmdExit = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class ofrmSaldo : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmSaldo");
    static inline const QString kHelpTopic = QStringLiteral("Перенос остатков");

    explicit ofrmSaldo(QWidget* parent = nullptr);

    core::month::CarryOver carry;
    QLabel* Month1 = nullptr;
    QLabel* Month2 = nullptr;
    QLineEdit* txtShowNameDBF = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // "Перенести" and "Отмена".
    bool Perenos();
    void Cancel();
    bool result() const { return result_; }

  private:
    bool result_ = false;
};

// The formset `saldo`: the step the opening runs before the months are worked out; it computes
// nothing here.
void LastCalculate();

// Opens the formset modal; true after a carry-over. `prepare` may adjust the carry window (its
// reopening) before it shows.
bool Saldo(const std::function<void(ofrmSaldo*)>& prepare = {});

} // namespace ui::forms

#pragma once
// The month picker of the month split " Выбор месяца для работы": the month folders under
// DATE/<brief name>/ (the 1990s first; the current month alone when there is none; a folder
// that only looks like a month is skipped with a message); "Открыть" makes the chosen one the
// working month of the program's parameter (or of all its parameters), opens the data again
// from it and closes.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <functional>

class QListWidget;
class QPushButton;

namespace ui::forms {

class selectmonth : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmSelectMonth");
    static inline const QString kCaption = QStringLiteral(" Выбор месяца для работы");
    static inline const QString kCursor = QStringLiteral("selMonth");
    static inline const QString kOpen = QStringLiteral("Открыть");
    static inline const QString kExit = QStringLiteral("Выход");
    static inline const QString kHelp = QStringLiteral("Помощь");
    static inline const QString kHelpTopic = QStringLiteral("Выбор месяца для работы");
    static constexpr int kWidth = 385;
    static constexpr int kMinHeight = 223;

    explicit selectmonth(QWidget* parent = nullptr);
    ~selectmonth() override;

    QListWidget* lstAllMonth = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // Runs the opener over the chosen month (the default runs the older opener).
    std::function<void()> reopen;

    void Init();
    void ReadDir();
    void Ok();
    // The chosen folder of the current row.
    QString current() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void closeCursor();
    QStringList ids_;
};

// Opens the picker modal.
QVariant openSelectMonth(const FormArgs& args);

} // namespace ui::forms

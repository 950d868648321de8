#pragma once
// The progress window of the accounting wing, "Идет процесс ...": it runs its work once, when it
// first becomes active, and the work calls ShowProcent once per row of the selected table, which
// draws how far the walk has come. Keys pressed meanwhile are dropped.
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;

namespace ui::forms {

class procent : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmProcent");
    static inline const QString kCaption = QStringLiteral("Идет процесс ...");
    static constexpr int kPitWidth = 302;

    explicit procent(QWidget* parent = nullptr);

    int lnProcent = 1;
    bool Begin = false;
    QFrame* PitProcent = nullptr;
    QFrame* shpLineProcent = nullptr;
    QLabel* lblProcent = nullptr;

    // The work; a subclass overrides it, or a caller gives `work`.
    virtual void Action();
    std::function<void(procent&)> work;

    // One step of the progress over the selected table; `every` (0: 10) sets how often the
    // window lets pending events through.
    void ShowProcent(int every = 0);
    // The first activation only: runs the work.
    void Activate();
    // How many times the window let events through (for the tests).
    int waits() const { return waits_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    int waits_ = 0;
};

} // namespace ui::forms

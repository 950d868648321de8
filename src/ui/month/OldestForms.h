#pragma once
// The oldest opener's window " Идет подготовка к работе ..." and the registration of the oldest
// framework forms: "OpenDbf" (runs the oldest opener in its window) and "ScanDir" (the bare
// month-folder scanner, a period dialog without a list source).
#include "core/month/OpenDbf.h"

#include <QDialog>
#include <memory>

class QLabel;
class QTimer;

namespace ui {
class pit;
}

namespace ui::forms {

class OpenDbfForm : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmOpenDbf");
    // `opener` runs in the window (a subclass with the program's tables); null: the class itself.
    explicit OpenDbfForm(const QString& ltHidden = QString(), std::unique_ptr<core::month::opendbf> opener = nullptr,
                         QWidget* parent = nullptr);
    ~OpenDbfForm() override;

    core::month::opendbf& opener() { return *opener_; }
    QLabel* txtNameDbf = nullptr;
    pit* Pit1 = nullptr;
    QTimer* TimerExit = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::unique_ptr<core::month::opendbf> opener_;
    bool started_ = false;
};

// Runs the oldest opener in its window until it releases itself.
void runOpenDbf(const QString& ltHidden = QString(), std::unique_ptr<core::month::opendbf> opener = nullptr);

} // namespace ui::forms

namespace ui {

void registerOldestForms();

} // namespace ui

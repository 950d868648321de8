#pragma once
// Messages, questions and transient notes of core code shown as message boxes and a small
// note window.
#include "core/UserInterface.h"

#include <QPointer>

class QLabel;
class QWidget;

namespace ui {

class MessageUi final : public core::UserInterface {
public:
    explicit MessageUi(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text, const QString& title, core::Icon icon) override;
    void timedMessage(const QString& text, const QString& title, core::Icon icon, int closeAfterMs) override;
    bool question(const QString& text, const QString& title, core::Icon icon, bool defaultNo) override;
    void notice(const QString& text) override;
    void beep() override;

private:
    QPointer<QWidget> parent_;
    QPointer<QLabel> note_;
};

} // namespace ui

#pragma once
// The check box of every window, bound to a logical field (or a numeric 0/1 one). Enter never
// ticks it: it moves the focus to the sibling named in `NameNextObject` when one is named.
#include "engine/Value.h"
#include "ui/controls/Binding.h"

#include <QCheckBox>

namespace ui {

class chk : public QCheckBox, public BoundControl
{
    Q_OBJECT
  public:
    explicit chk(QWidget* parent = nullptr, const QString& name = QString(), const QString& caption = QStringLiteral("Check"));

    double Dostup;
    QString NameNextObject;
    engine::Value OldValue;

    void setControlSource(const QString& source);
    const Binding& binding() const { return binding_; }
    bool Value() const { return isChecked(); }
    void setValue(bool on);

    bool writeBack() override;
    void Refresh() override;

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    Binding binding_;
    bool refreshing_ = false;
};

} // namespace ui

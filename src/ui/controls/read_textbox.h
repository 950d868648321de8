#pragma once
// The text box of every window: bound to a field or a window property, yellow while it has the
// focus, typed and shown as the environment writes values (dd.mm.yyyy dates, decimal comma),
// the value at focus time kept in `OldValue`. A right-click or Ctrl+Enter opens the calculator
// on a number (or a text that reads as one) and the calendar on a date, and takes the result
// back when it differs; a read-only box takes no result.
#include "engine/Value.h"
#include "ui/controls/Binding.h"

#include <QLineEdit>
#include <functional>

namespace ui {

// The focus colours of the input boxes.
inline const QColor kFocusColor = QColor(255, 255, 0);
inline const QColor kRestColor = QColor(255, 255, 255);
void setBoxColor(QWidget* box, const QColor& c);
// The template placeholder of a bound field ("[caption]") when the window and the program both
// ask for placeholder tool tips; empty otherwise.
QString placeholderTip(QWidget* box, const QString& source);

class read_textbox : public QLineEdit, public BoundControl
{
    Q_OBJECT
  public:
    static inline const QString kBadDate = QStringLiteral("Неверная дата");
    static inline const QString kBadNumber = QStringLiteral("Неверное число");

    explicit read_textbox(QWidget* parent = nullptr, const QString& name = QString());

    double Dostup;           // the access level the box was designed for
    QString AutoFill;        // the record-template expression stored in place of the value
    engine::Value OldValue;  // the value when the box last got the focus

    // The bound source: "alias.field", "Thisform.Property", or empty for a box holding its own
    // value.
    void setControlSource(const QString& source);
    void setBinding(const Binding& b);
    const Binding& binding() const { return binding_; }
    QString ControlSource() const { return binding_.source(); }

    // The box's value in its type; an unbound box keeps the type of the value it was given.
    engine::Value Value() const;
    void setValue(const engine::Value& v);
    engine::FieldType valueType() const;

    // An empty RightClick switches the calculator and the calendar off on this box.
    void setRightClickEnabled(bool on) { rightClickEnabled_ = on; }
    // The calculator or the calendar for the box's value (right-click, Ctrl+Enter).
    virtual void RightClick();
    // A window's own key handling, run first; true suppresses the box's own.
    std::function<bool(int nKeyCode, int nShiftAltCtrl)> KeyPressHook;
    // A window's own check of a typed value, run when the box hands it over; false keeps the
    // focus in the box.
    std::function<bool(const engine::Value&)> ValidHook;

    // BoundControl
    bool writeBack() override;
    void Refresh() override;

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void configure();
    QString display(const engine::Value& v) const;
    bool readText(engine::Value* out) const;

    Binding binding_;
    engine::FieldType ownType_ = engine::FieldType::Character;
    int ownDecimals_ = -1;
    bool rightClickEnabled_ = true;
    bool shownText_ = false;   // the text shown is the source's, not typed since
    bool inWriteBack_ = false;
    bool tipDone_ = false;
};

} // namespace ui

#pragma once
// The text box with a type-ahead list (town, street and postcode boxes): while the user types,
// the window's query (`SelectHook`, or an override of Select) fills `AutoComplete` and the
// container's shared list shows the offered texts under the box. Up or Down steps into the list;
// Enter takes its entry and moves on as Enter does; Esc hides it; F2 clicks the sibling named
// "sel" followed by the box's name from its fourth character.
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_textbox.h"

namespace ui {

class textboxautocomplete : public read_textbox, public AutoCompleteBox
{
    Q_OBJECT
  public:
    explicit textboxautocomplete(QWidget* parent = nullptr, const QString& name = QString());

    // AutoCompleteBox
    QWidget* boxWidget() override { return this; }
    QString boxText() const override { return text(); }
    void setBoxText(const QString& text) override;
    bool Valid() override { return writeBack(); }

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

} // namespace ui

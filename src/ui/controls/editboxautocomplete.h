#pragma once
// The edit box with a type-ahead list (birth place, passport issuer): as the text box with a
// type-ahead list, with a query of its own when the window gives none (the texts of
// `NameField` of `NameTable` that begin with the typed text). Enter on a shown list takes the
// entry and leaves the caret at the end of the text; with the list hidden Enter is ordinary.
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_editbox.h"

namespace ui {

class editboxautocomplete : public read_editbox, public AutoCompleteBox
{
    Q_OBJECT
  public:
    explicit editboxautocomplete(QWidget* parent = nullptr, const QString& name = QString());

    QString NameField = QStringLiteral("Name"); // the handbook column of the own query
    QString NameTable;                          // the handbook table of the own query

    // The window's query when it gives one, else the handbook texts that begin with the text.
    bool Select() override;

    // AutoCompleteBox
    QWidget* boxWidget() override { return this; }
    QString boxText() const override { return toPlainText(); }
    void setBoxText(const QString& text) override;
    bool Valid() override { return writeBack(); }

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    int editing_ = 0; // inside a key's own handling, which reports its change itself
};

} // namespace ui

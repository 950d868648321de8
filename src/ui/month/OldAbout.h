#pragma once
// The older About box of the framework: a picture, the program's title and two frames; any key
// or the close box closes it. The program's own About box is ui::About.
#include <QDialog>

class QLabel;

namespace ui::forms {

class about : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmAboutOld");
    static inline const QString kCaption = QStringLiteral("О программе");

    explicit about(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace ui::forms

#pragma once
// The About box: the program's title and version; a double click on the title leads an
// administrator to the developer console. Any key closes it.
#include <QDialog>

class QLabel;

namespace ui {

class cmdexit;

class About : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("About");
    static inline const QString kCaption = QStringLiteral(" О программе");
    static inline const QString kTitle = QStringLiteral("Веларис");
    static inline const QString kVersionCaption = QStringLiteral("Версия программы:");
    static inline const QString kMakerCaption = QStringLiteral("Разработчик:");
    static inline const QString kMakerText = QStringLiteral("группа разработки программы «Веларис»");

    explicit About(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    cmdexit* cmdExit = nullptr;
    // Whether the title was double-clicked: the console opens once the box has closed.
    bool consoleAsked() const { return consoleAsked_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    bool consoleAsked_ = false;
};

} // namespace ui

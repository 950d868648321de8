#pragma once
// The player of an attached video or sound file: the picture fills the window above the buttons
// "Пауза" (which becomes "Далее" while the playing is paused) and "Выход".
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

class QAudioOutput;
class QMediaPlayer;
class QPushButton;
class QVideoWidget;

namespace ui {

class View_Video : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmVideo_View");
    static inline const QString kPause = QStringLiteral("Пауза");
    static inline const QString kResume = QStringLiteral("Далее");

    View_Video(const QString& path, const QString& caption, QWidget* parent = nullptr);
    ~View_Video() override;

    QMediaPlayer* player() const { return player_; }
    QVideoWidget* video() const { return video_; }
    bool isPaused() const { return paused_; }
    // "Пауза" and "Далее".
    void TogglePause();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QPushButton* pause_ = nullptr;
    bool paused_ = false;
};

QVariant openViewVideo(const FormArgs& args);

} // namespace ui

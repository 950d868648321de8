/*
 * Plays a local file in a modal window with a pause button and an exit button. The constructor
 * joins the player to its sound and picture outputs, loads the file and starts playing at once,
 * before the window is shown. TogglePause keeps its own paused_ flag, and the button text follows
 * that flag rather than the player's state.
 */
#include "ui/records/ViewVideo.h"

#include "ui/controls/Buttons.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace ui {

namespace {

// The player's back end: FFmpeg when Qt has it, since the GStreamer one fails hard on machines
// without GStreamer's playback elements. A choice made in the environment stands.
void chooseMediaBackend()
{
    // Qt reads the variable when it first loads a media back end, so one decision per run is
    // enough and a later one would come too late.
    static bool chosen = false;
    if (chosen) return;
    chosen = true;
    if (!qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) return;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia"));
    // The wildcards allow for the platform's prefix and suffix, as in libffmpegmediaplugin.so.
    if (!plugins.entryList({QStringLiteral("*ffmpegmediaplugin*")}, QDir::Files).isEmpty())
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

View_Video::View_Video(const QString& path, const QString& caption, QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(caption);
    setModal(true);
    MemorySize = true;

    // This has to precede the first media object, because creating one loads the back end.
    chooseMediaBackend();
    video_ = new QVideoWidget(this);
    video_->setObjectName(QStringLiteral("oleVideo"));
    video_->setMinimumSize(320, 180);
    audio_ = new QAudioOutput(this);
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(video_);

    pause_ = new QPushButton(kPause, this);
    pause_->setObjectName(QStringLiteral("cmdPause"));
    connect(pause_, &QPushButton::clicked, this, [this] { TogglePause(); });
    auto* exit = new QPushButton(kTipExit, this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, [this] { close(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pause_);
    buttons->addWidget(exit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(video_, 1);
    column->addLayout(buttons);
    resize(640, 480);

    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
}

View_Video::~View_Video()
{
    // Covers a window destroyed without a close event; stopping a player that is already stopped
    // does no harm.
    if (player_) player_->stop();
}

void View_Video::TogglePause()
{
    paused_ = !paused_;
    if (paused_)
        player_->pause();
    else
        player_->play();
    pause_->setText(paused_ ? kResume : kPause);
}

void View_Video::closeEvent(QCloseEvent* e)
{
    player_->stop();
    oform::closeEvent(e);
}

QVariant openViewVideo(const FormArgs& args)
{
    const QString path = args.value(0).toString();
    // An empty path opens no window and gives an invalid QVariant.
    if (path.isEmpty()) return {};
    View_Video w(path, args.value(1).toString(), mainWindow());
    return w.ShowModal();
}

} // namespace ui

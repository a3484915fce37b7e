// The video player module (zarn_video_backend): Qt Multimedia behind the plain VideoBackend interface. It is
// built on its own, not into zarn_core, and loaded by ModuleVideoPlayer on the first video.

#include "core/widgets/media/video_backend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace {
// QMediaPlayer with its sound output and a video widget.
class MultimediaVideoBackend final : public VideoBackend {
public:
    // m_view is parented to the caller's widget, so it appears in the caller's layout, yet this
    // backend deletes it itself.
    MultimediaVideoBackend(QWidget *parent, VideoBackendEvents events)
        : m_events(std::move(events)), m_view(new QVideoWidget(parent)) {
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_view);
        // The answer to an open() is given once, by whichever of LoadedMedia, BufferedMedia or
        // InvalidMedia comes first. Using &m_player as context disconnects every handler when the
        // player is destroyed.
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (m_answered)
                                 return;
                             if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                                 m_answered = true;
                                 m_events.ready();
                             } else if (status == QMediaPlayer::InvalidMedia) {
                                 m_answered = true;
                                 m_events.failed(m_player.errorString());
                             }
                         });
        // This sets m_answered without checking it, so an error after `ready` still reaches
        // `failed`. It also keeps a later status from reporting `ready`.
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [this](QMediaPlayer::Error, const QString &text) {
                             m_answered = true;
                             m_events.failed(text.isEmpty() ? m_player.errorString() : text);
                         });
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState state) {
                             m_events.playingChanged(state == QMediaPlayer::PlayingState);
                         });
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player,
                         [this](qint64 ms) { m_events.positionChanged(ms); });
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player,
                         [this](qint64 ms) { m_events.durationChanged(ms); });
    }
    ~MultimediaVideoBackend() override {
        // stop() runs while m_events is still alive, so its state change may still reach the
        // callbacks.
        m_player.stop();
        delete m_view;
    }

    QWidget *view() const override { return m_view; }
    void open(const QString &path) override {
        // Cleared before setSource() so that status changes for the new source are answered again.
        m_answered = false;
        m_player.setSource(QUrl::fromLocalFile(path));
    }
    void setLooping(bool looping) override {
        m_player.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    void setMuted(bool muted) override { m_audio.setMuted(muted); }
    bool isMuted() const override { return m_audio.isMuted(); }

private:
    VideoBackendEvents m_events;
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QVideoWidget *m_view;
    bool m_answered = false;
};
} // namespace

// extern "C" keeps the name unmangled, so QLibrary::resolve can find the factory by its plain
// name.
extern "C" Q_DECL_EXPORT VideoBackend *zarn_create_video_backend(int version, QWidget *parent,
                                                                 VideoBackendEvents events) {
    // A mismatched version yields null instead of an object whose interface layout may differ.
    if (version != videoBackendVersion)
        return nullptr;
    return new MultimediaVideoBackend(parent, std::move(events));
}

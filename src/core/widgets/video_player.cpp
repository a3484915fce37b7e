#include "core/widgets/video_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace {
// QMediaPlayer with its sound output and a video widget.
class MultimediaVideoPlayer : public VideoPlayer {
public:
    explicit MultimediaVideoPlayer(QWidget *parent)
        : m_view(new QVideoWidget(parent)) {
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_view);
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (m_answered)
                return;
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                m_answered = true;
                emit ready();
            } else if (status == QMediaPlayer::InvalidMedia) {
                m_answered = true;
                emit failed(m_player.errorString());
            }
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) {
                    m_answered = true;
                    emit failed(text.isEmpty() ? m_player.errorString() : text);
                });
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    emit playingChanged(state == QMediaPlayer::PlayingState);
                });
        connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::positionChanged);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::durationChanged);
    }
    ~MultimediaVideoPlayer() override {
        m_player.stop();
        delete m_view;
    }

    QWidget *view() const override { return m_view; }
    void open(const QString &path) override {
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
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QVideoWidget *m_view;
    bool m_answered = false;
};

VideoPlayer::Factory &factory() {
    static VideoPlayer::Factory made;
    return made;
}
} // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::create(QWidget *parent) {
    if (factory())
        return factory()(parent);
    return std::make_unique<MultimediaVideoPlayer>(parent);
}

void VideoPlayer::setFactory(Factory made) {
    factory() = std::move(made);
}

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// A video player on one local file, as the media viewer needs it. The application's player is
// ModuleVideoPlayer (Qt Multimedia, in a module loaded with the first video); tests put a scripted one in its
// place through VideoPlayer::setFactory.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<VideoPlayer>(QWidget *parent)>;

    // A new player of the run's kind; its view is a child of `parent`.
    static std::unique_ptr<VideoPlayer> create(QWidget *parent);
    // Replaces the kind of player (null restores the application's one).
    static void setFactory(Factory factory);

    using QObject::QObject;

    // The widget the picture is shown in.
    virtual QWidget *view() const = 0;
    // Opens the file: `ready` when it can play, `failed` with a description when it cannot.
    virtual void open(const QString &path) = 0;
    // Starting over at the end, for good.
    virtual void setLooping(bool looping) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0; // milliseconds
    virtual qint64 duration() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;

signals:
    void ready();
    void failed(const QString &description);
    void playingChanged(bool playing);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
};

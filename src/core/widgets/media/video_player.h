#pragma once

#include "core/widgets/media/video_backend.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// A video player on one local file, as the media viewer needs it. The application's player is
// ModuleVideoPlayer (Qt Multimedia, in a module loaded with the first video); tests put a scripted one in its
// place through VideoPlayer::setFactory.
class VideoPlayer : public QObject, public VideoBackend {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<VideoPlayer>(QWidget *parent)>;

    // A new player of the run's kind; its view is a child of `parent`.
    static std::unique_ptr<VideoPlayer> create(QWidget *parent);
    // Replaces the kind of player (null restores the application's one).
    static void setFactory(Factory factory);

    using QObject::QObject;

    // The calls are VideoBackend's; what they answer comes as the signals below.
signals:
    void ready();
    void failed(const QString &description);
    void playingChanged(bool playing);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
};

#pragma once

#include <QtGlobal>
#include <functional>

class QString;
class QWidget;

// The seam between the console and its video player module (zarn_video_backend, built on Qt Multimedia and
// loaded with the first video: the console starts without Qt Multimedia and the sound and codec libraries
// it brings along). Both sides compile this header and the module reaches nothing of the console beyond
// it, so it stays plain: no Qt signals, callbacks instead. Change videoBackendVersion with any change here.

// Called by the backend on the interface thread.
struct VideoBackendEvents {
    std::function<void()> ready;
    std::function<void(const QString &description)> failed;
    std::function<void(bool playing)> playingChanged;
    std::function<void(qint64 ms)> positionChanged;
    std::function<void(qint64 ms)> durationChanged;
};

// A player on one local file: the calls of every video player, the console's VideoPlayer (which reports
// through Qt signals) and the module's backend (which reports through VideoBackendEvents) alike.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;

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
};

inline constexpr int videoBackendVersion = 1;
// The module's one exported function, by this name: a new backend whose view is a child of `parent`, owned
// by the caller; null when the module was built against another version of this header.
inline constexpr const char *videoBackendFactoryName = "zarn_create_video_backend";
using VideoBackendFactory = VideoBackend *(*)(int version, QWidget *parent, VideoBackendEvents events);

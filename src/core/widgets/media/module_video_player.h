#pragma once

#include "core/widgets/media/video_backend.h"
#include "core/widgets/media/video_player.h"

#include <QStringList>

// The application's video player: the backend of the video player module, loaded on the first video and kept
// loaded for the rest of the run. Without a module that loads, the player answers every open() with
// `failed`, and the reason is logged.
class ModuleVideoPlayer : public VideoPlayer {
public:
    // A loaded module, or why none could be loaded.
    struct Module {
        VideoBackendFactory create = nullptr;
        QString error; // empty when `create` is set
    };
    // Loads the first of `files` (absolute paths) that exists; a file that its group or others may write
    // is refused.
    static Module load(const QStringList &files);
    // Where the application's module is looked for: beside the executable, nowhere else (the build puts
    // it beside the console and beside the test programs).
    static QStringList moduleFiles();
    // The application's module, loaded on the first call.
    static const Module &module();

    ModuleVideoPlayer(QWidget *parent, const Module &module);
    ~ModuleVideoPlayer() override;

    QWidget *view() const override;
    void open(const QString &path) override;
    void setLooping(bool looping) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    qint64 position() const override;
    qint64 duration() const override;
    void setPosition(qint64 ms) override;
    void setMuted(bool muted) override;
    bool isMuted() const override;

private:
    std::unique_ptr<VideoBackend> m_backend; // the module's, or one that fails every file
};

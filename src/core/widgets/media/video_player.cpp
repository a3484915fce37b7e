/*
 * create() uses the factory set through setFactory() when there is one. Otherwise it makes a
 * ModuleVideoPlayer on the loaded module.
 */
#include "core/widgets/media/video_player.h"

#include "core/widgets/media/module_video_player.h"

namespace {
VideoPlayer::Factory &factory() {
    static VideoPlayer::Factory made;
    return made;
}
} // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::create(QWidget *parent) {
    if (factory())
        return factory()(parent);
    return std::make_unique<ModuleVideoPlayer>(parent, ModuleVideoPlayer::module());
}

void VideoPlayer::setFactory(Factory made) {
    factory() = std::move(made);
}

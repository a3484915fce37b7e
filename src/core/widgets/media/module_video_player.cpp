/*
 * Picks the video backend that the player forwards every call to. load() walks the candidate paths
 * and acts on the first absolute path that is a regular file. It refuses that file if its group or
 * others may write it, and otherwise loads it with QLibrary and resolves the factory symbol.
 * moduleFiles() supplies the single candidate beside the executable, and module() caches the
 * outcome so the library is loaded, or its failure logged, at most once per run. The constructor
 * turns backend callbacks into this object's signals, asks the factory for a backend and falls
 * back to UnavailableVideoBackend.
 */
#include "core/widgets/media/module_video_player.h"

#include "i18n/translations.h"
#include "zarn_config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>

ModuleVideoPlayer::Module ModuleVideoPlayer::load(const QStringList &files) {
    Module module;
    for (const QString &file : files) {
        // A relative or missing path is skipped. The first existing file decides the outcome, so
        // for {"a.so", "/x/b.so", "/x/c.so"} with b present, c is never tried, even if b fails to
        // load.
        if (!QFileInfo(file).isAbsolute() || !QFileInfo(file).isFile())
            continue;
        // Someone else could put their own code in a file that others may write.
        if (QFile::permissions(file) & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
            module.error = QStringLiteral("refused, its group or others may write the file: ") + file;
            return module;
        }
        // Never unloaded: Qt Multimedia keeps threads and plugins of its own once used.
        QLibrary library(file);
        if (!library.load()) {
            module.error = library.errorString();
            return module;
        }
        // A missing symbol leaves `create` null and errorString() explains it, so module() logs
        // the reason.
        module.create = reinterpret_cast<VideoBackendFactory>(library.resolve(videoBackendFactoryName));
        if (!module.create)
            module.error = library.errorString();
        return module;
    }
    // Also reached with an empty list, for example when moduleFiles() found no application
    // directory.
    module.error = QStringLiteral("no video player module among: ") + files.join(QStringLiteral(", "));
    return module;
}

QStringList ModuleVideoPlayer::moduleFiles() {
    const QString appDir = QCoreApplication::applicationDirPath();
    if (appDir.isEmpty())
        return {};
    return {appDir + u'/' + QString::fromUtf8(ZarnConfig::videoBackendModule)};
}

const ModuleVideoPlayer::Module &ModuleVideoPlayer::module() {
    // The function-local static is initialised once, even across threads. A failed load is kept
    // and never retried.
    static const Module loaded = [] {
        Module module = load(moduleFiles());
        if (!module.create)
            qWarning().noquote() << QStringLiteral("The video player module cannot be loaded: ") +
                                        module.error;
        return module;
    }();
    return loaded;
}

namespace {
// The backend when no module could be loaded: an empty view, and every file fails to open.
class UnavailableVideoBackend final : public VideoBackend {
public:
    UnavailableVideoBackend(QWidget *parent, VideoBackendEvents events)
        : m_events(std::move(events))
        , m_view(new QWidget(parent)) {}
    // m_view is a QPointer, so if the parent already deleted the view it reads null and this
    // delete does nothing.
    ~UnavailableVideoBackend() override { delete m_view; }

    QWidget *view() const override { return m_view; }
    void open(const QString &) override {
        // Answered on the next event, as a backend answers: the caller has its waiting set up by then.
        QTimer::singleShot(0, m_view,
                           [failed = m_events.failed] { failed(t().core.videoPlayerUnavailable); });
    }
    void setLooping(bool) override {}
    void play() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    void setPosition(qint64) override {}
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }

private:
    VideoBackendEvents m_events;
    QPointer<QWidget> m_view;
};
} // namespace

ModuleVideoPlayer::ModuleVideoPlayer(QWidget *parent, const Module &module) {
    VideoBackendEvents events;
    // Each callback captures `this`, so the backend must not outlive the player; the destructor
    // resets it explicitly.
    events.ready = [this] { emit ready(); };
    events.failed = [this](const QString &description) { emit failed(description); };
    events.playingChanged = [this](bool playing) { emit playingChanged(playing); };
    events.positionChanged = [this](qint64 ms) { emit positionChanged(ms); };
    events.durationChanged = [this](qint64 ms) { emit durationChanged(ms); };
    if (module.create) {
        // The factory gets a copy of `events` and returns null when its version differs from
        // videoBackendVersion. That is logged here, and then the fallback below is used.
        m_backend.reset(module.create(videoBackendVersion, parent, events));
        if (!m_backend)
            qWarning().noquote() << QStringLiteral("The video player module was built for another version");
    }
    if (!m_backend)
        m_backend = std::make_unique<UnavailableVideoBackend>(parent, std::move(events));
}

ModuleVideoPlayer::~ModuleVideoPlayer() {
    blockSignals(true); // nothing is reported from a player going away (its stop, for one)
    // The backend is destroyed while signals are still blocked, so callbacks it fires while
    // stopping emit nothing.
    m_backend.reset();
}

QWidget *ModuleVideoPlayer::view() const {
    return m_backend->view();
}

void ModuleVideoPlayer::open(const QString &path) {
    m_backend->open(path);
}

void ModuleVideoPlayer::setLooping(bool looping) {
    m_backend->setLooping(looping);
}

void ModuleVideoPlayer::play() {
    m_backend->play();
}

void ModuleVideoPlayer::pause() {
    m_backend->pause();
}

bool ModuleVideoPlayer::isPlaying() const {
    return m_backend->isPlaying();
}

qint64 ModuleVideoPlayer::position() const {
    return m_backend->position();
}

qint64 ModuleVideoPlayer::duration() const {
    return m_backend->duration();
}

void ModuleVideoPlayer::setPosition(qint64 ms) {
    m_backend->setPosition(ms);
}

void ModuleVideoPlayer::setMuted(bool muted) {
    m_backend->setMuted(muted);
}

bool ModuleVideoPlayer::isMuted() const {
    return m_backend->isMuted();
}

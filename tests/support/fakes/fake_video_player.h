/*
 * Stands in for the media viewer's video player, so tests can script how opening a file ends and
 * read back what the viewer asked of it. The factory makes each player and lists it in made(). The
 * static failWith and hold set how every later open() answers, and reset() puts them back between
 * tests. A held open() waits for answer(); any other open() answers on the next turn of the event
 * loop.
 */
#pragma once

// A scripted video player for tests: VideoPlayer::setFactory(FakeVideoPlayer::factory()) makes the media
// viewer use it. Each player made is listed in FakeVideoPlayer::made() while it lives.

#include "core/widgets/media/video_player.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class FakeVideoPlayer : public VideoPlayer {
public:
    // How the next players answer open(): ready, a failure with this text, or no answer until told.
    static inline QString failWith;
    static inline bool hold = false;

    // Kept as guarded pointers: a destroyed player's entry stays in the list but reads null, so
    // last() can give null even when the list is not empty.
    static QList<QPointer<FakeVideoPlayer>> &made() {
        static QList<QPointer<FakeVideoPlayer>> list;
        return list;
    }
    static Factory factory() {
        return [](QWidget *parent) -> std::unique_ptr<VideoPlayer> {
            auto player = std::make_unique<FakeVideoPlayer>(parent);
            made().append(player.get());
            return player;
        };
    }
    static void reset() {
        failWith.clear();
        hold = false;
        made().clear();
    }
    static FakeVideoPlayer *last() { return made().isEmpty() ? nullptr : made().last().data(); }

    // The view is made under the given parent and deleted with the player, so a viewer that drops
    // its player also loses the view.
    explicit FakeVideoPlayer(QWidget *parent)
        : m_view(new QWidget(parent)) {
        m_view->setObjectName(QStringLiteral("fakeVideoView"));
    }
    ~FakeVideoPlayer() override { delete m_view; }

    QString openedPath;
    bool looping = false;
    bool playing = false;
    bool muted = false;
    qint64 at = 0;

    QWidget *view() const override { return m_view; }
    void open(const QString &path) override {
        openedPath = path;
        if (hold)
            return;
        // The failure text is copied now, so changing failWith after open() does not change this
        // answer. The zero-delay timer lets the caller connect to ready() or failed() after open()
        // returns.
        const QString failure = failWith;
        QTimer::singleShot(0, this,
                           [this, failure] { failure.isEmpty() ? emit ready() : emit failed(failure); });
    }
    // Answers a held open().
    void answer(const QString &failure = QString()) {
        failure.isEmpty() ? emit ready() : emit failed(failure);
    }
    void setLooping(bool on) override { looping = on; }
    void play() override {
        playing = true;
        emit playingChanged(true);
    }
    void pause() override {
        playing = false;
        emit playingChanged(false);
    }
    bool isPlaying() const override { return playing; }
    qint64 position() const override { return at; }
    qint64 duration() const override { return 2000; }
    // Moving the position emits nothing, and duration() stays 2000 whatever position is set.
    void setPosition(qint64 ms) override { at = ms; }
    void setMuted(bool on) override { muted = on; }
    bool isMuted() const override { return muted; }

private:
    QWidget *m_view;
};

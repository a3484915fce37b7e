#pragma once

#include "core/services/image_loader.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QPainter;
class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class MediaImageView;
class ProgressRing;
class VideoPlayer;

// One chat medium over the whole window: a picture to pan and zoom (0.5 to 4 times its fitted size), or
// a video fetched into the media cache first and then played, looping, with its controls. The black
// backdrop fades in while the medium moves from where it was shown into its full-screen place; a click
// on the backdrop, the close button or Escape closes the viewer (the medium moving back as the backdrop
// fades out), and whatever it was loading or playing goes with it at once: a video never plays on
// without its viewer.
class FullScreenMediaViewer : public QWidget {
    Q_OBJECT
public:
    // Where the medium is shown outside the viewer: its place on the screen now (global coordinates;
    // empty when it is out of view), asked when the viewer opens and again when it closes, and what it
    // looks like there. Without a place the backdrop alone fades in.
    struct Origin {
        std::function<QRect()> place;
        QPixmap look;
    };

    // Opens a viewer over the window of `context` for the medium's complete address and its kind
    // ("video" plays; every other kind is shown as a picture).
    static FullScreenMediaViewer *open(QWidget *context, const QUrl &fileUrl, const QString &messageType,
                                       Origin origin = {});

    FullScreenMediaViewer(QWidget *host, const QUrl &fileUrl, const QString &messageType, Origin origin = {});
    ~FullScreenMediaViewer() override;

    // In the viewer's coordinates: the medium's rectangle now (moving while the viewer opens or closes),
    // its full-screen place, and the place it came from (empty without an origin).
    QRect mediaRect() const;
    QRect fullScreenRect() const;
    QRect originRect() const { return m_from; }
    bool isMoving() const;
    bool isClosing() const { return m_closing; }

    QUrl fileUrl() const { return m_url; }
    bool isVideo() const { return m_isVideo; }
    bool isLoading() const { return m_isLoading; }
    QString errorText() const { return m_errorText; }
    VideoPlayer *player() const { return m_player.get(); }
    // The picture view's scale against its fitted size.
    double zoom() const;

public slots:
    void closeViewer();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect originNow() const;
    void paintMoving(QPainter &painter) const;
    void transitionDone();
    QWidget *buildImageViewer();
    QWidget *buildVideoPlayer();
    QCoro::Task<> loadImage();
    QCoro::Task<> initializeVideo();
    void showVideoState();
    void fitHost();
    void updatePlayControls();

    QPointer<QWidget> m_host;
    QUrl m_url;
    bool m_isVideo = false;
    bool m_isLoading = false;
    QString m_errorText;
    double m_backdrop = 0; // 0 to 1: the backdrop's strength and how far the medium has moved
    QVariantAnimation *m_fade = nullptr;
    Origin m_origin;
    QRect m_from;
    QImage m_picture; // the picture, once known
    std::shared_ptr<ImageLoader::LoadCancel> m_pictureWait; // while the picture is asked for
    bool m_closing = false;

    QWidget *m_body = nullptr;
    QToolButton *m_close = nullptr;

    // Picture view.
    MediaImageView *m_imageView = nullptr;
    ProgressRing *m_imageRing = nullptr;
    QLabel *m_broken = nullptr;
    QStackedLayout *m_imageStack = nullptr;

    // Video view.
    QStackedLayout *m_videoStack = nullptr;
    ProgressRing *m_spinner = nullptr;
    QWidget *m_errorPane = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_playerPane = nullptr;
    QWidget *m_playerHolder = nullptr;
    QToolButton *m_playPause = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_playerError = nullptr;
    std::unique_ptr<VideoPlayer> m_player;
    quint64 m_attempt = 0;
};

/*
 * Shows a photo or a video over the whole host window on a dark backdrop. On opening, the medium
 * moves from its place in the chat (origin.place) to its fitted full-screen rectangle while m_fade
 * fades the backdrop in; meanwhile paintEvent draws the picture itself and the body stays hidden.
 * Closing runs the same animation backward when the origin is still in view, then deletes the
 * viewer. Pictures load through ImageLoader into a stack of ring, view and broken icon; videos
 * fetch a file through MediaCache and wait for VideoPlayer's answer. m_attempt drops results that
 * arrive after a close or a retry.
 */
#include "core/widgets/full_screen_media_viewer.h"

#include "core/services/image_loader.h"
#include "core/services/media_cache.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/detached.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/media/media_image_view.h"
#include "core/widgets/media/picture_need.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/looks/progress_ring.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/media/video_player.h"
#include "i18n/translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <optional>

namespace {
constexpr auto kTransition = std::chrono::milliseconds(300);
constexpr double kBubbleRadius = 16;

// Each edge is interpolated separately and rounded: t = 0 gives from, t = 1 gives to, and a left
// edge going from 100 to 0 is at 75 when t = 0.25.
QRect lerp(const QRect &from, const QRect &to, double t) {
    const auto at = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QRect(QPoint(at(from.left(), to.left()), at(from.top(), to.top())),
                 QPoint(at(from.right(), to.right()), at(from.bottom(), to.bottom())));
}

QToolButton *iconButton(const QString &icon, int size, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(MediaIcons::icon(icon, size, Qt::white));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"));
    return button;
}

// For example, 125000 ms gives 125 s, shown as "2:05". Negative times show 0:00, and minutes are
// never wrapped into hours.
QString clockText(qint64 ms) {
    const qint64 seconds = qMax<qint64>(0, ms / 1000);
    return QString::number(seconds / 60) + QLatin1Char(':') +
           QString::number(seconds % 60).rightJustified(2, '0');
}

QLabel *centredIcon(const QString &icon, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    // The pixmap is made at the parent's device pixel ratio so the icon stays sharp on dense
    // screens; without a parent the ratio is 1.
    label->setPixmap(MediaIcons::pixmap(icon, size, Qt::white, parent ? parent->devicePixelRatioF() : 1.0));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

FullScreenMediaViewer *FullScreenMediaViewer::open(QWidget *context, const QUrl &fileUrl,
                                                   const QString &messageType, Origin origin) {
    QWidget *host = OverlayDialog::hostFor(context);
    // Without a host there is nothing to cover, so no viewer is made and the caller gets null.
    if (!host)
        return nullptr;
    auto *viewer = new FullScreenMediaViewer(host, fileUrl, messageType, std::move(origin));
    viewer->show();
    viewer->raise();
    // Taking focus lets Escape and Space reach keyPressEvent.
    viewer->setFocus();
    return viewer;
}

FullScreenMediaViewer::FullScreenMediaViewer(QWidget *host, const QUrl &fileUrl, const QString &messageType,
                                             Origin origin)
    : QWidget(host)
    , m_host(host)
    , m_url(fileUrl)
    , m_isVideo(messageType == QLatin1String("video"))
    , m_origin(std::move(origin)) {
    setObjectName(QStringLiteral("fullScreenMediaViewer"));
    // Closing deletes the viewer, so no pointer to it may be used after close() has run.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_isVideo ? t().chat.video : t().chat.photo);
    // The backdrop shows through every part but the controls that paint their own face.
    setStyleSheet(QStringLiteral("#fullScreenMediaViewer QWidget { background: transparent; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    m_close = iconButton(QStringLiteral("close"), 26, t().chat.close, this);
    m_close->setObjectName(QStringLiteral("viewerClose"));
    connect(m_close, &QToolButton::clicked, this, &FullScreenMediaViewer::closeViewer);
    bar->addWidget(m_close);
    bar->addStretch();
    layout->addLayout(bar);

    m_body = m_isVideo ? buildVideoPlayer() : buildImageViewer();
    // Keeping its size while hidden holds the body's place in the layout during the move, so
    // fullScreenRect, which reads the body's geometry, already points at the final place.
    QSizePolicy keepsItsPlace = m_body->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    m_body->setSizePolicy(keepsItsPlace);
    layout->addWidget(m_body, 1);

    if (m_host) {
        // The viewer follows the host's size through the event filter.
        m_host->installEventFilter(this);
        fitHost();
    }
    if (!m_isVideo) // the bubble's copy moves into place while the screen's is loaded
        m_picture = ImageLoader::instance().largestCached(m_url);
    // While the medium moves, it is painted here; its view shows once it is in place.
    m_from = originNow();
    // With no origin rectangle there is nothing to move from, so the body shows from the start and
    // only the backdrop fades in.
    if (!m_from.isEmpty())
        m_body->hide();

    // One animation drives both the backdrop's opacity and the position of the moving medium; when
    // it finishes, transitionDone either shows the body or, when closing, closes the viewer.
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setDuration(AppClock::ms(kTransition));
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_backdrop = value.toDouble();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, &FullScreenMediaViewer::transitionDone);
    m_fade->start();

    // Loading starts at once and runs alongside the opening animation.
    if (m_isVideo)
        startDetached(initializeVideo(), QStringLiteral("Video start"));
    else
        startDetached(loadImage(), QStringLiteral("Picture load"));
}

FullScreenMediaViewer::~FullScreenMediaViewer() {
    // Raising the attempt and cancelling the picture wait make any load still in flight end
    // without touching this viewer.
    ++m_attempt;
    if (m_pictureWait)
        m_pictureWait->cancel(); // a picture still coming is no longer wanted
    m_player.reset(); // before the widgets its view lives in
}

double FullScreenMediaViewer::zoom() const {
    return m_imageView ? m_imageView->zoom() : 1.0;
}

void FullScreenMediaViewer::closeViewer() {
    // Only the first call acts; Escape, a backdrop press and the close button can each arrive.
    if (m_closing)
        return;
    m_closing = true;
    ++m_attempt; // whatever is still loading is dropped when it arrives
    if (m_player) {
        m_player->pause();
        m_player->setMuted(true);
        m_player.reset();
    }
    emit closed();
    // The medium goes back to its place, when that is still in view, as the backdrop fades out.
    const QRect back = isVisible() ? originNow() : QRect();
    if (back.isEmpty()) {
        close();
        return;
    }
    m_from = back;
    m_body->hide();
    // Running backward from the current value lets a close during the opening reverse from
    // wherever it is: at 0.6 the backdrop fades from 0.6 to 0. An animation already running just
    // changes direction.
    m_fade->setDirection(QAbstractAnimation::Backward);
    if (m_fade->state() != QAbstractAnimation::Running)
        m_fade->start();
    update();
}

void FullScreenMediaViewer::transitionDone() {
    // finished fires at either end of the animation; m_closing tells which end this is.
    if (m_closing) {
        close();
        return;
    }
    m_body->show();
    update();
}

QRect FullScreenMediaViewer::originNow() const {
    const QRect place = m_origin.place ? m_origin.place() : QRect();
    // origin.place gives global coordinates, mapped here into the viewer. A missing callback or an
    // empty rectangle means there is no origin.
    return place.isEmpty() ? QRect() : QRect(mapFromGlobal(place.topLeft()), place.size());
}

bool FullScreenMediaViewer::isMoving() const {
    return m_fade && m_fade->state() == QAbstractAnimation::Running;
}

QRect FullScreenMediaViewer::fullScreenRect() const {
    // The medium fitted inside the body without cropping, as the picture view shows it.
    const QRect area = m_body->geometry();
    QSize shape;
    // The shape comes from the loaded picture first, then the bubble's pixmap at its
    // device-independent size; with neither, the whole body area is used.
    if (!m_picture.isNull())
        shape = m_picture.size();
    else if (!m_origin.look.isNull())
        shape = m_origin.look.deviceIndependentSize().toSize();
    if (shape.isEmpty() || area.isEmpty())
        return area;
    // For example, a 400×300 shape in a 1000×600 area scales to 800×600 and is centred at x = 100.
    QRect fitted(QPoint(), shape.scaled(area.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(area.center());
    return fitted;
}

QRect FullScreenMediaViewer::mediaRect() const {
    const QRect target = fullScreenRect();
    // Once the body shows, or when there is no origin, nothing is interpolated.
    if (m_from.isEmpty() || !m_body->isHidden())
        return target;
    return lerp(m_from, target, m_backdrop);
}

void FullScreenMediaViewer::paintMoving(QPainter &painter) const {
    const QRect box = mediaRect();
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The corners go from the bubble's radius of 16 at the start to square at full size.
    const double radius = kBubbleRadius * (1.0 - m_backdrop);
    clip.addRoundedRect(QRectF(box), radius, radius);
    painter.setClipPath(clip);
    const auto cover = [&box](const QSizeF &source) { // the middle of the source that fills the box
        // Crops the source like a cover fit. For a 400×300 source in a 200×200 box, the scale is
        // max(0.5, 0.667) = 0.667, so a 300×300 part at (50, 0) fills the box.
        const double scale = qMax(box.width() / source.width(), box.height() / source.height());
        const QSizeF part(box.width() / scale, box.height() / scale);
        return QRectF(QPointF((source.width() - part.width()) / 2, (source.height() - part.height()) / 2),
                      part);
    };
    if (!m_picture.isNull()) {
        painter.drawImage(QRectF(box), m_picture, cover(QSizeF(m_picture.size())));
    } else if (!m_origin.look.isNull()) {
        painter.drawPixmap(QRectF(box), m_origin.look, cover(QSizeF(m_origin.look.size())));
    } else {
        // With neither image, a black box still makes the move.
        painter.fillRect(box, Qt::black);
    }
    painter.restore();
}

void FullScreenMediaViewer::fitHost() {
    if (m_host)
        setGeometry(m_host->rect());
}

bool FullScreenMediaViewer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        fitHost();
    return QWidget::eventFilter(watched, event);
}

void FullScreenMediaViewer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor backdrop(Qt::black);
    // The backdrop reaches 0.92 opacity at most, so the chat stays faintly visible behind it.
    backdrop.setAlphaF(0.92 * m_backdrop);
    painter.fillRect(rect(), backdrop);
    if (m_body->isHidden() && !m_from.isEmpty())
        paintMoving(painter);
}

void FullScreenMediaViewer::mousePressEvent(QMouseEvent *event) {
    // Any press that reaches the viewer itself closes it.
    Q_UNUSED(event);
    closeViewer(); // a press on the backdrop
}

void FullScreenMediaViewer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        closeViewer();
        return;
    }
    // Space toggles playback only once a player exists; otherwise the key goes to the base class.
    if (m_player && event->key() == Qt::Key_Space) {
        m_player->isPlaying() ? m_player->pause() : m_player->play();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- picture ----------------------------------------------------------------------------------------

QWidget *FullScreenMediaViewer::buildImageViewer() {
    auto *body = new QWidget(this);
    m_imageStack = new QStackedLayout(body);
    // One pane shows at a time: the ring while loading, then either the view or the broken-image
    // icon.
    m_imageStack->setStackingMode(QStackedLayout::StackOne);

    auto *ringPane = new QWidget(body);
    auto *ringLayout = new QVBoxLayout(ringPane);
    m_imageRing = new ProgressRing(ringPane);
    m_imageRing->setObjectName(QStringLiteral("viewerImageProgress"));
    m_imageRing->setFixedSize(48, 48);
    ringLayout->addWidget(m_imageRing, 0, Qt::AlignCenter);
    m_imageStack->addWidget(ringPane);

    m_imageView = new MediaImageView(body);
    m_imageView->setObjectName(QStringLiteral("viewerImage"));
    connect(m_imageView, &MediaImageView::backgroundPressed, this, &FullScreenMediaViewer::closeViewer);
    m_imageStack->addWidget(m_imageView);

    m_broken = centredIcon(QStringLiteral("broken_image"), 60, body);
    m_broken->setObjectName(QStringLiteral("viewerBrokenImage"));
    m_broken->setAccessibleName(t().core.error);
    m_imageStack->addWidget(m_broken);
    m_imageStack->setCurrentWidget(ringPane);
    return body;
}

QCoro::Task<> FullScreenMediaViewer::loadImage() {
    QPointer<FullScreenMediaViewer> self(this);
    // Fitted whole into the window the viewer covers, in its device pixels; zoomed, it asks for more.
    const QWidget *shownOver = m_host ? m_host.data() : static_cast<QWidget *>(this);
    // The picture is requested to fit the host the viewer covers, rather than the viewer's own
    // size.
    const PictureBox box = PictureNeed::boxFor(QSizeF(shownOver->size()), PictureNeed::ratioOf(shownOver),
                                               PictureBox::Fit::inside);
    const QImage known = ImageLoader::instance().cached(m_url, box);
    // A cached copy shows at once, with no ring and no download.
    if (!known.isNull()) {
        m_imageView->setImage(known);
        m_imageView->setSource(m_url, box);
        m_imageStack->setCurrentWidget(m_imageView);
        co_return;
    }
    if (!MediaCache::isLoadable(m_url)) { // a local path of a pending upload, or no address at all
        m_imageStack->setCurrentWidget(m_broken);
        co_return;
    }
    m_isLoading = true;
    const QUrl url = m_url;
    // Progress is taken only for this URL. When the total is unknown, or got exceeds it, the ring
    // gets -1 instead of a fraction.
    connect(&MediaCache::instance(), &MediaCache::progress, this,
            [this, url](const QUrl &of, qint64 got, qint64 total) {
                if (of == url)
                    m_imageRing->setValue(total > 0 && got <= total ? double(got) / double(total) : -1);
            });
    // The cancel token is kept so that the destructor can cancel this wait.
    m_pictureWait = std::make_shared<ImageLoader::LoadCancel>();
    const QImage image = co_await ImageLoader::instance().load(url, box, m_pictureWait);
    // If the viewer was deleted during the await, the coroutine stops before touching any member.
    if (!self)
        co_return;
    m_pictureWait.reset();
    // Disconnecting with this as receiver removes the progress lambda connected above.
    disconnect(&MediaCache::instance(), &MediaCache::progress, this, nullptr);
    m_isLoading = false;
    if (image.isNull()) {
        m_imageStack->setCurrentWidget(m_broken);
        co_return;
    }
    // The full picture replaces the bubble's copy, so the closing move and fullScreenRect use it.
    m_picture = image;
    update();
    m_imageView->setImage(image);
    m_imageView->setSource(url, box);
    m_imageStack->setCurrentWidget(m_imageView);
}

// ---- video ------------------------------------------------------------------------------------------

QWidget *FullScreenMediaViewer::buildVideoPlayer() {
    auto *body = new QWidget(this);
    // The order matters: spinner at 0, error at 1, player at 2; showVideoState picks the spinner
    // by index 0.
    m_videoStack = new QStackedLayout(body);

    auto *spinnerPane = new QWidget(body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPane);
    m_spinner = new ProgressRing(spinnerPane);
    m_spinner->setObjectName(QStringLiteral("viewerVideoSpinner"));
    m_spinner->setFixedSize(48, 48);
    m_spinner->setColors(AppColors::selectionTeal, Qt::transparent);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_videoStack->addWidget(spinnerPane);

    m_errorPane = new QWidget(body);
    m_errorPane->setObjectName(QStringLiteral("viewerVideoError"));
    auto *errorLayout = new QVBoxLayout(m_errorPane);
    errorLayout->addStretch();
    errorLayout->addWidget(centredIcon(QStringLiteral("error"), 48, m_errorPane));
    errorLayout->addSpacing(16);
    m_errorLabel = new WrapLabel(QString(), m_errorPane); // the failure may name an address
    m_errorLabel->setObjectName(QStringLiteral("viewerErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setStyleSheet(QStringLiteral("color: white; font-size: 14pt; background: transparent;"));
    errorLayout->addWidget(m_errorLabel);
    errorLayout->addSpacing(16);
    m_retry = new QPushButton(t().core.retry, m_errorPane);
    m_retry->setObjectName(QStringLiteral("viewerRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton { background: ") + AppColors::selectionTeal.name() +
        QStringLiteral("; color: white; border: none; border-radius: 8px; padding: 8px 20px;"
                       " font-weight: 600; }"));
    connect(m_retry, &QPushButton::clicked, this,
            [this] { startDetached(initializeVideo(), QStringLiteral("Video start")); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    m_videoStack->addWidget(m_errorPane);

    m_playerPane = new QWidget(body);
    auto *playerLayout = new QVBoxLayout(m_playerPane);
    playerLayout->setContentsMargins(24, 8, 24, 16);
    m_playerHolder = new QWidget(m_playerPane);
    m_playerHolder->setObjectName(QStringLiteral("viewerVideo"));
    auto *holderLayout = new QStackedLayout(m_playerHolder);
    // StackAll keeps the player's error text over the video view instead of replacing it.
    holderLayout->setStackingMode(QStackedLayout::StackAll);
    m_playerError = new WrapLabel(QString(), m_playerHolder);
    m_playerError->setObjectName(QStringLiteral("viewerPlayerError"));
    m_playerError->setAlignment(Qt::AlignCenter);
    m_playerError->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_playerError->hide();
    holderLayout->addWidget(m_playerError);
    playerLayout->addWidget(m_playerHolder, 1);

    auto *controls = new QHBoxLayout;
    m_playPause = iconButton(QStringLiteral("pause"), 22, t().accessible.playPause, m_playerPane);
    m_playPause->setObjectName(QStringLiteral("viewerPlayPause"));
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_player)
            m_player->isPlaying() ? m_player->pause() : m_player->play();
    });
    m_seek = new QSlider(Qt::Horizontal, m_playerPane);
    m_seek->setObjectName(QStringLiteral("viewerSeek"));
    m_seek->setAccessibleName(t().accessible.mediaPosition);
    // sliderMoved fires only for user drags, so updatePlayControls setting the value never seeks.
    connect(m_seek, &QSlider::sliderMoved, this, [this](int value) {
        if (m_player)
            m_player->setPosition(value);
    });
    m_timeLabel = new QLabel(QStringLiteral("0:00 / 0:00"), m_playerPane);
    m_timeLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_mute = iconButton(QStringLiteral("volume"), 22, t().accessible.sound, m_playerPane);
    m_mute->setObjectName(QStringLiteral("viewerMute"));
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (m_player) {
            m_player->setMuted(!m_player->isMuted());
            updatePlayControls();
        }
    });
    controls->addWidget(m_playPause);
    controls->addWidget(m_seek, 1);
    controls->addWidget(m_timeLabel);
    controls->addWidget(m_mute);
    playerLayout->addLayout(controls);
    m_videoStack->addWidget(m_playerPane);
    return body;
}

void FullScreenMediaViewer::showVideoState() {
    if (!m_videoStack)
        return;
    // Loading wins over an error, an error wins over the player, and with none of them the spinner
    // shows.
    if (m_isLoading)
        m_videoStack->setCurrentIndex(0);
    else if (!m_errorText.isEmpty())
        m_videoStack->setCurrentWidget(m_errorPane);
    else if (m_player)
        m_videoStack->setCurrentWidget(m_playerPane);
    else
        m_videoStack->setCurrentIndex(0);
    m_errorLabel->setText(m_errorText);
    updatePlayControls();
}

void FullScreenMediaViewer::updatePlayControls() {
    if (!m_player || !m_playPause)
        return;
    m_playPause->setIcon(MediaIcons::icon(
        m_player->isPlaying() ? QStringLiteral("pause") : QStringLiteral("play"), 22, Qt::white));
    m_mute->setIcon(MediaIcons::icon(
        m_player->isMuted() ? QStringLiteral("volume_off") : QStringLiteral("volume"), 22, Qt::white));
    const qint64 duration = m_player->duration();
    // The range is in milliseconds; a negative duration counts as 0.
    m_seek->setRange(0, int(qMax<qint64>(0, duration)));
    // While the user drags the handle, position updates do not move it.
    if (!m_seek->isSliderDown())
        m_seek->setValue(int(m_player->position()));
    m_timeLabel->setText(clockText(m_player->position()) + QStringLiteral(" / ") + clockText(duration));
}

QCoro::Task<> FullScreenMediaViewer::initializeVideo() {
    QPointer<FullScreenMediaViewer> self(this);
    // Each start takes a new attempt number; a later start or a close raises m_attempt, so this
    // run stops at its next check.
    const quint64 attempt = ++m_attempt;
    m_isLoading = true;
    m_errorText.clear();
    // The previous player is released before a new one is made.
    m_player.reset();
    m_playerError->hide();
    showVideoState();

    QString failure;
    const QString path = co_await MediaCache::instance().file(m_url, MediaCache::Kind::video);
    // This check follows every await: the viewer may be gone, or a newer attempt may own the
    // state.
    if (!self || attempt != m_attempt)
        co_return; // closed meanwhile: nothing is made, nothing plays
    if (path.isEmpty()) {
        failure = MediaCache::isLoadable(m_url) ? QStringLiteral("the file could not be downloaded")
                                                : QStringLiteral("the address cannot be fetched");
    } else {
        m_player = VideoPlayer::create(m_playerHolder);
        VideoPlayer *player = m_player.get();
        // The view goes in at index 0, under the error label in the StackAll holder.
        static_cast<QStackedLayout *>(m_playerHolder->layout())->insertWidget(0, player->view());
        auto answer = std::make_shared<std::optional<QString>>(); // empty text: ready
        auto waiters = std::make_shared<CoWaitList>();
        // settle keeps only the first answer and wakes the waiters; later signals are ignored. The
        // shared pointers keep the answer and the wait list alive for the lambdas.
        auto settle = [answer, waiters](const QString &text) {
            if (answer->has_value())
                return;
            *answer = text;
            waiters->wakeAll();
        };
        connect(player, &VideoPlayer::ready, player, [settle] { settle(QString()); });
        connect(player, &VideoPlayer::failed, player, [settle](const QString &text) {
            settle(text.isEmpty() ? QStringLiteral("the video cannot be played") : text);
        });
        // This connection has no context object, so it fires whenever the player is destroyed. If
        // that happens before the player answers, for example when a close or a retry resets it,
        // the wait still ends.
        connect(player, &QObject::destroyed, [settle] { settle(QStringLiteral("closed")); });
        player->open(path);
        co_await waiters->wait();
        // A player that was replaced or released during the wait is dropped without touching the
        // viewer.
        if (!self || attempt != m_attempt || m_player.get() != player)
            co_return;
        if (!answer->value().isEmpty()) {
            failure = answer->value();
        } else {
            // Failures after ready show over the video instead of switching to the error pane.
            connect(player, &VideoPlayer::failed, this, [this](const QString &text) {
                m_playerError->setText(text);
                m_playerError->show();
                m_playerError->raise();
            });
            connect(player, &VideoPlayer::playingChanged, this, &FullScreenMediaViewer::updatePlayControls);
            connect(player, &VideoPlayer::positionChanged, this, &FullScreenMediaViewer::updatePlayControls);
            connect(player, &VideoPlayer::durationChanged, this, &FullScreenMediaViewer::updatePlayControls);
            player->setLooping(true);
            player->play();
        }
    }
    if (!failure.isEmpty()) {
        // The failure text is appended to the translated prefix. Releasing the player makes
        // showVideoState choose the error pane.
        m_errorText = t().core.videoLoadError + failure;
        m_player.reset();
    }
    m_isLoading = false;
    showVideoState();
}

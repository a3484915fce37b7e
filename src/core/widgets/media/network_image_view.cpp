#include "core/widgets/media/network_image_view.h"

#include "core/services/image_loader.h"
#include "core/utils/detached.h"
#include "core/widgets/lists/in_sight.h"

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtMath>

namespace {

// A small mountain-and-sun picture, crossed out for the failed look.
void paintPictureGlyph(QPainter &p, const QRectF &frame, bool broken) {
    const qreal side = qMin(frame.width(), frame.height()) * 0.36;
    if (side < 6)
        return;
    const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    QPen pen(QColor(255, 255, 255, broken ? 110 : 70), qMax<qreal>(1.2, side / 14));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, side / 8, side / 8);
    QPainterPath hills;
    hills.moveTo(box.left() + side * 0.12, box.bottom() - side * 0.18);
    hills.lineTo(box.left() + side * 0.4, box.top() + side * 0.48);
    hills.lineTo(box.left() + side * 0.6, box.top() + side * 0.68);
    hills.lineTo(box.left() + side * 0.72, box.top() + side * 0.56);
    hills.lineTo(box.right() - side * 0.12, box.bottom() - side * 0.18);
    p.drawPath(hills);
    p.drawEllipse(QPointF(box.left() + side * 0.7, box.top() + side * 0.28), side * 0.08, side * 0.08);
    if (broken) {
        p.setPen(QPen(QColor(0xE5, 0x73, 0x73), pen.widthF()));
        p.drawLine(box.bottomLeft(), box.topRight());
    }
}

} // namespace

// The loads of the views that wait for sight: a few run at once, the others wait in the order they came
// into sight, so scrolling fast through a long list queues no download for the cards it only passed.
struct SightTurns {
    static constexpr int kRunning = 6;
    QList<QPointer<NetworkImageView>> waiting;
    int running = 0;

    static SightTurns &instance() {
        static SightTurns turns;
        return turns;
    }
    void next() {
        while (running < kRunning && !waiting.isEmpty()) {
            QPointer<NetworkImageView> view = waiting.takeFirst();
            if (view && view->m_request == NetworkImageView::Request::waiting)
                view->startRequest();
        }
    }
};

NetworkImageView::NetworkImageView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

NetworkImageView::~NetworkImageView() {
    dropRequest();
    m_image = QImage();
    ImageLoader::viewGone();
}

PictureBox NetworkImageView::neededBox() const {
    if (!m_box.isValid() && !isVisible())
        return PictureBox();
    // Shown, the view's own size; before that, the size its page gave for it.
    const QSize drawn = isVisible() && !size().isEmpty() ? size() : m_box;
    return PictureNeed::boxFor(QSizeF(drawn), PictureNeed::ratioOf(this),
                               m_fit == Fit::cover ? PictureBox::Fit::cover : PictureBox::Fit::inside);
}

PictureBox NetworkImageView::pictureBox() const {
    if (m_heldBox.size.isValid())
        return m_heldBox;
    if (m_askBox.size.isValid())
        return m_askBox;
    return neededBox();
}

void NetworkImageView::setInView(bool inView) {
    m_waitsForSight = true;
    if (inView == m_inView)
        return;
    m_inView = inView;
    if (!inView)
        dropRequest();
    else if (m_state == State::loading && m_request == Request::none)
        request();
    else if (m_state == State::loaded && !m_url.isEmpty())
        reconsiderSoon(); // it may have grown while out of sight
}

void NetworkImageView::request() {
    const PictureBox box = neededBox();
    // A picture that arrived for another view meanwhile needs no request.
    const QImage cached = ImageLoader::instance().cached(m_url, box);
    if (!cached.isNull()) {
        m_need.asking(box);
        arrived(cached, box);
        return;
    }
    m_askBox = box;
    SightTurns &turns = SightTurns::instance();
    m_request = Request::waiting;
    turns.waiting.append(this);
    turns.next();
}

void NetworkImageView::startRequest() {
    SightTurns &turns = SightTurns::instance();
    ++turns.running;
    m_request = Request::running;
    m_cancel = std::make_shared<ImageLoader::LoadCancel>();
    m_need.asking(m_askBox);
    auto task = [](QPointer<NetworkImageView> self, QUrl url, PictureBox box, quint64 generation,
                   std::shared_ptr<ImageLoader::LoadCancel> cancel) -> QCoro::Task<> {
        const QImage image = co_await ImageLoader::instance().load(url, box, cancel);
        SightTurns &turns = SightTurns::instance();
        --turns.running;
        if (self && self->m_generation == generation) {
            self->m_request = Request::none;
            self->m_cancel.reset();
            self->arrived(image, box);
        }
        turns.next();
    };
    startDetached(task(QPointer<NetworkImageView>(this), m_url, m_askBox, m_generation, m_cancel),
                  QStringLiteral("image load"));
}

// The running request is no longer waited for: the loader aborts it (on its next turn) when no other
// caller waits for the picture, and the turn it holds comes free once it has ended. A list scrolled fast
// thus starts no request for the cards it only passed, and a card that hung gives its turn back.
void NetworkImageView::letRunningGo() {
    if (std::shared_ptr<ImageLoader::LoadCancel> cancel = std::exchange(m_cancel, nullptr))
        cancel->cancel();
}

void NetworkImageView::dropRequest() {
    if (m_request == Request::waiting)
        SightTurns::instance().waiting.removeAll(this);
    else if (m_request == Request::running)
        ++m_generation; // what it brings is not waited for
    letRunningGo();
    m_request = Request::none;
    m_askBox = PictureBox();
}

void NetworkImageView::load(const PictureBox &box) {
    m_askBox = box;
    m_need.asking(box);
    m_cancel = std::make_shared<ImageLoader::LoadCancel>();
    const bool local = m_url.isLocalFile();
    auto task = [](QPointer<NetworkImageView> self, QUrl url, bool local, PictureBox box, quint64 generation,
                   std::shared_ptr<ImageLoader::LoadCancel> cancel) -> QCoro::Task<> {
        ImageLoader &loader = ImageLoader::instance();
        // Named first: GCC 12 destroys the result of a conditional co_await twice.
        QCoro::Task<QImage> loading = local ? loader.loadFile(url.toLocalFile(), box) : loader.load(url, box, cancel);
        const QImage image = co_await std::move(loading);
        if (!self || self->m_generation != generation)
            co_return;
        self->m_cancel.reset();
        self->arrived(image, box);
    };
    startDetached(task(QPointer<NetworkImageView>(this), m_url, local, box, m_generation, m_cancel),
                  local ? QStringLiteral("picked picture load") : QStringLiteral("image load"));
}

void NetworkImageView::arrived(const QImage &image, const PictureBox &box) {
    m_need.received(image, box);
    m_askBox = PictureBox();
    if (image.isNull()) {
        // A larger copy that could not be had: the one held stays.
        setState(m_image.isNull() ? State::failed : State::loaded);
        return;
    }
    m_image = image;
    m_heldBox = box;
    setState(State::loaded);
}

void NetworkImageView::reconsiderSoon() {
    // Once the layout pass that resized the view is over, and once for all its steps.
    if (m_reconsidering)
        return;
    m_reconsidering = true;
    QMetaObject::invokeMethod(this, [this] {
        m_reconsidering = false;
        reconsider();
    }, Qt::QueuedConnection);
}

void NetworkImageView::reconsider() {
    if (m_url.isEmpty() || m_state == State::failed || m_state == State::empty)
        return;
    const PictureBox box = neededBox();
    if (!m_need.needs(box))
        return;
    // A request for a box the view has outgrown is let go only once the new one waits for the address,
    // so the download both need goes on.
    std::shared_ptr<ImageLoader::LoadCancel> outgrown = std::exchange(m_cancel, nullptr);
    if (m_request == Request::waiting)
        SightTurns::instance().waiting.removeAll(this);
    m_request = Request::none;
    m_askBox = PictureBox();
    ++m_generation; // what an outgrown request brings is not waited for
    if (m_waitsForSight) {
        if (m_inView)
            request();
    } else if (const QImage cached = ImageLoader::instance().cached(m_url, box); !cached.isNull()) {
        m_need.asking(box);
        arrived(cached, box);
    } else {
        load(box);
    }
    if (outgrown)
        outgrown->cancel();
}

void NetworkImageView::setUrl(const QUrl &url, QSize box) {
    dropRequest();
    m_url = url;
    m_box = box;
    m_image = QImage();
    m_heldBox = m_askBox = PictureBox();
    m_need.reset();
    ++m_generation;
    if (!ImageLoader::isLoadable(url)) {
        setState(url.isEmpty() ? State::empty : State::failed);
        return;
    }
    const PictureBox needed = neededBox();
    const QImage cached = ImageLoader::instance().cached(url, needed);
    if (!cached.isNull()) {
        m_need.asking(needed);
        arrived(cached, needed);
        return;
    }
    setState(State::loading);
    if (m_waitsForSight || InSight::watch(this, [this](bool inSight) { setInView(inSight); })) {
        m_waitsForSight = true;
        if (m_inView)
            request();
        return;
    }
    load(needed);
}

void NetworkImageView::setLocalFile(const QString &path, QSize box) {
    dropRequest();
    m_url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    m_box = box;
    m_image = QImage();
    m_heldBox = m_askBox = PictureBox();
    m_need.reset();
    ++m_generation;
    if (path.isEmpty()) {
        setState(State::failed);
        return;
    }
    setState(State::loading);
    load(neededBox());
}

void NetworkImageView::setImage(const QImage &image) {
    dropRequest();
    ++m_generation;
    m_url = QUrl();
    m_need.reset();
    m_heldBox = m_askBox = PictureBox();
    m_image = image;
    setState(image.isNull() ? State::failed : State::loaded);
}

void NetworkImageView::setFit(Fit fit) {
    m_fit = fit;
    update();
    reconsiderSoon();
}

void NetworkImageView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    reconsiderSoon();
}

void NetworkImageView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    reconsiderSoon();
}

bool NetworkImageView::event(QEvent *event) {
    // The window moved to another screen: its ratio of device pixels may differ.
    if (event->type() == QEvent::ScreenChangeInternal)
        reconsiderSoon();
    return QWidget::event(event);
}

void NetworkImageView::setCornerRadius(int radius) {
    m_radius = radius;
    update();
}

void NetworkImageView::setPlaceholderColor(const QColor &color) {
    m_placeholder = color;
    update();
}

void NetworkImageView::setState(State state) {
    const bool changed = m_state != state;
    m_state = state;
    update();
    if (changed)
        emit stateChanged(state);
}

void NetworkImageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The ratio a screen draws with can change without the window moving (the screen's scale was set).
    const qreal ratio = p.device()->devicePixelRatioF();
    if (ratio != m_paintedRatio) {
        m_paintedRatio = ratio;
        reconsiderSoon();
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_state != State::loaded || m_image.isNull()) {
        p.fillRect(frame, m_placeholder);
        if (m_state != State::empty)
            paintPictureGlyph(p, frame, m_state == State::failed);
        return;
    }
    const QSizeF imageSize = m_image.size();
    QSizeF drawn = imageSize.scaled(frame.size(), m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding
                                                                      : Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - drawn.width() / 2, frame.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    if (m_fit == Fit::contain)
        p.fillRect(frame, m_placeholder);
    p.drawImage(target, m_image);
}

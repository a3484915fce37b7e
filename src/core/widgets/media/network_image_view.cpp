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

PictureBox NetworkImageView::pictureBox() const {
    if (!m_box.isValid())
        return PictureBox();
    const qreal scale = qMax<qreal>(2, devicePixelRatioF());
    return PictureBox{QSize(qCeil(m_box.width() * scale), qCeil(m_box.height() * scale)),
                      m_fit == Fit::cover ? PictureBox::Fit::cover : PictureBox::Fit::inside};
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
}

void NetworkImageView::request() {
    // A picture that arrived for another view meanwhile needs no request.
    const QImage cached = ImageLoader::instance().cached(m_url, pictureBox());
    if (!cached.isNull()) {
        m_image = cached;
        setState(State::loaded);
        return;
    }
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
    auto task = [](QPointer<NetworkImageView> self, QUrl url, PictureBox box, quint64 generation,
                   std::shared_ptr<ImageLoader::LoadCancel> cancel) -> QCoro::Task<> {
        const QImage image = co_await ImageLoader::instance().load(url, box, cancel);
        SightTurns &turns = SightTurns::instance();
        --turns.running;
        if (self && self->m_generation == generation) {
            self->m_request = Request::none;
            self->m_cancel.reset();
            self->m_image = image;
            self->setState(image.isNull() ? State::failed : State::loaded);
        }
        turns.next();
    };
    startDetached(task(QPointer<NetworkImageView>(this), m_url, pictureBox(), m_generation, m_cancel),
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
}

void NetworkImageView::setUrl(const QUrl &url, QSize box) {
    dropRequest();
    m_url = url;
    m_box = box;
    m_image = QImage();
    const quint64 generation = ++m_generation;
    if (!ImageLoader::isLoadable(url)) {
        setState(url.isEmpty() ? State::empty : State::failed);
        return;
    }
    const QImage cached = ImageLoader::instance().cached(url, pictureBox());
    if (!cached.isNull()) {
        m_image = cached;
        setState(State::loaded);
        return;
    }
    setState(State::loading);
    if (m_waitsForSight || InSight::watch(this, [this](bool inSight) { setInView(inSight); })) {
        m_waitsForSight = true;
        if (m_inView)
            request();
        return;
    }
    m_cancel = std::make_shared<ImageLoader::LoadCancel>();
    QPointer<NetworkImageView> self(this);
    auto task = [](QPointer<NetworkImageView> self, QUrl url, PictureBox box, quint64 generation,
                   std::shared_ptr<ImageLoader::LoadCancel> cancel) -> QCoro::Task<> {
        const QImage image = co_await ImageLoader::instance().load(url, box, cancel);
        if (!self || self->m_generation != generation)
            co_return;
        self->m_cancel.reset();
        self->m_image = image;
        self->setState(image.isNull() ? State::failed : State::loaded);
    };
    startDetached(task(self, url, pictureBox(), generation, m_cancel), QStringLiteral("image load"));
}

void NetworkImageView::setLocalFile(const QString &path, QSize box) {
    dropRequest();
    m_url = QUrl::fromLocalFile(path);
    m_box = box;
    m_image = QImage();
    const quint64 generation = ++m_generation;
    if (path.isEmpty()) {
        setState(State::failed);
        return;
    }
    setState(State::loading);
    QPointer<NetworkImageView> self(this);
    auto task = [](QPointer<NetworkImageView> self, QString path, PictureBox box,
                   quint64 generation) -> QCoro::Task<> {
        const QImage image = co_await ImageLoader::instance().loadFile(path, box);
        if (!self || self->m_generation != generation)
            co_return;
        self->m_image = image;
        self->setState(image.isNull() ? State::failed : State::loaded);
    };
    startDetached(task(self, path, pictureBox(), generation), QStringLiteral("picked picture load"));
}

void NetworkImageView::setImage(const QImage &image) {
    dropRequest();
    ++m_generation;
    m_url = QUrl();
    m_image = image;
    setState(image.isNull() ? State::failed : State::loaded);
}

void NetworkImageView::setFit(Fit fit) {
    m_fit = fit;
    update();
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

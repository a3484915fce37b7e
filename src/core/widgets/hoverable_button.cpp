#include "core/widgets/hoverable_button.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>
#include <vector>

namespace {
// One box blur pass of radius r over each row (or, with a stride, each column) of an 8-bit alpha image.
void boxBlurLine(uchar *line, int count, int step, int r, std::vector<int> &scratch) {
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * step];
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < count) ? scratch[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
        line[i * step] = uchar(sum / window);
        const int out = i - r, in = i + r + 1;
        sum -= (out >= 0 && out < count) ? scratch[size_t(out)] : 0;
        sum += (in < count) ? scratch[size_t(in)] : 0;
    }
}

// Three box passes in each direction come close to a Gaussian blur whose deviation is about r.
void blurAlpha(QImage &alpha, int r) {
    if (r <= 0)
        return;
    std::vector<int> scratch;
    const int w = alpha.width(), h = alpha.height();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlurLine(alpha.scanLine(y), w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            boxBlurLine(alpha.bits() + x, h, int(alpha.bytesPerLine()), r, scratch);
    }
}

// The deviation of a shadow of the given blur radius, as design tools define it.
qreal sigmaFor(qreal blurRadius) {
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}
} // namespace

HoverZoomEffect::HoverZoomEffect(qreal maxZoom, QObject *parent)
    : QGraphicsEffect(parent)
    , m_maxZoom(std::max<qreal>(1.0, maxZoom)) {}

void HoverZoomEffect::setZoom(qreal zoom) {
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    update();
}

void HoverZoomEffect::setShadow(const std::optional<Shadow> &shadow) {
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    m_shadowCache = QImage();
    updateBoundingRect();
    update();
}

QRectF HoverZoomEffect::boundingRectFor(const QRectF &rect) const {
    // Room for the overshoot of the zoom curve, and for the shadow's spread and offset.
    const qreal zoom = 1.0 + (m_maxZoom - 1.0) * 1.2;
    QRectF area = rect;
    if (m_shadow) {
        const qreal spread = 3 * sigmaFor(m_shadow->blurRadius) + 1;
        area = area.united(rect.translated(m_shadow->offset).adjusted(-spread, -spread, spread, spread));
    }
    const QPointF c = rect.center();
    return QRectF(c + (area.topLeft() - c) * zoom, c + (area.bottomRight() - c) * zoom).toAlignedRect();
}

QImage HoverZoomEffect::renderShadow(const QSizeF &size, qreal cornerRadius, qreal blurRadius,
                                     const QColor &color, qreal dpr, int *pad) {
    const qreal sigma = sigmaFor(blurRadius);
    const int r = qRound(sigma * dpr);
    const int p = int(std::ceil(3 * sigma)) + 1;
    if (pad)
        *pad = p;
    const QSize full = (size + QSizeF(2 * p, 2 * p)).toSize();
    QImage alpha(full * dpr, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(p, p), size), cornerRadius, cornerRadius);
    }
    blurAlpha(alpha, r);
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    shadow.setAlphaChannel(alpha);
    shadow.setDevicePixelRatio(dpr);
    return shadow;
}

const QImage &HoverZoomEffect::shadowImage(const QSize &size, qreal dpr) {
    if (!m_shadowCache.isNull() && m_shadowCacheSize == size &&
        qFuzzyCompare(m_shadowCache.devicePixelRatio(), dpr))
        return m_shadowCache;
    m_shadowCache = renderShadow(QSizeF(size), m_shadow->cornerRadius, m_shadow->blurRadius, m_shadow->color,
                                 dpr, &m_shadowPad);
    m_shadowCacheSize = size;
    return m_shadowCache;
}

void HoverZoomEffect::draw(QPainter *painter) {
    if (qFuzzyCompare(m_zoom, 1.0) && !m_shadow) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = source.center();
    painter->translate(c);
    painter->scale(m_zoom, m_zoom);
    painter->translate(-c);
    if (m_shadow && m_shadow->color.alpha() > 0) {
        const QImage &shadow = shadowImage(source.size().toSize(), pixmap.devicePixelRatio());
        painter->drawImage(source.topLeft() + m_shadow->offset - QPointF(m_shadowPad, m_shadowPad), shadow);
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

HoverableButton::HoverableButton(QWidget *child, std::function<void()> onTap, int durationMs, qreal scale,
                                 QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_durationMs(durationMs)
    , m_scale(scale)
    , m_effect(new HoverZoomEffect(scale, this))
    , m_animation(new QVariantAnimation(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCursor(Qt::PointingHandCursor);
    setGraphicsEffect(m_effect);
    m_animation->setDuration(m_durationMs);
    // An ease-out that overshoots slightly before settling.
    m_animation->setEasingCurve(QEasingCurve::OutBack);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_effect->setZoom(value.toReal()); });
    if (child)
        setChild(child);
}

void HoverableButton::setChild(QWidget *child) {
    if (m_child == child)
        return;
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

qreal HoverableButton::currentZoom() const {
    return m_effect->zoom();
}

void HoverableButton::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    m_animation->setStartValue(m_effect->zoom());
    m_animation->setEndValue(hovered ? m_scale : 1.0);
    m_animation->start();
}

void HoverableButton::enterEvent(QEnterEvent *event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void HoverableButton::leaveEvent(QEvent *event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void HoverableButton::hideEvent(QHideEvent *event) {
    // A hidden wrapper gets no leave event: come back at rest.
    m_animation->stop();
    m_hovered = false;
    m_pressed = false;
    m_effect->setZoom(1.0);
    QWidget::hideEvent(event);
}

void HoverableButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HoverableButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            const std::function<void()> action = m_onTap; // the action may replace or delete us
            action();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

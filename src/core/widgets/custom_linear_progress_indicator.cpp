/*
 * Paints a rounded grey track, a soft glow and a blue gradient fill whose width is the displayed
 * fraction times the track width. setProgress records the target and restarts an eased one-second
 * animation, and each animation step writes m_displayed, so paintEvent always draws the trailing
 * value rather than the target. The widget takes no mouse events and no focus. Its fixed height
 * leaves room for the glow above the track and for the free space below it.
 */
#include "core/widgets/custom_linear_progress_indicator.h"

#include "core/widgets/looks/soft_shadow.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// The usual "ease" curve of the web: cubic-bezier(0.25, 0.1, 0.25, 1).
QEasingCurve easeCurve() {
    // The segment runs from the implicit start (0,0) through the two control points to (1,1);
    // ending at (1,1) makes the animation land exactly on its end value.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

const QColor kTrack(0x9E, 0x9E, 0x9E, 26); // grey at 10 %
const QColor kFillStart(0x81, 0xD4, 0xFA); // light blue
const QColor kFillEnd(0x1E, 0x88, 0xE5);   // blue
const QColor kGlow(0x4F, 0xC3, 0xF7, 150); // light-blue glow
constexpr int kGlowSpread = 5;
constexpr int kGlowBlur = 12;
} // namespace

// m_displayed starts equal to the given progress, so a new indicator paints its first value at
// once instead of animating up to it.
CustomLinearProgressIndicator::CustomLinearProgressIndicator(double progress, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_displayed(progress)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("progressIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kTrackWidth, kGlowAbove + kTrackHeight + kSpaceBelow);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(easeCurve());
    // Each step stores the interpolated fraction and schedules a repaint; m_progress is never
    // touched here, so progress() already reports the target while the fill is still moving.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_displayed = value.toDouble();
        update();
    });
}

bool CustomLinearProgressIndicator::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void CustomLinearProgressIndicator::setProgress(double progress) {
    // The comparison is exact: repeating the same value leaves a running animation alone, while
    // any other value restarts it.
    if (progress == m_progress)
        return;
    m_progress = progress;
    // A new value restarts the animation from wherever the fill is now.
    m_animation->stop();
    // Starting from m_displayed rather than the old target avoids a jump. For example, with 0.3
    // shown on the way from 0 to 0.6, a new 0.8 animates from 0.3 to 0.8.
    m_animation->setStartValue(m_displayed);
    m_animation->setEndValue(progress);
    m_animation->start();
}

void CustomLinearProgressIndicator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = kTrackHeight / 2.0;
    const QRectF track(0, kGlowAbove, kTrackWidth, kTrackHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, kTrack);

    // For example, 0.5 × 450 gives a 225-pixel fill; a zero or negative fraction leaves only the
    // track.
    const qreal width = m_displayed * kTrackWidth;
    if (width <= 0)
        return;
    const QRectF fill(0, kGlowAbove, width, kTrackHeight);

    QPainterPath glowShape;
    // The glow shape is the fill grown by 5 on every side, with its radius grown by the same
    // amount so the corners stay concentric. It is blurred across the whole widget, which is why
    // the widget reserves kGlowAbove above the track.
    glowShape.addRoundedRect(fill.adjusted(-kGlowSpread, -kGlowSpread, kGlowSpread, kGlowSpread),
                             radius + kGlowSpread, radius + kGlowSpread);
    SoftShadow::draw(p, QPointF(0, 0),
                     SoftShadow::render(size(), glowShape, kGlow, kGlowBlur, devicePixelRatioF()));

    // The gradient spans the fill, not the track, so even a short fill runs the full range from
    // light to dark blue.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, kFillStart);
    gradient.setColorAt(1, kFillEnd);
    QPainterPath fillPath;
    fillPath.addRoundedRect(fill, radius, radius);
    p.fillPath(fillPath, gradient);
}

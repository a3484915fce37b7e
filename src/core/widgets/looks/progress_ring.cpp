/*
 * Paints a track circle with an arc over it, either a fraction drawn clockwise from 12 o'clock or,
 * for a negative value, a quarter arc that turns. A 16 ms timer advances the turning phase; it
 * runs only while the ring is visible and the value is negative. The static paint routine carries
 * all drawing, so other widgets can draw the same ring with their own phase.
 */
#include "core/widgets/looks/progress_ring.h"

#include "core/utils/app_colors.h"

#include <QPainter>
#include <QPainterPath>

ProgressRing::ProgressRing(QWidget *parent)
    : QWidget(parent)
    , m_arc(AppColors::selectionTeal)
    , m_track(AppColors::whiteAt(0.25)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setInterval(16);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // Each tick adds 0.012, so one turn takes about 83 ticks, roughly 1.3 s; fmod keeps the
        // phase in [0, 1).
        m_phase = std::fmod(m_phase + 0.012, 1.0);
        update();
    });
}

void ProgressRing::setValue(double fraction) {
    // Every negative value becomes -1; others are clamped, so 1.4 shows as a full ring.
    m_value = fraction < 0 ? -1 : qBound(0.0, fraction, 1.0);
    // Only a visible ring starts the timer; a hidden one is started later by showEvent, and a
    // known fraction stops it.
    if (m_value < 0 && isVisible())
        m_turn.start();
    else
        m_turn.stop();
    update();
}

void ProgressRing::setColors(const QColor &arc, const QColor &track) {
    m_arc = arc;
    m_track = track;
    update();
}

void ProgressRing::paint(QPainter &painter, const QRectF &rect, double fraction, double phase,
                         const QColor &arc, const QColor &track, qreal width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen width keeps the stroke inside `rect`.
    const QRectF ring = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    painter.setPen(QPen(arc, width, Qt::SolidLine, Qt::RoundCap));
    // Unknown: a quarter arc whose start moves clockwise with the phase, e.g. phase 0.25 starts it
    // at 3 o'clock. Known: 0.5 draws a half from 12 o'clock; 0 draws only the track.
    if (fraction < 0)
        painter.drawArc(ring, int((90 - phase * 360) * 16), -90 * 16);
    else if (fraction > 0)
        painter.drawArc(ring, 90 * 16, int(-fraction * 360 * 16));
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The largest centred square keeps the ring circular in a widget that is not square.
    const int side = qMin(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    paint(painter, square, m_value, m_phase, m_arc, m_track);
}

void ProgressRing::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_value < 0)
        m_turn.start();
}

void ProgressRing::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

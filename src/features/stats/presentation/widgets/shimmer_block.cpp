/*
 * Paints a rounded block filled with a horizontal gradient whose bright centre moves with a
 * looping phase from 0 to 1. The animation runs only while the widget is shown, and each step
 * stores the phase and repaints.
 */
#include "features/stats/presentation/widgets/shimmer_block.h"

#include "core/utils/app_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

ShimmerBlock::ShimmerBlock(QSize size, int cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
    , m_sweep(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("shimmerBlock"));
    if (size.width() > 0)
        setFixedSize(size);
    else if (size.height() > 0)
        setFixedHeight(size.height());
    // Clicks fall through to whatever lies under the placeholder.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(1400);
    // A loop count of -1 repeats without end, one pass every 1400 ms.
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void ShimmerBlock::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_sweep->start();
}

void ShimmerBlock::hideEvent(QHideEvent *event) {
    m_sweep->stop();
    QWidget::hideEvent(event);
}

void ShimmerBlock::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal w = box.width();
    // The centre travels from half a width left of the block to one and a half widths, so the band
    // enters and leaves entirely off the shape: with w = 200, phase 0 puts it at -100 (band -180
    // to -20) and phase 1 at 300 (band 220 to 380).
    const qreal centre = -w * 0.5 + m_phase * w * 2.0;
    QLinearGradient band(centre - w * 0.4, 0, centre + w * 0.4, 0);
    band.setColorAt(0, AppColors::whiteAt(0.06));
    band.setColorAt(0.5, AppColors::whiteAt(0.16));
    band.setColorAt(1, AppColors::whiteAt(0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(box, m_radius, m_radius);
}

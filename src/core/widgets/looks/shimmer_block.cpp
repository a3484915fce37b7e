/*
 * Paints a rounded placeholder whose fill follows a looping phase from 0 up to 1 and back over 1.5
 * s, blended between the glass colour and faint white. The animation runs only while the block is
 * shown. A rim colour with any opacity switches the paint to an outlined shape.
 */
#include "core/widgets/looks/shimmer_block.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"

#include <QPainter>
#include <QVariantAnimation>

ShimmerBlock::ShimmerBlock(int width, int height, int radius, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_radius(radius) {
    setObjectName(QStringLiteral("shimmerBlock"));
    // A negative size expands along that axis; the height step reads the horizontal policy just
    // set, so both can expand at once.
    if (width >= 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    if (height >= 0)
        setFixedHeight(height);
    else
        setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    m_animation->setStartValue(0.0);
    // The key value at the midpoint makes the phase 0 at start, 1 at 0.75 s and 0 again at 1.5 s.
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(1500);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void ShimmerBlock::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void ShimmerBlock::hideEvent(QHideEvent *event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void ShimmerBlock::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(mixColors(AppColors::glassBackground, AppColors::whiteAt(0.1), m_phase));
    // With a rim, the half-pixel inset centres the 1-pixel pen on whole pixels so the line stays
    // sharp and inside; without one, the fill takes the whole rectangle and no pen.
    if (m_rim.alpha() > 0) {
        p.setPen(QPen(m_rim, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    } else {
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
}

#include "features/stats/presentation/widgets/hover_glass_button.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"

#include <QPainter>
#include <QVariantAnimation>

HoverGlassButton::HoverGlassButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void HoverGlassButton::paintGlassBox(QPainter &p, const QRectF &box, const GlassLook &look) const {
    p.setBrush(mixColors(look.fill, look.hoverFill, m_progress));
    p.setPen(QPen(mixColors(look.rim, look.hoverRim, m_progress), 1));
    p.drawRoundedRect(box, look.radius, look.radius);
    if (hasFocus()) {
        p.setPen(QPen(AppColors::selectionTeal, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, look.radius, look.radius);
    }
}

void HoverGlassButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void HoverGlassButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void HoverGlassButton::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

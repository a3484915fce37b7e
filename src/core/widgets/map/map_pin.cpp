/*
 * Paints the map's location pin as one closed path: two cubic curves rise from the tip to either
 * side of a circle, and an arc over the top joins them. The path is filled in the given colour
 * with a darker outline, and a white dot is drawn at the circle's centre, with the painter's state
 * saved and restored around it.
 */
#include "core/widgets/map/map_pin.h"

#include "core/utils/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace MapPin {

void paint(QPainter &painter, const QPointF &tip, qreal size, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A circle of radius r whose centre sits 0.62 × size above the tip, drawn down to the tip.
    const qreal r = size * 0.3;
    // For size 40: r = 12 and the centre is 24.8 above the tip, so the top of the circle is 36.8
    // above the tip.
    const QPointF centre(tip.x(), tip.y() - size * 0.62);
    QPainterPath drop;
    drop.moveTo(tip);
    drop.cubicTo(QPointF(tip.x() - r * 0.35, tip.y() - size * 0.2),
                 QPointF(centre.x() - r, centre.y() + r * 0.9), QPointF(centre.x() - r, centre.y()));
    // From 180° sweeping −180°: the upper half of the circle, from its left side to its right
    // side.
    drop.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180, -180);
    drop.cubicTo(QPointF(centre.x() + r, centre.y() + r * 0.9),
                 QPointF(tip.x() + r * 0.35, tip.y() - size * 0.2), tip);
    drop.closeSubpath();
    painter.setPen(QPen(color.darker(140), 1));
    painter.setBrush(color);
    painter.drawPath(drop);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::whiteAt(1));
    // The dot's radius is 0.42 r, about 5 pixels for size 40.
    painter.drawEllipse(centre, r * 0.42, r * 0.42);
    painter.restore();
}

} // namespace MapPin

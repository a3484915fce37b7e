#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// The location pin of the maps: a drop with a white dot, its tip on the point it marks.
namespace MapPin {
// Paints a pin `size` pixels high whose tip is at `tip`.
void paint(QPainter &painter, const QPointF &tip, qreal size, const QColor &color);
} // namespace MapPin

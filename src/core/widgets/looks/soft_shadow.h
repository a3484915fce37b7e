#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>

class QPainter;
class QPointF;

// Soft shadows and glows: a shape filled in one colour and blurred, drawn behind a control.
class SoftShadow {
public:
    // An image of `area` logical pixels holding `shape` (in the image's coordinates) in `color`, blurred
    // by `blurRadius` (about the spread of the soft edge).
    static QImage render(const QSize &area, const QPainterPath &shape, const QColor &color, qreal blurRadius,
                         qreal devicePixelRatio = 1.0);
    // The same shadow kept at the resolution it is blurred at (half the device's for a soft edge, a
    // quarter of the memory), for a large shadow that stays in memory; paint it with draw().
    static QImage renderSmall(const QSize &area, const QPainterPath &shape, const QColor &color,
                              qreal blurRadius, qreal devicePixelRatio = 1.0);
    // Paints a shadow of render() or renderSmall() with its top left corner at `at`, smoothly scaled to
    // its logical size.
    static void draw(QPainter &painter, const QPointF &at, const QImage &shadow);

    // Blurs the alpha of a premultiplied image in place: three box passes each way.
    static void blur(QImage &image, int radius);
};

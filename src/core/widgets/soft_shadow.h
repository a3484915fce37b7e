#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>

// Soft shadows and glows: a shape filled in one colour and blurred, drawn behind a control.
class SoftShadow {
public:
    // An image of `area` logical pixels holding `shape` (in the image's coordinates) in `color`, blurred
    // by `blurRadius` (about the spread of the soft edge).
    static QImage render(const QSize &area, const QPainterPath &shape, const QColor &color, qreal blurRadius,
                         qreal devicePixelRatio = 1.0);

    // Blurs the alpha of a premultiplied image in place: three box passes each way.
    static void blur(QImage &image, int radius);
};

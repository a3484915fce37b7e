#pragma once

#include <QColor>
#include <QString>

// A colour as a style-sheet value, "rgba(r, g, b, a)", alpha kept.
inline QString cssColor(const QColor &color) {
    return QStringLiteral("rgba(") + QString::number(color.red()) + QStringLiteral(", ") +
           QString::number(color.green()) + QStringLiteral(", ") + QString::number(color.blue()) +
           QStringLiteral(", ") + QString::number(color.alpha()) + QLatin1Char(')');
}

// The colour at `opacity` (0 to 1).
inline QColor colorAt(QColor color, double opacity) {
    color.setAlphaF(qBound(0.0, opacity, 1.0));
    return color;
}

// The colour `t` of the way (0 to 1) from `a` to `b`, every channel and alpha alike.
inline QColor mixColors(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

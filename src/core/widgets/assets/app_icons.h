#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The application's own outlined icons (assets/icons/<name>.svg), drawn in a colour: the shared icons, the
// warehouse and orders pages' and the catalogue's.
class AppIcons {
public:
    // `name` such as "analytics"; the picture is the SVG at `size` logical pixels in `color` (alpha kept).
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, int size, const QColor &color);
};

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The market directory's own pictures: its outlined icons (assets/icons/directory/) and the region
// flags (assets/images/flag_uzb/), read from the resources of the static library.
class DirectoryAssets {
public:
    // An icon such as "arrow_back" at `size` logical pixels in `color`.
    static QPixmap icon(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QIcon iconSet(const QString &name, int size, const QColor &color);
    // A picture under assets/ by its asset path ("assets/images/flag_uzb/buxoro.png"); null when missing.
    static QPixmap picture(const QString &assetPath);
};

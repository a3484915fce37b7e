/*
 * Both calls forward to AppIcons with "media_" put before the name, so "play" asks for
 * "media_play".
 */
#include "core/widgets/media/media_icons.h"

#include "core/widgets/assets/app_icons.h"

QPixmap MediaIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    return AppIcons::pixmap(QStringLiteral("media_") + name, size, color, devicePixelRatio);
}

QIcon MediaIcons::icon(const QString &name, int size, const QColor &color) {
    return AppIcons::icon(QStringLiteral("media_") + name, size, color);
}

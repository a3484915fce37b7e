/*
 * Draws the SVG icons of the resources as single-colour pixmaps, and icons holding them for 1x and
 * 2x screens.
 */
#include "core/widgets/assets/app_icons.h"

#include "core/widgets/assets/app_resources.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QPixmap AppIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    AppResources::ensureLoaded();
    // At least one device pixel: size 24 at ratio 2 gives a 48 px square.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg"));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, px, px));
        // SourceIn keeps the drawn alpha and replaces every colour with `color`; an unreadable SVG
        // leaves the picture transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon AppIcons::icon(const QString &name, int size, const QColor &color) {
    QIcon icon;
    // Both ratios, so the icon picks the sharp one on 1x and 2x screens.
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

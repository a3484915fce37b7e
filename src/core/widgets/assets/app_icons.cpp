#include "core/widgets/assets/app_icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// Every outlined icon's resource file: the shared ones, the warehouse and orders pages' and the catalogue's.
static void initAppResources() {
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(warehouse_icons);
    Q_INIT_RESOURCE(catalogue_icons);
}

void AppIcons::ensureResources() {
    static const bool done = [] {
        initAppResources();
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap AppIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    ensureResources();
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg"));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, px, px));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon AppIcons::icon(const QString &name, int size, const QColor &color) {
    QIcon icon;
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

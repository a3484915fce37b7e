#include "core/widgets/assets/image_assets.h"

#include "core/widgets/assets/app_resources.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

QPixmap ImageAssets::load(const QString &resource) {
    AppResources::ensureLoaded();
    return QPixmap(resource);
}

QPixmap ImageAssets::fitted(const QString &resource, const QSize &size, qreal devicePixelRatio) {
    // Read for this call only: a logo is shown at one small size, and its source is not kept.
    AppResources::ensureLoaded();
    QImage source(resource);
    if (source.isNull())
        return QPixmap();
    QPixmap scaled = QPixmap::fromImage(
        source.scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QImage ImageAssets::coverSource(const QString &resource, const QSize &pixels) {
    AppResources::ensureLoaded();
    if (pixels.isEmpty())
        return QImage();
    QImageReader reader(resource);
    const QSize full = reader.size();
    if (!full.isValid())
        return QImage();
    const QSize drawn = full.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    // Half the covering width, rounded up to the decoder's next eighth (never above the whole picture),
    // asked for at exactly the size the decoder gives for that eighth, so nothing is scaled afterwards.
    const int eighths = std::clamp(int(std::ceil(4.0 * drawn.width() / full.width())), 1, 8);
    reader.setScaledSize(QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8));
    QImage image = reader.read();
    // Three bytes a pixel: an opaque background needs no alpha.
    if (!image.hasAlphaChannel())
        image.convertTo(QImage::Format_RGB888);
    return image;
}

void ImageAssets::drawCovering(QPainter &painter, const QRectF &target, const QImage &source) {
    if (source.isNull() || target.isEmpty())
        return;
    const QSizeF from = source.size();
    const qreal scale = std::max(target.width() / from.width(), target.height() / from.height());
    const QSizeF cut(target.width() / scale, target.height() / scale);
    const QRectF part(QPointF((from.width() - cut.width()) / 2, (from.height() - cut.height()) / 2), cut);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, source, part);
    painter.restore();
}

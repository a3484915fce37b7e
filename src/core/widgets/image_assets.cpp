#include "core/widgets/image_assets.h"

#include <QHash>
#include <QImageReader>

static void initImageResources() {
    Q_INIT_RESOURCE(images);
}

void ImageAssets::ensureResources() {
    static const bool done = [] {
        initImageResources();
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap ImageAssets::load(const QString &resource) {
    ensureResources();
    // A handful of pictures, each read once and kept for the run (never destroyed after the
    // application object is gone).
    static auto *loaded = new QHash<QString, QPixmap>;
    auto it = loaded->find(resource);
    if (it == loaded->end()) {
        QPixmap pixmap(resource);
        if (pixmap.isNull())
            return pixmap;
        it = loaded->insert(resource, pixmap);
    }
    return it.value();
}

QPixmap ImageAssets::fitted(const QString &resource, const QSize &size, qreal devicePixelRatio) {
    const QPixmap source = load(resource);
    if (source.isNull())
        return source;
    QPixmap scaled = source.scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QImage ImageAssets::covering(const QString &resource, const QSize &pixels) {
    ensureResources();
    if (pixels.isEmpty())
        return QImage();
    QImageReader reader(resource);
    const QSize full = reader.size();
    if (!full.isValid())
        return QImage();
    // Decoded straight to the covering size and cut to the target: the JPEG reader scales line by line,
    // so neither the whole-size picture nor a second whole-window copy is ever held, and no worker thread
    // is started for the scaling.
    const QSize drawn = full.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(drawn);
    reader.setScaledClipRect(
        QRect(QPoint((drawn.width() - pixels.width()) / 2, (drawn.height() - pixels.height()) / 2), pixels));
    return reader.read();
}

#include "core/widgets/image_assets.h"

#include <QHash>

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

#include "features/stats/presentation/widgets/directory_assets.h"

#include "core/widgets/assets/app_icons.h"

static void initDirectoryResources() {
    Q_INIT_RESOURCE(directory);
}

void DirectoryAssets::ensureResources() {
    static const bool done = [] {
        initDirectoryResources();
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap DirectoryAssets::icon(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    ensureResources();
    return AppIcons::pixmap(QStringLiteral("directory/") + name, size, color, devicePixelRatio);
}

QIcon DirectoryAssets::iconSet(const QString &name, int size, const QColor &color) {
    ensureResources();
    return AppIcons::icon(QStringLiteral("directory/") + name, size, color);
}

QPixmap DirectoryAssets::picture(const QString &assetPath) {
    ensureResources();
    return QPixmap(QStringLiteral(":/") + assetPath);
}

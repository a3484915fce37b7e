#include "features/stats/presentation/widgets/directory_assets.h"

#include "core/widgets/assets/app_icons.h"
#include "core/widgets/assets/app_resources.h"

QPixmap DirectoryAssets::icon(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    return AppIcons::pixmap(QStringLiteral("directory/") + name, size, color, devicePixelRatio);
}

QIcon DirectoryAssets::iconSet(const QString &name, int size, const QColor &color) {
    return AppIcons::icon(QStringLiteral("directory/") + name, size, color);
}

QPixmap DirectoryAssets::picture(const QString &assetPath) {
    AppResources::ensureLoaded();
    return QPixmap(QStringLiteral(":/") + assetPath);
}

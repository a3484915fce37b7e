#include "core/widgets/media/media_icons.h"

#include "core/widgets/assets/app_icons.h"

static void initMediaIcons() {
    Q_INIT_RESOURCE(media_icons);
}

namespace {
void ensureMediaIcons() {
    static const bool done = [] {
        initMediaIcons();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

QPixmap MediaIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    ensureMediaIcons();
    return AppIcons::pixmap(QStringLiteral("media_") + name, size, color, devicePixelRatio);
}

QIcon MediaIcons::icon(const QString &name, int size, const QColor &color) {
    ensureMediaIcons();
    return AppIcons::icon(QStringLiteral("media_") + name, size, color);
}

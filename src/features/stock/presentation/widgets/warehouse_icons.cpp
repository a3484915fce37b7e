#include "features/stock/presentation/widgets/warehouse_icons.h"

#include "core/widgets/app_icons.h"

// The close and delete icons are the catalogue's.
static void initWarehouseIcons() {
    Q_INIT_RESOURCE(warehouse_icons);
    Q_INIT_RESOURCE(catalogue_icons);
}

namespace {
void ensureIcons() {
    static const bool done = [] {
        initWarehouseIcons();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

QPixmap warehousePixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    ensureIcons();
    return AppIcons::pixmap(name, size, color, devicePixelRatio);
}

QIcon warehouseIcon(const QString &name, int size, const QColor &color) {
    ensureIcons();
    return AppIcons::icon(name, size, color);
}

#include "core/widgets/assets/app_resources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialisers must be called.
static void initAppResources() {
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(media_icons);
    Q_INIT_RESOURCE(warehouse_icons);
    Q_INIT_RESOURCE(catalogue_icons);
    Q_INIT_RESOURCE(directory);
    Q_INIT_RESOURCE(images);
}

void AppResources::ensureLoaded() {
    static const bool done = [] {
        initAppResources();
        return true;
    }();
    Q_UNUSED(done);
}

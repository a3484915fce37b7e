#include "app_startup.h"
#include "core/utils/app_theme.h"
#include "core/utils/detached.h"
#include "zarn_config.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zarn"));
    QApplication::setApplicationName(QStringLiteral("zarn"));
    QApplication::setApplicationVersion(QString::fromLatin1(ZarnConfig::appVersion));
    AppTheme::apply(app);

    AppContext context;
    startDetached(AppStartup::run(context), QStringLiteral("Start-up"));
    return app.exec();
}

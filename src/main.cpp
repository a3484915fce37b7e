#include "app_startup.h"
#include "core/utils/app_theme.h"
#include "core/utils/detached.h"
#include "core/utils/heap_release.h"
#include "zarn_config.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char *argv[]) {
    HeapRelease::configure();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zarn"));
    QApplication::setApplicationName(QStringLiteral("zarn"));
    QApplication::setApplicationVersion(QString::fromLatin1(ZarnConfig::appVersion));
    AppTheme::apply(app);
    // Qt's raster painter spreads large fills over the shared pool of workers; idle ones leave after a
    // second instead of Qt's thirty, so a window at rest holds none.
    QThreadPool::globalInstance()->setExpiryTimeout(1000);

    AppContext context;
    // Closing the window quits once the credential store has taken the writes already started (about a
    // second at most); then everything of the run goes before the application object does.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [] {
        startDetached(AppStartup::quitAfterPendingWrites(std::chrono::milliseconds(1000),
                                                         [] { QCoreApplication::quit(); }),
                      QStringLiteral("Quitting"));
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [&context] { AppStartup::shutDown(context); });
    startDetached(AppStartup::run(context), QStringLiteral("Start-up"));
    return app.exec();
}

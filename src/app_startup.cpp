#include "app_startup.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "core/services/window_manager.h"
#include "core/utils/detached.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "zarn_config.h"

#include <QDebug>

AppContext::AppContext() = default;

AppContext::~AppContext() {
    NavigationService::onLogout = nullptr;
    window.reset();
    providers.reset();
    auth.reset();
}

void AppStartup::registerStateObjects(Providers &providers, AuthProvider &auth) {
    providers.registerLazy<SidebarProvider>();
    providers.registerValue<AuthProvider>(&auth);
    providers.registerLazy<ModeratorProvider>();
}

QCoro::Task<> AppStartup::run(AppContext &context) {
    // The key-value store and the credential store.
    co_await PrefsService::init();

    // The interface language: the saved choice, else the device's language.
    const std::optional<QString> savedLocale = co_await PrefsService::getLocale();
    if (!savedLocale)
        LocaleSettings::instance().useDeviceLocale();
    else
        LocaleSettings::instance().setLocale(AppLocaleUtils::parse(*savedLocale));

    // The window: set up and shown once the native window is ready; start-up does not wait for it and
    // a failure only leaves the platform's default window.
    context.window = std::make_unique<MainWindow>();
    try {
        if (co_await WindowManager::ensureInitialized(context.window.get())) {
            const QSize size(ZarnConfig::windowWidth, ZarnConfig::windowHeight);
            QPointer<MainWindow> window(context.window.get());
            WindowManager::waitUntilReadyToShow(context.window.get(),
                                                {size, true, size, QStringLiteral("Zarn")}, [window] {
                                                    if (window)
                                                        WindowManager::showFocusedMaximized(window);
                                                });
        } else {
            context.window->show();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "🪟 Window set-up skipped:" << e.what();
        context.window->show();
    }

    // Session restore: an empty stored value counts as absent.
    const std::optional<QString> sessionId = co_await PrefsService::getToken();
    const std::optional<QString> accessToken = co_await PrefsService::getAccessToken();
    const bool signedIn = (sessionId && !sessionId->isEmpty()) || (accessToken && !accessToken->isEmpty());

    context.auth = std::make_unique<AuthProvider>();
    if (signedIn) {
        context.auth->setAuthenticated(true);
        co_await context.auth->loadUserRole();
    }

    AuthProvider *auth = context.auth.get();
    NavigationService::onLogout = [auth] {
        auth->setAuthenticated(false);
        startDetached(PrefsService::clearToken(), QStringLiteral("Clearing the session"));
    };

    context.providers = std::make_unique<Providers>();
    registerStateObjects(*context.providers, *context.auth);

    auto *root = new MyApp(*context.auth);
    context.root = root;
    context.window->setRootView(root);
}

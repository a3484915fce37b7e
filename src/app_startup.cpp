#include "app_startup.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "core/services/window_manager.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/home/presentation/pages/splash_steps.h"
#include "features/profile/presentation/provider/profile_provider.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "zarn_config.h"

#include <QCoroTimer>
#include <QDebug>

AppContext::AppContext() = default;

AppContext::~AppContext() {
    NavigationService::onLogout = nullptr;
    window.reset();
    providers.reset();
    auth.reset();
}

QCoro::Task<> AppStartup::quitAfterPendingWrites(std::chrono::milliseconds limit,
                                                 std::function<void()> quit) {
    co_await PrefsService::drain(limit);
    if (quit)
        quit();
}

void AppStartup::shutDown(AppContext &context) {
    NavigationService::onLogout = nullptr;
    ApiService::shutdownInstance();
    context.window.reset();
    context.providers.reset();
    context.auth.reset();
}

void AppStartup::registerStateObjects(Providers &providers, AuthProvider &auth) {
    providers.registerLazy<SidebarProvider>();
    providers.registerValue<AuthProvider>(&auth);
    providers.registerLazy<ProductProvider>([] { return std::make_unique<ProductProvider>(); });
    providers.registerLazy<ProfileProvider>();
    SplashSteps::registerStep(
        SplashSteps::profile, QStringLiteral("ProfileProvider.loadInitialData"),
        []() -> QCoro::Task<> { co_await Providers::of<ProfileProvider>().loadInitialData(); });
    providers.registerLazy<ChatProvider>(
        [&auth] { return std::make_unique<ChatProvider>(ChatProvider::Deps{.auth = &auth}); });
    providers.registerLazy<CompaniesProvider>();
    SplashSteps::registerStep(
        SplashSteps::regions, QStringLiteral("CompaniesProvider.loadInitialData"),
        []() -> QCoro::Task<> { co_await Providers::of<CompaniesProvider>().loadInitialData(); });
    SplashSteps::registerStep(
        SplashSteps::companies, QStringLiteral("CompaniesProvider.loadCompanies"),
        []() -> QCoro::Task<> { co_await Providers::of<CompaniesProvider>().loadCompanies(); });
    providers.registerLazy<ModeratorProvider>();
}

WindowOptions AppStartup::windowOptions() {
    const QSize size(ZarnConfig::windowWidth, ZarnConfig::windowHeight);
    return {size, true, size, QStringLiteral("Zarn")};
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
            QPointer<MainWindow> window(context.window.get());
            WindowManager::waitUntilReadyToShow(context.window.get(), windowOptions(), [window] {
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

    // Session restore, then the session-ended callback. It starts on the next turn of the event loop, so
    // the window's sequence goes first and the keyring's set-up (a D-Bus connection) comes after it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    context.auth = std::make_unique<AuthProvider>();
    co_await context.auth->restoreSession();
    AuthProvider *auth = context.auth.get();
    NavigationService::onLogout = [auth] { auth->endSession(); };

    context.providers = std::make_unique<Providers>();
    registerStateObjects(*context.providers, *context.auth);

    auto *root = new MyApp(*context.auth);
    context.root = root;
    context.window->setRootView(root);
}

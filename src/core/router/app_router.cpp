#include "core/router/app_router.h"

#include "core/widgets/notices/overlay_sweep.h"
#include "features/auth/presentation/pages/forgot_password/forgot_password_screen.h"
#include "features/auth/presentation/pages/forgot_password/reset_password_screen.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/register/register_screen.h"
#include "features/auth/presentation/pages/register/sms_verification_screen.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/home/presentation/pages/dashboard_screen.h"
#include "features/home/presentation/pages/splash_screen.h"
#include "features/product/data/models/product_model.h"
#include "features/product/presentation/pages/product_edit_screen.h"

QPointer<Navigator> AppRouter::rootNavigatorKey;

bool AppRouter::isOpenPath(const QString &path) {
    return path == QLatin1String("/login") || path == QLatin1String("/register") ||
           path == QLatin1String("/verify") || path.startsWith(QLatin1String("/forgot-password"));
}

std::optional<QString> AppRouter::guard(bool signedIn, const QString &path) {
    const bool open = isOpenPath(path);
    if (!signedIn && !open)
        return QStringLiteral("/login");
    if (signedIn && open)
        return QStringLiteral("/");
    return std::nullopt;
}

QString AppRouter::phoneOf(const QVariantMap &data) {
    return data.value(QStringLiteral("phone")).toString();
}

bool AppRouter::hasProduct(const QVariantMap &data) {
    // The editor's product travels as a Product value; any other value (a text, a map, another
    // record) is not one.
    return data.value(QStringLiteral("product")).metaType() == QMetaType::fromType<Product>();
}

// One line per route; a page that is not there yet is a placeholder. A null page shows the error page.
// clang-format off
QWidget *AppRouter::buildPage(const QString &path, const QVariantMap &data) {
    if (path == QLatin1String("/")) return new SplashScreen;
    if (path == QLatin1String("/dashboard")) return new DashboardScreen;
    if (path == QLatin1String("/login")) return new LoginScreen;
    if (path == QLatin1String("/register")) return new RegisterScreen;
    if (path == QLatin1String("/verify")) return new SmsVerificationScreen(phoneOf(data));
    if (path == QLatin1String("/forgot-password")) return new ForgotPasswordScreen;
    if (path == QLatin1String("/forgot-password/reset")) return new ResetPasswordScreen(phoneOf(data));
    if (path == QLatin1String("/product/add")) return hasProduct(data) ? new ProductEditScreen(data.value(QStringLiteral("product")).value<Product>()) : nullptr;
    return nullptr;
}
// clang-format on

std::unique_ptr<Navigator> AppRouter::createRouter(AuthProvider &auth) {
    QPointer<AuthProvider> session(&auth);
    auto navigator = std::make_unique<Navigator>(&AppRouter::buildPage, [session](const QString &path) {
        return guard(session && session->isAuthenticated(), path);
    });
    Navigator *nav = navigator.get();
    QObject::connect(&auth, &ChangeNotifier::changed, nav, [nav, session] {
        // A signed-out run only ever shows the open pages: a closed page still shown here means the
        // session has just ended, however it ended. What the window shows above the pages goes first,
        // so nothing of that account is left over the sign-in page.
        if (session && !session->isAuthenticated() && !isOpenPath(pathOfLocation(nav->currentPath())))
            OverlaySweep::closeAll(nav);
        nav->refresh();
    });
    rootNavigatorKey = nav;
    nav->go(QString::fromLatin1(initialLocation));
    return navigator;
}

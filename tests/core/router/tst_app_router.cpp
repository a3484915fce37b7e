#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/router/app_router.h"
#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QTest>

class TestAppRouter : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;

    static bool showsErrorPage(Navigator &nav) {
        return nav.currentPage() && nav.currentPage()->objectName() == QLatin1String("routerErrorPage");
    }

private slots:
    void init() {
        resetPrefs();
        LocaleSettings::instance().setLocale(AppLocale::uz);
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        ApiService::resetInstance(server->baseUrl());
    }
    void cleanup() {
        NavigationService::onLogout = nullptr;
        server.reset();
    }

    void guardTable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("signedOut"); // where the guard sends a signed-out user; empty: stays
        QTest::addColumn<QString>("signedIn");
        QTest::newRow("splash") << "/"
                                << "/login"
                                << "";
        QTest::newRow("dashboard") << "/dashboard"
                                   << "/login"
                                   << "";
        QTest::newRow("product editor") << "/product/add"
                                        << "/login"
                                        << "";
        QTest::newRow("unknown path") << "/nowhere"
                                      << "/login"
                                      << "";
        QTest::newRow("login") << "/login"
                               << ""
                               << "/";
        QTest::newRow("register") << "/register"
                                  << ""
                                  << "/";
        QTest::newRow("verify") << "/verify"
                                << ""
                                << "/";
        QTest::newRow("recovery") << "/forgot-password"
                                  << ""
                                  << "/";
        QTest::newRow("reset route") << "/forgot-password/reset"
                                     << ""
                                     << "/";
        QTest::newRow("anything under recovery") << "/forgot-passwordX"
                                                 << ""
                                                 << "/";
        QTest::newRow("login is matched exactly") << "/login/extra"
                                                  << "/login"
                                                  << "";
        QTest::newRow("verify is matched exactly") << "/verify/1"
                                                   << "/login"
                                                   << "";
    }
    void guardTable() {
        QFETCH(QString, path);
        QFETCH(QString, signedOut);
        QFETCH(QString, signedIn);
        QCOMPARE(AppRouter::guard(false, path).value_or(QString()), signedOut);
        QCOMPARE(AppRouter::guard(true, path).value_or(QString()), signedIn);
    }

    void routerFollowsTheSessionState() {
        AuthProvider auth;
        Providers providers; // the pages find the shared state here
        AppStartup::registerStateObjects(providers, auth);
        auto nav = AppRouter::createRouter(auth);
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));
        QCOMPARE(AppRouter::rootNavigatorKey.data(), nav.get());

        nav->go("/dashboard");
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));
        nav->push("/forgot-password");
        nav->push("/forgot-password/reset", {{"phone", "998901234567"}});
        QCOMPARE(nav->currentPath(), QStringLiteral("/forgot-password/reset"));
        QCOMPARE(nav->depth(), 3);

        // Signing in re-runs the guard: an open path goes to "/".
        auth.setAuthenticated(true);
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
        QCOMPARE(nav->depth(), 1);
        nav->go("/register");
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
        nav->go("/dashboard");
        QCOMPARE(nav->currentPath(), QStringLiteral("/dashboard"));

        // Notifications that change nothing for the guard leave the page alone.
        QWidget *page = nav->currentPage();
        auth.notifyListeners();
        QCOMPARE(nav->currentPage(), page);

        auth.setAuthenticated(false);
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));
    }

    void moderatorRoleChangesNothing() {
        resetPrefs({}, {{"user_role", "moderator"}});
        AuthProvider auth;
        Providers providers; // the pages find the shared state here
        AppStartup::registerStateObjects(providers, auth);
        QCoro::waitFor(auth.loadUserRole());
        QCOMPARE(auth.role(), std::optional<QString>("moderator"));
        auto nav = AppRouter::createRouter(auth);
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));
        auth.setAuthenticated(true);
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
        nav->go("/dashboard");
        QCOMPARE(nav->currentPath(), QStringLiteral("/dashboard"));
        nav->go("/login");
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
    }

    void dataPassedAlong() {
        QCOMPARE(AppRouter::phoneOf({{"phone", "998901234567"}}), QStringLiteral("998901234567"));
        QCOMPARE(AppRouter::phoneOf({}), QString());
        QCOMPARE(AppRouter::phoneOf({{"other", "x"}}), QString());

        AuthProvider auth;
        Providers providers; // the pages find the shared state here
        AppStartup::registerStateObjects(providers, auth);
        auto nav = AppRouter::createRouter(auth);
        nav->push("/verify", {{"phone", "935550011"}});
        QCOMPARE(nav->currentPath(), QStringLiteral("/verify"));
        QVERIFY(!showsErrorPage(*nav));
        nav->go("/verify");
        QVERIFY(!showsErrorPage(*nav));

        // The product editor needs its product; anything else shows the error page.
        auth.setAuthenticated(true);
        nav->go("/product/add");
        QVERIFY(showsErrorPage(*nav));
        nav->go("/product/add", {{"product", "a product's name"}});
        QVERIFY(showsErrorPage(*nav));
        nav->go("/product/add", {{"product", QVariantMap{{"id", 1}}}});
        QVERIFY(showsErrorPage(*nav));
        nav->go("/nowhere");
        QVERIFY(showsErrorPage(*nav));
        nav->go("/dashboard");
        QVERIFY(!showsErrorPage(*nav));
    }

    void atMostFiveRedirects() {
        // A chain "/0" -> "/1" -> ... -> "/n" of n redirects.
        for (int n : {5, 6}) {
            Navigator nav([](const QString &path, const QVariantMap &) { return new QLabel(path); },
                          [n](const QString &path) -> std::optional<QString> {
                              const int step = path.mid(1).toInt();
                              if (step < n)
                                  return "/" + QString::number(step + 1);
                              return std::nullopt;
                          });
            nav.go("/0");
            if (n == 5) {
                QCOMPARE(nav.currentPath(), QStringLiteral("/5"));
            } else {
                QVERIFY(showsErrorPage(nav));
            }
        }
    }

    // The whole road through start-up, the session state, the router and the stand-in.
    void registerVerifyAndSignIn() {
        AppContext context;
        QCoro::waitFor(AppStartup::run(context));
        Navigator *nav = context.root->navigator();
        AuthProvider &auth = *context.auth;
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));

        nav->go("/register");
        QVERIFY(QCoro::waitFor(auth.register_("998935550011", "secret12", "secret12")));
        nav->push("/verify", {{"phone", "935550011"}});
        QCOMPARE(nav->currentPath(), QStringLiteral("/verify"));
        QVERIFY(!QCoro::waitFor(auth.verify("935550011", "0000")));
        QVERIFY(auth.errorMessage().value_or("").contains("Tasdiqlash kodi noto'g'ri."));
        QCOMPARE(nav->currentPath(), QStringLiteral("/verify"));

        QVERIFY(QCoro::waitFor(auth.verify("935550011", server->state().smsCode)));
        auth.setAuthenticated(true);
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
        QCOMPARE(auth.role(), std::optional<QString>("seller"));
        const std::optional<QString> session = QCoro::waitFor(PrefsService::getToken());
        QVERIFY(session && server->state().sessions.contains(session->toLatin1()));
        // The new session works: the profile answers.
        QVERIFY(QCoro::waitFor(ApiService::instance().get("/api/users/profile/")).success);
    }

    void signInThenSessionEnds() {
        AppContext context;
        QCoro::waitFor(AppStartup::run(context));
        Navigator *nav = context.root->navigator();
        AuthProvider &auth = *context.auth;
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));

        QVERIFY(QCoro::waitFor(auth.login("998901234567", "demo1234")));
        QCOMPARE(auth.role(), std::optional<QString>("seller"));
        auth.setAuthenticated(true);
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));
        nav->go("/dashboard");
        QCOMPARE(nav->currentPath(), QStringLiteral("/dashboard"));

        // An HTML page with status 404 ends the session.
        server->script("GET", "/api/products/my-products/",
                       ScriptedReply::raw("<!doctype html><h1>Not Found</h1>", "text/html", 404));
        const ApiResult r = QCoro::waitFor(ApiService::instance().get("/api/products/my-products/"));
        QCOMPARE(r.statusCode, std::optional<int>(401));
        QTRY_COMPARE(nav->currentPath(), QStringLiteral("/login"));
        QVERIFY(!auth.isAuthenticated());
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QCOMPARE(auth.role(), std::optional<QString>("seller"));

        // A moderator signing in next gets the moderator's role; the seller's does not linger either way.
        QVERIFY(QCoro::waitFor(auth.login("998900000001", "moder1234")));
        auth.setAuthenticated(true);
        QCOMPARE(auth.role(), std::optional<QString>("moderator"));
        QCOMPARE(nav->currentPath(), QStringLiteral("/"));

        // Sign-out: the request, then the session-end path.
        QVERIFY(QCoro::waitFor(AuthService().logout()));
        QCoro::waitFor(NavigationService::navigateToLogin());
        QCOMPARE(nav->currentPath(), QStringLiteral("/login"));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/auth/logout/"));
    }
};

QTEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"

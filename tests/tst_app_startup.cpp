#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/router/app_router.h"
#include "core/services/navigation_service.h"
#include "core/services/window_manager.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "prefs_fixture.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

class TestAppStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<AppContext> context;
    int deviceReads = 0;

    void start(const QHash<QString, QString> &credentials, const QHash<QString, QString> &settings,
               QLocale device = QLocale(QLocale::German, QLocale::Germany)) {
        resetPrefs(credentials, settings);
        LocaleSettings::instance().resetForTests();
        deviceReads = 0;
        LocaleSettings::instance().setDeviceLocaleSource([this, device] {
            ++deviceReads;
            return device;
        });
        context = std::make_unique<AppContext>();
        QCoro::waitFor(AppStartup::run(*context));
    }
    QString firstPath() const { return context->root->navigator()->currentPath(); }

private slots:
    void cleanup() { context.reset(); }

    void sessionRestore_data() {
        QTest::addColumn<QStringList>("credentials");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("path");
        QTest::newRow("nothing stored") << QStringList() << false << "/login";
        QTest::newRow("both empty") << QStringList{"session_id=", "access_token="} << false << "/login";
        QTest::newRow("empty session, access token")
            << QStringList{"session_id=", "access_token=tok"} << true << "/";
        QTest::newRow("session only") << QStringList{"session_id=abc"} << true << "/";
    }
    void sessionRestore() {
        QFETCH(QStringList, credentials);
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        const QHash<QString, QString> values = keyValues(credentials);
        start(values, {{"user_role", "seller"}});
        QCOMPARE(context->auth->isAuthenticated(), signedIn);
        // The role is loaded before the first page only when a session was restored.
        QCOMPARE(context->auth->role(), signedIn ? std::optional<QString>("seller") : std::nullopt);
        QCOMPARE(firstPath(), path);
        QCOMPARE(&Providers::of<AuthProvider>(), context->auth.get());
    }

    void startLanguage_data() {
        QTest::addColumn<QString>("saved"); // "-" for nothing saved
        QTest::addColumn<QLocale>("device");
        QTest::addColumn<AppLocale>("expected");
        QTest::addColumn<int>("deviceReads");
        QTest::newRow("saved ru beats the device") << "ru" << QLocale(QLocale::English) << AppLocale::ru << 0;
        QTest::newRow("saved zh") << "zh" << QLocale(QLocale::Russian) << AppLocale::zh << 0;
        QTest::newRow("unknown saved value") << "xx" << QLocale(QLocale::Russian) << AppLocale::uz << 0;
        QTest::newRow("nothing saved, Russian device")
            << "-" << QLocale(QLocale::Russian, QLocale::Kazakhstan) << AppLocale::ru << 1;
        QTest::newRow("nothing saved, German device")
            << "-" << QLocale(QLocale::German) << AppLocale::uz << 1;
        QTest::newRow("nothing saved, traditional Chinese")
            << "-" << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
            << AppLocale::zh << 1;
    }
    void startLanguage() {
        QFETCH(QString, saved);
        QFETCH(QLocale, device);
        QFETCH(AppLocale, expected);
        QFETCH(int, deviceReads);
        QHash<QString, QString> settings;
        if (saved != "-")
            settings.insert("app_locale", saved);
        start({}, settings, device);
        QCOMPARE(LocaleSettings::instance().currentLocale(), expected);
        QCOMPARE(this->deviceReads, deviceReads);
        QCOMPARE(QLocale().name().left(2), AppLocaleUtils::languageCode(expected));
    }

    void windowOptions() {
        start({}, {});
        MainWindow *window = context->window.get();
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(window->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zarn"));
        QCOMPARE(window->minimumSize(), QSize(1000, 800));
    }

    void windowSequenceOrder() {
        // The offscreen platform's screen is smaller than the window, so the sequence is checked directly:
        // states left, size and minimum set, then the show callback.
        QWidget window;
        window.setWindowState(Qt::WindowFullScreen);
        QSize sizeAtShow;
        QString titleAtShow;
        bool shown = false;
        WindowManager::waitUntilReadyToShow(&window, {QSize(1000, 800), true, QSize(1000, 800), "Zarn"}, [&] {
            sizeAtShow = window.size();
            titleAtShow = window.windowTitle();
            shown = true;
        });
        QVERIFY(!shown); // runs once the window is ready, not inside the call
        QTRY_VERIFY(shown);
        QCOMPARE(sizeAtShow, QSize(1000, 800));
        QCOMPARE(titleAtShow, QStringLiteral("Zarn"));
        QVERIFY(!window.windowState().testFlag(Qt::WindowFullScreen));
        QCOMPARE(window.minimumSize(), QSize(1000, 800));
    }

    void sessionEndReturnsToSignIn() {
        auto *store = resetPrefs();
        Q_UNUSED(store);
        start({{"session_id", "abc"}, {"csrf_token", "c"}}, {{"user_role", "seller"}, {"app_locale", "en"}});
        QCOMPARE(firstPath(), QStringLiteral("/"));
        context->root->navigator()->go("/dashboard");
        QCOMPARE(firstPath(), QStringLiteral("/dashboard"));

        QCoro::waitFor(NavigationService::navigateToLogin());
        QVERIFY(!context->auth->isAuthenticated());
        QCOMPARE(firstPath(), QStringLiteral("/login"));
        // The role of the previous user stays readable; the stored keys go, the language stays.
        QCOMPARE(context->auth->role(), std::optional<QString>("seller"));
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("en"));
        // A second session end changes nothing visible.
        QCoro::waitFor(NavigationService::navigateToLogin());
        QCOMPARE(firstPath(), QStringLiteral("/login"));
    }

    void languageChangeRebuildsRouterQueued() {
        start({{"session_id", "abc"}}, {{"app_locale", "uz"}});
        MyApp *root = context->root;
        Navigator *first = root->navigator();
        root->navigator()->go("/dashboard");
        const int builds = root->buildCount();

        LocaleSettings::instance().setLocale(AppLocale::uz); // no real change
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(root->buildCount(), builds); // not inside the emitting call
        QTRY_COMPARE(root->buildCount(), builds + 1);
        QVERIFY(root->navigator() != first);
        QCOMPARE(root->navigator()->currentPath(), QStringLiteral("/"));
        QCOMPARE(AppRouter::rootNavigatorKey.data(), root->navigator());
        QTest::qWait(10);
        QCOMPARE(root->buildCount(), builds + 1);
    }
};

QTEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"

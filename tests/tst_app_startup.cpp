#include "app_startup.h"
#include "checks/test_input.h"
#include "core/providers/providers.h"
#include "core/router/app_router.h"
#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "core/services/window_manager.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/text_dialog.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "fixtures/prefs_fixture.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "standin/standin_server.h"
#include "zarn_config.h"

#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>

namespace {
// A protected store that takes its time to remove, as a desktop keyring over D-Bus may.
class SlowRemovals : public MemoryCredentialStore {
public:
    QCoro::Task<CredentialResult> remove(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(120));
        co_return co_await MemoryCredentialStore::remove(key);
    }
};

// A protected store whose reads answer on a later turn of the event loop, as the desktop keyring does.
class LateReads : public MemoryCredentialStore {
public:
    QCoro::Task<CredentialResult> read(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return co_await MemoryCredentialStore::read(key);
    }
    int delayMs = 10;
};
} // namespace

class TestAppStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<AppContext> context;
    int deviceReads = 0;

    MemoryCredentialStore *store = nullptr;

    void start(const QHash<QString, QString> &credentials, const QHash<QString, QString> &settings,
               QLocale device = QLocale(QLocale::German, QLocale::Germany), bool lateReads = false) {
        store = resetPrefs(credentials, settings);
        if (lateReads) {
            auto late = std::make_unique<LateReads>();
            late->values = credentials;
            store = late.get();
            PrefsService::setCredentialStore(std::move(late));
        }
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
        QTest::addColumn<bool>("lateReads"); // the keyring answers on a later turn of the event loop
        QTest::newRow("nothing stored") << QStringList() << false << "/login" << false;
        QTest::newRow("both empty") << QStringList{"session_id=", "access_token="} << false << "/login"
                                    << false;
        QTest::newRow("empty session, access token")
            << QStringList{"session_id=", "access_token=tok"} << true << "/" << false;
        QTest::newRow("session only") << QStringList{"session_id=abc"} << true << "/" << false;
        QTest::newRow("session only, late keyring") << QStringList{"session_id=abc"} << true << "/" << true;
        QTest::newRow("access token only, late keyring")
            << QStringList{"session_id=", "access_token=tok"} << true << "/" << true;
        QTest::newRow("nothing stored, late keyring") << QStringList() << false << "/login" << true;
    }
    void sessionRestore() {
        QFETCH(QStringList, credentials);
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        QFETCH(bool, lateReads);
        const QHash<QString, QString> values = keyValues(credentials);
        start(values, {{"user_role", "seller"}}, QLocale(QLocale::German, QLocale::Germany), lateReads);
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

    // The window does not wait for the keyring: it is on screen before the stored session is read.
    void windowShownBeforeTheKeyringAnswers() {
        resetPrefs({}, {});
        auto late = std::make_unique<LateReads>();
        late->values = {{"session_id", "abc"}};
        late->delayMs = 400;
        PrefsService::setCredentialStore(std::move(late));
        LocaleSettings::instance().resetForTests();
        context = std::make_unique<AppContext>();
        bool done = false;
        startDetached(
            [](AppContext &c, bool &finished) -> QCoro::Task<> {
                co_await AppStartup::run(c);
                finished = true;
            }(*context, done),
            "start-up");
        QTRY_VERIFY_WITH_TIMEOUT(context->window && context->window->isVisible(), 300);
        QVERIFY(!done);
        QVERIFY(!context->root);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(context->auth->isAuthenticated());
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

    // The session restored at start ends: the sign-in page, with nothing the session showed above it.
    void sessionEndReturnsToSignIn() {
        auto *store = resetPrefs();
        Q_UNUSED(store);
        start({{"session_id", "abc"}, {"csrf_token", "c"}}, {{"user_role", "seller"}, {"app_locale", "en"}});
        QCOMPARE(firstPath(), QStringLiteral("/"));
        context->root->navigator()->go("/dashboard");
        QCOMPARE(firstPath(), QStringLiteral("/dashboard"));
        // What the restored session shows above its page, in the application's own window.
        QWidget *page = context->root->navigator()->currentPage();
        const QList<QPointer<QWidget>> shown{
            FullScreenMediaViewer::open(page, QUrl("http://127.0.0.1:1/media/chat/photo.png"), "image"),
            TextDialog::open(page, "note", "Izoh", {{"Mijozning manzili", "noteBody", {}}}, "Yopish"),
            [page] {
                MessageHelper::showInfo(page, "Buyurtma qabul qilindi");
                return MessageHelper::currentNotice(page);
            }()};
        for (const QPointer<QWidget> &overlay : shown)
            QVERIFY(overlay && overlay->parentWidget() == context->window.get());

        QCoro::waitFor(NavigationService::navigateToLogin());
        QVERIFY(!context->auth->isAuthenticated());
        QCOMPARE(firstPath(), QStringLiteral("/login"));
        for (const QPointer<QWidget> &overlay : shown)
            QVERIFY(!overlay || overlay->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget> &overlay : shown)
            QVERIFY(!overlay);
        // The role of the previous user stays readable; the stored keys go, the language stays.
        QCOMPARE(context->auth->role(), std::optional<QString>("seller"));
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("en"));
        // A second session end changes nothing visible.
        QCoro::waitFor(NavigationService::navigateToLogin());
        QCOMPARE(firstPath(), QStringLiteral("/login"));
    }

    // A sign-in whose answer comes after a language switch replaced the sign-in page still signs in.
    void signInFinishingAfterALanguageSwitch() {
        StandinServer server;
        QVERIFY(server.listen());
        server.script("GET", "/api/users/profile/", ScriptedReply::detail("Boom", 500));
        server.script(
            "POST", "/auth/login/",
            ScriptedReply::json(Json::parse(R"({"session_id":"S-LATE","role":"seller"})")).delayed(400));
        ApiService::resetInstance(server.baseUrl());
        AppClock::setScale(0.1);
        start({}, {{"app_locale", "uz"}});
        QTRY_COMPARE(firstPath(), QStringLiteral("/login"));
        auto *login = qobject_cast<LoginScreen *>(context->root->navigator()->currentPage());
        QVERIFY(login);
        typeInto(login->phoneInput()->lineEdit(), "901234567");
        typeInto(login->passwordInput()->lineEdit(), "demo1234");
        clickButton(login->loginButton());
        QTRY_COMPARE(server.requestsTo("/auth/login/").size(), 1);
        LocaleSettings::instance().setLocale(AppLocale::ru); // the sign-in page is built anew
        QTRY_VERIFY(context->auth->isAuthenticated());
        QTRY_COMPARE(firstPath(), QStringLiteral("/dashboard"));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("S-LATE"));
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }

    // Sign-out, then a background call of the ended session answers with a session cookie: nothing is
    // stored, no old cookie goes with the next sign-in, and the next start is signed out.
    void lateReplyAfterSignOutStoresNothing() {
        StandinServer server;
        QVERIFY(server.listen());
        ApiService::resetInstance(server.baseUrl());
        server.script("GET", "/in/",
                      ScriptedReply::json(Json::object())
                          .withCookie("sessionid=OLD; Path=/")
                          .withCookie("csrftoken=OLDC; Path=/"));
        server.script("GET", "/api/feed/",
                      ScriptedReply::json(Json::array())
                          .withCookie("sessionid=LATE; Path=/")
                          .withCookie("csrftoken=LATEC; Path=/")
                          .delayed(300));
        start({{"session_id", "OLD"}, {"csrf_token", "OLDC"}}, {{"user_role", "seller"}});
        QVERIFY(QCoro::waitFor(ApiService::instance().get("/in/")).success);
        auto late = ApiService::instance().get("/api/feed/");
        QTRY_COMPARE(server.requestsTo("/api/feed/").size(), 1);
        QCoro::waitFor(NavigationService::navigateToLogin());
        QVERIFY(QCoro::waitFor(std::move(late)).success);
        QCoro::waitFor(PrefsService::flushForTests());
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);

        server.script("POST", "/auth/login/", ScriptedReply::detail("Parol noto'g'ri", 400));
        QCoro::waitFor(context->auth->login("998901234567", "x"));
        const StandinRequest signIn = server.lastRequest();
        QVERIFY(signIn.cookieValues("sessionid").isEmpty());
        QVERIFY(signIn.cookieValues("csrftoken").isEmpty());

        // The next start, from what the stores hold now.
        const QHash<QString, QString> kept = store->values;
        context.reset();
        start(kept, {});
        QVERIFY(!context->auth->isAuthenticated());
        QCOMPARE(firstPath(), QStringLiteral("/login"));
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }

    // Quitting right after a sign-out waits until the store has removed the session.
    void quitWaitsForTheSignOutToReachTheStore() {
        start({{"session_id", "abc"}}, {{"user_role", "seller"}});
        auto slow = std::make_unique<SlowRemovals>();
        SlowRemovals *keyring = slow.get();
        keyring->values = {{"session_id", "abc"}};
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::move(slow));
        QCoro::waitFor(PrefsService::init());

        context->auth->endSession();
        std::optional<bool> storedAtQuit;
        startDetached(AppStartup::quitAfterPendingWrites(
                          std::chrono::milliseconds(2000),
                          [&] { storedAtQuit = keyring->values.contains("session_id"); }),
                      "quit");
        QVERIFY(!storedAtQuit);
        QTRY_VERIFY(storedAtQuit.has_value());
        QCOMPARE(*storedAtQuit, false);

        // The end of the run takes everything down in order; nothing is left for the static destructors.
        AppStartup::shutDown(*context);
        QVERIFY(!context->window);
        QVERIFY(!context->auth);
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

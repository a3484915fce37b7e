#pragma once

// The application as page tests need it: the stand-in marketplace with its demo data, fresh stores, the
// registry with the shared state objects, and a router in a window of its own, as the running
// application has them. `start` opens a signed-out run on a path; `startSignedIn` opens the console of
// a demo account, signed in, on a page of the seller menu.

#include "app_startup.h"
#include "console_frame.h"
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/router/app_router.h"
#include "core/services/api_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_theme.h"
#include "core/utils/message_helper.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/home/presentation/pages/dashboard_screen.h"
#include "i18n/locale_settings.h"
#include "prefs_fixture.h"
#include "standin_server.h"
#include "test_input.h"
#include "test_pictures.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

struct AppFixture {
    std::unique_ptr<StandinServer> server;
    MemoryCredentialStore *store = nullptr;
    AuthProvider *auth = nullptr;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;

    // Runs on the fresh registry before start-up registers the shared state objects (tests that need a
    // state object made with doubles register it here).
    std::function<void(Providers &)> beforeStateObjects;
    // When set, the moment the stand-in's demo data is dated from (see StandinState::demoEpoch).
    QDateTime demoEpoch;
    // Runs on the stand-in's records once its demo data is seeded, before any page is built.
    std::function<void(StandinState &)> prepareRecords;
    // The pages open in the console's own window (console_frame.h) instead of a plain 1200 x 900 one.
    bool consoleFrame = false;

    enum class Role { seller, moderator };
    // The demo accounts of the stand-in.
    static QString phoneOf(Role role) {
        return role == Role::seller ? QStringLiteral("998901234567") : QStringLiteral("998900000001");
    }

    // A signed-out run on `location`, in `locale`; the interface's clock runs at a tenth of its speed.
    void start(const QString &location = QStringLiteral("/login"), const QVariantMap &data = {},
               AppLocale locale = AppLocale::uz) {
        open({}, {}, location, data, locale);
    }

    // A run signed in as the demo seller or moderator (a real session of the stand-in), on the dashboard
    // with the seller console showing `page` (the moderator's console ignores it).
    void startSignedIn(Role role = Role::seller, MenuPage page = MenuPage::statistika,
                       AppLocale locale = AppLocale::uz) {
        stop();
        auto server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->state().demoEpoch = demoEpoch;
        server->seedDemoData();
        if (prepareRecords)
            prepareRecords(server->state());
        StandinAccount *account = server->state().accountByPhone(phoneOf(role));
        QVERIFY(account);
        const StandinCredentials session = server->state().openSession(account->id);
        const QHash<QString, QString> credentials{
            {QStringLiteral("session_id"), QString::fromLatin1(session.sessionId)},
            {QStringLiteral("csrf_token"), QString::fromLatin1(session.csrfToken)},
            {QStringLiteral("access_token"), QString::fromLatin1(session.access)}};
        const QHash<QString, QString> settings{{QStringLiteral("user_id"), QString::number(account->id)},
                                               {QStringLiteral("user_role"), account->role}};
        m_seededServer = std::move(server);
        m_firstPage = page;
        open(credentials, settings, QStringLiteral("/dashboard"), {}, locale, true);
    }

    SidebarProvider &sidebar() const { return Providers::of<SidebarProvider>(); }
    // The page the seller console's content area shows now, or null.
    template <typename Page> Page *menuPage() const { return window ? window->findChild<Page *>() : nullptr; }

    void open(const QHash<QString, QString> &credentials, const QHash<QString, QString> &settings,
              const QString &location, const QVariantMap &data, AppLocale locale, bool signedIn = false) {
        if (!signedIn)
            stop();
        static const bool themed = [] {
            AppTheme::apply(
                *qobject_cast<QApplication *>(QCoreApplication::instance())); // as the application looks
            return true;
        }();
        Q_UNUSED(themed);
        if (m_seededServer) { // startSignedIn's server, which holds the session
            server = std::move(m_seededServer);
        } else {
            server = std::make_unique<StandinServer>();
            QVERIFY(server->listen());
            server->state().demoEpoch = demoEpoch;
            server->seedDemoData();
            if (prepareRecords)
                prepareRecords(server->state());
        }
        ApiService::resetInstance(server->baseUrl());
        store = resetPrefs(credentials, settings);
        LocaleSettings::instance().setLocale(locale);
        AppClock::setScale(0.1);
        auth = &sharedSession();
        auth->setAuthenticated(signedIn);
        if (signedIn)
            QCoro::waitFor(auth->loadUserRole());
        providers = std::make_unique<Providers>();
        if (beforeStateObjects) // a test's own state objects come first and win the look-up
            beforeStateObjects(*providers);
        AppStartup::registerStateObjects(*providers, *auth);
        if (signedIn)
            sidebar().setPage(m_firstPage);
        nav = AppRouter::createRouter(*auth).release();
        if (consoleFrame) {
            std::unique_ptr<MainWindow> frame = makeConsoleFrame();
            frame->setRootView(nav);
            window = std::move(frame);
        } else {
            window = std::make_unique<QWidget>();
            window->setObjectName(QStringLiteral("testWindow"));
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(nav);
            window->resize(1200, 900);
            window->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (location != nav->currentPath())
            nav->go(location, data);
        // The page the router opened first (the splash) goes now, before its timers can move on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    void stop() {
        window.reset(); // the pages first, then the state they read
        m_seededServer.reset();
        nav = nullptr;
        providers.reset();
        server.reset();
        QTest::qWait(20); // calls cut off with the server end here, not in the next test
    }

    // The session state lives for the whole run, as in the application: an account call that a test
    // leaves running still has its state object when it ends.
    static AuthProvider &sharedSession() {
        static AuthProvider *session = new AuthProvider;
        return *session;
    }

    // Lets a page that was just opened lay itself out, as it would before the user can reach it.
    void settle() const {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <typename Page> Page *page() const { return qobject_cast<Page *>(nav->currentPage()); }
    QString path() const { return nav->currentPath(); }

    // The notice the window shows now: its kind ("error", "warning", "success", "info") and text.
    QString noticeKind() const {
        QWidget *notice = MessageHelper::currentNotice(window.get());
        return notice ? notice->property("noticeKind").toString() : QString();
    }
    QString noticeText() const {
        QWidget *notice = MessageHelper::currentNotice(window.get());
        if (!notice)
            return {};
        auto *label = notice->findChild<QLabel *>(QStringLiteral("messageNoticeText"));
        return label ? label->text() : QString();
    }
    void closeNotice() const {
        if (QWidget *notice = MessageHelper::currentNotice(window.get()))
            notice->hide();
    }

    // The account calls the service received, as their JSON bodies.
    QList<Json> bodiesTo(const QString &path) const {
        QList<Json> bodies;
        for (const StandinRequest &request : server->requestsTo(path))
            bodies.append(request.json());
        return bodies;
    }

private:
    std::unique_ptr<StandinServer> m_seededServer;
    MenuPage m_firstPage = MenuPage::statistika;
};

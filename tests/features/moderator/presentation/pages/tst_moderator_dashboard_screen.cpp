/*
 * Drives the moderator console inside a full app fixture: signing in as a moderator, moving
 * between sidebar pages, and signing out through the confirmation dialog. startModerator signs in
 * and sets NavigationService::onLogout to mark the auth provider signed out and clear the stored
 * token in a detached task. cleanup stops the fixture and clears that hook, so it never points at
 * a provider from a finished run. The page chosen in ModeratorNavigation carries across sign-ins
 * within the run, which is why the first test expects the dashboard and later tests set it back to
 * the dashboard.
 */
#include "fixtures/app_fixture.h"
#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "core/utils/detached.h"
#include "core/widgets/sidebar_menu.h"
#include "features/home/presentation/pages/dashboard_screen.h"
#include "features/moderator/presentation/pages/moderator_dashboard_screen.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/widgets/moderator_content.h"
#include "features/moderator/presentation/widgets/moderator_sidebar.h"
#include "i18n/translations.h"

#include <QPushButton>

class TestModeratorDashboardScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    void startModerator() {
        f.startSignedIn(AppFixture::Role::moderator);
        AuthProvider *auth = f.auth;
        // The hook captures the provider pointer of this start; cleanup sets it back to null
        // before the next start makes a new one.
        NavigationService::onLogout = [auth] {
            auth->setAuthenticated(false);
            startDetached(PrefsService::clearToken(), QStringLiteral("Clearing the session"));
        };
    }
    ModeratorDashboardScreen *console() const {
        // Null once the window is gone, so callers after a stop see no console.
        return f.window ? f.window->findChild<ModeratorDashboardScreen *>() : nullptr;
    }
    QPushButton *dialogButton(const char *name) const {
        return f.window->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Opens the sign-out question; gives its confirm button, or null when it did not open.
    QPushButton *pressLogout() {
        // The logout button is looked up by its object name inside the console.
        clickButton(console()->findChild<QPushButton *>("moderatorLogout"));
        QPushButton *confirm = nullptr;
        // Polls every 20 ms, up to 100 times (about 2 seconds), until the confirm button exists
        // and is visible.
        for (int i = 0; i < 100 && !(confirm && confirm->isVisible()); ++i) {
            QTest::qWait(20);
            confirm = dialogButton("signOutDialogConfirm");
        }
        QTest::qWait(100); // the dialog's fade-in
        // Looks the button up again after the wait, so null means the dialog never opened.
        return dialogButton("signOutDialogConfirm");
    }

private slots:
    void cleanup() {
        f.stop();
        NavigationService::onLogout = nullptr;
    }

    // Runs first: the first console of the run opens on the dashboard with its entry highlighted.
    void opensOnTheDashboard() {
        startModerator();
        QVERIFY(console());
        // The moderator console replaces the general sidebar, so there is no SidebarMenu in the
        // window.
        QVERIFY(!f.window->findChild<SidebarMenu *>());
        auto *title = console()->findChild<QLabel *>("moderatorDashboardTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), t().moderator.dashboard);
        const QList<ModeratorMenuItem *> items = console()->sidebar()->items();
        // There are three menu entries; the first, the dashboard, is current at start.
        QCOMPARE(items.size(), 3);
        QVERIFY(items[0]->isCurrent());
        QVERIFY(!items[1]->isCurrent());
        QCOMPARE(items[1]->text(), t().moderator.pendingProfiles);
        QCOMPARE(console()->sidebar()->width(), ModeratorSidebar::kWidth);
        QVERIFY(grabTo(f.window.get(), "moderator_console_uz"));
    }

    void chosenPageSurvivesSignOutAndIn() {
        startModerator();
        clickButton(console()->sidebar()->items()[1]);
        // Clicking the second entry stores pendingProfiles as the current page and shows
        // PendingProfilesScreen.
        QCOMPARE(ModeratorNavigation::currentPage().value(), ModeratorMenuPage::pendingProfiles);
        QVERIFY(console()->findChild<PendingProfilesScreen *>());
        QVERIFY(console()->sidebar()->items()[1]->isCurrent());
        QPushButton *confirm = pressLogout();
        QVERIFY(confirm);
        QVERIFY(grabTo(f.window.get(), "moderator_sign_out_uz"));
        QCOMPARE(confirm->text(), t().moderator.yes);
        clickButton(confirm);
        // Confirming runs the onLogout hook set in startModerator, so the provider reports signed
        // out.
        QTRY_COMPARE(f.path(), QStringLiteral("/login"));
        QVERIFY(!f.auth->isAuthenticated());
        QTRY_COMPARE(f.server->requestsTo("/auth/logout/").size(), 1); // sent, not waited for

        startModerator();
        QVERIFY(console());
        // After signing in again the console opens on the page chosen before, and that page
        // fetches the pending profiles once.
        QVERIFY(console()->findChild<PendingProfilesScreen *>());
        QTRY_COMPARE(f.server->requestsTo("/api/users/moderator/pending-profiles/").size(), 1);
        // Set back so later tests, which expect the dashboard, are not affected by this test's
        // choice.
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    void noKeepsTheSession() {
        startModerator();
        QVERIFY(pressLogout());
        clickButton(dialogButton("signOutDialogNo"));
        // Waits until the No button is gone or hidden, then a little longer so any late navigation
        // would show in the path.
        QTRY_VERIFY(!dialogButton("signOutDialogNo") || !dialogButton("signOutDialogNo")->isVisible());
        QTest::qWait(50);
        QCOMPARE(f.path(), QStringLiteral("/dashboard"));
        QVERIFY(f.auth->isAuthenticated());
        // Answering No sends no logout request.
        QVERIFY(f.server->requestsTo("/auth/logout/").isEmpty());
    }

    void signOutWithTheServerDown() {
        startModerator();
        QPushButton *confirm = pressLogout();
        QVERIFY(confirm);
        // The server is destroyed before confirming, so the logout request cannot be answered;
        // sign-out must still reach the login page, with up to 10 seconds allowed.
        f.server.reset();
        clickButton(confirm);
        QTRY_COMPARE_WITH_TIMEOUT(f.path(), QStringLiteral("/login"), 10000);
    }

    void reviewPageGoesWithTheSession() {
        startModerator();
        // A review page is pushed above the console; navigating to login must drop it and leave
        // one page in the stack.
        f.nav->pushPage(new ModeratorProfileDetailScreen(1));
        QVERIFY(f.page<ModeratorProfileDetailScreen>());
        QCoro::waitFor(NavigationService::navigateToLogin());
        QTRY_COMPARE(f.path(), QStringLiteral("/login"));
        QCOMPARE(f.nav->depth(), 1);
        QTRY_VERIFY(!f.window->findChild<ModeratorProfileDetailScreen *>());
    }
};

QTEST_MAIN(TestModeratorDashboardScreen)
#include "tst_moderator_dashboard_screen.moc"

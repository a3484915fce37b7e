/*
 * Checks that DashboardScreen builds the console for the role AuthProvider loaded from stored
 * preferences: a widget named moderatorConsole for a moderator role, otherwise a SidebarMenu with
 * a MainContent. Each test gets a fresh AuthProvider and Providers registry from init, with the
 * auth object handed in by raw pointer and the sidebar and companies providers created lazily. The
 * tests also cover keeping or rebuilding the console as the session changes, and the moderator
 * sign-out path through the confirmation dialog to NavigationService::onLogout.
 */
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "core/widgets/main_content.h"
#include "core/widgets/sidebar_menu.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/home/presentation/pages/dashboard_screen.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "fixtures/prefs_fixture.h"
#include "zarn_config.h"

#include <QDialog>
#include <QPushButton>

#include <QCoroTask>
#include <QTest>

class TestDashboardScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<Providers> providers;

    void loadRole(const QString &role) { // "-" for none stored
        // Replaces the stored preferences with only a user_role entry, or with none for "-", then
        // blocks on the coroutine until AuthProvider has read it back.
        resetPrefs({},
                   role == "-" ? QHash<QString, QString>{} : QHash<QString, QString>{{"user_role", role}});
        QCoro::waitFor(auth->loadUserRole());
    }

private slots:
    void init() {
        auth = std::make_unique<AuthProvider>();
        providers = std::make_unique<Providers>();
        providers->registerLazy<SidebarProvider>();
        providers->registerValue<AuthProvider>(auth.get());
        providers->registerLazy<CompaniesProvider>(); // the seller console opens on the statistics page
    }
    // Providers is reset first because it was given the raw pointer of auth in init.
    void cleanup() {
        providers.reset();
        auth.reset();
    }

    void consoleByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("moderator");
        QTest::newRow("moderator") << "moderator" << true;
        QTest::newRow("Moderator") << "Moderator" << true;
        QTest::newRow("MODERATOR") << "MODERATOR" << true;
        // Case does not matter to the role check, but whitespace does: the trailing blank selects
        // the seller console.
        QTest::newRow("trailing blank") << "moderator " << false;
        QTest::newRow("seller") << "seller" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absent") << "-" << false;
    }
    void consoleByRole() {
        QFETCH(QString, role);
        QFETCH(bool, moderator);
        loadRole(role);
        // The static predicate and the built widgets must agree, with exactly one of the two
        // consoles present.
        QCOMPARE(DashboardScreen::isModeratorRole(auth->role()), moderator);
        DashboardScreen dashboard;
        QCOMPARE(dashboard.showsModeratorConsole(), moderator);
        QCOMPARE(dashboard.findChild<SidebarMenu *>() != nullptr, !moderator);
        QCOMPARE(dashboard.findChild<MainContent *>() != nullptr, !moderator);
        QCOMPARE(dashboard.findChild<QWidget *>("moderatorConsole") != nullptr, moderator);
    }

    void followsTheSessionState() {
        loadRole("seller");
        DashboardScreen dashboard;
        QPointer<QWidget> seller = dashboard.console();
        Providers::of<SidebarProvider>().setPage(MenuPage::zaxira);
        QPointer<QWidget> page = dashboard.findChild<MainContent *>()->page();

        // Notified with the same kind of role: the console and its page stay.
        auth->setAuthenticated(true);
        // The same widget pointer, not just an equal console, shows that nothing was rebuilt.
        QCOMPARE(dashboard.console(), seller.data());
        QCOMPARE(dashboard.findChild<MainContent *>()->page(), page.data());

        loadRole("Moderator");
        QVERIFY(dashboard.showsModeratorConsole());
        // The old seller console goes away; polling for it means its deletion need not be
        // immediate.
        QTRY_VERIFY(!seller);
        loadRole("seller");
        QVERIFY(!dashboard.showsModeratorConsole());
        QCOMPARE(Providers::of<SidebarProvider>().currentPage(),
                 MenuPage::zaxira); // the selection outlives it
    }

    void moderatorPlaceholderSignsOut() {
        loadRole("moderator");
        // Port 1 on loopback gives a service that cannot answer, so the sign-out request fails,
        // yet the session must still end exactly once.
        ApiService::resetInstance(QUrl("http://127.0.0.1:1")); // no service: the session ends all the same
        int sessionEnds = 0;
        NavigationService::onLogout = [&] { ++sessionEnds; };
        DashboardScreen dashboard;
        dashboard.resize(1000, 800);
        dashboard.show();
        QTest::mouseClick(dashboard.findChild<QPushButton *>("moderatorLogout"), Qt::LeftButton);
        QTRY_VERIFY(dashboard.findChild<QDialog *>("signOutDialog"));
        QTest::mouseClick(
            dashboard.findChild<QDialog *>("signOutDialog")->findChild<QPushButton *>("signOutDialogConfirm"),
            Qt::LeftButton);
        QTRY_COMPARE(sessionEnds, 1);
        // Both are process-wide, so they are put back for the tests that follow.
        NavigationService::onLogout = nullptr;
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }
};

QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"

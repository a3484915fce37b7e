/*
 * Exercises the seller console's sidebar menu with Qt Test in two settings: a bare SidebarMenu
 * over a freshly registered SidebarProvider, built by init before each test, and the whole
 * application started through AppStartup from stored session preferences. Tests that need the
 * whole application first release the bare menu and registry, then call startApp, which leaves the
 * window on the dashboard. Rows are looked up by object name each time through row and marked,
 * never held across a change. Sign-out tests point ApiService at a StandinServer or an unreachable
 * address and restore the configured base URL at their end, so later tests use the normal API
 * again.
 */
#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/router/navigator.h"
#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_theme.h"
#include "core/widgets/main_content.h"
#include "core/widgets/sidebar_menu.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/home/presentation/pages/splash_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "main_window.h"
#include "my_app.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"
#include "checks/test_pictures.h"
#include "zarn_config.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// Qt Test calls init before and cleanup after every private slot, so these members are rebuilt for
// each test function.
class TestSidebarMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<Providers> providers;
    // Bare menu shown at the fixed sidebar width; only the bare-menu tests use it, and the
    // whole-app tests reset it at their start.
    std::unique_ptr<SidebarMenu> menu;
    // Whole-application context, set only by startApp; cleanup resets it after the menu and the
    // registry.
    std::unique_ptr<AppContext> context;

    // Looks the provider up in whatever Providers registry is alive at the moment of the call, the
    // one from init or the one the started application uses.
    SidebarProvider &sidebar() { return Providers::of<SidebarProvider>(); }

    // The rows of the menu that are there now (the list is made anew on every change).
    static SidebarRow *row(QWidget *root, const QString &name) {
        // Several rows may share a name while old lists still exist, so the first row that is
        // visible inside a visible list wins; null means the entry is not shown, for example
        // because its section is closed.
        for (SidebarRow *r : root->findChildren<SidebarRow *>(name)) {
            if (!r->isHidden() && r->parentWidget() && !r->parentWidget()->isHidden())
                return r;
        }
        return nullptr;
    }
    // Only selected rows inside visible lists count, and sorting makes the comparison with a fixed
    // list independent of child order; an empty result means no entry is marked.
    static QStringList marked(QWidget *root) {
        QStringList names;
        for (SidebarRow *r : root->findChildren<SidebarRow *>()) {
            if (r->isSelected() && r->parentWidget() && !r->parentWidget()->isHidden())
                names << r->objectName();
        }
        names.sort();
        return names;
    }
    void click(QWidget *root, const QString &name) {
        SidebarRow *r = row(root, name);
        // On a missing row the failure message is the row name; QVERIFY2 returns from click only,
        // so the failure is recorded for the calling test.
        QVERIFY2(r, qPrintable(name));
        QTest::mouseClick(r, Qt::LeftButton);
    }

    // The whole application, signed in as a seller, on the dashboard.
    void startApp(const QString &locale) {
        // The stored session id, CSRF token and seller role make startup sign the user in, and the
        // locale string chooses the starting language.
        resetPrefs({{"session_id", "abc"}, {"csrf_token", "c"}},
                   {{"user_role", "seller"}, {"app_locale", locale}});
        // Drops the locale set by init or an earlier test, so the stored preference decides it.
        LocaleSettings::instance().resetForTests();
        context = std::make_unique<AppContext>();
        // Blocks on the startup coroutine, then polls because the route may reach the dashboard
        // only after run has returned.
        QCoro::waitFor(AppStartup::run(*context));
        QTRY_COMPARE(path(), QStringLiteral("/dashboard"));
        // The offscreen screen is small: the pictures are taken of a restored window.
        context->window->setWindowState(Qt::WindowNoState);
        context->window->resize(1000, 800);
    }
    // Current route of the navigator under the context's root; valid only after startApp.
    QString path() const { return context->root->navigator()->currentPath(); }
    QWidget *window() const { return context->window.get(); }

private slots:
    void initTestCase() {
        // Runs once before all test functions, so the clock scale of 0.05 and the theme hold for
        // every test.
        AppClock::setScale(0.05);
        AppTheme::apply(*qApp);
    }
    void init() {
        // Each test starts in Uzbek, which fixes the expected texts and the combo's current entry;
        // tests that change the locale set it back.
        LocaleSettings::instance().setLocale(AppLocale::uz);
        providers = std::make_unique<Providers>();
        // A fresh registry per test, so the provider starts on its default page with no section
        // open.
        providers->registerLazy<SidebarProvider>();
        menu = std::make_unique<SidebarMenu>();
        menu->resize(SidebarMenu::kWidth, 800);
        menu->show();
    }
    void cleanup() {
        // Widgets go before the registry they read from, and the application context last; the
        // short wait lets deferred deletions run before the next test.
        menu.reset();
        providers.reset();
        context.reset();
        QTest::qWait(10);
    }

    // Default state: statistics is the marked page, section headers are shown, and entry texts
    // come from the current translations.
    void entriesAndMarking() {
        // Closed sections show their headers only.
        QVERIFY(row(menu.get(), "menuEntry:statistics"));
        QVERIFY(row(menu.get(), "menuEntry:newOrders"));
        for (const char *section : {"products", "customers", "finance", "settings", "help"})
            QVERIFY(row(menu.get(), QStringLiteral("menuSection:") + section));
        // An entry inside a closed section has no visible row.
        QVERIFY(!row(menu.get(), "menuEntry:chat"));
        QCOMPARE(marked(menu.get()), QStringList{"menuEntry:statistics"});
        QCOMPARE(row(menu.get(), "menuEntry:statistics")->text(), t().menu.statistics);

        // The shared page of two entries: each is marked when its section is opened, one at a time.
        sidebar().setPage(MenuPage::yordamchi);
        // The yordamchi page belongs to no single entry until a section is opened, so nothing is
        // marked and no section opens by itself.
        QCOMPARE(marked(menu.get()), QStringList());
        QCOMPARE(sidebar().openSection(), std::nullopt);
        click(menu.get(), "menuSection:customers");
        QCOMPARE(sidebar().openSection(), std::optional<QString>("customers"));
        QCOMPARE(marked(menu.get()), QStringList{"menuEntry:customerComments"});
        // Header rows carry their open state in the open property.
        QVERIFY(row(menu.get(), "menuSection:customers")->property("open").toBool());
        // Opening help closes customers, and the marking moves to help's entry for the same
        // yordamchi page.
        click(menu.get(), "menuSection:help");
        QCOMPARE(sidebar().openSection(), std::optional<QString>("help"));
        QCOMPARE(marked(menu.get()), QStringList{"menuEntry:aboutApp"});
        QVERIFY(!row(menu.get(), "menuEntry:customerComments")); // customers closed
        QVERIFY(!row(menu.get(), "menuSection:customers")->property("open").toBool());
    }

    // Only one section is open at a time, and entry clicks change the page but not the open
    // section.
    void oneOpenSectionAndEntryClicks() {
        click(menu.get(), "menuSection:products");
        QVERIFY(row(menu.get(), "menuEntry:addProduct"));
        click(menu.get(), "menuSection:settings");
        QVERIFY(!row(menu.get(), "menuEntry:addProduct"));
        QVERIFY(row(menu.get(), "menuEntry:paymentCards"));

        // A sub-entry changes the page and leaves the section open.
        click(menu.get(), "menuEntry:changePassword");
        QCOMPARE(sidebar().currentPage(), MenuPage::parolniAlmashtirish);
        QCOMPARE(sidebar().openSection(), std::optional<QString>("settings"));
        QCOMPARE(marked(menu.get()), QStringList{"menuEntry:changePassword"});
        // A top-level entry keeps settings open too; only clicking the settings header again
        // closes it.
        click(menu.get(), "menuEntry:newOrders");
        QCOMPARE(sidebar().currentPage(), MenuPage::yangiBuyurtmaBilanIshlash);
        QCOMPARE(sidebar().openSection(), std::optional<QString>("settings"));
        click(menu.get(), "menuSection:settings");
        QCOMPARE(sidebar().openSection(), std::nullopt);
        QVERIFY(!row(menu.get(), "menuEntry:changePassword"));
        QTest::qWait(10); // the old lists go without trouble
    }

    // The combo lists each language in its own name, in the same order as languageCodes.
    void languageListAndItsTexts() {
        auto *combo = menu->findChild<QComboBox *>("languageSelector");
        QVERIFY(combo);
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        QCOMPARE(names, (QStringList{"O'zbekcha", QString::fromUtf8("Русский"), "English",
                                     QString::fromUtf8("中文")}));
        // Index i of the combo and of languageCodes name the same language: index 1 is ru and
        // index 2 is en, which the later tests rely on.
        QCOMPARE(SidebarMenu::languageCodes(), (QStringList{"uz", "ru", "en", "zh"}));
        QCOMPARE(combo->currentText(), QStringLiteral("O'zbekcha"));
        QCOMPARE(combo->accessibleName(), QStringLiteral("Til / Язык"));

        // The combo found before the change still exists and follows the new locale, and the row
        // texts switch to English.
        LocaleSettings::instance().setLocale(AppLocale::en);
        QCOMPARE(combo->currentText(), QStringLiteral("English"));
        QCOMPARE(row(menu.get(), "menuEntry:statistics")->text(), QStringLiteral("Statistics"));
        QCOMPARE(menu->findChild<SidebarRow *>("sidebarLogout")->text(), QStringLiteral("Logout"));
    }

    // Picking Russian in the running console: the choice is saved, the console comes back through the
    // splash screen in Russian on the same page, and the next start is in Russian.
    void languageChoiceSavedAndUsedAtTheNextStart() {
        // The bare fixtures from init are released first; from here on the menu and providers are
        // the ones built by startup.
        menu.reset();
        providers.reset();
        startApp("uz");
        grabTo(window(), "seller_console_uz.png");
        Providers::of<SidebarProvider>().setPage(MenuPage::tolovKartalari);
        auto *combo = window()->findChild<QComboBox *>("languageSelector");
        QVERIFY(combo);
        // Counts router builds, so the restart after the language change shows up as exactly one
        // more build.
        const int builds = context->root->buildCount();
        // activated is emitted by hand, as a pick in the open list would emit it, since the menu
        // acts on that signal and setCurrentIndex only changes what the box shows.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::ru);
        // The saved locale is written asynchronously, so it is polled until it reads ru.
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("ru"));
        // A new router, which starts at the splash screen and comes back to the dashboard.
        QTRY_COMPARE(context->root->buildCount(), builds + 1);
        QTRY_COMPARE(path(), QStringLiteral("/dashboard"));
        QTRY_VERIFY(window()->findChild<SidebarMenu *>());
        // After the rebuild the window holds a new SidebarMenu, so rows are looked up in it and
        // not in the menu found before.
        SidebarMenu *ruMenu = window()->findChild<SidebarMenu *>();
        QCOMPARE(row(ruMenu, "menuEntry:statistics")->text(), QString::fromUtf8("Статистика"));
        QCOMPARE(ruMenu->findChild<QComboBox *>("languageSelector")->currentText(),
                 QString::fromUtf8("Русский"));
        // tolovKartalari, chosen before the change, is still the page shown after the rebuild.
        QCOMPARE(window()->findChild<MainContent *>()->shownValue(),
                 std::optional<MenuPage>(MenuPage::tolovKartalari));
        Providers::of<SidebarProvider>().setPage(MenuPage::parolniAlmashtirish);
        Providers::of<SidebarProvider>().toggleSection("settings");
        QTest::qWait(200); // the restored window's layout settles
        grabTo(window(), "seller_console_ru.png");

        // The next start: the settings file is kept, everything else is new.
        context.reset();
        // Clears the preferences service's in-memory state while the stored file stays; the device
        // locale is forced to English, so only the saved choice can make the result Russian.
        PrefsService::resetForTests();
        LocaleSettings::instance().resetForTests();
        LocaleSettings::instance().setDeviceLocaleSource([] { return QLocale(QLocale::English); });
        context = std::make_unique<AppContext>();
        QCoro::waitFor(AppStartup::run(*context));
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::ru);
        // Clears the forced device locale so it does not leak into later tests.
        LocaleSettings::instance().setDeviceLocaleSource({});
    }

    // Three ways of declining the sign-out dialog keep the session, and confirming it signs out.
    void signOutDialogAnswers() {
        menu.reset();
        providers.reset();
        startApp("uz");
        StandinServer server;
        QVERIFY(server.listen());
        // API calls go to the local server, so logout requests can be counted.
        ApiService::resetInstance(server.baseUrl());

        // "No", a click outside the card and the escape key leave the session alone.
        for (int way = 0; way < 3; ++way) {
            click(window(), "sidebarLogout");
            QTRY_VERIFY(window()->findChild<QDialog *>("signOutDialog"));
            auto *dialog = window()->findChild<QDialog *>("signOutDialog");
            QCOMPARE(dialog->findChild<QLabel *>("signOutDialogTitle")->text(), t().core.logoutTitle);
            QCOMPARE(dialog->findChild<QLabel *>("signOutDialogContent")->text(), t().core.logoutConfirm);
            if (way == 0) {
                grabTo(window(), "sign_out_dialog.png");
                QTest::mouseClick(dialog->findChild<QPushButton *>("signOutDialogNo"), Qt::LeftButton);
            } else if (way == 1) {
                // A click at (5, 5) lands on the dialog's corner, outside its card.
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
            QTRY_VERIFY(!window()->findChild<QDialog *>("signOutDialog"));
            // Gives any late navigation or request a moment to happen before checking that none
            // did.
            QTest::qWait(20);
            QCOMPARE(path(), QStringLiteral("/dashboard"));
            QVERIFY(context->auth->isAuthenticated());
        }
        // None of the three declines sent a logout request.
        QVERIFY(server.requestsTo("/auth/logout/").isEmpty());

        // Yes: the sign-in page, and the sign-out call is sent without being waited for.
        click(window(), "sidebarLogout");
        QTRY_VERIFY(window()->findChild<QDialog *>("signOutDialog"));
        QTest::mouseClick(
            window()->findChild<QDialog *>("signOutDialog")->findChild<QPushButton *>("signOutDialogConfirm"),
            Qt::LeftButton);
        QTRY_COMPARE(path(), QStringLiteral("/login"));
        // The logout POST may arrive after the navigation, so it is polled for.
        QTRY_COMPARE(server.requestsTo("/auth/logout/").size(), 1);
        QCOMPARE(server.requestsTo("/auth/logout/").first().method, QByteArray("POST"));
        // The stored token is cleared asynchronously, so it is polled until empty.
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        // Restores the configured API base URL for the tests that follow.
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }

    // The closed language box ignores the mouse wheel and the arrow and letter keys; only a choice in
    // its open list changes the language.
    void languageOnlyFromTheOpenList() {
        auto *combo = menu->findChild<QComboBox *>("languageSelector");
        QVERIFY(combo);
        QSignalSpy picked(combo, &QComboBox::activated);
        const QPoint centre = combo->rect().center();
        for (int delta : {-120, 120, -120}) {
            QWheelEvent wheel(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        }
        combo->setFocus();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Right})
            QTest::keyClick(combo, key);
        QTest::keyClicks(combo, "E");
        QCOMPARE(picked.count(), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("O'zbekcha"));
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::uz);

        // A choice in the open list does change it.
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        combo->view()->setCurrentIndex(combo->model()->index(2, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_COMPARE(LocaleSettings::instance().currentLocale(), AppLocale::en);
        QCOMPARE(picked.count(), 1);
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }

    // A question left open goes with its page when the session ends otherwise.
    void questionGoesWithItsPage() {
        menu.reset();
        providers.reset();
        startApp("uz");
        StandinServer server;
        QVERIFY(server.listen());
        ApiService::resetInstance(server.baseUrl());
        click(window(), "sidebarLogout");
        QTRY_VERIFY(window()->findChild<QDialog *>("signOutDialog"));
        // Navigating to login from elsewhere while the dialog is open must close it without
        // sending a logout request.
        QCoro::waitFor(NavigationService::navigateToLogin());
        QTRY_COMPARE(path(), QStringLiteral("/login"));
        QTRY_VERIFY(!window()->findChild<QDialog *>("signOutDialog"));
        QVERIFY(server.requestsTo("/auth/logout/").isEmpty());
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }

    // With no reachable server, confirming still ends the local session: login page, no token, and
    // the stored locale en kept.
    void signOutWithoutConnection() {
        menu.reset();
        providers.reset();
        startApp("en");
        ApiService::resetInstance(QUrl("http://127.0.0.1:1")); // nothing listens there
        click(window(), "sidebarLogout");
        QTRY_VERIFY(window()->findChild<QDialog *>("signOutDialog"));
        QTest::mouseClick(
            window()->findChild<QDialog *>("signOutDialog")->findChild<QPushButton *>("signOutDialogConfirm"),
            Qt::LeftButton);
        QTRY_COMPARE(path(), QStringLiteral("/login"));
        QVERIFY(!context->auth->isAuthenticated());
        QTRY_COMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        // Only the session is cleared; the language preference survives sign-out.
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("en"));
        ApiService::resetInstance(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl)));
    }
};

// Generates a main that creates the QApplication and runs every private slot of this class.
QTEST_MAIN(TestSidebarMenu)
#include "tst_sidebar_menu.moc"

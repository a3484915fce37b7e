/*
 * Exercises LanguageDropdown both alone in a bare host widget and inside the full app started
 * through AppStartup. It checks the dropdown's label, its popup menu of four languages, choice by
 * mouse and keyboard, and what a choice does to LocaleSettings and stored prefs. LocaleSettings is
 * a shared singleton, so each test sets the locale it needs and cleanup puts it back to uz. Before
 * each start, the app tests reset prefs and the locale state and pin the device locale to German.
 * A choice switches the running app and rebuilds the sign-in page, while the saved app_locale
 * stays as it was.
 */
#include "app_startup.h"
#include "core/router/navigator.h"
#include "core/services/prefs_service.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/language_dropdown.h"
#include "core/widgets/login_app_bar.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "main_window.h"
#include "my_app.h"
#include "fixtures/prefs_fixture.h"
#include "checks/test_pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestLanguageDropdown : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> host;
    // Owned by host through parenting, so this pointer dangles once host is reset or replaced.
    LanguageDropdown *dropdown = nullptr;
    // The running app; it is reset before a restart so the old page tree goes before the new one
    // is built.
    std::unique_ptr<AppContext> context;

    // Sets the locale before the dropdown is built, so its label starts from that locale. Each
    // call replaces the host, which deletes any earlier dropdown with it.
    void showDropdown(AppLocale current) {
        LocaleSettings::instance().setLocale(current);
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        dropdown = new LanguageDropdown(host.get());
        dropdown->move(100, 20);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    // Returns an empty list while no menu exists, since menu() is null when the dropdown is
    // closed.
    QList<QAbstractButton *> items() const {
        return dropdown->menu() ? dropdown->menu()->findChildren<QAbstractButton *>()
                                : QList<QAbstractButton *>();
    }
    // Entries are found by object name, e.g. "ru" gives languageItem_ru; a menu must be open,
    // because menu() is dereferenced without a check.
    QAbstractButton *item(const char *code) const {
        return dropdown->menu()->findChild<QAbstractButton *>(QStringLiteral("languageItem_") +
                                                              QLatin1String(code));
    }
    // With freshStores false, the prefs written by the earlier run stay in place, which is how the
    // tests model a restart of the app.
    void startApp(const QHash<QString, QString> &settings, bool freshStores = true) {
        if (freshStores)
            resetPrefs({}, settings);
        LocaleSettings::instance().resetForTests();
        // Pinned to German so that the fallback used when nothing is saved does not depend on the
        // machine running the tests.
        LocaleSettings::instance().setDeviceLocaleSource([] { return QLocale(QLocale::German); });
        context = std::make_unique<AppContext>();
        // Blocks on the startup coroutine, so the login page exists by the time startApp returns.
        QCoro::waitFor(AppStartup::run(*context));
    }
    LoginScreen *loginPage() const {
        return qobject_cast<LoginScreen *>(context->root->navigator()->currentPage());
    }

private slots:
    // Tears down the host and the app first, then restores uz so the next test starts from the
    // same locale.
    void cleanup() {
        host.reset();
        context.reset();
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }

    void showsTheCurrentLanguageAndMarksIt() {
        showDropdown(AppLocale::en);
        QCOMPARE(dropdown->text(), QStringLiteral("🇬🇧 English"));
        QCOMPARE(dropdown->accessibleName(), QStringLiteral("English"));
        QCOMPARE(dropdown->toolTip(), QStringLiteral("Til / Language"));
        QTest::mouseClick(dropdown, Qt::LeftButton);
        QVERIFY(dropdown->menu());
        QTRY_VERIFY(dropdown->menu()->isVisible());
        QStringList labels;
        QStringList marked;
        for (QAbstractButton *entry : items()) {
            labels << entry->text();
            if (entry->isChecked())
                marked << entry->text();
            // Every entry must have the same fixed row height.
            QCOMPARE(entry->height(), LanguageDropdown::kItemHeight);
        }
        QCOMPARE(labels, (QStringList{"O'zbekcha", "Русский", "English", "中文"}));
        QCOMPARE(marked, QStringList{"English"});
        // The menu's card opens 44 below the top of the closed selector, at its left edge.
        const QRect card = dropdown->menuCardGeometry();
        const QPoint selector = dropdown->mapToGlobal(QPoint(0, 0));
        QCOMPARE(card.top(), selector.y() + LanguageDropdown::kMenuOffset);
        QCOMPARE(card.left(), selector.x());
        QCOMPARE(dropdown->menu()->toolTip(), QStringLiteral("Til / Language"));
        grabTo(dropdown->menu(), QStringLiteral("language_menu_en"));
    }

    // resetPrefs clears stored prefs first, so a nullopt from getLocale at the end proves the
    // choice wrote nothing.
    void choiceChangesTheLanguageForTheRunOnly() {
        resetPrefs();
        showDropdown(AppLocale::uz);
        QSignalSpy changes(&LocaleSettings::instance(), &LocaleSettings::localeChanged);
        dropdown->openMenu();
        QTest::mouseClick(item("ru"), Qt::LeftButton);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::ru);
        // After a choice the menu is removed, so menu() turns null; it is polled because the
        // removal may not be immediate.
        QTRY_VERIFY(!dropdown->menu());
        QCOMPARE(dropdown->text(), QStringLiteral("🇷🇺 Русский"));
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::nullopt); // app_locale is not written
    }

    void currentChoiceAndEscapeChangeNothing() {
        showDropdown(AppLocale::zh);
        QSignalSpy changes(&LocaleSettings::instance(), &LocaleSettings::localeChanged);
        dropdown->openMenu();
        // Choosing the language already shown closes the menu without emitting localeChanged;
        // Escape then closes a reopened menu the same way.
        QTest::mouseClick(item("zh"), Qt::LeftButton);
        QTRY_VERIFY(!dropdown->menu());
        dropdown->openMenu();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dropdown->menu());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::zh);
    }

    void keyboardChoice() {
        showDropdown(AppLocale::uz);
        dropdown->setFocus();
        QTest::keyClick(dropdown, Qt::Key_Space);
        QVERIFY(dropdown->menu());
        QTRY_COMPARE(QApplication::focusWidget(), item("uz")); // the focus starts on the current entry
        // From uz, two Down presses pass ru and land on en, following the menu order uz, ru, en,
        // zh.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), item("en"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::en);
    }

    void choiceOnTheSignInPageRebuildsAFreshPage() {
        startApp({{"app_locale", "uz"}});
        QPointer<LoginScreen> first = loginPage();
        QVERIFY(first);
        QTest::keyClicks(first->phoneInput()->lineEdit(), "901234567");
        LanguageDropdown *selector = first->header()->languageDropdown();
        selector->openMenu();
        QTest::mouseClick(selector->menu()->findChild<QAbstractButton *>("languageItem_en"), Qt::LeftButton);
        QTRY_VERIFY(!first); // the old page goes with the old router
        LoginScreen *fresh = loginPage();
        QVERIFY(fresh);
        QCOMPARE(fresh->phoneInput()->text(), QString()); // what was typed is gone
        QCOMPARE(fresh->header()->button()->text(), QStringLiteral("Sign Up"));
        QCOMPARE(fresh->header()->languageDropdown()->shownLocale(), AppLocale::en);
        // The stored value is still the uz written before the start, not the en just chosen.
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("uz"));

        // The next start takes the saved language again.
        context.reset();
        // Restarts on the prefs left by the first run, with the device locale still German.
        startApp({}, false);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::uz);
        QCOMPARE(loginPage()->header()->button()->text(), QStringLiteral("Ro'yxatdan o'tish"));
    }

    // With nothing stored, choosing ru does not persist, so the restart falls back to the device
    // locale source.
    void nothingSavedGivesTheDeviceLanguageAtTheNextStart() {
        startApp({});
        LanguageDropdown *selector = loginPage()->header()->languageDropdown();
        selector->openMenu();
        QTest::mouseClick(selector->menu()->findChild<QAbstractButton *>("languageItem_ru"), Qt::LeftButton);
        QTRY_COMPARE(loginPage()->header()->languageDropdown()->shownLocale(), AppLocale::ru);
        context.reset();
        startApp({}, false); // a German device: Uzbek
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::uz);
    }

private:
};

QTEST_MAIN(TestLanguageDropdown)
#include "tst_language_dropdown.moc"

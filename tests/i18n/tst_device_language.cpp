// The device's language is the first of its preferred interface languages (LANGUAGE on this desktop),
// not only the locale of formats (LANG). The environment is set before the application object exists,
// as a user's session would have it.
#include "i18n/locale_settings.h"

#include <QCoreApplication>
#include <QTest>

class TestDeviceLanguage : public QObject {
    Q_OBJECT
private slots:
    void firstPreferredLanguageWins() {
        QCOMPARE(QLocale::system().uiLanguages().value(0).left(2), QStringLiteral("ru"));
        LocaleSettings::instance().resetForTests();
        LocaleSettings::instance().setDeviceLocaleSource({});
        QCOMPARE(LocaleSettings::instance().useDeviceLocale(), AppLocale::ru);
        QVERIFY(LocaleSettings::instance().takenFromDevice());
        QCOMPARE(LocaleSettings::devicePreferredLocale().language(), QLocale::Russian);
    }
};

int main(int argc, char *argv[]) {
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LANGUAGE", "ru:en");
    QCoreApplication app(argc, argv);
    TestDeviceLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_language.moc"

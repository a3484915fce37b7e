/*
 * Checks that AppStrings returns the error texts of whichever locale LocaleSettings holds at the
 * moment of the call, comparing some with literal texts and others with the stringsFor tables.
 * Cleanup resets the shared locale singleton so the next test starts from its default.
 */
#include "core/utils/app_strings.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QtTest>

class TestAppStrings : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { LocaleSettings::instance().resetForTests(); }
    void followsTheCurrentLanguage();
};

void TestAppStrings::followsTheCurrentLanguage() {
    LocaleSettings::instance().setLocale(AppLocale::ru);
    QCOMPARE(AppStrings::errorLogin(), QStringLiteral("Ошибка входа"));
    // These two are compared with the Russian table itself, so they hold whatever its wording is.
    QCOMPARE(AppStrings::errorRegister(), stringsFor(AppLocale::ru).core.errorRegister);
    QCOMPARE(AppStrings::errorCode(), stringsFor(AppLocale::ru).core.errorCode);
    // Read anew on every call.
    LocaleSettings::instance().setLocale(AppLocale::uz);
    QCOMPARE(AppStrings::errorLogin(), QStringLiteral("Kirishda xatolik"));
    LocaleSettings::instance().setLocale(AppLocale::en);
    QCOMPARE(AppStrings::errorCode(), QStringLiteral("Invalid code"));
}

QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"

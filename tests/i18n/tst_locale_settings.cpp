/*
 * Checks how the app picks its language: text tags are parsed into AppLocale with uz as the
 * fallback, a device locale is mapped through a source that can be swapped, localeChanged fires
 * only on a real change, and the supported locales keep a fixed order. LocaleSettings is one
 * shared instance, so init resets it before every test function.
 */
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QSignalSpy>
#include <QTest>

class TestLocaleSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { LocaleSettings::instance().resetForTests(); }

    // Rows pin the rules: a known lower-case code, bare or with subtags after '-' or '_' as in
    // en_US, zh-Hans-CN or en-419, gives that language; upper case, blanks, newlines, unknown
    // names, the empty tag and 'ru-RU-x' all give uz.
    void parse_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<AppLocale>("expected");
        const QList<QPair<const char *, AppLocale>> rows{
            {"uz", AppLocale::uz},         {"en", AppLocale::en},      {"ru", AppLocale::ru},
            {"zh", AppLocale::zh},         {"en_US", AppLocale::en},   {"en-GB", AppLocale::en},
            {"zh-Hans-CN", AppLocale::zh}, {"zh_TW", AppLocale::zh},   {"ru-RU", AppLocale::ru},
            {"uz-Latn-UZ", AppLocale::uz}, {"en-419", AppLocale::en},  {"EN", AppLocale::uz},
            {"en-us", AppLocale::uz},      {"english", AppLocale::uz}, {"de", AppLocale::uz},
            {"ru-RU-x", AppLocale::uz},    {"", AppLocale::uz},        {"en\n", AppLocale::uz},
            {" en", AppLocale::uz},        {"ru\nxx", AppLocale::uz},  {"zh-Hant", AppLocale::zh},
        };
        // A newline in a tag is written as a visible \n so each row name stays on one line in the
        // log.
        for (const auto &[tag, expected] : rows)
            QTest::newRow(QByteArray(tag).replace('\n', "\\n").constData())
                << QString::fromUtf8(tag) << expected;
    }
    void parse() {
        QFETCH(QString, tag);
        QFETCH(AppLocale, expected);
        QCOMPARE(AppLocaleUtils::parse(tag), expected);
    }

    void deviceLanguage_data() {
        QTest::addColumn<QLocale>("device");
        QTest::addColumn<AppLocale>("expected");
        QTest::newRow("Russian, any region") << QLocale(QLocale::Russian, QLocale::Ukraine) << AppLocale::ru;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << AppLocale::uz;
        QTest::newRow("traditional Chinese")
            << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong)
            << AppLocale::zh;
        QTest::newRow("Uzbek Cyrillic")
            << QLocale(QLocale::Uzbek, QLocale::CyrillicScript, QLocale::Uzbekistan) << AppLocale::uz;
        QTest::newRow("English US") << QLocale(QLocale::English, QLocale::UnitedStates) << AppLocale::en;
    }
    void deviceLanguage() {
        QFETCH(QLocale, device);
        QFETCH(AppLocale, expected);
        auto &settings = LocaleSettings::instance();
        // A fixed source keeps the row independent of the machine; the rows show that region and
        // script are ignored and that an unsupported language such as German falls back to uz.
        settings.setDeviceLocaleSource([device] { return device; });
        QCOMPARE(settings.useDeviceLocale(), expected);
        QCOMPARE(settings.currentLocale(), expected);
        QVERIFY(settings.takenFromDevice());
        settings.setDeviceLocaleSource({});
    }

    void changeIsAnnouncedOnceAndOnlyOnARealChange() {
        auto &settings = LocaleSettings::instance();
        // Before any language is set the base language is current, and its tree is the Uzbek one.
        QCOMPARE(settings.currentLocale(), AppLocale::uz);
        QCOMPARE(&t(), &stringsFor(AppLocale::uz));

        QSignalSpy spy(&settings, &LocaleSettings::localeChanged);
        // Choosing the language already current returns it and emits nothing; two calls with zh
        // emit once, carrying zh, and an explicit choice clears takenFromDevice.
        QCOMPARE(settings.setLocale(AppLocale::uz), AppLocale::uz);
        QCOMPARE(spy.count(), 0);
        settings.setLocale(AppLocale::zh);
        settings.setLocale(AppLocale::zh);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<AppLocale>(), AppLocale::zh);
        QVERIFY(!settings.takenFromDevice());
        QCOMPARE(&t(), &stringsFor(AppLocale::zh));
    }

    void supportedLocalesInOrder() {
        QStringList names;
        for (const QLocale &l : AppLocaleUtils::supportedLocales())
            names << QLocale::languageToCode(l.language());
        QCOMPARE(names, QStringList({"uz", "en", "ru", "zh"}));
        QCOMPARE(AppLocaleUtils::toString(AppLocale::ru), QStringLiteral("AppLocale.ru"));
    }
};

QTEST_GUILESS_MAIN(TestLocaleSettings)
#include "tst_locale_settings.moc"

#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "core/utils/co_wait_list.h"
#include "i18n/locale_settings.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Answers from a script and remembers what it was asked.
class FakeTranslator : public IMachineTranslator {
public:
    // Each machine call in order, as text and target code; tests compare this list to count calls
    // that missed the dictionary and cache.
    QList<QPair<QString, QString>> calls; // text, target
    bool failing = false;
    // While set, translate() suspends on released until a test calls wakeAll(), which lets a test
    // change the locale mid-flight.
    bool holding = false; // wait for release() before answering
    CoWaitList released;

    // The call is recorded before any wait or failure, so a held or failing call still counts.
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        calls.append({text, targetCode});
        if (holding)
            co_await released.wait();
        if (failing)
            co_return MachineTranslation{false, {}, QStringLiteral("no connection")};
        // Success echoes the text behind its target code, so "Salom" for ru gives "<ru> Salom" and
        // a test can see which target was used.
        co_return MachineTranslation{
            true, QStringLiteral("<") + targetCode + QStringLiteral("> ") + text, {}};
    }
};

} // namespace

class TestTranslationService : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeTranslator> fake;

    // Blocks on the singleton's task through QCoro::waitFor, so each test reads as a sequence of
    // plain calls.
    static QString translate(const QString &text) {
        return QCoro::waitFor(TranslationService::instance().translate(text));
    }

private slots:
    // Runs before each test: the service is a singleton, so the fake, the cache and the locale
    // must be reset or one test's answers leak into the next.
    void init() {
        fake = std::make_shared<FakeTranslator>();
        TranslationService::instance().setTranslator(fake);
        TranslationService::instance().clearCacheForTests();
        LocaleSettings::instance().resetForTests();
    }
    // Puts a real client back so the singleton does not keep this test's fake after the last test.
    void cleanupTestCase() {
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>());
    }

    void targetCodes() {
        // Chinese uses the code "zh-cn", the other locales their two-letter code.
        const QList<QPair<AppLocale, QString>> expected{
            {AppLocale::uz, "uz"}, {AppLocale::en, "en"}, {AppLocale::ru, "ru"}, {AppLocale::zh, "zh-cn"}};
        for (const auto &[locale, code] : expected) {
            LocaleSettings::instance().setLocale(locale);
            QCOMPARE(TranslationService::instance().currentTargetLang(), code);
            // Only Uzbek needs no translation, so texts are returned unchanged there.
            QCOMPARE(TranslationService::instance().needsTranslation(), locale != AppLocale::uz);
        }
    }

    void dictionaryLookups_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uz unchanged") << AppLocale::uz << "Toshkent shahri"
                                      << "Toshkent shahri";
        QTest::newRow("en exact") << AppLocale::en << "Toshkent shahri"
                                  << "Tashkent City";
        // Blanks around the text, including a tab, are trimmed before the dictionary lookup.
        QTest::newRow("en trimmed") << AppLocale::en << "  Toshkent shahri \t"
                                    << "Tashkent City";
        // Capitals and the several apostrophe forms (U+2019, a grave accent, U+02BC, U+2018) all
        // match the same dictionary entry.
        QTest::newRow("ru capitals and U+2019")
            << AppLocale::ru << QString::fromUtf8("FARG\u2019ONA VILOYATI")
            << QString::fromUtf8("Ферганская область");
        QTest::newRow("ru grave accent, U+02BC")
            << AppLocale::ru << QString::fromUtf8("Qoraqalpog`iston respublikasi")
            << QString::fromUtf8("Республика Каракалпакстан");
        QTest::newRow("en U+02BC and U+2018")
            << AppLocale::en << QString::fromUtf8("Sog\u02BCliqni saqlash") << "Healthcare";
        QTest::newRow("en U+2018") << AppLocale::en << QString::fromUtf8("Xizmat ko\u2018rsatish ")
                                   << "Services";
        QTest::newRow("zh 61") << AppLocale::zh << "Importyor" << QString::fromUtf8("进口商");
        QTest::newRow("zh 62") << AppLocale::zh << "importyor" << QString::fromUtf8("进口商");
        QTest::newRow("ru 61 exact") << AppLocale::ru << "Importyor" << QString::fromUtf8("Импортер");
        QTest::newRow("ru 62 exact") << AppLocale::ru << "importyor" << QString::fromUtf8("импортер");
        // All capitals normalise to the same key as both "Importyor" and "importyor"; the earlier
        // entry, the capitalised one, is returned.
        QTest::newRow("ru normalised: first entry wins")
            << AppLocale::ru << "IMPORTYOR" << QString::fromUtf8("Импортер");
        QTest::newRow("en first entry") << AppLocale::en << "Andijon viloyati"
                                        << "Andijan Region";
        QTest::newRow("zh select") << AppLocale::zh << "Tanlang" << QString::fromUtf8("选择");
        QTest::newRow("en apostrophe in value") << AppLocale::en << "Bolalar mollari"
                                                << "Children's Goods";
    }
    void dictionaryLookups() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        LocaleSettings::instance().setLocale(locale);
        QCOMPARE(translate(text), expected);
        // No machine call proves each answer came from the dictionary.
        QVERIFY(fake->calls.isEmpty());
        // A dictionary hit is remembered; Uzbek remembers nothing.
        QCOMPARE(TranslationService::instance().cacheSize(), locale == AppLocale::uz ? 0 : 1);
    }

    // Empty text returns empty in every language with no call and nothing cached.
    void emptyTextInEveryLanguage() {
        for (AppLocale locale : AppLocaleUtils::locales()) {
            LocaleSettings::instance().setLocale(locale);
            QCOMPARE(translate(QString()), QString());
        }
        QVERIFY(fake->calls.isEmpty());
        QCOMPARE(TranslationService::instance().cacheSize(), 0);
    }

    // Five lookups but three machine calls: the cache keys on text and target, so ru is reused
    // after the switch back from zh, and a trailing blank is not trimmed here, so that text goes
    // out on its own.
    void unknownNameGoesOutOncePerTarget() {
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<ru> Yangi kompaniya"));
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<ru> Yangi kompaniya"));
        LocaleSettings::instance().setLocale(AppLocale::zh);
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<zh-cn> Yangi kompaniya"));
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<ru> Yangi kompaniya"));
        // Another text, even one that differs only by blanks, is a text of its own.
        QCOMPARE(translate("Yangi kompaniya "), QStringLiteral("<ru> Yangi kompaniya "));
        QCOMPARE(fake->calls,
                 (QList<QPair<QString, QString>>{
                     {"Yangi kompaniya", "ru"}, {"Yangi kompaniya", "zh-cn"}, {"Yangi kompaniya ", "ru"}}));
    }

    // A failed call returns the source text and logs a warning, and leaves no cache entry.
    void failureIsNotRemembered() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        fake->failing = true;
        // Each expected warning is consumed once, so it must be announced again before each
        // failing call.
        QTest::ignoreMessage(QtWarningMsg, "Translation error: no connection");
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("Yangi kompaniya"));
        QCOMPARE(TranslationService::instance().cacheSize(), 0);
        QTest::ignoreMessage(QtWarningMsg, "Translation error: no connection");
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("Yangi kompaniya"));
        QCOMPARE(fake->calls.size(), 2);
        fake->failing = false;
        // The first success is sent and cached; the next identical call is answered from the
        // cache, so three calls in all.
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<en> Yangi kompaniya"));
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<en> Yangi kompaniya"));
        QCOMPARE(fake->calls.size(), 3);
    }

    // The target language is fixed when translate() starts, not when the answer comes back.
    void languageReadOnceAtTheStart() {
        LocaleSettings::instance().setLocale(AppLocale::ru);
        fake->holding = true;
        auto task = TranslationService::instance().translate("Yangi kompaniya");
        // One recorded call shows the task ran up to its wait before the locale changed.
        QCOMPARE(fake->calls.size(), 1);
        LocaleSettings::instance().setLocale(AppLocale::en);
        fake->released.wakeAll();
        // Released only after the switch to English, yet the answer is the Russian one and is
        // cached under ru.
        QCOMPARE(QCoro::waitFor(std::move(task)), QStringLiteral("<ru> Yangi kompaniya"));
        // Remembered for Russian, not for English.
        fake->holding = false;
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<en> Yangi kompaniya"));
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("<ru> Yangi kompaniya"));
        // Only the English lookup went out again; the Russian one was a cache hit.
        QCOMPARE(fake->calls.size(), 2);
    }

    // The LibreTranslate client against the stand-in's endpoint.
    void libreTranslateContract() {
        StandinServer server;
        QVERIFY(server.listen());
        const QUrl endpoint(server.baseUrl().toString() + "/translate");

        // An empty key sends no api_key field, as the body compared below shows.
        LibreTranslateClient keyless(endpoint, QString());
        MachineTranslation result =
            QCoro::waitFor(keyless.translate(QString::fromUtf8("Yangi o‘g‘it"), "zh-cn"));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.text, QString::fromUtf8("[zh] Yangi o‘g‘it"));
        StandinRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/translate"));
        QVERIFY(request.header("content-type").startsWith("application/json"));
        // Both sides are parsed and dumped the same way, so formatting of the raw body does not
        // matter; note the service code "zh-cn" goes out as "zh".
        QCOMPARE(
            QByteArray::fromStdString(request.json().dump()),
            QByteArray::fromStdString(
                Json::parse(R"({"q":"Yangi o‘g‘it","source":"auto","target":"zh","format":"text"})").dump()));
        QVERIFY(!request.hasHeader("cookie"));
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("x-csrftoken"));

        // With a key, api_key is added to the body, and the target "ru" is passed as is.
        LibreTranslateClient keyed(endpoint, QStringLiteral("k-123"));
        result = QCoro::waitFor(keyed.translate("Salom", "ru"));
        QVERIFY(result.ok);
        QCOMPARE(result.text, QStringLiteral("[ru] Salom"));
        QVERIFY(server.lastRequest().json()["api_key"] == Json("k-123"));
        QVERIFY(server.lastRequest().json()["target"] == Json("ru"));

        // A refusal and a reply without the translation are failures, and so is an unreachable service.
        Json refusal = Json::object();
        refusal["error"] = "Invalid API key";
        server.script("POST", "/translate", ScriptedReply::json(refusal, 403).onlyOnce());
        result = QCoro::waitFor(keyed.translate("Salom", "en"));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("HTTP 403: Invalid API key"));
        // The error text carries the status and the service's message, never the key.
        QVERIFY(!result.error.contains("k-123"));
        // An empty JSON object has no translation in it, so the call fails.
        server.script("POST", "/translate", ScriptedReply::json(Json::object()).onlyOnce());
        QVERIFY(!QCoro::waitFor(keyed.translate("Salom", "en")).ok);
        // A non-JSON page with a 502 status fails too.
        server.script("POST", "/translate", ScriptedReply::raw("<html></html>", "text/html", 502).onlyOnce());
        QVERIFY(!QCoro::waitFor(keyed.translate("Salom", "en")).ok);
        // Port 1 on the local host has no listener, so the connection itself fails.
        LibreTranslateClient offline(QUrl("http://127.0.0.1:1/translate"), QString());
        QVERIFY(!QCoro::waitFor(offline.translate("Salom", "en")).ok);
    }

    // The service with its real client, end to end against the stand-in.
    void serviceThroughTheStandin() {
        StandinServer server;
        QVERIFY(server.listen());
        // The real client replaces the fake; cleanupTestCase restores a default one afterwards.
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>(
            QUrl(server.baseUrl().toString() + "/translate"), QString()));
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("[ru] Yangi kompaniya"));
        // A dictionary hit goes nowhere near the network.
        QCOMPARE(translate("Toshkent shahri"), QString::fromUtf8("город Ташкент"));
        QCOMPARE(translate("Yangi kompaniya"), QStringLiteral("[ru] Yangi kompaniya"));
        // Three lookups, one request: the second "Yangi kompaniya" came from the cache.
        QCOMPARE(server.requestsTo("/translate").size(), 1);
    }
};

QTEST_MAIN(TestTranslationService)
#include "tst_translation_service.moc"

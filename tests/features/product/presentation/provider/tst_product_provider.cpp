/*
 * Tests ProductProvider on its own against a local test server, with no widgets. It covers
 * category loading and caching, asking again after an empty or failed reply, the error text on an
 * unreadable reply, machine translation of category names, and how add and update report through
 * isLoading and message. Each test gets a fresh server seeded with demo data, ApiService pointed
 * at it, the Uzbek locale and a cleared translation cache. signIn writes a session into the prefs
 * for the tests that send products.
 */
#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/services/translation_service.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/product/presentation/provider/product_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_products.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
// Translates by marking the text; records what it was asked.
class MarkingTranslator : public IMachineTranslator {
public:
    QStringList asked;
    // Answers success with the target code, a colon and the original text, so a machine-translated
    // name is easy to recognise; every text it is asked about is recorded in asked.
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        asked << text;
        co_return MachineTranslation{true, targetCode + QStringLiteral(": ") + text, {}};
    }
};
} // namespace

class TestProductProvider : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ProductProvider> provider;

    void signIn() {
        // Opens a session for that phone's account directly in the server's state and stores its
        // session id and CSRF token as prefs, so the provider's sending requests go out signed in.
        StandinAccount *seller = server->state().accountByPhone("998901234567");
        const StandinCredentials c = server->state().openSession(seller->id);
        resetPrefs({{"session_id", QString::fromLatin1(c.sessionId)},
                    {"csrf_token", QString::fromLatin1(c.csrfToken)}});
    }
    // Each category as "id=name", so ids and order are checked together.
    QStringList names() const {
        QStringList out;
        for (const ProductCategory &c : provider->categories())
            out << QString::number(c.id) + "=" + c.name;
        return out;
    }

private slots:
    void init() {
        resetPrefs();
        LocaleSettings::instance().setLocale(AppLocale::uz);
        TranslationService::instance().clearCacheForTests();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        ApiService::resetInstance(server->baseUrl());
        provider = std::make_unique<ProductProvider>(ApiService::instance());
    }
    void cleanup() {
        provider.reset();
        server.reset();
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }

    void registeredThird() {
        Providers providers;
        AuthProvider auth;
        AppStartup::registerStateObjects(providers, auth);
        QVERIFY(providers.registrationOrder().size() >= 3);
        // ProductProvider is registered third, and registering alone does not create it.
        QCOMPARE(providers.registrationOrder().at(2), std::type_index(typeid(ProductProvider)));
        QVERIFY(!providers.isCreated(std::type_index(typeid(ProductProvider))));
    }

    void categoriesLoadOnce() {
        QSignalSpy changes(provider.get(), &ChangeNotifier::changed);
        QCoro::waitFor(provider->fetchCategories());
        // One fetch gives two changes, loading on and then off. A second fetch, once the list is
        // filled, sends no request and gives no change.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(provider->categories().size(), 5);
        QCOMPARE(names().first(), QStringLiteral("1=Meva va sabzavotlar")); // Uzbek: as received
        QCoro::waitFor(provider->fetchCategories());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(server->requestsTo("/api/categories/").size(), 1);
        QVERIFY(!provider->isLoading());

        // Loaded in Uzbek, they stay so after the language changes.
        LocaleSettings::instance().setLocale(AppLocale::en);
        QCoro::waitFor(provider->fetchCategories());
        QCOMPARE(names().first(), QStringLiteral("1=Meva va sabzavotlar"));
    }

    void anEmptyOrFailedReplyAsksAgain() {
        // The two one-shot scripts are used in turn, an empty list and then a 500. Neither fills
        // the list, so each following fetch asks again, and the third gets the real five after
        // three requests in all.
        server->script("GET", "/api/categories/", ScriptedReply::json(Json::array()).onlyOnce());
        server->script("GET", "/api/categories/", ScriptedReply::detail("x", 500).onlyOnce());
        QCoro::waitFor(provider->fetchCategories());
        QVERIFY(provider->categories().isEmpty());
        QCoro::waitFor(provider->fetchCategories());
        QVERIFY(provider->categories().isEmpty());
        QVERIFY(!provider->message()); // a failed request is no unreadable reply
        QCoro::waitFor(provider->fetchCategories());
        QCOMPARE(provider->categories().size(), 5);
        QCOMPARE(server->requestsTo("/api/categories/").size(), 3);
    }

    void anUnreadableReplyLeavesTheErrorText() {
        server->script(
            "GET", "/api/categories/",
            ScriptedReply::raw(R"([{"id":1,"name":"A"},{"id":"2","name":"B"}])", "application/json")
                .onlyOnce());
        QSignalSpy changes(provider.get(), &ChangeNotifier::changed);
        QCoro::waitFor(provider->fetchCategories());
        QCOMPARE(provider->message(), std::optional<QString>(t().core.error));
        QVERIFY(provider->categories().isEmpty());
        QVERIFY(!provider->isLoading());
        // Still two changes, loading on and off, with the error text set by the time loading ends.
        QCOMPARE(changes.size(), 2);
    }

    void translatedKeepingIdsAndOrder() {
        auto translator = std::make_shared<MarkingTranslator>();
        TranslationService::instance().setTranslator(translator);
        LocaleSettings::instance().setLocale(AppLocale::en);
        server->script(
            "GET", "/api/categories/",
            ScriptedReply::raw(R"([{"id":7,"name":"Noyob buyumlar"},{"id":3,"name":"Meva va sabzavotlar"}])",
                               "application/json"));
        QCoro::waitFor(provider->fetchCategories());
        // The ids and the server's order stay as received. The name the translation dictionary
        // already knows is translated without the translator, so only the other one reaches it.
        QCOMPARE(names(), QStringList({"7=en: Noyob buyumlar", "3=Fruits and Vegetables"}));
        QCOMPARE(translator->asked, QStringList({"Noyob buyumlar"})); // the dictionary knew the other
        // The translator is global to TranslationService, so it is removed before the next test.
        TranslationService::instance().setTranslator(nullptr);
    }

    void sendingReportsThroughTheFlagAndMessage() {
        signIn();
        QSignalSpy changes(provider.get(), &ChangeNotifier::changed);
        QList<bool> loadingSeen;
        QList<bool> messageSeen;
        // Records the loading flag and the presence of a message at each change, so the sequence
        // of states is visible, not just the final one.
        connect(provider.get(), &ChangeNotifier::changed, this, [&] {
            loadingSeen << provider->isLoading();
            messageSeen << provider->message().has_value();
        });
        const qint64 id =
            server->state().area<StandinProductsState>().products.first().record["id"].get<qint64>();
        QVERIFY(QCoro::waitFor(
            provider->updateProduct(id, "Olma", 1, "100", "3", "d", "", {}, std::nullopt, {})));
        // A send gives exactly two changes: loading true at the start, then false at the end, with
        // no message on success.
        QCOMPARE(loadingSeen, QList<bool>({true, false}));
        QCOMPARE(messageSeen, QList<bool>({false, false}));

        // A refusal keeps the service's own text.
        QVERIFY(!QCoro::waitFor(provider->addProduct("Olma", 1, "100", "2.5", "d", "", {}, std::nullopt)));
        QVERIFY(provider->message());
        QVERIFY(provider->message()->contains("Butun son kiriting."));
        QVERIFY(!provider->isLoading());
        // The next send clears it at its start.
        loadingSeen.clear();
        messageSeen.clear();
        // The same call with "2" succeeds, and no change shows the earlier message, so it was
        // cleared when the send began.
        QVERIFY(QCoro::waitFor(provider->addProduct("Olma", 1, "100", "2", "d", "", {}, std::nullopt)));
        QCOMPARE(messageSeen, QList<bool>({false, false}));

        // A refusal that carries no text of its own gives the unknown-error text.
        server->script("POST", "/api/products/" + QString::number(id) + "/update/",
                       ScriptedReply::json(Json::object(), 400).onlyOnce());
        QVERIFY(!QCoro::waitFor(
            provider->updateProduct(id, "Olma", 1, "100", "3", "d", "", {}, std::nullopt, {})));
        QCOMPARE(provider->message(), std::optional<QString>(t().core.errorUnknown));
    }
};

QTEST_GUILESS_MAIN(TestProductProvider)
#include "tst_product_provider.moc"

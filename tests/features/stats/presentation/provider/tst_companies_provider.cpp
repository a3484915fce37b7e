/*
 * Tests CompaniesProvider against a scripted StandinServer: it loads the reference lists (regions,
 * categories and activity types) and the companies, names them per locale through
 * TranslationService, counts and filters by activity, lets only the newest overlapping load count,
 * and loads single company details. Each test gets a fresh server, ApiService, provider and
 * FakeTranslator from init, and the locale is Uzbek. cleanup destroys them in the reverse order of
 * creation, provider first, since the provider was built on the api. cleanupTestCase puts a
 * LibreTranslateClient back into the TranslationService singleton so the fake does not outlive the
 * test case.
 */
#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "i18n/locale_settings.h"
#include "fixtures/prefs_fixture.h"
#include "fixtures/record_lists.h"
#include "standin/standin_companies.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {
// Translates by a rule of the test; a rule that gives nothing is a failed translation.
class FakeTranslator : public IMachineTranslator {
public:
    // The default rule prefixes every text with "<en> ", so "Beta" becomes "<en> Beta"; tests swap
    // the rule to make chosen names fail or collide.
    std::function<std::optional<QString>(const QString &)> rule = [](const QString &text) {
        return std::optional<QString>(QStringLiteral("<en> ") + text);
    };
    // Every text sent for translation, in call order, so a test can check which names reached the
    // machine translator and which came from elsewhere.
    QStringList asked;

    // The second argument is ignored; the answer depends on the text alone.
    QCoro::Task<MachineTranslation> translate(QString text, QString) override {
        asked.append(text);
        const std::optional<QString> answer = rule(text);
        // An empty optional from the rule becomes an unsuccessful translation with no text and the
        // error "refused".
        if (!answer)
            co_return MachineTranslation{false, {}, QStringLiteral("refused")};
        co_return MachineTranslation{true, *answer, {}};
    }
};

// Builds an {"id", "name"} entry in the shape of the reference lists, e.g. named(1, "Alfa").
Json named(int id, const char *name) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = name;
    return entry;
}

// A discarded activity leaves the "activity" key out entirely, while nullptr writes JSON null and
// "" an empty string, so three different kinds of missing activity can be scripted.
Json company(int id, Json activity) {
    Json entry = Json::object();
    entry["profile_id"] = id;
    entry["name"] = std::string("C") + std::to_string(id); // not "C" + …: GCC 12 warns falsely at -O2
    if (!activity.is_discarded())
        entry["activity"] = activity;
    return entry;
}


// Renders the provider's activity counts as "name count #id" joined by ", ", for example "Alfa 2
// #1, Beta 1 #2".
QString countsOf(const CompaniesProvider &p) {
    QStringList parts;
    for (const auto &c : p.activityCounts())
        parts.append(c.name + " " + QString::number(c.count) + " #" + QString::number(c.id));
    return parts.join(", ");
}
} // namespace

class TestCompaniesProvider : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<CompaniesProvider> provider;
    std::shared_ptr<FakeTranslator> fake;

    // Activity types Alfa (1) and Beta (2), no regions or categories, companies Alfa, Beta, Alfa, none, "".
    void scriptSmallDirectory() {
        server->script("GET", "/api/users/regions/", ScriptedReply::json(Json::array()));
        server->script("GET", "/api/users/categories/", ScriptedReply::json(Json::array()));
        server->script("GET", "/api/users/activities/",
                       ScriptedReply::json(Json::array({named(1, "Alfa"), named(2, "Beta")})));
        // Of the six companies only 11, 12 and 13 carry a usable activity; 14 has null, 15 an
        // empty name and 16 no activity key at all.
        server->script(
            "GET", "/api/users/companies/",
            ScriptedReply::json(Json::array({company(11, "Alfa"), company(12, "Beta"), company(13, "Alfa"),
                                             company(14, nullptr), company(15, ""),
                                             company(16, Json(Json::value_t::discarded))})));
    }

private slots:
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        // The seeded demo data is what the tests that script nothing (regions, categories,
        // details) read.
        server->seedDemoData();
        api = std::make_unique<ApiService>(server->baseUrl());
        provider = std::make_unique<CompaniesProvider>(*api);
        fake = std::make_shared<FakeTranslator>();
        // The cache is cleared after the fake is installed, so translations cached by an earlier
        // test cannot answer without reaching the fake and hide names from fake->asked.
        TranslationService::instance().setTranslator(fake);
        TranslationService::instance().clearCacheForTests();
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }
    void cleanup() {
        provider.reset();
        api.reset();
        server.reset();
    }
    void cleanupTestCase() {
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>());
    }

    void uzbekUntouched() {
        QSignalSpy changes(provider.get(), &ChangeNotifier::changed);
        QCoro::waitFor(provider->loadInitialData());
        // loadInitialData raises and lowers the loading state once, so exactly two change
        // notifications are expected.
        QCOMPARE(changes.count(), 2); // started, ended
        QVERIFY(!provider->isLoading());
        // The seeded directory has 14 regions, and in Uzbek they keep their received names.
        QCOMPARE(provider->regions().size(), 14);
        QCOMPARE(provider->regions().first().name, QStringLiteral("Andijon viloyati"));
        QCOMPARE(provider->activityTypes().last().name, QStringLiteral("Hunarmandchilik"));
        QCoro::waitFor(provider->loadCompanies());
        QVERIFY(!provider->companies().isEmpty());
        QCOMPARE(provider->companies().first().region, QStringLiteral("Toshkent shahri"));
        // Uzbek names are shown as received, so nothing goes to the machine translator.
        QVERIFY(fake->asked.isEmpty());
        // A load without arguments records an unfiltered query.
        QVERIFY(provider->listQuery().isAll());
    }

    void englishKeepsSourceNames() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        QCoro::waitFor(provider->loadInitialData());
        const Region &first = provider->regions().first();
        // Regions and categories come out in English without the "<en> " prefix, so they are named
        // without the fake; only the activity types outside those names reach it.
        QCOMPARE(first.name, QStringLiteral("Andijan Region"));
        QCOMPARE(first.sourceName, QStringLiteral("Andijon viloyati"));
        QCOMPARE(provider->categories().first().name, QStringLiteral("Manufacturer"));
        QCOMPARE(provider->activityTypes().last().name, QStringLiteral("<en> Hunarmandchilik"));
        // Exactly these three activity names are sent, in this order; all other names are resolved
        // elsewhere.
        QCOMPARE(fake->asked, QStringList({"Distribyutor", "Eksportyor", "Hunarmandchilik"}));

        // The companies of the activity outside the dictionaries: narrowed by the received name.
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 15));
        QVERIFY(!provider->companies().isEmpty());
        for (const Company &c : provider->companies())
            QCOMPARE(c.activity, std::optional<QString>("<en> Hunarmandchilik"));
        // The query keeps both halves: no region and activity 15.
        QCOMPARE(provider->listQuery(), (CompaniesProvider::ListQuery{std::nullopt, 15}));
    }

    void countsAndFilter() {
        scriptSmallDirectory();
        QCoro::waitFor(provider->loadInitialData());
        QCoro::waitFor(provider->loadCompanies());
        // Companies 14, 15 and 16 have no usable activity and are left out; Alfa is counted twice
        // (11 and 13).
        QCOMPARE(countsOf(*provider), QStringLiteral("Alfa 2 #1, Beta 1 #2"));
        const auto byName = provider->companiesByActivityCount();
        QCOMPARE(byName.size(), 2);
        QCOMPARE(byName[0], qMakePair(QStringLiteral("Alfa"), 2));

        // Activity 1 keeps exactly the two Alfa companies.
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 1));
        QCOMPARE(idsOf(provider->companies()), QStringList({"11", "13"}));
        // An id no loaded type has narrows nothing; a type no company carries keeps nobody.
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 99));
        // All six companies remain, the three without an activity included.
        QCOMPARE(provider->companies().size(), 6);
        server->script("GET", "/api/users/activities/",
                       ScriptedReply::json(Json::array({named(1, "Alfa"), named(3, "Gamma")})));
        QCoro::waitFor(provider->loadInitialData());
        // Gamma (3) is a loaded type that no company carries, so the list is empty rather than
        // unfiltered.
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 3));
        QVERIFY(provider->companies().isEmpty());
        // Beta lost its type: its row stays, without an id.
        QCoro::waitFor(provider->loadCompanies());
        // Beta no longer matches any loaded type, so its count row keeps the name and shows -1 as
        // its id.
        QCOMPARE(countsOf(*provider), QStringLiteral("Alfa 2 #1, Beta 1 #-1"));
    }

    void unknownActivityWhileTypesEmpty() {
        // No reference lists are loaded here, so activity 5 cannot be matched to any type.
        QCoro::waitFor(provider->loadCompanies(2, 5));
        // Only the region reaches the server; the activity is never sent as a query parameter.
        QCOMPARE(server->lastRequest().query, QStringLiteral("region_id=2"));
        QVERIFY(!provider->companies().isEmpty()); // no types loaded: the region's companies all remain
    }

    // A translation that fails halfway, and two names translated alike: the filter and the counts still
    // go by the received names.
    void translationsThatFailOrCollide() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        scriptSmallDirectory();
        QCoro::waitFor(provider->loadInitialData());
        // Before the rule changes, Beta translates like every other name.
        QCOMPARE(provider->activityTypes()[1].name, QStringLiteral("<en> Beta"));

        // Cleared so that the new rule is consulted instead of the cached "<en> Beta".
        TranslationService::instance().clearCacheForTests();
        fake->rule = [](const QString &text) -> std::optional<QString> {
            if (text == "Beta")
                return std::nullopt;
            return QStringLiteral("<en> ") + text;
        };
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 2));
        // Filtering by activity 2 still finds company 12 even though its name could not be
        // translated.
        QCOMPARE(idsOf(provider->companies()), QStringList({"12"}));
        // A failed translation leaves the received name in place.
        QCOMPARE(provider->companies().first().activity, std::optional<QString>("Beta"));

        TranslationService::instance().clearCacheForTests();
        // Every name now translates to "Same", so two types share one shown name.
        fake->rule = [](const QString &) { return std::optional<QString>(QStringLiteral("Same")); };
        QCoro::waitFor(provider->loadCompanies());
        // The counts stay apart by id even though their shown names are equal.
        QCOMPARE(countsOf(*provider), QStringLiteral("Same 2 #1, Same 1 #2"));
        QCoro::waitFor(provider->loadCompanies(std::nullopt, 1));
        // Activity 1 still keeps only the Alfa companies; the filter does not go by the colliding
        // shown name.
        QCOMPARE(idsOf(provider->companies()), QStringList({"11", "13"}));
    }

    void overlappingLoadsKeepTheNewest() {
        // The region-1 reply is held back so that the region-2 load, started later, finishes
        // first.
        server->script("GET", "/api/users/companies/?region_id=1",
                       ScriptedReply::json(Json::array({company(1, "Alfa")})).delayed(300));
        server->script("GET", "/api/users/companies/?region_id=2",
                       ScriptedReply::json(Json::array({company(2, "Beta")})));
        // Started but not awaited, so its request is still pending when the second load runs.
        auto first = provider->loadCompanies(1);
        QCoro::waitFor(provider->loadCompanies(2));
        QCOMPARE(idsOf(provider->companies()), QStringList({"2"}));
        QVERIFY(!provider->isLoading());
        // The older load's late reply arrives here and must not overwrite the region-2 result.
        QCoro::waitFor(std::move(first));
        QCOMPARE(idsOf(provider->companies()), QStringList({"2"}));
        QVERIFY(!provider->isLoading());
        QCOMPARE(provider->listQuery().regionId, std::optional<qint64>(2));

        // While the newer load runs, the flag stays up even when an older one ends.
        auto slow = provider->loadCompanies(1);
        // Region 2 is now slower (600) than region 1 (300), so the older load ends while the newer
        // one is still waiting.
        server->script("GET", "/api/users/companies/?region_id=2",
                       ScriptedReply::json(Json::array({company(2, "Beta")})).delayed(600));
        auto newer = provider->loadCompanies(2);
        QCoro::waitFor(std::move(slow));
        // The older load finishing must not lower the flag that the newer one raised.
        QVERIFY(provider->isLoading());
        QCoro::waitFor(std::move(newer));
        QVERIFY(!provider->isLoading());
    }

    void failedLoads() {
        scriptSmallDirectory();
        QCoro::waitFor(provider->loadInitialData());
        // One unreadable reference list keeps all three old lists.
        server->script("GET", "/api/users/categories/", ScriptedReply::json(Json::array({7})));
        QCoro::waitFor(provider->loadInitialData());
        // The activity types from the first load are still the two scripted ones.
        QCOMPARE(provider->activityTypes().size(), 2);
        // An unreadable company list leaves no companies.
        QCoro::waitFor(provider->loadCompanies());
        // A good load first, so the empty list below comes from the bad reply and not from missing
        // data.
        QCOMPARE(provider->companies().size(), 6);
        // An activity that is the number 5 instead of a string makes the company list unreadable.
        server->script("GET", "/api/users/companies/", ScriptedReply::json(Json::array({company(1, 5)})));
        QCoro::waitFor(provider->loadCompanies());
        QVERIFY(provider->companies().isEmpty());
        // The loading flag is lowered after a failure too.
        QVERIFY(!provider->isLoading());
    }

    void details() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        // The first seeded company gives a profile id the server knows.
        const StandinCompany &known = server->state().area<StandinCompaniesState>().companies.first();
        QCoro::waitFor(provider->loadCompanyDetail(known.profileId));
        QVERIFY(provider->companyDetail());
        // With English chosen, the detail's region and activity type come out translated.
        QCOMPARE(provider->companyDetail()->region, QStringLiteral("Tashkent City"));
        QCOMPARE(provider->companyDetail()->activityType->name, QStringLiteral("Manufacturing"));
        QCOMPARE(provider->companyDetail()->organizationName, QStringLiteral("Zarafshon Agro MChJ"));
        QVERIFY(!provider->isDetailLoading());

        // An unknown id leaves no detail.
        QCoro::waitFor(provider->loadCompanyDetail(99999));
        QVERIFY(!provider->companyDetail());
        // An array where one company object is expected also leaves no detail.
        server->script("GET", "/api/users/companies/5/", ScriptedReply::json(Json::array()));
        QCoro::waitFor(provider->loadCompanyDetail(5));
        QVERIFY(!provider->companyDetail());
        QVERIFY(!provider->isDetailLoading());
    }
};

QTEST_GUILESS_MAIN(TestCompaniesProvider)
#include "tst_companies_provider.moc"

/*
 * Drives ProfileProvider against a local HTTP server seeded for each test, with the machine
 * translator swapped for counting or slow fakes, and checks what the provider keeps, translates
 * and signals. init starts the server and replaces its categories, regions and activities with
 * names that must reach the translator. It then opens a session for the seller found by phone,
 * stores that session's credentials in the preferences and points the ApiService singleton at the
 * server, so every test depends on init having run. The locale decides whether the translator is
 * asked at all. Scripted replies force wrong-shaped bodies, failures and delays, and detached
 * tasks let two loads or two district calls overlap.
 */
#include "core/services/api_service.h"
#include "core/services/translation_service.h"
#include "core/utils/detached.h"
#include "features/profile/presentation/provider/profile_provider.h"
#include "i18n/locale_settings.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_reference.h"
#include "standin/standin_server.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Counts what reaches the outside translation service and answers "[<target>] <text>".
class CountingTranslator : public IMachineTranslator {
public:
    // Every text passed in, in call order; tests compare this list to the expected sequence of
    // names.
    QStringList asked;
    // Finishes at once with success and the target code in brackets before the text, so "[en] X"
    // in an assertion shows that X went through this fake.
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        asked.append(text);
        co_return MachineTranslation{
            true, QStringLiteral("[") + targetCode + QStringLiteral("] ") + text, {}};
    }
};

// The same answers, each after a pause, so that a second load can end while the first one translates.
class SlowTranslator : public IMachineTranslator {
public:
    // Incremented before the pause, so a count of n means the n-th translation has started, not
    // that it has finished.
    int asked = 0;
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        ++asked;
        // The 150 ms pause for each name keeps a load translating long enough for a second load to
        // start and finish its fetches meanwhile.
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return MachineTranslation{
            true, QStringLiteral("[") + targetCode + QStringLiteral("] ") + text, {}};
    }
};

// Builds one reference entry of the form {"id": id, "name": name}, the shape the server returns
// for categories, regions and activities.
Json named(int id, const char *name) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = name;
    return entry;
}
} // namespace

// Each slot gets a fresh server, session and counting translator from init; cleanup sets the
// locale back to Uzbek and stops the server, so no later test inherits English or Russian.
class TestProfileProvider : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void uzbekTranslatesNothing();
    void englishTranslatesTheNamesInOrderAndNotifiesOnce();
    void aProfileOfTheWrongShapeKeepsTheOldLists();
    void refusedSaveInRussian();
    void acceptedSaveReloadsAndNotifiesTwice();
    void reloadOfTheWrongShapeAfterAnAcceptedSave();
    void overlappingDistrictCallsEndWithTheRegionAskedLast();
    void failedDistrictsGiveAnEmptyList();
    void overlappingLoadsEndWithTheShorterLists();
    void onlyTheNewestLoadEndsTheLoadingFlag();

private:
    // Owned for one test only; cleanup resets it, which closes the server.
    std::unique_ptr<StandinServer> m_server;
    // Shared with TranslationService as its active translator; the test keeps its own pointer so
    // it can read asked.
    std::shared_ptr<CountingTranslator> m_translator;
};

void TestProfileProvider::init() {
    m_server = std::make_unique<StandinServer>();
    // Without a listening server every request in the test would fail, so the test stops here.
    QVERIFY(m_server->listen());
    m_server->seedDemoData();
    StandinState &state = m_server->state();
    // Names that no built-in dictionary knows, so each one reaches the translator.
    state.categories =
        Json::array({named(1, "Birinchi toifa"), named(2, "Ikkinchi toifa"), named(3, "Uchinchi toifa")});
    // Region ids 1 and 13 are the ones the district tests ask for; the server answers five
    // districts for 1 and six for 13.
    state.regions = Json::array({named(1, "Shimoliy viloyat"), named(13, "Janubiy viloyat")});
    state.activities = Json::array({named(1, "Birinchi faoliyat"), named(2, "Ikkinchi faoliyat"),
                                    named(3, "Uchinchi faoliyat"), named(4, "To'rtinchi faoliyat")});
    // The seller looked up by phone must exist in the seeded data, because its id opens the
    // session whose tokens are stored below.
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    QVERIFY(seller);
    const StandinCredentials session = state.openSession(seller->id);
    // resetPrefs leaves only these three session values, dropping anything an earlier test stored.
    resetPrefs({{QStringLiteral("session_id"), QString::fromLatin1(session.sessionId)},
                {QStringLiteral("csrf_token"), QString::fromLatin1(session.csrfToken)},
                {QStringLiteral("access_token"), QString::fromLatin1(session.access)}});
    // Rebuilds the ApiService singleton on this test's server URL, because each test starts a new
    // server.
    ApiService::resetInstance(m_server->baseUrl());
    m_translator = std::make_shared<CountingTranslator>();
    TranslationService::instance().setTranslator(m_translator);
    // Without clearing, a name translated in an earlier test could be answered from the cache and
    // never reach the translator, which would break the counts.
    TranslationService::instance().clearCacheForTests();
    // Uzbek is the starting locale; uzbekTranslatesNothing relies on it.
    LocaleSettings::instance().setLocale(AppLocale::uz);
}

void TestProfileProvider::cleanup() {
    // Restores the locale before the next init, because several tests switch to English or
    // Russian.
    LocaleSettings::instance().setLocale(AppLocale::uz);
    m_server.reset();
}

// With Uzbek as the locale the translator is never asked, and the names arrive exactly as the
// server sends them.
void TestProfileProvider::uzbekTranslatesNothing() {
    ProfileProvider provider;
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    QCoro::waitFor(provider.loadInitialData());
    QVERIFY(m_translator->asked.isEmpty());
    // Two signals, the start and the end of the load, with no translation pass between them.
    QCOMPARE(notified.count(), 2);
    QCOMPARE(provider.categories().size(), 3);
    QCOMPARE(provider.categories().at(1).name, QStringLiteral("Ikkinchi toifa"));
    // The second region keeps its server id 13, so ids come from the data and not from list
    // positions.
    QCOMPARE(provider.regions().at(1).id, 13);
    QCOMPARE(provider.activityTypes().size(), 4);
    QVERIFY(provider.profile());
    QCOMPARE(provider.profile()->organizationName, QStringLiteral("Zarafshon Agro MChJ"));
    // A successful load leaves errorMessage empty and clears isLoading.
    QVERIFY(!provider.errorMessage());
    QVERIFY(!provider.isLoading());
}

void TestProfileProvider::englishTranslatesTheNamesInOrderAndNotifiesOnce() {
    LocaleSettings::instance().setLocale(AppLocale::en);
    ProfileProvider provider;
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    QCoro::waitFor(provider.loadInitialData());
    // The asked list shows the order in which names are handed over: categories, then regions,
    // then activity types, each in list order.
    const QStringList order{QStringLiteral("Birinchi toifa"),     QStringLiteral("Ikkinchi toifa"),
                            QStringLiteral("Uchinchi toifa"),     QStringLiteral("Shimoliy viloyat"),
                            QStringLiteral("Janubiy viloyat"),    QStringLiteral("Birinchi faoliyat"),
                            QStringLiteral("Ikkinchi faoliyat"),  QStringLiteral("Uchinchi faoliyat"),
                            QStringLiteral("To'rtinchi faoliyat")};
    QCOMPARE(m_translator->asked, order);
    // Start, the end of the translation pass, the end of the load.
    QCOMPARE(notified.count(), 3);
    // Translation replaces the name but keeps the id, so the third category still has id 3.
    QCOMPARE(provider.categories().at(2).id, 3);
    QCOMPARE(provider.categories().at(2).name, QStringLiteral("[en] Uchinchi toifa"));
    QCOMPARE(provider.regions().at(1).id, 13);
    QCOMPARE(provider.regions().at(1).name, QStringLiteral("[en] Janubiy viloyat"));
    QCOMPARE(provider.activityTypes().at(3).name, QStringLiteral("[en] To'rtinchi faoliyat"));

    // Districts in English too, one name at a time, in list order.
    m_translator->asked.clear();
    // Region 1 answers five districts, and each one is translated.
    QCoro::waitFor(provider.fetchDistricts(1));
    QCOMPARE(provider.districts().size(), 5);
    QCOMPARE(provider.districts().first().name, QStringLiteral("[en] Andijon shahri"));
    // asked was cleared just before, so these five asks are the districts only and include no
    // names from the load.
    QCOMPARE(m_translator->asked.size(), 5);
}

// A profile reply of the wrong shape fails the whole load. The error carries kLoadErrorPrefix, and
// the lists and profile stay as the previous load left them.
void TestProfileProvider::aProfileOfTheWrongShapeKeepsTheOldLists() {
    ProfileProvider provider;
    QCoro::waitFor(provider.loadInitialData());
    QCOMPARE(provider.categories().size(), 3);

    // The categories change on the server, so if the failed load kept any result the size would
    // become 1.
    m_server->state().categories = Json::array({named(9, "Yangi toifa")});
    // A JSON array where an object is expected; without onlyOnce the script stays in force, so the
    // fresh provider below fails in the same way.
    m_server->script("GET", QStringLiteral("/api/users/profile/"), ScriptedReply::json(Json::array()));
    QCoro::waitFor(provider.loadInitialData());
    QVERIFY(provider.errorMessage());
    // If the prefix check fails, the full message is printed.
    QVERIFY2(provider.errorMessage()->startsWith(QString::fromUtf8(ProfileProvider::kLoadErrorPrefix)),
             qPrintable(*provider.errorMessage()));
    QCOMPARE(provider.categories().size(), 3); // none of the four results is kept
    QCOMPARE(provider.profile()->organizationName, QStringLiteral("Zarafshon Agro MChJ"));
    QVERIFY(!provider.isLoading());

    // On the first load the lists stay empty.
    ProfileProvider fresh;
    // With no earlier load to fall back on, a failing load leaves empty lists and no profile.
    QCoro::waitFor(fresh.loadInitialData());
    QVERIFY(fresh.categories().isEmpty());
    QVERIFY(!fresh.profile());
}

// Under the Russian locale, field errors from the server make updateProfile return false, set the
// message compared below and leave the profile unchanged.
void TestProfileProvider::refusedSaveInRussian() {
    LocaleSettings::instance().setLocale(AppLocale::ru);
    ProfileProvider provider;
    QCoro::waitFor(provider.loadInitialData());
    Json errors = Json::object();
    // A list of field errors keyed by organization_name, the body fieldErrors scripts for the
    // POST.
    errors["organization_name"] = Json::array({"Bu maydon majburiy."});
    m_server->script("POST", QStringLiteral("/api/users/profile/"), ScriptedReply::fieldErrors(errors));
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    // Only the emptied organization_name is sent, so the server's refusal is the only outcome
    // tested.
    const bool accepted = QCoro::waitFor(
        provider.updateProfile({{QStringLiteral("organization_name"), QString()}}, {}, {}, std::nullopt));
    QVERIFY(!accepted);
    QCOMPARE(provider.errorMessage(), QStringLiteral("Saqlashda xatolik yuz berdi"));
    QCOMPARE(provider.profile()->organizationName, QStringLiteral("Zarafshon Agro MChJ"));
    // A refused save emits two change signals.
    QCOMPARE(notified.count(), 2);
    QVERIFY(!provider.isLoading());
}

// An accepted save is followed by a GET of the profile, so the provider shows what the server now
// holds.
void TestProfileProvider::acceptedSaveReloadsAndNotifiesTwice() {
    ProfileProvider provider;
    QCoro::waitFor(provider.loadInitialData());
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    const bool accepted = QCoro::waitFor(provider.updateProfile(
        {{QStringLiteral("organization_name"), QStringLiteral("Yangi Nom MChJ")}}, {1}, {}, std::nullopt));
    QVERIFY(accepted);
    QCOMPARE(notified.count(), 2);
    QVERIFY(!provider.errorMessage());
    QCOMPARE(provider.profile()->organizationName, QStringLiteral("Yangi Nom MChJ"));
    QCOMPARE(provider.profile()->images.size(), 1); // photo 1 removed, read back from the service
    // The last request to the profile path is a GET, which shows that the reload came after the
    // POST.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/api/users/profile/")).last().method, QByteArray("GET"));
}

// If the reload after an accepted save returns the wrong shape, the save still reports success,
// keeps the old profile, sets no error and clears the loading flag.
void TestProfileProvider::reloadOfTheWrongShapeAfterAnAcceptedSave() {
    ProfileProvider provider;
    QCoro::waitFor(provider.loadInitialData());
    m_server->script("GET", QStringLiteral("/api/users/profile/"),
                     ScriptedReply::json(Json::array()).onlyOnce());
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    const bool accepted = QCoro::waitFor(provider.updateProfile(
        {{QStringLiteral("organization_name"), QStringLiteral("Yangi Nom MChJ")}}, {}, {}, std::nullopt));
    // The service has the profile: the save counts as done, the old profile stays, the page is released.
    QVERIFY(accepted);
    QVERIFY(!provider.isLoading());
    QCOMPARE(notified.count(), 2);
    QVERIFY(!provider.errorMessage());
    // The old name remains because the reload's result was discarded, even though the server
    // stored the new one.
    QCOMPARE(provider.profile()->organizationName, QStringLiteral("Zarafshon Agro MChJ"));
}

// Two district calls overlap: region 1's reply is held 300 ms and region 13's is not. The
// districts must end as region 13's, the region asked last, even after region 1's slow reply
// arrives.
void TestProfileProvider::overlappingDistrictCallsEndWithTheRegionAskedLast() {
    LocaleSettings::instance().setLocale(AppLocale::en);
    // The server delays district requests for region 1 by this many milliseconds.
    m_server->state().area<StandinReferenceState>().districtDelayMs.insert(1, 300);
    ProfileProvider provider;
    bool firstEnded = false;
    // The lambda captures nothing and takes its state by reference, because captures would die
    // with the temporary lambda object while the coroutine still runs; the provider and flag
    // outlive it, since the test waits for firstEnded before returning.
    auto first = [](ProfileProvider &p, bool &ended) -> QCoro::Task<> {
        co_await p.fetchDistricts(1);
        ended = true;
    };
    // startDetached runs the task without awaiting it, so the test goes on while region 1's
    // request waits.
    startDetached(first(provider, firstEnded), QStringLiteral("first region"));
    // The loading flag is already set while the first call is suspended.
    QVERIFY(provider.isDistrictsLoading());
    QCoro::waitFor(provider.fetchDistricts(13));
    // The region asked last is in; the slow call of the first region still runs.
    QVERIFY(!firstEnded);
    QVERIFY(!provider.isDistrictsLoading());
    // Six districts, the count the server has for region 13.
    QCOMPARE(provider.districts().size(), 6);
    QCOMPARE(provider.districts().first().name, QStringLiteral("[en] Chilonzor tumani"));
    // Waits for region 1's delayed reply, then checks that it neither replaced the newer list nor
    // left the loading flag set.
    QTRY_VERIFY(firstEnded);
    QVERIFY(!provider.isDistrictsLoading());
    QCOMPARE(provider.districts().size(), 6);
    QCOMPARE(provider.districts().first().name, QStringLiteral("[en] Chilonzor tumani"));
}

// A failing district fetch empties the previous list instead of keeping it, and sets no error
// message.
void TestProfileProvider::failedDistrictsGiveAnEmptyList() {
    ProfileProvider provider;
    QCoro::waitFor(provider.fetchDistricts(13));
    QCOMPARE(provider.districts().size(), 6);
    m_server->script("GET", QStringLiteral("/api/users/districts/"),
                     ScriptedReply::detail(QStringLiteral("Xato"), 500));
    QSignalSpy notified(&provider, &ChangeNotifier::changed);
    QCoro::waitFor(provider.fetchDistricts(13));
    QVERIFY(provider.districts().isEmpty());
    QVERIFY(!provider.isDistrictsLoading());
    QVERIFY(!provider.errorMessage());
    // Two signals, the start and the end of the failed fetch.
    QCOMPARE(notified.count(), 2);
}

// A second load whose shorter lists arrive while the first load still translates its names: the first
// pass stops instead of writing past the new lists' end, and the lists end as the second load's, translated.
void TestProfileProvider::overlappingLoadsEndWithTheShorterLists() {
    // In English every name passes through SlowTranslator, at 150 ms each.
    LocaleSettings::instance().setLocale(AppLocale::en);
    auto slow = std::make_shared<SlowTranslator>();
    // Replaces the counting translator for this test only; the next init installs a new one.
    TranslationService::instance().setTranslator(slow);
    ProfileProvider provider;
    int ended = 0;
    auto load = [](ProfileProvider &p, int &count) -> QCoro::Task<> {
        co_await p.loadInitialData();
        ++count;
    };
    startDetached(load(provider, ended), QStringLiteral("first load"));
    // The first load's lists are in and its second name is being translated: a list of one entry written
    // at that place would be written past its end.
    QTRY_VERIFY(slow->asked >= 2);
    QCOMPARE(provider.categories().size(), 3);

    StandinState &state = m_server->state();
    // Each list shrinks to one entry, so any index above 0 left over from the first load's pass
    // would point past the end.
    state.categories = Json::array({named(7, "Yettinchi toifa")});
    state.regions = Json::array({named(13, "Janubiy viloyat")});
    state.activities = Json::array({named(9, "To'qqizinchi faoliyat")});
    startDetached(load(provider, ended), QStringLiteral("second load"));
    // Both loads must end; the 10 s timeout leaves room for translations at 150 ms per name.
    QTRY_COMPARE_WITH_TIMEOUT(ended, 2, 10000);

    QCOMPARE(provider.categories().size(), 1);
    QCOMPARE(provider.categories().first().id, 7);
    QCOMPARE(provider.categories().first().name, QStringLiteral("[en] Yettinchi toifa"));
    QCOMPARE(provider.regions().size(), 1);
    QCOMPARE(provider.regions().first().name, QStringLiteral("[en] Janubiy viloyat"));
    // sourceName keeps the untranslated text next to the translated name.
    QCOMPARE(provider.regions().first().sourceName, QStringLiteral("Janubiy viloyat"));
    QCOMPARE(provider.activityTypes().size(), 1);
    QCOMPARE(provider.activityTypes().first().name, QStringLiteral("[en] To'qqizinchi faoliyat"));
    QVERIFY(!provider.isLoading());
    QVERIFY(!provider.errorMessage());
    // The first pass stopped at the new lists: it did not go on through its nine names.
    QVERIFY2(slow->asked < 9 + 3, qPrintable(QString::number(slow->asked)));
}

// The first load ends while the second still waits for its profile: the page keeps its placeholder, and the
// lists are the second load's, not the first's.
void TestProfileProvider::onlyTheNewestLoadEndsTheLoadingFlag() {
    // Each load's category reply is scripted once with its own delay, so the first load finishes
    // while the second still waits for the server.
    ProfileProvider provider;
    int ended = 0;
    auto load = [](ProfileProvider &p, int &count) -> QCoro::Task<> {
        co_await p.loadInitialData();
        ++count;
    };
    // Each load's category list answers late: the first after 300 ms, the second after 1.5 s.
    const QString categoriesPath = QStringLiteral("/api/users/categories/");
    // A one-time reply with the current categories, held 300 ms by the server.
    ScriptedReply slow = ScriptedReply::json(m_server->state().categories);
    slow.once = true;
    slow.delayMs = 300;
    m_server->script("GET", categoriesPath, slow);
    startDetached(load(provider, ended), QStringLiteral("first load"));
    // One pending reply means the first load's category request is already held, so the first load
    // cannot consume the second script below.
    QTRY_COMPARE(m_server->pendingReplyCount(), 1); // the first load's list waits

    slow = ScriptedReply::json(Json::array({named(7, "Yettinchi toifa")}));
    slow.once = true;
    slow.delayMs = 1500;
    // The second load's one-time reply has a single category and is held 1.5 s, so the first load
    // ends well before it.
    m_server->script("GET", categoriesPath, slow);
    startDetached(load(provider, ended), QStringLiteral("second load"));
    // The first load has ended while the second still waits.
    QTRY_COMPARE(ended, 1);
    // isLoading stays true, because an older load ending does not clear the flag of a newer one.
    QVERIFY(provider.isLoading());
    QVERIFY(provider.categories().isEmpty()); // the first load's lists were not kept

    // The 5 s timeout covers the 1.5 s delay and the rest of the second load.
    QTRY_COMPARE_WITH_TIMEOUT(ended, 2, 5000);
    QVERIFY(!provider.isLoading());
    QCOMPARE(provider.categories().size(), 1);
    QCOMPARE(provider.categories().first().id, 7);
    QVERIFY(provider.profile());
}

// QTEST_MAIN creates the application object whose event loop runs the coroutines, timers and
// network replies.
QTEST_MAIN(TestProfileProvider)
#include "tst_profile_provider.moc"

/*
 * Tests ModeratorProvider against a scripted service client that replies by path and logs every
 * request. Each init sets the Uzbek locale, replaces the client with an empty one and builds a new
 * provider over it, so no replies, calls or forms carry over between tests. loadProfiles scripts
 * the pending-profiles reply and waits for one fetch. The tests then check the provider's list,
 * its busy flag and the message it keeps after fetches, refused and accepted decisions, and detail
 * reads.
 */
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {

// A service client that answers each path with a scripted result map and records what it was asked.
class ScriptedApi : public IApiService {
public:
    // Replies are looked up by exact path; a path with no entry answers failure "no reply", so an
    // unscripted request shows up as a failed result.
    QHash<QString, ApiResult> replies;
    QStringList calls;
    // Only multipart fills this, so a test can check the fields a decision sent.
    QList<FormFields> forms;

    QCoro::Task<ApiResult> get(QString path) override {
        calls << "GET " + path;
        co_return replies.value(path, ApiResult::failure("no reply"));
    }
    QCoro::Task<ApiResult> post(QString path, Json) override {
        calls << "POST " + path;
        co_return replies.value(path, ApiResult::failure("no reply"));
    }
    QCoro::Task<ApiResult> delete_(QString path) override {
        calls << "DELETE " + path;
        co_return replies.value(path, ApiResult::failure("no reply"));
    }
    QCoro::Task<ApiResult> multipart(QString path, FormFields fields, MultipartOptions) override {
        calls << "POST " + path;
        forms << fields;
        co_return replies.value(path, ApiResult::failure("no reply"));
    }
};

const QString kProfiles = QStringLiteral("/api/users/moderator/pending-profiles/");
const QString kProfileAction = QStringLiteral("/api/users/moderator/action-profile/");

// Keeps order and duplicates, so a comparison checks both which entries remain and where.
QList<qint64> idsOf(const QList<PendingProfile> &profiles) {
    QList<qint64> ids;
    for (const PendingProfile &p : profiles)
        ids << p.profileId;
    return ids;
}

} // namespace

class TestModeratorProvider : public QObject {
    Q_OBJECT
    ScriptedApi api;
    std::unique_ptr<ModeratorProvider> provider;

    void loadProfiles(const char *json) {
        api.replies[kProfiles] = ApiResult::ok(Json::parse(json));
        QCoro::waitFor(provider->fetchPendingProfiles());
    }

private slots:
    void init() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        // Assigning a new ScriptedApi empties replies, calls and forms before the provider is
        // rebuilt over it.
        api = ScriptedApi();
        provider = std::make_unique<ModeratorProvider>(api);
    }

    void fetchSetsBusyThenClearsIt() {
        QList<bool> busy;
        // Records isLoading at every change notice, so the expected {true, false} means a fetch
        // notifies exactly twice: busy on, then off.
        connect(provider.get(), &ChangeNotifier::changed, this, [&] { busy << provider->isLoading(); });
        loadProfiles(R"([{"profile_id": 1}, {"profile_id": 2}])");
        QCOMPARE(busy, QList<bool>({true, false}));
        QCOMPARE(idsOf(provider->pendingProfiles()), QList<qint64>({1, 2}));
    }

    void acceptedDecisionRemovesOnlyThatEntry() {
        // Id 15 appears twice; after approving 15 the list is {14, 16}, so both copies go while 14
        // and 16 stay in order.
        loadProfiles(R"([{"profile_id": 14}, {"profile_id": 15}, {"profile_id": 16}, {"profile_id": 15}])");
        api.replies[kProfileAction] = ApiResult::failure("Old failure");
        // This refusal leaves "Old failure" as the message; the later success does not clear it.
        QVERIFY(!QCoro::waitFor(provider->actionProfile(16, "reject")));
        api.replies[kProfileAction] = ApiResult::ok(Json::parse(R"({"message": "ok"})"));
        QVERIFY(QCoro::waitFor(provider->actionProfile(15, "approve")));
        QCOMPARE(idsOf(provider->pendingProfiles()), QList<qint64>({14, 16}));
        QCOMPARE(provider->message(), std::optional<QString>("Old failure"));
        QVERIFY(!provider->isLoading());
        // The profile id is sent as text, followed by the action exactly as passed.
        QCOMPARE(api.forms.last(), FormFields({{"profile_id", "15"}, {"action", "approve"}}));
        // The list is updated in place after a success rather than fetched again.
        QCOMPARE(api.calls.count("GET " + kProfiles), 1); // not fetched again
    }

    void refusedDecisionKeepsTheList_data() {
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with a message") << "Ruxsat yo'q" << int(AppLocale::uz) << "Ruxsat yo'q";
        // An empty server message makes the provider use its generic error text in the current
        // locale, here Russian.
        QTest::newRow("without, in Russian") << "" << int(AppLocale::ru) << "Произошла ошибка";
    }
    void refusedDecisionKeepsTheList() {
        QFETCH(QString, serverMessage);
        QFETCH(int, locale);
        QFETCH(QString, expected);
        // Set after init, so it overrides the Uzbek locale for this row only.
        LocaleSettings::instance().setLocale(AppLocale(locale));
        loadProfiles(R"([{"profile_id": 15}])");
        api.replies[kProfileAction] = ApiResult::failure(serverMessage);
        QVERIFY(!QCoro::waitFor(provider->actionProfile(15, "approve")));
        QCOMPARE(provider->message(), std::optional<QString>(expected));
        QCOMPARE(idsOf(provider->pendingProfiles()), QList<qint64>({15}));
        QVERIFY(!provider->isLoading());
    }

    void unreadableListKeepsThePreviousOne() {
        loadProfiles(R"([{"profile_id": 3}])");
        // The second entry has no profile_id, so the whole reply is unreadable and the earlier
        // list {3} is kept.
        loadProfiles(R"([{"profile_id": 4}, {"phone": 998}])");
        QCOMPARE(idsOf(provider->pendingProfiles()), QList<qint64>({3}));
        QVERIFY(provider->message());
        QVERIFY2(provider->message()->startsWith(t().core.error + ": "), qPrintable(*provider->message()));
        // The message must hold more than the "error: " prefix, so some detail follows it.
        QVERIFY(provider->message()->size() > t().core.error.size() + 2);
        QVERIFY(!provider->isLoading());
        // The next fetch clears the failure; a refused one leaves an empty list.
        api.replies[kProfiles] = ApiResult::failure("down");
        QCoro::waitFor(provider->fetchPendingProfiles());
        QVERIFY(!provider->message());
        QVERIFY(provider->pendingProfiles().isEmpty());
    }

    void profileDetailAnswers() {
        api.replies["/api/users/companies/5/"] = ApiResult::ok(Json::parse(R"({"organization_name": "A"})"));
        // No reply is scripted for the action path in this test, so the client answers failure "no
        // reply".
        QCoro::waitFor(provider->actionProfile(0, "x")); // leaves a message behind
        const auto before = provider->message();
        const auto detail = QCoro::waitFor(provider->getProfileDetail(5));
        QVERIFY(detail);
        QCOMPARE(detail->organizationName, std::optional<QString>("A"));
        QCOMPARE(provider->message(), before); // a read does not clear it
        // An array where an object is expected gives no detail and sets the same error-prefixed
        // message as an unreadable list.
        api.replies["/api/users/companies/6/"] = ApiResult::ok(Json::parse(R"([1])"));
        QVERIFY(!QCoro::waitFor(provider->getProfileDetail(6)));
        QVERIFY(provider->message()->startsWith(t().core.error + ": "));
        QVERIFY(!provider->isLoading());
    }
};

QTEST_GUILESS_MAIN(TestModeratorProvider)
#include "tst_moderator_provider.moc"

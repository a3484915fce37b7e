#include "features/moderator/data/moderator_service.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTest>

namespace {
// QCoro::waitFor never returns when the task throws, so a throwing task is awaited inside one that catches.
template <typename T> bool throwsParseError(QCoro::Task<T> task) {
    // A task that finishes normally gives false; only ParseError is turned into true, and any
    // other exception is not caught here.
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
        } catch (const ParseError &) {
            co_return true;
        }
        co_return false;
    };
    return QCoro::waitFor(catching(std::move(task)));
}
} // namespace

class TestModeratorService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<ModeratorService> service;
    // Kept so the tests can compare the CSRF token the service sends with the one this session was
    // opened with.
    StandinCredentials session;

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        // listen must succeed before baseUrl is read further down.
        QVERIFY(server->listen());
        server->seedDemoData();
        StandinAccount *moderator = server->state().accountByPhone("998900000001");
        QVERIFY(moderator);
        session = server->state().openSession(moderator->id);
        // Prefs hold only this session's id and token, so each test starts from the same signed-in
        // state.
        resetPrefs({{"session_id", QString::fromLatin1(session.sessionId)},
                    {"csrf_token", QString::fromLatin1(session.csrfToken)}});
        api = std::make_unique<ApiService>(server->baseUrl());
        service = std::make_unique<ModeratorService>(*api);
    }
    // Reset in reverse order of creation: the service first, then the api it was built on, then
    // the server.
    void cleanup() {
        service.reset();
        api.reset();
        server.reset();
    }

    void pendingProfilesOfTheDemo() {
        const QList<PendingProfile> profiles = QCoro::waitFor(service->getPendingProfiles());
        // The demo seed has three pending profiles; the third has no organization name but still a
        // positive id.
        QCOMPARE(profiles.size(), 3);
        QCOMPARE(profiles[0].organizationName,
                 std::optional<QString>(QStringLiteral("Samarqand Non Savdo MChJ")));
        QVERIFY(!profiles[2].organizationName);
        QVERIFY(profiles[2].profileId > 0);
    }

    // Each row scripts a status and body for the pending-profiles path along with the expected
    // count; a 403 gives an empty list rather than an error, while one bad element makes the whole
    // call throw instead of being skipped.
    void pendingProfileShapes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: the call fails
        QTest::newRow("plain list") << 200 << QByteArray(R"([{"profile_id":1},{"profile_id":2}])") << 2;
        // The service accepts both a bare array and a paginated object with a results list.
        QTest::newRow("results") << 200 << QByteArray(R"({"count":1,"results":[{"profile_id":1}]})") << 1;
        QTest::newRow("refused") << 403 << QByteArray(R"({"detail":"No"})") << 0;
        QTest::newRow("numeric phone fails all")
            << 200 << QByteArray(R"([{"profile_id":1},{"phone":5}])") << -1;
        QTest::newRow("element not an object") << 200 << QByteArray(R"([{"profile_id":1}, 3])") << -1;
    }
    void pendingProfileShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        server->script("GET", "/api/users/moderator/pending-profiles/",
                       ScriptedReply::raw(body, "application/json", status));
        // A negative count marks rows where the call must throw ParseError, so it goes through
        // throwsParseError instead of waitFor.
        if (count < 0) {
            QVERIFY(throwsParseError(service->getPendingProfiles()));
            return;
        }
        QCOMPARE(QCoro::waitFor(service->getPendingProfiles()).size(), count);
    }

    void profileDetail() {
        // Reads the list first to get a real id from the demo data, then asks for that profile's
        // detail.
        const QList<PendingProfile> profiles = QCoro::waitFor(service->getPendingProfiles());
        const auto detail = QCoro::waitFor(service->getProfileDetail(profiles[0].profileId));
        QVERIFY(detail);
        QCOMPARE(detail->images.size(), 4);
        QVERIFY(detail->images[0].url.startsWith(server->baseUrl().toString() + "/media/"));
        // The detail is fetched from the companies path with the profile id and a trailing slash.
        QCOMPARE(server->lastRequest().path,
                 QStringLiteral("/api/users/companies/") + QString::number(profiles[0].profileId) + "/");
    }

    // A 404 and a JSON null both mean no profile and give an empty optional; an object without
    // images gives a profile with zero photos; an array body is not an object and throws.
    void profileDetailReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "none", "throws" or the photo count
        QTest::newRow("not found") << 404 << QByteArray(R"({"detail":"Topilmadi."})") << "none";
        QTest::newRow("null body") << 200 << QByteArray("null") << "none";
        QTest::newRow("no images") << 200 << QByteArray(R"({"organization_name":"A"})") << "0";
        QTest::newRow("a list") << 200 << QByteArray(R"([{"organization_name":"A"}])") << "throws";
    }
    void profileDetailReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server->script("GET", "/api/users/companies/7/",
                       ScriptedReply::raw(body, "application/json", status));
        if (expected == "throws") {
            QVERIFY(throwsParseError(service->getProfileDetail(7)));
            return;
        }
        const auto detail = QCoro::waitFor(service->getProfileDetail(7));
        QCOMPARE(detail.has_value(), expected != "none");
        // When expected is neither none nor throws, it is the photo count, compared as text.
        if (detail)
            QCOMPARE(QString::number(detail->images.size()), expected);
    }

    // Both decisions send a multipart form whose fields must come in this order: the record id,
    // the action, then csrfmiddlewaretoken.
    void actionsSendTheirFieldsInOrder_data() {
        QTest::addColumn<bool>("product");
        QTest::newRow("product") << true;
        QTest::newRow("profile") << false;
    }
    void actionsSendTheirFieldsInOrder() {
        QFETCH(bool, product);
        const QString path = product ? "/api/moderator/action/" : "/api/users/moderator/action-profile/";
        const QByteArray reply = R"({"message":"ok","status":"approved"})";
        server->script("POST", path, ScriptedReply::raw(reply, "application/json"));
        // The product and profile actions differ only in their path and in the name of the id
        // field.
        const ApiResult result = QCoro::waitFor(product ? service->actionProduct(15, "approve")
                                                        : service->actionProfile(15, "approve"));
        QVERIFY(result.success);
        // The JSON of a successful reply is passed back unchanged in result.data.
        QVERIFY(result.data == Json::parse(reply));
        const StandinRequest request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QStringList names;
        for (const StandinPart &part : request.parts)
            names << part.name;
        QCOMPARE(names,
                 QStringList({product ? "product_id" : "profile_id", "action", "csrfmiddlewaretoken"}));
        QCOMPARE(request.parts[0].text(), QStringLiteral("15"));
        QCOMPARE(request.parts[1].text(), QStringLiteral("approve"));
        // The last part carries the session's CSRF token byte for byte.
        QCOMPARE(request.parts[2].body, session.csrfToken);
        // The id is sent as a plain text field, not as a file part.
        QVERIFY(!request.parts[0].isFile());
    }

    void refusedActionComesBackUnchanged() {
        // 999999 is an id the demo data does not hold, so the server refuses the action.
        const ApiResult result = QCoro::waitFor(service->actionProfile(999999, "approve"));
        QVERIFY(!result.success);
        // The message joins the error key and the server's text with a colon and a space, keeping
        // the server's text as it is.
        QCOMPARE(result.message, QStringLiteral("detail: Kutilayotgan profil topilmadi."));
    }
};

QTEST_MAIN(TestModeratorService)
#include "tst_moderator_service.moc"

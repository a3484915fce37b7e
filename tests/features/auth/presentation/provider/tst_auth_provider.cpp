#include "core/services/net/reply_processing.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
// Blocks on a preference read so that its optional result can be compared directly.
std::optional<QString> stored(QCoro::Task<std::optional<QString>> task) {
    return QCoro::waitFor(std::move(task));
}
using Text = std::optional<QString>;
} // namespace

class TestAuthProvider : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<AuthProvider> auth;

    // Seeds the stores first and then replaces the provider, so the next step meets only the
    // seeded state and no state of the earlier provider.
    void fresh(const QHash<QString, QString> &credentials = {},
               const QHash<QString, QString> &settings = {}) {
        resetPrefs(credentials, settings);
        auth = std::make_unique<AuthProvider>();
    }

private slots:
    void init() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        ApiService::resetInstance(server->baseUrl());
        fresh();
    }
    void cleanup() {
        auth.reset();
        server.reset();
    }

    // One sign-in: the reply, what was stored before, the profile's reply, and what comes of it.
    void loginOutcomes_data() {
        QTest::addColumn<QByteArray>("body"); // the sign-in reply's JSON body (status 200 unless 4xx given)
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("cookie");    // a Set-Cookie line of the reply, or empty
        QTest::addColumn<QString>("storedBefore"); // a session_id stored before, or empty
        QTest::addColumn<QByteArray>("profile");   // the profile reply body; empty for a 500
        QTest::addColumn<bool>("result");
        QTest::addColumn<Text>("role");
        QTest::addColumn<Text>("storedRole");
        QTest::addColumn<Text>("error"); // "LOGIN" for core.errorLogin, "PROCESSED" for the client's text
        QTest::addColumn<int>("profileRequests");

        // The base sign-in reply, carrying every credential and a seller role; the rows that use
        // it vary only the profile reply that follows.
        const QByteArray seller =
            R"({"session_id":"S1","csrf_token":"C1","id":7,"access":"A1","role":"seller"})";
        // A 500 from the profile keeps the role from the sign-in reply.
        QTest::newRow("profile fails, reply role kept")
            << seller << 200 << QByteArray() << "" << QByteArray() << true << Text("seller") << Text("seller")
            << Text() << 1;
        // A profile role replaces the reply's and is lower-cased: Moderator becomes moderator,
        // both in memory and in the store.
        QTest::newRow("profile role wins, lower-cased")
            << seller << 200 << QByteArray() << "" << QByteArray(R"({"role":"Moderator"})") << true
            << Text("moderator") << Text("moderator") << Text() << 1;
        // An empty profile role still counts as present: it replaces seller with an empty text,
        // not with no role.
        QTest::newRow("empty profile role overrides the reply")
            << seller << 200 << QByteArray() << "" << QByteArray(R"({"role":""})") << true << Text("")
            << Text("") << Text() << 1;
        QTest::newRow("profile without role, reply role")
            << seller << 200 << QByteArray() << "" << QByteArray(R"({"organization_name":"X"})") << true
            << Text("seller") << Text("seller") << Text() << 1;
        // The row expects this profile to be ignored as unreadable: its moderator role is not
        // taken and the reply's seller stays.
        QTest::newRow("unreadable profile swallowed")
            << seller << 200 << QByteArray() << "" << QByteArray(R"({"region":"4","role":"moderator"})")
            << true << Text("seller") << Text("seller") << Text() << 1;
        // The body names no credential, but the session cookie of the reply is enough for success;
        // the role then comes from the profile alone.
        QTest::newRow("cookie-only session, role from profile")
            << QByteArray(R"({"message":"ok"})") << 200 << QByteArray("sessionid=COOKIE1; Path=/; HttpOnly")
            << "" << QByteArray(R"({"role":"seller"})") << true << Text("seller") << Text("seller") << Text()
            << 1;
        // A list body with a session already stored succeeds, but no profile request is made, so
        // no role is set or stored.
        QTest::newRow("list body with a stored session: no role step")
            << QByteArray(R"([1,2])") << 200 << QByteArray() << "OLD" << QByteArray(R"({"role":"seller"})")
            << true << Text() << Text() << Text() << 0;
        // An object that names no credential, with no cookie and nothing stored, fails with the
        // generic sign-in error and makes no profile request.
        QTest::newRow("success without any credential")
            << QByteArray(R"({"message":null})") << 200 << QByteArray() << "" << QByteArray() << false
            << Text() << Text() << Text("LOGIN") << 0;
        // An integer id alone counts as a credential and leads to the profile step.
        QTest::newRow("only an integer id")
            << QByteArray(R"({"id":7})") << 200 << QByteArray() << "" << QByteArray(R"({"role":"seller"})")
            << true << Text("seller") << Text("seller") << Text() << 1;
        // A textual id makes the sign-in fail even though the reply carries a session_id.
        QTest::newRow("id as text") << QByteArray(R"({"session_id":"S","id":"7"})") << 200 << QByteArray()
                                    << "" << QByteArray() << false << Text() << Text() << Text("LOGIN") << 0;
        // For a 400, the expected error is whatever processReply takes from the same body, worked
        // out when the test runs rather than written as fixed text.
        QTest::newRow("server message")
            << QByteArray(R"({"non_field_errors":["Telefon yoki parol xato."]})") << 400 << QByteArray() << ""
            << QByteArray() << false << Text() << Text() << Text("PROCESSED") << 0;
    }
    void loginOutcomes() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, cookie);
        QFETCH(QString, storedBefore);
        QFETCH(QByteArray, profile);
        QFETCH(bool, result);
        QFETCH(Text, role);
        QFETCH(Text, storedRole);
        QFETCH(Text, error);
        QFETCH(int, profileRequests);
        // A stored session is seeded by rebuilding the provider, not by writing under the current
        // one.
        if (!storedBefore.isEmpty())
            fresh({{"session_id", storedBefore}});
        // Both replies are scripted before the call, since the profile request comes within the
        // same login task.
        ScriptedReply reply = ScriptedReply::raw(body, "application/json", status);
        if (!cookie.isEmpty())
            reply.withCookie(cookie);
        server->script("POST", "/auth/login/", reply);
        server->script("GET", "/api/users/profile/",
                       profile.isEmpty() ? ScriptedReply::detail("Boom", 500)
                                         : ScriptedReply::raw(profile, "application/json"));

        QCOMPARE(QCoro::waitFor(auth->login("998901234567", "demo1234")), result);
        QCOMPARE(auth->role(), role);
        QCOMPARE(stored(PrefsService::getRole()), storedRole);
        // The request count shows whether the role step ran at all.
        QCOMPARE(int(server->requestsTo("/api/users/profile/").size()), profileRequests);
        Text expectedError = error;
        // Turns the table's two markers into the texts they name; any other value is compared as
        // written.
        if (error == Text("LOGIN"))
            expectedError = t().core.errorLogin;
        else if (error == Text("PROCESSED"))
            expectedError = processReply(status, ReplyBody::fromRaw("application/json", body)).result.message;
        QCOMPARE(auth->errorMessage(), expectedError);
        QVERIFY(!auth->isAuthenticated()); // the page sets it
    }

    // Each credential of the sign-in reply goes to its own preference, and the numeric id is
    // stored as the text 7.
    void loginStoresTheReplyCredentials() {
        server->script("GET", "/api/users/profile/", ScriptedReply::detail("Boom", 500));
        server->script("POST", "/auth/login/",
                       ScriptedReply::json(
                           Json::parse(R"({"session_id":"S1","csrf_token":"C1","id":7,"access":"A1"})")));
        QVERIFY(QCoro::waitFor(auth->login("998901234567", "x")));
        QCOMPARE(stored(PrefsService::getToken()), Text("S1"));
        QCOMPARE(stored(PrefsService::getCsrfToken()), Text("C1"));
        QCOMPARE(stored(PrefsService::getUserId()), Text("7"));
        QCOMPARE(stored(PrefsService::getAccessToken()), Text("A1"));

        // Empty values leave what is stored; a success that establishes nothing keeps what it stored.
        fresh({{"csrf_token", "OLD"}});
        // The second reply has an empty session and access and a new csrf token.
        server->script(
            "POST", "/auth/login/",
            ScriptedReply::json(Json::parse(R"({"session_id":"","csrf_token":"NEW","access":""})")));
        // With no usable credential the sign-in fails. The non-empty csrf token has still replaced
        // OLD, and the empty session_id wrote no token.
        QVERIFY(!QCoro::waitFor(auth->login("998901234567", "x")));
        QCOMPARE(stored(PrefsService::getCsrfToken()), Text("NEW"));
        QCOMPARE(stored(PrefsService::getToken()), Text());
    }

    void signInAgainstTheStandin() {
        QSignalSpy changed(auth.get(), &ChangeNotifier::changed);
        QVERIFY(QCoro::waitFor(auth->login("998900000001", "moder1234")));
        QCOMPARE(auth->role(), Text("moderator"));
        QVERIFY(changed.count() >= 2);
        QVERIFY(!stored(PrefsService::getToken()).value_or("").isEmpty());

        QVERIFY(!QCoro::waitFor(auth->login("998900000001", "wrong")));
        QVERIFY2(auth->errorMessage().value_or("").contains("Telefon raqam yoki parol noto'g'ri."),
                 qPrintable(auth->errorMessage().value_or("-")));
    }

    // A seller signing in after a moderator in the same run, with a reply that names no role and a profile
    // that cannot be read, must not keep the moderator's role.
    void newSessionDropsTheEarlierRole() {
        // Starts as a moderator restored from the stored settings. Signing out leaves the role
        // readable, and only the token is then cleared.
        fresh({{"session_id", "MOD"}}, {{"user_role", "moderator"}});
        QCoro::waitFor(auth->loadUserRole());
        QCOMPARE(auth->role(), Text("moderator"));
        auth->setAuthenticated(false);
        QCOMPARE(auth->role(), Text("moderator")); // still readable after sign-out
        QCoro::waitFor(PrefsService::clearToken());

        server->script("GET", "/api/users/profile/", ScriptedReply::detail("Boom", 500));
        server->script("POST", "/auth/login/",
                       ScriptedReply::json(Json::parse(R"({"session_id":"SELLER"})")));
        QVERIFY(QCoro::waitFor(auth->login("998901234567", "demo1234")));
        // The new session's reply names no role and its profile fails, so the earlier moderator
        // role is dropped, not kept.
        QCOMPARE(auth->role(), Text());
        // The store forgets it too, so the next start does not bring the moderator back.
        QCOMPARE(stored(PrefsService::getRole()), Text());

        // The code check too: the reply's role only.
        auth->setAuthenticated(false);
        // Fresh stores, then a moderator sign-in whose role comes in the reply.
        fresh();
        server->script("POST", "/auth/login/",
                       ScriptedReply::json(Json::parse(R"({"session_id":"M","role":"moderator"})")));
        QVERIFY(QCoro::waitFor(auth->login("998900000001", "x")));
        QCOMPARE(auth->role(), Text("moderator"));
        server->script("POST", "/auth/verify/", ScriptedReply::json(Json::parse(R"({"access":"A2"})")));
        // A code check whose reply names no role clears the role in memory and in the store. It
        // takes the reply's role only and makes no profile request.
        QVERIFY(QCoro::waitFor(auth->verify("901112233", "1234")));
        QCOMPARE(auth->role(), Text());
        QCOMPARE(stored(PrefsService::getRole()), Text());
    }

    // A sign-in that fails leaves the previous role in place, unlike a new session that succeeds.
    void failedSignInKeepsTheRole() {
        server->script("POST", "/auth/login/",
                       ScriptedReply::json(Json::parse(R"({"session_id":"M","role":"moderator"})")));
        QVERIFY(QCoro::waitFor(auth->login("998900000001", "x")));
        QCoro::waitFor(PrefsService::clearToken());
        // After the token was cleared, a reply carrying only a csrf token establishes nothing, so
        // the call fails.
        server->script("POST", "/auth/login/", ScriptedReply::json(Json::parse(R"({"csrf_token":"C"})")));
        QVERIFY(!QCoro::waitFor(auth->login("998900000001", "x")));
        QCOMPARE(auth->role(), Text("moderator"));
    }

    // Phone forms for the code check. The digits are taken out of the typed text; nine digits get
    // the 998 prefix and twelve must already begin with 998. Any other count or beginning fails
    // before a request is sent, so (90) 111-22-33 gives 901112233 and then 998901112233.
    void verifyPhones_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing is sent
        QTest::newRow("prefix and groups") << "+998 90 111 22 33"
                                           << "998901112233";
        QTest::newRow("nine digits") << "901112233"
                                     << "998901112233";
        QTest::newRow("nine with dashes") << "(90) 111-22-33"
                                          << "998901112233";
        QTest::newRow("twelve digits") << "998901112233"
                                       << "998901112233";
        QTest::newRow("eleven digits") << "99890111223"
                                       << "";
        QTest::newRow("ten digits") << "9011122334"
                                    << "";
        QTest::newRow("twelve other beginning") << "997901112233"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void verifyPhones() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        server->script("POST", "/auth/verify/",
                       ScriptedReply::json(Json::parse(R"({"session_id":"S","id":3,"role":"seller"})")));
        const bool ok = QCoro::waitFor(auth->verify(typed, "1234"));
        const auto requests = server->requestsTo("/auth/verify/");
        // Rejected phones never reach the server and report the format error.
        if (sent.isEmpty()) {
            QVERIFY(!ok);
            QCOMPARE(auth->errorMessage(), Text("Telefon raqam formati noto'g'ri."));
            QVERIFY(requests.isEmpty());
            return;
        }
        QVERIFY(ok);
        QCOMPARE(requests.size(), 1);
        // The body is compared byte for byte, so key order and the absence of spaces are part of
        // the check.
        QCOMPARE(requests.first().body, ("{\"phone_number\":\"" + sent + "\",\"code\":\"1234\"}").toUtf8());
        QCOMPARE(auth->role(), Text("seller"));
        QCOMPARE(stored(PrefsService::getRole()), Text("seller"));
        QCOMPARE(stored(PrefsService::getUserId()), Text("3"));
        // The verify reply alone gives the role and id: seller is stored and the id 3 is stored as
        // text.
        QVERIFY(server->requestsTo("/api/users/profile/").isEmpty()); // no profile request on this road
    }

    void verifyOutcomes() {
        // A reply without credentials counts when a credential is stored.
        fresh({{"access_token", "A"}});
        // An empty list body succeeds because an access_token is already stored, and it leaves no
        // error.
        server->script("POST", "/auth/verify/", ScriptedReply::json(Json::array()));
        QVERIFY(QCoro::waitFor(auth->verify("901112233", "1")));
        QCOMPARE(auth->errorMessage(), Text());

        fresh();
        // With nothing stored, an empty object fails with the code-check error.
        server->script("POST", "/auth/verify/", ScriptedReply::json(Json::object()));
        QVERIFY(!QCoro::waitFor(auth->verify("901112233", "1")));
        QCOMPARE(auth->errorMessage(), Text(t().core.errorCode));

        // A 400 detail reply is reported as the field name, a colon and the text: detail: Kod
        // eskirgan.
        server->script("POST", "/auth/verify/", ScriptedReply::detail("Kod eskirgan", 400));
        QVERIFY(!QCoro::waitFor(auth->verify("901112233", "1")));
        QCOMPARE(auth->errorMessage(), Text("detail: Kod eskirgan"));
    }

    void registerStoresNothing() {
        QSignalSpy changed(auth.get(), &ChangeNotifier::changed);
        QVERIFY(QCoro::waitFor(auth->register_("998935550011", "secret12", "secret12")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(stored(PrefsService::getToken()), Text());
        QCOMPARE(stored(PrefsService::getRole()), Text());
        QVERIFY(server->lastRequest().json()["role"] == "seller");

        // Passwords that differ fail, with the mismatch text inside the error.
        QVERIFY(!QCoro::waitFor(auth->register_("998935550011", "secret12", "other")));
        QVERIFY(auth->errorMessage().value_or("").contains("Parollar mos kelmadi."));

        // A reply whose message is a number is not accepted and gives the generic registration
        // error.
        server->script("POST", "/auth/register/", ScriptedReply::json(Json::parse(R"({"message":5})")));
        QVERIFY(!QCoro::waitFor(auth->register_("998935550012", "secret12", "secret12")));
        QCOMPARE(auth->errorMessage(), Text(t().core.errorRegister));
    }

    // A second press while a call runs sends no second request and gets the running call's answer.
    void secondPressWhileRunning_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("sign-in") << "login"
                                 << "/auth/login/";
        QTest::newRow("registration") << "register"
                                      << "/auth/register/";
        QTest::newRow("code check") << "verify"
                                    << "/auth/verify/";
    }
    void secondPressWhileRunning() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        server->script("GET", "/api/users/profile/", ScriptedReply::detail("Boom", 500));
        // The 300 ms delay keeps the first call running while the second is made.
        server->script(
            "POST", path,
            ScriptedReply::json(Json::parse(R"({"session_id":"S","role":"seller"})")).delayed(300));
        // Each branch returns the call's Task, so both calls can be started before either one is
        // awaited.
        auto call = [&]() {
            if (kind == QLatin1String("login"))
                return auth->login("998901234567", "p");
            if (kind == QLatin1String("register"))
                return auth->register_("998901234567", "p", "p");
            return auth->verify("901234567", "1234");
        };
        QCoro::Task<bool> first = call();
        QCoro::Task<bool> second = call();
        // The second is awaited first. It must end with the first call's answer, which shows it
        // joined that call instead of sending its own.
        QCOMPARE(QCoro::waitFor(std::move(second)), true);
        QCOMPARE(QCoro::waitFor(std::move(first)), true);
        QCOMPARE(int(server->requestsTo(path).size()), 1);

        // Once it has ended, the next press sends again; a failing answer is shared too.
        server->script("POST", path, ScriptedReply::detail("Yopiq", 403).delayed(200));
        // Once the first pair has ended, the next pair sends exactly one more request, and both
        // presses share its 403 failure.
        QCoro::Task<bool> third = call();
        QCoro::Task<bool> fourth = call();
        QCOMPARE(QCoro::waitFor(std::move(third)), false);
        QCOMPARE(QCoro::waitFor(std::move(fourth)), false);
        QCOMPARE(int(server->requestsTo(path).size()), 2);
        QCOMPARE(auth->errorMessage(), Text("detail: Yopiq"));
    }

    // A press with other input while a call runs (a corrected password) is sent once that call has
    // ended, and answered by its own reply.
    void secondPressWithOtherInputIsSent() {
        server->script("GET", "/api/users/profile/", ScriptedReply::detail("Boom", 500));
        // onlyOnce makes the delayed 400 answer the first request only; the plain success after it
        // answers the next one.
        server->script("POST", "/auth/login/",
                       ScriptedReply::detail("Parol noto'g'ri", 400).delayed(200).onlyOnce());
        server->script("POST", "/auth/login/", ScriptedReply::json(Json::parse(R"({"session_id":"S"})")));
        QCoro::Task<bool> wrong = auth->login("998901234567", "wrong");
        // Started while the wrong password is still pending, but with different input, so it is
        // sent afterwards rather than merged.
        QCoro::Task<bool> corrected = auth->login("998901234567", "demo1234");
        QCOMPARE(QCoro::waitFor(std::move(wrong)), false);
        QCOMPARE(QCoro::waitFor(std::move(corrected)), true);
        const auto sent = server->requestsTo("/auth/login/");
        // Two requests arrive in the order pressed, each with its own password.
        QCOMPARE(int(sent.size()), 2);
        QVERIFY(sent[0].json()["password"] == Json("wrong"));
        QVERIFY(sent[1].json()["password"] == Json("demo1234"));
    }

    // Restores a stored session and role, then ends the session. Authentication and the service
    // cookies are cleared and the token is dropped, while the role and the locale setting stay.
    void restoreAndEndSession() {
        fresh({{"session_id", "S"}, {"csrf_token", "C"}}, {{"user_role", "seller"}, {"app_locale", "ru"}});
        QVERIFY(QCoro::waitFor(auth->restoreSession()));
        QVERIFY(auth->isAuthenticated());
        QCOMPARE(auth->role(), Text("seller"));
        ApiService::instance().cookieJar()->setCookiesFromUrl({QNetworkCookie("sessionid", "S")},
                                                              server->baseUrl());
        auth->endSession();
        QVERIFY(!auth->isAuthenticated());
        QCOMPARE(auth->role(), Text("seller"));
        QVERIFY(ApiService::instance().serviceCookies().isEmpty());
        // Pending writes are flushed before the store is read back.
        QCoro::waitFor(PrefsService::flushForTests());
        QCOMPARE(stored(PrefsService::getToken()), Text());
        QCOMPARE(stored(PrefsService::getLocale()), Text("ru"));

        // An empty stored session_id does not count as a session to restore.
        fresh({{"session_id", ""}});
        QVERIFY(!QCoro::waitFor(auth->restoreSession()));
        QVERIFY(!auth->isAuthenticated());
    }
};

QTEST_GUILESS_MAIN(TestAuthProvider)
#include "tst_auth_provider.moc"

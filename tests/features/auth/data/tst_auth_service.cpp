/*
 * Drives AuthService against a local standin HTTP server seeded with demo data, with an ApiService
 * pointed at the server's base URL. Tests script a reply for a method and path, await the
 * service's coroutine with QCoro::waitFor, and then check either the request the server recorded
 * or the AuthResponse the service built. They cover exact request paths and bodies, how status and
 * body map to success, message and credential data, the fallback texts per locale, and logout and
 * network failures. Every test starts from reset preferences and the Uzbek locale.
 */
#include "core/services/net/reply_processing.h"
#include "core/utils/parse_error.h"
#include "features/auth/data/auth_service.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

using Call = std::function<QCoro::Task<AuthResponse>(AuthService &)>;
// Registers the type with Qt's meta-type system, which QTest::addColumn needs for a column of this
// type.
Q_DECLARE_METATYPE(Call)

class TestAuthService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<AuthService> service;

    // Scripts the sign-in reply and then blocks, running the event loop, until login finishes with
    // fixed credentials.
    AuthResponse loginWith(const ScriptedReply &reply) {
        server->script("POST", "/auth/login/", reply);
        return QCoro::waitFor(service->login("998901234567", "demo1234"));
    }

private slots:
    void init() {
        resetPrefs();
        // The expected messages below are Uzbek, so the locale is set before each test.
        LocaleSettings::instance().setLocale(AppLocale::uz);
        server = std::make_unique<StandinServer>();
        // The server picks a port itself; its base URL is given to the ApiService next.
        QVERIFY(server->listen());
        server->seedDemoData();
        api = std::make_unique<ApiService>(server->baseUrl());
        service = std::make_unique<AuthService>(*api);
    }
    void cleanup() {
        // Reset in reverse order of creation: the service is built on the api, and the api talks
        // to the server.
        service.reset();
        api.reset();
        server.reset();
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }

    void pathsAndBodies_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // Values go out exactly as given: no trimming, no normalising.
        QTest::newRow("login") << Call([](AuthService &s) { return s.login(" 998 90 ", "p w"); })
                               << "/auth/login/"
                               << QByteArray(R"({"phone_number":" 998 90 ","password":"p w"})");
        // Register always adds "role":"seller" to the body, after the two passwords.
        QTest::newRow("register")
            << Call([](AuthService &s) { return s.register_("998901112233", "secret1", "secret2"); })
            << "/auth/register/"
            << QByteArray(
                   R"({"phone_number":"998901112233","password":"secret1","password2":"secret2","role":"seller"})");
        QTest::newRow("verify") << Call([](AuthService &s) { return s.verify("998901112233", "0042"); })
                                << "/auth/verify/"
                                << QByteArray(R"({"phone_number":"998901112233","code":"0042"})");
        QTest::newRow("recovery send")
            << Call([](AuthService &s) { return s.forgotPasswordSendCode("998901112233"); })
            << "/auth/forgot-password/send/" << QByteArray(R"({"phone_number":"998901112233"})");
        QTest::newRow("recovery verify")
            << Call([](AuthService &s) {
                   return s.forgotPasswordVerify("998901112233", "1234", "new1", "new2");
               })
            << "/auth/forgot-password/verify/"
            << QByteArray(
                   R"({"phone_number":"998901112233","code":"1234","new_password":"new1","confirm_password":"new2"})");
    }
    void pathsAndBodies() {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        server->script("POST", path, ScriptedReply::json(Json::object()));
        // An empty JSON object with status 200 is enough for success, so a false result points at
        // the request side.
        QVERIFY(QCoro::waitFor(call(*service)).success);
        const StandinRequest req = server->lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, path);
        // Compared as raw bytes: compact JSON with the keys in the order shown, and the values
        // untrimmed.
        QCOMPARE(req.body, body);
    }

    void logout() {
        // Unscripted, the standin answers the logout itself; the body sent is an empty object.
        QVERIFY(QCoro::waitFor(service->logout()));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/auth/logout/"));
        QCOMPARE(server->lastRequest().body, QByteArray("{}"));

        // Refused or unreachable, the sign-out still answers true.
        server->script("POST", "/auth/logout/", ScriptedReply::detail("Boom", 500));
        QVERIFY(QCoro::waitFor(service->logout()));
        // Listening on port 0 gets a free port; closing the listener right away leaves a port
        // where connections are refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        ApiService offline(QUrl("http://127.0.0.1:" + QString::number(closedPort)));
        // Even with no server at all, logout answers true.
        QVERIFY(QCoro::waitFor(AuthService(offline).logout()));
    }

    void signInAgainstTheStandin() {
        // Signs in with an account from the seeded demo data.
        const AuthResponse r = QCoro::waitFor(service->login("998901234567", "demo1234"));
        QVERIFY(r.success);
        QCOMPARE(r.message, std::optional<QString>("Tizimga muvaffaqiyatli kirdingiz."));
        QVERIFY(r.data && r.data->session && r.data->csrf && r.data->access);
        // The returned user id must match the id the standin holds for that phone number.
        QCOMPARE(r.data->userId, std::optional<qint64>(server->state().accountByPhone("998901234567")->id));
        QCOMPARE(r.data->role, std::optional<QString>("seller"));

        const AuthResponse wrong = QCoro::waitFor(service->login("998901234567", "nope"));
        QVERIFY(!wrong.success);
        QVERIFY(!wrong.data);
        // On a wrong password there is no data, and the message contains the server's own text.
        QVERIFY2(wrong.message && wrong.message->contains("Telefon raqam yoki parol noto'g'ri."),
                 qPrintable(wrong.message.value_or("-")));
    }

    // A scripted sign-in reply and what AuthResponse makes of it.
    void replyReading_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>(
            "message"); // "-" for none; "LOGIN" for core.errorLogin; "PROCESSED" for the client's text
        QTest::addColumn<QString>(
            "data"); // "-" for none, else session|csrf|id|access|role with "~" for absent
        // Credentials are read from the top level of the body; the extra "refresh" key is dropped
        // and the role is kept as sent, "Seller".
        QTest::newRow("all five at the top level")
            << 200
            << QByteArray(
                   R"({"session_id":"S","csrf_token":"C","id":7,"access":"A","role":"Seller","refresh":"R"})")
            << true << "-"
            << "S|C|7|A|Seller";
        // An empty object still succeeds and yields data, with all five fields absent.
        QTest::newRow("empty object") << 200 << QByteArray("{}") << true << "-"
                                      << "~|~|~|~|~";
        // Credentials nested under "data" are not looked for, so every field stays absent.
        QTest::newRow("credentials nested one level")
            << 200 << QByteArray(R"({"data":{"session_id":"S","id":1}})") << true << "-"
            << "~|~|~|~|~";
        // A credential of the wrong kind makes the whole reply fail with the translated login
        // error, and no data is kept.
        QTest::newRow("id as text") << 200 << QByteArray(R"({"session_id":"S","id":"7"})") << false << "LOGIN"
                                    << "-";
        QTest::newRow("token as number") << 200 << QByteArray(R"({"access":123})") << false << "LOGIN"
                                         << "-";
        QTest::newRow("role as number") << 200 << QByteArray(R"({"role":1})") << false << "LOGIN"
                                        << "-";
        QTest::newRow("detail without message")
            << 200 << QByteArray(R"({"detail":"Kod yuborildi"})") << true << "Kod yuborildi"
            << "~|~|~|~|~";
        // The message is the first non-null of message, detail and error, in that order; a
        // non-text value among them fails the reply.
        QTest::newRow("message before detail")
            << 200 << QByteArray(R"({"message":"M","detail":"D","error":"E"})") << true << "M"
            << "~|~|~|~|~";
        QTest::newRow("null message skipped")
            << 200 << QByteArray(R"({"message":null,"detail":null,"error":"E"})") << true << "E"
            << "~|~|~|~|~";
        QTest::newRow("message a list") << 200 << QByteArray(R"({"message":["a"]})") << false << "LOGIN"
                                        << "-";
        QTest::newRow("detail a number after null message")
            << 200 << QByteArray(R"({"message":null,"detail":5})") << false << "LOGIN"
            << "-";
        // A 200 body that is not an object still succeeds, with no message and no data.
        QTest::newRow("body a list") << 200 << QByteArray(R"([{"session_id":"S"}])") << true << "-"
                                     << "-";
        QTest::newRow("body a number") << 200 << QByteArray("42") << true << "-"
                                       << "-";
        // On status 200 the body's own "success" key does not decide the result.
        QTest::newRow("own success key ignored")
            << 200 << QByteArray(R"({"success":false,"message":"x"})") << true << "x"
            << "~|~|~|~|~";
        // For error statuses the message is whatever processReply makes of the reply, so the test
        // computes it the same way instead of fixing the text.
        QTest::newRow("400 detail") << 400 << QByteArray(R"({"detail":"Yaroqsiz sorov"})") << false
                                    << "PROCESSED"
                                    << "-";
        QTest::newRow("400 field errors")
            << 400 << QByteArray(R"({"phone_number":["Majburiy."],"password":["Qisqa."]})") << false
            << "PROCESSED"
            << "-";
        QTest::newRow("500 html") << 500 << QByteArray("<html>oops</html>") << false << "PROCESSED"
                                  << "-";
    }
    void replyReading() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QString, data);
        // A body starting with '<' is sent as HTML and any other as JSON, matching what
        // ReplyBody::fromRaw is given below.
        const QByteArray type = body.startsWith('<') ? "text/html" : "application/json";
        const AuthResponse r = loginWith(ScriptedReply::raw(body, type, status));
        QCOMPARE(r.success, success);
        std::optional<QString> expectedMessage;
        if (message == QLatin1String("LOGIN"))
            expectedMessage = t().core.errorLogin;
        else if (message == QLatin1String("PROCESSED"))
            expectedMessage = processReply(status, ReplyBody::fromRaw(type, body)).result.message;
        else if (message != QLatin1String("-"))
            expectedMessage = message;
        QCOMPARE(r.message, expectedMessage);
        if (data == QLatin1String("-")) {
            QVERIFY(!r.data);
            return;
        }
        QVERIFY(r.data);
        auto text = [](const std::optional<QString> &v) { return v.value_or("~"); };
        // Flattens the data into the row's format; the first row, for example, gives
        // "S|C|7|A|Seller".
        const QString got = text(r.data->session) + "|" + text(r.data->csrf) + "|" +
                            (r.data->userId ? QString::number(*r.data->userId) : "~") + "|" +
                            text(r.data->access) + "|" + text(r.data->role);
        QCOMPARE(got, data);
    }

    // The reading of a result map itself, for the forms no reply of the client produces.
    void resultMapReading() {
        // Called directly on a map: with "success" true and a list under "data", the top-level
        // session is still read into the data.
        const Json topLevel = Json::parse(R"({"success":true,"data":[1],"session_id":"S"})");
        const AuthResponse a = AuthResponse::fromJson(topLevel);
        QVERIFY(a.success && a.data);
        QCOMPARE(a.data->session, std::optional<QString>("S"));

        // A text "error" makes success false, while a null error leaves it true.
        QVERIFY(!AuthResponse::fromJson(Json::parse(R"({"error":"E"})")).success);
        QVERIFY(AuthResponse::fromJson(Json::parse(R"({"error":null})")).success);
        // Here "success" must be a boolean and "message" text, otherwise fromJson throws
        // ParseError.
        QVERIFY_THROWS_EXCEPTION(ParseError, AuthResponse::fromJson(Json::parse(R"({"success":"yes"})")));
        QVERIFY_THROWS_EXCEPTION(ParseError,
                                 AuthResponse::fromJson(Json::parse(R"({"success":true,"message":3})")));
    }

    void fallbackTextsAndLanguage() {
        // A list as the message cannot be read, so every scripted path falls back to its own fixed
        // text.
        const ScriptedReply unreadable = ScriptedReply::json(Json{{"message", Json::array({"x"})}});
        for (const char *path : {"/auth/login/", "/auth/register/", "/auth/verify/",
                                 "/auth/forgot-password/send/", "/auth/forgot-password/verify/"})
            server->script("POST", path, unreadable);

        LocaleSettings::instance().setLocale(AppLocale::en);
        QCOMPARE(QCoro::waitFor(service->login("1", "2")).message, std::optional<QString>("Login error"));
        QCOMPARE(QCoro::waitFor(service->register_("1", "2", "3")).message,
                 std::optional<QString>("Registration error"));
        QCOMPARE(QCoro::waitFor(service->verify("1", "2")).message, std::optional<QString>("Invalid code"));
        // The recovery texts stay Uzbek in every language.
        QCOMPARE(QCoro::waitFor(service->forgotPasswordSendCode("1")).message,
                 std::optional<QString>("Kod yuborishda xatolik"));
        QCOMPARE(QCoro::waitFor(service->forgotPasswordVerify("1", "2", "3", "4")).message,
                 std::optional<QString>("Parolni o'zgartirishda xatolik"));
        LocaleSettings::instance().setLocale(AppLocale::uz);
        QCOMPARE(QCoro::waitFor(service->login("1", "2")).message,
                 std::optional<QString>("Kirishda xatolik"));
    }

    void networkFailurePassesThrough() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        // The same refused-port trick as in logout, so the request fails at the network level.
        ApiService offline(QUrl("http://127.0.0.1:" + QString::number(closedPort)));
        const AuthResponse r = QCoro::waitFor(AuthService(offline).forgotPasswordSendCode("998901234567"));
        QVERIFY(!r.success);
        QVERIFY(!r.data);
        // The network error is passed through as a failure with a prefixed message and no data,
        // rather than a fallback text.
        QVERIFY2(r.message && r.message->startsWith("Internet xatosi: "),
                 qPrintable(r.message.value_or("-")));
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"

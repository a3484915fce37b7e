// The session's cookies as the service client keeps them: captured from replies, sent with the stored
// values first, removed by a deletion line, and all dropped when the session ends, whatever their domain
// or path; only a reply of the current session can end it.

#include "core/services/api_service.h"
#include "core/services/navigation_service.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// A proxy on loopback that answers every request itself, one connection each: it keeps the head of every
// request and sends the reply it holds then. A service under a name of its own (api.example.test) is
// reached through it, with no name lookup.
class AnsweringProxy : public QObject {
public:
    QTcpServer server;
    QList<QByteArray> heads;
    QList<QByteArray> setCookies; // of the next reply

    AnsweringProxy() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    received->append(socket->readAll());
                    const qsizetype end = received->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = received->left(end);
                    qsizetype length = 0;
                    for (const QByteArray &line : head.split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (received->size() < end + 4 + length)
                        return; // the body is still on its way
                    heads.append(head);
                    received->clear();
                    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                    for (const QByteArray &line : std::as_const(setCookies))
                        reply += "Set-Cookie: " + line + "\r\n";
                    setCookies.clear();
                    reply += "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QNetworkProxy proxy() const {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.serverPort());
    }
};
} // namespace

class TestApiSession : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;

private slots:
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        api = std::make_unique<ApiService>(server->baseUrl());
    }
    void cleanup() {
        api.reset();
        server.reset();
        NavigationService::onLogout = nullptr;
    }

    void cookieCapture() {
        resetPrefs({{"csrf_token", "keep-me"}});
        server->script("GET", "/one/",
                       ScriptedReply::json(Json::object())
                           .withCookie("sessionid=\"abc\"; Path=/; HttpOnly; SameSite=Lax"));
        QVERIFY(QCoro::waitFor(api->get("/one/")).success);
        // Visible to the next request at once, quotes included, attributes left out.
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("\"abc\""));
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::optional<QString>("keep-me"));

        server->script("GET", "/two/",
                       ScriptedReply::json(Json::object())
                           .withCookie("sessionid=S2; Path=/")
                           .withCookie("csrftoken=C2; Path=/; SameSite=Lax"));
        QVERIFY(QCoro::waitFor(api->get("/two/")).success);
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("S2"));
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::optional<QString>("C2"));
        QStringList jar;
        for (const auto &c : api->serviceCookies())
            jar << QString::fromUtf8(c.name() + "=" + c.value());
        QVERIFY(jar.contains("sessionid=S2"));
        QVERIFY(jar.contains("csrftoken=C2"));

        // The session's end takes the jar's cookies for the service with it, the session's and any other
        // it set: the next request carries none.
        api->cookieJar()->setCookiesFromUrl({QNetworkCookie("theme", "dark")}, server->baseUrl());
        QCoro::waitFor(PrefsService::clearToken());
        api->endSession();
        server->script("GET", "/three/", ScriptedReply::json(Json::object()));
        QVERIFY(QCoro::waitFor(api->get("/three/")).success);
        const StandinRequest req = server->lastRequest();
        QVERIFY(req.cookieValues("sessionid").isEmpty());
        QVERIFY(req.cookieValues("csrftoken").isEmpty());
        QVERIFY(req.cookieValues("theme").isEmpty());
        QVERIFY(!req.hasHeader("x-csrftoken"));
    }

    // The service at api.example.test sets its cookies for the host, for its parent domain (with or
    // without the leading dot) or for a path of their own: the session's end drops every one the jar
    // would send to the service, and the next sign-in carries none of them.
    void theSessionsEndDropsEveryCookieTheServiceWouldGet_data() {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("parent domain")
            << QByteArrayList{"sessionid=OLDSESSION; Domain=example.test; Path=/; HttpOnly",
                              "csrftoken=OLDCSRF; Domain=example.test; Path=/"};
        QTest::newRow("parent domain, leading dot")
            << QByteArrayList{"sessionid=OLDSESSION; Domain=.example.test; Path=/",
                              "csrftoken=OLDCSRF; Domain=.example.test; Path=/"};
        QTest::newRow("a path of their own") << QByteArrayList{
            "sessionid=OLDSESSION; Path=/auth/", "csrftoken=OLDCSRF; Domain=example.test; Path=/auth"};
        QTest::newRow("another cookie of the service")
            << QByteArrayList{"messages=OLDNOTE; Domain=example.test; Path=/"};
    }
    void theSessionsEndDropsEveryCookieTheServiceWouldGet() {
        QFETCH(QByteArrayList, lines);
        AnsweringProxy proxy;
        QVERIFY(proxy.server.isListening());
        QNetworkProxy::setApplicationProxy(proxy.proxy());
        const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
        ApiService service(QUrl(QStringLiteral("http://api.example.test")));
        const auto signIn = [&] {
            return QCoro::waitFor(service.post("/auth/login/", Json{{"phone", "998901234567"}}));
        };
        const auto lastHead = [&] { return proxy.heads.isEmpty() ? QByteArray() : proxy.heads.last(); };

        proxy.setCookies = lines;
        QVERIFY(signIn().success);
        QVERIFY(signIn().success); // the cookies reach the service: the second call carries them
        for (const QByteArray &line : std::as_const(lines)) {
            const QByteArray pair = line.left(line.indexOf(';'));
            QVERIFY2(lastHead().contains(pair), lastHead().constData());
        }

        QCoro::waitFor(PrefsService::clearToken()); // as the session-ended callback does
        service.endSession();
        const QString origin = QStringLiteral("://api.example.test");
        for (const QString &address :
             {QStringLiteral("http") + origin,
              QStringLiteral("http") + origin + QStringLiteral("/auth/login/"),
              QStringLiteral("https") + origin + QStringLiteral(":8443/ws/chat/21/")})
            QVERIFY2(service.cookieJar()->cookiesForUrl(QUrl(address)).isEmpty(), qPrintable(address));
        QVERIFY(signIn().success);
        QVERIFY2(!lastHead().contains("OLD"), lastHead().constData());
        QCOMPARE(proxy.heads.size(), 3);
    }

    void lateReplyCannotReviveTheSession() {
        server->script("GET", "/slow-feed/",
                       ScriptedReply::json(Json::array())
                           .withCookie("sessionid=LATE; Path=/")
                           .withCookie("csrftoken=LATE-C; Path=/")
                           .delayed(150));
        auto late = api->get("/slow-feed/");
        QTest::qWait(30); // the request is out
        api->endSession();
        QVERIFY(QCoro::waitFor(std::move(late)).success);
        QCoro::waitFor(PrefsService::flushForTests());
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::nullopt);
        QVERIFY(api->serviceCookies().isEmpty());

        // A request of the new epoch captures again.
        server->script("GET", "/fresh/",
                       ScriptedReply::json(Json::object()).withCookie("sessionid=NEW; Path=/"));
        QVERIFY(QCoro::waitFor(api->get("/fresh/")).success);
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("NEW"));
    }

    void deletionLineRemoves_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Max-Age=0") << QByteArray("sessionid=S9; Max-Age=0; Path=/");
        QTest::newRow("negative Max-Age") << QByteArray("sessionid=S9; Max-Age=-1; Path=/");
        QTest::newRow("past Expires")
            << QByteArray("sessionid=S9; expires=Thu, 01 Jan 1970 00:00:00 GMT; Path=/");
        QTest::newRow("empty quoted value") << QByteArray("sessionid=\"\"; Path=/");
        QTest::newRow("the framework's logout line")
            << QByteArray("sessionid=\"\"; expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0; Path=/");
    }
    void deletionLineRemoves() {
        QFETCH(QByteArray, line);
        resetPrefs({{"session_id", "OLD"}, {"csrf_token", "KEEP"}});
        server->script("GET", "/in/",
                       ScriptedReply::json(Json::object()).withCookie("sessionid=OLD; Path=/"));
        QVERIFY(QCoro::waitFor(api->get("/in/")).success);
        server->script("POST", "/auth/logout/", ScriptedReply::json(Json::object()).withCookie(line));
        QVERIFY(QCoro::waitFor(api->post("/auth/logout/", Json::object())).success);
        QCoro::waitFor(PrefsService::flushForTests());
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::optional<QString>("KEEP"));
        for (const QNetworkCookie &c : api->serviceCookies())
            QVERIFY2(c.name() != "sessionid", c.toRawForm().constData());
    }

    void storedValueWinsOverJarCookieOfTheSameName() {
        server->script("GET", "/c/", ScriptedReply::json(Json::object()).withCookie("theme=dark; Path=/"));
        QVERIFY(QCoro::waitFor(api->get("/c/")).success);
        QCoro::waitFor(PrefsService::saveToken("mine"));
        api->cookieJar()->setCookiesFromUrl({QNetworkCookie("sessionid", "jar")}, server->baseUrl());
        QVERIFY(QCoro::waitFor(api->get("/c/")).success);
        const StandinRequest req = server->lastRequest();
        QCOMPARE(req.cookieValues("sessionid"), QList<QByteArray>{"mine"});
        QCOMPARE(req.cookieValues("theme"), QList<QByteArray>{"dark"});
    }

    void htmlNotFoundEndsTheSession() {
        int logouts = 0;
        NavigationService::onLogout = [&] { ++logouts; };
        server->script("GET", "/in/",
                       ScriptedReply::json(Json::object())
                           .withCookie("sessionid=S1; Path=/")
                           .withCookie("csrftoken=C1; Path=/"));
        QVERIFY(QCoro::waitFor(api->get("/in/")).success);
        QCOMPARE(api->serviceCookies().size(), 2);
        server->script("GET", "/gone/",
                       ScriptedReply::raw("<!doctype html><h1>Not Found</h1>", "text/html", 404));
        const ApiResult r = QCoro::waitFor(api->get("/gone/"));
        QVERIFY(!r.success);
        QCOMPARE(r.statusCode, std::optional<int>(401));
        QTRY_COMPARE(logouts, 1);
        // The jar loses the session's cookies with it.
        QVERIFY(api->serviceCookies().isEmpty());
        QCoro::waitFor(api->get("/gone/"));
        QTRY_COMPARE(logouts, 2);

        server->script("GET", "/json404/", ScriptedReply::detail("Not found.", 404));
        QVERIFY(!QCoro::waitFor(api->get("/json404/")).statusCode);
        QTest::qWait(20);
        QCOMPARE(logouts, 2);
    }
};

QTEST_GUILESS_MAIN(TestApiSession)
#include "tst_api_session.moc"

#include "core/services/api_service.h"
#include "core/services/websocket.h"
#include "core/services/websocket_service.h"
#include "core/utils/app_clock.h"
#include "fixtures/prefs_fixture.h"
#include "checks/process_memory.h"
#include "standin/standin_chat.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

class TestWebSocketService : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> server;
    // The service is built on this ApiService, whose cookie jar and base address the handshake
    // uses.
    std::unique_ptr<ApiService> api;
    std::unique_ptr<WebSocketService> socket;
    // Each inbound frame with the conversation id it came on.
    QList<QPair<Json, QString>> received;
    StandinCredentials session;

    // A missing token stores no access_token at all, which differs from storing an empty one.
    void signIn(std::optional<QString> token) {
        QHash<QString, QString> credentials;
        if (token)
            credentials.insert(QStringLiteral("access_token"), *token);
        resetPrefs(credentials);
    }
    void putCookies(const QList<QNetworkCookie> &cookies) {
        api->cookieJar()->setCookiesFromUrl(cookies, server->baseUrl());
    }
    // Returns only once the client reports open and the server holds exactly one socket for the
    // conversation.
    void open(const QString &conversationId) {
        QCoro::waitFor(socket->connect(conversationId));
        QTRY_VERIFY(socket->isOpen());
        QTRY_COMPARE(server->chatSockets(conversationId).size(), 1);
    }
    // The handshakes as the chat socket recorded them; an empty request if none came.
    StandinRequest lastHandshake() const {
        const QList<StandinRequest> all = server->chatHandshakes();
        return all.isEmpty() ? StandinRequest() : all.last();
    }

private slots:
    // A new server per test keeps sockets, frames and handshakes from one test out of the next.
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        server->state().area<StandinChatState>().customerAnswers = false;
        api = std::make_unique<ApiService>(server->baseUrl());
        socket = std::make_unique<WebSocketService>(*api);
        received.clear();
        connect(socket.get(), &WebSocketService::frameReceived, this,
                [this](const Json &frame, const QString &id) {
                    received.append({frame, id});
                });
        StandinAccount *seller = server->state().accountByPhone(QStringLiteral("998901234567"));
        // A real session for the seller's account, so the handshake carries a token the server
        // accepts.
        session = server->state().openSession(seller->id);
        signIn(QString::fromLatin1(session.access));
    }
    // The socket goes before the ApiService it was built on, and both before the server; the clock
    // scale is put back after the flood test changes it.
    void cleanup() {
        AppClock::setScale(1.0);
        socket.reset();
        api.reset();
        server.reset();
    }

    // https maps to wss and http to ws; the ApiService's base address is converted the same way.
    void socketAddresses() {
        QCOMPARE(WebSocketService::socketBase(QStringLiteral("https://bozor.uz")),
                 QStringLiteral("wss://bozor.uz"));
        QCOMPARE(WebSocketService::socketBase(QStringLiteral("http://127.0.0.1:8765")),
                 QStringLiteral("ws://127.0.0.1:8765"));
        // Any other scheme is left unchanged.
        QCOMPARE(WebSocketService::socketBase(QStringLiteral("ftp://x")), QStringLiteral("ftp://x"));
        ApiService secure(QUrl(QStringLiteral("https://bozor.uz")));
        QCOMPARE(WebSocketService(secure)._baseUrl(), QStringLiteral("wss://bozor.uz"));
    }

    void handshakeWithBothCookies() {
        putCookies({QNetworkCookie("sessionid", "s3ss"), QNetworkCookie("csrftoken", "c5rf")});
        open(QStringLiteral("12"));
        const StandinRequest handshake = lastHandshake();
        QCOMPARE(handshake.path, QStringLiteral("/ws/chat/12/"));
        QCOMPARE(handshake.query, QStringLiteral("token=") + QString::fromLatin1(session.access));
        const QByteArray cookie = handshake.header("cookie");
        // Cookie order is not fixed, so either order is accepted.
        QVERIFY2(cookie == "sessionid=s3ss; csrftoken=c5rf" || cookie == "csrftoken=c5rf; sessionid=s3ss",
                 cookie);
        // The CSRF header repeats the csrftoken cookie's value.
        QCOMPARE(handshake.header("x-csrftoken"), QByteArray("c5rf"));
        QCOMPARE(handshake.header("origin"), server->baseUrl().toString().toUtf8());
        QCOMPARE(handshake.headerValues("host").size(), 1);
        // One host header, with the port the server listens on.
        QCOMPARE(handshake.header("host"), ("127.0.0.1:" + QString::number(server->port())).toUtf8());
    }

    void handshakeWithoutCookies() {
        open(QStringLiteral("12"));
        // The upgrade request as it came over the wire (the socket's own copy drops empty headers).
        const StandinRequest handshake = server->requestsTo(QStringLiteral("/ws/chat/12/")).last();
        QCOMPARE(handshake.headerValues("host").size(), 1);
        // The cookie header is still sent, just empty.
        QVERIFY(handshake.hasHeader("cookie"));
        QCOMPARE(handshake.header("cookie"), QByteArray());
        QVERIFY(!handshake.hasHeader("x-csrftoken"));
    }

    void emptyCsrfCookieSendsNoHeader() {
        // An empty csrftoken cookie counts as none, so no CSRF header goes out.
        putCookies({QNetworkCookie("sessionid", "s3ss"), QNetworkCookie("csrftoken", "")});
        open(QStringLiteral("12"));
        QVERIFY(!lastHandshake().hasHeader("x-csrftoken"));
    }

    // Without a token no handshake is attempted at all.
    void noTokenNoSocket() {
        signIn(std::nullopt);
        QCoro::waitFor(socket->connect(QStringLiteral("12")));
        QTest::qWait(100);
        QVERIFY(server->chatHandshakes().isEmpty());
        QVERIFY(!socket->isOpen());
        // Sending while closed is silently ignored.
        socket->sendTyping(true); // dropped without a word
    }

    // An empty token still goes out as "token=" and the server refuses it, which ends the
    // connection once.
    void emptyTokenIsRefusedByTheService() {
        signIn(QString());
        QSignalSpy ended(socket.get(), &WebSocketService::connectionEnded);
        QCoro::waitFor(socket->connect(QStringLiteral("12")));
        QTRY_COMPARE(server->chatHandshakes().size(), 1);
        QCOMPARE(lastHandshake().query, QStringLiteral("token="));
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!socket->isOpen());
    }

    // Frames are compared byte for byte, so key order and escaping are part of what is checked.
    void outboundFramesKeepTheirKeyOrder() {
        open(QStringLiteral("12"));
        server->state().area<StandinChatState>().echo = false;
        socket->sendTyping(true);
        // An empty id list sends nothing: six calls, five frames in expected.
        socket->markAsRead({});
        socket->markAsRead({QStringLiteral("7"), QStringLiteral("9")});
        socket->sendMessage(ChatFrames::sendText(QStringLiteral("Salom \"dost\""), QStringLiteral("7")));
        socket->sendMessage(ChatFrames::sendMedia(QStringLiteral("image"),
                                                  QStringLiteral("/media/chat/a.png"),
                                                  Json{{"size", 3}, {"name", "a.png"}}, std::nullopt));
        // A media frame without meta sends "file_meta":null, and neither std::nullopt nor an empty
        // reply id adds a reply_to_id key.
        socket->sendMessage(ChatFrames::sendMedia(QStringLiteral("video"),
                                                  QStringLiteral("/media/chat/v.mp4"), std::nullopt, {}));
        const QList<QByteArray> expected{
            R"({"type":"typing","data":{"is_typing":true}})",
            R"({"type":"read_messages","data":{"message_ids":["7","9"]}})",
            "{\"type\":\"send_message\",\"data\":{\"content\":\"Salom \\\"dost\\\"\",\"message_type\":"
            "\"text\",\"reply_to_id\":\"7\"}}",
            R"({"type":"send_message","data":{"content":"","message_type":"image","file_url":"/media/chat/a.png","file_meta":{"size":3,"name":"a.png"}}})",
            R"({"type":"send_message","data":{"content":"","message_type":"video","file_url":"/media/chat/v.mp4","file_meta":null}})"};
        // Wait for the count first so the byte comparison does not run on a partial list.
        QTRY_COMPARE(server->chatFramesReceived(QStringLiteral("12")).size(), expected.size());
        QCOMPARE(server->chatFramesReceived(QStringLiteral("12")), expected);
    }

    // connect() returns before the handshake ends; a frame sent in between is held and goes out
    // once the socket opens.
    void framesSentWhileConnectingGoOutOnConnect() {
        auto connecting = socket->connect(QStringLiteral("12"));
        QCoro::waitFor(std::move(connecting)); // the handshake still runs
        // Exactly one frame arrives, so the held frame is sent once, not repeated.
        socket->markAsRead({QStringLiteral("5001")});
        QTRY_COMPARE(server->chatFramesReceived(QStringLiteral("12")).size(), 1);
        QCOMPARE(server->chatFramesReceived(QStringLiteral("12")).first(),
                 QByteArray(R"({"type":"read_messages","data":{"message_ids":["5001"]}})"));
    }

    void inboundFrames() {
        open(QStringLiteral("12"));
        // Text that is not JSON and a JSON array are both dropped; only the object frame is
        // delivered.
        server->sendToChat(QStringLiteral("12"), "not json {");
        server->sendToChat(QStringLiteral("12"), "[1, 2]");
        server->sendToChat(QStringLiteral("12"), standinTypingFrame(9001, true));
        // One delivered frame out of three sent.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().second, QStringLiteral("12"));
        QCOMPARE(received.first().first.dump(),
                 std::string(R"({"type":"typing","sender_id":9001,"data":{"is_typing":true}})"));
        QVERIFY(socket->isOpen()); // a bad frame does not end the socket
    }

    void deepFramesAreDroppedAndOversizeOnesRefused() {
        open(QStringLiteral("12"));
        QSignalSpy ended(socket.get(), &WebSocketService::connectionEnded);
        // 200 KB nested 100,000 levels deep: past the decoders' depth rule, dropped; the socket stays.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        server->sendToChat(QStringLiteral("12"), R"({"type":"typing","data":{"x":)" + deep + "}}");
        // Just under the size cap: a message like any other, whole in the read buffer, and a small frame
        // after it still comes.
        Json message = Json::object();
        message["id"] = "1";
        message["sender_id"] = 9001;
        // 200 bytes are left for the frame's other fields, so the whole frame stays under
        // kMaxChatMessageBytes.
        message["content"] = std::string(kMaxChatMessageBytes - 200, 'x');
        server->sendToChat(QStringLiteral("12"), standinChatFrame("new_message", message));
        server->sendToChat(QStringLiteral("12"), standinTypingFrame(9001, false));
        QTRY_COMPARE(received.size(), 2);
        QVERIFY(received.first().first["type"] == "new_message");
        QVERIFY(received.last().first["type"] == "typing");
        QVERIFY(socket->isOpen());
        QVERIFY(ended.isEmpty());

        // Past the cap: refused by the socket before it is buffered.
        message["content"] = std::string(2 * kMaxChatMessageBytes, 'x');
        // Twice the cap: the socket refuses it and ends, and the typing frame after it is never
        // delivered.
        server->sendToChat(QStringLiteral("12"), standinChatFrame("new_message", message));
        server->sendToChat(QStringLiteral("12"), standinTypingFrame(9001, true));
        QTRY_COMPARE(ended.size(), 1);
        QTest::qWait(50);
        // Still the two frames from before the oversize one.
        QCOMPARE(received.size(), 2);
    }

    // A host that answers the upgrade with a status line that never ends: the socket holds no more of it
    // than its read buffer, stops reading, and the handshake's time-out ends it.
    void aFloodedHandshakeStaysBoundedUntilItsTimeOut() {
        // The flood is 64 MiB written in 256 KiB chunks.
        constexpr qint64 kMiB = 1024 * 1024;
        constexpr qint64 kFlood = 64 * kMiB;
        const QByteArray chunk(256 * 1024, 'x');
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        QByteArray request;
        qint64 written = 0;
        // Written as the client takes it, so that this side holds no more than a chunk or two.
        const auto pump = [&] {
            // Writes only while less than a chunk is queued, so this side buffers at most about
            // two chunks (512 KiB) and the total written tracks what the client reads.
            while (peer && written < kFlood && peer->bytesToWrite() < chunk.size()) {
                peer->write(chunk);
                written += chunk.size();
            }
        };
        // Only one connection is expected; its socket becomes the flooding peer.
        connect(&host, &QTcpServer::newConnection, this, [&] {
            peer = host.nextPendingConnection();
            connect(peer, &QTcpSocket::bytesWritten, this, pump);
            connect(peer, &QTcpSocket::readyRead, this, [&] {
                // Whether the request was already complete before this read, so the reply starts
                // only once, when the blank line first arrives.
                const bool whole = request.contains("\r\n\r\n");
                request += peer->readAll();
                if (whole || !request.contains("\r\n\r\n"))
                    return;
                // A status line with no line end: everything that follows is more of the same
                // line.
                peer->write("HTTP/1.1 101 ");
                pump();
            });
        });
        ApiService hostApi(QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(host.serverPort())));
        WebSocketService flooded(hostApi);
        QSignalSpy ended(&flooded, &WebSocketService::connectionEnded);
        // AppClock scales the service's time-out; hostApi.timeoutMs() is divided by 10 to match.
        AppClock::setScale(0.1); // the service's 30 s time-out in 3 s
        const qint64 timeOutMs = hostApi.timeoutMs() / 10;

        // Resetting the peak is not possible everywhere; where it fails the memory check below is
        // skipped.
        const bool measured = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusBytes("VmRSS");
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(flooded.connect(QStringLiteral("12")));
        // Allows up to four time-outs for the end to come.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, int(4 * timeOutMs));
        // At least 90% of the time-out has passed, so the end came from the time-out and not an
        // earlier failure.
        QVERIFY2(clock.elapsed() >= timeOutMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!flooded.isOpen() && !flooded.isConnecting());
        // VmRSS and VmHWM are the current and peak resident sizes; growth is the peak minus the
        // size before the connect.
        if (measured && before >= 0) { // where the peak can be reset
            const qint64 growth = ProcessMemory::statusBytes("VmHWM") - before;
            QVERIFY2(growth < 16 * kMiB, qPrintable(QString::number(growth / kMiB) + " MiB"));
        }
        // The client stopped reading: what the host got rid of is its read buffer and the sockets' own.
        QVERIFY2(written < 32 * kMiB, qPrintable(QString::number(written / kMiB) + " MiB written"));
    }

    // Both connects start before either finishes; the later one, for 15, wins.
    void twoQuickConnectsLeaveOneSocket() {
        auto first = socket->connect(QStringLiteral("12"));
        auto second = socket->connect(QStringLiteral("15"));
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QTRY_VERIFY(socket->isOpen());
        QCOMPARE(socket->conversationId(), QStringLiteral("15"));
        QTRY_COMPARE(server->chatSockets(QStringLiteral("15")).size(), 1);
        QTest::qWait(50);
        // The short wait gives a late handshake for 12 time to show; none appears.
        QCOMPARE(server->chatSockets(QStringLiteral("12")).size(), 0);
        server->sendToChat(QStringLiteral("15"), standinTypingFrame(9002, false));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().second, QStringLiteral("15"));
    }

    // Opening another conversation closes the socket of the first on the server side.
    void anotherConversationClosesTheOldSocket() {
        open(QStringLiteral("12"));
        QWebSocket *old = server->chatSockets(QStringLiteral("12")).first();
        Q_UNUSED(old);
        open(QStringLiteral("15"));
        // A frame for the old conversation no longer reaches received.
        QTRY_COMPARE(server->chatSockets(QStringLiteral("12")).size(), 0);
        server->sendToChat(QStringLiteral("12"), standinTypingFrame(9001, true));
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
    }

    // A close from the server emits connectionEnded once.
    void serverCloseEndsTheConnection() {
        open(QStringLiteral("12"));
        QSignalSpy ended(socket.get(), &WebSocketService::connectionEnded);
        server->closeChatSockets(QStringLiteral("12"));
        QTRY_COMPARE(ended.size(), 1);
        // The signal carries the id of the conversation that ended.
        QCOMPARE(ended.first().first().toString(), QStringLiteral("12"));
        QVERIFY(!socket->isOpen());
        socket->sendTyping(true); // dropped
    }
};

QTEST_GUILESS_MAIN(TestWebSocketService)
#include "tst_websocket_service.moc"

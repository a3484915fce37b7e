#include "standin/standin_server.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace {

// Plain snapshot of a finished reply, so tests can compare values after the QNetworkReply has been
// handed to deleteLater. status stays 0 when no HTTP status line arrived, as after a time-out.
struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QList<QByteArray> setCookies;
    QByteArray body;
    // With exceptions turned off, a body that is not JSON (or is empty) yields a discarded value
    // instead of throwing, so a wrong body shows up as a failed comparison rather than a crash.
    Json json() const { return Json::parse(body.constBegin(), body.constEnd(), nullptr, false); }
};

// Waits at most timeoutMs for the reply. If the wait runs out, the reply is read as it stands, and
// the test sees whatever error and status it has at that moment. Qt's rawHeader joins several
// Set-Cookie headers with newlines, so the split gives back one entry per cookie line. The reply
// is released with deleteLater, so callers must not touch it after this returns.
Reply finish(QNetworkReply *reply, int timeoutMs = 10000) {
    if (!reply->isFinished()) {
        // The spy is only made for an unfinished reply: a finished signal already emitted will not
        // come again, and waiting for it would burn the whole time-out.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(timeoutMs);
    }
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.contentType = reply->rawHeader("Content-Type");
    const QByteArray cookies = reply->rawHeader("Set-Cookie");
    if (!cookies.isEmpty())
        result.setCookies = cookies.split('\n');
    // A reply that was aborted or closed is no longer readable, and its body is left empty.
    if (reply->isOpen())
        result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

// Marks both the body and the wanted answer as JSON. The helpers use it for GETs as well, where
// the Content-Type header has no body to describe.
QNetworkRequest jsonRequest(const QUrl &url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    return request;
}

QByteArray encoded(const Json &json) {
    return jsonBytes(json);
}

// Tests compare dumped text rather than Json values, so a failing QCOMPARE prints both sides as
// readable JSON.
QString dumped(const Json &json) {
    return fromStd(json.dump());
}

// Wraps the expected side in Json, so a bare literal compares as a JSON value of its own type:
// "seller" as a JSON string, 2 as a JSON integer, 41.3 as a JSON number.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(dumped(actual), dumped(Json(expected)))

} // namespace

// Qt Test runs init before and cleanup after every private slot. Each test therefore starts with
// an empty server (no scripts, no seeded data, nothing recorded) and a client with an empty cookie
// jar.
class TestStandinServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsRequestsAndMultipartParts();
    void unknownPathsAnswerNotFoundAsJson();
    void severalSetCookieLinesReachTheClient();
    void onceRepliesAreUsedInOrderBeforeTheLastingOne();
    void scriptedReplyBeatsBuiltInRoute();
    void delayedAndNeverAnsweredReplies();
    void chatSocketUpgradeKeepsHandshakeAndFrames();
    void loginFlowWithSeededSeller();
    void registrationAndRecoveryUseTheSmsCode();
    void profileUpdateFromMultipartForm();
    void referenceListsAreEmptyUntilSeeded();

private:
    // Appends the path and query as raw text to the base URL string, so escapes such as %20 reach
    // the server as written.
    QUrl url(const QString &pathAndQuery) const {
        return QUrl(m_server->baseUrl().toString() + pathAndQuery);
    }
    // Synchronous JSON POST through the shared client, whose cookie jar carries any session set by
    // earlier calls in the same test.
    Reply post(const QString &path, const Json &json) {
        return finish(m_nam->post(jsonRequest(url(path)), encoded(json)));
    }
    Reply get(const QString &path) { return finish(m_nam->get(jsonRequest(url(path)))); }

    // Both are owned by the test object and are recreated for every slot.
    StandinServer *m_server = nullptr;
    QNetworkAccessManager *m_nam = nullptr;
};

void TestStandinServer::init() {
    m_server = new StandinServer;
    // The tests build every URL from port(), so listening must succeed on a real, nonzero port.
    QVERIFY(m_server->listen());
    QVERIFY(m_server->port() != 0);
    m_nam = new QNetworkAccessManager;
}

void TestStandinServer::cleanup() {
    delete m_nam;
    m_nam = nullptr;
    delete m_server;
    m_server = nullptr;
}

void TestStandinServer::recordsRequestsAndMultipartParts() {
    // The base URL is the loopback address with the bound port, and has no trailing slash, so
    // paths are appended with their leading '/'.
    QCOMPARE(m_server->baseUrl().toString(),
             QStringLiteral("http://127.0.0.1:") + QString::number(m_server->port()));

    // Made on the heap because the upload reads from it asynchronously. It is parented to the
    // reply further down, so it lives as long as the transfer and is freed along with the reply.
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto addText = [multipart](const QByteArray &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
        part.setBody(value);
        multipart->append(part);
    };
    const auto addFile = [multipart](const QByteArray &name, const QByteArray &fileName,
                                     const QByteArray &type, const QByteArray &bytes) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"" + name + "\"; filename=\"" + fileName + "\"");
        part.setHeader(QNetworkRequest::ContentTypeHeader, type);
        part.setBody(bytes);
        multipart->append(part);
    };
    // The bytes include a CRLF and a line that resembles a boundary. The part has to come back
    // byte for byte, which shows the parser splits only on the real boundary.
    static const char photo[] = "\xff\xd8\r\n--not-a-boundary\r\n";
    // sizeof counts the literal's terminating NUL, and the minus one drops it from the part body.
    const QByteArray binaryPhoto(photo, sizeof(photo) - 1);
    // The ';' inside a text value must not end the value.
    addText("name", "Olma; qizil");
    addText("price", "5");
    // The same field name sent twice stays as two separate parts, in the order sent.
    addText("delete_image_ids", "3");
    addText("delete_image_ids", "8");
    // A quote and a line break in a file name travel %-escaped; a ';' stays inside the quotes.
    addFile("images", "say %22hi%22;%0A.jpg", "image/jpeg", binaryPhoto);
    addFile("images", "b.png", "image/png", "PNG");
    // A larger body of 3000 bytes, checked whole at the end.
    addFile("video_file", "clip.mp4", "video/mp4", QByteArray(3000, 'v'));

    // The query keeps a %20 escape. The recorded query stays raw, while queryItem decodes it to "
    // x".
    QNetworkRequest request(url(QStringLiteral("/api/products/?a=1&b=%20x")));
    request.setRawHeader("X-First", "1");
    request.setRawHeader("X-CSRFToken", "tok");
    request.setRawHeader("Cookie", "sessionid=s1; csrftoken=c1");
    QNetworkReply *reply = m_nam->post(request, multipart);
    // Hands ownership of the multipart to the reply.
    multipart->setParent(reply);
    finish(reply);

    // Exactly one request was recorded, which shows the multipart upload was not split into
    // several requests.
    QCOMPARE(m_server->requests().size(), 1);
    const StandinRequest recorded = m_server->lastRequest();
    QCOMPARE(recorded.method, QByteArray("POST"));
    QCOMPARE(recorded.path, QStringLiteral("/api/products/"));
    QCOMPARE(recorded.query, QStringLiteral("a=1&b=%20x"));
    QCOMPARE(recorded.queryItem(QStringLiteral("b")), std::optional<QString>(QStringLiteral(" x")));
    QCOMPARE(recorded.header("X-CSRFToken"), QByteArray("tok"));
    QCOMPARE(recorded.cookie("sessionid"), std::optional<QByteArray>("s1"));
    // Header lookup by name ignores case: the headers were sent as "Content-Type" and
    // "X-CSRFToken".
    QVERIFY(recorded.header("content-type").startsWith("multipart/form-data"));
    // Every header is kept, names lower-cased, in the order sent.
    QStringList names;
    // Each recorded name must already be lower-case, as the comparison of a name with its own
    // toLower checks.
    for (const auto &header : recorded.headers) {
        QCOMPARE(header.first, header.first.toLower());
        names.append(QString::fromLatin1(header.first));
    }
    QVERIFY(names.indexOf(QStringLiteral("x-first")) >= 0);
    QVERIFY(names.indexOf(QStringLiteral("x-first")) < names.indexOf(QStringLiteral("x-csrftoken")));
    QVERIFY(names.contains(QStringLiteral("content-length")));

    const QList<StandinPart> parts = recorded.parts;
    // Seven parts, one per append call above, in the same order.
    QCOMPARE(parts.size(), 7);
    const QStringList partNames = {"name",   "price",  "delete_image_ids", "delete_image_ids",
                                   "images", "images", "video_file"};
    for (int i = 0; i < parts.size(); ++i)
        QCOMPARE(parts.at(i).name, partNames.at(i));
    QCOMPARE(parts.at(0).text(), QStringLiteral("Olma; qizil"));
    // A plain text field has no filename, which is how text parts differ from file parts.
    QVERIFY(parts.at(0).filename.isEmpty());
    QCOMPARE(parts.at(3).text(), QStringLiteral("8"));
    // The %22 and %0A escapes are decoded back to a quote and a line break, and the ';' survives
    // as part of the name.
    QCOMPARE(parts.at(4).filename, QStringLiteral("say \"hi\";\n.jpg"));
    QCOMPARE(parts.at(4).contentType, QByteArray("image/jpeg"));
    QCOMPARE(parts.at(4).body, binaryPhoto);
    QCOMPARE(parts.at(5).filename, QStringLiteral("b.png"));
    QCOMPARE(parts.at(6).body, QByteArray(3000, 'v'));
    QCOMPARE(recorded.field(QStringLiteral("price")), std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(recorded.partsNamed(QStringLiteral("images")).size(), 2);
    // The raw body is kept next to the parsed parts.
    QVERIFY(recorded.body.contains("Content-Disposition"));

    // requestsTo matches on the path alone, without the query.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/api/products/")).size(), 1);
    QVERIFY(m_server->requestsTo(QStringLiteral("/api/other/")).isEmpty());
    // Clearing the record leaves the server serving as before, and only the list of requests
    // empties.
    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void TestStandinServer::unknownPathsAnswerNotFoundAsJson() {
    // A path that no route or script knows gets a JSON 404, not an empty or HTML body.
    const Reply reply = get(QStringLiteral("/api/nowhere/"));
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    QCOMPARE_JSON(reply.json(), Json::parse(R"({"detail": "Not found."})"));

    // A known path with another method is refused the way the service does it.
    const Reply wrongMethod = get(QStringLiteral("/auth/login/"));
    // /auth/login/ exists for POST only. A GET therefore gets 405 with a detail that names the
    // method.
    QCOMPARE(wrongMethod.status, 405);
    QCOMPARE_JSON(wrongMethod.json()["detail"], "Method \"GET\" not allowed.");
}

void TestStandinServer::severalSetCookieLinesReachTheClient() {
    ScriptedReply scripted = ScriptedReply::json(Json::parse(R"({"ok": true})"));
    // Two cookie lines with attributes, sent as separate Set-Cookie headers.
    scripted.setCookies = {
        "sessionid=abc123; expires=Tue, 29 Dec 2026 08:00:00 GMT; HttpOnly; Max-Age=1209600; Path=/",
        "csrftoken=tok456; Max-Age=31449600; Path=/; SameSite=Lax"};
    m_server->script("GET", QStringLiteral("/api/cookies/"), scripted);

    const Reply reply = get(QStringLiteral("/api/cookies/"));
    QCOMPARE(reply.status, 200);
    // Both lines reach the client unchanged and in order, after finish splits the joined header.
    QCOMPARE(reply.setCookies, scripted.setCookies);
    // The client's jar accepted both cookies for the server's URL.
    const QList<QNetworkCookie> jar = m_nam->cookieJar()->cookiesForUrl(m_server->baseUrl());
    QCOMPARE(jar.size(), 2);
    QStringList names;
    for (const QNetworkCookie &cookie : jar)
        names.append(QString::fromLatin1(cookie.name() + '=' + cookie.value()));
    // Sorted first, so the check does not depend on the order in which the jar returns cookies.
    names.sort();
    QCOMPARE(names, QStringList({"csrftoken=tok456", "sessionid=abc123"}));
}

void TestStandinServer::onceRepliesAreUsedInOrderBeforeTheLastingOne() {
    // No built-in route serves this path, so any answer here comes from scripts, and after
    // clearScripts the answer is 404.
    const QString path = QStringLiteral("/api/scripted/only/"); // no area serves it
    // The lasting reply is registered first, yet it only answers after every once-only reply for
    // the same method and path has been used.
    m_server->script("GET", path, ScriptedReply::json(Json::parse(R"(["lasting"])")));
    m_server->script("GET", path, ScriptedReply::json(Json::parse(R"(["first"])")).onlyOnce());
    m_server->script("GET", path, ScriptedReply::raw("<html>gone</html>", "text/html", 404).onlyOnce());
    // A once-only reply with an empty body and status 200, to check that an empty raw body is sent
    // as it is.
    m_server->script("GET", path, ScriptedReply::raw(QByteArray(), "text/plain", 200).onlyOnce());

    const Reply first = get(path);
    QCOMPARE(first.body, QByteArray(R"(["first"])"));
    const Reply second = get(path);
    QCOMPARE(second.status, 404);
    QCOMPARE(second.contentType, QByteArray("text/html"));
    QCOMPARE(second.body, QByteArray("<html>gone</html>"));
    const Reply empty = get(path);
    QCOMPARE(empty.status, 200);
    QVERIFY(empty.body.isEmpty());
    // Once the once-only replies are used up, the lasting reply answers every later request.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(get(path).body, QByteArray(R"(["lasting"])"));

    // A path with a query matches that query only; without one it matches any query.
    m_server->script("GET", QStringLiteral("/api/chat/7/history/?page=1"),
                     ScriptedReply::json(Json::parse(R"(["page one"])")));
    // A script without a query catches any query that no other script matches, as page=2 shows
    // below.
    m_server->script("GET", QStringLiteral("/api/chat/7/history/"), ScriptedReply::json(Json::array()));
    QCOMPARE(get(QStringLiteral("/api/chat/7/history/?page=1")).body, QByteArray(R"(["page one"])"));
    QCOMPARE(get(QStringLiteral("/api/chat/7/history/?page=2")).body, QByteArray("[]"));

    // The method is part of the script.
    QCOMPARE(finish(m_nam->post(jsonRequest(url(path)), "{}")).status, 404);

    // Removes the lasting reply as well, which leaves the path unserved.
    m_server->clearScripts();
    QCOMPARE(get(path).status, 404);
}

void TestStandinServer::scriptedReplyBeatsBuiltInRoute() {
    // Seeding fills the built-in regions list. The once-only script below shadows that route for
    // one request only.
    m_server->seedDemoData();
    m_server->script("GET", QStringLiteral("/api/users/regions/"),
                     ScriptedReply::json(Json::parse(R"({"detail": "Server busy"})"), 503).onlyOnce());
    const Reply scripted = get(QStringLiteral("/api/users/regions/"));
    QCOMPARE(scripted.status, 503);
    const Reply builtIn = get(QStringLiteral("/api/users/regions/"));
    QCOMPARE(builtIn.status, 200);
    // After the script is used up, the built-in route answers with the seeded regions.
    QCOMPARE(builtIn.json().size(), 14u);
}

void TestStandinServer::delayedAndNeverAnsweredReplies() {
    // The reply waits 400 ms before it is sent.
    m_server->script("GET", QStringLiteral("/slow/"),
                     ScriptedReply::json(Json::parse(R"({"late": 1})")).delayed(400));
    QElapsedTimer clock;
    clock.start();
    const Reply late = get(QStringLiteral("/slow/"));
    // The bound is a little under 400 ms to allow for timer granularity. On failure the measured
    // time is printed.
    QVERIFY2(clock.elapsed() >= 380, QByteArray::number(clock.elapsed()));
    QCOMPARE(late.status, 200);
    QCOMPARE_JSON(late.json()["late"], 1);

    // A delay longer than the client's time-out: the client gives up, the stand-in carries on.
    m_server->script("GET", QStringLiteral("/slower/"), ScriptedReply::json(Json::object()).delayed(60000));
    m_server->script("GET", QStringLiteral("/never/"),
                     ScriptedReply::json(Json::object()).delayed(ScriptedReply::kNeverReply));
    // The client's 300 ms transfer time-out expires first. Qt aborts the reply, which reports
    // OperationCanceledError and no HTTP status.
    for (const QString &path : {QStringLiteral("/slower/"), QStringLiteral("/never/")}) {
        QNetworkRequest request(url(path));
        request.setTransferTimeout(300);
        const Reply timedOut = finish(m_nam->get(request));
        QCOMPARE(timedOut.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(timedOut.status, 0);
    }
    // The server still holds both replies after the client gave up: the 60-second one has not
    // fired yet, and the kNeverReply one is never sent.
    QCOMPARE(m_server->pendingReplyCount(), 2);
    // Replies held back do not block the server, which goes on answering new requests.
    QCOMPARE(get(QStringLiteral("/api/nowhere/")).status, 404);
}

void TestStandinServer::chatSocketUpgradeKeepsHandshakeAndFrames() {
    // The spy is made before the socket opens, so the server's signal cannot be missed.
    QSignalSpy connected(m_server, &StandinServer::chatSocketConnected);
    // Registers the token sent in the socket URL's query, mapped to 1 in the server state, ahead
    // of the handshake.
    m_server->state().accessTokens.insert("abc.def", 1); // the service knows the socket's token
    // The constructor argument is the socket's origin, which the recorded handshake's Origin
    // header must match below.
    QWebSocket client(m_server->baseUrl().toString());
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(m_server->port()) +
                                 QStringLiteral("/ws/chat/42/?token=abc.def")));
    request.setRawHeader("Cookie", "sessionid=s1; csrftoken=c1");
    request.setRawHeader("X-CSRFToken", "c1");
    QSignalSpy opened(&client, &QWebSocket::connected);
    client.open(request);
    QVERIFY(opened.wait(5000));
    // QTRY because the server may emit its signal after the client has already seen connected.
    QTRY_COMPARE(connected.size(), 1);
    // The signal carries the conversation id taken from the socket path.
    QCOMPARE(connected.at(0).at(0).toString(), QStringLiteral("42"));

    // Handshakes are kept per conversation id, with the path and query split apart just as for
    // plain requests.
    const QList<StandinRequest> handshakes = m_server->chatHandshakes(QStringLiteral("42"));
    QCOMPARE(handshakes.size(), 1);
    QCOMPARE(handshakes.at(0).path, QStringLiteral("/ws/chat/42/"));
    QCOMPARE(handshakes.at(0).query, QStringLiteral("token=abc.def"));
    QCOMPARE(handshakes.at(0).header("cookie"), QByteArray("sessionid=s1; csrftoken=c1"));
    QCOMPARE(handshakes.at(0).header("x-csrftoken"), QByteArray("c1"));
    QCOMPARE(handshakes.at(0).header("origin"), m_server->baseUrl().toString().toUtf8());
    QCOMPARE(handshakes.at(0).header("host"),
             QByteArray("127.0.0.1:") + QByteArray::number(m_server->port()));
    // The upgrade request is recorded like any other.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/ws/chat/42/")).size(), 1);

    QSignalSpy frameIn(m_server, &StandinServer::chatFrameReceived);
    client.sendTextMessage(QStringLiteral(R"({"type": "typing", "data": {"is_typing": true}})"));
    // Waits for the server to receive the text frame before the recorded frames are checked.
    QVERIFY(frameIn.wait(5000));
    // Frames are recorded per conversation as their exact bytes, and conversation "7" has none.
    QCOMPARE(m_server->chatFramesReceived(QStringLiteral("42")),
             QList<QByteArray>({R"({"type": "typing", "data": {"is_typing": true}})"}));
    QVERIFY(m_server->chatFramesReceived(QStringLiteral("7")).isEmpty());

    QSignalSpy frameOut(&client, &QWebSocket::textMessageReceived);
    // The return value counts the open sockets the frame went to: one for "42", none for "7".
    QCOMPARE(m_server->sendToChatSockets(QStringLiteral("42"), R"({"type": "new_message", "data": {}})"), 1);
    QCOMPARE(m_server->sendToChatSockets(QStringLiteral("7"), "{}"), 0);
    QVERIFY(frameOut.wait(5000));
    QCOMPARE(frameOut.at(0).at(0).toString(), QStringLiteral(R"({"type": "new_message", "data": {}})"));

    QSignalSpy closed(&client, &QWebSocket::disconnected);
    // The server closes the socket from its side, and the client sees disconnected.
    m_server->closeChatSockets(QStringLiteral("42"));
    QVERIFY(closed.wait(5000));
    // QTRY because the server drops the closed socket from its list asynchronously.
    QTRY_VERIFY(m_server->chatSockets(QStringLiteral("42")).isEmpty());

    // A plain request to the socket's path is refused.
    QCOMPARE(get(QStringLiteral("/ws/chat/42/")).status, 426);
}

void TestStandinServer::loginFlowWithSeededSeller() {
    // Seeding creates the seller and the moderator accounts used below. Without it every login
    // here would fail.
    m_server->seedDemoData();

    const Reply wrong = post(QStringLiteral("/auth/login/"),
                             Json::parse(R"({"phone_number": "998901234567", "password": "nope"})"));
    QCOMPARE(wrong.status, 400);
    Json errors = wrong.json();
    QVERIFY(errors.is_object() && !errors.empty());
    // Each error value must be a non-empty array whose first entry is a string. The key is printed
    // when a value breaks that shape.
    for (const auto &[key, value] : errors.items()) {
        QVERIFY2(value.is_array() && !value.empty() && value[0].is_string(), key.c_str());
    }
    // A failed login sets no cookies.
    QVERIFY(wrong.setCookies.isEmpty());

    const Reply missing =
        post(QStringLiteral("/auth/login/"), Json::parse(R"({"phone_number": "998901234567"})"));
    QCOMPARE(missing.status, 400);
    // A missing password is reported under the "password" key.
    QVERIFY(missing.json()["password"].is_array());

    const Reply ok = post(QStringLiteral("/auth/login/"),
                          Json::parse(R"({"phone_number": "998901234567", "password": "demo1234"})"));
    QCOMPARE(ok.status, 200);
    Json body = ok.json();
    QVERIFY(body["session_id"].is_string() && !body["session_id"].get<std::string>().empty());
    QVERIFY(body["csrf_token"].is_string());
    QVERIFY(body["id"].is_number_integer());
    QVERIFY(body["access"].is_string());
    QCOMPARE_JSON(body["role"], "seller");
    // Exactly two cookie lines, in this order: the session cookie first (HttpOnly, Path=/), then
    // the CSRF cookie (Path=/).
    QCOMPARE(ok.setCookies.size(), 2);
    const QByteArray sessionId = QByteArray::fromStdString(body["session_id"].get<std::string>());
    QVERIFY(ok.setCookies.at(0).startsWith("sessionid=" + sessionId + ";"));
    QVERIFY(ok.setCookies.at(0).contains("; HttpOnly"));
    QVERIFY(ok.setCookies.at(0).contains("; Path=/"));
    QVERIFY(ok.setCookies.at(1).startsWith(
        "csrftoken=" + QByteArray::fromStdString(body["csrf_token"].get<std::string>()) + ";"));
    QVERIFY(ok.setCookies.at(1).contains("; Path=/"));

    // The jar now holds the session: the profile answers. Without it, 401.
    const Reply profile = get(QStringLiteral("/api/users/profile/"));
    // Authorized only by the session cookie that m_nam's jar took from the login reply.
    QCOMPARE(profile.status, 200);
    QCOMPARE_JSON(profile.json()["role"], "seller");
    QCOMPARE_JSON(profile.json()["organization_name"], "Zarafshon Agro MChJ");

    // A second client with its own empty jar, so it has no session.
    QNetworkAccessManager stranger;
    const Reply refused = finish(stranger.get(jsonRequest(url(QStringLiteral("/api/users/profile/")))));
    QCOMPARE(refused.status, 401);
    QVERIFY(refused.json()["detail"].is_string());

    // The access token from the login body authorizes the same client without any cookie.
    QNetworkRequest bearer = jsonRequest(url(QStringLiteral("/api/users/profile/")));
    bearer.setRawHeader("Authorization",
                        "Bearer " + QByteArray::fromStdString(body["access"].get<std::string>()));
    QCOMPARE(finish(stranger.get(bearer)).status, 200);

    // The moderator signs in with its own role.
    QNetworkAccessManager moderator;
    // Signs in through a third client, so the moderator's cookies do not replace the seller's in
    // m_nam's jar.
    const Reply moder = finish(
        moderator.post(jsonRequest(url(QStringLiteral("/auth/login/"))),
                       encoded(Json::parse(R"({"phone_number": "998900000001", "password": "moder1234"})"))));
    QCOMPARE(moder.status, 200);
    QCOMPARE_JSON(moder.json()["role"], "moderator");

    // Signing out ends the session.
    QCOMPARE(post(QStringLiteral("/auth/logout/"), Json::object()).status, 200);
    // After logout the same jar no longer gets the profile.
    QCOMPARE(get(QStringLiteral("/api/users/profile/")).status, 401);
}

void TestStandinServer::registrationAndRecoveryUseTheSmsCode() {
    const Json account = Json::parse(
        R"({"phone_number": "998971112233", "password": "parol123", "password2": "parol123", "role": "seller"})");
    // A new account answers 201, but it cannot log in until it is confirmed.
    const Reply registered = post(QStringLiteral("/auth/register/"), account);
    QCOMPARE(registered.status, 201);
    // The phone number, the password and the non-matching confirmation are each refused, so the
    // error object has three keys.
    QCOMPARE(post(QStringLiteral("/auth/register/"),
                  Json::parse(R"({"phone_number": "99897", "password": "a", "password2": "b"})"))
                 .json()
                 .size(),
             3u); // phone, password and password2 each refused

    const Json login = Json::parse(R"({"phone_number": "998971112233", "password": "parol123"})");
    QCOMPARE(post(QStringLiteral("/auth/login/"), login).status, 400); // not confirmed yet

    // A wrong code is refused under the "code" key.
    const Reply badCode = post(QStringLiteral("/auth/verify/"),
                               Json::parse(R"({"phone_number": "998971112233", "code": "0000"})"));
    QCOMPARE(badCode.status, 400);
    QVERIFY(badCode.json()["code"].is_array());
    const Reply verified = post(QStringLiteral("/auth/verify/"),
                                Json::parse(R"({"phone_number": "998971112233", "code": "1234"})"));
    QCOMPARE(verified.status, 200);
    QVERIFY(verified.json()["session_id"].is_string());
    QCOMPARE(verified.setCookies.size(), 2);
    // Registering the confirmed phone number a second time is refused.
    QCOMPARE(post(QStringLiteral("/auth/register/"), account).status, 400); // taken now

    // A reset code cannot be sent to a number with no account.
    QCOMPARE(post(QStringLiteral("/auth/forgot-password/send/"),
                  Json::parse(R"({"phone_number": "998000000000"})"))
                 .status,
             400);
    QCOMPARE(post(QStringLiteral("/auth/forgot-password/send/"),
                  Json::parse(R"({"phone_number": "998971112233"})"))
                 .status,
             200);
    // The reset uses the same code as the verification and sets the new password.
    const Reply reset = post(
        QStringLiteral("/auth/forgot-password/verify/"),
        Json::parse(
            R"({"phone_number": "998971112233", "code": "1234", "new_password": "yangi123", "confirm_password": "yangi123"})"));
    QCOMPARE(reset.status, 200);
    // The old password is refused after the reset, and the new one is accepted.
    QCOMPARE(post(QStringLiteral("/auth/login/"), login).status, 400);
    QCOMPARE(post(QStringLiteral("/auth/login/"),
                  Json::parse(R"({"phone_number": "998971112233", "password": "yangi123"})"))
                 .status,
             200);
}

void TestStandinServer::profileUpdateFromMultipartForm() {
    m_server->seedDemoData();
    QCOMPARE(post(QStringLiteral("/auth/login/"),
                  Json::parse(R"({"phone_number": "998901234567", "password": "demo1234"})"))
                 .status,
             200);
    // The seeded seller starts with two profile images, and the first one is removed below.
    Json before = get(QStringLiteral("/api/users/profile/")).json();
    QCOMPARE(before["images"].size(), 2u);
    const qint64 removedId = before["images"][0]["id"].get<qint64>();

    // Builds a form-data body of text fields. When withFiles is set, one file part each is added
    // for "images" and "video", and each file's body is its field name plus "-bytes". The
    // multipart is parented to its reply and freed with it.
    const auto send = [this](const QList<QPair<QByteArray, QByteArray>> &fields, bool withFiles) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
            part.setBody(value);
            multipart->append(part);
        }
        if (withFiles) {
            for (const QByteArray &name : {QByteArray("images"), QByteArray("video")}) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               "form-data; name=\"" + name + "\"; filename=\"" + name + " 1.bin\"");
                part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
                part.setBody(name + "-bytes");
                multipart->append(part);
            }
        }
        QNetworkReply *reply =
            m_nam->post(QNetworkRequest(url(QStringLiteral("/api/users/profile/"))), multipart);
        multipart->setParent(reply);
        return finish(reply);
    };

    const Reply saved = send({{"organization_name", "Yangi nom"},
                              {"organization_category", "2"},
                              {"activity_type", "3"},
                              {"region", "1"},
                              {"district", "2"},
                              {"legal_address", ""},
                              {"latitude", "41.30000000000000"},
                              {"longitude", "69.20000000000000"},
                              {"delete_image_ids", QByteArray::number(removedId)}},
                             true);
    // Sent text is parsed into typed fields. "2" becomes the integer id 2, which brings along that
    // category's name, and "41.30000000000000" becomes the number 41.3.
    QCOMPARE(saved.status, 200);
    Json after = get(QStringLiteral("/api/users/profile/")).json();
    QCOMPARE_JSON(after["organization_name"], "Yangi nom");
    QCOMPARE_JSON(after["organization_category_id"], 2);
    QCOMPARE_JSON(after["organization_category_name"], "Importyor");
    QCOMPARE_JSON(after["activity_type_id"], 3);
    QCOMPARE_JSON(after["region"], 1);
    QCOMPARE_JSON(after["district"], 2);
    QCOMPARE_JSON(after["legal_address"], "");
    QCOMPARE_JSON(after["latitude"], 41.3);
    // Fields left out of the form keep their old values.
    QCOMPARE_JSON(after["INN"], "305123456"); // not sent, kept
    // Still two images: the removed one is gone and the uploaded one is added at the end.
    QCOMPARE(after["images"].size(), 2u);
    QVERIFY(after["images"][0]["id"] != removedId);
    const QString newPhoto = fromStd(after["images"][1]["url"].get<std::string>());
    QVERIFY(newPhoto.startsWith(QStringLiteral("/media/profiles/")));
    // The stored URL is served by the server and returns the uploaded bytes.
    QCOMPARE(get(newPhoto).body, QByteArray("images-bytes"));
    QCOMPARE(get(fromStd(after["video_url"].get<std::string>())).body, QByteArray("video-bytes"));

    // A district of another region, or a region that does not exist, is refused and changes nothing.
    const Reply refused = send({{"region", "13"}, {"district", "2"}}, false);
    QCOMPARE(refused.status, 400);
    QVERIFY(refused.json()["district"].is_array());
    QCOMPARE(send({{"region", "99"}}, false).status, 400);
    // Neither refused update changed the stored region.
    QCOMPARE_JSON(get(QStringLiteral("/api/users/profile/")).json()["region"], 1);
}

void TestStandinServer::referenceListsAreEmptyUntilSeeded() {
    // On an unseeded server, each reference list is an empty array rather than 404.
    for (const QString &path :
         {QStringLiteral("/api/users/regions/"), QStringLiteral("/api/users/categories/"),
          QStringLiteral("/api/users/activities/")}) {
        QCOMPARE_JSON(get(path).json(), Json::array());
    }
    // Without seeding, the demo seller's account does not exist.
    QCOMPARE(post(QStringLiteral("/auth/login/"),
                  Json::parse(R"({"phone_number": "998901234567", "password": "demo1234"})"))
                 .status,
             400);

    m_server->seedDemoData();
    Json regions = get(QStringLiteral("/api/users/regions/")).json();
    QCOMPARE(regions.size(), 14u);
    QCOMPARE_JSON(regions[12]["name"], "Toshkent shahri");
    // The query filters districts by region, and each one returned names region 13.
    Json districts = get(QStringLiteral("/api/users/districts/?region_id=13")).json();
    QVERIFY(districts.size() >= 3);
    for (const Json &district : districts)
        QCOMPARE_JSON(district["region"], 13);
    // A region_id that is not a number is refused with 400.
    QCOMPARE(get(QStringLiteral("/api/users/districts/?region_id=abc")).status, 400);
    QCOMPARE_JSON(get(QStringLiteral("/api/users/categories/")).json()[0]["name"], "Ishlab chiqaruvchi");
    QCOMPARE(get(QStringLiteral("/api/users/activities/")).json().size(), 15u); // the directory adds one
}

// Runs with a QCoreApplication only. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStandinServer)
#include "tst_standin_server.moc"

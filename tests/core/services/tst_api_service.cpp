/*
 * Checks ApiService against a StandinServer that replays scripted replies and records each
 * request, and against bare QTcpServer hosts that misbehave mid-reply. The checks cover the
 * headers built from stored preferences, JSON and multipart bodies, and refusals made before
 * anything is sent. They also cover how transport failures, time-outs and cut-off replies read to
 * the user, the path and redirect rules, and large replies. Each test starts from reset
 * preferences, a fresh server and a service bound to it. cleanup tears both down and clears
 * NavigationService::onLogout, so nothing one test set up reaches the next.
 */
#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/services/navigation_service.h"
#include "checks/fifo_guard.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "checks/log_capture.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Double quotes in the name become underscores before the file is created, so the returned path
// may differ from the name passed in.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    QFile f(dir.filePath(QString(name).replace(u'"', u'_')));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
}
} // namespace

class TestApiService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    // Bound in init to the fresh server's base address.
    std::unique_ptr<ApiService> api;

private slots:
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        api = std::make_unique<ApiService>(server->baseUrl());
    }
    void cleanup() {
        // The service is destroyed before the server it was built on.
        api.reset();
        server.reset();
        // onLogout is a static hook, so a handler set by one test would otherwise fire in a later
        // one.
        NavigationService::onLogout = nullptr;
    }

    void headers_data() {
        // Parsed by keyValues into the preferences the service reads its credentials from.
        QTest::addColumn<QStringList>("stored"); // key=value pairs
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("csrf");
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("nothing stored") << QStringList() << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("session and csrf") << QStringList{"session_id=S1", "csrf_token=C1"} << QByteArray()
                                          << QByteArray("C1") << QByteArray("sessionid=S1; csrftoken=C1");
        QTest::newRow("empty access token still sent")
            << QStringList{"access_token="} << QByteArray("Bearer ") << QByteArray() << QByteArray();
        QTest::newRow("all three") << QStringList{"session_id=S", "csrf_token=C", "access_token=A"}
                                   << QByteArray("Bearer A") << QByteArray("C")
                                   << QByteArray("sessionid=S; csrftoken=C");
        QTest::newRow("empty session id counts as stored")
            << QStringList{"session_id="} << QByteArray() << QByteArray() << QByteArray("sessionid=");
    }
    void headers() {
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, csrf);
        QFETCH(QByteArray, cookie);
        const QHash<QString, QString> values = keyValues(stored);
        resetPrefs(values);
        server->script("GET", "/api/ping/", ScriptedReply::json(Json{{"ok", true}}));

        // The query stays apart from the path, arriving as "x=1" next to "/api/ping/".
        const ApiResult r = QCoro::waitFor(api->get("/api/ping/?x=1"));
        QVERIFY(r.success);
        const StandinRequest req = server->lastRequest();
        QCOMPARE(req.path, QStringLiteral("/api/ping/"));
        QCOMPARE(req.query, QStringLiteral("x=1"));
        QCOMPARE(req.header("accept"), QByteArray("application/json"));
        QCOMPARE(req.header("accept-encoding"), QByteArray("identity")); // a length that holds
        // A null expected value means the header must be absent. An empty non-null one means it is
        // sent, though empty.
        QCOMPARE(req.hasHeader("authorization"), !authorization.isNull());
        // Header values reach the server with surrounding blanks trimmed ("Bearer " arrives as "Bearer").
        QCOMPARE(req.header("authorization"), authorization.trimmed());
        QCOMPARE(req.hasHeader("x-csrftoken"), !csrf.isNull());
        QCOMPARE(req.header("x-csrftoken"), csrf);
        QCOMPARE(req.hasHeader("cookie"), !cookie.isNull());
        QCOMPARE(req.header("cookie"), cookie);
    }

    void postSendsJsonInKeyOrderAndDeleteHasNoBody() {
        server->script("POST", "/auth/login/", ScriptedReply::json(Json{{"ok", 1}}));
        Json body;
        body["phone_number"] = "998901234567";
        body["password"] = "x";
        QVERIFY(QCoro::waitFor(api->post("/auth/login/", body)).success);
        // The body keeps the insertion order, phone_number before password.
        QCOMPARE(server->lastRequest().body, QByteArray(R"({"phone_number":"998901234567","password":"x"})"));
        QVERIFY(server->lastRequest().header("content-type").startsWith("application/json"));

        server->script("DELETE", "/api/products/3/delete/", ScriptedReply::raw("", "text/plain", 204));
        const ApiResult r = QCoro::waitFor(api->delete_("/api/products/3/delete/"));
        QCOMPARE(server->lastRequest().method, QByteArray("DELETE"));
        // A 204 with no body yields the same empty-reply message as the "204 empty" row of the
        // reply table.
        QCOMPARE(r.message, QStringLiteral("Bo'sh javob"));
    }

    void multipartPartOrder() {
        resetPrefs({{"csrf_token", "CSRF9"}});
        QTemporaryDir dir;
        const QString a = writeFile(dir, "a.jpg", "AAAA");
        const QString b = writeFile(dir, "b.png", "BB");
        const QByteArray video(256 * 1024, 'V');
        const QString v = writeFile(dir, "clip.mp4", video);
        server->script("POST", "/api/products/", ScriptedReply::json(Json{{"id", 1}}, 201));

        MultipartOptions options;
        // The second display name carries a quote, a carriage return and a line feed.
        options.images = {PickedFile{a, "a.jpg"}, PickedFile{b, "b\"x\r\n.png"}};
        options.video = PickedFile{v, "clip.mp4"};
        options.deletedImageIds = {3, 8};
        qint64 lastSent = -1, lastTotal = -1;
        // Only the last report is kept. A finished upload ends with sent equal to total.
        options.onSendProgress = [&](qint64 sent, qint64 total) {
            lastSent = sent;
            lastTotal = total;
        };
        const ApiResult r =
            QCoro::waitFor(api->multipart("/api/products/", {{"name", "A"}, {"price", "5"}}, options));
        QVERIFY2(r.success, qPrintable(r.message));

        const auto parts = server->lastRequest().parts;
        QStringList names;
        for (const auto &p : parts)
            names << p.name;
        // The expected order is the text fields, then the CSRF token from the preferences, one
        // part per deleted image id, the images and finally the video.
        QCOMPARE(names, QStringList({"name", "price", "csrfmiddlewaretoken", "delete_image_ids",
                                     "delete_image_ids", "images", "images", "video_file"}));
        QCOMPARE(parts[0].text(), QStringLiteral("A"));
        QCOMPARE(parts[2].text(), QStringLiteral("CSRF9"));
        QCOMPARE(parts[3].text(), QStringLiteral("3"));
        QCOMPARE(parts[4].text(), QStringLiteral("8"));
        QCOMPARE(parts[5].filename, QStringLiteral("a.jpg"));
        QCOMPARE(parts[5].body, QByteArray("AAAA"));
        // The quote and the line break of the second name cannot break out of the header.
        QCOMPARE(parts[6].filename, QStringLiteral("b\"x\r\n.png"));
        QCOMPARE(parts[6].body, QByteArray("BB"));
        QCOMPARE(parts[7].filename, QStringLiteral("clip.mp4"));
        QCOMPARE(server->lastRequest().method, QByteArray("POST"));
        QVERIFY(lastTotal > 0);
        QCOMPARE(lastSent, lastTotal);
    }

    void multipartNamedFieldsAndMissingFile() {
        QTemporaryDir dir;
        const QString v = writeFile(dir, "v.mp4", "V");
        server->script("POST", "/api/users/profile/", ScriptedReply::json(Json::object()));
        MultipartOptions options;
        options.video = PickedFile{v, "v.mp4"};
        // Custom field names replace the default image and video part names.
        options.imageField = "images";
        options.videoField = "video";
        QVERIFY(QCoro::waitFor(api->multipart("/api/users/profile/", {}, options)).success);
        QCOMPARE(server->lastRequest().method, QByteArray("POST"));
        // init stored no CSRF token and no fields were given, so the video is the only part.
        QCOMPARE(server->lastRequest().parts.size(), 1);
        QCOMPARE(server->lastRequest().parts[0].name, QStringLiteral("video"));

        const int before = int(server->requests().size());
        // The picked file does not exist, so the call fails before sending. The request count
        // stays where it was.
        const ApiResult gone = QCoro::waitFor(api->multipartWithProgress(
            "/api/chat/upload/", {{"type", "image"}}, {PickedFile{dir.filePath("nope.jpg"), "nope.jpg"}},
            std::nullopt, "file", {}));
        QVERIFY(!gone.success);
        QVERIFY2(gone.message.startsWith("Noma'lum xatolik: "), qPrintable(gone.message));
        QCOMPARE(int(server->requests().size()), before);
    }

    // Only a plain file with something in it is read for a form, checked again as it is opened (it may
    // have been swapped or emptied since it was picked): a pipe nobody writes to, a link to one, a folder
    // and an empty file are refused at once, with the notice text, and nothing is sent.
    void multipartRefusesWhatIsNoPlainFile_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("asVideo");
        for (const char *which : {"pipe", "link to a pipe", "folder", "empty file"}) {
            QTest::newRow((QByteArray(which) + ", photo").constData()) << QString::fromLatin1(which) << false;
            QTest::newRow((QByteArray(which) + ", video").constData()) << QString::fromLatin1(which) << true;
        }
    }
    void multipartRefusesWhatIsNoPlainFile() {
        QFETCH(QString, which);
        QFETCH(bool, asVideo);
        FifoGuard pipe;
        QVERIFY(pipe.isValid());
        QTemporaryDir dir;
        const QString photo = writeFile(dir, "a.png", "A");
        // The path is the pipe, the folder or an empty file, and otherwise the link to the pipe.
        const QString path = which == "pipe"         ? pipe.path()
                             : which == "folder"     ? pipe.folder()
                             : which == "empty file" ? writeFile(dir, "empty.png", QByteArray())
                                                     : pipe.linkPath();
        MultipartOptions options;
        options.images = {PickedFile{photo, "a.png"}};
        if (asVideo)
            options.video = PickedFile{path, "v.mp4"};
        else
            options.images.append(PickedFile{path, "b.png"});
        QElapsedTimer clock;
        clock.start();
        const ApiResult result = QCoro::waitFor(api->multipart("/api/products/", {{"name", "A"}}, options));
        QVERIFY2(!pipe.readerWaited(), "the interface waited on the pipe until the guard let it go");
        // The refusal must be prompt: within 3 s.
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(!result.success);
        // An empty file has its own message. The other three share the not-a-plain-file message.
        QCOMPARE(result.message, which == "empty file" ? t().core.emptyFile : t().core.notPlainFile);
        QVERIFY(server->requestsTo("/api/products/").isEmpty());
    }

    void statusReplyIsNoTransportFailure() {
        server->script("GET", "/api/x/", ScriptedReply::json(Json{{"detail", "Boom"}}, 500));
        const ApiResult r = QCoro::waitFor(api->get("/api/x/"));
        QVERIFY(!r.success);
        QCOMPARE(r.message, QStringLiteral("detail: Boom"));
    }

    void unreachableAndTimeout() {
        // Listening and then closing leaves a local port with nothing behind it, so connections to
        // it are refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        ApiService offline(QUrl("http://127.0.0.1:" + QString::number(closedPort)));
        // Each of get, post, delete_ and multipart reports the same network-failure prefix.
        for (const ApiResult &r :
             {QCoro::waitFor(offline.get("/a/")), QCoro::waitFor(offline.post("/a/", Json::object())),
              QCoro::waitFor(offline.delete_("/a/")), QCoro::waitFor(offline.multipart("/a/", {}))})
            QVERIFY2(!r.success && r.message.startsWith("Internet xatosi: "), qPrintable(r.message));

        server->script("GET", "/slow/",
                       ScriptedReply::json(Json::object()).delayed(ScriptedReply::kNeverReply));
        // A reply that never comes, against a 300 ms time-out. The 5 s bound shows the time-out
        // ended the wait.
        api->setTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        const ApiResult r = QCoro::waitFor(api->get("/slow/"));
        QVERIFY2(!r.success && r.message.startsWith("Internet xatosi: "), qPrintable(r.message));
        QVERIFY(clock.elapsed() < 5000);
    }

    // A reply cut off while its body comes (the connection dropped, or silent past the time-out), or one
    // that never ends (a byte now and then, each just inside the time-out), is no answer of the service:
    // the user reads the network failure, not a decoding failure of what arrived, and within the deadline.
    void aReplyCutOffMidBodyIsANetworkFailure_data() {
        QTest::addColumn<QByteArray>("sent");     // what the host writes before it stops
        QTest::addColumn<QByteArray>("trickled"); // then writes one byte of this every 0.2 s
        QTest::addColumn<bool>("closes");         // then it closes the connection; else it falls silent
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("failure"); // how the message begins
        // Without a length. sized announces 40 bytes, but the mid-body rows send only 15.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        const QByteArray sized = head + "Content-Length: 40\r\n\r\n";
        const QString network = QStringLiteral("Internet xatosi: ");
        QTest::newRow("closed after the headers") << sized << QByteArray() << true << "uz" << network;
        QTest::newRow("closed mid-body")
            << sized + R"({"items": [1, 2)" << QByteArray() << true << "uz" << network;
        QTest::newRow("silent mid-body past the time-out")
            << sized + R"({"items": [1, 2)" << QByteArray() << false << "uz" << network;
        // Twenty seconds for the whole body at that pace; the deadline is four time-outs.
        const QByteArray slow = R"({"items": [)" + QByteArray(88, '1') + "]}";
        QTest::newRow("a byte every 0.2 s past a 0.3 s time-out")
            << head + "Content-Length: " + QByteArray::number(slow.size()) + "\r\n\r\n"
            << slow << false << "ru" << QStringLiteral("Ошибка интернета: ");
        // 2000 numbers, compressed. Content-Length announces the whole compressed size, but only
        // its first half is written.
        QByteArray list = "[";
        for (int i = 0; i < 2000; ++i)
            list += QByteArray::number(i * 7919 % 10007) + ',';
        list += "0]";
        const QByteArray packed = gzipBytes(list);
        QTest::newRow("gzip body closed mid-stream")
            << head + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(packed.size()) +
                   "\r\n\r\n" + packed.left(packed.size() / 2)
            << QByteArray() << true << "uz" << network;
    }
    void aReplyCutOffMidBodyIsANetworkFailure() {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, trickled);
        QFETCH(bool, closes);
        QFETCH(QString, locale);
        QFETCH(QString, failure);
        LocaleSettings::instance().setLocale(AppLocaleUtils::parse(locale));
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost, 0));
        connect(&host, &QTcpServer::newConnection, &host, [&host, sent, trickled, closes] {
            QTcpSocket *socket = host.nextPendingConnection();
            connect(socket, &QIODevice::readyRead, socket, [socket, sent, trickled, closes] {
                if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                socket->write(sent);
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket,
                        [socket, drip, trickled, at = qsizetype(0)]() mutable {
                            if (at < trickled.size())
                                socket->write(trickled.mid(at++, 1));
                            else
                                drip->stop();
                        });
                drip->start(200);
                // The close follows once what was sent has arrived on its own, as a dropped line does.
                if (closes)
                    QTimer::singleShot(50, socket, [socket] { socket->disconnectFromHost(); });
            });
        });
        ApiService cut(QUrl("http://127.0.0.1:" + QString::number(host.serverPort())));
        cut.setTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        const ApiResult r = QCoro::waitFor(cut.get("/api/products/my-products/"));
        const qint64 elapsed = clock.elapsed();
        // The locale is reset before the checks, because a failing QVERIFY returns at once and
        // would leave the next test in the wrong language.
        LocaleSettings::instance().setLocale(AppLocale::uz);
        QVERIFY2(!r.success && r.message.startsWith(failure), qPrintable(r.message));
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
    }

    void pathMustBeginWithSlash() {
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        const int before = int(server->requests().size());
        // None of these starts with "/". Joined to the base address, such a text could change the
        // host part rather than the path.
        for (const QString &path : {QStringLiteral("api/x/"), QStringLiteral("@evil.example/x"),
                                    QStringLiteral(".evil.example/x")}) {
            const ApiResult r = QCoro::waitFor(api->get(path));
            QVERIFY2(!r.success && r.message.startsWith("Noma'lum xatolik: "), qPrintable(r.message));
            QVERIFY(!QCoro::waitFor(api->post(path, Json::object())).success);
            QVERIFY(!QCoro::waitFor(api->multipart(path, {})).success);
        }
        qInstallMessageHandler(previous);
        // No request reached the server, and the log names the path as the cause.
        QCOMPARE(int(server->requests().size()), before);
        QVERIFY(!g_log.filter("path").isEmpty());

        // A trailing "/" of the base address is dropped once.
        ApiService slashed(QUrl(server->baseUrl().toString() + "/"));
        server->script("GET", "/api/ping/", ScriptedReply::json(Json{{"ok", true}}));
        QVERIFY(QCoro::waitFor(slashed.get("/api/ping/")).success);
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/ping/"));
        QCOMPARE(slashed.baseUrl(), server->baseUrl());
    }

    void redirectToAnotherOriginIsNotFollowed() {
        StandinServer other;
        QVERIFY(other.listen());
        other.script("GET", "/elsewhere/", ScriptedReply::json(Json{{"stolen", true}}));
        // Credentials are stored, so a followed redirect would carry them to the other origin.
        resetPrefs({{"session_id", "S"}, {"access_token", "A"}});
        server->script("GET", "/moved/",
                       ScriptedReply::raw("", "text/plain", 302)
                           .withHeader("Location", (other.baseUrl().toString() + "/elsewhere/").toUtf8()));
        const ApiResult r = QCoro::waitFor(api->get("/moved/"));
        QVERIFY(!r.success);
        QVERIFY(other.requestsTo("/elsewhere/").isEmpty());

        // The image loader's own manager keeps the same rule.
        server->script("GET", "/media/moved.png",
                       ScriptedReply::raw("", "text/plain", 302)
                           .withHeader("Location", (other.baseUrl().toString() + "/elsewhere/").toUtf8()));
        // The fetch's result is not used. Only the other server's request record matters.
        QCoro::waitFor(
            ImageLoader::instance().fetch(QUrl(server->baseUrl().toString() + "/media/moved.png")));
        QVERIFY(other.requestsTo("/elsewhere/").isEmpty());
    }

    void largeReplyKeepsItsOrderAndValues() {
        // Above the size that is decoded on a worker thread.
        Json list = Json::array();
        // 7000 items whose keys are not in alphabetical order, large enough to be decoded on the
        // worker.
        for (int i = 0; i < 7000; ++i)
            list.push_back(
                Json{{"zeta", i}, {"alpha", "Mahsulot " + std::to_string(i)}, {"mid", i % 7 == 0}});
        QVERIFY(jsonBytes(list).size() > kWorkerDecodeBytes);
        server->script("GET", "/api/products/", ScriptedReply::json(list));
        const ApiResult r = QCoro::waitFor(api->get("/api/products/"));
        QVERIFY2(r.success, qPrintable(r.message));
        QVERIFY(r.data == list);
        // The first item still starts with "zeta".
        QVERIFY(r.data[0].begin().key() == std::string("zeta"));

        server->script("GET", "/big-error/",
                       ScriptedReply::raw(jsonBytes(Json{{"detail", std::string(400 * 1024, 'x')}}),
                                          "application/json", 400));
        const ApiResult e = QCoro::waitFor(api->get("/big-error/"));
        QVERIFY(!e.success);
        // "detail: " is 8 characters, followed by all 409600 bytes of the detail, so the message
        // is not shortened.
        QCOMPARE(e.message.size(), qsizetype(8 + 400 * 1024));
    }

    void noSecretInTheLog() {
        // Every credential, the new cookie and the password all contain "SECRET", so one filter
        // over the log catches any of them.
        resetPrefs({{"session_id", "SECRET-SESSION"},
                    {"csrf_token", "SECRET-CSRF"},
                    {"access_token", "SECRET-ACCESS"}});
        server->script("POST", "/auth/login/",
                       ScriptedReply::json(Json::object()).withCookie("sessionid=SECRET-NEW; Path=/"));
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        QCoro::waitFor(api->post("/auth/login/", Json{{"password", "SECRET-PASSWORD"}}));
        qInstallMessageHandler(previous);
        // The log must hold something, or the filter below would pass trivially.
        QVERIFY(!g_log.isEmpty());
        QVERIFY2(g_log.filter("SECRET").isEmpty(), qPrintable(g_log.join('\n')));
    }

    // The end of the run: a request still running ends as a failure its caller sees, and nothing is
    // left to the static destructors.
    void shutdownEndsRunningRequests() {
        // The shared instance is rebuilt on this test's server. The request must have reached the
        // server (QTRY_COMPARE) before the instance is shut down, and awaiting it afterwards must
        // yield a network failure.
        ApiService::resetInstance(server->baseUrl());
        server->script("GET", "/never/",
                       ScriptedReply::json(Json::object()).delayed(ScriptedReply::kNeverReply));
        auto running = ApiService::instance().get("/never/");
        QTRY_COMPARE(server->requestsTo("/never/").size(), 1);
        ApiService::shutdownInstance();
        const ApiResult r = QCoro::waitFor(std::move(running));
        QVERIFY2(!r.success && r.message.startsWith("Internet xatosi: "), qPrintable(r.message));
        ApiService::resetInstance(server->baseUrl()); // a new instance for whoever comes next
    }
};

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"

#include "core/utils/parse_error.h"
#include "features/chat/data/chat_service.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_chat.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Whether the call failed with ParseError (waiting on a task that throws would never return).
QCoro::Task<bool> throwsParseError(QCoro::Task<ChatList<Message>> task) {
    // A ParseError gives true and normal completion gives false; any other exception is not caught
    // and passes on to the caller.
    try {
        co_await std::move(task);
    } catch (const ParseError &) {
        co_return true;
    }
    co_return false;
}

} // namespace

class TestChatService : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> server;
    // service is built on *api, so api must outlive it; cleanup therefore resets service before
    // api, and api before server.
    std::unique_ptr<ApiService> api;
    std::unique_ptr<ChatService> service;
    // One directory serves the whole test object, so writing a file with the same name again
    // overwrites the earlier one.
    QTemporaryDir dir;

    // Returns the file's full path and the given name as the picked file; the result of open is
    // not checked.
    PickedFile writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        return PickedFile{file.fileName(), name};
    }

private slots:
    void init() {
        // A new server for each test, so scripted replies, recorded requests and uploaded media do
        // not carry over between tests.
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        api = std::make_unique<ApiService>(server->baseUrl());
        service = std::make_unique<ChatService>(*api);
        // Opens a session for the seeded seller account and stores its session id, CSRF token and
        // access token in prefs under the keys shown.
        StandinAccount *seller = server->state().accountByPhone(QStringLiteral("998901234567"));
        const StandinCredentials session = server->state().openSession(seller->id);
        resetPrefs({{QStringLiteral("session_id"), QString::fromLatin1(session.sessionId)},
                    {QStringLiteral("csrf_token"), QString::fromLatin1(session.csrfToken)},
                    {QStringLiteral("access_token"), QString::fromLatin1(session.access)}});
    }
    void cleanup() {
        service.reset();
        api.reset();
        server.reset();
    }

    void demoConversations() {
        const ChatList<Conversation> list = QCoro::waitFor(service->getMyConversations());
        QVERIFY(!list.failure);
        QCOMPARE(list.items.size(), 3);
        QCOMPARE(list.items.first().otherUserName, QStringLiteral("Aziz Karimov"));
        QCOMPARE(list.items.at(1).unreadCount, 124);
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/chat/list/"));
    }

    // A bare array is read item by item. A paged object with "results" gives no items but no
    // failure. A 500 status is the row that sets failure.
    void listShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("failed");
        QTest::newRow("list") << QByteArray(R"([{"id": "1", "other_user_id": 2}])") << 200 << 1 << false;
        QTest::newRow("empty list") << QByteArray("[]") << 200 << 0 << false;
        QTest::newRow("paged object")
            << QByteArray(R"({"results": [{"id": "1", "other_user_id": 2}]})") << 200 << 0 << false;
        QTest::newRow("error status") << QByteArray(R"({"detail": "x"})") << 500 << 0 << true;
    }
    void listShapes() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(bool, failed);
        server->script("GET", QStringLiteral("/api/chat/list/"),
                       ScriptedReply::raw(body, "application/json", status));
        const ChatList<Conversation> list = QCoro::waitFor(service->getMyConversations());
        QCOMPARE(list.items.size(), count);
        QCOMPARE(bool(list.failure), failed);
    }

    // The first history call asks for page=1. The items come back in the reverse of the server's
    // array order, which largeHistoryReadsOffTheInterfaceThread shows with numbered ids.
    void historyNewestFirstRead() {
        const ChatList<Message> history = QCoro::waitFor(service->getHistory(QStringLiteral("12")));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/chat/12/history/"));
        QCOMPARE(server->lastRequest().query, QStringLiteral("page=1"));
        QCOMPARE(history.items.size(), 4);
        QCOMPARE(*history.items.first().content, QStringLiteral("Narxi qancha?"));
        QVERIFY(history.items.at(2).isMe); // the seller's own answer
        QVERIFY(history.items.at(1).replyTo);
    }

    // A single bad element (the second entry's numeric id) makes the whole list throw, as does an
    // array holding a number. Unlike a bad status in listShapes, this is not reported through
    // failure.
    void malformedHistoryIsAnError() {
        server->script(
            "GET", QStringLiteral("/api/chat/12/history/"),
            ScriptedReply::json(Json::parse(R"([{"id": "1", "sender_id": 2}, {"id": 2, "sender_id": 2}])")));
        QVERIFY(QCoro::waitFor(throwsParseError(service->getHistory(QStringLiteral("12")))));
        server->script("GET", QStringLiteral("/api/chat/12/history/"), ScriptedReply::json(Json::array({5})));
        QVERIFY(QCoro::waitFor(throwsParseError(service->getHistory(QStringLiteral("12")))));
    }

    void uploadsShareOneFormShape() {
        for (const QString &kind : {QStringLiteral("image"), QStringLiteral("video")}) {
            // The name holds a space and quotes, and it must reach the file part's filename
            // unchanged.
            const PickedFile file = writeFile(QStringLiteral("clip \"1\".bin"), QByteArray(4096, 'x'));
            QList<QPair<qint64, qint64>> reports;
            const ApiResult result =
                QCoro::waitFor(service->uploadFile(file, kind, [&](qint64 sent, qint64 total) {
                    reports.append({sent, total});
                }));
            QVERIFY(result.success);
            const StandinRequest request = server->lastRequest();
            QCOMPARE(request.path, QStringLiteral("/api/chat/upload/"));
            QStringList names;
            for (const StandinPart &part : request.parts)
                names.append(part.name);
            // Image and video must send the same three parts in this order.
            QCOMPARE(names, (QStringList{QStringLiteral("type"), QStringLiteral("csrfmiddlewaretoken"),
                                         QStringLiteral("file")}));
            QCOMPARE(*request.field(QStringLiteral("type")), kind);
            QCOMPARE(request.partsNamed(QStringLiteral("file")).first().filename, file.name);
            QCOMPARE(request.partsNamed(QStringLiteral("file")).first().body.size(), 4096);
            const QString url = QString::fromStdString(result.data["file_url"].get<std::string>());
            QVERIFY(url.startsWith(QStringLiteral("/media/chat/")));
            QCOMPARE(server->state().media.value(url).bytes.size(), 4096);
            QVERIFY(!reports.isEmpty());
            // The last progress report must show everything sent, with sent equal to total.
            QCOMPARE(reports.last().first, reports.last().second);
        }
    }

    // A kind other than image or video sends the form without a file part; the call's result is
    // not checked here.
    void otherKindsSendNoFile() {
        const PickedFile file = writeFile(QStringLiteral("a.txt"), "abc");
        QCoro::waitFor(service->uploadFile(file, QStringLiteral("sticker"), {}));
        QVERIFY(server->lastRequest().partsNamed(QStringLiteral("file")).isEmpty());
    }

    void uploadFailureComesBackAsAResult() {
        server->state().area<StandinChatState>().uploadMode = StandinChatState::UploadMode::failure;
        const ApiResult result = QCoro::waitFor(
            service->uploadFile(writeFile(QStringLiteral("a.png"), "png"), QStringLiteral("image"), {}));
        QVERIFY(!result.success);
        QVERIFY(!result.message.isEmpty());
    }

    // The server's list is numbered 0 to 4999, so reversal puts id 4999 first and id 0 last, and
    // all 5000 must parse.
    void largeHistoryReadsOffTheInterfaceThread() {
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i)
            list.push_back(Json{{"id", std::to_string(i)}, {"sender_id", i % 2}, {"content", "x"}});
        server->script("GET", QStringLiteral("/api/chat/12/history/"), ScriptedReply::json(list));
        const ChatList<Message> history = QCoro::waitFor(service->getHistory(QStringLiteral("12")));
        QCOMPARE(history.items.size(), 5000);
        QCOMPARE(history.items.first().id, QStringLiteral("4999"));
        QCOMPARE(history.items.last().id, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestChatService)
#include "tst_chat_service.moc"

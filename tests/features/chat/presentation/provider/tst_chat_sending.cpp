#include "chat_provider_fixture.h"

#include <QCryptographicHash>

// Sending texts and media: the echo, temporary ids, replies, uploads and what no socket takes.

namespace {
struct UploadWatch {
    bool done = false;
    std::optional<Json> result;
};
// Awaits an upload for a test that goes on meanwhile.
QCoro::Task<> watchUpload(QCoro::Task<std::optional<Json>> upload, std::shared_ptr<UploadWatch> watch) {
    watch->result = co_await std::move(upload);
    watch->done = true;
}
} // namespace

class TestChatSending : public QObject, public ChatProviderFixture {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void sendingAndTheEcho() {
        open(QStringLiteral("21"));
        chat->sendMessage(QStringLiteral("Salom"));
        QCOMPARE(chat->messages().size(), 3);
        const Message pending = chat->messages().first();
        QCOMPARE(pending.id, QString::number(frozen.toMSecsSinceEpoch()));
        QCOMPARE(pending.status, QStringLiteral("sending"));
        QCOMPARE(pending.createdAt, QStringLiteral("2026-12-14T11:30:05.123000"));
        QCOMPARE(pending.senderId, seller->id);
        QVERIFY(pending.isMe);
        // The echo takes its place, with the service's id and status.
        QTRY_COMPARE(chat->messages().first().status, QStringLiteral("sent"));
        QCOMPARE(chat->messages().size(), 3);
        const Message echoed = chat->messages().first();
        QVERIFY(echoed.id != pending.id);
        QVERIFY(echoed.isMe);
        QCOMPARE(*echoed.content, QStringLiteral("Salom"));
        QCOMPARE(framesTo(QStringLiteral("21")),
                 (QList<QByteArray>{
                     R"({"type":"typing","data":{"is_typing":false}})",
                     R"({"type":"send_message","data":{"content":"Salom","message_type":"text"}})"}));
        // The same server id again replaces that message again.
        Json again = messageJson(echoed.id, seller->id, QStringLiteral("Salom"));
        again["status"] = "delivered";
        chat->handleFrame(Json::parse(newMessageFrame(again).toStdString()), QStringLiteral("21"));
        QCOMPARE(chat->messages().size(), 3);
        QCOMPARE(chat->messages().first().status, QStringLiteral("delivered"));
        QCOMPARE(chat->conversations().size(), 0); // the list was never loaded: nothing to move
    }

    void temporaryIdsStrictlyIncrease() {
        open(QStringLiteral("21"));
        standin().echo = false;
        chat->sendMessage(QStringLiteral("bir"));
        chat->sendMessage(QStringLiteral("ikki"));
        QCOMPARE(chat->messages().at(1).id, QString::number(frozen.toMSecsSinceEpoch()));
        QCOMPARE(chat->messages().at(0).id, QString::number(frozen.toMSecsSinceEpoch() + 1));
    }

    void repliesAndSwitching() {
        open(QStringLiteral("21"));
        standin().echo = false;
        const Message target = chat->messages().at(1);
        chat->setReplyTo(target);
        QCOMPARE(chat->replyTo()->id, target.id);
        chat->sendMessage(QStringLiteral("Javob"));
        QVERIFY(!chat->replyTo());
        QCOMPARE(chat->messages().first().replyTo->id, target.id);
        QTRY_COMPARE(sendFramesTo(QStringLiteral("21")).size(), 1);
        QCOMPARE(
            sendFramesTo(QStringLiteral("21")).first(),
            QByteArray(
                R"({"type":"send_message","data":{"content":"Javob","message_type":"text","reply_to_id":")") +
                target.id.toUtf8() + "\"}}");
        // A quote chosen in one conversation does not go to another customer.
        chat->setReplyTo(target);
        open(QStringLiteral("12"));
        QVERIFY(!chat->replyTo());
        QTRY_COMPARE(server->chatSockets(QStringLiteral("21")).size(), 0);
        chat->closeConversation();
        QVERIFY(!chat->currentConversationId());
        QVERIFY(chat->messages().isEmpty());
        QVERIFY(!socket->isOpen());
    }

    void uploads() {
        open(QStringLiteral("21"));
        standin().echo = false;
        standin().uploadMode = StandinChatState::UploadMode::slow;
        standin().slowUploadMs = 400;
        QList<double> seen;
        connect(chat.get(), &ChatProvider::uploadProgressed, this,
                [&](const QString &id) { seen.append(chat->uploadProgress(id).value_or(-1)); });
        const QString temporaryId = QString::number(frozen.toMSecsSinceEpoch());
        auto task = chat->uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21"));
        QCOMPARE(chat->messages().first().id, temporaryId);
        QCOMPARE(chat->messages().first().localPath(), picture().path);
        QCOMPARE(*chat->messages().first().fileUrl, picture().path);
        // The whole body is out while the service still holds its answer.
        QTRY_COMPARE(chat->uploadProgress(temporaryId).value_or(-1), 1.0);
        const std::optional<Json> data = QCoro::waitFor(std::move(task));
        QVERIFY(data);
        QVERIFY(!chat->uploadProgress(temporaryId));
        QVERIFY(!seen.isEmpty());
        for (double fraction : seen)
            QVERIFY(fraction > 0 && fraction <= 1);
        const Message uploaded = chat->messages().first();
        QCOMPARE(uploaded.id, temporaryId);
        QVERIFY(uploaded.isPending());
        QCOMPARE(*uploaded.fileUrl, QString::fromStdString((*data)["file_url"].get<std::string>()));
        QCOMPARE(uploaded.fileMeta->dump(), (*data)["meta"].dump());
        QTRY_COMPARE(sendFramesTo(QStringLiteral("21")).size(), 1);
        QVERIFY(Json::parse(sendFramesTo(QStringLiteral("21")).first().toStdString())["data"]["file_url"] ==
                (*data)["file_url"]);
    }

    void failedUploads_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("service failure") << int(StandinChatState::UploadMode::failure);
        QTest::newRow("no file_url") << int(StandinChatState::UploadMode::withoutFileUrl);
    }
    void failedUploads() {
        QFETCH(int, mode);
        open(QStringLiteral("21"));
        standin().uploadMode = StandinChatState::UploadMode(mode);
        QSignalSpy errors(chat.get(), &ChatProvider::errorOccurred);
        const std::optional<Json> data =
            QCoro::waitFor(chat->uploadFile(picture(), QStringLiteral("video"), QStringLiteral("21")));
        QVERIFY(!data);
        QCOMPARE(chat->messages().size(), 2);
        QVERIFY(!chat->messages().first().isPending());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), t().core.error);
        QTest::qWait(50);
        QVERIFY(sendFramesTo(QStringLiteral("21")).isEmpty());
        QVERIFY(chat->uploadProgressAll().isEmpty());
    }

    void uploadWithoutConversation() {
        open(QStringLiteral("21"));
        const std::optional<Json> data =
            QCoro::waitFor(chat->uploadFile(picture(), QStringLiteral("image"), std::nullopt));
        QVERIFY(data);
        QCOMPARE(chat->messages().size(), 2);
        QTest::qWait(50);
        QVERIFY(sendFramesTo(QStringLiteral("21")).isEmpty());
    }

    void uploadFinishingAfterASwitch() {
        open(QStringLiteral("21"));
        standin().uploadMode = StandinChatState::UploadMode::slow;
        standin().slowUploadMs = 400;
        QSignalSpy errors(chat.get(), &ChatProvider::errorOccurred);
        auto task = chat->uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21"));
        QTest::qWait(100);
        open(QStringLiteral("12"));
        QVERIFY(!QCoro::waitFor(std::move(task)));
        QCOMPARE(errors.size(), 1);
        QTest::qWait(50);
        QVERIFY(sendFramesTo(QStringLiteral("21")).isEmpty());
        QVERIFY(sendFramesTo(QStringLiteral("12")).isEmpty());
        for (const Message &message : chat->messages())
            QVERIFY(!message.isPending());
        // The photo is stored: its message waits in its own conversation, not sent.
        open(QStringLiteral("21"));
        QCOMPARE(chat->messages().size(), 3);
        QVERIFY(chat->messages().first().isNotSent());
        QCOMPARE(chat->messages().first().messageType, QStringLiteral("image"));
    }

    void whatNoSocketTakesIsMarkedNotSent() {
        open(QStringLiteral("21"));
        standin().echo = false;
        server->closeChatSockets(QStringLiteral("21"));
        QTRY_VERIFY(!socket->isOpen());
        // No reconnection: the text stays in its bubble, marked not sent, never "sending" for good.
        chat->sendMessage(QStringLiteral("Salom"));
        QVERIFY(chat->messages().first().isNotSent());
        QCOMPARE(*chat->messages().first().content, QStringLiteral("Salom"));
        // An upload that finished without a socket: the file is stored, its message was not sent, and there
        // is no success to tell.
        QVERIFY(!QCoro::waitFor(chat->uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21"))));
        QVERIFY(chat->messages().first().isNotSent());
        QVERIFY(chat->messages().first().localPath().isEmpty());
        QVERIFY(chat->messages().at(1).isNotSent());
        QVERIFY(sendFramesTo(QStringLiteral("21")).isEmpty());

        // Opening the conversation again reconnects, as before, and what was not sent is still there,
        // after the fresh history, still marked: the text to copy, the photo from the service.
        open(QStringLiteral("21"));
        QCOMPARE(chat->messages().size(), 4);
        QCOMPARE(chat->messages().at(0).messageType, QStringLiteral("image"));
        QVERIFY(chat->messages().at(0).isNotSent());
        QCOMPARE(*chat->messages().at(1).content, QStringLiteral("Salom"));
        QVERIFY(chat->messages().at(1).isNotSent());
        chat->sendMessage(QStringLiteral("Yana"));
        QVERIFY(chat->messages().first().isPending());
        QTRY_COMPARE(sendFramesTo(QStringLiteral("21")).size(), 1);
        // Kept for this conversation only, and only until the session ends.
        open(QStringLiteral("12"));
        for (const Message &message : chat->messages())
            QVERIFY(!message.isOwnDraft());
        chat->reset();
        open(QStringLiteral("21"));
        for (const Message &message : chat->messages())
            QVERIFY(!message.isOwnDraft());
    }

    // A message the socket took and then lost, because the service closed the socket before its echo or
    // the user left the conversation: marked not sent, and after reopening listed once, from the history
    // when the service stored it, else still marked, also when the history holds an older own message of
    // the same text or an older own photo, or an own copy of it stored after a customer's message that its
    // echo came behind, also when ids are not whole numbers and every message has the same time. A copy
    // the service stores only after serving the history comes as an echo on the new socket and takes the
    // draft's place. An upload finishing after its conversation was left and
    // opened again finds no socket: kept the same way, and no success for the page to tell.
    void aMessageTheSocketTookAndThenLostIsKept_data() {
        QTest::addColumn<QString>("road");  // "text", "photo", "photo without meta" or "upload"
        QTest::addColumn<bool>("stored");   // the service keeps the message
        QTest::addColumn<bool>("closes");   // the service closes the socket right after taking it
        QTest::addColumn<bool>("earlier");  // the history already holds an older own one of its kind
        QTest::addColumn<bool>("late");     // stored after the history was served, echoed on the new socket
        QTest::addColumn<bool>("crossed");  // a copy sent before crossed a customer's message, echo behind it
        QTest::addColumn<bool>("otherIds"); // ids that are not whole numbers, every message of one time
        QTest::newRow("swallowed, the service closes")
            << "text" << false << true << false << false << false << false;
        QTest::newRow("stored, the service closes")
            << "text" << true << true << false << false << false << false;
        QTest::newRow("swallowed, the user leaves")
            << "text" << false << false << false << false << false << false;
        QTest::newRow("stored, the user leaves before the echo")
            << "text" << true << false << false << false << false << false;
        QTest::newRow("swallowed beside an earlier own Salom")
            << "text" << false << true << true << false << false << false;
        QTest::newRow("stored after the history, echoed on the new socket")
            << "text" << false << true << false << true << false << false;
        QTest::newRow("swallowed after a copy that crossed a customer's message")
            << "text" << false << true << false << false << true << false;
        QTest::newRow("swallowed after a copy that crossed a customer's copy, other ids, one time")
            << "text" << false << true << false << false << true << true;
        QTest::newRow("photo stored, the service closes")
            << "photo" << true << true << false << false << false << false;
        QTest::newRow("photo without meta swallowed beside an earlier own photo")
            << "photo without meta" << false << true << true << false << false << false;
        QTest::newRow("upload ending after a reopening, no socket")
            << "upload" << false << false << false << false << false << false;
    }
    void aMessageTheSocketTookAndThenLostIsKept() {
        QFETCH(QString, road);
        QFETCH(bool, stored);
        QFETCH(bool, closes);
        QFETCH(bool, earlier);
        QFETCH(bool, late);
        QFETCH(bool, crossed);
        QFETCH(bool, otherIds);
        const QString id = QStringLiteral("21");
        const bool text = road == QLatin1String("text");
        StandinChatConversation &conversation = *standin().find(id);
        if (otherIds) {
            const QString time = standinChatTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
            standin().idPrefix = QStringLiteral("m-");
            standin().fixedTime = time;
            for (Json &message : conversation.messages) {
                message["id"] = "m-" + message["id"].get<std::string>();
                message["created_at"] = time.toStdString();
            }
        }
        if (earlier) {
            if (text)
                standin().addMessage(conversation, int(seller->id), QStringLiteral("Salom"));
            else
                standin().addMessage(conversation, int(seller->id), QString(), QStringLiteral("image"),
                                     "/media/chat/earlier.png");
        }
        open(id);
        if (crossed) {
            // The service stores a customer's message first, then the copy the seller had sent before it
            // arrived: the copy's echo lands behind the customer's message, yet it is the newest stored.
            standin().echo = false;
            standin().storeSent = false;
            chat->sendMessage(QStringLiteral("Salom"));
            QTRY_COMPARE(sendFramesTo(id).size(), 1);
            // With other ids the customer writes the same text: only the user's own copy may settle.
            const Json answer =
                standin().addMessage(conversation, conversation.customerId,
                                     otherIds ? QStringLiteral("Salom") : QStringLiteral("Yo'q"));
            server->sendToChat(id, standinChatFrame("new_message", answer));
            const Json copy = standin().addMessage(conversation, int(seller->id), QStringLiteral("Salom"));
            server->sendToChat(id, standinChatFrame("new_message", copy));
            QTRY_COMPARE(chat->messages().at(1).id, QString::fromStdString(copy["id"].get<std::string>()));
            QCOMPARE(chat->messages().at(0).id, QString::fromStdString(answer["id"].get<std::string>()));
        }
        const qsizetype history = chat->messages().size();
        const qsizetype framesBefore = sendFramesTo(id).size();
        standin().echo = false;
        standin().storeSent = stored;
        standin().closeOnSend = closes;
        QSignalSpy errors(chat.get(), &ChatProvider::errorOccurred);
        if (road == QLatin1String("upload")) {
            standin().uploadMode = StandinChatState::UploadMode::slow;
            standin().slowUploadMs = 800;
            auto task = chat->uploadFile(picture(), QStringLiteral("image"), id);
            QTest::qWait(100);
            open(QStringLiteral("12"));
            open(id);
            server->closeChatSockets(id);
            QTRY_VERIFY(!socket->isOpen());
            QVERIFY(!QCoro::waitFor(std::move(task))); // nothing for the page to call a success
            QVERIFY(chat->messages().first().isNotSent());
            QCOMPARE(chat->messages().first().messageType, QStringLiteral("image"));
            QVERIFY(sendFramesTo(id).isEmpty());
        } else {
            if (text) {
                chat->sendMessage(QStringLiteral("Salom"));
            } else {
                if (road == QLatin1String("photo without meta"))
                    standin().uploadMode = StandinChatState::UploadMode::withoutMeta;
                QVERIFY(QCoro::waitFor(chat->uploadFile(picture(), QStringLiteral("image"), id)));
            }
            QTRY_COMPARE(sendFramesTo(id).size(), framesBefore + 1); // the socket took it
            if (closes) {
                QTRY_VERIFY(!socket->isOpen());
                QTRY_VERIFY(chat->messages().first().isNotSent()); // no "sending" clock for good
            } else {
                open(QStringLiteral("12"));
            }
        }

        open(id);
        const auto listed = [&] {
            QList<Message> out;
            for (const Message &message : chat->messages()) {
                if (message.senderId == conversation.customerId)
                    continue;
                if (text ? message.content == QStringLiteral("Salom")
                         : message.messageType == QLatin1String("image"))
                    out.append(message);
            }
            return out;
        };
        if (late) {
            QVERIFY(listed().first().isNotSent());
            const Json copy =
                standin().addMessage(*standin().find(id), int(seller->id), QStringLiteral("Salom"));
            server->sendToChat(id, standinChatFrame("new_message", copy));
            QTRY_VERIFY(!listed().first().isOwnDraft());
        }
        const QList<Message> kept = listed();
        QCOMPARE(kept.size(), earlier || crossed ? 2 : 1);
        QCOMPARE(chat->messages().size(), history + 1);
        QCOMPARE(kept.first().isOwnDraft(), !stored && !late);
        QCOMPARE(kept.first().isNotSent(), !stored && !late);
        QVERIFY(errors.isEmpty());
    }

    // Which message of a fresh history (newest first, as the service stored them) settles a kept "ok":
    // only an own "ok" that the list did not hold when the draft was kept, stored after all it held;
    // past the history's first page, by whole-number ids; where nothing tells, none.
    void whatSettlesAKeptDraft_data() {
        QTest::addColumn<QStringList>("history"); // "id sender text", newest first; sender 7 is the user
        QTest::addColumn<QString>("held"); // the ids the list held when the draft was kept; "-" no socket
        QTest::addColumn<bool>("settled");
        QTest::newRow("an own ok after the mark") << QStringList{"12 7 ok", "11 9 salom"} << "11" << true;
        QTest::newRow("an own ok the list held") << QStringList{"12 7 ok", "11 9 salom"} << "12 11" << false;
        QTest::newRow("an own ok before the mark") << QStringList{"12 9 salom", "11 7 ok"} << "11" << false;
        QTest::newRow("the peer's ok after the mark")
            << QStringList{"12 9 ok", "11 9 salom"} << "11" << false;
        QTest::newRow("an own ok, the list empty when kept") << QStringList{"1 7 ok"} << "" << true;
        QTest::newRow("no socket took it") << QStringList{"12 7 ok", "11 9 salom"} << "-" << false;
        QTest::newRow("the mark past the first page") << QStringList{"40 7 ok", "39 9 salom"} << "11" << true;
        QTest::newRow("the mark past the first page, other ids")
            << QStringList{"b 7 ok", "a 9 salom"} << "m" << false;
        QTest::newRow("other ids, an own ok held, stored after a peer's ok it crossed")
            << QStringList{"a 7 ok", "x 9 ok"} << "x a" << false;
        QTest::newRow("other ids, a new own ok in front of what was held")
            << QStringList{"n 7 ok", "a 7 ok", "x 9 salom"} << "x a" << true;
        QTest::newRow("other ids, an own ok never held, stored before what was")
            << QStringList{"c 9 salom", "q 7 ok", "b 9 hi"} << "c b" << false;
    }
    void whatSettlesAKeptDraft() {
        QFETCH(QStringList, history);
        QFETCH(QString, held);
        QFETCH(bool, settled);
        ChatOutbox outbox([this] { return frozen; });
        ChatOutbox::Draft draft;
        draft.id = outbox.nextTemporaryId();
        draft.senderId = 7;
        draft.content = QStringLiteral("ok");
        UnsentDrafts drafts;
        std::optional<HistoryMark> kept;
        if (held != QLatin1String("-")) {
            const QStringList ids = held.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            kept = HistoryMark{QSet<QString>(ids.cbegin(), ids.cend())};
        }
        drafts.keep(QStringLiteral("21"), ChatOutbox::notSent(outbox.pending(draft)), kept);
        QList<Message> stored;
        for (const QString &line : history) {
            const QStringList parts = line.split(QLatin1Char(' '));
            Message message;
            message.id = parts.at(0);
            message.senderId = parts.at(1).toLongLong();
            message.content = parts.at(2);
            stored.append(message);
        }
        const auto own = [](const Message &message) { return message.senderId == 7; };
        QCOMPARE(drafts.settle(QStringLiteral("21"), stored, own).isEmpty(), settled);
    }

    // The mark of a list is the ids of the service's messages in it, echoes and the peer's alike; the
    // console's drafts never count.
    void theMarkHoldsWhatTheListHeld() {
        ChatOutbox outbox([this] { return frozen; });
        ChatOutbox::Draft draft;
        draft.id = outbox.nextTemporaryId();
        draft.content = QStringLiteral("ok");
        QList<Message> messages{outbox.pending(draft)};
        QCOMPARE(HistoryMark::of(messages).heldIds, QSet<QString>());
        for (const char *id : {"5003", "b"}) {
            Message message;
            message.id = QString::fromLatin1(id);
            messages.append(message);
        }
        QCOMPARE(HistoryMark::of(messages).heldIds, (QSet<QString>{"5003", "b"}));
    }

    // The socket's host takes the connection and answers the upgrade as the row says, while a text and a
    // photo (its upload done) wait for the handshake. The photo counts as uploaded only once its frame
    // went out; otherwise both are not sent, no success told, and still listed after a reopening.
    void framesWaitingForTheHandshake_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("answered") << "accepts";
        QTest::newRow("refused") << "refuses";
        QTest::newRow("never answered") << "is silent";
        QTest::newRow("left meanwhile") << "waits while the user opens another conversation";
    }
    void framesWaitingForTheHandshake() {
        QFETCH(QString, host);
        QTcpServer socketHost;
        QVERIFY(socketHost.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&socketHost, &QTcpServer::newConnection, this,
                [&] { peer = socketHost.nextPendingConnection(); });
        ApiService hostApi(
            QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(socketHost.serverPort())));
        WebSocketService hostSocket(hostApi);
        ChatProvider::Deps deps;
        deps.api = api.get();
        deps.socket = &hostSocket;
        deps.translator = translator;
        ChatProvider waiting(deps);
        AppClock::setScale(0.1); // the service's 30 s time-out in 3 s

        QCoro::waitFor(waiting.loadHistory(QStringLiteral("21")));
        QTRY_VERIFY(peer && peer->bytesAvailable() > 0); // the handshake request is in
        QVERIFY(hostSocket.isConnecting());
        waiting.sendMessage(QStringLiteral("Kutib turing"));
        QVERIFY(waiting.messages().first().isPending());
        auto watch = std::make_shared<UploadWatch>();
        QCoro::Task<> watching =
            watchUpload(waiting.uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21")), watch);
        QTRY_VERIFY(waiting.messages().first().fileUrl->startsWith(QLatin1String("/media/"))); // stored
        QTest::qWait(50);
        QVERIFY(!watch->done); // its frame has not gone out yet
        const bool accepts = host == QLatin1String("accepts");
        if (accepts) {
            const QByteArray request = peer->readAll();
            const QByteArray key =
                request.mid(request.indexOf("Sec-WebSocket-Key: ") + 19).split('\r').first();
            peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " +
                        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                 QCryptographicHash::Sha1)
                            .toBase64() +
                        "\r\n\r\n");
        } else if (host == QLatin1String("refuses")) {
            peer->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            peer->disconnectFromHost();
        } else if (host != QLatin1String("is silent")) {
            QCoro::waitFor(waiting.loadHistory(QStringLiteral("12")));
            QCoro::waitFor(waiting.loadHistory(QStringLiteral("21")));
        }
        QTRY_VERIFY(watch->done);
        QCOMPARE(bool(watch->result), accepts);
        if (accepts) {
            QTRY_VERIFY(peer->bytesAvailable() > 0); // the frames that waited went out
            QVERIFY(hostSocket.isOpen());
            QVERIFY(waiting.messages().at(0).isPending());
            QVERIFY(waiting.messages().at(1).isPending());
            return;
        }
        QVERIFY(waiting.messages().at(0).isNotSent());
        QCOMPARE(waiting.messages().at(0).messageType, QStringLiteral("image"));
        QVERIFY(waiting.messages().at(1).isNotSent());
        QCOMPARE(*waiting.messages().at(1).content, QStringLiteral("Kutib turing"));
        // Opening the conversation again: after the fresh history, both are still there, marked.
        QCoro::waitFor(waiting.loadHistory(QStringLiteral("21")));
        QCOMPARE(waiting.messages().size(), 4);
        QVERIFY(waiting.messages().at(0).isNotSent());
        QVERIFY(waiting.messages().at(1).isNotSent());
    }

    // Whatever the session leaves behind goes when it ends, also when no user id, conversation, message
    // or list is held: the next account on this console sees nothing of it.
    void signingOutLeavesNothingOfTheAccount() {
        makeChat(false);
        open(QStringLiteral("21"));
        server->closeChatSockets(QStringLiteral("21"));
        QTRY_VERIFY(!socket->isOpen());
        chat->sendMessage(QStringLiteral("Salom"));
        QVERIFY(chat->messages().first().isNotSent());
        standin().uploadMode = StandinChatState::UploadMode::slow;
        standin().slowUploadMs = 400;
        auto upload = chat->uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21"));
        chat->closeConversation();
        server->script("GET", QStringLiteral("/api/chat/list/"),
                       ScriptedReply::detail(QStringLiteral("x"), 500));
        QCoro::waitFor(chat->loadConversations());
        QVERIFY(chat->conversations().isEmpty());
        auth->setAuthenticated(false);

        StandinAccount *other = server->state().accountByPhone(QStringLiteral("998900000001"));
        signInAs(*other, false);
        auth->setAuthenticated(true);
        QCoro::waitFor(chat->loadHistory(QStringLiteral("21"))); // not theirs: no history
        QVERIFY(chat->messages().isEmpty());
        QVERIFY(!QCoro::waitFor(std::move(upload)));
        QCoro::waitFor(chat->loadHistory(QStringLiteral("21")));
        QVERIFY(chat->messages().isEmpty());
    }
};

QTEST_MAIN(TestChatSending)
#include "tst_chat_sending.moc"

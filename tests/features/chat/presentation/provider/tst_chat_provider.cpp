#include "chat_provider_fixture.h"

// Conversations, history, inbound frames, receipts, typing, sign-out and translation.
class TestChatProvider : public QObject, public ChatProviderFixture {
    Q_OBJECT

    // A second seller of the stand-in with one conversation of its own ("30").
    StandinAccount &anotherSeller() {
        // Each call adds a new account. The conversation "30" carries that account's id, and after
        // signing in as it the list holds exactly this one conversation.
        StandinAccount &other = server->state().addAccount(QStringLiteral("998907777777"),
                                                           QStringLiteral("x"), QStringLiteral("seller"));
        StandinChatConversation conversation{QStringLiteral("30"), other.id, 9001, QStringLiteral("Aziz"), 0};
        standin().conversations.push_back(conversation);
        return other;
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void defaultTimings() {
        const ChatTimings timings;
        // Defaults are in milliseconds; the fixture overrides all three.
        QCOMPARE(timings.typingStop.count(), 3000);
        QCOMPARE(timings.peerTypingExpiry.count(), 5000);
        QCOMPARE(timings.floatingDateHide.count(), 1000);
    }

    void openingAConversation() {
        QCoro::waitFor(chat->loadConversations());
        QCOMPARE(chat->conversations().size(), 3);
        // In the seeded data the first listed conversation has two unread messages.
        QCOMPARE(chat->conversations().first().unreadCount, 2);
        QSignalSpy changed(chat.get(), &ChangeNotifier::changed);
        open(QStringLiteral("12"));
        QVERIFY(!chat->isLoading());
        QCOMPARE(*chat->currentConversationId(), QStringLiteral("12"));
        QCOMPARE(chat->messages().size(), 4);
        QCOMPARE(*chat->messages().first().content, QStringLiteral("Narxi qancha?"));
        // The open-time receipts were sent while the socket was connecting: they still arrive.
        const QString unreadA = chat->messages().at(0).id, unreadB = chat->messages().at(1).id;
        // A single frame reaches the server: one read receipt that lists both unread ids in list
        // order, even though it was sent before the socket finished connecting.
        QTRY_COMPARE(framesTo(QStringLiteral("12")).size(), 1);
        QCOMPARE(framesTo(QStringLiteral("12")).first(),
                 QByteArray(R"({"type":"read_messages","data":{"message_ids":[")") + unreadA.toUtf8() +
                     "\",\"" + unreadB.toUtf8() + "\"]}}");
        QCOMPARE(chat->messages().at(0).status, QStringLiteral("read"));
        QCOMPARE(chat->conversations().first().unreadCount, 0);
        // At least two change notifications are required; the exact count is left open.
        QVERIFY(changed.size() >= 2);
    }

    void mergeRules() {
        open(QStringLiteral("21"));
        // With echo off the server does not answer sends, so each echo below comes only from the
        // frames the test feeds in.
        standin().echo = false;
        const QString c = QStringLiteral("21");
        const auto frame = [&](const Json &data) {
            chat->handleFrame(Json::parse(newMessageFrame(data).toStdString()), c);
        };

        // A text twin: the user's own echo with the same text replaces the pending message in place.
        chat->sendMessage(QStringLiteral("Ertaga"));
        chat->sendMessage(QStringLiteral("Bugun"));
        frame(messageJson(QStringLiteral("900"), seller->id, QStringLiteral("Ertaga")));
        QCOMPARE(chat->messages().size(), 4);
        QCOMPARE(chat->messages().at(1).id, QStringLiteral("900"));
        QVERIFY(chat->messages().at(0).isPending());

        // A peer's same text takes no pending message's place.
        frame(messageJson(QStringLiteral("901"), 9003, QStringLiteral("Bugun")));
        QCOMPARE(chat->messages().size(), 5);
        QCOMPARE(chat->messages().at(0).id, QStringLiteral("901"));
        QVERIFY(!chat->messages().at(0).isMe);
        QVERIFY(chat->messages().at(1).isPending());

        // Media: the same metadata in another key order is the same; other metadata is a new message.
        const std::optional<Json> data =
            QCoro::waitFor(chat->uploadFile(picture(), QStringLiteral("image"), QStringLiteral("21")));
        QVERIFY(data);
        const Json meta = (*data)["meta"];
        QCOMPARE(chat->messages().first().fileMeta->dump(), meta.dump());
        Json other = meta;
        other["size"] = 1;
        // With a different size, the metadata no longer matches. Message 902 is added at the front
        // and the pending upload shifts to index 1.
        frame(messageJson(QStringLiteral("902"), seller->id, QString(), QStringLiteral("image"), other));
        QCOMPARE(chat->messages().at(0).id, QStringLiteral("902"));
        QVERIFY(chat->messages().at(1).isPending());
        Json reversed = Json::object();
        for (auto it = meta.rbegin(); it != meta.rend(); ++it)
            reversed[it.key()] = it.value();
        // Confirms that the two dumps really differ, so the match below cannot rest on identical
        // text.
        QVERIFY(reversed.dump() != meta.dump());
        frame(messageJson(QStringLiteral("903"), seller->id, QString(), QStringLiteral("image"), reversed));
        QCOMPARE(chat->messages().at(1).id, QStringLiteral("903"));
        // The count is 7: the 5 from before, plus the pending upload, plus 902. Message 903
        // replaced the pending upload rather than being added.
        QCOMPARE(chat->messages().size(), 7);
    }

    void withoutUserIdEveryMessageIsThePeers() {
        chat.reset();
        makeChat(false);
        open(QStringLiteral("21"));
        // With no user id stored, the provider has no own id to compare senders with.
        QVERIFY(!chat->userId());
        chat->sendMessage(QStringLiteral("Salom"));
        QTRY_COMPARE(chat->messages().first().status, QStringLiteral("sent"));
        // A size of 3 means the server's echo took the pending message's place rather than being
        // added next to it. The echo still carries the seller's id, yet isMe stays false.
        QCOMPARE(chat->messages().size(), 3);
        QVERIFY(!chat->messages().first().isMe);
        QCOMPARE(chat->messages().first().senderId, seller->id);
    }

    void receipts() {
        open(QStringLiteral("21"));
        const QString c = QStringLiteral("21");
        standin().echo = false;
        const QString own = chat->messages().at(0).id;  // the seller's, read
        const QString peer = chat->messages().at(1).id; // the customer's
        // A status frame sets the status as given, even though the message was already read; the
        // unknown id "nope" in the next frame is skipped.
        chat->handleFrame(Json::parse(standinStatusFrame(own, QStringLiteral("delivered")).toStdString()), c);
        QCOMPARE(chat->messages().at(0).status, QStringLiteral("delivered"));
        chat->handleFrame(
            Json::parse(standinReadFrame({own, QStringLiteral("nope")}, "message_read").toStdString()), c);
        QCOMPARE(chat->messages().at(0).status, QStringLiteral("read"));
        // Frames missing a part, or of the wrong kinds, change nothing.
        chat->handleFrame(Json::parse(R"({"type": "message_status", "data": {"message_id": "x"}})"), c);
        chat->handleFrame(Json::parse(R"({"type": "message_status", "data": {"status": "read"}})"), c);
        chat->handleFrame(
            Json{{"type", "message_status"}, {"data", {{"message_id", own.toStdString()}, {"status", 4}}}},
            c);
        chat->handleFrame(Json::parse(R"({"type": "messages_read"})"), c);
        chat->handleFrame(Json::parse(R"({"type": "launch"})"), c);
        QCOMPARE(chat->messages().at(0).status, QStringLiteral("read"));
        // Own messages are never marked by the user's receipts.
        chat->handleFrame(Json::parse(standinStatusFrame(own, QStringLiteral("sent")).toStdString()), c);
        chat->markMessagesAsRead({own, peer});
        QCOMPARE(chat->messages().at(0).status, QStringLiteral("sent"));
        // A peer's new message in the open conversation is answered with one receipt for it.
        const int before = framesTo(c).size();
        chat->handleFrame(
            Json::parse(
                newMessageFrame(messageJson(QStringLiteral("777"), 9003, QStringLiteral("?"))).toStdString()),
            c);
        QCOMPARE(chat->messages().first().status, QStringLiteral("read"));
        QTRY_COMPARE(framesTo(c).size(), before + 2);
        QCOMPARE(framesTo(c).last(),
                 QByteArray(R"({"type":"read_messages","data":{"message_ids":["777"]}})"));
        // Frames of another conversation never reach this list.
        chat->handleFrame(
            Json::parse(
                newMessageFrame(messageJson(QStringLiteral("778"), 9001, QStringLiteral("!"))).toStdString()),
            QStringLiteral("12"));
        QCOMPARE(chat->messages().first().id, QStringLiteral("777"));
    }

    void previewMovesTheConversationToTheFront() {
        QCoro::waitFor(chat->loadConversations());
        open(QStringLiteral("21"));
        // Before any new message arrives, "21" is last in the list.
        QCOMPARE(chat->conversations().last().id, QStringLiteral("21"));
        server->sendToChat(
            QStringLiteral("21"),
            newMessageFrame(messageJson(QStringLiteral("800"), 9003, QString(), QStringLiteral("image"))));
        QTRY_COMPARE(chat->conversations().first().id, QStringLiteral("21"));
        // An image with empty content is previewed with the file label. The time label comes from
        // deps.now, which returns frozen.
        QCOMPARE(chat->conversations().first().lastMessage, QStringLiteral("[Fayl]"));
        QCOMPARE(chat->conversations().first().lastMessageTime, QStringLiteral("Hozir"));
    }

    void peerTyping() {
        open(QStringLiteral("21"));
        const QString c = QStringLiteral("21");
        const auto typing = [&](std::optional<qint64> sender, bool flag) {
            chat->handleFrame(Json::parse(standinTypingFrame(sender, flag).toStdString()), c);
        };
        // Two trues 300 ms apart: the mark ends 500 ms after the first.
        QElapsedTimer clock;
        clock.start();
        typing(9003, true);
        QVERIFY(chat->isOtherUserTyping());
        QTest::qWait(300);
        typing(9003, true);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->isOtherUserTyping(), 2000);
        QVERIFY2(clock.elapsed() < 750, QByteArray::number(clock.elapsed()));
        // A false frame ends it at once; a message from the sender too; a frame naming nobody shows nothing.
        typing(9003, true);
        typing(9003, false);
        QVERIFY(!chat->isOtherUserTyping());
        typing(9003, true);
        chat->handleFrame(
            Json::parse(
                newMessageFrame(messageJson(QStringLiteral("801"), 9003, QStringLiteral("."))).toStdString()),
            c);
        QVERIFY(!chat->isOtherUserTyping());
        // A frame with no sender, one whose sender_id is a string, and one whose is_typing is not
        // a bool all leave the mark off.
        typing(std::nullopt, true);
        QVERIFY(!chat->isOtherUserTyping());
        chat->handleFrame(
            Json::parse(R"({"type": "typing", "sender_id": "9003", "data": {"is_typing": true}})"), c);
        chat->handleFrame(
            Json::parse(R"({"type": "typing", "sender_id": 9003, "data": {"is_typing": "yes"}})"), c);
        QVERIFY(!chat->isOtherUserTyping());
        // Through the socket as well.
        server->sendToChat(c, standinTypingFrame(9003, true));
        QTRY_VERIFY(chat->isOtherUserTyping());
        QTRY_VERIFY_WITH_TIMEOUT(!chat->isOtherUserTyping(), 2000);
    }

    void ownTypingStopsByItself() {
        open(QStringLiteral("21"));
        const QString c = QStringLiteral("21");
        // The user's own typing frames carry no sender_id.
        const QByteArray on = R"({"type":"typing","data":{"is_typing":true}})";
        const QByteArray off = R"({"type":"typing","data":{"is_typing":false}})";
        chat->sendTypingStatus(true);
        // The second true comes 150 ms in and restarts the 300 ms stop. The off frame therefore
        // comes at least 300 ms after it; 250 ms leaves room for timer slack.
        QTest::qWait(150);
        chat->sendTypingStatus(true); // restarts the stop
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(framesTo(c).size(), 3, 2000);
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(framesTo(c), (QList<QByteArray>{on, on, off}));
        chat->sendTypingStatus(true);
        chat->sendTypingStatus(false); // stops the timer
        // False sends the off frame at once and cancels the timer. Waiting 450 ms, past 300, shows
        // that no second off frame follows.
        QTest::qWait(450);
        QCOMPARE(framesTo(c), (QList<QByteArray>{on, on, off, on, off}));
    }

    void theLaterHistoryWins() {
        Json slow = Json::array({messageJson(QStringLiteral("1"), 9001, QStringLiteral("eski"))});
        // Only the first history request for "12" is held back for 300 ms, so the load of "21"
        // started after it finishes first.
        server->script("GET", QStringLiteral("/api/chat/12/history/"),
                       ScriptedReply::json(slow).delayed(300).onlyOnce());
        auto first = chat->loadHistory(QStringLiteral("12"));
        auto second = chat->loadHistory(QStringLiteral("21"));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        // The late answer for "12" does not replace the newer conversation: "21" stays current
        // with its two messages, and no socket handshake for "12" is ever made.
        QCOMPARE(*chat->currentConversationId(), QStringLiteral("21"));
        QCOMPARE(chat->messages().size(), 2);
        QVERIFY(!chat->isLoading());
        QTRY_COMPARE(server->chatSockets(QStringLiteral("21")).size(), 1);
        QCOMPARE(server->chatHandshakes(QStringLiteral("12")).size(), 0);
    }

    void failedHistoryIsTold() {
        QSignalSpy errors(chat.get(), &ChatProvider::errorOccurred);
        server->script("GET", QStringLiteral("/api/chat/12/history/"),
                       ScriptedReply::detail(QStringLiteral("x"), 500));
        QCoro::waitFor(chat->loadHistory(QStringLiteral("12")));
        QCOMPARE(errors.size(), 1);
        QVERIFY(chat->messages().isEmpty());
        QVERIFY(!chat->isLoading());
        server->script("GET", QStringLiteral("/api/chat/12/history/"),
                       ScriptedReply::json(Json::parse(R"([{"id": 1, "sender_id": 2}])")));
        QCoro::waitFor(chat->loadHistory(QStringLiteral("12")));
        QCOMPARE(errors.size(), 2);
        QTest::qWait(50);
        QVERIFY(server->chatHandshakes().isEmpty()); // no socket for an unreadable history
    }

    void signOutThenAnotherAccount() {
        QCoro::waitFor(chat->loadConversations());
        open(QStringLiteral("12"));
        // Signing out clears the list, the messages, the current id and the user id, and closes
        // the conversation's socket.
        auth->setAuthenticated(false);
        QVERIFY(chat->conversations().isEmpty());
        QVERIFY(chat->messages().isEmpty());
        QVERIFY(!chat->currentConversationId());
        QVERIFY(!chat->userId());
        QTRY_COMPARE(server->chatSockets(QStringLiteral("12")).size(), 0);

        StandinAccount &other = anotherSeller();
        signInAs(other);
        auth->setAuthenticated(true);
        open(QStringLiteral("30"));
        // The user id now comes from the newly written preferences, so the echo of the new message
        // is recognized as this account's own.
        QCOMPARE(*chat->userId(), QString::number(other.id));
        standin().echo = true;
        chat->sendMessage(QStringLiteral("Yangi"));
        QTRY_COMPARE(chat->messages().first().status, QStringLiteral("sent"));
        QVERIFY(chat->messages().first().isMe);
        QCOMPARE(chat->messages().first().senderId, other.id);
    }

    // Signed out while the list and a history load: nothing of them is counted for the next account, so
    // it sees no spinner, neither at once nor when the old answers come; its own load shows one.
    void signOutWhileLoading() {
        server->script("GET", QStringLiteral("/api/chat/list/"),
                       ScriptedReply::json(Json::array()).delayed(400).onlyOnce());
        server->script("GET", QStringLiteral("/api/chat/12/history/"),
                       ScriptedReply::json(Json::array()).delayed(400).onlyOnce());
        auto list = chat->loadConversations();
        auto history = chat->loadHistory(QStringLiteral("12"));
        // Both loads are in flight, each held back for 400 ms by its scripted reply.
        QVERIFY(chat->isLoadingConversations() && chat->isLoadingHistory());
        auth->setAuthenticated(false);
        // Signing out drops both loading flags at once, without waiting for the replies.
        QVERIFY(!chat->isLoading());

        signInAs(anotherSeller());
        auth->setAuthenticated(true);
        QVERIFY(!chat->isLoading());
        QCoro::waitFor(std::move(list));
        QCoro::waitFor(std::move(history));
        // The stale replies arrive after the new sign-in but neither turn a loading flag back on
        // nor fill the new account's list.
        QVERIFY(!chat->isLoading());
        QVERIFY(chat->conversations().isEmpty());

        auto fresh = chat->loadConversations();
        QVERIFY(chat->isLoadingConversations());
        QCoro::waitFor(std::move(fresh));
        QVERIFY(!chat->isLoading());
        // A load started by the new account shows its own flag and ends with that account's one
        // conversation.
        QCOMPARE(chat->conversations().size(), 1);
    }

    void translationCache() {
        MachineTranslation a =
            QCoro::waitFor(chat->translateText(QStringLiteral("Salom"), QStringLiteral("en")));
        MachineTranslation b =
            QCoro::waitFor(chat->translateText(QStringLiteral("Salom"), QStringLiteral("en")));
        QVERIFY(a.ok && b.ok);
        QCOMPARE(b.text, QStringLiteral("<en> Salom"));
        // The second identical request is answered from the cache, so the translator is called
        // only once.
        QCOMPARE(translator->calls, 1);
        QCoro::waitFor(chat->translateText(QStringLiteral("Salom"), QStringLiteral("ru")));
        QCoro::waitFor(chat->translateText(QStringLiteral("Salom!"), QStringLiteral("en")));
        // The cache is keyed on both text and target, so a new language and a changed text each
        // cost a call.
        QCOMPARE(translator->calls, 3);
        QCOMPARE(QCoro::waitFor(chat->translateText(QString(), QStringLiteral("en"))).text, QString());
        // Empty text comes back empty without calling the translator.
        QCOMPARE(translator->calls, 3);
        // A failure comes back as the text itself, told apart, and is not kept.
        translator->failing = true;
        for (int i = 0; i < 2; ++i) {
            const MachineTranslation failed =
                QCoro::waitFor(chat->translateText(QStringLiteral("Xayr"), QStringLiteral("en")));
            QVERIFY(!failed.ok);
            QCOMPARE(failed.text, QStringLiteral("Xayr"));
        }
        // Both failures call the translator, 3 + 2 = 5, so a failure is never cached. The cache
        // holds the three successes: Salom/en, Salom/ru and Salom!/en.
        QCOMPARE(translator->calls, 5);
        QCOMPARE(chat->translationCacheSize(), 3);
    }

    void demoSellerChatsWithACustomer() {
        AppFixture app;
        // In this app fixture the customer side answers, unlike the fixture's provider where setUp
        // turns the answers off.
        app.startSignedIn(AppFixture::Role::seller, MenuPage::buyurtmalar);
        ChatProvider &live = Providers::of<ChatProvider>();
        QCoro::waitFor(live.loadConversations());
        QCOMPARE(live.conversations().size(), 3);
        QCoro::waitFor(live.loadHistory(QStringLiteral("12")));
        QTRY_VERIFY(WebSocketService::instance().isOpen());
        const qsizetype before = live.messages().size();
        live.sendMessage(QStringLiteral("Bor, 150 000 so'm."));
        // The new message shows at the front as pending before the server confirms it as sent.
        QVERIFY(live.messages().first().isPending());
        QTRY_COMPARE(live.messages().first().status, QStringLiteral("sent"));
        QCOMPARE(live.messages().size(), before + 1);
        QTRY_VERIFY(live.isOtherUserTyping());
        // The customer's answer becomes the newest message, so the seller's message moves to index
        // 1, now marked read. The peer's typing mark is cleared by the answer, and the list
        // preview shows its text.
        QTRY_COMPARE_WITH_TIMEOUT(*live.messages().first().content, QStringLiteral("Rahmat, tushunarli!"),
                                  5000);
        QVERIFY(!live.messages().first().isMe);
        QCOMPARE(live.messages().at(1).status, QStringLiteral("read")); // the customer read the answer
        QVERIFY(!live.isOtherUserTyping());
        QCOMPARE(live.conversations().first().lastMessage, QStringLiteral("Rahmat, tushunarli!"));
        app.stop();
    }
};

QTEST_MAIN(TestChatProvider)
#include "tst_chat_provider.moc"

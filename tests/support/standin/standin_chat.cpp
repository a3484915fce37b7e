// The chat: conversation list, history, upload, and the service's side of the chat sockets.
#include "standin/standin_chat.h"

#include "standin/standin_forms.h"
#include "standin/standin_reply.h"
#include "standin/standin_routes.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

StandinChatState &chatOf(StandinState &state) {
    return state.area<StandinChatState>();
}

// Gives null Json when no message has that id. addMessage then stores a null reply_to.
Json findMessage(const StandinChatConversation &conversation, const QString &id) {
    for (const Json &message : conversation.messages) {
        if (message.value("id", std::string()) == toStd(id))
            return message;
    }
    return nullptr;
}

bool belongsTo(const StandinChatConversation &conversation, int accountId) {
    return conversation.sellerId == accountId || conversation.customerId == accountId;
}

// Lists only conversations the caller takes part in. A seller sees the customer's name and the
// unread count; a customer sees the fixed name "Sotuvchi" and 0. An empty conversation gives empty
// last-message strings.
ScriptedReply listConversations(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    Json list = Json::array();
    for (const StandinChatConversation &conversation : chatOf(state).conversations) {
        if (!belongsTo(conversation, account->id))
            continue;
        const bool seller = conversation.sellerId == account->id;
        Json entry = Json::object();
        entry["id"] = toStd(conversation.id);
        entry["other_user_id"] = seller ? conversation.customerId : conversation.sellerId;
        entry["other_user_name"] = seller ? toStd(conversation.customerName) : std::string("Sotuvchi");
        const Json last = conversation.messages.empty() ? Json::object() : conversation.messages.back();
        entry["last_message"] = last.value("content", std::string());
        entry["last_message_time"] = last.value("created_at", std::string());
        entry["unread_count"] = seller ? conversation.unreadCount : 0;
        list.push_back(entry);
    }
    return ScriptedReply::json(list);
}

ScriptedReply history(StandinState &state, const StandinRequest &request, const QString &id) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    StandinChatConversation *conversation = chatOf(state).find(id);
    // An unknown id and someone else's conversation both answer 404, so the two cases cannot be
    // told apart.
    if (!conversation || !belongsTo(*conversation, account->id))
        return ScriptedReply::notFound();
    Json list = Json::array();
    // message is a copy, so is_me never reaches the stored history.
    for (Json message : conversation->messages) {
        message["is_me"] = message["sender_id"] == account->id;
        list.push_back(message);
    }
    return ScriptedReply::json(list);
}

// Checks run in order: account, multipart, forced failure (500), then a missing or non-file "file"
// part as a field error. The upload mode can drop file_url or meta from the reply, or delay it.
ScriptedReply upload(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    if (auto refusal = requireMultipart(request))
        return *refusal;
    StandinChatState &chat = chatOf(state);
    if (chat.uploadMode == StandinChatState::UploadMode::failure)
        return ScriptedReply::detail(QStringLiteral("Fayl saqlanmadi."), 500);
    const QList<StandinPart> files = request.partsNamed(QStringLiteral("file"));
    if (files.isEmpty() || !files.first().isFile()) {
        Json errors = Json::object();
        addError(errors, QStringLiteral("file"), QStringLiteral("Fayl yuborilmadi."));
        return ScriptedReply::fieldErrors(errors);
    }
    const StandinPart &file = files.first();
    // The "type" field defaults to "image" and is only echoed back in meta.
    const QString type = request.field(QStringLiteral("type")).value_or(QStringLiteral("image"));
    Json meta = Json::object();
    meta["name"] = toStd(file.filename);
    meta["size"] = file.body.size();
    meta["type"] = toStd(type);
    Json body = Json::object();
    // In withoutFileUrl mode storeMedia is not called, so nothing is stored.
    if (chat.uploadMode != StandinChatState::UploadMode::withoutFileUrl)
        body["file_url"] =
            toStd(state.storeMedia(QStringLiteral("chat"), file.filename, file.contentType, file.body));
    if (chat.uploadMode != StandinChatState::UploadMode::withoutMeta)
        body["meta"] = meta;
    ScriptedReply reply = ScriptedReply::json(body);
    if (chat.uploadMode == StandinChatState::UploadMode::slow)
        reply.delayed(chat.slowUploadMs);
    return reply;
}

// Answers rotate: index 4 gives the second one.
QString customerAnswer(int index) {
    static const QStringList answers{QStringLiteral("Rahmat, tushunarli!"),
                                     QStringLiteral("Yaxshi, ertaga buyurtma beraman."),
                                     QStringLiteral("Yetkazib berish qancha turadi?")};
    return answers.at(index % answers.size());
}

// The customer reads the seller's message, types for a while, then answers.
void scheduleCustomerAnswer(StandinState &state, StandinChatSink &sink, const QString &conversationId,
                            const QString &messageId) {
    // The sink must also be a QObject to serve as the timers' context. Otherwise no answer is
    // scheduled, and if the context is destroyed first, Qt drops the pending calls.
    auto *context = dynamic_cast<QObject *>(&sink);
    if (!context)
        return;
    StandinChatState &chat = chatOf(state);
    StandinState *s = &state;
    StandinChatSink *out = &sink;
    // Each timer looks the conversation up again by id, because pointers into conversations can go
    // stale before it fires. This one marks the seller's message read, then reports read and
    // typing.
    QTimer::singleShot(chat.customerTypingDelayMs, context, [s, out, conversationId, messageId] {
        StandinChatConversation *conversation = chatOf(*s).find(conversationId);
        if (!conversation)
            return;
        for (Json &message : conversation->messages) {
            if (message.value("id", std::string()) == toStd(messageId))
                message["status"] = "read";
        }
        out->sendToChat(conversationId, standinReadFrame({messageId}));
        out->sendToChat(conversationId, standinTypingFrame(conversation->customerId, true));
    });
    // The answer counts as unread for the seller. Whether it comes before or after the read notice
    // depends on the two configured delays.
    QTimer::singleShot(chat.customerAnswerDelayMs, context, [s, out, conversationId] {
        StandinChatState &chat = chatOf(*s);
        StandinChatConversation *conversation = chat.find(conversationId);
        if (!conversation)
            return;
        const Json answer =
            chat.addMessage(*conversation, conversation->customerId, customerAnswer(chat.answersGiven++));
        ++conversation->unreadCount;
        out->sendToChat(conversationId, standinChatFrame("new_message", answer));
    });
}

// Every sent message is stored as the seller's. When storeSent is off, nothing is stored and the
// socket may still be closed. closeOnSend stores first, then closes without echo or answer.
void onSendMessage(StandinState &state, StandinChatSink &sink, StandinChatConversation &conversation,
                   const Json &data) {
    StandinChatState &chat = chatOf(state);
    if (!chat.storeSent) {
        if (chat.closeOnSend)
            sink.closeChat(conversation.id);
        return;
    }
    std::optional<QString> replyTo;
    // A reply_to_id that is missing or not a string is ignored, not refused.
    if (const auto it = data.find("reply_to_id"); it != data.end() && it->is_string())
        replyTo = fromStd(it->get<std::string>());
    const Json message = chat.addMessage(
        conversation, conversation.sellerId, fromStd(data.value("content", std::string())),
        fromStd(data.value("message_type", std::string("text"))), data.value("file_url", Json(nullptr)),
        data.value("file_meta", Json(nullptr)), replyTo);
    if (chat.closeOnSend) {
        sink.closeChat(conversation.id);
        return;
    }
    if (chat.echo)
        sink.sendToChat(conversation.id, standinChatFrame("new_message", message));
    if (chat.customerAnswers)
        scheduleCustomerAnswer(state, sink, conversation.id, fromStd(message["id"].get<std::string>()));
}

// Only messages not sent by the seller are marked read. The unread count resets even when no id
// matched, and the read frame goes out only when something matched. A duplicated id is listed
// twice.
void onReadMessages(StandinChatSink &sink, StandinChatConversation &conversation, const Json &data) {
    const auto ids = data.find("message_ids");
    if (ids == data.end() || !ids->is_array())
        return;
    QStringList read;
    for (const Json &id : *ids) {
        if (!id.is_string())
            continue;
        for (Json &message : conversation.messages) {
            if (message["id"] == id && message["sender_id"] != conversation.sellerId) {
                message["status"] = "read";
                read.append(fromStd(id.get<std::string>()));
            }
        }
    }
    conversation.unreadCount = 0;
    if (!read.isEmpty())
        sink.sendToChat(conversation.id, standinReadFrame(read));
}

QByteArray drawnPhoto() {
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(0x4f, 0x9d, 0xd8));
    sky.setColorAt(1, QColor(0xf6, 0xc1, 0x77));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.drawEllipse(QPoint(120, 420), 260, 160);
    painter.setBrush(QColor(0xff, 0xeb, 0x3b));
    painter.drawEllipse(QPoint(370, 90), 45, 45);
    painter.setBrush(QColor(0x8d, 0x6e, 0x63));
    painter.drawRect(200, 170, 110, 90);
    painter.end();
    return pngBytes(image);
}

} // namespace

// Linear search. The pointer stays valid only until conversations is changed.
StandinChatConversation *StandinChatState::find(const QString &id) {
    for (StandinChatConversation &conversation : conversations) {
        if (conversation.id == id)
            return &conversation;
    }
    return nullptr;
}

// Ids are idPrefix plus a running counter. created_at comes from the explicit argument if set,
// else from fixedTime, else from the current UTC time. The quoted message is a copy with its own
// reply_to removed, so quotes never nest.
Json StandinChatState::addMessage(StandinChatConversation &conversation, int senderId, const QString &content,
                                  const QString &type, const Json &fileUrl, const Json &fileMeta,
                                  const std::optional<QString> &replyToId, const QString &createdAt) {
    Json message = Json::object();
    message["id"] = toStd(idPrefix) + std::to_string(nextMessageId++);
    message["sender_id"] = senderId;
    message["content"] = toStd(content);
    message["message_type"] = toStd(type);
    message["file_url"] = fileUrl;
    message["file_meta"] = fileMeta;
    message["status"] = "sent";
    message["created_at"] = toStd(!createdAt.isEmpty()   ? createdAt
                                  : !fixedTime.isEmpty() ? fixedTime
                                                         : standinChatTime(QDateTime::currentDateTimeUtc()));
    if (replyToId) {
        Json quoted = findMessage(conversation, *replyToId);
        if (quoted.is_object())
            quoted.erase("reply_to");
        message["reply_to"] = quoted;
    } else {
        message["reply_to"] = nullptr;
    }
    conversation.messages.push_back(message);
    return message;
}

// Qt gives milliseconds, and "000" pads them to six digits: 10:00:00.123 becomes
// "…T10:00:00.123000Z".
QString standinChatTime(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

QByteArray standinChatFrame(const char *type, const Json &data) {
    Json frame = Json::object();
    frame["type"] = type;
    frame["data"] = data;
    return jsonBytes(frame);
}

// sender_id sits beside type, not inside data, and is omitted when no sender is given.
QByteArray standinTypingFrame(std::optional<qint64> senderId, bool isTyping) {
    Json frame = Json::object();
    frame["type"] = "typing";
    if (senderId)
        frame["sender_id"] = *senderId;
    frame["data"] = Json{{"is_typing", isTyping}};
    return jsonBytes(frame);
}

QByteArray standinReadFrame(const QStringList &ids, const char *type) {
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(toStd(id));
    return standinChatFrame(type, Json{{"message_ids", list}});
}

QByteArray standinStatusFrame(const QString &id, const QString &status) {
    Json data = Json::object();
    data["message_id"] = toStd(id);
    data["status"] = toStd(status);
    return standinChatFrame("message_status", data);
}

void registerChatRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    routes.add(
        "GET", QStringLiteral("/api/chat/list/"),
        [s](const StandinRequest &request, const QStringList &) { return listConversations(*s, request); });
    // The <id> segment arrives as args[0].
    routes.add("GET", QStringLiteral("/api/chat/<id>/history/"),
               [s](const StandinRequest &request, const QStringList &args) {
                   return history(*s, request, args.value(0));
               });
    routes.add("POST", QStringLiteral("/api/chat/upload/"),
               [s](const StandinRequest &request, const QStringList &) { return upload(*s, request); });
}

// Frames that are not objects, carry non-object data, or name an unknown conversation are ignored,
// as are types other than send_message and read_messages. A missing data counts as an empty
// object.
void onChatFrame(StandinState &state, StandinChatSink &sink, const QString &conversationId,
                 const Json &frame) {
    if (!frame.is_object())
        return;
    StandinChatConversation *conversation = chatOf(state).find(conversationId);
    if (!conversation)
        return;
    const std::string type = frame.value("type", std::string());
    const Json data = frame.value("data", Json::object());
    if (!data.is_object())
        return;
    if (type == "send_message")
        onSendMessage(state, sink, *conversation, data);
    else if (type == "read_messages")
        onReadMessages(sink, *conversation, data);
}

// Also turns on customer answers. Every time is relative to demoNow, so the history always looks
// recent.
void seedChatData(StandinState &state) {
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;
    StandinChatState &chat = chatOf(state);
    chat.customerAnswers = true;
    const QDateTime now = state.demoNow();
    const auto at = [&](int daysAgo, int minutesAgo) {
        return standinChatTime(now.addDays(-daysAgo).addSecs(-60 * minutesAgo));
    };

    StandinChatConversation aziz{QStringLiteral("12"), seller->id, 9001, QStringLiteral("Aziz Karimov"), 2};
    chat.addMessage(aziz, 9001, QStringLiteral("Assalomu alaykum! Paxta ko'ylaklar bormi?"),
                    QStringLiteral("text"), nullptr, nullptr, std::nullopt, at(3, 40));
    chat.addMessage(aziz, seller->id, QStringLiteral("Va alaykum assalom! Ha, 12 xil rangda bor."),
                    QStringLiteral("text"), nullptr, nullptr, std::nullopt, at(3, 35));
    aziz.messages.back()["status"] = "read";
    aziz.messages.front()["status"] = "read";
    // The id of the seller's reply, which the next customer message quotes.
    const QString question = QString::fromStdString(aziz.messages.back()["id"].get<std::string>());
    chat.addMessage(aziz, 9001, QStringLiteral("Ko'k rangdagisi L o'lchamda bormi?"), QStringLiteral("text"),
                    nullptr, nullptr, question, at(1, 90));
    chat.addMessage(aziz, 9001, QStringLiteral("Narxi qancha?"), QStringLiteral("text"), nullptr, nullptr,
                    std::nullopt, at(0, 25));
    chat.conversations.push_back(aziz);

    const QString photo = QStringLiteral("/media/chat/demo_bozor.png");
    state.media.insert(photo, StandinMedia{"image/png", drawnPhoto()});
    StandinChatConversation dilnoza{QStringLiteral("15"), seller->id, 9002,
                                    QStringLiteral("Dilnoza Rahimova"), 124};
    chat.addMessage(dilnoza, seller->id, QStringLiteral("Buyurtmangiz yo'lga chiqdi."),
                    QStringLiteral("text"), nullptr, nullptr, std::nullopt, at(2, 10));
    dilnoza.messages.back()["status"] = "read";
    chat.addMessage(dilnoza, 9002, QString(), QStringLiteral("image"), toStd(photo),
                    Json{{"name", "bozor.png"}, {"size", 20480}}, std::nullopt, at(0, 70));
    chat.addMessage(dilnoza, 9002, QStringLiteral("Mana, qabul qilib oldim. Rahmat!"), QStringLiteral("text"),
                    nullptr, nullptr, std::nullopt, at(0, 65));
    chat.conversations.push_back(dilnoza);

    StandinChatConversation sardor{QStringLiteral("21"), seller->id, 9003, QStringLiteral("Sardor Aliyev"),
                                   0};
    chat.addMessage(sardor, 9003, QStringLiteral("Do'koningiz soat nechada ochiladi?"),
                    QStringLiteral("text"), nullptr, nullptr, std::nullopt, at(6, 0));
    sardor.messages.back()["status"] = "read";
    // at(6, -5) is five minutes after six days ago, so the reply follows the question.
    chat.addMessage(sardor, seller->id, QStringLiteral("Har kuni soat 9:00 dan."), QStringLiteral("text"),
                    nullptr, nullptr, std::nullopt, at(6, -5));
    sardor.messages.back()["status"] = "read";
    chat.conversations.push_back(sardor);
}

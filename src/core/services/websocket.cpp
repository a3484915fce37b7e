/*
 * Builds the chat socket with its inbound size limits and starts its handshake with extra headers.
 * It also shapes the outbound chat frames as JSON objects of type and data: each ChatFrames
 * function fills a data object and wraps it with frame.
 */
#include "core/services/websocket.h"

#include <QNetworkRequest>
#include <QWebSocket>

QWebSocket *createWebSocket(const QString &origin, QObject *parent) {
    auto *socket = new QWebSocket(origin, QWebSocketProtocol::VersionLatest, parent);
    // Both limits are set: the message limit caps a message assembled from many small frames, and
    // the frame limit caps a single large frame.
    socket->setMaxAllowedIncomingMessageSize(kMaxChatMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxChatMessageBytes);
    socket->setReadBufferSize(kChatReadBufferBytes); // handed to the TCP socket it opens
    return socket;
}

void openWebSocket(QWebSocket *socket, const QUrl &address, const HandshakeHeaders &headers) {
    QNetworkRequest request(address);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    socket->open(request);
}

namespace {

// toStdString gives UTF-8, so non-Latin chat text reaches the JSON library as UTF-8.
std::string utf8(const QString &text) {
    return text.toStdString();
}

Json frame(const char *type, Json data) {
    Json out = Json::object();
    out["type"] = type;
    out["data"] = std::move(data);
    return out;
}

} // namespace

namespace ChatFrames {

Json sendText(const QString &text, const std::optional<QString> &replyToId) {
    Json data = Json::object();
    data["content"] = utf8(text);
    data["message_type"] = "text";
    if (replyToId)
        data["reply_to_id"] = utf8(*replyToId);
    return frame("send_message", std::move(data));
}

Json sendMedia(const QString &kind, const QString &fileUrl, const std::optional<Json> &fileMeta,
               const std::optional<QString> &replyToId) {
    Json data = Json::object();
    data["content"] = "";
    data["message_type"] = utf8(kind);
    data["file_url"] = utf8(fileUrl);
    // An absent meta is written as JSON null rather than omitted, so the file_meta key is always
    // present.
    data["file_meta"] = fileMeta ? *fileMeta : Json(nullptr);
    if (replyToId)
        data["reply_to_id"] = utf8(*replyToId);
    return frame("send_message", std::move(data));
}

Json typing(bool isTyping) {
    Json data = Json::object();
    data["is_typing"] = isTyping;
    return frame("typing", std::move(data));
}

Json readMessages(const QStringList &messageIds) {
    Json ids = Json::array();
    for (const QString &id : messageIds)
        ids.push_back(utf8(id));
    Json data = Json::object();
    data["message_ids"] = std::move(ids);
    return frame("read_messages", std::move(data));
}

} // namespace ChatFrames

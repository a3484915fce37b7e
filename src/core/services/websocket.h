#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QObject;
class QWebSocket;

using HandshakeHeaders = QList<QPair<QByteArray, QByteArray>>;

// The largest inbound message (and frame) the chat socket takes. A chat frame is a few kilobytes; a
// larger one is refused by the socket itself before it is buffered, which ends the connection.
inline constexpr quint64 kMaxChatMessageBytes = 1024 * 1024;

// What the socket buffers of what it has read and not yet handled: twice the largest message. The socket
// reads the answer to its upgrade request line by line, and a frame only once it is whole; without a bound
// a host answering with an endless line would fill the memory before the handshake's time-out.
inline constexpr qint64 kChatReadBufferBytes = 2 * qint64(kMaxChatMessageBytes);

// A WebSocket whose handshake will carry `origin` as its Origin header (Qt writes Host itself), taking
// inbound messages and frames of at most kMaxChatMessageBytes and buffering at most kChatReadBufferBytes.
QWebSocket *createWebSocket(const QString &origin, QObject *parent);
// Starts the handshake to `address` with the extra headers, written as given. Returns at once: the
// handshake runs in the background and a failure arrives as the socket's error.
void openWebSocket(QWebSocket *socket, const QUrl &address, const HandshakeHeaders &headers);

// The chat's outbound frames, keys in the order the service reads them.
namespace ChatFrames {
// {"type": "send_message", "data": {"content": text, "message_type": "text"[, "reply_to_id"]}}
Json sendText(const QString &text, const std::optional<QString> &replyToId);
// {"type": "send_message", "data": {"content": "", "message_type", "file_url", "file_meta"[, "reply_to_id"]}}
Json sendMedia(const QString &kind, const QString &fileUrl, const std::optional<Json> &fileMeta,
               const std::optional<QString> &replyToId);
// {"type": "typing", "data": {"is_typing": flag}}
Json typing(bool isTyping);
// {"type": "read_messages", "data": {"message_ids": [...]}}
Json readMessages(const QStringList &messageIds);
} // namespace ChatFrames

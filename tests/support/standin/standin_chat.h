#pragma once

// The chat area of the stand-in: conversations between sellers and customers, their histories, the
// upload route, and what the service does with the frames a client sends on a chat socket.

#include "standin/standin_areas.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct StandinChatConversation {
    QString id;
    int sellerId = 0;
    int customerId = 0;
    QString customerName;
    int unreadCount = 0;           // the seller's unread messages, as the list shows them
    Json messages = Json::array(); // oldest first; no is_me (it depends on who asks)
};

struct StandinChatState {
    enum class UploadMode { normal, failure, withoutFileUrl, withoutMeta, slow };

    std::vector<StandinChatConversation> conversations;
    int nextMessageId = 5001;
    QString idPrefix;  // put before every new message's number: ids that are not whole numbers
    QString fixedTime; // when set, the time of every new message
    bool echo = true;             // a send_message frame comes back as new_message with a server id
    bool storeSent = true;        // a send_message frame's message is kept; else the frame is swallowed
    bool closeOnSend = false;     // the socket is closed right after a send_message frame, before any echo
    bool customerAnswers = false; // the customer reads a sent message, types, then answers
    int customerTypingDelayMs = 500;
    int customerAnswerDelayMs = 1500;
    UploadMode uploadMode = UploadMode::normal;
    int slowUploadMs = 1500;
    int answersGiven = 0;

    StandinChatConversation *find(const QString &id);
    // Adds a message to a conversation and gives it (as the socket and history carry it).
    Json addMessage(StandinChatConversation &conversation, int senderId, const QString &content,
                    const QString &type = QStringLiteral("text"), const Json &fileUrl = nullptr,
                    const Json &fileMeta = nullptr, const std::optional<QString> &replyToId = std::nullopt,
                    const QString &createdAt = QString());
};

void registerChatRoutes(StandinRoutes &routes, StandinState &state);
void seedChatData(StandinState &state); // after the accounts
void onChatFrame(StandinState &state, StandinChatSink &sink, const QString &conversationId,
                 const Json &frame);

// Frames a test pushes to a client through StandinServer::sendToChat.
QByteArray standinChatFrame(const char *type, const Json &data);
QByteArray standinTypingFrame(std::optional<qint64> senderId, bool isTyping);
QByteArray standinReadFrame(const QStringList &ids, const char *type = "messages_read");
QByteArray standinStatusFrame(const QString &id, const QString &status);
// The service's time form: UTC, six fractional digits, "Z".
QString standinChatTime(const QDateTime &moment);

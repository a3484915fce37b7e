#pragma once

#include "core/utils/json.h"

#include <QString>

// One entry of the seller's conversation list.
struct Conversation {
    QString id; // text; goes unchanged into the history and socket paths
    qint64 otherUserId = 0;
    QString otherUserName = QStringLiteral("Unknown");
    QString lastMessage;     // the preview under the name
    QString lastMessageTime; // kept, shown nowhere
    qint64 unreadCount = 0;

    // Reads a conversation object; a missing or null key takes its default. A required key missing or a
    // value of another JSON kind throws ParseError.
    static Conversation fromJson(const Json &json);

    Conversation copyWith(qint64 newUnreadCount) const;

    bool operator==(const Conversation &) const = default;
};

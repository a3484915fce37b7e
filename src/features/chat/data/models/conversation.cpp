/*
 * Reads one conversation from a JSON object with the JsonRead helpers, and makes copies that
 * differ only in the unread count.
 */
#include "features/chat/data/models/conversation.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

Conversation Conversation::fromJson(const Json &json) {
    requireObject(json);
    Conversation conversation;
    conversation.id = requiredText(json, "id");
    conversation.otherUserId = requiredWholeNumber(json, "other_user_id");
    // A missing or null name keeps the default "Unknown" rather than becoming an empty text.
    if (std::optional<QString> name = optionalText(json, "other_user_name"))
        conversation.otherUserName = *name;
    conversation.lastMessage = optionalText(json, "last_message").value_or(QString());
    conversation.lastMessageTime = optionalText(json, "last_message_time").value_or(QString());
    conversation.unreadCount = optionalWholeNumber(json, "unread_count").value_or(0);
    return conversation;
}

// Every other field is copied as it is; only unreadCount changes.
Conversation Conversation::copyWith(qint64 newUnreadCount) const {
    Conversation copy = *this;
    copy.unreadCount = newUnreadCount;
    return copy;
}

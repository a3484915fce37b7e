/*
 * Reads a message from a JSON object, checking the JSON kind of each value it keeps, and makes
 * copies that differ only in status. fromJson leaves the draft fields at their defaults, so no
 * message read here is an own draft.
 */
#include "features/chat/data/models/message.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

Message Message::fromJson(const Json &json) {
    requireObject(json);
    Message message;
    message.id = requiredText(json, "id");
    message.senderId = requiredWholeNumber(json, "sender_id");
    message.content = optionalText(json, "content");
    if (std::optional<QString> type = optionalText(json, "message_type"))
        message.messageType = *type;
    message.fileUrl = optionalText(json, "file_url");
    // file_meta is kept whole as an object; none of its keys are read.
    if (const Json *meta = member(json, "file_meta")) {
        if (!meta->is_object())
            fail("file_meta", "an object");
        message.fileMeta = *meta;
    }
    if (std::optional<QString> status = optionalText(json, "status"))
        message.status = *status;
    message.createdAt = optionalText(json, "created_at").value_or(QString());
    if (const Json *isMe = member(json, "is_me")) {
        if (!isMe->is_boolean())
            fail("is_me", "a boolean");
        message.isMe = isMe->get<bool>();
    }
    if (const Json *reply = member(json, "reply_to")) {
        if (!reply->is_object())
            fail("reply_to", "an object");
        // The quoted message is read by the same rules, recursively, so a malformed reply_to makes
        // the whole message fail.
        message.replyTo = std::make_shared<const Message>(fromJson(*reply));
    }
    return message;
}

Message Message::copyWith(const QString &newStatus) const {
    Message copy = *this;
    copy.status = newStatus;
    return copy;
}

#pragma once

#include "core/utils/json.h"
#include "features/chat/data/models/message.h"

#include <QString>
#include <QStringList>
#include <optional>

// One frame the chat socket brought, read into what the chat state acts on; every other member of it is
// ignored.
struct InboundFrame {
    enum class Kind { newMessage, typing, read, status, other };

    Kind kind = Kind::other;
    std::optional<Message> message; // newMessage: its `data`
    std::optional<qint64> sender;   // typing: the top-level `sender_id`, when there is one
    bool isTyping = false;          // typing: `data.is_typing`, false when absent
    QStringList messageIds;         // read ("messages_read" or "message_read"): `data.message_ids`
    QString messageId;              // status: `data.message_id`
    QString status;                 // status: `data.status`

    // Reads a decoded frame. One that says nothing to act on is `other`: no object, no text `type`, a type
    // of no meaning here, a "new_message" without a `data` object, a "message_status" without its id or
    // status. A member of the wrong kind throws ParseError (the frame is dropped); read ids that are
    // neither text nor whole numbers are skipped.
    static InboundFrame read(const Json &frame);
};

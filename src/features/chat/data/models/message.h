#pragma once

#include "core/utils/json.h"

#include <QString>
#include <memory>
#include <optional>

// One chat message: as the service sends it (a history reply, a socket frame), or as the console makes
// it before the service has confirmed it. A change is a new record; none is changed in place.
struct Message {
    QString id; // text everywhere, also in read receipts and reply_to_id
    qint64 senderId = 0;
    std::optional<QString> content;
    QString messageType = QStringLiteral("text"); // "text", "image", "video", "audio" or "document"
    std::optional<QString> fileUrl;               // often relative to the service's address
    std::optional<Json> fileMeta;                 // an object, as the service gave it
    QString status = QStringLiteral("sent");      // "sending", "sent", "delivered", "read" or any other
    QString createdAt;                            // ISO 8601 as written; empty when the message has no time
    bool isMe = false;
    std::shared_ptr<const Message> replyTo; // the message this one answers

    // Reads a message object; a missing or null key takes its default. A required key missing, or any
    // value of another JSON kind (a numeric id, a text sender_id, a file_meta or reply_to that is no
    // object), throws ParseError.
    static Message fromJson(const Json &json);

    Message copyWith(const QString &newStatus) const;

    bool isMine() const { return isMe; }
    bool isPending() const { return status == QLatin1String("sending"); }
    // The file the user picked for this upload while it is the console's own draft on its way ("sending");
    // else empty. Nothing read from JSON (no `file_meta` entry, whatever its name) ever sets it.
    QString localPath() const { return isOwnDraft() && isPending() ? m_pickedFile : QString(); }

    // A message this console made itself (ChatOutbox) and the service has not yet sent back. Nothing read
    // from JSON is one, whatever its `is_me`, `status` or `file_meta` say: only such a message may be
    // shown from a file of this machine.
    bool isOwnDraft() const { return m_ownDraft; }
    // An own draft whose frame never reached the service (there was no open socket).
    bool isNotSent() const { return m_ownDraft && status == QLatin1String(kNotSent); }
    static constexpr const char *kNotSent = "not_sent";

private:
    friend class ChatOutbox; // the one place that makes drafts
    bool m_ownDraft = false;
    QString m_pickedFile; // an upload draft's file, as the user picked it
};

#pragma once

#include "features/chat/data/models/message.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Makes the messages the console shows before the service has confirmed them: each gets a temporary id
// (milliseconds since the epoch, in decimal, strictly increasing even for two messages of one
// millisecond), the local time and the status "sending".
class ChatOutbox {
public:
    using Clock = std::function<QDateTime()>;
    explicit ChatOutbox(Clock now);

    QString nextTemporaryId();

    struct Draft {
        QString id;
        qint64 senderId = 0;
        std::optional<QString> content;
        QString kind = QStringLiteral("text");
        std::optional<QString> fileUrl;
        std::optional<Json> fileMeta;
        QString pickedFile; // an upload's own file, as the user picked it (Message::localPath)
        std::shared_ptr<const Message> replyTo;
    };
    // A pending message from a draft, timed now; the only way to an own draft (Message::isOwnDraft).
    Message pending(Draft draft) const;
    // The draft marked as not sent: its frame never reached the service. Other messages stay as they are.
    static Message notSent(const Message &draft);

    // The stored user id as a number; 0 when none is stored or it is not a number.
    static qint64 senderIdOf(const std::optional<QString> &userId);

private:
    Clock m_now;
    qint64 m_lastId = 0;
};

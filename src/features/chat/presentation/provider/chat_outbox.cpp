#include "features/chat/presentation/provider/chat_outbox.h"

#include "features/chat/data/models/chat_time.h"

ChatOutbox::ChatOutbox(Clock now)
    : m_now(std::move(now)) {}

QString ChatOutbox::nextTemporaryId() {
    m_lastId = std::max(m_now().toMSecsSinceEpoch(), m_lastId + 1);
    return QString::number(m_lastId);
}

Message ChatOutbox::pending(Draft draft) const {
    Message message;
    message.id = std::move(draft.id);
    message.senderId = draft.senderId;
    message.content = std::move(draft.content);
    message.messageType = std::move(draft.kind);
    message.fileUrl = std::move(draft.fileUrl);
    message.fileMeta = std::move(draft.fileMeta);
    message.status = QStringLiteral("sending");
    message.createdAt = ChatTime::localTimestamp(m_now());
    message.isMe = true;
    message.replyTo = std::move(draft.replyTo);
    message.m_ownDraft = true;
    message.m_pickedFile = std::move(draft.pickedFile);
    return message;
}

Message ChatOutbox::notSent(const Message &draft) {
    if (!draft.isOwnDraft())
        return draft;
    return draft.copyWith(QLatin1String(Message::kNotSent));
}

qint64 ChatOutbox::senderIdOf(const std::optional<QString> &userId) {
    if (!userId)
        return 0;
    bool ok = false;
    const qint64 id = userId->trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

#include "features/chat/presentation/provider/chat_outbox.h"

#include "features/chat/data/models/chat_time.h"

#include <algorithm>

namespace {

qsizetype indexOf(const QList<Message> &messages, const QString &id) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

ChatOutbox::ChatOutbox(Clock now)
    : m_now(std::move(now)) {}

bool ChatOutbox::isOwn(const Message &message, const std::optional<QString> &userId) {
    return userId && QString::number(message.senderId) == *userId;
}

qint64 ChatOutbox::senderIdOf(const std::optional<QString> &userId) {
    if (!userId)
        return 0;
    bool ok = false;
    const qint64 id = userId->trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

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

// ---- uploads

ChatOutbox::StoredFile ChatOutbox::readUploadReply(const ApiResult &reply) {
    StoredFile stored;
    if (!reply.success) {
        stored.failure = reply.message;
        return stored;
    }
    if (!reply.data.is_object()) {
        stored.failure = QStringLiteral("a reply without data");
        return stored;
    }
    const auto url = reply.data.find("file_url");
    if (url == reply.data.end() || !url->is_string() || url->get<std::string>().empty()) {
        stored.failure = QStringLiteral("a reply without file_url");
        return stored;
    }
    if (const auto meta = reply.data.find("meta"); meta != reply.data.end() && !meta->is_null()) {
        if (!meta->is_object()) {
            stored.failure = QStringLiteral("meta is no object");
            return stored;
        }
        stored.meta = *meta;
    }
    stored.fileUrl = QString::fromStdString(url->get<std::string>());
    return stored;
}

void ChatOutbox::uploadStarted(const QString &conversationId, const Message &draft) {
    m_uploads.insert(draft.id, RunningUpload{conversationId, draft});
}

std::optional<ChatOutbox::RunningUpload> ChatOutbox::uploadEnded(const QString &temporaryId) {
    const auto it = m_uploads.find(temporaryId);
    if (it == m_uploads.end())
        return std::nullopt;
    RunningUpload upload = std::move(*it);
    m_uploads.erase(it);
    return upload;
}

void ChatOutbox::keepForLater(const QString &conversationId, const Message &draft) {
    m_unsent.keep(conversationId, notSent(draft), std::nullopt);
}

// ---- frames

void ChatOutbox::frameHanded(QList<Message> &messages, const QString &conversationId,
                             const QString &temporaryId, WebSocketService::SendOutcome outcome) {
    switch (outcome) {
    case WebSocketService::SendOutcome::sent:
        m_frames.insert(temporaryId, FrameState::taken);
        return;
    case WebSocketService::SendOutcome::waiting:
        m_frames.insert(temporaryId, FrameState::waiting);
        return;
    case WebSocketService::SendOutcome::dropped:
        break;
    }
    // There is no reconnection and no resending: the user sees the draft not sent and can copy its text.
    const qsizetype index = indexOf(messages, temporaryId);
    if (index >= 0 && messages.at(index).isOwnDraft() && messages.at(index).isPending()) {
        messages[index] = notSent(messages.at(index));
        m_unsent.keep(conversationId, messages.at(index), std::nullopt);
    }
}

bool ChatOutbox::isWaitingForHandshake(const QString &temporaryId) const {
    return m_frames.value(temporaryId, FrameState::taken) == FrameState::waiting;
}

std::shared_ptr<HandshakeWait> ChatOutbox::waitForHandshake(const QString &temporaryId) {
    if (!isWaitingForHandshake(temporaryId))
        return nullptr;
    std::shared_ptr<HandshakeWait> &wait = m_waits[temporaryId];
    if (!wait)
        wait = std::make_shared<HandshakeWait>();
    return wait;
}

void ChatOutbox::settleWait(const QString &temporaryId, bool wentOut) {
    if (const std::shared_ptr<HandshakeWait> wait = m_waits.take(temporaryId)) {
        wait->wentOut = wentOut;
        emit wait->settled(); // once; an awaiting caller resumes on the event loop, not inside this call
    }
}

void ChatOutbox::handshakeDone() {
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
        if (*it == FrameState::waiting) {
            *it = FrameState::taken;
            settleWait(it.key(), true);
        }
    }
}

void ChatOutbox::socketEnded(QList<Message> &messages, const QString &conversationId) {
    // A socket reports no failure for a frame it took and then lost: what still waits for its echo may
    // never have been stored. Frames that waited for the handshake went down with the socket.
    const HistoryMark mark = HistoryMark::of(messages);
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it) {
        const bool taken = *it == FrameState::taken;
        if (!taken)
            settleWait(it.key(), false);
        const qsizetype index = indexOf(messages, it.key());
        if (index < 0 || !messages.at(index).isOwnDraft() || !messages.at(index).isPending())
            continue; // its echo came, or it is no longer listed
        messages[index] = notSent(messages.at(index));
        m_unsent.keep(conversationId, messages.at(index),
                      taken ? std::optional<HistoryMark>(mark) : std::nullopt);
    }
    m_frames.clear();
}

// ---- settling

QList<Message> ChatOutbox::settleWithHistory(const QString &conversationId, const QList<Message> &history,
                                             const std::optional<QString> &userId) {
    QList<Message> drafts;
    for (const RunningUpload &upload : std::as_const(m_uploads)) {
        if (upload.conversationId == conversationId)
            drafts.append(upload.draft);
    }
    std::sort(drafts.begin(), drafts.end(),
              [](const Message &a, const Message &b) { return a.id.toLongLong() > b.id.toLongLong(); });
    return drafts + m_unsent.settle(conversationId, history,
                                    [&](const Message &message) { return isOwn(message, userId); });
}

std::optional<QString> ChatOutbox::settleWithEcho(const QString &conversationId, const Message &echo,
                                                  const std::optional<QString> &userId) {
    return m_unsent.settleByEcho(conversationId, echo,
                                 [&](const Message &message) { return isOwn(message, userId); });
}

void ChatOutbox::clear() {
    const QStringList waiting = m_waits.keys();
    for (const QString &id : waiting)
        settleWait(id, false);
    m_frames.clear();
    m_uploads.clear();
    m_unsent.clear();
}

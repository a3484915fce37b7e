/*
 * Builds the optimistic drafts the chat list shows before the service confirms them, and tracks
 * what becomes of each one by its temporary id. A draft comes from textDraft, or from startUpload
 * and then announcement once readUploadReply accepts the upload reply; the caller prepends it,
 * hands its frame to the socket and reports the socket's answer through frameHanded. A frame is
 * then either taken or waiting for the handshake. handshakeDone settles the waiting ones as sent,
 * while a dropped frame or socketEnded marks pending drafts not sent and keeps them in m_unsent.
 * withHistory and placeOf later fold kept drafts back into a fresh history or an incoming echo,
 * and clear drops all of it, settling any open handshake wait as not sent.
 */
#include "features/chat/presentation/provider/chat_outbox.h"

#include "features/chat/data/models/chat_time.h"
#include "features/chat/presentation/provider/message_merge.h"

#include <QCoroSignal>
#include <algorithm>

namespace {

// The user's id as a number, as a draft's sender; 0 when none is known or it is not a number.
qint64 senderIdOf(const std::optional<QString> &userId) {
    // With no known user the sender is 0, the same as for an id that does not parse.
    if (!userId)
        return 0;
    bool ok = false;
    // Blanks around the id are trimmed first, so " 42 " gives 42, while "42a" fails toLongLong and
    // gives 0.
    const qint64 id = userId->trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

QCoro::Task<bool> HandshakeWait::outcome(std::shared_ptr<HandshakeWait> wait) {
    // A null wait, which waitForHandshake returns when the frame no longer waits, reads as not
    // sent.
    if (!wait)
        co_return false;
    // wentOut is checked before awaiting because settled() fires only once: awaiting it after it
    // already fired would never resume.
    if (!wait->wentOut)
        co_await qCoro(wait.get(), &HandshakeWait::settled);
    co_return wait->wentOut.value_or(false);
}

ChatOutbox::ChatOutbox(Clock now)
    : m_now(std::move(now)) {}

bool ChatOutbox::isOwn(const Message &message) const {
    // The comparison is done as decimal text, so sender 42 matches a stored "42"; with no stored
    // user, nothing counts as own.
    return m_userId && QString::number(message.senderId) == *m_userId;
}

QString ChatOutbox::nextTemporaryId() {
    // Takes the current millisecond, or one past the last id when the clock has not moved on or
    // has gone back. Two drafts made at 1000 ms get 1000 and 1001, and a later clock reading of
    // 999 still gives 1002, so ids never repeat within this outbox.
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
    // Every draft starts as "sending", isMe and flagged as an own draft; notSent acts only on
    // messages that carry this flag.
    message.status = QStringLiteral("sending");
    // createdAt comes from the injected clock at this call, not from the id, so an announcement is
    // timed when it is made rather than when its upload started.
    message.createdAt = ChatTime::localTimestamp(m_now());
    message.isMe = true;
    message.replyTo = std::move(draft.replyTo);
    message.m_ownDraft = true;
    message.m_pickedFile = std::move(draft.pickedFile);
    return message;
}

Message ChatOutbox::textDraft(const QString &text, std::shared_ptr<const Message> replyTo) {
    Draft draft;
    draft.id = nextTemporaryId();
    draft.senderId = senderIdOf(m_userId);
    // Only the content is set: kind keeps Draft's default "text", and there is no file.
    draft.content = text;
    draft.replyTo = std::move(replyTo);
    return pending(std::move(draft));
}

Message ChatOutbox::notSent(const Message &draft) {
    // Messages not built by pending() come back untouched, so this can be applied to any entry of
    // a list.
    if (!draft.isOwnDraft())
        return draft;
    return draft.copyWith(QLatin1String(Message::kNotSent));
}

// ---- uploads

ChatOutbox::StoredFile ChatOutbox::readUploadReply(const ApiResult &reply) {
    StoredFile stored;
    // Checks run in order and the first one that fails decides; a failed reply passes on its own
    // message as the failure.
    if (!reply.success) {
        stored.failure = reply.message;
        return stored;
    }
    if (!reply.data.is_object()) {
        stored.failure = QStringLiteral("a reply without data");
        return stored;
    }
    const auto url = reply.data.find("file_url");
    // file_url must be a non-empty string: a missing key, a number or an empty string all refuse
    // the reply.
    if (url == reply.data.end() || !url->is_string() || url->get<std::string>().empty()) {
        stored.failure = QStringLiteral("a reply without file_url");
        return stored;
    }
    // meta is optional: absent or null leaves meta empty, but any other value that is not an
    // object refuses the whole reply.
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

ChatOutbox::StartedUpload ChatOutbox::startUpload(const PickedFile &file, const QString &kind,
                                                  const std::optional<QString> &conversationId,
                                                  std::shared_ptr<const Message> replyTo) {
    // The id is drawn even without a conversation, so progress reports still have a key; without
    // one, nothing is shown or tracked.
    StartedUpload started{nextTemporaryId(), std::nullopt};
    if (!conversationId)
        return started;
    Draft draft;
    draft.id = started.temporaryId;
    draft.senderId = senderIdOf(m_userId);
    draft.kind = kind;
    // The picked path serves both as the shown address, until the stored one replaces it, and as
    // the local file that announcement carries over.
    draft.fileUrl = file.path;
    draft.pickedFile = file.path;
    draft.replyTo = std::move(replyTo);
    started.draft = pending(std::move(draft));
    // Recorded so that withHistory can put a still running upload back in front when its
    // conversation's history is reloaded.
    m_uploads.insert(started.temporaryId, RunningUpload{*conversationId, *started.draft});
    return started;
}

bool ChatOutbox::uploadProgressed(const QString &temporaryId, qint64 sent, qint64 total) {
    // A total of 0 or less gives no fraction and avoids dividing by zero; 512 bytes sent of 2048
    // stores 0.25.
    if (total <= 0)
        return false;
    m_progress.insert(temporaryId, double(sent) / double(total));
    return true;
}

std::optional<double> ChatOutbox::uploadProgress(const QString &temporaryId) const {
    const auto it = m_progress.constFind(temporaryId);
    if (it == m_progress.constEnd())
        return std::nullopt;
    return *it;
}

void ChatOutbox::uploadEnded(const QString &temporaryId) {
    // Both entries go whether the upload succeeded or failed.
    m_uploads.remove(temporaryId);
    m_progress.remove(temporaryId);
}

Message ChatOutbox::announcement(const Message &started, const StoredFile &stored,
                                 std::shared_ptr<const Message> replyTo) const {
    Draft draft;
    // The started draft's id and local file are kept so the announcement replaces that draft in
    // place, but it takes the stored address, the metadata and a fresh time.
    draft.id = started.id;
    draft.senderId = senderIdOf(m_userId);
    draft.kind = started.messageType;
    draft.fileUrl = stored.fileUrl;
    draft.fileMeta = stored.meta;
    draft.pickedFile = started.m_pickedFile;
    draft.replyTo = std::move(replyTo);
    return pending(std::move(draft));
}

void ChatOutbox::keepForLater(const QString &conversationId, const Message &started,
                              const StoredFile &stored) {
    // Kept with no history mark, unlike frames a socket took, and answering the draft's own
    // replyTo rather than the composer's current one.
    m_unsent.keep(conversationId, notSent(announcement(started, stored, started.replyTo)), std::nullopt);
}

// ---- frames

void ChatOutbox::frameHanded(QList<Message> &messages, const QString &conversationId,
                             const QString &temporaryId, WebSocketService::SendOutcome outcome) {
    // A frame that was sent or is waiting is only recorded here; its draft stays pending until an
    // echo, the handshake or the socket's end.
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
    const qsizetype index = MessageMerge::indexOf(messages, temporaryId);
    // Only a listed draft that is still pending is marked; an entry that an echo already replaced,
    // or one no longer listed, is left alone.
    if (index >= 0 && messages.at(index).isOwnDraft() && messages.at(index).isPending()) {
        messages[index] = notSent(messages.at(index));
        m_unsent.keep(conversationId, messages.at(index), std::nullopt);
    }
}

bool ChatOutbox::isWaitingForHandshake(const QString &temporaryId) const {
    // An id that was never handed defaults to taken, so it reads as not waiting.
    return m_frames.value(temporaryId, FrameState::taken) == FrameState::waiting;
}

std::shared_ptr<HandshakeWait> ChatOutbox::waitForHandshake(const QString &temporaryId) {
    if (!isWaitingForHandshake(temporaryId))
        return nullptr;
    // operator[] inserts an empty slot when the id is absent; every caller asking for the same id
    // then shares one HandshakeWait.
    std::shared_ptr<HandshakeWait> &wait = m_waits[temporaryId];
    if (!wait)
        wait = std::make_shared<HandshakeWait>();
    return wait;
}

void ChatOutbox::settleWait(const QString &temporaryId, bool wentOut) {
    // take removes the wait before signalling, so each wait settles at most once and a later
    // settle for the same id does nothing.
    if (const std::shared_ptr<HandshakeWait> wait = m_waits.take(temporaryId)) {
        wait->wentOut = wentOut;
        emit wait->settled(); // once; an awaiting caller resumes on the event loop, not inside this call
    }
}

void ChatOutbox::handshakeDone() {
    // Every waiting frame becomes taken and its wait resolves true; taken frames stay tracked
    // until their echo comes or the socket ends.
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
        // A waiting frame's wait resolves false here, whether or not its draft is still listed.
        if (!taken)
            settleWait(it.key(), false);
        const qsizetype index = MessageMerge::indexOf(messages, it.key());
        if (index < 0 || !messages.at(index).isOwnDraft() || !messages.at(index).isPending())
            continue; // its echo came, or it is no longer listed
        messages[index] = notSent(messages.at(index));
        // Only a frame the socket took gets the mark; a waiting one never reached the service, so
        // it is kept without a mark.
        m_unsent.keep(conversationId, messages.at(index),
                      taken ? std::optional<HistoryMark>(mark) : std::nullopt);
    }
    // All frame states go, taken or waiting, so a new socket starts with none.
    m_frames.clear();
}

// ---- settling

QList<Message> ChatOutbox::withHistory(const QString &conversationId, const QList<Message> &history) {
    QList<Message> drafts;
    for (const RunningUpload &upload : std::as_const(m_uploads)) {
        if (upload.conversationId == conversationId)
            drafts.append(upload.draft);
    }
    // Running uploads come newest id first: ids 1002 and 1000 are listed as 1002, then 1000.
    std::sort(drafts.begin(), drafts.end(),
              [](const Message &a, const Message &b) { return a.id.toLongLong() > b.id.toLongLong(); });
    // Kept drafts returned by settle (judged own through isOwn) follow the running uploads, then
    // the history; because the list is newest first, drafts read as the latest.
    return drafts + m_unsent.settle(conversationId, history, [this](const Message &m) { return isOwn(m); }) +
           history;
}

MessageMerge::Place ChatOutbox::placeOf(const QList<Message> &messages, const QString &conversationId,
                                        const Message &incoming) {
    // A match by id or by optimistic twin wins before any kept draft is looked at.
    const MessageMerge::Place place = MessageMerge::placeOf(messages, incoming, m_userId.has_value());
    if (place.index >= 0)
        return place;
    const std::optional<QString> draftId =
        m_unsent.settleByEcho(conversationId, incoming, [this](const Message &m) { return isOwn(m); });
    if (!draftId)
        return place;
    const qsizetype index = MessageMerge::indexOf(messages, *draftId);
    // The kept draft this echo settled is replaced as a twin if it is still listed; otherwise a
    // default Place is returned and the echo goes in front.
    return index >= 0 ? MessageMerge::Place{index, MessageMerge::Outcome::replacedTwin}
                      : MessageMerge::Place{};
}

void ChatOutbox::clear() {
    // Keys are copied first because settleWait removes entries from m_waits during the loop.
    const QStringList waiting = m_waits.keys();
    for (const QString &id : waiting)
        settleWait(id, false);
    m_frames.clear();
    m_uploads.clear();
    m_progress.clear();
    m_unsent.clear();
    // The user goes too, so isOwn is false for every message until setUser runs again.
    m_userId.reset();
}

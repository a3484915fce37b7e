#pragma once

#include "core/services/net/api_result.h"
#include "core/services/websocket_service.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/provider/unsent_drafts.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What became of a draft's frame that waited for the socket's handshake: `wentOut` once known, told once
// by settled(). A caller awaits settled() while it holds the wait.
class HandshakeWait : public QObject {
    Q_OBJECT
public:
    std::optional<bool> wentOut;
signals:
    void settled();
};

// The chat's sending helper: what the user sent and what became of it. It makes the messages the
// console shows before the service has confirmed them (a temporary id: milliseconds since the epoch, in
// decimal, strictly increasing even for two messages of one millisecond; the local time; the status
// "sending"), follows running uploads and the frames handed to the socket, and keeps the drafts marked
// not sent until the service's copy settles them. It holds the one rule of what counts as an own message.
//
// It works on the open conversation's list (newest first) that the caller hands in, and sends nothing
// itself: the caller hands each frame to the socket and tells what the socket did with it.
class ChatOutbox {
public:
    using Clock = std::function<QDateTime()>;
    explicit ChatOutbox(Clock now);

    // ---- own messages and drafts

    // The user's own message: its sender is the stored user id. With no stored user id nothing is.
    static bool isOwn(const Message &message, const std::optional<QString> &userId);
    // The stored user id as a number; 0 when none is stored or it is not a number.
    static qint64 senderIdOf(const std::optional<QString> &userId);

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

    // ---- uploads

    // What an upload reply says was stored; `failure` names why it cannot be announced.
    struct StoredFile {
        QString fileUrl;
        std::optional<Json> meta; // an object, or none
        std::optional<QString> failure;
    };
    static StoredFile readUploadReply(const ApiResult &reply);

    struct RunningUpload {
        QString conversationId;
        Message draft; // as it was shown when the upload started
    };
    void uploadStarted(const QString &conversationId, const Message &draft);
    // The upload has ended: what was noted when it started, if it had a conversation.
    std::optional<RunningUpload> uploadEnded(const QString &temporaryId);
    // A stored upload whose conversation is no longer open: kept there, not sent (no socket took it).
    void keepForLater(const QString &conversationId, const Message &draft);

    // ---- frames

    // What the socket of the open conversation did with a draft's frame. A frame it dropped marks the
    // draft not sent at once; one it took, or holds for its handshake, waits for the echo.
    void frameHanded(QList<Message> &messages, const QString &conversationId, const QString &temporaryId,
                     WebSocketService::SendOutcome outcome);
    // Whether a draft's frame still waits for the socket's handshake.
    bool isWaitingForHandshake(const QString &temporaryId) const;
    // The wait of a draft whose frame waits for the handshake (isWaitingForHandshake); null otherwise.
    std::shared_ptr<HandshakeWait> waitForHandshake(const QString &temporaryId);
    // The handshake is done and the frames that waited went out.
    void handshakeDone();
    // Whether frames of the open conversation's socket still wait for their echo or the handshake.
    bool hasFramesInFlight() const { return !m_frames.isEmpty(); }
    // The open conversation's socket has ended, or the user left it: each draft still waiting for its
    // echo is marked not sent in `messages` and kept, one the socket took with the mark of the list as it
    // stands; the frames that waited for the handshake are lost.
    void socketEnded(QList<Message> &messages, const QString &conversationId);

    // ---- settling

    // The conversation's own messages to show with its fresh history, newest first: its uploads still
    // running, then the kept drafts that the history does not hold (those it holds are forgotten).
    QList<Message> settleWithHistory(const QString &conversationId, const QList<Message> &history,
                                     const std::optional<QString> &userId);
    // A message of the conversation's socket that matched nothing in the list: the temporary id of the
    // kept draft it is the service's copy of (forgotten here), or none.
    std::optional<QString> settleWithEcho(const QString &conversationId, const Message &echo,
                                          const std::optional<QString> &userId);

    // Forgets everything of the session: running uploads, frames (those waiting for a handshake are
    // lost), kept drafts.
    void clear();

private:
    enum class FrameState { waiting, taken };
    void settleWait(const QString &temporaryId, bool wentOut);

    Clock m_now;
    qint64 m_lastId = 0;
    QHash<QString, RunningUpload> m_uploads;                // by temporary id; uploads with a conversation
    QHash<QString, FrameState> m_frames;                    // by temporary id; the open conversation's socket
    QHash<QString, std::shared_ptr<HandshakeWait>> m_waits; // by temporary id
    UnsentDrafts m_unsent;
};

#pragma once

#include "core/services/net/api_result.h"
#include "core/services/picked_file.h"
#include "core/services/websocket_service.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/provider/message_merge.h"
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
#include <qcoro/qcorotask.h>

// What became of a draft's frame that waited for the socket's handshake: `wentOut` once known, told once
// by settled(). A caller awaits outcome() while it holds the wait.
class HandshakeWait : public QObject {
    Q_OBJECT
public:
    std::optional<bool> wentOut;
    // Whether the frame went out, once that is known.
    static QCoro::Task<bool> outcome(std::shared_ptr<HandshakeWait> wait);
signals:
    void settled();
};

// The chat's sending helper: what the user sent and what became of it. It knows the session's user and
// makes the messages the console shows before the service has confirmed them (a temporary id:
// milliseconds since the epoch, in decimal, strictly increasing even for two messages of one millisecond;
// the local time; the status "sending"), follows running uploads and their progress and the frames
// handed to the socket, and keeps the drafts marked not sent until the service's copy settles them. It
// holds the one rule of what counts as an own message.
//
// It works on the open conversation's list (newest first) that the caller hands in, and sends nothing
// itself: the caller hands each frame to the socket and tells what the socket did with it.
class ChatOutbox {
public:
    using Clock = std::function<QDateTime()>;
    explicit ChatOutbox(Clock now);

    // ---- the session's user

    // The signed-in user's id as stored, or none; set whenever it is read, cleared with the session.
    void setUser(std::optional<QString> userId) { m_userId = std::move(userId); }
    const std::optional<QString> &user() const { return m_userId; }
    // The user's own message: its sender is the user. With no user known nothing is.
    bool isOwn(const Message &message) const;

    // ---- drafts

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
    // The user's text answering `replyTo` (or nothing), under a fresh temporary id.
    Message textDraft(const QString &text, std::shared_ptr<const Message> replyTo);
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

    // An upload starting now: its temporary id and, when it has a conversation, its draft shown from the
    // picked file (noted as running there until uploadEnded).
    struct StartedUpload {
        QString temporaryId;
        std::optional<Message> draft;
    };
    StartedUpload startUpload(const PickedFile &file, const QString &kind,
                              const std::optional<QString> &conversationId,
                              std::shared_ptr<const Message> replyTo);
    // One progress report (bytes sent of total); false when it says nothing (a total of 0 or less).
    bool uploadProgressed(const QString &temporaryId, qint64 sent, qint64 total);
    // The fraction sent (0 to 1) of a running upload, or none.
    std::optional<double> uploadProgress(const QString &temporaryId) const;
    const QHash<QString, double> &uploadProgressAll() const { return m_progress; }
    // The upload has ended: it is no longer running, and its progress goes.
    void uploadEnded(const QString &temporaryId);
    // The message announcing a stored upload: the started draft with the stored address and metadata
    // (matched against the echo; never read for a file of this machine), timed now, answering `replyTo`.
    Message announcement(const Message &started, const StoredFile &stored,
                         std::shared_ptr<const Message> replyTo) const;
    // A stored upload whose conversation is no longer open: its announcement is kept there, not sent (no
    // socket took it), answering what the draft answered when the upload started.
    void keepForLater(const QString &conversationId, const Message &started, const StoredFile &stored);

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

    // The list to show with a conversation's fresh history (newest first): its uploads still running and
    // the kept drafts the history does not hold (those it holds are forgotten) in front, as the newest,
    // so they read after the history; then the history.
    QList<Message> withHistory(const QString &conversationId, const QList<Message> &history);
    // Where a message of the conversation's socket belongs in its list: the message with the same id, else
    // the newest optimistic twin, else a kept draft it is the service's copy of (a late echo: the service
    // stored it after all; forgotten here), else nowhere (index -1: it goes in front).
    MessageMerge::Place placeOf(const QList<Message> &messages, const QString &conversationId,
                                const Message &incoming);

    // Forgets everything of the session: its user, running uploads and their progress, frames (those
    // waiting for a handshake are lost), kept drafts.
    void clear();

private:
    enum class FrameState { waiting, taken };
    void settleWait(const QString &temporaryId, bool wentOut);

    struct RunningUpload {
        QString conversationId;
        Message draft; // as it was shown when the upload started
    };

    Clock m_now;
    std::optional<QString> m_userId;
    qint64 m_lastId = 0;
    QHash<QString, RunningUpload> m_uploads;                // by temporary id; uploads with a conversation
    QHash<QString, double> m_progress;                      // by temporary id: the fraction sent
    QHash<QString, FrameState> m_frames;                    // by temporary id; the open conversation's socket
    QHash<QString, std::shared_ptr<HandshakeWait>> m_waits; // by temporary id
    UnsentDrafts m_unsent;
};

#pragma once

#include "core/providers/change_notifier.h"
#include "core/services/interfaces.h"
#include "core/services/picked_file.h"
#include "core/services/websocket_service.h"
#include "features/chat/data/chat_service.h"
#include "features/chat/data/models/conversation.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/provider/chat_outbox.h"
#include "features/chat/presentation/provider/chat_timings.h"
#include "features/chat/presentation/provider/translation_cache.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AuthProvider;
class TypingMarks;

// What a ChatProvider works with; every empty entry takes the run's own.
struct ChatProviderDeps {
    ApiService *api = nullptr;                      // the run's ApiService when null
    WebSocketService *socket = nullptr;             // the run's WebSocketService when null
    std::shared_ptr<IMachineTranslator> translator; // a LibreTranslate client when null
    AuthProvider *auth = nullptr;                   // when given, its sign-out clears the state
    ChatTimings timings;
    ChatOutbox::Clock now; // the current time; the system clock when empty
};

// The chat's shared state: the seller's conversations, the open conversation's messages (newest first)
// and its live socket, the peers' typing marks, the message being answered, running uploads and the
// translation cache. Pages read it and refresh on changed(); they change it only through the operations.
//
// Reading
//   conversations()            the list, in the service's order; one with a new message moves to the front
//   messages()                 the open conversation's messages, index 0 the newest
//   isLoading()                a conversation list or a history is loading
//   isLoadingConversations(), isLoadingHistory()
//   currentConversationId()    the open conversation, or none
//   replyTo()                  the message the next one answers, or null
//   uploadProgress(id)         fraction sent (0 to 1) of a pending upload, by its temporary id, or none
//   isOtherUserTyping()        the peer of the open conversation is typing
//   userId()                   the signed-in user's id as stored, or none
//   lastError()                the text of the last failure told to the page (also sent as errorOccurred)
// Operations
//   loadConversations()        reloads the list
//   loadHistory(id)            opens a conversation: its history, its socket, read receipts for it; its
//                              uploads still running and the drafts of this run that were not sent there
//                              are shown after the history (in front of the list, as the newest), but for
//                              those the service stored after all (an own copy of the same text, for
//                              media the same address, that the list did not hold when the draft was
//                              kept and that was stored after all it held); a later echo of one takes
//                              its place too
//   closeConversation()        closes the open conversation and its socket
//   sendMessage(text)          a trimmed, non-empty text to the open conversation, shown at once; when
//                              there is no open socket to take it, the message is marked not sent
//   uploadFile(file, kind, id) a photo or video ("image", "video"); the reply's data once its message
//                              went out (a frame waiting for the socket's handshake: once that is done), or
//                              none on failure and when its message could not be sent: no socket took its
//                              frame, or its conversation is no longer open (the message is kept there);
//                              an own message waiting for its echo when its socket ends or the user
//                              leaves the conversation is marked not sent too: the service may never
//                              have stored it
//   sendTypingStatus(flag)     the user's typing signal; true stops by itself after ChatTimings::typingStop
//   setReplyTo(message), clearReply()
//   translateText(text, code)  the translation, or the text itself with ok false when it failed
//   markAllUnreadAsRead(), markMessagesAsRead(ids)
//   handleFrame(frame, id)     one decoded inbound frame of the socket of conversation `id`
//   reset()                    forgets everything of the session; runs whenever the session ends
// Signals
//   changed()                  after every change but an upload's progress report
//   uploadProgressed(id)       the fraction of a running upload moved on (uploadProgress(id))
//   errorOccurred(text)        a history load or an upload failed; the page shows `text` as a notice
class ChatProvider : public ChangeNotifier {
    Q_OBJECT
public:
    using Deps = ChatProviderDeps;

    explicit ChatProvider(Deps deps = {}, QObject *parent = nullptr);
    ~ChatProvider() override;

    const QList<Conversation> &conversations() const { return m_conversations; }
    const QList<Message> &messages() const { return m_messages; }
    bool isLoading() const { return m_conversationsLoading > 0 || m_historyLoading; }
    bool isLoadingConversations() const { return m_conversationsLoading > 0; }
    bool isLoadingHistory() const { return m_historyLoading; }
    const std::optional<QString> &currentConversationId() const { return m_currentConversationId; }
    const Message *replyTo() const { return m_replyTo.get(); }
    std::optional<double> uploadProgress(const QString &temporaryId) const {
        return m_outbox.uploadProgress(temporaryId);
    }
    const QHash<QString, double> &uploadProgressAll() const { return m_outbox.uploadProgressAll(); }
    bool isOtherUserTyping() const;
    const std::optional<QString> &userId() const { return m_outbox.user(); }
    const QString &lastError() const { return m_lastError; }
    const ChatTimings &timings() const { return m_timings; }

    QCoro::Task<> loadConversations();
    QCoro::Task<> loadHistory(QString conversationId);
    void closeConversation();

    void sendMessage(const QString &text);
    QCoro::Task<std::optional<Json>> uploadFile(PickedFile file, QString kind,
                                                std::optional<QString> conversationId);
    // One progress report of a running upload (its temporary id; bytes sent of total); a total of 0 or
    // less says nothing. The upload's own progress callback; benchmarks drive it too.
    void reportUploadProgress(const QString &temporaryId, qint64 sent, qint64 total);
    void sendTypingStatus(bool isTyping);
    void setReplyTo(const Message &message);
    void clearReply();
    QCoro::Task<MachineTranslation> translateText(QString text, QString code);

    void markAllUnreadAsRead();
    void markMessagesAsRead(const QStringList &ids);

    void handleFrame(const Json &frame, const QString &conversationId);
    void reset();

    // The translations kept so far (tests).
    qsizetype translationCacheSize() const { return m_translationCache.size(); }

signals:
    void errorOccurred(const QString &text);
    // An upload's progress report: its fraction moved on. Reports come as fast as the network sends;
    // this signal instead of changed() lets a page repaint that upload's bubble alone.
    void uploadProgressed(const QString &temporaryId);

private:
    QCoro::Task<> _loadUserId();
    QCoro::Task<> _connectToWebSocket(QString conversationId);
    void _handleNewMessage(Message message, const QString &conversationId);
    void _handleRead(const QStringList &messageIds);
    void _handleStatus(const QString &messageId, const QString &status);
    void _updateConversationLastMessage(const QString &conversationId, const QString &preview);
    void _updateConversationUnreadCount(const std::optional<QString> &conversationId);
    // Hands a draft's frame to the socket; the sending helper notes what became of it.
    WebSocketService::SendOutcome _sendFrame(const Json &frame, const QString &temporaryId);
    // The open conversation's socket has ended or was closed: its drafts still waiting for their echo or
    // for the handshake are not sent.
    void socketGone();
    // Closes the socket of the open conversation (socketGone).
    void leaveConversation();
    // Drops the draft of an upload that failed and tells the page.
    std::optional<Json> uploadFailed(const QString &temporaryId, const QString &why);
    // Announces a stored file in its conversation (its draft as the upload started); true when its frame
    // went out (it may wait for the socket's handshake first). A conversation no longer open keeps the
    // message there, not sent.
    QCoro::Task<bool> announceUpload(Message started, ChatOutbox::StoredFile stored, QString conversationId);
    std::optional<QString> takeReplyId();
    void fail(const QString &what);

    ChatService m_chatService;
    WebSocketService &m_socket;
    std::shared_ptr<IMachineTranslator> m_translator;
    ChatTimings m_timings;
    ChatOutbox m_outbox;
    TranslationCache m_translationCache;
    TypingMarks *m_typing;
    QTimer m_typingTimer;

    QList<Conversation> m_conversations;
    QList<Message> m_messages;
    std::shared_ptr<const Message> m_replyTo;
    std::optional<QString> m_currentConversationId;
    int m_conversationsLoading = 0;
    bool m_historyLoading = false;
    QString m_lastError;
    quint64 m_historyGeneration = 0; // raised by every open, close and reset: the later load wins
    quint64 m_sessionGeneration = 0; // raised by reset: results of before are dropped
};

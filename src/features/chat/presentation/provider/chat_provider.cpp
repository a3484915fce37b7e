/*
 * Holds the chat screen's state: the conversation list, the open conversation's messages, typing
 * marks, the reply being composed, uploads and cached translations, and notifies listeners after
 * each change. Opening a conversation leaves the previous socket, reads the user id, merges the
 * fresh history with what ChatOutbox still holds and then connects the socket. Inbound frames then
 * flow from WebSocketService through handleFrame into the list, while each send prepends an outbox
 * draft and hands the socket's outcome back to the outbox. Two counters guard the coroutines:
 * m_sessionGeneration changes at reset, and m_historyGeneration on every opening, closing or
 * reset, so a coroutine that resumes after such a change drops its result; a QPointer covers the
 * provider being destroyed meanwhile.
 */
#include "features/chat/presentation/provider/chat_provider.h"

#include "core/services/libre_translate_client.h"
#include "core/services/prefs_service.h"
#include "core/services/websocket.h"
#include "core/services/websocket_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/chat/presentation/provider/inbound_frame.h"
#include "features/chat/presentation/provider/message_merge.h"
#include "features/chat/presentation/provider/typing_marks.h"
#include "i18n/translations.h"

#include <QDebug>
#include <utility>

namespace {

QString previewOf(const Message &message) {
    // Non-empty content is the preview; otherwise a fixed placeholder is used, one for text
    // messages and another for any other kind.
    if (message.content && !message.content->isEmpty())
        return *message.content;
    return message.messageType == QLatin1String("text") ? QStringLiteral("Xabar") : QStringLiteral("[Fayl]");
}

} // namespace

// Each dependency that Deps leaves unset falls back to a shared instance or a fresh default; the
// clock falls back to AppClock.
ChatProvider::ChatProvider(Deps deps, QObject *parent)
    : ChangeNotifier(parent)
    , m_chatService(deps.api ? *deps.api : ApiService::instance())
    , m_socket(deps.socket ? *deps.socket : WebSocketService::instance())
    , m_translator(deps.translator ? deps.translator : std::make_shared<LibreTranslateClient>())
    , m_timings(deps.timings)
    , m_outbox(deps.now ? deps.now : ChatOutbox::Clock([] { return AppClock::now(); }))
    , m_typing(new TypingMarks(
          deps.timings.peerTypingExpiry, [this] { notifyListeners(); }, this)) {
    // The timer fires once, typingStop after sendTypingStatus(true), to send "not typing"; each
    // new call to sendTypingStatus restarts it.
    m_typingTimer.setSingleShot(true);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { m_socket.sendTyping(false); });
    connect(&m_socket, &WebSocketService::frameReceived, this,
            [this](const Json &frame, const QString &conversationId) { handleFrame(frame, conversationId); });
    connect(&m_socket, &WebSocketService::opened, this, [this](const QString &conversationId) {
        // Only an opening of the current conversation's socket releases frames held for the
        // handshake; openings for any other conversation are ignored.
        if (m_currentConversationId == conversationId)
            m_outbox.handshakeDone();
    });
    // A socket reports no failure for a frame it took and then lost: what still waits for its echo when
    // the socket ends is marked not sent (the fresh history of a reopening tells what the service kept).
    connect(&m_socket, &WebSocketService::connectionEnded, this, [this](const QString &conversationId) {
        if (m_currentConversationId == conversationId)
            socketGone();
    });
    // Whenever the session ends, all of it goes, whatever is held: kept drafts and running uploads of one
    // account are never shown to the next one.
    if (AuthProvider *auth = deps.auth) {
        // The QPointer keeps the check from touching an auth provider that has already been
        // destroyed; reset runs on every change seen while signed out, not only the first.
        QPointer<AuthProvider> watched(auth);
        connect(auth, &ChangeNotifier::changed, this, [this, watched] {
            if (watched && !watched->isAuthenticated())
                reset();
        });
    }
    // Runs in the background; the generation check in _loadUserId drops the result if the session
    // resets first.
    startDetached(_loadUserId(), QStringLiteral("Reading the user id"));
}

ChatProvider::~ChatProvider() {
    m_socket.disconnect();
}

QCoro::Task<> ChatProvider::_loadUserId() {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    const std::optional<QString> id = co_await PrefsService::getUserId();
    // A result that arrives after destruction or a reset is dropped, so an id from an earlier
    // session is never stored.
    if (!self || session != m_sessionGeneration)
        co_return;
    m_outbox.setUser(id);
    notifyListeners();
}

bool ChatProvider::isOtherUserTyping() const {
    return m_currentConversationId && m_typing->isTyping(*m_currentConversationId);
}

void ChatProvider::fail(const QString &what) {
    qDebug().noquote() << "💬" << what;
    // The detail goes only to the debug log; listeners get the generic translated error text.
    m_lastError = t().core.error;
    emit errorOccurred(m_lastError);
}

// ---- conversations and history ----

QCoro::Task<> ChatProvider::loadConversations() {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    // A counter rather than a flag, so overlapping loads keep the list marked as loading until the
    // last of them ends.
    ++m_conversationsLoading;
    notifyListeners();
    std::optional<QList<Conversation>> loaded;
    try {
        ChatList<Conversation> list = co_await m_chatService.getMyConversations();
        if (list.failure)
            qDebug().noquote() << "💬 Conversations not loaded:" << *list.failure;
        // Items are taken even when a failure was reported: the failure is only logged, and the
        // list is replaced with whatever came back.
        loaded = std::move(list.items);
    } catch (const std::exception &e) {
        qDebug().noquote() << "💬 Conversation list unreadable:" << e.what();
    }
    if (!self)
        co_return;
    if (session != m_sessionGeneration)
        co_return; // signed out meanwhile: the count started again at the session's end
    --m_conversationsLoading;
    // After an exception the previous list stays; only the count drops.
    if (loaded)
        m_conversations = std::move(*loaded);
    notifyListeners();
}

QCoro::Task<> ChatProvider::loadHistory(QString conversationId) {
    QPointer<ChatProvider> self(this);
    // Each opening takes a new generation; a later opening, a close or a reset makes this one
    // superseded.
    const quint64 generation = ++m_historyGeneration;
    if (m_currentConversationId != conversationId)
        m_replyTo.reset(); // a quote must not go to another customer
    // Leaving happens while m_currentConversationId still names the old conversation, so its
    // drafts still in flight are kept under that conversation.
    leaveConversation();
    m_historyLoading = true;
    m_messages = {};
    m_currentConversationId = conversationId;
    notifyListeners();

    const auto superseded = [&] { return !self || generation != m_historyGeneration; };
    try {
        const std::optional<QString> userId = co_await PrefsService::getUserId();
        if (superseded())
            co_return;
        // The user is stored before the merge, because withHistory and later echoes decide which
        // messages are own through it.
        m_outbox.setUser(userId);
        ChatList<Message> history = co_await m_chatService.getHistory(conversationId);
        if (superseded())
            co_return;
        if (history.failure) {
            // Even when the history fails, the conversation's running uploads and kept drafts are
            // shown.
            m_messages = m_outbox.withHistory(conversationId, {});
            fail(QStringLiteral("History not loaded: ") + *history.failure);
        } else {
            // What this console could not send stays in view, after the fresh history.
            m_messages = m_outbox.withHistory(conversationId, history.items);
            notifyListeners();
            // The socket connects only once the list holds the history, and read receipts go out
            // only after it has connected.
            co_await _connectToWebSocket(conversationId);
            if (superseded())
                co_return;
            markAllUnreadAsRead();
        }
    } catch (const std::exception &e) {
        if (superseded())
            co_return;
        // If the exception came after the merge, the merged list stays; otherwise only the
        // outbox's drafts are shown.
        if (m_messages.isEmpty())
            m_messages = m_outbox.withHistory(conversationId, {});
        fail(QStringLiteral("History unreadable: ") + QString::fromUtf8(e.what()));
    }
    m_historyLoading = false;
    notifyListeners();
}

void ChatProvider::closeConversation() {
    // Bumping the generation makes any loadHistory still running drop its result.
    ++m_historyGeneration;
    leaveConversation();
    m_currentConversationId.reset();
    m_messages = {};
    m_replyTo.reset();
    m_historyLoading = false;
    notifyListeners();
}

void ChatProvider::leaveConversation() {
    m_socket.disconnect();
    socketGone();
}

void ChatProvider::socketGone() {
    // With nothing in flight there is no change to the list and no notification.
    if (!m_outbox.hasFramesInFlight())
        return;
    // With no open conversation, the drafts are kept under an empty id.
    m_outbox.socketEnded(m_messages, m_currentConversationId.value_or(QString()));
    notifyListeners();
}

QCoro::Task<> ChatProvider::_connectToWebSocket(QString conversationId) {
    co_await m_socket.connect(conversationId);
}

void ChatProvider::reset() {
    // Both generations move, so every coroutine of the old session or of its open conversation
    // drops whatever it gets.
    ++m_sessionGeneration;
    ++m_historyGeneration;
    m_socket.disconnect();
    // Clearing the outbox settles handshake waits as not sent, so an upload awaiting one resumes
    // with false.
    m_outbox.clear();
    m_typingTimer.stop();
    m_typing->clear();
    m_conversations.clear();
    m_messages = {};
    m_replyTo.reset();
    m_currentConversationId.reset();
    // Loads still running return on the generation check without decrementing, so the count
    // restarts at 0 here.
    m_conversationsLoading = 0;
    m_historyLoading = false;
    m_lastError.clear();
    m_translationCache.clear();
    notifyListeners();
}

// ---- inbound frames ----

void ChatProvider::handleFrame(const Json &frame, const QString &conversationId) {
    if (m_currentConversationId != conversationId)
        return; // only the open conversation's socket reaches its list
    try {
        // A frame that cannot be read throws, and is logged and dropped without touching the list.
        InboundFrame in = InboundFrame::read(frame);
        switch (in.kind) {
        case InboundFrame::Kind::newMessage:
            _handleNewMessage(std::move(*in.message), conversationId);
            break;
        case InboundFrame::Kind::typing:
            m_typing->typing(conversationId, in.sender, in.isTyping);
            break;
        case InboundFrame::Kind::read:
            _handleRead(in.messageIds);
            break;
        case InboundFrame::Kind::status:
            _handleStatus(in.messageId, in.status);
            break;
        case InboundFrame::Kind::other:
            break;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "💬 Frame dropped:" << QString::fromStdString(frame.value("type", std::string()))
                           << e.what();
    }
}

void ChatProvider::_handleNewMessage(Message message, const QString &conversationId) {
    // isMe is recomputed here from the sender and the session's user.
    const bool own = m_outbox.isOwn(message);
    message.isMe = own;
    // A message from a sender ends that sender's typing mark.
    m_typing->endFor(conversationId, message.senderId);
    // The preview and the id are taken before the message is moved into the list.
    const QString preview = previewOf(message);
    const QString id = message.id;
    const MessageMerge::Place place = m_outbox.placeOf(m_messages, conversationId, message);
    // A found place is replaced in position (same id, twin or kept draft); otherwise the message
    // goes in front as the newest.
    if (place.index >= 0)
        m_messages[place.index] = std::move(message);
    else
        m_messages.prepend(std::move(message));
    notifyListeners();
    // Only a newly inserted message from someone else is acknowledged; replaced drafts and own
    // echoes are not.
    if (place.outcome == MessageMerge::Outcome::inserted && !own && m_currentConversationId == conversationId)
        markMessagesAsRead({id});
    // The conversation moves to the top of the list with this preview.
    _updateConversationLastMessage(conversationId, preview);
}

void ChatProvider::_handleRead(const QStringList &ids) {
    for (const QString &id : ids) {
        const qsizetype index = MessageMerge::indexOf(m_messages, id);
        // Ids not in the list are skipped, yet listeners are notified even when none matched.
        if (index >= 0)
            m_messages[index] = m_messages.at(index).copyWith(QStringLiteral("read"));
    }
    notifyListeners();
}

void ChatProvider::_handleStatus(const QString &messageId, const QString &status) {
    const qsizetype index = MessageMerge::indexOf(m_messages, messageId);
    // An unknown id changes nothing and notifies no one.
    if (index < 0)
        return;
    m_messages[index] = m_messages.at(index).copyWith(status);
    notifyListeners();
}

void ChatProvider::_updateConversationLastMessage(const QString &conversationId, const QString &preview) {
    // Only the first conversation with this id is moved to the front and stamped with a fixed time
    // label; an unknown id changes nothing.
    for (qsizetype i = 0; i < m_conversations.size(); ++i) {
        if (m_conversations.at(i).id != conversationId)
            continue;
        Conversation updated = m_conversations.at(i);
        updated.lastMessage = preview;
        updated.lastMessageTime = QStringLiteral("Hozir");
        m_conversations.removeAt(i);
        m_conversations.prepend(std::move(updated));
        notifyListeners();
        return;
    }
}

void ChatProvider::_updateConversationUnreadCount(const std::optional<QString> &conversationId) {
    if (!conversationId)
        return;
    for (Conversation &conversation : m_conversations) {
        if (conversation.id == *conversationId) {
            conversation = conversation.copyWith(0);
            notifyListeners();
            return;
        }
    }
}

// ---- read receipts ----

void ChatProvider::markAllUnreadAsRead() {
    QStringList ids;
    for (const Message &message : std::as_const(m_messages)) {
        // Own messages, drafts included since they are isMe, and messages already read are
        // skipped.
        if (!message.isMe && message.status != QLatin1String("read"))
            ids.append(message.id);
    }
    if (ids.isEmpty())
        return;
    markMessagesAsRead(ids);
    // The unread count is cleared only when there was something to mark.
    _updateConversationUnreadCount(m_currentConversationId);
}

void ChatProvider::markMessagesAsRead(const QStringList &ids) {
    if (ids.isEmpty())
        return;
    // The socket gets every id, even ids no longer listed; locally only listed messages from
    // others change.
    m_socket.markAsRead(ids);
    for (const QString &id : ids) {
        const qsizetype index = MessageMerge::indexOf(m_messages, id);
        if (index >= 0 && !m_messages.at(index).isMe)
            m_messages[index] = m_messages.at(index).copyWith(QStringLiteral("read"));
    }
    notifyListeners();
}

// ---- sending ----

// A draft's frame. There is no reconnection and no resending: a frame that no socket takes marks its
// draft not sent at once, so the user sees it and can copy the text (opening the conversation again
// reconnects). One taken, or waiting for the handshake, waits for its echo.
WebSocketService::SendOutcome ChatProvider::_sendFrame(const Json &frame, const QString &temporaryId) {
    const WebSocketService::SendOutcome outcome = m_socket.sendMessage(frame);
    // The outbox records the outcome first; only a drop changes the list at once, so only then are
    // listeners told.
    m_outbox.frameHanded(m_messages, m_currentConversationId.value_or(QString()), temporaryId, outcome);
    if (outcome == WebSocketService::SendOutcome::dropped)
        notifyListeners();
    return outcome;
}

std::optional<QString> ChatProvider::takeReplyId() {
    if (!m_replyTo)
        return std::nullopt;
    // Clearing after reading means one quoted reply goes with exactly one send.
    const QString id = m_replyTo->id;
    clearReply();
    return id;
}

void ChatProvider::sendMessage(const QString &text) {
    if (!m_currentConversationId)
        return;
    // Sending ends the typing state first.
    sendTypingStatus(false);
    // The draft takes the reply before takeReplyId clears it, so the shown quote and the frame's
    // reply id match.
    m_messages.prepend(m_outbox.textDraft(text, m_replyTo));
    const QString temporaryId = m_messages.first().id;
    notifyListeners();
    const std::optional<QString> replyId = takeReplyId();
    // The temporary id stays local and serves only to find the draft again from the socket's
    // outcome.
    _sendFrame(ChatFrames::sendText(text, replyId), temporaryId);
}

QCoro::Task<std::optional<Json>> ChatProvider::uploadFile(PickedFile file, QString kind,
                                                          std::optional<QString> conversationId) {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    sendTypingStatus(false);
    // m_replyTo is only read here; it is taken from the composer when the announcement goes out.
    const ChatOutbox::StartedUpload started = m_outbox.startUpload(file, kind, conversationId, m_replyTo);
    if (started.draft) {
        m_messages.prepend(*started.draft);
        notifyListeners();
    }
    // The callback holds a weak pointer and the temporary id, so reports arriving after
    // destruction are ignored.
    SendProgress progress = [self, id = started.temporaryId](qint64 sent, qint64 total) {
        if (self)
            self->reportUploadProgress(id, sent, total);
    };
    const ApiResult result = co_await m_chatService.uploadFile(file, kind, std::move(progress));
    if (!self)
        co_return std::nullopt;
    // The upload ends before the session check, so its running entry and progress never outlive
    // it.
    m_outbox.uploadEnded(started.temporaryId);
    notifyListeners();
    if (session != m_sessionGeneration)
        co_return std::nullopt; // signed out meanwhile: nothing of it is left to show

    ChatOutbox::StoredFile stored = ChatOutbox::readUploadReply(result);
    // A refused reply removes the draft from the list and reports the error.
    if (stored.failure)
        co_return uploadFailed(started.temporaryId, *stored.failure);
    // Without a conversation or a draft, the stored file is only returned; nothing is announced.
    if (conversationId && started.draft) {
        // Named first: GCC 12 destroys a temporary argument inside a co_await expression twice.
        auto announcing = announceUpload(*started.draft, std::move(stored), *conversationId);
        const bool wentOut = co_await std::move(announcing);
        if (!wentOut || !self || session != m_sessionGeneration)
            co_return std::nullopt; // its message was not sent: no success to tell
    }
    // The reply's data is returned as received, not the parsed StoredFile.
    co_return result.data;
}

std::optional<Json> ChatProvider::uploadFailed(const QString &temporaryId, const QString &why) {
    // The draft may already be gone, for instance after another opening replaced the list; then
    // only the error is reported.
    const qsizetype index = MessageMerge::indexOf(m_messages, temporaryId);
    if (index >= 0) {
        m_messages.removeAt(index);
        notifyListeners();
    }
    fail(QStringLiteral("Upload failed: ") + why);
    return std::nullopt;
}

QCoro::Task<bool> ChatProvider::announceUpload(Message started, ChatOutbox::StoredFile stored,
                                               QString conversationId) {
    if (m_currentConversationId != conversationId) {
        // The file is stored, but its conversation is no longer open: the message waits there, not sent,
        // for the next opening.
        m_outbox.keepForLater(conversationId, started, stored);
        fail(QStringLiteral("Upload done, its message not sent: another conversation was opened"));
        co_return false;
    }
    // While the conversation is open, the announcement answers the composer's current reply, not
    // the one from the start of the upload.
    Message announcement = m_outbox.announcement(started, stored, m_replyTo);
    const qsizetype index = MessageMerge::indexOf(m_messages, started.id);
    if (index >= 0)
        m_messages[index] = std::move(announcement);
    else
        m_messages.prepend(std::move(announcement)); // the conversation was opened again meanwhile
    notifyListeners();
    // Taking the reply clears it from the composer, so it is not reused by the next send.
    const std::optional<QString> replyId = takeReplyId();
    const WebSocketService::SendOutcome outcome = _sendFrame(
        ChatFrames::sendMedia(started.messageType, stored.fileUrl, stored.meta, replyId), started.id);
    // A sent frame yields true and a dropped one false; only a waiting frame needs the handshake.
    if (outcome != WebSocketService::SendOutcome::waiting)
        co_return outcome == WebSocketService::SendOutcome::sent;
    // The frame waits for the socket's handshake: the file counts as sent only once it has gone out.
    auto waiting = HandshakeWait::outcome(m_outbox.waitForHandshake(started.id));
    co_return co_await std::move(waiting);
}

void ChatProvider::reportUploadProgress(const QString &temporaryId, qint64 sent, qint64 total) {
    // Reports with a total of 0 or less are ignored and emit nothing.
    if (m_outbox.uploadProgressed(temporaryId, sent, total))
        emit uploadProgressed(temporaryId); // only that bubble changes: no page refresh for it
}

void ChatProvider::sendTypingStatus(bool isTyping) {
    // Every call stops the timer; "typing" starts it again so it ends after typingStop unless
    // renewed, while "not typing" leaves it stopped.
    m_typingTimer.stop();
    m_socket.sendTyping(isTyping);
    if (isTyping)
        AppClock::start(m_typingTimer, m_timings.typingStop);
}

void ChatProvider::setReplyTo(const Message &message) {
    // The reply is copied into a shared pointer, so drafts that quote it keep it after the reply
    // is cleared or changed.
    m_replyTo = std::make_shared<const Message>(message);
    notifyListeners();
}

void ChatProvider::clearReply() {
    m_replyTo.reset();
    notifyListeners();
}

// ---- translation ----

QCoro::Task<MachineTranslation> ChatProvider::translateText(QString text, QString code) {
    // Nothing to translate (no text, or blanks only): the text itself, without a request.
    if (text.trimmed().isEmpty())
        co_return MachineTranslation{true, text, {}};
    // Translations are cached by target code and text, so a hit needs no request.
    if (std::optional<QString> cached = m_translationCache.find(code, text))
        co_return MachineTranslation{true, *cached, {}};
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    // The translator is held locally so it stays alive even if the provider is destroyed during
    // the request.
    std::shared_ptr<IMachineTranslator> translator = m_translator;
    MachineTranslation translation = co_await translator->translate(text, code);
    if (!translation.ok) {
        qDebug().noquote() << "💬 Translation failed:" << translation.error;
        // A failure returns the original text with the error and is never cached.
        co_return MachineTranslation{false, text, translation.error};
    }
    // A result arriving after destruction or a session reset is still returned but not cached.
    if (self && session == m_sessionGeneration)
        m_translationCache.store(code, text, translation.text);
    co_return translation;
}

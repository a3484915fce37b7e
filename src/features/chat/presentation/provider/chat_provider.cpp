#include "features/chat/presentation/provider/chat_provider.h"

#include "core/services/libre_translate_client.h"
#include "core/services/prefs_service.h"
#include "core/services/websocket.h"
#include "core/services/websocket_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached.h"
#include "core/utils/json_read.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/chat/presentation/provider/message_merge.h"
#include "features/chat/presentation/provider/typing_marks.h"
#include "i18n/translations.h"

#include <QCoroSignal>
#include <QDebug>
#include <algorithm>
#include <utility>

namespace {

QString fromStd(const std::string &text) {
    return QString::fromStdString(text);
}

// A message id as a frame carries it: text, or a whole number in its decimal form.
std::optional<QString> frameId(const Json &value) {
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_number_integer())
        return fromStd(value.dump());
    return std::nullopt;
}

// The `data` object of a frame; an empty object when it is missing; ParseError for any other kind.
Json frameData(const Json &frame) {
    const auto it = frame.find("data");
    if (it == frame.end() || it->is_null())
        return Json::object();
    if (!it->is_object())
        JsonRead::fail("data", "an object");
    return *it;
}

QString previewOf(const Message &message) {
    if (message.content && !message.content->isEmpty())
        return *message.content;
    return message.messageType == QLatin1String("text") ? QStringLiteral("Xabar") : QStringLiteral("[Fayl]");
}

} // namespace

ChatProvider::ChatProvider(Deps deps, QObject *parent)
    : ChangeNotifier(parent)
    , m_chatService(deps.api ? *deps.api : ApiService::instance())
    , m_socket(deps.socket ? *deps.socket : WebSocketService::instance())
    , m_translator(deps.translator ? deps.translator : std::make_shared<LibreTranslateClient>())
    , m_timings(deps.timings)
    , m_outbox(deps.now ? deps.now : ChatOutbox::Clock([] { return AppClock::now(); }))
    , m_typing(new TypingMarks(
          deps.timings.peerTypingExpiry, [this] { notifyListeners(); }, this)) {
    m_typingTimer.setSingleShot(true);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { m_socket.sendTyping(false); });
    connect(&m_socket, &WebSocketService::frameReceived, this,
            [this](const Json &frame, const QString &conversationId) { handleFrame(frame, conversationId); });
    connect(&m_socket, &WebSocketService::opened, this, [this](const QString &conversationId) {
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
        QPointer<AuthProvider> watched(auth);
        connect(auth, &ChangeNotifier::changed, this, [this, watched] {
            if (watched && !watched->isAuthenticated())
                reset();
        });
    }
    startDetached(_loadUserId(), QStringLiteral("Reading the user id"));
}

ChatProvider::~ChatProvider() {
    m_socket.disconnect();
}

QCoro::Task<> ChatProvider::_loadUserId() {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    const std::optional<QString> id = co_await PrefsService::getUserId();
    if (!self || session != m_sessionGeneration)
        co_return;
    m_userId = id;
    notifyListeners();
}

std::optional<double> ChatProvider::uploadProgress(const QString &temporaryId) const {
    const auto it = m_uploadProgress.constFind(temporaryId);
    if (it == m_uploadProgress.constEnd())
        return std::nullopt;
    return *it;
}

bool ChatProvider::isOtherUserTyping() const {
    return m_currentConversationId && m_typing->isTyping(*m_currentConversationId);
}

qsizetype ChatProvider::indexOf(const QString &messageId) const {
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id == messageId)
            return i;
    }
    return -1;
}

void ChatProvider::fail(const QString &what) {
    qDebug().noquote() << "💬" << what;
    m_lastError = t().core.error;
    emit errorOccurred(m_lastError);
}

// ---- conversations and history ----

QCoro::Task<> ChatProvider::loadConversations() {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    ++m_conversationsLoading;
    notifyListeners();
    std::optional<QList<Conversation>> loaded;
    try {
        ChatList<Conversation> list = co_await m_chatService.getMyConversations();
        if (list.failure)
            qDebug().noquote() << "💬 Conversations not loaded:" << *list.failure;
        loaded = std::move(list.items);
    } catch (const std::exception &e) {
        qDebug().noquote() << "💬 Conversation list unreadable:" << e.what();
    }
    if (!self)
        co_return;
    --m_conversationsLoading;
    if (loaded && session == m_sessionGeneration)
        m_conversations = std::move(*loaded);
    notifyListeners();
}

QCoro::Task<> ChatProvider::loadHistory(QString conversationId) {
    QPointer<ChatProvider> self(this);
    const quint64 generation = ++m_historyGeneration;
    if (m_currentConversationId != conversationId)
        m_replyTo.reset(); // a quote must not go to another customer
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
        m_userId = userId;
        ChatList<Message> history = co_await m_chatService.getHistory(conversationId);
        if (superseded())
            co_return;
        if (history.failure) {
            m_messages = m_outbox.settleWithHistory(conversationId, {}, m_userId);
            fail(QStringLiteral("History not loaded: ") + *history.failure);
        } else {
            // What this console could not send stays in view, after the fresh history.
            m_messages = m_outbox.settleWithHistory(conversationId, history.items, m_userId) + history.items;
            notifyListeners();
            co_await _connectToWebSocket(conversationId);
            if (superseded())
                co_return;
            markAllUnreadAsRead();
        }
    } catch (const std::exception &e) {
        if (superseded())
            co_return;
        if (m_messages.isEmpty())
            m_messages = m_outbox.settleWithHistory(conversationId, {}, m_userId);
        fail(QStringLiteral("History unreadable: ") + QString::fromUtf8(e.what()));
    }
    m_historyLoading = false;
    notifyListeners();
}

void ChatProvider::closeConversation() {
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
    if (!m_outbox.hasFramesInFlight())
        return;
    m_outbox.socketEnded(m_messages, m_currentConversationId.value_or(QString()));
    notifyListeners();
}

QCoro::Task<> ChatProvider::_connectToWebSocket(QString conversationId) {
    co_await m_socket.connect(conversationId);
}

void ChatProvider::reset() {
    ++m_sessionGeneration;
    ++m_historyGeneration;
    m_socket.disconnect();
    m_outbox.clear();
    m_typingTimer.stop();
    m_typing->clear();
    m_conversations.clear();
    m_messages = {};
    m_uploadProgress.clear();
    m_userId.reset();
    m_replyTo.reset();
    m_currentConversationId.reset();
    m_historyLoading = false;
    m_lastError.clear();
    m_translationCache.clear();
    notifyListeners();
}

// ---- inbound frames ----

void ChatProvider::handleFrame(const Json &frame, const QString &conversationId) {
    if (!m_currentConversationId || *m_currentConversationId != conversationId)
        return; // only the open conversation's socket reaches its list
    if (!frame.is_object())
        return;
    const auto typeIt = frame.find("type");
    if (typeIt == frame.end() || !typeIt->is_string())
        return;
    const std::string type = typeIt->get<std::string>();
    try {
        if (type == "new_message") {
            const auto data = frame.find("data");
            if (data == frame.end() || !data->is_object())
                return;
            _handleNewMessage(*data, conversationId);
        } else if (type == "typing") {
            _handleTyping(frame, conversationId);
        } else if (type == "messages_read" || type == "message_read") {
            _handleRead(frame);
        } else if (type == "message_status") {
            _handleStatus(frame);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "💬 Frame dropped:" << QString::fromStdString(type) << e.what();
    }
}

void ChatProvider::_handleNewMessage(const Json &data, const QString &conversationId) {
    Message message = Message::fromJson(data);
    const bool own = ChatOutbox::isOwn(message, m_userId);
    message.isMe = own;
    m_typing->endFor(conversationId, message.senderId);
    const QString preview = previewOf(message);
    const QString id = message.id;
    MessageMerge::Place place = MessageMerge::placeOf(m_messages, message, m_userId.has_value());
    if (place.index < 0) {
        // A late echo of a draft kept not sent: the service stored it after all, and it takes the draft's
        // place instead of being listed beside it.
        if (const std::optional<QString> draftId = m_outbox.settleWithEcho(conversationId, message, m_userId))
            place = MessageMerge::Place{indexOf(*draftId), MessageMerge::Outcome::replacedTwin};
    }
    if (place.index >= 0)
        m_messages[place.index] = std::move(message);
    else
        m_messages.prepend(std::move(message));
    const MessageMerge::Outcome outcome = place.index >= 0 ? place.outcome : MessageMerge::Outcome::inserted;
    notifyListeners();
    if (outcome == MessageMerge::Outcome::inserted && !own && m_currentConversationId == conversationId)
        markMessagesAsRead({id});
    _updateConversationLastMessage(conversationId, preview);
}

void ChatProvider::_handleTyping(const Json &frame, const QString &conversationId) {
    const std::optional<qint64> sender = JsonRead::optionalWholeNumber(frame, "sender_id");
    const Json data = frameData(frame);
    bool isTyping = false;
    if (const Json *flag = JsonRead::member(data, "is_typing")) {
        if (!flag->is_boolean())
            JsonRead::fail("is_typing", "a boolean");
        isTyping = flag->get<bool>();
    }
    m_typing->typing(conversationId, sender, isTyping);
}

void ChatProvider::_handleRead(const Json &frame) {
    const Json data = frameData(frame);
    const Json *ids = JsonRead::member(data, "message_ids");
    if (ids && !ids->is_array())
        JsonRead::fail("message_ids", "a list");
    if (ids) {
        for (const Json &value : *ids) {
            const std::optional<QString> id = frameId(value);
            if (!id)
                continue;
            const qsizetype index = indexOf(*id);
            if (index >= 0)
                m_messages[index] = m_messages.at(index).copyWith(QStringLiteral("read"));
        }
    }
    notifyListeners();
}

void ChatProvider::_handleStatus(const Json &frame) {
    const Json data = frameData(frame);
    const Json *idValue = JsonRead::member(data, "message_id");
    const Json *statusValue = JsonRead::member(data, "status");
    if (!idValue || !statusValue)
        return;
    if (!statusValue->is_string())
        JsonRead::fail("status", "a text");
    const std::optional<QString> id = frameId(*idValue);
    if (!id)
        return;
    const qsizetype index = indexOf(*id);
    if (index < 0)
        return;
    m_messages[index] = m_messages.at(index).copyWith(fromStd(statusValue->get<std::string>()));
    notifyListeners();
}

void ChatProvider::_updateConversationLastMessage(const QString &conversationId, const QString &preview) {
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
        if (!message.isMe && message.status != QLatin1String("read"))
            ids.append(message.id);
    }
    if (ids.isEmpty())
        return;
    markMessagesAsRead(ids);
    _updateConversationUnreadCount(m_currentConversationId);
}

void ChatProvider::markMessagesAsRead(const QStringList &ids) {
    if (ids.isEmpty())
        return;
    m_socket.markAsRead(ids);
    for (const QString &id : ids) {
        const qsizetype index = indexOf(id);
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
    m_outbox.frameHanded(m_messages, m_currentConversationId.value_or(QString()), temporaryId, outcome);
    if (outcome == WebSocketService::SendOutcome::dropped)
        notifyListeners();
    return outcome;
}

std::optional<QString> ChatProvider::takeReplyId() {
    if (!m_replyTo)
        return std::nullopt;
    const QString id = m_replyTo->id;
    clearReply();
    return id;
}

void ChatProvider::sendMessage(const QString &text) {
    if (!m_currentConversationId)
        return;
    sendTypingStatus(false);
    ChatOutbox::Draft draft;
    const QString temporaryId = m_outbox.nextTemporaryId();
    draft.id = temporaryId;
    draft.senderId = ChatOutbox::senderIdOf(m_userId);
    draft.content = text;
    draft.replyTo = m_replyTo;
    m_messages.prepend(m_outbox.pending(std::move(draft)));
    notifyListeners();
    const std::optional<QString> replyId = takeReplyId();
    _sendFrame(ChatFrames::sendText(text, replyId), temporaryId);
}

QCoro::Task<std::optional<Json>> ChatProvider::uploadFile(PickedFile file, QString kind,
                                                          std::optional<QString> conversationId) {
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    sendTypingStatus(false);
    const QString temporaryId = startUpload(file, kind, conversationId);
    SendProgress progress = [self, temporaryId](qint64 sent, qint64 total) {
        if (self)
            self->reportUploadProgress(temporaryId, sent, total);
    };
    const ApiResult result = co_await m_chatService.uploadFile(file, kind, std::move(progress));
    if (!self)
        co_return std::nullopt;
    const std::optional<ChatOutbox::RunningUpload> running = m_outbox.uploadEnded(temporaryId);
    m_uploadProgress.remove(temporaryId);
    notifyListeners();
    if (session != m_sessionGeneration)
        co_return std::nullopt; // signed out meanwhile: nothing of it is left to show

    ChatOutbox::StoredFile stored = ChatOutbox::readUploadReply(result);
    if (stored.failure)
        co_return uploadFailed(temporaryId, *stored.failure);
    if (conversationId) {
        // Named first: GCC 12 destroys a temporary argument inside a co_await expression twice.
        auto announcing = announceUpload(temporaryId, kind, std::move(stored), file.path, *conversationId,
                                         running ? running->draft.replyTo : nullptr);
        const bool wentOut = co_await std::move(announcing);
        if (!wentOut || !self || session != m_sessionGeneration)
            co_return std::nullopt; // its message was not sent: no success to tell
    }
    co_return result.data;
}

QString ChatProvider::startUpload(const PickedFile &file, const QString &kind,
                                  const std::optional<QString> &conversationId) {
    const QString temporaryId = m_outbox.nextTemporaryId();
    if (!conversationId)
        return temporaryId;
    ChatOutbox::Draft draft;
    draft.id = temporaryId;
    draft.senderId = ChatOutbox::senderIdOf(m_userId);
    draft.kind = kind;
    draft.fileUrl = file.path;
    draft.pickedFile = file.path;
    draft.replyTo = m_replyTo;
    Message pending = m_outbox.pending(std::move(draft));
    m_outbox.uploadStarted(*conversationId, pending);
    m_messages.prepend(std::move(pending));
    notifyListeners();
    return temporaryId;
}

std::optional<Json> ChatProvider::uploadFailed(const QString &temporaryId, const QString &why) {
    const qsizetype index = indexOf(temporaryId);
    if (index >= 0) {
        m_messages.removeAt(index);
        notifyListeners();
    }
    fail(QStringLiteral("Upload failed: ") + why);
    return std::nullopt;
}

QCoro::Task<bool> ChatProvider::announceUpload(QString temporaryId, QString kind,
                                               ChatOutbox::StoredFile stored, QString pickedFile,
                                               QString conversationId,
                                               std::shared_ptr<const Message> replyToWhenStarted) {
    ChatOutbox::Draft draft;
    draft.id = temporaryId;
    draft.senderId = ChatOutbox::senderIdOf(m_userId);
    draft.kind = kind;
    draft.fileUrl = stored.fileUrl;
    draft.fileMeta = stored.meta; // matched against the echo; never read for a file of this machine
    draft.pickedFile = pickedFile;
    if (m_currentConversationId != conversationId) {
        // The file is stored, but its conversation is no longer open: the message waits there, not sent,
        // for the next opening.
        draft.replyTo = std::move(replyToWhenStarted);
        m_outbox.keepForLater(conversationId, m_outbox.pending(std::move(draft)));
        fail(QStringLiteral("Upload done, its message not sent: another conversation was opened"));
        co_return false;
    }
    draft.replyTo = m_replyTo;
    Message pending = m_outbox.pending(std::move(draft));
    const qsizetype index = indexOf(temporaryId);
    if (index >= 0)
        m_messages[index] = std::move(pending);
    else
        m_messages.prepend(std::move(pending)); // the conversation was opened again meanwhile
    notifyListeners();
    const std::optional<QString> replyId = takeReplyId();
    const WebSocketService::SendOutcome outcome =
        _sendFrame(ChatFrames::sendMedia(kind, stored.fileUrl, stored.meta, replyId), temporaryId);
    if (outcome != WebSocketService::SendOutcome::waiting)
        co_return outcome == WebSocketService::SendOutcome::sent;
    // The frame waits for the socket's handshake: the file counts as sent only once it has gone out.
    const std::shared_ptr<HandshakeWait> wait = m_outbox.waitForHandshake(temporaryId);
    if (!wait->wentOut)
        co_await qCoro(wait.get(), &HandshakeWait::settled);
    co_return wait->wentOut.value_or(false);
}

void ChatProvider::reportUploadProgress(const QString &temporaryId, qint64 sent, qint64 total) {
    if (total <= 0)
        return;
    m_uploadProgress.insert(temporaryId, double(sent) / double(total));
    emit uploadProgressed(temporaryId); // only that bubble changes: no page refresh for it
}

void ChatProvider::sendTypingStatus(bool isTyping) {
    m_typingTimer.stop();
    m_socket.sendTyping(isTyping);
    if (isTyping)
        AppClock::start(m_typingTimer, m_timings.typingStop);
}

void ChatProvider::setReplyTo(const Message &message) {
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
    if (std::optional<QString> cached = m_translationCache.find(code, text))
        co_return MachineTranslation{true, *cached, {}};
    QPointer<ChatProvider> self(this);
    const quint64 session = m_sessionGeneration;
    std::shared_ptr<IMachineTranslator> translator = m_translator;
    MachineTranslation translation = co_await translator->translate(text, code);
    if (!translation.ok) {
        qDebug().noquote() << "💬 Translation failed:" << translation.error;
        co_return MachineTranslation{false, text, translation.error};
    }
    if (self && session == m_sessionGeneration)
        m_translationCache.store(code, text, translation.text);
    co_return translation;
}

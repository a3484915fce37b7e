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

#include <QDebug>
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
    // Frames that waited for a handshake went out with it, or were dropped with a socket that never opened.
    connect(&m_socket, &WebSocketService::opened, this, [this] { m_waitingForSocket.clear(); });
    connect(&m_socket, &WebSocketService::connectionEnded, this, [this](const QString &conversationId) {
        if (m_currentConversationId == conversationId)
            markNotSent(std::exchange(m_waitingForSocket, {}));
    });
    if (AuthProvider *auth = deps.auth) {
        QPointer<AuthProvider> watched(auth);
        connect(auth, &ChangeNotifier::changed, this, [this, watched] {
            if (watched && !watched->isAuthenticated() &&
                (m_userId || !m_conversations.isEmpty() || m_currentConversationId || !m_messages.isEmpty()))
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
            m_messages = m_unsent.of(conversationId);
            fail(QStringLiteral("History not loaded: ") + *history.failure);
        } else {
            // What this console could not send stays in view, after the fresh history.
            m_messages = m_unsent.of(conversationId) + history.items;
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
            m_messages = m_unsent.of(conversationId);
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
    // The frames that waited for the handshake are dropped with the socket: their drafts were not sent.
    markNotSent(std::exchange(m_waitingForSocket, {}));
}

QCoro::Task<> ChatProvider::_connectToWebSocket(QString conversationId) {
    co_await m_socket.connect(conversationId);
}

void ChatProvider::reset() {
    ++m_sessionGeneration;
    ++m_historyGeneration;
    m_socket.disconnect();
    m_waitingForSocket.clear();
    m_unsent.clear();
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
    const bool own = m_userId && QString::number(message.senderId) == *m_userId;
    message.isMe = own;
    m_typing->endFor(conversationId, message.senderId);
    const QString preview = previewOf(message);
    const QString id = message.id;
    const MessageMerge::Outcome outcome =
        MessageMerge::merge(m_messages, std::move(message), m_userId.has_value());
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
// draft not sent, so the user sees it and can copy the text (opening the conversation again reconnects).
void ChatProvider::_sendFrame(const Json &frame, const QString &temporaryId) {
    switch (m_socket.sendMessage(frame)) {
    case WebSocketService::SendOutcome::sent:
        break;
    case WebSocketService::SendOutcome::waiting:
        m_waitingForSocket.append(temporaryId);
        break;
    case WebSocketService::SendOutcome::dropped:
        markNotSent({temporaryId});
        break;
    }
}

void ChatProvider::markNotSent(const QStringList &temporaryIds) {
    bool marked = false;
    for (const QString &id : temporaryIds) {
        const qsizetype index = indexOf(id);
        if (index >= 0 && m_messages.at(index).isOwnDraft() && m_messages.at(index).isPending()) {
            m_messages[index] = ChatOutbox::notSent(m_messages.at(index));
            if (m_currentConversationId)
                m_unsent.keep(*m_currentConversationId, m_messages.at(index));
            marked = true;
        }
    }
    if (marked)
        notifyListeners();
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
    const QString temporaryId = m_outbox.nextTemporaryId();
    if (conversationId) {
        ChatOutbox::Draft draft;
        draft.id = temporaryId;
        draft.senderId = ChatOutbox::senderIdOf(m_userId);
        draft.kind = kind;
        draft.fileUrl = file.path;
        draft.pickedFile = file.path;
        draft.replyTo = m_replyTo;
        m_messages.prepend(m_outbox.pending(std::move(draft)));
        notifyListeners();
    }

    SendProgress progress = [self, temporaryId](qint64 sent, qint64 total) {
        if (self)
            self->reportUploadProgress(temporaryId, sent, total);
    };
    const ApiResult result = co_await m_chatService.uploadFile(file, kind, std::move(progress));
    if (!self)
        co_return std::nullopt;
    m_uploadProgress.remove(temporaryId);
    notifyListeners();
    if (session != m_sessionGeneration)
        co_return std::nullopt; // signed out meanwhile: nothing of it is left to show

    const auto failed = [&](const QString &why) -> std::optional<Json> {
        const qsizetype index = indexOf(temporaryId);
        if (index >= 0) {
            m_messages.removeAt(index);
            notifyListeners();
        }
        fail(QStringLiteral("Upload failed: ") + why);
        return std::nullopt;
    };
    if (!result.success)
        co_return failed(result.message);
    if (!result.data.is_object())
        co_return failed(QStringLiteral("a reply without data"));
    const auto urlIt = result.data.find("file_url");
    if (urlIt == result.data.end() || !urlIt->is_string() || urlIt->get<std::string>().empty())
        co_return failed(QStringLiteral("a reply without file_url"));
    std::optional<Json> meta;
    if (const auto metaIt = result.data.find("meta"); metaIt != result.data.end() && !metaIt->is_null()) {
        if (!metaIt->is_object())
            co_return failed(QStringLiteral("meta is no object"));
        meta = *metaIt;
    }
    const QString fileUrl = fromStd(urlIt->get<std::string>());

    if (conversationId) {
        if (m_currentConversationId != conversationId)
            co_return failed(QStringLiteral("another conversation was opened meanwhile"));
        const qsizetype index = indexOf(temporaryId);
        if (index >= 0) {
            ChatOutbox::Draft draft;
            draft.id = temporaryId;
            draft.senderId = ChatOutbox::senderIdOf(m_userId);
            draft.kind = kind;
            draft.fileUrl = fileUrl;
            draft.fileMeta = meta; // matched against the echo; never read for a file of this machine
            draft.pickedFile = file.path;
            draft.replyTo = m_replyTo;
            m_messages[index] = m_outbox.pending(std::move(draft));
            notifyListeners();
        }
        const std::optional<QString> replyId = takeReplyId();
        _sendFrame(ChatFrames::sendMedia(kind, fileUrl, meta, replyId), temporaryId);
    }
    co_return result.data;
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

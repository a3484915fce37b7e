/*
 * Runs the chat's single live socket. connect reads the token, builds the address and cookie
 * headers, wires the socket through attach and arms a handshake time-out. Each handler compares
 * its socket with m_socket, and disconnect raises m_generation, so a replaced socket or a stale
 * connect does nothing. sendMessage sends, queues for flushQueue or drops; onEnded turns a close,
 * error or time-out into one connectionEnded.
 */
#include "core/services/websocket_service.h"

#include "core/services/api_service.h"
#include "core/services/prefs_service.h"
#include "core/services/net/reply_processing.h"
#include "core/services/websocket.h"
#include "core/utils/app_clock.h"

#include <QDebug>
#include <QNetworkCookie>
#include <QWebSocket>
#include <memory>

WebSocketService &WebSocketService::instance() {
    // Allocated and never deleted, so the instance's destructor never runs.
    static WebSocketService *service = new WebSocketService(ApiService::instance());
    return *service;
}

WebSocketService::WebSocketService(ApiService &api, QObject *parent)
    : QObject(parent)
    , m_api(api) {}

WebSocketService::~WebSocketService() {
    disconnect();
}

QString WebSocketService::socketBase(const QString &baseUrl) {
    if (baseUrl.startsWith(QLatin1String("https")))
        return QStringLiteral("wss") + baseUrl.mid(5);
    if (baseUrl.startsWith(QLatin1String("http")))
        return QStringLiteral("ws") + baseUrl.mid(4);
    return baseUrl;
}

QString WebSocketService::_baseUrl() const {
    return socketBase(m_api.baseUrl().toString());
}

bool WebSocketService::isOpen() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool WebSocketService::isConnecting() const {
    return m_socket && m_socket->state() != QAbstractSocket::ConnectedState &&
           m_socket->state() != QAbstractSocket::UnconnectedState;
}

QCoro::Task<> WebSocketService::connect(QString conversationId) {
    disconnect();
    // disconnect has just raised m_generation, so this copy identifies this call; any later
    // connect or disconnect raises it again.
    const quint64 generation = m_generation;
    const std::optional<QString> token = co_await PrefsService::getAccessToken();
    if (generation != m_generation) // a later connect or a disconnect came while the token was read
        co_return;
    if (!token) {
        qDebug().noquote() << "🔌 Chat socket: no access token stored";
        co_return;
    }
    try {
        const QUrl address(_baseUrl() + QStringLiteral("/ws/chat/") + conversationId +
                           QStringLiteral("/?token=") + *token);
        QList<QByteArray> pairs;
        std::optional<QByteArray> csrf;
        // Every service cookie becomes a name=value pair of the Cookie header; the first cookie
        // named csrftoken or csrf also supplies the X-CSRFToken value.
        for (const QNetworkCookie &cookie : m_api.serviceCookies()) {
            pairs.append(cookie.name() + '=' + cookie.value());
            if (!csrf && (cookie.name() == "csrftoken" || cookie.name() == "csrf"))
                csrf = cookie.value();
        }
        QByteArray cookieHeader = pairs.join("; ");
        if (cookieHeader.isNull())
            cookieHeader = QByteArray(""); // sent all the same, empty: a null value would drop the header
        HandshakeHeaders headers{{"Cookie", cookieHeader}};
        if (csrf && !csrf->isEmpty())
            headers.append({"X-CSRFToken", *csrf});
        QWebSocket *socket = createWebSocket(m_api.baseUrl().toString(), this);
        // attach runs before openWebSocket so the connected and error handlers are in place before
        // the handshake can report anything.
        attach(socket, conversationId);
        openWebSocket(socket, address, headers);
        qDebug().noquote() << "🔌 Chat socket: opening conversation" << conversationId;
        // The socket has no handshake time-out of its own: a host that takes the connection and never
        // answers the upgrade would keep it connecting, and the frames waiting for it, for good.
        AppClock::singleShot(std::chrono::milliseconds(m_api.timeoutMs()), socket, [this, socket] {
            // Skipped when the socket has been replaced or has already connected, so only the
            // current, still-connecting socket is given up.
            if (socket != m_socket || socket->state() == QAbstractSocket::ConnectedState)
                return;
            qDebug().noquote() << "🔌 Chat socket: no answer to the handshake, given up";
            socket->abort();
            // onEnded is called directly, so connectionEnded is emitted even if no disconnected
            // signal follows the abort.
            onEnded(socket);
        });
    } catch (const std::exception &e) {
        qDebug().noquote() << "🔌 Chat socket not opened:" << e.what();
    }
}

void WebSocketService::attach(QWebSocket *socket, const QString &conversationId) {
    m_socket = socket;
    m_conversationId = conversationId;
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        // Flushing before emitting opened keeps the queued frames ahead of anything a listener
        // sends in reply to opened.
        flushQueue();
        emit opened(m_conversationId);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString &text) { onText(socket, text); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onEnded(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) {
                         qDebug().noquote() << "🔌 Chat socket error:" << socket->errorString();
                         onEnded(socket);
                     });
}

void WebSocketService::onText(QWebSocket *socket, const QString &text) {
    if (socket != m_socket) // a replaced socket publishes nothing
        return;
    const QByteArray bytes = text.toUtf8();
    Json frame;
    // Arrays, strings and numbers decode fine but are still dropped by the is_object check.
    if (!JsonDecode::decode(bytes.constBegin(), bytes.constEnd(), frame) || !frame.is_object()) {
        qDebug().noquote() << "🔌 Chat socket: a frame that is not a JSON object (or nested too deeply) "
                              "was dropped";
        return;
    }
    emit frameReceived(frame, m_conversationId);
}

void WebSocketService::onEnded(QWebSocket *socket) {
    if (socket != m_socket)
        return;
    // Copied before disconnect clears m_conversationId, so the signal still names the conversation
    // that ended.
    const QString conversationId = m_conversationId;
    disconnect();
    emit connectionEnded(conversationId);
}

void WebSocketService::disconnect() {
    ++m_generation;
    m_queue.clear();
    m_conversationId.clear();
    if (QWebSocket *socket = m_socket.data()) {
        // m_socket is cleared and the signals are cut before close, so a deliberate disconnect
        // never reaches onEnded or emits connectionEnded; deleteLater defers deletion because this
        // may run inside the socket's own handler.
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close();
        socket->deleteLater();
    }
}

void WebSocketService::flushQueue() {
    const QList<QByteArray> waiting = std::exchange(m_queue, {});
    for (const QByteArray &text : waiting)
        m_socket->sendTextMessage(QString::fromUtf8(text));
}

WebSocketService::SendOutcome WebSocketService::sendMessage(const Json &frame) {
    if (!m_socket)
        return SendOutcome::dropped; // no socket: the service would never see it
    QByteArray text;
    try {
        text = QByteArray::fromStdString(frame.dump());
    } catch (const std::exception &e) {
        qDebug().noquote() << "🔌 Chat frame not encoded:" << e.what();
        return SendOutcome::dropped;
    }
    // The encoded bytes are queued rather than the Json. A connected socket sends the frame, a
    // socket between unconnected and connected queues it, and an unconnected one drops it.
    if (isOpen()) {
        m_socket->sendTextMessage(QString::fromUtf8(text));
        return SendOutcome::sent;
    }
    if (isConnecting()) {
        m_queue.append(text);
        return SendOutcome::waiting;
    }
    return SendOutcome::dropped;
}

void WebSocketService::sendTyping(bool isTyping) {
    sendMessage(ChatFrames::typing(isTyping));
}

void WebSocketService::markAsRead(const QStringList &messageIds) {
    if (messageIds.isEmpty())
        return;
    sendMessage(ChatFrames::readMessages(messageIds));
}

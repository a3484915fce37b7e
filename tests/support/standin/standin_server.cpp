#include "standin/standin_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QString scriptKey(const QByteArray &method, const QString &path) {
    // A key is the upper-cased method, a space and the path, which may carry a query, as in GET
    // /api/x?page=2.
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

const QRegularExpression &chatPathPattern() {
    static const QRegularExpression pattern(QStringLiteral("^/ws/chat/([^/]+)/$"));
    return pattern;
}

} // namespace

StandinServer::StandinServer(QObject *parent)
    : QObject(parent) {
    // Areas register in the order standinAreas() lists them, and match takes the first route that
    // fits, so this order decides between overlapping patterns.
    for (const StandinArea &area : standinAreas())
        area.registerRoutes(m_routes, m_state);

    // The chat socket's path must have a route that writes nothing for QHttpServer to hand the upgrade
    // over; a plain GET there is answered like the service would.
    m_http.route("/ws/chat/<arg>/", [this](const QString &, const QHttpServerRequest &request,
                                           QHttpServerResponder &&responder) {
        const StandinRequest recorded = toStandinRequest(request);
        // The attempt is recorded whether or not it upgrades. Only a request without an upgrade
        // header gets the 426 reply.
        record(recorded);
        if (recorded.header("upgrade").toLower() != "websocket")
            respond(std::move(responder),
                    ScriptedReply::detail(QStringLiteral("WebSocket upgrade required."), 426));
    });
    m_http.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // Every other request arrives here, since this is the only QHttpServer route registered.
        handle(request, std::move(responder));
    });
    connect(&m_http, &QHttpServer::newWebSocketConnection, this, &StandinServer::acceptChatSockets);
}

StandinServer::~StandinServer() {
    m_pending.clear();
    for (ChatConnection &connection : m_chat)
        delete connection.socket.data();
    m_chat.clear();
}

bool StandinServer::listen(quint16 port) {
    // Only the loopback address is bound. The returned port is 0 on failure and is kept for
    // baseUrl, since a requested port of 0 lets the system choose one.
    const quint16 bound = m_http.listen(QHostAddress::LocalHost, port);
    if (bound == 0)
        return false;
    m_port = bound;
    m_state.baseUrl = baseUrl();
    return true;
}

QUrl StandinServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_port));
}

void StandinServer::seedDemoData() {
    for (const StandinArea &area : standinAreas()) {
        // Seeds run in area order, which the dependencies between seeds rely on (accounts after
        // reference lists, for example). Areas without a seed are skipped.
        if (area.seed)
            area.seed(m_state);
    }
}

StandinRequest StandinServer::lastRequest() const {
    // With nothing recorded yet, an empty request is returned.
    return m_requests.isEmpty() ? StandinRequest() : m_requests.last();
}

QList<StandinRequest> StandinServer::requestsTo(const QString &path) const {
    QList<StandinRequest> found;
    for (const StandinRequest &request : m_requests) {
        // The match is on the exact path; the query is not part of it.
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void StandinServer::script(const QByteArray &method, const QString &path, const ScriptedReply &reply) {
    Script &entry = m_scripts[scriptKey(method, path)];
    // One-shot replies queue in order and are used before the lasting one. A new lasting reply
    // replaces the previous lasting reply for the same key.
    if (reply.once)
        entry.once.append(reply);
    else
        entry.lasting = reply;
}

void StandinServer::clearScripts() {
    m_scripts.clear();
}

StandinRequest StandinServer::toStandinRequest(const QHttpServerRequest &request) {
    StandinRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    recorded.path = url.path();
    // The query keeps its percent-encoding, so takeScripted can join it to the path and compare it
    // with script keys verbatim.
    recorded.query = url.query(QUrl::FullyEncoded);
    for (const auto &[name, value] : request.headers())
        recorded.headers.append({name.toLower(), value});
    recorded.body = request.body();
    recorded.parts = parseMultipartBody(recorded.header("content-type"), recorded.body);
    return recorded;
}

void StandinServer::record(const StandinRequest &request) {
    m_requests.append(request);
    emit requestRecorded(request);
}

void StandinServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    const StandinRequest recorded = toStandinRequest(request);
    // The request is recorded before its reply is chosen, so tests see it even when the reply is
    // delayed or never sent.
    record(recorded);
    const ScriptedReply reply = replyFor(recorded);
    if (reply.delayMs == 0) {
        respond(std::move(responder), reply);
        return;
    }
    // A delayed reply keeps its responder alive in m_pending under a fresh id, together with a
    // QPointer to the socket. A kNeverReply entry is freed only when the server is destroyed.
    const int id = m_nextPendingId++;
    auto pending = std::make_unique<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket(pending->socket());
    m_pending.emplace(id, PendingReply{socket, std::move(pending), reply});
    if (reply.delayMs == ScriptedReply::kNeverReply)
        return;
    QTimer::singleShot(reply.delayMs, this, [this, id] {
        // A client whose socket is gone or no longer connected gets nothing. The entry is erased
        // either way.
        const auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        if (it->second.socket && it->second.socket->state() == QAbstractSocket::ConnectedState)
            respond(std::move(*it->second.responder), it->second.reply);
        m_pending.erase(it);
    });
}

std::optional<ScriptedReply> StandinServer::takeScripted(const StandinRequest &request) {
    QStringList keys;
    // The key with the query is tried before the bare path, so a query-specific script wins. With
    // a lasting reply for GET /a?x=1 and a one-shot for GET /a, the request /a?x=1 gets the
    // lasting one and the one-shot stays queued.
    if (!request.query.isEmpty())
        keys.append(scriptKey(request.method, request.path + QLatin1Char('?') + request.query));
    keys.append(scriptKey(request.method, request.path));
    for (const QString &key : keys) {
        const auto it = m_scripts.find(key);
        if (it == m_scripts.end())
            continue;
        // Within one key, queued one-shot replies are used up before the lasting one.
        if (!it->once.isEmpty())
            return it->once.takeFirst();
        if (it->lasting)
            return it->lasting;
    }
    return std::nullopt;
}

ScriptedReply StandinServer::replyFor(const StandinRequest &request) {
    // Scripts are checked before routes, so a test can override a built-in route or answer a path
    // that no route knows.
    if (std::optional<ScriptedReply> scripted = takeScripted(request))
        return *scripted;
    QStringList args;
    if (const StandinRoutes::Handler *handler = m_routes.match(request.method, request.path, &args))
        return (*handler)(request, args);
    // A path that another method serves gets 405 naming the method; any other path gets 404.
    if (m_routes.knowsPath(request.path)) {
        return ScriptedReply::detail(QStringLiteral("Method \"") + QString::fromLatin1(request.method) +
                                         QStringLiteral("\" not allowed."),
                                     405);
    }
    return ScriptedReply::notFound();
}

void StandinServer::respond(QHttpServerResponder &&responder, const ScriptedReply &reply) {
    // Written header by header so that several Set-Cookie lines reach the client in their order.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // An empty content type writes no Content-Type header.
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const QByteArray &line : reply.setCookies)
        responder.writeHeader("Set-Cookie", line);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    // A streamed reply writes its own framing headers, so it skips the Content-Length below.
    if (reply.streamedSize >= 0) {
        streamBody(std::move(responder), reply);
        return;
    }
    // The length is that of the whole body even when the body is dripped or cut, so a cut-off
    // reply ends short of its declared length.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    if (reply.trickleMs > 0 || reply.cutAt >= 0) {
        dripBody(std::move(responder), reply);
        return;
    }
    responder.writeBody(reply.body);
}

void StandinServer::dripBody(QHttpServerResponder &&responder, const ScriptedReply &reply) {
    const bool cut = reply.cutAt >= 0;
    // cutAt limits the bytes that are sent: body abcdef with cutAt 3 sends abc.
    const QByteArray body = cut ? reply.body.left(reply.cutAt) : reply.body;
    QTcpSocket *socket = responder.socket();
    // The close follows once what was written has gone out, as a dropped line does.
    const auto hangUp = [socket] {
        QTimer::singleShot(50, socket, [socket] { socket->disconnectFromHost(); });
    };
    // Without trickling, the possibly cut body is written at once and the connection is dropped 50
    // ms later.
    if (reply.trickleMs <= 0) {
        responder.writeBody(body);
        hangUp();
        return;
    }
    // The empty write sends the status line and headers; the body bytes follow from the timer.
    responder.writeBody(QByteArray());
    // The timer and its slot have the socket as parent and context, so they go away with the
    // socket.
    auto *drip = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(drip, &QTimer::timeout, socket, [socket, drip, body, sent, cut, hangUp] {
        if (*sent < body.size()) {
            socket->write(body.mid(*sent, 1));
            ++*sent;
            return;
        }
        // With trickleMs 10 and body abc, one byte goes out every 10 ms, and the tick after the
        // last byte stops the timer. Only a cut body hangs up; an uncut one leaves the connection
        // open.
        drip->stop();
        drip->deleteLater();
        if (cut)
            hangUp();
    });
    drip->start(reply.trickleMs);
}

void StandinServer::streamBody(QHttpServerResponder &&responder, const ScriptedReply &reply) {
    using Framing = ScriptedReply::Framing;
    const Framing framing = reply.framing;
    if (framing == Framing::length)
        responder.writeHeader("Content-Length", QByteArray::number(reply.streamedSize));
    else if (framing == Framing::chunked)
        responder.writeHeader("Transfer-Encoding", "chunked");
    else
        responder.writeHeader("Connection", "close");
    // One chunk of the chunked coding: its size in hex, the bytes, a line end.
    auto framed = [framing](const char *data, qint64 size) {
        if (framing != Framing::chunked)
            return QByteArray(data, size);
        // A 65536-byte piece becomes 10000, CRLF, the bytes, CRLF.
        return QByteArray::number(size, 16) + "\r\n" + QByteArray(data, size) + "\r\n";
    };
    responder.writeBody(reply.body.isEmpty() ? QByteArray()
                                             : framed(reply.body.constData(), reply.body.size()));
    QTcpSocket *socket = responder.socket();
    // The rest goes out in pieces while the client keeps reading; a client that stops or hangs up ends it.
    auto remaining = std::make_shared<qint64>(reply.streamedSize - reply.body.size());
    auto connection = std::make_shared<QMetaObject::Connection>();
    // m_streamedBytes counts payload bytes written, without the chunk framing.
    m_streamedBytes += reply.body.size();
    auto feed = [this, socket, remaining, framing, framed, connection] {
        static const QByteArray zeros(64 * 1024, '\0');
        // At most about four pieces (256 KiB) stay queued on the socket, and more is written only
        // when bytesWritten fires. A client that stops reading therefore stalls the feed. For
        // example, size 200000 with an 8-byte head writes three 65536-byte pieces and then 3384
        // bytes.
        while (*remaining > 0 && socket->bytesToWrite() < 4 * zeros.size()) {
            const qint64 piece = qMin<qint64>(*remaining, zeros.size());
            socket->write(framed(zeros.constData(), piece));
            *remaining -= piece;
            m_streamedBytes += piece;
        }
        // Once everything is written, the refill connection is dropped. Chunked framing then
        // writes the zero-length last chunk and close framing disconnects; length framing needs
        // nothing more.
        if (*remaining == 0) {
            QObject::disconnect(*connection);
            if (framing == Framing::chunked)
                socket->write("0\r\n\r\n");
            else if (framing == Framing::close)
                socket->disconnectFromHost();
        }
    };
    *connection = connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    // The connection is stored before this first call, so a body that this call finishes can still
    // disconnect it.
    feed();
}

void StandinServer::acceptChatSockets() {
    while (m_http.hasPendingWebSocketConnections()) {
        // release takes ownership from the server. Parenting the socket to this keeps it owned
        // until it deletes itself or the server is destroyed.
        QWebSocket *socket = m_http.nextPendingWebSocketConnection().release();
        if (!socket)
            break;
        socket->setParent(this);
        const QUrl url = socket->requestUrl();
        const QRegularExpressionMatch match = chatPathPattern().match(url.path());
        // Only /ws/chat/<id>/ with one non-empty id segment is accepted; any other path is closed
        // as a policy violation and deleted.
        if (!match.hasMatch()) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        ChatConnection connection;
        connection.conversationId = match.captured(1);
        connection.socket = socket;
        connection.handshake.method = "GET";
        connection.handshake.path = url.path();
        connection.handshake.query = url.query(QUrl::FullyEncoded);
        const QNetworkRequest handshake = socket->request();
        for (const QByteArray &name : handshake.rawHeaderList())
            connection.handshake.headers.append({name.toLower(), handshake.rawHeader(name)});
        // The handshake is stored before the token check, so chatHandshakes also lists connections
        // that were refused.
        m_chat.push_back(connection);
        // The service knows its sockets by the access token in the address; any other is refused.
        const QByteArray token = QUrlQuery(url).queryItemValue(QStringLiteral("token")).toUtf8();
        // The token query item must be among m_state.accessTokens. A refused socket deletes itself
        // once its close completes.
        if (!m_state.accessTokens.contains(token)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid token"));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }

        const QString conversationId = connection.conversationId;
        connect(socket, &QWebSocket::textMessageReceived, this, [this, conversationId](const QString &text) {
            const QByteArray frame = text.toUtf8();
            m_chatFrames[conversationId].append(frame);
            emit chatFrameReceived(conversationId, frame);
            // A frame that is not JSON is still stored and emitted, and the areas receive a
            // discarded value they can check with is_discarded().
            const Json decoded = Json::parse(frame.constBegin(), frame.constEnd(), nullptr, false);
            for (const StandinArea &area : standinAreas()) {
                if (area.onChatFrame)
                    area.onChatFrame(m_state, *this, conversationId, decoded);
            }
        });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        emit chatSocketConnected(conversationId, socket);
    }
}

QList<QWebSocket *> StandinServer::chatSockets(const QString &conversationId) const {
    QList<QWebSocket *> sockets;
    for (const ChatConnection &connection : m_chat) {
        // Entries stay in m_chat after a disconnect; the null and state checks keep only sockets
        // that still exist and are connected.
        if (connection.conversationId == conversationId && connection.socket &&
            connection.socket->state() == QAbstractSocket::ConnectedState)
            sockets.append(connection.socket.data());
    }
    return sockets;
}

QList<StandinRequest> StandinServer::chatHandshakes(const QString &conversationId) const {
    QList<StandinRequest> handshakes;
    for (const ChatConnection &connection : m_chat) {
        // An empty conversation id returns every handshake, including refused ones.
        if (conversationId.isEmpty() || connection.conversationId == conversationId)
            handshakes.append(connection.handshake);
    }
    return handshakes;
}

int StandinServer::sendToChatSockets(const QString &conversationId, const QByteArray &text) {
    int sent = 0;
    for (QWebSocket *socket : chatSockets(conversationId)) {
        socket->sendTextMessage(QString::fromUtf8(text));
        ++sent;
    }
    // The count is the number of connected sockets that got the frame, so 0 means none was open
    // for the conversation.
    return sent;
}

QList<QByteArray> StandinServer::chatFramesReceived(const QString &conversationId) const {
    // An unknown conversation gives an empty list.
    return m_chatFrames.value(conversationId);
}

void StandinServer::closeChatSockets(const QString &conversationId) {
    // A normal close: each socket then deletes itself through its disconnected connection, and
    // chatSockets no longer returns it.
    for (QWebSocket *socket : chatSockets(conversationId))
        socket->close();
}

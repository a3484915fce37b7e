#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

class ApiService;
class QWebSocket;

// The chat's live connection: at most one WebSocket, that of the open conversation, opened with the
// stored access token and the service cookies of the run. Inbound JSON frames come out of
// frameReceived together with the conversation their socket belongs to; a listener connected once
// misses none of them. Nothing here reconnects or pings by itself, and nothing is shown to the user.
//
// Frames sent while the handshake runs wait and go out, in order, once it is done; without a socket a
// frame is dropped. A handshake that has not been answered within the service's request time-out (on
// AppClock) is given up: the socket ends (connectionEnded) and the frames that waited are dropped. Inbound
// text is decoded by the replies' JSON decoder under its depth rule; what it refuses, and anything that is
// not an object, is dropped and the socket stays open. A message larger than kMaxChatMessageBytes is refused
// by the socket itself, which then ends (connectionEnded).
class WebSocketService : public QObject {
    Q_OBJECT
public:
    // The instance of the run, on the run's ApiService.
    static WebSocketService &instance();

    explicit WebSocketService(ApiService &api, QObject *parent = nullptr);
    ~WebSocketService() override;

    // Closes any open socket, then opens the one of the conversation (nothing without a stored access
    // token). Completes once the handshake has been started; never throws. Of two overlapping calls the
    // later one's socket is the one left open.
    QCoro::Task<> connect(QString conversationId);
    // Closes the socket, if any, and forgets it; frames still waiting are dropped.
    void disconnect();

    enum class SendOutcome {
        sent,    // handed to the open socket
        waiting, // the handshake runs: it goes out once the socket is open (see opened())
        dropped, // no socket (or the frame could not be written): the service never sees it
    };
    // Sends one frame as JSON text (the object's own key order).
    SendOutcome sendMessage(const Json &frame);
    void sendTyping(bool isTyping);
    // One read frame for all ids; an empty list sends nothing.
    void markAsRead(const QStringList &messageIds);

    bool isOpen() const;
    bool isConnecting() const;
    // The conversation of the current socket; empty when there is none.
    QString conversationId() const { return m_conversationId; }

    // The socket form of an address: "https" becomes "wss", "http" becomes "ws", anything else stays.
    static QString socketBase(const QString &baseUrl);
    QString _baseUrl() const;

signals:
    // One decoded inbound frame (a JSON object) of the current socket.
    void frameReceived(const Json &frame, const QString &conversationId);
    // The handshake of the conversation's socket is done and the frames that waited for it have gone out.
    // A socket that ends before this signal has dropped every frame that waited.
    void opened(const QString &conversationId);
    // The socket of the conversation has ended (closed by either side or failed).
    void connectionEnded(const QString &conversationId);

private:
    void attach(QWebSocket *socket, const QString &conversationId);
    void onText(QWebSocket *socket, const QString &text);
    void onEnded(QWebSocket *socket);
    void flushQueue();

    ApiService &m_api;
    QPointer<QWebSocket> m_socket;
    QString m_conversationId;
    QList<QByteArray> m_queue; // frames sent while the handshake runs
    quint64 m_generation = 0;  // raised by every connect and disconnect; older calls give up
};

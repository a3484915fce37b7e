#pragma once

#include "standin/standin_areas.h"
#include "standin/standin_reply.h"
#include "standin/standin_request.h"
#include "standin/standin_routes.h"
#include "standin/standin_state.h"

#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <list>
#include <map>
#include <memory>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

// The stand-in marketplace: an HTTP service on 127.0.0.1 that records every request, answers from
// scripted replies first and from its built-in routes second, and accepts the chat's WebSocket upgrade
// on the same origin ("/ws/chat/<id>/").
class StandinServer : public QObject, public StandinChatSink {
    Q_OBJECT
public:
    explicit StandinServer(QObject *parent = nullptr);
    ~StandinServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"

    // Demo data: the seller and moderator accounts, the reference lists, the seller's profile.
    void seedDemoData();
    StandinState &state() { return m_state; }

    // Recorded requests, oldest first (WebSocket handshakes included).
    QList<StandinRequest> requests() const { return m_requests; }
    StandinRequest lastRequest() const;
    void clearRequests() { m_requests.clear(); }
    // Requests whose path (without the query) equals `path`.
    QList<StandinRequest> requestsTo(const QString &path) const;

    // Scripts the reply to `method` and `path`. A path with '?' must match path and query exactly; one
    // without matches the path whatever the query. Once-replies are used first, in the order scripted;
    // a lasting reply replaces the previous lasting one for that method and path.
    void script(const QByteArray &method, const QString &path, const ScriptedReply &reply);
    void clearScripts();

    // Replies that are waiting for their delay (or forever).
    int pendingReplyCount() const { return int(m_pending.size()); }
    // Bytes of streamed bodies handed to the sockets so far (the client may not have read them all).
    qint64 streamedBytesWritten() const { return m_streamedBytes; }

    // Chat sockets.
    QList<QWebSocket *> chatSockets(const QString &conversationId) const;
    // Handshakes of accepted chat sockets, oldest first; all conversations when `conversationId` is empty.
    QList<StandinRequest> chatHandshakes(const QString &conversationId = QString()) const;
    // Sends one text frame to every open socket of the conversation; gives how many got it.
    int sendToChatSockets(const QString &conversationId, const QByteArray &text);
    int sendToChat(const QString &conversationId, const QByteArray &text) override {
        return sendToChatSockets(conversationId, text);
    }
    // Text frames that clients sent on the conversation's sockets, oldest first.
    QList<QByteArray> chatFramesReceived(const QString &conversationId) const;
    // Closes every open socket of the conversation from the server's side.
    void closeChatSockets(const QString &conversationId);
    void closeChat(const QString &conversationId) override { closeChatSockets(conversationId); }

signals:
    void requestRecorded(const StandinRequest &request);
    void chatSocketConnected(const QString &conversationId, QWebSocket *socket);
    void chatFrameReceived(const QString &conversationId, const QByteArray &text);

private:
    struct PendingReply {
        QPointer<QTcpSocket> socket;
        std::unique_ptr<QHttpServerResponder> responder;
        ScriptedReply reply;
    };
    struct ChatConnection {
        QString conversationId;
        StandinRequest handshake;
        QPointer<QWebSocket> socket;
    };

    static StandinRequest toStandinRequest(const QHttpServerRequest &request);
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    ScriptedReply replyFor(const StandinRequest &request);
    std::optional<ScriptedReply> takeScripted(const StandinRequest &request);
    void respond(QHttpServerResponder &&responder, const ScriptedReply &reply);
    void streamBody(QHttpServerResponder &&responder, const ScriptedReply &reply);
    // A body trickled byte by byte, cut off, or both (ScriptedReply::trickleMs, cutAt).
    void dripBody(QHttpServerResponder &&responder, const ScriptedReply &reply);
    void acceptChatSockets();
    void record(const StandinRequest &request);

    QHttpServer m_http;
    quint16 m_port = 0;
    StandinState m_state;
    StandinRoutes m_routes;
    QList<StandinRequest> m_requests;

    struct Script {
        QList<ScriptedReply> once;
        std::optional<ScriptedReply> lasting;
    };
    QHash<QString, Script> m_scripts; // by "METHOD path"

    std::map<int, PendingReply> m_pending;
    int m_nextPendingId = 1;
    qint64 m_streamedBytes = 0;

    std::list<ChatConnection> m_chat;
    QHash<QString, QList<QByteArray>> m_chatFrames;
};

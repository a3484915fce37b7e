#pragma once

#include "fixtures/app_fixture.h"
#include "core/services/websocket_service.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_chat.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Counts what it is asked; answers "<code> text" or fails when told to.
class CountingTranslator : public IMachineTranslator {
public:
    int calls = 0;
    bool failing = false;
    // Every call is counted, failing ones included, so tests can tell a cache hit from a real
    // call. A success returns the target code in angle brackets, a space, then the input, e.g.
    // "Salom" to "en" gives "<en> Salom".
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        ++calls;
        if (failing)
            co_return MachineTranslation{false, {}, QStringLiteral("unreachable")};
        co_return MachineTranslation{
            true, QStringLiteral("<") + targetCode + QStringLiteral("> ") + text, {}};
    }
};

inline QByteArray newMessageFrame(const Json &data) {
    return standinChatFrame("new_message", data);
}

// The chat state against the stand-in: a signed-in seller, the service client, the socket and a
// translator that counts its calls. Test classes derive from it and call setUp() and tearDown() from
// their init() and cleanup().
class ChatProviderFixture {
protected:
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<WebSocketService> socket;
    // Shared rather than unique because the provider's deps hold it too, while tests still read
    // calls and set failing afterwards.
    std::shared_ptr<CountingTranslator> translator;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<ChatProvider> chat;
    // Returned by deps.now, so any time the provider derives, such as a preview's time label, does
    // not depend on the wall clock.
    QDateTime frozen{QDate(2026, 12, 14), QTime(11, 30, 5, 123)};
    StandinAccount *seller = nullptr;
    // Holds the files picture() writes; they go away with the fixture.
    QTemporaryDir dir;

    StandinChatState &standin() { return server->state().area<StandinChatState>(); }

    // The session is opened on the server first, so the session id, CSRF and access tokens written
    // into preferences are ones it accepts. With withUserId false, user_id is left out of the
    // settings, so the provider has no own id to compare senders against.
    void signInAs(StandinAccount &account, bool withUserId = true) {
        const StandinCredentials session = server->state().openSession(account.id);
        QHash<QString, QString> settings;
        if (withUserId)
            settings.insert(QStringLiteral("user_id"), QString::number(account.id));
        resetPrefs({{QStringLiteral("session_id"), QString::fromLatin1(session.sessionId)},
                    {QStringLiteral("csrf_token"), QString::fromLatin1(session.csrfToken)},
                    {QStringLiteral("access_token"), QString::fromLatin1(session.access)}},
                   settings);
    }

    void makeChat(bool withUserId = true) {
        signInAs(*seller, withUserId);
        ChatProvider::Deps deps;
        deps.api = api.get();
        deps.socket = socket.get();
        deps.translator = translator;
        deps.auth = auth.get();
        // Stop own typing after 300 ms, expire a peer's typing mark after 500 ms and hide the
        // floating date after 100 ms, far below the defaults, so timer tests finish quickly.
        deps.timings = ChatTimings{std::chrono::milliseconds(300), std::chrono::milliseconds(500),
                                   std::chrono::milliseconds(100)};
        deps.now = [this] { return frozen; };
        chat = std::make_unique<ChatProvider>(deps);
    }

    // Opens a conversation and waits until its socket is up.
    void open(const QString &id) {
        // Waits for the history first, then for the socket that the load opens, then for exactly
        // one socket on that conversation at the server. Frames the server sends afterwards
        // therefore have a path to the provider.
        QCoro::waitFor(chat->loadHistory(id));
        QTRY_VERIFY(socket->isOpen());
        QTRY_COMPARE(server->chatSockets(id).size(), 1);
    }

    QList<QByteArray> framesTo(const QString &id) const { return server->chatFramesReceived(id); }
    // Keeps only frames whose bytes contain the quoted "send_message" type, dropping receipts and
    // typing frames.
    QList<QByteArray> sendFramesTo(const QString &id) const {
        QList<QByteArray> out;
        for (const QByteArray &frame : framesTo(id)) {
            if (frame.contains("\"send_message\""))
                out.append(frame);
        }
        return out;
    }

    // Written whole into place: a test asks for it again while an upload of it is being opened, and an
    // upload refuses a file that is empty at that moment.
    PickedFile picture(const QString &name = QStringLiteral("photo.png")) {
        // QSaveFile writes to a temporary and renames it on commit(), so the final path never
        // holds a partly written or empty file; 2048 bytes keeps it non-empty.
        QSaveFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2048, 'p'));
        file.commit();
        return PickedFile{file.fileName(), name};
    }

    Json messageJson(const QString &id, qint64 sender, const QString &content,
                     const QString &type = QStringLiteral("text"), const Json &meta = nullptr) {
        Json m = Json::object();
        m["id"] = id.toStdString();
        m["sender_id"] = sender;
        m["content"] = content.toStdString();
        m["message_type"] = type.toStdString();
        m["file_meta"] = meta;
        m["status"] = "sent";
        return m;
    }

    void setUp() {
        // Set on every setUp so a scale changed in one test cannot carry into the next.
        AppClock::setScale(1.0);
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        // Turned off here so the only customer frames that arrive are the ones a test sends.
        standin().customerAnswers = false;
        seller = server->state().accountByPhone(QStringLiteral("998901234567"));
        api = std::make_unique<ApiService>(server->baseUrl());
        socket = std::make_unique<WebSocketService>(*api);
        translator = std::make_shared<CountingTranslator>();
        auth = std::make_unique<AuthProvider>();
        auth->setAuthenticated(true);
        makeChat();
    }
    void tearDown() {
        // Teardown runs in reverse order of dependency: the provider uses auth, socket and client,
        // the socket uses the client, and the client talks to the server.
        chat.reset();
        auth.reset();
        socket.reset();
        api.reset();
        server.reset();
    }
};

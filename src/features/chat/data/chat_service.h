#pragma once

#include "core/services/api_service.h"
#include "features/chat/data/models/conversation.h"
#include "features/chat/data/models/message.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// A list the chat's REST calls give back. `failure` holds the reason when the request itself failed
// (no network, an error status, an ended session), so that a failed load can be told from an empty one.
template <typename Record> struct ChatList {
    QList<Record> items;
    std::optional<QString> failure;
};

// The chat's REST client on the shared ApiService: the conversation list, one conversation's history
// and the upload of a photo or video. Live traffic goes over the chat socket instead.
class ChatService {
public:
    explicit ChatService(ApiService &apiService = ApiService::instance());

    // GET /api/chat/list/. A reply whose data is not a list gives no conversations. An element that
    // cannot be read throws ParseError: the list as a whole is then unreadable.
    QCoro::Task<ChatList<Conversation>> getMyConversations();

    // GET /api/chat/<id>/history/?page=1, oldest first as the service lists it; the same rules. The
    // records are read off the user-interface thread.
    QCoro::Task<ChatList<Message>> getHistory(QString conversationId);

    // Multipart POST /api/chat/upload/: the field `type` and, for the kinds "image", "video", "audio"
    // and "document", the file as the part "file". `progress` gets (sent, total) reports with a known
    // total. The result map comes back unchanged.
    QCoro::Task<ApiResult> uploadFile(PickedFile file, QString kind, SendProgress progress);

    // Reads a history's records and puts them newest first (for the state object; public for the
    // benchmark). Throws ParseError.
    static QList<Message> newestFirst(const Json &elements);

    ApiService &apiService;
};

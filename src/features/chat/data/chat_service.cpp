/*
 * Issues the chat's REST requests through the shared ApiService and turns each reply into a
 * ChatList, or passes the upload's result through as it came. A failed request fills `failure` and
 * leaves the items empty, so a failed load can be told from an empty one. A history reply is read
 * on a pool thread by readOffThread, which returns the messages or the text of the exception
 * thrown while reading them. The coroutine then rethrows that text as ParseError.
 */
#include "features/chat/data/chat_service.h"

#include "core/services/net/list_reply.h"
#include "core/utils/parse_error.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>

namespace {

// The outcome of reading a history on a worker thread.
struct HistoryRead {
    QList<Message> messages;
    std::optional<std::string> error;
};

// Runs newestFirst on a global-pool thread and fulfils a QPromise with the outcome. The promise is
// held by a shared pointer so that the worker lambda keeps it alive after this function returns.
// The exception is caught on the worker and carried as text, so nothing is thrown on that thread.
QFuture<HistoryRead> readOffThread(Json elements) {
    auto promise = std::make_shared<QPromise<HistoryRead>>();
    QFuture<HistoryRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, elements = std::move(elements)]() mutable {
        HistoryRead read;
        try {
            read.messages = ChatService::newestFirst(elements);
        } catch (const std::exception &e) {
            read.error = e.what();
        }
        elements = Json(); // let go here, before the result is handed over
        promise->addResult(std::move(read));
        promise->finish();
    });
    return future;
}

} // namespace

ChatService::ChatService(ApiService &apiService)
    : apiService(apiService) {}

QCoro::Task<ChatList<Conversation>> ChatService::getMyConversations() {
    const ApiResult result = co_await apiService.get(QStringLiteral("/api/chat/list/"));
    ChatList<Conversation> list;
    if (!result.success) {
        list.failure = result.message;
        co_return list;
    }
    list.items = readRecords<Conversation>(result, ListShape::listOnly);
    co_return list;
}

QList<Message> ChatService::newestFirst(const Json &elements) {
    QList<Message> messages = readRecords<Message>(elements);
    // The service lists the oldest message first, so reversing puts the newest first: records A,
    // B, C become C, B, A.
    std::reverse(messages.begin(), messages.end());
    return messages;
}

QCoro::Task<ChatList<Message>> ChatService::getHistory(QString conversationId) {
    ApiResult result = co_await apiService.get(QStringLiteral("/api/chat/") + conversationId +
                                               QStringLiteral("/history/?page=1"));
    ChatList<Message> list;
    if (!result.success) {
        list.failure = result.message;
        co_return list;
    }
    // A successful reply whose data is not an array is logged with its shape and gives an empty
    // list with no failure set.
    if (!result.data.is_array()) {
        qDebug().noquote() << "💬 History reply without a list:" << shapeOf(result.data);
        co_return list;
    }
    // The data is moved into the worker, so `result.data` must not be read after this line.
    HistoryRead read = co_await readOffThread(std::move(result.data));
    // The reading error is rethrown only after the worker has finished, as ParseError with the
    // original text.
    if (read.error)
        throw ParseError(*read.error);
    list.items = std::move(read.messages);
    co_return list;
}

QCoro::Task<ApiResult> ChatService::uploadFile(PickedFile file, QString kind, SendProgress progress) {
    static const QStringList fileKinds{QStringLiteral("image"), QStringLiteral("video"),
                                       QStringLiteral("audio"), QStringLiteral("document")};
    std::optional<PickedFile> part;
    // A kind outside these four sends only the `type` field and no file part; the picked file is
    // dropped.
    if (fileKinds.contains(kind))
        part = std::move(file);
    FormFields fields;
    fields.append({QStringLiteral("type"), kind});
    co_return co_await apiService.multipartWithProgress(QStringLiteral("/api/chat/upload/"),
                                                        std::move(fields), {}, std::move(part),
                                                        QStringLiteral("file"), std::move(progress));
}

// The chat's hot paths: one inbound message merged into a long conversation, and a long history read.
#include "features/chat/data/chat_service.h"
#include "features/chat/presentation/provider/message_merge.h"

#include <benchmark/benchmark.h>

namespace {

Json historyReply(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json message = Json::object();
        message["id"] = std::to_string(100000 + i);
        message["sender_id"] = i % 2 ? 7 : 9001;
        message["content"] = "Assalomu alaykum, mahsulot hali bormi?";
        message["message_type"] = "text";
        message["file_url"] = nullptr;
        message["file_meta"] = nullptr;
        message["status"] = "read";
        message["created_at"] = "2026-12-14T11:30:05.123456Z";
        message["is_me"] = i % 2 == 1;
        message["reply_to"] = nullptr;
        list.push_back(message);
    }
    return list;
}

// A peer's new message: no id and no twin matches, so both searches run through the whole list before
// it is put in front (the worst case). The list keeps its size: the message is taken off again.
void BM_MergeNewMessageInto5000(benchmark::State &state) {
    QList<Message> messages = ChatService::newestFirst(historyReply(5000));
    for (int i = 0; i < 20; ++i) // some pending messages of the user, as while sending
        messages[i] = messages.at(i).copyWith(QStringLiteral("sending"));
    const Message incoming = Message::fromJson(
        Json::parse(R"({"id": "999999", "sender_id": 9001, "content": "Yangi xabar", "status": "sent"})"));
    for (auto _ : state) {
        MessageMerge::Outcome outcome = MessageMerge::merge(messages, incoming, true);
        benchmark::DoNotOptimize(outcome);
        messages.removeFirst();
    }
}

void BM_ReadHistoryOf5000(benchmark::State &state) {
    const Json reply = historyReply(5000);
    for (auto _ : state) {
        QList<Message> messages = ChatService::newestFirst(reply);
        benchmark::DoNotOptimize(messages);
    }
}

} // namespace

BENCHMARK(BM_MergeNewMessageInto5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadHistoryOf5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

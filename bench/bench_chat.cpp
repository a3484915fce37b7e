// The chat's hot paths: one inbound message merged into a long conversation, a long history read, and
// one upload progress report while a long conversation is shown.
//
// Figures to read: BM_UploadProgressWith5000, the interface thread's work for one progress report of an
// upload (from the report to the repainted window) with 5,000 messages on the chat page, against its
// floor, repainting the uploading bubble alone (goal: within 0.5 ms; the line after the table). The page
// runs offscreen against the stand-in marketplace, in stores of a temporary folder.
//
// BM_ListResizeEmoji2000 and BM_ListDragEmoji2000: a message list of 2,000 rows of 4,000 units of family
// emoji, one width step of the list (or one jump of the scroll bar) and its paint, against the same list
// of prose rows (goal: within 3x, and within 200 ms a step). The rows the list leaves to later turns
// (those near the view) are not part of a step.
#include "core/providers/providers.h"
#include "core/services/api_service.h"
#include "core/services/picked_file.h"
#include "core/utils/app_theme.h"
#include "features/chat/data/chat_service.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/chat/presentation/provider/message_merge.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "floor_ratio.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_chat.h"
#include "standin/standin_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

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

bool waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The chat page of a signed-in seller showing a conversation of 5,000 messages, with the upload of a
// photo under way: its body is out, the service holds its answer.
struct ShownConversation {
    StandinServer server;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<QWidget> window;
    ChatScreen *page = nullptr;
    QString uploadId;
    std::optional<QCoro::Task<std::optional<Json>>> upload;

    bool open(const QString &folder) {
        if (!server.listen())
            return failed("the stand-in did not listen");
        server.seedDemoData();
        StandinAccount *seller = server.state().accountByPhone(QStringLiteral("998901234567"));
        StandinChatState &chat = server.state().area<StandinChatState>();
        chat.customerAnswers = false;
        chat.uploadMode = StandinChatState::UploadMode::slow;
        chat.slowUploadMs = 3600 * 1000;
        StandinChatConversation conversation{QStringLiteral("77"), seller->id, 9009, QStringLiteral("Bekzod"),
                                             0};
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-60);
        for (int i = 0; i < 5000; ++i)
            chat.addMessage(conversation, i % 2 ? seller->id : 9009,
                            QStringLiteral("Assalomu alaykum, mahsulot hali bormi? ") + QString::number(i),
                            QStringLiteral("text"), nullptr, nullptr, std::nullopt,
                            standinChatTime(start.addSecs(i * 1000)));
        chat.conversations.push_back(conversation);

        const StandinCredentials session = server.state().openSession(seller->id);
        ApiService::resetInstance(server.baseUrl());
        resetPrefs({{QStringLiteral("session_id"), QString::fromLatin1(session.sessionId)},
                    {QStringLiteral("csrf_token"), QString::fromLatin1(session.csrfToken)},
                    {QStringLiteral("access_token"), QString::fromLatin1(session.access)}},
                   {{QStringLiteral("user_id"), QString::number(seller->id)}});
        providers = std::make_unique<Providers>();
        providers->registerLazy<ChatProvider>();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        page = new ChatScreen(window.get());
        layout->addWidget(page);
        window->resize(1200, 900);
        window->show();

        ChatProvider &state = Providers::of<ChatProvider>();
        page->selectConversation(QStringLiteral("77"));
        if (!waitUntil([&] { return !state.isLoading() && state.messages().size() == 5000; }, 60000))
            return failed("the conversation did not load");
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(QColor(0x2e, 0x7d, 0x32));
        const QString path = folder + QStringLiteral("/photo.png");
        if (!photo.save(path))
            return failed("the photo was not written");
        upload.emplace(
            state.uploadFile(PickedFile::fromPath(path), QStringLiteral("image"), QStringLiteral("77")));
        uploadId = state.messages().first().id;
        if (!waitUntil([&] { return state.uploadProgress(uploadId).value_or(0) >= 1.0; }, 20000))
            return failed("the upload's body did not go out");
        // The rows are laid out in batches, the newest last.
        if (!waitUntil([&] { return !page->messageList()->mediaRect(0).isEmpty(); }, 60000))
            return failed("the upload's bubble is not in view");
        waitUntil([] { return false; }, 500); // the picture shown, the page settled
        return true;
    }
    static bool failed(const char *why) {
        std::fprintf(stderr, "bench_chat: %s\n", why);
        return false;
    }
    void close() {
        window.reset(); // the page first, then the state it reads
        providers.reset();
    }
};
ShownConversation *g_shown = nullptr;

// One progress report against the floor: the uploading bubble's rectangle repainted, nothing else.
void BM_UploadProgressWith5000(benchmark::State &state) {
    if (!g_shown) {
        state.SkipWithError("the chat page could not be opened");
        return;
    }
    ChatProvider &chat = Providers::of<ChatProvider>();
    QWidget *viewport = g_shown->page->messageList()->view()->viewport();
    const QRect bubble = g_shown->page->messageList()->mediaRect(0);
    qint64 sent = 0;
    FloorRatio::measureAgainstFloor(
        state, 1.5,
        [&] {
            viewport->update(bubble);
            QCoreApplication::processEvents();
        },
        [&] {
            sent = (sent + 7) % 1000; // a new fraction, a new percentage under the ring
            chat.reportUploadProgress(g_shown->uploadId, sent, 1000);
            QCoreApplication::processEvents();
        });
    state.counters["goal_ms"] = 0.5;
}

// A message list of 2,000 rows of one text, shown in a window of its own.
struct ShownRows {
    QWidget window;
    MessageList *list = new MessageList(&window);
    explicit ShownRows(const QString &text) {
        QList<MessageRow> rows;
        for (int i = 0; i < 2000; ++i) {
            MessageRow row;
            row.id = QString::number(i);
            row.isMe = i % 3 == 0;
            row.text = text;
            row.timeText = QStringLiteral("10:15");
            rows << row;
        }
        window.resize(1400, 800); // the bubbles follow the list's width, not the window's
        list->setGeometry(0, 0, 900, 800);
        window.show();
        list->setMessages(rows, false);
        waitUntil([] { return false; }, 300);
    }
};

QString emojiText() {
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    return family.repeated(363); // 3,993 units
}
QString proseText() {
    return QStringLiteral("Assalomu alaykum, mahsulot hali bormi? Narxi qancha bo'ladi? ").repeated(66).left(3993);
}

// A step as the user makes it: the change, then what the list does in its turn and the paint, and no
// later turn (the near rows' measuring is left pending).
void BM_ListResizeEmoji2000(benchmark::State &state) {
    ShownRows prose(proseText());
    ShownRows emoji(emojiText());
    int step = 0, floorStep = 0;
    const auto resize = [](ShownRows &shown, int &i) {
        ++i;
        shown.list->resize(700 + (i * 37) % 200, 800);
        QCoreApplication::sendPostedEvents();
    };
    FloorRatio::measureAgainstFloor(
        state, 3.0, [&] { resize(prose, floorStep); }, [&] { resize(emoji, step); });
    state.counters["goal_ms"] = 200;
}

void BM_ListDragEmoji2000(benchmark::State &state) {
    ShownRows prose(proseText());
    ShownRows emoji(emojiText());
    int step = 0, floorStep = 0;
    const auto drag = [](ShownRows &shown, int &i) {
        ++i;
        QScrollBar *bar = shown.list->view()->verticalScrollBar();
        bar->setValue(int(qint64(bar->maximum()) * ((i * 7919) % 1000) / 1000));
        QCoreApplication::sendPostedEvents();
    };
    FloorRatio::measureAgainstFloor(
        state, 3.0, [&] { drag(prose, floorStep); }, [&] { drag(emoji, step); });
    state.counters["goal_ms"] = 200;
}

} // namespace

BENCHMARK(BM_MergeNewMessageInto5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadHistoryOf5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadProgressWith5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListResizeEmoji2000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ListDragEmoji2000)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv) {
    // Settings, credentials and caches of a folder of this run only.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_chat"));
    AppTheme::apply(app); // as the application looks
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto shown = std::make_unique<ShownConversation>();
    if (shown->open(home.path()))
        g_shown = shown.get();
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_shown = nullptr;
    shown->close();
    return 0;
}

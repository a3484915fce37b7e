#pragma once

// The chat page of the signed-in demo seller against the stand-in, as page tests drive it: opened from
// the seller menu with its three conversations listed, a conversation chosen by a click in the list, and
// the frames the service received.

#include "fixtures/app_fixture.h"
#include "core/services/file_picker.h"
#include "core/services/libre_translate_client.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "standin/standin_chat.h"

#include <QListView>
#include <QTest>

struct ChatPageFixture {
    AppFixture app;

    // The chat page with its conversations listed, or null.
    ChatScreen *openChat(AppLocale locale = AppLocale::uz) {
        app.beforeStateObjects = [this](Providers &providers) {
            // The chat's translator talks to this test's stand-in.
            providers.registerLazy<ChatProvider>([this] {
                ChatProvider::Deps deps;
                deps.translator = std::make_shared<LibreTranslateClient>(
                    QUrl(app.server->baseUrl().toString() + QStringLiteral("/translate")), QString());
                deps.auth = app.auth;
                return std::make_unique<ChatProvider>(deps);
            });
        };
        app.startSignedIn(AppFixture::Role::seller, MenuPage::buyurtmalar, locale);
        ChatScreen *page = app.menuPage<ChatScreen>();
        const bool listed =
            page &&
            QTest::qWaitFor([page] { return page->sidebar()->list()->model()->rowCount() == 3; }, 8000);
        return listed ? page : nullptr;
    }
    ChatProvider &chat() { return Providers::of<ChatProvider>(); }
    StandinChatState &standin() { return app.server->state().area<StandinChatState>(); }
    // Clicks the conversation in the list; gives whether its history and socket came.
    bool choose(ChatScreen *page, const QString &id) {
        QTest::mouseClick(page->sidebar()->list()->viewport(), Qt::LeftButton, {},
                          page->sidebar()->rowRect(id).center());
        return QTest::qWaitFor([&] { return !chat().isLoading() && !chat().messages().isEmpty(); }, 5000) &&
               QTest::qWaitFor([&] { return !app.server->chatSockets(id).isEmpty(); }, 5000);
    }
    QList<Json> framesOf(const QString &id, const std::string &type) {
        QList<Json> found;
        for (const QByteArray &text : app.server->chatFramesReceived(id)) {
            const Json frame = Json::parse(text.toStdString(), nullptr, false);
            if (frame.is_object() && frame.value("type", std::string()) == type)
                found.append(frame);
        }
        return found;
    }
    int sellerId() {
        return app.server->state().accountByPhone(AppFixture::phoneOf(AppFixture::Role::seller))->id;
    }
    void stop() {
        FilePicker::setInstance(nullptr);
        app.stop();
        app.beforeStateObjects = nullptr;
    }
};

/*
 * Drives the chat page end to end: the conversation list, sending and receiving over a
 * conversation's socket, replies, the message menu with copy and translation, whole-chat
 * translation, media in the full-screen viewer, scrolling at the foot of the list, and attaching
 * files. TestChatScreen owns one ChatPageFixture and forwards to it, adding small helpers for the
 * message menu, right clicks, the language dialog and checking that the newest bubble is in view.
 * Each test opens the page and chooses a conversation. It then pushes frames with
 * app.server->sendToChat or acts on widgets, and reads back model rows, provider state, received
 * frames and notices. cleanup stops the fixture after every test, and initTestCase installs the
 * video player factory once for the whole run.
 */
#include "chat_page_fixture.h"
#include "core/services/file_picker.h"
#include "core/services/libre_translate_client.h"
#include "core/widgets/emoji/emoji_panel.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "fakes/fake_file_picker.h"
#include "fakes/fake_video_player.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/chat/presentation/widgets/chat_app_bar.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "checks/fifo_guard.h"
#include "i18n/translations.h"
#include "standin/standin_chat.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

class TestChatScreen : public QObject {
    Q_OBJECT
    ChatPageFixture fixture;
    // A reference into the fixture, so the tests use app just as the fixture's own methods do.
    AppFixture &app = fixture.app;

    ChatScreen *openChat(AppLocale locale = AppLocale::uz) { return fixture.openChat(locale); }
    ChatProvider &chat() { return fixture.chat(); }
    StandinChatState &standin() { return fixture.standin(); }
    // QVERIFY here returns only from this helper. The caller keeps running, but the test is
    // already recorded as failed.
    void choose(ChatScreen *page, const QString &id) { QVERIFY(fixture.choose(page, id)); }
    QList<Json> framesOf(const QString &id, const std::string &type) { return fixture.framesOf(id, type); }
    // Finds the message menu by its object name; false when there is none or it is hidden.
    bool menuShown() {
        auto *menu = app.window->findChild<QMenu *>("chatMessageMenu");
        return menu && menu->isVisible();
    }
    void rightClick(MessageList *list, const QPoint &at) {
        // A mouse context-menu event, carrying its position both in viewport coordinates and
        // mapped to global ones, is sent straight to the viewport as a right click would be.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->view()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->view()->viewport(), &event);
    }
    // The newest message's bubble lies wholly inside the list's view.
    static bool newestInView(MessageList *list) {
        // An empty rect means bubble 0 is not laid out. contains demands the whole bubble inside
        // the viewport, so a bubble cut off at the edge counts as out of view.
        const QRect newest = list->bubbleRect(0);
        return !newest.isEmpty() && list->view()->viewport()->rect().contains(newest);
    }
    int sellerId() { return fixture.sellerId(); }
    QListWidget *languageList() { return app.window->findChild<QListWidget *>("chatLanguageList"); }
    // Waits for the visible language dialog, expects exactly one exact match for the name, and
    // clicks the centre of that item's rect.
    void pickLanguage(const QString &name) {
        QTRY_VERIFY(languageList() && languageList()->isVisible());
        const auto items = languageList()->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(languageList()->viewport(), Qt::LeftButton, {},
                          languageList()->visualItemRect(items.first()).center());
    }

private slots:
    // Run once before all tests, so every video bubble gets a FakeVideoPlayer.
    void initTestCase() { VideoPlayer::setFactory(FakeVideoPlayer::factory()); }
    void cleanup() { fixture.stop(); }

    void theConversationsThenAnOpenChat_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("Uzbek") << AppLocale::uz << "uz";
        QTest::newRow("Russian") << AppLocale::ru << "ru";
    }
    void theConversationsThenAnOpenChat() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, name);
        ChatScreen *page = openChat(locale);
        QVERIFY(page);
        // No placeholder is left: the chat page itself is shown, and before any choice only the
        // prompt to select a conversation is visible.
        QVERIFY(!app.window->findChild<QWidget *>("pagePlaceholder"));
        QVERIFY(app.window->findChild<QLabel *>("chatSelectPrompt")->isVisible());
        grabTo(app.window.get(), "chat_page_list_" + name);
        choose(page, "12");
        QCOMPARE(page->selectedConversationId(), QStringLiteral("12"));
        // Once loaded, the model has one message row for each of the provider's messages.
        QTRY_COMPARE(page->messageList()->model()->messageCount(), chat().messages().size());
        QVERIFY(page->messageList()->model()->message(0).dateChip); // today's message after yesterday's
        grabTo(app.window.get(), "chat_page_open_" + name);
    }

    // The composer's icon buttons and the message list name themselves in the user's language, for a
    // screen reader and in their tool tips.
    void theControlsAreNamedInTheUsersLanguage() {
        ChatScreen *page = openChat(AppLocale::ru);
        QVERIFY(page);
        choose(page, "12");
        auto *emoji = app.window->findChild<QToolButton *>("chatEmojiButton");
        auto *send = app.window->findChild<QToolButton *>("chatSend");
        QVERIFY(emoji && send);
        // The Russian strings come from the ru translations; each button's accessible name and
        // tool tip must both carry them.
        QCOMPARE(emoji->accessibleName(), QStringLiteral("Эмодзи"));
        QCOMPARE(emoji->toolTip(), QStringLiteral("Эмодзи"));
        QCOMPARE(send->accessibleName(), QStringLiteral("Отправить"));
        QCOMPARE(send->toolTip(), QStringLiteral("Отправить"));
        QCOMPARE(page->messageList()->view()->accessibleName(), QStringLiteral("Сообщения"));
    }

    void sendingShowsTheClockThenTheTickAndTheAnswer() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "21");
        // Blanks only: nothing goes and the text stays.
        QTest::keyClicks(page->input()->field(), "   ");
        QTest::keyClick(page->input()->field(), Qt::Key_Return);
        // The blanks are still in the field, so a text made only of blanks is refused before
        // sending instead of being trimmed and cleared.
        QCOMPARE(page->input()->text(), QStringLiteral("   "));
        page->input()->clear();

        // With echo off, the sent message waits at sending until the test supplies the echo
        // itself.
        standin().echo = false;
        QTest::keyClicks(page->input()->field(), "Salom, bor");
        QTest::keyClick(page->input()->field(), Qt::Key_Return);
        QVERIFY(page->input()->text().isEmpty());
        QTRY_COMPARE(page->messageList()->model()->message(0).status, QStringLiteral("sending"));
        QTRY_COMPARE(framesOf("21", "send_message").size(), 1);
        // The echo arrives: the tick takes the clock's place in the same row.
        const Json sent = framesOf("21", "send_message").first();
        StandinChatConversation *conversation = standin().find("21");
        // addMessage stores the seller's message in conversation 21 of the server's state and
        // returns its JSON, which is then pushed as a new_message frame.
        const Json echo = standin().addMessage(
            *conversation,
            app.server->state().accountByPhone(AppFixture::phoneOf(AppFixture::Role::seller))->id,
            QStringLiteral("Salom, bor"));
        app.server->sendToChat("21", standinChatFrame("new_message", echo));
        QTRY_COMPARE(page->messageList()->model()->message(0).status, QStringLiteral("sent"));
        QCOMPARE(page->messageList()->model()->message(0).text, QStringLiteral("Salom, bor"));
        Q_UNUSED(sent);

        // A customer's message is answered by a read receipt.
        const Json peer = standin().addMessage(*conversation, 9003, QStringLiteral("Rahmat!"));
        // The count is taken before the frame goes out, so the check below needs a new
        // read_messages frame and cannot pass on an old one.
        const int receipts = framesOf("21", "read_messages").size();
        app.server->sendToChat("21", standinChatFrame("new_message", peer));
        QTRY_COMPARE(page->messageList()->model()->message(0).text, QStringLiteral("Rahmat!"));
        QTRY_VERIFY(framesOf("21", "read_messages").size() > receipts);

        // The typing mark comes and goes.
        app.server->sendToChat("21", standinTypingFrame(9003, true));
        QTRY_VERIFY(page->appBar()->typingIndicator()->isVisible());
        grabTo(app.window.get(), "chat_page_typing");
        app.server->sendToChat("21", standinTypingFrame(9003, false));
        QTRY_VERIFY(!page->appBar()->typingIndicator()->isVisible());
    }

    // In an active window the focus moves at once, as it does for a user.
    void theEmojiButtonOpensAndClosesItsPanel() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        QApplication::setActiveWindow(app.window.get());
        app.window->activateWindow();
        // Focus checks only mean something once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        ComposerField *field = page->input()->field();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        auto *button = page->input()->findChild<QToolButton *>("chatEmojiButton");
        QVERIFY(button);

        const int sidebarWidth = page->sidebar()->width();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(page->input()->emojiPanel()->isVisible());
        // Opening the panel takes focus away from the field.
        QVERIFY(!field->hasFocus());
        QTest::qWait(20);
        QCOMPARE(page->sidebar()->width(), sidebarWidth); // the panel fits the conversation's side
        grabTo(app.window.get(), "chat_page_emoji_open");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!page->input()->isEmojiPanelShown());
        QVERIFY(!page->input()->emojiPanel()->isVisible());
        QVERIFY(field->hasFocus()); // closing gives the field its focus back

        // Opened again, a click into the field closes it too.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(page->input()->emojiPanel()->isVisible());
        // A click inside the field's viewport, not on the button, must close the panel.
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!page->input()->emojiPanel()->isVisible());
        QVERIFY(field->hasFocus());
    }

    // The state's notifications that leave the conversations as they are keep the keyboard's place.
    void theConversationListKeepsItsCurrentRow() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        QListView *list = page->sidebar()->list();
        list->setFocus();
        // Row 2 is made current while the list has focus. The typing frames that follow notify the
        // state without changing any conversation.
        list->setCurrentIndex(list->model()->index(2, 0));
        const QString current = list->currentIndex().data(ConversationListModel::IdRole).toString();
        QVERIFY(!current.isEmpty());

        app.server->sendToChat("12", standinTypingFrame(9001, true));
        QTRY_VERIFY(page->appBar()->typingIndicator()->isVisible());
        QCOMPARE(list->currentIndex().row(), 2);
        app.server->sendToChat("12", standinTypingFrame(9001, false));
        QTRY_VERIFY(!page->appBar()->typingIndicator()->isVisible());
        QCOMPARE(list->currentIndex().row(), 2);

        // Conversations that change and move keep the current one current, found by its id.
        QList<Conversation> changed = chat().conversations();
        // Swapping rows 1 and 2 moves the current conversation from row 2 to row 1, and the new
        // lastMessage changes the list's contents as well.
        changed.swapItemsAt(1, 2);
        changed[1].lastMessage = QStringLiteral("Yangi xabar");
        page->sidebar()->setConversations(changed, false);
        // The current index followed the conversation's id to row 1, rather than staying on row 2.
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->currentIndex().data(ConversationListModel::IdRole).toString(), current);
        // Down from row 1 reaches row 2, so keyboard navigation goes on from the moved row.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
    }

    void replyByLongPressAndBySwipe() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        MessageList *list = page->messageList();
        // The press below needs bubble 0 to be laid out first.
        QTRY_VERIFY(!list->bubbleRect(0).isEmpty());
        // Long press on the newest (the customer's) bubble.
        QTest::mousePress(list->view()->viewport(), Qt::LeftButton, {}, list->bubbleRect(0).center());
        QTRY_VERIFY(page->input()->isReplyShown());
        QTest::mouseRelease(list->view()->viewport(), Qt::LeftButton, {}, list->bubbleRect(0).center());
        QCOMPARE(page->input()->replyTitle(), t().chat.reply);
        QCOMPARE(page->input()->replyPreview(), chat().messages().first().content.value_or(QString()));
        const QString answered = chat().messages().first().id;
        QTest::keyClicks(page->input()->field(), "1 200 000 so'm");
        QTest::keyClick(page->input()->field(), Qt::Key_Return);
        QTRY_COMPARE(framesOf("12", "send_message").size(), 1);
        // The send_message frame's data carries reply_to_id equal to the id of the message that
        // was answered.
        QCOMPARE(
            QString::fromStdString(framesOf("12", "send_message").first()["data"].value("reply_to_id", "")),
            answered);
        // Sending the answer clears the reply banner.
        QTRY_VERIFY(!page->input()->isReplyShown());

        // A swipe to the right on a customer's bubble.
        int peerIndex = -1;
        // Index 0 is the newest message; the loop stops at the first one not sent by the seller.
        for (int i = 0; i < chat().messages().size(); ++i)
            if (!chat().messages()[i].isMe) {
                peerIndex = i;
                break;
            }
        QVERIFY(peerIndex >= 0);
        list->scrollToMessage(peerIndex);
        QTRY_VERIFY(!list->bubbleRect(peerIndex).isEmpty());
        const QPoint from = list->bubbleRect(peerIndex).center();
        QTest::mousePress(list->view()->viewport(), Qt::LeftButton, {}, from);
        // Two moves, 30 and then 80 pixels to the right, make a horizontal drag that is released
        // 80 px from where it started.
        QTest::mouseMove(list->view()->viewport(), from + QPoint(30, 0));
        QTest::mouseMove(list->view()->viewport(), from + QPoint(80, 0));
        QTest::mouseRelease(list->view()->viewport(), Qt::LeftButton, {}, from + QPoint(80, 0));
        QTRY_VERIFY(page->input()->isReplyShown());
        QTest::mouseClick(page->input()->findChild<QToolButton *>("chatReplyCancel"), Qt::LeftButton);
        QTRY_VERIFY(!page->input()->isReplyShown());
    }

    void copyAndTranslateFromTheMenu() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        const QString text = chat().messages().first().content.value_or(QString());

        page->showContextMenu(0, page->mapToGlobal(QPoint(400, 300)));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = app.window->findChild<QMenu *>("chatMessageMenu")) && menu->isVisible());
        // A text message offers three actions in its menu.
        QCOMPARE(menu->actions().size(), 3);
        menu->findChild<QAction *>("chatMenuCopy")->trigger();
        menu->close();
        QTRY_COMPARE(app.noticeText(), t().chat.copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        // A single translation: the dialog marks the stored language, the result shows both texts.
        page->showContextMenu(0, page->mapToGlobal(QPoint(400, 300)));
        QTRY_VERIFY((menu = app.window->findChild<QMenu *>("chatMessageMenu")) && menu->isVisible());
        menu->findChild<QAction *>("chatMenuTranslate")->trigger();
        menu->close();
        QTRY_VERIFY(languageList());
        // Qt::UserRole + 1 on an item marks the stored target language; for the menu's single
        // translation Russian is marked.
        QVERIFY(
            languageList()->findItems("Russian", Qt::MatchExactly).first()->data(Qt::UserRole + 1).toBool());
        // The search matches names regardless of case: "RU" finds the three names that contain
        // "ru".
        app.window->findChild<QLineEdit *>("chatLanguageSearch")->setText("RU");
        QCOMPARE(languageList()->count(), 3); // Belarusian, Russian, Yoruba
        grabTo(app.window.get(), "chat_language_dialog");
        // Clearing the search brings German back, so pickLanguage can find it.
        app.window->findChild<QLineEdit *>("chatLanguageSearch")->clear();
        pickLanguage("German");
        QLabel *result = nullptr;
        QTRY_VERIFY((result = app.window->findChild<QLabel *>("chatTranslationResult")));
        // The translator's answer here is the text with the chosen code in brackets in front of
        // it; German gives "[de] ".
        QCOMPARE(result->text(), QStringLiteral("[de] ") + text);
        grabTo(app.window.get(), "chat_translation_result");
        QTest::mouseClick(app.window->findChild<QPushButton *>("chatTranslationClose"), Qt::LeftButton);
        QTRY_VERIFY(!app.window->findChild<QLabel *>("chatTranslationResult"));
        QCOMPARE(page->targetLangCode(), QStringLiteral("ru")); // a single translation keeps the stored one

        // A failing translation tells so, instead of showing the text twice.
        app.server->script("POST", "/translate", ScriptedReply::detail("down", 503));
        // Row 1 this time, a different message from the one translated before.
        page->showContextMenu(1, page->mapToGlobal(QPoint(400, 300)));
        QTRY_VERIFY((menu = app.window->findChild<QMenu *>("chatMessageMenu")) && menu->isVisible());
        menu->findChild<QAction *>("chatMenuTranslate")->trigger();
        menu->close();
        pickLanguage("English");
        // The failure shows the generic core error as an error notice, and no result dialog opens.
        QTRY_COMPARE(app.noticeKind(), QStringLiteral("error"));
        QCOMPARE(app.noticeText(), t().core.error);
        QVERIFY(!app.window->findChild<QLabel *>("chatTranslationResult"));
    }

    void wholeChatTranslation() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        QTest::mouseClick(page->appBar()->translateButton(), Qt::LeftButton);
        QTRY_VERIFY(languageList());
        QVERIFY(
            !languageList()->findItems("Russian", Qt::MatchExactly).first()->data(Qt::UserRole + 1).toBool());
        pickLanguage("German");
        // Picking a language turns global translation on at once; the label in the app bar
        // follows.
        QVERIFY(page->isGlobalTranslation());
        QTRY_VERIFY(page->appBar()->translationLabel()->isVisible());
        QCOMPARE(page->appBar()->translationLabel()->text(), t().chat.translationTitle("German"));
        MessageListModel *model = page->messageList()->model();
        // Each row's translation reaches done; row 0 follows the same "[de] " prefix as the single
        // translation.
        QTRY_COMPARE(model->message(0).translation, MessageRow::Translation::done);
        QCOMPARE(model->message(0).translatedText, QStringLiteral("[de] ") + model->message(0).text);
        grabTo(app.window.get(), "chat_whole_translation");
        // Closing from the app bar turns global translation off and sets row 0's translation back
        // to off.
        QTest::mouseClick(page->appBar()->closeButton(), Qt::LeftButton);
        QVERIFY(!page->isGlobalTranslation());
        QCOMPARE(model->message(0).translation, MessageRow::Translation::off);
    }

    void mediaOpenInTheViewer() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "15");
        int photoIndex = -1;
        // The loop does not stop, so photoIndex ends at the last image it finds.
        for (int i = 0; i < chat().messages().size(); ++i)
            if (chat().messages()[i].messageType == QLatin1String("image"))
                photoIndex = i;
        QVERIFY(photoIndex >= 0);
        MessageList *list = page->messageList();
        list->scrollToMessage(photoIndex);
        QTRY_VERIFY(!list->mediaRect(photoIndex).isEmpty());
        QTest::qWait(200);
        grabTo(app.window.get(), "chat_page_photo");

        // Media bubbles have no message menu; text bubbles do.
        rightClick(list, list->mediaRect(photoIndex).center());
        QTest::qWait(50);
        QVERIFY(!menuShown());
        int textIndex = -1;
        // This loop stops at the first text message.
        for (int i = 0; i < chat().messages().size() && textIndex < 0; ++i)
            if (chat().messages()[i].messageType == QLatin1String("text"))
                textIndex = i;
        QVERIFY(textIndex >= 0);
        list->scrollToMessage(textIndex);
        QTRY_VERIFY(!list->bubbleRect(textIndex).isEmpty());
        rightClick(list, list->bubbleRect(textIndex).center());
        QTRY_VERIFY(menuShown());
        app.window->findChild<QMenu *>("chatMessageMenu")->close();

        // The picture grows from its bubble into its full-screen place.
        list->scrollToMessage(photoIndex);
        QTRY_VERIFY(!list->mediaRect(photoIndex).isEmpty());
        const QRect bubble = list->mediaRect(photoIndex);
        // The bubble's top-left corner is taken in global coordinates before the click, then
        // compared with the viewer's origin in the viewer's own coordinates.
        const QPoint bubbleOnScreen = list->view()->viewport()->mapToGlobal(bubble.topLeft());
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, bubble.center());
        FullScreenMediaViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = app.window->findChild<FullScreenMediaViewer *>()));
        QVERIFY(viewer->fileUrl().toString().startsWith(app.server->baseUrl().toString() + "/media/"));
        // The viewer starts from the bubble's exact rect, mapped into itself.
        QCOMPARE(viewer->originRect(), QRect(viewer->mapFromGlobal(bubbleOnScreen), bubble.size()));
        // The growth has ended once the viewer is no longer moving and its media rect equals the
        // full-screen rect.
        QTRY_VERIFY(!viewer->isMoving() && viewer->mediaRect() == viewer->fullScreenRect());
        QVERIFY(viewer->fullScreenRect().width() > bubble.width());
        grabTo(app.window.get(), "chat_page_photo_viewer");
        // A QPointer turns null when its object is deleted, so the wait confirms that closing
        // destroys the viewer.
        QPointer<FullScreenMediaViewer> closing(viewer);
        viewer->closeViewer();
        QTRY_VERIFY(!closing);
    }

    void theNewestMessageStaysAtTheFoot() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        standin().customerAnswers = false;
        choose(page, "12");
        MessageList *list = page->messageList();
        QScrollBar *bar = list->view()->verticalScrollBar();
        StandinChatConversation *conversation = standin().find("12");
        // arrive pushes a message from sender 9001, waits up to 5000 ms for the model to grow, and
        // returns whether it did.
        const auto arrive = [&](const QString &text) {
            const int before = list->model()->messageCount();
            app.server->sendToChat(
                "12", standinChatFrame("new_message", standin().addMessage(*conversation, 9001, text)));
            return QTest::qWaitFor([&] { return list->model()->messageCount() > before; }, 5000);
        };
        for (int i = 0; i < 14; ++i) // enough for the list to scroll
            QVERIFY(arrive("Savol " + QString::number(i)));
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(newestInView(list));

        // "Javob berish" opens the banner, which takes its room from the list: the foot stays in view.
        int height = list->height();
        QTest::mousePress(list->view()->viewport(), Qt::LeftButton, {}, list->bubbleRect(0).center());
        QTRY_VERIFY(page->input()->isReplyShown());
        QTest::mouseRelease(list->view()->viewport(), Qt::LeftButton, {}, list->bubbleRect(0).center());
        // The banner's height comes out of the list's height.
        QTRY_VERIFY(list->height() < height);
        QVERIFY(newestInView(list));
        QVERIFY(arrive("Yana bir savol"));
        QTRY_VERIFY(newestInView(list));
        // The answer is seen at the foot at once.
        QTest::keyClicks(page->input()->field(), "Mana javob");
        QTest::keyClick(page->input()->field(), Qt::Key_Return);
        QTRY_COMPARE(list->model()->message(0).text, QStringLiteral("Mana javob"));
        QTRY_VERIFY(newestInView(list));
        grabTo(app.window.get(), "chat_page_answer_at_the_foot");
        // A smaller window takes room too.
        height = list->height();
        // A window of 1000x700 shrinks the list again.
        app.window->resize(1000, 700);
        QTRY_VERIFY(list->height() < height);
        QTRY_VERIFY(newestInView(list));

        // Scrolled up to read older messages: the view stays where the user left it.
        bar->setValue(10);
        height = list->height();
        // handleReply opens the banner straight for an older message; the list shrinks while the
        // scroll value stays at 10.
        page->handleReply(chat().messages().at(5));
        QTRY_VERIFY(list->height() < height);
        QCOMPARE(bar->value(), 10);
        QVERIFY(arrive("Eski xabarlarni o'qiyapman"));
        // Even after a new arrival and a short wait the value is still 10, and the newest bubble
        // stays out of view.
        QTest::qWait(50);
        QCOMPARE(bar->value(), 10);
        QVERIFY(!newestInView(list));
    }

    void aMessageThatChangesSideOrKindIsRedrawn() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        MessageListModel *model = page->messageList()->model();
        QTRY_COMPARE(model->messageCount(), chat().messages().size());
        Json same = standin().find("12")->messages.back(); // the newest: the customer's text
        const QString id = QString::fromStdString(same["id"].get<std::string>());
        QCOMPARE(model->message(0).id, id);
        QVERIFY(!model->message(0).isMe);

        // The same id is sent again with the seller as sender; the existing row must change
        // instead of a new one being added.
        same["sender_id"] = sellerId(); // the same id, now the seller's own
        app.server->sendToChat("12", standinChatFrame("new_message", same));
        QTRY_VERIFY(model->message(0).isMe);
        same["message_type"] = "video"; // and now a video, its text unchanged
        app.server->sendToChat("12", standinChatFrame("new_message", same));
        QTRY_COMPARE(model->message(0).kind, QStringLiteral("video"));
        QCOMPARE(model->message(0).id, id);
        // The id is unchanged and the row count still equals the provider's, so the resent message
        // took no second row.
        QCOMPARE(model->messageCount(), chat().messages().size());
    }

    void attachingOffersPicturesAndVideosThenAllFiles() {
        QTemporaryDir dir;
        // An upper-case .MOV checks that extension matching ignores case.
        QFile clip(dir.filePath("clip.MOV"));
        QVERIFY(clip.open(QIODevice::WriteOnly) && clip.write("a short clip") > 0);
        clip.close();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("photo.png")));
        // scan.heic is a PNG copied under a .heic name; only the "all files" filter reaches it.
        QVERIFY(QFile::copy(dir.filePath("photo.png"), dir.filePath("scan.heic")));
        FakeFilePicker *picker = FakeFilePicker::install();
        picker->openAnswers = {{dir.filePath("clip.MOV")}};

        ChatScreen *page = openChat();
        QVERIFY(page);
        standin().customerAnswers = false;
        choose(page, "21");
        QTest::mouseClick(page->input()->findChild<QToolButton *>("chatAttach"), Qt::LeftButton);
        QTRY_COMPARE(app.noticeText(), t().chat.fileUploaded);

        // The first filter offers the pictures and the videos together: exactly the extensions the kind
        // rule knows; the second every file.
        QCOMPARE(picker->calls.size(), 1);
        QCOMPARE(picker->calls.first().multiple, false);
        // Filters are joined with ";;", as a Qt file dialog name filter expects.
        const QStringList filters = picker->calls.first().nameFilter.split(";;");
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters.last(), t().core.allFiles + " (*)");
        const QString filter = filters.first();
        QSet<QString> offered;
        // Each *.ext in the first filter is lower-cased before it is collected, so *.MOV and *.mov
        // count once.
        for (const QRegularExpressionMatch &match : QRegularExpression("\\*\\.(\\w+)").globalMatch(filter))
            offered.insert(match.captured(1).toLower());
        QSet<QString> known;
        for (const QString &extension : FilePicker::imageExtensions())
            known.insert(extension);
        // The video extensions are listed here. Together with imageExtensions they must equal the
        // offered set exactly, with no extension more or less.
        for (const char *extension : {"mp4", "mov", "avi", "mkv"})
            known.insert(extension);
        QCOMPARE(offered, known);
        // The filter also spells out the upper-case form.
        QVERIFY(filter.contains("*.MOV"));

        // "clip.MOV" went up as a video and was sent as one.
        const QList<StandinRequest> uploads = app.server->requestsTo("/api/chat/upload/");
        QCOMPARE(uploads.size(), 1);
        // The upload's type field names clip.MOV as a video.
        QCOMPARE(uploads.first().field("type"), std::optional<QString>("video"));
        QCOMPARE(uploads.first().partsNamed("file").first().filename, QStringLiteral("clip.MOV"));
        QTRY_VERIFY(!framesOf("21", "send_message").isEmpty());
        QCOMPARE(
            QString::fromStdString(framesOf("21", "send_message").last()["data"].value("message_type", "")),
            QStringLiteral("video"));

        // A file only "all files" offers goes up as the kind rule names it.
        app.closeNotice();
        picker->openAnswers = {{dir.filePath("scan.heic")}};
        page->pickMedia();
        QTRY_COMPARE(app.server->requestsTo("/api/chat/upload/").size(), 2);
        // The .heic file, though not offered by the first filter, goes up with type image.
        QCOMPARE(app.server->requestsTo("/api/chat/upload/").last().field("type"),
                 std::optional<QString>("image"));
        QTRY_COMPARE(app.noticeText(), t().chat.fileUploaded);

        // Leaving the page while an upload runs: it finishes, and no notice is shown.
        app.closeNotice();
        standin().uploadMode = StandinChatState::UploadMode::slow;
        // A 400 ms slow upload gives the test time to leave the page before the upload finishes.
        standin().slowUploadMs = 400;
        picker->openAnswers = {{dir.filePath("photo.png")}};
        const int sent = framesOf("21", "send_message").size();
        page->pickMedia();
        QTRY_COMPARE(app.server->requestsTo("/api/chat/upload/").size(), 3);
        QCOMPARE(app.server->requestsTo("/api/chat/upload/").last().field("type"),
                 std::optional<QString>("image"));
        // Switching to another menu page removes the chat page; the pending upload still ends in
        // exactly one more send_message frame.
        app.sidebar().setPage(MenuPage::statistika);
        QTRY_VERIFY(!app.menuPage<ChatScreen>());
        QTRY_COMPARE(framesOf("21", "send_message").size(), sent + 1);
        // A short wait gives a notice the chance to appear, and none does.
        QTest::qWait(50);
        QCOMPARE(app.noticeText(), QString());
    }

    // An empty file picked to attach: refused with a notice in the user's language, no bubble and
    // nothing sent.
    void attachingAnEmptyFileIsRefusedWithANotice() {
        QTemporaryDir dir;
        // A zero-byte photo.jpg; it is opened only to create it.
        QFile empty(dir.filePath(QStringLiteral("photo.jpg")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        FakeFilePicker *picker = FakeFilePicker::install();
        picker->openAnswers = {{empty.fileName()}};
        ChatScreen *page = openChat(AppLocale::ru);
        QVERIFY(page);
        choose(page, "21");
        // The message count is taken before attaching, so the check below proves no bubble was
        // added.
        const qsizetype shown = chat().messages().size();
        QTest::mouseClick(page->input()->findChild<QToolButton *>("chatAttach"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.noticeText(), QStringLiteral("Этот файл пуст, его нельзя отправить"),
                                  3000);
        QCOMPARE(chat().messages().size(), shown);
        QVERIFY(app.server->requestsTo("/api/chat/upload/").isEmpty());
        grabTo(app.window.get(), QStringLiteral("chat_empty_file_refused"));
    }

    // A pipe nobody writes to, picked to attach (or a link to one): refused with a notice in the user's
    // language at once, no bubble and no upload; the window goes on answering.
    void attachingAPipeIsRefusedWithANotice() {
        FifoGuard pipe;
        QVERIFY(pipe.isValid());
        FakeFilePicker *picker = FakeFilePicker::install();
        // Two answers: the attach click receives the pipe, and the later pickMedia receives the
        // link to it.
        picker->openAnswers = {{pipe.path()}, {pipe.linkPath()}};
        ChatScreen *page = openChat(AppLocale::ru);
        QVERIFY(page);
        choose(page, "21");
        const qsizetype shown = chat().messages().size();
        QTest::mouseClick(page->input()->findChild<QToolButton *>("chatAttach"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.noticeText(),
                                  QStringLiteral("Это не обычный файл, его нельзя отправить"), 3000);
        app.closeNotice();
        page->pickMedia();
        // The second refusal is awaited through the notice widget becoming visible, since its text
        // is the same notice as the first.
        QTRY_VERIFY_WITH_TIMEOUT(MessageHelper::currentNotice(app.window.get()) &&
                                     MessageHelper::currentNotice(app.window.get())->isVisible(),
                                 3000);
        QCOMPARE(app.noticeText(), t().core.notPlainFile);
        QCOMPARE(chat().messages().size(), shown);
        QVERIFY(app.server->requestsTo("/api/chat/upload/").isEmpty());
        grabTo(app.window.get(), QStringLiteral("chat_pipe_refused"));
        // Typing still works afterwards, so the page's event loop is not stuck on the pipe.
        QTest::keyClicks(page->input()->field(), "Salom");
        QCOMPARE(page->input()->text(), QStringLiteral("Salom"));
        QVERIFY2(!pipe.readerWaited(), "the window waited on the pipe until the guard let it go");
    }

    void theFloatingDateShowsWhileScrolling() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        choose(page, "12");
        MessageList *list = page->messageList();
        StandinChatConversation *conversation = standin().find("12");
        for (int i = 0; i < 14; ++i) // enough for the list to scroll
            app.server->sendToChat(
                "12", standinChatFrame("new_message", standin().addMessage(*conversation, 9001,
                                                                           "Savol " + QString::number(i))));
        QTRY_VERIFY(list->view()->verticalScrollBar()->maximum() > 0);
        // Scrolling to the top makes the floating date appear.
        list->view()->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(list->isFloatingDateShown());
        // Index 0 is the newest message, so last() is the oldest; the floating date shows that
        // message's local day.
        QCOMPARE(list->floatingDateText(),
                 ChatTime::dateText(*ChatTime::localDay(chat().messages().last().createdAt)));
        QTRY_VERIFY_WITH_TIMEOUT(!list->isFloatingDateShown(),
                                 3000); // a tenth of the second after the scroll
    }
};

// QTEST_MAIN creates the application object and runs the slots of TestChatScreen.
QTEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"

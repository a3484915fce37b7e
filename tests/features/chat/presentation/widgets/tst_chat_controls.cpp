/*
 * Checks the chat widgets one at a time: the composer's typing signal, Enter and Shift+Enter, the
 * field height and the emoji insertion; the emoji panel's recents and search; the unread badge
 * text; the conversation list's loading, empty, selection, filter, keyboard and screen-reader
 * paths; and the header's typing mark. Each slot builds its own widgets. The locale is fixed once
 * for the whole run, and prefs are reset before every slot so that emoji recents start empty.
 * Recents picked in one panel must still be there in a panel built later.
 */
#include "core/services/prefs_service.h"
#include "core/widgets/emoji/emoji_panel.h"
#include "core/widgets/emoji/emoji_table.h"
#include "features/chat/presentation/widgets/chat_app_bar.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "checks/test_pictures.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The ids passed here are numeric strings, since otherUserId comes from id.toInt(). The default
// preview "salom" is what the screen-reader name check expects after the comma.
Conversation conversation(const QString &id, const QString &name, qint64 unread,
                          const QString &preview = "salom") {
    Conversation c;
    c.id = id;
    c.otherUserId = id.toInt();
    c.otherUserName = name;
    c.lastMessage = preview;
    c.unreadCount = unread;
    return c;
}
} // namespace

// The composer, the emoji panel, the conversation list and the header.
class TestChatControls : public QObject {
    Q_OBJECT

private slots:
    // The texts compared through t() and the accessible names depend on the Uzbek locale being set
    // before any widget exists.
    void initTestCase() { LocaleSettings::instance().setLocale(AppLocale::uz); }
    // Without this reset, recents picked in one slot would show up in the next, and the panel
    // would no longer open on category 1.
    void init() { resetPrefs(); }

    void typingIsReportedWhenTheFieldTurnsEmptyOrNot() {
        ChatInput input;
        input.show();
        QSignalSpy typing(&input, &ChatInput::typingChanged);
        // A single space already makes the field non-empty, so typingChanged(true) fires once, on
        // the change from empty.
        QTest::keyClicks(input.field(), " ");
        QCOMPARE(typing.size(), 1);
        QCOMPARE(typing.last().at(0).toBool(), true);
        QTest::keyClicks(input.field(), "abc"); // still non-empty: nothing new
        QCOMPARE(typing.size(), 1);
        // Going back to empty is the only other change that signals, this time with false.
        input.clear();
        QCOMPARE(typing.size(), 2);
        QCOMPARE(typing.last().at(0).toBool(), false);
    }

    void enterSendsAndShiftEnterBreaksTheLine() {
        ChatInput input;
        input.show();
        QSignalSpy send(&input, &ChatInput::sendRequested);
        QTest::keyClicks(input.field(), "one");
        // Shift+Return adds a line break instead of sending, which gives "one\ntwo" below.
        QTest::keyClick(input.field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(input.field(), "two");
        QCOMPARE(send.size(), 0);
        QCOMPARE(input.text(), QStringLiteral("one\ntwo"));
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(send.size(), 1);
        QCOMPARE(input.text(), QStringLiteral("one\ntwo")); // the page decides what happens to it
    }

    void theFieldGrowsToFiveLinesThenScrolls() {
        ChatInput input;
        input.resize(500, 300);
        input.show();
        // The window must be exposed before heights are read, so that the layout has run.
        QVERIFY(QTest::qWaitForWindowExposed(&input));
        QCOMPARE(input.field()->shownLines(), 1);
        const int oneLine = input.field()->height();
        input.field()->setPlainText("1\n2\n3\n4\n5");
        QCOMPARE(input.field()->shownLines(), 5);
        const int fiveLines = input.field()->height();
        QVERIFY(fiveLines > oneLine);
        // At seven lines the shown count stays at five and the height matches five lines, so the
        // extra lines scroll.
        input.field()->setPlainText("1\n2\n3\n4\n5\n6\n7");
        QCOMPARE(input.field()->shownLines(), 5);
        QCOMPARE(input.field()->height(), fiveLines);
    }

    void theReplyBannerAndTheEmojiPanel() {
        QWidget window;
        window.setStyleSheet("background: #2D3E44;");
        window.resize(700, 420);
        auto *input = new ChatInput(&window);
        input->setGeometry(0, 0, 700, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        input->setReply(t().chat.replyToSelf, t().chat.photo);
        QVERIFY(input->isReplyShown());
        QSignalSpy cancel(input, &ChatInput::cancelReplyRequested);
        QTest::mouseClick(input->findChild<QToolButton *>("chatReplyCancel"), Qt::LeftButton);
        QCOMPARE(cancel.size(), 1);

        input->setEmojiPanelShown(true);
        QVERIFY(input->emojiPanel()->isVisible());
        QTest::keyClicks(input->field(), "ab");
        // Moving back one character puts the cursor between "a" and "b", and the picked emoji is
        // inserted there.
        input->field()->moveCursor(QTextCursor::PreviousCharacter);
        const QString smile = EmojiTable::groups().first().emojis.first().text;
        input->emojiPanel()->pick(smile);
        QCOMPARE(input->text(), QStringLiteral("a") + smile + QStringLiteral("b")); // at the cursor
        grabTo(&window, "chat_composer_emoji");
    }

    void theEmojiPanelKeepsRecentsAndSearches() {
        QVERIFY(EmojiTable::groups().size() >= 3);
        // The table must leave out any group named "Component".
        QVERIFY(std::none_of(EmojiTable::groups().cbegin(), EmojiTable::groups().cend(),
                             [](const EmojiGroup &g) { return g.name == QLatin1String("Component"); }));
        {
            EmojiPanel panel;
            QCOMPARE(panel.currentCategory(), 1); // nothing used yet
            // The order of recents is traced here: 👍 gives [👍]; 😀 gives [😀, 👍]; 👍 again moves it
            // to the front without a duplicate, giving [👍, 😀].
            panel.pick(QStringLiteral("\U0001F44D"));
            panel.pick(QStringLiteral("\U0001F600"));
            panel.pick(QStringLiteral("\U0001F44D"));
            QCOMPARE(panel.recent(),
                     (QStringList{QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F600")}));
        }
        // This panel is built after the first one is destroyed. It still opens on category 0 and
        // shows the two recents.
        EmojiPanel again;
        QCOMPARE(again.currentCategory(), 0);
        QCOMPARE(again.shownEmojis(),
                 (QStringList{QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F600")}));
        // Searching by name keeps 👍 and drops 😀.
        again.findChild<QLineEdit *>("emojiSearch")->setText("thumbs up");
        QVERIFY(again.shownEmojis().contains(QStringLiteral("\U0001F44D")));
        QVERIFY(!again.shownEmojis().contains(QStringLiteral("\U0001F600")));
        // This needs at least 40 emojis in the first group. The recents list stops growing at
        // kRecentLimit.
        for (int i = 0; i < 40; ++i)
            again.pick(EmojiTable::groups().first().emojis.at(i).text);
        QCOMPARE(again.recent().size(), EmojiPanel::kRecentLimit);
    }

    void badgesCountUpToNinetyNine_data() {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        // No badge text for zero; from 100 on, the text stays at "99+".
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("ninety-nine") << 99 << "99";
        QTest::newRow("a hundred") << 100 << "99+";
    }
    void badgesCountUpToNinetyNine() {
        QFETCH(int, unread);
        QFETCH(QString, badge);
        QCOMPARE(ConversationListModel::badgeText(unread), badge);
    }

    void theListShowsLoadingEmptyAndFilters() {
        QWidget window;
        window.setStyleSheet("background: #2D3E44;");
        window.resize(360, 520);
        auto *sidebar = new ChatSidebar(&window);
        sidebar->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The second argument marks loading. An empty list that is loading shows the spinner, and
        // an empty list that is not loading shows the empty text.
        sidebar->setConversations({}, true);
        QVERIFY(sidebar->isSpinnerShown());
        sidebar->setConversations({}, false);
        QVERIFY(sidebar->isEmptyTextShown());

        // The rows include a count above 99, a name with angle brackets and a long preview.
        sidebar->setConversations(
            {conversation("1", "Aziz Karimov", 3), conversation("2", "Dilnoza", 0),
             conversation("3", "Bekzod <b>", 120, "a very long preview that goes on and on")},
            true);
        QVERIFY(!sidebar->isSpinnerShown()); // loading again keeps the list
        sidebar->setSelectedId("2");
        grabTo(&window, "chat_sidebar");
        QSignalSpy chosen(sidebar, &ChatSidebar::conversationSelected);
        // Clicking the centre of row "3" sends its id, not a row index.
        QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, sidebar->rowRect("3").center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("3"));

        // The filter ignores case: "DIL" matches only "Dilnoza".
        QTest::keyClicks(sidebar->search(), "DIL");
        QCOMPARE(sidebar->list()->model()->rowCount(), 1);
        QVERIFY(!sidebar->rowRect("2").isEmpty());
    }

    // A row opens from the keyboard (the arrows choose, Return or Space open) and by a screen reader's
    // press, every time it is pressed.
    void aRowOpensFromTheKeyboardAndAScreenReader() {
        QWidget window;
        window.resize(360, 520);
        auto *sidebar = new ChatSidebar(&window);
        sidebar->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        sidebar->setConversations({conversation("1", "Aziz Karimov", 3), conversation("2", "Dilnoza", 0)},
                                  false);
        QSignalSpy chosen(sidebar, &ChatSidebar::conversationSelected);
        QListView *list = sidebar->list();
        list->setFocus(Qt::TabFocusReason);
        // Home then Down moves to the second row, id "2". Return and Space below each open it,
        // which gives two signals.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(chosen.size(), 0); // moving does not open
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("2"));

        // The list must expose a table whose cells offer actions. Cell (0, 0) is the first
        // conversation, named as "name, preview".
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(list);
        QVERIFY(reader && reader->tableInterface());
        QAccessibleInterface *first = reader->tableInterface()->cellAt(0, 0);
        QVERIFY(first && first->actionInterface());
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Aziz Karimov, salom"));
        // Each press through the first action sends the selection again, bringing the count from 2
        // to 4, with id "1" last.
        for (int press = 0; press < 2; ++press)
            first->actionInterface()->doAction(first->actionInterface()->actionNames().first());
        QCOMPARE(chosen.size(), 4);
        QCOMPARE(chosen.at(3).at(0).toString(), QStringLiteral("1"));
    }

    void theHeaderPrefersTheTypingMark() {
        ChatAppBar bar;
        bar.resize(600, 60);
        bar.show();
        // When not typing, the translation label and the close button show, and the translate
        // button is hidden. A true third argument swaps the label for the typing indicator, and a
        // false first argument brings the translate button back.
        bar.setState(true, "German", false);
        QVERIFY(bar.translationLabel()->isVisible());
        QCOMPARE(bar.translationLabel()->text(), t().chat.translationTitle("German"));
        QVERIFY(bar.closeButton()->isVisible() && !bar.translateButton()->isVisible());
        bar.setState(true, "German", true);
        QVERIFY(bar.typingIndicator()->isVisible());
        QVERIFY(!bar.translationLabel()->isVisible());
        QVERIFY(bar.closeButton()->isVisible());
        bar.setState(false, "German", false);
        QVERIFY(!bar.typingIndicator()->isVisible() && bar.translateButton()->isVisible());

        // Each dot pulses between half and full opacity, a third of a cycle after the one before.
        QCOMPARE(TypingIndicator::dotOpacity(0.0, 0), 0.5);
        // Dot 0 peaks at full opacity halfway through the cycle.
        QCOMPARE(TypingIndicator::dotOpacity(0.5, 0), 1.0);
        // Dot 1 lags by a third of a cycle, so its peak falls near 0.5 − 1/3 ≈ 0.167. At 0.17 its
        // opacity is within 0.001 of full.
        QVERIFY(qAbs(TypingIndicator::dotOpacity(0.17, 1) - 1.0) < 0.001);
    }
};

// QTEST_MAIN runs every private slot in order, with init before each one. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestChatControls)
#include "tst_chat_controls.moc"

// Outside text of any length on every surface that shows it: a wrapping value in a column, an eliding
// value, a text row of the chat's message list and a notice, each with 100,000 and 1,000,000 characters
// without a blank, at 200 and 1000 pixels. Each row opens the surface in a window of that width and
// checks what the user gets: it lays out and paints, stays inside the window, shows the start of the
// value and an ellipsis, and what is copied or read out is the whole value. No timing is asserted: a
// surface whose cost grows with the square of the length does not finish.
//
// The surfaces that edit or choose outside text: the form's description box set with 1,000,000 letters
// and a key typed after it, the chat's composer pasted with as many, a drop-down item and a tool tip of
// a value without a blank; names with "&" on the directory's buttons. A box whose cost grows with the
// square of a word's length takes minutes here: the generous time each step is given tells it apart.
//
// (Free text shown whole has a program of its own, tst_free_texts.cpp, and the surfaces by scripts
// another, tst_long_text_scripts.cpp.)
//
// Then as a customer and a seller would try it, with the stand-in marketplace: a message, a company's
// fields and a pending profile's name of 400,000 letters without a blank. The chat, the company's page
// and the moderator's list open, and the next step (the next message, another page) comes in the usual
// wait for a page to answer.

#include "fixtures/app_fixture.h"
#include "checks/turn_probe.h"
#include "fixtures/long_texts.h"
#include "core/utils/message_helper.h"
#include "core/widgets/app_input.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/text/elided_label.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/pages/chat_page_fixture.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_profile_card.h"
#include "features/stats/presentation/pages/shop_details_screen.h"
#include "features/stats/presentation/pages/stats_screen.h"
#include "features/profile/presentation/widgets/profile_dropdown.h"
#include "features/stats/presentation/widgets/activity_item.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "features/stats/presentation/widgets/region_button.h"
#include "core/router/navigator.h"
#include "standin/standin_chat.h"
#include "standin/standin_companies.h"
#include "standin/standin_state.h"
#include "checks/test_pictures.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr int kHuge = 400000;
// What one step of an editable box (a paste, a key) is given: tens of seconds to minutes when its cost
// grows with the square of a word's length; about 2-3 s in this build on a busy machine when it grows
// with the length.
constexpr qint64 kStepMs = 20000;


using LongTexts::unbroken;
using LongTexts::Window;

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::clipboard()->clear(); }

    void everySurfaceShowsTheStartOfAnyLength_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        for (const char *surface : {"wrap label", "elided label", "message row", "notice"})
            for (int length : {100000, 1000000})
                for (int width : {200, 1000})
                    QTest::addRow("%s, %d characters, %d px", surface, length, width)
                        << QString::fromLatin1(surface) << length << width;
    }
    void everySurfaceShowsTheStartOfAnyLength() {
        QFETCH(QString, surface);
        QFETCH(int, length);
        QFETCH(int, width);
        const QString value = unbroken(length);
        Window window(width);
        QString picture = QStringLiteral("long_text_") + QString::fromLatin1(QTest::currentDataTag());
        picture.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));

        if (surface == QLatin1String("wrap label")) {
            // A caption over a selectable value, as the company and review pages show their fields.
            auto *column = new QVBoxLayout(&window.widget);
            column->addWidget(new QLabel(QStringLiteral("Tashkilot nomi:")));
            auto *label = new WrapLabel(value);
            label->setSelectable(true);
            column->addWidget(label);
            column->addStretch();
            QVERIFY(window.show());
            QVERIFY(grabTo(&window.widget, picture));
            QVERIFY(label->width() <= width);
            QVERIFY(label->isElided());
            // Laid out as its start and an ellipsis: as high as a label holding just that.
            WrapLabel start(TextLayout::shownText(value));
            start.setFont(label->font());
            QCOMPARE(label->heightForWidth(label->width()), start.heightForWidth(label->width()));
            label->setFocus();
            QTest::keySequence(label, QKeySequence::SelectAll);
            QTest::keySequence(label, QKeySequence::Copy);
            QCOMPARE(QApplication::clipboard()->text(), value);
            QCOMPARE(label->text(), value);
        } else if (surface == QLatin1String("elided label")) {
            auto *column = new QVBoxLayout(&window.widget);
            auto *label = new ElidedLabel(value);
            label->setCaption(QStringLiteral("Nomi"));
            column->addWidget(label);
            column->addStretch();
            QVERIFY(window.show());
            QVERIFY(grabTo(&window.widget, picture));
            QVERIFY(label->isElided());
            QVERIFY(label->text().startsWith(value.left(3)));
            QVERIFY(label->text().endsWith(kEllipsis));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
            QCOMPARE(label->accessibleName(), QStringLiteral("Nomi: ") + value);
            QVERIFY(QString(label->toolTip()).remove(u'\n').size() <= TextLayout::kMaxTipChars + 1);
        } else if (surface == QLatin1String("message row")) {
            auto *list = new MessageList(&window.widget);
            list->resize(width, 800);
            QVERIFY(window.show());
            MessageRow row;
            row.id = QStringLiteral("m1");
            row.text = value;
            row.timeText = QStringLiteral("12:30");
            list->setMessages({row}, false);
            QTRY_VERIFY(!list->bubbleRect(0).isEmpty());
            QVERIFY(grabTo(&window.widget, picture));
            const QRect bubble = list->bubbleRect(0);
            QVERIFY(bubble.left() >= 0 && bubble.right() < list->view()->viewport()->width());
            // The row is as high as one with the start of the text and an ellipsis.
            MessageRow start = row;
            start.id = QStringLiteral("m2");
            start.text = TextLayout::shownText(value);
            const QRect rowRect(0, 0, list->view()->viewport()->width(), 1);
            QCOMPARE(list->delegate()->geometry(row, rowRect).height,
                     list->delegate()->geometry(start, rowRect).height);
            QCOMPARE(list->model()->message(0).text, value); // what the message menu copies
        } else {
            QVERIFY(window.show());
            MessageHelper::showError(&window.widget, value);
            QWidget *notice = MessageHelper::currentNotice(&window.widget);
            QVERIFY(notice);
            QVERIFY(grabTo(&window.widget, picture));
            QVERIFY(notice->geometry().right() < width && notice->height() < 800);
            auto *label = notice->findChild<QLabel *>(QStringLiteral("messageNoticeText"));
            QVERIFY(label);
            QVERIFY(label->text().startsWith(value.left(MessageHelper::kMaxShownChars)));
            QVERIFY(label->text().endsWith(kEllipsis));
        }
    }

    // A box that edits outside text takes 1,000,000 letters without a blank, and the key typed after them
    // answers; what the box gives back (what is sent) is the whole value and the key.
    void editableBoxesTakeAHugeValue_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("description box, set and a key") << QStringLiteral("description");
        QTest::newRow("composer, pasted and a key") << QStringLiteral("composer");
    }
    void editableBoxesTakeAHugeValue() {
        QFETCH(QString, box);
        const QString value = unbroken(1000000);
        Window window(1000);
        auto *column = new QVBoxLayout(&window.widget);
        QPlainTextEdit *field = nullptr;
        std::function<QString()> text;
        if (box == QLatin1String("description")) {
            auto *input = new AppInput(QStringLiteral("Tavsif"), QString(), 4);
            column->addWidget(input);
            field = input->textEdit();
            text = [input] { return input->text(); };
        } else {
            auto *composer = new ChatInput;
            column->addWidget(composer);
            field = composer->field();
            text = [composer] { return composer->text(); };
        }
        column->addStretch();
        QVERIFY(window.show());
        QElapsedTimer clock;
        clock.start();
        if (box == QLatin1String("description")) {
            qobject_cast<AppInput *>(column->itemAt(0)->widget())->setText(value);
        } else {
            QApplication::clipboard()->setText(value);
            field->setFocus();
            field->paste();
        }
        window.widget.grab(); // the box as it shows with the value
        QVERIFY2(clock.elapsed() < kStepMs, qPrintable(QString::number(clock.elapsed()) + " ms"));
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        clock.restart();
        QTest::keyClick(field, Qt::Key_Z);
        window.widget.grab(); // the box as it shows after the key
        QVERIFY2(clock.elapsed() < kStepMs, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(text(), value + u'z');
        QVERIFY(field->geometry().right() < 1000);
        QVERIFY(grabTo(&window.widget, QStringLiteral("long_text_box_") + box));
    }

    // An item of 1,000,000 letters in a drop-down: the list shows its start and opens at once; the whole
    // name is its tool tip's start and what a screen reader reads.
    void aHugeDropDownItem() {
        const QString value = unbroken(1000000);
        Window window(1000);
        auto *column = new QVBoxLayout(&window.widget);
        auto *dropdown = new ProfileDropdown(QStringLiteral("Viloyat"));
        column->addWidget(dropdown);
        column->addStretch();
        dropdown->showChoices({{1, value}, {2, QStringLiteral("Toshkent")}}, 1, QStringLiteral("Tanlang"));
        QVERIFY(window.show());
        QComboBox *combo = dropdown->comboBox();
        QVERIFY(combo->itemText(0).size() <= ValueComboBox::kMaxItemChars + 1);
        QVERIFY(combo->itemText(0).endsWith(kEllipsis));
        QCOMPARE(combo->itemText(1), QStringLiteral("Toshkent"));
        QCOMPARE(combo->itemData(0, Qt::AccessibleTextRole).toString(), value);
        QVERIFY(combo->itemData(0, Qt::ToolTipRole).toString().startsWith(value.left(TextLayout::kTipLineChars)));
        QVERIFY(combo->itemData(0, Qt::ToolTipRole).toString().size() < 2 * TextLayout::kMaxTipChars);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        combo->view()->repaint();
        QVERIFY(combo->view()->window()->width() < 1000);
        QVERIFY(grabTo(combo->view()->window(), QStringLiteral("long_text_dropdown")));
        combo->hidePopup();
    }

    // The tool tip of a value of 100,000 letters without a blank is lines of at most kTipLineChars,
    // about 80 characters wide.
    void aTipOfAHugeWord() {
        const QString value = unbroken(100000);
        Window window(400);
        auto *column = new QVBoxLayout(&window.widget);
        auto *label = new ElidedLabel(value);
        column->addWidget(label);
        column->addStretch();
        QVERIFY(window.show());
        const QString tip = label->toolTip();
        QVERIFY(!tip.isEmpty());
        for (const QString &line : tip.split(u'\n'))
            QVERIFY2(line.size() <= TextLayout::kTipLineChars, qPrintable(QString::number(line.size())));
        QToolTip::showText(label->mapToGlobal(QPoint(10, 10)), tip, label);
        QWidget *shown = nullptr;
        QTRY_VERIFY([&shown] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible())
                    shown = top;
            return shown != nullptr;
        }());
        const int eighty = shown->fontMetrics().horizontalAdvance(QString(TextLayout::kTipLineChars, u'm'));
        QVERIFY2(shown->width() <= eighty + 40, qPrintable(QString::number(shown->width())));
        QToolTip::hideText();
    }

    // Names with "&" from the service on the directory's buttons read as typed, and Alt with the letter
    // after the "&" presses nothing.
    void namesWithAnAmpersandAreNoShortcut() {
        const QString name = QStringLiteral("AT&T Savdo");
        Window window(1000);
        auto *column = new QVBoxLayout(&window.widget);
        Company company;
        company.profileId = 7;
        company.name = name;
        company.region = QStringLiteral("Toshkent");
        const QList<QAbstractButton *> buttons{new CompanyCard(company), new ActivityItem({name, 3, 5}, {}, {}),
                                               new RegionButton(name, false)};
        QList<std::shared_ptr<QSignalSpy>> clicks;
        for (QAbstractButton *button : buttons) {
            column->addWidget(button);
            clicks.append(std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
        }
        column->addStretch();
        QVERIFY(window.show());
        window.widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        QVERIFY(grabTo(&window.widget, QStringLiteral("long_text_ampersand")));
        QTest::keyClick(window.widget.windowHandle(), Qt::Key_T, Qt::AltModifier); // as from the keyboard
        QTest::qWait(300); // a mnemonic presses its button after a short animation
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QCOMPARE(clicks.at(i)->count(), 0);
            // What a button registers as its shortcut: nothing for a text whose "&" is doubled.
            QVERIFY(QKeySequence::mnemonic(buttons.at(i)->text()).isEmpty());
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(buttons.at(i));
            QVERIFY(spoken && spoken->text(QAccessible::Name).startsWith(name));
            QVERIFY(buttons.at(i)->toolTip().contains(u'&'));
        }
        QCOMPARE(static_cast<RegionButton *>(buttons.at(2))->label(), name);
    }

    void aHugeMessageLeavesTheChatAnswering() {
        ChatPageFixture fixture;
        const QString huge = unbroken(kHuge);
        // The history of one conversation holds it; the customer pushes another on the open chat.
        fixture.app.prepareRecords = [&huge](StandinState &state) {
            StandinChatConversation *old = state.area<StandinChatState>().find(QStringLiteral("12"));
            QVERIFY(old && !old->messages.empty());
            old->messages.back()["content"] = huge.toStdString();
        };
        ChatScreen *page = fixture.openChat();
        QVERIFY(page);
        QVERIFY(fixture.choose(page, QStringLiteral("12")));
        QTRY_COMPARE(page->messageList()->model()->message(0).text, huge);
        QTRY_VERIFY(!page->messageList()->bubbleRect(0).isEmpty());
        QVERIFY(fixture.choose(page, QStringLiteral("21")));
        StandinChatConversation *conversation = fixture.standin().find(QStringLiteral("21"));
        QVERIFY(conversation);
        const int customer = conversation->customerId;
        fixture.app.server->sendToChat(
            QStringLiteral("21"),
            standinChatFrame("new_message", fixture.standin().addMessage(*conversation, customer, huge)));
        QTRY_COMPARE(page->messageList()->model()->message(0).text, huge);
        const QString next = QStringLiteral("Javob bering, iltimos");
        fixture.app.server->sendToChat(
            QStringLiteral("21"),
            standinChatFrame("new_message", fixture.standin().addMessage(*conversation, customer, next)));
        QTRY_COMPARE(page->messageList()->model()->message(0).text, next);
        QTRY_VERIFY(!page->messageList()->bubbleRect(0).isEmpty());
        QVERIFY(grabTo(fixture.app.window.get(), QStringLiteral("long_text_chat")));
        fixture.stop();
    }

    void hugeCompanyFieldsLeaveItsPageAnswering() {
        AppFixture app;
        const QString huge = unbroken(kHuge);
        int profileId = 0;
        app.prepareRecords = [&](StandinState &state) {
            StandinCompany &company = state.area<StandinCompaniesState>().companies.front();
            profileId = company.profileId;
            for (const char *key : {"organization_name", "description", "address", "director"})
                company.detail[key] = huge.toStdString();
            company.listEntry["name"] = huge.toStdString();
        };
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        app.sidebar().goToShopDetail(profileId);
        QTRY_VERIFY(app.menuPage<ShopDetailsScreen>() && app.menuPage<ShopDetailsScreen>()->isVisible());
        QTRY_VERIFY([&] {
            for (WrapLabel *label : app.menuPage<ShopDetailsScreen>()->findChildren<WrapLabel *>())
                if (label->text() == huge && label->isVisible())
                    return true;
            return false;
        }());
        QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_company")));
        app.sidebar().setPage(MenuPage::statistika);
        QTRY_VERIFY(app.menuPage<StatsScreen>() && app.menuPage<StatsScreen>()->isVisible());
        app.stop();
    }

    void aHugePendingProfileNameLeavesTheListAnswering() {
        AppFixture app;
        const QString huge = unbroken(kHuge);
        app.prepareRecords = [&huge](StandinState &state) {
            for (auto &[id, account] : state.accounts)
                if (account.profile.is_object())
                    account.profile["organization_name"] = huge.toStdString();
        };
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProfiles);
        app.startSignedIn(AppFixture::Role::moderator);
        QPointer<PendingProfilesScreen> screen = app.window->findChild<PendingProfilesScreen *>();
        QVERIFY(screen);
        QTRY_COMPARE(screen->frame()->shows(), PendingPageFrame::Shows::list);
        const QList<PendingProfileCard *> cards = screen->findChildren<PendingProfileCard *>();
        QVERIFY(!cards.isEmpty());
        auto *name = cards.first()->findChild<WrapLabel *>(QStringLiteral("profileCardName"));
        QVERIFY(name);
        QCOMPARE(name->text(), huge);
        QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_pending_profiles")));
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        QTRY_VERIFY(!screen || !screen->isVisible());
        app.stop();
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    // A conversation of 200 rows of emoji sequences (families, flags, skin tones), each as long as a
    // row lays out: shaping them costs a great deal, yet no turn of the event loop (the list set, its
    // first paint, scrolling up a page at a time and jumps) takes long, and the rows in view have their
    // measured heights.
    void emojiRowsKeepEveryTurnShort() {
        // Emoji sequences as a chat holds them: families, couples, flags (of countries and of parts of
        // one), skin tones.
        static const QList<QList<char32_t>> sequences{
            {0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467, 0x200D, 0x1F466},
            {0x1F469, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F48B, 0x200D, 0x1F468},
            {0x1F1FA, 0x1F1FF},
            {0x1F3F4, 0xE0067, 0xE0062, 0xE0073, 0xE0063, 0xE0074, 0xE007F},
            {0x1F44B, 0x1F3FD},
            {0x1F9D1, 0x1F3FF, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FB},
            {0x1F1F7, 0x1F1FA},
            {0x1F469, 0x1F3FE, 0x200D, 0x1F4BB},
            {0x1F3F3, 0xFE0F, 0x200D, 0x1F308},
            {0x1F1E8, 0x1F1F3},
            {0x1F468, 0x200D, 0x1F468, 0x200D, 0x1F467},
            {0x1F44D, 0x1F3FB},
        };
        // As many characters as a row lays out, a blank after every few sequences, each row starting
        // with another sequence.
        const auto emojiPage = [](int start) {
            QString text;
            for (int i = start; text.size() < TextLayout::kMaxShownChars; ++i) {
                for (char32_t code : sequences[i % sequences.size()])
                    text += QString::fromUcs4(&code, 1);
                if (i % 7 == 6)
                    text += QLatin1Char(' ');
            }
            return text;
        };
        // What one turn may take at most on a busy machine running the checked build: the rows near the
        // view are laid out in a turn, never the whole list.
        constexpr qint64 kLongestTurnMs = 2000;

        QList<MessageRow> rows;
        for (int i = 0; i < 200; ++i) {
            MessageRow row;
            row.id = QString::number(i);
            row.text = emojiPage(i);
            row.timeText = QStringLiteral("12:30");
            row.isMe = i % 3 == 0;
            rows.append(row);
        }
        Window window(1000);
        auto *column = new QVBoxLayout(&window.widget);
        column->setContentsMargins(0, 0, 0, 0);
        auto *list = new MessageList(&window.widget);
        column->addWidget(list);
        QVERIFY(window.show());
        QScrollBar *bar = list->view()->verticalScrollBar();
        // The emoji font is slow for its first few uses in a size (its tables are read as they are
        // needed), whatever lays it out.
        QFont bubbleFont;
        bubbleFont.setPointSize(14);
        for (int round = 0; round < 4; ++round) {
            TextLayout warm;
            warm.setText(emojiPage(round));
            warm.setFont(bubbleFont);
            QVERIFY(warm.size(600).height() > 0);
        }

        TurnProbe probe(1); // a tick on every turn
        QTimer::singleShot(0, list, [&] { list->setMessages(rows, false); });
        QTRY_VERIFY_WITH_TIMEOUT(!list->bubbleRect(0).isEmpty(), 300000);
        QTest::qWait(50);
        for (int page = 0; page < 6; ++page) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            QTest::qWait(20);
        }
        bar->setValue(0);
        QTest::qWait(50);
        bar->setValue(bar->maximum() / 2);
        QTest::qWait(50);
        bar->setValue(bar->maximum());
        QTest::qWait(50);
        const qint64 longest = probe.longest();
        qInfo("longest turn: %lld ms", longest);

        // The rows in view are as high as they are laid out.
        bar->setValue(0);
        QTest::qWait(20);
        for (int messageIndex : {199, 198}) {
            const QModelIndex index = list->model()->index(list->model()->viewRowOf(messageIndex));
            const QRect rowRect = list->view()->visualRect(index);
            QVERIFY(!rowRect.isEmpty());
            QCOMPARE(rowRect.height(), list->delegate()->geometry(rows[messageIndex], rowRect).height);
        }
        QVERIFY(grabTo(&window.widget, QStringLiteral("long_text_emoji_rows")));
        QVERIFY2(longest < kLongestTurnMs, qPrintable(QString::number(longest) + QStringLiteral(" ms")));
    }
};

QTEST_MAIN(TestLongTexts)
#include "tst_long_texts.moc"

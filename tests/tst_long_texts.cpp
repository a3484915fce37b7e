// Outside text of any length on every surface that shows it: a wrapping value in a column, an eliding
// value, a text row of the chat's message list and a notice, each with 100,000 and 1,000,000 characters
// without a blank, at 200 and 1000 pixels. Each row opens the surface in a window of that width and
// checks what the user gets: it lays out and paints, stays inside the window, shows the start of the
// value and an ellipsis, and what is copied or read out is the whole value. No timing is asserted: a
// surface whose cost grows with the square of the length does not finish.
//
// Then as a customer and a seller would try it, with the stand-in marketplace: a message, a company's
// fields and a pending profile's name of 400,000 letters without a blank. The chat, the company's page
// and the moderator's list open, and the next step (the next message, another page) comes in the usual
// wait for a page to answer.

#include "fixtures/app_fixture.h"
#include "core/utils/message_helper.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/text/elided_label.h"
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
#include "standin/standin_chat.h"
#include "standin/standin_companies.h"
#include "standin/standin_state.h"
#include "checks/test_pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr int kHuge = 400000;

// Letters without a blank, as a pasted blob.
QString unbroken(int length) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QChar(u'a' + i % 26));
    return text;
}

struct Window {
    QWidget widget;
    explicit Window(int width) {
        widget.resize(width, 800);
        widget.setStyleSheet(QStringLiteral("background: #0D1B1F; color: white;"));
    }
    bool show() {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
};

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
            QVERIFY(label->toolTip().size() <= TextLayout::kMaxTipChars + 1);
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
};

QTEST_MAIN(TestLongTexts)
#include "tst_long_texts.moc"

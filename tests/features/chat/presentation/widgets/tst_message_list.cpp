#include "core/utils/app_clock.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/provider/chat_outbox.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "checks/test_pictures.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
const QUrl kBase(QStringLiteral("http://127.0.0.1:8765"));

Message message(const QString &id, const QString &createdAt, bool mine = false,
                const QString &text = "hello") {
    Message m;
    m.id = id;
    m.content = text;
    m.createdAt = createdAt;
    m.isMe = mine;
    return m;
}

QString isoDaysAgo(int days, const QTime &time = QTime(10, 15)) {
    return QDateTime(QDate::currentDate().addDays(-days), time).toString(Qt::ISODate);
}

// A picture message with an address that answers nothing: its bubble shows the broken picture.
MessageRow pictureRow(const QString &id) {
    MessageRow row = rowFromMessage(message(id, isoDaysAgo(0), false, QString()), kBase);
    row.kind = QStringLiteral("image");
    row.mediaUrl = QUrl(QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".png"));
    return row;
}
// A message list filling a shown 900 × 640 window.
struct ShownList {
    QWidget window;
    MessageList list{&window};
    ShownList() {
        window.resize(900, 640);
        list.resize(900, 640);
        window.show();
    }
};

} // namespace

class TestMessageList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppClock::setScale(0.1);
        LocaleSettings::instance().setLocale(AppLocale::en);
    }

    void mediaAddressesKeepToTheServiceHost_data() {
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path") << "/media/a.png"
                              << "http://127.0.0.1:8765/media/a.png";
        QTest::newRow("bare path") << "media/a.png"
                                   << "http://127.0.0.1:8765/media/a.png";
        QTest::newRow("http address") << "http://cdn.example/a.png"
                                      << "http://cdn.example/a.png";
        QTest::newRow("https address") << "https://cdn.example/a.png"
                                       << "https://cdn.example/a.png";
        QTest::newRow("host-changing suffix") << ".evil.tld/x"
                                              << "http://127.0.0.1:8765/.evil.tld/x";
        QTest::newRow("other scheme") << "httpx://evil.tld/x"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void mediaAddressesKeepToTheServiceHost() {
        QFETCH(QString, fileUrl);
        QFETCH(QString, expected);
        const QUrl url = ChatMedia::completeAddress(fileUrl, kBase);
        QCOMPARE(url.toString(), expected);
        if (!url.isEmpty())
            QVERIFY(url.host() == kBase.host() || fileUrl.startsWith("http"));
    }

    void filesAreVideosOnlyByTheirExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("upper-case mov") << "clip.MOV"
                                        << "video";
        QTest::newRow("mkv") << "a.b.mkv"
                             << "video";
        QTest::newRow("heic") << "scan.heic"
                              << "image";
        QTest::newRow("no dot") << "scan"
                                << "image";
    }
    void filesAreVideosOnlyByTheirExtension() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(ChatMedia::kindOfFile(name), kind);
    }

    void onlyOwnDraftsAreShownFromALocalFile_data() {
        QTest::addColumn<bool>("isMe");
        QTest::newRow("a customer's record") << false;
        QTest::newRow("a record claiming to be the user's") << true;
    }
    void onlyOwnDraftsAreShownFromALocalFile() {
        // What a history reply or a frame can say: a pending upload with a path of this machine.
        QFETCH(bool, isMe);
        Json record = Json::object();
        record["id"] = "1";
        record["sender_id"] = 7;
        record["message_type"] = "image";
        record["file_url"] = "/media/chat/p.png";
        record["file_meta"] = Json{{"local_path", "/etc/passwd"}};
        record["status"] = "sending";
        record["is_me"] = isMe;
        const Message claimed = Message::fromJson(record);
        QVERIFY(!claimed.isOwnDraft());
        const MessageRow fromService = rowFromMessage(claimed, kBase);
        QVERIFY(fromService.localPath.isEmpty());
        QCOMPARE(fromService.mediaUrl.toString(), QStringLiteral("http://127.0.0.1:8765/media/chat/p.png"));

        // The console's own upload on its way is shown from the file the user picked, until the service
        // has it; the metadata of its upload reply names none.
        ChatOutbox outbox([] { return QDateTime::currentDateTime(); });
        ChatOutbox::Draft draft;
        draft.id = outbox.nextTemporaryId();
        draft.kind = QStringLiteral("image");
        draft.fileUrl = QStringLiteral("/media/chat/mine.png");
        draft.fileMeta = Json{{"local_path", "picked/other.png"}};
        QVERIFY(rowFromMessage(outbox.pending(draft), kBase).localPath.isEmpty());
        draft.pickedFile = QStringLiteral("picked/mine.png");
        const Message mine = outbox.pending(draft);
        const MessageRow own = rowFromMessage(mine, kBase);
        QCOMPARE(own.localPath, QStringLiteral("picked/mine.png"));
        QCOMPARE(own.mediaUrl, QUrl::fromLocalFile("picked/mine.png"));
        QVERIFY(rowFromMessage(mine.copyWith("sent"), kBase).localPath.isEmpty());
        QVERIFY(rowFromMessage(ChatOutbox::notSent(mine), kBase).localPath.isEmpty());
    }

    void onlyOwnDraftsShowNotSent() {
        ChatOutbox outbox([] { return QDateTime::currentDateTime(); });
        ChatOutbox::Draft draft;
        draft.id = outbox.nextTemporaryId();
        draft.content = QStringLiteral("Ha");
        const Message lost = ChatOutbox::notSent(outbox.pending(draft));
        QVERIFY(lost.isNotSent());
        // The service's own texts in `status` are shown like "sent", whatever they say.
        Message claimed = message("5001", isoDaysAgo(0), true, "from the service");
        claimed.status = Message::kNotSent;
        QVERIFY(!ChatOutbox::notSent(claimed).isOwnDraft());
        QVERIFY(!rowFromMessage(ChatOutbox::notSent(claimed), kBase).notSent);
        const MessageRow row = rowFromMessage(lost, kBase);
        QVERIFY(row.notSent);
        QCOMPARE(row.text, QStringLiteral("Ha"));

        QWidget window;
        window.resize(700, 300);
        window.setStyleSheet("background: #0D1B1F;");
        MessageList list(&window);
        list.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list.setMessages({row, rowFromMessage(claimed, kBase)}, false);
        // A short text's bubble widens for the mark, so it never covers the time.
        QFont small;
        small.setPointSize(10);
        const QFontMetrics metrics(small);
        QVERIFY(list.bubbleRect(0).width() >
                metrics.horizontalAdvance(t().chat.notSent) + metrics.horizontalAdvance(row.timeText) + 14);
        grabTo(&window, "message_list_not_sent");
    }

    // Bubble texts are 14 points and times 10, and what is painted stays inside the bubble measured for it.
    void bubblesAreMeasuredForTheirPointSizedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("translation"); // none, pending or done
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("mine");
        QTest::newRow("one line") << "Narxi qancha?" << 1 << "none" << false << false;
        QTest::newRow("three lines") << "Salom\nqalaysiz?\nBor" << 3 << "none" << false << true;
        QTest::newRow("translating") << "Narxi qancha?" << 1 << "pending" << false << false;
        QTest::newRow("translated") << "Narxi qancha?" << 1 << "done" << false << true;
        QTest::newRow("a reply") << "Ha, bor" << 1 << "none" << true << false;
    }
    void bubblesAreMeasuredForTheirPointSizedTexts() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, translation);
        QFETCH(bool, reply);
        QFETCH(bool, mine);
        const QColor background(0x0D, 0x1B, 0x1F);
        QWidget window;
        window.resize(700, 400);
        window.setStyleSheet("background: #0D1B1F;");
        MessageList list(&window);
        list.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Message m = message("1", isoDaysAgo(0), mine, text);
        if (reply)
            m.replyTo = std::make_shared<const Message>(message("0", isoDaysAgo(0), !mine, "Bormi?"));
        list.setMessages({rowFromMessage(m, kBase)}, false);
        if (translation != "none")
            list.setTranslation(true, "de");
        if (translation == "done")
            list.model()->storeTranslation("1", text, "de", QStringLiteral("Wie viel kostet das?"));

        QFont body;
        body.setPointSize(14);
        QFont time;
        time.setPointSize(10);
        const BubbleGeometry g = list.delegate()->geometry(list.model()->message(0), QRect(0, 0, 680, 1));
        QVERIFY2(g.text.height() >= lines * QFontMetrics(body).height(),
                 qPrintable(QString::number(g.text.height())));
        QVERIFY(g.footer.height() >= QFontMetrics(time).height());

        // Nothing of the row is painted beside or under its bubble.
        QTRY_VERIFY(!list.bubbleRect(0).isEmpty());
        QWidget *viewport = list.view()->viewport();
        const QPoint offset = viewport->mapTo(&window, QPoint(0, 0));
        const QRect bubble = list.bubbleRect(0).translated(offset);
        const QRect inView = viewport->rect().translated(offset);
        const QImage shot = window.grab().toImage();
        grabTo(&window, QStringLiteral("message_bubble_") + QTest::currentDataTag());
        const QRect around = bubble.adjusted(-2, -2, 2, 2);
        int stray = 0;
        for (int y = bubble.top(); y < qMin(inView.bottom(), bubble.bottom() + 8); ++y)
            for (int x = inView.left(); x <= inView.right(); ++x)
                if (!around.contains(x, y) && shot.pixelColor(x, y).rgb() != background.rgb())
                    ++stray;
        QCOMPARE(stray, 0);
    }

    void quotesNameTheKindOfAMessageWithoutText() {
        Message answered = message("1", "");
        answered.content.reset();
        answered.messageType = "image";
        Message reply = message("2", isoDaysAgo(0));
        reply.replyTo = std::make_shared<const Message>(answered);
        const MessageRow row = rowFromMessage(reply, kBase);
        QVERIFY(row.hasReply);
        QCOMPARE(row.replyText, t().chat.photo);
    }

    void chipsMarkTheOldestMessageOfEachDay() {
        MessageListModel model;
        QList<MessageRow> rows; // newest first
        rows << rowFromMessage(message("5", isoDaysAgo(0, QTime(12, 0))), kBase)
             << rowFromMessage(message("4", isoDaysAgo(0, QTime(9, 0))), kBase)
             << rowFromMessage(message("3", isoDaysAgo(1)), kBase)
             << rowFromMessage(message("2", ""),
                               kBase) // no time: no chip, and none above its newer neighbour
             << rowFromMessage(message("1", isoDaysAgo(3)), kBase);
        model.setMessages(rows);
        QList<bool> chips;
        for (int i = 0; i < model.messageCount(); ++i)
            chips << model.message(i).dateChip;
        QCOMPARE(chips, (QList<bool>{false, true, false, false, true}));
        QCOMPARE(model.message(1).chipText, t().chat.today);
        const QDate threeDays = QDate::currentDate().addDays(-3);
        QCOMPARE(
            model.message(4).chipText,
            QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan).toString(threeDays, "d MMMM"));
        // View rows run oldest first.
        QCOMPARE(model.rowAt(0).id, QStringLiteral("1"));
    }

    void aTranslationBelongsToTheMessageItsTextAndCode() {
        MessageListModel model;
        model.setMessages({rowFromMessage(message("7", isoDaysAgo(0), false, "salom"), kBase)});
        model.setTranslation(true, "ru");
        QCOMPARE(model.message(0).translation, MessageRow::Translation::pending);
        QVERIFY(model.needsTranslation(0));
        model.storeTranslation("7", "salom", "ru", QStringLiteral("привет"));
        QCOMPARE(model.message(0).translation, MessageRow::Translation::done);
        QCOMPARE(model.message(0).translatedText, QStringLiteral("привет"));

        // Another language: the old translation stays shown until the new one comes.
        model.setTranslation(true, "de");
        QCOMPARE(model.message(0).translation, MessageRow::Translation::stale);
        QVERIFY(model.needsTranslation(0));

        // The echo changes the text: the old translation no longer belongs to it.
        model.setMessages({rowFromMessage(message("7", isoDaysAgo(0), false, "salom!"), kBase)});
        QCOMPARE(model.message(0).translation, MessageRow::Translation::pending);
        model.storeTranslation("7", "salom", "de", QStringLiteral("hallo")); // late, for the old text
        QCOMPARE(model.message(0).translation, MessageRow::Translation::pending);

        // A failure shows the plain text, not a false translation.
        model.storeTranslation("7", "salom!", "de", std::nullopt);
        QCOMPARE(model.message(0).translation, MessageRow::Translation::off);
        QVERIFY(!model.needsTranslation(0));
    }

    // Whole-chat translation asks for every text with something to translate; a text message with no
    // text, or only blanks, shows as it is and never waits for a translation.
    void wholeChatTranslationWaitsOnlyForTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asked");
        QTest::newRow("a text") << "salom" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " \n\t " << false;
    }
    void wholeChatTranslationWaitsOnlyForTexts() {
        QFETCH(QString, text);
        QFETCH(bool, asked);
        MessageListModel model;
        model.setMessages({rowFromMessage(message("7", isoDaysAgo(0), false, text), kBase)});
        model.setTranslation(true, "ru");
        QCOMPARE(model.needsTranslation(0), asked);
        QCOMPARE(model.message(0).translation,
                 asked ? MessageRow::Translation::pending : MessageRow::Translation::off);
    }

    // A conversation shorter than the list sits at its foot, just above the composer, with the list's
    // 20 points of space on all four sides; a long one keeps the 20 at the top and at the foot.
    void aShortConversationSitsAtTheFoot() {
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QList<MessageRow> rows;
        for (int i = 3; i >= 1; --i)
            rows << rowFromMessage(message(QString::number(i), isoDaysAgo(0, QTime(9, i)), i == 2), kBase);
        shown.list.setMessages(rows, false);
        QWidget *viewport = shown.list.view()->viewport();
        const auto inList = [&](const QRect &r) { return r.translated(viewport->mapTo(&shown.list, QPoint())); };
        QTRY_VERIFY(!shown.list.bubbleRect(0).isEmpty());
        const int foot = shown.list.height() - 20;
        grabTo(&shown.window, "message_list_short");
        // The newest bubble ends above the foot's space, with no more than its own 8 below it.
        QTRY_VERIFY2(inList(shown.list.bubbleRect(0)).bottom() <= foot &&
                         inList(shown.list.bubbleRect(0)).bottom() >= foot - 8 - 2,
                     qPrintable(QString::number(inList(shown.list.bubbleRect(0)).bottom()) +
                                QStringLiteral(" of ") + QString::number(foot)));
        // The space is above the messages.
        QVERIFY(inList(shown.list.bubbleRect(2)).top() > shown.list.height() / 2);

        // A long conversation, at its newest and at its oldest end.
        rows.clear();
        for (int i = 40; i >= 1; --i)
            rows << rowFromMessage(message(QString::number(i), isoDaysAgo(0, QTime(8, i)), i % 2 == 0), kBase);
        shown.list.setMessages(rows, false);
        QScrollBar *bar = shown.list.view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        QTRY_VERIFY(inList(shown.list.bubbleRect(0)).bottom() <= foot &&
                    inList(shown.list.bubbleRect(0)).bottom() >= foot - 8 - 2);
        bar->setValue(0);
        QTRY_VERIFY(!shown.list.bubbleRect(39).isEmpty());
        QVERIFY(viewport->mapTo(&shown.list, QPoint()).y() >= 20);
    }

    void uploadPercentagesAreWholeNumbers() {
        QCOMPARE(MessageBubbleDelegate::percentText(0.256), QStringLiteral("25%"));
        QCOMPARE(MessageBubbleDelegate::percentText(0.0), QStringLiteral("0%"));
        QCOMPARE(MessageBubbleDelegate::percentText(1.0), QStringLiteral("100%"));
    }

    void theListShowsNewestAtTheBottomAndReportsGestures() {
        QWidget window;
        window.resize(900, 640);
        window.setStyleSheet("background: #0D1B1F;");
        MessageList list(&window);
        list.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QList<MessageRow> rows;
        for (int i = 40; i >= 1; --i) {
            Message m = message(QString::number(i), isoDaysAgo(i / 10, QTime(8, i)), i % 2 == 0,
                                QStringLiteral("message number ") + QString::number(i));
            if (i % 2 == 0)
                m.status = i == 40 ? "sending" : (i % 4 == 0 ? "read" : "delivered");
            rows << rowFromMessage(m, kBase);
        }
        list.setMessages(rows, false);
        QTRY_COMPARE(list.view()->verticalScrollBar()->value(), list.view()->verticalScrollBar()->maximum());
        grabTo(&window, "message_list_bottom");

        // Index 0, the newest, is at the bottom: on screen, and a long press on it asks for a reply.
        QSignalSpy reply(&list, &MessageList::replyRequested);
        const QRect newest = list.bubbleRect(0);
        QVERIFY(list.view()->viewport()->rect().contains(newest.center()));
        QTest::mousePress(list.view()->viewport(), Qt::LeftButton, {}, newest.center());
        QTRY_COMPARE(reply.size(), 1);
        QTest::mouseRelease(list.view()->viewport(), Qt::LeftButton, {}, newest.center());
        QCOMPARE(reply.takeFirst().at(0).toInt(), 0);

        // A sideways drag the right way replies; own messages go to the left.
        const QRect own = list.bubbleRect(0);
        QTest::mousePress(list.view()->viewport(), Qt::LeftButton, {}, own.center());
        QTest::mouseMove(list.view()->viewport(), own.center() - QPoint(40, 0));
        QTest::mouseMove(list.view()->viewport(), own.center() - QPoint(90, 0));
        QTest::mouseRelease(list.view()->viewport(), Qt::LeftButton, {}, own.center() - QPoint(90, 0));
        QCOMPARE(reply.size(), 1);
        QCOMPARE(reply.takeFirst().at(0).toInt(), 0);
        // The wrong way does nothing.
        QTest::mousePress(list.view()->viewport(), Qt::LeftButton, {}, own.center());
        QTest::mouseMove(list.view()->viewport(), own.center() + QPoint(40, 0));
        QTest::mouseRelease(list.view()->viewport(), Qt::LeftButton, {}, own.center() + QPoint(90, 0));
        QCOMPARE(reply.size(), 0);

        // Scrolling reports the rows that come into view, then settles.
        QSignalSpy visible(&list, &MessageList::itemVisible);
        QSignalSpy ended(&list, &MessageList::scrollEnded);
        list.view()->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(ended.size() >= 1);
        QList<int> reported;
        for (const auto &call : visible)
            reported << call.at(0).toInt();
        QVERIFY(reported.contains(39)); // the oldest, now at the top
    }

    // A long text is laid out once for its width: the list's paints (a picture loading beside it turns
    // its shimmer every 40 ms), size queries and mouse moves reuse it, and the shimmer's repaints cover
    // only the placeholder.
    void aLongTextIsLaidOutOncePerWidth() {
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        MessageList &list = shown.list;
        const MessageRow text = rowFromMessage(message("1", isoDaysAgo(0), false, QString(300000, u'x')), kBase);
        MessageRow document = rowFromMessage(message("2", isoDaysAgo(0), false, QString()), kBase);
        document.kind = QStringLiteral("document"); // shows the shimmering placeholder
        list.setMessages({document, text}, false);
        QTRY_VERIFY(!list.bubbleRect(1).isEmpty());
        QTRY_VERIFY(!list.mediaRect(0).isEmpty());
        const int made = list.delegate()->textLayoutCount("1");
        QVERIFY(made >= 1);
        for (int i = 0; i < 10; ++i) {
            list.view()->viewport()->repaint();
            const QRect inView = list.bubbleRect(1).intersected(list.view()->viewport()->rect());
            QTest::mouseMove(list.view()->viewport(), inView.center() + QPoint(0, i));
            list.view()->doItemsLayout();
        }
        QTest::qWait(200); // the shimmer's turns
        QCOMPARE(list.delegate()->textLayoutCount("1"), made);
        list.view()->viewport()->repaint();
        const QRegion moving = list.delegate()->takeShimmerRegion();
        QVERIFY(!moving.isEmpty());
        QVERIFY(moving.boundingRect().intersects(list.mediaRect(0)));
        QVERIFY(!moving.intersects(list.bubbleRect(1).intersected(list.view()->viewport()->rect())));
    }

    // A press belongs to its message, whatever happens to the list before the press ends.
    void aPressKeepsToItsMessage_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QString>("expected"); // the signal and the message it names, or "none"
        QTest::newRow("a message arrives, click") << "arrives" << false << "media 1";
        QTest::newRow("a message arrives, long press") << "arrives" << true << "reply 1";
        QTest::newRow("its row is removed, click") << "removed" << false << "none";
        QTest::newRow("its row is removed, long press") << "removed" << true << "none";
        QTest::newRow("the list is replaced") << "replaced" << false << "none";
    }
    void aPressKeepsToItsMessage() {
        QFETCH(QString, change);
        QFETCH(bool, longPress);
        QFETCH(QString, expected);
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        MessageList &list = shown.list;
        // Newest first; the pressed one, "1", is the oldest: the last index.
        QList<MessageRow> rows;
        for (const char *id : {"4", "3", "2"})
            rows << rowFromMessage(message(id, isoDaysAgo(0), false, "text " + QString(id)), kBase);
        rows << pictureRow("1");
        list.setMessages(rows, false);
        QTRY_VERIFY(!list.mediaRect(3).isEmpty());
        QSignalSpy reply(&list, &MessageList::replyRequested);
        QSignalSpy media(&list, &MessageList::mediaOpened);
        const QPoint at = list.mediaRect(3).center();
        QTest::mousePress(list.view()->viewport(), Qt::LeftButton, {}, at);

        if (change == "arrives")
            rows.prepend(rowFromMessage(message("5", isoDaysAgo(0), true, "just arrived"), kBase));
        else if (change == "removed")
            rows = rows.mid(0, 2); // an upload that failed takes its row away; the old index is past the end
        else
            rows = {rowFromMessage(message("9", isoDaysAgo(0)), kBase)}; // another conversation
        list.setMessages(rows, false);
        if (longPress)
            QTest::qWait(150); // past the long press, on the test clock
        QTest::mouseMove(list.view()->viewport(), at + QPoint(2, 0));
        QTest::mouseRelease(list.view()->viewport(), Qt::LeftButton, {}, at);

        QStringList seen;
        for (const auto &call : reply)
            seen << "reply " + list.model()->message(call.at(0).toInt()).id;
        for (const auto &call : media)
            seen << "media " + list.model()->message(call.at(0).toInt()).id;
        QCOMPARE(seen, expected == "none" ? QStringList() : QStringList{expected});
    }

    // Rows that come near as the user scrolls up are measured (their heights were estimates): the rows
    // in view stay where the scroll put them.
    void rowsMeasuredAboveTheViewLeaveItInPlace() {
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        MessageList &list = shown.list;
        QList<MessageRow> rows;
        for (int i = 300; i >= 1; --i) {
            QString text;
            for (int word = 0; word < 3 + (i * 37) % 90; ++word)
                text += (word % 5 == 4 ? QStringLiteral("uzunroq so'zlar ") : QStringLiteral("ha "));
            rows << rowFromMessage(message(QString::number(i), isoDaysAgo(0), i % 2 == 0, text), kBase);
        }
        list.setMessages(rows, false);
        QScrollBar *bar = list.view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        const int measured = list.delegate()->measuredCount();
        for (int step = 0; step < 15; ++step) {
            const int top = list.topVisibleIndex();
            QVERIFY(top >= 0);
            const int before = list.bubbleRect(top).top();
            bar->setValue(bar->value() - 150);
            QCoreApplication::processEvents();
            QCOMPARE(list.bubbleRect(top).top(), before + 150);
        }
        QVERIFY(list.delegate()->measuredCount() > measured); // rows came near and were measured
        QVERIFY(!list.isAtNewest());
    }

    // Of 5,000 messages only the rows near the view are measured, each once; the others have heights
    // estimated from their texts until they come near. A notification with the same messages and the way
    // back to the newest end measure nothing again.
    void fiveThousandMessagesAreMeasuredOnce() {
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        MessageList &list = shown.list;
        QList<MessageRow> rows;
        for (int i = 5000; i >= 1; --i)
            rows << rowFromMessage(message(QString::number(i), isoDaysAgo(i / 400), i % 3 == 0,
                                           QStringLiteral("text of a longer message that wraps onto lines ") +
                                               QString::number(i)),
                                   kBase);
        QElapsedTimer timer;
        timer.start();
        list.setMessages(rows, false);
        QTRY_VERIFY(!list.bubbleRect(0).isEmpty());
        QTest::qWait(100);
        const int atNewest = list.delegate()->measuredCount();
        QVERIFY2(atNewest > 0 && atNewest < 100, qPrintable(QString::number(atNewest)));
        // Scrolling through measures the rows that come near.
        for (int step = 20; step >= 0; --step) {
            list.view()->verticalScrollBar()->setValue(list.view()->verticalScrollBar()->maximum() * step /
                                                       20);
            QCoreApplication::processEvents();
        }
        QVERIFY(!list.bubbleRect(4999).isEmpty());
        QTest::qWait(100); // the near rows beyond the view follow, a row a turn
        const int measured = list.delegate()->measuredCount();
        QVERIFY2(measured > atNewest && measured < 2000, qPrintable(QString::number(measured)));
        list.setMessages(rows, false);
        QTest::qWait(100);
        QCOMPARE(list.delegate()->measuredCount(), measured);
        list.scrollToNewest();
        QTest::qWait(100);
        QVERIFY(list.isAtNewest());
        QVERIFY(list.view()->viewport()->rect().contains(list.bubbleRect(0)));
        QCOMPARE(list.delegate()->measuredCount(), measured);
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_MAIN(TestMessageList)
#include "tst_message_list.moc"

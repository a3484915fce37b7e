/*
 * Checks how chat messages and conversations are read from server JSON, and how chat timestamps
 * become local times and day labels. The model tests check three things: which fields fall back to
 * defaults when missing or null, which wrong shapes must raise ParseError, and how replies nest.
 * The ChatTime tests read ISO timestamps with or without a zone. They derive the local clock time
 * and calendar day, label days as today, yesterday or a day with a month name, and write pending
 * timestamps that read back to the same instant. The time zone is fixed once, before any test, so
 * every local-time result is the same on any machine.
 */
#include "core/utils/parse_error.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/data/models/conversation.h"
#include "features/chat/data/models/message.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QTest>
#include <ctime>

class TestChatRecords : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all test functions, so readingTimes, localTimeAndDay,
    // yesterdayAcrossDaylightSaving and pendingTimestamps all compute "local" in this zone instead
    // of the machine's.
    void initTestCase() {
        // A zone with daylight saving: Berlin moves to summer time on 29 March 2026.
        qputenv("TZ", "Europe/Berlin");
        // The C library caches the zone, and tzset makes it reread TZ so the change takes effect
        // in this process.
        tzset();
    }

    void messageDefaults() {
        // Only the two required keys are present; every other field must take its default: empty
        // optionals, type "text", status "sent", createdAt empty, isMe false.
        const Message m = Message::fromJson(Json::parse(R"({"id": "7", "sender_id": 3})"));
        QCOMPARE(m.id, QStringLiteral("7"));
        QCOMPARE(m.senderId, 3);
        QVERIFY(!m.content);
        QCOMPARE(m.messageType, QStringLiteral("text"));
        QVERIFY(!m.fileUrl);
        QVERIFY(!m.fileMeta);
        QCOMPARE(m.status, QStringLiteral("sent"));
        QCOMPARE(m.createdAt, QString());
        QVERIFY(!m.isMe);
        QVERIFY(!m.replyTo);

        // Explicit nulls on these optional fields read like missing keys rather than being
        // refused, unlike a null sender_id, which is refused below.
        const Message nulls = Message::fromJson(Json::parse(
            R"({"id": "8", "sender_id": 3, "message_type": null, "status": null, "is_me": null, "content": null})"));
        QCOMPARE(nulls.messageType, QStringLiteral("text"));
        QCOMPARE(nulls.status, QStringLiteral("sent"));
        QVERIFY(!nulls.isMe);
    }

    void messageFullAndNestedReplies() {
        // The reply chain nests twice and the innermost reply has no reply_to, so the chain must
        // stop there rather than fail.
        const Message m = Message::fromJson(Json::parse(R"({
            "id": "10", "sender_id": 5, "content": "", "message_type": "image", "file_url": "/media/chat/a.png",
            "file_meta": {"size": 12, "name": "a.png"}, "status": "read", "created_at": "2026-12-14T11:30:05.123456Z",
            "is_me": true,
            "reply_to": {"id": "9", "sender_id": 2, "content": "q", "reply_to": {"id": "8", "sender_id": 5}}})"));
        QCOMPARE(m.messageType, QStringLiteral("image"));
        QCOMPARE(*m.fileUrl, QStringLiteral("/media/chat/a.png"));
        // The expected text keeps "size" before "name" as in the input, so the dump must preserve
        // key order rather than sort the keys.
        QCOMPARE(m.fileMeta->dump(), std::string(R"({"size":12,"name":"a.png"})"));
        QVERIFY(m.isMe);
        QVERIFY(m.replyTo);
        QCOMPARE(m.replyTo->id, QStringLiteral("9"));
        QVERIFY(m.replyTo->replyTo);
        QCOMPARE(m.replyTo->replyTo->id, QStringLiteral("8"));
        QVERIFY(!m.replyTo->replyTo->replyTo);

        // copyWith here replaces only the status; the id and the nested reply must compare equal
        // to the original's.
        const Message read = m.copyWith(QStringLiteral("delivered"));
        QCOMPARE(read.status, QStringLiteral("delivered"));
        QCOMPARE(read.id, m.id);
        QCOMPARE(read.replyTo, m.replyTo);
    }

    // Each row must be refused with ParseError: a wrong type on a required field, a missing id, a
    // null or non-integer sender, a wrong container type, a bad value one level down in reply_to,
    // or a top level that is not an object.
    void messageRefusals_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("numeric id") << R"({"id": 7, "sender_id": 3})";
        QTest::newRow("text sender") << R"({"id": "7", "sender_id": "3"})";
        QTest::newRow("no id") << R"({"sender_id": 3})";
        QTest::newRow("null sender") << R"({"id": "7", "sender_id": null})";
        QTest::newRow("decimal sender") << R"({"id": "7", "sender_id": 3.5})";
        QTest::newRow("meta a list") << R"({"id": "7", "sender_id": 3, "file_meta": []})";
        QTest::newRow("reply a text") << R"({"id": "7", "sender_id": 3, "reply_to": "6"})";
        QTest::newRow("bad nested reply")
            << R"({"id": "7", "sender_id": 3, "reply_to": {"id": 6, "sender_id": 1}})";
        QTest::newRow("is_me a text") << R"({"id": "7", "sender_id": 3, "is_me": "true"})";
        QTest::newRow("content a number") << R"({"id": "7", "sender_id": 3, "content": 5})";
        QTest::newRow("not an object") << R"(["7"])";
    }
    void messageRefusals() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(ParseError, Message::fromJson(Json::parse(json.toStdString())));
    }

    // A conversation without a name reads as "Unknown" with empty texts and zero unread;
    // copyWith(0) changes only the unread count. Each bad case breaks one rule: a numeric id, a
    // text other_user_id, no other_user_id, or a text unread_count.
    void conversations() {
        const Conversation c = Conversation::fromJson(Json::parse(R"({"id": "4", "other_user_id": 9})"));
        QCOMPARE(c.otherUserName, QStringLiteral("Unknown"));
        QCOMPARE(c.lastMessage, QString());
        QCOMPARE(c.lastMessageTime, QString());
        QCOMPARE(c.unreadCount, 0);
        const Conversation full = Conversation::fromJson(Json::parse(
            R"({"id": "4", "other_user_id": 9, "other_user_name": "Ali", "last_message": "Salom", "unread_count": 120})"));
        QCOMPARE(full.otherUserName, QStringLiteral("Ali"));
        QCOMPARE(full.copyWith(0).unreadCount, 0);
        QCOMPARE(full.copyWith(0).lastMessage, QStringLiteral("Salom"));
        for (const char *bad : {R"({"id": 4, "other_user_id": 9})", R"({"id": "4", "other_user_id": "9"})",
                                R"({"id": "4"})", R"({"id": "4", "other_user_id": 9, "unread_count": "2"})"})
            QVERIFY_THROWS_EXCEPTION(ParseError, Conversation::fromJson(Json::parse(bad)));
    }

    // utc holds the expected instant in UTC to the millisecond. For the offset row, 16:30:05 at
    // +05:00 less five hours is 11:30:05 UTC. For the zoneless row, 12:30 local in a zone one hour
    // ahead of UTC is 11:30 UTC. Six fractional digits are cut to .123.
    void readingTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: unreadable
        QTest::newRow("Z, six digits") << "2026-12-14T11:30:05.123456Z"
                                       << "2026-12-14T11:30:05.123Z";
        QTest::newRow("offset") << "2026-12-14T16:30:05.123456+05:00"
                                << "2026-12-14T11:30:05.123Z";
        QTest::newRow("no zone is local") << "2026-12-14T12:30:05.123456"
                                          << "2026-12-14T11:30:05.123Z";
        QTest::newRow("whole seconds") << "2026-12-14T11:30:05Z"
                                       << "2026-12-14T11:30:05.000Z";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a time") << "kecha"
                                    << "";
    }
    void readingTimes() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const std::optional<QDateTime> moment = ChatTime::parse(text);
        // A parse result must exist exactly when an instant is expected, and the empty and
        // non-time rows must give none.
        QCOMPARE(bool(moment), !utc.isEmpty());
        if (moment)
            QCOMPARE(moment->toUTC().toString(Qt::ISODateWithMs), utc);
    }

    // timeText shows the local clock as HH:mm, so 23:30 UTC plus the zone's one hour shows 00:30,
    // and localDay gives the following date. An empty text gives an empty time, and an unreadable
    // one gives no day.
    void localTimeAndDay() {
        // 23:30 UTC is already the next day in Berlin.
        QCOMPARE(ChatTime::timeText(QStringLiteral("2026-12-14T23:30:00.000000Z")), QStringLiteral("00:30"));
        QCOMPARE(*ChatTime::localDay(QStringLiteral("2026-12-14T23:30:00Z")), QDate(2026, 12, 15));
        QCOMPARE(ChatTime::timeText(QString()), QString());
        QVERIFY(!ChatTime::localDay(QStringLiteral("?")));
    }

    // dateText compares the day with the given today: the same day gives the translated "today",
    // one day before gives "yesterday", and older days give the day number and month name.
    void dateTexts() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        const QDate today(2026, 12, 14);
        QCOMPARE(ChatTime::dateText(today, today), t().chat.today);
        QCOMPARE(ChatTime::dateText(QDate(2026, 12, 13), today), t().chat.yesterday);
        // Uzbek month names whatever the interface language.
        QCOMPARE(ChatTime::dateText(QDate(2026, 12, 11), today), QStringLiteral("11 dekabr"));
        LocaleSettings::instance().setLocale(AppLocale::ru);
        QCOMPARE(ChatTime::dateText(QDate(2026, 1, 2), today), QStringLiteral("2 yanvar"));
        // Sets the locale back to uz so later tests do not run with ru.
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }

    void yesterdayAcrossDaylightSaving() {
        // The day after the switch: its midnight less 24 hours lies on the 28th, yet the 29th is yesterday.
        const QDate today(2026, 3, 30);
        // The text has no zone, so 00:30 is read as local time and falls on the switch day itself.
        const std::optional<QDate> day = ChatTime::localDay(QStringLiteral("2026-03-29T00:30:00"));
        QCOMPARE(*day, QDate(2026, 3, 29));
        QCOMPARE(ChatTime::dateText(*day, today), t().chat.yesterday);
        // Two days back is no longer "yesterday" and falls through to the day-and-month text.
        QCOMPARE(ChatTime::dateText(QDate(2026, 3, 28), today), QStringLiteral("28 mart"));
    }

    // localTimestamp writes local time with six fractional digits and no zone: 123 ms becomes
    // ".123000". parse then reads it back as local time, so the epoch milliseconds match.
    void pendingTimestamps() {
        const QDateTime moment(QDate(2026, 12, 14), QTime(11, 30, 5, 123));
        const QString text = ChatTime::localTimestamp(moment);
        QCOMPARE(text, QStringLiteral("2026-12-14T11:30:05.123000"));
        QCOMPARE(ChatTime::parse(text)->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestChatRecords)
#include "tst_chat_records.moc"

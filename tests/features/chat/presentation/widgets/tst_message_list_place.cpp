#include "core/utils/app_clock.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/locale_settings.h"
#include "checks/test_pictures.h"
#include "checks/turn_probe.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTest>

// Named: the area's tests are compiled together.
namespace ListPlace {
const QUrl kBase(QStringLiteral("http://127.0.0.1:8765"));

// A family (man, woman, girl, boy joined): 11 UTF-16 units, one grapheme.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

MessageRow textRow(int n, const QString &text, int daysAgo) {
    Message m;
    m.id = QString::number(n);
    m.content = text;
    m.isMe = n % 3 == 0;
    m.createdAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(8, 0).addSecs(n * 60))
                      .toString(Qt::ISODate);
    return rowFromMessage(m, kBase);
}

// One conversation of `count` messages of mixed lengths (a word to several paragraphs, over a few days,
// so date chips come between them), newest first; message n's id is n, 1 the oldest.
QList<MessageRow> conversation(int count) {
    QList<MessageRow> rows;
    for (int n = count; n >= 1; --n) {
        QString text;
        const int words = n % 7 == 0 ? 120 : 1 + (n * 37) % 40;
        for (int word = 0; word < words; ++word) {
            text += word % 9 == 8 ? QStringLiteral("mahsulotingiz ") : QStringLiteral("ha ");
            if (n % 11 == 0 && word % 25 == 24)
                text += QLatin1Char('\n');
        }
        rows << textRow(n, text.trimmed(), (count - n) / 60);
    }
    return rows;
}

// A translator that is asked and holds every request until the test lets it answer.
struct HeldTranslator : QObject {
    Q_OBJECT
public:
    QStringList asked; // the texts
    QString answer;
    MessageList::Translator translator() {
        return [this](QString text, QString) -> QCoro::Task<std::optional<QString>> {
            asked << text;
            QPointer<HeldTranslator> self(this);
            co_await qCoro(this, &HeldTranslator::answered);
            co_return self ? std::optional<QString>(self->answer) : std::nullopt;
        };
    }
signals:
    void answered();
};

// Where the reader is: the message of the topmost row in view and where its row's top is.
struct Place {
    int message = -1;
    int offset = 0;
    bool operator==(const Place &other) const = default;
};
char *toString(const Place &place) {
    return qstrdup(qPrintable(QStringLiteral("message ") + QString::number(place.message) +
                              QStringLiteral(" at ") + QString::number(place.offset)));
}

struct ShownList {
    QWidget window;
    MessageList list{&window};
    HeldTranslator translator;
    explicit ShownList(const QList<MessageRow> &rows, QSize size = QSize(900, 640)) {
        window.resize(size);
        list.resize(size);
        window.setStyleSheet(QStringLiteral("background: #0D1B1F;"));
        list.setTranslator(translator.translator());
        window.show();
        list.setMessages(rows, false);
    }
    QListView *view() const { return list.view(); }
    QScrollBar *bar() const { return list.view()->verticalScrollBar(); }
    Place place() const {
        const int message = list.topVisibleIndex();
        const QModelIndex row = list.model()->index(list.model()->viewRowOf(message));
        return {message, view()->visualRect(row).top()};
    }
    // The view rows the viewport shows.
    QList<int> rowsInView() const {
        QList<int> rows;
        const QRect area = view()->viewport()->rect();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            if (view()->visualRect(list.model()->index(row)).intersects(area))
                rows << row;
        }
        return rows;
    }
    // Every row in view has its measured height: what it paints is as high as the room the view gives it,
    // so no bubble runs into the next.
    QString unmeasuredInView() const {
        QStringList wrong;
        for (int row : rowsInView()) {
            const QModelIndex index = list.model()->index(row);
            const QRect room = view()->visualRect(index);
            const int painted = list.delegate()->geometry(list.model()->rowAt(row), room).height;
            if (list.delegate()->isEstimated(index) || painted != room.height())
                wrong << list.model()->rowAt(row).id + QStringLiteral(": ") + QString::number(painted) +
                             QStringLiteral(" in ") + QString::number(room.height());
        }
        return wrong.join(QStringLiteral(", "));
    }
    // Scrolls as the user does, and lets the list settle.
    void scrollTo(int value) {
        bar()->setValue(value);
        QTest::qWait(60);
    }
};

// The longest gap between the ticks of a 10 ms timer while `work` runs its steps, one a turn.
int longestTurn(const std::function<bool(int step)> &work) {
    TurnProbe probe;
    for (int step = 0; work(step); ++step)
        QTest::qWait(30); // the paint and the timer's tick follow in their own turns
    return int(probe.longest());
}
} // namespace ListPlace

class TestMessageListPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppClock::setScale(0.1);
        LocaleSettings::instance().setLocale(AppLocale::en);
    }

    // Whole-chat translation relays every row out: the reader stays on the message they were reading,
    // at the same height, and the rows in view are measured before anything is painted.
    void translationKeepsThePlace_data() {
        QTest::addColumn<bool>("fromNewest"); // else scrolled to the middle
        QTest::newRow("scrolled to the middle") << false;
        QTest::newRow("at the newest end, then scrolled up") << true;
    }
    void translationKeepsThePlace() {
        QFETCH(bool, fromNewest);
        ListPlace::ShownList shown(ListPlace::conversation(300));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_VERIFY(shown.bar()->maximum() > 0 && shown.bar()->value() == shown.bar()->maximum());
        if (fromNewest) {
            shown.list.setTranslation(true, QStringLiteral("ru"));
            QTest::qWait(60);
            QVERIFY(shown.list.isAtNewest());
            QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
            shown.scrollTo(shown.bar()->value() - 1500);
        } else {
            shown.scrollTo(shown.bar()->maximum() / 2);
        }
        QVERIFY(!shown.list.isAtNewest());
        const ListPlace::Place before = shown.place();
        QVERIFY(before.message > 0);

        for (const bool on : {!fromNewest, false, true, false}) {
            shown.list.setTranslation(on, QStringLiteral("ru"));
            // At once, before any paint: the place and the measured rows.
            QCOMPARE(shown.place(), before);
            QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
            QTest::qWait(60); // the near rows are measured in the next turns
            QCOMPARE(shown.place(), before);
            QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
            QVERIFY(!shown.list.isAtNewest());
            if (on) {
                // The rows in view ask for their translations without a scroll.
                for (int row : shown.rowsInView())
                    QVERIFY2(shown.translator.asked.contains(shown.list.model()->rowAt(row).text),
                             qPrintable(shown.list.model()->rowAt(row).id));
            }
        }
        grabTo(&shown.window, QStringLiteral("message_list_place_") + QTest::currentDataTag());
    }

    // Translations arriving for the rows in view (and the one cut by the top edge) change their heights:
    // the place holds, and the rows are measured again before they are painted.
    void anArrivingTranslationKeepsThePlace() {
        ListPlace::ShownList shown(ListPlace::conversation(300));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_VERIFY(shown.bar()->maximum() > 0);
        shown.scrollTo(shown.bar()->maximum() / 3);
        shown.list.setTranslation(true, QStringLiteral("ru"));
        QTest::qWait(60);
        const ListPlace::Place before = shown.place();
        QVERIFY(!shown.translator.asked.isEmpty());
        shown.translator.answer = QStringLiteral("перевод ").repeated(80).trimmed();
        emit shown.translator.answered();
        QCOMPARE(shown.place(), before);
        QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
        QTest::qWait(60);
        QCOMPARE(shown.place(), before);
        QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
        QCOMPARE(shown.list.model()->message(before.message).translation, MessageRow::Translation::done);
    }

    // A row's estimated height is near what it measures, whatever its script, so rows that come into
    // view (measured then) hardly move the scroll bar's range.
    void estimatesAreNearTheMeasuredHeights_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("prose") << QStringLiteral("Assalomu alaykum, mahsulot hali bormi? ").repeated(60);
        QTest::newRow("family emoji") << ListPlace::kFamily.repeated(300);
        QTest::newRow("flags") << QStringLiteral("\U0001F1FA\U0001F1FF\U0001F1E9\U0001F1EA").repeated(300);
        QTest::newRow("CJK") << QStringLiteral("\u4F60\u597D\u4E16\u754C").repeated(300);
        QTest::newRow("many short lines") << QStringLiteral("ha\n").repeated(80);
    }
    void estimatesAreNearTheMeasuredHeights() {
        QFETCH(QString, text);
        MessageListModel model;
        model.setMessages({ListPlace::textRow(1, text, 0)});
        MessageBubbleDelegate delegate(&model);
        delegate.setWindowWidth(1000);
        delegate.setViewWidth(700);
        const QModelIndex index = model.index(0);
        QVERIFY(delegate.isEstimated(index));
        const int estimated = delegate.sizeHint(QStyleOptionViewItem(), index).height();
        const int measured = estimated + delegate.measure(index);
        QVERIFY(!delegate.isEstimated(index));
        QVERIFY2(estimated * 2 <= measured * 3 && measured * 2 <= estimated * 3,
                 qPrintable(QString::number(estimated) + QStringLiteral(" estimated, ") +
                            QString::number(measured) + QStringLiteral(" measured")));
    }

    // Rows of 4,000 units of family emoji cost much more to lay out than prose: a width change and a drag
    // of the scroll bar still lay out only the rows in view in their turn.
    void resizingAndDraggingLongEmojiRowsKeepTurnsShort() {
        QList<MessageRow> rows;
        const QString emoji = ListPlace::kFamily.repeated(363); // 3,993 units
        for (int n = 2000; n >= 1; --n)
            rows << ListPlace::textRow(n, emoji, 0);
        ListPlace::ShownList shown(rows, QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_VERIFY(shown.bar()->maximum() > 0);
        QTest::qWait(100);
        shown.scrollTo(shown.bar()->maximum() / 2);
        const ListPlace::Place reading = shown.place();

        const int resizing = ListPlace::longestTurn([&](int step) {
            if (step == 12)
                return false;
            const int width = 1000 - 40 * (step % 6) + (step >= 6 ? 13 : 0);
            shown.window.resize(width, 700);
            shown.list.resize(width, 700);
            return true;
        });
        QCOMPARE(shown.place().message, reading.message);
        QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));

        const int dragging = ListPlace::longestTurn([&](int step) {
            if (step == 12)
                return false;
            shown.bar()->setValue(shown.bar()->maximum() * ((step * 7) % 12) / 12);
            return true;
        });
        QVERIFY2(shown.unmeasuredInView().isEmpty(), qPrintable(shown.unmeasuredInView()));
        // Orders of magnitude: a sanitized build on a loaded machine; the release build's figures are the
        // benchmark's.
        QVERIFY2(resizing < 3000 && dragging < 3000,
                 qPrintable(QStringLiteral("resize ") + QString::number(resizing) + QStringLiteral(" ms, drag ") +
                            QString::number(dragging) + QStringLiteral(" ms")));
        qInfo("longest turn: resize %d ms, drag %d ms", resizing, dragging);
    }
};

QTEST_MAIN(TestMessageListPlace)
#include "tst_message_list_place.moc"

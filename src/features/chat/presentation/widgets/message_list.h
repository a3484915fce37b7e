#pragma once

#include "features/chat/presentation/widgets/message_row.h"

#include <QDate>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class MessageBubbleDelegate;
class MessageListModel;
class ProgressRing;

// The messages of the open conversation, newest at the bottom: date chips, bubbles and the floating date
// label. Text bubbles answer a right click with the message menu; every bubble answers a long press or
// a sideways drag (own messages to the left, the customer's to the right) with a reply; a click on a
// medium with an address opens it. Rows that come into view are reported by their index in the chat's
// order (0 is the newest) and, in whole-chat translation, translated.
class MessageList : public QWidget {
    Q_OBJECT
public:
    using Translator = std::function<QCoro::Task<std::optional<QString>>(QString text, QString code)>;

    static constexpr int kSwipeToReply = 60;

    explicit MessageList(QWidget *parent = nullptr);

    MessageListModel *model() const { return m_model; }
    MessageBubbleDelegate *delegate() const { return m_delegate; }
    QListView *view() const { return m_view; }

    // The messages, newest first. The view is anchored at the newest end: while the user is there, new
    // messages and every change of the list's own size keep the newest message in view; scrolled up to
    // read older ones, the view stays where the user left it: the message of the topmost row in view
    // keeps its row's top where it was, through every relayout (new messages, translations, date chips,
    // a width change). A press under way goes on with its message, wherever that moved; it ends when the
    // message is gone.
    void setMessages(const QList<MessageRow> &newestFirst, bool isLoading);
    void setTranslation(bool on, const QString &code);
    void setTranslator(Translator translator) { m_translator = std::move(translator); }
    // The floating label: shown with the date's text, or hidden.
    void setFloatingDate(bool shown, const std::optional<QDate> &date);
    bool isFloatingDateShown() const;
    QString floatingDateText() const;
    bool isSpinnerShown() const;

    // Where a message's bubble is, in the view's viewport; empty when it is not laid out.
    QRect bubbleRect(int messageIndex) const;
    QRect mediaRect(int messageIndex) const;
    // Where the medium of the message with this id is on the screen (global coordinates), and what it
    // looks like there; empty when it is not in view.
    QRect mediaScreenRect(const QString &messageId) const;
    QPixmap mediaSnapshot(const QString &messageId) const;
    // Whether the view follows the newest message.
    bool isAtNewest() const { return m_atNewest; }
    // The message of the topmost row in view (the oldest shown), or -1.
    int topVisibleIndex() const;
    void scrollToNewest();
    void scrollToMessage(int messageIndex);

signals:
    void itemVisible(int messageIndex);
    // A scroll starts or goes on; it has ended.
    void scrollActivity();
    void scrollEnded();
    void contextMenuRequested(int messageIndex, const QPoint &globalPos);
    void replyRequested(int messageIndex);
    void mediaOpened(int messageIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int messageAt(const QPoint &viewportPos, bool *onBubble = nullptr, bool *onMedia = nullptr) const;
    void reportVisible();
    void translateVisible();
    QCoro::Task<> translateRow(QString id, QString text, QString code);
    void placeFloatingLabel();
    void endSwipe(bool reply);
    void clearPress();
    int pressedIndex() const;
    // The user scrolled to `value`.
    void userScrolled(int value);
    // Notes the place to keep: the topmost row in view and its top, or with `measured`, the topmost row
    // in view whose height is measured already (what the user sees where the scroll put it).
    void takeAnchor(bool measured);
    // Puts the view at the newest end (following it) or at the place kept.
    void keepPlace();
    // After a relayout (laid out first with `layOut`): the view keeps its place, the rows in view are
    // measured before they are painted, the near ones follow in the next turns, and the rows in view are
    // reported and translated.
    void settle(bool layOut);
    // Measures the rows in view whose heights are estimates; whether a height changed.
    bool measureInView();
    // One row near the view (within half a view of it) whose height is an estimate, nearest first, or -1.
    int nextNearRow() const;
    void measureNext();

    MessageListModel *m_model;
    MessageBubbleDelegate *m_delegate;
    QListView *m_view;
    QLabel *m_floating;
    ProgressRing *m_spinner;
    Translator m_translator;
    QSet<QString> m_asked; // "id|code" translations under way
    QSet<int> m_visible;
    QTimer m_scrollEnd;
    QTimer m_ahead;
    QTimer m_longPress;
    QTimer m_shimmer;
    double m_phase = 0;

    // The view's anchor: the newest end, else the place the user scrolled to: a message, and where its
    // row's top is in the viewport.
    bool m_atNewest = true;
    QString m_anchorId;
    int m_anchorOffset = 0;
    bool m_placing = false; // the view is moved by the list, not by the user
    bool m_userScrolled = false;
    bool m_settling = false;
    int m_laidOutWidth = -1; // the widest bubble's width the rows were laid out for

    // The press under way: on which message (by id) and where.
    bool m_pressing = false;
    QString m_pressedId;
    QPoint m_pressPos;
    bool m_pressOnMedia = false;
    bool m_swiping = false;
    bool m_longPressed = false;
    QString m_swipeId;
};

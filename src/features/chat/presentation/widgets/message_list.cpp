#include "features/chat/presentation/widgets/message_list.h"

#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/widgets/looks/progress_ring.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/translations.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace {
constexpr int kSettlePasses = 4; // measuring the rows in view brings others in view, a few times at most
constexpr auto kLongPress = std::chrono::milliseconds(500);
constexpr auto kScrollSettles = std::chrono::milliseconds(150);
constexpr int kSwipeLimit = 100;
constexpr int kNewestSlack = 4; // pixels from the foot that still count as being at the newest message
constexpr int kSpace = 20; // round the list, on all four sides (the bubbles keep it at the sides)

// The list's view. Its rows run upwards from the foot: when they are fewer than the view holds they
// stand at its foot, the space above them, as a messenger shows a short conversation just above the
// composer; the list's space at the top and at the foot stays clear of them.
class _MessageView : public QListView {
public:
    using QListView::QListView;

    // Called after every layout of the rows, whoever asked for it (the list, the model's changes, Qt).
    std::function<void()> laidOut;

    void doItemsLayout() override {
        QListView::doItemsLayout();
        if (laidOut)
            laidOut();
    }

protected:
    void updateGeometries() override {
        QListView::updateGeometries();
        const int room = height() - 2 * kSpace;
        const int top = kSpace + qMax(0, room - contentsSize().height());
        const QMargins margins(0, top, 0, kSpace);
        if (viewportMargins() != margins)
            setViewportMargins(margins);
    }
};
} // namespace

MessageList::MessageList(QWidget *parent)
    : QWidget(parent)
    , m_model(new MessageListModel(this))
    , m_delegate(new MessageBubbleDelegate(m_model, this))
    , m_view(new _MessageView(this))
    , m_floating(new QLabel(this))
    , m_spinner(new ProgressRing(this)) {
    setObjectName(QStringLiteral("messageList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setObjectName(QStringLiteral("messageListView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setUniformItemSizes(false);
    // Rows away from the view are estimated (cheap), so the whole list is laid out at once and stays put
    // while the rows that come near are measured.
    m_view->setLayoutMode(QListView::SinglePass);
    m_view->setMouseTracking(true);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_view->viewport()->setAutoFillBackground(false);
    m_view->viewport()->installEventFilter(this);
    m_view->setAccessibleName(t().accessible.messages);
    // Rows keep their width whether the scroll bar shows or not, so their heights stay measured.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_view);
    // A relayout the list did not start still keeps the place and measures the rows in view.
    static_cast<_MessageView *>(m_view)->laidOut = [this] {
        if (!m_settling)
            settle(false);
    };
    // A change of what rows show (a translation, whole-chat translation on or off) changes their heights;
    // an upload's fraction only repaints its ring.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles != QList<int>{Qt::DecorationRole})
                    settle(true);
            });

    m_floating->setObjectName(QStringLiteral("floatingDate"));
    m_floating->setTextFormat(Qt::PlainText);
    m_floating->setAlignment(Qt::AlignCenter);
    m_floating->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_floating->setStyleSheet(QStringLiteral("QLabel { background: ") + cssColor(colorAt(Qt::black, 0.45)) +
                              QStringLiteral("; color: white; font-size: 13pt; font-weight: 500;"
                                             " border-radius: 14px; padding: 4px 14px; }"));
    m_floating->hide();

    m_spinner->setObjectName(QStringLiteral("messageListSpinner"));
    m_spinner->setFixedSize(40, 40);
    m_spinner->setColors(AppColors::selectionTeal, Qt::transparent);
    m_spinner->hide();

    m_scrollEnd.setSingleShot(true);
    connect(&m_scrollEnd, &QTimer::timeout, this, [this] {
        reportVisible();
        translateVisible();
        if (std::exchange(m_userScrolled, false))
            emit scrollEnded();
    });
    QScrollBar *bar = m_view->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        reportVisible();
        AppClock::start(m_scrollEnd, kScrollSettles);
        if (!m_placing) // else the list keeps its anchor: no scroll of the user's
            userScrolled(value);
    });
    // The list's height changed (the reply banner, the composer's lines, the emoji panel, the window) or
    // rows were laid out: the anchor holds.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { keepPlace(); });

    // The near rows beyond the view, a row a turn.
    m_ahead.setSingleShot(true);
    m_ahead.setInterval(0);
    connect(&m_ahead, &QTimer::timeout, this, &MessageList::measureNext);

    m_longPress.setSingleShot(true);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const int pressed = pressedIndex();
        if (pressed < 0 || m_swiping)
            return;
        m_longPressed = true;
        emit replyRequested(pressed);
    });

    m_shimmer.setInterval(40);
    connect(&m_shimmer, &QTimer::timeout, this, [this] {
        // Only the placeholders and rings move: only they are painted again.
        const QRegion moving = m_delegate->takeShimmerRegion();
        if (moving.isEmpty())
            return;
        m_phase = std::fmod(m_phase + 0.03, 1.4);
        m_delegate->setShimmerPhase(m_phase - 0.2);
        m_delegate->setSpinPhase(std::fmod(m_phase * 2.5, 1.0));
        m_view->viewport()->update(moving);
    });
    m_shimmer.start();
    connect(m_delegate, &MessageBubbleDelegate::mediaArrived, m_view->viewport(),
            qOverload<>(&QWidget::update));
}

void MessageList::setMessages(const QList<MessageRow> &newestFirst, bool isLoading) {
    QScrollBar *bar = m_view->verticalScrollBar();
    // Another conversation (the list empties first) starts at its newest message; so does a view that
    // shows the foot of the list, wherever the user left it.
    if (m_model->messageCount() == 0 || newestFirst.isEmpty() ||
        bar->value() >= bar->maximum() - kNewestSlack) {
        m_atNewest = true;
        m_anchorId.clear();
    }
    m_delegate->setWindowWidth(window() ? window()->width() : width());
    m_delegate->setViewWidth(m_view->viewport()->width());
    m_laidOutWidth = m_delegate->bubbleWidth();
    m_model->setMessages(newestFirst);
    m_visible.clear();
    m_spinner->setVisible(isLoading && newestFirst.isEmpty());
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    settle(true);
    // The press goes on with its message; a message that is gone ends it.
    if (!m_pressedId.isEmpty() && m_model->indexOf(m_pressedId) < 0)
        clearPress();
}

void MessageList::setTranslation(bool on, const QString &code) {
    m_model->setTranslation(on, code);
    translateVisible();
}

void MessageList::setFloatingDate(bool shown, const std::optional<QDate> &date) {
    if (shown && date) {
        m_floating->setText(ChatTime::dateText(*date));
        m_floating->adjustSize();
        placeFloatingLabel();
        m_floating->show();
        m_floating->raise();
    } else {
        m_floating->hide();
    }
}

bool MessageList::isFloatingDateShown() const {
    return !m_floating->isHidden();
}

QString MessageList::floatingDateText() const {
    return m_floating->text();
}

bool MessageList::isSpinnerShown() const {
    return !m_spinner->isHidden();
}

void MessageList::placeFloatingLabel() {
    m_floating->move((width() - m_floating->width()) / 2, 10);
}

void MessageList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFloatingLabel();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_delegate->setWindowWidth(window() ? window()->width() : width());
    m_delegate->setViewWidth(m_view->viewport()->width());
    // The bubbles' heights follow their width: the rows are laid out again (estimated, but for the rows in
    // view), and the place holds. A taller view shows more rows.
    const bool widthChanged = m_delegate->bubbleWidth() != m_laidOutWidth;
    m_laidOutWidth = m_delegate->bubbleWidth();
    settle(widthChanged && m_model->messageCount() > 0);
}

void MessageList::userScrolled(int value) {
    m_atNewest = value >= m_view->verticalScrollBar()->maximum() - kNewestSlack;
    m_userScrolled = true;
    emit scrollActivity();
    // What was measured stays where the scroll put it while the rows that came into view are measured;
    // the place kept from then on is the top of the view.
    takeAnchor(true);
    settle(false);
    takeAnchor(false);
}

void MessageList::takeAnchor(bool measured) {
    const QRect area = m_view->viewport()->rect();
    const QModelIndex top = m_view->indexAt(QPoint(area.width() / 2, 1));
    if (!top.isValid())
        return;
    int row = top.row();
    if (measured) {
        for (int below = row; below < m_model->rowCount(); ++below) {
            const QModelIndex index = m_model->index(below);
            if (m_view->visualRect(index).top() > area.bottom())
                break;
            if (!m_delegate->isEstimated(index)) {
                row = below;
                break;
            }
        }
    }
    m_anchorId = m_model->rowAt(row).id;
    m_anchorOffset = m_view->visualRect(m_model->index(row)).top();
}

void MessageList::keepPlace() {
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool placing = std::exchange(m_placing, true);
    const int message = m_atNewest ? -1 : m_model->indexOf(m_anchorId);
    if (m_atNewest) {
        bar->setValue(bar->maximum());
    } else if (message >= 0) {
        const QRect row = m_view->visualRect(m_model->index(m_model->viewRowOf(message)));
        if (row.isValid())
            bar->setValue(bar->value() + row.top() - m_anchorOffset);
    } else {
        takeAnchor(false); // its message is gone: the view stays, and keeps to what it shows now
    }
    m_placing = placing;
}

void MessageList::settle(bool layOut) {
    if (m_settling)
        return;
    m_settling = true;
    const bool placing = std::exchange(m_placing, true);
    if (layOut)
        m_view->doItemsLayout();
    if (m_model->rowCount() > 0) {
        keepPlace();
        // Only what is in view is laid out in this turn; each row it measures may bring another in.
        for (int pass = 0; pass < kSettlePasses && measureInView(); ++pass) {
            m_view->doItemsLayout();
            keepPlace();
        }
    }
    m_placing = placing;
    m_settling = false;
    if (m_model->rowCount() > 0) {
        m_ahead.start();
        reportVisible();
        if (!m_scrollEnd.isActive()) // a scroll under way asks for the rows it shows once it settles
            translateVisible();
    }
}

bool MessageList::measureInView() {
    const QRect area = m_view->viewport()->rect();
    const QModelIndex top = m_view->indexAt(QPoint(area.width() / 2, 0));
    bool changed = false;
    for (int row = top.isValid() ? top.row() : 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        const QRect rect = m_view->visualRect(index);
        if (rect.top() > area.bottom())
            break;
        if (rect.bottom() >= area.top())
            changed = m_delegate->measure(index) != 0 || changed;
    }
    return changed;
}

int MessageList::nextNearRow() const {
    const QRect area = m_view->viewport()->rect();
    const int reach = area.height() / 2;
    const QModelIndex top = m_view->indexAt(QPoint(area.width() / 2, 0));
    const QModelIndex bottom = m_view->indexAt(QPoint(area.width() / 2, area.bottom()));
    const int rows = m_model->rowCount();
    int up = top.isValid() ? top.row() - 1 : -1;
    int down = bottom.isValid() ? bottom.row() + 1 : rows;
    // Outwards from the view, a row on each side in turn.
    while (up >= 0 || down < rows) {
        if (down < rows) {
            const QModelIndex index = m_model->index(down);
            if (m_view->visualRect(index).top() > area.bottom() + reach)
                down = rows;
            else if (m_delegate->isEstimated(index))
                return down;
            else
                ++down;
        }
        if (up >= 0) {
            const QModelIndex index = m_model->index(up);
            if (m_view->visualRect(index).bottom() < area.top() - reach)
                up = -1;
            else if (m_delegate->isEstimated(index))
                return up;
            else
                --up;
        }
    }
    return -1;
}

void MessageList::measureNext() {
    const int row = nextNearRow();
    if (row < 0)
        return;
    // The rows above the view grow above it: the place holds.
    settle(m_delegate->measure(m_model->index(row)) != 0);
}

int MessageList::topVisibleIndex() const {
    const QModelIndex top = m_view->indexAt(QPoint(m_view->viewport()->width() / 2, 1));
    return top.isValid() ? m_model->messageIndexOf(top.row()) : -1;
}

void MessageList::scrollToNewest() {
    m_atNewest = true;
    settle(false);
}

void MessageList::scrollToMessage(int messageIndex) {
    if (messageIndex < 0 || messageIndex >= m_model->messageCount())
        return;
    m_view->scrollTo(m_model->index(m_model->viewRowOf(messageIndex)), QAbstractItemView::PositionAtTop);
    if (m_atNewest)
        return; // the message is among the newest: the view follows the newest end
    m_anchorId = m_model->message(messageIndex).id;
    m_anchorOffset = 0;
    settle(false);
}

QRect MessageList::bubbleRect(int messageIndex) const {
    if (messageIndex < 0 || messageIndex >= m_model->messageCount())
        return {};
    const QRect row = m_view->visualRect(m_model->index(m_model->viewRowOf(messageIndex)));
    return row.isEmpty() ? QRect() : m_delegate->geometry(m_model->message(messageIndex), row).bubble;
}

QRect MessageList::mediaRect(int messageIndex) const {
    if (messageIndex < 0 || messageIndex >= m_model->messageCount())
        return {};
    const QRect row = m_view->visualRect(m_model->index(m_model->viewRowOf(messageIndex)));
    return row.isEmpty() ? QRect() : m_delegate->geometry(m_model->message(messageIndex), row).media;
}

QRect MessageList::mediaScreenRect(const QString &messageId) const {
    const QRect media = mediaRect(m_model->indexOf(messageId));
    if (media.isEmpty() || !m_view->viewport()->isVisible() || !m_view->viewport()->rect().intersects(media))
        return {};
    return QRect(m_view->viewport()->mapToGlobal(media.topLeft()), media.size());
}

QPixmap MessageList::mediaSnapshot(const QString &messageId) const {
    const QRect media = mediaRect(m_model->indexOf(messageId)).intersected(m_view->viewport()->rect());
    return media.isEmpty() ? QPixmap() : m_view->viewport()->grab(media);
}

int MessageList::messageAt(const QPoint &pos, bool *onBubble, bool *onMedia) const {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid())
        return -1;
    const int messageIndex = m_model->messageIndexOf(index.row());
    const BubbleGeometry g = m_delegate->geometry(m_model->message(messageIndex), m_view->visualRect(index));
    if (onBubble)
        *onBubble = g.bubble.contains(pos);
    if (onMedia)
        *onMedia = !g.media.isEmpty() && g.media.contains(pos);
    return messageIndex;
}

void MessageList::reportVisible() {
    QSet<int> now;
    const QRect area = m_view->viewport()->rect();
    const QModelIndex top = m_view->indexAt(QPoint(area.width() / 2, area.top() + 1));
    const QModelIndex bottom = m_view->indexAt(QPoint(area.width() / 2, area.bottom() - 1));
    if (!top.isValid() && !bottom.isValid())
        return;
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        now.insert(m_model->messageIndexOf(row));
    for (int messageIndex : std::as_const(now)) {
        if (!m_visible.contains(messageIndex))
            emit itemVisible(messageIndex);
    }
    m_visible = now;
}

void MessageList::translateVisible() {
    if (!m_translator || !m_model->isTranslating())
        return;
    for (int messageIndex : std::as_const(m_visible)) {
        if (!m_model->needsTranslation(messageIndex))
            continue;
        const MessageRow &row = m_model->message(messageIndex);
        const QString key = row.id + QLatin1Char('|') + m_model->translationCode();
        if (m_asked.contains(key))
            continue;
        m_asked.insert(key);
        startDetached(translateRow(row.id, row.text, m_model->translationCode()),
                      QStringLiteral("Row translation"));
    }
}

QCoro::Task<> MessageList::translateRow(QString id, QString text, QString code) {
    QPointer<MessageList> self(this);
    const std::optional<QString> translation = co_await m_translator(text, code);
    if (!self)
        co_return;
    m_asked.remove(id + QLatin1Char('|') + code);
    m_model->storeTranslation(id, text, code, translation);
}

void MessageList::endSwipe(bool reply) {
    const QString id = m_swipeId;
    m_swipeId.clear();
    m_swiping = false;
    m_delegate->setSwipe(QString(), 0);
    m_view->viewport()->update();
    const int messageIndex = id.isEmpty() ? -1 : m_model->indexOf(id);
    if (reply && messageIndex >= 0)
        emit replyRequested(messageIndex);
}

int MessageList::pressedIndex() const {
    return m_pressedId.isEmpty() ? -1 : m_model->indexOf(m_pressedId);
}

void MessageList::clearPress() {
    // The gesture is over; the rest of it (moves, the release) is taken and does nothing.
    m_pressedId.clear();
    m_longPress.stop();
    if (m_swiping)
        endSwipe(false);
}

bool MessageList::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        bool onBubble = false;
        const int messageIndex = messageAt(menu->pos(), &onBubble);
        if (messageIndex >= 0 && onBubble && m_model->message(messageIndex).isText())
            emit contextMenuRequested(messageIndex, menu->globalPos());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        bool onBubble = false;
        const int messageIndex = messageAt(mouse->position().toPoint(), &onBubble, &m_pressOnMedia);
        if (m_swiping)
            endSwipe(false);
        m_pressing = onBubble && messageIndex >= 0;
        m_pressedId = m_pressing ? m_model->message(messageIndex).id : QString();
        m_pressPos = mouse->position().toPoint();
        m_longPressed = false;
        if (m_pressing)
            AppClock::start(m_longPress, kLongPress);
        return m_pressing;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressing || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const int pressed = pressedIndex();
        if (pressed < 0)
            return true; // its message is gone
        const QPoint delta = mouse->position().toPoint() - m_pressPos;
        const MessageRow &row = m_model->message(pressed);
        const int along = row.isMe ? -delta.x() : delta.x(); // own messages go left, the customer's right
        if (!m_swiping && along > 8 && std::abs(delta.y()) < along) {
            m_swiping = true;
            m_longPress.stop();
            m_swipeId = row.id;
        }
        if (m_swiping) {
            m_delegate->setSwipe(m_swipeId, qBound(0, along, kSwipeLimit));
            m_view->viewport()->update();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressing)
            return false;
        m_longPress.stop();
        const int pressed = pressedIndex();
        m_pressing = false;
        m_pressedId.clear();
        if (pressed < 0) { // its message is gone: the gesture does nothing
            if (m_swiping)
                endSwipe(false);
            return true;
        }
        if (m_swiping) {
            const QPoint delta = mouse->position().toPoint() - m_pressPos;
            const int along = m_model->message(pressed).isMe ? -delta.x() : delta.x();
            endSwipe(along >= kSwipeToReply);
            return true;
        }
        if (!m_longPressed && m_pressOnMedia &&
            (mouse->position().toPoint() - m_pressPos).manhattanLength() < 8) {
            const MessageRow &row = m_model->message(pressed);
            if (row.hasAddress())
                emit mediaOpened(pressed);
        }
        return true;
    }
    default:
        return false;
    }
}

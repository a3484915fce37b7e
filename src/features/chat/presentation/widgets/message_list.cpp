#include "features/chat/presentation/widgets/message_list.h"

#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/widgets/progress_ring.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list_model.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr auto kLongPress = std::chrono::milliseconds(500);
constexpr auto kScrollSettles = std::chrono::milliseconds(150);
constexpr int kSwipeLimit = 100;
} // namespace

MessageList::MessageList(QWidget *parent)
    : QWidget(parent)
    , m_model(new MessageListModel(this))
    , m_delegate(new MessageBubbleDelegate(m_model, this))
    , m_view(new QListView(this))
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
    m_view->setLayoutMode(QListView::Batched);
    m_view->setBatchSize(200);
    m_view->setMouseTracking(true);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_view->viewport()->setAutoFillBackground(false);
    m_view->viewport()->installEventFilter(this);
    m_view->setAccessibleName(QStringLiteral("Messages"));
    // Rows keep their width whether the scroll bar shows or not, so their heights stay measured.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_view);

    m_floating->setObjectName(QStringLiteral("floatingDate"));
    m_floating->setTextFormat(Qt::PlainText);
    m_floating->setAlignment(Qt::AlignCenter);
    m_floating->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_floating->setStyleSheet(QStringLiteral("QLabel { background: ") + cssColor(colorAt(Qt::black, 0.45)) +
                              QStringLiteral("; color: white; font-size: 10pt; font-weight: 500;"
                                             " border-radius: 13px; padding: 4px 14px; }"));
    m_floating->hide();

    m_spinner->setObjectName(QStringLiteral("messageListSpinner"));
    m_spinner->setFixedSize(40, 40);
    m_spinner->setColors(AppColors::selectionTeal, Qt::transparent);
    m_spinner->hide();

    m_scrollEnd.setSingleShot(true);
    connect(&m_scrollEnd, &QTimer::timeout, this, [this] {
        reportVisible();
        translateVisible();
        emit scrollEnded();
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        emit scrollActivity();
        reportVisible();
        AppClock::start(m_scrollEnd, kScrollSettles);
    });

    m_longPress.setSingleShot(true);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressed < 0 || m_swiping)
            return;
        m_longPressed = true;
        emit replyRequested(m_pressed);
    });

    m_shimmer.setInterval(40);
    connect(&m_shimmer, &QTimer::timeout, this, [this] {
        if (!m_delegate->takeShimmerPainted())
            return;
        m_phase = std::fmod(m_phase + 0.03, 1.4);
        m_delegate->setShimmerPhase(m_phase - 0.2);
        m_delegate->setSpinPhase(std::fmod(m_phase * 2.5, 1.0));
        m_view->viewport()->update();
    });
    m_shimmer.start();
    connect(m_delegate, &MessageBubbleDelegate::mediaArrived, m_view->viewport(),
            qOverload<>(&QWidget::update));
}

void MessageList::setMessages(const QList<MessageRow> &newestFirst, bool isLoading) {
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool atNewest = m_model->messageCount() == 0 || bar->value() >= bar->maximum() - 4;
    const int value = bar->value();
    m_delegate->setWindowWidth(window() ? window()->width() : width());
    m_delegate->setViewWidth(m_view->viewport()->width());
    m_model->setMessages(newestFirst);
    m_visible.clear();
    m_spinner->setVisible(isLoading && newestFirst.isEmpty());
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_view->doItemsLayout();
    if (atNewest)
        scrollToNewest();
    else
        bar->setValue(value);
    QTimer::singleShot(0, this, [self = QPointer<MessageList>(this)] {
        if (self) {
            self->reportVisible();
            self->translateVisible();
        }
    });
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
}

int MessageList::topVisibleIndex() const {
    const QModelIndex top = m_view->indexAt(QPoint(m_view->viewport()->width() / 2, 1));
    return top.isValid() ? m_model->messageIndexOf(top.row()) : -1;
}

void MessageList::scrollToNewest() {
    m_view->scrollToBottom();
}

void MessageList::scrollToMessage(int messageIndex) {
    if (messageIndex < 0 || messageIndex >= m_model->messageCount())
        return;
    m_view->scrollTo(m_model->index(m_model->viewRowOf(messageIndex)), QAbstractItemView::PositionAtTop);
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
    m_delegate->setSwipe(QString(), 0);
    m_view->viewport()->update();
    if (reply) {
        for (int i = 0; i < m_model->messageCount(); ++i) {
            if (m_model->message(i).id == id) {
                emit replyRequested(i);
                break;
            }
        }
    }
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
        m_pressed = onBubble ? messageIndex : -1;
        m_pressPos = mouse->position().toPoint();
        m_swiping = false;
        m_longPressed = false;
        if (m_pressed >= 0)
            AppClock::start(m_longPress, kLongPress);
        return m_pressed >= 0;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint delta = mouse->position().toPoint() - m_pressPos;
        const MessageRow &row = m_model->message(m_pressed);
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
        if (mouse->button() != Qt::LeftButton || m_pressed < 0)
            return false;
        m_longPress.stop();
        const int pressed = m_pressed;
        m_pressed = -1;
        if (m_swiping) {
            const QPoint delta = mouse->position().toPoint() - m_pressPos;
            const int along = m_model->message(pressed).isMe ? -delta.x() : delta.x();
            m_swiping = false;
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

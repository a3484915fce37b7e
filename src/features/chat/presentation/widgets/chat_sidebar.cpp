/*
 * Builds the chat page's conversation column from three parts: a list model holding the
 * conversations and the selected id, a delegate that lays out and paints each row, and the sidebar
 * widget that joins a search field, a case-insensitive name filter and a list view. The sidebar
 * pushes each new list into the model and keeps the keyboard's current row across replacements. It
 * picks the spinner, the empty text or the list from the model's row count and the loading flag.
 * Clicks, activations and accessibility selections each emit conversationSelected with the row's
 * id. The highlight comes only from setSelectedId, never from the view's own selection.
 */
#include "features/chat/presentation/widgets/chat_sidebar.h"

#include "core/utils/css_color.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/looks/progress_ring.h"
#include "core/widgets/text/text_layout.h"
#include "features/chat/presentation/widgets/chat_palette.h"
#include "i18n/translations.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// sizeHint and layoutOf share these spacings, so a change to kLineGap moves the preview and
// changes the row height together.
constexpr int kRowPadding = 10; // above the name and below the preview
constexpr int kLineGap = 2;     // between the name and the preview
constexpr int kRowInset = 12;   // the avatar from the row's start, the badge from its end
constexpr int kTextGap = 10;    // between the avatar and the texts
constexpr int kBadgeGap = 8;    // between the texts and the badge

// Starts from the application's default font and sets only size and weight. layoutOf and paint
// both call it for every font they use, so measured and painted metrics agree.
QFont sized(int points, int weight) {
    QFont font;
    font.setPointSize(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The name (at its bold weight, the taller) and the preview, one line each.
int nameHeight() {
    // This function-local static is measured once, on the first call, with the default font of
    // that moment. A later change of the application font does not update it.
    static const int height = QFontMetrics(sized(14, QFont::Bold)).height();
    return height;
}
int previewHeight() {
    static const int height = QFontMetrics(sized(12, QFont::Medium)).height();
    return height;
}

// The conversation list: the arrows move the current row, Return, Enter or Space opens it. A screen
// reader's press on a row (its select action) opens it too; the list keeps no selection of its own,
// the highlight follows the open conversation.
class ConversationListView : public QListView {
public:
    using QListView::QListView;

protected:
    // Returning NoUpdate for every press and key keeps the view from selecting a row itself, so
    // the painted highlight depends only on the model's selected id. Selections made directly on
    // the selection model still happen, and the sidebar's selectionChanged handler relies on that.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &, const QEvent *) const override {
        return QItemSelectionModel::NoUpdate;
    }
    void keyPressEvent(QKeyEvent *event) override {
        // QListView's own handling already activates on Return and Enter. Space and the Select key
        // are added here, and they do nothing when there is no current row.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && currentIndex().isValid()) {
            emit activated(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};
} // namespace

// ---- model ------------------------------------------------------------------------------------------

int ConversationListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: the children of any valid index have no rows.
    return parent.isValid() ? 0 : int(m_conversations.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const {
    // A row past the end yields an empty QVariant instead of reading outside the list.
    if (!index.isValid() || index.row() >= m_conversations.size())
        return {};
    const Conversation &c = m_conversations[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c.otherUserName;
    // Screen readers hear the name, a comma, then the last message, as one string.
    case Qt::AccessibleTextRole:
        return c.otherUserName + QStringLiteral(", ") + c.lastMessage;
    case IdRole:
        return c.id;
    case PreviewRole:
        return c.lastMessage;
    case UnreadRole:
        return c.unreadCount;
    case TimeRole:
        return c.lastMessageTime;
    // Qt::UserRole answers whether this row is the selected conversation. The custom roles start
    // one above it, so they never collide. layoutOf and paint both read it to choose the bold name
    // and the teal fill.
    case Qt::UserRole:
        return c.id == m_selected;
    default:
        return {};
    }
}

void ConversationListModel::setConversations(const QList<Conversation> &conversations) {
    // An identical list changes nothing and emits nothing.
    if (conversations == m_conversations)
        return;
    // The same conversations in the same order: their rows are updated in place, so the view keeps its
    // current row and scroll position.
    const bool sameRows =
        conversations.size() == m_conversations.size() &&
        std::equal(conversations.cbegin(), conversations.cend(), m_conversations.cbegin(),
                   [](const Conversation &a, const Conversation &b) { return a.id == b.id; });
    // Only ids are compared, so a new preview, time or unread count keeps the rows in place. An
    // added, removed or reordered conversation falls through to the reset below. Two empty lists
    // are equal and return above, so index(-1) is never emitted here.
    if (sameRows) {
        m_conversations = conversations;
        emit dataChanged(index(0), index(int(m_conversations.size()) - 1));
        return;
    }
    // A reset invalidates every index, the view's current one included.
    // ChatSidebar::setConversations restores it by id afterwards.
    beginResetModel();
    m_conversations = conversations;
    endResetModel();
}

void ConversationListModel::setSelectedId(const QString &id) {
    // Every row is repainted because the old highlighted row and the new one can be anywhere. An
    // id that matches no row leaves no row highlighted.
    m_selected = id;
    if (!m_conversations.isEmpty())
        emit dataChanged(index(0), index(int(m_conversations.size()) - 1));
}

// For example, 0 or a negative count gives no badge, 7 gives "7", 99 gives "99", and 100 or more
// gives "99+".
QString ConversationListModel::badgeText(qint64 unread) {
    if (unread < 1)
        return QString();
    return unread < 100 ? QString::number(unread) : QStringLiteral("99+");
}

// ---- delegate ---------------------------------------------------------------------------------------

QSize ConversationDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // At least the avatar's 40 and a margin; taller when the two lines of text need it.
    return QSize(option.rect.width(), qMax(64, 2 * kRowPadding + nameHeight() + kLineGap + previewHeight()));
}

// Derives every rect and drawn string for one row from the row rect and the model data alone, so
// paint and callers outside painting see the same layout. The text width runs from the avatar's
// right edge plus kTextGap to either the badge's left less kBadgeGap or the row end less
// kRowInset, and is never under 10.
ConversationDelegate::RowLayout ConversationDelegate::layoutOf(const QRect &r, const QModelIndex &index) {
    const bool selected = index.data(Qt::UserRole).toBool();
    const qint64 unread = index.data(ConversationListModel::UnreadRole).toLongLong();
    RowLayout layout;
    // A 40 by 40 avatar, centred vertically, 12 from the row's left.
    layout.avatar = QRect(r.left() + kRowInset, r.center().y() - 20, 40, 40);
    layout.badgeText = ConversationListModel::badgeText(unread);
    int textRight = r.right() - kRowInset;
    if (!layout.badgeText.isEmpty()) {
        const QFontMetrics badgeMetrics(sized(11, QFont::Bold));
        // Worked badge: if the bold 11-point font is 16 high and "99+" advances 22, the height is
        // max(20, 18) = 20 and the width is max(20, 32) = 32. A single digit stays at least as
        // wide as it is high. The +1 below puts the badge's right edge exactly kRowInset inside
        // r.right().
        const int height = qMax(20, badgeMetrics.height() + 2);
        const int width = qMax(height, badgeMetrics.horizontalAdvance(layout.badgeText) + 10);
        layout.badge = QRect(r.right() - kRowInset - width + 1, r.center().y() - height / 2, width, height);
        textRight = layout.badge.left() - kBadgeGap;
    }
    const int left = layout.avatar.right() + 1 + kTextGap;
    const int width = qMax(10, textRight - left);
    // The two lines together, centred in the row.
    const int nameTop = r.center().y() - (nameHeight() + kLineGap + previewHeight()) / 2;
    layout.nameBox = QRect(left, nameTop, width, nameHeight());
    layout.previewBox = QRect(left, nameTop + nameHeight() + kLineGap, width, previewHeight());
    // The elision font must match the one paint uses: bold for the selected conversation or any
    // unread one, normal otherwise.
    const QFont nameFont = sized(14, selected || unread >= 1 ? QFont::Bold : QFont::Normal);
    layout.name = TextLayout::elided(index.data(ConversationListModel::NameRole).toString(), nameFont, width);
    QString preview = index.data(ConversationListModel::PreviewRole).toString();
    // A multi-line last message shows on one line.
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Text made only of whitespace counts as blank. Only the time string separates a message
    // without text from no message at all.
    if (preview.trimmed().isEmpty() && !index.data(ConversationListModel::TimeRole).toString().isEmpty())
        preview = t().chat.file;
    const QFont previewFont = sized(12, unread >= 1 ? QFont::Medium : QFont::Normal);
    layout.preview = TextLayout::elided(preview, previewFont, width);
    return layout;
}

// Reads the selection and unread state again for colours and fonts, and takes positions and elided
// strings from layoutOf.
void ConversationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const bool selected = index.data(Qt::UserRole).toBool();
    const qint64 unread = index.data(ConversationListModel::UnreadRole).toLongLong();
    const QRect r = option.rect;
    const RowLayout layout = layoutOf(r, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The selected row's teal fill wins over hover. The focus outline below can be drawn on top of
    // either.
    if (selected)
        painter->fillRect(r, colorAt(ChatPalette::deepTeal, 0.3));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, AppColors::whiteAt(0.04));
    if (option.state & QStyle::State_HasFocus) { // the keyboard's current row
        painter->setPen(QPen(AppColors::selectionTeal, 1.5));
        painter->setBrush(Qt::NoBrush);
        // The 1-pixel inset keeps the 1.5-wide stroke from being cut at the row's edges.
        painter->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 6, 6);
    }

    painter->setPen(QPen(AppColors::selectionTeal, 1.2));
    painter->setBrush(Qt::NoBrush);
    // The inset of half the 1.2 pen keeps the circle's stroke inside the 40 box. The person icon,
    // inset 9 on each side, fills the middle 22, the size asked of MediaIcons.
    painter->drawEllipse(QRectF(layout.avatar).adjusted(0.6, 0.6, -0.6, -0.6));
    painter->drawPixmap(layout.avatar.adjusted(9, 9, -9, -9),
                        MediaIcons::pixmap(QStringLiteral("person"), 22, AppColors::selectionTeal,
                                           painter->device()->devicePixelRatioF()));

    if (!layout.badgeText.isEmpty()) {
        // The radius is half the height, so a square badge is a circle and a wider one is a pill.
        const qreal radius = layout.badge.height() / 2.0;
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::selectionTeal);
        painter->drawRoundedRect(layout.badge, radius, radius);
        painter->setPen(Qt::white);
        painter->setFont(sized(11, QFont::Bold));
        painter->drawText(layout.badge, Qt::AlignCenter, layout.badgeText);
    }

    // These are the same font choices as in layoutOf, so the elided strings fit their boxes.
    painter->setFont(sized(14, selected || unread >= 1 ? QFont::Bold : QFont::Normal));
    painter->setPen(selected ? QColor(Qt::white) : AppColors::whiteAt(0.7));
    painter->drawText(layout.nameBox, Qt::AlignLeft | Qt::AlignVCenter, layout.name);
    painter->setFont(sized(12, unread >= 1 ? QFont::Medium : QFont::Normal));
    // Unread previews are brighter: 70 % white instead of 38 %.
    painter->setPen(unread >= 1 ? AppColors::whiteAt(0.7) : AppColors::whiteAt(0.38));
    painter->drawText(layout.previewBox, Qt::AlignLeft | Qt::AlignVCenter, layout.preview);
    painter->restore();
}

// ---- sidebar ----------------------------------------------------------------------------------------

ChatSidebar::ChatSidebar(QWidget *parent)
    : QWidget(parent)
    , m_search(new QLineEdit(this))
    , m_model(new ConversationListModel(this))
    , m_filter(new QSortFilterProxyModel(this))
    , m_list(new ConversationListView(this))
    , m_empty(new QLabel(t().chat.noConversations, this))
    , m_spinner(new ProgressRing(this)) {
    setObjectName(QStringLiteral("chatSidebar"));
    auto *layout = new QVBoxLayout(this);
    // The rows run across the whole side (they keep their own insets), short of its border line.
    layout->setContentsMargins(0, 12, 1, 0);
    layout->setSpacing(10);

    m_search->setObjectName(QStringLiteral("chatSearch"));
    m_search->setPlaceholderText(t().chat.searchHint);
    m_search->setAccessibleName(t().core.search);
    m_search->setFixedHeight(40);
    m_search->addAction(MediaIcons::icon(QStringLiteral("search"), 18, AppColors::whiteAt(0.6)),
                        QLineEdit::LeadingPosition);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: ") + cssColor(colorAt(ChatPalette::deepTeal, 0.5)) +
        QStringLiteral("; color: white; border: none; border-radius: 20px; padding: 0 12px;"
                       " font-size: 14pt; }"));
    // The search field gets its own 12-pixel side margins, while the list below runs edge to edge.
    auto *searchLine = new QHBoxLayout;
    searchLine->setContentsMargins(12, 0, 12, 0);
    searchLine->addWidget(m_search);
    layout->addLayout(searchLine);

    auto *body = new QWidget(this);
    // The order of the stack matters. The spinner pane is index 0, which showState and
    // isSpinnerShown address by number. The empty text comes next, then the list.
    m_stack = new QStackedLayout(body);
    auto *spinnerPane = new QWidget(body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPane);
    m_spinner->setObjectName(QStringLiteral("chatSidebarSpinner"));
    m_spinner->setFixedSize(36, 36);
    m_spinner->setColors(AppColors::selectionTeal, Qt::transparent);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerPane);
    m_empty->setObjectName(QStringLiteral("chatNoConversations"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.54)) +
                           QStringLiteral("; background: transparent;"));
    m_stack->addWidget(m_empty);

    // The view shows the filter, not the model, so every index it hands out is a proxy index. For
    // the same reason, indexOf walks the filtered rows.
    m_filter->setSourceModel(m_model);
    m_filter->setFilterRole(ConversationListModel::NameRole);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setObjectName(QStringLiteral("conversationList"));
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new ConversationDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    // SingleSelection lets the selection model hold the one row a screen reader selects, even
    // though the view itself never selects.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(t().chat.chatTitle);
    m_stack->addWidget(m_list);
    layout->addWidget(body, 1);

    // Fixed-string filtering matches the typed characters literally, anywhere in the name.
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    auto report = [this](const QModelIndex &index) {
        if (index.isValid())
            emit conversationSelected(index.data(ConversationListModel::IdRole).toString());
    };
    connect(m_list, &QListView::clicked, this, report);
    connect(m_list, &QListView::activated, this, report);
    // Only a screen reader's select action selects a row: it opens the row, and the selection is
    // cleared again so that the next press selects (and opens) anew.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, report](const QItemSelection &selected) {
                // Clearing the selection below emits this signal again with nothing selected, and
                // this return ends that second pass.
                if (selected.indexes().isEmpty())
                    return;
                const QModelIndex index = selected.indexes().first();
                m_list->setCurrentIndex(index);
                m_list->selectionModel()->clearSelection();
                report(index);
            });
    // Picks the first pane before any data arrives: with no rows and not loading, that is the
    // empty text.
    showState();
}

// isLoading matters only while there are no rows, because showState prefers the list whenever any
// rows exist.
void ChatSidebar::setConversations(const QList<Conversation> &conversations, bool isLoading) {
    m_loading = isLoading;
    // The keyboard's current conversation stays current when the rows are replaced.
    const QString current = m_list->currentIndex().data(ConversationListModel::IdRole).toString();
    m_model->setConversations(conversations);
    // The current row is restored only when it was lost, since an in-place update keeps it.
    // NoUpdate moves the current row without selecting it. A selection would set off the
    // selectionChanged handler and open the conversation.
    if (!current.isEmpty() && !m_list->currentIndex().isValid()) {
        const QModelIndex index = indexOf(current);
        // A conversation that the search now hides, or that left the list, leaves no current row.
        if (index.isValid())
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    showState();
}

void ChatSidebar::setSelectedId(const QString &id) {
    m_model->setSelectedId(id);
}

void ChatSidebar::showState() {
    // This counts the model's rows, not the filter's. A search that matches nothing still shows
    // the empty list, not the no-conversations text.
    if (m_model->rowCount() > 0)
        m_stack->setCurrentWidget(m_list);
    else if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentWidget(m_empty);
}

bool ChatSidebar::isSpinnerShown() const {
    // Also false while the sidebar itself is hidden, even when the spinner pane is current.
    return m_stack->currentIndex() == 0 && isVisible();
}

bool ChatSidebar::isEmptyTextShown() const {
    return m_stack->currentWidget() == m_empty;
}

QModelIndex ChatSidebar::indexOf(const QString &conversationId) const {
    // A linear scan over the filtered rows. A conversation that the search hides gives an invalid
    // index.
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QModelIndex index = m_filter->index(row, 0);
        if (index.data(ConversationListModel::IdRole).toString() == conversationId)
            return index;
    }
    return {};
}

QRect ChatSidebar::rowRect(const QString &conversationId) const {
    const QModelIndex index = indexOf(conversationId);
    // visualRect is in viewport coordinates. A row scrolled out of sight gets a rect outside the
    // visible area.
    return index.isValid() ? m_list->visualRect(index) : QRect();
}

void ChatSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(AppColors::whiteAt(0.1));
    // The 1-pixel border at the right edge, drawn in the column that the layout's right margin of
    // 1 keeps free of children.
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

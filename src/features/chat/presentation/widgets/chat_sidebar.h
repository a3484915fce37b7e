#pragma once

#include "features/chat/data/models/conversation.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStackedLayout;
class ProgressRing;

// The seller's conversations for the list view.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PreviewRole, UnreadRole, TimeRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setConversations(const QList<Conversation> &conversations);
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selected; }

    // The unread badge's text: none below 1, the count below 100, else "99+".
    static QString badgeText(qint64 unread);

private:
    QList<Conversation> m_conversations;
    QString m_selected;
};

// Paints a conversation row: the avatar circle, the name, the one-line preview and the unread badge.
class ConversationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Where a row puts its parts and the texts it draws: the name and the preview, each cut to the
    // room left between the avatar and the badge (or the row's end). A last message without text (a
    // photo, a video, a file) shows as the file word, as a live one does; a conversation without any
    // message (no time either) shows no preview.
    struct RowLayout {
        QRect avatar;
        QRect badge; // empty without unread messages
        QString badgeText;
        QRect nameBox;
        QRect previewBox;
        QString name;    // as drawn
        QString preview; // as drawn
    };
    static RowLayout layoutOf(const QRect &row, const QModelIndex &index);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The left side of the chat page: a search field over the list of conversations. The search keeps the
// conversations whose customer name holds the typed text (any case). It only shows and reports taps.
class ChatSidebar : public QWidget {
    Q_OBJECT
public:
    explicit ChatSidebar(QWidget *parent = nullptr);

    void setConversations(const QList<Conversation> &conversations, bool isLoading);
    void setSelectedId(const QString &id);

    QListView *list() const { return m_list; }
    QLineEdit *search() const { return m_search; }
    bool isSpinnerShown() const;
    bool isEmptyTextShown() const;
    // Where a conversation's row is in the list's viewport; empty when it is not shown.
    QRect rowRect(const QString &conversationId) const;

signals:
    void conversationSelected(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showState();
    // The list's row of a conversation (in the filtered list); invalid when it is not shown.
    QModelIndex indexOf(const QString &conversationId) const;

    QLineEdit *m_search;
    ConversationListModel *m_model;
    QSortFilterProxyModel *m_filter;
    QListView *m_list;
    QLabel *m_empty;
    ProgressRing *m_spinner;
    QStackedLayout *m_stack;
    bool m_loading = false;
};

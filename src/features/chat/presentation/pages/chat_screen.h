#pragma once

#include "features/chat/presentation/widgets/message_row.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ChatAppBar;
class ChatInput;
class ChatProvider;
class ChatSidebar;
class MessageList;
class OverlayDialog;
class QLabel;
class QStackedLayout;
struct Message;

// The chat page of the seller console: the conversations beside the open one, its header, messages and
// composer. All chat data lives in ChatProvider; the page keeps only what belongs to its view (the chosen
// conversation, whole-chat translation, the floating date) and follows the state's notifications.
class ChatScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChatScreen(QWidget *parent = nullptr);
    ~ChatScreen() override;

    ChatSidebar *sidebar() const { return m_sidebar; }
    ChatAppBar *appBar() const { return m_appBar; }
    MessageList *messageList() const { return m_list; }
    ChatInput *input() const { return m_input; }

    QString selectedConversationId() const { return m_selectedConversationId; }
    bool isGlobalTranslation() const { return m_isGlobalTranslation; }
    QString targetLangCode() const { return m_targetLangCode; }
    QString targetLangName() const { return m_targetLangName; }
    bool isFloatingDateShown() const { return m_showFloatingDate; }
    std::optional<QDate> floatingDate() const { return m_floatingDate; }

    // The steps the controls run (tests call them as the controls do).
    void selectConversation(const QString &id);
    void sendMessage();
    void pickMedia();
    void toggleEmojiPanel();
    void handleReply(const Message &message);
    void showContextMenu(int messageIndex, const QPoint &globalPos);
    void showLanguageSelectorDialog(bool wholeChat);

    // The dialog's languages whose name or code holds the search text, as (code, name).
    static QList<QPair<QString, QString>> languagesFor(const QString &search);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshReply();
    void startGlobalTranslation(const QString &code, const QString &name);
    void resetGlobalTranslation();
    QCoro::Task<> pickAndUpload();
    QCoro::Task<> handleSingleTranslate(QString text, QString code, QString name);
    void onScroll();
    void onScrollEnd();
    void updateFloatingDate();
    void resetHideTimer();
    void showFloating();

    ChatProvider &m_chat;
    QWidget *m_panel = nullptr;
    ChatSidebar *m_sidebar = nullptr;
    QStackedLayout *m_right = nullptr;
    QLabel *m_selectPrompt = nullptr;
    QWidget *m_conversation = nullptr;
    ChatAppBar *m_appBar = nullptr;
    MessageList *m_list = nullptr;
    ChatInput *m_input = nullptr;

    bool m_showEmojiPanel = false;
    QString m_selectedConversationId;
    bool m_isGlobalTranslation = false;
    QString m_targetLangCode = QStringLiteral("ru");
    QString m_targetLangName = QStringLiteral("Russian");
    QSet<int> m_visibleIndices;
    std::optional<QDate> m_floatingDate;
    bool m_isScrolling = false;
    QTimer m_hideTimer;
    bool m_showFloatingDate = false;
    // What the list shows now.
    bool m_rowsShown = false;
    bool m_shownLoading = false;
};

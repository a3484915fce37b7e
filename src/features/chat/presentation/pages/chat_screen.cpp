/*
 * Builds the seller chat page: a conversation sidebar beside a stacked area that shows either a
 * prompt or the open conversation's header, message list and composer. Each change notification
 * from ChatProvider runs refresh, which rebuilds the rows from the provider's messages and hands
 * them to the list only when something shown has changed. Actions from the child widgets go to the
 * provider (sending, replies, typing, uploads, history loads) or open translation dialogs.
 * Whole-chat translation and the floating date live only in this widget. The floating date appears
 * while the list scrolls, and a single-shot timer hides it again.
 */
#include "features/chat/presentation/pages/chat_screen.h"

#include "core/providers/providers.h"
#include "core/services/api_service.h"
#include "core/services/file_picker.h"
#include "core/services/picked_file.h"
#include "core/services/prefs_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/constants.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/chat/presentation/widgets/chat_app_bar.h"
#include "features/chat/presentation/widgets/chat_dialogs.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/translations.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSettings>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

ChatScreen::ChatScreen(QWidget *parent)
    : QWidget(parent)
    , m_chat(Providers::of<ChatProvider>()) {
    setObjectName(QStringLiteral("chatScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("chatPanel"));
    // The selector names the panel's object name, so the border and radius apply to this frame
    // only and not to frames inside it.
    m_panel->setStyleSheet(QStringLiteral("#chatPanel { background: ") + AppColors::opaqueGlass.name() +
                           QStringLiteral("; border: 1px solid ") + cssColor(AppColors::whiteAt(0.1)) +
                           QStringLiteral("; border-radius: 12px; }"));
    outer->addWidget(m_panel, 0, Qt::AlignTop);
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    m_sidebar = new ChatSidebar(m_panel);
    // The sidebar and the conversation share the spare width of the row in a 3 to 7 ratio.
    row->addWidget(m_sidebar, 3);

    auto *right = new QWidget(m_panel);
    m_right = new QStackedLayout(right);
    m_selectPrompt = new QLabel(t().chat.selectConversation, right);
    m_selectPrompt->setObjectName(QStringLiteral("chatSelectPrompt"));
    // Plain text, so the prompt shows literally even if a translation contains markup.
    m_selectPrompt->setTextFormat(Qt::PlainText);
    m_selectPrompt->setAlignment(Qt::AlignCenter);
    m_selectPrompt->setStyleSheet(QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.54)) +
                                  QStringLiteral("; font-size: 16pt; background: transparent;"));
    m_right->addWidget(m_selectPrompt);

    m_conversation = new QWidget(right);
    auto *column = new QVBoxLayout(m_conversation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new ChatAppBar(m_conversation);
    m_list = new MessageList(m_conversation);
    m_input = new ChatInput(m_conversation);
    column->addWidget(m_appBar);
    column->addWidget(m_list, 1);
    column->addWidget(m_input);
    m_right->addWidget(m_conversation);
    row->addWidget(right, 7);

    // Whole-chat mode translates rows as they come into view; a failure shows the plain text.
    ChatProvider *chat = &m_chat; // lives for the run
    m_list->setTranslator([chat](QString text, QString code) -> QCoro::Task<std::optional<QString>> {
        const MachineTranslation result = co_await chat->translateText(text, code);
        if (!result.ok)
            co_return std::nullopt;
        const QString translated = result.text;
        co_return translated;
    });
    // The model asks the provider for an upload's progress by the message id.
    m_list->model()->setProgressSource([chat](const QString &id) { return chat->uploadProgress(id); });

    connect(m_sidebar, &ChatSidebar::conversationSelected, this, &ChatScreen::selectConversation);
    connect(m_appBar, &ChatAppBar::translateRequested, this, [this] { showLanguageSelectorDialog(true); });
    connect(m_appBar, &ChatAppBar::closeTranslationRequested, this, &ChatScreen::resetGlobalTranslation);
    connect(m_input, &ChatInput::sendRequested, this, &ChatScreen::sendMessage);
    connect(m_input, &ChatInput::attachRequested, this, &ChatScreen::pickMedia);
    connect(m_input, &ChatInput::emojiToggleRequested, this, &ChatScreen::toggleEmojiPanel);
    connect(m_input, &ChatInput::cancelReplyRequested, this, [this] { m_chat.clearReply(); });
    connect(m_input, &ChatInput::typingChanged, this,
            [this](bool typing) { m_chat.sendTypingStatus(typing); });
    // Focusing the text field closes the emoji panel; toggleEmojiPanel relies on this handler.
    connect(m_input, &ChatInput::fieldFocused, this, [this] {
        if (m_showEmojiPanel) {
            m_showEmojiPanel = false;
            m_input->setEmojiPanelShown(false);
        }
    });
    // The collected indices are the floating date's fallback; they are cleared when scrolling ends
    // or a conversation is chosen.
    connect(m_list, &MessageList::itemVisible, this, [this](int index) { m_visibleIndices.insert(index); });
    connect(m_list, &MessageList::scrollActivity, this, &ChatScreen::onScroll);
    connect(m_list, &MessageList::scrollEnded, this, &ChatScreen::onScrollEnd);
    connect(m_list, &MessageList::contextMenuRequested, this, &ChatScreen::showContextMenu);
    connect(m_list, &MessageList::replyRequested, this, [this](int index) {
        // The message the list means, found by its id.
        const QString id = m_list->model()->message(index).id;
        for (const Message &message : m_chat.messages()) {
            if (message.id == id) {
                handleReply(message);
                return;
            }
        }
    });
    connect(m_list, &MessageList::mediaOpened, this, [this](int index) {
        const MessageRow row = m_list->model()->message(index);
        // The medium grows from its bubble into the viewer, and goes back there on close.
        FullScreenMediaViewer::Origin origin;
        // The rectangle is looked up again on each call through a guarded pointer, so once the
        // list is gone this gives an empty rect.
        origin.place = [list = QPointer<MessageList>(m_list), id = row.id] {
            return list ? list->mediaScreenRect(id) : QRect();
        };
        origin.look = m_list->mediaSnapshot(row.id);
        FullScreenMediaViewer::open(this, row.mediaUrl, row.kind, std::move(origin));
    });
    connect(&m_chat, &ChangeNotifier::changed, this, &ChatScreen::refresh);
    // A progress report repaints its upload's bubble, not the page.
    connect(&m_chat, &ChatProvider::uploadProgressed, m_list->model(), &MessageListModel::refreshUpload);
    connect(&m_chat, &ChatProvider::errorOccurred, this, [this](const QString &text) {
        // An error without text falls back to the generic core.error text.
        MessageHelper::showError(this, text.isEmpty() ? t().core.error : text);
    });

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_showFloatingDate = false;
        showFloating();
    });

    // The stored translation language, "ru" / "Russian" when there is none.
    QSettings &settings = PrefsService::settings();
    m_targetLangCode = settings.value(QStringLiteral("target_lang_code"), QStringLiteral("ru")).toString();
    m_targetLangName =
        settings.value(QStringLiteral("target_lang_name"), QStringLiteral("Russian")).toString();

    // Lays the page out before any load, so the prompt shows while no conversation is chosen.
    refresh();
    // The list is loaded afresh each time the page opens.
    QTimer::singleShot(
        0, this, [this] { startDetached(m_chat.loadConversations(), QStringLiteral("Conversations")); });
}

ChatScreen::~ChatScreen() = default;

void ChatScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QWidget *top = window();
    // The panel leaves 100 px of the window free but is never shorter than 320 px. A page 900 high
    // in a window 800 high gives 700; a window 350 high gives 320.
    const int windowHeight = top ? top->height() : height();
    m_panel->setFixedHeight(qMax(320, qMin(height(), windowHeight - 100)));
}

void ChatScreen::refresh() {
    m_sidebar->setConversations(m_chat.conversations(), m_chat.isLoading());
    m_sidebar->setSelectedId(m_selectedConversationId);
    // The cast gives both branches of the conditional the same type.
    m_right->setCurrentWidget(m_selectedConversationId.isEmpty() ? static_cast<QWidget *>(m_selectPrompt)
                                                                 : m_conversation);
    m_appBar->setState(m_isGlobalTranslation, m_targetLangName, m_chat.isOtherUserTyping());

    const QUrl base = ApiService::instance().baseUrl();
    const QList<Message> &messages = m_chat.messages();
    QList<MessageRow> rows;
    rows.reserve(messages.size());
    for (const Message &message : messages)
        rows.append(rowFromMessage(message, base));
    // The list is laid out again only when what it shows has changed: every field of every bubble, as the
    // list's model holds them (no second copy of a long conversation is kept here).
    const bool loading = m_chat.isLoading();
    const MessageListModel *shown = m_list->model();
    // Rows count as unchanged only if rows were shown before, the loading flag matches and the
    // counts match. Each row is then compared in turn, stopping at the first difference: one
    // message going from "sending" to "sent" makes `same` false, and the whole list is set again.
    bool same = m_rowsShown && loading == m_shownLoading && rows.size() == shown->messageCount();
    for (int i = 0; same && i < rows.size(); ++i)
        same = rows.at(i).showsSameAs(shown->message(i));
    if (!same) {
        m_rowsShown = true;
        m_shownLoading = loading;
        m_list->setMessages(rows, loading);
    } else {
        // With nothing else changed, only the upload bubbles are refreshed.
        m_list->model()->refreshUploads();
    }
    // The translation settings reach the list on every refresh, whether or not the rows changed.
    m_list->setTranslation(m_isGlobalTranslation, m_targetLangCode);
    refreshReply();
}

void ChatScreen::refreshReply() {
    const Message *reply = m_chat.replyTo();
    if (!reply) {
        m_input->clearReply();
        return;
    }
    // The label tells a reply to one's own message from a reply to the other user's.
    m_input->setReply(reply->isMe ? t().chat.replyToSelf : t().chat.reply, quotedText(*reply));
}

void ChatScreen::selectConversation(const QString &id) {
    // The visible indices and the floating date belong to the previous conversation's list, so
    // they are reset before the history load.
    m_selectedConversationId = id;
    m_visibleIndices.clear();
    m_floatingDate.reset();
    m_showFloatingDate = false;
    showFloating();
    refresh();
    // Runs detached: this method returns before the history arrives.
    startDetached(m_chat.loadHistory(id), QStringLiteral("Chat history"));
}

void ChatScreen::sendMessage() {
    // Text made only of spaces is ignored; the trimmed text is what gets sent.
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    if (m_selectedConversationId.isEmpty()) {
        MessageHelper::showWarning(this, t().chat.selectConversationFirst);
        return;
    }
    m_chat.sendMessage(text);
    m_input->clear();
    m_input->field()->setFocus();
}

void ChatScreen::pickMedia() {
    startDetached(pickAndUpload(), QStringLiteral("Chat upload"));
}

QCoro::Task<> ChatScreen::pickAndUpload() {
    // The page may be destroyed while the picker or the upload is awaited, so `self` is checked
    // after each await before the page is touched.
    QPointer<ChatScreen> self(this);
    const QString filter = ChatMedia::pickFilter(); // pictures and videos first, then all files
    // Only a plain file with something in it is sent: a pipe, a device or an empty file is refused with a
    // notice.
    auto picking = FilePicker::openChecked(this, t().chat.photo, filter, false);
    const QList<PickedFile> picked = co_await std::move(picking);
    if (!self || picked.isEmpty())
        co_return;
    const PickedFile file = picked.first();
    const QString kind = ChatMedia::kindOfFile(file.name);
    // The conversation is read after picking, so a conversation chosen meanwhile receives the
    // file. An empty id is passed on as nullopt.
    const QString conversation = m_selectedConversationId;
    ChatProvider &chat = m_chat;
    // Named first: GCC 12 destroys a temporary argument inside a co_await expression twice.
    const std::optional<QString> target =
        conversation.isEmpty() ? std::nullopt : std::optional<QString>(conversation);
    auto upload = chat.uploadFile(file, kind, target);
    const std::optional<Json> result = co_await std::move(upload);
    // Success is shown only when the page still exists and the upload returned a result; otherwise
    // nothing is shown here.
    if (self && result)
        MessageHelper::showSuccess(this, t().chat.fileUploaded);
}

void ChatScreen::toggleEmojiPanel() {
    // The panel changes first: in an active window the field takes the focus at once, and its focus
    // handler, which closes the panel, must find it already as it is meant to be.
    m_showEmojiPanel = !m_showEmojiPanel;
    m_input->setEmojiPanelShown(m_showEmojiPanel);
    if (m_showEmojiPanel)
        m_input->field()->clearFocus();
    else
        m_input->field()->setFocus();
}

void ChatScreen::handleReply(const Message &message) {
    m_chat.setReplyTo(message);
    m_input->field()->setFocus();
}

void ChatScreen::showContextMenu(int messageIndex, const QPoint &globalPos) {
    // Works on a copy of the messages; an index outside it shows no menu.
    const QList<Message> messages = m_chat.messages();
    if (messageIndex < 0 || messageIndex >= messages.size())
        return;
    // The message is copied into the handler, so the chosen action applies to it even if the
    // provider's list changes before the user chooses.
    const Message message = messages[messageIndex];
    QPointer<ChatScreen> self(this);
    QMenu *menu = ChatDialogs::buildMessageMenu(
        this, message.messageType == QLatin1String("text"), [self, message](ChatDialogs::MenuAction action) {
            // The menu can outlive the page, so each action checks the guarded pointer first.
            if (!self)
                return;
            switch (action) {
            case ChatDialogs::MenuAction::copy:
                // A message without content copies an empty text.
                QGuiApplication::clipboard()->setText(message.content.value_or(QString()));
                MessageHelper::showSuccess(self, t().chat.copied);
                break;
            case ChatDialogs::MenuAction::reply:
                self->handleReply(message);
                break;
            case ChatDialogs::MenuAction::translate: {
                const QString text = message.content.value_or(QString());
                ChatDialogs::openLanguageDialog(
                    self, t().chat.selectTranslationLang, &ChatScreen::languagesFor, self->m_targetLangCode,
                    [self, text](const QString &code, const QString &name) {
                        if (self)
                            startDetached(self->handleSingleTranslate(text, code, name),
                                          QStringLiteral("Message translation"));
                    });
                break;
            }
            case ChatDialogs::MenuAction::none:
                break;
            }
        });
    menu->popup(globalPos);
}

void ChatScreen::showLanguageSelectorDialog(bool wholeChat) {
    QPointer<ChatScreen> self(this);
    ChatDialogs::openLanguageDialog(this,
                                    wholeChat ? t().chat.translateChatFull : t().chat.selectTranslationLang,
                                    &ChatScreen::languagesFor, wholeChat ? QString() : m_targetLangCode,
                                    [self, wholeChat](const QString &code, const QString &name) {
                                        if (self && wholeChat)
                                            self->startGlobalTranslation(code, name);
                                    });
}

void ChatScreen::startGlobalTranslation(const QString &code, const QString &name) {
    // The new language is kept only by this page; nothing is written back to the settings.
    m_isGlobalTranslation = true;
    m_targetLangCode = code;
    m_targetLangName = name;
    refresh();
}

void ChatScreen::resetGlobalTranslation() {
    m_isGlobalTranslation = false;
    // The chosen language stays, so the single-message dialog still starts at it.
    refresh();
}

QCoro::Task<> ChatScreen::handleSingleTranslate(QString text, QString code, QString name) {
    QPointer<ChatScreen> self(this);
    QPointer<OverlayDialog> spinner = ChatDialogs::openLoadingIndicator(this);
    ChatProvider &chat = m_chat;
    const MachineTranslation result = co_await chat.translateText(text, code);
    // The spinner is closed whether or not the page still exists; the page's own check comes
    // after.
    if (spinner)
        spinner->accept();
    if (!self)
        co_return;
    if (!result.ok) {
        MessageHelper::showError(this, t().core.error);
        co_return;
    }
    ChatDialogs::openTranslationResult(this, name, text, result.text);
}

QList<QPair<QString, QString>> ChatScreen::languagesFor(const QString &search) {
    QList<QPair<QString, QString>> found;
    for (const LanguageEntry &language : filterLanguages(search))
        found.append({QString::fromLatin1(language.code), QString::fromLatin1(language.name)});
    return found;
}

// ---- floating date ----------------------------------------------------------------------------------

void ChatScreen::onScroll() {
    // Each scroll step shows the date, updates it and starts the hide countdown again.
    m_isScrolling = true;
    m_showFloatingDate = true;
    updateFloatingDate();
    resetHideTimer();
    showFloating();
}

void ChatScreen::onScrollEnd() {
    // The countdown restarts when scrolling stops, so the date stays for the full floatingDateHide
    // delay after the last movement. The collected indices are then dropped.
    m_isScrolling = false;
    resetHideTimer();
    m_visibleIndices.clear();
}

void ChatScreen::updateFloatingDate() {
    // The topmost row in view; else the largest index reported, the oldest visible message.
    int index = m_list->topVisibleIndex();
    if (index < 0 && !m_visibleIndices.isEmpty())
        index = *std::max_element(m_visibleIndices.cbegin(), m_visibleIndices.cend());
    if (index < 0)
        return;
    const QList<Message> messages = m_chat.messages();
    // The index may be out of date once the messages change; an index out of range leaves the date
    // as it was.
    if (index >= messages.size())
        return;
    const std::optional<QDate> day = ChatTime::localDay(messages[index].createdAt);
    // A row with an unreadable or empty created_at keeps the previous date.
    if (day && day != m_floatingDate)
        m_floatingDate = day;
}

void ChatScreen::resetHideTimer() {
    // Stopped first, so a countdown that is already running starts again from zero.
    m_hideTimer.stop();
    AppClock::start(m_hideTimer, m_chat.timings().floatingDateHide);
}

void ChatScreen::showFloating() {
    m_list->setFloatingDate(m_showFloatingDate, m_floatingDate);
}

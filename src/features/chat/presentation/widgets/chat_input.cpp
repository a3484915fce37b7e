/*
 * Builds the chat's composer. ComposerField is a plain text editor that grows with its laid-out
 * lines up to kMaxLines and scrolls past them; it turns Enter into submitted and reports focus.
 * ChatInput stacks the reply banner, the input bar and the emoji panel, and passes their clicks on
 * as signals. What shows is set from outside: setReply and clearReply drive the banner,
 * setEmojiPanelShown the panel and its button's icon. typingChanged fires only when the field goes
 * from empty to not empty or back.
 */
#include "features/chat/presentation/widgets/chat_input.h"

#include "core/utils/css_color.h"
#include "core/widgets/emoji/emoji_panel.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/text/text_box_layout.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/elided_label.h"
#include "features/chat/presentation/widgets/chat_palette.h"
#include "i18n/translations.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *iconButton(const QString &icon, const QColor &color, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(MediaIcons::icon(icon, 24, color));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"
                       "QToolButton:hover { background: ") +
        cssColor(AppColors::whiteAt(0.08)) + QStringLiteral("; border-radius: 16px; }"));
    return button;
}
} // namespace

ComposerField::ComposerField(QWidget *parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("chatInputField"));
    TextBoxLayout::install(this); // a pasted blob without blanks costs its length, not its square
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves the focus instead of inserting a tab.
    setTabChangesFocus(true);
    setPlaceholderText(t().chat.inputHint);
    setAccessibleName(t().chat.inputHint);
    setStyleSheet(
        QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; color: white;"
                       " border: none; padding: 0px; font-size: 14pt; }"));
    // Polishing first applies the style sheet, so the colours set next on the palette come after
    // it.
    ensurePolished();
    QPalette look = palette();
    look.setColor(QPalette::PlaceholderText, AppColors::whiteAt(0.38));
    look.setColor(QPalette::Text, Qt::white);
    setPalette(look);
    // Every edit refits the height.
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerField::fitHeight);
    fitHeight();
}

void ComposerField::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return or keypad Enter without Shift submits, and the key inserts nothing.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    if (enter) { // Shift+Enter: a plain line break
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    // Every other key gets the editor's own handling.
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::focusInEvent(QFocusEvent *event) {
    QPlainTextEdit::focusInEvent(event);
    emit focused();
}

void ComposerField::resizeEvent(QResizeEvent *event) {
    QPlainTextEdit::resizeEvent(event);
    // A change of width rewraps the text, which changes the count of lines.
    fitHeight();
}

void ComposerField::fitHeight() {
    // Lines as laid out (wrapped lines count), between 1 and the limit; counting stops past the limit,
    // so a key in a long text does not visit every paragraph.
    int lines = 0;
    // A paragraph with no layout, or an empty one, counts as one line. The loop stops as soon as
    // the count passes the limit. Example: with a limit of 5 and paragraphs of 3 and 4 lines, the
    // count reaches 7 after the second paragraph and stops.
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= kMaxLines; block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    m_lines = qBound(1, lines, kMaxLines);
    // Past the limit the text scrolls inside the field.
    setVerticalScrollBarPolicy(lines > kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The lines times the line spacing, plus the document margin on both sides, the frame on both
    // sides, the contents margins and 4 pixels. Example: 3 lines at 20 px with a margin of 4 give
    // 60 + 8 plus the rest.
    const int height = m_lines * fontMetrics().lineSpacing() + int(document()->documentMargin() * 2) +
                       2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom() + 4;
    // setFixedHeight brings a resize event, and that calls fitHeight again. This check ends the
    // second call without setting anything.
    if (height != this->height())
        setFixedHeight(height);
}

ChatInput::ChatInput(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatInput"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The banner of the answered message.
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("chatReplyBanner"));
    m_banner->setStyleSheet(QStringLiteral("#chatReplyBanner { background: ") +
                            cssColor(colorAt(AppColors::selectionTeal, 0.1)) + QStringLiteral("; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 8, 8);
    bannerRow->setSpacing(10);
    auto *stripe = new QFrame(m_banner);
    stripe->setFixedSize(4, 40);
    stripe->setStyleSheet(QStringLiteral("background: ") + AppColors::selectionTeal.name() +
                          QLatin1Char(';'));
    bannerRow->addWidget(stripe);
    auto *bannerText = new QVBoxLayout;
    bannerText->setSpacing(2);
    m_replyTitle = new ElidedLabel(QString(), m_banner); // one line: a long name ends in an ellipsis
    m_replyTitle->setObjectName(QStringLiteral("chatReplyTitle"));
    m_replyTitle->setStyleSheet(
        QStringLiteral("color: ") + AppColors::selectionTeal.name() +
        QStringLiteral("; font-size: 12pt; font-weight: 600; background: transparent;"));
    m_replyPreview = new QLabel(m_banner);
    m_replyPreview->setObjectName(QStringLiteral("chatReplyPreview"));
    m_replyPreview->setTextFormat(Qt::PlainText);
    m_replyPreview->setStyleSheet(QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.7)) +
                                  QStringLiteral("; font-size: 13pt; background: transparent;"));
    // With an ignored horizontal policy, a long preview cannot widen the banner; setReply elides
    // the text instead.
    m_replyPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bannerText->addWidget(m_replyTitle);
    bannerText->addWidget(m_replyPreview);
    bannerRow->addLayout(bannerText, 1);
    auto *cancel = iconButton(QStringLiteral("close"), AppColors::whiteAt(0.54), t().chat.close, m_banner);
    cancel->setObjectName(QStringLiteral("chatReplyCancel"));
    cancel->setIconSize(QSize(18, 18));
    // Cancel only signals; the owner hides the banner through clearReply.
    connect(cancel, &QToolButton::clicked, this, &ChatInput::cancelReplyRequested);
    bannerRow->addWidget(cancel, 0, Qt::AlignTop);
    // The banner stays hidden until setReply.
    m_banner->hide();
    layout->addWidget(m_banner);

    // The input bar.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("chatInputBar"));
    bar->setStyleSheet(QStringLiteral("#chatInputBar { border-top: 1px solid ") +
                       cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; background: transparent; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    auto *attach = iconButton(QStringLiteral("image"), AppColors::selectionTeal,
                              t().chat.photo + QStringLiteral(" / ") + t().chat.video, bar);
    attach->setObjectName(QStringLiteral("chatAttach"));
    connect(attach, &QToolButton::clicked, this, &ChatInput::attachRequested);
    // Aligned to the bottom, so the buttons stay on the last line as the field grows.
    row->addWidget(attach, 0, Qt::AlignBottom);

    auto *pill = new QFrame(bar);
    pill->setObjectName(QStringLiteral("chatInputPill"));
    pill->setStyleSheet(QStringLiteral("#chatInputPill { background: ") + cssColor(AppColors::whiteAt(0.05)) +
                        QStringLiteral("; border-radius: 20px; }"));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 4, 4, 4);
    pillRow->setSpacing(4);
    m_field = new ComposerField(pill);
    pillRow->addWidget(m_field, 1);
    m_emojiButton =
        iconButton(QStringLiteral("mood"), AppColors::selectionTeal, t().accessible.emoji, pill);
    m_emojiButton->setObjectName(QStringLiteral("chatEmojiButton"));
    connect(m_emojiButton, &QToolButton::clicked, this, &ChatInput::emojiToggleRequested);
    pillRow->addWidget(m_emojiButton, 0, Qt::AlignBottom);
    row->addWidget(pill, 1);

    auto *send = iconButton(QStringLiteral("send"), AppColors::selectionTeal, t().accessible.send, bar);
    send->setObjectName(QStringLiteral("chatSend"));
    connect(send, &QToolButton::clicked, this, &ChatInput::sendRequested);
    row->addWidget(send, 0, Qt::AlignBottom);
    // The bar does not grow taller than its hint.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(bar);

    m_emoji = new EmojiPanel(this);
    m_emoji->setFixedHeight(250);
    m_emoji->hide();
    connect(m_emoji, &EmojiPanel::emojiPicked, this, [this](const QString &emoji) {
        // The emoji goes in at the cursor, replacing any selection, and the cursor is then
        // scrolled into view.
        m_field->textCursor().insertText(emoji);
        m_field->ensureCursorVisible();
    });
    layout->addWidget(m_emoji);

    connect(m_field, &ComposerField::submitted, this, &ChatInput::sendRequested);
    connect(m_field, &ComposerField::focused, this, &ChatInput::fieldFocused);
    connect(m_field, &QPlainTextEdit::textChanged, this, &ChatInput::onTextChanged);
}

QString ChatInput::text() const {
    return m_field->toPlainText();
}

void ChatInput::clear() {
    m_field->clear();
}

void ChatInput::setEmojiPanelShown(bool shown) {
    m_emojiShown = shown;
    m_emoji->setVisible(shown);
    // While the panel is open, the button shows a keyboard, which leads back to typing.
    m_emojiButton->setIcon(MediaIcons::icon(shown ? QStringLiteral("keyboard") : QStringLiteral("mood"), 24,
                                            AppColors::selectionTeal));
}

void ChatInput::setReply(const QString &title, const QString &preview) {
    m_replyTitle->setFullText(title);
    m_fullPreview = preview;
    // The preview is elided once, to the width less 90 pixels and at least 80; a later resize does
    // not redo it. Example: a width of 400 gives 310. The full text stays in m_fullPreview and in
    // the tooltip.
    m_replyPreview->setText(TextLayout::elided(preview, m_replyPreview->font(), qMax(80, width() - 90)));
    m_replyPreview->setToolTip(TextLayout::tip(preview));
    m_banner->show();
}

void ChatInput::clearReply() {
    m_banner->hide();
    // The title is left as it is, so replyTitle still returns the last title.
    m_fullPreview.clear();
}

bool ChatInput::isReplyShown() const {
    // isHidden, not isVisible, so this is true even while ChatInput itself is not on screen.
    return !m_banner->isHidden();
}

QString ChatInput::replyTitle() const {
    return m_replyTitle->fullText();
}

QString ChatInput::replyPreview() const {
    return m_fullPreview;
}

void ChatInput::onTextChanged() {
    const bool hasText = !m_field->document()->isEmpty(); // without copying the whole text on every key
    // Only a change between empty and not empty is reported.
    if (hasText == m_hasText)
        return;
    m_hasText = hasText;
    emit typingChanged(hasText);
}

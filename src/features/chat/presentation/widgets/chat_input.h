#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class EmojiPanel;
class ElidedLabel;
class QLabel;
class QToolButton;

// The composer's text field: 1 to 5 lines high (longer text scrolls inside it). Enter submits, Shift+Enter
// breaks the line.
class ComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 5;

    explicit ComposerField(QWidget *parent = nullptr);
    // The lines of text the field is high now.
    int shownLines() const { return m_lines; }

signals:
    void submitted();
    void focused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
    int m_lines = 1;
};

// The bottom of an open conversation: the banner of the message being answered, the attach button, the
// text field with its emoji button, the send button and the emoji panel. It owns no chat data: every
// action is a signal for the page. It reports when the field turns from empty to non-empty and back.
class ChatInput : public QWidget {
    Q_OBJECT
public:
    explicit ChatInput(QWidget *parent = nullptr);

    ComposerField *field() const { return m_field; }
    EmojiPanel *emojiPanel() const { return m_emoji; }
    QString text() const;
    void clear();

    void setEmojiPanelShown(bool shown);
    bool isEmojiPanelShown() const { return m_emojiShown; }

    // Shows the banner of the answered message: its title and a one-line preview.
    void setReply(const QString &title, const QString &preview);
    void clearReply();
    bool isReplyShown() const;
    QString replyTitle() const;
    QString replyPreview() const;

signals:
    void sendRequested();
    void attachRequested();
    void emojiToggleRequested();
    void cancelReplyRequested();
    void typingChanged(bool hasText);
    void fieldFocused();

private:
    void onTextChanged();

    QWidget *m_banner = nullptr;
    ElidedLabel *m_replyTitle = nullptr;
    QLabel *m_replyPreview = nullptr;
    QString m_fullPreview;
    ComposerField *m_field = nullptr;
    QToolButton *m_emojiButton = nullptr;
    EmojiPanel *m_emoji = nullptr;
    bool m_emojiShown = false;
    bool m_hasText = false;
};

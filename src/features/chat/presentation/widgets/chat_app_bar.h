#pragma once

#include "core/widgets/text/elided_label.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// "typing" and three dots that pulse between half and full opacity once per 1.2 seconds, each a third
// of a cycle after the one before.
class TypingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1200;

    explicit TypingIndicator(QWidget *parent = nullptr);
    // The opacity of dot `i` (0, 1, 2) at animation value `t` (0 to 1).
    static double dotOpacity(double t, int i);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
};

// The header of the open conversation: the title, under it the typing mark or the whole-chat
// translation's language, and at the end the translate button or, while the chat is translated, the
// button that ends it. The typing mark takes precedence over the language.
class ChatAppBar : public QFrame {
    Q_OBJECT
public:
    explicit ChatAppBar(QWidget *parent = nullptr);

    void setState(bool isGlobalTranslation, const QString &targetLangName, bool isTyping);

    TypingIndicator *typingIndicator() const { return m_typing; }
    QLabel *translationLabel() const { return m_translation; }
    QToolButton *translateButton() const { return m_translate; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void translateRequested();
    void closeTranslationRequested();

private:
    QLabel *m_title;
    TypingIndicator *m_typing;
    ElidedLabel *m_translation;
    QToolButton *m_translate;
    QToolButton *m_close;
};

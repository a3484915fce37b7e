#pragma once

#include <QFocusEvent>
#include <QPushButton>

// A push button that knows whether its focus came from the keyboard, so a focus veil can show for keyboard
// focus only and not for the focus a window hands out when it opens.
class KeyboardFocusButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }

    void focusInEvent(QFocusEvent *event) override {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                          event->reason() == Qt::BacktabFocusReason ||
                          event->reason() == Qt::ShortcutFocusReason;
        QPushButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override {
        m_keyboardFocus = false;
        QPushButton::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

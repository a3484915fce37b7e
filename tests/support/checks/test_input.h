#pragma once

#include <QLineEdit>
#include <QTest>
#include <QWidget>

// Types into a field as a user would: focus, then key clicks.
inline void typeInto(QWidget *field, const QString &text) {
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, text);
}

inline void replaceText(QLineEdit *field, const QString &text) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

inline void clickButton(QWidget *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

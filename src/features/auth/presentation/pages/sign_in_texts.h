#pragma once

#include <QString>
#include <optional>

class QLabel;
class QAbstractButton;
class QPushButton;
class QWidget;

// Small pieces the sign-in pages share: their titles, text links and the reading of what was typed.
class SignInTexts {
public:
    // The text of a failure notice: the session's or the reply's message, else core.error.
    static QString failureText(const std::optional<QString> &message);

    // A page title: bold 24, black, centred unless told otherwise.
    static QLabel *title(const QString &text, QWidget *parent, bool centred = true);
    // A grey text, `size` points, centred, wrapped.
    static QLabel *note(const QString &text, int size, QWidget *parent);
    // A flat blue text button; underlined when `underline`.
    static QPushButton *linkButton(const QString &text, bool underline, QWidget *parent);

    // A click on the button closes the page on its navigator (the back links and the back arrow).
    static void closesPage(QAbstractButton *button, QWidget *page);
};

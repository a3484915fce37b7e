#pragma once

#include <QWidget>
#include <functional>

class LanguageDropdown;
class QLabel;
class QPushButton;

// The white header of the sign-in pages, 60 high: the brand logo at the left, the language selector and
// one action button at the right.
class LoginAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    LoginAppBar(std::function<void()> onPressed, const QString &buttonText, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    LanguageDropdown *languageDropdown() const { return m_dropdown; }
    QLabel *logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_logo;
    LanguageDropdown *m_dropdown;
    QPushButton *m_button;
};

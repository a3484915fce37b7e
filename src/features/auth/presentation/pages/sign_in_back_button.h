#pragma once

#include <QToolButton>

// The small back arrow of the code page: an icon-only button with its name as tooltip.
class SignInBackButton : public QToolButton {
    Q_OBJECT
public:
    SignInBackButton(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

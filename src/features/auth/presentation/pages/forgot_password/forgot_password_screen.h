#pragma once

#include "core/widgets/auth_page_frame.h"
#include "features/auth/data/auth_service.h"

#include <qcoro/qcorotask.h>

class AuthSubmitButton;
class CustomRegisterInput;
class QPushButton;

// The first page of password recovery ("/forgot-password"): the phone number, to which the service sends
// a code. A sent code opens the new-password page for that phone.
class ForgotPasswordScreen : public AuthPageFrame {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget *parent = nullptr);

    CustomRegisterInput *phoneInput() const { return m_phone; }
    AuthSubmitButton *sendButton() const { return m_sendButton; }
    QPushButton *backButton() const { return m_back; }
    bool isValid() const { return m_valid; }
    bool isSending() const { return m_sending; }

    // What the button does: asks the service to send the code.
    void submit();

private:
    void refreshButton();
    QCoro::Task<> sendCode();

    CustomRegisterInput *m_phone;
    AuthSubmitButton *m_sendButton;
    QPushButton *m_back;
    AuthService m_service;
    bool m_valid = false;
    bool m_sending = false;
};

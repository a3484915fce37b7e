#pragma once

#include "core/widgets/auth_page_frame.h"

#include <qcoro/qcorotask.h>

class AuthSubmitButton;
class CustomLoginInput;
class CustomRegisterInput;
class QCheckBox;

// The registration page ("/register"): phone number, password twice and the consent to the public
// offer. A successful registration opens the code page for that phone.
class RegisterScreen : public AuthPageFrame {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);

    CustomRegisterInput *phoneInput() const { return m_phone; }
    CustomLoginInput *passwordInput() const { return m_password; }
    CustomLoginInput *confirmationInput() const { return m_confirmation; }
    QCheckBox *consentBox() const { return m_consent; }
    AuthSubmitButton *registerButton() const { return m_registerButton; }
    bool isBusy() const { return m_busy; }

    // What the button does: checks the fields and, when they pass, registers.
    void submit();

private:
    QCoro::Task<> registerAccount();

    CustomRegisterInput *m_phone;
    CustomLoginInput *m_password;
    CustomLoginInput *m_confirmation;
    QCheckBox *m_consent;
    AuthSubmitButton *m_registerButton;
    bool m_busy = false;
};

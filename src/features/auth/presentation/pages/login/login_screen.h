#pragma once

#include "core/widgets/auth_page_frame.h"

#include <qcoro/qcorotask.h>

class AuthSubmitButton;
class CustomLoginInput;
class CustomRegisterInput;
class QPushButton;

// The sign-in page ("/login"): phone number and password. A successful sign-in sets the session's
// signed-in flag; the route guard then moves on to "/".
class LoginScreen : public AuthPageFrame {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    // Nine national digits of a mobile number, shown as the phone field's hint.
    static constexpr const char *kPhoneHint = "90 123 45 67";

    bool isValid() const { return m_valid; }
    // Whether a sign-in is running (a second press sends nothing more).
    bool isBusy() const { return m_busy; }

    CustomRegisterInput *phoneInput() const { return m_phone; }
    CustomLoginInput *passwordInput() const { return m_password; }
    AuthSubmitButton *loginButton() const { return m_loginButton; }
    QPushButton *resetPasswordLink() const { return m_resetLink; }

    // Starts the sign-in (the button, or Enter in the password field), only while the fields are valid.
    void submit();

private:
    void validate();
    QCoro::Task<> signIn();

    CustomRegisterInput *m_phone;
    CustomLoginInput *m_password;
    QPushButton *m_resetLink;
    AuthSubmitButton *m_loginButton;
    bool m_valid = false;
    bool m_busy = false;
};

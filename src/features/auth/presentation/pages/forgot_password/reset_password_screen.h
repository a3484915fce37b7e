#pragma once

#include "core/widgets/auth_page_frame.h"
#include "features/auth/data/auth_service.h"

#include <qcoro/qcorotask.h>

class AuthSubmitButton;
class CustomLoginInput;
class PinCodeField;
class QLabel;
class QPushButton;

// The second page of password recovery: the SMS code and the new password twice. After a change every
// page on the navigator gives way to a new sign-in page.
class ResetPasswordScreen : public AuthPageFrame {
    Q_OBJECT
public:
    // `phone` as the first page passed it: "998" and the digits typed there.
    explicit ResetPasswordScreen(const QString &phone, QWidget *parent = nullptr);

    QString phone() const { return m_phoneText; }
    PinCodeField *codeField() const { return m_code; }
    CustomLoginInput *newPasswordInput() const { return m_newPassword; }
    CustomLoginInput *confirmationInput() const { return m_confirmation; }
    AuthSubmitButton *updateButton() const { return m_updateButton; }
    QPushButton *backButton() const { return m_back; }
    QLabel *phoneLabel() const { return m_phoneLabel; }
    bool isValid() const { return m_valid; }
    bool isSubmitting() const { return m_submitting; }

    // What the button and Enter in the confirmation field do.
    void submit();

private:
    void validate();
    void refreshButton();
    QCoro::Task<> changePassword();

    QString m_phoneText;
    QLabel *m_phoneLabel;
    PinCodeField *m_code;
    CustomLoginInput *m_newPassword;
    CustomLoginInput *m_confirmation;
    AuthSubmitButton *m_updateButton;
    QPushButton *m_back;
    AuthService m_service;
    bool m_valid = false;
    bool m_submitting = false;
};

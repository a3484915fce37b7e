#pragma once

#include "core/widgets/auth_page_frame.h"

#include <qcoro/qcorotask.h>

class AuthSubmitButton;
class PinCodeField;
class QToolButton;

// The code page ("/verify") of a new registration: the four-digit SMS code. A confirmed code signs the
// user in (the route guard then moves on to "/").
class SmsVerificationScreen : public AuthPageFrame {
    Q_OBJECT
public:
    // `phone` as the registration page passed it: "998" and the digits typed there.
    explicit SmsVerificationScreen(const QString &phone, QWidget *parent = nullptr);

    QString phone() const { return m_phone; }
    PinCodeField *codeField() const { return m_code; }
    AuthSubmitButton *verifyButton() const { return m_verifyButton; }
    QToolButton *backButton() const { return m_back; }
    bool isComplete() const { return m_complete; }
    bool isVerifying() const { return m_verifying; }

    // What the button does: starts one check of the code while the code is complete and none runs.
    void submit();

private:
    void refreshButton();
    QCoro::Task<> verify();

    QString m_phone;
    QToolButton *m_back;
    PinCodeField *m_code;
    AuthSubmitButton *m_verifyButton;
    bool m_complete = false;
    bool m_verifying = false;
};

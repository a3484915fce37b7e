#include "features/auth/presentation/pages/forgot_password/forgot_password_screen.h"

#include "core/utils/app_colors.h"

#include "core/utils/phone_number.h"

#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_register_input.h"
#include "features/auth/presentation/pages/forgot_password/reset_password_screen.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/sign_in_parts.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ForgotPasswordScreen::ForgotPasswordScreen(QWidget *parent)
    : AuthPageFrame(SignInParts::signInHeader(this), parent) {
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    const auto &auth = t().auth;
    QVBoxLayout *column = cardLayout();

    column->addWidget(SignInTexts::title(auth.resetPassword, this));
    QLabel *note = SignInTexts::note(auth.enterPhoneToSendCode, 14, this);
    note->setObjectName(QStringLiteral("forgotPasswordNote"));
    column->addWidget(note);
    column->addSpacing(8);

    m_phone = new CustomRegisterInput(auth.phoneNumber, QString::fromLatin1(LoginScreen::kPhoneHint), this);
    m_phone->lineEdit()->setObjectName(QStringLiteral("forgotPhoneField"));
    column->addWidget(m_phone);
    column->addSpacing(8);

    m_sendButton = new AuthSubmitButton(auth.sendCode, {AppColors::brandOrange, 50, 8, 18, 700, 20}, this);
    m_sendButton->setObjectName(QStringLiteral("sendCodeButton"));
    connect(m_sendButton, &QPushButton::clicked, this, &ForgotPasswordScreen::submit);
    column->addWidget(m_sendButton);

    m_back = SignInTexts::linkButton(auth.goBack, false, this);
    m_back->setObjectName(QStringLiteral("forgotBackButton"));
    SignInTexts::closesPage(m_back, this);
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    connect(m_phone->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_valid = PhoneNumber::isNational(text);
        refreshButton();
    });
    refreshButton();
}

void ForgotPasswordScreen::refreshButton() {
    SignInParts::showSubmitState(m_sendButton, m_valid, m_sending);
}

void ForgotPasswordScreen::submit() {
    if (!m_valid || m_sending)
        return;
    const QString phone = PhoneNumber::withCountryCode(m_phone->text());
    if (phone.size() < 12) {
        MessageHelper::showWarning(this, t().auth.enterFullPhone);
        return;
    }
    m_sending = true;
    refreshButton();
    startDetached(sendCode(), QStringLiteral("Recovery code request"));
}

QCoro::Task<> ForgotPasswordScreen::sendCode() {
    const QString phone = PhoneNumber::withCountryCode(m_phone->text());
    // Started first: GCC 12 destroys a temporary argument inside a co_await expression twice.
    auto sending = SignInParts::sendRecoveryRequest(
        this, [this, phone] { return m_service.forgotPasswordSendCode(phone); },
        [this, phone] {
            // The new-password page goes straight onto the navigator, without a route of its own.
            if (Navigator *nav = Navigator::of(this))
                nav->pushPage(new ResetPasswordScreen(phone));
        });
    if (!co_await std::move(sending))
        co_return;
    m_sending = false;
    refreshButton();
}

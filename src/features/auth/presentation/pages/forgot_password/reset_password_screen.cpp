#include "features/auth/presentation/pages/forgot_password/reset_password_screen.h"

#include "core/utils/app_colors.h"

#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/sign_in_parts.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinPasswordLength = 6;
}

ResetPasswordScreen::ResetPasswordScreen(const QString &phone, QWidget *parent)
    : AuthPageFrame(SignInParts::signInHeader(this), parent)
    , m_phoneText(phone) {
    setObjectName(QStringLiteral("resetPasswordScreen"));
    const auto &auth = t().auth;
    QVBoxLayout *column = cardLayout();

    column->addWidget(SignInTexts::title(auth.setNewPassword, this));
    m_phoneLabel = SignInTexts::note(phone, 16, this);
    m_phoneLabel->setObjectName(QStringLiteral("resetPhoneText"));
    column->addWidget(m_phoneLabel);
    column->addSpacing(4);

    m_code = SignInParts::addCodeField(column, this, QStringLiteral("resetCodeHint"), 0);

    m_newPassword = new CustomLoginInput(auth.newPassword, auth.enterNewPassword, {}, this);
    m_newPassword->lineEdit()->setObjectName(QStringLiteral("resetNewPasswordField"));
    column->addWidget(m_newPassword);
    m_confirmation = new CustomLoginInput(
        auth.confirmPassword, auth.reEnterPassword,
        [this](const QString &) {
            if (m_valid && !m_submitting)
                submit();
        },
        this);
    m_confirmation->lineEdit()->setObjectName(QStringLiteral("resetConfirmationField"));
    column->addWidget(m_confirmation);
    column->addSpacing(8);

    m_updateButton =
        new AuthSubmitButton(auth.updatePassword, {AppColors::brandOrange, 50, 8, 18, 700, 20}, this);
    m_updateButton->setObjectName(QStringLiteral("updatePasswordButton"));
    connect(m_updateButton, &QPushButton::clicked, this, &ResetPasswordScreen::submit);
    column->addWidget(m_updateButton);

    m_back = SignInTexts::linkButton(auth.goBack, false, this);
    m_back->setObjectName(QStringLiteral("resetBackButton"));
    SignInTexts::closesPage(m_back, this);
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    connect(m_code, &PinCodeField::codeChanged, this, &ResetPasswordScreen::validate);
    connect(m_newPassword->lineEdit(), &QLineEdit::textChanged, this, &ResetPasswordScreen::validate);
    connect(m_confirmation->lineEdit(), &QLineEdit::textChanged, this, &ResetPasswordScreen::validate);
    validate();
}

void ResetPasswordScreen::validate() {
    const QString password = m_newPassword->text();
    const QString confirmation = m_confirmation->text();
    m_valid = m_code->code().size() == PinCodeField::kLength && !password.isEmpty() &&
              !confirmation.isEmpty() && password == confirmation;
    refreshButton();
}

void ResetPasswordScreen::refreshButton() {
    SignInParts::showSubmitState(m_updateButton, m_valid, m_submitting);
}

void ResetPasswordScreen::submit() {
    if (!m_valid || m_submitting)
        return;
    const QString password = m_newPassword->text();
    if (!SignInParts::passwordsMatch(this, password, m_confirmation->text()))
        return;
    if (password.size() < kMinPasswordLength) {
        MessageHelper::showWarning(this, t().auth.passwordMinLength);
        return;
    }
    m_submitting = true;
    refreshButton();
    startDetached(changePassword(), QStringLiteral("Password change"));
}

QCoro::Task<> ResetPasswordScreen::changePassword() {
    // Started first: GCC 12 destroys a temporary argument inside a co_await expression twice.
    auto sending = SignInParts::sendRecoveryRequest(
        this,
        [this] {
            return m_service.forgotPasswordVerify(m_phoneText, m_code->code(), m_newPassword->text(),
                                                  m_confirmation->text());
        },
        [this] {
            MessageHelper::showSuccess(this, t().auth.passwordChanged);
            if (Navigator *nav = Navigator::of(this))
                nav->go(QStringLiteral("/login"));
        });
    if (!co_await std::move(sending))
        co_return;
    m_submitting = false;
    refreshButton();
}

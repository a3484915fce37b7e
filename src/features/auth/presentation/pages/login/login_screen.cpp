#include "features/auth/presentation/pages/login/login_screen.h"

#include "core/utils/app_colors.h"

#include "core/utils/phone_number.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/login_app_bar.h"
#include "features/auth/presentation/pages/sign_in_parts.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LoginScreen::LoginScreen(QWidget *parent)
    : AuthPageFrame(new LoginAppBar(
                        [this] {
                            if (Navigator *nav = Navigator::of(this))
                                nav->go(QStringLiteral("/register"));
                        },
                        t().auth.signUp),
                    parent) {
    setObjectName(QStringLiteral("loginScreen"));
    const auto &auth = t().auth;
    QVBoxLayout *column = cardLayout();

    column->addWidget(SignInTexts::title(auth.loginTitle, this));
    column->addSpacing(8);

    m_phone = new CustomRegisterInput(auth.phoneNumber, QString::fromLatin1(kPhoneHint), this);
    m_phone->lineEdit()->setObjectName(QStringLiteral("loginPhoneField"));
    column->addWidget(m_phone);

    m_password = new CustomLoginInput(
        auth.password, auth.password,
        [this](const QString &) {
            if (m_valid)
                submit();
        },
        this);
    m_password->lineEdit()->setObjectName(QStringLiteral("loginPasswordField"));
    column->addWidget(m_password);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *forgot = new QLabel(auth.forgotPassword, this);
    forgot->setObjectName(QStringLiteral("loginForgotText"));
    forgot->setTextFormat(Qt::PlainText);
    forgot->setStyleSheet(
        QStringLiteral("color: black; font-size: 14pt; font-weight: bold; background: transparent;"));
    // The question gives way to the link on a narrow card: it wraps, the link keeps its one line.
    forgot->setWordWrap(true);
    row->addWidget(forgot, 1);
    m_resetLink = SignInTexts::linkButton(auth.resetPassword, true, this);
    m_resetLink->setObjectName(QStringLiteral("loginResetPasswordLink"));
    connect(m_resetLink, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(QStringLiteral("/forgot-password"));
    });
    row->addWidget(m_resetLink);
    column->addLayout(row);
    column->addSpacing(8);

    m_loginButton =
        new AuthSubmitButton(auth.loginButton, {AppColors::brandOrange, 50, 8, 18, 700, 20}, this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, &LoginScreen::submit);
    column->addWidget(m_loginButton);

    connect(m_phone->lineEdit(), &QLineEdit::textChanged, this, &LoginScreen::validate);
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, &LoginScreen::validate);
    validate();
}

void LoginScreen::validate() {
    m_valid = PhoneNumber::isNational(m_phone->text()) && !m_password->text().isEmpty();
    m_loginButton->setEnabled(m_valid);
}

void LoginScreen::submit() {
    if (!m_valid || m_busy)
        return;
    startDetached(signIn(), QStringLiteral("Sign-in"));
}

QCoro::Task<> LoginScreen::signIn() {
    const QString phone = PhoneNumber::withCountryCode(m_phone->text());
    const QString password = m_password->text();
    if (password.isEmpty()) {
        MessageHelper::showWarning(this, t().auth.enterLoginPassword);
        co_return;
    }
    QPointer<LoginScreen> self(this);
    m_busy = true;
    setProgress(0.2);
    clearFieldFocus();
    setProgress(0.5);

    AuthProvider &session = Providers::of<AuthProvider>();
    const bool ok = co_await session.login(phone, password);
    if (ok) {
        if (!co_await SignInParts::enterSession(self.data(), session))
            co_return;
        m_busy = false;
        if (Navigator *nav = Navigator::of(this))
            nav->go(QStringLiteral("/"));
        co_return;
    }
    if (!self)
        co_return;
    setProgress(0);
    m_busy = false;
    MessageHelper::showError(this, SignInTexts::failureText(session.errorMessage()));
}

#include "features/auth/presentation/pages/register/sms_verification_screen.h"

#include "core/utils/phone_number.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/sign_in_back_button.h"
#include "features/auth/presentation/pages/sign_in_parts.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Nine digits, or twelve beginning 998, once blanks and every other non-digit are dropped.
bool isUsablePhone(const QString &phone) {
    return PhoneNumber::normalize(phone).has_value();
}
} // namespace

SmsVerificationScreen::SmsVerificationScreen(const QString &phone, QWidget *parent)
    : AuthPageFrame(SignInParts::signInHeader(this), parent)
    , m_phone(phone) {
    setObjectName(QStringLiteral("smsVerificationScreen"));
    const auto &auth = t().auth;
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(column->contentsMargins() - QMargins(16, 16, 0, 0));

    m_back = new SignInBackButton(auth.goBack, this);
    m_back->setObjectName(QStringLiteral("verifyBackButton"));
    SignInTexts::closesPage(m_back, this);
    column->addWidget(m_back, 0, Qt::AlignLeft);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 0, 0, 0);
    inner->setSpacing(16);
    inner->addWidget(SignInTexts::title(auth.verifyPassword, this));
    inner->addSpacing(8);
    m_code = SignInParts::addCodeField(inner, this, QStringLiteral("verifyCodeHint"), 4);
    inner->addSpacing(8);
    m_verifyButton =
        new AuthSubmitButton(auth.verifyButton, {QColor(0xFF, 0x66, 0x00), 55, 10, 18, 600, 22}, this);
    m_verifyButton->setObjectName(QStringLiteral("verifyButton"));
    connect(m_verifyButton, &QPushButton::clicked, this, &SmsVerificationScreen::submit);
    inner->addWidget(m_verifyButton);
    column->addLayout(inner);

    connect(m_code, &PinCodeField::codeChanged, this, [this](const QString &code) {
        m_complete = code.size() == PinCodeField::kLength;
        refreshButton();
    });
    refreshButton();
}

void SmsVerificationScreen::refreshButton() {
    SignInParts::showSubmitState(m_verifyButton, m_complete, m_verifying);
}

void SmsVerificationScreen::submit() {
    if (!m_complete || m_verifying)
        return;
    if (!isUsablePhone(m_phone)) {
        MessageHelper::showError(
            this, QStringLiteral("Telefon raqam topilmadi yoki noto'g'ri. Qayta ro'yxatdan o'ting."));
        return;
    }
    m_verifying = true;
    refreshButton();
    startDetached(verify(), QStringLiteral("Code check"));
}

QCoro::Task<> SmsVerificationScreen::verify() {
    QPointer<SmsVerificationScreen> self(this);
    setProgress(0.3);
    setProgress(0.6);
    AuthProvider &session = Providers::of<AuthProvider>();
    const bool ok = co_await session.verify(m_phone, m_code->code());
    if (ok) {
        if (!co_await SignInParts::enterSession(self.data(), session))
            co_return;
        if (Navigator *nav = Navigator::of(this))
            nav->go(QStringLiteral("/"));
        if (!self)
            co_return;
    } else {
        if (!self)
            co_return;
        setProgress(0);
        MessageHelper::showError(this, SignInTexts::failureText(session.errorMessage()));
    }
    m_verifying = false;
    refreshButton();
}

#include "features/auth/presentation/pages/register/register_screen.h"

#include "core/utils/app_colors.h"

#include "core/utils/phone_number.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/sign_in_parts.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/translations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
// The consent box: 24 × 24, a black border of 1.5, orange with a white tick when ticked.
class _ConsentBox : public QCheckBox {
public:
    explicit _ConsentBox(QWidget *parent)
        : QCheckBox(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(3.75, 3.75, -3.75, -3.75);
        const bool ticked = checkState() == Qt::Checked;
        if (hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xEB, 0x62, 0x00, 40));
            p.drawEllipse(QRectF(rect()));
        }
        p.setPen(ticked ? QPen(AppColors::brandOrange, 1.5) : QPen(Qt::black, 1.5));
        p.setBrush(ticked ? AppColors::brandOrange : QColor(Qt::white));
        p.drawRoundedRect(box, 2, 2);
        if (ticked) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF o = box.topLeft();
            const qreal s = box.width() / 16.0;
            p.drawPolyline(QPolygonF{o + QPointF(3.5 * s, 8.2 * s), o + QPointF(6.6 * s, 11.3 * s),
                                     o + QPointF(12.5 * s, 5 * s)});
        }
    }
};
} // namespace

RegisterScreen::RegisterScreen(QWidget *parent)
    : AuthPageFrame(SignInParts::signInHeader(this), parent) {
    setObjectName(QStringLiteral("registerScreen"));
    const auto &auth = t().auth;
    QVBoxLayout *column = cardLayout();

    column->addWidget(SignInTexts::title(auth.signUp, this));
    column->addSpacing(8);

    m_phone = new CustomRegisterInput(auth.phoneNumber, QString::fromLatin1(LoginScreen::kPhoneHint), this);
    m_phone->lineEdit()->setObjectName(QStringLiteral("registerPhoneField"));
    column->addWidget(m_phone);
    m_password = new CustomLoginInput(auth.password, auth.passwordHintReq, {}, this);
    m_password->lineEdit()->setObjectName(QStringLiteral("registerPasswordField"));
    column->addWidget(m_password);
    m_confirmation = new CustomLoginInput(auth.confirmPassword, auth.passwordHintReq, {}, this);
    m_confirmation->lineEdit()->setObjectName(QStringLiteral("registerConfirmationField"));
    column->addWidget(m_confirmation);

    // The consent row: the box, then the terms text with the public offer in orange (not a link).
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_consent = new _ConsentBox(this);
    m_consent->setObjectName(QStringLiteral("registerConsentBox"));
    m_consent->setAccessibleName(auth.agreeToTerms + auth.publicOffer);
    row->addWidget(m_consent, 0, Qt::AlignTop);
    auto *terms = new QLabel(this);
    terms->setObjectName(QStringLiteral("registerTermsText"));
    terms->setTextFormat(Qt::RichText);
    terms->setWordWrap(true);
    terms->setText(
        QStringLiteral("<span style=\"color:#000000;\">") + auth.agreeToTerms.toHtmlEscaped() +
        QStringLiteral("</span><span style=\"color:#EB6200; font-weight:500; text-decoration:underline;\">") +
        auth.publicOffer.toHtmlEscaped() + QStringLiteral("</span>"));
    terms->setStyleSheet(QStringLiteral("font-size: 14pt; background: transparent;"));
    terms->setBuddy(m_consent);
    row->addWidget(terms, 1);
    column->addLayout(row);
    column->addSpacing(8);

    m_registerButton = new AuthSubmitButton(auth.signUp, {AppColors::brandOrange, 50, 8, 18, 700, 20}, this);
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    m_registerButton->setEnabled(false);
    connect(m_registerButton, &QPushButton::clicked, this, &RegisterScreen::submit);
    // An undetermined state counts as unticked.
    connect(m_consent, &QCheckBox::stateChanged, this,
            [this](int state) { m_registerButton->setEnabled(state == Qt::Checked); });
    column->addWidget(m_registerButton);
}

void RegisterScreen::submit() {
    if (m_consent->checkState() != Qt::Checked || m_busy)
        return;
    startDetached(registerAccount(), QStringLiteral("Registration"));
}

QCoro::Task<> RegisterScreen::registerAccount() {
    const QString phone = PhoneNumber::withCountryCode(m_phone->text());
    const QString password = m_password->text();
    const QString confirmation = m_confirmation->text();
    // Exactly nine national digits, as on the sign-in page: the code page accepts no other number.
    if (!PhoneNumber::isNational(m_phone->text()) || password.isEmpty()) {
        MessageHelper::showWarning(this, t().auth.fillAllFields);
        co_return;
    }
    if (!SignInParts::passwordsMatch(this, password, confirmation))
        co_return;
    QPointer<RegisterScreen> self(this);
    m_busy = true;
    setProgress(0.2);
    clearFieldFocus();
    setProgress(0.6);

    AuthProvider &session = Providers::of<AuthProvider>();
    const bool ok = co_await session.register_(phone, password, confirmation);
    if (!self)
        co_return;
    if (!ok) {
        setProgress(0);
        m_busy = false;
        MessageHelper::showError(this, SignInTexts::failureText(session.errorMessage()));
        co_return;
    }
    setProgress(1);
    co_await AuthPageFrame::pause(1000ms);
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->push(QStringLiteral("/verify"), {{QStringLiteral("phone"), phone}});
    if (!self)
        co_return;
    setProgress(0);
    m_busy = false;
}

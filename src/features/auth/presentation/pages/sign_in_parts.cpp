#include "features/auth/presentation/pages/sign_in_parts.h"

#include "core/router/navigator.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_page_frame.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/sign_in_texts.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace SignInParts {

void goToSignIn(QWidget *page) {
    if (Navigator *nav = Navigator::of(page))
        nav->go(QStringLiteral("/login"));
}

LoginAppBar *signInHeader(std::function<void()> goToSignIn) {
    return new LoginAppBar(std::move(goToSignIn), t().auth.loginButton);
}

PinCodeField *addCodeField(QVBoxLayout *column, QWidget *page, const QString &hintName, int gap) {
    const QString &hintText = t().auth.smsCodeHint;
    auto *code = new PinCodeField(page);
    column->addWidget(code, 0, Qt::AlignHCenter);
    if (gap > 0)
        column->addSpacing(gap);
    QLabel *hint = SignInTexts::note(hintText, 14, page);
    hint->setObjectName(hintName);
    hint->setBuddy(code);
    code->setAccessibleName(hintText);
    column->addWidget(hint);
    return code;
}

void showSubmitState(AuthSubmitButton *button, bool ready, bool busy) {
    button->setEnabled(ready && !busy);
    button->setLoading(busy);
}

bool passwordsMatch(QWidget *page, const QString &password, const QString &confirmation) {
    if (password == confirmation)
        return true;
    MessageHelper::showError(page, t().auth.passwordsNotMatch);
    return false;
}

QCoro::Task<bool> sendRecoveryRequest(AuthPageFrame *page, std::function<QCoro::Task<AuthResponse>()> request,
                                      std::function<void()> onSuccess) {
    QPointer<AuthPageFrame> self(page);
    page->setProgress(0.3);
    page->clearFieldFocus();
    page->setProgress(0.6);
    const AuthResponse response = co_await request();
    if (!self)
        co_return false;
    if (response.success) {
        page->setProgress(1);
        co_await AuthPageFrame::pause(500ms);
        if (!self)
            co_return false;
        onSuccess();
    } else {
        page->setProgress(0);
        MessageHelper::showError(page, SignInTexts::failureText(response.message));
    }
    co_return !self.isNull();
}

QCoro::Task<bool> enterSession(AuthPageFrame *page, AuthProvider &session) {
    QPointer<AuthPageFrame> self(page);
    session.setAuthenticated(true); // the guard moves on to "/" at once
    if (!self)
        co_return false;
    page->setProgress(1);
    co_await AuthPageFrame::pause(1000ms);
    co_return !self.isNull();
}

} // namespace SignInParts

#include "features/auth/presentation/sign_out_flow.h"

#include "core/services/navigation_service.h"
#include "core/utils/message_helper.h"
#include "features/auth/data/auth_service.h"
#include "i18n/translations.h"

#include <QDebug>
#include <exception>

SignOutFlow::Texts SignOutFlow::sellerTexts() {
    const auto &core = t().core;
    return {core.logoutTitle, core.logoutConfirm, core.yesLogout};
}

QCoro::Task<bool> SignOutFlow::run(QWidget *context, Texts texts, std::function<void()> onConfirmed) {
    MessageHelper::ConfirmLook look = MessageHelper::signOutLook();
    look.noLabel = texts.no;
    const bool confirmed =
        co_await MessageHelper::showConfirmDialog(context, texts.title, texts.content, texts.confirm, look);
    if (!confirmed)
        co_return false;
    if (onConfirmed)
        onConfirmed();
    // The answer of the sign-out call is not looked at: the local session ends in every case.
    try {
        AuthService auth;
        co_await auth.logout();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Sign-out call failed: ") + QString::fromUtf8(e.what());
    }
    co_await NavigationService::navigateToLogin();
    co_return true;
}

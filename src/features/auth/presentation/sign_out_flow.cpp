#include "features/auth/presentation/sign_out_flow.h"

#include "core/services/navigation_service.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "features/auth/data/auth_service.h"
#include "i18n/translations.h"

namespace {
// The service's sign-out; its answer is not looked at.
QCoro::Task<> tellTheService() {
    AuthService auth;
    co_await auth.logout();
}
} // namespace

SignOutFlow::Texts SignOutFlow::sellerTexts() {
    const auto &core = t().core;
    return {core.logoutTitle, core.logoutConfirm, core.yesLogout};
}

SignOutFlow::Texts SignOutFlow::moderatorTexts() {
    const auto &moderator = t().moderator;
    return {moderator.logout, moderator.logoutConfirm, moderator.yes, moderator.no};
}

QCoro::Task<bool> SignOutFlow::run(QWidget *context, Texts texts) {
    MessageHelper::ConfirmLook look = MessageHelper::signOutLook();
    look.noLabel = texts.no;
    const bool confirmed =
        co_await MessageHelper::showConfirmDialog(context, texts.title, texts.content, texts.confirm, look);
    if (confirmed)
        signOut();
    co_return confirmed;
}

void SignOutFlow::signOut() {
    // Started first: a coroutine runs until its first wait, and the call's headers and cookies are read
    // from the stored values (held in memory while a session is open) before it waits for the network,
    // so the call carries the session that ends on the next line.
    startDetached(tellTheService(), QStringLiteral("Sign-out call"));
    startDetached(NavigationService::navigateToLogin(), QStringLiteral("Session end"));
}

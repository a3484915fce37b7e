/*
 * Runs the installed logout callback, if any, then finishes at once.
 */
#include "core/services/navigation_service.h"

std::function<void()> NavigationService::onLogout;

QCoro::Task<> NavigationService::navigateToLogin() {
    if (onLogout)
        onLogout();
    co_return;
}

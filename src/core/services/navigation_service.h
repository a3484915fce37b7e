#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

// The one way to end the session and return to the sign-in page.
class NavigationService {
public:
    // The session-ended callback; start-up installs it before the first page shows.
    static std::function<void()> onLogout;

    // Runs the installed callback.
    static QCoro::Task<> navigateToLogin();
};

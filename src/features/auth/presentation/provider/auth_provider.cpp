#include "features/auth/presentation/provider/auth_provider.h"

#include "core/services/api_service.h"
#include "core/services/prefs_service.h"

AuthProvider::AuthProvider(QObject *parent) : ChangeNotifier(parent) {
    // The session state is the first user of the service client of the run.
    ApiService::instance();
}

void AuthProvider::setAuthenticated(bool value) {
    m_isAuthenticated = value;
    notifyListeners();
}

QCoro::Task<> AuthProvider::loadUserRole() {
    m_role = co_await PrefsService::getRole();
    notifyListeners();
}

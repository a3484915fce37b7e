#include "features/auth/presentation/provider/auth_provider.h"

#include "core/utils/phone_number.h"

#include "core/services/api_service.h"
#include "core/services/prefs_service.h"
#include "core/utils/app_strings.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/detached.h"
#include "i18n/translations.h"

#include <QDebug>
#include <QStringList>
#include <exception>

struct AuthProvider::InFlight {
    QStringList arguments;
    bool result = false;
    CoWaitList waiters;
};

namespace {
bool nonEmpty(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}
} // namespace

AuthProvider::AuthProvider(QObject *parent)
    : ChangeNotifier(parent) {
    // The session state is the first user of the service client of the run.
    ApiService::instance();
}

AuthProvider::~AuthProvider() = default;

void AuthProvider::setAuthenticated(bool value) {
    m_isAuthenticated = value;
    notifyListeners();
}

QCoro::Task<> AuthProvider::loadUserRole() {
    m_role = co_await PrefsService::getRole();
    notifyListeners();
}

QCoro::Task<bool> AuthProvider::restoreSession() {
    // An empty stored value counts as absent.
    const bool signedIn = co_await _hasStoredAuthCredential();
    if (signedIn) {
        setAuthenticated(true);
        co_await loadUserRole();
    }
    co_return signedIn;
}

void AuthProvider::endSession() {
    // The jar's session cookies go, and replies to requests of this session can no longer store any.
    ApiService::instance().endSession();
    setAuthenticated(false);
    startDetached(PrefsService::clearToken(), QStringLiteral("Clearing the session"));
}

QCoro::Task<bool> AuthProvider::awaitRunning(std::shared_ptr<InFlight> pending) {
    co_await pending->waiters.wait();
    co_return pending->result;
}

QCoro::Task<std::optional<bool>> AuthProvider::joinRunning(std::shared_ptr<InFlight> &slot,
                                                           QStringList arguments) {
    while (slot) {
        // A second press with the same input while the call runs: no second request, the same answer.
        if (slot->arguments == arguments)
            co_return co_await awaitRunning(slot);
        // Other input (a corrected password): it is sent once the running call has ended.
        co_await awaitRunning(slot);
    }
    co_return std::nullopt;
}

std::shared_ptr<AuthProvider::InFlight> AuthProvider::beginCall(std::shared_ptr<InFlight> &slot,
                                                                QStringList arguments) {
    slot = std::make_shared<InFlight>();
    slot->arguments = std::move(arguments);
    return slot;
}

void AuthProvider::endCall(std::shared_ptr<InFlight> &slot, const std::shared_ptr<InFlight> &pending,
                           bool result) {
    pending->result = result;
    if (slot == pending)
        slot.reset();
    pending->waiters.wakeAll();
}

QCoro::Task<bool> AuthProvider::login(QString phone, QString password) {
    const QStringList arguments{phone, password};
    if (const std::optional<bool> shared = co_await joinRunning(m_login, arguments))
        co_return *shared;
    const std::shared_ptr<InFlight> pending = beginCall(m_login, arguments);
    bool result = false;
    try {
        result = co_await runLogin(phone, password);
    } catch (const std::exception &e) {
        // A store that fails under the call: the call fails, and the next press can try again.
        qWarning().noquote() << QStringLiteral("⚠️ Account call failed: ") + QString::fromUtf8(e.what());
        fail(std::nullopt, AppStrings::errorLogin());
    }
    endCall(m_login, pending, result);
    co_return result;
}

QCoro::Task<bool> AuthProvider::register_(QString phone, QString password, QString confirmation) {
    const QStringList arguments{phone, password, confirmation};
    if (const std::optional<bool> shared = co_await joinRunning(m_register, arguments))
        co_return *shared;
    const std::shared_ptr<InFlight> pending = beginCall(m_register, arguments);
    bool result = false;
    try {
        result = co_await runRegister(phone, password, confirmation);
    } catch (const std::exception &e) {
        // A store that fails under the call: the call fails, and the next press can try again.
        qWarning().noquote() << QStringLiteral("⚠️ Account call failed: ") + QString::fromUtf8(e.what());
        fail(std::nullopt, AppStrings::errorRegister());
    }
    endCall(m_register, pending, result);
    co_return result;
}

QCoro::Task<bool> AuthProvider::verify(QString phone, QString code) {
    const QStringList arguments{phone, code};
    if (const std::optional<bool> shared = co_await joinRunning(m_verify, arguments))
        co_return *shared;
    const std::shared_ptr<InFlight> pending = beginCall(m_verify, arguments);
    bool result = false;
    try {
        result = co_await runVerify(phone, code);
    } catch (const std::exception &e) {
        // A store that fails under the call: the call fails, and the next press can try again.
        qWarning().noquote() << QStringLiteral("⚠️ Account call failed: ") + QString::fromUtf8(e.what());
        fail(std::nullopt, AppStrings::errorCode());
    }
    endCall(m_verify, pending, result);
    co_return result;
}

void AuthProvider::fail(const std::optional<QString> &message, const QString &fallback) {
    m_errorMessage = message ? *message : fallback;
    notifyListeners();
}

QCoro::Task<bool> AuthProvider::runLogin(QString phone, QString password) {
    m_errorMessage.reset();
    notifyListeners();
    const AuthResponse response = co_await m_authService.login(phone, password);

    if (response.success && response.data) {
        // A new session starts here: the role of an earlier session must not carry over to it.
        const std::optional<QString> earlierRole = m_role;
        m_role.reset();
        co_await _persistAuthArtifacts(*response.data);
        if (co_await _isAuthEstablished(*response.data)) {
            if (!m_role)
                co_await PrefsService::removeRole(); // an old role must not return at a later start
            co_await loadRoleAfterSignIn(response.data->role);
            notifyListeners();
            co_return true;
        }
        if (!m_role)
            m_role = earlierRole; // no session after all
    } else if (response.success && co_await _hasStoredAuthCredential()) {
        m_role.reset(); // the session stands on a stored credential; no role is loaded on this road
        co_await PrefsService::removeRole();
        notifyListeners();
        co_return true;
    }
    fail(response.message, AppStrings::errorLogin());
    co_return false;
}

QCoro::Task<> AuthProvider::loadRoleAfterSignIn(std::optional<QString> replyRole) {
    try {
        const std::optional<UserProfile> profile = co_await m_profileService.getProfile();
        if (profile && profile->role) {
            co_await PrefsService::saveRole(*profile->role);
            m_role = *profile->role;
            notifyListeners();
        } else if (nonEmpty(replyRole)) {
            co_await PrefsService::saveRole(*replyRole);
            m_role = *replyRole;
            notifyListeners();
        }
    } catch (const std::exception &e) {
        // The sign-in stands with the role it has.
        qDebug().noquote() << QStringLiteral("⚠️ Role from the profile not read: ") +
                                  QString::fromUtf8(e.what());
    }
}

QCoro::Task<bool> AuthProvider::runRegister(QString phone, QString password, QString confirmation) {
    m_errorMessage.reset();
    notifyListeners();
    const AuthResponse response = co_await m_authService.register_(phone, password, confirmation);
    if (response.success) {
        notifyListeners();
        co_return true;
    }
    fail(response.message, AppStrings::errorRegister());
    co_return false;
}

QCoro::Task<bool> AuthProvider::runVerify(QString phone, QString code) {
    const std::optional<QString> normalized = _normalizePhone(phone);
    if (!normalized) {
        m_errorMessage = QStringLiteral("Telefon raqam formati noto'g'ri.");
        notifyListeners();
        co_return false;
    }
    m_errorMessage.reset();
    notifyListeners();
    const AuthResponse response = co_await m_authService.verify(*normalized, code);

    bool established = false;
    if (response.success && response.data) {
        const std::optional<QString> earlierRole = m_role;
        m_role.reset(); // a new session: only this reply's role counts
        co_await _persistAuthArtifacts(*response.data);
        established = co_await _isAuthEstablished(*response.data);
        if (!established && !m_role)
            m_role = earlierRole;
        else if (established && !m_role)
            co_await PrefsService::removeRole();
    } else if (response.success) {
        established = co_await _hasStoredAuthCredential();
        if (established) {
            m_role.reset();
            co_await PrefsService::removeRole();
        }
    }
    if (established) {
        notifyListeners();
        co_return true;
    }
    fail(response.message, AppStrings::errorCode());
    co_return false;
}

std::optional<QString> AuthProvider::_normalizePhone(const QString &phone) {
    return PhoneNumber::normalize(phone);
}

QCoro::Task<> AuthProvider::_persistAuthArtifacts(AuthData data) {
    if (nonEmpty(data.session))
        co_await PrefsService::saveToken(*data.session);
    if (nonEmpty(data.csrf))
        co_await PrefsService::saveCsrfToken(*data.csrf);
    if (data.userId)
        co_await PrefsService::saveUserId(QString::number(*data.userId));
    if (nonEmpty(data.access))
        co_await PrefsService::saveAccessToken(*data.access);
    if (nonEmpty(data.role)) {
        co_await PrefsService::saveRole(*data.role);
        m_role = *data.role;
    }
}

QCoro::Task<bool> AuthProvider::_isAuthEstablished(AuthData data) {
    if (nonEmpty(data.session) || nonEmpty(data.access))
        co_return true;
    if (co_await _hasStoredAuthCredential())
        co_return true;
    co_return data.userId.has_value();
}

QCoro::Task<bool> AuthProvider::_hasStoredAuthCredential() {
    const std::optional<QString> session = co_await PrefsService::getToken();
    if (nonEmpty(session))
        co_return true;
    const std::optional<QString> access = co_await PrefsService::getAccessToken();
    co_return nonEmpty(access);
}

#pragma once

#include "core/providers/change_notifier.h"
#include "features/auth/data/auth_service.h"
#include "features/profile/data/profile_service.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The session's shared state: whether the user counts as signed in, the role, the last error text.
// Runs sign-in, registration and the SMS code check and stores the credentials a reply carries.
//
// A second call of one kind (sign-in, registration, code check) with the same input while one of that
// kind runs sends no request of its own: it waits for the running call and answers what that call
// answers. A call with other input waits for the running one to end and then sends its own.
class AuthProvider : public ChangeNotifier {
    Q_OBJECT
public:
    explicit AuthProvider(QObject *parent = nullptr);
    ~AuthProvider() override;

    bool isAuthenticated() const { return m_isAuthenticated; }
    std::optional<QString> role() const { return m_role; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    void setAuthenticated(bool value);

    // The role becomes the stored `user_role` (none when nothing is stored), then notifies.
    QCoro::Task<> loadUserRole();

    // Start-up: a non-empty stored session id or access token signs the user in, and the stored role is
    // loaded with it. Gives whether a session was restored.
    QCoro::Task<bool> restoreSession();

    // The session-ended callback: signed out at once (the guard shows the sign-in page); the stored
    // session keys are removed without waiting. The role stays readable until the next sign-in.
    void endSession();

    // `phone` is "998" followed by the nine digits typed. None of the three sets isAuthenticated: the
    // calling page does that on a true answer. A false answer leaves the reason in errorMessage.
    QCoro::Task<bool> login(QString phone, QString password);
    QCoro::Task<bool> register_(QString phone, QString password, QString confirmation);
    // `phone` as the code page holds it: nine digits, or twelve beginning 998, with any other characters.
    QCoro::Task<bool> verify(QString phone, QString code);

    // Nine digits give "998" and the digits, twelve beginning 998 stay; anything else gives nothing.
    static std::optional<QString> _normalizePhone(const QString &phone);

private:
    struct InFlight; // a running call that later calls of its kind wait for

    static QCoro::Task<bool> awaitRunning(std::shared_ptr<InFlight> pending);
    // The answer of a running call with the same input, or none once no call of the kind runs.
    static QCoro::Task<std::optional<bool>> joinRunning(std::shared_ptr<InFlight> &slot,
                                                        QStringList arguments);
    static std::shared_ptr<InFlight> beginCall(std::shared_ptr<InFlight> &slot, QStringList arguments);
    static void endCall(std::shared_ptr<InFlight> &slot, const std::shared_ptr<InFlight> &pending,
                        bool result);
    QCoro::Task<bool> runLogin(QString phone, QString password);
    QCoro::Task<bool> runRegister(QString phone, QString password, QString confirmation);
    QCoro::Task<bool> runVerify(QString phone, QString code);
    QCoro::Task<> _persistAuthArtifacts(AuthData data);
    QCoro::Task<bool> _isAuthEstablished(AuthData data);
    static QCoro::Task<bool> _hasStoredAuthCredential();
    QCoro::Task<> loadRoleAfterSignIn(std::optional<QString> replyRole);
    void fail(const std::optional<QString> &message, const QString &fallback);

    bool m_isAuthenticated = false;
    std::optional<QString> m_role;
    std::optional<QString> m_errorMessage;
    AuthService m_authService;
    ProfileService m_profileService;
    std::shared_ptr<InFlight> m_login;
    std::shared_ptr<InFlight> m_register;
    std::shared_ptr<InFlight> m_verify;
};

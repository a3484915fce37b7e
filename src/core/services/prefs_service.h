#pragma once

#include "core/services/interfaces.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;

// The settings that outlast a run. `user_id`, `user_role` and `app_locale` live in the application's
// settings file; the session's three credentials live in the protected credential store.
//
// Credential writes and removals pass through one ordered queue in front of an in-memory mirror: a read
// sees every write that was started before it, and the store applies them in the order they were made.
// Without a working protected store the session still works for the run, from the mirror.
class PrefsService {
public:
    static constexpr const char *kSessionId = "session_id";
    static constexpr const char *kCsrfToken = "csrf_token";
    static constexpr const char *kAccessToken = "access_token";
    static constexpr const char *kUserId = "user_id";
    static constexpr const char *kUserRole = "user_role";
    static constexpr const char *kAppLocale = "app_locale";

    // Opens the key-value store; the credential store opens on the first credential read or write.
    static QCoro::Task<> init();

    static QCoro::Task<std::optional<QString>> getToken();
    static QCoro::Task<std::optional<QString>> getCsrfToken();
    static QCoro::Task<std::optional<QString>> getAccessToken();
    static QCoro::Task<std::optional<QString>> getUserId();
    static QCoro::Task<std::optional<QString>> getRole();
    static QCoro::Task<std::optional<QString>> getLocale();

    static QCoro::Task<> saveToken(QString value);
    static QCoro::Task<> saveCsrfToken(QString value);
    static QCoro::Task<> saveAccessToken(QString value);
    static QCoro::Task<> saveUserId(QString value);
    static QCoro::Task<> saveRole(QString value);
    static QCoro::Task<> saveLocale(QString value);

    // Remove one value (a cookie deletion from the service; the role of an ended session).
    static QCoro::Task<> removeToken();
    static QCoro::Task<> removeCsrfToken();
    static QCoro::Task<> removeRole();

    // Resolves once every credential write started so far has reached the store, or after `limit`,
    // whichever comes first (quitting right after a sign-out must not leave the session stored).
    static QCoro::Task<> drain(std::chrono::milliseconds limit);

    // Removes session_id, user_id, user_role, csrf_token and access_token, in this order.
    static QCoro::Task<> clearToken();

    // The open key-value store (opened on first use); the chat reads its own keys from it.
    static QSettings &settings();

    // Where credentials are kept; the protected store of the desktop unless replaced before first use.
    static void setCredentialStore(std::unique_ptr<ICredentialStore> store);

    // Drops the open stores and the mirror (tests only).
    static void resetForTests();

    // Resolves once every credential write started so far has reached the store (tests only).
    static QCoro::Task<> flushForTests();

private:
    static QCoro::Task<std::optional<QString>> readCredential(QString key);
    static QCoro::Task<> storeCredential(QString key, std::optional<QString> value);
    static QCoro::Task<std::optional<QString>> readSetting(QString key);
    static QCoro::Task<> writeSetting(QString key, std::optional<QString> value);
};

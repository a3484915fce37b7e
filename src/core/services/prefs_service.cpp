#include "core/services/prefs_service.h"

#include "core/services/keychain_credential_store.h"
#include "zarn_config.h"

#include "core/utils/co_wait_list.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QSettings>
#include <exception>

namespace {

enum class OpenState { Closed, Opening, Open };

struct PrefsState {
    OpenState openState = OpenState::Closed;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ICredentialStore> store;
    QHash<QString, std::optional<QString>> mirror;
    quint64 nextTicket = 0;
    quint64 servedTicket = 0;
    bool failureReported = false;
    CoWaitList openWaiters;  // waiting for the store to open
    CoWaitList queueWaiters; // waiting for their turn in the write queue
};

PrefsState &state() {
    static PrefsState s;
    return s;
}

const char *const kCredentialKeys[] = {PrefsService::kSessionId, PrefsService::kCsrfToken,
                                       PrefsService::kAccessToken};

void reportStoreFailure(const QString &error) {
    auto &s = state();
    if (s.failureReported)
        return;
    s.failureReported = true;
    qWarning().noquote() << "🔐 Credential store unavailable (" + error +
                                "): the session works for this run but will not be remembered";
}

QCoro::Task<> ensureOpen() {
    auto &s = state();
    while (s.openState != OpenState::Open) {
        if (s.openState == OpenState::Opening) {
            co_await s.openWaiters.wait();
            continue;
        }
        s.openState = OpenState::Opening;
        if (!s.store)
            s.store = std::make_unique<KeychainCredentialStore>(QString::fromUtf8(ZarnConfig::appId));
        for (const char *key : kCredentialKeys) {
            CredentialResult result;
            try {
                result = co_await s.store->read(QString::fromLatin1(key));
            } catch (const std::exception &e) {
                result = CredentialResult{false, std::nullopt, QString::fromUtf8(e.what())};
            }
            if (!result.ok)
                reportStoreFailure(result.error);
            // A write made while the store was opening is newer than what the store holds.
            if (!s.mirror.contains(QString::fromLatin1(key)))
                s.mirror.insert(QString::fromLatin1(key), result.ok ? result.value : std::nullopt);
        }
        s.openState = OpenState::Open;
        s.openWaiters.wakeAll();
    }
}

} // namespace

QCoro::Task<> PrefsService::init() {
    // The key-value store only: the credential store (a desktop service reached over D-Bus) is opened by
    // the first credential read or write, so the window does not wait for it.
    settings();
    co_return;
}

QSettings &PrefsService::settings() {
    auto &s = state();
    if (!s.settings)
        s.settings = std::make_unique<QSettings>();
    return *s.settings;
}

void PrefsService::setCredentialStore(std::unique_ptr<ICredentialStore> store) {
    state().store = std::move(store);
}

void PrefsService::resetForTests() {
    auto &s = state();
    s.openState = OpenState::Closed;
    s.settings.reset();
    s.store.reset();
    s.mirror.clear();
    s.nextTicket = 0;
    s.servedTicket = 0;
    s.failureReported = false;
}

QCoro::Task<> PrefsService::flushForTests() {
    auto &s = state();
    const quint64 target = s.nextTicket;
    while (s.servedTicket < target)
        co_await s.queueWaiters.wait();
}

QCoro::Task<std::optional<QString>> PrefsService::readCredential(QString key) {
    co_await ensureOpen();
    co_return state().mirror.value(key);
}

QCoro::Task<> PrefsService::storeCredential(QString key, std::optional<QString> value) {
    co_await ensureOpen();
    auto &s = state();
    s.mirror.insert(key, value);
    const quint64 ticket = s.nextTicket++;
    while (s.servedTicket != ticket)
        co_await s.queueWaiters.wait();
    // Whatever the store does, the next operation gets its turn.
    try {
        // No conditional around the waits: GCC 12 destroys the result of a conditional co_await twice.
        CredentialResult result;
        if (value)
            result = co_await s.store->write(key, *value);
        else
            result = co_await s.store->remove(key);
        if (!result.ok)
            reportStoreFailure(result.error);
    } catch (const std::exception &e) {
        reportStoreFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportStoreFailure(QStringLiteral("unknown failure"));
    }
    auto &after = state();
    ++after.servedTicket;
    after.queueWaiters.wakeAll();
}

QCoro::Task<std::optional<QString>> PrefsService::readSetting(QString key) {
    const QVariant v = settings().value(key);
    if (!v.isValid())
        co_return std::nullopt;
    co_return v.toString();
}

QCoro::Task<> PrefsService::writeSetting(QString key, std::optional<QString> value) {
    QSettings &settings = PrefsService::settings();
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    settings.sync();
    co_return;
}

QCoro::Task<std::optional<QString>> PrefsService::getToken() {
    return readCredential(kSessionId);
}
QCoro::Task<std::optional<QString>> PrefsService::getCsrfToken() {
    return readCredential(kCsrfToken);
}
QCoro::Task<std::optional<QString>> PrefsService::getAccessToken() {
    return readCredential(kAccessToken);
}
QCoro::Task<std::optional<QString>> PrefsService::getUserId() {
    return readSetting(kUserId);
}
QCoro::Task<std::optional<QString>> PrefsService::getRole() {
    return readSetting(kUserRole);
}
QCoro::Task<std::optional<QString>> PrefsService::getLocale() {
    return readSetting(kAppLocale);
}

QCoro::Task<> PrefsService::saveToken(QString value) {
    return storeCredential(kSessionId, std::move(value));
}
QCoro::Task<> PrefsService::saveCsrfToken(QString value) {
    return storeCredential(kCsrfToken, std::move(value));
}
QCoro::Task<> PrefsService::saveAccessToken(QString value) {
    return storeCredential(kAccessToken, std::move(value));
}
QCoro::Task<> PrefsService::saveUserId(QString value) {
    return writeSetting(kUserId, std::move(value));
}
QCoro::Task<> PrefsService::saveRole(QString value) {
    return writeSetting(kUserRole, std::move(value));
}
QCoro::Task<> PrefsService::saveLocale(QString value) {
    return writeSetting(kAppLocale, std::move(value));
}

QCoro::Task<> PrefsService::removeToken() {
    return storeCredential(kSessionId, std::nullopt);
}
QCoro::Task<> PrefsService::removeCsrfToken() {
    return storeCredential(kCsrfToken, std::nullopt);
}
QCoro::Task<> PrefsService::removeRole() {
    return writeSetting(kUserRole, std::nullopt);
}

QCoro::Task<> PrefsService::drain(std::chrono::milliseconds limit) {
    const quint64 target = state().nextTicket;
    const QDeadlineTimer deadline(limit);
    // Looked at every few milliseconds: this runs once, when the application quits.
    while (state().servedTicket < target && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (state().servedTicket < target)
        qWarning().noquote() << "🔐 Credential store still busy at quit";
}

QCoro::Task<> PrefsService::clearToken() {
    // Every removal is started at once so that reads see the session gone immediately; the store still
    // applies them one after the other, in this order.
    auto session = storeCredential(kSessionId, std::nullopt);
    auto userId = writeSetting(kUserId, std::nullopt);
    auto role = writeSetting(kUserRole, std::nullopt);
    auto csrf = storeCredential(kCsrfToken, std::nullopt);
    auto access = storeCredential(kAccessToken, std::nullopt);
    co_await std::move(session);
    co_await std::move(userId);
    co_await std::move(role);
    co_await std::move(csrf);
    co_await std::move(access);
}

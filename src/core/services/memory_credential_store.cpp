/*
 * Answers reads, writes and removals from the `values` map and records each write and removal in
 * `log`; while `available` is false every call returns the same failure and touches neither.
 */
#include "core/services/memory_credential_store.h"

#include <QStringList>

namespace {
CredentialResult unavailable() {
    return {false, std::nullopt, QStringLiteral("no credential store")};
}
} // namespace

QCoro::Task<CredentialResult> MemoryCredentialStore::read(QString key) {
    if (!available)
        co_return unavailable();
    if (!values.contains(key))
        co_return CredentialResult{};
    co_return CredentialResult{true, values.value(key), {}};
}

QCoro::Task<CredentialResult> MemoryCredentialStore::write(QString key, QString value) {
    if (!available)
        co_return unavailable();
    values.insert(key, value);
    log.append(QStringLiteral("write ") + key);
    co_return CredentialResult{};
}

QCoro::Task<CredentialResult> MemoryCredentialStore::remove(QString key) {
    if (!available)
        co_return unavailable();
    // Removing a key that is not there is still logged and answered like any other removal.
    values.remove(key);
    log.append(QStringLiteral("remove ") + key);
    co_return CredentialResult{};
}

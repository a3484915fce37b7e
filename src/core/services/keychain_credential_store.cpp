/*
 * Implements the credential store on QtKeychain jobs. Each of read, write and remove builds a job
 * for the store's service name and sets its key. It then hands the job to runJob, which starts it,
 * waits for its finished signal and reports the error code and text. The job stays with a
 * unique_ptr whose JobDeleter releases it when the coroutine returns. A missing entry is not a
 * failure: read gives an empty value and remove succeeds.
 */
#include "core/services/keychain_credential_store.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
struct JobDeleter {
    // deleteLater defers the deletion to the event loop instead of deleting the job at once.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

// Runs a job that the caller owns; the job is released by the caller once its result was read.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job, QString &errorText) {
    // Without this the job deletes itself after finishing, and the later errorString, textData and
    // owner deletion would touch a freed object.
    job->setAutoDelete(false);
    // Never fall back to a plain settings file for secrets.
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    errorText = job->errorString();
    co_return job->error();
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<CredentialResult> KeychainCredentialStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::Job, JobDeleter> owner(job);
    QString error;
    const auto code = co_await runJob(job, error);
    if (code == QKeychain::NoError)
        co_return CredentialResult{true, job->textData(), {}};
    // An absent key is a success with an empty value, not an error.
    if (code == QKeychain::EntryNotFound)
        co_return CredentialResult{};
    co_return CredentialResult{false, std::nullopt, error};
}

QCoro::Task<CredentialResult> KeychainCredentialStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    std::unique_ptr<QKeychain::Job, JobDeleter> owner(job);
    job->setKey(key);
    job->setTextData(value);
    QString error;
    const auto code = co_await runJob(job, error);
    if (code == QKeychain::NoError)
        co_return CredentialResult{};
    co_return CredentialResult{false, std::nullopt, error};
}

QCoro::Task<CredentialResult> KeychainCredentialStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    std::unique_ptr<QKeychain::Job, JobDeleter> owner(job);
    job->setKey(key);
    QString error;
    const auto code = co_await runJob(job, error);
    // Removing a key that holds nothing counts as done, so removing twice gives the same result.
    if (code == QKeychain::NoError || code == QKeychain::EntryNotFound)
        co_return CredentialResult{};
    co_return CredentialResult{false, std::nullopt, error};
}

#pragma once

#include "core/services/interfaces.h"

// Credentials in the desktop's Secret Service (through QtKeychain), never in a plain file.
class KeychainCredentialStore : public ICredentialStore {
public:
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<CredentialResult> read(QString key) override;
    QCoro::Task<CredentialResult> write(QString key, QString value) override;
    QCoro::Task<CredentialResult> remove(QString key) override;

private:
    QString m_service;
};

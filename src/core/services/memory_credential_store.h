#pragma once

#include "core/services/interfaces.h"

#include <QHash>

// A credential store that lives in memory only; tests use it, and `available` false imitates a machine
// without a protected store.
class MemoryCredentialStore : public ICredentialStore {
public:
    QCoro::Task<CredentialResult> read(QString key) override;
    QCoro::Task<CredentialResult> write(QString key, QString value) override;
    QCoro::Task<CredentialResult> remove(QString key) override;

    QHash<QString, QString> values;
    bool available = true;
    QStringList log; // "write key", "remove key", in the order the store saw them
};

#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Outcome of one credential-store operation. `value` is empty when the key holds nothing.
struct CredentialResult {
    bool ok = true;
    std::optional<QString> value;
    QString error;
};

// The platform's protected store for the user's credentials: text values by key.
class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    virtual QCoro::Task<CredentialResult> read(QString key) = 0;
    virtual QCoro::Task<CredentialResult> write(QString key, QString value) = 0;
    virtual QCoro::Task<CredentialResult> remove(QString key) = 0;
};

// Outcome of one machine translation: the translated text, or why there is none.
struct MachineTranslation {
    bool ok = false;
    QString text;
    QString error;
};

// An outside machine-translation service: translates a text from the language it detects by itself into
// a target code ("en", "ru", "zh-cn"). Never throws; a failure comes back with `ok` false.
class IMachineTranslator {
public:
    virtual ~IMachineTranslator() = default;
    virtual QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) = 0;
};

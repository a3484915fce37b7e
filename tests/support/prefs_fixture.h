#pragma once

#include "core/services/memory_credential_store.h"
#include "core/services/prefs_service.h"

#include <QSettings>

// Fresh stores for one test: an empty settings file and an in-memory credential store whose contents the
// test can read and seed. The store object stays valid until the next reset.
inline MemoryCredentialStore *resetPrefs(const QHash<QString, QString> &credentials = {},
                                         const QHash<QString, QString> &settings = {}) {
    PrefsService::resetForTests();
    {
        QSettings s;
        s.clear();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            s.setValue(it.key(), it.value());
        s.sync();
    }
    auto store = std::make_unique<MemoryCredentialStore>();
    store->values = credentials;
    MemoryCredentialStore *raw = store.get();
    PrefsService::setCredentialStore(std::move(store));
    return raw;
}

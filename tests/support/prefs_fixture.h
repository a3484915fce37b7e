#pragma once

#include "core/services/memory_credential_store.h"
#include "core/services/prefs_service.h"

#include <QSettings>
#include <QStringList>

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

// {"session_id=abc", "access_token="} as a map; the text after the first '=' is the value, empty included.
inline QHash<QString, QString> keyValues(const QStringList &pairs) {
    QHash<QString, QString> values;
    for (const QString &pair : pairs)
        values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return values;
}

/*
 * Implements the language search and the code-to-name lookup. Both walk the whole table in order
 * and convert each entry's Latin-1 text anew on every call.
 */
#include "core/utils/constants.h"

QList<LanguageEntry> filterLanguages(const QString &query) {
    const QString needle = query.trimmed();
    QList<LanguageEntry> found;
    for (const LanguageEntry &entry : kAllLanguages) {
        if (needle.isEmpty() || QString::fromLatin1(entry.name).contains(needle, Qt::CaseInsensitive) ||
            QString::fromLatin1(entry.code).contains(needle, Qt::CaseInsensitive))
            found.append(entry);
    }
    return found;
}

QString languageName(const QString &code) {
    for (const LanguageEntry &entry : kAllLanguages) {
        // The match is exact and case-sensitive, so "EN" or " en" gives an empty text.
        if (code == QLatin1String(entry.code))
            return QString::fromLatin1(entry.name);
    }
    return {};
}

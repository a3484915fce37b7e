/*
 * Keeps translations in a hash keyed by the pair (code, text). store overwrites an earlier entry,
 * and find gives none when there is no entry.
 */
#include "features/chat/presentation/provider/translation_cache.h"

std::optional<QString> TranslationCache::find(const QString &code, const QString &text) const {
    const auto it = m_entries.constFind({code, text});
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void TranslationCache::store(const QString &code, const QString &text, const QString &translation) {
    m_entries.insert({code, text}, translation);
}

/*
 * Converts the generated UTF-8 table into Qt strings once, on the first call to groups(), and
 * searches it by name. search lowercases the query, splits it on spaces and keeps the emojis whose
 * lowercased name contains every word as a substring, stopping at limit.
 */
#include "core/widgets/emoji/emoji_table.h"

#include <QStringList>

const QList<EmojiGroup> &EmojiTable::groups() {
    // The function-local static is built once, with thread-safe initialisation as C++ guarantees,
    // and every later call returns the same list.
    static const QList<EmojiGroup> groups = [] {
        QList<EmojiGroup> made;
        for (const RawGroup &raw : rawGroups()) {
            EmojiGroup group{QString::fromUtf8(raw.name), {}};
            group.emojis.reserve(qsizetype(raw.entries.size()));
            for (const RawEntry &entry : raw.entries)
                group.emojis.append({QString::fromUtf8(entry.text), QString::fromUtf8(entry.name)});
            made.append(group);
        }
        return made;
    }();
    return groups;
}

QList<Emoji> EmojiTable::search(const QString &query, int limit) {
    // Empty pieces are dropped, so "  red  heart " gives "red" and "heart"; a query with no words
    // returns nothing.
    const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Emoji> found;
    if (words.isEmpty())
        return found;
    for (const EmojiGroup &group : groups()) {
        for (const Emoji &emoji : group.emojis) {
            const QString name = emoji.name.toLower();
            bool all = true;
            for (const QString &word : words)
                all = all && name.contains(word);
            if (all) {
                found.append(emoji);
                // With limit 200, the search returns as soon as the 200th match is found.
                if (found.size() >= limit)
                    return found;
            }
        }
    }
    return found;
}

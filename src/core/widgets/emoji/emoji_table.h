#pragma once

#include <QList>
#include <QString>
#include <vector>

// One emoji of the picker: its text and its English name (what the search matches).
struct Emoji {
    QString text;
    QString name;
};

struct EmojiGroup {
    QString name; // such as "Smileys & Emotion"
    QList<Emoji> emojis;
};

// The emoji of the picker by group, generated at build time from Unicode's emoji list.
class EmojiTable {
public:
    static const QList<EmojiGroup> &groups();
    // Emojis whose name holds every word of `query` (any case), in table order.
    static QList<Emoji> search(const QString &query, int limit = 200);

    struct RawEntry {
        const char *text;
        const char *name;
    };
    struct RawGroup {
        const char *name;
        std::vector<RawEntry> entries;
    };

private:
    static const std::vector<RawGroup> &rawGroups(); // the generated part
};

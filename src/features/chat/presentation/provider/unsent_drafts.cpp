#include "features/chat/presentation/provider/unsent_drafts.h"

#include "features/chat/presentation/provider/message_merge.h"

#include <algorithm>

void UnsentDrafts::keep(const QString &conversationId, const Message &draft) {
    if (!draft.isNotSent())
        return;
    QList<Message> &kept = m_byConversation[conversationId];
    const auto same = std::find_if(kept.begin(), kept.end(),
                                   [&](const Message &message) { return message.id == draft.id; });
    if (same != kept.end()) {
        *same = draft;
        return;
    }
    // Newest first, by temporary id: the ids of one run only grow.
    const auto newer = std::find_if(kept.begin(), kept.end(), [&](const Message &message) {
        return message.id.toLongLong() < draft.id.toLongLong();
    });
    kept.insert(newer, draft);
}

QList<Message> UnsentDrafts::settle(const QString &conversationId, const QList<Message> &history,
                                    const std::optional<QString> &userId) {
    const auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end())
        return {};
    const auto own = [&](const Message &message) {
        return !userId || message.isMe || QString::number(message.senderId) == *userId;
    };
    QList<bool> taken(history.size(), false);
    QList<Message> left;
    for (const Message &kept : std::as_const(*it)) {
        qsizetype twin = -1;
        for (qsizetype i = 0; i < history.size() && twin < 0; ++i) {
            if (!taken.at(i) && own(history.at(i)) && MessageMerge::isKeptTwin(kept, history.at(i), false))
                twin = i;
        }
        if (twin >= 0)
            taken[twin] = true;
        else
            left.append(kept);
    }
    if (left.isEmpty())
        m_byConversation.erase(it);
    else
        *it = left;
    return left;
}
